/*
 * Test helpers that play the show, capture chosen frames and map recorded draw calls onto window
 * pixels. PlayAndTake runs RunShow with two callbacks: beforeTurn arms a capture when the kernel
 * clock equals the next wanted demo time, and the following atSwap reads the frame and redraws the
 * reference scenes into a Moment. The matrix helpers and Reach/OnPlane turn a recorded draw's
 * projection and modelview into window positions, so a test can ask which pixels a draw could
 * touch. SceneGl opens a display window and a packed data archive in SetUp and releases them in
 * TearDown.
 */
#include "scene_frames.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "meshes.h"
#include "show.h"
#include "toolkit.h"

namespace showtest {

const unsigned char* At(const Pixels& p, int x, int y)
{
    // Pixels are RGBA rows of kWidth, four bytes each; for example x=2, y=1 starts at byte
    // (kWidth+2)*4.
    return &p[(size_t(y) * kWidth + size_t(x)) * 4];
}

bool SamePixel(const Pixels& a, const Pixels& b, int x, int y)
{
    // Only the first three bytes (RGB) are compared, so alpha differences are ignored.
    return std::memcmp(At(a, x, y), At(b, x, y), 3) == 0;
}

Reference Alone(zel_cTexture& texture)
{
    // The texture is captured by reference and must outlive the returned Reference; each call
    // builds a fresh displayer.
    return [&texture](const Moment&) {
        zel_cPictureDisplayer displayer;
        Overlay(displayer, texture);
    };
}

namespace {

std::vector<Pixels> DrawReferences(const std::vector<Reference>& references, const Moment& moment)
{
    std::vector<Pixels> out;
    for (const Reference& draw : references) {
        // Attributes and the modelview matrix are pushed so a reference draw leaves no GL state
        // behind; blend and depth test are off so it draws onto plainly cleared buffers.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw(moment);
        // The read happens before the pops, while the reference state is still in effect.
        out.push_back(ReadFrame());
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    return out;
}

}  // namespace

Played PlayAndTake(const Take& take, uint32_t stride)
{
    Played played;
    // Sorted so that next walks the wanted times in increasing clock order.
    std::vector<uint32_t> wanted = take.demoTimes;
    std::sort(wanted.begin(), wanted.end());
    std::vector<uint32_t> lands = SceneChanges();
    lands.insert(lands.end(), wanted.begin(), wanted.end());

    auto members = BuiltContent({"marble_orchestra.oxm"});
    members.push_back({"marble_orchestra.oxm", SyncModule({50, 125, 200, 275, 350, 425}, 600)});
    Options options;
    options.dataBin = PackDataBin(members);
    options.recordTextures = false;
    // A nonzero take.step is used as given; otherwise LandOn gets the scene change times plus the
    // wanted times.
    options.step = take.step ? take.step : LandOn(lands, stride);

    size_t next = 0;
    bool taking = false;
    bool quitSent = false;
    Moment moment;
    options.beforeTurn = [&](uint64_t) {
        // Once every wanted time has been taken, a quit is injected exactly once to end RunShow.
        if (next == wanted.size()) {
            if (!quitSent) win32test::InjectQuit();
            quitSent = true;
            return;
        }
        auto* kernel = static_cast<zel_cDemoKernel*>(zel_cKernel::GetKernel());
        // Only an exact clock match arms a capture; if the clock steps past a wanted time, next
        // never advances and no quit is injected from here.
        if (kernel == nullptr || kernel->CurrentTime.load() != wanted[next]) return;
        // The frame about to be drawn runs at this clock, with these angles.
        moment = Moment();
        moment.demoTime = wanted[next];
        moment.angles = {g_rotX, g_rotY, g_rotZ};
        taking = true;
        // Pending GL errors are drained so moment.error reflects only the captured frame.
        while (glGetError() != GL_NO_ERROR) {
        }
        glrec::Start();
    };
    options.atSwap = [&](uint64_t frame, uint32_t) {
        // Swaps that beforeTurn did not arm are ignored.
        if (!taking) return;
        taking = false;
        moment.frame = frame;
        moment.draws = glrec::Stop().draws;
        moment.error = glGetError();
        moment.pixels = ReadFrame();
        // References are drawn after ReadFrame, so they never alter moment.pixels, though they
        // overwrite the buffers after capture.
        moment.references = DrawReferences(take.references, moment);
        if (take.positions != nullptr) moment.positions.assign(take.positions, take.positions + take.positionCount);
        played.moments.push_back(std::move(moment));
        ++next;
    };
    played.result = RunShow(options);
    return played;
}

bool Ran(const Played& played, const Moment& moment, int part)
{
    for (const Call& c : played.result.calls)
        if (c.frame == moment.frame && c.kind == 'R' && c.part == part) return c.demoTime == moment.demoTime;
    return false;
}

// Matrices are column-major as in OpenGL; m[c*4+r] sums a(r,k)*b(k,c), giving a times b.
Matrix Multiply(const double* a, const double* b)
{
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) m[size_t(c * 4 + r)] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

std::array<double, 9> Rotation(const double* m, double scale)
{
    std::array<double, 9> r{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r[size_t(row * 3 + col)] = m[col * 4 + row] / scale;
    return r;
}

std::array<double, 9> Product(const std::array<double, 9>& p, const std::array<double, 9>& q)
{
    std::array<double, 9> out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) out[size_t(i * 3 + j)] += p[size_t(i * 3 + k)] * q[size_t(k * 3 + j)];
    return out;
}

std::array<double, 9> Transposed(const std::array<double, 9>& r)
{
    // For a pure rotation the transpose is also its inverse.
    return {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
}

// Angles are in degrees; the result is Rx·Ry·Rz in row-major order.
std::array<double, 9> RotationTriple(double a, double b, double c)
{
    const double k = M_PI / 180.0;
    const double ca = std::cos(a * k), sa = std::sin(a * k);
    const double cb = std::cos(b * k), sb = std::sin(b * k);
    const double cc = std::cos(c * k), sc = std::sin(c * k);
    const std::array<double, 9> x = {1, 0, 0, 0, ca, -sa, 0, sa, ca};
    const std::array<double, 9> y = {cb, 0, sb, 0, 1, 0, -sb, 0, cb};
    const std::array<double, 9> z = {cc, -sc, 0, sc, cc, 0, 0, 0, 1};
    return Product(Product(x, y), z);
}

double ColumnLength(const double* m, int column)
{
    // The length of a column's first three entries is that axis's scale factor.
    return std::sqrt(m[column * 4] * m[column * 4] + m[column * 4 + 1] * m[column * 4 + 1] +
                     m[column * 4 + 2] * m[column * 4 + 2]);
}

bool Footprint::Covers(int x, int y) const
{
    if (everywhere) return true;
    // Pixel centres are tested, first against the margin-grown bounding box.
    const double cx = x + 0.5, cy = y + 0.5;
    if (cx < x0 || cx > x1 || cy < y0 || cy > y1) return false;
    // Inside every edge of the hull, or within the margin outside it.
    for (size_t i = 0; i < hull.size(); ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double length = std::hypot(ex, ey);
        if (length == 0) continue;
        // Signed distance of the centre from the edge; the hull winds so inside is positive, and a
        // centre more than margin outside any edge is rejected.
        if ((ex * (cy - a[1]) - ey * (cx - a[0])) / length < -margin) return false;
    }
    return true;
}

Footprint Reach(const glrec::DrawCall& draw, const double* positions, size_t vertexCount, double margin)
{
    const Matrix m = Multiply(draw.projection, draw.modelview);
    Footprint f;
    f.margin = margin;
    std::vector<std::array<double, 2>> points;
    for (size_t i = 0; i < vertexCount; ++i) {
        const double* v = positions + 3 * i;
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m[size_t(r)] * v[0] + m[size_t(4 + r)] * v[1] + m[size_t(8 + r)] * v[2] + m[size_t(12 + r)];
        // A vertex at or behind the eye has no usable window position, so the footprint is taken
        // to cover every pixel.
        if (clip[3] <= 1e-9) {
            f.everywhere = true;
            return f;
        }
        // Maps normalised x from -1..1 to 0..kWidth, so clip x/w of 0 lands at kWidth/2; y
        // likewise.
        points.push_back({(clip[0] / clip[3] + 1.0) * kWidth / 2.0, (clip[1] / clip[3] + 1.0) * kHeight / 2.0});
    }
    if (points.empty()) return f;
    // Monotone chain.
    std::sort(points.begin(), points.end());
    auto cross = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<std::array<double, 2>> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // Upper hull runs backwards; lower keeps the pops from eating into the lower hull.
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    // The last point repeats the first, so it is dropped.
    hull.resize(k > 1 ? k - 1 : k);
    f.hull = hull;
    f.x0 = f.y0 = 1e9;
    f.x1 = f.y1 = -1e9;
    for (const auto& p : points) {
        f.x0 = std::min(f.x0, p[0] - margin);
        f.x1 = std::max(f.x1, p[0] + margin);
        f.y0 = std::min(f.y0, p[1] - margin);
        f.y1 = std::max(f.y1, p[1] + margin);
    }
    return f;
}

bool OnPlane(const glrec::DrawCall& draw, int x, int y, double* px, double* py)
{
    // The plane's points (u, v, 0, 1) reach clip space through columns 0, 1
    // and 3 of projection x modelview; rows 0, 1 and 3 give the window point.
    const Matrix m = Multiply(draw.projection, draw.modelview);
    // For points (u, v, 0, 1) this 3x3 is a homography from plane to homogeneous window
    // coordinates.
    const int rows[3] = {0, 1, 3};
    const int cols[3] = {0, 1, 3};
    double h[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) h[i][j] = m[size_t(cols[j] * 4 + rows[i])];
    const double det = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[2][1]) -
                       h[0][1] * (h[1][0] * h[2][2] - h[1][2] * h[2][0]) +
                       h[0][2] * (h[1][0] * h[2][1] - h[1][1] * h[2][0]);
    // A near-zero determinant means the plane is seen edge-on and no pixel maps back.
    if (std::fabs(det) < 1e-12) return false;
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            // The cyclic index form gives the adjugate entries, so inv is the inverse of h.
            inv[i][j] = (h[i1][j1] * h[i2][j2] - h[i1][j2] * h[i2][j1]) / det;
        }
    // The pixel centre in normalised coordinates with w 1; x = kWidth/2 - 0.5 gives 0.
    const double n[3] = {(x + 0.5) / (kWidth / 2.0) - 1.0, (y + 0.5) / (kHeight / 2.0) - 1.0, 1.0};
    double u[3];
    for (int i = 0; i < 3; ++i) u[i] = inv[i][0] * n[0] + inv[i][1] * n[1] + inv[i][2] * n[2];
    // A zero third component means the pixel sees the plane's point at infinity.
    if (std::fabs(u[2]) < 1e-12) return false;
    *px = u[0] / u[2];
    *py = u[1] / u[2];
    // In front of the eye: the point's clip w is positive.
    return h[2][0] * *px + h[2][1] * *py + h[2][2] > 0.0;
}

void SceneGl::SetUp()
{
    // Global show state is saved here and restored last in TearDown.
    saved_ = ShowState::Save();
    win32test::Reset();
    ASSERT_TRUE(kernel_.Create("scenes", kWidth, kHeight, -1, -1, 32));
    // The process id in the name keeps parallel test runs from sharing a file.
    path_ = "/tmp/mo_scenes_" + std::to_string(getpid()) + ".bin";
    const auto bytes = PackDataBin(BuiltContent({"marble_orchestra.oxm"}));
    // The temporary stream flushes and closes at the end of this statement, before the archive
    // opens the file.
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(archive_.Open(path_.c_str()));
    // The global points at this member, so it is valid only until TearDown.
    g_pArchive = &archive_;
}

void SceneGl::TearDown()
{
    // GL resources go before the window, and the file is removed only after the archive closes it.
    ReleaseShowGL();
    archive_.Close();
    std::remove(path_.c_str());
    kernel_.DestroyDisplayWindow();
    saved_.Restore();
}

}  // namespace showtest
