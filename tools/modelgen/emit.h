// Writes a model as a drawing function: one triangle batch of literal vertex rows.
#pragma once

#include "mesh.h"
#include "stored.h"
#include "stream.h"

#include <string>
#include <vector>

namespace mg {

// The source text of `void <function>()` drawing the rows, and the values it sends.
// Bodies longer than chunkRows rows are split into static helpers of that many rows,
// called in order, to keep compile times low.
std::string modelSource(const std::string& function, const std::vector<Row>& rows,
                        std::vector<FRow>* sent, std::size_t chunkRows = 1200);

// Writes the file only when its content differs, so unchanged models are not rebuilt.
bool writeIfChanged(const std::string& path, const std::string& content);

} // namespace mg
