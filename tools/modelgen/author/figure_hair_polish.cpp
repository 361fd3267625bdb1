// The hair's last authoring stage: each telling row's normal is the rule on the stored
// four-decimal positions, rounded, so it is met by moving the positions around the row's own
// (which the table fixes): a damped Gauss-Newton fit over the smooth freedoms near it, the
// solve's least change for the area, the volume and the centre (x around the targets left
// alone), a search over the last digits of the neighbours, then the whole model is checked
// and the moves are kept only if no fact that held is lost.
//
// The freedoms: x of the mirror pairs beside the position (the pair moves together, so it
// stays exact) and of those one triangle farther out, and the cage's (y, z) near it in the
// directions that move no held position (the solve's, the telling rows' own, those at the
// extremes in height and depth); in the last-digit search also y and z of a pair or a seam
// position where its rounded texture projection stays the same. The farther ring does not
// enter the normal: it lets the triangles around the ring keep their shape while the ring
// moves. While it moves, no triangle near it gets an angle outside the stated range that it
// was inside, and no edge there folds beyond a right angle. The fit first weighs the size of
// the moves, less and less, then drops that weight, so that the normal lands on its target
// (not short of it) wherever the guards allow. A target and the one at its mirror partner are
// fitted together first, then alone, twice over.
#include "figure_hair_polish.h"

#include "check/model_check.h"
#include "stored.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace mg {

namespace {

// The stored normal of position at by the rule, before its rounding: its triangles' unit
// normals weighted by their angles there, summed, normalised and turned (gz, -gx, -gy).
Vec3 ruleNormal(const HairSurface& s, const std::vector<int>& tris, int at, const std::vector<Vec3>& pos)
{
    Vec3 sum;
    for (int t : tris) {
        const Tri& tr = s.tris[t];
        const int k = tr[0] == at ? 0 : tr[1] == at ? 1 : 2;
        const Vec3 a = pos[tr[k]], e1 = pos[tr[(k + 1) % 3]] - a, e2 = pos[tr[(k + 2) % 3]] - a;
        const Vec3 n = cross(e1, e2);
        const double l = length(n);
        if (l > 0)
            sum = sum + n * (std::atan2(l, dot(e1, e2)) / l);
    }
    const Vec3 g = normalized(sum);
    return {g.z, -g.x, -g.y};
}

// A way the solve's values may move, per unit: a sparse direction over them.
using Move = std::vector<std::pair<int, double>>;

// The cosines of the stated narrowest and widest interior angles, 5.59 and 164.76 degrees.
const double kCosLo = std::cos(5.59 * M_PI / 180), kCosHi = std::cos(164.76 * M_PI / 180);

struct Stage {
    const HairSurface& s;
    std::vector<std::vector<int>> trisAt;
    std::vector<std::set<int>> ring;

    explicit Stage(const HairSurface& surface) : s(surface)
    {
        const int np = static_cast<int>(s.keys.size());
        trisAt.resize(np);
        ring.resize(np);
        for (std::size_t t = 0; t < s.tris.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                trisAt[s.tris[t][k]].push_back(static_cast<int>(t));
                ring[s.tris[t][k]].insert(s.tris[t][(k + 1) % 3]);
                ring[s.tris[t][k]].insert(s.tris[t][(k + 2) % 3]);
            }
    }

    Vec3 normal(int p, const std::vector<Vec3>& pos) const { return ruleNormal(s, trisAt[p], p, pos); }
};

// How far a normal stands outside the rounding of its target, squared (0: it rounds to it,
// with a margin for the single-precision reading).
double roundingMiss(Vec3 n, Vec3 want)
{
    double e = 0;
    for (double d : {n.x - want.x, n.y - want.y, n.z - want.z}) {
        const double over = std::fabs(d) - 0.000045;
        if (over > 0)
            e += over * over;
    }
    return e;
}

// One target with the values that may move for it.
struct Fit {
    const Stage& st;
    const HairSolveAccess& solve;
    std::vector<HairNormalTarget> aims; // the new target and those met before
    std::vector<Move> moves;
    std::vector<double> v0;
    std::vector<int> guardedTris;
    std::vector<std::pair<int, int>> guardedEdges;
    double reg = 0.3; // the weight of the moves' size
    std::vector<double> foldLimit; // per guarded edge: the cosine it keeps above (no new fold)
    std::vector<double> triLo, triHi; // per guarded triangle: the cosines its angles keep within

    std::vector<Vec3> positionsOf(const std::vector<double>& c) const { return solve.positions(values(c)); }

    std::vector<double> values(const std::vector<double>& c) const
    {
        std::vector<double> v = v0;
        for (std::size_t j = 0; j < moves.size(); ++j)
            for (const auto& [k, d] : moves[j])
                v[k] += d * c[j];
        return v;
    }

    static Vec3 faceNormal(const std::vector<Vec3>& p, const Tri& t)
    {
        return normalized(cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]));
    }

    // The triangles and edges at the positions the moves shift keep their angles' range and
    // their side of a right-angle fold.
    void setGuards()
    {
        const std::vector<Vec3> pos = positionsOf(std::vector<double>(moves.size(), 0));
        std::set<int> touched;
        for (std::size_t j = 0; j < moves.size(); ++j) {
            std::vector<double> c(moves.size(), 0);
            c[j] = 1e-3;
            const std::vector<Vec3> moved = positionsOf(c);
            for (std::size_t i = 0; i < pos.size(); ++i)
                if (length(moved[i] - pos[i]) > 1e-9)
                    touched.insert(static_cast<int>(i));
        }
        std::set<int> tris;
        std::set<std::pair<int, int>> edges;
        for (int i : touched)
            for (int t : st.trisAt[i]) {
                tris.insert(t);
                const Tri& tr = st.s.tris[t];
                for (int k = 0; k < 3; ++k)
                    edges.insert({std::min(tr[k], tr[(k + 1) % 3]), std::max(tr[k], tr[(k + 1) % 3])});
            }
        guardedTris.assign(tris.begin(), tris.end());
        for (int t : guardedTris) {
            const Tri& tr = st.s.tris[t];
            double lo = 1, hi = -1;
            for (int k = 0; k < 3; ++k) {
                const Vec3 a = pos[tr[k]], u = normalized(pos[tr[(k + 1) % 3]] - a), w = normalized(pos[tr[(k + 2) % 3]] - a);
                lo = std::min(lo, dot(u, w));
                hi = std::max(hi, dot(u, w));
            }
            // The widest angle's cosine may not fall below, the narrowest's not rise above: a
            // little inside the stated range, or where it stands already outside it.
            triLo.push_back(std::min(lo, kCosHi + 0.002));
            triHi.push_back(std::max(hi, kCosLo - 0.0002));
        }
        guardedEdges.assign(edges.begin(), edges.end());
        for (const auto& e : guardedEdges) {
            const double c = dihedral(pos, e);
            foldLimit.push_back(c < 0 ? -2 : std::min(c, 0.02));
        }
    }

    // The cosine between the normals of the two triangles at an edge.
    double dihedral(const std::vector<Vec3>& pos, std::pair<int, int> e) const
    {
        std::vector<Vec3> n;
        for (int t : st.trisAt[e.first]) {
            const Tri& tr = st.s.tris[t];
            if (tr[0] == e.second || tr[1] == e.second || tr[2] == e.second)
                n.push_back(faceNormal(pos, tr));
        }
        return n.size() == 2 ? dot(n[0], n[1]) : 1;
    }

    std::vector<double> residual(const std::vector<double>& v) const
    {
        const std::vector<Vec3> pos = positionsOf(v);
        std::vector<double> r;
        for (const HairNormalTarget& a : aims) {
            const Vec3 d = st.normal(a.position, pos) - a.normal;
            for (double c : {d.x, d.y, d.z})
                r.push_back(100 * c);
        }
        for (std::size_t j = 0; j < v.size(); ++j)
            r.push_back(reg * v[j]);
        for (std::size_t k = 0; k < guardedTris.size(); ++k) {
            const Tri& tr = st.s.tris[guardedTris[k]];
            double over = 0;
            for (int c = 0; c < 3; ++c) {
                const Vec3 a = pos[tr[c]], u = normalized(pos[tr[(c + 1) % 3]] - a), w = normalized(pos[tr[(c + 2) % 3]] - a);
                const double cs = dot(u, w);
                over += std::max(0.0, triLo[k] - cs) + std::max(0.0, cs - triHi[k]);
            }
            r.push_back(300 * over);
        }
        for (std::size_t k = 0; k < guardedEdges.size(); ++k) {
            const double c = dihedral(pos, guardedEdges[k]);
            r.push_back(300 * std::max(0.0, foldLimit[k] - c));
        }
        return r;
    }

    static double cost(const std::vector<double>& r)
    {
        double c = 0;
        for (double x : r)
            c += x * x;
        return c;
    }

    // Smaller moves first: the weight of their size eased in three steps, then none, so
    // that the fit ends on the target itself rather than on a balance with the moves' size.
    std::vector<double> minimise()
    {
        std::vector<double> v(moves.size(), 0);
        for (double w : {0.3, 0.03, 0.003, 0.0}) {
            reg = w;
            v = minimiseFrom(v);
        }
        return v;
    }

    // Damped Gauss-Newton (Levenberg-Marquardt) with a numeric Jacobian.
    std::vector<double> minimiseFrom(std::vector<double> v) const
    {
        const int n = static_cast<int>(moves.size());
        std::vector<double> r = residual(v);
        double c = cost(r), mu = 1e-3;
        for (int it = 0; it < 200 && n > 0; ++it) {
            std::vector<std::vector<double>> J(n);
            for (int j = 0; j < n; ++j) {
                std::vector<double> vh = v;
                vh[j] += 1e-6;
                const std::vector<double> rh = residual(vh);
                J[j].resize(r.size());
                for (std::size_t k = 0; k < r.size(); ++k)
                    J[j][k] = (rh[k] - r[k]) / 1e-6;
            }
            std::vector<std::vector<double>> A(n, std::vector<double>(n, 0));
            std::vector<double> g(n, 0);
            for (int a = 0; a < n; ++a) {
                for (int b = a; b < n; ++b) {
                    double sum = 0;
                    for (std::size_t k = 0; k < r.size(); ++k)
                        sum += J[a][k] * J[b][k];
                    A[a][b] = A[b][a] = sum;
                }
                for (std::size_t k = 0; k < r.size(); ++k)
                    g[a] -= J[a][k] * r[k];
            }
            bool better = false;
            for (int tries = 0; tries < 12 && !better; ++tries) {
                std::vector<std::vector<double>> M = A;
                std::vector<double> step = g;
                for (int a = 0; a < n; ++a)
                    M[a][a] += mu * (A[a][a] + 1e-9);
                if (!solveLinear(M, step)) {
                    mu *= 10;
                    continue;
                }
                std::vector<double> nv = v;
                for (int a = 0; a < n; ++a)
                    nv[a] += step[a];
                const std::vector<double> nr = residual(nv);
                const double nc = cost(nr);
                if (nc < c) {
                    better = c - nc > 1e-12 * c;
                    v = nv;
                    r = nr;
                    c = nc;
                    mu = std::max(1e-9, mu * 0.3);
                    if (!better)
                        return v;
                } else
                    mu *= 10;
            }
            if (!better)
                break;
        }
        return v;
    }
};

} // namespace

std::set<int> besideTellingRows(const HairSurface& s, const std::vector<Vec3>* metAt)
{
    const Stage st(s);
    std::set<int> beside;
    for (const HairNormalTarget& t : hairNormalTargets(s))
        if (!metAt || roundingMiss(st.normal(t.position, *metAt), t.normal) == 0)
            for (int tri : st.trisAt[t.position])
                beside.insert(s.tris[tri].begin(), s.tris[tri].end());
    return beside;
}

std::vector<HairNormalTarget> hairNormalTargets(const HairSurface& s)
{
    std::vector<HairNormalTarget> out;
    const ModelExpect* e = findModel("DrawMeshFigureHair");
    if (!e)
        return out;
    for (const TellingRow& r : e->telling)
        out.push_back({s.tris.at(r.row / 3)[r.row % 3], r.n, "row " + std::to_string(r.row)});
    return out;
}

HairNormalTerms::HairNormalTerms(const HairSurface& s, std::vector<HairNormalTarget> targets)
    : s_(s), targets_(std::move(targets))
{
    for (const HairNormalTarget& t : targets_) {
        std::vector<int> tris;
        std::set<int> around;
        for (std::size_t k = 0; k < s.tris.size(); ++k)
            if (std::count(s.tris[k].begin(), s.tris[k].end(), t.position)) {
                tris.push_back(static_cast<int>(k));
                around.insert(s.tris[k].begin(), s.tris[k].end());
            }
        trisAt_.push_back(tris);
        around_.emplace_back(around.begin(), around.end());
    }
}

double HairNormalTerms::energy(const std::vector<Vec3>& pos, std::vector<Vec3>& grad, double w) const
{
    double e = 0;
    std::vector<Vec3> p = pos;
    for (std::size_t k = 0; k < targets_.size(); ++k) {
        const int at = targets_[k].position;
        auto value = [&]() {
            const Vec3 d = ruleNormal(s_, trisAt_[k], at, p) - targets_[k].normal;
            return w * dot(d, d);
        };
        e += value();
        // Central differences over the positions the target's triangles use.
        const double h = 1e-6;
        for (int i : around_[k])
            for (int axis = 0; axis < 3; ++axis) {
                double& c = axis == 0 ? p[i].x : axis == 1 ? p[i].y : p[i].z;
                const double keep = c;
                c = keep + h;
                const double up = value();
                c = keep - h;
                const double down = value();
                c = keep;
                (axis == 0 ? grad[i].x : axis == 1 ? grad[i].y : grad[i].z) += (up - down) / (2 * h);
            }
    }
    return e;
}

void removeAlong(const std::vector<std::vector<double>>& basis, std::vector<double>& v)
{
    for (const auto& b : basis) {
        double c = 0;
        for (std::size_t k = 0; k < b.size(); ++k)
            c += b[k] * v[k];
        for (std::size_t k = 0; k < b.size(); ++k)
            v[k] -= c * b[k];
    }
}

void addOrthonormal(std::vector<std::vector<double>>& basis, std::vector<double> row, double minLength)
{
    removeAlong(basis, row);
    removeAlong(basis, row);
    double len = 0;
    for (double r : row)
        len += r * r;
    const double l = std::sqrt(len);
    if (l < minLength)
        return;
    for (double& r : row)
        r /= l;
    basis.push_back(std::move(row));
}

std::pair<std::vector<Vec2>, std::vector<Vec3>> polishHairNormals(const HairSurface& s, const HairSolveAccess& solve,
                                                                  const std::vector<HairNormalTarget>& targets,
                                                                  const std::vector<double>& start, const HairBroken& broken)
{
    const Stage st(s);
    const int np = static_cast<int>(s.keys.size());
    auto rounded = [](std::vector<Vec3> p) {
        for (Vec3& q : p)
            q = {round4(q.x), round4(q.y), round4(q.z)};
        return p;
    };
    std::vector<double> v = start;
    std::vector<Vec2> cage = solve.cage(v);
    std::vector<Vec3> pos = rounded(solve.positions(v));
    std::set<int> fixedPos;
    for (const HairNormalTarget& t : targets)
        fixedPos.insert(t.position);
    // Besides what the solve holds, the targets' own positions and those at the model's
    // extremes in height and depth keep their (y, z).
    std::vector<char> held(np, 0);
    {
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const Vec3& p : pos) {
            lo[0] = std::min(lo[0], p.y);
            hi[0] = std::max(hi[0], p.y);
            lo[1] = std::min(lo[1], p.z);
            hi[1] = std::max(hi[1], p.z);
        }
        for (int i = 0; i < np; ++i)
            held[i] = fixedPos.count(i) || pos[i].y < lo[0] + 0.01 || pos[i].y > hi[0] - 0.01 || pos[i].z < lo[1] + 0.01 ||
                      pos[i].z > hi[1] - 0.01;
    }
    // Those rows over the cage's values, orthonormal (y and z alike: the same weights).
    std::vector<std::vector<double>> heldRows;
    for (int i = 0; i < np; ++i)
        if (held[i])
            for (int axis = 0; axis < 2; ++axis) {
                std::vector<double> row(solve.nCage, 0);
                for (const auto& [q, w] : s.weights[i])
                    row[2 * s.leftOf[q] + axis] += w;
                addOrthonormal(heldRows, row, 1e-9);
            }

    auto brokenNow = [&](const std::vector<Vec2>& c, const std::vector<Vec3>& p) {
        std::set<std::string> out;
        for (const std::string& b : broken(c, p))
            if (b.find("no longer shows") == std::string::npos)
                out.insert(b);
        return out;
    };
    std::set<std::string> before = brokenNow(cage, pos);
    std::vector<HairNormalTarget> kept;
    for (const HairNormalTarget& t : targets)
        if (roundingMiss(st.normal(t.position, pos), t.normal) == 0)
            kept.push_back(t);
    auto isKept = [&](int position) {
        return std::any_of(kept.begin(), kept.end(), [&](const HairNormalTarget& k) { return k.position == position; });
    };
    // One attempt: the group's targets met together, those met before held; true when it
    // holds and loses nothing.
    auto attempt = [&](const std::vector<HairNormalTarget>& group, bool last) {
        const HairNormalTarget& target = group.front();
        Fit fit{st, solve, kept, {}, v, {}, {}, 0.3, {}, {}, {}};
        std::set<int> around;
        for (const HairNormalTarget& g : group) {
            fit.aims.push_back(g);
            around.insert(st.ring[g.position].begin(), st.ring[g.position].end());
        }
        // x of the ring's positions, then of those one triangle farther out.
        std::set<int> beyond;
        for (int n : around)
            for (int m : st.ring[n])
                if (!around.count(m))
                    beyond.insert(m);
        std::set<int> xs;
        for (const std::set<int>* ring : {&around, &beyond})
            for (int n : *ring)
                if (solve.xOf[n] >= 0 && !fixedPos.count(n) && !fixedPos.count(s.partner[n]) && xs.insert(solve.xOf[n]).second)
                    fit.moves.push_back({{solve.xOf[n], 1.0}});
        // The cage near it, in the directions that move no held position.
        std::set<int> local;
        for (int n : around)
            for (const auto& [q, w] : s.weights[n])
                if (w != 0)
                    local.insert(s.leftOf[q]);
        std::vector<std::vector<double>> free;
        for (int q : local)
            for (int axis = 0; axis < 2; ++axis) {
                std::vector<double> e(solve.nCage, 0);
                e[2 * q + axis] = 1;
                solve.offHeld(e);
                removeAlong(heldRows, e);
                removeAlong(heldRows, e);
                solve.offHeld(e);
                addOrthonormal(free, e, 1e-6);
            }
        for (const auto& dir : free) {
            Move m;
            for (int k = 0; k < solve.nCage; ++k)
                if (std::fabs(dir[k]) > 1e-12)
                    m.push_back({k, dir[k]});
            fit.moves.push_back(m);
        }
        fit.setGuards();
        // The least change that brings back the area, the volume and the centre leaves x
        // around every target met alone.
        std::set<int> frozen;
        for (const HairNormalTarget& a : fit.aims)
            for (int n : st.ring[a.position])
                if (solve.xOf[n] >= 0)
                    frozen.insert(solve.xOf[n]);
        const std::vector<double> sol = fit.minimise();
        const std::vector<double> nv = solve.exact(fit.values(sol), frozen);
        const std::vector<Vec2> c = solve.cage(nv);
        std::vector<Vec3> p = rounded(solve.positions(nv));
        // The last digits: x of the pairs around every target met (a pair moves together),
        // y and z of a pair or a seam position where its rounded texture stays.
        auto miss = [&](const std::vector<Vec3>& at) {
            double e = 0;
            for (const HairNormalTarget& a : fit.aims)
                e += roundingMiss(st.normal(a.position, at), a.normal);
            return e;
        };
        struct Step {
            int i, axis;
        };
        std::vector<Step> steps;
        std::set<int> stepped;
        for (const HairNormalTarget& a : fit.aims)
            for (int n : st.ring[a.position]) {
                const int m = s.partner[n];
                const int left = s.keys[n].compare(0, 6, "right ") == 0 ? m : n;
                if (fixedPos.count(n) || fixedPos.count(m) || !stepped.insert(left).second)
                    continue;
                if (solve.xOf[left] >= 0)
                    steps.push_back({left, 0});
                if (!held[left] && !held[s.partner[left]]) {
                    steps.push_back({left, 1});
                    steps.push_back({left, 2});
                }
            }
        const std::vector<Vec2> tex = hairTexture(s, c);
        auto keepsTexture = [&](int i, const Vec3& q) {
            const double u = s.tex[0] * q.z + s.tex[1], w = s.tex[2] * q.y + s.tex[3];
            return round4(u) == round4(s.tex[0] * p[i].z + s.tex[1]) && round4(w) == round4(s.tex[2] * p[i].y + s.tex[3]) &&
                   round4(u) == round4(tex[i].u) && round4(w) == round4(tex[i].v);
        };
        // Each step keeps the area, the volume and the centre near where the least change
        // brought them (well inside what the table allows).
        const Mesh m0{p, s.tris};
        const double area0 = surfaceArea(m0), volume0 = signedVolume(m0);
        const Vec3 centre0 = volumeCentroid(m0);
        auto holds = [&](const std::vector<Vec3>& at) {
            const Mesh m{at, s.tris};
            const Vec3 c = volumeCentroid(m);
            return std::fabs(surfaceArea(m) - area0) < 0.02 && std::fabs(signedVolume(m) - volume0) < 0.02 &&
                   std::fabs(c.y - centre0.y) < 0.0002 && std::fabs(c.z - centre0.z) < 0.0002;
        };
        double e = miss(p);
        for (int pass = 0; pass < 400 && e > 0; ++pass) {
            double best = e;
            std::vector<Vec3> bestP;
            for (const Step& stp : steps)
                for (int k : {-3, -2, -1, 1, 2, 3}) {
                    std::vector<Vec3> q = p;
                    const double d = 0.0001 * k;
                    const int m = s.partner[stp.i];
                    if (stp.axis == 0) {
                        q[stp.i].x = round4(q[stp.i].x + d);
                        if (m != stp.i)
                            q[m].x = round4(q[m].x - d);
                    } else {
                        double& a = stp.axis == 1 ? q[stp.i].y : q[stp.i].z;
                        a = round4(a + d);
                        if (!keepsTexture(stp.i, q[stp.i]))
                            continue;
                        if (m != stp.i) {
                            (stp.axis == 1 ? q[m].y : q[m].z) = a;
                            if (!keepsTexture(m, q[m]))
                                continue;
                        }
                    }
                    const double me = miss(q);
                    if (me < best) {
                        best = me;
                        bestP = q;
                    }
                }
            if (bestP.empty() || !holds(bestP))
                break;
            p = bestP;
            e = best;
        }
        if (e > 0) {
            if (!last)
                return false;
            const Vec3 n = st.normal(target.position, p);
            if (group.size() > 1)
                return false;
            std::fprintf(stderr, "modelgen_author: figure hair: %s normal reaches (%.5f, %.5f, %.5f), not (%.4f, %.4f, %.4f)\n",
                         target.what.c_str(), n.x, n.y, n.z, target.normal.x, target.normal.y, target.normal.z);
            return false;
        }
        const std::set<std::string> after = brokenNow(c, p);
        std::vector<std::string> lost;
        for (const std::string& b : after)
            if (!before.count(b))
                lost.push_back(b);
        if (!lost.empty()) {
            if (!last)
                return false;
            std::fprintf(stderr, "modelgen_author: figure hair: %s normal met but it breaks %zu facts, the first: %s\n",
                         target.what.c_str(), lost.size(), lost.front().c_str());
            return false;
        }
        v = nv;
        pos = p;
        cage = c;
        before = after;
        kept.insert(kept.end(), group.begin(), group.end());
        return true;
    };
    // Twice over the targets: one missed at first may be met with those after it held. A
    // target and the one at its mirror partner are tried together first (their moves are
    // shared), then alone.
    for (int round = 0; round < 2; ++round)
        for (const HairNormalTarget& target : targets) {
            if (isKept(target.position))
                continue;
            const auto mirror = std::find_if(targets.begin(), targets.end(), [&](const HairNormalTarget& t) {
                return t.position == s.partner[target.position] && t.position != target.position;
            });
            if (mirror != targets.end() && !isKept(mirror->position) && attempt({target, *mirror}, false))
                continue;
            attempt({target}, round == 1);
        }
    return {cage, pos};
}

} // namespace mg
