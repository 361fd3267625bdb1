#pragma once
// Pictures made for the scene tests, in place of the show's own: flat blocks
// of colour (so a frame can be compared with the picture resampled), hard 0 /
// 255 alpha in known areas, and one flat colour per model texture.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "show_harness.h"

namespace showtest {

struct TestPicture {
    datagen::RgbImage rgb;
    datagen::GreyImage alpha;  // empty: no alpha companion
};

// Member name -> picture, for every member of the neurons, cubes, machine,
// greetings and tunnel scenes.
const std::map<std::string, TestPicture>& ScenePictures();
// The pictures as archive members (with "_alpha" companions), and their names.
std::vector<Member> ScenePictureMembers();
std::vector<std::string> ScenePictureNames();

// The flat colour of a model texture among them.
const uint8_t* FlatColour(const std::string& member);

// The picture as a full-viewport overlay samples it at window pixel (x, y)
// (origin at the bottom left) of a 640 x 480 frame: bilinear, wrapping, the
// picture's top row at the top. Whether its alpha is 255 over the whole
// footprint, when it has alpha.
struct Sample {
    double rgb[3];
    bool opaque;
    bool clear;  // alpha 0 over the whole footprint
};
Sample SampleOverlay(const TestPicture& picture, int x, int y);

}  // namespace showtest
