// The figure's hair, from data/figure_hair.txt: one Catmull-Clark step of a cage whose left
// half is given point by point and face by face, mirrored in x = 0.0983. Each cage face
// becomes a fan of quads around its face point, emitted face by face, the left half first.
//
// The texture coordinates are a side projection along x of the divided cage, so the height
// and depth (y, z) of every position stay those of the division, brought to the stated
// points by the least change of the cage. Across x the positions are free: each face may
// push its own positions sideways (a lock is thick across x only), and stated points set
// their x. Normals are smooth normals stored turned, (gz, -gx, -gy).
#include "builders.h"
#include "content_file.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace mg {

namespace {

double round4(double v) { return std::round(v * 1e4) / 1e4; }

// A position of the divided surface by what it divides: a cage point, edge or face of the
// left half (indices as in the file).
struct Where {
    int kind = 0; // 0 vertex point, 1 edge point, 2 face point
    int a = 0, b = 0;
};

struct Pin {
    Where at;
    bool right = false;  // the mirror partner of the left-half position, placed as it is
    bool acrossOnly = false; // x only
    bool late = false; // placed in the second stage, by the free points only
    Vec3 p;
};

struct HairData {
    double mirror = 0;
    int plane = 0;
    std::vector<Vec3> points;
    std::vector<std::vector<int>> faces;
    std::vector<double> push;
    std::vector<Pin> pins;
    std::vector<int> lateFree; // the cage points the second stage may move
    double tex[4] = {0, 0, 0, 0};
    std::vector<AxisBound> bounds;
    double reachFrom = 0, reach = 0; // across x, unpinned positions beyond -reachFrom ease toward -reach
    // The same within a band of heights and depths (y from, to, z from, to).
    struct Ease {
        double from, limit, box[4];
    };
    std::vector<Ease> eases;
    // Seam positions that take the height and depth of a left-half position, so that the two
    // share a texture coordinate.
    std::vector<std::pair<Where, Where>> ties;
    struct OffSymmetry {
        bool plane; // positions on the mirror plane, or the right half's
        int count;
        double box[6];
        double dx, dy;
    };
    std::vector<OffSymmetry> offSymmetry;
    // Right-half positions that lie sideInset nearer the mirror plane than their partner's
    // image, with the same height and depth (named by their left partners).
    std::vector<Where> insets;
    double sideInset = 0;
    Where volumeAt;
    double volume = 0;
    // Texture offsets: a position textured at (y - dy, z - dz) stands at (y, z).
    std::vector<std::pair<Where, Vec2>> offsets;
};

Where readWhere(const ContentFile& f, const ContentLine& l, std::size_t& i)
{
    Where w;
    const std::string& kind = l.words.at(i);
    w.kind = kind == "vertex" ? 0 : kind == "edge" ? 1 : kind == "face" ? 2 : -1;
    if (w.kind < 0)
        f.fail(l, "expected vertex, edge or face");
    f.need(l, i + (w.kind == 1 ? 3 : 2));
    w.a = static_cast<int>(l.number(i + 1));
    if (w.kind == 1)
        w.b = static_cast<int>(l.number(i + 2));
    i += w.kind == 1 ? 3 : 2;
    return w;
}

HairData readHair(const std::string& path)
{
    const ContentFile f(path);
    HairData d;
    d.mirror = f.one("mirror").number(0);
    d.plane = static_cast<int>(f.one("plane").number(0));
    for (const ContentLine* l : f.all("point")) {
        f.need(*l, 3);
        d.points.push_back({l->number(0), l->number(1), l->number(2)});
    }
    const int n = static_cast<int>(d.points.size());
    for (const ContentLine* l : f.all("face")) {
        std::vector<int> face;
        double push = 0;
        for (std::size_t i = 0; i < l->words.size(); ++i) {
            if (l->words[i] == "push") {
                f.need(*l, i + 2);
                push = l->number(i + 1);
                break;
            }
            const int p = static_cast<int>(l->number(i));
            if (p < 0 || p >= n)
                f.fail(*l, "no such cage point");
            face.push_back(p);
        }
        if (face.size() < 3)
            f.fail(*l, "a face needs three corners");
        d.faces.push_back(face);
        d.push.push_back(push);
    }
    for (const ContentLine* l : f.all("pin")) {
        f.need(*l, 3);
        Pin pin;
        std::size_t i = 0;
        if (l->words[0] == "late") {
            pin.late = true;
            ++i;
        }
        if (l->words[i] == "across") {
            pin.acrossOnly = true;
            ++i;
        }
        if (l->words[i] == "right") {
            pin.right = true;
            ++i;
        }
        pin.at = readWhere(f, *l, i);
        const std::size_t v = i;
        f.need(*l, v + (pin.acrossOnly ? 1 : 3));
        pin.p = pin.acrossOnly ? Vec3{l->number(v), 0, 0} : Vec3{l->number(v), l->number(v + 1), l->number(v + 2)};
        d.pins.push_back(pin);
    }
    for (const ContentLine* l : f.all("late"))
        for (std::size_t i = 0; i < l->words.size(); ++i) {
            const int p = static_cast<int>(l->number(i));
            if (p < 0 || p >= n)
                f.fail(*l, "no such cage point");
            d.lateFree.push_back(p);
        }
    d.bounds = readAxisBounds(f);
    {
        const ContentLine& r = f.one("reach");
        f.need(r, 2);
        d.reachFrom = r.number(0);
        d.reach = r.number(1);
    }
    for (const ContentLine* l : f.all("ease")) {
        f.need(*l, 6);
        d.eases.push_back({l->number(0), l->number(1), {l->number(2), l->number(3), l->number(4), l->number(5)}});
    }
    for (const ContentLine* l : f.all("tie")) {
        std::size_t i = 0;
        const Where a = readWhere(f, *l, i);
        d.ties.push_back({a, readWhere(f, *l, i)});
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
    for (const ContentLine* l : f.all("offset")) {
        std::size_t i = 0;
        const Where w = readWhere(f, *l, i);
        f.need(*l, i + 2);
        d.offsets.push_back({w, {l->number(i), l->number(i + 1)}});
    }
    d.sideInset = f.one("sideinset").number(0);
    for (const ContentLine* l : f.all("inset")) {
        std::size_t i = 0;
        d.insets.push_back(readWhere(f, *l, i));
    }
    {
        const ContentLine& v = f.one("volume");
        f.need(v, 3);
        d.volume = v.number(0);
        std::size_t i = 1;
        d.volumeAt = readWhere(f, v, i);
    }
    const ContentLine& t = f.one("texture");
    f.need(t, 4);
    for (int i = 0; i < 4; ++i)
        d.tex[i] = t.number(i);
    if (n < d.plane || d.faces.empty())
        throw std::runtime_error(path + ": expected cage points and faces");
    return d;
}

} // namespace

Model buildFigureHair(const std::string& dataDir)
{
    const HairData d = readHair(dataDir + "/figure_hair.txt");
    // The whole cage: the right half mirrored (the plane's points shared), its faces turned to
    // keep them counter-clockwise seen from outside.
    std::vector<Vec3> cage = d.points;
    const int nLeft = static_cast<int>(cage.size());
    std::vector<int> mirrorOf(nLeft);
    for (int p = 0; p < nLeft; ++p) {
        if (p < d.plane) {
            mirrorOf[p] = p;
            continue;
        }
        mirrorOf[p] = static_cast<int>(cage.size());
        cage.push_back({2 * d.mirror - cage[p].x, cage[p].y, cage[p].z});
    }
    std::vector<std::vector<int>> faces = d.faces;
    const std::size_t half = faces.size();
    for (std::size_t f = 0; f < half; ++f) {
        std::vector<int> m{mirrorOf[faces[f][0]]};
        for (std::size_t c = faces[f].size() - 1; c >= 1; --c)
            m.push_back(mirrorOf[faces[f][c]]);
        faces.push_back(m);
    }
    const CatmullClarkWeights st = catmullClarkWeights(faces);
    // The divided surface: positions as weights over the cage, triangles fan by fan.
    std::vector<std::map<int, double>> weights;
    std::vector<std::vector<int>> facesAt; // the cage faces each position touches
    std::map<std::pair<int, int>, int> index; // (kind 0 vertex / 1 edge / 2 face, key) -> position
    const int nCage = static_cast<int>(cage.size());
    auto edgeKey = [&](int a, int b) { return std::min(a, b) * nCage + std::max(a, b); };
    auto position = [&](int kind, int key, const std::map<int, double>& w, int face) {
        auto [it, fresh] = index.emplace(std::make_pair(kind, key), static_cast<int>(weights.size()));
        if (fresh) {
            weights.push_back(w);
            facesAt.emplace_back();
        }
        facesAt[it->second].push_back(face);
        return it->second;
    };
    std::vector<Tri> tris;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const auto& face = faces[f];
        const int n = static_cast<int>(face.size());
        const int F = position(2, static_cast<int>(f), st.face[f], static_cast<int>(f));
        std::vector<int> c(n), e(n);
        for (int k = 0; k < n; ++k) {
            const int a = face[k], b = face[(k + 1) % n];
            c[k] = position(0, a, st.vertex.at(a), static_cast<int>(f));
            e[k] = position(1, edgeKey(a, b), st.edge.at({std::min(a, b), std::max(a, b)}), static_cast<int>(f));
        }
        for (int k = 0; k < n; ++k) {
            tris.push_back({c[k], e[k], F});
            tris.push_back({F, e[(k + n - 1) % n], c[k]});
        }
    }
    const int np = static_cast<int>(weights.size());
    // Each position's mirror partner (itself on the seam).
    std::vector<int> partnerOf(np, -1);
    for (const auto& [k, i] : index) {
        int j = i;
        if (k.first == 2)
            j = index.at({2, k.second < static_cast<int>(half) ? k.second + static_cast<int>(half)
                                                              : k.second - static_cast<int>(half)});
        else if (k.first == 0)
            j = index.at({0, k.second < nLeft ? mirrorOf[k.second]
                                              : static_cast<int>(std::find(mirrorOf.begin(), mirrorOf.end(), k.second) - mirrorOf.begin())});
        else {
            const int a = k.second / nCage, b = k.second % nCage;
            auto other = [&](int p) {
                return p < nLeft ? mirrorOf[p] : static_cast<int>(std::find(mirrorOf.begin(), mirrorOf.end(), p) - mirrorOf.begin());
            };
            j = index.at({1, edgeKey(other(a), other(b))});
        }
        partnerOf[i] = j;
    }
    auto find = [&](const Where& w, bool right) {
        int a = w.a, b = w.b;
        if (w.kind == 2)
            return index.at({2, right ? a + static_cast<int>(half) : a});
        if (right) {
            a = mirrorOf.at(a);
            b = w.kind == 1 ? mirrorOf.at(b) : b;
        }
        const auto it = index.find({w.kind, w.kind == 0 ? a : edgeKey(a, b)});
        if (it == index.end())
            throw std::runtime_error("figure hair: a pin names no position of the surface");
        return it->second;
    };
    // Named texture offsets (a position and its mirror partner).
    std::map<int, Vec2> offsetOf;
    for (const auto& [w, o] : d.offsets) {
        offsetOf[find(w, false)] = o;
        offsetOf[find(w, true)] = o;
    }
    // Height and depth: the least change of the cage's (y, z) that brings the pinned
    // positions there and the tied ones together, and keeps every other position within the
    // stated bounds (one beyond is held just inside, and the change worked out again); the
    // right half follows its mirror.
    {
        std::vector<int> leftOf(nCage);
        for (int p = 0; p < nLeft; ++p)
            leftOf[mirrorOf[p]] = p, leftOf[p] = p;
        auto coord = [](const Vec3& v, int axis) { return axis == 1 ? v.y : v.z; };
        std::map<std::pair<int, int>, double> held; // (position, axis) -> value
        std::set<int> fixed;
        for (const Pin& pin : d.pins)
            if (!pin.right && !pin.acrossOnly)
                fixed.insert(find(pin.at, false));
        for (const auto& [seam, left] : d.ties)
            fixed.insert(find(seam, false));
        // First the whole cage for the pins; then the late pins by the listed points alone,
        // every earlier pin held where it stands.
        std::vector<bool> movable(nLeft, true);
        std::set<int> repinned; // positions a late pin places anew
        for (const Pin& pin : d.pins)
            if (pin.late && !pin.right && !pin.acrossOnly)
                repinned.insert(find(pin.at, false));
        auto stage = [&](bool late) {
            const std::vector<Vec3> base = cage;
            // A row over the left half's (y, z): the weights of position i (minus those of j).
            // In the late stage what an earlier stage placed stays exactly where it is (keep).
            auto addRow = [&](std::vector<std::vector<double>>& rows, std::vector<double>& values, int axis, int i, int j,
                              double want, double weight = 100, bool keep = false) {
                std::vector<double> row(2 * nLeft, 0);
                double now = 0;
                for (const auto& [q, w] : weights[i]) {
                    now += w * coord(base[q], axis);
                    if (movable[leftOf[q]])
                        row[2 * leftOf[q] + axis - 1] += w;
                }
                if (j >= 0)
                    for (const auto& [q, w] : weights[j]) {
                        now -= w * coord(base[q], axis);
                        if (movable[leftOf[q]])
                            row[2 * leftOf[q] + axis - 1] -= w;
                    }
                if (late && std::all_of(row.begin(), row.end(), [](double r) { return r == 0; }))
                    return; // nothing the late stage moves
                for (double& r : row)
                    r *= weight;
                rows.push_back(row);
                values.push_back(weight * (keep ? 0 : want - now));
            };
            for (int round = 0; round < 16; ++round) {
                std::vector<std::vector<double>> rows;
                std::vector<double> values;
                for (const Pin& pin : d.pins)
                    if (!pin.right && !pin.acrossOnly && (late ? pin.late || !repinned.count(find(pin.at, false)) : !pin.late)) {
                        const int i = find(pin.at, false);
                        const Vec2 o = offsetOf.count(i) ? offsetOf.at(i) : Vec2{0, 0};
                        const bool keep = late && !pin.late;
                        addRow(rows, values, 1, i, -1, pin.p.y - o.u, 100, keep);
                        addRow(rows, values, 2, i, -1, pin.p.z - o.v, 100, keep);
                    }
                for (const auto& [seam, left] : d.ties) {
                    const int i = find(seam, false), j = find(left, false);
                    addRow(rows, values, 1, i, j, 0, 100, late);
                    addRow(rows, values, 2, i, j, 0, 100, late);
                }
                for (const auto& [key, v] : held)
                    addRow(rows, values, key.second, key.first, -1, v, 1, late);
                if (rows.empty())
                    break;
                const std::vector<double> x = leastChange(rows, values);
                for (int q = 0; q < nCage; ++q) {
                    cage[q].y = base[q].y + x[2 * leftOf[q]];
                    cage[q].z = base[q].z + x[2 * leftOf[q] + 1];
                }
                bool more = false;
                for (int i = 0; i < np; ++i) {
                    // A placed position's mirror partner follows it: never held apart.
                    if (fixed.count(i) || fixed.count(partnerOf[i]))
                        continue;
                    Vec3 p;
                    for (const auto& [q, w] : weights[i])
                        p = p + cage[q] * w;
                    for (const AxisBound& b : d.bounds) {
                        if (b.axis == 0 || held.count({i, b.axis}))
                            continue;
                        const double c = coord(p, b.axis);
                        if (b.max ? c > b.value - 0.0002 : c < b.value + 0.0002) {
                            held[{i, b.axis}] = b.value + (b.max ? -0.0003 : 0.0003);
                            more = true;
                        }
                    }
                }
                if (!more)
                    break;
            }
        };
        stage(false);
        if (!d.lateFree.empty()) {
            movable.assign(nLeft, false);
            for (int q : d.lateFree)
                movable.at(q) = true;
            for (const Pin& pin : d.pins)
                if (pin.late && !pin.right && !pin.acrossOnly)
                    fixed.insert(find(pin.at, false));
            stage(true);
        }
    }
    Model model;
    model.mesh.pos.assign(np, Vec3{});
    for (int i = 0; i < np; ++i)
        for (const auto& [q, w] : weights[i])
            model.mesh.pos[i] = model.mesh.pos[i] + cage[q] * w;
    // The texture coordinates follow the division; what moves below moves across x only.
    std::vector<Vec2> tex(np);
    for (int i = 0; i < np; ++i)
        tex[i] = {round4(d.tex[0] * model.mesh.pos[i].z + d.tex[1]), round4(d.tex[2] * model.mesh.pos[i].y + d.tex[3])};
    // Named texture offsets: the position stands at its textured place moved by (dy, dz).
    for (const auto& [i, o] : offsetOf) {
        model.mesh.pos[i].y += o.u;
        model.mesh.pos[i].z += o.v;
    }
    // Sideways: each position moves by the mean push of the faces it touches (a face's
    // mirror pushes the other way).
    for (int i = 0; i < np; ++i) {
        double dx = 0;
        for (int f : facesAt[i])
            dx += static_cast<std::size_t>(f) < half ? d.push[f] : -d.push[f - half];
        model.mesh.pos[i].x += dx / static_cast<double>(facesAt[i].size());
    }
    // Pinned positions across x, the left half's with their mirror partners.
    for (const Pin& pin : d.pins) {
        if (pin.right)
            continue;
        const int i = find(pin.at, pin.right);
        model.mesh.pos[i].x = pin.p.x;
        if (pin.right && !pin.acrossOnly) {
            model.mesh.pos[i].y = pin.p.y;
            model.mesh.pos[i].z = pin.p.z;
        }
        const int j = find(pin.at, true);
        if (j != i)
            model.mesh.pos[j].x = 2 * d.mirror - pin.p.x;
    }
    // Across x, unpinned positions beyond reachFrom ease toward reach and never pass it
    // (partners follow).
    {
        std::set<int> pinned;
        for (const Pin& pin : d.pins) {
            pinned.insert(find(pin.at, false));
            pinned.insert(find(pin.at, true));
        }
        auto ease = [&](double from, double limit, const double* box) {
            for (int i = 0; i < np; ++i) {
                const int j = partnerOf[i];
                const Vec3 p = model.mesh.pos[i];
                const double out = -p.x;
                if (pinned.count(i) || out <= from ||
                    (box && (p.y < box[0] || p.y > box[1] || p.z < box[2] || p.z > box[3])))
                    continue;
                const double span = limit - from;
                model.mesh.pos[i].x = -(from + span * std::tanh((out - from) / span));
                if (j != i)
                    model.mesh.pos[j].x = 2 * d.mirror - model.mesh.pos[i].x;
            }
        };
        ease(d.reachFrom, d.reach, nullptr);
        for (const HairData::Ease& e : d.eases)
            ease(e.from, e.limit, e.box);
    }
    // Off the symmetry: in each listed box the positions nearest its centre, of the right half
    // or on the plane, moved by shares of (dx, dy) growing to the whole (their texture
    // coordinates stay).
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
    // Behind the ears, named right-half positions lie a little nearer the mirror plane.
    for (const Where& w : d.insets)
        model.mesh.pos[find(w, true)].x -= d.sideInset;
    // The right half's pins place a position off the symmetry; its texture coordinate stays
    // its partner's.
    for (const Pin& pin : d.pins) {
        if (!pin.right)
            continue;
        const int i = find(pin.at, true);
        model.mesh.pos[i].x = pin.p.x;
        if (!pin.acrossOnly) {
            model.mesh.pos[i].y = pin.p.y;
            model.mesh.pos[i].z = pin.p.z;
        }
    }
    for (Vec3& v : model.mesh.pos)
        v = {round4(v.x), round4(v.y), round4(v.z)};
    model.mesh.tri = tris;
    // The enclosed volume: one position and its partner moved across x, apart or together,
    // by the amount the volume asks (it changes linearly with that move).
    {
        const int i = find(d.volumeAt, false), j = find(d.volumeAt, true);
        const Vec3 pi = model.mesh.pos[i], pj = model.mesh.pos[j];
        auto at = [&](double dx) {
            model.mesh.pos[i].x = round4(pi.x - dx);
            model.mesh.pos[j].x = round4(pj.x + dx);
            return signedVolume(model.mesh);
        };
        const double v0 = at(0), v1 = at(1);
        double dx = round4((d.volume - v0) / (v1 - v0));
        // Nearest four-decimal move, then a step either way if the rounding missed.
        double best = dx, miss = std::fabs(at(dx) - d.volume);
        for (double step : {-0.0001, 0.0001, -0.0002, 0.0002}) {
            const double m = std::fabs(at(dx + step) - d.volume);
            if (m < miss) {
                miss = m;
                best = dx + step;
            }
        }
        at(best);
    }
    model.cornerNormal = angleWeightedNormals(model.mesh, Mat3{}, nullptr, permuteMat(2, 1, 0, -1, 1, -1));
    for (const Tri& t : tris)
        for (int c : t)
            model.cornerTex.push_back(tex[c]);
    return model;
}

} // namespace mg
