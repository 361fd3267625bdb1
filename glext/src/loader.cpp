// Extension detection: version, GL and WGL extension strings, flags, the list
// of advertised GL extensions, and the two sequences that run the groups.
#include "zel_glext.h"

#include "entry_cast.h"

#include <cstring>

glext_sExtensionFlags glext_Extensions;
glext_sExtensionFlags glext_SupportedExtensions;
std::int32_t glext_Error = 0;
char glext_ExtensionList[GLEXT_EXTENSION_LIST_SIZE];

namespace glext {
PFN_wglGetExtensionsStringARB wglGetExtensionsStringARB = nullptr;
PFN_wglGetExtensionsStringEXT wglGetExtensionsStringEXT = nullptr;
}  // namespace glext

namespace {

// The GL flags in the order in which they are queried, which is also the
// order of the list: record order, except that GL_ARB_imaging comes after
// GL_ARB_fragment_program, GL_ARB_texture_env_dot3 after
// GL_ARB_texture_env_crossbar, GL_EXT_draw_range_elements right after
// GL_EXT_cull_vertex, and GL_SGIX_depth_texture before GL_SGIX_shadow.
const glext_eFlag kGLQueryOrder[] = {
    GLEXT_FLAG_GL_ARB_depth_texture,
    GLEXT_FLAG_GL_ARB_fragment_program,
    GLEXT_FLAG_GL_ARB_imaging,
    GLEXT_FLAG_GL_ARB_matrix_palette,
    GLEXT_FLAG_GL_ARB_multisample,
    GLEXT_FLAG_GL_ARB_multitexture,
    GLEXT_FLAG_GL_ARB_point_parameters,
    GLEXT_FLAG_GL_ARB_shadow,
    GLEXT_FLAG_GL_ARB_shadow_ambient,
    GLEXT_FLAG_GL_ARB_texture_border_clamp,
    GLEXT_FLAG_GL_ARB_texture_compression,
    GLEXT_FLAG_GL_ARB_texture_cube_map,
    GLEXT_FLAG_GL_ARB_texture_env_add,
    GLEXT_FLAG_GL_ARB_texture_env_combine,
    GLEXT_FLAG_GL_ARB_texture_env_crossbar,
    GLEXT_FLAG_GL_ARB_texture_env_dot3,
    GLEXT_FLAG_GL_ARB_texture_mirrored_repeat,
    GLEXT_FLAG_GL_ARB_transpose_matrix,
    GLEXT_FLAG_GL_ARB_vertex_blend,
    GLEXT_FLAG_GL_ARB_vertex_program,
    GLEXT_FLAG_GL_ARB_window_pos,
    GLEXT_FLAG_GL_EXT_abgr,
    GLEXT_FLAG_GL_EXT_bgra,
    GLEXT_FLAG_GL_EXT_blend_color,
    GLEXT_FLAG_GL_EXT_blend_func_separate,
    GLEXT_FLAG_GL_EXT_blend_minmax,
    GLEXT_FLAG_GL_EXT_blend_subtract,
    GLEXT_FLAG_GL_EXT_compiled_vertex_array,
    GLEXT_FLAG_GL_EXT_cull_vertex,
    GLEXT_FLAG_GL_EXT_draw_range_elements,
    GLEXT_FLAG_GL_EXT_fog_coord,
    GLEXT_FLAG_GL_EXT_multi_draw_arrays,
    GLEXT_FLAG_GL_EXT_point_parameters,
    GLEXT_FLAG_GL_EXT_secondary_color,
    GLEXT_FLAG_GL_EXT_separate_specular_color,
    GLEXT_FLAG_GL_EXT_shadow_funcs,
    GLEXT_FLAG_GL_EXT_stencil_two_side,
    GLEXT_FLAG_GL_EXT_stencil_wrap,
    GLEXT_FLAG_GL_EXT_texture_compression_s3tc,
    GLEXT_FLAG_GL_EXT_texture_env_combine,
    GLEXT_FLAG_GL_EXT_texture_filter_anisotropic,
    GLEXT_FLAG_GL_EXT_texture_lod_bias,
    GLEXT_FLAG_GL_EXT_vertex_shader,
    GLEXT_FLAG_GL_EXT_vertex_weighting,
    GLEXT_FLAG_GL_ATI_draw_buffers,
    GLEXT_FLAG_GL_ATI_element_array,
    GLEXT_FLAG_GL_ATI_envmap_bumpmap,
    GLEXT_FLAG_GL_ATI_fragment_shader,
    GLEXT_FLAG_GL_ATI_map_object_buffer,
    GLEXT_FLAG_GL_ATI_pn_triangles,
    GLEXT_FLAG_GL_ATI_point_cull_mode,
    GLEXT_FLAG_GL_ATI_separate_stencil,
    GLEXT_FLAG_GL_ATI_text_fragment_shader,
    GLEXT_FLAG_GL_ATI_texture_env_combine3,
    GLEXT_FLAG_GL_ATI_texture_float,
    GLEXT_FLAG_GL_ATI_texture_mirror_once,
    GLEXT_FLAG_GL_ATI_vertex_array_object,
    GLEXT_FLAG_GL_ATI_vertex_attrib_array_object,
    GLEXT_FLAG_GL_ATI_vertex_streams,
    GLEXT_FLAG_GL_ATIX_point_sprites,
    GLEXT_FLAG_GL_ATIX_texture_env_route,
    GLEXT_FLAG_GL_HP_occlusion_test,
    GLEXT_FLAG_GL_NV_blend_square,
    GLEXT_FLAG_GL_NV_copy_depth_to_color,
    GLEXT_FLAG_GL_NV_depth_clamp,
    GLEXT_FLAG_GL_NV_element_array,
    GLEXT_FLAG_GL_NV_evaluators,
    GLEXT_FLAG_GL_NV_fence,
    GLEXT_FLAG_GL_NV_float_buffer,
    GLEXT_FLAG_GL_NV_fog_distance,
    GLEXT_FLAG_GL_NV_fragment_program,
    GLEXT_FLAG_GL_NV_half_float,
    GLEXT_FLAG_GL_NV_light_max_exponent,
    GLEXT_FLAG_GL_NV_occlusion_query,
    GLEXT_FLAG_GL_NV_packed_depth_stencil,
    GLEXT_FLAG_GL_NV_pixel_data_range,
    GLEXT_FLAG_GL_NV_point_sprite,
    GLEXT_FLAG_GL_NV_primitive_restart,
    GLEXT_FLAG_GL_NV_register_combiners,
    GLEXT_FLAG_GL_NV_register_combiners2,
    GLEXT_FLAG_GL_NV_texgen_reflection,
    GLEXT_FLAG_GL_NV_texture_env_combine4,
    GLEXT_FLAG_GL_NV_texture_expand_normal,
    GLEXT_FLAG_GL_NV_texture_rectangle,
    GLEXT_FLAG_GL_NV_texture_shader,
    GLEXT_FLAG_GL_NV_texture_shader2,
    GLEXT_FLAG_GL_NV_texture_shader3,
    GLEXT_FLAG_GL_NV_vertex_array_range,
    GLEXT_FLAG_GL_NV_vertex_array_range2,
    GLEXT_FLAG_GL_NV_vertex_program,
    GLEXT_FLAG_GL_NV_vertex_program1_1,
    GLEXT_FLAG_GL_NV_vertex_program2,
    GLEXT_FLAG_GL_SGIS_generate_mipmap,
    GLEXT_FLAG_GL_SGIS_texture_lod,
    GLEXT_FLAG_GL_SGIX_depth_texture,
    GLEXT_FLAG_GL_SGIX_shadow,
};
static_assert(sizeof kGLQueryOrder / sizeof kGLQueryOrder[0] == 96, "every GL extension flag once");

// The WGL flags read from the WGL extensions string, in record order; the
// two getter flags are set from the lookups instead.
const glext_eFlag kWGLQueryOrder[] = {
    GLEXT_FLAG_WGL_ARB_buffer_region,
    GLEXT_FLAG_WGL_ARB_make_current_read,
    GLEXT_FLAG_WGL_ARB_multisample,
    GLEXT_FLAG_WGL_ARB_pbuffer,
    GLEXT_FLAG_WGL_ARB_pixel_format,
    GLEXT_FLAG_WGL_ARB_render_texture,
    GLEXT_FLAG_WGL_ATI_pixel_format_float,
    GLEXT_FLAG_WGL_EXT_swap_control,
    GLEXT_FLAG_WGL_NV_render_depth_texture,
    GLEXT_FLAG_WGL_NV_render_texture_rectangle,
};

// A name that could never be a whole word: empty, or holding a blank.
bool IsQueryableName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strchr(name, ' ') == nullptr;
}

// 1 when the text holds the name as a word: the occurrence begins at the
// search start or after a blank, and a blank or the end of the text follows
// it. After a rejected occurrence the search starts right behind it, so an
// occurrence beginning exactly there counts as beginning a word. Only the
// blank separates words. A missing text holds nothing.
std::int32_t HoldsWord(const char* text, const char* name)
{
    if (text == nullptr)
        return 0;
    const std::size_t length = std::strlen(name);
    const char* from = text;
    for (;;) {
        const char* found = std::strstr(from, name);
        if (found == nullptr)
            return 0;
        const bool starts = found == from || found[-1] == ' ';
        const bool ends = found[length] == ' ' || found[length] == '\0';
        if (starts && ends)
            return 1;
        from = found + length;
    }
}

// Appends the name and one blank, when both fit with the terminator.
void AppendToList(const char* name)
{
    const std::size_t used = std::strlen(glext_ExtensionList);
    const std::size_t length = std::strlen(name);
    if (used + length + 2 > sizeof glext_ExtensionList)
        return;
    std::memcpy(glext_ExtensionList + used, name, length);
    glext_ExtensionList[used + length] = ' ';
    glext_ExtensionList[used + length + 1] = '\0';
}

// Version flags from the character after the first "1." of the version
// string: "2" sets 1.2, "3" also 1.3, "4" and above also 1.4. A version
// string without "1." sets none.
void DetectVersion(const char* version)
{
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_2) = 0;
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_3) = 0;
    glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_4) = 0;
    const char* one = std::strstr(version, "1.");
    if (one == nullptr)
        return;
    const signed char minor = static_cast<signed char>(one[2]);
    if (minor >= '2')
        glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_2) = 1;
    if (minor >= '3')
        glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_3) = 1;
    if (minor >= '4')
        glext_Flag(glext_Extensions, GLEXT_FLAG_GL_VERSION_1_4) = 1;
}

void RunGroups(const glext_pfnGroupLoader* groups, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        groups[i]();
}

}  // namespace

PROC glext_GetProcAddress(const char* name)
{
    PROC address = wglGetProcAddress(name);
    if (address == nullptr)
        glext_Error = 1;
    return address;
}

std::int32_t glext_QueryExtension(const char* name)
{
    if (!IsQueryableName(name))
        return 0;
    const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!HoldsWord(text, name))
        return 0;
    AppendToList(name);
    return 1;
}

std::int32_t glext_QueryWGLExtension(const char* name)
{
    if (!IsQueryableName(name))
        return 0;
    const char* text = nullptr;
    if (glext::wglGetExtensionsStringARB != nullptr)
        text = glext::wglGetExtensionsStringARB(wglGetCurrentDC());
    else if (glext::wglGetExtensionsStringEXT != nullptr)
        text = glext::wglGetExtensionsStringEXT();
    else
        return 0;
    return HoldsWord(text, name);
}

void glext_QuerySupportedExtensions()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    glext_ExtensionList[0] = '\0';
    if (version == nullptr)
        return;
    DetectVersion(version);
    for (glext_eFlag flag : kGLQueryOrder)
        glext_Flag(glext_Extensions, flag) = glext_QueryExtension(glext_FlagNames[flag]);
}

void glext_QuerySupportedWGLExtensions()
{
    for (glext_eFlag flag : kWGLQueryOrder)
        glext_Flag(glext_Extensions, flag) = glext_QueryWGLExtension(glext_FlagNames[flag]);
}

std::int32_t glext_InitWGL()
{
    glext_Error = 0;
    glext::wglGetExtensionsStringARB =
        glext_EntryCast<glext::PFN_wglGetExtensionsStringARB>(glext_GetProcAddress("wglGetExtensionsStringARB"));
    glext::wglGetExtensionsStringEXT =
        glext_EntryCast<glext::PFN_wglGetExtensionsStringEXT>(glext_GetProcAddress("wglGetExtensionsStringEXT"));
    glext_Flag(glext_Extensions, GLEXT_FLAG_WGL_ARB_extensions_string) = glext::wglGetExtensionsStringARB != nullptr;
    glext_Flag(glext_Extensions, GLEXT_FLAG_WGL_EXT_extensions_string) = glext::wglGetExtensionsStringEXT != nullptr;
    // A driver without the string getters has no WGL extensions; that is no failure.
    glext_Error = 0;
    glext_QuerySupportedWGLExtensions();
    RunGroups(glext_GroupTable.WGLGroups, glext_GroupTable.WGLGroupCount);
    return glext_Error;
}

std::int32_t glext_Initialize()
{
    glext_Error = 0;
    glext_QuerySupportedExtensions();
    RunGroups(glext_GroupTable.GLGroups, glext_GroupTable.GLGroupCount);
    // Only the WGL groups decide the result: glext_InitWGL starts afresh.
    glext_InitWGL();
    glext_SupportedExtensions = glext_Extensions;
    return glext_Error;
}
