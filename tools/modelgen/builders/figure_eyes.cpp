// The figure's eyes, from data/figure_eyes.txt: each eye one step of corner cutting (as in
// Doo-Sabin) of a cage of 43 points in the eye's frame; every corner of a cage face goes
// halfway toward the face's centroid, position and texture coordinate alike, and the face
// polygons, edge quads and vertex polygons that result are cut into triangles and emitted
// in a fixed order. The second eye is the first mirrored in x = 0. Normals are smooth
// normals taken on the positions mapped by a fixed matrix and stored as computed.
#include "builders.h"
#include "content_file.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace mg {

namespace {

constexpr int kSectors = 14;
constexpr int kPole = 3 * kSectors; // cage point index of the pole; rings: back, middle, front

double round4(double v) { return std::round(v * 1e4) / 1e4; }
double& axisOf(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
double axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

struct EyeData {
    Vec3 origin, n, e1, e2;
    Vec3 cage[kPole + 1]; // (a, b, h) in the eye frame
    bool fixed[kPole + 1] = {};
    // A condition on the cut eye: the extreme of a linear measure of the positions (over all
    // of them, or over one ring) takes a value; or the mean of the positions does.
    struct Condition {
        int ring;   // -1: every position; -2: the mean (a and b only)
        int axis;   // 0 to 2: x, y, z (or a, b, h in a ring); 3, 4: u, v
        bool max;
        double value;
    };
    std::vector<Condition> conditions;
    double texU[4], texV[4], poleU = 0;
    double domeLift = 0;
    Mat3 normalMap;
    int mirrorHigh = 0;
};

Vec3 vec(const ContentLine& l, std::size_t at) { return {l.number(at), l.number(at + 1), l.number(at + 2)}; }

int ringIndex(const ContentFile& f, const ContentLine& l, const std::string& name)
{
    if (name == "back")
        return 0;
    if (name == "middle")
        return 1;
    if (name == "front")
        return 2;
    f.fail(l, "no ring \"" + name + "\" (back, middle or front)");
}

EyeData readEyes(const std::string& path)
{
    const ContentFile f(path);
    EyeData d;
    const ContentLine& frame = f.one("frame");
    f.need(frame, 9);
    d.origin = vec(frame, 0);
    d.n = normalized(vec(frame, 3));
    d.e1 = normalized(vec(frame, 6));
    d.e2 = cross(d.n, d.e1);
    const ContentLine& sectors = f.one("sectors");
    f.need(sectors, kSectors);
    bool rings[3] = {};
    auto power = [](double c, double e) { return (c < 0 ? -1 : 1) * std::pow(std::fabs(c), e); };
    for (const ContentLine* l : f.all("ring")) {
        f.need(*l, 6);
        const int r = ringIndex(f, *l, l->words[0]);
        rings[r] = true;
        const double h = l->number(1), a0 = l->number(2), a1 = l->number(3), b0 = l->number(4), b1 = l->number(5);
        const double e = l->number(6);
        for (int s = 0; s < kSectors; ++s) {
            const double t = sectors.number(s) * M_PI / 180.0;
            d.cage[r * kSectors + s] = {0.5 * (a0 + a1) + 0.5 * (a1 - a0) * power(std::cos(t), e),
                                        0.5 * (b0 + b1) + 0.5 * (b1 - b0) * power(std::sin(t), e), h};
        }
    }
    for (const ContentLine* l : f.all("heights")) {
        f.need(*l, 1 + kSectors);
        const int r = ringIndex(f, *l, l->words[0]);
        for (int s = 0; s < kSectors; ++s)
            d.cage[r * kSectors + s].z = l->number(1 + s);
    }
    if (!rings[0] || !rings[1] || !rings[2])
        throw std::runtime_error(path + ": expected the rings back, middle and front");
    const ContentLine& pole = f.one("pole");
    f.need(pole, 3);
    d.cage[kPole] = vec(pole, 0);
    d.fixed[kPole] = true;
    for (const ContentLine* l : f.all("cage")) {
        f.need(*l, 5);
        const double s = l->number(1);
        if (s != std::floor(s) || s < 0 || s >= kSectors)
            f.fail(*l, "no such sector");
        const int i = ringIndex(f, *l, l->words[0]) * kSectors + static_cast<int>(s);
        d.cage[i] = vec(*l, 2);
        d.fixed[i] = true;
    }
    for (const ContentLine* l : f.all("bound")) {
        f.need(*l, 3);
        const std::string axes = "xyzuv";
        const std::size_t axis = l->words[0].size() == 1 ? axes.find(l->words[0][0]) : std::string::npos;
        if (axis == std::string::npos || (l->words[1] != "min" && l->words[1] != "max"))
            f.fail(*l, "expected an axis x, y, z, u or v and min or max");
        d.conditions.push_back({-1, static_cast<int>(axis), l->words[1] == "max", l->number(2)});
    }
    for (const ContentLine* l : f.all("ringbound")) {
        f.need(*l, 4);
        const double r = l->number(0);
        if (r != std::floor(r) || r < 0 || r > 6 || (l->words[1] != "a" && l->words[1] != "b") ||
            (l->words[2] != "min" && l->words[2] != "max"))
            f.fail(*l, "expected a ring 0 to 6, a or b, and min or max");
        d.conditions.push_back({static_cast<int>(r), l->words[1] == "a" ? 0 : 1, l->words[2] == "max", l->number(3)});
    }
    if (!f.all("centroid").empty()) {
        // Its a and b: the moves keep the planes, so they cannot move it along n.
        const ContentLine& l = f.one("centroid");
        f.need(l, 3);
        const Vec3 c = vec(l, 0) - d.origin;
        d.conditions.push_back({-2, 0, false, dot(c, d.e1)});
        d.conditions.push_back({-2, 1, false, dot(c, d.e2)});
    }
    for (const char* key : {"texu", "texv"}) {
        const ContentLine& l = f.one(key);
        f.need(l, 4);
        for (int i = 0; i < 4; ++i)
            (key[3] == 'u' ? d.texU : d.texV)[i] = l.number(i);
    }
    d.poleU = f.one("poleu").number(0);
    d.domeLift = f.one("domelift").number(0);
    const ContentLine& m = f.one("normalmap");
    f.need(m, 9);
    for (int i = 0; i < 9; ++i)
        d.normalMap.m[i / 3][i % 3] = m.number(i);
    d.mirrorHigh = static_cast<int>(f.one("mirrorhigh").number(0));
    return d;
}

// The cut eye: position and texture coordinate of each corner of each cage face, as
// weights over the cage points, and the polygons in emission order.
struct CutEye {
    std::vector<std::vector<std::pair<int, double>>> weights; // per position
    std::vector<std::vector<int>> faces;                      // cage faces, counter-clockwise from outside
    std::map<std::pair<int, int>, int> corner;                // (face, cage point) -> position
    std::vector<int> ring;                                    // per position, 0 to 6
    std::vector<std::array<int, 3>> tris;                     // emission order
};

int B(int s) { return (s + kSectors) % kSectors; }
int M(int s) { return kSectors + (s + kSectors) % kSectors; }
int F(int s) { return 2 * kSectors + (s + kSectors) % kSectors; }

CutEye cut(const EyeData& d)
{
    CutEye e;
    // Faces: the back cap, the quads behind and in front of the middle ring, the front triangles.
    std::vector<int> backCap;
    for (int s = kSectors - 1; s >= 0; --s)
        backCap.push_back(B(s));
    e.faces.push_back(backCap);
    const int firstBM = 1, firstMF = 1 + kSectors, firstFT = 1 + 2 * kSectors;
    for (int s = 0; s < kSectors; ++s)
        e.faces.push_back({B(s), B(s + 1), M(s + 1), M(s)});
    for (int s = 0; s < kSectors; ++s)
        e.faces.push_back({M(s), M(s + 1), F(s + 1), F(s)});
    for (int s = 0; s < kSectors; ++s)
        e.faces.push_back({F(s), F(s + 1), kPole});
    // Face polygons: each corner halfway between its cage point and the face's centroid.
    auto ringOf = [&](int face, int point) {
        const int r = point / kSectors; // 0 back, 1 middle, 2 front, 3 pole
        if (face == 0)
            return 0;
        if (face < firstMF)
            return r == 0 ? 1 : 2;
        if (face < firstFT)
            return r == 1 ? 3 : 4;
        return r == 2 ? 5 : 6;
    };
    for (int f = 0; f < static_cast<int>(e.faces.size()); ++f)
        for (int p : e.faces[f]) {
            std::vector<std::pair<int, double>> w{{p, 0.5}};
            for (int q : e.faces[f])
                w.push_back({q, 0.5 / e.faces[f].size()});
            e.corner[{f, p}] = static_cast<int>(e.weights.size());
            e.weights.push_back(w);
            e.ring.push_back(ringOf(f, p));
        }

    auto at = [&](int f, int p) { return e.corner.at({f, p}); };
    auto triangle = [&](int a, int b, int c) { e.tris.push_back({a, b, c}); };
    auto quad = [&](int a, int b, int c, int dd) {
        triangle(a, b, c);
        triangle(c, dd, a);
    };
    // A convex polygon (counter-clockwise) as a strip of triangles from corner `start`.
    auto strip = [&](const std::vector<int>& poly, int start) {
        const int n = static_cast<int>(poly.size());
        auto p = [&](int i) { return poly[((i % n) + n) % n]; };
        int lo = start - 1, hi = start + 1;
        triangle(p(start), p(hi), p(lo));
        for (int k = 1; k < n - 2; ++k) {
            if (k % 2) {
                triangle(p(lo), p(hi), p(hi + 1));
                ++hi;
            } else {
                triangle(p(lo), p(hi), p(lo - 1));
                --lo;
            }
        }
    };
    // Which face holds a directed cage edge.
    std::map<std::pair<int, int>, int> edgeFace;
    for (int f = 0; f < static_cast<int>(e.faces.size()); ++f)
        for (std::size_t c = 0; c < e.faces[f].size(); ++c)
            edgeFace[{e.faces[f][c], e.faces[f][(c + 1) % e.faces[f].size()]}] = f;
    std::map<std::pair<int, int>, bool> edgeDone;
    // The edge quad of cage edge p-q: (f1(q), f1(p), f2(p), f2(q)) with f1 holding p -> q.
    auto edgeQuad = [&](int p, int q) {
        if (edgeDone[{std::min(p, q), std::max(p, q)}])
            return;
        edgeDone[{std::min(p, q), std::max(p, q)}] = true;
        const int f1 = edgeFace.at({p, q}), f2 = edgeFace.at({q, p});
        quad(at(f1, q), at(f1, p), at(f2, p), at(f2, q));
    };
    // The vertex polygon of cage point p: one corner in each face around it, walking from a
    // face to the one that holds p -> (p's predecessor in the face before).
    auto vertexPolygon = [&](int p, int firstFace) {
        std::vector<int> poly;
        int f = firstFace;
        do {
            poly.push_back(at(f, p));
            const auto& face = e.faces[f];
            const std::size_t i = std::find(face.begin(), face.end(), p) - face.begin();
            const int pred = face[(i + face.size() - 1) % face.size()];
            f = edgeFace.at({p, pred});
        } while (f != firstFace);
        return poly;
    };

    // 0 - 27: the face quads of the band behind the middle ring, from the middle ring corners.
    for (int s = 0; s < kSectors; ++s)
        quad(at(firstBM + s, M(s + 1)), at(firstBM + s, M(s)), at(firstBM + s, B(s)), at(firstBM + s, B(s + 1)));
    // 28 - 39: the back cap as a strip from its inner end (the corner of largest a).
    {
        std::vector<int> cap;
        for (int p : e.faces[0])
            cap.push_back(at(0, p));
        int inner = 0;
        for (int i = 1; i < kSectors; ++i)
            if (d.cage[e.faces[0][i]].x > d.cage[e.faces[0][inner]].x)
                inner = i;
        strip(cap, inner);
    }
    // 40 - 67: the face quads of the band in front of the middle ring, from the front ring corners.
    for (int s = 0; s < kSectors; ++s)
        quad(at(firstMF + s, F(s + 1)), at(firstMF + s, F(s)), at(firstMF + s, M(s)), at(firstMF + s, M(s + 1)));
    // 68 - 81: the front triangles, by their pole corner along the front cap from its outer end.
    {
        std::vector<int> order(kSectors);
        for (int s = 0; s < kSectors; ++s)
            order[s] = s;
        auto poleCornerA = [&](int s) {
            return 0.5 * d.cage[kPole].x + (d.cage[F(s)].x + d.cage[F(s + 1)].x + d.cage[kPole].x) / 6.0;
        };
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return poleCornerA(x) < poleCornerA(y); });
        for (int s : order)
            triangle(at(firstFT + s, F(s)), at(firstFT + s, F(s + 1)), at(firstFT + s, kPole));
    }
    // 82 - 319: per cage point of the back, middle and front rings: its edge quads not yet
    // emitted (ring edges, then the edge toward the front), then its vertex polygon.
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < kSectors; ++s) {
            const int p = r * kSectors + s;
            const int ahead = r == 2 ? kPole : p + kSectors;
            edgeQuad(p, r * kSectors + B(s - 1));
            edgeQuad(p, r * kSectors + B(s + 1));
            edgeQuad(p, ahead);
            const int firstFace = r == 0 ? 0 : (r == 1 ? firstBM : firstMF) + B(s);
            const std::vector<int> poly = vertexPolygon(p, firstFace);
            if (poly.size() == 3)
                triangle(poly[0], poly[1], poly[2]);
            else
                quad(poly[0], poly[1], poly[2], poly[3]);
        }
    // 320 - 331: the pole's vertex polygon, the front cap, as a strip from its outer end.
    {
        const std::vector<int> cap = vertexPolygon(kPole, firstFT);
        // It starts at the corner of least a.
        int outer = 0;
        double least = 1e300;
        for (int i = 0; i < kSectors; ++i) {
            double a = 0;
            for (const auto& [q, w] : e.weights[cap[i]])
                a += w * d.cage[q].x;
            if (a < least) {
                least = a;
                outer = i;
            }
        }
        strip(cap, outer);
    }
    return e;
}

} // namespace

Model buildFigureEyes(const std::string& dataDir)
{
    EyeData d = readEyes(dataDir + "/figure_eyes.txt");
    const CutEye e = cut(d);
    const int np = static_cast<int>(e.weights.size());
    auto place = [&](const Vec3& c) { return d.origin + d.e1 * c.x + d.e2 * c.y + d.n * c.z; };
    // The dome's lift runs along the direction in which the texture projection is constant,
    // scaled to move it by domeLift along n.
    Vec3 lift = normalized(cross(Vec3{d.texU[0], d.texU[1], d.texU[2]}, Vec3{d.texV[0], d.texV[1], d.texV[2]}));
    lift = lift * (1.0 / dot(lift, d.n));
    // The rim lies in the plane h = 0: its cut positions stand a fraction above it and are moved
    // onto it along n. The dome (rings 2 to 6) stands a little above the cut, as shaped, keeping
    // its texture coordinates.
    auto positions = [&]() {
        std::vector<Vec3> p(np);
        for (int i = 0; i < np; ++i) {
            Vec3 c;
            for (const auto& [q, w] : e.weights[i])
                c = c + d.cage[q] * w;
            if (e.ring[i] == 1)
                c.z = 0;
            p[i] = place(c);
            if (e.ring[i] >= 2)
                p[i] = p[i] + lift * d.domeLift;
        }
        return p;
    };
    // The conditions: each measure brought to its value by the least move of the free cage
    // points within their rings' planes (a and b only; the pole stays). Every measure is linear
    // in the cage: the positions are weighted sums of cage points (the rim's h aside, which
    // the moves do not touch), the texture coordinates a projection of them.
    // The extremes are picked anew after each move, until they stay.
    for (int round = 0; round < 6; ++round) {
        const std::vector<Vec3> p = positions();
        std::vector<int> freeCage;
        for (int q = 0; q < kPole; ++q)
            if (!d.fixed[q])
                freeCage.push_back(q);
        // A measure of a position: its x, y, z, u or v, or its a, b in the eye frame, as a
        // linear function (gradient over figure-frame coordinates) plus a constant.
        auto gradient = [&](int ring, int axis) {
            Vec3 g;
            if (ring >= 0 || ring == -2)
                g = axis == 0 ? d.e1 : d.e2;
            else if (axis < 3)
                axisOf(g, axis) = 1;
            else
                g = axis == 3 ? Vec3{d.texU[0], d.texU[1], d.texU[2]} : Vec3{d.texV[0], d.texV[1], d.texV[2]};
            return g;
        };
        std::vector<std::vector<double>> rows;
        std::vector<double> values;
        for (const EyeData::Condition& c : d.conditions) {
            const Vec3 g = gradient(c.ring, c.axis);
            std::vector<int> at;
            if (c.ring == -2) {
                for (int i = 0; i < np; ++i)
                    at.push_back(i);
            } else {
                int best = -1;
                for (int i = 0; i < np; ++i)
                    if ((c.ring < 0 || e.ring[i] == c.ring) &&
                        (best < 0 || (dot(g, p[i]) > dot(g, p[best])) == c.max))
                        best = i;
                at.push_back(best);
            }
            std::vector<double> row(2 * freeCage.size(), 0);
            double now = 0;
            for (int i : at) {
                now += dot(g, p[i]) / at.size();
                for (const auto& [q, w] : e.weights[i]) {
                    const auto it = std::find(freeCage.begin(), freeCage.end(), q);
                    if (it == freeCage.end())
                        continue;
                    const std::size_t k = it - freeCage.begin();
                    row[2 * k] += w * dot(g, d.e1) / at.size();
                    row[2 * k + 1] += w * dot(g, d.e2) / at.size();
                }
            }
            if (c.ring == -1 && c.axis >= 3)
                now += c.axis == 3 ? d.texU[3] : d.texV[3];
            else if (c.ring >= 0 || c.ring == -2)
                now -= dot(g, d.origin);
            rows.push_back(row);
            values.push_back(c.value - now);
        }
        const std::vector<double> x = leastChange(rows, values);
        for (std::size_t k = 0; k < freeCage.size(); ++k) {
            d.cage[freeCage[k]].x += x[2 * k];
            d.cage[freeCage[k]].y += x[2 * k + 1];
        }
    }
    std::vector<Vec3> first = positions();
    for (Vec3& v : first)
        v = {round4(v.x), round4(v.y), round4(v.z)};

    // Texture coordinates: the projection of each cage point (the pole's u lowered), cut like
    // the positions.
    std::vector<Vec2> cageTex(kPole + 1);
    for (int q = 0; q <= kPole; ++q) {
        const Vec3 p = place(d.cage[q]);
        cageTex[q] = {d.texU[0] * p.x + d.texU[1] * p.y + d.texU[2] * p.z + d.texU[3],
                      d.texV[0] * p.x + d.texV[1] * p.y + d.texV[2] * p.z + d.texV[3]};
    }
    cageTex[kPole].u += d.poleU;
    std::vector<Vec2> tex(np);
    for (int i = 0; i < np; ++i)
        for (const auto& [q, w] : e.weights[i])
            tex[i] = {tex[i].u + w * cageTex[q].u, tex[i].v + w * cageTex[q].v};

    // The second eye: x negated; where a mirrored coordinate lies nearest below a rounding tie
    // it comes out one unit higher, at mirrorHigh positions.
    std::vector<Vec3> second(np);
    {
        std::vector<std::pair<double, int>> near;
        const std::vector<Vec3> exact = positions();
        for (int i = 0; i < np; ++i) {
            second[i] = {-first[i].x, first[i].y, first[i].z};
            const Vec3 m{-exact[i].x, exact[i].y, exact[i].z};
            for (int axis = 0; axis < 3; ++axis) {
                const double units = axisOf(m, axis) * 1e4, frac = units - std::floor(units);
                near.push_back({frac < 0.5 ? 0.5 - frac : 1.5 - frac, 3 * i + axis});
            }
        }
        std::sort(near.begin(), near.end());
        std::vector<char> moved(np, 0);
        int count = 0;
        for (const auto& [dist, k] : near) {
            if (count == d.mirrorHigh)
                break;
            if (moved[k / 3])
                continue;
            moved[k / 3] = 1;
            axisOf(second[k / 3], k % 3) = round4(axisOf(second[k / 3], k % 3) + 0.0001);
            ++count;
        }
    }

    Model model;
    model.mesh.pos = first;
    model.mesh.pos.insert(model.mesh.pos.end(), second.begin(), second.end());
    for (const auto& t : e.tris) {
        model.mesh.tri.push_back({t[0], t[1], t[2]});
        for (int c : t)
            model.cornerTex.push_back(tex[c]);
    }
    for (const auto& t : e.tris) {
        model.mesh.tri.push_back({np + t[0], np + t[2], np + t[1]});
        for (int c : {t[0], t[2], t[1]})
            model.cornerTex.push_back(tex[c]);
    }
    model.cornerNormal = angleWeightedNormals(model.mesh, d.normalMap);
    return model;
}

} // namespace mg
