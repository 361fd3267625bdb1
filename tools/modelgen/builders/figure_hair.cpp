// The figure's hair, from data/figure_hair.txt: one Catmull-Clark step of a cage whose left
// half is a disk of nested loops around the shell's cross-section, mirrored in x = 0.0983.
// Each cage face becomes a fan of quads around its face point, emitted face by face, the
// left half first. Normals are smooth normals stored turned, (gz, -gx, -gy); texture
// coordinates a side projection along x.
#include "builders.h"
#include "content_file.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace mg {

namespace {

double round4(double v) { return std::round(v * 1e4) / 1e4; }
double coord(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

struct Loop {
    double x;
    int points;
    double front, back, ry, rz, thickness, tail;
};
struct HairData {
    double mirror = 0;
    double cy = 0, cz = 0;
    std::vector<Loop> loops;
    std::vector<std::array<double, 3>> tail; // y, z back, z front
    std::set<int> cut;
    int pentagons = 0, hexagons = 0;
    std::vector<AxisBound> bounds;
    std::vector<Vec3> crown;
    struct OffSymmetry {
        bool plane; // positions on the mirror plane, or the right half's
        int count;
        double box[6];
        double dx, dy;
    };
    std::vector<OffSymmetry> offSymmetry;
    int shared = 0;
    double tieBelow = 0;
    int sideCount = 0;
    double sideInset = 0;
    double tex[4] = {0, 0, 0, 0};
};

HairData readHair(const std::string& path)
{
    const ContentFile f(path);
    HairData d;
    d.mirror = f.one("mirror").number(0);
    const ContentLine& c = f.one("centre");
    f.need(c, 2);
    d.cy = c.number(0);
    d.cz = c.number(1);
    for (const ContentLine* l : f.all("loop")) {
        f.need(*l, 8);
        d.loops.push_back({l->number(0), static_cast<int>(l->number(1)), l->number(2), l->number(3), l->number(4),
                           l->number(5), l->number(6), l->number(7)});
    }
    for (const ContentLine* l : f.all("tail")) {
        f.need(*l, 3);
        d.tail.push_back({l->number(0), l->number(1), l->number(2)});
    }
    for (const ContentLine* l : f.all("cut"))
        for (std::size_t i = 0; i < l->words.size(); ++i)
            d.cut.insert(static_cast<int>(l->number(i)));
    d.pentagons = static_cast<int>(f.one("pentagons").number(0));
    d.hexagons = static_cast<int>(f.one("hexagons").number(0));
    d.bounds = readAxisBounds(f);
    for (const ContentLine* l : f.all("crown")) {
        f.need(*l, 3);
        d.crown.push_back({l->number(0), l->number(1), l->number(2)});
    }
    for (const ContentLine* l : f.all("offsym")) {
        f.need(*l, 10);
        if (l->words[0] != "right" && l->words[0] != "plane")
            f.fail(*l, "expected right or plane");
        HairData::OffSymmetry o{l->words[0] == "plane", static_cast<int>(l->number(1)), {}, l->number(8), l->number(9)};
        for (int i = 0; i < 6; ++i)
            o.box[i] = l->number(2 + i);
        d.offSymmetry.push_back(o);
    }
    const ContentLine& sh = f.one("shared");
    f.need(sh, 2);
    d.shared = static_cast<int>(sh.number(0));
    d.tieBelow = sh.number(1);
    const ContentLine& s = f.one("sideinset");
    f.need(s, 2);
    d.sideCount = static_cast<int>(s.number(0));
    d.sideInset = s.number(1);
    const ContentLine& t = f.one("texture");
    f.need(t, 4);
    for (int i = 0; i < 4; ++i)
        d.tex[i] = t.number(i);
    if (d.loops.size() < 2 || d.tail.size() < 2)
        throw std::runtime_error(path + ": expected loops and a tail");
    return d;
}

// The cross-section loop of one cage loop, as a polyline in (y, z), then `points` points
// evenly along it.
std::vector<Vec3> loopPoints(const HairData& d, const Loop& l)
{
    std::vector<Vec2> line; // (y, z)
    auto arc = [&](double from, double to, double shrink) {
        const int steps = 24;
        for (int i = 0; i <= steps; ++i) {
            const double a = (from + (to - from) * i / steps) * M_PI / 180.0;
            line.push_back({d.cy + (l.ry - shrink) * std::sin(a), d.cz + (l.rz - shrink) * std::cos(a)});
        }
    };
    arc(l.front, l.back, 0);
    const int tailRows = static_cast<int>(d.tail.size());
    const double reach = l.tail * (tailRows - 1);
    auto tailAt = [&](double r, int side) {
        const int i = std::min(static_cast<int>(r), tailRows - 2);
        const double t = r - i;
        return Vec2{d.tail[i][0] + (d.tail[i + 1][0] - d.tail[i][0]) * t,
                    d.tail[i][1 + side] + (d.tail[i + 1][1 + side] - d.tail[i][1 + side]) * t};
    };
    if (l.tail > 0) {
        for (int i = 0; i <= 8; ++i)
            line.push_back(tailAt(reach * i / 8, 0));
        for (int i = 8; i >= 0; --i)
            line.push_back(tailAt(reach * i / 8, 1));
    }
    arc(l.back, l.front, l.thickness);
    // Even spacing along the closed line.
    std::vector<double> along{0};
    for (std::size_t i = 1; i <= line.size(); ++i) {
        const Vec2 a = line[i - 1], b = line[i % line.size()];
        along.push_back(along.back() + std::hypot(b.u - a.u, b.v - a.v));
    }
    std::vector<Vec3> out;
    for (int k = 0; k < l.points; ++k) {
        const double s = along.back() * k / l.points;
        std::size_t i = 1;
        while (along[i] < s)
            ++i;
        const double t = (s - along[i - 1]) / (along[i] - along[i - 1]);
        const Vec2 a = line[i - 1], b = line[i % line.size()];
        out.push_back({l.x, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t});
    }
    return out;
}

} // namespace

Model buildFigureHair(const std::string& dataDir)
{
    const HairData d = readHair(dataDir + "/figure_hair.txt");
    // The left half's cage points: the loops, the first on the mirror plane.
    std::vector<Vec3> cage;
    std::vector<std::vector<int>> loops;
    for (const Loop& l : d.loops) {
        std::vector<int> ids;
        for (const Vec3& p : loopPoints(d, l)) {
            ids.push_back(static_cast<int>(cage.size()));
            cage.push_back(p);
        }
        loops.push_back(ids);
    }
    // The disk's faces between the loops (quads where both advance, triangles where the longer
    // one does), and the last loop's polygon as a strip of triangles.
    std::vector<std::vector<int>> faces;
    for (std::size_t r = 0; r + 1 < loops.size(); ++r) {
        const std::vector<int>&p = loops[r], &q = loops[r + 1];
        const int n = static_cast<int>(p.size()), m = static_cast<int>(q.size());
        for (int i = 0; i < n; ++i) {
            const int k0 = i * m / n, k1 = (i + 1) * m / n;
            if (k1 == k0)
                faces.push_back({p[i], p[(i + 1) % n], q[k0 % m]});
            else
                faces.push_back({p[i], p[(i + 1) % n], q[k1 % m], q[k0 % m]});
        }
    }
    {
        const std::vector<int>& last = loops.back();
        const int n = static_cast<int>(last.size());
        int lo = n - 1, hi = 1;
        // The band before ran this loop backward; its cap runs it forward.
        faces.push_back({last[0], last[hi], last[lo]});
        for (int k = 1; k < n - 2; ++k) {
            if (k % 2) {
                faces.push_back({last[lo], last[hi], last[lo - 1]});
                --lo;
            } else {
                faces.push_back({last[lo], last[hi], last[hi + 1]});
                ++hi;
            }
        }
    }
    // Cut the listed quads along a diagonal; join triangles and quads into pentagons, and two
    // quads into hexagons, neighbour by neighbour from the disk's centre outward.
    {
        std::vector<std::vector<int>> next;
        int quad = 0;
        for (const auto& f : faces) {
            if (f.size() == 4 && d.cut.count(quad++)) {
                next.push_back({f[0], f[1], f[2]});
                next.push_back({f[0], f[2], f[3]});
            } else {
                next.push_back(f);
            }
        }
        faces = next;
        auto shared = [](const std::vector<int>& a, const std::vector<int>& b, int& at, int& bt) {
            for (std::size_t i = 0; i < a.size(); ++i)
                for (std::size_t j = 0; j < b.size(); ++j)
                    if (a[i] == b[(j + 1) % b.size()] && a[(i + 1) % a.size()] == b[j]) {
                        at = static_cast<int>(i);
                        bt = static_cast<int>(j);
                        return true;
                    }
            return false;
        };
        auto join = [&](std::size_t x, std::size_t y, int at, int bt) {
            // a's edge at -> at + 1 is b's edge bt + 1 -> bt: walk a up to that edge, then b around.
            const auto a = faces[x], b = faces[y];
            std::vector<int> merged;
            for (std::size_t k = 0; k <= a.size() - 1; ++k)
                merged.push_back(a[(at + 1 + k) % a.size()]);
            for (std::size_t k = 2; k < b.size(); ++k)
                merged.push_back(b[(bt + k) % b.size()]);
            faces[x] = merged;
            faces.erase(faces.begin() + y);
        };
        auto onPlane = [&](int p) { return p < static_cast<int>(loops[0].size()); };
        auto make = [&](std::size_t sizeA, std::size_t sizeB, int count) {
            for (int made = 0; made < count;) {
                bool any = false;
                for (std::size_t x = faces.size(); x-- > 0 && made < count;) {
                    if (faces[x].size() != sizeA)
                        continue;
                    for (std::size_t y = faces.size(); y-- > 0;) {
                        int at, bt;
                        if (y == x || faces[y].size() != sizeB || !shared(faces[x], faces[y], at, bt))
                            continue;
                        if (onPlane(faces[x][at]) && onPlane(faces[x][(at + 1) % faces[x].size()]))
                            continue;
                        join(x, y, at, bt);
                        ++made;
                        any = true;
                        break;
                    }
                    if (any)
                        break;
                }
                if (!any)
                    throw std::runtime_error("figure hair: cannot join the faces asked for");
            }
        };
        make(3, 4, d.pentagons);
        make(4, 4, d.hexagons);
    }
    if (faces.size() != 72)
        throw std::runtime_error("figure hair: the half cage holds " + std::to_string(faces.size()) + " faces, not 72");
    // Emission order of the left half: a pentagon first (at the side behind the ear), then a
    // quad and a triangle, then the rest in the disk's order.
    {
        auto take = [&](std::size_t size, std::size_t from) {
            for (std::size_t f = from; f < faces.size(); ++f)
                if (faces[f].size() == size) {
                    std::rotate(faces.begin() + from, faces.begin() + f, faces.begin() + f + 1);
                    return;
                }
        };
        take(5, 0);
        take(4, 1);
        take(3, 2);
    }
    // The whole cage: the right half mirrored in x = mirror (the plane's points shared), its
    // faces turned to keep them counter-clockwise seen from outside.
    const int nLeft = static_cast<int>(cage.size()), onPlane = static_cast<int>(loops[0].size());
    std::vector<int> mirrorOf(nLeft);
    for (int p = 0; p < nLeft; ++p) {
        if (p < onPlane) {
            mirrorOf[p] = p;
            continue;
        }
        mirrorOf[p] = static_cast<int>(cage.size());
        cage.push_back({2 * d.mirror - cage[p].x, cage[p].y, cage[p].z});
    }
    const std::size_t half = faces.size();
    for (std::size_t f = 0; f < half; ++f) {
        std::vector<int> m{mirrorOf[faces[f][0]]};
        for (std::size_t c = faces[f].size() - 1; c >= 1; --c)
            m.push_back(mirrorOf[faces[f][c]]);
        faces.push_back(m);
    }
    const CatmullClarkWeights st = catmullClarkWeights(faces);
    // The divided surface: positions as weights, triangles fan by fan.
    std::vector<std::map<int, double>> weights;
    std::map<std::pair<int, int>, int> index; // (kind 0 vertex / 1 edge / 2 face, key) -> position
    auto position = [&](int kind, int key, const std::map<int, double>& w) {
        auto [it, fresh] = index.emplace(std::make_pair(kind, key), static_cast<int>(weights.size()));
        if (fresh)
            weights.push_back(w);
        return it->second;
    };
    const int nCage = static_cast<int>(cage.size());
    auto edgeKey = [&](int a, int b) { return std::min(a, b) * nCage + std::max(a, b); };
    std::vector<Tri> tris;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const auto& face = faces[f];
        const int n = static_cast<int>(face.size());
        const int F = position(2, static_cast<int>(f), st.face[f]);
        std::vector<int> c(n), e(n);
        for (int k = 0; k < n; ++k) {
            const int a = face[k], b = face[(k + 1) % n];
            c[k] = position(0, a, st.vertex.at(a));
            e[k] = position(1, edgeKey(a, b), st.edge.at({std::min(a, b), std::max(a, b)}));
        }
        for (int k = 0; k < n; ++k) {
            tris.push_back({c[k], e[k], F});
            tris.push_back({F, e[(k + n - 1) % n], c[k]});
        }
    }
    const int np = static_cast<int>(weights.size());
    auto positions = [&]() {
        std::vector<Vec3> p(np);
        for (int i = 0; i < np; ++i)
            for (const auto& [q, w] : weights[i])
                p[i] = p[i] + cage[q] * w;
        return p;
    };
    // The extent: the extreme position of each bound is brought to it, and positions beyond
    // drawn just inside, by the least move of the left half's cage (the mirror follows).
    {
        const std::vector<Vec3> base = cage;
        std::map<std::pair<int, int>, double> want; // (position, axis) -> value
        std::vector<Vec3> p = positions();
        for (const AxisBound& b : d.bounds) {
            int at = 0;
            for (int i = 1; i < np; ++i)
                if ((coord(p[i], b.axis) > coord(p[at], b.axis)) == b.max && coord(p[i], b.axis) != coord(p[at], b.axis))
                    at = i;
            want[{at, b.axis}] = b.value;
        }
        // The crown's points: the positions nearest to them, all three coordinates.
        for (const Vec3& c : d.crown) {
            int at = 0;
            for (int i = 1; i < np; ++i)
                if (length(p[i] - c) < length(p[at] - c))
                    at = i;
            for (int axis = 0; axis < 3; ++axis)
                want[{at, axis}] = coord(c, axis);
        }
        // Shared texture coordinates: a position of the plane near the crown and its nearest
        // left neighbour at one y and z, so that the neighbour's pair shares its coordinate.
        std::vector<std::pair<int, int>> ties;
        {
            std::vector<int> plane;
            for (int i = 0; i < np; ++i)
                if (std::fabs(p[i].x - d.mirror) < 1e-9 && !want.count({i, 1}) && p[i].y < d.tieBelow)
                    plane.push_back(i);
            std::sort(plane.begin(), plane.end(), [&](int a, int b) { return p[a].y > p[b].y; });
            for (int i : plane) {
                if (static_cast<int>(ties.size()) == d.shared)
                    break;
                int best = -1;
                for (int j = 0; j < np; ++j)
                    if (p[j].x < d.mirror - 1e-6 && !want.count({j, 1}) && (best < 0 || length(p[j] - p[i]) < length(p[best] - p[i])))
                        best = j;
                ties.push_back({i, best});
            }
        }
        const std::map<std::pair<int, int>, double> stated = want;
        for (int round = 0; round < 12; ++round) {
            // Unknowns: the left half's cage points off the plane (3 each) and on it (y and z).
            std::vector<std::vector<double>> rows;
            std::vector<double> values;
            auto addRow = [&](int i, int axis, double sign, std::vector<double>& row) {
                double now = 0;
                for (const auto& [q, w] : weights[i]) {
                    now += w * coord(base[q], axis);
                    const int left = q < nLeft ? q : static_cast<int>(std::find(mirrorOf.begin(), mirrorOf.end(), q) - mirrorOf.begin());
                    const double mirrored = (q >= nLeft && axis == 0) ? -1 : 1;
                    if (left < onPlane && axis == 0)
                        continue;
                    row[3 * left + axis] += sign * w * mirrored;
                }
                return now;
            };
            for (const auto& [key, v] : want) {
                std::vector<double> row(3 * nLeft, 0);
                const double now = addRow(key.first, key.second, 1, row);
                rows.push_back(row);
                values.push_back(v - now);
            }
            for (const auto& [i, j] : ties)
                for (int axis : {1, 2}) {
                    std::vector<double> row(3 * nLeft, 0);
                    const double now = addRow(i, axis, 1, row) - addRow(j, axis, -1, row);
                    rows.push_back(row);
                    values.push_back(-now);
                }
            const std::vector<double> x = leastChange(rows, values);
            for (int q = 0; q < nLeft; ++q) {
                cage[q] = base[q] + Vec3{x[3 * q], x[3 * q + 1], x[3 * q + 2]};
                if (q >= onPlane)
                    cage[mirrorOf[q]] = {2 * d.mirror - cage[q].x, cage[q].y, cage[q].z};
            }
            p = positions();
            bool more = false;
            for (const AxisBound& b : d.bounds)
                for (int i = 0; i < np; ++i) {
                    const double c = coord(p[i], b.axis);
                    if (!stated.count({i, b.axis}) && !want.count({i, b.axis}) &&
                        (b.max ? c > b.value + 1e-7 : c < b.value - 1e-7)) {
                        want[{i, b.axis}] = b.value + (b.max ? -0.0003 : 0.0003);
                        more = true;
                    }
                }
            if (!more)
                break;
        }
    }

    Model model;
    model.mesh.pos = positions();
    // The texture coordinates follow the positions as divided; the moves below keep them.
    std::vector<Vec2> tex(np);
    for (int i = 0; i < np; ++i)
        tex[i] = {round4(d.tex[0] * model.mesh.pos[i].z + d.tex[1]), round4(d.tex[2] * model.mesh.pos[i].y + d.tex[3])};
    // Off the symmetry: in each listed box the positions nearest its centre, of the right half
    // or on the plane, moved by shares of (dx, dy) growing to the whole.
    for (const HairData::OffSymmetry& o : d.offSymmetry) {
        const Vec3 centre{0.5 * (o.box[0] + o.box[1]), 0.5 * (o.box[2] + o.box[3]), 0.5 * (o.box[4] + o.box[5])};
        std::vector<int> in;
        for (int i = 0; i < np; ++i) {
            const Vec3 p = model.mesh.pos[i];
            const bool onPlane = std::fabs(p.x - d.mirror) < 1e-9;
            if (onPlane == o.plane && (o.plane || p.x > d.mirror) && p.x >= o.box[0] && p.x <= o.box[1] &&
                p.y >= o.box[2] && p.y <= o.box[3] && p.z >= o.box[4] && p.z <= o.box[5])
                in.push_back(i);
        }
        if (static_cast<int>(in.size()) < o.count)
            throw std::runtime_error("figure hair: " + std::to_string(in.size()) + " positions in a box off the symmetry (y " +
                                     std::to_string(o.box[2]) + " to " + std::to_string(o.box[3]) + "), not " +
                                     std::to_string(o.count));
        std::stable_sort(in.begin(), in.end(), [&](int a, int b) {
            return length(model.mesh.pos[a] - centre) < length(model.mesh.pos[b] - centre);
        });
        for (int k = 0; k < o.count; ++k) {
            const double share = double(k + 1) / o.count;
            model.mesh.pos[in[k]].x += o.dx * share;
            model.mesh.pos[in[k]].y += o.dy * share;
        }
    }
    // The right half's positions farthest out lie a little nearer the mirror plane.
    {
        std::vector<int> right;
        for (int i = 0; i < np; ++i)
            if (model.mesh.pos[i].x > d.mirror + 1e-6)
                right.push_back(i);
        std::sort(right.begin(), right.end(), [&](int a, int b) { return model.mesh.pos[a].x > model.mesh.pos[b].x; });
        for (int k = 0; k < d.sideCount && k < static_cast<int>(right.size()); ++k)
            model.mesh.pos[right[k]].x -= d.sideInset;
    }
    for (Vec3& v : model.mesh.pos)
        v = {round4(v.x), round4(v.y), round4(v.z)};
    model.mesh.tri = tris;
    model.cornerNormal = angleWeightedNormals(model.mesh, Mat3{}, nullptr, permuteMat(2, 1, 0, -1, 1, -1));
    for (const Tri& t : tris)
        for (int c : t)
            model.cornerTex.push_back(tex[c]);
    return model;
}

} // namespace mg
