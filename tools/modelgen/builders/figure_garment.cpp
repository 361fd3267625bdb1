// The figure's garment, from data/figure_garment.txt: one Catmull-Clark step of a cage with
// the connectivity of a 1 x 3 x 9 box bent into a band around the waist and hips. The cage
// is laid out from its sections, then moved as little as possible so that the stated
// positions of the surface hold. Normals are smooth normals with z stretched, stored as
// (gz, -gx, -gy); texture coordinates a spherical projection in the stretched space, with
// a seam where the band crosses the projection's zero meridian.
#include "builders.h"
#include "content_file.h"
#include "garment_cage.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

namespace mg {

namespace {

constexpr int kK = 10; // sections
using Cage = GarmentCagePoint;
using Weights = std::map<int, double>; // cage point -> weight

double round4(double v) { return std::round(v * 1e4) / 1e4; }
Vec3 vec(const ContentLine& l, std::size_t at) { return {l.number(at), l.number(at + 1), l.number(at + 2)}; }

struct Section {
    Vec3 centre;
    double heightOuter = 0, heightMiddle = 0, width = 0, gap = 0;
};
struct GarmentData {
    Section section[kK];
    std::map<int, Vec3> tilt;   // k -> down, as given
    std::map<int, double> lean; // k -> degrees outward from straight down
    std::vector<AxisBound> bounds;
    double vLow = 0, vHigh = 1; // the band of the picture that the garment uses

    std::map<int, std::pair<double, double>> point; // k -> middle reach, upper reach
    std::vector<std::pair<std::array<int, 3>, Vec3>> pinAt;
    std::vector<Vec3> pinNear;
    double stretch = 1;
    Vec3 texCentre;
    double texTurnDeg = 0;
};

GarmentData readGarment(const std::string& path)
{
    const ContentFile f(path);
    GarmentData d;
    int sections = 0;
    for (const ContentLine* l : f.all("section")) {
        f.need(*l, 8);
        const double k = l->number(0);
        if (k != std::floor(k) || k < 0 || k >= kK)
            f.fail(*l, "no such section");
        d.section[static_cast<int>(k)] = {vec(*l, 1), l->number(4), l->number(5), l->number(6), l->number(7)};
        ++sections;
    }
    if (sections != kK)
        throw std::runtime_error(path + ": expected sections 0 to 9");
    for (const ContentLine* l : f.all("tilt")) {
        f.need(*l, 4);
        d.tilt[static_cast<int>(l->number(0))] = normalized(vec(*l, 1));
    }
    for (const ContentLine* l : f.all("lean")) {
        f.need(*l, 2);
        d.lean[static_cast<int>(l->number(0))] = l->number(1);
    }
    for (int k = 0; k < kK; ++k)
        if (d.tilt.count(k) + d.lean.count(k) != 1)
            throw std::runtime_error(path + ": expected a tilt or a lean for section " + std::to_string(k));
    d.bounds = readAxisBounds(f);
    for (const ContentLine* l : f.all("point")) {
        f.need(*l, 3);
        d.point[static_cast<int>(l->number(0))] = {l->number(1), l->number(2)};
    }
    for (const ContentLine* l : f.all("pinat")) {
        f.need(*l, 6);
        d.pinAt.push_back({{static_cast<int>(l->number(0)), static_cast<int>(l->number(1)), static_cast<int>(l->number(2))},
                           vec(*l, 3)});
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

} // namespace

Model buildFigureGarment(const std::string& dataDir)
{
    const GarmentData d = readGarment(dataDir + "/figure_garment.txt");
    // The cage from its sections.
    std::vector<Vec3> cage(80);
    for (int k = 0; k < kK; ++k) {
        const Section& s = d.section[k];
        const Vec3 along = normalized(d.section[std::min(k + 1, kK - 1)].centre - d.section[std::max(k - 1, 0)].centre);
        // Down: given, or leaning outward from the body's axis (the vertical through x = z = 0);
        // the height runs along it whichever way the band runs, so that the band's faces stay
        // upright where it rises.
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
                if (auto pt = d.point.find(k); pt != d.point.end()) {
                    const double sign = k == 0 ? -1 : 1;
                    p = p + along * (sign * ((middle ? pt->second.first : 0) + (i == 0 ? pt->second.second : 0)));
                }
                cage[garmentCageIndex({i, j, k})] = p;
            }
        }
    }
    const Divided dv = divide();
    const int np = static_cast<int>(dv.weights.size());
    auto positions = [&]() {
        std::vector<Vec3> p(np);
        for (int i = 0; i < np; ++i)
            for (const auto& [q, w] : dv.weights[i])
                p[i] = p[i] + cage[q] * w;
        return p;
    };
    // The stated positions: the least move of the cage that brings them there; positions that
    // then lie beyond the band's extent are drawn just inside it, and the move made again.
    {
        const std::vector<Vec3> start = positions();
        std::vector<std::pair<int, Vec3>> pins;
        for (const auto& [g, v] : d.pinAt) {
            const auto it = std::find(dv.grid.begin(), dv.grid.end(), g);
            if (it == dv.grid.end())
                throw std::runtime_error("figure garment: no position at a pinned grid point");
            pins.push_back({static_cast<int>(it - dv.grid.begin()), v});
        }
        for (const Vec3& v : d.pinNear) {
            int best = 0;
            for (int i = 1; i < np; ++i)
                if (length(start[i] - v) < length(start[best] - v))
                    best = i;
            for (const auto& pin : pins)
                if (pin.first == best)
                    throw std::runtime_error("figure garment: two stated positions fall on one");
            pins.push_back({best, v});
        }
        auto coord = [](const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
        std::map<std::pair<int, int>, double> inside; // (position, axis or 3 for v) -> value
        const std::vector<Vec3> base = cage;
        for (int round = 0; round < 20; ++round) {
            std::vector<std::vector<double>> rows;
            std::vector<double> values;
            auto condition = [&](int i, int axis, double want) {
                std::vector<double> row(3 * 80, 0);
                double now = 0;
                for (const auto& [q, w] : dv.weights[i]) {
                    row[3 * q + axis] = w;
                    now += w * coord(base[q], axis);
                }
                rows.push_back(row);
                values.push_back(want - now);
            };
            for (const auto& [i, v] : pins)
                for (int axis = 0; axis < 3; ++axis)
                    condition(i, axis, coord(v, axis));
            const std::vector<Vec3> now = positions();
            for (const auto& [ia, v] : inside) {
                if (ia.second < 3) {
                    condition(ia.first, ia.second, v);
                    continue;
                }
                // v, linear about where the position is now.
                const int i = ia.first;
                const double v0 = project(d, now[i]).v;
                double grad[3];
                for (int axis = 0; axis < 3; ++axis) {
                    Vec3 q = now[i];
                    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) += 1e-4;
                    grad[axis] = (project(d, q).v - v0) / 1e-4;
                }
                std::vector<double> row(3 * 80, 0);
                double moved = 0;
                for (const auto& [q, w] : dv.weights[i])
                    for (int axis = 0; axis < 3; ++axis) {
                        row[3 * q + axis] = w * grad[axis];
                        moved += w * grad[axis] * (coord(cage[q], axis) - coord(base[q], axis));
                    }
                rows.push_back(row);
                values.push_back(v - v0 + moved);
            }
            const std::vector<double> x = leastChange(rows, values);
            for (int q = 0; q < 80; ++q)
                cage[q] = base[q] + Vec3{x[3 * q], x[3 * q + 1], x[3 * q + 2]};
            const std::vector<Vec3> p = positions();
            bool more = false;

            std::vector<char> pinned(np, 0);
            for (const auto& pin : pins)
                pinned[pin.first] = 1;
            for (const AxisBound& bd : d.bounds)
                for (int i = 0; i < np; ++i) {
                    const double c = coord(p[i], bd.axis);
                    const bool beyond = !pinned[i] && (bd.max ? c > bd.value + 1e-7 : c < bd.value - 1e-7);
                    if (beyond && !inside.count({i, bd.axis})) {
                        inside[{i, bd.axis}] = bd.value + (bd.max ? -0.0003 : 0.0003);
                        more = true;
                    }
                }
            // The texture's height: no v outside the band of the picture that the garment uses.
            for (int i = 0; i < np; ++i) {
                const double v = project(d, p[i]).v;
                if (!pinned[i] && (v < d.vLow - 1e-7 || v > d.vHigh + 1e-7) && !inside.count({i, 3})) {
                    inside[{i, 3}] = v < d.vLow ? d.vLow + 0.0001 : d.vHigh - 0.0001;
                    more = true;
                }
            }
            if (!more)
                break;
        }
    }

    Model model;
    model.mesh.pos = positions();
    for (Vec3& v : model.mesh.pos)
        v = {round4(v.x), round4(v.y), round4(v.z)};
    for (const Tri& t : dv.tris)
        model.mesh.tri.push_back(t);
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

} // namespace mg
