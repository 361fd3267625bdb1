// show_log: plays the show in-process on the deterministic run and prints one
// line per part callback: frame, demo clock, sync counter, the call, and the GL
// state it left (for a Run or Release) or found (for an Init).
// Usage: show_log [step ms] [Data.bin]   (default: the nominal step, the built Data.bin)
//        show_log --parts   (the show's parts in script order: name, start ms, end ms)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "show_harness.h"

using namespace showtest;

namespace {

const char* Blend(GLint f)
{
    switch (f) {
    case GL_ONE: return "ONE";
    case GL_ZERO: return "ZERO";
    case GL_SRC_ALPHA: return "SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA: return "ONE_MINUS_SRC_ALPHA";
    default: return "other";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--parts") {
        for (const ShowPart& part : kShowParts) std::printf("%s %u %u\n", part.name, part.startMs, part.endMs);
        return 0;
    }
    Options options;
    if (argc > 1) {
        const int step = std::atoi(argv[1]);
        if (step < 1 || step > 1000) {
            std::fprintf(stderr, "usage: show_log [step ms 1..1000] [Data.bin]\n");
            return 2;
        }
        options.step = [step](uint64_t) { return uint32_t(step); };
    }
    const std::string data = argc > 2 ? argv[2] : std::string(MO_PROGRAM).substr(0, std::string(MO_PROGRAM).rfind('/')) + "/Data.bin";
    std::ifstream in(data, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "show_log: cannot read %s\n", data.c_str());
        return 1;
    }
    options.dataBin.assign(std::istreambuf_iterator<char>(in), {});
    options.recordTextures = true;
    const Result r = RunShow(options);
    for (const Call& c : r.calls) {
        const GlState& s = c.state;
        std::printf("%6llu %7u ms sync %2u  %-12s blend %d %s,%s depth %d cull %d colour %.2f %.2f %.2f %.2f texgen %d%d "
                    "lighting %d rescale %d arrays %d%d%d lights %d%d textures",
                    static_cast<unsigned long long>(c.frame), c.demoTime, c.sync, Describe(c).c_str(), s.blend,
                    Blend(s.blendSrc), Blend(s.blendDst), s.depthTest, s.cullFace, s.colour[0], s.colour[1], s.colour[2],
                    s.colour[3], s.texGenS, s.texGenT, s.lighting, s.rescaleNormal, s.vertexArray, s.normalArray,
                    s.texCoordArray, s.light0, s.light1);
        for (int t : c.textures) std::printf(" %d", t);
        std::printf("\n");
    }
    for (const auto& box : r.boxes) std::printf("message box %s: %s\n", box.caption.c_str(), box.text.c_str());
    std::printf("exit code %d after %llu frames\n", r.exitCode, static_cast<unsigned long long>(r.frames));
    return 0;
}
