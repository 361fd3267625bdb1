// The figure's eyes in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

// Prefix of every failure line of this model.
const std::string kName = "DrawMeshFigureEyes";
// Triangles per eye. Two eyes of 332 triangles, with three rows per triangle, give the 1992 rows.
constexpr int kEyeTriangles = 332;
// Sectors around each ring of the eye's structure; cage points are numbered ring × 14 + sector.
constexpr int kSectors = 14;
// Within the last digit of a value stated with three decimals, with the float's slack.
constexpr double kThree = 0.0005 + 1e-6;
// Half a unit in the fourth decimal, plus the same slack as kThree.
constexpr double kFour = 0.00005 + 1e-6;

// The first eye's frame (e1 made square to n).
const Vec3 kO{-7.3705, 50.8981, 7.6644};
// Normal of the eye frame; eyeFrame normalizes it before use.
const Vec3 kN{-0.4005, -0.1223, 0.9081};
const Vec3 kE1{0.9163, -0.0599, 0.3960};
// The nine values fill m.m[row][column] in row-major order. The result is the map applied to
// positions before the smooth normals are taken.
const Mat3 kA = [] {
    Mat3 m;
    const double r[9] = {0.781890, -0.012083, 0.525868, -0.435762, -0.151262, 0.984611, -0.013104, -0.985757, -0.130364};
    for (int i = 0; i < 9; ++i)
        m.m[i / 3][i % 3] = r[i];
    return m;
}();

// Returns the coordinates (a, b, h) of p measured from kO along e1, e2 and n. Because e2 = n × e1,
// the frame is right-handed. The frame is rebuilt on each call.
Vec3 eyeFrame(Vec3 p)
{
    const Vec3 n = normalized(kN), e1 = normalized(kE1 - n * dot(n, kE1)), e2 = cross(n, e1), d = p - kO;
    return {dot(d, e1), dot(d, e2), dot(d, n)};
}

// Affine maps from a position to its expected u and v; the texture checks below measure against
// them.
double projU(Vec3 p) { return 0.142591 * p.x + 0.006204 * p.y + 0.017622 * p.z + 0.995623; }
double projV(Vec3 p) { return 0.004098 * p.x + 0.184431 * p.y - 0.004376 * p.z - 8.771129; }

// The corner-cutting structure of the first eye, read from its emission order: the face
// polygon and the vertex polygon (its cage point) of each position, and its ring.
struct Structure {
    std::map<int, int> face;  // position -> face polygon: 0 back cap, 1-14 behind the middle
                              // ring, 15-28 in front of it, 29-42 the front triangles
    std::map<int, int> point; // position -> cage point: 0-13 back, 14-27 middle, 28-41 front, 42 pole
    // Filled only once the whole structure holds.
    std::map<int, int> ring;  // position -> ring 0 to 6
    std::string broken;       // what does not hold, empty when the structure holds
};

// Reads the structure from fixed triangle indices of the first eye. For each sector s, triangles
// 2s and 2s+1 form face quad 1+s, 40+2s and 41+2s form face quad 15+s, and 68+s is front triangle
// 29+s. Triangles 28 to 39 are the back cap. From 82 on come the edge quads and vertex polygons
// ring by ring, and 320 to 331 are the front cap. Each check keeps only the first failure in
// broken.
Structure structureOf(const Analysis& a)
{
    Structure st;
    auto corner = [&](int t, int c) { return a.cornerPos[3 * t + c]; };
    // emplace keeps a position's first face. A position met again with another face breaks the
    // structure, so each position belongs to exactly one face polygon.
    auto setFace = [&](int t, int f) {
        for (int c = 0; c < 3; ++c) {
            const auto [it, fresh] = st.face.emplace(corner(t, c), f);
            if (!fresh && it->second != f && st.broken.empty())
                st.broken = "triangle " + std::to_string(t) + " shares a position with another face polygon";
        }
    };
    for (int s = 0; s < kSectors; ++s) {
        setFace(2 * s, 1 + s);
        setFace(2 * s + 1, 1 + s);
        setFace(40 + 2 * s, 15 + s);
        setFace(41 + 2 * s, 15 + s);
        setFace(68 + s, 29 + s);
    }
    for (int t = 28; t < 40; ++t)
        setFace(t, 0);
    std::map<int, int> faceSize;
    for (const auto& [p, f] : st.face)
        faceSize[f]++;
    // Wanted corner counts: 14 for the back cap, 4 for each quad and 3 for each front triangle.
    // They sum to 14 + 28 × 4 + 14 × 3 = 168.
    for (const auto& [f, n] : faceSize)
        if (n != (f == 0 ? 14 : f < 29 ? 4 : 3) && st.broken.empty())
            st.broken = "face polygon " + std::to_string(f) + " has " + std::to_string(n) + " corners";
    if (st.face.size() != 168 && st.broken.empty())
        st.broken = "the face polygons hold " + std::to_string(st.face.size()) + " positions";
    // Vertex polygons: the last triangle (back ring) or two (middle and front rings) of each
    // point's sub-group; the front cap for the pole.
    auto setPoint = [&](int t, int q) {
        for (int c = 0; c < 3; ++c) {
            const auto [it, fresh] = st.point.emplace(corner(t, c), q);
            if (!fresh && it->second != q && st.broken.empty())
                st.broken = "triangle " + std::to_string(t) + " shares a position with another vertex polygon";
        }
    };
    // The vertex-polygon triangles start right after the 82 face triangles.
    int t = 82;
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < kSectors; ++s) {
            // Edge quads per sector: 3 at sector 0, 1 at the last and 2 in between, 28 per ring.
            // Then come 1 tail triangle per sector on the back ring and 2 on the middle and front
            // rings. The back ring takes 56 + 14 = 70 triangles and the middle and front 56 + 28 =
            // 84 each, so 82 + 70 + 84 + 84 = 320, where the front cap begins.
            const int quads = s == 0 ? 3 : s == kSectors - 1 ? 1 : 2, tail = r == 0 ? 1 : 2;
            const int first = t + 2 * quads;
            // The edge quads: two triangles each, (a, b, c) and (c, d, a), across two faces.
            for (int q = 0; q < quads; ++q) {
                const int u = t + 2 * q;
                std::set<int> faces;
                for (int k = 0; k < 6; ++k) {
                    const int p = corner(u + k / 3, k % 3);
                    faces.insert(st.face.count(p) ? st.face[p] : -1);
                }
                // The two triangles of a quad share the diagonal reversed: the second's corner 0
                // is the first's corner 2, and its corner 2 is the first's corner 0. Their six
                // corners must span exactly two face polygons, with a corner outside any face
                // counting as -1.
                if ((corner(u + 1, 0) != corner(u, 2) || corner(u + 1, 2) != corner(u, 0) || faces.size() != 2) &&
                    st.broken.empty())
                    st.broken = "triangles " + std::to_string(u) + " and " + std::to_string(u + 1) + " are no edge quad";
            }
            // The tail triangles' corners make up the vertex polygon of cage point r × 14 + s.
            for (int k = 0; k < tail; ++k)
                setPoint(first + k, r * kSectors + s);
            t = first + tail;
        }
    // The front cap's corners all belong to the pole, cage point 42.
    for (int u = 320; u < 332; ++u)
        setPoint(u, 3 * kSectors);
    if (st.point.size() != 168 && st.broken.empty())
        st.broken = "the vertex polygons hold " + std::to_string(st.point.size()) + " positions";
    // The size and ring steps below look positions up in both maps, so they run only on a
    // structure that holds so far.
    if (!st.broken.empty())
        return st;
    std::map<int, int> pointSize;
    for (const auto& [p, q] : st.point)
        pointSize[q]++;
    // Wanted sizes: 3 on the back ring, 4 on the middle and front rings and 14 at the pole, giving
    // 42 + 112 + 14 = 168. Unlike the checks above, this one overwrites broken, so the last bad
    // polygon is the one named.
    for (const auto& [q, n] : pointSize)
        if (n != (q < kSectors ? 3 : q < 3 * kSectors ? 4 : 14))
            st.broken = "vertex polygon " + std::to_string(q) + " has " + std::to_string(n) + " corners";
    for (const auto& [p, f] : st.face) {
        const int q = st.point[p], r = q / kSectors; // 0 back, 1 middle, 2 front, 3 pole
        // Each face polygon spans two rings, told apart by the cage ring of the position's point.
        // A position of face 3 whose point is 16 (16 / 14 = 1, the middle ring) lands on ring 2. A
        // back-cap position always lands on ring 0, and a front-triangle position whose point is
        // the pole lands on ring 6.
        st.ring[p] = f == 0 ? 0 : f < 15 ? (r == 0 ? 1 : 2) : f < 29 ? (r == 1 ? 3 : 4) : (r == 2 ? 5 : 6);
    }
    return st;
}

// Least squares of the halfway rule: the cage (43 values per coordinate) whose cut lies
// nearest to the values given per position.
std::vector<std::array<double, 3>> cageOf(const Structure& st, const std::map<int, std::array<double, 3>>& value)
{
    // The 42 ring points plus the pole.
    constexpr int n = 43;
    std::map<int, std::vector<int>> facePoints;
    for (const auto& [p, f] : st.face)
        facePoints[f].push_back(st.point.at(p));
    // The normal equations: a 43 × 43 matrix plus three right-hand columns, one per coordinate, so
    // all three are solved at once.
    std::vector<std::vector<double>> g(n, std::vector<double>(n + 3, 0));
    for (const auto& [p, f] : st.face) {
        // Each position is modelled as half its own cage point plus half the mean of its face
        // polygon's points. Its own point is among those, so a front-triangle corner weights its
        // own point 0.5 + 0.5 / 3 ≈ 0.667 and each of the two others 1/6.
        std::vector<double> w(n, 0);
        w[st.point.at(p)] += 0.5;
        for (int q : facePoints[f])
            w[q] += 0.5 / facePoints[f].size();
        const auto& v = value.at(p);
        for (int i = 0; i < n; ++i) {
            // A point with zero weight adds nothing to the equations, so it is skipped.
            if (w[i] == 0)
                continue;
            for (int j = 0; j < n; ++j)
                g[i][j] += w[i] * w[j];
            for (int k = 0; k < 3; ++k)
                g[i][n + k] += w[i] * v[k];
        }
    }
    // Gauss-Jordan elimination with partial pivoting. Each step clears column c in every other
    // row, so only the diagonal is left at the end, and each unknown is its right-hand side over
    // its diagonal entry.
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(g[r][c]) > std::fabs(g[pivot][c]))
                pivot = r;
        std::swap(g[c], g[pivot]);
        for (int r = 0; r < n; ++r)
            if (r != c && g[r][c] != 0) {
                const double f = g[r][c] / g[c][c];
                for (int k = c; k < n + 3; ++k)
                    g[r][k] -= f * g[c][k];
            }
    }
    std::vector<std::array<double, 3>> cage(n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            cage[i][k] = g[i][n + k] / g[i][i];
    return cage;
}

// Both ends of the span must lie within tol of the wanted ones; the message shows the found and
// the wanted values.
void spanIs(Report& rep, const Span& s, double lo, double hi, double tol, const std::string& what)
{
    rep.expect(std::fabs(s.lo - lo) <= tol && std::fabs(s.hi - hi) <= tol,
               kName + " " + what + " " + std::to_string(s.lo) + " .. " + std::to_string(s.hi) + " instead of " +
                   std::to_string(lo) + " .. " + std::to_string(hi));
}

// Where a point of the mesh sits in the stream order: structure, placement, rings, texture
// and normals of each eye.
void eyeFacts(const Analysis& a, Report& rep)
{
    // Every step below reads rows by fixed triangle index, so any other row count stops the facts
    // here.
    if (a.rows.size() != 2 * 3 * kEyeTriangles) {
        rep.failures.push_back(kName + ": the stream does not hold two eyes of 332 triangles");
        return;
    }
    // The second eye mirrors the first: x negated, corners 0, 2, 1, texture coordinates equal.
    std::map<int, int> partner;
    int badTex = 0, offMirror = 0;
    for (int t = 0; t < kEyeTriangles; ++t)
        for (int c = 0; c < 3; ++c) {
            // Triangle t of the second eye sits 332 triangles on, with corner 0 kept and corners 1
            // and 2 swapped. For t = 0 and c = 1, row 1 pairs with row 998: the telling rows
            // (-10.0904, 52.4998, 7.1) and (10.0904, 52.4998, 7.1).
            const std::size_t r1 = 3 * t + c, r2 = 3 * (kEyeTriangles + t) + (c == 0 ? 0 : 3 - c);
            badTex += a.rows[r1].t[0] != a.rows[r2].t[0] || a.rows[r1].t[1] != a.rows[r2].t[1];
            // The first pairing of a position is kept, and a later corner that pairs it otherwise
            // counts as off the mirror.
            auto [it, fresh] = partner.emplace(a.cornerPos[r1], a.cornerPos[r2]);
            offMirror += !fresh && it->second != a.cornerPos[r2];
        }
    rep.equal(badTex, 0, kName + " second eye corners with another texture coordinate than the first's");
    rep.equal(offMirror, 0, kName + " second eye corners off the mirrored corner order");
    int exact = 0, oneUnit = 0, farther = 0;
    bool statedPair = false;
    for (const auto& [p, q] : partner) {
        const Vec3 u = a.mesh.pos[p], v = a.mesh.pos[q];
        // The partner's miss from the exact mirror, per coordinate.
        const double d[3] = {v.x + u.x, v.y - u.y, v.z - u.z};
        int units = 0;
        bool far = false;
        for (double x : d) {
            // A coordinate counts as one unit off when it misses by 0.0001 within 5e-6, and as far
            // when it misses by any other amount above 5e-6.
            units += std::fabs(std::fabs(x) - 0.0001) < 5e-6;
            far |= std::fabs(x) > 5e-6 && std::fabs(std::fabs(x) - 0.0001) >= 5e-6;
        }
        // Each pair is exactly on the mirror, one unit off in one coordinate, or farther. The
        // wanted 160 and 8 add up to the 168 positions.
        farther += far || units > 1;
        exact += !far && units == 0;
        oneUnit += !far && units == 1;
        // One of the one-unit pairs, differing by 0.0001 in z.
        statedPair |= length(u - Vec3{-11.3506, 50.2018, 5.8153}) < kWideSlack &&
                      length(v - Vec3{11.3506, 50.2018, 5.8154}) < kWideSlack;
    }
    rep.equal(static_cast<long long>(partner.size()), 168, kName + " positions of the first eye");
    rep.equal(farther, 0, kName + " second eye positions off the mirror by more than one unit in one coordinate");
    rep.equal(oneUnit, 8, kName + " second eye positions one unit off the mirror");
    rep.equal(exact, 160, kName + " second eye positions exactly on the mirror");
    rep.expect(statedPair, kName + " no pair (-11.3506, 50.2018, 5.8153) and (11.3506, 50.2018, 5.8154)");

    // Each eye one closed surface of 168 positions, 498 edges and 332 triangles.
    for (int eye = 0; eye < 2; ++eye) {
        // The sub-mesh keeps every position but only one eye's triangles, so used counts the
        // positions that eye touches. A closed surface of 332 triangles has 332 × 3 / 2 = 498
        // edges, and 168 - 498 + 332 = 2.
        Mesh m{a.mesh.pos, {}};
        m.tri.assign(a.mesh.tri.begin() + kEyeTriangles * eye, a.mesh.tri.begin() + kEyeTriangles * (eye + 1));
        std::set<int> used;
        for (const Tri& t : m.tri)
            used.insert(t.begin(), t.end());
        const std::size_t es = edges(m).size();
        rep.expect(used.size() == 168 && es == 498 && boundaryLoops(m).empty(),
                   kName + (eye ? " second" : " first") + " eye not closed with 168 positions and 498 edges");
    }

    // The corner-cutting structure, as the emission order shows it.
    const Structure st = structureOf(a);
    rep.expect(st.broken.empty(), kName + " corner-cutting structure: " + st.broken);
    // Everything below reads the ring map, which exists only for a structure that holds.
    if (!st.broken.empty())
        return;
    const std::map<int, int>& ring = st.ring;
    int sizes[7] = {0, 0, 0, 0, 0, 0, 0};
    for (const auto& [p, r] : ring)
        sizes[r]++;
    // 14 + 5 × 28 + 14 = 168.
    const int wantSizes[7] = {14, 28, 28, 28, 28, 28, 14};
    bool badSizes = false;
    for (int r = 0; r < 7; ++r)
        badSizes |= sizes[r] != wantSizes[r];
    rep.expect(!badSizes, kName + " rings of the first eye other than 14, 28, 28, 28, 28, 28, 14 positions");
    // Triangles by band: 42, 56, 56, 56, 56, 42; the caps 12 each.
    {
        std::map<std::pair<int, int>, int> bands;
        for (int t = 0; t < kEyeTriangles; ++t) {
            // A triangle's band is the lowest and highest ring among its corners; cap triangles
            // lie within one ring.
            int lo = 7, hi = -1;
            for (int c = 0; c < 3; ++c) {
                lo = std::min(lo, ring.at(a.cornerPos[3 * t + c]));
                hi = std::max(hi, ring.at(a.cornerPos[3 * t + c]));
            }
            bands[{lo, hi}]++;
        }
        // 12 + 42 + 4 × 56 + 42 + 12 = 332.
        const std::map<std::pair<int, int>, int> want = {{{0, 0}, 12}, {{0, 1}, 42}, {{1, 2}, 56}, {{2, 3}, 56},
                                                         {{3, 4}, 56},  {{4, 5}, 56}, {{5, 6}, 42}, {{6, 6}, 12}};
        rep.expect(bands == want, kName + " triangles by band other than 12, 42, 56, 56, 56, 56, 42, 12");
    }
    // The face quads: a and b on the ring in front (2 or 4), c and d behind; going once
    // around counter-clockwise seen from the front from just above the outer corner.
    {
        int offRing = 0;
        double last = 0, turned = 0;
        for (int s = 0; s < kSectors; ++s)
            for (int band = 0; band < 2; ++band) {
                // Band 0 quads start at triangle 2s and band 1 quads at 40 + 2s. Corners a and b
                // are rows 3t and 3t + 1, c is row 3t + 2, and d is the second triangle's corner
                // 1, row 3t + 4.
                const int t = (band ? 40 : 0) + 2 * s, front = band ? 4 : 2;
                offRing += ring.at(a.cornerPos[3 * t]) != front || ring.at(a.cornerPos[3 * t + 1]) != front ||
                           ring.at(a.cornerPos[3 * t + 2]) != front - 1 || ring.at(a.cornerPos[3 * t + 4]) != front - 1;
                // The turn is measured on the band-0 quads only.
                if (band)
                    continue;
                // The mean of the six corner rows in the eye frame, with shared corners counted
                // twice.
                Vec3 c;
                for (int k = 0; k < 6; ++k)
                    c = c + eyeFrame(a.p(3 * t + k)) * (1.0 / 6);
                double angle = std::atan2(c.y, c.x);
                if (s == 0) {
                    // Between 90 and 180 degrees means a is negative and b is positive.
                    rep.expect(angle > M_PI / 2 && angle < M_PI, kName + " first face quad not above the outer corner");
                } else {
                    // Angles are unwrapped so that each step turns forward. Thirteen steps of
                    // about 2π / 14 sum to about 1.86π, inside the accepted 1.5π to 2π.
                    while (angle < last)
                        angle += 2 * M_PI;
                    turned += angle - last;
                }
                last = angle;
            }
        rep.equal(offRing, 0, kName + " face quads whose corners lie on other rings than stated");
        rep.expect(turned > 1.5 * M_PI && turned < 2 * M_PI, kName + " face quads not once around counter-clockwise");
    }
    // The front triangles by their ring-6 corner from the outer end to the inner; the back cap
    // from its inner end to its outer end.
    {
        int back = 0;
        double lastA = -1e300;
        for (int t = 68; t < 82; ++t)
            for (int c = 0; c < 3; ++c)
                if (ring.at(a.cornerPos[3 * t + c]) == 6) {
                    // The ring-6 corners, taken in triangle order, must never step back in a.
                    back += eyeFrame(a.p(3 * t + c)).x < lastA;
                    lastA = eyeFrame(a.p(3 * t + c)).x;
                }
        rep.equal(back, 0, kName + " front triangles not from the outer end to the inner end");
        // The range of a over the back cap's ring 0.
        Span capA;
        for (const auto& [p, r] : ring)
            if (r == 0)
                capA.add(eyeFrame(a.mesh.pos[p]).x);
        bool lastHasOuter = false;
        for (int c = 0; c < 3; ++c)
            lastHasOuter |= eyeFrame(a.p(3 * 39 + c)).x == capA.lo;
        // Triangle 28's first corner must sit at the cap's largest a, and triangle 39 must reach
        // its smallest.
        rep.expect(eyeFrame(a.p(3 * 28)).x == capA.hi && lastHasOuter,
                   kName + " back cap not a strip from its inner end to its outer end");
    }

    // The eye frame: the rim's centre, plane and long axis.
    {
        Vec3 c;
        std::vector<Vec3> rim;
        for (const auto& [p, r] : ring)
            if (r == 1)
                rim.push_back(a.mesh.pos[p]);
        // The plain mean of the rim's positions, ring 1.
        for (const Vec3& p : rim)
            c = c + p * (1.0 / rim.size());
        // Within kFour in each coordinate, so within kFour √3 in length.
        rep.expect(length(c - kO) <= kFour * std::sqrt(3.0), kName + " rim's centre away from the eye frame's origin");
        double ab = 0, aa = 0, bb = 0, worstH = 0;
        for (const Vec3& p : rim) {
            const Vec3 f = eyeFrame(p);
            ab += f.x * f.y;
            aa += f.x * f.x;
            bb += f.y * f.y;
            worstH = std::max(worstH, std::fabs(f.z));
        }
        // The long axis within the fourth decimal of e1: the principal axis turned by at most 0.0001.
        rep.expect(std::fabs(0.5 * std::atan2(2 * ab, aa - bb)) <= 0.0001 && aa > bb, kName + " rim's long axis away from e1");
        rep.expect(worstH <= kFour * 2, kName + " rim off its plane h = 0 by " + std::to_string(worstH));
    }

    // Rings in the eye frame: the table of ranges.
    const double table[7][6] = {
        {-2.512, 2.541, -1.262, 1.400, -0.191, -0.191}, {-4.609, 4.775, -2.439, 2.547, 0, 0},
        {-4.058, 4.280, -2.226, 2.210, 0.378, 0.387},   {-3.300, 3.766, -1.884, 1.883, 0.659, 0.726},
        {-2.242, 3.174, -1.444, 1.539, 0.822, 1.043},   {-1.328, 2.554, -0.987, 1.181, 0.994, 1.236},
        {-0.036, 1.490, -0.292, 0.551, 1.273, 1.348},
    };
    // Spans of a, b and h per ring. The highest h over all positions is tracked together with
    // where it lies.
    Span span[7][3];
    double top = -1e300;
    Vec3 topAt, topPos;
    for (const auto& [p, r] : ring) {
        const Vec3 f = eyeFrame(a.mesh.pos[p]);
        span[r][0].add(f.x);
        span[r][1].add(f.y);
        span[r][2].add(f.z);
        if (f.z > top) {
            top = f.z;
            topAt = f;
            topPos = a.mesh.pos[p];
        }
    }
    int offTable = 0;
    std::string worst;
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 3; ++k)
            if (std::fabs(span[r][k].lo - table[r][2 * k]) > kThree || std::fabs(span[r][k].hi - table[r][2 * k + 1]) > kThree) {
                ++offTable;
                // "abh"[k] names the coordinate in the message.
                worst += " ring " + std::to_string(r) + " " + "abh"[k] + " " + std::to_string(span[r][k].lo) + ".." +
                         std::to_string(span[r][k].hi);
            }
    rep.equal(offTable, 0, kName + " ring ranges off the table:" + worst);
    // From the table, 4.775 - (-4.609) = 9.384.
    rep.near(span[1][0].hi - span[1][0].lo, 9.38, 0.005, kName + " length along e1");
    rep.near(span[1][1].hi - span[1][1].lo, 4.99, 0.005, kName + " height along e2");
    // The dome top at 1.348, above the back cap's h of -0.191, gives 1.539.
    rep.near(top - span[0][2].lo, 1.539, kThree, kName + " thickness along n");
    rep.expect(std::fabs(topAt.x - 0.043) <= kThree && std::fabs(topAt.y + 0.112) <= kThree &&
                   std::fabs(top - 1.348) <= kThree && length(topPos - Vec3{-7.8715, 50.6195, 8.8903}) <= kWideSlack,
               kName + " dome's highest point away from (-7.8715, 50.6195, 8.8903), a 0.043, b -0.112, h 1.348");

    // The cage the positions are cut from (least squares of the halfway rule): its rings'
    // planes and ranges, the pole, and how far the positions stand off the rule.
    std::map<int, std::array<double, 3>> frameOf;
    for (const auto& [p, r] : ring) {
        const Vec3 f = eyeFrame(a.mesh.pos[p]);
        frameOf[p] = {f.x, f.y, f.z};
    }
    // The cage comes out in eye-frame coordinates, so the spans below read as a, b and h.
    const auto cage = cageOf(st, frameOf);
    {
        Span cs[3][3];
        // Ring points only; q / 14 gives the ring.
        for (int q = 0; q < 3 * kSectors; ++q)
            for (int k = 0; k < 3; ++k)
                cs[q / kSectors][k].add(cage[q][k]);
        spanIs(rep, cs[0][0], -5.006, 5.098, kThree, "cage's back ring a");
        spanIs(rep, cs[0][1], -2.550, 2.774, kThree, "cage's back ring b");
        // lo = hi means the cage's back ring lies in one plane of h, as its middle ring does too.
        spanIs(rep, cs[0][2], -0.191, -0.191, kThree, "cage's back ring h");
        spanIs(rep, cs[1][0], -3.904, 4.108, kThree, "cage's middle ring a");
        spanIs(rep, cs[1][1], -2.122, 2.100, kThree, "cage's middle ring b");
        spanIs(rep, cs[1][2], 0.574, 0.574, kThree, "cage's middle ring h");
        spanIs(rep, cs[2][0], -1.786, 2.924, kThree, "cage's front ring a");
        spanIs(rep, cs[2][1], -1.238, 1.413, kThree, "cage's front ring b");
        spanIs(rep, cs[2][2], 0.901, 1.206, kThree, "cage's front ring h");
        const auto& pole = cage[3 * kSectors];
        rep.expect(std::fabs(pole[0] - 0.799) <= kThree && std::fabs(pole[1] - 0.152) <= kThree &&
                       std::fabs(pole[2] - 1.432) <= kThree,
                   kName + " cage's pole away from (0.799, 0.152, 1.432)");
        std::map<int, std::vector<int>> facePoints;
        for (const auto& [p, f] : st.face)
            facePoints[f].push_back(st.point.at(p));
        double flat = 0, dome = 0;
        for (const auto& [p, f] : st.face) {
            // The value the halfway rule cuts from the fitted cage, with the same weights as in
            // cageOf.
            std::array<double, 3> rule{};
            for (int k = 0; k < 3; ++k) {
                rule[k] = 0.5 * cage[st.point.at(p)][k];
                for (int q : facePoints[f])
                    rule[k] += 0.5 / facePoints[f].size() * cage[q][k];
            }
            const double off = std::hypot(frameOf[p][0] - rule[0], frameOf[p][1] - rule[1], frameOf[p][2] - rule[2]);
            (ring.at(p) <= 1 ? flat : dome) = std::max(ring.at(p) <= 1 ? flat : dome, off);
        }
        rep.expect(flat <= 0.0004, kName + " back cap and rim off the halfway rule by " + std::to_string(flat));
        rep.expect(dome <= 0.0131, kName + " dome off the halfway rule by " + std::to_string(dome));
        // Texture coordinates per cage point: the projection, the pole's u 0.0587 less.
        std::map<int, std::array<double, 3>> texOf;
        for (int t = 0; t < kEyeTriangles; ++t)
            for (int c = 0; c < 3; ++c)
                texOf[a.cornerPos[3 * t + c]] = {a.t(3 * t + c).u, a.t(3 * t + c).v, 0};
        const auto cageTex = cageOf(st, texOf);
        // The same frame as in eyeFrame, used to map cage points back to model space for the
        // projection.
        const Vec3 n = normalized(kN), e1 = normalized(kE1 - n * dot(n, kE1)), e2 = cross(n, e1);
        double offTex = 0;
        for (int q = 0; q <= 3 * kSectors; ++q) {
            const Vec3 p = kO + e1 * cage[q][0] + e2 * cage[q][1] + n * cage[q][2];
            // The pole's u is wanted 0.0587 below the projection.
            offTex = std::max({offTex, std::fabs(cageTex[q][0] - projU(p) - (q == 3 * kSectors ? -0.0587 : 0)),
                               std::fabs(cageTex[q][1] - projV(p))});
        }
        rep.expect(offTex <= 0.0001, kName + " cage's texture coordinates off the projection by " + std::to_string(offTex));
    }

    // Texture coordinates: the projection of the positions, lowered on rings 5 and 6.
    int offProjection = 0;
    // Per-ring u tolerance. The shift lowers the expected u on rings 5 and 6, while v is held
    // within 0.0025 on every ring.
    const double uTol[7] = {0.0001, 0.0001, 0.001, 0.0025, 0.0025, 0.0002, 0.0008};
    const double uShift[7] = {0, 0, 0, 0, 0, -0.0099, -0.0391};
    // Keeps one texture coordinate per position, from its last corner.
    std::map<int, Vec2> texAt;
    for (int t = 0; t < kEyeTriangles; ++t)
        for (int c = 0; c < 3; ++c) {
            const std::size_t row = 3 * t + c;
            const int r = ring.at(a.cornerPos[row]);
            const Vec3 p = a.p(row);
            offProjection += std::fabs(a.t(row).u - projU(p) - uShift[r]) > uTol[r] + 1e-6 ||
                             std::fabs(a.t(row).v - projV(p)) > 0.0025 + 1e-6;
            texAt[a.cornerPos[row]] = a.t(row);
        }
    rep.equal(offProjection, 0, kName + " texture coordinates off the projection");
    {
        Span u[7], v[7];
        int below = 0, above = 0, vAbove = 0, belowOff = 0, aboveOff = 0;
        // Covers the first eye's positions only. The second eye repeats their texture coordinates,
        // so the counts hold per eye.
        for (const auto& [p, t] : texAt) {
            const int r = ring.at(p);
            u[r].add(t.u);
            v[r].add(t.v);
            below += t.u < 0;
            above += t.u > 1;
            vAbove += t.v > 1;
            belowOff += t.u < 0 && (r < 1 || r > 3);
            aboveOff += (t.u > 1 || t.v > 1) && r != 1;
        }
        rep.equal(below, 21, kName + " positions per eye with u below 0");
        rep.equal(above, 4, kName + " positions per eye with u above 1");
        rep.equal(vAbove, 3, kName + " positions per eye with v above 1");
        rep.equal(belowOff, 0, kName + " positions with u below 0 off rings 1 to 3");
        rep.equal(aboveOff, 0, kName + " positions with u or v above 1 off the rim");
        spanIs(rep, u[1], -0.2408, 1.0481, kFour, "rim's u");
        spanIs(rep, v[1], 0.1046, 1.0149, kFour, "rim's v");
        spanIs(rep, u[0], 0.0584, 0.7526, kFour, "back cap's u");
        spanIs(rep, v[0], 0.3240, 0.8097, kFour, "back cap's v");
        spanIs(rep, u[6], 0.2957, 0.5091, kFour, "front cap's u");
        spanIs(rep, v[6], 0.4558, 0.6092, kFour, "front cap's v");
    }
    // The picture's centre on the front cap.
    {
        bool found = false;
        // Searches the front-cap triangles for the one that holds the picture's centre (0.5, 0.5)
        // in texture space.
        for (int t = 320; t < kEyeTriangles && !found; ++t) {
            const Vec2 t0 = a.t(3 * t), t1 = a.t(3 * t + 1), t2 = a.t(3 * t + 2);
            const double det = (t1.u - t0.u) * (t2.v - t0.v) - (t2.u - t0.u) * (t1.v - t0.v);
            // Cramer's rule gives the weights of corners 1 and 2 for (0.5, 0.5). Inside the
            // triangle both are non-negative and sum to at most 1.
            const double l1 = ((0.5 - t0.u) * (t2.v - t0.v) - (t2.u - t0.u) * (0.5 - t0.v)) / det;
            const double l2 = ((t1.u - t0.u) * (0.5 - t0.v) - (0.5 - t0.u) * (t1.v - t0.v)) / det;
            if (l1 < 0 || l2 < 0 || l1 + l2 > 1)
                continue;
            found = true;
            // The same weights applied to the positions give the centre's point in model space.
            const Vec3 p = a.p(3 * t) + (a.p(3 * t + 1) - a.p(3 * t)) * l1 + (a.p(3 * t + 2) - a.p(3 * t)) * l2;
            rep.expect(std::fabs(p.x + 6.57) <= 0.005 && std::fabs(p.y - 50.64) <= 0.005 && std::fabs(p.z - 9.40) <= 0.005,
                       kName + " picture's centre on the front cap at (" + std::to_string(p.x) + ", " +
                           std::to_string(p.y) + ", " + std::to_string(p.z) + ")");
        }
        rep.expect(found, kName + " picture's centre not on the front cap");
    }

    // Normals: smooth normals of the positions mapped by A, angles measured there too; 70 per
    // cent of the components exactly the rule's rounding.
    const std::vector<Vec3> rule = angleWeightedNormals(a.mesh, kA);
    double worstRule = 0;
    int same = 0, all = 0;
    std::set<int> seen;
    for (std::size_t row = 0; row < a.rows.size(); ++row) {
        const Vec3 d = a.n(row) - rule[row];
        worstRule = std::max({worstRule, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        // The rounding share counts each position once, at its first row, while the worst miss is
        // taken over every row.
        if (!seen.insert(a.cornerPos[row]).second)
            continue;
        const Vec3 n = a.n(row), r = rule[row];
        // A component counts when it equals the rule's value rounded to four decimals, within
        // 1e-6.
        same += (std::fabs(n.x - round4(r.x)) < 1e-6) + (std::fabs(n.y - round4(r.y)) < 1e-6) + (std::fabs(n.z - round4(r.z)) < 1e-6);
        all += 3;
    }
    rep.expect(worstRule <= 0.00022, kName + " normal component off the rule by " + std::to_string(worstRule));
    rep.expect(std::fabs(double(same) / all - 0.70) < 0.005,
               kName + " normal components exactly the rule's rounding: " + std::to_string(same) + " of " + std::to_string(all));
    {
        // Not the drawn surface's: on average 91 degrees (first eye) and 77 (second) from the
        // smooth normal of the stored positions; the second eye's about 50 degrees from the
        // first's mirrored.
        const std::vector<Vec3> drawn = angleWeightedNormals(a.mesh);
        double off[2] = {0, 0}, mirrored = 0;
        std::map<int, Vec3> firstNormal;
        for (std::size_t row = 0; row < a.rows.size(); ++row)
            off[row >= 996] += angleDeg(a.n(row), drawn[row]) / 996;
        for (int t = 0; t < kEyeTriangles; ++t)
            for (int c = 0; c < 3; ++c) {
                // The same corner pairing as in the mirror check above.
                const std::size_t r1 = 3 * t + c, r2 = 3 * (kEyeTriangles + t) + (c == 0 ? 0 : 3 - c);
                const Vec3 n1 = a.n(r1);
                // The first eye's normal mirrored in x = 0.
                mirrored += angleDeg(a.n(r2), {-n1.x, n1.y, n1.z}) / 996;
            }
        rep.expect(std::fabs(off[0] - 91) <= 0.5 && std::fabs(off[1] - 77) <= 0.5,
                   kName + " normals on average " + std::to_string(off[0]) + " and " + std::to_string(off[1]) +
                       " degrees from the drawn surface's");
        rep.expect(std::fabs(mirrored - 50) <= 1, kName + " second eye's normals on average " + std::to_string(mirrored) +
                                                      " degrees from the first's mirrored");
    }
    {
        // Back cap within 6.3 degrees of -y, front cap within 15 of +y, the rim's y -0.43 to -0.23.
        double backOff = 0, frontOff = 0;
        Span rimY;
        // The first eye's rows only.
        for (std::size_t row = 0; row < 3 * kEyeTriangles; ++row) {
            const int r = ring.at(a.cornerPos[row]);
            if (r == 0)
                backOff = std::max(backOff, angleDeg(a.n(row), {0, -1, 0}));
            if (r == 6)
                frontOff = std::max(frontOff, angleDeg(a.n(row), {0, 1, 0}));
            if (r == 1)
                rimY.add(a.n(row).y);
        }
        rep.expect(backOff <= 6.3 + 0.05, kName + " back cap's normals up to " + std::to_string(backOff) + " degrees from -y");
        rep.expect(frontOff <= 15 + 0.5, kName + " front cap's normals up to " + std::to_string(frontOff) + " degrees from +y");
        spanIs(rep, rimY, -0.43, -0.23, 0.005, "rim's normals' y");
    }

    // Each eye: 32.60 cubic units, 83.839 square units, its smallest triangle 0.00575.
    for (int eye = 0; eye < 2; ++eye) {
        // As above, a sub-mesh of one eye's triangles over all positions.
        Mesh m{a.mesh.pos, {}};
        m.tri.assign(a.mesh.tri.begin() + kEyeTriangles * eye, a.mesh.tri.begin() + kEyeTriangles * (eye + 1));
        const std::string which = kName + (eye ? " second eye" : " first eye");
        rep.near(signedVolume(m), 32.60, 0.005, which + " volume");
        rep.near(surfaceArea(m), 83.839, 0.0005, which + " surface area");
        double smallest = 1e300;
        for (const Tri& t : m.tri)
            smallest = std::min(smallest, triangleArea(m, t));
        rep.near(smallest, 0.00575, 0.000005, which + " smallest triangle");
    }
    Vec3 centroid;
    double innerGap = 1e300;
    // The mean of the first eye's 168 positions, the partner map's keys. innerGap is the smallest
    // x distance between a position and its mirror, found at the inner corners.
    for (const auto& [p, q] : partner) {
        centroid = centroid + a.mesh.pos[p] * (1.0 / 168);
        innerGap = std::min(innerGap, a.mesh.pos[q].x - a.mesh.pos[p].x);
    }
    rep.near(centroid.x, -7.4227, 0.00005, kName + " first eye's centroid x");
    rep.near(centroid.y, 50.8388, 0.00005, kName + " first eye's centroid y");
    rep.near(centroid.z, 8.3243, 0.00005, kName + " first eye's centroid z");
    rep.near(innerGap, 5.99, 0.005, kName + " distance between the inner corners");
    // The second eye's centroid mirrors the first's, so their distance is -2x: 2 × 7.4227 =
    // 14.8454.
    rep.near(-2 * centroid.x, 14.85, 0.005, kName + " distance between the centroids");
}

} // namespace

// Table row for the model, reached through MO_MODEL as expectFigureEyes.
ModelExpect expectFigureEyes()
{
    ModelExpect e;
    e.function = kName;
    // 2 × 332 × 3.
    e.rows = 1992;
    // 168 per eye.
    e.positions = 336;
    e.normals = 336;
    // Both eyes share texture coordinates, so only 168 are distinct.
    e.texcoords = 168;
    e.vertices = 336;
    e.x = {-11.5959, 11.5959};
    e.y = {48.4571, 53.4123};
    e.z = {5.7865, 9.77};
    // These bounds equal the rim's u and v spans checked in eyeFacts.
    e.s = {-0.2408, 1.0481};
    e.t = {0.1046, 1.0149};
    e.boundTol = kWideSlack;
    // Two closed surfaces, each with Euler characteristic 2.
    e.components = 2;
    e.euler = 4;
    // Each eye's 32.60; the tolerance is twice the per-eye 0.005.
    e.volume = 2 * 32.60;
    e.volumeTol = 0.01;
    // Rows 0 and 5 match, as do rows 2 and 3. Row 996, the second eye's partner of row 0, has the
    // mirrored position and the same texture coordinate but a different normal.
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
    // As stated, to their four decimals.
    e.tellNormalTol = kFloatSlack;
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = kWideSlack;
    // Smooth normals of the positions mapped by A, stored as computed (the facts hold each
    // component within 0.00022).
    e.normalRule = {kA, Mat3{}, 0.02, 0.01};
    e.facts = eyeFacts;
    return e;
}

} // namespace mg
