// Writes the font sheet: font.bmp (white) and font_alpha.bmp (glyph shapes).
// Usage: make_font_sheet <output folder> [--size 512|1024] [--set0 font] [--set1 font]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "font_sheet.h"

namespace {

// Prints the usage line; its return value 2 becomes main's exit status for every malformed command
// line.
int Usage()
{
    std::fprintf(stderr, "usage: make_font_sheet <output folder> [--size 512|1024] [--set0 font.ttf] [--set1 font.ttf]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string folder;
    // The defaults come from build-time macros; --set0, --set1 and --size override them.
    std::string set0 = MO_FONT_SET0;
    std::string set1 = MO_FONT_SET1;
    int size = MO_FONT_SHEET_SIZE;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option takes the next argument as its value. A trailing option with no value starts
        // with '-', so it falls through to Usage.
        if ((arg == "--size" || arg == "--set0" || arg == "--set1") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--size") {
                char* end = nullptr;
                // strtol with an end pointer requires the whole value to be digits: "512px" and ""
                // both give Usage. The range is not checked here.
                size = int(std::strtol(value.c_str(), &end, 10));
                if (end == value.c_str() || *end != '\0') {
                    return Usage();
                }
            } else if (arg == "--set0") {
                set0 = value;
            } else {
                set1 = value;
            }
        } else if (folder.empty() && !arg.empty() && arg[0] != '-') {
            folder = arg;
        } else {
            return Usage();
        }
    }
    if (folder.empty()) {
        return Usage();
    }
    datagen::FontSheet sheet;
    std::string error;
    // Rendering must succeed before anything is written; either step leaves its reason in error.
    if (!datagen::RenderFontSheet(set0, set1, size, &sheet, &error) ||
        !datagen::WriteFontSheet(sheet, folder + "/font.bmp", folder + "/font_alpha.bmp", &error)) {
        std::fprintf(stderr, "make_font_sheet: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
