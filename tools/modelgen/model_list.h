// The generated models, one line each, in the order the build writes them:
//
//   MO_MODEL(Name, stem)
//
// The build compiles DrawMesh<Name>() from <stem>.cpp, which modelgen writes from
// mg::build<Name>(dataDir) (builders/<stem>.cpp, reading data/<stem>*.txt when the model
// has content) once it meets mg::expect<Name>() (check/table/<stem>.cpp). The build, the
// generator, the checker and the tests all follow this list; adding a model is its builder,
// its data and its row of expectations, and a line here.
//
// No include guard: each user defines MO_MODEL, includes this file and undefines it.
MO_MODEL(SkySphere, sky_sphere)
MO_MODEL(Tunnel, tunnel)
MO_MODEL(ChromeCore, chrome_core)
MO_MODEL(MachinePiece, machine_piece)
MO_MODEL(Neuron, neuron)
MO_MODEL(FigureSkin, figure_skin)
MO_MODEL(FigureEyes, figure_eyes)
MO_MODEL(FigureHair, figure_hair)
MO_MODEL(FigureWings, figure_wings)
MO_MODEL(FigureGarment, figure_garment)
