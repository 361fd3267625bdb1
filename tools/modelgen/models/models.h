// Builders of the generated models: each returns the model in emission order.
#pragma once

#include "../mesh.h"

#include <string>

namespace mg {

Model buildSkySphere();
Model buildTunnel();
Model buildChromeCore();
// Content models read their data files from dataDir; they throw std::runtime_error
// with a readable message when a file is missing or malformed.
// The machine piece reads its finished positions (machine_piece_positions.txt).
Model buildMachinePiece(const std::string& dataDir);
// Authoring step, not run in the build: shapes the machine piece from machine_piece.txt
// by numeric optimisation and returns the text of its positions file.
std::string authorMachinePiece(const std::string& dataDir);
Model buildNeuron(const std::string& dataDir);

} // namespace mg
