#include "scene_pictures.h"

#include <cmath>

namespace showtest {

namespace {

constexpr uint32_t kSize = 256;

// Blocks of 32 x 32 pixels in colours spread over the cube, different for
// each picture.
datagen::RgbImage Blocks(uint32_t seed)
{
    datagen::RgbImage image(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            uint32_t h = (x / 32) * 73856093u ^ (y / 32) * 19349663u ^ seed * 83492791u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(40 + h % 200);
            p[1] = uint8_t(40 + (h >> 8) % 200);
            p[2] = uint8_t(40 + (h >> 16) % 200);
        }
    return image;
}

datagen::RgbImage Flat(uint8_t r, uint8_t g, uint8_t b)
{
    datagen::RgbImage image(64, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    return image;
}

// Alpha 255 where `opaque` says so, 0 elsewhere.
template <typename F>
datagen::GreyImage Alpha(F opaque)
{
    datagen::GreyImage alpha(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) alpha.At(x, y) = opaque(x, y) ? 255 : 0;
    return alpha;
}

std::map<std::string, TestPicture> Make()
{
    std::map<std::string, TestPicture> m;
    // Neurons.
    m["chrome_spot.bmp"] = {Flat(30, 30, 60), {}};
    m["text_synaspe.bmp"] = {Flat(90, 150, 60), {}};
    m["screen_mask.bmp"] = {Flat(0, 0, 64), {}};
    // The title: opaque over its top quarter and a square at the lower left.
    m["mtitle.bmp"] = {Blocks(1), Alpha([](uint32_t x, uint32_t y) { return y < 64 || (x < 64 && y >= 192); })};
    // Cubes.
    m["fond01.bmp"] = {Blocks(2), {}};
    m["texelradial.bmp"] = {Flat(200, 200, 200), {}};
    m["ken_gatchaman.bmp"] = {Flat(210, 40, 120), {}};
    m["chrometxt.bmp"] = {Flat(40, 40, 40), {}};
    // The text band: opaque over the bottom quarter, clear at the centre.
    m["cubetext.bmp"] = {Blocks(3), Alpha([](uint32_t, uint32_t y) { return y >= 192; })};
    // Machine.
    m["machineslavation.bmp"] = {Blocks(4), {}};
    m["chrometxtround.bmp"] = {Flat(50, 20, 20), {}};
    m["texturepiece_2.bmp"] = {Flat(120, 120, 140), {}};
    // Tunnel: the wall is flat; the twirl is opaque in its four corners.
    m["text_tunnel.bmp"] = {Flat(40, 80, 120), {}};
    m["twirl.bmp"] = {Blocks(5), Alpha([](uint32_t x, uint32_t y) { return (x < 64 || x >= 192) && (y < 64 || y >= 192); })};
    // Greetings: the sky and the figure's textures flat and no brighter than
    // 100, so that only the name is brighter than half in the name area; the
    // frame opaque over its top and bottom eighths, clear between them.
    m["super_ciel.bmp"] = {Flat(20, 30, 90), {}};
    m["skin.bmp"] = {Flat(100, 70, 50), {}};
    m["eye.bmp"] = {Flat(90, 90, 100), {}};
    m["cheveux.bmp"] = {Flat(70, 40, 20), {}};
    m["plume.bmp"] = {Flat(100, 100, 90), {}};
    m["greetscreen.bmp"] = {Blocks(6), Alpha([](uint32_t, uint32_t y) { return y < 32 || y >= 224; })};
    return m;
}

}  // namespace

const std::map<std::string, TestPicture>& ScenePictures()
{
    static const std::map<std::string, TestPicture> pictures = Make();
    return pictures;
}

std::vector<Member> ScenePictureMembers()
{
    std::vector<Member> members;
    for (const auto& [name, picture] : ScenePictures()) {
        const auto rgb = datagen::EncodeBmp(picture.rgb);
        members.push_back({name, std::vector<unsigned char>(rgb.begin(), rgb.end())});
        if (picture.alpha.Width != 0) {
            const auto alpha = datagen::EncodeAlphaBmp(picture.alpha);
            members.push_back({name.substr(0, name.size() - 4) + "_alpha.bmp",
                               std::vector<unsigned char>(alpha.begin(), alpha.end())});
        }
    }
    return members;
}

std::vector<std::string> ScenePictureNames()
{
    std::vector<std::string> names;
    for (const Member& m : ScenePictureMembers()) names.push_back(m.name);
    return names;
}

const uint8_t* FlatColour(const std::string& member)
{
    return ScenePictures().at(member).rgb.At(0, 0);
}

Sample SampleOverlay(const TestPicture& picture, int x, int y)
{
    const int w = int(picture.rgb.Width);
    const int h = int(picture.rgb.Height);
    // Texture coordinates of the pixel's centre; t = 0 is the picture's top row.
    const double s = (x + 0.5) / 640.0;
    const double t = 1.0 - (y + 0.5) / 480.0;
    const double u = s * w - 0.5;
    const double v = t * h - 0.5;
    const int u0 = int(std::floor(u));
    const int v0 = int(std::floor(v));
    const double fu = u - u0;
    const double fv = v - v0;
    Sample out{{0, 0, 0}, true, true};
    const bool hasAlpha = picture.alpha.Width != 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const uint32_t px = uint32_t(((u0 + dx) % w + w) % w);
            const uint32_t py = uint32_t(((v0 + dy) % h + h) % h);
            const double weight = (dx ? fu : 1 - fu) * (dy ? fv : 1 - fv);
            for (int c = 0; c < 3; ++c) out.rgb[c] += weight * picture.rgb.At(px, py)[c];
            const uint8_t a = hasAlpha ? picture.alpha.At(px, py) : 255;
            out.opaque = out.opaque && a == 255;
            out.clear = out.clear && a == 0;
        }
    return out;
}

}  // namespace showtest
