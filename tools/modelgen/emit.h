// Writes a model as a drawing function: one triangle batch of literal vertex rows.
#pragma once

#include "check/model_check.h"
#include "mesh.h"

#include <string>
#include <vector>

namespace mg {

// A value rounded to four decimals, in units of 0.0001 (halves away from zero).
long long quantize(double v);
// The C++ literal of a quantized value: "0.9713f", "-0.115f", "1.0f"; zero is "0.0f", never "-0.0f".
std::string literal(long long q);

// The source text of `void <function>()` drawing the rows, and the values it sends.
// Bodies longer than chunkRows rows are split into static helpers of that many rows,
// called in order, to keep compile times low.
std::string modelSource(const std::string& function, const std::vector<Row>& rows,
                        std::vector<FRow>* sent, std::size_t chunkRows = 1200);

// Writes the file only when its content differs, so unchanged models are not rebuilt.
bool writeIfChanged(const std::string& path, const std::string& content);

} // namespace mg
