// The machine scene on the deterministic run: the turning piece stays inside
// the hazard-striped bay of its background picture in every sample of the
// scene. The piece is drawn alone in white with each sampled frame's matrices
// (its exact screen footprint); the bay is read off the background picture as
// the screen shows it: the area enclosed by the amber and black frame around
// the point the piece turns about.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "headless/run.h"
#include "models.h"
#include "scene_frames.h"
#include "show.h"
#include "toolkit.h"

using namespace showtest;

namespace {

const glrec::DrawCall* PieceDraw(const Moment& m)
{
    const int piece = TextureIndex("g_texTexturePiece2");
    for (const glrec::DrawCall& d : m.draws)
        if (!d.elements && d.texture == piece) return &d;
    return nullptr;
}

// The piece alone, in white, as the frame's base pass placed it.
void DrawPieceMask(const Moment& m)
{
    const glrec::DrawCall* d = PieceDraw(m);
    if (d == nullptr) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(d->projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(d->modelview);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_LIGHTING);
    if (d->cullFace)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glColor3f(1, 1, 1);
    DrawMeshMachinePiece();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The amber paint of the hazard marks (0xd89a20 and the floor's 0x9a6a14,
// darkened or brightened by the wear of the wall).
bool Amber(const unsigned char* p)
{
    const int r = p[0], g = p[1], b = p[2];
    return r >= 96 && 3 * b <= r && 100 * g >= 55 * r && 100 * g <= 85 * r;
}

// The bay: the pixels 4-connected to `seed` that lie farther than `reach`
// pixels (across or down) from any amber pixel, so the black stripes between
// the amber ones close the frame. Row-major, bottom row first, 1 = bay.
std::vector<unsigned char> Bay(const Pixels& background, int seedX, int seedY, int reach)
{
    std::vector<unsigned char> frame(size_t(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!Amber(At(background, x, y))) continue;
            for (int v = std::max(0, y - reach); v <= std::min(kHeight - 1, y + reach); ++v)
                for (int u = std::max(0, x - reach); u <= std::min(kWidth - 1, x + reach); ++u)
                    frame[size_t(v) * kWidth + size_t(u)] = 1;
        }
    std::vector<unsigned char> bay(size_t(kWidth) * kHeight, 0);
    if (frame[size_t(seedY) * kWidth + size_t(seedX)]) return bay;
    std::vector<std::array<int, 2>> open = {{seedX, seedY}};
    bay[size_t(seedY) * kWidth + size_t(seedX)] = 1;
    while (!open.empty()) {
        const auto [x, y] = open.back();
        open.pop_back();
        const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[0] >= kWidth || n[1] < 0 || n[1] >= kHeight) continue;
            const size_t i = size_t(n[1]) * kWidth + size_t(n[0]);
            if (frame[i] || bay[i]) continue;
            bay[i] = 1;
            open.push_back({n[0], n[1]});
        }
    }
    return bay;
}

constexpr uint32_t kMachineStart = 53006, kMachineEnd = 66009;

// The nominal 60 Hz clock (steps of 17, 17 and 16 ms: the values 0, 17 and 34
// past each multiple of 50) wherever the piece's path depends on it: round
// every part's start (a part's first run gets no elapsed time, so the step
// before it never reaches the angles) and through the machine scene.
// Elsewhere strides of 250 ms, which keep the clock on those values.
uint32_t NominalWhereItCounts(uint64_t)
{
    const uint32_t now = headless::Clock();
    const uint32_t nominal = now % 50 == 34 ? 16 : 17;
    const auto* kernel = static_cast<zel_cDemoKernel*>(zel_cKernel::GetKernel());
    for (uint32_t i = 0; kernel != nullptr && i < kernel->Parts.Count; ++i) {
        const zel_sPart* p = kernel->Parts.Items[i];
        const uint32_t start = zel_cDemoKernel::TimeToMs(p->StartMinutes, p->StartSeconds, p->StartMilliseconds);
        if (now + 300 >= start && now <= start + 300) return nominal;
    }
    return now >= kMachineStart && now < kMachineEnd ? nominal : 250;
}

// The machine scene's frames of the deterministic run, every 50 ms from its
// first, with the background alone and the piece alone drawn after each. The
// shared angles start where the program starts them (an earlier run in this
// process moved them).
Played PlayMachine()
{
    Take take;
    take.demoTimes.push_back(53017);
    for (uint32_t t = 53050; t < kMachineEnd; t += 50) take.demoTimes.push_back(t);
    take.references = {Alone(g_texMachineBack), DrawPieceMask};
    take.step = NominalWhereItCounts;
    g_rotX = g_rotY = g_rotZ = 0.0f;
    g_pulseTime = 0.0;
    return PlayAndTake(take);
}

// Where the piece's own origin, the point it turns about, falls on the screen.
std::array<int, 2> Pivot(const glrec::DrawCall& d)
{
    const Matrix m = Multiply(d.projection, d.modelview);
    const double w = m[15];
    return {int((m[12] / w + 1.0) * kWidth / 2.0), int((m[13] / w + 1.0) * kHeight / 2.0)};
}

}  // namespace

TEST(MachineFrame, ThePieceStaysInsideTheHazardBayOfItsBackground)
{
    const Played played = PlayMachine();
    ASSERT_EQ(played.moments.size(), 261u);

    const Moment& first = played.moments.front();
    ASSERT_TRUE(Ran(played, first, kMachine));
    ASSERT_NE(PieceDraw(first), nullptr);
    const std::array<int, 2> pivot = Pivot(*PieceDraw(first));
    const std::vector<unsigned char> bay = Bay(first.references[0], pivot[0], pivot[1], 6);

    // The bay is closed by its frame (it may run off the top and the right of
    // the screen): a part of the wall, away from the left and bottom edges.
    size_t area = 0;
    bool touchesSide = false;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!bay[size_t(y) * kWidth + size_t(x)]) continue;
            ++area;
            touchesSide = touchesSide || x == 0 || y == 0;
        }
    EXPECT_GT(area, 40000u) << "no bay around the piece's pivot";
    EXPECT_LT(area, size_t(kWidth) * kHeight / 2) << "the bay's frame is open";
    EXPECT_FALSE(touchesSide) << "the bay's frame is open";

    int samplesOutside = 0, worst = 0;
    uint32_t worstAt = 0;
    for (const Moment& m : played.moments) {
        SCOPED_TRACE("at " + std::to_string(m.demoTime));
        ASSERT_TRUE(Ran(played, m, kMachine));
        ASSERT_NE(PieceDraw(m), nullptr);
        EXPECT_TRUE(m.references[0] == first.references[0]) << "the background changed";
        int shown = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = At(m.references[1], x, y);
                if (!(p[0] | p[1] | p[2])) continue;
                ++shown;
                outside += !bay[size_t(y) * kWidth + size_t(x)];
            }
        EXPECT_GT(shown, 10000) << "the piece is not on the screen";
        samplesOutside += outside > 0;
        if (outside > worst) {
            worst = outside;
            worstAt = m.demoTime;
        }
    }
    EXPECT_EQ(samplesOutside, 0) << "of " << played.moments.size() << " samples; at most " << worst
                                 << " pixels outside, at " << worstAt << " ms";
}

