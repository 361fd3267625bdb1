/*
 * Declares, through X-macros, one typed function-pointer variable for every entry point the
 * extension loader can fill, and one loader function per extension group. Families are name lists
 * with a pasted suffix, and each GLEXT_ROW_ macro strings families and single names into one
 * group. GLEXT_WGL_ROWS and GLEXT_GL_ROWS fix the group order. GLEXT_FOR_EACH_ENTRY walks every
 * group with the re-resolve slot S bound to a macro that expands to nothing, so each shared name
 * yields a single variable. Any other expansion of these lists with other X, S and R arguments
 * sees the same names in the same order, so an edit to a row or family reaches every such
 * expansion at once.
 */
#pragma once
// The entry-point table of the extension loader: 55 groups, each guarded by
// one flag of glext_Extensions, with the names of its entry points in the
// order in which they are asked for.
//
// A row is a macro GLEXT_ROW_<guard>(X, S). X(kind, result, name, (params))
// is a name that the row owns: it has one pointer variable glext::name of
// type glext::PFN_name. S(...) has the same shape and names an entry point
// that an earlier row owns; the row resolves it again into that variable.
// kind is GL for a prototype of the published GL extension headers, WGL for
// a published WGL prototype, OWN for a name without a published prototype.
// Families are name lists that several rows share with another suffix.
//
// Variables live in namespace glext: the GL library exports functions under
// many of these names.
#include "zel_glext.h"

// glext_half is a plain integer, so an argument of this type carries the raw 16 bits of a half
// float, and nothing in this table converts to or from float. It sits at global scope. The rows
// name it unqualified, and lookup from inside namespace glext still finds it.
typedef unsigned short glext_half;  // 16-bit float of GL_NV_half_float

namespace glext {
// The struct is only declared, never defined, so HPBUFFERARB is an opaque pointer handle: it can
// be stored, compared and passed back to the pbuffer calls, but never dereferenced. Because it is
// inside glext, the WGL rows, which expand within this namespace, find this handle type by
// unqualified lookup ahead of any global name with the same spelling.
struct HPBUFFERARB__;
// The pbuffer handle that wglCreatePbufferARB returns and that the pbuffer and render-texture rows
// take. Both rows depend on this typedef coming earlier in the file, so renaming it means editing
// both rows.
typedef HPBUFFERARB__* HPBUFFERARB;
}  // namespace glext

// ---- Families ------------------------------------------------------------

#define GLEXT_FAMILY_MULTITEXCOORD(X, sfx) \
    X(GL, void, glMultiTexCoord1d##sfx, (GLenum target, GLdouble s)) \
    X(GL, void, glMultiTexCoord1dv##sfx, (GLenum target, const GLdouble* v)) \
    X(GL, void, glMultiTexCoord1f##sfx, (GLenum target, GLfloat s)) \
    X(GL, void, glMultiTexCoord1fv##sfx, (GLenum target, const GLfloat* v)) \
    X(GL, void, glMultiTexCoord1i##sfx, (GLenum target, GLint s)) \
    X(GL, void, glMultiTexCoord1iv##sfx, (GLenum target, const GLint* v)) \
    X(GL, void, glMultiTexCoord1s##sfx, (GLenum target, GLshort s)) \
    X(GL, void, glMultiTexCoord1sv##sfx, (GLenum target, const GLshort* v)) \
    X(GL, void, glMultiTexCoord2d##sfx, (GLenum target, GLdouble s, GLdouble t)) \
    X(GL, void, glMultiTexCoord2dv##sfx, (GLenum target, const GLdouble* v)) \
    X(GL, void, glMultiTexCoord2f##sfx, (GLenum target, GLfloat s, GLfloat t)) \
    X(GL, void, glMultiTexCoord2fv##sfx, (GLenum target, const GLfloat* v)) \
    X(GL, void, glMultiTexCoord2i##sfx, (GLenum target, GLint s, GLint t)) \
    X(GL, void, glMultiTexCoord2iv##sfx, (GLenum target, const GLint* v)) \
    X(GL, void, glMultiTexCoord2s##sfx, (GLenum target, GLshort s, GLshort t)) \
    X(GL, void, glMultiTexCoord2sv##sfx, (GLenum target, const GLshort* v)) \
    X(GL, void, glMultiTexCoord3d##sfx, (GLenum target, GLdouble s, GLdouble t, GLdouble r)) \
    X(GL, void, glMultiTexCoord3dv##sfx, (GLenum target, const GLdouble* v)) \
    X(GL, void, glMultiTexCoord3f##sfx, (GLenum target, GLfloat s, GLfloat t, GLfloat r)) \
    X(GL, void, glMultiTexCoord3fv##sfx, (GLenum target, const GLfloat* v)) \
    X(GL, void, glMultiTexCoord3i##sfx, (GLenum target, GLint s, GLint t, GLint r)) \
    X(GL, void, glMultiTexCoord3iv##sfx, (GLenum target, const GLint* v)) \
    X(GL, void, glMultiTexCoord3s##sfx, (GLenum target, GLshort s, GLshort t, GLshort r)) \
    X(GL, void, glMultiTexCoord3sv##sfx, (GLenum target, const GLshort* v)) \
    X(GL, void, glMultiTexCoord4d##sfx, (GLenum target, GLdouble s, GLdouble t, GLdouble r, GLdouble q)) \
    X(GL, void, glMultiTexCoord4dv##sfx, (GLenum target, const GLdouble* v)) \
    X(GL, void, glMultiTexCoord4f##sfx, (GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q)) \
    X(GL, void, glMultiTexCoord4fv##sfx, (GLenum target, const GLfloat* v)) \
    X(GL, void, glMultiTexCoord4i##sfx, (GLenum target, GLint s, GLint t, GLint r, GLint q)) \
    X(GL, void, glMultiTexCoord4iv##sfx, (GLenum target, const GLint* v)) \
    X(GL, void, glMultiTexCoord4s##sfx, (GLenum target, GLshort s, GLshort t, GLshort r, GLshort q)) \
    X(GL, void, glMultiTexCoord4sv##sfx, (GLenum target, const GLshort* v))

// Two names shared by GL_ARB_multitexture (suffix ARB) and GL_VERSION_1_3 (empty suffix). An empty
// sfx pastes to the bare name: GLEXT_FAMILY_ACTIVE_TEXTURE(X, ) gives glActiveTexture, while (X,
// ARB) gives glActiveTextureARB. These are two separate variables, not one variable resolved
// twice. Both rows expand this family right before the 32-name multi-texcoord family, which covers
// sizes 1 to 4 in d, f, i and s, each with a v form.
#define GLEXT_FAMILY_ACTIVE_TEXTURE(X, sfx) \
    X(GL, void, glActiveTexture##sfx, (GLenum texture)) \
    X(GL, void, glClientActiveTexture##sfx, (GLenum texture))

// Four names for loading or multiplying by a transposed matrix, in float and double forms.
// GL_ARB_transpose_matrix uses them with suffix ARB and GL_VERSION_1_3 with an empty suffix. Each
// use makes its own four variables, and adding a name here adds it to both rows at once.
#define GLEXT_FAMILY_TRANSPOSE_MATRIX(X, sfx) \
    X(GL, void, glLoadTransposeMatrixf##sfx, (const GLfloat* m)) \
    X(GL, void, glLoadTransposeMatrixd##sfx, (const GLdouble* m)) \
    X(GL, void, glMultTransposeMatrixf##sfx, (const GLfloat* m)) \
    X(GL, void, glMultTransposeMatrixd##sfx, (const GLdouble* m))

// Seven names: 3D, 2D and 1D image uploads, the same three sub-image updates, then the read-back.
// GL_ARB_texture_compression uses the family with ARB and GL_VERSION_1_3 with no suffix.
// Reordering lines here therefore changes the request order in both rows together.
#define GLEXT_FAMILY_COMPRESSED_TEXTURE(X, sfx) \
    X(GL, void, glCompressedTexImage3D##sfx, (GLenum target, GLint level, GLenum internalformat, GLsizei width, \
                                              GLsizei height, GLsizei depth, GLint border, GLsizei imageSize, \
                                              const void* data)) \
    X(GL, void, glCompressedTexImage2D##sfx, (GLenum target, GLint level, GLenum internalformat, GLsizei width, \
                                              GLsizei height, GLint border, GLsizei imageSize, const void* data)) \
    X(GL, void, glCompressedTexImage1D##sfx, (GLenum target, GLint level, GLenum internalformat, GLsizei width, \
                                              GLint border, GLsizei imageSize, const void* data)) \
    X(GL, void, glCompressedTexSubImage3D##sfx, (GLenum target, GLint level, GLint xoffset, GLint yoffset, \
                                                 GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, \
                                                 GLenum format, GLsizei imageSize, const void* data)) \
    X(GL, void, glCompressedTexSubImage2D##sfx, (GLenum target, GLint level, GLint xoffset, GLint yoffset, \
                                                 GLsizei width, GLsizei height, GLenum format, GLsizei imageSize, \
                                                 const void* data)) \
    X(GL, void, glCompressedTexSubImage1D##sfx, (GLenum target, GLint level, GLint xoffset, GLsizei width, \
                                                 GLenum format, GLsizei imageSize, const void* data)) \
    X(GL, void, glGetCompressedTexImage##sfx, (GLenum target, GLint level, void* img))

// One name, used by GL_ARB_multisample with suffix ARB and by GL_VERSION_1_3 with none, giving
// glSampleCoverageARB and glSampleCoverage. Keeping even one name as a family means both rows
// change together if the list ever grows.
#define GLEXT_FAMILY_SAMPLE_COVERAGE(X, sfx) X(GL, void, glSampleCoverage##sfx, (GLfloat value, GLboolean invert))

// The float point-parameter pair. It is the only family with three users: GL_ARB_point_parameters
// (ARB), GL_EXT_point_parameters (EXT) and GL_VERSION_1_4 (no suffix), which gives six distinct
// variables. The integer forms are not in this family; GL_NV_point_sprite lists its own.
#define GLEXT_FAMILY_POINT_PARAMETER(X, sfx) \
    X(GL, void, glPointParameterf##sfx, (GLenum pname, GLfloat param)) \
    X(GL, void, glPointParameterfv##sfx, (GLenum pname, const GLfloat* params))

// Sixteen names: 2 and 3 components, each in d, f, i and s, plus the vector form of each.
// GL_ARB_window_pos pastes ARB and GL_VERSION_1_4 pastes nothing. For example, glWindowPos2dARB
// and glWindowPos2d are two variables, each resolved by its own row.
#define GLEXT_FAMILY_WINDOW_POS(X, sfx) \
    X(GL, void, glWindowPos2d##sfx, (GLdouble x, GLdouble y)) \
    X(GL, void, glWindowPos2f##sfx, (GLfloat x, GLfloat y)) \
    X(GL, void, glWindowPos2i##sfx, (GLint x, GLint y)) \
    X(GL, void, glWindowPos2s##sfx, (GLshort x, GLshort y)) \
    X(GL, void, glWindowPos2dv##sfx, (const GLdouble* v)) \
    X(GL, void, glWindowPos2fv##sfx, (const GLfloat* v)) \
    X(GL, void, glWindowPos2iv##sfx, (const GLint* v)) \
    X(GL, void, glWindowPos2sv##sfx, (const GLshort* v)) \
    X(GL, void, glWindowPos3d##sfx, (GLdouble x, GLdouble y, GLdouble z)) \
    X(GL, void, glWindowPos3f##sfx, (GLfloat x, GLfloat y, GLfloat z)) \
    X(GL, void, glWindowPos3i##sfx, (GLint x, GLint y, GLint z)) \
    X(GL, void, glWindowPos3s##sfx, (GLshort x, GLshort y, GLshort z)) \
    X(GL, void, glWindowPos3dv##sfx, (const GLdouble* v)) \
    X(GL, void, glWindowPos3fv##sfx, (const GLfloat* v)) \
    X(GL, void, glWindowPos3iv##sfx, (const GLint* v)) \
    X(GL, void, glWindowPos3sv##sfx, (const GLshort* v))

// Five fog-coordinate names: float, then double, then the array pointer. They are shared by
// GL_EXT_fog_coord (EXT) and GL_VERSION_1_4 (no suffix). The half-float fog call, glFogCoordhNV,
// is not part of this family.
#define GLEXT_FAMILY_FOG_COORD(X, sfx) \
    X(GL, void, glFogCoordf##sfx, (GLfloat coord)) \
    X(GL, void, glFogCoordfv##sfx, (const GLfloat* coord)) \
    X(GL, void, glFogCoordd##sfx, (GLdouble coord)) \
    X(GL, void, glFogCoorddv##sfx, (const GLdouble* coord)) \
    X(GL, void, glFogCoordPointer##sfx, (GLenum type, GLsizei stride, const void* pointer))

// Two names that draw several ranges in one call, where the first and count arrays hold primcount
// entries. They are shared by GL_EXT_multi_draw_arrays (EXT) and GL_VERSION_1_4 (no suffix).
// indices is a pointer to const pointers, and the pointer typedef built from this list keeps that
// exact spelling.
#define GLEXT_FAMILY_MULTI_DRAW(X, sfx) \
    X(GL, void, glMultiDrawArrays##sfx, (GLenum mode, const GLint* first, const GLsizei* count, GLsizei primcount)) \
    X(GL, void, glMultiDrawElements##sfx, (GLenum mode, const GLsizei* count, GLenum type, \
                                           const void* const* indices, GLsizei primcount))

// Seventeen names: the three-component call in b, d, f, i, s, ub, ui and us, each with its v form,
// then the array pointer. They are shared by GL_EXT_secondary_color (EXT) and GL_VERSION_1_4 (no
// suffix), so each suffix yields 16 + 1 = 17 variables.
#define GLEXT_FAMILY_SECONDARY_COLOR(X, sfx) \
    X(GL, void, glSecondaryColor3b##sfx, (GLbyte red, GLbyte green, GLbyte blue)) \
    X(GL, void, glSecondaryColor3bv##sfx, (const GLbyte* v)) \
    X(GL, void, glSecondaryColor3d##sfx, (GLdouble red, GLdouble green, GLdouble blue)) \
    X(GL, void, glSecondaryColor3dv##sfx, (const GLdouble* v)) \
    X(GL, void, glSecondaryColor3f##sfx, (GLfloat red, GLfloat green, GLfloat blue)) \
    X(GL, void, glSecondaryColor3fv##sfx, (const GLfloat* v)) \
    X(GL, void, glSecondaryColor3i##sfx, (GLint red, GLint green, GLint blue)) \
    X(GL, void, glSecondaryColor3iv##sfx, (const GLint* v)) \
    X(GL, void, glSecondaryColor3s##sfx, (GLshort red, GLshort green, GLshort blue)) \
    X(GL, void, glSecondaryColor3sv##sfx, (const GLshort* v)) \
    X(GL, void, glSecondaryColor3ub##sfx, (GLubyte red, GLubyte green, GLubyte blue)) \
    X(GL, void, glSecondaryColor3ubv##sfx, (const GLubyte* v)) \
    X(GL, void, glSecondaryColor3ui##sfx, (GLuint red, GLuint green, GLuint blue)) \
    X(GL, void, glSecondaryColor3uiv##sfx, (const GLuint* v)) \
    X(GL, void, glSecondaryColor3us##sfx, (GLushort red, GLushort green, GLushort blue)) \
    X(GL, void, glSecondaryColor3usv##sfx, (const GLushort* v)) \
    X(GL, void, glSecondaryColorPointer##sfx, (GLint size, GLenum type, GLsizei stride, const void* pointer))

// One name, taking separate source and destination factors for color and for alpha. It is shared
// by GL_EXT_blend_func_separate (EXT) and GL_VERSION_1_4 (no suffix).
#define GLEXT_FAMILY_BLEND_FUNC_SEPARATE(X, sfx) \
    X(GL, void, glBlendFuncSeparate##sfx, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, \
                                           GLenum dfactorAlpha))

// glVertexAttrib1s ... 4d, as ARB_vertex_program and NV_vertex_program both have them.
#define GLEXT_FAMILY_VERTEX_ATTRIB_SCALARS(X, sfx) \
    X(GL, void, glVertexAttrib1s##sfx, (GLuint index, GLshort x)) \
    X(GL, void, glVertexAttrib1f##sfx, (GLuint index, GLfloat x)) \
    X(GL, void, glVertexAttrib1d##sfx, (GLuint index, GLdouble x)) \
    X(GL, void, glVertexAttrib2s##sfx, (GLuint index, GLshort x, GLshort y)) \
    X(GL, void, glVertexAttrib2f##sfx, (GLuint index, GLfloat x, GLfloat y)) \
    X(GL, void, glVertexAttrib2d##sfx, (GLuint index, GLdouble x, GLdouble y)) \
    X(GL, void, glVertexAttrib3s##sfx, (GLuint index, GLshort x, GLshort y, GLshort z)) \
    X(GL, void, glVertexAttrib3f##sfx, (GLuint index, GLfloat x, GLfloat y, GLfloat z)) \
    X(GL, void, glVertexAttrib3d##sfx, (GLuint index, GLdouble x, GLdouble y, GLdouble z)) \
    X(GL, void, glVertexAttrib4s##sfx, (GLuint index, GLshort x, GLshort y, GLshort z, GLshort w)) \
    X(GL, void, glVertexAttrib4f##sfx, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)) \
    X(GL, void, glVertexAttrib4d##sfx, (GLuint index, GLdouble x, GLdouble y, GLdouble z, GLdouble w))

// glVertexAttrib1sv ... 3dv.
#define GLEXT_FAMILY_VERTEX_ATTRIB_VECTORS(X, sfx) \
    X(GL, void, glVertexAttrib1sv##sfx, (GLuint index, const GLshort* v)) \
    X(GL, void, glVertexAttrib1fv##sfx, (GLuint index, const GLfloat* v)) \
    X(GL, void, glVertexAttrib1dv##sfx, (GLuint index, const GLdouble* v)) \
    X(GL, void, glVertexAttrib2sv##sfx, (GLuint index, const GLshort* v)) \
    X(GL, void, glVertexAttrib2fv##sfx, (GLuint index, const GLfloat* v)) \
    X(GL, void, glVertexAttrib2dv##sfx, (GLuint index, const GLdouble* v)) \
    X(GL, void, glVertexAttrib3sv##sfx, (GLuint index, const GLshort* v)) \
    X(GL, void, glVertexAttrib3fv##sfx, (GLuint index, const GLfloat* v)) \
    X(GL, void, glVertexAttrib3dv##sfx, (GLuint index, const GLdouble* v))

// The program names that GL_ARB_fragment_program and GL_ARB_vertex_program share.
#define GLEXT_FAMILY_ARB_PROGRAM(X) \
    X(GL, void, glProgramStringARB, (GLenum target, GLenum format, GLsizei len, const void* string)) \
    X(GL, void, glBindProgramARB, (GLenum target, GLuint program)) \
    X(GL, void, glDeleteProgramsARB, (GLsizei n, const GLuint* programs)) \
    X(GL, void, glGenProgramsARB, (GLsizei n, GLuint* programs)) \
    X(GL, void, glProgramEnvParameter4dARB, (GLenum target, GLuint index, GLdouble x, GLdouble y, GLdouble z, \
                                             GLdouble w)) \
    X(GL, void, glProgramEnvParameter4dvARB, (GLenum target, GLuint index, const GLdouble* params)) \
    X(GL, void, glProgramEnvParameter4fARB, (GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, \
                                             GLfloat w)) \
    X(GL, void, glProgramEnvParameter4fvARB, (GLenum target, GLuint index, const GLfloat* params)) \
    X(GL, void, glProgramLocalParameter4dARB, (GLenum target, GLuint index, GLdouble x, GLdouble y, GLdouble z, \
                                               GLdouble w)) \
    X(GL, void, glProgramLocalParameter4dvARB, (GLenum target, GLuint index, const GLdouble* params)) \
    X(GL, void, glProgramLocalParameter4fARB, (GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, \
                                               GLfloat w)) \
    X(GL, void, glProgramLocalParameter4fvARB, (GLenum target, GLuint index, const GLfloat* params)) \
    X(GL, void, glGetProgramEnvParameterdvARB, (GLenum target, GLuint index, GLdouble* params)) \
    X(GL, void, glGetProgramEnvParameterfvARB, (GLenum target, GLuint index, GLfloat* params)) \
    X(GL, void, glGetProgramLocalParameterdvARB, (GLenum target, GLuint index, GLdouble* params)) \
    X(GL, void, glGetProgramLocalParameterfvARB, (GLenum target, GLuint index, GLfloat* params)) \
    X(GL, void, glGetProgramivARB, (GLenum target, GLenum pname, GLint* params)) \
    X(GL, void, glGetProgramStringARB, (GLenum target, GLenum pname, void* string))

// glIsProgramARB stands apart from GLEXT_FAMILY_ARB_PROGRAM because its two users want it in
// different places. GL_ARB_fragment_program asks for it right after the 18 program names, while
// GL_ARB_vertex_program asks for it last, after its four glGetVertexAttrib queries. Like that
// family, it takes no suffix; it takes the entry macro itself, so a row passes X to own the name
// or S to re-resolve it.
#define GLEXT_FAMILY_ARB_IS_PROGRAM(X) X(GL, GLboolean, glIsProgramARB, (GLuint program))

// The two names that GL_ARB_imaging and GL_VERSION_1_4 share.
#define GLEXT_FAMILY_BLEND_COLOR_EQUATION(X) \
    X(GL, void, glBlendColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
    X(GL, void, glBlendEquation, (GLenum mode))

// ---- WGL rows (glext_InitWGL) ---------------------------------------------

#define GLEXT_ROW_WGL_ARB_make_current_read(X, S) \
    X(WGL, BOOL, wglMakeContextCurrentARB, (HDC hDrawDC, HDC hReadDC, HGLRC hglrc)) \
    X(WGL, HDC, wglGetCurrentReadDCARB, ())

// Swap-interval setter and getter: the setter returns BOOL, the getter returns the interval as
// int. Like every WGL row, it uses no family and no shared name, so its S slot stays unused.
#define GLEXT_ROW_WGL_EXT_swap_control(X, S) \
    X(WGL, BOOL, wglSwapIntervalEXT, (int interval)) \
    X(WGL, int, wglGetSwapIntervalEXT, ())

// Three names that bind a pbuffer as a texture, release it, and set its attributes. Each takes the
// glext::HPBUFFERARB handle declared above, so this row needs that typedef to appear earlier in
// the file.
#define GLEXT_ROW_WGL_ARB_render_texture(X, S) \
    X(WGL, BOOL, wglBindTexImageARB, (HPBUFFERARB hPbuffer, int iBuffer)) \
    X(WGL, BOOL, wglReleaseTexImageARB, (HPBUFFERARB hPbuffer, int iBuffer)) \
    X(WGL, BOOL, wglSetPbufferAttribARB, (HPBUFFERARB hPbuffer, const int* piAttribList))

// Three names. The two attribute queries differ only in writing int versus float output arrays.
// wglChoosePixelFormatARB fills up to nMaxFormats matches in piFormats and reports their count
// through nNumFormats. Attribute lists are passed as const int pointers.
#define GLEXT_ROW_WGL_ARB_pixel_format(X, S) \
    X(WGL, BOOL, wglGetPixelFormatAttribivARB, (HDC hdc, int iPixelFormat, int iLayerPlane, UINT nAttributes, \
                                                const int* piAttributes, int* piValues)) \
    X(WGL, BOOL, wglGetPixelFormatAttribfvARB, (HDC hdc, int iPixelFormat, int iLayerPlane, UINT nAttributes, \
                                                const int* piAttributes, float* pfValues)) \
    X(WGL, BOOL, wglChoosePixelFormatARB, (HDC hdc, const int* piAttribIList, const float* pfAttribFList, \
                                           UINT nMaxFormats, int* piFormats, UINT* nNumFormats))

// Five names covering a pbuffer's whole life: create it (returning HPBUFFERARB), get and release
// its device context, destroy it, and query it. WGL_ARB_render_texture, which also takes the
// handle, comes earlier in GLEXT_WGL_ROWS. Order among the WGL rows only sets request order and
// creates no dependency in this header.
#define GLEXT_ROW_WGL_ARB_pbuffer(X, S) \
    X(WGL, HPBUFFERARB, wglCreatePbufferARB, (HDC hDC, int iPixelFormat, int iWidth, int iHeight, \
                                              const int* piAttribList)) \
    X(WGL, HDC, wglGetPbufferDCARB, (HPBUFFERARB hPbuffer)) \
    X(WGL, int, wglReleasePbufferDCARB, (HPBUFFERARB hPbuffer, HDC hDC)) \
    X(WGL, BOOL, wglDestroyPbufferARB, (HPBUFFERARB hPbuffer)) \
    X(WGL, BOOL, wglQueryPbufferARB, (HPBUFFERARB hPbuffer, int iAttribute, int* piValue))

// Four names. The region is a Windows HANDLE created for a DC and layer plane, saved and restored
// by rectangle, then deleted. BOOL, HDC, UINT and HANDLE are not declared in this header, so they
// have to be visible before the declarations below expand.
#define GLEXT_ROW_WGL_ARB_buffer_region(X, S) \
    X(WGL, HANDLE, wglCreateBufferRegionARB, (HDC hDC, int iLayerPlane, UINT uType)) \
    X(WGL, void, wglDeleteBufferRegionARB, (HANDLE hRegion)) \
    X(WGL, BOOL, wglSaveBufferRegionARB, (HANDLE hRegion, int x, int y, int width, int height)) \
    X(WGL, BOOL, wglRestoreBufferRegionARB, (HANDLE hRegion, int x, int y, int width, int height, int xSrc, \
                                             int ySrc))

// ---- GL rows (glext_Initialize) -------------------------------------------

#define GLEXT_ROW_GL_ARB_fragment_program(X, S) \
    GLEXT_FAMILY_ARB_PROGRAM(X) \
    GLEXT_FAMILY_ARB_IS_PROGRAM(X)

// The owner row of glBlendColor and glBlendEquation. It passes X to
// GLEXT_FAMILY_BLEND_COLOR_EQUATION, so their variables are declared here, and GL_VERSION_1_4 only
// re-resolves them through S. It then lists 32 names of its own for color tables, convolution,
// separable filters, histograms and minmax. As row 8, it comes well before GL_VERSION_1_4 at row
// 55, as a row with S entries requires.
#define GLEXT_ROW_GL_ARB_imaging(X, S) \
    GLEXT_FAMILY_BLEND_COLOR_EQUATION(X) \
    X(GL, void, glColorTable, (GLenum target, GLenum internalformat, GLsizei width, GLenum format, GLenum type, \
                               const void* table)) \
    X(GL, void, glColorTableParameterfv, (GLenum target, GLenum pname, const GLfloat* params)) \
    X(GL, void, glColorTableParameteriv, (GLenum target, GLenum pname, const GLint* params)) \
    X(GL, void, glCopyColorTable, (GLenum target, GLenum internalformat, GLint x, GLint y, GLsizei width)) \
    X(GL, void, glGetColorTable, (GLenum target, GLenum format, GLenum type, void* table)) \
    X(GL, void, glGetColorTableParameterfv, (GLenum target, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetColorTableParameteriv, (GLenum target, GLenum pname, GLint* params)) \
    X(GL, void, glColorSubTable, (GLenum target, GLsizei start, GLsizei count, GLenum format, GLenum type, \
                                  const void* data)) \
    X(GL, void, glCopyColorSubTable, (GLenum target, GLsizei start, GLint x, GLint y, GLsizei width)) \
    X(GL, void, glConvolutionFilter1D, (GLenum target, GLenum internalformat, GLsizei width, GLenum format, \
                                        GLenum type, const void* image)) \
    X(GL, void, glConvolutionFilter2D, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height, \
                                        GLenum format, GLenum type, const void* image)) \
    X(GL, void, glConvolutionParameterf, (GLenum target, GLenum pname, GLfloat params)) \
    X(GL, void, glConvolutionParameterfv, (GLenum target, GLenum pname, const GLfloat* params)) \
    X(GL, void, glConvolutionParameteri, (GLenum target, GLenum pname, GLint params)) \
    X(GL, void, glConvolutionParameteriv, (GLenum target, GLenum pname, const GLint* params)) \
    X(GL, void, glCopyConvolutionFilter1D, (GLenum target, GLenum internalformat, GLint x, GLint y, \
                                            GLsizei width)) \
    X(GL, void, glCopyConvolutionFilter2D, (GLenum target, GLenum internalformat, GLint x, GLint y, \
                                            GLsizei width, GLsizei height)) \
    X(GL, void, glGetConvolutionFilter, (GLenum target, GLenum format, GLenum type, void* image)) \
    X(GL, void, glGetConvolutionParameterfv, (GLenum target, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetConvolutionParameteriv, (GLenum target, GLenum pname, GLint* params)) \
    X(GL, void, glGetSeparableFilter, (GLenum target, GLenum format, GLenum type, void* row, void* column, \
                                       void* span)) \
    X(GL, void, glSeparableFilter2D, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height, \
                                      GLenum format, GLenum type, const void* row, const void* column)) \
    X(GL, void, glGetHistogram, (GLenum target, GLboolean reset, GLenum format, GLenum type, void* values)) \
    X(GL, void, glGetHistogramParameterfv, (GLenum target, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetHistogramParameteriv, (GLenum target, GLenum pname, GLint* params)) \
    X(GL, void, glGetMinmax, (GLenum target, GLboolean reset, GLenum format, GLenum type, void* values)) \
    X(GL, void, glGetMinmaxParameterfv, (GLenum target, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetMinmaxParameteriv, (GLenum target, GLenum pname, GLint* params)) \
    X(GL, void, glHistogram, (GLenum target, GLsizei width, GLenum internalformat, GLboolean sink)) \
    X(GL, void, glMinmax, (GLenum target, GLenum internalformat, GLboolean sink)) \
    X(GL, void, glResetHistogram, (GLenum target)) \
    X(GL, void, glResetMinmax, (GLenum target))

// Five names for the matrix palette: select the current palette matrix, set per-vertex matrix
// indices as ubyte, ushort or uint arrays, or point at an index array.
#define GLEXT_ROW_GL_ARB_matrix_palette(X, S) \
    X(GL, void, glCurrentPaletteMatrixARB, (GLint index)) \
    X(GL, void, glMatrixIndexubvARB, (GLint size, const GLubyte* indices)) \
    X(GL, void, glMatrixIndexusvARB, (GLint size, const GLushort* indices)) \
    X(GL, void, glMatrixIndexuivARB, (GLint size, const GLuint* indices)) \
    X(GL, void, glMatrixIndexPointerARB, (GLint size, GLenum type, GLsizei stride, const void* pointer))

// GLEXT_FAMILY_SAMPLE_COVERAGE with ARB, giving one variable, glSampleCoverageARB.
#define GLEXT_ROW_GL_ARB_multisample(X, S) GLEXT_FAMILY_SAMPLE_COVERAGE(X, ARB)

// Expands to 34 names: glActiveTextureARB and glClientActiveTextureARB first, then the 32
// glMultiTexCoord...ARB forms. GL_VERSION_1_3 reuses both families without a suffix, so these
// variables stay separate from the core ones.
#define GLEXT_ROW_GL_ARB_multitexture(X, S) \
    GLEXT_FAMILY_ACTIVE_TEXTURE(X, ARB) \
    GLEXT_FAMILY_MULTITEXCOORD(X, ARB)

// Two variables, glPointParameterfARB and glPointParameterfvARB.
#define GLEXT_ROW_GL_ARB_point_parameters(X, S) GLEXT_FAMILY_POINT_PARAMETER(X, ARB)

// Seven variables, from glCompressedTexImage3DARB to glGetCompressedTexImageARB, in the family's
// order.
#define GLEXT_ROW_GL_ARB_texture_compression(X, S) GLEXT_FAMILY_COMPRESSED_TEXTURE(X, ARB)

// Four variables: load and multiply, in float and double, each with the ARB suffix.
#define GLEXT_ROW_GL_ARB_transpose_matrix(X, S) GLEXT_FAMILY_TRANSPOSE_MATRIX(X, ARB)

// Ten names: weight arrays in all eight integer and float types, the weight array pointer, and
// glVertexBlendARB, which sets how many weights take part.
#define GLEXT_ROW_GL_ARB_vertex_blend(X, S) \
    X(GL, void, glWeightbvARB, (GLint size, const GLbyte* weights)) \
    X(GL, void, glWeightsvARB, (GLint size, const GLshort* weights)) \
    X(GL, void, glWeightivARB, (GLint size, const GLint* weights)) \
    X(GL, void, glWeightfvARB, (GLint size, const GLfloat* weights)) \
    X(GL, void, glWeightdvARB, (GLint size, const GLdouble* weights)) \
    X(GL, void, glWeightubvARB, (GLint size, const GLubyte* weights)) \
    X(GL, void, glWeightusvARB, (GLint size, const GLushort* weights)) \
    X(GL, void, glWeightuivARB, (GLint size, const GLuint* weights)) \
    X(GL, void, glWeightPointerARB, (GLint size, GLenum type, GLsizei stride, const void* pointer)) \
    X(GL, void, glVertexBlendARB, (GLint count))

// 62 names in request order, 43 of them owned here. The owned ones are the 12 scalar forms,
// glVertexAttrib4NubARB, 9 vector forms, 8 plain and 6 normalized four-component arrays, the
// pointer call, the enable and disable calls, and four queries. Between these come 19 shared
// program names through S. GLEXT_FOR_EACH_ENTRY drops the S entries, so their variables stay the
// ones GL_ARB_fragment_program (row 7) declared. Moving GLEXT_FAMILY_ARB_PROGRAM(S) elsewhere in
// the row only changes when those names are asked for again.
#define GLEXT_ROW_GL_ARB_vertex_program(X, S) \
    GLEXT_FAMILY_VERTEX_ATTRIB_SCALARS(X, ARB) \
    X(GL, void, glVertexAttrib4NubARB, (GLuint index, GLubyte x, GLubyte y, GLubyte z, GLubyte w)) \
    GLEXT_FAMILY_VERTEX_ATTRIB_VECTORS(X, ARB) \
    X(GL, void, glVertexAttrib4bvARB, (GLuint index, const GLbyte* v)) \
    X(GL, void, glVertexAttrib4svARB, (GLuint index, const GLshort* v)) \
    X(GL, void, glVertexAttrib4ivARB, (GLuint index, const GLint* v)) \
    X(GL, void, glVertexAttrib4ubvARB, (GLuint index, const GLubyte* v)) \
    X(GL, void, glVertexAttrib4usvARB, (GLuint index, const GLushort* v)) \
    X(GL, void, glVertexAttrib4uivARB, (GLuint index, const GLuint* v)) \
    X(GL, void, glVertexAttrib4fvARB, (GLuint index, const GLfloat* v)) \
    X(GL, void, glVertexAttrib4dvARB, (GLuint index, const GLdouble* v)) \
    X(GL, void, glVertexAttrib4NbvARB, (GLuint index, const GLbyte* v)) \
    X(GL, void, glVertexAttrib4NsvARB, (GLuint index, const GLshort* v)) \
    X(GL, void, glVertexAttrib4NivARB, (GLuint index, const GLint* v)) \
    X(GL, void, glVertexAttrib4NubvARB, (GLuint index, const GLubyte* v)) \
    X(GL, void, glVertexAttrib4NusvARB, (GLuint index, const GLushort* v)) \
    X(GL, void, glVertexAttrib4NuivARB, (GLuint index, const GLuint* v)) \
    X(GL, void, glVertexAttribPointerARB, (GLuint index, GLint size, GLenum type, GLboolean normalized, \
                                           GLsizei stride, const void* pointer)) \
    X(GL, void, glEnableVertexAttribArrayARB, (GLuint index)) \
    X(GL, void, glDisableVertexAttribArrayARB, (GLuint index)) \
    GLEXT_FAMILY_ARB_PROGRAM(S) \
    X(GL, void, glGetVertexAttribdvARB, (GLuint index, GLenum pname, GLdouble* params)) \
    X(GL, void, glGetVertexAttribfvARB, (GLuint index, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetVertexAttribivARB, (GLuint index, GLenum pname, GLint* params)) \
    X(GL, void, glGetVertexAttribPointervARB, (GLuint index, GLenum pname, void** pointer)) \
    GLEXT_FAMILY_ARB_IS_PROGRAM(S)

// Sixteen ARB window-position variables: 2 and 3 components in four types, plus vector forms.
#define GLEXT_ROW_GL_ARB_window_pos(X, S) GLEXT_FAMILY_WINDOW_POS(X, ARB)

// glBlendColorEXT is written out here because GLEXT_FAMILY_BLEND_COLOR_EQUATION takes no suffix.
// The result is a variable of its own, distinct from the glBlendColor that GL_ARB_imaging owns.
#define GLEXT_ROW_GL_EXT_blend_color(X, S) \
    X(GL, void, glBlendColorEXT, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))

// One variable, glBlendFuncSeparateEXT.
#define GLEXT_ROW_GL_EXT_blend_func_separate(X, S) GLEXT_FAMILY_BLEND_FUNC_SEPARATE(X, EXT)

// glBlendEquationEXT likewise stands alone, separate from the glBlendEquation that GL_ARB_imaging
// owns. The two share a parameter list but not a variable.
#define GLEXT_ROW_GL_EXT_blend_minmax(X, S) X(GL, void, glBlendEquationEXT, (GLenum mode))

// Lock and unlock a range of vertex arrays: glLockArraysEXT takes first and count, and
// glUnlockArraysEXT takes nothing.
#define GLEXT_ROW_GL_EXT_compiled_vertex_array(X, S) \
    X(GL, void, glLockArraysEXT, (GLint first, GLsizei count)) \
    X(GL, void, glUnlockArraysEXT, ())

// Two cull-parameter calls, for float and double. Their params pointers are declared non-const
// here.
#define GLEXT_ROW_GL_EXT_cull_vertex(X, S) \
    X(GL, void, glCullParameterfvEXT, (GLenum pname, GLfloat* params)) \
    X(GL, void, glCullParameterdvEXT, (GLenum pname, GLdouble* params))

// One name: the EXT form of the ranged element draw that GL_VERSION_1_2 lists without a suffix. No
// family joins them, so they are two separate variables.
#define GLEXT_ROW_GL_EXT_draw_range_elements(X, S) \
    X(GL, void, glDrawRangeElementsEXT, (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, \
                                         const void* indices))

// Five variables with the EXT suffix: four glFogCoord forms and glFogCoordPointerEXT.
#define GLEXT_ROW_GL_EXT_fog_coord(X, S) GLEXT_FAMILY_FOG_COORD(X, EXT)

// Two variables, glMultiDrawArraysEXT and glMultiDrawElementsEXT.
#define GLEXT_ROW_GL_EXT_multi_draw_arrays(X, S) GLEXT_FAMILY_MULTI_DRAW(X, EXT)

// Two variables, glPointParameterfEXT and glPointParameterfvEXT, apart from the ARB and core
// pairs.
#define GLEXT_ROW_GL_EXT_point_parameters(X, S) GLEXT_FAMILY_POINT_PARAMETER(X, EXT)

// Seventeen EXT variables from the secondary-color family.
#define GLEXT_ROW_GL_EXT_secondary_color(X, S) GLEXT_FAMILY_SECONDARY_COLOR(X, EXT)

// One name, which selects the stencil face that later stencil calls affect.
#define GLEXT_ROW_GL_EXT_stencil_two_side(X, S) X(GL, void, glActiveStencilFaceEXT, (GLenum face))

// glSetInvarianceEXT is asked for under this spelling, which has no published
// prototype; its type is that of glSetInvariantEXT.
#define GLEXT_ROW_GL_EXT_vertex_shader(X, S) \
    X(GL, void, glBeginVertexShaderEXT, ()) \
    X(GL, void, glEndVertexShaderEXT, ()) \
    X(GL, void, glBindVertexShaderEXT, (GLuint id)) \
    X(GL, GLuint, glGenVertexShadersEXT, (GLuint range)) \
    X(GL, void, glDeleteVertexShaderEXT, (GLuint id)) \
    X(GL, void, glShaderOp1EXT, (GLenum op, GLuint res, GLuint arg1)) \
    X(GL, void, glShaderOp2EXT, (GLenum op, GLuint res, GLuint arg1, GLuint arg2)) \
    X(GL, void, glShaderOp3EXT, (GLenum op, GLuint res, GLuint arg1, GLuint arg2, GLuint arg3)) \
    X(GL, void, glSwizzleEXT, (GLuint res, GLuint in, GLenum outX, GLenum outY, GLenum outZ, GLenum outW)) \
    X(GL, void, glWriteMaskEXT, (GLuint res, GLuint in, GLenum outX, GLenum outY, GLenum outZ, GLenum outW)) \
    X(GL, void, glInsertComponentEXT, (GLuint res, GLuint src, GLuint num)) \
    X(GL, void, glExtractComponentEXT, (GLuint res, GLuint src, GLuint num)) \
    X(GL, GLuint, glGenSymbolsEXT, (GLenum datatype, GLenum storagetype, GLenum range, GLuint components)) \
    X(OWN, void, glSetInvarianceEXT, (GLuint id, GLenum type, const void* addr)) \
    X(GL, void, glSetLocalConstantEXT, (GLuint id, GLenum type, const void* addr)) \
    X(GL, void, glVariantbvEXT, (GLuint id, const GLbyte* addr)) \
    X(GL, void, glVariantsvEXT, (GLuint id, const GLshort* addr)) \
    X(GL, void, glVariantivEXT, (GLuint id, const GLint* addr)) \
    X(GL, void, glVariantfvEXT, (GLuint id, const GLfloat* addr)) \
    X(GL, void, glVariantdvEXT, (GLuint id, const GLdouble* addr)) \
    X(GL, void, glVariantubvEXT, (GLuint id, const GLubyte* addr)) \
    X(GL, void, glVariantusvEXT, (GLuint id, const GLushort* addr)) \
    X(GL, void, glVariantuivEXT, (GLuint id, const GLuint* addr)) \
    X(GL, void, glVariantPointerEXT, (GLuint id, GLenum type, GLuint stride, const void* addr)) \
    X(GL, void, glEnableVariantClientStateEXT, (GLuint id)) \
    X(GL, void, glDisableVariantClientStateEXT, (GLuint id)) \
    X(GL, GLuint, glBindLightParameterEXT, (GLenum light, GLenum value)) \
    X(GL, GLuint, glBindMaterialParameterEXT, (GLenum face, GLenum value)) \
    X(GL, GLuint, glBindTexGenParameterEXT, (GLenum unit, GLenum coord, GLenum value)) \
    X(GL, GLuint, glBindTextureUnitParameterEXT, (GLenum unit, GLenum value)) \
    X(GL, GLuint, glBindParameterEXT, (GLenum value)) \
    X(GL, GLboolean, glIsVariantEnabledEXT, (GLuint id, GLenum cap)) \
    X(GL, void, glGetVariantBooleanvEXT, (GLuint id, GLenum value, GLboolean* data)) \
    X(GL, void, glGetVariantIntegervEXT, (GLuint id, GLenum value, GLint* data)) \
    X(GL, void, glGetVariantFloatvEXT, (GLuint id, GLenum value, GLfloat* data)) \
    X(GL, void, glGetVariantPointervEXT, (GLuint id, GLenum value, void** data)) \
    X(GL, void, glGetInvariantBooleanvEXT, (GLuint id, GLenum value, GLboolean* data)) \
    X(GL, void, glGetInvariantIntegervEXT, (GLuint id, GLenum value, GLint* data)) \
    X(GL, void, glGetInvariantFloatvEXT, (GLuint id, GLenum value, GLfloat* data)) \
    X(GL, void, glGetLocalConstantBooleanvEXT, (GLuint id, GLenum value, GLboolean* data)) \
    X(GL, void, glGetLocalConstantIntegervEXT, (GLuint id, GLenum value, GLint* data)) \
    X(GL, void, glGetLocalConstantFloatvEXT, (GLuint id, GLenum value, GLfloat* data))

// Three names: a single float weight, its vector form, and the weight array pointer. The
// half-float weight calls belong to GL_NV_half_float's sub-lists, not to this row.
#define GLEXT_ROW_GL_EXT_vertex_weighting(X, S) \
    X(GL, void, glVertexWeightfEXT, (GLfloat weight)) \
    X(GL, void, glVertexWeightfvEXT, (const GLfloat* weight)) \
    X(GL, void, glVertexWeightPointerEXT, (GLint size, GLenum type, GLsizei stride, const void* pointer))

// One name, which takes n draw-buffer enums from bufs.
#define GLEXT_ROW_GL_ATI_draw_buffers(X, S) X(GL, void, glDrawBuffersATI, (GLsizei n, const GLenum* bufs))

// Three names: set the element array pointer, then draw it whole or within a start/end index
// range.
#define GLEXT_ROW_GL_ATI_element_array(X, S) \
    X(GL, void, glElementPointerATI, (GLenum type, const void* pointer)) \
    X(GL, void, glDrawElementArrayATI, (GLenum mode, GLsizei count)) \
    X(GL, void, glDrawRangeElementArrayATI, (GLenum mode, GLuint start, GLuint end, GLsizei count))

// Four names: two setters and two getters of bump-map parameters, each in int and float.
#define GLEXT_ROW_GL_ATI_envmap_bumpmap(X, S) \
    X(GL, void, glTexBumpParameterivATI, (GLenum pname, const GLint* param)) \
    X(GL, void, glTexBumpParameterfvATI, (GLenum pname, const GLfloat* param)) \
    X(GL, void, glGetTexBumpParameterivATI, (GLenum pname, GLint* param)) \
    X(GL, void, glGetTexBumpParameterfvATI, (GLenum pname, GLfloat* param))

// 14 names: allocate, bind and delete shader ids; open and close a definition; two setup ops; then
// color ops and alpha ops for one to three arguments. Each argument adds the same three fields:
// register, replicate and modifier. Alpha ops carry no dstMask, so each alpha list is one
// parameter shorter than the matching color op, 6 against 7 for one argument.
#define GLEXT_ROW_GL_ATI_fragment_shader(X, S) \
    X(GL, GLuint, glGenFragmentShadersATI, (GLuint range)) \
    X(GL, void, glBindFragmentShaderATI, (GLuint id)) \
    X(GL, void, glDeleteFragmentShaderATI, (GLuint id)) \
    X(GL, void, glBeginFragmentShaderATI, ()) \
    X(GL, void, glEndFragmentShaderATI, ()) \
    X(GL, void, glPassTexCoordATI, (GLuint dst, GLuint coord, GLenum swizzle)) \
    X(GL, void, glSampleMapATI, (GLuint dst, GLuint interp, GLenum swizzle)) \
    X(GL, void, glColorFragmentOp1ATI, (GLenum op, GLuint dst, GLuint dstMask, GLuint dstMod, GLuint arg1, \
                                        GLuint arg1Rep, GLuint arg1Mod)) \
    X(GL, void, glColorFragmentOp2ATI, (GLenum op, GLuint dst, GLuint dstMask, GLuint dstMod, GLuint arg1, \
                                        GLuint arg1Rep, GLuint arg1Mod, GLuint arg2, GLuint arg2Rep, \
                                        GLuint arg2Mod)) \
    X(GL, void, glColorFragmentOp3ATI, (GLenum op, GLuint dst, GLuint dstMask, GLuint dstMod, GLuint arg1, \
                                        GLuint arg1Rep, GLuint arg1Mod, GLuint arg2, GLuint arg2Rep, \
                                        GLuint arg2Mod, GLuint arg3, GLuint arg3Rep, GLuint arg3Mod)) \
    X(GL, void, glAlphaFragmentOp1ATI, (GLenum op, GLuint dst, GLuint dstMod, GLuint arg1, GLuint arg1Rep, \
                                        GLuint arg1Mod)) \
    X(GL, void, glAlphaFragmentOp2ATI, (GLenum op, GLuint dst, GLuint dstMod, GLuint arg1, GLuint arg1Rep, \
                                        GLuint arg1Mod, GLuint arg2, GLuint arg2Rep, GLuint arg2Mod)) \
    X(GL, void, glAlphaFragmentOp3ATI, (GLenum op, GLuint dst, GLuint dstMod, GLuint arg1, GLuint arg1Rep, \
                                        GLuint arg1Mod, GLuint arg2, GLuint arg2Rep, GLuint arg2Mod, \
                                        GLuint arg3, GLuint arg3Rep, GLuint arg3Mod)) \
    X(GL, void, glSetFragmentShaderConstantATI, (GLuint dst, const GLfloat* value))

// Two names. The map call returns void*, a pointer into the object buffer, and unmap takes the
// buffer id back.
#define GLEXT_ROW_GL_ATI_map_object_buffer(X, S) \
    X(GL, void*, glMapObjectBufferATI, (GLuint buffer)) \
    X(GL, void, glUnmapObjectBufferATI, (GLuint buffer))

// Two names: integer and float setters for one PN-triangle parameter.
#define GLEXT_ROW_GL_ATI_pn_triangles(X, S) \
    X(GL, void, glPNTrianglesiATI, (GLenum pname, GLint param)) \
    X(GL, void, glPNTrianglesfATI, (GLenum pname, GLfloat param))

// Two names: the stencil op for one face, and the stencil funcs for front and back with a shared
// ref and mask.
#define GLEXT_ROW_GL_ATI_separate_stencil(X, S) \
    X(GL, void, glStencilOpSeparateATI, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass)) \
    X(GL, void, glStencilFuncSeparateATI, (GLenum frontfunc, GLenum backfunc, GLint ref, GLuint mask))

// Twelve names: create, test, update, query and free object buffers; bind an object buffer to a
// fixed-function array or to a vertex-shader variant; and query both bindings.
// glNewObjectBufferATI returns the new buffer's id as GLuint.
#define GLEXT_ROW_GL_ATI_vertex_array_object(X, S) \
    X(GL, GLuint, glNewObjectBufferATI, (GLsizei size, const void* pointer, GLenum usage)) \
    X(GL, GLboolean, glIsObjectBufferATI, (GLuint buffer)) \
    X(GL, void, glUpdateObjectBufferATI, (GLuint buffer, GLuint offset, GLsizei size, const void* pointer, \
                                          GLenum preserve)) \
    X(GL, void, glGetObjectBufferfvATI, (GLuint buffer, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetObjectBufferivATI, (GLuint buffer, GLenum pname, GLint* params)) \
    X(GL, void, glFreeObjectBufferATI, (GLuint buffer)) \
    X(GL, void, glArrayObjectATI, (GLenum array, GLint size, GLenum type, GLsizei stride, GLuint buffer, \
                                   GLuint offset)) \
    X(GL, void, glGetArrayObjectfvATI, (GLenum array, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetArrayObjectivATI, (GLenum array, GLenum pname, GLint* params)) \
    X(GL, void, glVariantArrayObjectATI, (GLuint id, GLenum type, GLsizei stride, GLuint buffer, GLuint offset)) \
    X(GL, void, glGetVariantArrayObjectfvATI, (GLuint id, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetVariantArrayObjectivATI, (GLuint id, GLenum pname, GLint* params))

// Three names. One binds a generic vertex attribute to an object buffer at an offset, with size,
// type, normalized flag and stride. The other two read its settings back as float or int.
#define GLEXT_ROW_GL_ATI_vertex_attrib_array_object(X, S) \
    X(GL, void, glVertexAttribArrayObjectATI, (GLuint index, GLint size, GLenum type, GLboolean normalized, \
                                               GLsizei stride, GLuint buffer, GLuint offset)) \
    X(GL, void, glGetVertexAttribArrayObjectfvATI, (GLuint index, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetVertexAttribArrayObjectivATI, (GLuint index, GLenum pname, GLint* params))

// 37 names. The first three select the client vertex stream and set the blend environment by int
// or float. Then come vertex streams of 2 to 4 components in s, i, f and d, and normal streams of
// 3 components in b, s, i, f and d, each with a scalar and a vector form (24 + 10 = 34).
#define GLEXT_ROW_GL_ATI_vertex_streams(X, S) \
    X(GL, void, glClientActiveVertexStreamATI, (GLenum stream)) \
    X(GL, void, glVertexBlendEnviATI, (GLenum pname, GLint param)) \
    X(GL, void, glVertexBlendEnvfATI, (GLenum pname, GLfloat param)) \
    X(GL, void, glVertexStream2sATI, (GLenum stream, GLshort x, GLshort y)) \
    X(GL, void, glVertexStream2svATI, (GLenum stream, const GLshort* coords)) \
    X(GL, void, glVertexStream2iATI, (GLenum stream, GLint x, GLint y)) \
    X(GL, void, glVertexStream2ivATI, (GLenum stream, const GLint* coords)) \
    X(GL, void, glVertexStream2fATI, (GLenum stream, GLfloat x, GLfloat y)) \
    X(GL, void, glVertexStream2fvATI, (GLenum stream, const GLfloat* coords)) \
    X(GL, void, glVertexStream2dATI, (GLenum stream, GLdouble x, GLdouble y)) \
    X(GL, void, glVertexStream2dvATI, (GLenum stream, const GLdouble* coords)) \
    X(GL, void, glVertexStream3sATI, (GLenum stream, GLshort x, GLshort y, GLshort z)) \
    X(GL, void, glVertexStream3svATI, (GLenum stream, const GLshort* coords)) \
    X(GL, void, glVertexStream3iATI, (GLenum stream, GLint x, GLint y, GLint z)) \
    X(GL, void, glVertexStream3ivATI, (GLenum stream, const GLint* coords)) \
    X(GL, void, glVertexStream3fATI, (GLenum stream, GLfloat x, GLfloat y, GLfloat z)) \
    X(GL, void, glVertexStream3fvATI, (GLenum stream, const GLfloat* coords)) \
    X(GL, void, glVertexStream3dATI, (GLenum stream, GLdouble x, GLdouble y, GLdouble z)) \
    X(GL, void, glVertexStream3dvATI, (GLenum stream, const GLdouble* coords)) \
    X(GL, void, glVertexStream4sATI, (GLenum stream, GLshort x, GLshort y, GLshort z, GLshort w)) \
    X(GL, void, glVertexStream4svATI, (GLenum stream, const GLshort* coords)) \
    X(GL, void, glVertexStream4iATI, (GLenum stream, GLint x, GLint y, GLint z, GLint w)) \
    X(GL, void, glVertexStream4ivATI, (GLenum stream, const GLint* coords)) \
    X(GL, void, glVertexStream4fATI, (GLenum stream, GLfloat x, GLfloat y, GLfloat z, GLfloat w)) \
    X(GL, void, glVertexStream4fvATI, (GLenum stream, const GLfloat* coords)) \
    X(GL, void, glVertexStream4dATI, (GLenum stream, GLdouble x, GLdouble y, GLdouble z, GLdouble w)) \
    X(GL, void, glVertexStream4dvATI, (GLenum stream, const GLdouble* coords)) \
    X(GL, void, glNormalStream3bATI, (GLenum stream, GLbyte nx, GLbyte ny, GLbyte nz)) \
    X(GL, void, glNormalStream3bvATI, (GLenum stream, const GLbyte* coords)) \
    X(GL, void, glNormalStream3sATI, (GLenum stream, GLshort nx, GLshort ny, GLshort nz)) \
    X(GL, void, glNormalStream3svATI, (GLenum stream, const GLshort* coords)) \
    X(GL, void, glNormalStream3iATI, (GLenum stream, GLint nx, GLint ny, GLint nz)) \
    X(GL, void, glNormalStream3ivATI, (GLenum stream, const GLint* coords)) \
    X(GL, void, glNormalStream3fATI, (GLenum stream, GLfloat nx, GLfloat ny, GLfloat nz)) \
    X(GL, void, glNormalStream3fvATI, (GLenum stream, const GLfloat* coords)) \
    X(GL, void, glNormalStream3dATI, (GLenum stream, GLdouble nx, GLdouble ny, GLdouble nz)) \
    X(GL, void, glNormalStream3dvATI, (GLenum stream, const GLdouble* coords))

// No published prototypes: shaped like the element-array calls of
// GL_ATI_element_array, with the first element of GL_APPLE_element_array.
#define GLEXT_ROW_GL_NV_element_array(X, S) \
    X(OWN, void, glElementPointerNV, (GLenum type, const void* pointer)) \
    X(OWN, void, glDrawElementArrayNV, (GLenum mode, GLint first, GLsizei count)) \
    X(OWN, void, glDrawRangeElementArrayNV, (GLenum mode, GLuint start, GLuint end, GLint first, GLsizei count)) \
    X(OWN, void, glMultiDrawElementArrayNV, (GLenum mode, const GLint* first, const GLsizei* count, \
                                             GLsizei primcount)) \
    X(OWN, void, glMultiDrawRangeElementArrayNV, (GLenum mode, GLuint start, GLuint end, const GLint* first, \
                                                  const GLsizei* count, GLsizei primcount))

// Seven fence names: generate and delete, set with a condition, test without waiting, finish by
// waiting, check an id, and query a parameter. The test and is-fence calls return GLboolean.
#define GLEXT_ROW_GL_NV_fence(X, S) \
    X(GL, void, glGenFencesNV, (GLsizei n, GLuint* fences)) \
    X(GL, void, glDeleteFencesNV, (GLsizei n, const GLuint* fences)) \
    X(GL, void, glSetFenceNV, (GLuint fence, GLenum condition)) \
    X(GL, GLboolean, glTestFenceNV, (GLuint fence)) \
    X(GL, void, glFinishFenceNV, (GLuint fence)) \
    X(GL, GLboolean, glIsFenceNV, (GLuint fence)) \
    X(GL, void, glGetFenceivNV, (GLuint fence, GLenum pname, GLint* params))

// Six names that set or read a named program parameter, in float or double, scalar or vector. The
// name is passed as a byte pointer together with its length len.
#define GLEXT_ROW_GL_NV_fragment_program(X, S) \
    X(GL, void, glProgramNamedParameter4fNV, (GLuint id, GLsizei len, const GLubyte* name, GLfloat x, GLfloat y, \
                                              GLfloat z, GLfloat w)) \
    X(GL, void, glProgramNamedParameter4dNV, (GLuint id, GLsizei len, const GLubyte* name, GLdouble x, \
                                              GLdouble y, GLdouble z, GLdouble w)) \
    X(GL, void, glProgramNamedParameter4fvNV, (GLuint id, GLsizei len, const GLubyte* name, const GLfloat* v)) \
    X(GL, void, glProgramNamedParameter4dvNV, (GLuint id, GLsizei len, const GLubyte* name, const GLdouble* v)) \
    X(GL, void, glGetProgramNamedParameterfvNV, (GLuint id, GLsizei len, const GLubyte* name, GLfloat* params)) \
    X(GL, void, glGetProgramNamedParameterdvNV, (GLuint id, GLsizei len, const GLubyte* name, GLdouble* params))

// Seven names: generate, delete and test query ids, begin and end a query, then read a result as
// int or unsigned int. glEndOcclusionQueryNV takes no argument.
#define GLEXT_ROW_GL_NV_occlusion_query(X, S) \
    X(GL, void, glGenOcclusionQueriesNV, (GLsizei n, GLuint* ids)) \
    X(GL, void, glDeleteOcclusionQueriesNV, (GLsizei n, const GLuint* ids)) \
    X(GL, GLboolean, glIsOcclusionQueryNV, (GLuint id)) \
    X(GL, void, glBeginOcclusionQueryNV, (GLuint id)) \
    X(GL, void, glEndOcclusionQueryNV, ()) \
    X(GL, void, glGetOcclusionQueryivNV, (GLuint id, GLenum pname, GLint* params)) \
    X(GL, void, glGetOcclusionQueryuivNV, (GLuint id, GLenum pname, GLuint* params))

// Two names: declare a pixel data range of length bytes at pointer for a target, and flush that
// target's range.
#define GLEXT_ROW_GL_NV_pixel_data_range(X, S) \
    X(GL, void, glPixelDataRangeNV, (GLenum target, GLsizei length, const void* pointer)) \
    X(GL, void, glFlushPixelDataRangeNV, (GLenum target))

// The two integer point-parameter calls, kept apart from every float point-parameter family above.
#define GLEXT_ROW_GL_NV_point_sprite(X, S) \
    X(GL, void, glPointParameteriNV, (GLenum pname, GLint param)) \
    X(GL, void, glPointParameterivNV, (GLenum pname, const GLint* params))

// Two names: restart a primitive now, or set the index value that triggers a restart.
#define GLEXT_ROW_GL_NV_primitive_restart(X, S) \
    X(GL, void, glPrimitiveRestartNV, ()) \
    X(GL, void, glPrimitiveRestartIndexNV, (GLuint index))

// Thirteen names: four combiner-parameter setters (float and int, scalar and vector), the input,
// output and final-input setters, and six matching getters. glCombinerOutputNV has the most
// parameters in this row: ten, three of them GLboolean.
#define GLEXT_ROW_GL_NV_register_combiners(X, S) \
    X(GL, void, glCombinerParameterfvNV, (GLenum pname, const GLfloat* params)) \
    X(GL, void, glCombinerParameterfNV, (GLenum pname, GLfloat param)) \
    X(GL, void, glCombinerParameterivNV, (GLenum pname, const GLint* params)) \
    X(GL, void, glCombinerParameteriNV, (GLenum pname, GLint param)) \
    X(GL, void, glCombinerInputNV, (GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping, \
                                    GLenum componentUsage)) \
    X(GL, void, glCombinerOutputNV, (GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput, \
                                     GLenum sumOutput, GLenum scale, GLenum bias, GLboolean abDotProduct, \
                                     GLboolean cdDotProduct, GLboolean muxSum)) \
    X(GL, void, glFinalCombinerInputNV, (GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage)) \
    X(GL, void, glGetCombinerInputParameterfvNV, (GLenum stage, GLenum portion, GLenum variable, GLenum pname, \
                                                  GLfloat* params)) \
    X(GL, void, glGetCombinerInputParameterivNV, (GLenum stage, GLenum portion, GLenum variable, GLenum pname, \
                                                  GLint* params)) \
    X(GL, void, glGetCombinerOutputParameterfvNV, (GLenum stage, GLenum portion, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetCombinerOutputParameterivNV, (GLenum stage, GLenum portion, GLenum pname, GLint* params)) \
    X(GL, void, glGetFinalCombinerInputParameterfvNV, (GLenum variable, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetFinalCombinerInputParameterivNV, (GLenum variable, GLenum pname, GLint* params))

// Two names that set and read per-stage float parameters of the combiners.
#define GLEXT_ROW_GL_NV_register_combiners2(X, S) \
    X(GL, void, glCombinerStageParameterfvNV, (GLenum stage, GLenum pname, const GLfloat* params)) \
    X(GL, void, glGetCombinerStageParameterfvNV, (GLenum stage, GLenum pname, GLfloat* params))

// This row mixes kinds: two GL names for the vertex array range, then two WGL memory calls.
// Because the row is a GL row, the WGL pair is declared among the GL entries and belongs to this
// row's loader, glext_InitGL_NV_vertex_array_range, not to any WGL row.
#define GLEXT_ROW_GL_NV_vertex_array_range(X, S) \
    X(GL, void, glFlushVertexArrayRangeNV, ()) \
    X(GL, void, glVertexArrayRangeNV, (GLsizei length, const void* pointer)) \
    X(WGL, void*, wglAllocateMemoryNV, (GLsizei size, GLfloat readfreq, GLfloat writefreq, GLfloat priority)) \
    X(WGL, void, wglFreeMemoryNV, (void* pointer))

// 64 names, none shared: 25 program and track-matrix calls, then the attribute families with
// suffix NV, plus extra forms. These are the same families GL_ARB_vertex_program uses, but pasting
// NV instead of ARB makes new names, so these variables never alias the ARB ones. The
// four-component extras differ from ARB: 4ubNV, then only 4sv, 4fv, 4dv and 4ubv, then thirteen
// glVertexAttribs...NV calls that take a count.
#define GLEXT_ROW_GL_NV_vertex_program(X, S) \
    X(GL, void, glBindProgramNV, (GLenum target, GLuint id)) \
    X(GL, void, glDeleteProgramsNV, (GLsizei n, const GLuint* programs)) \
    X(GL, void, glExecuteProgramNV, (GLenum target, GLuint id, const GLfloat* params)) \
    X(GL, void, glGenProgramsNV, (GLsizei n, GLuint* programs)) \
    X(GL, GLboolean, glAreProgramsResidentNV, (GLsizei n, const GLuint* programs, GLboolean* residences)) \
    X(GL, void, glRequestResidentProgramsNV, (GLsizei n, const GLuint* programs)) \
    X(GL, void, glGetProgramParameterfvNV, (GLenum target, GLuint index, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetProgramParameterdvNV, (GLenum target, GLuint index, GLenum pname, GLdouble* params)) \
    X(GL, void, glGetProgramivNV, (GLuint id, GLenum pname, GLint* params)) \
    X(GL, void, glGetProgramStringNV, (GLuint id, GLenum pname, GLubyte* program)) \
    X(GL, void, glGetTrackMatrixivNV, (GLenum target, GLuint address, GLenum pname, GLint* params)) \
    X(GL, void, glGetVertexAttribdvNV, (GLuint index, GLenum pname, GLdouble* params)) \
    X(GL, void, glGetVertexAttribfvNV, (GLuint index, GLenum pname, GLfloat* params)) \
    X(GL, void, glGetVertexAttribivNV, (GLuint index, GLenum pname, GLint* params)) \
    X(GL, void, glGetVertexAttribPointervNV, (GLuint index, GLenum pname, void** pointer)) \
    X(GL, GLboolean, glIsProgramNV, (GLuint id)) \
    X(GL, void, glLoadProgramNV, (GLenum target, GLuint id, GLsizei len, const GLubyte* program)) \
    X(GL, void, glProgramParameter4fNV, (GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)) \
    X(GL, void, glProgramParameter4dNV, (GLenum target, GLuint index, GLdouble x, GLdouble y, GLdouble z, \
                                         GLdouble w)) \
    X(GL, void, glProgramParameter4dvNV, (GLenum target, GLuint index, const GLdouble* v)) \
    X(GL, void, glProgramParameter4fvNV, (GLenum target, GLuint index, const GLfloat* v)) \
    X(GL, void, glProgramParameters4dvNV, (GLenum target, GLuint index, GLsizei count, const GLdouble* v)) \
    X(GL, void, glProgramParameters4fvNV, (GLenum target, GLuint index, GLsizei count, const GLfloat* v)) \
    X(GL, void, glTrackMatrixNV, (GLenum target, GLuint address, GLenum matrix, GLenum transform)) \
    X(GL, void, glVertexAttribPointerNV, (GLuint index, GLint fsize, GLenum type, GLsizei stride, \
                                          const void* pointer)) \
    GLEXT_FAMILY_VERTEX_ATTRIB_SCALARS(X, NV) \
    X(GL, void, glVertexAttrib4ubNV, (GLuint index, GLubyte x, GLubyte y, GLubyte z, GLubyte w)) \
    GLEXT_FAMILY_VERTEX_ATTRIB_VECTORS(X, NV) \
    X(GL, void, glVertexAttrib4svNV, (GLuint index, const GLshort* v)) \
    X(GL, void, glVertexAttrib4fvNV, (GLuint index, const GLfloat* v)) \
    X(GL, void, glVertexAttrib4dvNV, (GLuint index, const GLdouble* v)) \
    X(GL, void, glVertexAttrib4ubvNV, (GLuint index, const GLubyte* v)) \
    X(GL, void, glVertexAttribs1svNV, (GLuint index, GLsizei count, const GLshort* v)) \
    X(GL, void, glVertexAttribs1fvNV, (GLuint index, GLsizei count, const GLfloat* v)) \
    X(GL, void, glVertexAttribs1dvNV, (GLuint index, GLsizei count, const GLdouble* v)) \
    X(GL, void, glVertexAttribs2svNV, (GLuint index, GLsizei count, const GLshort* v)) \
    X(GL, void, glVertexAttribs2fvNV, (GLuint index, GLsizei count, const GLfloat* v)) \
    X(GL, void, glVertexAttribs2dvNV, (GLuint index, GLsizei count, const GLdouble* v)) \
    X(GL, void, glVertexAttribs3svNV, (GLuint index, GLsizei count, const GLshort* v)) \
    X(GL, void, glVertexAttribs3fvNV, (GLuint index, GLsizei count, const GLfloat* v)) \
    X(GL, void, glVertexAttribs3dvNV, (GLuint index, GLsizei count, const GLdouble* v)) \
    X(GL, void, glVertexAttribs4svNV, (GLuint index, GLsizei count, const GLshort* v)) \
    X(GL, void, glVertexAttribs4fvNV, (GLuint index, GLsizei count, const GLfloat* v)) \
    X(GL, void, glVertexAttribs4dvNV, (GLuint index, GLsizei count, const GLdouble* v)) \
    X(GL, void, glVertexAttribs4ubvNV, (GLuint index, GLsizei count, const GLubyte* v))

// GL_NV_half_float: 20 names, then five sub-lists with guards of their own
// (see glext_InitGL_NV_half_float).
#define GLEXT_ROW_GL_NV_half_float(X, S) \
    X(GL, void, glVertex2hNV, (glext_half x, glext_half y)) \
    X(GL, void, glVertex2hvNV, (const glext_half* v)) \
    X(GL, void, glVertex3hNV, (glext_half x, glext_half y, glext_half z)) \
    X(GL, void, glVertex3hvNV, (const glext_half* v)) \
    X(GL, void, glVertex4hNV, (glext_half x, glext_half y, glext_half z, glext_half w)) \
    X(GL, void, glVertex4hvNV, (const glext_half* v)) \
    X(GL, void, glNormal3hNV, (glext_half nx, glext_half ny, glext_half nz)) \
    X(GL, void, glNormal3hvNV, (const glext_half* v)) \
    X(GL, void, glColor3hNV, (glext_half red, glext_half green, glext_half blue)) \
    X(GL, void, glColor3hvNV, (const glext_half* v)) \
    X(GL, void, glColor4hNV, (glext_half red, glext_half green, glext_half blue, glext_half alpha)) \
    X(GL, void, glColor4hvNV, (const glext_half* v)) \
    X(GL, void, glTexCoord1hNV, (glext_half s)) \
    X(GL, void, glTexCoord1hvNV, (const glext_half* v)) \
    X(GL, void, glTexCoord2hNV, (glext_half s, glext_half t)) \
    X(GL, void, glTexCoord2hvNV, (const glext_half* v)) \
    X(GL, void, glTexCoord3hNV, (glext_half s, glext_half t, glext_half r)) \
    X(GL, void, glTexCoord3hvNV, (const glext_half* v)) \
    X(GL, void, glTexCoord4hNV, (glext_half s, glext_half t, glext_half r, glext_half q)) \
    X(GL, void, glTexCoord4hvNV, (const glext_half* v))

// Guard: GL_VERSION_1_3 or GL_ARB_multitexture.
#define GLEXT_SUB_GL_NV_half_float_multitexture(X, S) \
    X(GL, void, glMultiTexCoord1hNV, (GLenum target, glext_half s)) \
    X(GL, void, glMultiTexCoord1hvNV, (GLenum target, const glext_half* v)) \
    X(GL, void, glMultiTexCoord2hNV, (GLenum target, glext_half s, glext_half t)) \
    X(GL, void, glMultiTexCoord2hvNV, (GLenum target, const glext_half* v)) \
    X(GL, void, glMultiTexCoord3hNV, (GLenum target, glext_half s, glext_half t, glext_half r)) \
    X(GL, void, glMultiTexCoord3hvNV, (GLenum target, const glext_half* v)) \
    X(GL, void, glMultiTexCoord4hNV, (GLenum target, glext_half s, glext_half t, glext_half r, glext_half q)) \
    X(GL, void, glMultiTexCoord4hvNV, (GLenum target, const glext_half* v))

// Guard: GL_EXT_fog_coord.
#define GLEXT_SUB_GL_NV_half_float_fog_coord(X, S) \
    X(GL, void, glFogCoordhNV, (glext_half fog)) \
    X(GL, void, glFogCoordhvNV, (const glext_half* fog))

// Guard: GL_EXT_secondary_color.
#define GLEXT_SUB_GL_NV_half_float_secondary_color(X, S) \
    X(GL, void, glSecondaryColor3hNV, (glext_half red, glext_half green, glext_half blue)) \
    X(GL, void, glSecondaryColor3hvNV, (const glext_half* v))

// Guard: GL_EXT_vertex_weighting.
#define GLEXT_SUB_GL_NV_half_float_vertex_weighting(X, S) \
    X(GL, void, glVertexWeighthNV, (glext_half weight)) \
    X(GL, void, glVertexWeighthvNV, (const glext_half* weight))

// Guard: GL_NV_vertex_program.
#define GLEXT_SUB_GL_NV_half_float_vertex_program(X, S) \
    X(GL, void, glVertexAttrib1hNV, (GLuint index, glext_half x)) \
    X(GL, void, glVertexAttrib1hvNV, (GLuint index, const glext_half* v)) \
    X(GL, void, glVertexAttrib2hNV, (GLuint index, glext_half x, glext_half y)) \
    X(GL, void, glVertexAttrib2hvNV, (GLuint index, const glext_half* v)) \
    X(GL, void, glVertexAttrib3hNV, (GLuint index, glext_half x, glext_half y, glext_half z)) \
    X(GL, void, glVertexAttrib3hvNV, (GLuint index, const glext_half* v)) \
    X(GL, void, glVertexAttrib4hNV, (GLuint index, glext_half x, glext_half y, glext_half z, glext_half w)) \
    X(GL, void, glVertexAttrib4hvNV, (GLuint index, const glext_half* v)) \
    X(GL, void, glVertexAttribs1hvNV, (GLuint index, GLsizei n, const glext_half* v)) \
    X(GL, void, glVertexAttribs2hvNV, (GLuint index, GLsizei n, const glext_half* v)) \
    X(GL, void, glVertexAttribs3hvNV, (GLuint index, GLsizei n, const glext_half* v)) \
    X(GL, void, glVertexAttribs4hvNV, (GLuint index, GLsizei n, const glext_half* v))

// Four core names with no suffix, all owned here. glDrawRangeElements is a separate variable from
// glDrawRangeElementsEXT, which row 23 owns.
#define GLEXT_ROW_GL_VERSION_1_2(X, S) \
    X(GL, void, glTexImage3D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, \
                               GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels)) \
    X(GL, void, glTexSubImage3D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, \
                                  GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, \
                                  const void* pixels)) \
    X(GL, void, glCopyTexSubImage3D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, \
                                      GLint x, GLint y, GLsizei width, GLsizei height)) \
    X(GL, void, glDrawRangeElements, (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, \
                                      const void* indices))

// 46 core names, all owned: two active-texture, 32 multi-texcoord, four transpose-matrix, seven
// compressed-texture and one sample-coverage. Each family is expanded with an empty suffix, so the
// pasted names carry none.
#define GLEXT_ROW_GL_VERSION_1_3(X, S) \
    GLEXT_FAMILY_ACTIVE_TEXTURE(X, ) \
    GLEXT_FAMILY_MULTITEXCOORD(X, ) \
    GLEXT_FAMILY_TRANSPOSE_MATRIX(X, ) \
    GLEXT_FAMILY_COMPRESSED_TEXTURE(X, ) \
    GLEXT_FAMILY_SAMPLE_COVERAGE(X, )

// 45 names, 43 of them owned. glBlendColor and glBlendEquation come first, through S, so they are
// only asked for again into GL_ARB_imaging's variables. Then come fog coordinates (5), multi-draw
// (2), point parameters (2), secondary color (17), blend-func-separate (1) and window position
// (16). Changing S to X here would make GLEXT_FOR_EACH_ENTRY declare those two names a second
// time.
#define GLEXT_ROW_GL_VERSION_1_4(X, S) \
    GLEXT_FAMILY_BLEND_COLOR_EQUATION(S) \
    GLEXT_FAMILY_FOG_COORD(X, ) \
    GLEXT_FAMILY_MULTI_DRAW(X, ) \
    GLEXT_FAMILY_POINT_PARAMETER(X, ) \
    GLEXT_FAMILY_SECONDARY_COLOR(X, ) \
    GLEXT_FAMILY_BLEND_FUNC_SEPARATE(X, ) \
    GLEXT_FAMILY_WINDOW_POS(X, )

// ---- Order of the groups ---------------------------------------------------

// The WGL groups, in the order in which glext_InitWGL runs them (rows 1 to 6);
// R(guard, arg) for each.
#define GLEXT_WGL_ROWS(R, arg) \
    R(WGL_ARB_make_current_read, arg) \
    R(WGL_EXT_swap_control, arg) \
    R(WGL_ARB_render_texture, arg) \
    R(WGL_ARB_pixel_format, arg) \
    R(WGL_ARB_pbuffer, arg) \
    R(WGL_ARB_buffer_region, arg)

// The GL groups, in the order in which glext_Initialize runs them (rows 7 to
// 55). N marks the one row with sub-lists, whose loader is written out.
#define GLEXT_GL_ROWS(R, N, arg) \
    R(GL_ARB_fragment_program, arg) \
    R(GL_ARB_imaging, arg) \
    R(GL_ARB_matrix_palette, arg) \
    R(GL_ARB_multisample, arg) \
    R(GL_ARB_multitexture, arg) \
    R(GL_ARB_point_parameters, arg) \
    R(GL_ARB_texture_compression, arg) \
    R(GL_ARB_transpose_matrix, arg) \
    R(GL_ARB_vertex_blend, arg) \
    R(GL_ARB_vertex_program, arg) \
    R(GL_ARB_window_pos, arg) \
    R(GL_EXT_blend_color, arg) \
    R(GL_EXT_blend_func_separate, arg) \
    R(GL_EXT_blend_minmax, arg) \
    R(GL_EXT_compiled_vertex_array, arg) \
    R(GL_EXT_cull_vertex, arg) \
    R(GL_EXT_draw_range_elements, arg) \
    R(GL_EXT_fog_coord, arg) \
    R(GL_EXT_multi_draw_arrays, arg) \
    R(GL_EXT_point_parameters, arg) \
    R(GL_EXT_secondary_color, arg) \
    R(GL_EXT_stencil_two_side, arg) \
    R(GL_EXT_vertex_shader, arg) \
    R(GL_EXT_vertex_weighting, arg) \
    R(GL_ATI_draw_buffers, arg) \
    R(GL_ATI_element_array, arg) \
    R(GL_ATI_envmap_bumpmap, arg) \
    R(GL_ATI_fragment_shader, arg) \
    R(GL_ATI_map_object_buffer, arg) \
    R(GL_ATI_pn_triangles, arg) \
    R(GL_ATI_separate_stencil, arg) \
    R(GL_ATI_vertex_array_object, arg) \
    R(GL_ATI_vertex_attrib_array_object, arg) \
    R(GL_ATI_vertex_streams, arg) \
    R(GL_NV_element_array, arg) \
    R(GL_NV_fence, arg) \
    R(GL_NV_fragment_program, arg) \
    R(GL_NV_occlusion_query, arg) \
    R(GL_NV_pixel_data_range, arg) \
    R(GL_NV_point_sprite, arg) \
    R(GL_NV_primitive_restart, arg) \
    R(GL_NV_register_combiners, arg) \
    R(GL_NV_register_combiners2, arg) \
    R(GL_NV_vertex_array_range, arg) \
    R(GL_NV_vertex_program, arg) \
    N(GL_NV_half_float, arg) \
    R(GL_VERSION_1_2, arg) \
    R(GL_VERSION_1_3, arg) \
    R(GL_VERSION_1_4, arg)

// The sub-lists of GL_NV_half_float, in order, each after its guard test.
#define GLEXT_HALF_FLOAT_SUBLISTS(X, S) \
    GLEXT_SUB_GL_NV_half_float_multitexture(X, S) \
    GLEXT_SUB_GL_NV_half_float_fog_coord(X, S) \
    GLEXT_SUB_GL_NV_half_float_secondary_color(X, S) \
    GLEXT_SUB_GL_NV_half_float_vertex_weighting(X, S) \
    GLEXT_SUB_GL_NV_half_float_vertex_program(X, S)

// GLEXT_FOR_EACH_ENTRY(X): X(kind, result, name, (params)) once for each
// pointer variable of the table, in table order; shared repeats are skipped.
#define GLEXT_TABLE_SKIP(kind, result, name, params)
// Expands one row for declaration. guard is pasted onto GLEXT_ROW_, X is passed on as the row's X,
// and S becomes GLEXT_TABLE_SKIP. For example, GLEXT_TABLE_ROW_ENTRIES(GL_EXT_blend_minmax, D)
// becomes GLEXT_ROW_GL_EXT_blend_minmax(D, GLEXT_TABLE_SKIP) and then D(GL, void,
// glBlendEquationEXT, (GLenum mode)). guard only appears beside ##, so it is pasted unexpanded,
// even where a header defines the same spelling as a macro.
#define GLEXT_TABLE_ROW_ENTRIES(guard, X) GLEXT_ROW_##guard(X, GLEXT_TABLE_SKIP)
// The N form: the same row expansion, followed by all five half-float sub-lists in their fixed
// order. Their 26 variables are therefore declared right after the row's own 20. Only
// GL_NV_half_float is passed through N, so the sub-lists enter the table nowhere else in this
// header.
#define GLEXT_TABLE_NESTED_ROW_ENTRIES(guard, X) \
    GLEXT_ROW_##guard(X, GLEXT_TABLE_SKIP) GLEXT_HALF_FLOAT_SUBLISTS(X, GLEXT_TABLE_SKIP)
// Covers all 55 groups in one pass, WGL rows first. Given an entry macro D, it calls D once for
// each owned name across the 6 WGL and 49 GL rows, half-float sub-lists included, and emits
// nothing for S entries. A macro name passed as an argument, such as D, is not expanded there
// because no parenthesis follows it. It expands only where a row writes X(...), which is why entry
// macros travel through R and N unchanged.
#define GLEXT_FOR_EACH_ENTRY(X) \
    GLEXT_WGL_ROWS(GLEXT_TABLE_ROW_ENTRIES, X) \
    GLEXT_GL_ROWS(GLEXT_TABLE_ROW_ENTRIES, GLEXT_TABLE_NESTED_ROW_ENTRIES, X)

// The pointer types and variables.
namespace glext {
// For each entry, this defines a function-pointer typedef PFN_name, built from result and the
// parenthesized params with the APIENTRY convention, plus an extern variable of that type. X(GL,
// void, glActiveStencilFaceEXT, (GLenum face)) gives typedef void(APIENTRY*
// PFN_glActiveStencilFaceEXT)(GLenum face); and extern PFN_glActiveStencilFaceEXT
// glActiveStencilFaceEXT;. kind is ignored, so GL, WGL and OWN entries are declared alike.
#define GLEXT_DECLARE_ENTRY(kind, result, name, params) \
    typedef result(APIENTRY* PFN_##name) params; \
    extern PFN_##name name;
// The typedefs land in glext along with the variables, so callers write glext::PFN_glBlendColor.
// extern only declares: a program that uses one of these variables needs exactly one definition of
// it in some translation unit.
GLEXT_FOR_EACH_ENTRY(GLEXT_DECLARE_ENTRY)
#undef GLEXT_DECLARE_ENTRY
}  // namespace glext

// The group loaders: glext_Init followed by the guard's name.
#define GLEXT_DECLARE_LOADER(guard, arg) void glext_Init##guard();
// Declares glext_InitWGL_ARB_make_current_read through glext_InitWGL_ARB_buffer_region: six void
// functions with no parameters, at global scope rather than in glext. The empty last argument
// fills the unused arg slot. The next line passes the same macro as both R and N, so
// GL_NV_half_float gets a single loader like every other GL group, and its sub-lists get none of
// their own.
GLEXT_WGL_ROWS(GLEXT_DECLARE_LOADER, )
GLEXT_GL_ROWS(GLEXT_DECLARE_LOADER, GLEXT_DECLARE_LOADER, )
#undef GLEXT_DECLARE_LOADER
