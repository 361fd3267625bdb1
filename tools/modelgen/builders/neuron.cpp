// The neuron: a compact body with five pointed processes and two thin twigs, from
// data/neuron.txt. The body is a once-divided icosahedron on an ellipsoid; each process
// and twig is pulled out of one point by splitting its spokes into rings. The body is
// then fitted to the stated volume, surface area and centre of volume.
#include "content_file.h"
#include "builders.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace mg {

namespace {

constexpr double kVolume = 190.815;
constexpr double kArea = 287.644;
const Vec3 kCentroid{0.0121, -2.4289, -0.0379};

Vec3 vec(const ContentLine& l, std::size_t at) { return {l.number(at), l.number(at + 1), l.number(at + 2)}; }

// A once-divided icosahedron, counter-clockwise seen from outside, on the unit sphere.
Mesh icosphere()
{
    const double f = (1 + std::sqrt(5.0)) / 2;
    Mesh m;
    m.pos = {{-1, f, 0}, {1, f, 0}, {-1, -f, 0}, {1, -f, 0}, {0, -1, f}, {0, 1, f},
             {0, -1, -f}, {0, 1, -f}, {f, 0, -1}, {f, 0, 1}, {-f, 0, -1}, {-f, 0, 1}};
    m.tri = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
             {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
             {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    std::map<std::pair<int, int>, int> mid;
    auto midpoint = [&](int a, int b) {
        auto [it, fresh] = mid.emplace(std::make_pair(std::min(a, b), std::max(a, b)), int(m.pos.size()));
        if (fresh)
            m.pos.push_back(normalized(m.pos[a] + m.pos[b]));
        return it->second;
    };
    std::vector<Tri> tris;
    for (const Tri& t : m.tri) {
        const int a = midpoint(t[0], t[1]), b = midpoint(t[1], t[2]), c = midpoint(t[2], t[0]);
        tris.insert(tris.end(), {{t[0], a, c}, {a, t[1], b}, {c, b, t[2]}, {a, b, c}});
    }
    m.tri = tris;
    for (Vec3& p : m.pos)
        p = normalized(p);
    return m;
}

// How a point moves when the body is fitted.
enum class Kind { Body, Ring, Fixed };
struct Point {
    Kind kind = Kind::Body;
    Vec3 dir;     // body: unit direction from the body centre
    Vec3 centre;  // ring: ring centre
    Vec3 offset;  // ring: unit offset from the centre
    double radius = 0;
};

struct Builder {
    Mesh mesh;
    std::vector<Point> pts;
    Vec3 bodyCentre, radii;
    // Fit parameters: body scale, ring radius scale, body shift.
    double bodyScale = 1, ringScale = 1;
    Vec3 shift;

    Vec3 place(const Point& p) const
    {
        switch (p.kind) {
        case Kind::Body:
            return bodyCentre + shift + Vec3{radii.x * p.dir.x, radii.y * p.dir.y, radii.z * p.dir.z} * bodyScale;
        case Kind::Ring:
            return p.centre + p.offset * (p.radius * ringScale);
        case Kind::Fixed:
            break;
        }
        return p.centre;
    }
    void placeAll()
    {
        for (std::size_t i = 0; i < pts.size(); ++i)
            mesh.pos[i] = place(pts[i]);
    }
    // The neighbours of v in order around it, counter-clockwise seen from outside.
    std::vector<int> neighbours(int v) const
    {
        std::map<int, int> next;
        for (const Tri& t : mesh.tri)
            for (int c = 0; c < 3; ++c)
                if (t[c] == v)
                    next[t[(c + 1) % 3]] = t[(c + 2) % 3];
        std::vector<int> order;
        if (next.empty())
            return order;
        int at = next.begin()->first;
        do {
            order.push_back(at);
            at = next.at(at);
        } while (at != order.front() && order.size() <= next.size());
        return order;
    }
    // Pulls point v out to tip through rings (centre, radius); returns the rings' points.
    std::vector<std::vector<int>> pull(int v, const std::vector<std::pair<Vec3, double>>& rings, Vec3 tip)
    {
        std::vector<std::vector<int>> made;
        std::vector<int> spokes = neighbours(v);
        Vec3 prev = mesh.pos[v];
        const Vec3 base = mesh.pos[v];
        for (std::size_t k = 0; k < rings.size(); ++k) {
            const Vec3 next = k + 1 < rings.size() ? rings[k + 1].first : tip;
            const Vec3 axis = normalized(next - prev);
            // Ring points evenly around the axis, the first toward +y (+x for an upright
            // axis), so that rings about axes in the plane z = 0 are mirror images of
            // themselves in it; the spoke nearest that direction takes it.
            const Vec3 ref = std::fabs(axis.y) > 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
            const Vec3 e1 = normalized(ref - axis * dot(ref, axis));
            const Vec3 e2 = cross(axis, e1);
            std::size_t first = 0;
            for (std::size_t i = 0; i < spokes.size(); ++i) {
                const Vec3 a = mesh.pos[spokes[i]] - base, f = mesh.pos[spokes[first]] - base;
                if (std::atan2(dot(a, e2), dot(a, e1)) * std::atan2(dot(a, e2), dot(a, e1)) <
                    std::atan2(dot(f, e2), dot(f, e1)) * std::atan2(dot(f, e2), dot(f, e1)))
                    first = i;
            }
            std::rotate(spokes.begin(), spokes.begin() + first, spokes.end());
            std::vector<int> ring;
            for (std::size_t i = 0; i < spokes.size(); ++i) {
                const double a = 2 * M_PI * double(i) / double(spokes.size());
                const Vec3 off = e1 * std::cos(a) + e2 * std::sin(a);
                const int n = splitEdge(mesh, v, spokes[i], rings[k].first + off * rings[k].second);
                Point p;
                p.kind = Kind::Ring;
                p.centre = rings[k].first;
                p.offset = off;
                p.radius = rings[k].second;
                pts.push_back(p);
                ring.push_back(n);
            }
            made.push_back(ring);
            spokes = ring;
            prev = rings[k].first;
        }
        mesh.pos[v] = tip;
        pts[v].kind = Kind::Fixed;
        pts[v].centre = tip;
        return made;
    }
};

double cornerError(double v, double a, Vec3 c)
{
    const Vec3 d = c - kCentroid;
    return std::max({std::fabs(v - kVolume) / 0.0004, std::fabs(a - kArea) / 0.0004,
                     std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) / 0.00004});
}

// Solves the 5x5 system J x = r by elimination with partial pivoting.
bool solve5(double J[5][5], double r[5], double x[5])
{
    for (int c = 0; c < 5; ++c) {
        int p = c;
        for (int i = c + 1; i < 5; ++i)
            if (std::fabs(J[i][c]) > std::fabs(J[p][c]))
                p = i;
        if (std::fabs(J[p][c]) < 1e-14)
            return false;
        std::swap(J[p], J[c]);
        std::swap(r[p], r[c]);
        for (int i = c + 1; i < 5; ++i) {
            const double f = J[i][c] / J[c][c];
            for (int j = c; j < 5; ++j)
                J[i][j] -= f * J[c][j];
            r[i] -= f * r[c];
        }
    }
    for (int c = 4; c >= 0; --c) {
        double s = r[c];
        for (int j = c + 1; j < 5; ++j)
            s -= J[c][j] * x[j];
        x[c] = s / J[c][c];
    }
    return true;
}

// A fixed point with its stored normal and texture coordinate(s).
struct Pin {
    int point;
    Vec3 normal;
    Vec2 tex;
    bool hasTex;
};

// The body: the icosphere on the ellipsoid of the file's "body" line.
Builder startBody(const ContentFile& file)
{
    Builder b;
    const ContentLine& body = file.one("body");
    file.need(body, 6);
    b.bodyCentre = vec(body, 0);
    b.radii = vec(body, 3);
    b.mesh = icosphere();
    for (const Vec3& d : b.mesh.pos) {
        Point p;
        p.dir = d;
        b.pts.push_back(p);
    }
    b.placeAll();
    return b;
}

// Each process pulled out of the body point nearest its axis, each twig out of the ring
// point of its parent nearest its side, through the rings the file gives it.
void pullProcesses(Builder& b, const ContentFile& file)
{
    const std::string& path = file.path();
    auto ringsOf = [&](const std::string& name) {
        std::vector<std::pair<Vec3, double>> rings;
        for (const ContentLine* l : file.all("ring"))
            if (!l->words.empty() && l->words[0] == name) {
                file.need(*l, 5);
                rings.push_back({vec(*l, 1), l->number(4)});
            }
        if (rings.empty())
            throw std::runtime_error(path + ": no rings for \"" + name + "\"");
        return rings;
    };
    std::map<std::string, std::vector<std::vector<int>>> made;
    for (const ContentLine* l : file.all("process")) {
        file.need(*l, 7);
        const Vec3 axis = normalized(vec(*l, 1));
        int v = 0;
        for (int i = 0; i < 42; ++i)
            if (dot(b.pts[i].dir, axis) > dot(b.pts[v].dir, axis))
                v = i;
        made[l->words[0]] = b.pull(v, ringsOf(l->words[0]), vec(*l, 4));
    }
    for (const ContentLine* l : file.all("twig")) {
        file.need(*l, 9);
        const auto parent = made.find(l->words[1]);
        const std::size_t ring = static_cast<std::size_t>(l->number(2));
        if (parent == made.end() || ring >= parent->second.size())
            file.fail(*l, "unknown parent process or ring");
        const Vec3 side = vec(*l, 3);
        int v = parent->second[ring][0];
        for (int i : parent->second[ring])
            if (dot(b.pts[i].offset, side) > dot(b.pts[v].offset, side))
                v = i;
        made[l->words[0]] = b.pull(v, ringsOf(l->words[0]), vec(*l, 6));
    }
}

// More body points: split the longest edges between two body points.
void addBodyPoints(Builder& b, const ContentFile& file)
{
    const std::string& path = file.path();
    const int wanted = static_cast<int>(file.one("positions").number(0));
    while (static_cast<int>(b.mesh.pos.size()) < wanted) {
        double best = -1;
        std::pair<int, int> edge{-1, -1};
        for (const Edge& e : edges(b.mesh)) {
            if (b.pts[e.a].kind != Kind::Body || b.pts[e.b].kind != Kind::Body)
                continue;
            const double len = length(b.mesh.pos[e.a] - b.mesh.pos[e.b]);
            if (len > best + 1e-12) {
                best = len;
                edge = {e.a, e.b};
            }
        }
        if (edge.first < 0)
            throw std::runtime_error(path + ": no body edge left to split");
        Point p;
        p.dir = normalized(b.pts[edge.first].dir + b.pts[edge.second].dir);
        b.pts.push_back(p);
        splitEdge(b.mesh, edge.first, edge.second, b.place(p));
    }
}

// Fans: the body point nearest each given point takes the given number of triangles,
// by turning edges across from it (the flattest first, never leaving fewer than four
// triangles at a point).
void turnFans(Builder& b, const ContentFile& file)
{
    for (const ContentLine* l : file.all("fan")) {
        file.need(*l, 4);
        const Vec3 at = vec(*l, 0);
        const int want = static_cast<int>(l->number(3));
        int v = -1;
        for (int i = 0; i < static_cast<int>(b.mesh.pos.size()); ++i)
            if (b.pts[i].kind == Kind::Body && (v < 0 || length(b.mesh.pos[i] - at) < length(b.mesh.pos[v] - at)))
                v = i;
        auto fanOf = [&](int q) {
            int n = 0;
            for (const Tri& t : b.mesh.tri)
                n += t[0] == q || t[1] == q || t[2] == q;
            return n;
        };
        while (v >= 0 && fanOf(v) < want) {
            const std::vector<int> around = b.neighbours(v);
            const std::set<int> near(around.begin(), around.end());
            double best = -2;
            std::size_t bestInner = 0, bestOuter = 0;
            int bestW = -1;
            std::pair<int, int> bestTurn{-1, -1};
            for (std::size_t i = 0; i < around.size(); ++i) {
                const int p = around[i], q = around[(i + 1) % around.size()];
                if (fanOf(p) <= 4 || fanOf(q) <= 4)
                    continue;
                // The triangles (v, p, q) and (q, p, w) share the edge p-q.
                std::size_t inner = b.mesh.tri.size(), outer = b.mesh.tri.size();
                int w = -1;
                for (std::size_t t = 0; t < b.mesh.tri.size(); ++t)
                    for (int c = 0; c < 3; ++c) {
                        const Tri& r = b.mesh.tri[t];
                        if (r[c] == v && r[(c + 1) % 3] == p && r[(c + 2) % 3] == q)
                            inner = t;
                        if (r[c] == q && r[(c + 1) % 3] == p) {
                            outer = t;
                            w = r[(c + 2) % 3];
                        }
                    }
                if (inner == b.mesh.tri.size() || w < 0 || w == v || near.count(w))
                    continue;
                const Vec3 &P = b.mesh.pos[v], &A = b.mesh.pos[p], &B = b.mesh.pos[q], &W = b.mesh.pos[w];
                const Vec3 n1 = normalized(cross(A - P, B - P)), n2 = normalized(cross(A - B, W - B));
                const Vec3 m1 = cross(A - P, W - P), m2 = cross(W - P, B - P);
                // The turned triangles must face the same way as the ones they replace.
                if (dot(m1, n1 + n2) <= 0 || dot(m2, n1 + n2) <= 0)
                    continue;
                if (dot(n1, n2) > best) {
                    best = dot(n1, n2);
                    bestInner = inner;
                    bestOuter = outer;
                    bestW = w;
                    bestTurn = {p, q};
                }
            }
            if (bestW < 0)
                file.fail(*l, "no edge can be turned toward the point");
            b.mesh.tri[bestInner] = {v, bestTurn.first, bestW};
            b.mesh.tri[bestOuter] = {v, bestW, bestTurn.second};
        }
    }
}

// Pins: fixed points with their stored normal and texture coordinate(s); `pinned` names them.
std::vector<Pin> readPins(Builder& b, const ContentFile& file, std::map<std::string, int>& pinned)
{
    const std::string& path = file.path();
    std::vector<Pin> pins;
    for (const ContentLine* l : file.all("pin")) {
        file.need(*l, 7);
        const Vec3 at = vec(*l, 1);
        int v = -1;
        for (int i = 0; i < static_cast<int>(b.mesh.pos.size()); ++i)
            if (b.pts[i].kind != Kind::Fixed || length(b.mesh.pos[i] - at) < 1e-9)
                if (v < 0 || length(b.mesh.pos[i] - at) < length(b.mesh.pos[v] - at))
                    v = i;
        b.pts[v].kind = Kind::Fixed;
        b.pts[v].centre = at;
        b.mesh.pos[v] = at;
        // Without a texture coordinate the projection gives it.
        const bool hasTex = l->words.size() >= 9;
        pins.push_back({v, vec(*l, 4), hasTex ? Vec2{l->number(7), l->number(8)} : Vec2{-1, -1}, hasTex});
        pinned[l->words[0]] = v;
    }
    for (const char* need : {"first", "last"})
        if (!pinned.count(need))
            throw std::runtime_error(path + ": no \"" + std::string(need) + "\" pin");
    return pins;
}

// Fits the body to the volume, area and centre of volume (Newton steps).
void fitBody(Builder& b, const std::string& path)
{
    auto measure = [&](double out[5]) {
        b.placeAll();
        const Vec3 c = volumeCentroid(b.mesh);
        out[0] = signedVolume(b.mesh) - kVolume;
        out[1] = surfaceArea(b.mesh) - kArea;
        out[2] = c.x - kCentroid.x;
        out[3] = c.y - kCentroid.y;
        out[4] = c.z - kCentroid.z;
    };
    double* params[5] = {&b.bodyScale, &b.ringScale, &b.shift.x, &b.shift.y, &b.shift.z};
    for (int iter = 0; iter < 30; ++iter) {
        double f0[5], J[5][5], x[5];
        measure(f0);
        for (int j = 0; j < 5; ++j) {
            const double h = 1e-6, keep = *params[j];
            *params[j] = keep + h;
            double f1[5];
            measure(f1);
            *params[j] = keep;
            for (int i = 0; i < 5; ++i)
                J[i][j] = (f1[i] - f0[i]) / h;
        }
        if (!solve5(J, f0, x))
            throw std::runtime_error(path + ": the body cannot be fitted");
        for (int j = 0; j < 5; ++j)
            *params[j] -= x[j];
    }
}

// Each pin's neighbours turn about it until the surface's outward normal there is the
// one its stored normal stands for: the outward smooth normal (a, b, c) is stored as
// (c, -b, a). The turned neighbours stay where they are from then on.
void alignPins(Builder& b, const std::vector<Pin>& pins, const std::set<int>& pinSet)
{
    for (int round = 0; round < 8; ++round)
        for (const Pin& pin : pins) {
            const std::vector<Vec3> normals = angleWeightedNormals(b.mesh);
            Vec3 have;
            for (std::size_t k = 0; k < normals.size(); ++k)
                if (b.mesh.tri[k / 3][k % 3] == pin.point) {
                    have = normals[k];
                    break;
                }
            const Vec3 want = normalized(Vec3{pin.normal.z, -pin.normal.y, pin.normal.x});
            const Vec3 axis = cross(have, want);
            if (length(axis) < 1e-12)
                continue;
            const Mat3 turn = rotAxisDeg(axis, angleDeg(have, want));
            const Vec3 at = b.mesh.pos[pin.point];
            for (int q : b.neighbours(pin.point)) {
                if (pinSet.count(q))
                    continue;
                b.mesh.pos[q] = at + turn(b.mesh.pos[q] - at);
                b.pts[q].kind = Kind::Fixed;
                b.pts[q].centre = b.mesh.pos[q];
            }
        }
}

// Four decimals; rounding moves the totals a little: free points are nudged by 0.0001.
void roundPositions(Builder& b, const std::string& path)
{
    for (Vec3& p : b.mesh.pos)
        p = {std::round(p.x * 1e4) / 1e4, std::round(p.y * 1e4) / 1e4, std::round(p.z * 1e4) / 1e4};
    auto error = [&]() {
        return cornerError(signedVolume(b.mesh), surfaceArea(b.mesh), volumeCentroid(b.mesh));
    };
    double err = error();
    for (int round = 0; round < 400 && err > 1; ++round) {
        double best = err;
        int bi = -1, ba = 0;
        double bd = 0;
        for (int i = 0; i < static_cast<int>(b.mesh.pos.size()); ++i) {
            if (b.pts[i].kind == Kind::Fixed)
                continue;
            for (int axis = 0; axis < 3; ++axis)
                for (double d : {-1e-4, 1e-4}) {
                    double* c = axis == 0 ? &b.mesh.pos[i].x : axis == 1 ? &b.mesh.pos[i].y : &b.mesh.pos[i].z;
                    const double keep = *c;
                    *c = std::round((keep + d) * 1e4) / 1e4;
                    const double e = error();
                    *c = keep;
                    if (e < best - 1e-12) {
                        best = e;
                        bi = i;
                        ba = axis;
                        bd = d;
                    }
                }
        }
        if (bi < 0)
            break;
        double* c = ba == 0 ? &b.mesh.pos[bi].x : ba == 1 ? &b.mesh.pos[bi].y : &b.mesh.pos[bi].z;
        *c = std::round((*c + bd) * 1e4) / 1e4;
        err = best;
    }
    if (err > 1)
        throw std::runtime_error(path + ": volume, area and centre cannot all be met");
}

// Stream order: point v opens the stream (front) or closes it.
void bringTo(std::vector<Tri>& tris, int v, bool front)
{
    for (std::size_t t = 0; t < tris.size(); ++t) {
        if (!front && t == 0)
            continue;
        for (int c = 0; c < 3; ++c)
            if (tris[t][c] == v) {
                Tri r = tris[t];
                std::rotate(r.begin(), r.begin() + (front ? c : (c + 1) % 3), r.end());
                tris.erase(tris.begin() + t);
                if (front)
                    tris.insert(tris.begin(), r);
                else
                    tris.push_back(r);
                return;
            }
    }
}

// Texture coordinates per point: a spherical projection about the texture centre tc, the
// pins' own where given, the smallest t at the top.
std::vector<Vec2> pointTex(const Mesh& mesh, Vec3 tc, const ContentFile& file, const std::vector<Pin>& pins,
                           const std::set<int>& pinSet)
{
    std::vector<Vec2> tex(mesh.pos.size());
    for (std::size_t i = 0; i < tex.size(); ++i) {
        const Vec3 d = mesh.pos[i] - tc;
        double s = std::atan2(-d.z, -d.x) / (2 * M_PI);
        if (s < 0)
            s += 1;
        const double t = 0.5 - std::asin(d.y / length(d)) / M_PI;
        tex[i] = {std::round(s * 1e4) / 1e4, std::round(t * 1e4) / 1e4};
    }
    const double mint = file.one("mint").number(0);
    for (const Pin& p : pins)
        if (p.hasTex)
            tex[p.point] = p.tex;
    // The smallest t: the free point nearest the top takes it, every other stays above it.
    int top = -1;
    for (std::size_t i = 0; i < tex.size(); ++i)
        if (!pinSet.count(int(i)) && (top < 0 || tex[i].v < tex[top].v))
            top = static_cast<int>(i);
    for (std::size_t i = 0; i < tex.size(); ++i) {
        if (pinSet.count(int(i)))
            continue;
        tex[i].v = (int(i) == top) ? mint : std::max(tex[i].v, mint + 0.0001);
        tex[i].u = std::min(tex[i].u, 0.9984);
    }
    // Near the vertical line through the texture centre, above it, s says little: the
    // points there take values close to the upper tip's, so that no triangle around the
    // tip crosses the seam and the tip keeps one texture coordinate.
    for (std::size_t i = 0; i < tex.size(); ++i) {
        const Vec3 d = mesh.pos[i] - tc;
        if (pinSet.count(int(i)) || d.y <= 0 || std::hypot(d.x, d.z) >= 0.6)
            continue;
        const double w = tex[i].u - 0.87;
        tex[i].u = std::round((0.87 + 0.2 * (w - std::round(w))) * 1e4) / 1e4;
    }
    return tex;
}

// Corner texture coordinates: a triangle across the seam takes the copies one turn lower
// of its corners past 0.5.
std::vector<Vec2> cornerTex(const std::vector<Tri>& tris, const std::vector<Vec2>& at)
{
    std::vector<Vec2> out;
    for (const Tri& t : tris) {
        double lo = 1e9, hi = -1e9;
        for (int c : t) {
            lo = std::min(lo, at[c].u);
            hi = std::max(hi, at[c].u);
        }
        for (int c : t)
            out.push_back({at[c].u - ((hi - lo > 0.5 && at[c].u > 0.5) ? 1 : 0), at[c].v});
    }
    return out;
}

// Points that take more than one texture coordinate.
int seamPoints(const std::vector<Tri>& tris, const std::vector<Vec2>& corner)
{
    std::map<int, std::set<double>> us;
    for (std::size_t k = 0; k < corner.size(); ++k)
        us[tris[k / 3][k % 3]].insert(corner[k].u);
    int n = 0;
    for (auto& kv : us)
        n += kv.second.size() > 1;
    return n;
}

// The seam holds the stated number of points: where it does not, one free point just on
// the high side of the seam (s within 0.015 of 1, away from the vertical line) moves to
// its low side, the first in point order that gives the number.
void fixSeam(std::vector<Vec2>& tex, const Mesh& mesh, Vec3 tc, const ContentFile& file, const std::set<int>& pinSet)
{
    const std::vector<Tri>& tris = mesh.tri;
    const int seamCount = static_cast<int>(file.one("seampoints").number(0));
    if (seamPoints(tris, cornerTex(tris, tex)) != seamCount) {
        bool found = false;
        for (std::size_t i = 0; i < tex.size() && !found; ++i) {
            const Vec3 d = mesh.pos[i] - tc;
            if (pinSet.count(int(i)) || tex[i].u < 0.985 || std::hypot(d.x, d.z) < 1.0)
                continue;
            tex[i].u -= 1;
            if (seamPoints(tris, cornerTex(tris, tex)) == seamCount)
                found = true;
            else
                tex[i].u += 1;
        }
        if (!found)
            throw std::runtime_error(file.path() + ": the seam cannot be given " + std::to_string(seamCount) + " points");
    }
}

} // namespace

Model buildNeuron(const std::string& dataDir)
{
    const ContentFile file(dataDir + "/neuron.txt");
    Builder b = startBody(file);
    pullProcesses(b, file);
    addBodyPoints(b, file);
    turnFans(b, file);
    std::map<std::string, int> pinned;
    const std::vector<Pin> pins = readPins(b, file, pinned);
    std::set<int> pinSet;
    for (const Pin& p : pins)
        pinSet.insert(p.point);
    fitBody(b, file.path());
    alignPins(b, pins, pinSet);
    fitBody(b, file.path());
    b.placeAll();
    roundPositions(b, file.path());
    std::vector<Tri>& tris = b.mesh.tri;
    bringTo(tris, pinned["first"], true);
    bringTo(tris, pinned["last"], false);

    Model model;
    model.mesh = b.mesh;
    // Normals: the outward smooth normal (a, b, c) stored as (c, -b, a); pins as given.
    model.cornerNormal = angleWeightedNormals(model.mesh, Mat3{}, nullptr, permuteMat(2, 1, 1, -1, 0, 1));
    // Texture coordinates: a spherical projection about the texture centre.
    const Vec3 tc = vec(file.one("texcentre"), 0);
    std::vector<Vec2> tex = pointTex(model.mesh, tc, file, pins, pinSet);
    fixSeam(tex, model.mesh, tc, file, pinSet);
    std::map<int, Vec3> pinNormal;
    for (const Pin& p : pins)
        pinNormal[p.point] = p.normal;
    model.cornerTex = cornerTex(tris, tex);
    for (std::size_t k = 0; k < model.cornerNormal.size(); ++k) {
        const auto pn = pinNormal.find(tris[k / 3][k % 3]);
        if (pn != pinNormal.end())
            model.cornerNormal[k] = pn->second;
    }
    return model;
}

} // namespace mg
