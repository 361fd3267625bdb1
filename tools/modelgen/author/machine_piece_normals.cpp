// The machine piece's authoring: the rings next to the poles matched to the stated normals.
#include "machine_piece_stages.h"

#include "builders.h"
#include "stored.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace mg::piece {

namespace {

// The stage that matches the stated normals (matchNormals): its free coordinates and the
// residuals, each of which can be taken alone.
struct NormalMatch {
    // A free coordinate and its bounds.
    struct Var {
        int point, axis;
        double lo, hi;
        int partner; // x moves with the mirror segment's x (-1: none)
    };
    // Three residuals per stated normal (kind 0: index of the target, component), one per
    // touched position (kind 1: turned too far).
    struct Term {
        int kind, index, component;
    };

    const Params& p;
    Mesh& mesh;
    const Mat3 frame = scaleMat(1.05, 1.0, 1.8536) * rotXDeg(175.0);
    std::vector<std::vector<int>> fans;        // per position: its triangles
    std::vector<std::pair<int, Vec3>> targets; // the stated normals by position
    std::vector<Var> vars;
    std::set<int> touched;               // the positions whose normals the moves reach
    std::vector<Term> terms;
    std::vector<std::vector<int>> reach; // per variable: the terms it reaches

    NormalMatch(const Params& params, Mesh& m);
    void findFreeCoordinates();
    void move(const Var& v, double d);
    void findTerms();
    double term(const Term& t) const;
    std::vector<double> residuals() const;
    int broken() const;
    void descend();
};

NormalMatch::NormalMatch(const Params& params, Mesh& m) : p(params), mesh(m), fans(m.pos.size())
{
    for (std::size_t t = 0; t < mesh.tri.size(); ++t)
        for (int c : mesh.tri[t])
            fans[c].push_back(static_cast<int>(t));
    for (const auto& [rs, n] : p.normals)
        targets.push_back({machinePieceIndex(rs.first, rs.second), n});
}

// The free coordinates and their bounds: y and z of the rings next to the poles and the
// ones after them, but for the positions that reach an extent; x of mirror pairs.
void NormalMatch::findFreeCoordinates()
{
    const std::set<int> pinned = fixedPositions(p);
    for (int r : {1, 2, kRings - 2, kRings - 1})
        for (int axis = 1; axis < 3; ++axis) {
            int imin = machinePieceIndex(r, 0), imax = machinePieceIndex(r, 0);
            for (int s = 0; s < kSegments; ++s) {
                if (coord(mesh.pos[machinePieceIndex(r, s)], axis) < coord(mesh.pos[imin], axis))
                    imin = machinePieceIndex(r, s);
                if (coord(mesh.pos[machinePieceIndex(r, s)], axis) > coord(mesh.pos[imax], axis))
                    imax = machinePieceIndex(r, s);
            }
            for (int s = 0; s < kSegments; ++s) {
                const int i = machinePieceIndex(r, s);
                if (!pinned.count(i) && i != imin && i != imax)
                    vars.push_back({i, axis, p.extent[r][2 * axis], p.extent[r][2 * axis + 1], -1});
            }
        }
    // x of mirror pairs (the even part), within the ring's x extents on both sides.
    for (int r : {1, 2, kRings - 2, kRings - 1}) {
        int imin = machinePieceIndex(r, 0), imax = machinePieceIndex(r, 0);
        for (int s = 0; s < kSegments; ++s) {
            if (mesh.pos[machinePieceIndex(r, s)].x < mesh.pos[imin].x)
                imin = machinePieceIndex(r, s);
            if (mesh.pos[machinePieceIndex(r, s)].x > mesh.pos[imax].x)
                imax = machinePieceIndex(r, s);
        }
        for (int s = 1; s < kSegments / 2; ++s) {
            const int i = machinePieceIndex(r, s), j = machinePieceIndex(r, kSegments - s);
            if (pinned.count(i) || pinned.count(j) || i == imin || i == imax || j == imin || j == imax)
                continue;
            const double d = mesh.pos[j].x - mesh.pos[i].x; // x(j) = x(i) + d, kept
            const double lo = std::max(p.extent[r][0], p.extent[r][0] - d);
            const double hi = std::min(p.extent[r][1], p.extent[r][1] - d);
            vars.push_back({i, 0, lo, hi, j});
        }
    }
}

// Moves a variable by d, its mirror partner's x along; values stay on four decimals
// once they are there.
void NormalMatch::move(const Var& v, double d)
{
    coord(mesh.pos[v.point], v.axis) += d;
    if (v.partner >= 0)
        mesh.pos[v.partner].x += d;
}

// The terms, and which of them each variable reaches: those of the positions and
// triangles around it.
void NormalMatch::findTerms()
{
    for (const Var& v : vars)
        for (int t : fans[v.point])
            for (int c : mesh.tri[t])
                touched.insert(c);
    for (std::size_t k = 0; k < targets.size(); ++k)
        for (int c = 0; c < 3; ++c)
            terms.push_back({0, static_cast<int>(k), c});
    for (int v : touched)
        terms.push_back({1, v, 0});
    reach.resize(vars.size());
    for (std::size_t j = 0; j < vars.size(); ++j) {
        std::set<int> near{vars[j].point};
        for (int p0 : {vars[j].point, vars[j].partner})
            if (p0 >= 0)
                for (int t : fans[p0])
                    for (int c : mesh.tri[t])
                        near.insert(c);
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const Term& t = terms[i];
            if ((t.kind == 0 && near.count(targets[t.index].first)) || (t.kind == 1 && near.count(t.index)))
                reach[j].push_back(static_cast<int>(i));
        }
    }
}

double NormalMatch::term(const Term& t) const
{
    if (t.kind == 0) {
        const Vec3 d = ruleNormal(mesh, fans, targets[t.index].first, frame) - targets[t.index].second;
        return t.component == 0 ? d.x : t.component == 1 ? d.y : d.z;
    }
    // Every written normal stays within 21.7 degrees of the half-turned surface normal.
    const Vec3 g = ruleNormal(mesh, fans, t.index, Mat3{});
    return 0.1 * std::max(0.0, angleDeg(ruleNormal(mesh, fans, t.index, frame), {g.x, -g.y, -g.z}) - 21.4);
}

std::vector<double> NormalMatch::residuals() const
{
    std::vector<double> res;
    for (const Term& t : terms)
        res.push_back(term(t));
    return res;
}

// Normals turned too far, with no margin.
int NormalMatch::broken() const
{
    int n = 0;
    for (int v : touched) {
        const Vec3 g = ruleNormal(mesh, fans, v, Mat3{});
        n += angleDeg(ruleNormal(mesh, fans, v, frame), {g.x, -g.y, -g.z}) > 21.7;
    }
    return n;
}

// Levenberg-Marquardt steps over the free coordinates, each kept within the extents.
void NormalMatch::descend()
{
    const std::size_t n = vars.size();
    double lambda = 1e-3;
    for (int iter = 0; iter < 150; ++iter) {
        const std::vector<double> r0 = residuals();
        double cost0 = 0;
        for (double v : r0)
            cost0 += v * v;
        std::vector<std::vector<double>> J(r0.size(), std::vector<double>(n, 0));
        for (std::size_t j = 0; j < n; ++j) {
            move(vars[j], 1e-6);
            for (int i : reach[j])
                J[i][j] = (term(terms[i]) - r0[i]) / 1e-6;
            move(vars[j], -1e-6);
        }
        std::vector<std::vector<double>> A(n, std::vector<double>(n, 0));
        std::vector<double> g(n, 0);
        for (std::size_t i = 0; i < r0.size(); ++i)
            for (std::size_t j = 0; j < n; ++j) {
                if (J[i][j] == 0)
                    continue;
                g[j] -= J[i][j] * r0[i];
                for (std::size_t k = 0; k < n; ++k)
                    A[j][k] += J[i][j] * J[i][k];
            }
        for (std::size_t j = 0; j < n; ++j)
            A[j][j] += lambda;
        std::vector<double> step = g;
        if (!solveLinear(A, step))
            throw std::runtime_error("machine piece: the damped normal equations are singular");
        std::vector<double> keep(n);
        for (std::size_t j = 0; j < n; ++j) {
            const double c = coord(mesh.pos[vars[j].point], vars[j].axis);
            keep[j] = c;
            move(vars[j], std::clamp(c + step[j], vars[j].lo, vars[j].hi) - c);
        }
        double cost1 = 0;
        for (double v : residuals())
            cost1 += v * v;
        if (cost1 > cost0) {
            for (std::size_t j = 0; j < n; ++j)
                move(vars[j], keep[j] - coord(mesh.pos[vars[j].point], vars[j].axis));
            lambda *= 10;
        } else {
            lambda = std::max(1e-9, lambda * 0.3);
        }
    }
}

} // namespace

// Moves the free y and z of the rings next to the poles until the rule gives the stated
// normals there, keeping every normal near the half-turned surface normal and every ring within
// its extents (the positions that reach an extent stay).
void matchNormals(const Params& p, Mesh& mesh, const std::string& path)
{
    NormalMatch match(p, mesh);
    if (match.targets.empty())
        return;
    match.findFreeCoordinates();
    match.findTerms();
    match.descend();
    // Four decimals again.
    for (const NormalMatch::Var& v : match.vars)
        match.move(v, round4(coord(mesh.pos[v.point], v.axis)) - coord(mesh.pos[v.point], v.axis));
    // A stated normal that the rings' extents leave out of reach stays as near as it came
    // (the checker names it); a penalty is never left.
    if (match.broken() > 0)
        throw std::runtime_error(path + ": the rings next to the poles turn a normal too far");
}

} // namespace mg::piece
