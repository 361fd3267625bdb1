// The morph object: two blocks along x joined by two bars, a stepped cap on each block's
// outer end, in two shapes of one topology, from data/morph.txt. The vertex and triangle
// layout is built here; the shapes' parts and the inner faces' triangles come from the
// file. Normals and texture coordinates follow from shape A and the index order.
#include "array_meshes.h"
#include "content_file.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace mg {

namespace {

enum Shape { kA, kB };
enum Side { kPlus, kMinus }; // the +x and -x block

struct Block {
    double xInner, xOuter, y[2], z[2];
};
struct Bar {
    double xRim[2]; // +x rim, -x rim
    double yc, zc, r;
};
struct Step {
    double x, y[2], z[2];
};

struct Parts {
    Block block[2][2];                // [side][shape]
    std::map<int, double> cornerX[2]; // [shape] vertex -> x
    Bar bar[2][2];                    // [bar 1 or 2][shape]
    double chordAngle = 0;            // vertex 42
    std::vector<double> innerRim[2];  // [side] angles of bar 2's rim as the inner faces use it
    Step cap[2][2][3];                // [side][shape][step]
    std::vector<Tri> face[3];         // -x face, +x face, -x face's last triangles
};

int sideOf(const ContentFile& f, const ContentLine& l, const std::string& w)
{
    if (w == "+x")
        return kPlus;
    if (w == "-x")
        return kMinus;
    f.fail(l, "side \"" + w + "\" is neither +x nor -x");
}

int shapeOf(const ContentFile& f, const ContentLine& l, const std::string& w)
{
    if (w == "A")
        return kA;
    if (w == "B")
        return kB;
    f.fail(l, "shape \"" + w + "\" is neither A nor B");
}

Parts readParts(const std::string& path)
{
    const ContentFile f(path);
    // Values with the file and line named when one is no number.
    auto num = [&](const ContentLine& l, std::size_t i) {
        try {
            return l.number(i);
        } catch (const std::runtime_error&) {
            f.fail(l, "\"" + l.words[i] + "\" is not a number");
        }
    };
    Parts p;
    std::set<std::string> seen;
    auto once = [&](const ContentLine& l, const std::string& key) {
        if (!seen.insert(key).second)
            f.fail(l, "\"" + key + "\" given twice");
    };
    int faceRun = -1, lastSide = -1;
    for (const ContentLine& l : f.lines()) {
        if (l.key == "block") {
            f.need(l, 8);
            once(l, "block " + l.words[0] + l.words[1]);
            Block& b = p.block[sideOf(f, l, l.words[0])][shapeOf(f, l, l.words[1])];
            b = {num(l, 2), num(l, 3), {num(l, 4), num(l, 5)}, {num(l, 6), num(l, 7)}};
        } else if (l.key == "corner") {
            f.need(l, 3);
            const double v = num(l, 0);
            if (v < 0 || v > 15 || v != int(v))
                f.fail(l, "corner vertex must be 0 to 15");
            p.cornerX[shapeOf(f, l, l.words[1])][int(v)] = num(l, 2);
        } else if (l.key == "bar") {
            f.need(l, 7);
            once(l, "bar " + l.words[0] + l.words[1]);
            if (l.words[0] != "1" && l.words[0] != "2")
                f.fail(l, "bar must be 1 or 2");
            Bar& b = p.bar[l.words[0] == "2"][shapeOf(f, l, l.words[1])];
            b = {{num(l, 2), num(l, 3)}, num(l, 4), num(l, 5), num(l, 6)};
        } else if (l.key == "chordvertex") {
            f.need(l, 2);
            once(l, l.key);
            if (num(l, 0) != 42)
                f.fail(l, "the chord vertex is vertex 42");
            p.chordAngle = num(l, 1);
        } else if (l.key == "innerrim") {
            f.need(l, 2);
            once(l, "innerrim " + l.words[0]);
            std::vector<double>& a = p.innerRim[sideOf(f, l, l.words[0])];
            for (std::size_t i = 1; i < l.words.size(); ++i)
                a.push_back(num(l, i));
        } else if (l.key == "cap") {
            f.need(l, 8);
            once(l, "cap " + l.words[0] + l.words[1] + l.words[2]);
            const double step = num(l, 2);
            if (step != 1 && step != 2 && step != 3)
                f.fail(l, "step must be 1, 2 or 3");
            p.cap[sideOf(f, l, l.words[0])][shapeOf(f, l, l.words[1])][int(step) - 1] = {
                num(l, 3), {num(l, 4), num(l, 5)}, {num(l, 6), num(l, 7)}};
        } else if (l.key == "face") {
            f.need(l, 4);
            const int side = sideOf(f, l, l.words[0]);
            if (side != lastSide) {
                ++faceRun;
                lastSide = side;
                if (faceRun > 2 || (faceRun == 1) != (side == kPlus))
                    f.fail(l, "the faces run -x, +x, -x");
            }
            Tri t{};
            for (int c = 0; c < 3; ++c) {
                const double v = num(l, 1 + c);
                if (v < 0 || v > 145 || v != int(v))
                    f.fail(l, "vertex numbers run from 0 to 145");
                t[c] = int(v);
            }
            p.face[faceRun].push_back(t);
        } else {
            f.fail(l, "unknown entry \"" + l.key + "\"");
        }
    }
    const char* needed[] = {"block +xA", "block +xB", "block -xA", "block -xB", "bar 1A", "bar 1B", "bar 2A",
                            "bar 2B", "chordvertex", "innerrim +x", "innerrim -x"};
    for (const char* k : needed)
        if (!seen.count(k))
            throw std::runtime_error(path + ": no \"" + k + "\" entry");
    for (const char* s : {"+x", "-x"})
        for (const char* sh : {"A", "B"})
            for (const char* st : {"1", "2", "3"})
                if (!seen.count(std::string("cap ") + s + sh + st))
                    throw std::runtime_error(path + ": no \"cap " + s + " " + sh + " " + st + "\" entry");
    if (faceRun != 2)
        throw std::runtime_error(path + ": the inner faces need three runs of triangles (-x, +x, -x)");
    return p;
}

Vec3 rimPoint(const Bar& b, int side, double deg)
{
    const double a = deg * M_PI / 180.0;
    return {b.xRim[side], b.yc - b.r * std::sin(a), b.zc + b.r * std::cos(a)};
}

// Where the ray from the axis at angle deg meets the edge between the rim vertices at a0 and a1.
Vec3 chordPoint(const Bar& b, int side, double a0, double a1, double deg)
{
    const Vec3 p0 = rimPoint(b, side, a0), p1 = rimPoint(b, side, a1);
    const double a = deg * M_PI / 180.0;
    const double dy = -std::sin(a), dz = std::cos(a);
    const double ey = p1.y - p0.y, ez = p1.z - p0.z, oy = p0.y - b.yc, oz = p0.z - b.zc;
    const double s = -(oy * dz - oz * dy) / (ey * dz - ez * dy);
    return {p0.x, p0.y + s * ey, p0.z + s * ez};
}

// What each vertex is: its rim (bar, side, angle) where it lies on one.
struct RimVertex {
    int bar = -1, side = 0;
    double angle = 0;
};

std::vector<Vec3> positions(const Parts& p, Shape s, std::vector<RimVertex>* rims)
{
    std::vector<Vec3> v(146);
    std::vector<RimVertex> rim(146);
    const Block& plus = p.block[kPlus][s];
    const Block& minus = p.block[kMinus][s];
    const double levelX[4] = {plus.xOuter, plus.xInner, minus.xInner, minus.xOuter};
    for (int L = 0; L < 4; ++L)
        for (int Y = 0; Y < 2; ++Y)
            for (int Z = 0; Z < 2; ++Z) {
                const Block& b = L < 2 ? plus : minus;
                v[4 * L + 2 * Y + Z] = {levelX[L], b.y[Y], b.z[Z]};
            }
    for (const auto& [vertex, x] : p.cornerX[s])
        v[vertex].x = x;
    auto put = [&](int vertex, int bar, int side, double deg) {
        v[vertex] = rimPoint(p.bar[bar][s], side, deg);
        rim[vertex] = {bar, side, deg};
    };
    // Bar 1: the first facet's corners, then (+x, -x) pairs by angle, vertex 42 between.
    put(16, 0, kPlus, 0);
    put(17, 0, kPlus, 20);
    put(18, 0, kMinus, 20);
    put(19, 0, kMinus, 0);
    for (int k = 0; k <= 10; ++k) {
        put(20 + 2 * k, 0, kPlus, 40 + 20 * k);
        put(21 + 2 * k, 0, kMinus, 40 + 20 * k);
    }
    v[42] = chordPoint(p.bar[0][s], kPlus, 220, 240, p.chordAngle);
    rim[42] = {0, kPlus, p.chordAngle};
    for (int k = 0; k <= 4; ++k) {
        put(43 + 2 * k, 0, kPlus, 260 + 20 * k);
        put(44 + 2 * k, 0, kMinus, 260 + 20 * k);
    }
    // Bar 2 as the inner faces use it, then as the bar uses it.
    int at = 53;
    for (int side : {kPlus, kMinus})
        for (double a : p.innerRim[side])
            put(at++, 1, side, a);
    if (at != 86)
        throw std::runtime_error("morph.txt: the inner faces' rims of bar 2 need 33 vertices, not " + std::to_string(at - 53));
    for (int j = 0; j < 9; ++j) {
        put(86 + 2 * j, 1, kPlus, 20 + 40 * j);
        put(87 + 2 * j, 1, kPlus, 40 * j);
    }
    for (int j = 0; j < 18; ++j)
        put(104 + j, 1, kMinus, 20 * j);
    // Caps: three steps of four corners, (low y, low z), (low y, high z), (high y, low z), (high y, high z).
    for (int side : {kMinus, kPlus})
        for (int step = 0; step < 3; ++step)
            for (int c = 0; c < 4; ++c) {
                const Step& st = p.cap[side][s][step];
                v[(side == kMinus ? 122 : 134) + 4 * step + c] = {st.x, st.y[c / 2], st.z[c % 2]};
            }
    if (rims)
        *rims = rim;
    return v;
}

std::vector<double> stored(const std::vector<Vec3>& v)
{
    std::vector<double> out;
    for (const Vec3& p : v)
        for (double c : {p.x, p.y, p.z})
            out.push_back(storedValue(c));
    return out;
}

Vec3 at(const std::vector<double>& t, int v) { return {t[3 * v], t[3 * v + 1], t[3 * v + 2]}; }

Vec3 triNormal(const std::vector<double>& pos, const Tri& t)
{
    return cross(at(pos, t[1]) - at(pos, t[0]), at(pos, t[2]) - at(pos, t[0]));
}

// The quad (a, b, c, d) or (a, d, c, b), whichever runs counter-clockwise seen from the
// outward direction, split as (a, b, c), (c, d, a).
void quad(std::vector<Tri>& tris, const std::vector<double>& pos, int a, int b, int c, int d, Vec3 outward)
{
    if (dot(triNormal(pos, {a, b, c}), outward) < 0)
        std::swap(b, d);
    tris.push_back({a, b, c});
    tris.push_back({c, d, a});
}

} // namespace

ArrayMesh buildMorph(const std::string& dataDir)
{
    const Parts p = readParts(dataDir + "/morph.txt");
    std::vector<RimVertex> rim;
    const std::vector<double> A = stored(positions(p, kA, &rim));
    const std::vector<double> B = stored(positions(p, kB, nullptr));

    std::vector<Tri> tris;
    std::vector<char> barFacet; // per triangle
    auto mark = [&](bool facet) { barFacet.resize(tris.size(), facet); };
    const Vec3 px{1, 0, 0}, mx{-1, 0, 0};
    // Step 3 of each cap, and each block's faces at low y, high z, high y, low z.
    tris.push_back({145, 143, 142});
    tris.push_back({142, 144, 145});
    auto blockFaces = [&](int outer, int inner) {
        // corner = level base + 2 Y + Z
        quad(tris, A, inner + 1, inner + 0, outer + 0, outer + 1, {0, -1, 0});
        quad(tris, A, inner + 3, inner + 1, outer + 1, outer + 3, {0, 0, 1});
        quad(tris, A, inner + 2, inner + 3, outer + 3, outer + 2, {0, 1, 0});
        quad(tris, A, inner + 0, inner + 2, outer + 2, outer + 0, {0, 0, -1});
    };
    blockFaces(0, 4);
    quad(tris, A, 133, 131, 130, 132, mx);
    blockFaces(12, 8);
    for (const Tri& t : p.face[0])
        tris.push_back(t);
    mark(false);
    // Bars: every second facet of bar 1, of bar 2, then the others.
    auto rimVertex = [&](int bar, int side, double deg) {
        for (int v = 16; v < 122; ++v)
            if (rim[v].bar == bar && rim[v].side == side && rim[v].angle == deg && (bar == 0 || v >= 86))
                return v;
        throw std::runtime_error("morph: no rim vertex of bar " + std::to_string(bar + 1) + " at " + std::to_string(deg));
    };
    auto facet = [&](int bar, int f) {
        const double a0 = 20.0 * f, a1 = 20.0 * (f + 1);
        const double mid = (a0 + a1) / 2 * M_PI / 180.0;
        const Vec3 out{0, -std::sin(mid), std::cos(mid)};
        const int P = rimVertex(bar, kPlus, a0), Q = rimVertex(bar, kPlus, std::fmod(a1, 360.0));
        const int S = rimVertex(bar, kMinus, a0), R = rimVertex(bar, kMinus, std::fmod(a1, 360.0));
        if (bar == 0 && f == 11) {
            // Vertex 42 on the +x edge: a pentagon of three triangles, all sharing ring[4].
            std::vector<int> ring = {S, P, 42, Q, R};
            if (dot(triNormal(A, {S, P, R}), out) < 0)
                ring = {P, S, R, Q, 42};
            tris.push_back({ring[4], ring[0], ring[1]});
            tris.push_back({ring[1], ring[2], ring[4]});
            tris.push_back({ring[2], ring[3], ring[4]});
        } else {
            quad(tris, A, P, Q, R, S, out);
        }
    };
    for (int parity : {0, 1})
        for (int bar : {0, 1})
            for (int f = parity; f < 18; f += 2)
                facet(bar, f);
    mark(true);
    for (const Tri& t : p.face[1])
        tris.push_back(t);
    for (const Tri& t : p.face[2])
        tris.push_back(t);
    // Cap rings, outer face to step 1, step 1 to 2, step 2 to 3, the walls in the order
    // low z, low y, high z, high y.
    const int around[4] = {2, 0, 1, 3};
    for (int side : {kMinus, kPlus}) {
        const int outer = side == kMinus ? 12 : 0, first = side == kMinus ? 122 : 134;
        for (int ring = 0; ring < 3; ++ring) {
            const int from = ring == 0 ? outer : first + 4 * (ring - 1), to = first + 4 * ring;
            for (int k = 0; k < 4; ++k) {
                const int o0 = from + around[k], o1 = from + around[(k + 1) % 4];
                const int s0 = to + around[k], s1 = to + around[(k + 1) % 4];
                quad(tris, A, o0, o1, s1, s0, side == kMinus ? mx : px);
            }
        }
    }
    mark(false);

    ArrayMesh m;
    m.positions = A;
    m.shapeB = B;
    for (const Tri& t : tris)
        for (int c : t)
            m.indices.push_back(static_cast<unsigned>(c));
    // Normals and texture coordinates from the first triangle that uses each vertex.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (std::size_t i = 0; i < A.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], A[i]);
        hi[i % 3] = std::max(hi[i % 3], A[i]);
    }
    m.normals.assign(146 * 3, 0);
    m.texcoords.assign(146 * 2, 0);
    std::vector<char> done(146, 0);
    for (std::size_t t = 0; t < tris.size(); ++t)
        for (int v : tris[t]) {
            if (done[v])
                continue;
            done[v] = 1;
            Vec3 n;
            if (barFacet[t]) {
                const double a = (v == 42 ? 230.0 : rim[v].angle) * M_PI / 180.0;
                n = {0, -std::sin(a), std::cos(a)};
            } else {
                n = normalized(triNormal(A, tris[t]));
            }
            m.normals[3 * v] = storedValue(n.z);
            m.normals[3 * v + 1] = storedValue(-n.x);
            m.normals[3 * v + 2] = storedValue(-n.y);
            const Vec3 f = triNormal(A, tris[t]);
            const double e[3] = {f.x / (hi[0] - lo[0]), f.y / (hi[1] - lo[1]), f.z / (hi[2] - lo[2])};
            int axis = 0;
            for (int k = 1; k < 3; ++k)
                if (std::fabs(e[k]) > std::fabs(e[axis]))
                    axis = k;
            const bool positive = e[axis] > 0;
            const Vec3 q = at(A, v);
            const double X = (q.x - lo[0]) / (hi[0] - lo[0]), Y = (q.y - lo[1]) / (hi[1] - lo[1]),
                         Z = (q.z - lo[2]) / (hi[2] - lo[2]);
            double u = 0, w = 0;
            if (axis == 0) {
                u = positive ? Z : 1 - Z;
                w = 1 - Y;
            } else if (axis == 1) {
                u = positive ? 1 - Z : Z;
                w = 1 - X;
            } else {
                u = positive ? 1 - X : X;
                w = 1 - Y;
            }
            m.texcoords[2 * v] = storedValue(0.0005 + 0.999 * u);
            m.texcoords[2 * v + 1] = storedValue(0.0005 + 0.999 * w);
        }
    return m;
}

} // namespace mg
