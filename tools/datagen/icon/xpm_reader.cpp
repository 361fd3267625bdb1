/*
 * Parses the text of an XPM 3 file into an RgbaImage. Strings collects the quoted literals and
 * skips comments. ReadXpm then reads the header from the first literal, builds a palette keyed by
 * one character from the colour lines, and maps every row character through that palette. Each
 * failure sets error and returns false. By then width, height and some pixels may already be
 * written into the image.
 */
#include "xpm_reader.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace datagen {

namespace {

// The C string literals of the file, in order (comments skipped).
bool Strings(const std::string& text, std::vector<std::string>* out)
{
    // A literal ends at the next quote, with no escape handling. Quotes inside comments are
    // ignored because the comments are skipped whole. An unclosed comment or literal makes the
    // whole text unreadable.
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) return false;
            i = end + 2;
        } else if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return false;
            out->push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            ++i;
        }
    }
    return true;
}

bool Hex(const std::string& digits, unsigned char rgb[3])
{
    // Takes exactly seven characters, "#RRGGBB": for example "#FF8000" gives 255, 128, 0.
    if (digits.size() != 7 || digits[0] != '#') return false;
    for (int c = 0; c < 3; ++c) {
        const std::string pair = digits.substr(1 + 2 * c, 2);
        char* end = nullptr;
        const long v = std::strtol(pair.c_str(), &end, 16);
        // strtol would accept a leading sign or space, as in "+F" or " F", so those characters are
        // rejected separately. The *end check rejects non-hex digits such as "G0".
        if (*end != '\0' || pair.find_first_of("+- ") != std::string::npos) return false;
        rgb[c] = static_cast<unsigned char>(v);
    }
    return true;
}

}  // namespace

bool ReadXpm(const std::string& text, RgbaImage* image, std::string* error)
{
    std::vector<std::string> strings;
    if (text.compare(0, 9, "/* XPM */") != 0 || !Strings(text, &strings) || strings.empty()) {
        *error = "not an XPM file";
        return false;
    }
    std::istringstream header(strings[0]);
    int width = 0, height = 0, colours = 0, perPixel = 0;
    // Only one character per pixel is accepted, and each side is capped at 1024.
    if (!(header >> width >> height >> colours >> perPixel) || width <= 0 || height <= 0 || width > 1024 ||
        height > 1024 || colours <= 0 || perPixel != 1) {
        *error = "the header \"" + strings[0] + "\" is not \"width height colours 1\" (up to 1024 x 1024)";
        return false;
    }
    // The string count must match exactly: 16 x 16 pixels with 4 colours needs 21 strings, so any
    // extra strings are rejected.
    if (strings.size() != size_t(1 + colours + height)) {
        *error = "expected " + std::to_string(colours) + " colours and " + std::to_string(height) + " rows";
        return false;
    }
    std::map<char, std::vector<unsigned char>> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string& line = strings[size_t(i)];
        // The key is line[0] and the fields are read after it, so a space can be a pixel
        // character: "  c None" makes ' ' transparent.
        std::istringstream fields(line.size() > 1 ? line.substr(1) : "");
        std::string key, value;
        // Starts as transparent black. Hex fills only the RGB bytes, and alpha becomes 255 only
        // for hex colours.
        std::vector<unsigned char> rgba = {0, 0, 0, 0};
        if (line.size() < 2 || !(fields >> key >> value) || key != "c" ||
            (value != "None" && !Hex(value, rgba.data())) || palette.count(line[0]) != 0) {
            *error = "colour \"" + line + "\" is not \"<char> c #RRGGBB\" or \"<char> c None\", once each";
            return false;
        }
        if (value != "None") rgba[3] = 255;
        palette[line[0]] = rgba;
    }
    image->width = width;
    image->height = height;
    // Cleared so a reused image keeps no old pixels. Each pixel then appends 4 bytes, giving width
    // * height * 4 in all.
    image->rgba.clear();
    for (int y = 0; y < height; ++y) {
        const std::string& row = strings[size_t(1 + colours + y)];
        if (row.size() != size_t(width)) {
            *error = "row " + std::to_string(y) + " is not " + std::to_string(width) + " pixels wide";
            return false;
        }
        for (char c : row) {
            const auto colour = palette.find(c);
            if (colour == palette.end()) {
                *error = std::string("row ") + std::to_string(y) + " uses '" + c + "', which is no colour";
                return false;
            }
            image->rgba.insert(image->rgba.end(), colour->second.begin(), colour->second.end());
        }
    }
    return true;
}

}  // namespace datagen
