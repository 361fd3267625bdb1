#pragma once
// OpenGL extension loader: detects the GL version and the GL and WGL
// extensions that the current context advertises, records them as flags and
// resolves the entry points of the advertised ones (see zel_glext_table.h).
//
// The loader calls only glGetString, wglGetProcAddress and wglGetCurrentDC;
// the program links the real ones (libGL and the Windows layer), tests may
// link recorders in their place.
#include <windows.h>

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

// The flags of the extension record, in record order: 12 WGL extensions,
// 96 GL extensions, 3 GL versions. Each flag is named after the extension
// string that its query tests.
#define GLEXT_FLAG_LIST(F) \
    F(WGL_ARB_buffer_region) \
    F(WGL_ARB_extensions_string) \
    F(WGL_ARB_make_current_read) \
    F(WGL_ARB_multisample) \
    F(WGL_ARB_pbuffer) \
    F(WGL_ARB_pixel_format) \
    F(WGL_ARB_render_texture) \
    F(WGL_ATI_pixel_format_float) \
    F(WGL_EXT_extensions_string) \
    F(WGL_EXT_swap_control) \
    F(WGL_NV_render_depth_texture) \
    F(WGL_NV_render_texture_rectangle) \
    F(GL_ARB_imaging) \
    F(GL_ARB_depth_texture) \
    F(GL_ARB_fragment_program) \
    F(GL_ARB_matrix_palette) \
    F(GL_ARB_multisample) \
    F(GL_ARB_multitexture) \
    F(GL_ARB_point_parameters) \
    F(GL_ARB_shadow) \
    F(GL_ARB_shadow_ambient) \
    F(GL_ARB_texture_border_clamp) \
    F(GL_ARB_texture_compression) \
    F(GL_ARB_texture_cube_map) \
    F(GL_ARB_texture_env_add) \
    F(GL_ARB_texture_env_dot3) \
    F(GL_ARB_texture_env_combine) \
    F(GL_ARB_texture_env_crossbar) \
    F(GL_ARB_texture_mirrored_repeat) \
    F(GL_ARB_transpose_matrix) \
    F(GL_ARB_vertex_blend) \
    F(GL_ARB_vertex_program) \
    F(GL_ARB_window_pos) \
    F(GL_EXT_abgr) \
    F(GL_EXT_bgra) \
    F(GL_EXT_blend_color) \
    F(GL_EXT_blend_func_separate) \
    F(GL_EXT_blend_minmax) \
    F(GL_EXT_blend_subtract) \
    F(GL_EXT_compiled_vertex_array) \
    F(GL_EXT_cull_vertex) \
    F(GL_EXT_fog_coord) \
    F(GL_EXT_multi_draw_arrays) \
    F(GL_EXT_point_parameters) \
    F(GL_EXT_secondary_color) \
    F(GL_EXT_separate_specular_color) \
    F(GL_EXT_shadow_funcs) \
    F(GL_EXT_stencil_two_side) \
    F(GL_EXT_stencil_wrap) \
    F(GL_EXT_texture_compression_s3tc) \
    F(GL_EXT_texture_env_combine) \
    F(GL_EXT_texture_filter_anisotropic) \
    F(GL_EXT_texture_lod_bias) \
    F(GL_EXT_vertex_shader) \
    F(GL_EXT_vertex_weighting) \
    F(GL_EXT_draw_range_elements) \
    F(GL_ATI_draw_buffers) \
    F(GL_ATI_element_array) \
    F(GL_ATI_envmap_bumpmap) \
    F(GL_ATI_fragment_shader) \
    F(GL_ATI_map_object_buffer) \
    F(GL_ATI_pn_triangles) \
    F(GL_ATI_point_cull_mode) \
    F(GL_ATI_separate_stencil) \
    F(GL_ATI_text_fragment_shader) \
    F(GL_ATI_texture_env_combine3) \
    F(GL_ATI_texture_float) \
    F(GL_ATI_texture_mirror_once) \
    F(GL_ATI_vertex_array_object) \
    F(GL_ATI_vertex_attrib_array_object) \
    F(GL_ATI_vertex_streams) \
    F(GL_ATIX_point_sprites) \
    F(GL_ATIX_texture_env_route) \
    F(GL_HP_occlusion_test) \
    F(GL_NV_blend_square) \
    F(GL_NV_copy_depth_to_color) \
    F(GL_NV_depth_clamp) \
    F(GL_NV_element_array) \
    F(GL_NV_evaluators) \
    F(GL_NV_fence) \
    F(GL_NV_float_buffer) \
    F(GL_NV_fog_distance) \
    F(GL_NV_fragment_program) \
    F(GL_NV_half_float) \
    F(GL_NV_light_max_exponent) \
    F(GL_NV_occlusion_query) \
    F(GL_NV_packed_depth_stencil) \
    F(GL_NV_pixel_data_range) \
    F(GL_NV_point_sprite) \
    F(GL_NV_primitive_restart) \
    F(GL_NV_register_combiners) \
    F(GL_NV_register_combiners2) \
    F(GL_NV_texgen_reflection) \
    F(GL_NV_texture_env_combine4) \
    F(GL_NV_texture_expand_normal) \
    F(GL_NV_texture_rectangle) \
    F(GL_NV_texture_shader) \
    F(GL_NV_texture_shader2) \
    F(GL_NV_texture_shader3) \
    F(GL_NV_vertex_array_range) \
    F(GL_NV_vertex_array_range2) \
    F(GL_NV_vertex_program) \
    F(GL_NV_vertex_program1_1) \
    F(GL_NV_vertex_program2) \
    F(GL_SGIS_generate_mipmap) \
    F(GL_SGIS_texture_lod) \
    F(GL_SGIX_shadow) \
    F(GL_SGIX_depth_texture) \
    F(GL_VERSION_1_2) \
    F(GL_VERSION_1_3) \
    F(GL_VERSION_1_4)

// Index of each flag in the record: GLEXT_FLAG_GL_ARB_imaging and so on.
// Token pasting keeps the flag names from expanding as GL feature macros.
#define GLEXT_FLAG_ENUMERATOR(name) GLEXT_FLAG_##name,
enum glext_eFlag : int { GLEXT_FLAG_LIST(GLEXT_FLAG_ENUMERATOR) GLEXT_FLAG_COUNT };
#undef GLEXT_FLAG_ENUMERATOR

#include "zel_glext_names_off.inc"

// The record of 111 flags, each 0 (absent) or 1 (present).
struct glext_sExtensionFlags {
#define GLEXT_FLAG_MEMBER(name) std::int32_t name;
    GLEXT_FLAG_LIST(GLEXT_FLAG_MEMBER)
#undef GLEXT_FLAG_MEMBER
};

// The members by index, so that code which sees the GL headers' feature
// macros can still reach a flag: glext_Flag(glext_Extensions, GLEXT_FLAG_GL_ARB_imaging).
inline constexpr std::int32_t glext_sExtensionFlags::*glext_FlagMembers[GLEXT_FLAG_COUNT] = {
#define GLEXT_FLAG_POINTER(name) &glext_sExtensionFlags::name,
    GLEXT_FLAG_LIST(GLEXT_FLAG_POINTER)
#undef GLEXT_FLAG_POINTER
};

#include "zel_glext_names_on.inc"

// The extension string that each flag stands for, by index.
inline constexpr const char* glext_FlagNames[GLEXT_FLAG_COUNT] = {
#define GLEXT_FLAG_NAME(name) #name,
    GLEXT_FLAG_LIST(GLEXT_FLAG_NAME)
#undef GLEXT_FLAG_NAME
};

static_assert(GLEXT_FLAG_COUNT == 111, "111 flags");
static_assert(sizeof(glext_sExtensionFlags) == 111 * 4, "one 32-bit word per flag");

inline std::int32_t& glext_Flag(glext_sExtensionFlags& flags, glext_eFlag flag)
{
    return flags.*glext_FlagMembers[flag];
}

inline std::int32_t glext_Flag(const glext_sExtensionFlags& flags, glext_eFlag flag)
{
    return flags.*glext_FlagMembers[flag];
}

// Room for every GL name of the record with its blank, and the terminator
// (2,193 bytes), with spare room; appends that would not fit are dropped.
constexpr std::size_t GLEXT_EXTENSION_LIST_SIZE = 2304;

// What the driver advertises, filled by glext_Initialize.
extern glext_sExtensionFlags glext_Extensions;
// Copy of glext_Extensions taken at the end of glext_Initialize.
extern glext_sExtensionFlags glext_SupportedExtensions;
// 1 once an entry-point lookup failed; see glext_InitWGL for what counts.
extern std::int32_t glext_Error;
// The advertised GL extensions in query order, each followed by one blank.
extern char glext_ExtensionList[GLEXT_EXTENSION_LIST_SIZE];

namespace glext {
typedef const char*(APIENTRY* PFN_wglGetExtensionsStringARB)(HDC hdc);
typedef const char*(APIENTRY* PFN_wglGetExtensionsStringEXT)();
// The two WGL extension-string getters, resolved by glext_InitWGL.
extern PFN_wglGetExtensionsStringARB wglGetExtensionsStringARB;
extern PFN_wglGetExtensionsStringEXT wglGetExtensionsStringEXT;
}  // namespace glext

// Runs the whole loader once, with a GL context current. Returns 0 when
// every entry point of the advertised WGL extensions was found, else 1.
std::int32_t glext_Initialize();
// The WGL part: string getters, WGL flags, WGL groups. Returns glext_Error.
std::int32_t glext_InitWGL();
// Empties the list, sets the three version flags and the 96 GL flags.
void glext_QuerySupportedExtensions();
// Sets the ten WGL flags that are read from the WGL extensions string.
void glext_QuerySupportedWGLExtensions();
// 1 when GL_EXTENSIONS holds the name as a whole word (and appends it to the
// list), else 0.
std::int32_t glext_QueryExtension(const char* name);
// 1 when the WGL extensions string holds the name as a whole word, else 0.
std::int32_t glext_QueryWGLExtension(const char* name);
// The entry point of that name, or null; null also sets glext_Error to 1.
PROC glext_GetProcAddress(const char* name);

// The group loaders, in the order in which they run (rows 1 to 6 from
// glext_InitWGL, the GL rows from glext_Initialize), as a table so that the
// core runs whatever groups it holds.
typedef void (*glext_pfnGroupLoader)();
struct glext_sGroupTable {
    const glext_pfnGroupLoader* WGLGroups;
    std::size_t WGLGroupCount;
    const glext_pfnGroupLoader* GLGroups;
    std::size_t GLGroupCount;
};
extern const glext_sGroupTable glext_GroupTable;

#include "zel_glext_table.h"
