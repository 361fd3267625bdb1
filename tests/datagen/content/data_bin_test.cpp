// The built Data.bin, opened with the show's archive and picture code: every
// member that has a generator is there, every picture decodes at a power-of-two
// size, the alpha companions fit their pictures, and the pictures keep the
// promises the scenes rely on (chrome balls, seamless tiles, dark additive
// layers, clear caption areas).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "built_archive.h"
#include "content.h"
#include "show_members.h"
#include "zel_picture.h"

zel_cArchive* BuiltArchive()
{
    static std::unique_ptr<zel_cArchive> archive = [] {
        auto a = std::make_unique<zel_cArchive>();
        if (!a->Open(MO_DATA_BIN_PATH)) a.reset();
        return a;
    }();
    return archive.get();
}

std::vector<uint8_t> BuiltMember(const std::string& name)
{
    zel_cArchive* archive = BuiltArchive();
    if (archive == nullptr) return {};
    for (int i = 0; i < archive->GetCount(); ++i) {
        if (archive->GetEntryAt(i)->Name != name) continue;
        const unsigned char* data = archive->GetMemberData(name.c_str());
        if (data == nullptr) return {};
        std::vector<uint8_t> bytes(data, data + archive->GetEntryAt(i)->Size);
        archive->ReleaseMemberData(name.c_str());
        return bytes;
    }
    return {};
}

namespace {

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// A decoded picture: RGB, top row first.
struct Rgb {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 3]; }
    double Luma(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = At(x, y);
        return (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
    }
};

// Decodes a member with the show's BMP reader; false when it does not decode.
bool Decode(const std::string& name, Rgb* out)
{
    const std::vector<uint8_t> bytes = BuiltMember(name);
    zel_cPicture picture;
    if (bytes.empty() || !picture.LoadFromMemory(bytes.data(), bytes.size(), nullptr, 0)) return false;
    if (!picture.Convert(PF_RGB24)) return false;
    out->width = picture.GetWidth();
    out->height = picture.GetHeight();
    out->pixels.assign(picture.GetPixels(), picture.GetPixels() + size_t(out->width) * out->height * 3);
    return true;
}

// Names of the members that some generator makes.
std::set<std::string> GeneratedNames()
{
    std::set<std::string> names;
    for (const content::Generator& g : content::Registry()) names.insert(g.names.begin(), g.names.end());
    return names;
}

std::vector<std::string> GeneratedPictures()
{
    std::vector<std::string> pictures;
    const std::set<std::string> generated = GeneratedNames();
    for (const char* name : show::kDataMembers) {
        if (generated.count(name) && EndsWith(name, ".bmp")) pictures.push_back(name);
    }
    return pictures;
}

// Texels of a screen picture covering the 640 x 480 screen rectangle.
struct Box {
    uint32_t x0, y0, x1, y1;
};
Box ScreenBox(const Rgb& picture, double x0, double y0, double x1, double y1)
{
    auto tx = [&](double x) { return uint32_t(std::clamp(x * picture.width / 640.0, 0.0, double(picture.width))); };
    auto ty = [&](double y) { return uint32_t(std::clamp(y * picture.height / 480.0, 0.0, double(picture.height))); };
    return {tx(x0), ty(y0), tx(x1), ty(y1)};
}

TEST(DataBin, HoldsEveryGeneratedMemberOnce)
{
    zel_cArchive* archive = BuiltArchive();
    ASSERT_NE(archive, nullptr) << "cannot open " << MO_DATA_BIN_PATH;
    const std::set<std::string> generated = GeneratedNames();
    ASSERT_FALSE(generated.empty());
    std::multiset<std::string> stored;
    for (int i = 0; i < archive->GetCount(); ++i) stored.insert(archive->GetEntryAt(i)->Name);
    for (const std::string& name : generated) {
        EXPECT_EQ(stored.count(name), 1u) << name;
        EXPECT_FALSE(BuiltMember(name).empty()) << name;
    }
    for (const std::string& name : stored) EXPECT_EQ(generated.count(name), 1u) << "no generator makes " << name;
}

TEST(DataBin, EveryPictureDecodesAtAPowerOfTwoSize)
{
    for (const std::string& name : GeneratedPictures()) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = BuiltMember(name);
        zel_cPicture picture;
        ASSERT_TRUE(picture.LoadFromMemory(bytes.data(), bytes.size(), nullptr, 0));
        EXPECT_EQ(picture.GetFormat(), PF_RGB24);
        EXPECT_TRUE(PowerOfTwo(picture.GetWidth())) << picture.GetWidth();
        EXPECT_TRUE(PowerOfTwo(picture.GetHeight())) << picture.GetHeight();
    }
}

TEST(DataBin, AlphaCompanionsAreGreyWithOpaqueAndClearAreas)
{
    int companions = 0;
    for (const std::string& name : GeneratedPictures()) {
        if (!EndsWith(name, "_alpha.bmp")) continue;
        ++companions;
        SCOPED_TRACE(name);
        const std::string pictureName = name.substr(0, name.size() - 10) + ".bmp";
        Rgb alpha, picture;
        ASSERT_TRUE(Decode(name, &alpha));
        ASSERT_TRUE(Decode(pictureName, &picture)) << pictureName;
        EXPECT_EQ(alpha.width, picture.width);
        EXPECT_EQ(alpha.height, picture.height);
        size_t opaque = 0, clear = 0, coloured = 0;
        for (size_t i = 0; i < alpha.pixels.size(); i += 3) {
            const uint8_t* p = &alpha.pixels[i];
            coloured += p[0] != p[1] || p[1] != p[2];
            opaque += p[0] == 255;
            clear += p[0] == 0;
        }
        EXPECT_EQ(coloured, 0u);
        EXPECT_GT(opaque, 0u);
        EXPECT_GT(clear, 0u);

        // The pair loads as the scenes load it: one picture with alpha.
        const std::vector<uint8_t> a = BuiltMember(name), p = BuiltMember(pictureName);
        zel_cPicture merged;
        ASSERT_TRUE(merged.LoadFromMemory(p.data(), p.size(), a.data(), a.size()));
        EXPECT_EQ(merged.GetFormat(), PF_RGBA32);
    }
    EXPECT_GE(companions, 1);
}

// Sphere maps are added onto the frame: a chrome ball inside the inscribed
// disc, black outside it, mostly dark, with bright highlights.
TEST(DataBin, SphereMapsAreDarkChromeBalls)
{
    const struct {
        const char* name;
        double maxMean;  // mean luminance inside the disc
    } maps[] = {
        {"chrometxt.bmp", 0.10},  // added over the whole screen in two scenes
        {"chrometxtround.bmp", 0.20},
        {"chrome_spot.bmp", 0.20},
        {"wavechrome.bmp", 0.25},
        {"steelchrome.bmp", 0.30},
    };
    const std::set<std::string> generated = GeneratedNames();
    for (const auto& m : maps) {
        if (!generated.count(m.name)) continue;
        SCOPED_TRACE(m.name);
        Rgb p;
        ASSERT_TRUE(Decode(m.name, &p));
        ASSERT_EQ(p.width, p.height);
        const double r = p.width / 2.0;
        double sum = 0;
        size_t inside = 0, litOutside = 0;
        int brightest = 0;
        for (uint32_t y = 0; y < p.height; ++y) {
            for (uint32_t x = 0; x < p.width; ++x) {
                const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
                const uint8_t* c = p.At(x, y);
                if (d > r + 1.0) {
                    litOutside += c[0] + c[1] + c[2] > 0;
                } else if (d < r - 1.0) {
                    sum += p.Luma(x, y);
                    ++inside;
                    brightest = std::max({brightest, int(c[0]), int(c[1]), int(c[2])});
                }
            }
        }
        EXPECT_EQ(litOutside, 0u);
        EXPECT_LE(sum / inside, m.maxMean);
        EXPECT_GE(brightest, 230) << "no bright highlight";
    }
}

// Pictures that their models repeat: the step across each repeating edge is
// no larger than the steps between neighbouring texels inside the picture.
TEST(DataBin, RepeatedPicturesHaveNoSeams)
{
    const struct {
        const char* name;
        bool across, down;
    } tiles[] = {
        {"text_synaspe.bmp", true, true}, {"flottewave.bmp", true, true},  {"texturepiece_2.bmp", true, true},
        {"text_tunnel.bmp", true, true},  {"super_ciel.bmp", true, false},
    };
    const std::set<std::string> generated = GeneratedNames();
    for (const auto& t : tiles) {
        if (!generated.count(t.name)) continue;
        SCOPED_TRACE(t.name);
        Rgb p;
        ASSERT_TRUE(Decode(t.name, &p));
        // Mean absolute difference between columns (or rows) a and b.
        auto columns = [&](uint32_t a, uint32_t b) {
            double s = 0;
            for (uint32_t y = 0; y < p.height; ++y)
                for (int k = 0; k < 3; ++k) s += std::abs(int(p.At(a, y)[k]) - int(p.At(b, y)[k]));
            return s / (3.0 * p.height);
        };
        auto rows = [&](uint32_t a, uint32_t b) {
            double s = 0;
            for (uint32_t x = 0; x < p.width; ++x)
                for (int k = 0; k < 3; ++k) s += std::abs(int(p.At(x, a)[k]) - int(p.At(x, b)[k]));
            return s / (3.0 * p.width);
        };
        if (t.across) {
            double inner = 0;
            for (uint32_t x = 0; x + 1 < p.width; ++x) inner += columns(x, x + 1);
            inner /= p.width - 1;
            EXPECT_LE(columns(p.width - 1, 0), 2.0 * inner + 1.0) << "seam across, inner step " << inner;
        }
        if (t.down) {
            double inner = 0;
            for (uint32_t y = 0; y + 1 < p.height; ++y) inner += rows(y, y + 1);
            inner /= p.height - 1;
            EXPECT_LE(rows(p.height - 1, 0), 2.0 * inner + 1.0) << "seam down, inner step " << inner;
        }
    }
}

// Layers added many times over stay dark, and their edges do not show.
TEST(DataBin, AdditiveLayersStayDark)
{
    const std::set<std::string> generated = GeneratedNames();
    if (generated.count("halo.bmp")) {
        // About 30 halos meet at the screen's centre, the centre of each.
        Rgb halo;
        ASSERT_TRUE(Decode("halo.bmp", &halo));
        const uint8_t* centre = halo.At(halo.width / 2, halo.height / 2);
        EXPECT_LE(30 * int(*std::max_element(centre, centre + 3)), 128);
        int brightest = 0, edge = 0;
        for (uint32_t y = 0; y < halo.height; ++y) {
            for (uint32_t x = 0; x < halo.width; ++x) {
                const uint8_t* c = halo.At(x, y);
                const int v = std::max({c[0], c[1], c[2]});
                brightest = std::max(brightest, v);
                if (x == 0 || y == 0 || x == halo.width - 1 || y == halo.height - 1) edge = std::max(edge, v);
            }
        }
        EXPECT_LE(brightest, 16);
        EXPECT_GT(brightest, 0);
        EXPECT_EQ(edge, 0);
    }
    if (generated.count("texelradial.bmp")) {
        // 21 shells add it times 0.1 in red: bright enough in a face's middle
        // for the sum to glow white there, black along the faces' edges.
        Rgb glow;
        ASSERT_TRUE(Decode("texelradial.bmp", &glow));
        EXPECT_GE(21 * 0.1 * glow.At(glow.width / 2, glow.height / 2)[0], 200.0);
        for (uint32_t i = 0; i < glow.width; ++i) {
            EXPECT_EQ(glow.At(i, 0)[0], 0) << i;
            EXPECT_EQ(glow.At(0, i)[0], 0) << i;
        }
    }
    if (generated.count("screen_mask.bmp")) {
        // Added over the neurons: nothing in the middle of the view.
        Rgb mask;
        ASSERT_TRUE(Decode("screen_mask.bmp", &mask));
        const Box b = ScreenBox(mask, 200, 150, 440, 330);
        for (uint32_t y = b.y0; y < b.y1; ++y)
            for (uint32_t x = b.x0; x < b.x1; ++x) ASSERT_LE(mask.Luma(x, y), 2.0 / 255.0) << x << ", " << y;
    }
}

// Where the scenes print captions or need the scene to show, the overlays are
// fully clear; where they carry their lettering, fully opaque.
TEST(DataBin, OverlaysLeaveTheirClearAreasClear)
{
    const struct {
        const char* alpha;
        Box clear;   // screen rectangle that must be clear
        Box opaque;  // screen rectangle that must hold some opaque texels
    } overlays[] = {
        {"greetscreen_alpha.bmp", {20, 70, 620, 296}, {0, 0, 640, 30}},   // the figure in the middle
        // the credits' band round the handles (its ribbons lie under the role lines)
        {"twirl_alpha.bmp", {0, 184, 640, 266}, {0, 0, 200, 120}},
        {"twirl_alpha.bmp", {0, 308, 640, 356}, {440, 380, 640, 480}},
        {"mtitle_alpha.bmp", {0, 0, 640, 300}, {100, 330, 540, 450}},     // the neurons above the title
        {"cubetext_alpha.bmp", {0, 80, 640, 370}, {0, 380, 640, 470}},    // the cube in the middle
        {"picdesign_alpha.bmp", {160, 0, 480, 30}, {0, 0, 150, 480}},     // above the back copy
    };
    const std::set<std::string> generated = GeneratedNames();
    for (const auto& o : overlays) {
        if (!generated.count(o.alpha)) continue;
        SCOPED_TRACE(o.alpha);
        Rgb a;
        ASSERT_TRUE(Decode(o.alpha, &a));
        const Box c = ScreenBox(a, o.clear.x0, o.clear.y0, o.clear.x1, o.clear.y1);
        size_t notClear = 0;
        for (uint32_t y = c.y0; y < c.y1; ++y)
            for (uint32_t x = c.x0; x < c.x1; ++x) notClear += a.At(x, y)[0] != 0;
        EXPECT_EQ(notClear, 0u);
        const Box q = ScreenBox(a, o.opaque.x0, o.opaque.y0, o.opaque.x1, o.opaque.y1);
        size_t opaque = 0;
        for (uint32_t y = q.y0; y < q.y1; ++y)
            for (uint32_t x = q.x0; x < q.x1; ++x) opaque += a.At(x, y)[0] == 255;
        EXPECT_GT(opaque, 0u);
    }
}

// Behind the greeted names (text cells at screen y 312 to 380) a dark ribbon
// lets the scene show through at about half strength, up to the gold rule on
// the right.
TEST(DataBin, GreetingsNamesStandOnAHalfClearDarkRibbon)
{
    const std::set<std::string> generated = GeneratedNames();
    if (!generated.count("greetscreen.bmp")) GTEST_SKIP() << "no greetings screen generator";
    Rgb picture, alpha;
    ASSERT_TRUE(Decode("greetscreen.bmp", &picture));
    ASSERT_TRUE(Decode("greetscreen_alpha.bmp", &alpha));
    const Box b = ScreenBox(alpha, 0, 312, 620, 380);
    for (uint32_t y = b.y0; y < b.y1; ++y)
        for (uint32_t x = b.x0; x < b.x1; ++x) {
            ASSERT_GE(alpha.At(x, y)[0], 100) << x << ", " << y;
            ASSERT_LE(alpha.At(x, y)[0], 160) << x << ", " << y;
            ASSERT_LE(picture.Luma(x, y), 0.15) << x << ", " << y;
        }
}

// The sky colours the morph's lines: bright nearly everywhere.
TEST(DataBin, SkyIsBrightEnoughToColourLines)
{
    if (!GeneratedNames().count("super_ciel.bmp")) GTEST_SKIP() << "no sky generator";
    Rgb sky;
    ASSERT_TRUE(Decode("super_ciel.bmp", &sky));
    size_t dark = 0;
    double sum = 0;
    for (uint32_t y = 0; y < sky.height; ++y) {
        for (uint32_t x = 0; x < sky.width; ++x) {
            const double l = sky.Luma(x, y);
            sum += l;
            dark += l < 0.25;
        }
    }
    EXPECT_GE(sum / (sky.width * sky.height), 0.45);
    EXPECT_LE(dark, sky.width * sky.height / 100);
}

}  // namespace
