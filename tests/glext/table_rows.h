/*
 * Holds the expected lookup names of every loader group as plain text, indexed from the row
 * number, so the table tests can compare what a loader really asked for against an independent
 * list. Each entry is split into words on whitespace and checked three ways: its number against
 * its position, its guard text against the flag name of the matching guard in the tests' row list,
 * and its word count against that row's lookup count with every guard set. One test then runs each
 * row's loader with all flags set and requires the asked names to equal these words one by one.
 */
#pragma once
// The 55 groups in the order in which they run, each with the names it asks
// for when every guard it reads is set, in the order it asks for them (the
// half-float row: its 20 names, then its five sub-lists in guard order).

struct RowNames {
    // One-based and equal to the entry's position plus one, because the tests read this array as
    // kRowNames[number - 1]; an entry out of place makes the wrong row's names the expected ones.
    int number;
    // Compared as text with glext_FlagNames at the enum value of the row's guard, so it must be
    // spelled exactly as the loader's flag name. Row 50 keeps a GL_ guard even though its last two
    // names start with wgl.
    const char* guard;
    // Adjacent literals are joined by the compiler, so each continued piece ends with a blank;
    // without it two names fuse into one word and both the word count and the ordered comparison
    // fail. Names shared between rows appear in full in each row: the 19 program names of row 7
    // again inside row 16, and glBlendColor and glBlendEquation in both rows 8 and 55.
    const char* names;  // separated by blanks
};

// The inline variable gives one definition however many test files include the header. For row 52
// the 46 words are 20 unguarded names, then 8 multitexture names, 2 fog-coordinate names, 2
// secondary-color names, 2 vertex-weight names and 12 vertex-attribute names; 20 + 8 + 2 + 2 + 2 +
// 12 = 46. Summed over all rows there are 628 words but 607 distinct names, since 21 names appear
// in two rows.
inline const RowNames kRowNames[] = {
    {1, "WGL_ARB_make_current_read",
     "wglMakeContextCurrentARB wglGetCurrentReadDCARB"},
    {2, "WGL_EXT_swap_control",
     "wglSwapIntervalEXT wglGetSwapIntervalEXT"},
    {3, "WGL_ARB_render_texture",
     "wglBindTexImageARB wglReleaseTexImageARB wglSetPbufferAttribARB"},
    {4, "WGL_ARB_pixel_format",
     "wglGetPixelFormatAttribivARB wglGetPixelFormatAttribfvARB wglChoosePixelFormatARB"},
    {5, "WGL_ARB_pbuffer",
     "wglCreatePbufferARB wglGetPbufferDCARB wglReleasePbufferDCARB wglDestroyPbufferARB "
     "wglQueryPbufferARB"},
    {6, "WGL_ARB_buffer_region",
     "wglCreateBufferRegionARB wglDeleteBufferRegionARB wglSaveBufferRegionARB wglRestoreBufferRegionARB"},
    {7, "GL_ARB_fragment_program",
     "glProgramStringARB glBindProgramARB glDeleteProgramsARB glGenProgramsARB glProgramEnvParameter4dARB "
     "glProgramEnvParameter4dvARB glProgramEnvParameter4fARB glProgramEnvParameter4fvARB "
     "glProgramLocalParameter4dARB glProgramLocalParameter4dvARB glProgramLocalParameter4fARB "
     "glProgramLocalParameter4fvARB glGetProgramEnvParameterdvARB glGetProgramEnvParameterfvARB "
     "glGetProgramLocalParameterdvARB glGetProgramLocalParameterfvARB glGetProgramivARB "
     "glGetProgramStringARB glIsProgramARB"},
    {8, "GL_ARB_imaging",
     "glBlendColor glBlendEquation glColorTable glColorTableParameterfv glColorTableParameteriv "
     "glCopyColorTable glGetColorTable glGetColorTableParameterfv glGetColorTableParameteriv "
     "glColorSubTable glCopyColorSubTable glConvolutionFilter1D glConvolutionFilter2D "
     "glConvolutionParameterf glConvolutionParameterfv glConvolutionParameteri glConvolutionParameteriv "
     "glCopyConvolutionFilter1D glCopyConvolutionFilter2D glGetConvolutionFilter "
     "glGetConvolutionParameterfv glGetConvolutionParameteriv glGetSeparableFilter glSeparableFilter2D "
     "glGetHistogram glGetHistogramParameterfv glGetHistogramParameteriv glGetMinmax "
     "glGetMinmaxParameterfv glGetMinmaxParameteriv glHistogram glMinmax glResetHistogram glResetMinmax"},
    {9, "GL_ARB_matrix_palette",
     "glCurrentPaletteMatrixARB glMatrixIndexubvARB glMatrixIndexusvARB glMatrixIndexuivARB "
     "glMatrixIndexPointerARB"},
    {10, "GL_ARB_multisample",
     "glSampleCoverageARB"},
    {11, "GL_ARB_multitexture",
     "glActiveTextureARB glClientActiveTextureARB glMultiTexCoord1dARB glMultiTexCoord1dvARB "
     "glMultiTexCoord1fARB glMultiTexCoord1fvARB glMultiTexCoord1iARB glMultiTexCoord1ivARB "
     "glMultiTexCoord1sARB glMultiTexCoord1svARB glMultiTexCoord2dARB glMultiTexCoord2dvARB "
     "glMultiTexCoord2fARB glMultiTexCoord2fvARB glMultiTexCoord2iARB glMultiTexCoord2ivARB "
     "glMultiTexCoord2sARB glMultiTexCoord2svARB glMultiTexCoord3dARB glMultiTexCoord3dvARB "
     "glMultiTexCoord3fARB glMultiTexCoord3fvARB glMultiTexCoord3iARB glMultiTexCoord3ivARB "
     "glMultiTexCoord3sARB glMultiTexCoord3svARB glMultiTexCoord4dARB glMultiTexCoord4dvARB "
     "glMultiTexCoord4fARB glMultiTexCoord4fvARB glMultiTexCoord4iARB glMultiTexCoord4ivARB "
     "glMultiTexCoord4sARB glMultiTexCoord4svARB"},
    {12, "GL_ARB_point_parameters",
     "glPointParameterfARB glPointParameterfvARB"},
    {13, "GL_ARB_texture_compression",
     "glCompressedTexImage3DARB glCompressedTexImage2DARB glCompressedTexImage1DARB "
     "glCompressedTexSubImage3DARB glCompressedTexSubImage2DARB glCompressedTexSubImage1DARB "
     "glGetCompressedTexImageARB"},
    {14, "GL_ARB_transpose_matrix",
     "glLoadTransposeMatrixfARB glLoadTransposeMatrixdARB glMultTransposeMatrixfARB "
     "glMultTransposeMatrixdARB"},
    {15, "GL_ARB_vertex_blend",
     "glWeightbvARB glWeightsvARB glWeightivARB glWeightfvARB glWeightdvARB glWeightubvARB glWeightusvARB "
     "glWeightuivARB glWeightPointerARB glVertexBlendARB"},
    {16, "GL_ARB_vertex_program",
     "glVertexAttrib1sARB glVertexAttrib1fARB glVertexAttrib1dARB glVertexAttrib2sARB glVertexAttrib2fARB "
     "glVertexAttrib2dARB glVertexAttrib3sARB glVertexAttrib3fARB glVertexAttrib3dARB glVertexAttrib4sARB "
     "glVertexAttrib4fARB glVertexAttrib4dARB glVertexAttrib4NubARB glVertexAttrib1svARB "
     "glVertexAttrib1fvARB glVertexAttrib1dvARB glVertexAttrib2svARB glVertexAttrib2fvARB "
     "glVertexAttrib2dvARB glVertexAttrib3svARB glVertexAttrib3fvARB glVertexAttrib3dvARB "
     "glVertexAttrib4bvARB glVertexAttrib4svARB glVertexAttrib4ivARB glVertexAttrib4ubvARB "
     "glVertexAttrib4usvARB glVertexAttrib4uivARB glVertexAttrib4fvARB glVertexAttrib4dvARB "
     "glVertexAttrib4NbvARB glVertexAttrib4NsvARB glVertexAttrib4NivARB glVertexAttrib4NubvARB "
     "glVertexAttrib4NusvARB glVertexAttrib4NuivARB glVertexAttribPointerARB glEnableVertexAttribArrayARB "
     "glDisableVertexAttribArrayARB glProgramStringARB glBindProgramARB glDeleteProgramsARB "
     "glGenProgramsARB glProgramEnvParameter4dARB glProgramEnvParameter4dvARB glProgramEnvParameter4fARB "
     "glProgramEnvParameter4fvARB glProgramLocalParameter4dARB glProgramLocalParameter4dvARB "
     "glProgramLocalParameter4fARB glProgramLocalParameter4fvARB glGetProgramEnvParameterdvARB "
     "glGetProgramEnvParameterfvARB glGetProgramLocalParameterdvARB glGetProgramLocalParameterfvARB "
     "glGetProgramivARB glGetProgramStringARB glGetVertexAttribdvARB glGetVertexAttribfvARB "
     "glGetVertexAttribivARB glGetVertexAttribPointervARB glIsProgramARB"},
    {17, "GL_ARB_window_pos",
     "glWindowPos2dARB glWindowPos2fARB glWindowPos2iARB glWindowPos2sARB glWindowPos2dvARB "
     "glWindowPos2fvARB glWindowPos2ivARB glWindowPos2svARB glWindowPos3dARB glWindowPos3fARB "
     "glWindowPos3iARB glWindowPos3sARB glWindowPos3dvARB glWindowPos3fvARB glWindowPos3ivARB "
     "glWindowPos3svARB"},
    {18, "GL_EXT_blend_color",
     "glBlendColorEXT"},
    {19, "GL_EXT_blend_func_separate",
     "glBlendFuncSeparateEXT"},
    {20, "GL_EXT_blend_minmax",
     "glBlendEquationEXT"},
    {21, "GL_EXT_compiled_vertex_array",
     "glLockArraysEXT glUnlockArraysEXT"},
    {22, "GL_EXT_cull_vertex",
     "glCullParameterfvEXT glCullParameterdvEXT"},
    {23, "GL_EXT_draw_range_elements",
     "glDrawRangeElementsEXT"},
    {24, "GL_EXT_fog_coord",
     "glFogCoordfEXT glFogCoordfvEXT glFogCoorddEXT glFogCoorddvEXT glFogCoordPointerEXT"},
    {25, "GL_EXT_multi_draw_arrays",
     "glMultiDrawArraysEXT glMultiDrawElementsEXT"},
    {26, "GL_EXT_point_parameters",
     "glPointParameterfEXT glPointParameterfvEXT"},
    {27, "GL_EXT_secondary_color",
     "glSecondaryColor3bEXT glSecondaryColor3bvEXT glSecondaryColor3dEXT glSecondaryColor3dvEXT "
     "glSecondaryColor3fEXT glSecondaryColor3fvEXT glSecondaryColor3iEXT glSecondaryColor3ivEXT "
     "glSecondaryColor3sEXT glSecondaryColor3svEXT glSecondaryColor3ubEXT glSecondaryColor3ubvEXT "
     "glSecondaryColor3uiEXT glSecondaryColor3uivEXT glSecondaryColor3usEXT glSecondaryColor3usvEXT "
     "glSecondaryColorPointerEXT"},
    {28, "GL_EXT_stencil_two_side",
     "glActiveStencilFaceEXT"},
    {29, "GL_EXT_vertex_shader",
     "glBeginVertexShaderEXT glEndVertexShaderEXT glBindVertexShaderEXT glGenVertexShadersEXT "
     "glDeleteVertexShaderEXT glShaderOp1EXT glShaderOp2EXT glShaderOp3EXT glSwizzleEXT glWriteMaskEXT "
     "glInsertComponentEXT glExtractComponentEXT glGenSymbolsEXT glSetInvarianceEXT glSetLocalConstantEXT "
     "glVariantbvEXT glVariantsvEXT glVariantivEXT glVariantfvEXT glVariantdvEXT glVariantubvEXT "
     "glVariantusvEXT glVariantuivEXT glVariantPointerEXT glEnableVariantClientStateEXT "
     "glDisableVariantClientStateEXT glBindLightParameterEXT glBindMaterialParameterEXT "
     "glBindTexGenParameterEXT glBindTextureUnitParameterEXT glBindParameterEXT glIsVariantEnabledEXT "
     "glGetVariantBooleanvEXT glGetVariantIntegervEXT glGetVariantFloatvEXT glGetVariantPointervEXT "
     "glGetInvariantBooleanvEXT glGetInvariantIntegervEXT glGetInvariantFloatvEXT "
     "glGetLocalConstantBooleanvEXT glGetLocalConstantIntegervEXT glGetLocalConstantFloatvEXT"},
    {30, "GL_EXT_vertex_weighting",
     "glVertexWeightfEXT glVertexWeightfvEXT glVertexWeightPointerEXT"},
    {31, "GL_ATI_draw_buffers",
     "glDrawBuffersATI"},
    {32, "GL_ATI_element_array",
     "glElementPointerATI glDrawElementArrayATI glDrawRangeElementArrayATI"},
    {33, "GL_ATI_envmap_bumpmap",
     "glTexBumpParameterivATI glTexBumpParameterfvATI glGetTexBumpParameterivATI "
     "glGetTexBumpParameterfvATI"},
    {34, "GL_ATI_fragment_shader",
     "glGenFragmentShadersATI glBindFragmentShaderATI glDeleteFragmentShaderATI glBeginFragmentShaderATI "
     "glEndFragmentShaderATI glPassTexCoordATI glSampleMapATI glColorFragmentOp1ATI glColorFragmentOp2ATI "
     "glColorFragmentOp3ATI glAlphaFragmentOp1ATI glAlphaFragmentOp2ATI glAlphaFragmentOp3ATI "
     "glSetFragmentShaderConstantATI"},
    {35, "GL_ATI_map_object_buffer",
     "glMapObjectBufferATI glUnmapObjectBufferATI"},
    {36, "GL_ATI_pn_triangles",
     "glPNTrianglesiATI glPNTrianglesfATI"},
    {37, "GL_ATI_separate_stencil",
     "glStencilOpSeparateATI glStencilFuncSeparateATI"},
    {38, "GL_ATI_vertex_array_object",
     "glNewObjectBufferATI glIsObjectBufferATI glUpdateObjectBufferATI glGetObjectBufferfvATI "
     "glGetObjectBufferivATI glFreeObjectBufferATI glArrayObjectATI glGetArrayObjectfvATI "
     "glGetArrayObjectivATI glVariantArrayObjectATI glGetVariantArrayObjectfvATI "
     "glGetVariantArrayObjectivATI"},
    {39, "GL_ATI_vertex_attrib_array_object",
     "glVertexAttribArrayObjectATI glGetVertexAttribArrayObjectfvATI glGetVertexAttribArrayObjectivATI"},
    {40, "GL_ATI_vertex_streams",
     "glClientActiveVertexStreamATI glVertexBlendEnviATI glVertexBlendEnvfATI glVertexStream2sATI "
     "glVertexStream2svATI glVertexStream2iATI glVertexStream2ivATI glVertexStream2fATI "
     "glVertexStream2fvATI glVertexStream2dATI glVertexStream2dvATI glVertexStream3sATI "
     "glVertexStream3svATI glVertexStream3iATI glVertexStream3ivATI glVertexStream3fATI "
     "glVertexStream3fvATI glVertexStream3dATI glVertexStream3dvATI glVertexStream4sATI "
     "glVertexStream4svATI glVertexStream4iATI glVertexStream4ivATI glVertexStream4fATI "
     "glVertexStream4fvATI glVertexStream4dATI glVertexStream4dvATI glNormalStream3bATI "
     "glNormalStream3bvATI glNormalStream3sATI glNormalStream3svATI glNormalStream3iATI "
     "glNormalStream3ivATI glNormalStream3fATI glNormalStream3fvATI glNormalStream3dATI "
     "glNormalStream3dvATI"},
    {41, "GL_NV_element_array",
     "glElementPointerNV glDrawElementArrayNV glDrawRangeElementArrayNV glMultiDrawElementArrayNV "
     "glMultiDrawRangeElementArrayNV"},
    {42, "GL_NV_fence",
     "glGenFencesNV glDeleteFencesNV glSetFenceNV glTestFenceNV glFinishFenceNV glIsFenceNV glGetFenceivNV"},
    {43, "GL_NV_fragment_program",
     "glProgramNamedParameter4fNV glProgramNamedParameter4dNV glProgramNamedParameter4fvNV "
     "glProgramNamedParameter4dvNV glGetProgramNamedParameterfvNV glGetProgramNamedParameterdvNV"},
    {44, "GL_NV_occlusion_query",
     "glGenOcclusionQueriesNV glDeleteOcclusionQueriesNV glIsOcclusionQueryNV glBeginOcclusionQueryNV "
     "glEndOcclusionQueryNV glGetOcclusionQueryivNV glGetOcclusionQueryuivNV"},
    {45, "GL_NV_pixel_data_range",
     "glPixelDataRangeNV glFlushPixelDataRangeNV"},
    {46, "GL_NV_point_sprite",
     "glPointParameteriNV glPointParameterivNV"},
    {47, "GL_NV_primitive_restart",
     "glPrimitiveRestartNV glPrimitiveRestartIndexNV"},
    {48, "GL_NV_register_combiners",
     "glCombinerParameterfvNV glCombinerParameterfNV glCombinerParameterivNV glCombinerParameteriNV "
     "glCombinerInputNV glCombinerOutputNV glFinalCombinerInputNV glGetCombinerInputParameterfvNV "
     "glGetCombinerInputParameterivNV glGetCombinerOutputParameterfvNV glGetCombinerOutputParameterivNV "
     "glGetFinalCombinerInputParameterfvNV glGetFinalCombinerInputParameterivNV"},
    {49, "GL_NV_register_combiners2",
     "glCombinerStageParameterfvNV glGetCombinerStageParameterfvNV"},
    {50, "GL_NV_vertex_array_range",
     "glFlushVertexArrayRangeNV glVertexArrayRangeNV wglAllocateMemoryNV wglFreeMemoryNV"},
    {51, "GL_NV_vertex_program",
     "glBindProgramNV glDeleteProgramsNV glExecuteProgramNV glGenProgramsNV glAreProgramsResidentNV "
     "glRequestResidentProgramsNV glGetProgramParameterfvNV glGetProgramParameterdvNV glGetProgramivNV "
     "glGetProgramStringNV glGetTrackMatrixivNV glGetVertexAttribdvNV glGetVertexAttribfvNV "
     "glGetVertexAttribivNV glGetVertexAttribPointervNV glIsProgramNV glLoadProgramNV "
     "glProgramParameter4fNV glProgramParameter4dNV glProgramParameter4dvNV glProgramParameter4fvNV "
     "glProgramParameters4dvNV glProgramParameters4fvNV glTrackMatrixNV glVertexAttribPointerNV "
     "glVertexAttrib1sNV glVertexAttrib1fNV glVertexAttrib1dNV glVertexAttrib2sNV glVertexAttrib2fNV "
     "glVertexAttrib2dNV glVertexAttrib3sNV glVertexAttrib3fNV glVertexAttrib3dNV glVertexAttrib4sNV "
     "glVertexAttrib4fNV glVertexAttrib4dNV glVertexAttrib4ubNV glVertexAttrib1svNV glVertexAttrib1fvNV "
     "glVertexAttrib1dvNV glVertexAttrib2svNV glVertexAttrib2fvNV glVertexAttrib2dvNV glVertexAttrib3svNV "
     "glVertexAttrib3fvNV glVertexAttrib3dvNV glVertexAttrib4svNV glVertexAttrib4fvNV glVertexAttrib4dvNV "
     "glVertexAttrib4ubvNV glVertexAttribs1svNV glVertexAttribs1fvNV glVertexAttribs1dvNV "
     "glVertexAttribs2svNV glVertexAttribs2fvNV glVertexAttribs2dvNV glVertexAttribs3svNV "
     "glVertexAttribs3fvNV glVertexAttribs3dvNV glVertexAttribs4svNV glVertexAttribs4fvNV "
     "glVertexAttribs4dvNV glVertexAttribs4ubvNV"},
    {52, "GL_NV_half_float",
     "glVertex2hNV glVertex2hvNV glVertex3hNV glVertex3hvNV glVertex4hNV glVertex4hvNV glNormal3hNV "
     "glNormal3hvNV glColor3hNV glColor3hvNV glColor4hNV glColor4hvNV glTexCoord1hNV glTexCoord1hvNV "
     "glTexCoord2hNV glTexCoord2hvNV glTexCoord3hNV glTexCoord3hvNV glTexCoord4hNV glTexCoord4hvNV "
     "glMultiTexCoord1hNV glMultiTexCoord1hvNV glMultiTexCoord2hNV glMultiTexCoord2hvNV "
     "glMultiTexCoord3hNV glMultiTexCoord3hvNV glMultiTexCoord4hNV glMultiTexCoord4hvNV glFogCoordhNV "
     "glFogCoordhvNV glSecondaryColor3hNV glSecondaryColor3hvNV glVertexWeighthNV glVertexWeighthvNV "
     "glVertexAttrib1hNV glVertexAttrib1hvNV glVertexAttrib2hNV glVertexAttrib2hvNV glVertexAttrib3hNV "
     "glVertexAttrib3hvNV glVertexAttrib4hNV glVertexAttrib4hvNV glVertexAttribs1hvNV glVertexAttribs2hvNV "
     "glVertexAttribs3hvNV glVertexAttribs4hvNV"},
    {53, "GL_VERSION_1_2",
     "glTexImage3D glTexSubImage3D glCopyTexSubImage3D glDrawRangeElements"},
    {54, "GL_VERSION_1_3",
     "glActiveTexture glClientActiveTexture glMultiTexCoord1d glMultiTexCoord1dv glMultiTexCoord1f "
     "glMultiTexCoord1fv glMultiTexCoord1i glMultiTexCoord1iv glMultiTexCoord1s glMultiTexCoord1sv "
     "glMultiTexCoord2d glMultiTexCoord2dv glMultiTexCoord2f glMultiTexCoord2fv glMultiTexCoord2i "
     "glMultiTexCoord2iv glMultiTexCoord2s glMultiTexCoord2sv glMultiTexCoord3d glMultiTexCoord3dv "
     "glMultiTexCoord3f glMultiTexCoord3fv glMultiTexCoord3i glMultiTexCoord3iv glMultiTexCoord3s "
     "glMultiTexCoord3sv glMultiTexCoord4d glMultiTexCoord4dv glMultiTexCoord4f glMultiTexCoord4fv "
     "glMultiTexCoord4i glMultiTexCoord4iv glMultiTexCoord4s glMultiTexCoord4sv glLoadTransposeMatrixf "
     "glLoadTransposeMatrixd glMultTransposeMatrixf glMultTransposeMatrixd glCompressedTexImage3D "
     "glCompressedTexImage2D glCompressedTexImage1D glCompressedTexSubImage3D glCompressedTexSubImage2D "
     "glCompressedTexSubImage1D glGetCompressedTexImage glSampleCoverage"},
    {55, "GL_VERSION_1_4",
     "glBlendColor glBlendEquation glFogCoordf glFogCoordfv glFogCoordd glFogCoorddv glFogCoordPointer "
     "glMultiDrawArrays glMultiDrawElements glPointParameterf glPointParameterfv glSecondaryColor3b "
     "glSecondaryColor3bv glSecondaryColor3d glSecondaryColor3dv glSecondaryColor3f glSecondaryColor3fv "
     "glSecondaryColor3i glSecondaryColor3iv glSecondaryColor3s glSecondaryColor3sv glSecondaryColor3ub "
     "glSecondaryColor3ubv glSecondaryColor3ui glSecondaryColor3uiv glSecondaryColor3us "
     "glSecondaryColor3usv glSecondaryColorPointer glBlendFuncSeparate glWindowPos2d glWindowPos2f "
     "glWindowPos2i glWindowPos2s glWindowPos2dv glWindowPos2fv glWindowPos2iv glWindowPos2sv "
     "glWindowPos3d glWindowPos3f glWindowPos3i glWindowPos3s glWindowPos3dv glWindowPos3fv glWindowPos3iv "
     "glWindowPos3sv"},
};
