// The figure's garment in the expectation table.
#include "../table_kit.h"
#include "garment_cage.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace mg {

namespace {

const std::string kName = "DrawMeshFigureGarment";

using Lattice = GarmentCagePoint;

// Solves the n by n system in place (partial pivoting); false when singular.
bool solve(std::vector<std::vector<double>>& a, std::vector<double>& b)
{
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        if (std::fabs(a[p][c]) < 1e-12)
            return false;
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (std::size_t r = 0; r < n; ++r)
            if (r != c) {
                const double f = a[r][c] / a[c][c];
                for (std::size_t k = c; k < n; ++k)
                    a[r][k] -= f * a[c][k];
                b[r] -= f * b[c];
            }
    }
    for (std::size_t c = 0; c < n; ++c)
        b[c] /= a[c][c];
    return true;
}

void garmentFacts(const Analysis& a, Report& rep)
{
    const auto faces = garmentCageFaces();
    if (a.rows.size() != faces.size() * 24) {
        rep.failures.push_back(kName + ": the stream does not hold 78 cage faces of 8 triangles");
        return;
    }
    // Emission structure: per face, F third of triangles 0, 2, 4, 6 and first of 1, 3, 5, 7;
    // each pair's second triangle begins where the first ended; the corners' roles.
    int offStructure = 0;
    std::map<int, std::map<int, double>> role; // position -> weights over cage points
    std::map<int, int> roleKind;                // 0 vertex, 1 edge, 2 face point
    auto claim = [&](int pos, int kind, std::map<int, double> w) {
        auto [it, fresh] = roleKind.emplace(pos, kind);
        offStructure += !fresh && it->second != kind;
        if (fresh)
            role[pos] = std::move(w);
    };
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::size_t base = 24 * f;
        const int F = a.cornerPos[base + 2];
        std::map<int, double> fw;
        for (const Lattice& l : faces[f])
            fw[garmentCageIndex(l)] += 0.25;
        claim(F, 2, fw);
        for (int k = 0; k < 4; ++k) {
            const std::size_t t0 = base + 6 * k, t1 = t0 + 3;
            offStructure += a.cornerPos[t0 + 2] != F || a.cornerPos[t1] != F;
            offStructure += a.cornerPos[t1] != a.cornerPos[t0 + 2] || a.cornerPos[t1 + 2] != a.cornerPos[t0];
            claim(a.cornerPos[t0], 0, {{garmentCageIndex(faces[f][k]), 1}});
            claim(a.cornerPos[t0 + 1], 1,
                  {{garmentCageIndex(faces[f][k]), 0.5}, {garmentCageIndex(faces[f][(k + 1) % 4]), 0.5}});
        }
    }
    rep.equal(offStructure, 0, kName + " triangles off the emission structure of the cage faces");
    // Rows per position: 6 at the box corners, 8 at other vertex points and face points, 4 at edge points.
    std::map<int, int> rowsAt;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        rowsAt[a.cornerPos[i]]++;
    int six = 0, eight = 0, four = 0;
    for (const auto& [p, n] : rowsAt) {
        six += n == 6 && roleKind[p] == 0;
        eight += n == 8 && roleKind[p] != 1;
        four += n == 4 && roleKind[p] == 1;
    }
    rep.expect(six == 8 && eight == 150 && four == 156, kName + " rows per position other than 6 at the 8 box corners, "
                                                                "8 at other vertex and face points, 4 at edge points");

    // Catmull-Clark without the cage: every position a fixed combination of the 80 unknown cage
    // points (the face points' and edge points' own rules, the vertex points' from the faces and
    // edges at the point); the cage that fits them best leaves every coordinate within 0.0001.
    std::map<std::pair<int, int>, std::vector<int>> edgeFaces;
    std::map<int, std::vector<int>> pointFaces;
    std::map<int, std::set<int>> neighbours;
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (int k = 0; k < 4; ++k) {
            const int p = garmentCageIndex(faces[f][k]), q = garmentCageIndex(faces[f][(k + 1) % 4]);
            edgeFaces[{std::min(p, q), std::max(p, q)}].push_back(static_cast<int>(f));
            pointFaces[p].push_back(static_cast<int>(f));
            neighbours[p].insert(q);
            neighbours[q].insert(p);
        }
    auto facePoint = [&](int f) {
        std::map<int, double> w;
        for (const Lattice& l : faces[f])
            w[garmentCageIndex(l)] += 0.25;
        return w;
    };
    std::vector<std::pair<int, std::map<int, double>>> combos;
    for (const auto& [pos, kind] : roleKind) {
        std::map<int, double> w;
        if (kind == 2) {
            w = role[pos];
        } else if (kind == 1) {
            int p = -1, q = -1;
            for (const auto& [c, v] : role[pos])
                (p < 0 ? p : q) = c;
            w = {{p, 0.25}, {q, 0.25}};
            for (int f : edgeFaces[{std::min(p, q), std::max(p, q)}])
                for (const auto& [c, v] : facePoint(f))
                    w[c] += 0.25 * v;
        } else {
            const int p = role[pos].begin()->first;
            const double n = pointFaces[p].size();
            w[p] += (n - 3) / n;
            for (int f : pointFaces[p])
                for (const auto& [c, v] : facePoint(f))
                    w[c] += v / (n * n);
            for (int q : neighbours[p]) {
                w[p] += 1 / (n * n);
                w[q] += 1 / (n * n);
            }
        }
        combos.push_back({pos, w});
    }
    double worstFit = 0;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<std::vector<double>> ata(80, std::vector<double>(80, 0));
        std::vector<double> atb(80, 0);
        for (const auto& [pos, w] : combos) {
            const Vec3 p = a.mesh.pos[pos];
            const double v = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            for (const auto& [i, wi] : w) {
                atb[i] += wi * v;
                for (const auto& [j, wj] : w)
                    ata[i][j] += wi * wj;
            }
        }
        if (!solve(ata, atb)) {
            rep.failures.push_back(kName + ": the positions do not fix a cage");
            return;
        }
        for (const auto& [pos, w] : combos) {
            const Vec3 p = a.mesh.pos[pos];
            double fit = 0;
            for (const auto& [i, wi] : w)
                fit += wi * atb[i];
            worstFit = std::max(worstFit, std::fabs(fit - (axis == 0 ? p.x : axis == 1 ? p.y : p.z)));
        }
    }
    rep.expect(worstFit <= 0.0001 + kWideSlack,
               kName + " positions off one Catmull-Clark step of a cage by up to " + std::to_string(worstFit));

    // Texture coordinates: the spherical projection and the seam rule, within 0.0001.
    const double th = rad(2.6731);
    int offProjection = 0, shifted = 0;
    for (std::size_t t = 0; t < a.rows.size() / 3; ++t) {
        double u[3], v[3];
        for (int c = 0; c < 3; ++c) {
            const Vec3 p = a.p(3 * t + c);
            const Vec3 d{p.x - 11.9742, p.y + 49.7812, 1.55424 * (p.z + 3.1598)};
            const double aa = d.x * std::cos(th) + d.y * std::sin(th), b = -d.x * std::sin(th) + d.y * std::cos(th);
            u[c] = std::atan2(-d.z, aa) / (2 * M_PI);
            if (u[c] < 0)
                u[c] += 1;
            v[c] = 0.5 + std::asin(b / length(d)) / M_PI;
        }
        const bool across = *std::max_element(u, u + 3) - *std::min_element(u, u + 3) > 0.5;
        shifted += across;
        for (int c = 0; c < 3; ++c) {
            const double want = across && u[c] > 0.5 ? u[c] - 1 : u[c];
            offProjection += std::fabs(a.t(3 * t + c).u - want) > 0.0001 + kFloatSlack ||
                             std::fabs(a.t(3 * t + c).v - v[c]) > 0.0001 + kFloatSlack;
        }
    }
    rep.equal(offProjection, 0, kName + " texture coordinates off the projection and seam rule");
    rep.equal(shifted, 32, kName + " triangles across the seam");
    std::map<int, std::set<std::pair<float, float>>> texAt;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        texAt[a.cornerPos[i]].insert({a.rows[i].t[0], a.rows[i].t[1]});
    int seam = 0, badSeam = 0;
    for (const auto& [p, set] : texAt) {
        if (set.size() < 2)
            continue;
        ++seam;
        badSeam += set.size() != 2 || set.begin()->second != set.rbegin()->second ||
                   std::fabs(set.rbegin()->first - set.begin()->first - 1) > kFloatSlack;
    }
    rep.equal(seam, 16, kName + " positions with two texture coordinates");
    rep.equal(badSeam, 0, kName + " seam positions whose two texture coordinates are not one apart in u alone");

    // The six extreme positions.
    const Vec3 extremes[6] = {{20.3205, -99.9558, 21.0526}, {-26.0625, -40.9409, 9.4539}, {-70.9156, -64.9881, -3.0851},
                              {37.5829, -66.1144, -3.905},  {8.6362, -96.3347, 27.401},   {5.2728, -49.5486, -33.72}};
    for (const Vec3& x : extremes) {
        bool found = false;
        for (const Vec3& p : a.mesh.pos)
            found |= length(p - x) <= kWideSlack;
        rep.expect(found, kName + " no position at a stated extreme");
    }
    // Triangle areas and edges within the stated ranges; the surface's area.
    double smallA = 1e300, largeA = 0, shortE = 1e300, longE = 0;
    for (const Tri& t : a.mesh.tri) {
        const double ar = triangleArea(a.mesh, t);
        smallA = std::min(smallA, ar);
        largeA = std::max(largeA, ar);
        for (int c = 0; c < 3; ++c) {
            const double e = length(a.mesh.pos[t[c]] - a.mesh.pos[t[(c + 1) % 3]]);
            shortE = std::min(shortE, e);
            longE = std::max(longE, e);
        }
    }
    rep.expect(smallA >= 1.3955 && largeA <= 121.84, kName + " triangle areas from " + std::to_string(smallA) + " to " +
                                                         std::to_string(largeA) + ", beyond 1.3955 to 121.84");
    rep.expect(shortE >= 0.3697 && longE <= 26.98, kName + " edges from " + std::to_string(shortE) + " to " +
                                                       std::to_string(longE) + ", beyond 0.3697 to 26.98");
    rep.near(surfaceArea(a.mesh), 10039.8, 0.05, kName + " surface area");
}

} // namespace

ModelExpect expectFigureGarment()
{
    ModelExpect e;
    e.function = kName;
    e.rows = 1872;
    e.positions = 314;
    e.normals = 314;
    e.texcoords = 330;
    e.vertices = 330;
    e.x = {-70.9156, 37.5829};
    e.y = {-99.9558, -40.9409};
    e.z = {-33.72, 27.401};
    e.s = {-0.1065, 0.9013};
    e.t = {0.1817, 0.5814};
    e.boundTol = kWideSlack;
    e.volume = 25935.1;
    e.volumeTol = 0.05;
    e.telling = {
        {0, {-0.8193, -0.5405, 0.1911}, {0.5089, 0.4466}, {-56.8975, -64.7916, -0.6448}},
        {1, {-0.7907, -0.3775, 0.4819}, {0.5124, 0.4224}, {-57.9781, -70.7513, 0.403}},
        {2, {-0.8544, -0.0973, 0.5105}, {0.5034, 0.4413}, {-64.9126, -67.8797, -2.0857}},
        {338, {0.3899, -0.875, -0.287}, {0.8935, 0.2784}, {34.339, -71.4839, 7.6916}},
        {350, {0.3899, -0.875, -0.287}, {-0.1065, 0.2784}, {34.339, -71.4839, 7.6916}},
        {1871, {-0.0669, 0.8825, 0.4655}, {0.4674, 0.5178}, {-33.6381, -49.3013, -9.2523}},
    };
    // Positions as stated; normals and texture coordinates follow them and their neighbours
    // by the rules, which are content.
    e.tellPosTol = kWideSlack;
    e.tellTexTol = 0.0001 + kFloatSlack;
    e.tellNormalTol = 0.05;
    e.normalRule = {scaleMat(1, 1, 1.55424), permuteMat(2, 1, 0, -1, 1, -1), 0.02, 0.01};
    e.facts = garmentFacts;
    // Figures of the content that a cage laid out from the section table and moved least onto
    // the stated positions does not reach: the texture's extent along the band (within
    // 0.005), the volume (within 0.1 per cent), the area (within 2.5 per cent), the triangles
    // of the pointed ends, and the normals of four telling rows, which follow the cage.
    e.gaps = {"smallest s", "largest s", "signed volume", "surface area", "triangle areas from", "edges from",
              "row 2 ny", "row 338 nz", "row 350 nz", "row 1871 n"};
    return e;
}

} // namespace mg
