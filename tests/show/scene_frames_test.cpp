// Frames of the neurons, cubes, machine, greetings and tunnel scenes on Mesa,
// through the deterministic run of the whole show on test pictures: where an
// overlay's alpha is fully opaque the frame is the overlay picture; where the
// machine piece cannot reach, the frame is the background; the picture cube
// covers the centre; the mask is added over the cleared frame; the figure
// stands lit in the unlit sky; the tunnel's wall is seen on every side.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "scene_pictures.h"
#include "show_harness.h"

using namespace showtest;

namespace {

using Frame = std::vector<unsigned char>;  // 640 x 480 RGBA, bottom row first

struct Played {
    Result result;
    std::map<uint32_t, Frame> frames;  // by demo clock
};

// Plays the show on the test pictures (less the `missing` member) and the
// show's sync schedule, one frame a second, landing on each of `times` (demo
// clock, ms) and on every scene change; reads each of those frames back and
// ends the show after the last.
Played PlayTo(const std::vector<uint32_t>& times, const std::string& missing = "")
{
    std::vector<std::string> without = ScenePictureNames();
    without.push_back("marble_orchestra.oxm");
    std::vector<Member> members = BuiltContent(without);
    for (const Member& m : ScenePictureMembers())
        if (m.name != missing) members.push_back(m);
    members.push_back({"marble_orchestra.oxm", SyncModule(ShowSyncRows(), kShowRows)});

    Played played;
    Options options;
    options.dataBin = PackDataBin(members);
    options.recordTextures = false;
    std::vector<uint32_t> lands = SceneChanges();
    lands.insert(lands.end(), times.begin(), times.end());
    options.step = LandOn(lands, 1000);
    // A frame draws at the demo clock that the frame clock reached at the
    // previous swap.
    uint32_t demo = 0;
    options.atSwap = [&](uint64_t, uint32_t clock) {
        if (std::find(times.begin(), times.end(), demo) != times.end()) {
            Frame pixels(640 * 480 * 4);
            glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            played.frames[demo] = std::move(pixels);
        }
        demo = clock;
    };
    options.beforeTurn = [&](uint64_t) {
        if (played.frames.size() == times.size()) win32test::HoldKey(VK_ESCAPE);
    };
    played.result = RunShow(options);
    return played;
}

const unsigned char* Pixel(const Frame& frame, int x, int y)
{
    return &frame[size_t(y * 640 + x) * 4];
}

// The part whose Run drew the frame at that demo clock.
int PartAt(const Result& r, uint32_t demo)
{
    for (const Call& c : r.calls)
        if (c.kind == 'R' && c.part != kMusic && c.demoTime == demo) return c.part;
    return -1;
}

// Compares the frame with a full-viewport overlay of the picture wherever
// `use` accepts the pixel's sample; the largest difference of a channel, and
// how many pixels were compared.
struct Comparison {
    int compared = 0;
    double worst = 0;
    int worstX = -1, worstY = -1;
};
template <typename Use>
Comparison CompareWithOverlay(const Frame& frame, const TestPicture& picture, Use use)
{
    Comparison out;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const Sample s = SampleOverlay(picture, x, y);
            if (!use(s, x, y)) continue;
            ++out.compared;
            for (int c = 0; c < 3; ++c) {
                const double d = std::fabs(Pixel(frame, x, y)[c] - s.rgb[c]);
                if (d > out.worst) {
                    out.worst = d;
                    out.worstX = x;
                    out.worstY = y;
                }
            }
        }
    return out;
}

// Linear filtering on Mesa rounds its weights (and the frame rounds to 8
// bits): a channel may differ from the exact bilinear value by this much.
constexpr double kFilterTolerance = 2.0;

// An alpha overlay lays its picture exactly where its alpha is 255.
void ExpectOpaqueOverlay(const Frame& frame, const std::string& member)
{
    const Comparison c = CompareWithOverlay(frame, ScenePictures().at(member),
                                            [](const Sample& s, int, int) { return s.opaque; });
    EXPECT_GT(c.compared, 20000) << member;
    EXPECT_LE(c.worst, kFilterTolerance) << member << " at (" << c.worstX << ", " << c.worstY << ")";
}

}  // namespace

// The first frame (T = 0) and one later: the title where it is opaque; at
// T = 0 nothing is near enough to hide the mask, which is added everywhere
// else, and the neurons show through it.
TEST(SceneFrames, NeuronsShowTheTitleOverTheMaskAddedToTheNeurons)
{
    const Played p = PlayTo({13007, 20000});
    ASSERT_EQ(p.frames.size(), 2u);
    for (const auto& [demo, frame] : p.frames) {
        SCOPED_TRACE("at " + std::to_string(demo) + " ms");
        EXPECT_EQ(PartAt(p.result, demo), kNeurons);
        ExpectOpaqueOverlay(frame, "mtitle.bmp");
    }
    const Frame& first = p.frames.at(13007);
    const uint8_t* mask = FlatColour("screen_mask.bmp");
    int clear = 0, below = 0, neurons = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (!SampleOverlay(ScenePictures().at("mtitle.bmp"), x, y).clear) continue;
            ++clear;
            const unsigned char* px = Pixel(first, x, y);
            bool exact = true;
            for (int c = 0; c < 3; ++c) {
                below += px[c] + 1 < mask[c];
                exact = exact && px[c] == mask[c];
            }
            neurons += !exact;
        }
    EXPECT_GT(clear, 100000);
    EXPECT_EQ(below, 0);
    EXPECT_GT(neurons, 5000);  // the helix shows
}

// Without its alpha member the title is loaded opaque and covers the frame.
TEST(SceneFrames, NeuronsWithoutTheTitleAlphaShowTheTitleOverEverything)
{
    const Played p = PlayTo({20000}, "mtitle_alpha.bmp");
    ASSERT_EQ(p.frames.size(), 1u);
    EXPECT_EQ(PartAt(p.result, 20000), kNeurons);
    const Comparison c = CompareWithOverlay(p.frames.at(20000), ScenePictures().at("mtitle.bmp"),
                                            [](const Sample&, int, int) { return true; });
    EXPECT_EQ(c.compared, 640 * 480);
    EXPECT_LE(c.worst, kFilterTolerance) << "at (" << c.worstX << ", " << c.worstY << ")";
}

// The cubes' centre: the picture cube covers the chrome and the glow there,
// near (z = -4) in the first frame and wherever the pulse has taken it later;
// the chrome core everywhere else; the text band on top where it is opaque.
TEST(SceneFrames, CubesShowThePictureCubeAtTheCentreAndTheTextOnTop)
{
    const Played p = PlayTo({41000, 44500, 47000});
    ASSERT_EQ(p.frames.size(), 3u);
    const uint8_t* cube = FlatColour("ken_gatchaman.bmp");
    for (const auto& [demo, frame] : p.frames) {
        SCOPED_TRACE("at " + std::to_string(demo) + " ms");
        EXPECT_EQ(PartAt(p.result, demo), kCubes);
        ExpectOpaqueOverlay(frame, "cubetext.bmp");
        // The cube, half-side 1 at 4 to 8 units, covers a disc of at least
        // 52 pixels about the centre whatever its turn.
        for (int y = 240 - 30; y < 240 + 30; y += 3)
            for (int x = 320 - 30; x < 320 + 30; x += 3)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(Pixel(frame, x, y)[c], cube[c], 1) << "(" << x << ", " << y << ")";
        // The core, seen from inside, adds its chrome over the whole view (the
        // glow adds more in places): everywhere outside the cube and the text,
        // the frame holds at least the background plus the chrome's colour.
        const uint8_t* chrome = FlatColour("chrometxt.bmp");
        int outside = 0, short_ = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const Sample text = SampleOverlay(ScenePictures().at("cubetext.bmp"), x, y);
                const unsigned char* px = Pixel(frame, x, y);
                if (!text.clear || (px[0] == cube[0] && px[1] == cube[1] && px[2] == cube[2])) continue;
                ++outside;
                const Sample back = SampleOverlay(ScenePictures().at("fond01.bmp"), x, y);
                for (int c = 0; c < 3; ++c) short_ += px[c] + 2 < std::min(255.0, back.rgb[c] + chrome[c]);
            }
        EXPECT_GT(outside, 100000);
        EXPECT_EQ(short_, 0);
    }
}

namespace {

// Whether the machine piece can show at a pixel: the piece lies within a ball
// of the radius of its bounding box's corner; scaled by at most (2.125, 2, 2)
// and placed at (5.5, 3, 0) before an eye at (0, 0, 23), that ball becomes an
// ellipsoid (taken 3 % larger) that no ray outside can meet.
bool MachineReachable(int x, int y)
{
    const double rho = std::sqrt(3.9053 * 3.9053 + 3.727 * 3.727 + 1.7834 * 1.7834) * 1.03;
    const double axes[3] = {2.125 * rho, 2 * rho, 2 * rho};
    const double centre[3] = {5.5, 3, 0};
    const double eye[3] = {0, 0, 23};
    const double tanHalf = std::tan(30 * 3.14159265358979 / 180);
    const double dir[3] = {((x + 0.5) / 320 - 1) * tanHalf * 640 / 480, ((y + 0.5) / 240 - 1) * tanHalf, -1};
    double a = 0, b = 0, c = -1;
    for (int k = 0; k < 3; ++k) {
        const double o = (eye[k] - centre[k]) / axes[k];
        const double d = dir[k] / axes[k];
        a += d * d;
        b += 2 * o * d;
        c += o * o;
    }
    return b * b - 4 * a * c >= 0;
}

}  // namespace

TEST(SceneFrames, MachineShowsTheBackgroundWhereThePieceCannotReach)
{
    const Played p = PlayTo({53006, 60000});
    ASSERT_EQ(p.frames.size(), 2u);
    const auto reachable = MachineReachable;
    for (const auto& [demo, frame] : p.frames) {
        SCOPED_TRACE("at " + std::to_string(demo) + " ms");
        EXPECT_EQ(PartAt(p.result, demo), kMachine);
        const Comparison c = CompareWithOverlay(frame, ScenePictures().at("machineslavation.bmp"),
                                                [&](const Sample&, int x, int y) { return !reachable(x, y); });
        EXPECT_GT(c.compared, 40000);
        EXPECT_LE(c.worst, kFilterTolerance) << "at (" << c.worstX << ", " << c.worstY << ")";
        // And the piece does show where it can.
        const Comparison inside = CompareWithOverlay(frame, ScenePictures().at("machineslavation.bmp"),
                                                     [&](const Sample&, int x, int y) { return reachable(x, y); });
        EXPECT_GT(inside.worst, 40.0);
    }
}

// Without its background the piece turns over the cleared black frame.
TEST(SceneFrames, MachineWithoutItsBackgroundShowsThePieceOnBlack)
{
    const Played p = PlayTo({60000}, "machineslavation.bmp");
    ASSERT_EQ(p.frames.size(), 1u);
    const Frame& frame = p.frames.at(60000);
    int black = 0, lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const unsigned char* px = Pixel(frame, x, y);
            const bool dark = px[0] == 0 && px[1] == 0 && px[2] == 0;
            if (MachineReachable(x, y)) {
                lit += !dark;
            } else {
                black += dark;
                ASSERT_TRUE(dark) << "(" << x << ", " << y << ")";
            }
        }
    EXPECT_GT(black, 40000);
    EXPECT_GT(lit, 5000);
}

// The greetings' first frame (counter 19, the eye at c = -500 in front) and
// one from above the head (counter 26 to 28): the frame where it is opaque;
// between its bands the sky in its own colour, and the figure, each pixel one
// of its flat textures under grey light, shaded from the lights' ambient
// share (0.665) to full strength.
TEST(SceneFrames, GreetingsShowTheShadedFigureInTheSkyUnderTheFrame)
{
    const Played p = PlayTo({66009, 80000});
    ASSERT_EQ(p.frames.size(), 2u);
    const uint8_t* sky = FlatColour("super_ciel.bmp");
    std::vector<const uint8_t*> figure;
    for (const char* member : {"skin.bmp", "eye.bmp", "cheveux.bmp", "plume.bmp"}) figure.push_back(FlatColour(member));
    // The light on a figure pixel, or -1 when it is none of the textures.
    auto lit = [&figure](const unsigned char* px) {
        for (const uint8_t* t : figure) {
            const double light = px[0] / double(t[0]);
            bool match = light >= 0.66 && light <= 1.0 + 1.0 / t[0];
            for (int c = 0; c < 3; ++c) match = match && std::fabs(px[c] - light * t[c]) <= 2.0;
            if (match) return light;
        }
        return -1.0;
    };
    for (const auto& [demo, frame] : p.frames) {
        SCOPED_TRACE("at " + std::to_string(demo) + " ms");
        EXPECT_EQ(PartAt(p.result, demo), kGreetings);
        ExpectOpaqueOverlay(frame, "greetscreen.bmp");
        int skyPixels = 0, figurePixels = 0, other = 0;
        double darkest = 1, brightest = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // Clear of the frame, and of the name printed at counter 27.
                if (!SampleOverlay(ScenePictures().at("greetscreen.bmp"), x, y).clear) continue;
                if (demo == 80000 && y >= 96 && y < 172) continue;
                const unsigned char* px = Pixel(frame, x, y);
                if (px[0] == sky[0] && px[1] == sky[1] && px[2] == sky[2]) {
                    ++skyPixels;
                } else if (const double light = lit(px); light >= 0) {
                    ++figurePixels;
                    darkest = std::min(darkest, light);
                    brightest = std::max(brightest, light);
                } else {
                    ++other;
                    EXPECT_LT(other, 10) << "(" << x << ", " << y << "): " << int(px[0]) << " " << int(px[1]) << " "
                                         << int(px[2]);
                }
            }
        EXPECT_GT(skyPixels, 20000);
        EXPECT_GT(figurePixels, 5000);
        EXPECT_EQ(other, 0);
        // Shaded: from sides lit by the ambient light alone to full light.
        EXPECT_LT(darkest, 0.75);
        EXPECT_GT(brightest, 0.95);
    }
    // The camera rows: 19 to 22 in front without a name, 26 to 28 above.
    for (const Call& c : p.result.calls) {
        if (c.kind != 'R' || c.part != kGreetings) continue;
        if (c.demoTime == 66009) {
            EXPECT_GE(c.sync, 19u);
            EXPECT_LE(c.sync, 20u);
        }
        if (c.demoTime == 80000) {
            EXPECT_GE(c.sync, 26u);
            EXPECT_LE(c.sync, 28u);
        }
    }
}

// The eye inside the tube sees the wall on every side: wherever the twirl is
// clear, the frame holds at least the wall's colour (the chrome adds to it).
// The twirl's opaque corners lie over everything, captions or not.
TEST(SceneFrames, TunnelShowsTheWallOnEverySideUnderTheTwirl)
{
    const Played p = PlayTo({115005, 125000});
    ASSERT_EQ(p.frames.size(), 2u);
    for (const auto& [demo, frame] : p.frames) {
        SCOPED_TRACE("at " + std::to_string(demo) + " ms");
        EXPECT_EQ(PartAt(p.result, demo), kTunnel);
        ExpectOpaqueOverlay(frame, "twirl.bmp");
    }
    // The first frame prints no caption (counter 43).
    const Frame& first = p.frames.at(115005);
    const uint8_t* wall = FlatColour("text_tunnel.bmp");
    int clear = 0, below = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (!SampleOverlay(ScenePictures().at("twirl.bmp"), x, y).clear) continue;
            ++clear;
            for (int c = 0; c < 3; ++c) below += Pixel(first, x, y)[c] + 1 < wall[c];
        }
    EXPECT_GT(clear, 100000);
    EXPECT_EQ(below, 0);
    // The credits of counter 47 show in the later frame: "additional code" and
    // the second handle at the left edge, between the twirl's corners.
    for (const Call& c : p.result.calls)
        if (c.kind == 'R' && c.part == kTunnel && c.demoTime == 125000) {
            EXPECT_EQ(c.sync, 47u);
        }
}
