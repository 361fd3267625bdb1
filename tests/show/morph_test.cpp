// The morph scene: the draws of one frame on the deterministic run against the
// scene's list (sky, the back copy's solid and lines, the design overlay, the
// front copy and its chrome), what the frame shows where the design picture is
// opaque or clear, and its first frame after a greetings frame that printed a
// name, which shows neither copy.
#include <gtest/gtest.h>

#include <cmath>

#include "meshes.h"
#include "scene_frames.h"
#include "show.h"
#include "toolkit.h"

using namespace showtest;

namespace {

void ExpectColour(const glrec::DrawCall& d, float grey)
{
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(d.colour[c], grey) << "channel " << c;
}

// The draws of a frame, in order.
enum { kSky, kBackSolid, kBackLines, kDesign, kFront, kFrontChrome, kDraws };

// The design picture's alpha as the overlay samples it: for each pixel of the
// window, whether every texel that linear filtering can reach there is fully
// opaque (+1), fully clear (-1), or neither (0).
std::vector<int> DesignCover()
{
    zel_cPicture design;
    const std::string dir = MO_CONTENT_DIR;
    EXPECT_TRUE(design.LoadFromFileName((dir + "/picdesign.bmp").c_str(), (dir + "/picdesign_alpha.bmp").c_str()));
    EXPECT_EQ(design.GetFormat(), PF_RGBA32);
    const int w = int(design.GetWidth()), h = int(design.GetHeight());
    std::vector<int> cover(size_t(kWidth) * kHeight, 0);
    if (design.GetFormat() != PF_RGBA32) return cover;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The picture's first row is at the top of the window.
            const double u = (x + 0.5) / kWidth * w - 0.5;
            const double v = (1.0 - (y + 0.5) / kHeight) * h - 0.5;
            bool opaque = true, clear = true;
            for (int dy = -1; dy <= 2; ++dy)
                for (int dx = -1; dx <= 2; ++dx) {
                    const int tx = ((int(std::floor(u)) + dx) % w + w) % w;
                    const int ty = ((int(std::floor(v)) + dy) % h + h) % h;
                    const unsigned char a = design.GetPixels()[(size_t(ty) * w + tx) * 4 + 3];
                    opaque = opaque && a == 255;
                    clear = clear && a == 0;
                }
            cover[size_t(y) * kWidth + x] = opaque ? 1 : clear ? -1 : 0;
        }
    return cover;
}

}  // namespace

TEST(MorphFrame, DrawsTheSkyTheBackCopyTwiceTheDesignAndTheFrontCopyTwice)
{
    Take take;
    take.demoTimes = {104000};
    Played played = PlayAndTake(take);
    ASSERT_EQ(played.moments.size(), 1u);
    const Moment& m = played.moments[0];
    ASSERT_TRUE(Ran(played, m, kMorph));
    EXPECT_EQ(m.error, GLenum(GL_NO_ERROR));
    const std::vector<glrec::DrawCall>& d = m.draws;
    ASSERT_EQ(d.size(), size_t(kDraws));

    // Two opaque-or-cut-out quads over the viewport: the sky, drawn in the
    // state the previous frame left (no blending, no depth test), and the
    // design, cut out by its alpha.
    for (int i : {kSky, kDesign}) {
        EXPECT_FALSE(d[size_t(i)].elements);
        EXPECT_EQ(d[size_t(i)].mode, GLenum(GL_QUADS));
        EXPECT_EQ(d[size_t(i)].count, 4);
        EXPECT_FALSE(d[size_t(i)].depthTest);
    }
    EXPECT_EQ(d[kSky].texture, TextureIndex("g_texSkyMorph"));
    EXPECT_FALSE(d[kSky].blend);
    EXPECT_EQ(d[kDesign].texture, TextureIndex("g_texPicDesign"));
    EXPECT_TRUE(d[kDesign].blend);
    EXPECT_EQ(d[kDesign].blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(d[kDesign].blendDst, GL_ONE_MINUS_SRC_ALPHA);

    // Four draws of the object's 669 indices from the blended positions, all
    // depth-tested and culled, each copy turned by R(-rot/3).
    const float s = -0.33333334f;
    const auto shared = RotationTriple(m.angles[0] * s, m.angles[1] * s, m.angles[2] * s);
    struct Copy {
        int draw;
        GLenum mode;
        double scale, distance;
    };
    for (const Copy& c : {Copy{kBackSolid, GL_TRIANGLES, 3.6, 250}, Copy{kBackLines, GL_LINES, 3.6, 250},
                          Copy{kFront, GL_TRIANGLES, 1, 100}, Copy{kFrontChrome, GL_TRIANGLES, 1, 100}}) {
        SCOPED_TRACE("draw " + std::to_string(c.draw));
        const glrec::DrawCall& p = d[size_t(c.draw)];
        EXPECT_TRUE(p.elements);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.count, 669);
        EXPECT_EQ(p.indices, static_cast<const void*>(g_morphIndices));
        EXPECT_EQ(p.vertexPointer, static_cast<const void*>(g_morphPositions));
        EXPECT_TRUE(p.depthTest);
        EXPECT_TRUE(p.cullFace);
        for (int col = 0; col < 3; ++col) EXPECT_NEAR(ColumnLength(p.modelview, col), c.scale, 1e-5);
        EXPECT_NEAR(p.modelview[12], 0.0, 1e-9);
        EXPECT_NEAR(p.modelview[13], 0.0, 1e-9);
        EXPECT_NEAR(p.modelview[14], -c.distance, 1e-4);
        const auto r = Rotation(p.modelview, c.scale);
        for (size_t e = 0; e < 9; ++e) EXPECT_NEAR(r[e], shared[e], 1e-5);
    }
    // The back copy: a black solid, then white lines, both with the sky bound.
    EXPECT_EQ(d[kBackSolid].texture, TextureIndex("g_texSkyMorph"));
    EXPECT_EQ(d[kBackLines].texture, TextureIndex("g_texSkyMorph"));
    ExpectColour(d[kBackSolid], 0.0f);
    ExpectColour(d[kBackLines], 1.0f);
    for (int i : {kBackSolid, kBackLines, kFront}) {
        EXPECT_FALSE(d[size_t(i)].blend);
        EXPECT_FALSE(d[size_t(i)].texGenS || d[size_t(i)].texGenT);
    }
    // The front copy: metal in white, then chrome added in 0.75 grey, sphere-mapped.
    EXPECT_EQ(d[kFront].texture, TextureIndex("g_texStaticMetal"));
    ExpectColour(d[kFront], 1.0f);
    EXPECT_EQ(d[kFrontChrome].texture, TextureIndex("g_texSteelChrome"));
    ExpectColour(d[kFrontChrome], 0.75f);
    EXPECT_TRUE(d[kFrontChrome].blend);
    EXPECT_EQ(d[kFrontChrome].blendSrc, GL_ONE);
    EXPECT_EQ(d[kFrontChrome].blendDst, GL_ONE);
    EXPECT_TRUE(d[kFrontChrome].texGenS && d[kFrontChrome].texGenT);
    EXPECT_FALSE(d[kFrontChrome].rescaleNormal);
    for (int e = 0; e < 16; ++e) EXPECT_EQ(d[kFrontChrome].modelview[e], d[kFront].modelview[e]);
}

// The front copy as the frame draws it, alone: metal in white, then chrome
// added in 0.75 grey, depth-tested against the back copy's depths.
void DrawFrontCopyAlone(const Moment& m)
{
    const std::vector<glrec::DrawCall>& d = m.draws;
    if (d.size() != size_t(kDraws)) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glLoadMatrixd(d[kBackSolid].modelview);
    DrawMeshMorph();
    DrawMeshMorphLines();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glLoadMatrixd(d[kFront].modelview);
    glColor3f(1, 1, 1);
    g_texStaticMetal.Bind();
    DrawMeshMorph();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.75f, 0.75f, 0.75f);
    g_texSteelChrome.Bind();
    DrawMeshMorph();
}

// Where the design's alpha is fully opaque and the front copy cannot reach,
// the frame is the design picture; where it is clear and neither copy can
// reach, the frame is the sky. Wherever the front copy shows, nothing covers it.
TEST(MorphFrame, TheDesignCoversAllButItsClearPartsAndTheFrontCopyIsOnTop)
{
    Take take;
    take.demoTimes = {96500, 105000, 114000};
    take.references = {Alone(g_texSkyMorph), Alone(g_texPicDesign), DrawFrontCopyAlone};
    take.positions = g_morphPositions;
    take.positionCount = 146 * 3;
    Played played = PlayAndTake(take);
    ASSERT_EQ(played.moments.size(), 3u);
    const std::vector<int> cover = DesignCover();
    for (const Moment& m : played.moments) {
        SCOPED_TRACE("at " + std::to_string(m.demoTime));
        ASSERT_TRUE(Ran(played, m, kMorph));
        EXPECT_EQ(m.error, GLenum(GL_NO_ERROR));
        ASSERT_EQ(m.draws.size(), size_t(kDraws));
        const Footprint back = Reach(m.draws[kBackSolid], m.positions.data(), 146, 2.0);
        const Footprint front = Reach(m.draws[kFront], m.positions.data(), 146, 2.0);
        const Pixels& sky = m.references[0];
        const Pixels& design = m.references[1];
        const Pixels& frontAlone = m.references[2];
        int opaque = 0, notDesign = 0, clear = 0, notSky = 0, frontShows = 0, frontCovered = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int c = cover[size_t(y) * kWidth + x];
                const unsigned char* f = At(frontAlone, x, y);
                if (f[0] | f[1] | f[2]) {
                    ++frontShows;
                    frontCovered += !SamePixel(m.pixels, frontAlone, x, y);
                }
                if (front.Covers(x, y)) continue;
                if (c > 0) {
                    ++opaque;
                    notDesign += !SamePixel(m.pixels, design, x, y);
                } else if (c < 0 && !back.Covers(x, y)) {
                    ++clear;
                    notSky += !SamePixel(m.pixels, sky, x, y);
                }
            }
        EXPECT_EQ(notDesign, 0);
        EXPECT_EQ(notSky, 0);
        EXPECT_EQ(frontCovered, 0);
        EXPECT_GT(opaque, 2000);
        EXPECT_GT(clear, 10000);
        EXPECT_GT(frontShows, 10000);
    }
}

// The greetings scene's last frame left the depth test on after printing a
// name: the sky then stores its depth over the whole window, and both copies,
// farther away, fail the test. The frame is the sky with the design over it.
// After a greetings frame without a name both copies show.
TEST_F(SceneGl, MorphFirstFrameAfterAPrintedNameShowsNeitherCopy)
{
    ASSERT_TRUE(SceneGreetings_Init(66009, 95006));
    ASSERT_TRUE(SceneMorph_Init(95006, 115005));
    g_rotX = 40.0f;
    g_rotY = 80.0f;
    g_rotZ = 100.0f;
    g_morphBlend = 0.0f;
    g_morphCycle = 0.0f;
    // The greetings' last frame at the counter value, then the morph's first.
    auto firstFrame = [](uint32_t counter) {
        sync_buffer = counter;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_TRUE(SceneGreetings_Run(1.0f));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const std::array<float, 5> before = {g_rotX, g_rotY, g_rotZ, g_morphBlend, g_morphCycle};
        EXPECT_TRUE(SceneMorph_Run(1.0f));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        Pixels frame = ReadFrame();
        g_rotX = before[0];
        g_rotY = before[1];
        g_rotZ = before[2];
        g_morphBlend = before[3];
        g_morphCycle = before[4];
        return frame;
    };
    const Pixels hidden = firstFrame(35);
    const Pixels shown = firstFrame(36);
    SceneGreetings_Release();
    sync_buffer = 0;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    zel_cPictureDisplayer sky, design;
    Overlay(sky, g_texSkyMorph);
    AlphaOverlay(design, g_texPicDesign);
    const Pixels backdrop = ReadFrame();

    EXPECT_TRUE(hidden == backdrop);
    int copies = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) copies += !SamePixel(shown, backdrop, x, y);
    EXPECT_GT(copies, 20000);
    SceneMorph_Release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
