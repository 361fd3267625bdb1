// The pointer variables, the group loaders and the order in which they run.
#include "zel_glext.h"

#include "entry_cast.h"

namespace glext {
// Each entry row becomes one function-pointer variable that starts as null, so an entry that no
// loader resolves stays null.
#define GLEXT_DEFINE_ENTRY(kind, result, name, params) PFN_##name name = nullptr;
GLEXT_FOR_EACH_ENTRY(GLEXT_DEFINE_ENTRY)
#undef GLEXT_DEFINE_ENTRY
}  // namespace glext

namespace {

// Reads one bit of glext_Extensions through glext_Flag; any nonzero result counts as set.
bool FlagSet(glext_eFlag flag)
{
    return glext_Flag(glext_Extensions, flag) != 0;
}

}  // namespace

// One lookup per name, into that name's variable, whatever it returns.
#define GLEXT_RESOLVE(kind, result, name, params) \
    glext::name = glext_EntryCast<glext::PFN_##name>(glext_GetProcAddress(#name));

// Each row's guard gets a glext_Init function that leaves every pointer untouched unless the
// guard's flag is set, and otherwise resolves every entry of the row, whichever kind it is.
#define GLEXT_DEFINE_LOADER(guard, arg) \
    void glext_Init##guard() \
    { \
        if (!FlagSet(GLEXT_FLAG_##guard)) \
            return; \
        GLEXT_ROW_##guard(GLEXT_RESOLVE, GLEXT_RESOLVE) \
    }
// Rows passed through the second slot get no loader from this expansion, but the loader tables
// still take their glext_Init address, so each such row needs a written definition.
#define GLEXT_NESTED_LOADER(guard, arg)
GLEXT_WGL_ROWS(GLEXT_DEFINE_LOADER, )
GLEXT_GL_ROWS(GLEXT_DEFINE_LOADER, GLEXT_NESTED_LOADER, )

void glext_InitGL_NV_half_float()
{
    if (!FlagSet(GLEXT_FLAG_GL_NV_half_float))
        return;
    // The base row is resolved first; each sub-group below is resolved only when the version or
    // extension it depends on is also flagged, and otherwise its pointers stay null.
    GLEXT_ROW_GL_NV_half_float(GLEXT_RESOLVE, GLEXT_RESOLVE)
    if (FlagSet(GLEXT_FLAG_GL_VERSION_1_3) || FlagSet(GLEXT_FLAG_GL_ARB_multitexture)) {
        // Either GL 1.3 or the ARB extension is enough for these entries.
        GLEXT_SUB_GL_NV_half_float_multitexture(GLEXT_RESOLVE, GLEXT_RESOLVE)
    }
    if (FlagSet(GLEXT_FLAG_GL_EXT_fog_coord)) {
        GLEXT_SUB_GL_NV_half_float_fog_coord(GLEXT_RESOLVE, GLEXT_RESOLVE)
    }
    if (FlagSet(GLEXT_FLAG_GL_EXT_secondary_color)) {
        GLEXT_SUB_GL_NV_half_float_secondary_color(GLEXT_RESOLVE, GLEXT_RESOLVE)
    }
    if (FlagSet(GLEXT_FLAG_GL_EXT_vertex_weighting)) {
        GLEXT_SUB_GL_NV_half_float_vertex_weighting(GLEXT_RESOLVE, GLEXT_RESOLVE)
    }
    if (FlagSet(GLEXT_FLAG_GL_NV_vertex_program)) {
        GLEXT_SUB_GL_NV_half_float_vertex_program(GLEXT_RESOLVE, GLEXT_RESOLVE)
    }
}

namespace {

#define GLEXT_LOADER_ADDRESS(guard, arg) &glext_Init##guard,
// The loader addresses are listed in row order, and the table below carries them with their
// counts.
const glext_pfnGroupLoader kWGLGroups[] = {GLEXT_WGL_ROWS(GLEXT_LOADER_ADDRESS, )};
const glext_pfnGroupLoader kGLGroups[] = {GLEXT_GL_ROWS(GLEXT_LOADER_ADDRESS, GLEXT_LOADER_ADDRESS, )};

}  // namespace

// The counts come from sizeof, so they follow the row lists without a hand-kept number.
const glext_sGroupTable glext_GroupTable = {kWGLGroups, sizeof kWGLGroups / sizeof kWGLGroups[0], kGLGroups,
                                            sizeof kGLGroups / sizeof kGLGroups[0]};
