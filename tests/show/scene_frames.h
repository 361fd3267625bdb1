#pragma once
// Frames of the scenes as the deterministic run draws them: the draws of each
// frame (gl_recorder.h), the pixels, the overlay pictures drawn alone in the same
// context for comparison, and the geometry to tell where a model can reach.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "gl_recorder.h"
#include "show_harness.h"
#include "zel_archive.h"
#include "zel_demokernel.h"

class zel_cTexture;

namespace showtest {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

using Pixels = std::vector<unsigned char>;  // RGBA, the bottom row first
const unsigned char* At(const Pixels& p, int x, int y);
bool SamePixel(const Pixels& a, const Pixels& b, int x, int y);

// One frame of the run, taken at a demo clock value.
struct Moment {
    uint32_t demoTime = 0;
    uint64_t frame = 0;
    std::array<float, 3> angles{};  // the shared angles the frame drew with
    std::vector<glrec::DrawCall> draws;
    GLenum error = GL_NO_ERROR;  // the first GL error the frame raised
    Pixels pixels;
    std::vector<Pixels> references;  // the pictures of Take::references
    std::vector<double> positions;  // the mesh positions the frame drew
};

// A picture drawn for comparison right after a frame is taken, on a cleared
// frame with blending and the depth test off; the GL state is kept for the run.
using Reference = std::function<void(const Moment&)>;
// An overlay picture alone, opaque over the whole viewport.
Reference Alone(zel_cTexture& texture);

struct Take {
    std::vector<uint32_t> demoTimes;  // frames to take, by the demo clock they draw
    std::vector<Reference> references;
    const double* positions = nullptr;  // copied after each frame taken
    size_t positionCount = 0;  // doubles
    // The clock's step after each frame; null: it lands on every scene start
    // and moment, `stride` ms a frame between them.
    std::function<uint32_t(uint64_t)> step;
};

// Plays the show with the built content (and a small sync module) on the
// deterministic run, landing on every scene start and on each moment, and
// ends the run after the last one.
struct Played {
    Result result;
    std::vector<Moment> moments;
};
Played PlayAndTake(const Take& take, uint32_t stride = 250);
// Whether the moment's frame ran the part at the moment's clock.
bool Ran(const Played& played, const Moment& moment, int part);

// Column-major 4 x 4 matrices, as GL keeps them.
using Matrix = std::array<double, 16>;
Matrix Multiply(const double* a, const double* b);
// The upper 3 x 3 of m divided by `scale`, row-major.
std::array<double, 9> Rotation(const double* m, double scale);
// Rx(a) Ry(b) Rz(c) in degrees, row-major: the rotation triple.
std::array<double, 9> RotationTriple(double a, double b, double c);
// Row-major 3 x 3 products and transposes.
std::array<double, 9> Product(const std::array<double, 9>& p, const std::array<double, 9>& q);
std::array<double, 9> Transposed(const std::array<double, 9>& r);
// Length of column `column` of the upper 3 x 3.
double ColumnLength(const double* m, int column);

// The part of the window that the vertices of a draw can cover (pixels,
// bottom-left origin): their convex hull widened by `margin`, and their bounds.
// The whole window when a vertex lies behind the eye.
struct Footprint {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds, widened by the margin
    std::vector<std::array<double, 2>> hull;  // counter-clockwise
    double margin = 0;
    bool everywhere = false;
    bool Covers(int x, int y) const;  // the pixel's centre inside
};
Footprint Reach(const glrec::DrawCall& draw, const double* positions, size_t vertexCount, double margin);

// Where the plane z = 0 of a draw's object space meets the ray of pixel (x, y),
// in that plane's coordinates; false when it does not, in front of the eye.
bool OnPlane(const glrec::DrawCall& draw, int x, int y, double* px, double* py);

// One 640 x 480 fullscreen kernel with the built content as its archive, for
// running scene callbacks directly. The animation values and the deformers'
// state are put back afterwards.
class SceneGl : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    ShowState saved_;
    zel_cDemoKernel kernel_;
    zel_cArchive archive_;
    std::string path_;
};

}  // namespace showtest
