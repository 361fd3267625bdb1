// The two deformers: the wave's first and second calls, its untouched y and its phases;
// the morph's blend sequence over whole cycles; and the calls both refuse.
#include "meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kWaveCount = 2286, kMorphCount = 438;

// The process-wide deformer state back at program start, and both position tables zeroed.
void ResetState()
{
    std::memset(g_wavePrevVertex, 0, sizeof g_wavePrevVertex);
    std::memset(g_wavePhase, 0, sizeof g_wavePhase);
    g_morphBlend = 0;
    g_morphCycle = 0;
    std::memset(g_waveSpherePositions, 0, sizeof g_waveSpherePositions);
    std::memset(g_morphPositions, 0, sizeof g_morphPositions);
}

// The wave scene's call.
void WaveScene() { DeformMeshWave(kWaveCount, g_waveSphereBase, g_waveSpherePositions, 2, 0, 2, 20, 0, 20, 5, 0, 5); }
// The morph scene's call.
void MorphScene(int steps = 50) { DeformMeshMorph(kMorphCount, g_morphShapeA, g_morphShapeB, g_morphPositions, steps); }

class Deformers : public testing::Test {
protected:
    void SetUp() override { ResetState(); }
};

// ---------------------------------------------------------------------------------------
// Wave

TEST_F(Deformers, WaveFirstCallStartsFromZero)
{
    WaveScene();
    // Vertex 0: previous vertex (0, 0, 0) and zero phases, so a = c = 0: x and y stay,
    // z moves by 2 cos 0.
    EXPECT_EQ(g_waveSpherePositions[0], g_waveSphereBase[0]);
    EXPECT_EQ(g_waveSpherePositions[1], g_waveSphereBase[1]);
    EXPECT_EQ(g_waveSpherePositions[2], g_waveSphereBase[2] + 2.0);
    EXPECT_NEAR(g_waveSpherePositions[2], 1.4329, 1e-6);
    // Vertices 1 and 2 take their angles from the vertex written before them.
    const double expected[2][3] = {{-1.072131, 28.260599, -2.286303}, {-1.556778, 28.260599, -2.378925}};
    for (int v = 1; v <= 2; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(g_waveSpherePositions[3 * v + c], expected[v - 1][c], 1e-6) << "vertex " << v << " axis " << c;
    // The last vertex written is kept for the next call.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g_wavePrevVertex[c], g_waveSpherePositions[kWaveCount - 3 + c]);
}

TEST_F(Deformers, WaveSecondCallStartsFromTheBottomPoleOfTheFirst)
{
    WaveScene();
    const double px = g_waveSpherePositions[kWaveCount - 3], py = g_waveSpherePositions[kWaveCount - 2];
    const double first[3] = {g_waveSpherePositions[0], g_waveSpherePositions[1], g_waveSpherePositions[2]};
    WaveScene();
    // Phases 5 degrees now; the angles come from the bottom pole's output of call one.
    const float a = static_cast<float>((20 * py + 5.0) * 3.141511917114258 * 0.005555555555555556);
    const float c = static_cast<float>((20 * px + 5.0) * 3.141511917114258 * 0.005555555555555556);
    EXPECT_EQ(g_waveSpherePositions[0], g_waveSphereBase[0] + 2.0 * std::sin(static_cast<double>(a)));
    EXPECT_EQ(g_waveSpherePositions[2], g_waveSphereBase[2] + 2.0 * std::cos(static_cast<double>(c)));
    // The bottom pole sits at y = -28.6129, far from zero: vertex 0 moves away from where
    // the first call put it.
    EXPECT_GT(std::fabs(g_waveSpherePositions[0] - first[0]), 0.1);
    EXPECT_GT(std::fabs(g_waveSpherePositions[2] - first[2]), 0.1);
}

TEST_F(Deformers, WaveWithYAmplitudeZeroLeavesEveryYAsBase)
{
    for (int call = 0; call < 3; ++call) {
        WaveScene();
        int moved = 0;
        for (int v = 0; v < kWaveCount / 3; ++v)
            moved += g_waveSpherePositions[3 * v + 1] != g_waveSphereBase[3 * v + 1];
        EXPECT_EQ(moved, 0) << "call " << call + 1;
    }
}

TEST_F(Deformers, WaveAmplitudeBoundsTheMoveAndPhasesGrowByTheSpeeds)
{
    for (int call = 1; call <= 4; ++call) {
        WaveScene();
        double most = 0;
        for (int i = 0; i < kWaveCount; ++i)
            most = std::max(most, std::fabs(g_waveSpherePositions[i] - g_waveSphereBase[i]));
        EXPECT_LE(most, 2.0);
        EXPECT_GT(most, 1.9) << "call " << call;
        EXPECT_EQ(g_wavePhase[0], 5.0f * call);
        EXPECT_EQ(g_wavePhase[1], 0.0f);
        EXPECT_EQ(g_wavePhase[2], 5.0f * call);
    }
}

// ---------------------------------------------------------------------------------------
// Morph

// Distance of the positions from the blend a + (b - a) s, in units of the largest move.
double OffBlend(double s)
{
    double worst = 0;
    for (int i = 0; i < kMorphCount; ++i)
        worst = std::max(worst, std::fabs(g_morphPositions[i] - (g_morphShapeA[i] + (g_morphShapeB[i] - g_morphShapeA[i]) * s)));
    return worst;
}

TEST_F(Deformers, MorphBlendSequence)
{
    // Call number; the blend factor t / k it draws (t before the call's own advance, k = 2);
    // t and the counter after the call.
    struct Row {
        int call;
        double drawn, drawnTol;
        float blendAfter, blendTol;
        float cycleAfter, cycleTol;
    };
    const Row rows[] = {
        {1, 0.0, 0.0, 0.0f, 0.0f, 0.001f, 0.0f},         // shape A exactly; c = 0 is not above 0
        {2, 0.0, 0.0, 0.001f, 0.0f, 0.002f, 0.0f},       // shape A exactly again; t rises
        {3, 0.0005, 1e-9, 0.002f, 1e-7f, 0.003f, 1e-7f}, // t = 0.001
        {2000, 0.99902, 1e-5, 1.99904f, 1e-5f, 2.0f, 1e-3f},
        {2001, 0.99952, 1e-5, 1.99804f, 1e-5f, 2.001f, 1e-3f}, // the turn: t falls from here
        {4001, -0.0005, 1e-5, -0.0020f, 1e-5f, 4.001f, 1e-3f}, // a hair beyond shape A
        {4002, -0.0010, 1e-5, -0.0020f, 1e-5f, 0.001f, 0.0f},  // counter reset, t left alone
        {4003, -0.0010, 1e-5, -0.0010f, 1e-5f, 0.002f, 0.0f},  // and rising again
        {8003, -0.0020, 1e-5, -0.0040f, 1e-5f, 0.001f, 0.0f},  // next reset: 0.002 lower per cycle
    };
    int done = 0;
    for (const Row& r : rows) {
        while (done < r.call) {
            MorphScene();
            ++done;
        }
        SCOPED_TRACE("call " + std::to_string(r.call));
        // The largest move between the shapes is 33.5 units.
        EXPECT_LE(OffBlend(r.drawn), r.drawnTol * 34 + 1e-12) << "blend factor " << r.drawn;
        EXPECT_NEAR(g_morphBlend, r.blendAfter, r.blendTol);
        EXPECT_NEAR(g_morphCycle, r.cycleAfter, r.cycleTol);
    }
}

TEST_F(Deformers, MorphFirstTwoFramesAreShapeAExactlyAndTheThirdBlendsByOneStep)
{
    MorphScene();
    EXPECT_EQ(0, std::memcmp(g_morphPositions, g_morphShapeA, sizeof g_morphPositions));
    MorphScene();
    EXPECT_EQ(0, std::memcmp(g_morphPositions, g_morphShapeA, sizeof g_morphPositions));
    MorphScene();
    const double t = 0.001f;
    for (int i = 0; i < kMorphCount; ++i)
        ASSERT_EQ(g_morphPositions[i], g_morphShapeA[i] + ((g_morphShapeB[i] - g_morphShapeA[i]) / 2.0f) * t) << i;
}

TEST_F(Deformers, MorphNearShapeBAtTheTurn)
{
    for (int call = 0; call < 2000; ++call)
        MorphScene();
    MorphScene(); // draws with t after 2000 calls, about 1.99904
    // Within 0.05 per cent of shape B, measured against each vertex's own move.
    for (int v = 0; v < 146; ++v) {
        double move = 0, off = 0;
        for (int c = 0; c < 3; ++c) {
            const int i = 3 * v + c;
            move += (g_morphShapeB[i] - g_morphShapeA[i]) * (g_morphShapeB[i] - g_morphShapeA[i]);
            off += (g_morphShapeB[i] - g_morphPositions[i]) * (g_morphShapeB[i] - g_morphPositions[i]);
        }
        EXPECT_LE(std::sqrt(off), 0.0005 * std::sqrt(move)) << "vertex " << v;
    }
}

TEST_F(Deformers, CountZeroStillAdvances)
{
    std::vector<double> out(kMorphCount, 7.0);
    for (int call = 0; call < 3; ++call)
        DeformMeshMorph(0, g_morphShapeA, kMorphCount, g_morphShapeB, kMorphCount, out.data(), out.size(), 50);
    EXPECT_FLOAT_EQ(g_morphCycle, 0.003f);
    EXPECT_FLOAT_EQ(g_morphBlend, 0.002f);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == 7.0; }));

    std::vector<double> wave(kWaveCount, 7.0);
    for (int count : {0, -3}) {
        DeformMeshWave(count, g_waveSphereBase, kWaveCount, wave.data(), wave.size(), 2, 0, 2, 20, 0, 20, 5, 0, 5);
        EXPECT_TRUE(std::all_of(wave.begin(), wave.end(), [](double v) { return v == 7.0; })) << "count " << count;
    }
    EXPECT_EQ(g_wavePhase[0], 10.0f);
    EXPECT_EQ(g_wavePhase[1], 0.0f);
    EXPECT_EQ(g_wavePhase[2], 10.0f);
    EXPECT_EQ(g_wavePrevVertex[0], 0.0);
    EXPECT_EQ(g_wavePrevVertex[2], 0.0);
}

TEST_F(Deformers, MorphStepsSetTheSpan)
{
    // k = 100 / steps, truncated: the blend factor of one step is 0.001 / k.
    struct Row {
        int steps;
        double k;
    };
    for (const Row& r : {Row{100, 1}, Row{50, 2}, Row{3, 33}, Row{1, 100}}) {
        ResetState();
        for (int call = 0; call < 3; ++call)
            MorphScene(r.steps);
        EXPECT_LE(OffBlend(0.001f / r.k), 1e-9) << "steps " << r.steps;
    }
}

// ---------------------------------------------------------------------------------------
// Refused calls: no write and no change of state.

TEST_F(Deformers, RefusedCallsWriteNothingAndKeepTheirState)
{
    struct Case {
        const char* what;
        int count;
        std::size_t inLength, outLength; // lengths the call is given
        int steps;                       // morph only
    };
    const Case wave[] = {
        {"count beyond both arrays", kWaveCount + 3, kWaveCount, kWaveCount, 0},
        {"count beyond the output", kWaveCount, kWaveCount, kWaveCount - 3, 0},
        {"count beyond the input", kWaveCount, kWaveCount - 3, kWaveCount, 0},
        {"count not a multiple of 3", kWaveCount - 1, kWaveCount, kWaveCount, 0},
        {"arrays of no length", 3, 0, 0, 0},
    };
    const Case morph[] = {
        {"steps 0", kMorphCount, kMorphCount, kMorphCount, 0},
        {"negative steps", kMorphCount, kMorphCount, kMorphCount, -50},
        {"steps above 100", kMorphCount, kMorphCount, kMorphCount, 101},
        {"count beyond the output", kMorphCount, kMorphCount, kMorphCount - 3, 50},
        {"count beyond the shapes", kMorphCount + 3, kMorphCount, kMorphCount + 3, 50},
        {"count not a multiple of 3", kMorphCount - 2, kMorphCount, kMorphCount, 50},
        {"steps 0 and count 0", 0, kMorphCount, kMorphCount, 0},
    };
    // Some state first, so that a change would show.
    WaveScene();
    MorphScene();
    MorphScene();
    const std::vector<double> sentinel(kWaveCount + 3, 7.0);
    double prev[3];
    float phase[3];
    std::memcpy(prev, g_wavePrevVertex, sizeof prev);
    std::memcpy(phase, g_wavePhase, sizeof phase);
    const float blend = g_morphBlend, cycle = g_morphCycle;
    std::vector<double> in(g_waveSphereBase, g_waveSphereBase + kWaveCount);
    in.resize(kWaveCount + 3, 1.0);
    for (const Case& c : wave) {
        std::vector<double> out = sentinel;
        DeformMeshWave(c.count, c.inLength ? in.data() : nullptr, c.inLength, c.outLength ? out.data() : nullptr,
                       c.outLength, 2, 0, 2, 20, 0, 20, 5, 0, 5);
        EXPECT_EQ(out, sentinel) << c.what;
        EXPECT_EQ(0, std::memcmp(prev, g_wavePrevVertex, sizeof prev)) << c.what;
        EXPECT_EQ(0, std::memcmp(phase, g_wavePhase, sizeof phase)) << c.what;
    }
    std::vector<double> a(g_morphShapeA, g_morphShapeA + kMorphCount), b(g_morphShapeB, g_morphShapeB + kMorphCount);
    a.resize(kMorphCount + 3, 1.0);
    b.resize(kMorphCount + 3, 2.0);
    for (const Case& c : morph) {
        std::vector<double> out = sentinel;
        DeformMeshMorph(c.count, a.data(), c.inLength, b.data(), c.inLength, out.data(), c.outLength, c.steps);
        EXPECT_EQ(out, sentinel) << c.what;
        EXPECT_EQ(g_morphBlend, blend) << c.what;
        EXPECT_EQ(g_morphCycle, cycle) << c.what;
    }
    // The show's own calls still run on from where they were.
    MorphScene();
    EXPECT_FLOAT_EQ(g_morphBlend, 0.002f);
}

} // namespace
