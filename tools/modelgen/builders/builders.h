// Builders of the generated models: each returns its model in emission order. Models with
// content read their data files from dataDir and throw std::runtime_error with a readable
// message (file and line) when a file is missing or malformed; rule models ignore it.
#pragma once

#include "../mesh.h"

#include <string>
#include <vector>

namespace mg {

#define MO_MODEL(name, stem) Model build##name(const std::string& dataDir);
#include "../model_list.h"
#undef MO_MODEL

// The machine piece's grid, shared with its authoring: the index of P(r, s) among the 482
// positions (P(0), ring 1 to ring 15 of 32 segments, P(16)), and the triangles over the
// positions in emission order, with the texture coordinate of every corner when asked.
int machinePieceIndex(int r, int s);
Mesh machinePieceMesh(const std::vector<Vec3>& positions, std::vector<Vec2>* tex);

// The eyes' shaping (a solver, run by hand through modelgen_author): the text of
// data/figure_eyes_shape.txt, worked out from data/figure_eyes.txt.
std::string authorFigureEyes(const std::string& dataDir);
// The garment's cage solve (run by hand through modelgen_author): the text of
// data/figure_garment_cage.txt, worked out from data/figure_garment.txt.
std::string authorFigureGarment(const std::string& dataDir);
// The skin's eye openings fitted to the eyes (run by hand through modelgen_author): the text
// of data/figure_skin_openings.txt.
std::string authorFigureSkin(const std::string& dataDir);

} // namespace mg
