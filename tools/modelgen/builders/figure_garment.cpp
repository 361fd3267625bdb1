// The figure's garment, from data/figure_garment.txt: one Catmull-Clark step of a cage with
// the connectivity of a 1 x 3 x 9 box bent into a band around the waist and hips. The cage
// is laid out from its section table, then solved for every figure the data states about
// it and about the divided surface (the sections, tilts and pointed ends, the cage's extent,
// stated positions and extremes, the texture's ranges, stored normals, triangle sizes, area,
// volume and the rings' places and sizes), each within half a step of its last digit; last
// stages reach the cage's extent at its stated precision and the drawn height along the
// back, holding the rest. The solve runs by hand (modelgen_author figure_garment), which
// writes the 80 cage points to data/figure_garment_cage.txt; the build reads them from there.
// Positions are rounded to four decimals, a few to the farther value where that holds a
// stated figure (or the surface's area and volume). Normals are smooth normals with z
// stretched, stored as (gz, -gx, -gy); texture coordinates a spherical projection in the
// stretched space, with a seam where the band crosses the projection's zero meridian.
#include "authored.h"
#include "builders.h"
#include "content_file.h"
#include "garment_cage.h"
#include "stored.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>

namespace mg {

namespace {

constexpr int kK = 10; // sections
constexpr double kInf = 1e300;
constexpr int kWorkers = 3; // threads that share the solve's Jacobian
using Cage = GarmentCagePoint;
using Weights = std::map<int, double>; // cage point -> weight

Vec3 vec(const ContentLine& l, std::size_t at) { return {l.number(at), l.number(at + 1), l.number(at + 2)}; }

struct Section {
    Vec3 centre;
    double heightOuter = 0, heightMiddle = 0, width = 0, gap = 0;
    double ridgeLo = 0, ridgeHi = 0; // how much higher the middle points stand
};
// A normal aimed at: stored (the rule's, as written) or the drawn surface's, at grid (I, J, K).
struct NormalAim {
    std::array<int, 3> grid;
    Vec3 value;
    double tol;
    bool stored;
};
struct RingSize {
    int from, to;
    double hLo, hHi, hUnit, tLo, tHi;
};
struct GarmentData {
    Section section[kK];
    std::map<int, Vec3> tilt;   // k -> down, as given
    std::map<int, double> lean; // k -> degrees outward from straight down
    std::map<int, double> slope; // k -> y of the unit direction down
    std::vector<AxisBound> bounds, cageBounds;
    double vLow = 0, vHigh = 1; // the band of the picture that the garment uses

    std::map<int, double> point;                  // end section k -> its middle points' reach
    std::pair<double, double> upperReach{-kInf, kInf}; // the free end's upper edge beyond its lower
    std::vector<std::pair<std::array<int, 3>, Vec3>> pinAt;
    std::vector<Vec3> pinNear;
    double stretch = 1;
    Vec3 texCentre;
    double texTurnDeg = 0;

    std::vector<NormalAim> normals;
    double areaLo = 0, areaHi = kInf, edgeLo = 0, edgeHi = kInf, area = 0, volume = 0;
    std::map<int, Vec3> ringCentre;
    double endsApart = 0;
    double wingsClear = 0; // no position nearer the wings
    std::vector<RingSize> sizes;
    std::map<int, std::pair<double, double>> uRing;
};

GarmentData readGarment(const std::string& path)
{
    const ContentFile f(path);
    GarmentData d;
    auto index = [&](const ContentLine& l, std::size_t at, int below) {
        const double v = l.number(at);
        if (v != std::floor(v) || v < 0 || v >= below)
            f.fail(l, "no such index");
        return static_cast<int>(v);
    };
    auto grid = [&](const ContentLine& l) {
        return std::array<int, 3>{index(l, 0, 3), index(l, 1, 7), index(l, 2, 19)};
    };
    int sections = 0;
    for (const ContentLine* l : f.all("section")) {
        f.need(*l, 8);
        Section& s = d.section[index(*l, 0, kK)];
        s.centre = vec(*l, 1);
        s.heightOuter = l->number(4);
        s.heightMiddle = l->number(5);
        s.width = l->number(6);
        s.gap = l->number(7);
        ++sections;
    }
    if (sections != kK)
        throw std::runtime_error(path + ": expected sections 0 to 9");
    for (const ContentLine* l : f.all("ridge")) {
        f.need(*l, 3);
        d.section[index(*l, 0, kK)].ridgeLo = l->number(1);
        d.section[index(*l, 0, kK)].ridgeHi = l->number(2);
    }
    for (const ContentLine* l : f.all("tilt")) {
        f.need(*l, 4);
        d.tilt[index(*l, 0, kK)] = normalized(vec(*l, 1));
    }
    for (const ContentLine* l : f.all("lean")) {
        f.need(*l, 2);
        d.lean[index(*l, 0, kK)] = l->number(1);
    }
    for (const ContentLine* l : f.all("slope")) {
        f.need(*l, 2);
        d.slope[index(*l, 0, kK)] = l->number(1);
    }
    for (int k = 0; k < kK; ++k)
        if (d.tilt.count(k) + d.lean.count(k) != 1)
            throw std::runtime_error(path + ": expected a tilt or a lean for section " + std::to_string(k));
    d.bounds = readAxisBounds(f);
    for (const ContentLine* l : f.all("cagebound")) {
        f.need(*l, 3);
        const std::string& axis = l->words[0];
        const std::string& side = l->words[1];
        if ((axis != "x" && axis != "y" && axis != "z") || (side != "min" && side != "max"))
            f.fail(*l, "expected cagebound <x|y|z> <min|max> <value>");
        d.cageBounds.push_back({axis[0] - 'x', side == "max", l->number(2)});
    }
    for (const ContentLine* l : f.all("point")) {
        f.need(*l, 2);
        d.point[index(*l, 0, kK)] = l->number(1);
    }
    if (!f.all("upperreach").empty()) {
        const ContentLine& l = f.one("upperreach");
        f.need(l, 2);
        d.upperReach = {l.number(0), l.number(1)};
    }
    for (const ContentLine* l : f.all("pinat")) {
        f.need(*l, 6);
        d.pinAt.push_back({grid(*l), vec(*l, 3)});
    }
    for (const ContentLine* l : f.all("pin")) {
        f.need(*l, 3);
        d.pinNear.push_back(vec(*l, 0));
    }
    d.stretch = f.one("stretch").number(0);
    const ContentLine& band = f.one("texband");
    f.need(band, 2);
    d.vLow = band.number(0);
    d.vHigh = band.number(1);

    const ContentLine& tc = f.one("texcentre");
    f.need(tc, 3);
    d.texCentre = vec(tc, 0);
    d.texTurnDeg = f.one("texturn").number(0);

    for (const char* key : {"normal", "facing"})
        for (const ContentLine* l : f.all(key)) {
            f.need(*l, 7);
            d.normals.push_back({grid(*l), vec(*l, 3), l->number(6), std::string(key) == "normal"});
        }
    const ContentLine& tris = f.one("triangles");
    f.need(tris, 4);
    d.areaLo = tris.number(0);
    d.areaHi = tris.number(1);
    d.edgeLo = tris.number(2);
    d.edgeHi = tris.number(3);
    d.area = f.one("area").number(0);
    d.volume = f.one("volume").number(0);
    for (const ContentLine* l : f.all("ring")) {
        f.need(*l, 4);
        d.ringCentre[index(*l, 0, 19)] = vec(*l, 1);
    }
    d.endsApart = f.one("endsapart").number(0);
    d.wingsClear = f.one("clearofwings").number(0);
    for (const ContentLine* l : f.all("size")) {
        f.need(*l, 7);
        d.sizes.push_back({index(*l, 0, 19), index(*l, 1, 19), l->number(2), l->number(3), l->number(4), l->number(5),
                           l->number(6)});
    }
    for (const ContentLine* l : f.all("uring")) {
        f.need(*l, 3);
        d.uRing[index(*l, 0, 19)] = {l->number(1), l->number(2)};
    }
    return d;
}

// The divided surface: every position as weights over the cage points, its grid (I, J, K),
// and the triangles in emission order.
struct Divided {
    std::vector<Weights> weights;
    std::vector<std::array<int, 3>> grid;
    std::vector<Tri> tris;
};

Divided divide()
{
    const auto faces = garmentCageFaces();
    Divided dv;
    std::map<std::array<int, 3>, int> byGrid;
    auto position = [&](const std::array<int, 3>& g, const Weights& w) {
        auto [it, fresh] = byGrid.emplace(g, static_cast<int>(dv.weights.size()));
        if (fresh) {
            dv.weights.push_back(w);
            dv.grid.push_back(g);
        }
        return it->second;
    };
    std::vector<std::vector<int>> polygons;
    std::map<int, Cage> cageOf;
    for (const auto& face : faces) {
        polygons.emplace_back();
        for (const Cage& c : face) {
            polygons.back().push_back(garmentCageIndex(c));
            cageOf[garmentCageIndex(c)] = c;
        }
    }
    const CatmullClarkWeights st = catmullClarkWeights(polygons);
    auto gridOf = [&](std::initializer_list<int> points) {
        std::array<int, 3> g{0, 0, 0};
        for (int p : points)
            for (int a = 0; a < 3; ++a)
                g[a] += 2 * cageOf[p][a];
        for (int& v : g)
            v /= static_cast<int>(points.size());
        return g;
    };
    for (std::size_t f = 0; f < faces.size(); ++f) {
        int c[4], e[4];
        for (int k = 0; k < 4; ++k) {
            const int p = garmentCageIndex(faces[f][k]), q = garmentCageIndex(faces[f][(k + 1) % 4]);
            c[k] = position(gridOf({p}), st.vertex.at(p));
            e[k] = position(gridOf({p, q}), st.edge.at({std::min(p, q), std::max(p, q)})); // e[k]: corners k, k + 1
        }
        const int F = position(gridOf({garmentCageIndex(faces[f][0]), garmentCageIndex(faces[f][2])}), st.face[f]);
        for (int k = 0; k < 4; ++k) {
            dv.tris.push_back({c[k], e[k], F});
            dv.tris.push_back({F, e[(k + 3) % 4], c[k]});
        }
    }
    return dv;
}

// The projection's longitude (in [0, 1)) and latitude of a position.
Vec2 project(const GarmentData& d, Vec3 p)
{
    const double th = d.texTurnDeg * M_PI / 180.0;
    const Vec3 dd{p.x - d.texCentre.x, p.y - d.texCentre.y, d.stretch * (p.z - d.texCentre.z)};
    const double a = dd.x * std::cos(th) + dd.y * std::sin(th), b = -dd.x * std::sin(th) + dd.y * std::cos(th);
    double u = std::atan2(-dd.z, a) / (2 * M_PI);
    if (u < 0)
        u += 1;
    return {u, 0.5 + std::asin(b / length(dd)) / M_PI};
}

// The figures the cage is solved for, each a value with the band it must end in; the order
// is the same at every evaluation, so that values can be told apart by their place.
struct Figures {
    std::vector<double> value, lo, hi, unit;
    std::vector<char> aim; // held at the middle of the band, not only inside it
    std::vector<char> goal; // a figure the last stage reaches for (the others it keeps)
    bool goalNext = false;
    int stage = 0, upTo = 99; // figures of a later stage than upTo are not held yet
    void add(double v, double l, double h, double u, bool middle = false)
    {
        if (stage > upTo)
            l = -1e300, h = 1e300, middle = false;
        value.push_back(v);
        goal.push_back(goalNext);
        lo.push_back(l);
        hi.push_back(h);
        unit.push_back(u);
        aim.push_back(middle);
    }
    // A value in [l, h], kept `margin` inside so that rounding and reading it back hold it.
    void in(double v, double l, double h, double margin, double u) { add(v, l + margin, h - margin, u); }
    // A value aimed at t, to be held within tol of it.
    void at(double v, double t, double tol, double u) { add(v, t - tol, t + tol, u, true); }
    // Values spread exactly over [l, h]: each inside, the smallest near l and the largest near h.
    void spread(const std::vector<double>& vs, double l, double h, double margin, double u)
    {
        double mn = 1e300, mx = -1e300;
        for (double v : vs) {
            in(v, l, h, -margin, u);
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        add(mn, -1e300, l + margin, u);
        add(mx, h - margin, 1e300, u);
    }
    bool held(std::size_t f) const { return value[f] >= lo[f] && value[f] <= hi[f]; }
    // How far the value is out of its band; a value aimed at the band's middle is also drawn
    // toward it, by `pull` of its distance, so that it moves along with the others.
    double pull = 1;
    double residual(std::size_t f) const
    {
        const double out = value[f] < lo[f] ? value[f] - lo[f] : value[f] > hi[f] ? value[f] - hi[f] : 0;
        return aim[f] ? out + pull * (value[f] - 0.5 * (lo[f] + hi[f])) : out;
    }
    // The sum of the squared residuals, each in its figure's unit.
    double merit() const
    {
        double m = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const double r = residual(i) / unit[i];
            m += r * r;
        }
        return m;
    }
};

// The garment's surface as a function of its 80 cage points, with every figure its data
// states about the cage and the surface.
class CageSolve {
public:
    CageSolve(const GarmentData& d, std::vector<Vec3> wings) : d_(d), dv_(divide()), wings_(std::move(wings))
    {
        const int np = static_cast<int>(dv_.weights.size());
        incident_.resize(np);
        for (std::size_t t = 0; t < dv_.tris.size(); ++t)
            for (int c = 0; c < 3; ++c)
                incident_[dv_.tris[t][c]].push_back(static_cast<int>(t));
        for (std::size_t t = 0; t < dv_.tris.size(); ++t)
            for (int c = 0; c < 3; ++c) {
                const int a = dv_.tris[t][c], b = dv_.tris[t][(c + 1) % 3];
                if (a < b)
                    edges_.push_back({a, b});
            }
        for (int i = 0; i < np; ++i)
            byGrid_[dv_.grid[i]] = i;
        // The cage read back from positions by least squares, as the check does: (W^T W)^-1.
        std::vector<std::vector<double>> ata(80, std::vector<double>(80, 0));
        for (const Weights& w : dv_.weights)
            for (const auto& [a, wa] : w)
                for (const auto& [b, wb] : w)
                    ata[a][b] += wa * wb;
        readBack_.assign(80, std::vector<double>(80, 0));
        for (int c = 0; c < 80; ++c) {
            std::vector<std::vector<double>> m = ata;
            std::vector<double> e(80, 0);
            e[c] = 1;
            solveLinear(m, e);
            for (int r = 0; r < 80; ++r)
                readBack_[r][c] = e[r];
        }
    }
    // The cage that the positions fit best.
    std::vector<Vec3> readBack(const std::vector<Vec3>& p) const
    {
        std::vector<Vec3> atb(80), cage(80);
        for (std::size_t i = 0; i < p.size(); ++i)
            for (const auto& [a, wa] : dv_.weights[i])
                atb[a] = atb[a] + p[i] * wa;
        for (int r = 0; r < 80; ++r)
            for (int c = 0; c < 80; ++c)
                cage[r] = cage[r] + atb[c] * readBack_[r][c];
        return cage;
    }
    const Divided& divided() const { return dv_; }
    int at(int I, int J, int K) const
    {
        const auto it = byGrid_.find({I, J, K});
        if (it == byGrid_.end())
            throw std::runtime_error("figure garment: no position at grid (" + std::to_string(I) + ", " +
                                     std::to_string(J) + ", " + std::to_string(K) + ")");
        return it->second;
    }
    std::vector<Vec3> positions(const std::vector<Vec3>& cage) const
    {
        std::vector<Vec3> p(dv_.weights.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            for (const auto& [q, w] : dv_.weights[i])
                p[i] = p[i] + cage[q] * w;
        return p;
    }
    // Fixes the stated positions given by nearness (each the position nearest to it), and the
    // pairs of positions and wing positions that could come too near.
    void settle(const std::vector<Vec3>& p)
    {
        pinPositions(p);
        nearWings_.clear();
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t w = 0; w < wings_.size(); ++w)
                if (length(p[i] - wings_[w]) < d_.wingsClear + 5)
                    nearWings_.push_back({static_cast<int>(i), static_cast<int>(w)});
    }
    // The figures of the cage x; rounded: on the positions rounded to four decimals and the
    // cage read back from them, as the check reads it.
    Figures figures(const std::vector<double>& x, bool rounded, int upTo = 99) const;
    // The unit of the cage's extent: at first it yields to the surface's figures, at the end
    // it is held near its stated precision.
    double boundUnit = 0.1;
    // The unit of the wings' clearance: held harder once the extent is.
    double wingsUnit = 0.1;
    // The last stage: the whole extent at its unit, the section table in wider bands.
    bool finishing = false;
    // The drawn heights given to a hundredth among the figures the last stage reaches for.
    bool reachHeights = false;

private:
    // The stated positions: by grid point, or the position nearest to the stated one.
    void pinPositions(const std::vector<Vec3>& p)
    {
        pins_.clear();
        for (const auto& [g, v] : d_.pinAt)
            pins_.push_back({at(g[0], g[1], g[2]), v});
        for (const Vec3& v : d_.pinNear) {
            int best = -1;
            for (std::size_t i = 0; i < p.size(); ++i) {
                bool taken = false;
                for (const auto& pin : pins_)
                    taken |= pin.first == static_cast<int>(i);
                if (!taken && (best < 0 || length(p[i] - v) < length(p[best] - v)))
                    best = static_cast<int>(i);
            }
            pins_.push_back({best, v});
        }
        pinned_.assign(p.size(), 0);
        for (const auto& pin : pins_)
            pinned_[pin.first] = 1;
    }

    // The angle-weighted normal of position i over the positions carried through `map`.
    Vec3 normalAt(const std::vector<Vec3>& p, int i, const Mat3& map) const
    {
        Vec3 sum;
        for (int t : incident_[i]) {
            const Tri& tr = dv_.tris[t];
            const int c = tr[0] == i ? 0 : tr[1] == i ? 1 : 2;
            const Vec3 p0 = map(p[tr[0]]), p1 = map(p[tr[1]]), p2 = map(p[tr[2]]);
            const Vec3 q[3] = {p0, p1, p2};
            const Vec3 e1 = q[(c + 1) % 3] - q[c], e2 = q[(c + 2) % 3] - q[c];
            sum = sum + normalized(cross(p1 - p0, p2 - p0)) * std::atan2(length(cross(e1, e2)), dot(e1, e2));
        }
        return normalized(sum);
    }

    const GarmentData& d_;
    Divided dv_;
    std::vector<std::vector<int>> incident_;
    std::vector<std::pair<int, int>> edges_;
    std::map<std::array<int, 3>, int> byGrid_;
    std::vector<std::pair<int, Vec3>> pins_;
    std::vector<char> pinned_;
    std::vector<Vec3> wings_;
    std::vector<std::pair<int, int>> nearWings_;
    std::vector<std::vector<double>> readBack_;
};

Figures CageSolve::figures(const std::vector<double>& x, bool rounded, int upTo) const
{
    std::vector<Vec3> cage(80);
    for (int q = 0; q < 80; ++q)
        cage[q] = {x[3 * q], x[3 * q + 1], x[3 * q + 2]};
    std::vector<Vec3> p = positions(cage);
    if (rounded) {
        for (Vec3& v : p)
            v = {round4(v.x), round4(v.y), round4(v.z)};
        cage = readBack(p);
    }
    auto coord = [](const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    auto P = [&](int i, int j, int k) { return cage[garmentCageIndex({i, j, k})]; };
    Figures f;
    f.upTo = upTo;
    // The section table's figures: within 0.4 of the check's tolerance while the cage is
    // solved, within 0.8 in the last stages; the rest is left for rounding the positions.
    const double wide = finishing ? 2 : 1;
    // The section table: centre, heights, widths and middle gap within half a step of the
    // last digit given, the ridges within their range.
    for (int k = 0; k < kK; ++k) {
        const Section& s = d_.section[k];
        const GarmentSectionFigures m = garmentSection(cage, k);
        f.stage = 0;
        for (int axis = 0; axis < 3; ++axis)
            f.at(coord(m.centre, axis), coord(s.centre, axis), 0.004 * wide, 0.01);
        for (int j = 0; j < 4; ++j) {
            const double h = j == 1 || j == 2 ? s.heightMiddle : s.heightOuter;
            f.at(m.height[j], h, 0.004 * wide, 0.01);
        }
        for (int i = 0; i < 2; ++i) {
            f.at(m.width[i], s.width, 0.004 * wide, 0.01);
            f.at(m.gap[i], s.gap, 0.0004 * wide, 0.001);
        }
        f.in(m.height[1] - m.height[0], s.ridgeLo - 0.005, s.ridgeHi + 0.005, 0.001, 0.01);
        f.in(m.height[2] - m.height[3], s.ridgeLo - 0.005, s.ridgeHi + 0.005, 0.001, 0.01);
        // The direction of the height: given (upper and lower point at one x), or its slope.
        for (int j = 0; j < 4; ++j) {
            if (const auto t = d_.tilt.find(k); t != d_.tilt.end()) {
                const Vec3 dd = P(1, j, k) - P(0, j, k);
                f.stage = 0;
                f.at(dd.x, 0, 0.00002 * wide, 0.0001);
                f.at(m.down[j].y, t->second.y, 0.00004 * wide, 0.0001);
                f.at(m.down[j].z, t->second.z, 0.00004 * wide, 0.0001);
            } else if (const auto l = d_.slope.find(k); l != d_.slope.end()) {
                f.stage = 0;
                f.at(m.down[j].y, l->second, 0.00004 * wide, 0.0001);
            }
        }
    }
    for (const auto& [k, reach] : d_.point) {
        const GarmentEndReach r = garmentEndReach(cage, k == 0);
        f.stage = 0;
        for (int i = 0; i < 2; ++i)
            f.in(r.middle[i], reach - 1, reach + 1, 0.05, 1);
        if (k == 0)
            f.in(r.upper, d_.upperReach.first - 1, d_.upperReach.second + 1, 0.05, 1);
    }
    for (const AxisBound& b : d_.cageBounds) {
        double e = b.max ? -kInf : kInf;
        for (const Vec3& c : cage)
            e = b.max ? std::max(e, coord(c, b.axis)) : std::min(e, coord(c, b.axis));
        f.stage = 0;
        f.goalNext = true;
        // The largest x and y yield while the cage is solved: held as hard as the rest they
        // push the seam's u and the wings' clearance out of their bands. The last stage
        // reaches them while holding those.
        f.at(e, b.value, 0.0003, b.max && b.axis < 2 && !finishing ? 0.1 : boundUnit);
        f.goalNext = false;
    }

    // The stated positions, where they round to their values; the others inside the bounds
    // and the texture's band.
    for (std::size_t n = 0; n < pins_.size(); ++n) {
        f.stage = n < d_.pinAt.size() ? 1 : 2; // by grid point first
        for (int axis = 0; axis < 3; ++axis)
            f.at(coord(p[pins_[n].first], axis), coord(pins_[n].second, axis), 0.00003, 0.0001);
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (pinned_[i])
            continue;
        f.stage = 3;
        for (const AxisBound& b : d_.bounds)
            f.in(coord(p[i], b.axis), b.max ? -kInf : b.value + 0.00007, b.max ? b.value - 0.00007 : kInf, 0, 0.0001);
        f.in(project(d_, p[i]).v, d_.vLow + 0.00007, d_.vHigh - 0.00007, 0, 0.0001);
    }
    // Clear of the wings.
    for (const auto& [i, w] : nearWings_)
        f.in(length(p[i] - wings_[w]), d_.wingsClear + 0.01, kInf, 0, wingsUnit);
    // Texture along the band: u per ring, before the seam rule.
    // Taken within half a turn of the ring's range, so that it runs on across the seam.
    std::map<int, std::vector<double>> uRing;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (const auto band = d_.uRing.find(dv_.grid[i][2]); band != d_.uRing.end()) {
            double u = project(d_, p[i]).u;
            const double mid = 0.5 * (band->second.first + band->second.second);
            u += u - mid > 0.5 ? -1 : u - mid < -0.5 ? 1 : 0;
            uRing[band->first].push_back(u);
        }
    f.stage = 3;
    for (const auto& [K, band] : d_.uRing)
        f.spread(uRing[K], band.first, band.second, 0.00003, 0.0001);

    // Stored normals, and how the drawn surface faces.
    const Mat3 stretch = scaleMat(1, 1, d_.stretch), stored = permuteMat(2, 1, 0, -1, 1, -1);
    for (const NormalAim& n : d_.normals) {
        const Vec3 g = n.stored ? stored(normalAt(p, at(n.grid[0], n.grid[1], n.grid[2]), stretch))
                                : normalAt(p, at(n.grid[0], n.grid[1], n.grid[2]), Mat3{});
        f.stage = 4;
        for (int axis = 0; axis < 3; ++axis)
            f.at(coord(g, axis), coord(n.value, axis), n.tol * 0.8, n.tol);
    }

    // Triangles, edges, area and volume.
    std::vector<double> areas, lengths;
    double area = 0, volume = 0;
    for (const Tri& t : dv_.tris) {
        const Vec3 c = cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]);
        areas.push_back(0.5 * length(c));
        area += areas.back();
        volume += dot(p[t[0]], cross(p[t[1]], p[t[2]])) / 6;
    }
    for (const auto& [a, b] : edges_)
        lengths.push_back(length(p[a] - p[b]));
    f.stage = 5;
    f.spread(areas, d_.areaLo, d_.areaHi, d_.areaLo < 10 ? 0.00003 : 0.003, 0.0001);
    f.spread(lengths, d_.edgeLo, d_.edgeHi, 0.00003, 0.0001);
    f.stage = 5;
    f.at(area, d_.area, 0.03, 0.1);
    f.at(volume, d_.volume, 0.03, 0.1);

    // Where the band runs and how large it is, ring by ring.
    auto outer = [](const std::array<int, 3>& g) { return g[0] != 1 || g[1] == 0 || g[1] == 6; };
    std::vector<Vec3> centre(19);
    std::vector<int> count(19, 0);
    for (std::size_t i = 0; i < p.size(); ++i)
        if (outer(dv_.grid[i])) {
            centre[dv_.grid[i][2]] = centre[dv_.grid[i][2]] + p[i];
            ++count[dv_.grid[i][2]];
        }
    for (int K = 0; K < 19; ++K)
        centre[K] = centre[K] * (1.0 / count[K]);
    f.stage = 6;
    for (const auto& [K, c] : d_.ringCentre)
        for (int axis = 0; axis < 3; ++axis)
            f.at(coord(centre[K], axis), coord(c, axis), 0.04, 0.1);
    if (d_.endsApart > 0)
        f.at(length(centre[18] - centre[0]), d_.endsApart, 0.04, 0.1);
    for (const RingSize& z : d_.sizes) {
        std::vector<double> h, t;
        for (int K = z.from; K <= z.to; ++K) {
            h.push_back(length(p[at(0, 3, K)] - p[at(2, 3, K)]));
            t.push_back(length(p[at(1, 0, K)] - p[at(1, 6, K)]));
        }
        // Heights given to the last hundredth are taken on with the triangles: the drawn
        // height follows how the narrow sections lean, which is settled early.
        f.stage = z.hUnit < 0.05 ? 5 : 6;
        f.goalNext = reachHeights && z.hUnit < 0.05;
        f.spread(h, z.hLo, z.hHi, z.hUnit * 0.3, z.hUnit);
        f.goalNext = false;
        f.stage = 6;
        f.spread(t, z.tLo, z.tHi, 0.03, 0.1);
    }

    return f;
}

// The Jacobian of the given figures' values, or of their residuals (each scaled by its
// unit), by forward differences. The columns are independent evaluations: shared among a few
// threads, each writing its own columns, so the result does not depend on their timing.
template <class Eval>
std::vector<std::vector<double>> figureJacobian(const Eval& eval, const std::vector<double>& x, const Figures& f,
                                                const std::vector<std::size_t>& which, bool residual)
{
    const int n = static_cast<int>(x.size());
    std::vector<std::vector<double>> rows(which.size(), std::vector<double>(n, 0));
    const double h = 1e-6;
    auto columns = [&](int first, int step) {
        for (int v = first; v < n; v += step) {
            std::vector<double> xp = x;
            xp[v] += h;
            const Figures fp = eval(xp);
            for (std::size_t a = 0; a < which.size(); ++a)
                rows[a][v] = (residual ? fp.residual(which[a]) - f.residual(which[a])
                                       : fp.value[which[a]] - f.value[which[a]]) /
                             h / f.unit[which[a]];
        }
    };
    std::vector<std::thread> workers;
    for (int w = 1; w < kWorkers; ++w)
        workers.emplace_back(columns, w, kWorkers);
    columns(0, kWorkers);
    for (std::thread& w : workers)
        w.join();
    return rows;
}

// The damped least-squares step: (J^T J + mu I) dx = J^T t over the given rows.
std::vector<double> dampedStep(const std::vector<const std::vector<double>*>& rows, const std::vector<double>& target,
                               double mu)
{
    const int n = rows.empty() ? 0 : static_cast<int>(rows[0]->size());
    std::vector<std::vector<double>> m(n, std::vector<double>(n, 0));
    std::vector<double> rhs(n, 0);
    for (std::size_t a = 0; a < rows.size(); ++a) {
        const std::vector<double>& row = *rows[a];
        for (int u = 0; u < n; ++u) {
            if (row[u] == 0)
                continue;
            rhs[u] += row[u] * target[a];
            for (int v = u; v < n; ++v) // the upper half; the lower mirrors it
                m[u][v] += row[u] * row[v];
        }
    }
    for (int u = 0; u < n; ++u) {
        for (int v = 0; v < u; ++v)
            m[u][v] = m[v][u];
        m[u][u] += mu;
    }
    solveLinear(m, rhs);
    return rhs;
}

// The cage that meets the figures. From its layout, damped least-squares steps on how far
// each figure is out of its band, those aimed at a value also drawn toward it: stage by
// stage, then with the pull eased so that the bands alone hold, then again with the values
// shifted by what rounding the positions changes in them. Last, the cage's extent is held
// near its stated precision, from there and in the same way.
std::vector<Vec3> solveCage(CageSolve& solve, const std::vector<Vec3>& layout)
{
    std::vector<double> x(240);
    for (int q = 0; q < 80; ++q) {
        x[3 * q] = layout[q].x;
        x[3 * q + 1] = layout[q].y;
        x[3 * q + 2] = layout[q].z;
    }
    auto cageOf = [](const std::vector<double>& v) {
        std::vector<Vec3> c(80);
        for (int q = 0; q < 80; ++q)
            c[q] = {v[3 * q], v[3 * q + 1], v[3 * q + 2]};
        return c;
    };
    std::vector<double> shift;
    int upTo = 0;
    double pull = 1;
    auto eval = [&](const std::vector<double>& v) {
        Figures f = solve.figures(v, false, upTo);
        f.pull = pull;
        if (!shift.empty())
            for (std::size_t i = 0; i < f.value.size(); ++i)
                f.value[i] += shift[i];
        return f;
    };
    // Whether the rounded positions hold every figure; if not, the shift that makes up for
    // the rounding.
    auto roundingHolds = [&]() {
        const Figures exact = solve.figures(x, false), rounded = solve.figures(x, true);
        bool held = true;
        for (std::size_t i = 0; i < rounded.value.size(); ++i)
            held = held && rounded.held(i);
        if (!held) {
            shift.assign(exact.value.size(), 0);
            for (std::size_t i = 0; i < exact.value.size(); ++i)
                shift[i] = rounded.value[i] - exact.value[i];
        }
        return held;
    };
    // Damped steps, the damping raised until a step brings the figures nearer.
    auto step = [&](const std::vector<const std::vector<double>*>& rows, const std::vector<double>& target,
                    double& mu, double m0) {
        bool better = false;
        for (int tries = 0; tries < 12 && !better; ++tries, mu *= 10) {
            const std::vector<double> dx = dampedStep(rows, target, mu);
            std::vector<double> next = x;
            for (int v = 0; v < 240; ++v)
                next[v] += dx[v];
            if (eval(next).merit() < m0) {
                x = next;
                better = true;
            }
        }
        mu = std::max(mu / 100, 1e-9);
        return better;
    };
    // The figures are taken on stage by stage, each from where the ones before left the cage;
    // then the bands alone hold, and rounding is made up for.
    constexpr int kStages = 6;
    for (int pass = 0; pass < kStages + 4; ++pass) {
        upTo = std::min(pass, kStages);
        pull = pass < kStages ? 1 : 0.1;
        double mu = 1e-3;
        solve.settle(solve.positions(cageOf(x)));
        for (int it = 0; it < (pass < kStages ? 60 : 200); ++it) {
            if (it % 10 == 9)
                solve.settle(solve.positions(cageOf(x)));
            const Figures f = eval(x);
            const double m0 = f.merit();
            std::vector<std::size_t> active;
            for (std::size_t i = 0; i < f.value.size(); ++i)
                if (f.residual(i) != 0)
                    active.push_back(i);
            std::size_t out = 0;
            for (std::size_t i = 0; i < f.value.size(); ++i)
                out += !f.held(i);
            if (out == 0 && (pass >= kStages || m0 < 1e-2))
                break;
            const auto rows = figureJacobian(eval, x, f, active, true);
            std::vector<const std::vector<double>*> use;
            std::vector<double> target;
            for (std::size_t a = 0; a < active.size(); ++a) {
                use.push_back(&rows[a]);
                target.push_back(-f.residual(active[a]) / f.unit[active[a]]);
            }
            if (!step(use, target, mu, m0))
                break;
        }
        if (pass >= kStages && roundingHolds())
            break;
    }
    // Held again with the given units, in the same way, from where the cage is.
    auto hold = [&](double boundUnit, double wingsUnit) {
        solve.boundUnit = boundUnit;
        solve.wingsUnit = wingsUnit;
        shift.clear();
        upTo = kStages;
        pull = 0.1;
        for (int pass = 0; pass < 4; ++pass) {
            double mu = 1e-3;
            for (int it = 0; it < 200; ++it) {
                solve.settle(solve.positions(cageOf(x)));
                const Figures f = eval(x);
                const double m0 = f.merit();
                std::vector<std::size_t> active;
                std::size_t out = 0;
                for (std::size_t i = 0; i < f.value.size(); ++i) {
                    if (f.residual(i) != 0)
                        active.push_back(i);
                    out += !f.held(i);
                }
                if (out == 0)
                    break;
                // The residual's slope: the value's, for a value aimed at also the pull's.
                std::vector<std::vector<double>> rows = figureJacobian(eval, x, f, active, false);
                std::vector<const std::vector<double>*> use;
                std::vector<double> target;
                for (std::size_t a = 0; a < active.size(); ++a) {
                    const std::size_t i = active[a];
                    const double scale = f.aim[i] ? pull + (f.held(i) ? 0 : 1) : 1;
                    for (double& v : rows[a])
                        v *= scale;
                    use.push_back(&rows[a]);
                    target.push_back(-f.residual(i) / f.unit[i]);
                }
                if (!step(use, target, mu, m0))
                    break;
            }
            if (roundingHolds())
                break;
        }
    };
    // The cage's extent near its stated precision, the wings' clearance held harder with it.
    hold(0.003, 0.01);
    return cageOf(x);
}

// A last stage, from the solved cage: the cage's extent is reached for at its stated
// precision (and, when `heights`, the drawn heights along the back), every other figure kept
// in its band or, where it stands outside its band (the solve's bands are narrower than the
// stated precision), no farther out than it stands. Damped steps on how far the figures are
// out of those bands.
std::vector<Vec3> finishCage(CageSolve& solve, const std::vector<Vec3>& start, bool heights)
{
    double kKeep = 10; // how much harder a kept figure is held than one reached for
    std::vector<double> x(240);
    for (int q = 0; q < 80; ++q) {
        x[3 * q] = start[q].x;
        x[3 * q + 1] = start[q].y;
        x[3 * q + 2] = start[q].z;
    }
    solve.finishing = true;
    solve.reachHeights = heights;
    solve.boundUnit = 0.001;
    solve.wingsUnit = 0.01;
    solve.settle(solve.positions(start));
    const Figures first = solve.figures(x, false);
    std::vector<double> keepLo = first.lo, keepHi = first.hi;
    for (std::size_t i = 0; i < first.value.size(); ++i)
        if (!first.goal[i]) {
            keepLo[i] = std::min(keepLo[i], first.value[i]);
            keepHi[i] = std::max(keepHi[i], first.value[i]);
        }
    auto eval = [&](const std::vector<double>& v) {
        Figures f = solve.figures(v, false);
        f.pull = 0;
        f.lo = keepLo;
        f.hi = keepHi;
        // What holds is held much harder than what is reached for.
        for (std::size_t i = 0; i < f.value.size(); ++i)
            if (!f.goal[i])
                f.unit[i] /= kKeep;
        return f;
    };
    // First with what holds held ten times as hard as what is reached for, then thirty: the
    // second pass brings back what the first let slip.
    for (const double keep : {10.0, 30.0}) {
        kKeep = keep;
        double mu = 1e-3;
        for (int it = 0; it < 200; ++it) {
            const Figures f = eval(x);
            const double m0 = f.merit();
            std::vector<std::size_t> active;
            for (std::size_t i = 0; i < f.value.size(); ++i)
                if (f.residual(i) != 0)
                    active.push_back(i);
            if (active.empty())
                break;
            // Every figure's slope; the step reaches for the goals while the others, as the
            // slopes foresee them, stay in their bands: those a step would push out are held at
            // their band's edge, and the step is taken again.
            std::vector<std::size_t> all(f.value.size());
            for (std::size_t i = 0; i < all.size(); ++i)
                all[i] = i;
            const auto rows = figureJacobian(eval, x, f, all, false);
            bool better = false;
            for (int tries = 0; tries < 12 && !better; ++tries, mu *= 10) {
                std::vector<int> held(f.value.size(), 0); // 1: at its upper edge, -1: its lower
                std::vector<double> dx;
                for (int round = 0; round < 8; ++round) {
                    std::vector<const std::vector<double>*> use;
                    std::vector<double> target;
                    for (std::size_t i = 0; i < f.value.size(); ++i) {
                        const double r = f.residual(i) / f.unit[i];
                        if (held[i] || r != 0) {
                            double t = -r;
                            if (held[i] && r == 0) {
                                // held at the edge it would cross
                                const double v = f.value[i];
                                t = held[i] > 0 ? (f.hi[i] - v) / f.unit[i] : (f.lo[i] - v) / f.unit[i];
                            }
                            use.push_back(&rows[i]);
                            target.push_back(t);
                        }
                    }
                    dx = dampedStep(use, target, mu);
                    bool more = false;
                    for (std::size_t i = 0; i < f.value.size(); ++i) {
                        if (f.goal[i] || held[i])
                            continue;
                        double change = 0;
                        for (int v = 0; v < 240; ++v)
                            change += rows[i][v] * dx[v];
                        const double next = f.value[i] + change * f.unit[i];
                        if (next > f.hi[i] + 1e-12 || next < f.lo[i] - 1e-12) {
                            held[i] = next > f.hi[i] ? 1 : -1;
                            more = true;
                        }
                    }
                    if (!more)
                        break;
                }
                std::vector<double> next = x;
                for (int v = 0; v < 240; ++v)
                    next[v] += dx[v];
                if (eval(next).merit() < m0) {
                    x = next;
                    better = true;
                }
            }
            mu = std::max(mu / 100, 1e-9);
            if (!better)
                break;
        }
    }
    std::vector<Vec3> c(80);
    for (int q = 0; q < 80; ++q)
        c[q] = {x[3 * q], x[3 * q + 1], x[3 * q + 2]};
    return c;
}

// The rule's normal at position i (angle-weighted, in the stretched space, stored axes),
// on the positions as the stream sends them (floats).
Vec3 sentNormal(const std::vector<Vec3>& pos, const std::vector<Tri>& tris, int i, double stretch)
{
    auto sent = [&](int q) {
        const Vec3 v = pos[q];
        return Vec3{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z) * stretch};
    };
    Vec3 sum;
    for (const Tri& t : tris) {
        const int c = t[0] == i ? 0 : t[1] == i ? 1 : t[2] == i ? 2 : -1;
        if (c < 0)
            continue;
        const Vec3 q[3] = {sent(t[0]), sent(t[1]), sent(t[2])};
        const Vec3 e1 = q[(c + 1) % 3] - q[c], e2 = q[(c + 2) % 3] - q[c];
        sum = sum + normalized(cross(q[1] - q[0], q[2] - q[0])) * std::atan2(length(cross(e1, e2)), dot(e1, e2));
    }
    const Vec3 g = normalized(sum);
    return {g.z, -g.x, -g.y};
}

// The positions rounded to four decimals: each coordinate to its nearer value, except where
// the farther one (also within 0.0001 of the exact value) brings in a figure that the nearer
// ones miss by a little: the stored normals at the stated grid points (the first vertex's to
// six decimals) and the smallest triangle's area. Stated positions keep their values.
std::vector<Vec3> roundStored(const std::vector<Vec3>& exact, const std::vector<Tri>& tris, const GarmentData& d)
{
    std::vector<Vec3> pos(exact.size());
    for (std::size_t i = 0; i < pos.size(); ++i)
        pos[i] = {round4(exact[i].x), round4(exact[i].y), round4(exact[i].z)};
    // A stated position takes its stated value wherever that is the farther rounding of every
    // coordinate the nearer one misses.
    auto within = [](double e, double v) { return std::fabs(e - v) < 0.0001 - 1e-12; };
    auto snap = [&](int i, const Vec3& v) {
        if (within(exact[i].x, v.x) && within(exact[i].y, v.y) && within(exact[i].z, v.z))
            pos[i] = v;
    };
    const Divided dv = divide();
    for (const auto& [g, v] : d.pinAt)
        for (std::size_t i = 0; i < dv.grid.size(); ++i)
            if (dv.grid[i] == g)
                snap(static_cast<int>(i), v);
    for (const Vec3& v : d.pinNear) {
        int best = 0;
        for (std::size_t i = 0; i < exact.size(); ++i)
            if (length(exact[i] - v) < length(exact[best] - v))
                best = static_cast<int>(i);
        snap(best, v);
    }
    std::vector<char> stated(pos.size(), 0);
    for (std::size_t i = 0; i < pos.size(); ++i) {
        for (const auto& pin : d.pinAt)
            stated[i] |= length(pos[i] - pin.second) < 1e-9;
        for (const Vec3& pin : d.pinNear)
            stated[i] |= length(pos[i] - pin) < 1e-9;
    }
    // The stored normals aimed at, by the position of their grid point.
    std::vector<std::pair<int, const NormalAim*>> aims;
    for (const NormalAim& n : d.normals)
        if (n.stored)
            for (std::size_t i = 0; i < dv.grid.size(); ++i)
                if (dv.grid[i] == n.grid)
                    aims.push_back({static_cast<int>(i), &n});
    auto excess = [](double v, double target, double tol) { return std::max(0.0, std::fabs(v - target) - tol); };
    // The cage read back from the positions' x (least squares over the division's weights),
    // for the tilted sections whose upper and lower cage points share their x.
    std::vector<std::vector<double>> ata(80, std::vector<double>(80, 0));
    for (const Weights& w : dv.weights)
        for (const auto& [a, wa] : w)
            for (const auto& [b, wb] : w)
                ata[a][b] += wa * wb;
    auto xApart = [&]() {
        std::vector<double> atx(80, 0);
        for (std::size_t i = 0; i < pos.size(); ++i)
            for (const auto& [a, wa] : dv.weights[i])
                atx[a] += wa * static_cast<float>(pos[i].x);
        std::vector<std::vector<double>> m = ata;
        solveLinear(m, atx);
        double worst = 0;
        for (const auto& [k, down] : d.tilt)
            for (int j = 0; j < 4; ++j)
                worst = std::max(worst, std::fabs(atx[garmentCageIndex({0, j, k})] - atx[garmentCageIndex({1, j, k})]));
        return worst;
    };
    auto smallestArea = [&]() {
        double a = kInf;
        for (const Tri& t : tris) {
            Vec3 q[3];
            for (int c = 0; c < 3; ++c)
                q[c] = {static_cast<float>(pos[t[c]].x), static_cast<float>(pos[t[c]].y), static_cast<float>(pos[t[c]].z)};
            a = std::min(a, 0.5 * length(cross(q[1] - q[0], q[2] - q[0])));
        }
        return a;
    };
    // u over the rings whose range is stated, as sent (floats), within 0.00002 of it.
    auto uOff = [&]() {
        double m = 0;
        for (std::size_t i = 0; i < pos.size(); ++i)
            if (const auto band = d.uRing.find(dv.grid[i][2]); band != d.uRing.end()) {
                const Vec3 f{static_cast<float>(pos[i].x), static_cast<float>(pos[i].y), static_cast<float>(pos[i].z)};
                const double u = project(d, f).u;
                m += std::max(0.0, band->second.first - 0.00002 - u) + std::max(0.0, u - band->second.second - 0.00002);
            }
        return m;
    };
    auto shortestEdge = [&]() {
        double e = kInf;
        for (const Tri& t : tris)
            for (int c = 0; c < 3; ++c) {
                const Vec3 a = pos[t[c]], b = pos[t[(c + 1) % 3]];
                const Vec3 fa{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)};
                const Vec3 fb{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z)};
                e = std::min(e, length(fa - fb));
            }
        return e;
    };
    // The surface's area and volume, as sent, beyond 0.03 of the stated values (stated to a
    // tenth, held to 0.05): rounding 314 positions moves each by a few hundredths.
    auto areaVolumeOff = [&]() {
        double area = 0, volume = 0;
        for (const Tri& t : tris) {
            Vec3 q[3];
            for (int c = 0; c < 3; ++c)
                q[c] = {static_cast<float>(pos[t[c]].x), static_cast<float>(pos[t[c]].y), static_cast<float>(pos[t[c]].z)};
            area += 0.5 * length(cross(q[1] - q[0], q[2] - q[0]));
            volume += dot(q[0], cross(q[1], q[2])) / 6;
        }
        return excess(area, d.area, 0.03) + excess(volume, d.volume, 0.03);
    };
    // How far the figures are from their values, beyond half a step of their last digit.
    auto miss = [&]() {
        double m = excess(smallestArea(), d.areaLo, 0.00005) / 0.0001 + excess(xApart(), 0, 0.00005) / 0.0001 +
                   excess(shortestEdge(), d.edgeLo, 0.00005) / 0.0001 + uOff() / 0.0001 + areaVolumeOff() / 0.01;
        for (const auto& [i, n] : aims) {
            const Vec3 g = sentNormal(pos, tris, i, d.stretch);
            for (const double e : {excess(g.x, n->value.x, n->tol), excess(g.y, n->value.y, n->tol),
                                   excess(g.z, n->value.z, n->tol)})
                m += e / n->tol;
        }
        return m;
    };
    // Tries the other rounding of the free coordinates of the given positions, every
    // combination, and keeps the one that misses least.
    auto refine = [&](std::vector<int> around) {
        std::vector<std::pair<int, int>> free; // position, axis
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end()), around.end());
        for (int i : around)
            if (!stated[i])
                for (int axis = 0; axis < 3; ++axis)
                    free.push_back({i, axis});
        if (free.size() > 16)
            free.resize(16);
        auto coordOf = [](Vec3& v, int axis) -> double& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
        auto other = [&](int i, int axis) { // the farther rounding of the exact value
            const double e = axis == 0 ? exact[i].x : axis == 1 ? exact[i].y : exact[i].z;
            const double v = round4(e);
            return round4(v + (e > v ? 0.0001 : -0.0001));
        };
        const std::vector<Vec3> start = pos;
        double best = miss();
        unsigned bestMask = 0;
        for (unsigned mask = 1; mask < (1u << free.size()) && best > 0; ++mask) {
            pos = start;
            for (std::size_t b = 0; b < free.size(); ++b)
                if (mask & (1u << b))
                    coordOf(pos[free[b].first], free[b].second) = other(free[b].first, free[b].second);
            const double m = miss();
            if (m < best) {
                best = m;
                bestMask = mask;
            }
        }
        pos = start;
        for (std::size_t b = 0; b < free.size(); ++b)
            if (bestMask & (1u << b))
                coordOf(pos[free[b].first], free[b].second) = other(free[b].first, free[b].second);
    };
    // Around the first vertex, whose normal is stated to six decimals.
    std::vector<int> ring;
    for (const Tri& t : tris)
        if (t[0] == tris[0][0] || t[1] == tris[0][0] || t[2] == tris[0][0])
            ring.insert(ring.end(), t.begin(), t.end());
    refine(ring);
    // The smallest triangle.
    const Mesh rounded{pos, tris};
    std::size_t smallest = 0;
    for (std::size_t t = 0; t < tris.size(); ++t)
        if (triangleArea(rounded, tris[t]) < triangleArea(rounded, tris[smallest]))
            smallest = t;
    refine({tris[smallest][0], tris[smallest][1], tris[smallest][2]});
    // Where the upper and lower cage points of the tilted sections, read back from the
    // rounded positions, still stand apart in x: each free x in turn takes its other rounding
    // where that misses less.
    // the rounded positions, still stand apart in x, or u leaves a ring's range: each free
    // coordinate in turn takes its other rounding where that misses less.
    auto coordOf = [](Vec3& v, int axis) -> double& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    for (int sweep = 0; sweep < 3 && miss() > 0; ++sweep)
        for (std::size_t i = 0; i < pos.size(); ++i)
            for (int axis = 0; axis < 3; ++axis) {
                if (stated[i])
                    continue;
                double& c = coordOf(pos[i], axis);
                const double e = axis == 0 ? exact[i].x : axis == 1 ? exact[i].y : exact[i].z;
                const double before = miss(), kept = c, v = round4(e);
                c = kept != v ? v : round4(v + (e > v ? 0.0001 : -0.0001));
                if (miss() >= before)
                    c = kept;
            }
    return pos;
}

// The cage laid out from its sections.
std::vector<Vec3> layoutCage(const GarmentData& d)
{
    std::vector<Vec3> cage(80);
    for (int k = 0; k < kK; ++k) {
        const Section& s = d.section[k];
        const Vec3 along = normalized(d.section[std::min(k + 1, kK - 1)].centre - d.section[std::max(k - 1, 0)].centre);
        // Down: given, or leaning outward from the body's axis (the vertical through x = z = 0).
        Vec3 down;
        if (d.tilt.count(k)) {
            down = d.tilt.at(k);
        } else {
            const double lean = d.lean.at(k) * M_PI / 180.0;
            down = Vec3{0, -std::cos(lean), 0} + normalized(Vec3{s.centre.x, 0, s.centre.z}) * std::sin(lean);
        }
        down = normalized(down);
        const Vec3 out = normalized(cross(down, along));
        for (int j = 0; j < 4; ++j) {
            const bool middle = j == 1 || j == 2;
            const double height = middle ? s.heightMiddle : s.heightOuter;
            const double across = (j == 0 ? -s.width : j == 3 ? s.width : j == 1 ? -s.gap : s.gap) * 0.5;
            for (int i = 0; i < 2; ++i) {
                Vec3 p = s.centre + down * ((i - 0.5) * height) + out * across;
                // A pointed end: its middle points out beyond its outer ones, about the centre.
                if (auto pt = d.point.find(k); pt != d.point.end())
                    p = p + along * ((k == 0 ? -1 : 1) * (middle ? 0.5 : -0.5) * pt->second);
                cage[garmentCageIndex({i, j, k})] = p;
            }
        }
    }
    return cage;
}

const char* const kCageFile = "figure_garment_cage.txt";

// The model divided from the cage: positions rounded, normals and texture coordinates by
// their rules.
Model garmentModel(const GarmentData& d, const CageSolve& solve, const std::vector<Vec3>& cage)
{
    const Divided& dv = solve.divided();
    Model model;
    for (const Tri& t : dv.tris)
        model.mesh.tri.push_back(t);
    model.mesh.pos = roundStored(solve.positions(cage), model.mesh.tri, d);
    model.cornerNormal =
        angleWeightedNormals(model.mesh, scaleMat(1, 1, d.stretch), nullptr, permuteMat(2, 1, 0, -1, 1, -1));
    // Texture coordinates: longitude and latitude in the stretched space about the centre,
    // turned about z; a triangle across the zero meridian takes its upper values less one.
    for (const Tri& t : model.mesh.tri) {
        Vec2 uv[3];
        double lo = 1e300, hi = -1e300;
        for (int c = 0; c < 3; ++c) {
            uv[c] = project(d, model.mesh.pos[t[c]]);
            lo = std::min(lo, uv[c].u);
            hi = std::max(hi, uv[c].u);
        }
        for (Vec2& v : uv) {
            if (hi - lo > 0.5 && v.u > 0.5)
                v.u -= 1;
            model.cornerTex.push_back(v);
        }
    }
    return model;
}

} // namespace

std::string authorFigureGarment(const std::string& dataDir)
{
    const GarmentData d = readGarment(dataDir + "/figure_garment.txt");
    CageSolve solve(d, buildFigureWings(dataDir).mesh.pos);
    // The extent first; then, from there, the drawn heights along the back, which take the
    // narrow sections' leans nearer one another (sections 8 and 9 lean 104 degrees apart
    // after the solve, which draws the band 8.04 high between them).
    const std::vector<Vec3> cage =
        finishCage(solve, finishCage(solve, solveCage(solve, layoutCage(d)), false), true);
    std::string text = "# Figure garment: the solved cage, written by `modelgen_author figure_garment` from\n"
                       "# figure_garment.txt (and the wings it keeps clear of). The build divides this cage.\n"
                       "#\n";
    text += madeFromLine(dataDir, "figure_garment.txt");
    text += "#\n# cage <i 0-1> <j 0-3> <k 0-9> <x y z>, exact (17 significant digits)\n";
    char line[160];
    for (int k = 0; k < kK; ++k)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 2; ++i) {
                const Vec3 c = cage[garmentCageIndex({i, j, k})];
                std::snprintf(line, sizeof line, "cage %d %d %d %.17g %.17g %.17g\n", i, j, k, c.x, c.y, c.z);
                text += line;
            }
    return text;
}

Model buildFigureGarment(const std::string& dataDir)
{
    const GarmentData d = readGarment(dataDir + "/figure_garment.txt");
    const ContentFile cageFile(dataDir + "/" + kCageFile);
    checkMadeFrom(cageFile, dataDir, "figure_garment");
    std::vector<Vec3> cage(80);
    std::vector<char> seen(80, 0);
    for (const ContentLine* l : cageFile.all("cage")) {
        cageFile.need(*l, 6);
        std::array<int, 3> g{};
        for (int a = 0; a < 3; ++a) {
            const double v = l->number(a);
            if (v != std::floor(v) || v < 0 || v >= (a == 0 ? 2 : a == 1 ? 4 : kK))
                cageFile.fail(*l, "no such cage point");
            g[a] = static_cast<int>(v);
        }
        const int q = garmentCageIndex({g[0], g[1], g[2]});
        if (seen[q])
            cageFile.fail(*l, "cage point given twice");
        seen[q] = 1;
        cage[q] = vec(*l, 3);
    }
    if (std::count(seen.begin(), seen.end(), 1) != 80)
        throw std::runtime_error(dataDir + "/" + kCageFile + ": expected 80 cage points");
    return garmentModel(d, CageSolve(d, {}), cage);
}

} // namespace mg
