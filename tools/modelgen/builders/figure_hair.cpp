// The figure's hair, from data/figure_hair.txt: one Catmull-Clark step of a cage whose left
// half is given point by point and face by face, mirrored in x = 0.0983. Each cage face
// becomes a fan of quads around its face point, emitted face by face, the left half first.
//
// The texture coordinates are a side projection along x of the divided cage. The draft
// (hairDraft) keeps the height and depth (y, z) of every position those of the division,
// brought to the stated points by the least change of the cage; across x each face may push
// its own positions sideways (a lock is thick across x only), and stated points set their x.
// The authoring reshapes the draft and writes the positions to figure_hair_shape.txt, which
// the build reads. Normals are smooth normals stored turned, (gz, -gx, -gy).
#include "figure_hair.h"

#include "authored.h"
#include "builders.h"
#include "content_file.h"
#include "stored.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace mg {

namespace {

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
        // Or the positions named, in the order of their growing shares (the right half's by
        // their left partners); the box is then not used.
        std::vector<Where> named;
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
        f.need(*l, 4);
        if (l->words[0] != "right" && l->words[0] != "plane")
            f.fail(*l, "expected right or plane");
        const bool plane = l->words[0] == "plane";
        const std::string& kind = l->words[3];
        if (kind == "vertex" || kind == "edge" || kind == "face") {
            HairData::OffSymmetry o{plane, 0, {}, l->number(1), l->number(2), {}};
            for (std::size_t i = 3; i < l->words.size();)
                o.named.push_back(readWhere(f, *l, i));
            o.count = static_cast<int>(o.named.size());
            d.offSymmetry.push_back(o);
            continue;
        }
        f.need(*l, 10);
        HairData::OffSymmetry o{plane, static_cast<int>(l->number(1)), {}, l->number(8), l->number(9), {}};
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

std::string describe(const Vec3& p)
{
    char text[80];
    std::snprintf(text, sizeof text, "%g %g %g", p.x, p.y, p.z);
    return text;
}

std::string describe(const Where& w)
{
    if (w.kind == 0)
        return "vertex " + std::to_string(w.a);
    if (w.kind == 1)
        return "edge " + std::to_string(w.a) + " " + std::to_string(w.b);
    return "face " + std::to_string(w.a);
}

// How far (as one vector of the cage's values) one pin may move the cage beyond what the
// pins before it asked: pins lying along the earlier ones that ask more contradict them (or
// nearly), and the draft refuses them rather than bending the cage out of shape to meet them.
constexpr double kPinReach = 50;

// Pins and ties taken one by one, each met by the least change beyond what the ones before
// it asked (Gram-Schmidt over the rows): a row lying mostly along the earlier ones that asks
// more than kPinReach of that change conflicts with the earlier rows most nearly parallel to
// it. Throws naming them.
void refuseConflicts(const std::vector<std::vector<double>>& rows, const std::vector<double>& values,
                     const std::vector<std::string>& lineOf)
{
    const std::size_t n = rows.empty() ? 0 : rows[0].size();
    std::vector<std::vector<double>> basis; // orthonormal
    std::vector<double> x(n, 0);
    auto dotOf = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double r = 0;
        for (std::size_t k = 0; k < n; ++k)
            r += a[k] * b[k];
        return r;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<double> perp = rows[r];
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& b : basis) {
                const double c = dotOf(b, perp);
                for (std::size_t k = 0; k < n; ++k)
                    perp[k] -= c * b[k];
            }
        const double len = std::sqrt(dotOf(perp, perp)), full = std::sqrt(dotOf(rows[r], rows[r]));
        const double ask = values[r] - dotOf(rows[r], x);
        // The step this row alone adds (its direction is perp / len); none needed is no conflict.
        const double step = std::fabs(ask) < 1e-9 * std::max(1.0, full) ? 0 : len > 1e-12 * full ? std::fabs(ask) / len : 1e300;
        if (step > kPinReach && len < 0.5 * full) {
            // The earlier rows (other lines) most nearly parallel to this one.
            std::vector<std::pair<double, std::string>> near;
            for (std::size_t q = 0; q < r; ++q)
                if (lineOf[q] != lineOf[r]) {
                    const double c = std::fabs(dotOf(rows[q], rows[r])) / (std::sqrt(dotOf(rows[q], rows[q])) * full);
                    near.push_back({-c, lineOf[q]});
                }
            std::sort(near.begin(), near.end());
            std::string with;
            std::set<std::string> named;
            for (const auto& [c, line] : near)
                if (named.size() < 3 && (named.empty() || -c > 0.5) && named.insert(line).second)
                    with += (with.empty() ? "" : ", ") + ("\"" + line + "\"");
            char far[64];
            if (step < 1e300)
                std::snprintf(far, sizeof far, "meeting them would move the cage by %.0f units", step);
            else
                std::snprintf(far, sizeof far, "no cage meets them all");
            throw std::runtime_error("figure hair: \"" + lineOf[r] + "\" conflicts with " +
                                     (with.empty() ? std::string("the pins before it") : with) + ": " + far);
        }
        if (len > 1e-12 * full) {
            for (double& v : perp)
                v /= len;
            const double c = ask / len;
            for (std::size_t k = 0; k < n; ++k)
                x[k] += c * perp[k];
            basis.push_back(perp);
        }
    }
}

} // namespace

const char* const kHairShapeFile = "figure_hair_shape.txt";

namespace {

// The surface and, for the draft, the data it was made from and a position by its place in
// the file's terms.
struct Divided {
    HairData d;
    HairSurface s;
    std::map<std::string, int> byKey;
    int half = 0; // faces of the left half

    // The position a pin or offset names (right: its mirror partner).
    int find(const Where& w, bool right) const
    {
        std::string key;
        if (w.kind == 0)
            key = "vertex " + std::to_string(w.a);
        else if (w.kind == 1)
            key = "edge " + std::to_string(std::min(w.a, w.b)) + " " + std::to_string(std::max(w.a, w.b));
        else {
            if (w.a < 0 || w.a >= half)
                throw std::runtime_error("figure hair: no cage face " + std::to_string(w.a));
            std::vector<int> c = d.faces[w.a];
            std::sort(c.begin(), c.end());
            key = "face";
            for (int p : c)
                key += " " + std::to_string(p);
        }
        auto it = byKey.find(key);
        if (it == byKey.end())
            throw std::runtime_error("figure hair: a line names no position of the surface (" + key + ")");
        return right ? s.partner[it->second] : it->second;
    }
};

Divided divide(const std::string& dataDir)
{
    Divided v;
    v.d = readHair(dataDir + "/figure_hair.txt");
    const HairData& d = v.d;
    HairSurface& s = v.s;
    s.mirror = d.mirror;
    for (int i = 0; i < 4; ++i)
        s.tex[i] = d.tex[i];
    s.nLeft = static_cast<int>(d.points.size());
    s.plane = d.plane;
    // The whole cage: the right half's points after the left's (the plane's points shared),
    // its faces turned to keep them counter-clockwise seen from outside.
    std::vector<int> mirrorOf(s.nLeft);
    s.leftOf.assign(s.nLeft, 0);
    for (int p = 0; p < s.nLeft; ++p) {
        s.leftOf[p] = p;
        if (p < d.plane) {
            mirrorOf[p] = p;
            continue;
        }
        mirrorOf[p] = static_cast<int>(s.leftOf.size());
        s.leftOf.push_back(p);
    }
    s.faces = d.faces;
    v.half = static_cast<int>(d.faces.size());
    for (int f = 0; f < v.half; ++f) {
        std::vector<int> m{mirrorOf[d.faces[f][0]]};
        for (std::size_t c = d.faces[f].size() - 1; c >= 1; --c)
            m.push_back(mirrorOf[d.faces[f][c]]);
        s.faces.push_back(m);
    }
    const CatmullClarkWeights st = catmullClarkWeights(s.faces);
    // A cage element by its left-half points, and the side it lies on.
    auto keyOf = [&](int kind, std::vector<int> pts) {
        bool right = false;
        for (int& p : pts) {
            right |= p >= s.nLeft;
            p = s.leftOf[p];
        }
        std::sort(pts.begin(), pts.end());
        std::string k = right ? "right " : "";
        k += kind == 0 ? "vertex" : kind == 1 ? "edge" : "face";
        for (int p : pts)
            k += " " + std::to_string(p);
        return k;
    };
    auto position = [&](const std::string& key, const std::map<int, double>& w, int face) {
        auto [it, fresh] = v.byKey.emplace(key, static_cast<int>(s.weights.size()));
        if (fresh) {
            s.weights.push_back(w);
            s.facesAt.emplace_back();
            s.keys.push_back(key);
        }
        s.facesAt[it->second].push_back(face);
        return it->second;
    };
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        const auto& face = s.faces[f];
        const int n = static_cast<int>(face.size());
        const int F = position(keyOf(2, face), st.face[f], static_cast<int>(f));
        std::vector<int> c(n), e(n);
        for (int k = 0; k < n; ++k) {
            const int a = face[k], b = face[(k + 1) % n];
            c[k] = position(keyOf(0, {a}), st.vertex.at(a), static_cast<int>(f));
            e[k] = position(keyOf(1, {a, b}), st.edge.at({std::min(a, b), std::max(a, b)}), static_cast<int>(f));
        }
        for (int k = 0; k < n; ++k) {
            s.tris.push_back({c[k], e[k], F});
            s.tris.push_back({F, e[(k + n - 1) % n], c[k]});
        }
    }
    const int np = static_cast<int>(s.weights.size());
    // One position per cage point, edge and face: a key shared by two elements (a face or an
    // edge of the left half whose corners all lie in the mirror plane) would merge them.
    if (np != static_cast<int>(s.leftOf.size() + st.edge.size() + s.faces.size()))
        throw std::runtime_error("figure hair: two cage elements with the same corners in the left half's numbers");
    s.partner.assign(np, -1);
    for (int i = 0; i < np; ++i) {
        const std::string& k = s.keys[i];
        const bool right = k.compare(0, 6, "right ") == 0;
        const auto it = v.byKey.find(right ? k.substr(6) : "right " + k);
        s.partner[i] = it == v.byKey.end() ? i : it->second;
    }
    return v;
}

} // namespace

HairSurface hairSurface(const std::string& dataDir) { return divide(dataDir).s; }

std::vector<Vec2> hairTexture(const HairSurface& s, const std::vector<Vec2>& cageYZ)
{
    std::vector<Vec2> tex(s.weights.size());
    for (std::size_t i = 0; i < s.weights.size(); ++i) {
        double y = 0, z = 0;
        for (const auto& [q, w] : s.weights[i]) {
            y += w * cageYZ[s.leftOf[q]].u;
            z += w * cageYZ[s.leftOf[q]].v;
        }
        tex[i] = {s.tex[0] * z + s.tex[1], s.tex[2] * y + s.tex[3]};
    }
    return tex;
}

HairDraft hairDraft(const std::string& dataDir)
{
    const Divided v = divide(dataDir);
    const HairData& d = v.d;
    const HairSurface& s = v.s;
    const int nLeft = s.nLeft;
    const int half = v.half;
    const std::vector<std::map<int, double>>& weights = s.weights;
    const std::vector<std::vector<int>>& facesAt = s.facesAt;
    const std::vector<int>& partnerOf = s.partner;
    const std::vector<int>& leftOf = s.leftOf;
    const int np = static_cast<int>(weights.size());
    const int nCage = static_cast<int>(leftOf.size());
    std::vector<Vec3> cage(nCage);
    for (int q = 0; q < nCage; ++q) {
        const Vec3 p = d.points[leftOf[q]];
        cage[q] = {q < nLeft ? p.x : 2 * d.mirror - p.x, p.y, p.z};
    }
    auto find = [&](const Where& w, bool right) { return v.find(w, right); };
    HairDraft draft;
    draft.heldX.assign(np, 0);
    draft.heldYZ.assign(np, 0);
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
                std::vector<std::string> lineOf; // the data line each pin or tie row comes from
                auto named = [&](const std::string& line) { lineOf.resize(rows.size(), line); };
                for (const Pin& pin : d.pins)
                    if (!pin.right && !pin.acrossOnly && (late ? pin.late || !repinned.count(find(pin.at, false)) : !pin.late)) {
                        const int i = find(pin.at, false);
                        const Vec2 o = offsetOf.count(i) ? offsetOf.at(i) : Vec2{0, 0};
                        const bool keep = late && !pin.late;
                        addRow(rows, values, 1, i, -1, pin.p.y - o.u, 100, keep);
                        addRow(rows, values, 2, i, -1, pin.p.z - o.v, 100, keep);
                        named(std::string(pin.late ? "pin late " : "pin ") + describe(pin.at) + " " + describe(pin.p));
                    }
                for (const auto& [seam, left] : d.ties) {
                    const int i = find(seam, false), j = find(left, false);
                    addRow(rows, values, 1, i, j, 0, 100, late);
                    addRow(rows, values, 2, i, j, 0, 100, late);
                    named("tie " + describe(seam) + " " + describe(left));
                }
                if (round == 0)
                    refuseConflicts(rows, values, lineOf);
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
    std::vector<Vec3> pos(np);
    for (int i = 0; i < np; ++i)
        for (const auto& [q, w] : weights[i])
            pos[i] = pos[i] + cage[q] * w;
    // The texture coordinates follow the division (hairTexture); what moves below moves
    // positions only.
    draft.cage.resize(nLeft);
    for (int q = 0; q < nLeft; ++q)
        draft.cage[q] = {cage[q].y, cage[q].z};
    // Named texture offsets: the position stands at its textured place moved by (dy, dz).
    for (const auto& [i, o] : offsetOf) {
        pos[i].y += o.u;
        pos[i].z += o.v;
    }
    // Sideways: each position moves by the mean push of the faces it touches (a face's
    // mirror pushes the other way).
    for (int i = 0; i < np; ++i) {
        double dx = 0;
        for (int f : facesAt[i])
            dx += f < half ? d.push[f] : -d.push[f - half];
        pos[i].x += dx / static_cast<double>(facesAt[i].size());
    }
    // Pinned positions across x, the left half's with their mirror partners.
    for (const Pin& pin : d.pins) {
        if (pin.right)
            continue;
        const int i = find(pin.at, pin.right);
        pos[i].x = pin.p.x;
        if (pin.right && !pin.acrossOnly) {
            pos[i].y = pin.p.y;
            pos[i].z = pin.p.z;
        }
        const int j = find(pin.at, true);
        if (j != i)
            pos[j].x = 2 * d.mirror - pin.p.x;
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
                const Vec3 p = pos[i];
                const double out = -p.x;
                if (pinned.count(i) || out <= from ||
                    (box && (p.y < box[0] || p.y > box[1] || p.z < box[2] || p.z > box[3])))
                    continue;
                const double span = limit - from;
                pos[i].x = -(from + span * std::tanh((out - from) / span));
                if (j != i)
                    pos[j].x = 2 * d.mirror - pos[i].x;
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
        if (!o.named.empty()) {
            std::set<int> seen;
            for (int k = 0; k < o.count; ++k) {
                const int i = find(o.named[k], !o.plane);
                if (o.plane != (partnerOf[i] == i))
                    throw std::runtime_error("figure hair: an off-symmetry line names " + s.keys[i] + ", not " +
                                             (o.plane ? "a position on the mirror plane" : "one off the mirror plane"));
                if (!seen.insert(i).second)
                    throw std::runtime_error("figure hair: an off-symmetry line names " + s.keys[i] + " twice");
                const double share = double(k + 1) / o.count;
                pos[i].x += o.dx * share;
                pos[i].y += o.dy * share;
            }
            continue;
        }
        const Vec3 centre{0.5 * (o.box[0] + o.box[1]), 0.5 * (o.box[2] + o.box[3]), 0.5 * (o.box[4] + o.box[5])};
        std::vector<int> in;
        for (int i = 0; i < np; ++i) {
            const Vec3 p = pos[i];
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
            return length(pos[a] - centre) < length(pos[b] - centre);
        });
        for (int k = 0; k < o.count; ++k) {
            const double share = double(k + 1) / o.count;
            pos[in[k]].x += o.dx * share;
            pos[in[k]].y += o.dy * share;
        }
    }
    // Behind the ears, named right-half positions lie a little nearer the mirror plane.
    for (const Where& w : d.insets)
        pos[find(w, true)].x -= d.sideInset;
    // The right half's pins place a position off the symmetry; its texture coordinate stays
    // its partner's.
    for (const Pin& pin : d.pins) {
        if (!pin.right)
            continue;
        const int i = find(pin.at, true);
        pos[i].x = pin.p.x;
        if (!pin.acrossOnly) {
            pos[i].y = pin.p.y;
            pos[i].z = pin.p.z;
        }
    }
    for (Vec3& v : pos)
        v = {round4(v.x), round4(v.y), round4(v.z)};
    Mesh mesh{pos, s.tris};
    // The enclosed volume: one position and its partner moved across x, apart or together,
    // by the amount the volume asks (it changes linearly with that move).
    {
        const int i = find(d.volumeAt, false), j = find(d.volumeAt, true);
        const Vec3 pi = pos[i], pj = pos[j];
        auto at = [&](double dx) {
            mesh.pos[i].x = round4(pi.x - dx);
            mesh.pos[j].x = round4(pj.x + dx);
            return signedVolume(mesh);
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
    // What the pins and ties hold: x where a pin sets it, (y, z) where the cage is solved for.
    for (const Pin& pin : d.pins) {
        const int i = find(pin.at, pin.right);
        draft.heldX[i] = 1;
        if (!pin.right) {
            draft.heldX[partnerOf[i]] = 1;
            if (!pin.acrossOnly)
                draft.heldYZ[i] = draft.heldYZ[partnerOf[i]] = 1;
        } else if (!pin.acrossOnly)
            draft.heldYZ[i] = 1;
    }
    for (const auto& [seam, left] : d.ties)
        draft.heldYZ[find(seam, false)] = draft.heldYZ[find(left, false)] = draft.heldYZ[find(left, true)] = 1;
    draft.pos = mesh.pos;
    return draft;
}

Model hairModel(const HairSurface& s, const std::vector<Vec2>& cageYZ, const std::vector<Vec3>& pos)
{
    Model model;
    model.mesh.tri = s.tris;
    for (const Vec3& p : pos)
        model.mesh.pos.push_back({round4(p.x), round4(p.y), round4(p.z)});
    const std::vector<Vec2> tex = hairTexture(s, cageYZ);
    model.cornerNormal = angleWeightedNormals(model.mesh, Mat3{}, nullptr, permuteMat(2, 1, 0, -1, 1, -1));
    for (const Tri& t : s.tris)
        for (int c : t)
            model.cornerTex.push_back({round4(tex[c].u), round4(tex[c].v)});
    return model;
}

namespace {

// Seventeen significant digits: the file gives back the doubles written.
std::string number(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

} // namespace

std::string hairShapeText(const HairSurface& s, const std::vector<Vec2>& cageYZ, const std::vector<Vec3>& pos)
{
    std::string text = "#\n# cage <point> <y> <z>: the left half's cage points, whose division gives the texture\n"
                       "# coordinates (their x does not enter)\n";
    for (int q = 0; q < s.nLeft; ++q)
        text += "cage " + std::to_string(q) + " " + number(cageYZ[q].u) + " " + number(cageYZ[q].v) + "\n";
    text += "# at <cage element> <x> <y> <z>: every position, by the cage point, edge or face (its\n"
            "# sorted corners) it divides; \"right\" before the right half's\n";
    // In the order of the keys, so that a change of face order leaves the file as it is.
    std::vector<int> order(pos.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    auto rank = [&](int i) {
        std::istringstream in(s.keys[i]);
        std::string w;
        std::vector<int> key{0};
        in >> w;
        if (w == "right") {
            key[0] = 1;
            in >> w;
        }
        key.push_back(w == "vertex" ? 0 : w == "edge" ? 1 : 2);
        for (int p; in >> p;)
            key.push_back(p);
        return key;
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    for (int i : order)
        text += "at " + s.keys[i] + " " + number(pos[i].x) + " " + number(pos[i].y) + " " + number(pos[i].z) + "\n";
    return text;
}

Model buildFigureHair(const std::string& dataDir)
{
    const HairSurface s = hairSurface(dataDir);
    const ContentFile f(dataDir + "/" + kHairShapeFile);
    checkMadeFrom(f, dataDir, "figure_hair");
    std::vector<Vec2> cage(s.nLeft);
    std::vector<char> seen(s.nLeft, 0);
    for (const ContentLine* l : f.all("cage")) {
        f.need(*l, 3);
        const int q = static_cast<int>(l->number(0));
        if (q < 0 || q >= s.nLeft || seen[q])
            f.fail(*l, "no such cage point, or one given twice");
        seen[q] = 1;
        cage[q] = {l->number(1), l->number(2)};
    }
    std::map<std::string, int> byKey;
    for (std::size_t i = 0; i < s.keys.size(); ++i)
        byKey[s.keys[i]] = static_cast<int>(i);
    std::vector<Vec3> pos(s.keys.size());
    std::vector<char> placed(s.keys.size(), 0);
    for (const ContentLine* l : f.all("at")) {
        f.need(*l, 5);
        std::string key;
        for (std::size_t i = 0; i + 3 < l->words.size(); ++i)
            key += (i ? " " : "") + l->words[i];
        const auto it = byKey.find(key);
        if (it == byKey.end() || placed[it->second])
            f.fail(*l, "no position of the surface is \"" + key + "\", or it is given twice");
        placed[it->second] = 1;
        const std::size_t n = l->words.size();
        pos[it->second] = {l->number(n - 3), l->number(n - 2), l->number(n - 1)};
    }
    if (std::count(seen.begin(), seen.end(), 0) || std::count(placed.begin(), placed.end(), 0))
        throw std::runtime_error(f.path() + ": a cage point or a position is missing; run `modelgen_author figure_hair " +
                                 dataDir + "`");
    return hairModel(s, cage, pos);
}

} // namespace mg
