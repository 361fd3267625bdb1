// The vertex-array meshes, one line each, in the order the build writes them:
//
//   MO_ARRAY_MESH(Name, stem)
//
// `modelgen --meshes` writes <stem>_mesh.cpp (the mesh's constant tables and drawing
// functions, declared in show/meshes/include/meshes.h) from mg::build<Name>(dataDir)
// (builders/<stem>.cpp) through mg::source<Name>() (emit_arrays.cpp) once it meets
// mg::expect<Name>() (check/table/<stem>.cpp), as model_list.h does for the models.
//
// No include guard: each user defines MO_ARRAY_MESH, includes this file and undefines it.
MO_ARRAY_MESH(WaveSphere, wave_sphere)
MO_ARRAY_MESH(Morph, morph)
