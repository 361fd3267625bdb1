// The tunnel scene on the deterministic run: its three role lines, printed in
// the thin glyph set, read over the wall from 1:56.8 to 2:12, whatever the
// wall shows. Each line is printed alone on black after a frame to find its
// ink; behind the ink (and two pixels round it) the frame, drawn without
// captions here, must be dark enough for white text and hold still from one
// frame to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "scene_frames.h"
#include "show.h"
#include "toolkit.h"
#include "zel_font.h"

using namespace showtest;

namespace {

struct RoleLine {
    const char* text;
    int x, y, size;  // as the credits print it, glyph set 1
};
const RoleLine kRoleLines[] = {
    {"main code,gfx & music", 75, 310, 32},
    {"additional code", 0, 300, 24},
    {"additional gfx", 394, 180, 24},
};

Reference PrintAlone(const RoleLine& line)
{
    return [&line](const Moment&) {
        glLoadIdentity();
        BeginTextPass();
        Font_Print(line.x, line.y, line.text, 1, line.size);
        EndTextPass();
    };
}

// The ink of a line printed alone, widened by `reach` pixels.
std::vector<unsigned char> Behind(const Pixels& alone, int reach)
{
    std::vector<unsigned char> mask(size_t(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (At(alone, x, y)[0] < 64) continue;
            for (int v = std::max(0, y - reach); v <= std::min(kHeight - 1, y + reach); ++v)
                for (int u = std::max(0, x - reach); u <= std::min(kWidth - 1, x + reach); ++u)
                    mask[size_t(v) * kWidth + size_t(u)] = 1;
        }
    return mask;
}

double Linear(unsigned char c)
{
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance (sRGB).
double Luminance(const unsigned char* p)
{
    return 0.2126 * Linear(p[0]) + 0.7152 * Linear(p[1]) + 0.0722 * Linear(p[2]);
}

// Whether the frame's run saw a counter value that prints captions (the run
// here plays a short sync module, whose counter stops below them).
bool PrintedCaptions(const Played& played, const Moment& moment)
{
    for (const Call& c : played.result.calls)
        if (c.frame == moment.frame && c.kind == 'R' && c.part == kTunnel) return c.sync >= 44 && c.sync <= 48;
    return true;
}

}  // namespace

// Pairs of consecutive frames every 400 ms over the span: white on the 95th
// percentile of the luminance behind a line has at least the 4.5 : 1 contrast
// asked of body text, and the mean change from one frame to the next behind
// it stays within 8 of 255 per channel.
TEST(TunnelFrame, TheRoleLinesHaveACalmDarkBackground)
{
    Take take;
    for (uint32_t t = 116800; t + 17 <= 132000; t += 400) {
        take.demoTimes.push_back(t);
        take.demoTimes.push_back(t + 17);
    }
    for (const RoleLine& line : kRoleLines) take.references.push_back(PrintAlone(line));
    Played played = PlayAndTake(take);
    ASSERT_EQ(played.moments.size(), take.demoTimes.size());

    for (size_t l = 0; l < std::size(kRoleLines); ++l) {
        SCOPED_TRACE(kRoleLines[l].text);
        const std::vector<unsigned char> behind = Behind(played.moments.front().references[l], 2);
        const size_t count = size_t(std::count(behind.begin(), behind.end(), 1));
        ASSERT_GT(count, 1000u);
        double worstContrast = 1e9, worstChange = 0;
        uint32_t contrastAt = 0, changeAt = 0;
        for (size_t i = 0; i + 1 < played.moments.size(); i += 2) {
            const Moment& a = played.moments[i];
            const Moment& b = played.moments[i + 1];
            ASSERT_TRUE(Ran(played, a, kTunnel));
            ASSERT_TRUE(Ran(played, b, kTunnel));
            ASSERT_FALSE(PrintedCaptions(played, a));
            ASSERT_EQ(b.frame, a.frame + 1);
            ASSERT_TRUE(a.references[l] == played.moments.front().references[l]);
            std::vector<double> luminance;
            double change = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    if (!behind[size_t(y) * kWidth + size_t(x)]) continue;
                    luminance.push_back(Luminance(At(a.pixels, x, y)));
                    for (int c = 0; c < 3; ++c) change += std::abs(At(a.pixels, x, y)[c] - At(b.pixels, x, y)[c]);
                }
            std::sort(luminance.begin(), luminance.end());
            const double contrast = 1.05 / (luminance[luminance.size() * 95 / 100] + 0.05);
            change /= 3.0 * double(count);
            if (contrast < worstContrast) {
                worstContrast = contrast;
                contrastAt = a.demoTime;
            }
            if (change > worstChange) {
                worstChange = change;
                changeAt = a.demoTime;
            }
        }
        EXPECT_GE(worstContrast, 4.5) << "at " << contrastAt << " ms";
        EXPECT_LE(worstChange, 8.0) << "at " << changeAt << " ms";
        std::printf("%-24s worst contrast %.2f : 1 at %u ms, worst change %.1f / 255 at %u ms\n",
                    kRoleLines[l].text, worstContrast, contrastAt, worstChange, changeAt);
    }
}
