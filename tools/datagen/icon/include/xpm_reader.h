#pragma once
// Reader of the program icon's XPM: the strings of an XPM 3 file (header,
// colours given as "c #RRGGBB" or "c None", rows), turned into RGBA pixels.
#include <string>
#include <vector>

namespace datagen {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // top row first; "None" is transparent black
};

// False, with the reason in `error`, when the text is not such an XPM.
bool ReadXpm(const std::string& text, RgbaImage* image, std::string* error);

}  // namespace datagen
