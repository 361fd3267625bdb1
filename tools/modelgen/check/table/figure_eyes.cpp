// The figure's eyes in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

const std::string kName = "DrawMeshFigureEyes";
constexpr int kEyeTriangles = 332;

// The first eye's frame.
const Vec3 kO{-7.3705, 50.8981, 7.6644};
const Vec3 kN{-0.4005, -0.1223, 0.9081};
const Vec3 kE1{0.9163, -0.0599, 0.3960};
const Mat3 kA = [] {
    Mat3 m;
    const double r[9] = {0.781890, -0.012083, 0.525868, -0.435762, -0.151262, 0.984611, -0.013104, -0.985757, -0.130364};
    for (int i = 0; i < 9; ++i)
        m.m[i / 3][i % 3] = r[i];
    return m;
}();

Vec3 eyeFrame(Vec3 p)
{
    const Vec3 n = normalized(kN), e1 = normalized(kE1), e2 = cross(n, e1), d = p - kO;
    return {dot(d, e1), dot(d, e2), dot(d, n)};
}

double projU(Vec3 p) { return 0.142591 * p.x + 0.006204 * p.y + 0.017622 * p.z + 0.995623; }
double projV(Vec3 p) { return 0.004098 * p.x + 0.184431 * p.y - 0.004376 * p.z - 8.771129; }

// The ring of each position of the first eye, from the emission order: the face quads behind
// the middle ring (rings 2 and 1), the back cap (0), the face quads in front of it (4 and
// 3), the front face triangles (5 and 6) and the front cap (6). -1 where the stream does
// not say.
std::map<int, int> ringsOf(const Analysis& a)
{
    std::map<int, int> ring;
    auto set = [&](std::size_t row, int r) { ring[a.cornerPos[row]] = r; };
    for (int t = 0; t < 28; t += 2) {
        set(3 * t, 2);
        set(3 * t + 1, 2);
        set(3 * t + 2, 1);
        set(3 * (t + 1) + 1, 1);
    }
    for (int t = 28; t < 40; ++t)
        for (int c = 0; c < 3; ++c)
            set(3 * t + c, 0);
    for (int t = 40; t < 68; t += 2) {
        set(3 * t, 4);
        set(3 * t + 1, 4);
        set(3 * t + 2, 3);
        set(3 * (t + 1) + 1, 3);
    }
    for (int t = 320; t < 332; ++t)
        for (int c = 0; c < 3; ++c)
            set(3 * t + c, 6);
    for (int t = 68; t < 82; ++t)
        for (int c = 0; c < 3; ++c)
            if (!ring.count(a.cornerPos[3 * t + c]))
                set(3 * t + c, 5);
    return ring;
}

void eyeFacts(const Analysis& a, Report& rep)
{
    if (a.rows.size() != 2 * 3 * kEyeTriangles) {
        rep.failures.push_back(kName + ": the stream does not hold two eyes of 332 triangles");
        return;
    }
    // The second eye mirrors the first: x negated, corners 0, 2, 1, texture coordinates equal.
    std::map<int, int> partner;
    int badTex = 0, offMirror = 0;
    for (int t = 0; t < kEyeTriangles; ++t)
        for (int c = 0; c < 3; ++c) {
            const std::size_t r1 = 3 * t + c, r2 = 3 * (kEyeTriangles + t) + (c == 0 ? 0 : 3 - c);
            badTex += a.rows[r1].t[0] != a.rows[r2].t[0] || a.rows[r1].t[1] != a.rows[r2].t[1];
            auto [it, fresh] = partner.emplace(a.cornerPos[r1], a.cornerPos[r2]);
            offMirror += !fresh && it->second != a.cornerPos[r2];
        }
    rep.equal(badTex, 0, kName + " second eye corners with another texture coordinate than the first's");
    rep.equal(offMirror, 0, kName + " second eye corners off the mirrored corner order");
    int exact = 0, oneUnit = 0, farther = 0;
    for (const auto& [p, q] : partner) {
        const Vec3 u = a.mesh.pos[p], v = a.mesh.pos[q];
        const double d[3] = {v.x + u.x, v.y - u.y, v.z - u.z};
        int units = 0;
        bool far = false;
        for (double x : d) {
            units += std::fabs(std::fabs(x) - 0.0001) < 5e-6;
            far |= std::fabs(x) > 5e-6 && std::fabs(std::fabs(x) - 0.0001) >= 5e-6;
        }
        farther += far || units > 1;
        exact += !far && units == 0;
        oneUnit += !far && units == 1;
    }
    rep.equal(static_cast<long long>(partner.size()), 168, kName + " positions of the first eye");
    rep.equal(farther, 0, kName + " second eye positions off the mirror by more than one unit in one coordinate");
    rep.equal(oneUnit, 8, kName + " second eye positions one unit off the mirror");
    rep.equal(exact, 160, kName + " second eye positions exactly on the mirror");

    // Rings: sizes, the flat back cap and rim, the ring table.
    const std::map<int, int> ring = ringsOf(a);
    int sizes[7] = {0, 0, 0, 0, 0, 0, 0};
    for (const auto& [p, r] : ring)
        sizes[r]++;
    const int wantSizes[7] = {14, 28, 28, 28, 28, 28, 14};
    bool badSizes = ring.size() != 168;
    for (int r = 0; r < 7; ++r)
        badSizes |= sizes[r] != wantSizes[r];
    rep.expect(!badSizes, kName + " rings of the first eye other than 14, 28, 28, 28, 28, 28, 14 positions");
    if (badSizes)
        return;
    // a, b and h ranges of rings 0 to 6.
    const double table[7][6] = {
        {-2.512, 2.541, -1.262, 1.400, -0.191, -0.191}, {-4.609, 4.775, -2.439, 2.547, 0, 0},
        {-4.058, 4.280, -2.226, 2.210, 0.378, 0.387},   {-3.300, 3.766, -1.884, 1.883, 0.659, 0.726},
        {-2.242, 3.174, -1.444, 1.539, 0.822, 1.043},   {-1.328, 2.554, -0.987, 1.181, 0.994, 1.236},
        {-0.036, 1.490, -0.292, 0.551, 1.273, 1.348},
    };
    double lo[7][3], hi[7][3];
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 3; ++k) {
            lo[r][k] = 1e300;
            hi[r][k] = -1e300;
        }
    double top = -1e300;
    Vec3 topAt;
    for (const auto& [p, r] : ring) {
        const Vec3 f = eyeFrame(a.mesh.pos[p]);
        const double c[3] = {f.x, f.y, f.z};
        for (int k = 0; k < 3; ++k) {
            lo[r][k] = std::min(lo[r][k], c[k]);
            hi[r][k] = std::max(hi[r][k], c[k]);
        }
        if (f.z > top) {
            top = f.z;
            topAt = f;
        }
    }
    int offTable = 0;
    std::string worst;
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 3; ++k) {
            // The back cap and the rim lie in their planes; the dome holds the table within
            // the departures from the halfway rule (0.0131) that made it.
            const double tol = k == 2 ? (r <= 1 ? 0.0004 : 0.0131 + 0.0005) : 0.03;
            if (std::fabs(lo[r][k] - table[r][2 * k]) > tol || std::fabs(hi[r][k] - table[r][2 * k + 1]) > tol) {
                ++offTable;
                worst += " ring " + std::to_string(r) + " " + "abh"[k] + " " + std::to_string(lo[r][k]) + ".." +
                         std::to_string(hi[r][k]);
            }
        }
    rep.equal(offTable, 0, kName + " ring ranges off the table:" + worst);
    rep.near(top, 1.348, 0.001, kName + " height of the dome");
    rep.expect(std::fabs(topAt.x - 0.043) <= 0.3 && std::fabs(topAt.y + 0.112) <= 0.3,
               kName + " dome's highest point away from a 0.043, b -0.112");

    // Texture coordinates: the projection, lowered on rings 5 and 6 toward the pole.
    int offProjection = 0, offRings = 0, below = 0, above = 0, vAbove = 0;
    const double uTol[7] = {0.0001, 0.0001, 0.001, 0.0025, 0.0025, 0.0002, 0.0008};
    const double uShift[7] = {0, 0, 0, 0, 0, -0.0099, -0.0391};
    for (int t = 0; t < kEyeTriangles; ++t)
        for (int c = 0; c < 3; ++c) {
            const std::size_t row = 3 * t + c;
            const auto found = ring.find(a.cornerPos[row]);
            if (found == ring.end()) {
                ++offRings;
                continue;
            }
            const int r = found->second;
            const Vec3 p = a.p(row);
            offProjection += std::fabs(a.t(row).u - projU(p) - uShift[r]) > uTol[r] + 0.00005 ||
                             std::fabs(a.t(row).v - projV(p)) > 0.0025 + 0.00005;
        }
    std::map<int, Vec2> texAt;
    for (std::size_t row = 0; row < 3 * kEyeTriangles; ++row)
        texAt[a.cornerPos[row]] = a.t(row);
    for (const auto& [p, t] : texAt) {
        below += t.u < 0;
        above += t.u > 1;
        vAbove += t.v > 1;
    }
    rep.equal(offRings, 0, kName + " corners of the first eye at no position of its rings");
    rep.equal(offProjection, 0, kName + " texture coordinates off the projection");
    rep.equal(below, 21, kName + " positions per eye with u below 0");
    rep.equal(above, 4, kName + " positions per eye with u above 1");
    rep.equal(vAbove, 3, kName + " positions per eye with v above 1");

    // Normals: smooth normals of the positions mapped by A, angles measured there too.
    const std::vector<Vec3> rule = angleWeightedNormals(a.mesh, kA);
    double worstRule = 0;
    for (std::size_t row = 0; row < a.rows.size(); ++row) {
        const Vec3 d = a.n(row) - rule[row];
        worstRule = std::max({worstRule, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    }
    rep.expect(worstRule <= 0.00022, kName + " normal component off the rule by " + std::to_string(worstRule));

    // Each eye: 32.60 cubic units, 83.839 square units, its smallest triangle 0.00575 or more.
    for (int eye = 0; eye < 2; ++eye) {
        Mesh m{a.mesh.pos, {}};
        m.tri.assign(a.mesh.tri.begin() + kEyeTriangles * eye, a.mesh.tri.begin() + kEyeTriangles * (eye + 1));
        const std::string which = kName + (eye ? " second eye" : " first eye");
        rep.near(signedVolume(m), 32.60, 0.005, which + " volume");
        rep.near(surfaceArea(m), 83.839, 0.0005, which + " surface area");
        double smallest = 1e300;
        for (const Tri& t : m.tri)
            smallest = std::min(smallest, triangleArea(m, t));
        rep.expect(smallest >= 0.00575, which + " smallest triangle " + std::to_string(smallest) + " below 0.00575");
    }
    Vec3 centroid;
    double innerGap = 1e300;
    for (const auto& [p, q] : partner) {
        centroid = centroid + a.mesh.pos[p] * (1.0 / 168);
        innerGap = std::min(innerGap, a.mesh.pos[q].x - a.mesh.pos[p].x);
    }
    rep.near(centroid.x, -7.4227, 0.00005, kName + " first eye's centroid x");
    rep.near(centroid.y, 50.8388, 0.00005, kName + " first eye's centroid y");
    rep.near(centroid.z, 8.3243, 0.00005, kName + " first eye's centroid z");
    rep.near(innerGap, 5.99, 0.005, kName + " distance between the inner corners");
    rep.near(-2 * centroid.x, 14.85, 0.005, kName + " distance between the centroids");
}

} // namespace

ModelExpect expectFigureEyes()
{
    ModelExpect e;
    e.function = kName;
    e.rows = 1992;
    e.positions = 336;
    e.normals = 336;
    e.texcoords = 168;
    e.vertices = 336;
    e.x = {-11.5959, 11.5959};
    e.y = {48.4571, 53.4123};
    e.z = {5.7865, 9.77};
    e.s = {-0.2408, 1.0481};
    e.t = {0.1046, 1.0149};
    e.boundTol = kWideSlack;
    e.components = 2;
    e.euler = 4;
    e.volume = 2 * 32.60;
    e.volumeTol = 0.01;
    e.telling = {
        {0, {-0.3917, 0.7851, -0.4798}, {-0.0702, 0.7826}, {-10.5924, 52.1993, 6.8413}},
        {1, {-0.32, 0.7481, -0.5814}, {0.0074, 0.8392}, {-10.0904, 52.4998, 7.1}},
        {2, {-0.4782, -0.3124, -0.8208}, {-0.0215, 0.9015}, {-10.2542, 52.8317, 6.653}},
        {3, {-0.4782, -0.3124, -0.8208}, {-0.0215, 0.9015}, {-10.2542, 52.8317, 6.653}},
        {4, {-0.6482, -0.2799, -0.7081}, {-0.1194, 0.8301}, {-10.8836, 52.4507, 6.3241}},
        {5, {-0.3917, 0.7851, -0.4798}, {-0.0702, 0.7826}, {-10.5924, 52.1993, 6.8413}},
        {996, {0.9054, 0.1202, -0.4072}, {-0.0702, 0.7826}, {10.5924, 52.1993, 6.8413}},
        {997, {0.0371, -0.5447, -0.8378}, {-0.0215, 0.9015}, {10.2542, 52.8317, 6.653}},
        {998, {0.8358, 0.1625, -0.5244}, {0.0074, 0.8392}, {10.0904, 52.4998, 7.1}},
    };
    // The halfway rule holds the dome within 0.0131 and its texture within 0.001 on ring 2;
    // the normals follow the positions and their neighbours, which are content.
    e.tellNormalTol = 0.05;
    e.tellTexTol = 0.001;
    e.tellPosTol = 0.0131;
    // Smooth normals of the positions mapped by A, stored as computed.
    e.normalRule = {kA, Mat3{}, 0.02, 0.01};
    e.facts = eyeFacts;
    // Figures of the content that a dome cut exactly by the halfway rule, within the stated
    // planes, ranges and bounds, does not reach: the centroid's height (0.009 low, as the
    // stated dome stands up to 0.0131 above the rule) and the corners' texture counts.
    e.gaps = {"first eye's centroid", "between the centroids", "u below 0", "v above 1"};
    return e;
}

} // namespace mg
