// The wave scene on the deterministic run: the draws of one frame against the
// scene's list (background, 33 halo passes of two quads, the sphere's base and
// chrome passes) and what the frame shows outside the sphere and the halos.
#include <gtest/gtest.h>

#include <cmath>

#include "meshes.h"
#include "scene_frames.h"
#include "toolkit.h"

using namespace showtest;

namespace {

void ExpectRotation(const std::array<double, 9>& actual, const std::array<double, 9>& expected)
{
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << "element " << i;
}

void ExpectCamera(const glrec::DrawCall& d, double scale)
{
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(ColumnLength(d.modelview, c), scale, scale * 1e-6);
    // Eye at (0, 0, 300) looking at the origin.
    EXPECT_NEAR(d.modelview[12], 0.0, 1e-9);
    EXPECT_NEAR(d.modelview[13], 0.0, 1e-9);
    EXPECT_NEAR(d.modelview[14], -300.0, 1e-9);
}

void ExpectColour(const glrec::DrawCall& d, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(d.colour[0], r);
    EXPECT_FLOAT_EQ(d.colour[1], g);
    EXPECT_FLOAT_EQ(d.colour[2], b);
    EXPECT_FLOAT_EQ(d.colour[3], a);
}

const int kHaloDraws = 66;
const int kSphereBase = 1 + kHaloDraws;
const int kSphereChrome = kSphereBase + 1;

}  // namespace

TEST(WaveFrame, DrawsTheBackgroundThirtyThreeHaloPassesAndTheSphereTwice)
{
    Take take;
    take.demoTimes = {33000};
    Played played = PlayAndTake(take);
    ASSERT_EQ(played.moments.size(), 1u);
    const Moment& m = played.moments[0];
    ASSERT_TRUE(Ran(played, m, kWave));
    EXPECT_EQ(m.error, GLenum(GL_NO_ERROR));
    const std::vector<glrec::DrawCall>& d = m.draws;
    ASSERT_EQ(d.size(), size_t(kSphereChrome + 1));

    // The background: one opaque quad over the viewport.
    EXPECT_FALSE(d[0].elements);
    EXPECT_EQ(d[0].mode, GLenum(GL_QUADS));
    EXPECT_EQ(d[0].count, 4);
    EXPECT_EQ(d[0].texture, TextureIndex("g_texDesertGirl"));
    EXPECT_FALSE(d[0].blend);
    EXPECT_FALSE(d[0].depthTest);

    // The shared rotation R(-rot/3) of the angles the frame drew with.
    const float s = -0.33333334f;
    const auto shared = RotationTriple(m.angles[0] * s, m.angles[1] * s, m.angles[2] * s);
    const auto first = Rotation(d[1].modelview, 400.0);
    ExpectRotation(first, shared);

    // 33 passes of two quads each, added without depth test, culled, in white,
    // each pass turned 22 degrees further about x, y and z.
    for (int i = 0; i < kHaloDraws; ++i) {
        SCOPED_TRACE("halo draw " + std::to_string(i));
        const glrec::DrawCall& h = d[size_t(1 + i)];
        EXPECT_FALSE(h.elements);
        EXPECT_EQ(h.mode, GLenum(GL_QUADS));
        EXPECT_EQ(h.count, 4);
        EXPECT_EQ(h.texture, TextureIndex("g_texHalo"));
        EXPECT_TRUE(h.blend);
        EXPECT_EQ(h.blendSrc, GL_ONE);
        EXPECT_EQ(h.blendDst, GL_ONE);
        EXPECT_FALSE(h.depthTest);
        EXPECT_TRUE(h.cullFace);
        EXPECT_FALSE(h.texGenS);
        ExpectColour(h, 1, 1, 1, 1);
        ExpectCamera(h, 400.0);
        const double k = 22.0 * (i / 2);
        ExpectRotation(Product(Transposed(first), Rotation(h.modelview, 400.0)), RotationTriple(k, k, k));
        if (i % 2 == 1) {
            for (int e = 0; e < 16; ++e) EXPECT_EQ(h.modelview[e], d[size_t(i)].modelview[e]);
        }
    }

    // The sphere: its base pass translucent, then its chrome added with the
    // same vertices under the same matrix.
    for (int i : {kSphereBase, kSphereChrome}) {
        SCOPED_TRACE(i == kSphereBase ? "base pass" : "chrome pass");
        const glrec::DrawCall& p = d[size_t(i)];
        EXPECT_TRUE(p.elements);
        EXPECT_EQ(p.mode, GLenum(GL_TRIANGLES));
        EXPECT_EQ(p.count, 4560);
        EXPECT_EQ(p.indices, static_cast<const void*>(g_waveSphereIndices));
        EXPECT_EQ(p.vertexPointer, static_cast<const void*>(g_waveSpherePositions));
        EXPECT_TRUE(p.blend);
        EXPECT_TRUE(p.depthTest);
        EXPECT_TRUE(p.cullFace);
        ExpectColour(p, 1, 1, 1, 0.75f);
        ExpectCamera(p, 2.0);
        ExpectRotation(Rotation(p.modelview, 2.0), shared);
    }
    const glrec::DrawCall& base = d[kSphereBase];
    const glrec::DrawCall& chrome = d[kSphereChrome];
    EXPECT_EQ(base.texture, TextureIndex("g_texFlotteWave"));
    EXPECT_EQ(base.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(base.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(base.texGenS || base.texGenT || base.rescaleNormal);
    EXPECT_EQ(chrome.texture, TextureIndex("g_texWaveChrome"));
    EXPECT_EQ(chrome.blendSrc, GL_ONE);
    EXPECT_EQ(chrome.blendDst, GL_ONE);
    EXPECT_TRUE(chrome.texGenS && chrome.texGenT && chrome.rescaleNormal);
    for (int e = 0; e < 16; ++e) EXPECT_EQ(chrome.modelview[e], base.modelview[e]);
}

// Outside the sphere's reach the frame is the desert picture with the light of
// the 66 halo squares added: nothing else reaches there. The halos only add.
TEST(WaveFrame, OutsideTheSphereTheFrameIsTheDesertPictureWithTheHalosAdded)
{
    Take take;
    take.demoTimes = {30000, 38000};
    take.references = {Alone(g_texDesertGirl), [](const Moment& m) {
                           zel_cPictureDisplayer displayer;
                           Overlay(displayer, g_texDesertGirl);
                           glEnable(GL_BLEND);
                           glBlendFunc(GL_ONE, GL_ONE);
                           glEnable(GL_CULL_FACE);
                           g_texHalo.Bind();
                           // Each square where the frame drew it: -1 to 1 with the picture's corners.
                           for (int i = 0; i < kHaloDraws && size_t(1 + i) < m.draws.size(); ++i) {
                               glLoadMatrixd(m.draws[size_t(1 + i)].modelview);
                               glBegin(GL_QUADS);
                               glTexCoord2f(0, 0);
                               glVertex3f(-1, -1, 0);
                               glTexCoord2f(1, 0);
                               glVertex3f(1, -1, 0);
                               glTexCoord2f(1, 1);
                               glVertex3f(1, 1, 0);
                               glTexCoord2f(0, 1);
                               glVertex3f(-1, 1, 0);
                               glEnd();
                           }
                       }};
    take.positions = g_waveSpherePositions;
    take.positionCount = 762 * 3;
    Played played = PlayAndTake(take);
    ASSERT_EQ(played.moments.size(), 2u);
    for (const Moment& m : played.moments) {
        SCOPED_TRACE("at " + std::to_string(m.demoTime));
        ASSERT_TRUE(Ran(played, m, kWave));
        ASSERT_EQ(m.draws.size(), size_t(kSphereChrome + 1));
        const Footprint sphere = Reach(m.draws[kSphereBase], m.positions.data(), 762, 2.0);
        const Pixels& desert = m.references[0];
        const Pixels& lit = m.references[1];
        int outside = 0, differing = 0, darker = 0, brighter = 0, sphereShows = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (sphere.Covers(x, y)) {
                    sphereShows += !SamePixel(m.pixels, lit, x, y);
                    continue;
                }
                ++outside;
                differing += !SamePixel(m.pixels, lit, x, y);
                const unsigned char* f = At(m.pixels, x, y);
                const unsigned char* b = At(desert, x, y);
                for (int c = 0; c < 3; ++c) darker += f[c] < b[c];
                brighter += f[0] > b[0] || f[1] > b[1] || f[2] > b[2];
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(darker, 0);
        // The halos show. The sphere, radii 57 and 48 units after its scale
        // of 2 and 300 units away, spans 133 to 161 pixels whichever way it
        // turns; the wave moves its vertices up to 4 units (6 pixels) and the
        // footprint has a margin of 2 pixels a side. Its centre is off the
        // window's by at most those 6 pixels and the 1.1 units of its own.
        EXPECT_GT(brighter, outside / 20) << outside;
        for (double size : {sphere.x1 - sphere.x0, sphere.y1 - sphere.y0}) {
            EXPECT_GT(size, 133.0 - 12.0);
            EXPECT_LT(size, 161.0 + 12.0 + 4.0);
        }
        EXPECT_NEAR((sphere.x0 + sphere.x1) / 2, kWidth / 2.0, 8.0);
        EXPECT_NEAR((sphere.y0 + sphere.y1) / 2, kHeight / 2.0, 8.0);
        EXPECT_GT(sphereShows, 10000);
    }
}
