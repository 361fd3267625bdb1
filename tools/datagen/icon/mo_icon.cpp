// mo_icon IN.xpm OUT.png: the program icon as the PNG icon themes expect.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "headless/run.h"
#include "xpm_reader.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mo_icon IN.xpm OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened leaves `in` failed, and that is caught here after the copy.
    if (!in) {
        std::fprintf(stderr, "mo_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    datagen::RgbaImage image;
    std::string error;
    if (!datagen::ReadXpm(text.str(), &image, &error)) {
        std::fprintf(stderr, "mo_icon: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!headless::WritePng(argv[2], image.rgba, image.width, image.height)) {
        std::fprintf(stderr, "mo_icon: cannot write %s\n", argv[2]);
        // Deletes whatever output the failed write may have left, so no broken PNG remains.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
