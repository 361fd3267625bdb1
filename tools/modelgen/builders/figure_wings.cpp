// The figure's wings, from data/figure_wings.txt: per wing one closed, bevelled plate built
// from one outline of 38 points at four levels through its thickness (0 the back face, 1
// and 2 the back and front edges of the rim, 3 the front face), joined by three bands of
// quads and closed by two caps. The second wing is the first mirrored in x = 0. Normals are
// the outward normals in the wings' modelling frame (the positions carried back through
// the placement P), smoothed within regions and not carried back.
#include "builders.h"
#include "content_file.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace mg {

namespace {

constexpr int kPoints = 38;
constexpr int kLevels = 4;
constexpr int kWingPositions = kPoints * kLevels;

double round4(double v) { return std::round(v * 1e4) / 1e4; }
Vec3 round4(Vec3 v) { return {round4(v.x), round4(v.y), round4(v.z)}; }
double& axisOf(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

struct WingData {
    Vec3 rim[kPoints];
    Vec2 rimTex[kPoints], faceTex[kPoints];
    Vec3 thickness;
    double rimThickness = 0;
    std::map<int, std::pair<int, double>> bound; // s -> axis, value
    std::map<int, double> turn;                  // s -> degrees
    double faceScale = 1, backOffset = 0, frontOffset = 0, separation = 0;
    int inner[2] = {0, 0}, outer[2] = {0, 0};    // outline ranges, wrapping
    std::map<std::pair<int, int>, Vec3> pins;    // (level, s) -> position
    Mat3 placement;
    std::vector<Tri> cap;
    std::set<std::tuple<int, int, int>> split;   // wing (1, 2), band (12, 23), s
};

int outlineIndex(const ContentFile& f, const ContentLine& l, std::size_t word)
{
    const double v = l.number(word);
    if (v != std::floor(v) || v < 0 || v >= kPoints)
        f.fail(l, "no such outline point");
    return static_cast<int>(v);
}

WingData readWings(const std::string& path)
{
    const ContentFile f(path);
    WingData d;
    std::set<int> seen;
    for (const ContentLine* l : f.all("rim")) {
        f.need(*l, 8);
        const int s = outlineIndex(f, *l, 0);
        if (!seen.insert(s).second)
            f.fail(*l, "outline point given twice");
        d.rim[s] = {l->number(1), l->number(2), l->number(3)};
        d.rimTex[s] = {l->number(4), l->number(5)};
        d.faceTex[s] = {l->number(6), l->number(7)};
    }
    if (seen.size() != kPoints)
        throw std::runtime_error(path + ": expected 38 rim points");
    const ContentLine& t = f.one("thickness");
    f.need(t, 4);
    d.thickness = normalized({t.number(0), t.number(1), t.number(2)});
    d.rimThickness = t.number(3);
    for (const ContentLine* l : f.all("bound")) {
        f.need(*l, 3);
        const std::string& a = l->words[1];
        const int axis = a == "x" ? 0 : a == "y" ? 1 : a == "z" ? 2 : -1;
        if (axis < 0)
            f.fail(*l, "expected an axis x, y or z");
        d.bound[outlineIndex(f, *l, 0)] = {axis, l->number(2)};
    }
    for (const ContentLine* l : f.all("turn")) {
        f.need(*l, 2);
        d.turn[outlineIndex(f, *l, 0)] = l->number(1);
    }
    const ContentLine& faces = f.one("faces");
    f.need(faces, 3);
    d.faceScale = faces.number(0);
    d.backOffset = faces.number(1);
    d.frontOffset = faces.number(2);
    d.separation = f.one("separation").number(0);
    for (const char* key : {"inner", "outer"}) {
        const ContentLine& l = f.one(key);
        f.need(l, 2);
        int* range = key[0] == 'i' ? d.inner : d.outer;
        range[0] = outlineIndex(f, l, 0);
        range[1] = outlineIndex(f, l, 1);
    }
    for (const ContentLine* l : f.all("pin")) {
        f.need(*l, 5);
        const double level = l->number(0);
        if (level != 0 && level != 3)
            f.fail(*l, "only face points (levels 0 and 3) are pinned");
        d.pins[{static_cast<int>(level), outlineIndex(f, *l, 1)}] = {l->number(2), l->number(3), l->number(4)};
    }
    const ContentLine& p = f.one("placement");
    f.need(p, 9);
    for (int i = 0; i < 9; ++i)
        d.placement.m[i / 3][i % 3] = p.number(i);
    for (const ContentLine* l : f.all("cap")) {
        if (l->words.size() % 3 != 0)
            f.fail(*l, "a cap line holds whole triples");
        for (std::size_t i = 0; i < l->words.size(); i += 3)
            d.cap.push_back({outlineIndex(f, *l, i), outlineIndex(f, *l, i + 1), outlineIndex(f, *l, i + 2)});
    }
    if (d.cap.size() != kPoints - 2)
        throw std::runtime_error(path + ": expected 36 cap triples");
    for (const ContentLine* l : f.all("split")) {
        f.need(*l, 3);
        const double wing = l->number(0), band = l->number(1);
        if ((wing != 1 && wing != 2) || (band != 12 && band != 23))
            f.fail(*l, "expected wing 1 or 2 and band 12 or 23");
        for (std::size_t i = 2; i < l->words.size(); ++i)
            d.split.insert({static_cast<int>(wing), static_cast<int>(band), outlineIndex(f, *l, i)});
    }
    return d;
}

bool inRange(const int range[2], int s)
{
    return range[0] <= range[1] ? s >= range[0] && s <= range[1] : s >= range[0] || s <= range[1];
}

// The move from the rim's back edge to its front edge at each outline point.
Vec3 rimMove(const WingData& d, int s)
{
    const Vec3 a = d.thickness;
    const double L = d.rimThickness;
    if (auto b = d.bound.find(s); b != d.bound.end()) {
        // o = L (cos f a + sin f w), w the unit direction toward the axis across a; the
        // least turn f that makes the axis component reach the bound.
        Vec3 e;
        axisOf(e, b->second.first) = 1;
        const Vec3 w = normalized(e - a * dot(e, a));
        Vec3 rim = d.rim[s];
        const double want = b->second.second - axisOf(rim, b->second.first);
        const double A = L * dot(a, e), B = L * dot(w, e), R = std::hypot(A, B);
        if (std::fabs(want) > R)
            throw std::runtime_error("figure wings: the bound at outline point " + std::to_string(s) + " is out of reach");
        const double f0 = std::atan2(B, A), spread = std::acos(want / R);
        const double f = std::fabs(f0 - spread) < std::fabs(f0 + spread) ? f0 - spread : f0 + spread;
        return (a * std::cos(f) + w * std::sin(f)) * L;
    }
    if (auto t = d.turn.find(s); t != d.turn.end()) {
        const Vec3 tangent = d.rim[(s + 1) % kPoints] - d.rim[(s + kPoints - 1) % kPoints];
        return rotAxisDeg(tangent, t->second)(a) * L;
    }
    return a * L;
}

// The four-decimal point nearest to the plane n.p = offset among those within one unit of p
// in each coordinate, so that the flat parts stay flat once written.
Vec3 roundOnto(Vec3 p, Vec3 n, double offset)
{
    const Vec3 r = round4(p);
    Vec3 best = r;
    for (int i = 0; i < 27; ++i) {
        const Vec3 c = r + Vec3{(i % 3 - 1) * 1e-4, (i / 3 % 3 - 1) * 1e-4, (i / 9 - 1) * 1e-4};
        if (std::fabs(dot(n, c) - offset) < std::fabs(dot(n, best) - offset))
            best = c;
    }
    return round4(best);
}

// The first wing's 152 positions, written with four decimals, at index level * 38 + s; the
// unrounded ones in *exact.
std::vector<Vec3> firstWing(const WingData& d, std::vector<Vec3>* exact)
{
    std::vector<Vec3> p(kWingPositions);
    Vec3 m, m2;
    for (int s = 0; s < kPoints; ++s) {
        p[kPoints + s] = d.rim[s];
        p[2 * kPoints + s] = round4(d.rim[s] + rimMove(d, s));
        m = m + p[kPoints + s] * (1.0 / kPoints);
        m2 = m2 + p[2 * kPoints + s] * (1.0 / kPoints);
    }
    const Vec3 a = d.thickness;
    for (int s = 0; s < kPoints; ++s) {
        p[s] = m + (p[kPoints + s] - m) * d.faceScale + a * d.backOffset;
        p[3 * kPoints + s] = m2 + (p[2 * kPoints + s] - m2) * d.faceScale + a * d.frontOffset;
    }
    // The flat parts: each face's inner and outer points moved along the thickness direction
    // onto one plane each, parallel to the rim's points of that part (which lie in one plane
    // each; the fold between the parts takes the rim's departure from flat). On the back face a plane
    // passes through a pinned point of its part or else through the mean of the part's
    // points; the front face's plane lies the faces' separation in front of it.
    const int* parts[2] = {d.inner, d.outer};
    Vec3 normals[2];
    for (int part = 0; part < 2; ++part) {
        // Newell's normal of the part's rim points in outline order, facing front.
        std::vector<Vec3> loop;
        for (int s = 0; s < kPoints; ++s)
            if (inRange(parts[part], (parts[part][0] + s) % kPoints))
                loop.push_back(d.rim[(parts[part][0] + s) % kPoints]);
        Vec3 n;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Vec3 u = loop[i], v = loop[(i + 1) % loop.size()];
            n = n + Vec3{(u.y - v.y) * (u.z + v.z), (u.z - v.z) * (u.x + v.x), (u.x - v.x) * (u.y + v.y)};
        }
        normals[part] = normalized(dot(n, a) < 0 ? n * -1.0 : n);
    }
    double backPlane[2] = {0, 0};
    std::map<std::size_t, std::pair<Vec3, double>> flat; // point -> its plane
    for (int level : {0, 3})
        for (int part = 0; part < 2; ++part) {
            const Vec3 n = normals[part];
            double offset = 0;
            int count = 0;
            bool pinned = false;
            for (int s = 0; s < kPoints; ++s) {
                if (!inRange(parts[part], s))
                    continue;
                if (auto pin = d.pins.find({level, s}); pin != d.pins.end() && !pinned) {
                    offset = dot(n, pin->second);
                    count = 1;
                    pinned = true;
                } else if (!pinned) {
                    offset += dot(n, p[level * kPoints + s]);
                    ++count;
                }
            }
            offset = level == 0 ? offset / count : backPlane[part] + d.separation;
            backPlane[part] = offset;
            for (int s = 0; s < kPoints; ++s)
                if (inRange(parts[part], s)) {
                    Vec3& q = p[level * kPoints + s];
                    q = q + a * ((offset - dot(n, q)) / dot(n, a));
                    flat[level * kPoints + s] = {n, offset};
                }
        }
    for (const auto& [at, pos] : d.pins)
        p[at.first * kPoints + at.second] = pos;
    *exact = p;
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = flat.count(i) ? roundOnto(p[i], flat[i].first, flat[i].second) : round4(p[i]);
    return p;
}

// The second wing's positions: the mirror images of the first's; where a mirrored exact
// coordinate lies nearest above a rounding tie it comes out one unit lower, at 65 points
// (at 7 of them in two coordinates), as the wings were placed.
std::vector<Vec3> secondWing(const std::vector<Vec3>& written, const std::vector<Vec3>& first)
{
    std::vector<Vec3> p(first.size());
    struct Near {
        double d;
        int point, axis;
    };
    std::vector<Near> near;
    for (std::size_t i = 0; i < first.size(); ++i) {
        p[i] = Vec3{-written[i].x, written[i].y, written[i].z};
        if (i >= kPoints && i < 2 * kPoints)
            continue; // the rim's back edge is given to four decimals
        Vec3 m{-first[i].x, first[i].y, first[i].z};
        for (int axis = 0; axis < 3; ++axis) {
            const double units = axisOf(m, axis) * 1e4;
            near.push_back({units - std::floor(units) - 0.5 + (units - std::floor(units) < 0.5 ? 1 : 0), int(i), axis});
        }
    }
    std::sort(near.begin(), near.end(), [](const Near& x, const Near& y) {
        return x.d != y.d ? x.d < y.d : x.point * 3 + x.axis < y.point * 3 + y.axis;
    });
    std::map<int, int> lowered;
    int points = 0, doubles = 0;
    for (const Near& n : near) {
        const int k = lowered.count(n.point) ? lowered[n.point] : 0;
        if ((k == 0 && points < 65) || (k == 1 && doubles < 7)) {
            axisOf(p[n.point], n.axis) -= 0.0001;
            axisOf(p[n.point], n.axis) = round4(axisOf(p[n.point], n.axis));
            lowered[n.point] = k + 1;
            (k == 0 ? points : doubles)++;
        }
        if (points == 65 && doubles == 7)
            break;
    }
    return p;
}

struct Corner {
    int level, s;
};

} // namespace

Model buildFigureWings(const std::string& dataDir)
{
    const WingData d = readWings(dataDir + "/figure_wings.txt");
    std::vector<Vec3> exact;
    const std::vector<Vec3> first = firstWing(d, &exact);
    const std::vector<Vec3> second = secondWing(first, exact);

    // The first wing's triangles in emission order, each with its region.
    std::vector<std::array<Corner, 3>> tris;
    std::vector<std::array<int, 2>> region; // (band or cap, s or -1)
    auto add = [&](Corner a, Corner b, Corner c, int band, int s) {
        tris.push_back({a, b, c});
        region.push_back({band, s});
    };
    for (int s = 0; s < kPoints; ++s) {
        const int n = (s + 1) % kPoints;
        add({1, n}, {0, n}, {0, s}, 1, s);
        add({1, s}, {1, n}, {0, s}, 1, s);
    }
    for (const Tri& t : d.cap)
        add({0, t[0]}, {0, t[1]}, {0, t[2]}, 0, -1);
    for (const Tri& t : d.cap)
        add({3, t[1]}, {3, t[0]}, {3, t[2]}, 3, -1);
    auto band = [&](int lo, int s) {
        const int n = (s + 1) % kPoints;
        add({lo + 1, n}, {lo, n}, {lo, s}, 10 * lo + lo + 1, s);
        add({lo, s}, {lo + 1, s}, {lo + 1, n}, 10 * lo + lo + 1, s);
    };
    for (int s = 0; s < kPoints; ++s)
        band(1, s);
    // The band between levels 2 and 3 in the order its edges first occur in the cap list;
    // a triple holding two outline edges gives first the one between its first and last corners.
    std::vector<char> done(kPoints, 0);
    for (const Tri& t : d.cap) {
        const std::pair<int, int> edges[3] = {{t[0], t[2]}, {t[0], t[1]}, {t[1], t[2]}};
        for (auto [a, b] : edges) {
            const int s = (b == (a + 1) % kPoints) ? a : (a == (b + 1) % kPoints) ? b : -1;
            if (s >= 0 && !done[s]) {
                done[s] = 1;
                band(2, s);
            }
        }
    }
    if (std::count(done.begin(), done.end(), 1) != kPoints)
        throw std::runtime_error("figure wings: the cap list does not hold every outline edge");

    Model model;
    Mesh& mesh = model.mesh;
    mesh.pos = first;
    mesh.pos.insert(mesh.pos.end(), second.begin(), second.end());
    std::vector<int> cornerRegion;
    for (int wing = 1; wing <= 2; ++wing)
        for (std::size_t i = 0; i < tris.size(); ++i) {
            const auto& t = tris[i];
            const int base = wing == 1 ? 0 : kWingPositions;
            auto at = [&](const Corner& c) { return base + c.level * kPoints + c.s; };
            if (wing == 1)
                mesh.tri.push_back({at(t[0]), at(t[1]), at(t[2])});
            else
                mesh.tri.push_back({at(t[1]), at(t[0]), at(t[2])});
            const Corner order[3] = {wing == 1 ? t[0] : t[1], wing == 1 ? t[1] : t[0], t[2]};
            const int bandId = region[i][0], s = region[i][1];
            int r = wing * 100000 + bandId * 1000 + (s < 0 ? 999 : s * 2);
            if ((bandId == 12 || bandId == 23) && d.split.count({wing, bandId, s}))
                r += i % 2;
            for (const Corner& c : order) {
                model.cornerTex.push_back(c.level == 1 || c.level == 2 ? d.rimTex[c.s] : d.faceTex[c.s]);
                cornerRegion.push_back(r);
            }
        }
    // Outward normals in the modelling frame: P reverses orientation, so the right-hand
    // normal of a triangle carried back through P points inward and is turned around.
    model.cornerNormal = angleWeightedNormals(mesh, inverse(d.placement), &cornerRegion, scaleMat(-1, -1, -1));
    return model;
}

} // namespace mg
