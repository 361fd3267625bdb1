#pragma once
// PNG output of test pictures, to look at what the font draws.
#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels of `channels` bytes each (1 grey, 3 RGB, 4 RGBA),
// top row first. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels);
