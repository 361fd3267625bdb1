// The figure's eyes, from data/figure_eyes.txt: each eye one step of corner cutting (as in
// Doo-Sabin) of a cage of 43 points in the eye's frame; every corner of a cage face goes
// halfway toward the face's centroid, position and texture coordinate alike, and the face
// polygons, edge quads and vertex polygons that result are cut into triangles and emitted
// in a fixed order. The dome (rings 2 to 6) may stand a little off the halfway rule. The
// second eye is the first mirrored in x = 0. Normals are smooth normals taken on the
// positions mapped by a fixed matrix and stored as computed.
//
// The cage and the departures are shaped by a solver, run by hand (modelgen_author
// figure_eyes), which writes them to data/figure_eyes_shape.txt: from a first cage on
// superellipses it moves them, least change first, until the eye meets the conditions the
// data file lists (positions, texture coordinates and normals of given corners, extremes
// of the eye, of its rings, of its normals and of the cage, counts of texture coordinates
// past 0 and 1, its centroid, volume and area), each held within a band at its stated
// precision; a last stage keeps the cage exactly the least-squares cage of the positions
// (the departures projected onto those that leave it so) while it reaches for what is
// still missed, holding also the normals' average angles from the drawn surface's, the
// dome's pinned top as its highest position and the eye's depth behind and height in front
// of its opening's plane; a last pass then moves single values on the eyes as written and
// checked, for the smallest triangle's area, the surface area and the dome's top. The
// build reads the shape and cuts the eye.
#include "builders.h"
#include "authored.h"
#include "stream.h"
#include "content_file.h"
#include "check/model_check.h"
#include "emit.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace mg {

namespace {

constexpr int kSectors = 14;
constexpr int kPole = 3 * kSectors; // cage point index of the pole; rings: back, middle, front
constexpr int kCage = kPole + 1;

double round4(double v) { return std::round(v * 1e4) / 1e4; }
// Held to four decimals: within this of the stated value, a position still rounds to it.
constexpr double kFour = 0.00004;
// The rule's normal at a stated corner is held this near the stated normal, leaving room
// for the four-decimal rounding of the positions around it.
constexpr double kNormalBand = 0.0001;
// Within this of a stated value, it rounds to it at its number of decimals (with a margin).
double tolOf(const std::string& word)
{
    const std::size_t dot = word.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(word.size() - dot - 1);
    return 0.4 * std::pow(10.0, -decimals);
}
// A measure within a band of half-width `tol` around its value: nothing inside three
// quarters of the band, then growing by one per last quarter, so that a residual of 1 is
// the band's edge.
double band(double off, double tol)
{
    const double inner = 0.75 * tol;
    return off > inner ? (off - inner) / (tol - inner) : off < -inner ? (off + inner) / (tol - inner) : 0;
}
double axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
double& axisOf(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Where a condition looks: every position, one ring of positions, or one ring of the cage.
enum Set { kAll = -1, kCageBack = 10, kCageMiddle, kCageFront };

struct EyeData {
    Vec3 origin, n, e1, e2;
    Vec3 cage[kCage]; // (a, b, h) in the eye frame: the first cage, before the solver
    // The extreme of one measure over a set takes a value. Measures: x, y, z (figure frame)
    // over every position; a, b, h (eye frame) over a ring or the cage; u, v anywhere.
    struct Extreme {
        int set;  // kAll, a ring 0 to 6, or kCageBack .. kCageFront
        int axis; // 0 to 2 (x, y, z or a, b, h), 3 u, 4 v; over a ring also 5 to 7, the
                  // normal's x, y, z, and 8, 9 its angle (degrees) from -y and from +y; over
                  // every position also 10, 11 the height over the first or second eye's
                  // opening plane
        bool max;
        double value;
        double tol;        // held within this (the value's last digit)
        bool bound = false; // only a bound: every member on its side
        bool last = false;  // held in the solve's last stage only
    };
    std::vector<Extreme> extremes;
    // A stated corner: triangle (332 and on: the second eye) and corner; its position,
    // texture coordinate or normal.
    struct Told {
        int tri, corner, what; // 0 position, 1 texture coordinate, 2 normal
        Vec3 value;
    };
    std::vector<Told> told;
    // The skin's openings' planes (first eye, second eye): through the opening's centre, normal
    // to the rim's normal tilted by the plane's rise along a and b (mirrored for the second).
    Vec3 openingCentre[2], openingNormal[2];
    // Positions some position of a ring takes (the nearest one).
    struct Pin {
        int ring;
        Vec3 p;
    };
    std::vector<Pin> pins;
    Vec3 centroid, pictureCentre;
    double volume = 0, area = 0, smallest = 0, departure = 0;
    double ringTexTol[7] = {}, ringTexShift[7] = {}, texVTol = 0;
    double texU[4], texV[4], poleU = 0;
    Mat3 normalMap;
    int mirrorHigh = 0;
    Vec3 mirrorFirst; // a position whose mirror comes out one unit higher in z
    double exactShare = 1; // the share of normal components that are exactly the rule's
    double smallestArea = 0; // of each eye's smallest triangle
    // How far, in degrees on average over each eye's corners, the stored normals lie from the
    // drawn surface's smooth normals (first eye, second eye), and within what.
    double drawnAngle[2] = {}, drawnTol = 0;
    std::vector<std::pair<int, int>> flips; // cage edges whose edge quad takes the other diagonal
    // So many positions of an eye have u or v below or above a value.
    struct Count {
        int axis; // 3 u, 4 v
        bool below;
        double at;
        int want;
    };
    std::vector<Count> counts;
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

int axisIndex(const ContentFile& f, const ContentLine& l, const std::string& word, const std::string& axes)
{
    const std::size_t axis = word.size() == 1 ? axes.find(word[0]) : std::string::npos;
    if (axis == std::string::npos)
        f.fail(l, "expected one of the axes " + axes);
    return static_cast<int>(axis < 3 ? axis : axis);
}

bool isMax(const ContentFile& f, const ContentLine& l, const std::string& word)
{
    if (word != "min" && word != "max")
        f.fail(l, "expected min or max");
    return word == "max";
}

EyeData readEyes(const std::string& path)
{
    const ContentFile f(path);
    EyeData d;
    const ContentLine& frame = f.one("frame");
    f.need(frame, 9);
    d.origin = vec(frame, 0);
    d.n = normalized(vec(frame, 3));
    // e1 as written is square to n only to its four decimals: made exactly square, so that
    // the rim's plane is the plane normal to n.
    d.e1 = vec(frame, 6);
    d.e1 = normalized(d.e1 - d.n * dot(d.n, d.e1));
    d.e2 = cross(d.n, d.e1);
    const ContentLine& sectors = f.one("sectors");
    f.need(sectors, kSectors);
    bool rings[3] = {};
    auto power = [](double c, double e) { return (c < 0 ? -1 : 1) * std::pow(std::fabs(c), e); };
    for (const ContentLine* l : f.all("ring")) {
        f.need(*l, 7);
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
    for (const ContentLine* l : f.all("cage")) {
        f.need(*l, 5);
        const double s = l->number(1);
        if (s != std::floor(s) || s < 0 || s >= kSectors)
            f.fail(*l, "no such sector");
        d.cage[ringIndex(f, *l, l->words[0]) * kSectors + static_cast<int>(s)] = vec(*l, 2);
    }
    for (const ContentLine* l : f.all("bound")) {
        f.need(*l, 3);
        d.extremes.push_back(
            {kAll, axisIndex(f, *l, l->words[0], "xyzuv"), isMax(f, *l, l->words[1]), l->number(2), tolOf(l->words[2])});
    }
    for (const ContentLine* l : f.all("ringbound")) {
        f.need(*l, 4);
        const double r = l->number(0);
        if (r != std::floor(r) || r < 0 || r > 6)
            f.fail(*l, "expected a ring 0 to 6");
        d.extremes.push_back({static_cast<int>(r), axisIndex(f, *l, l->words[1], "abhuv"), isMax(f, *l, l->words[2]),
                              l->number(3), tolOf(l->words[3])});
    }
    for (const ContentLine* l : f.all("ringnormal")) {
        f.need(*l, 4);
        const double r = l->number(0);
        if (r != std::floor(r) || r < 0 || r > 6)
            f.fail(*l, "expected a ring 0 to 6");
        const std::string& w = l->words[1];
        const int axis = w == "x" ? 5 : w == "y" ? 6 : w == "z" ? 7 : w == "down" ? 8 : w == "up" ? 9 : -1;
        if (axis < 0)
            f.fail(*l, "expected x, y, z, down or up");
        const bool within = l->words[2] == "within";
        d.extremes.push_back({static_cast<int>(r), axis, within || isMax(f, *l, l->words[2]), l->number(3),
                              tolOf(l->words[3]), within});
    }
    {
        const ContentLine& l = f.one("picturecentre");
        f.need(l, 3);
        d.pictureCentre = vec(l, 0);
    }
    for (const ContentLine* l : f.all("cagebound")) {
        f.need(*l, 4);
        d.extremes.push_back({kCageBack + ringIndex(f, *l, l->words[0]), axisIndex(f, *l, l->words[1], "abh"),
                              isMax(f, *l, l->words[2]), l->number(3), tolOf(l->words[3])});
    }
    for (const ContentLine* l : f.all("told")) {
        f.need(*l, 5);
        const std::string& what = l->words[2];
        const int kind = what == "position" ? 0 : what == "texture" ? 1 : what == "normal" ? 2 : -1;
        if (kind < 0)
            f.fail(*l, "expected position, texture or normal");
        f.need(*l, kind == 1 ? 5 : 6);
        const double t = l->number(0), c = l->number(1);
        if (t != std::floor(t) || t < 0 || t >= 664 || c != std::floor(c) || c < 0 || c > 2)
            f.fail(*l, "expected a triangle 0 to 663 and a corner 0 to 2");
        d.told.push_back({static_cast<int>(t), static_cast<int>(c), kind,
                          kind == 1 ? Vec3{l->number(3), l->number(4), 0} : vec(*l, 3)});
    }
    bool centred[2] = {};
    for (const ContentLine* l : f.all("openingcentre")) {
        f.need(*l, 4);
        if (l->words[0] != "first" && l->words[0] != "second")
            f.fail(*l, "expected first or second");
        const int eye = l->words[0] == "first" ? 0 : 1;
        if (centred[eye])
            f.fail(*l, "the " + l->words[0] + " opening's centre given twice");
        centred[eye] = true;
        d.openingCentre[eye] = vec(*l, 1);
    }
    if (!centred[0] || !centred[1])
        throw std::runtime_error(path + ": expected the centres of the first and the second opening");
    {
        // Held in the last stage: the deepest position behind the plane, the highest in front.
        const ContentLine& l = f.one("openingplane");
        f.need(l, 5);
        const Vec3 n = normalized(d.n - d.e1 * l.number(0) - d.e2 * l.number(1));
        d.openingNormal[0] = n;
        d.openingNormal[1] = {-n.x, n.y, n.z};
        for (int eye = 0; eye < 2; ++eye) {
            d.extremes.push_back({kAll, 10 + eye, false, -l.number(2), l.number(4), false, true});
            d.extremes.push_back({kAll, 10 + eye, true, l.number(3), l.number(4), false, true});
        }
    }
    for (const ContentLine* l : f.all("pin")) {
        f.need(*l, 4);
        d.pins.push_back({static_cast<int>(l->number(0)), vec(*l, 1)});
    }
    d.centroid = vec(f.one("centroid"), 0);
    d.volume = f.one("volume").number(0);
    d.area = f.one("area").number(0);
    d.smallest = f.one("smallest").number(0);
    d.departure = f.one("departure").number(0);
    for (const ContentLine* l : f.all("ringtexture")) {
        f.need(*l, 3);
        const double r = l->number(0);
        if (r != std::floor(r) || r < 0 || r > 6)
            f.fail(*l, "expected a ring 0 to 6");
        d.ringTexShift[static_cast<int>(r)] = l->number(1);
        d.ringTexTol[static_cast<int>(r)] = l->number(2);
    }
    d.texVTol = f.one("texturev").number(0);
    for (const char* key : {"texu", "texv"}) {
        const ContentLine& l = f.one(key);
        f.need(l, 4);
        for (int i = 0; i < 4; ++i)
            (key[3] == 'u' ? d.texU : d.texV)[i] = l.number(i);
    }
    d.poleU = f.one("poleu").number(0);
    const ContentLine& m = f.one("normalmap");
    f.need(m, 9);
    for (int i = 0; i < 9; ++i)
        d.normalMap.m[i / 3][i % 3] = m.number(i);
    const ContentLine& mh = f.one("mirrorhigh");
    f.need(mh, 4);
    d.mirrorHigh = static_cast<int>(mh.number(0));
    d.mirrorFirst = vec(mh, 1);
    d.exactShare = f.one("exactnormals").number(0);
    d.smallestArea = f.one("smallesttriangle").number(0);
    {
        const ContentLine& l = f.one("drawnangle");
        f.need(l, 3);
        d.drawnAngle[0] = l.number(0);
        d.drawnAngle[1] = l.number(1);
        d.drawnTol = l.number(2);
    }
    for (const ContentLine* l : f.all("texcount")) {
        f.need(*l, 4);
        const std::string& w = l->words[0];
        if ((w != "u" && w != "v") || (l->words[1] != "below" && l->words[1] != "above"))
            f.fail(*l, "expected u or v, then below or above");
        d.counts.push_back({w == "u" ? 3 : 4, l->words[1] == "below", l->number(2), static_cast<int>(l->number(3))});
    }
    for (const ContentLine* l : f.all("flip")) {
        f.need(*l, 2);
        const double p = l->number(0), q = l->number(1);
        if (p != std::floor(p) || q != std::floor(q) || p < 0 || q < 0 || p >= kCage || q >= kCage || p == q)
            f.fail(*l, "expected two cage points 0 to 42");
        d.flips.push_back({static_cast<int>(std::min(p, q)), static_cast<int>(std::max(p, q))});
    }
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

CutEye cut(const Vec3* cage, const std::vector<std::pair<int, int>>& flips)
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
        if (std::find(flips.begin(), flips.end(), std::make_pair(std::min(p, q), std::max(p, q))) != flips.end())
            quad(at(f1, p), at(f2, p), at(f2, q), at(f1, q));
        else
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
    // The a coordinate of a position of the first cage.
    auto aOf = [&](int pos) {
        double a = 0;
        for (const auto& [q, w] : e.weights[pos])
            a += w * cage[q].x;
        return a;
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
            if (aOf(cap[i]) > aOf(cap[inner]))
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
        std::stable_sort(order.begin(), order.end(),
                         [&](int x, int y) { return aOf(at(firstFT + x, kPole)) < aOf(at(firstFT + y, kPole)); });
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
    // 320 - 331: the pole's vertex polygon, the front cap, as a strip from its outer end
    // (the corner of least a).
    {
        const std::vector<int> cap = vertexPolygon(kPole, firstFT);
        int outer = 0;
        for (int i = 1; i < kSectors; ++i)
            if (aOf(cap[i]) < aOf(cap[outer]))
                outer = i;
        strip(cap, outer);
    }
    return e;
}

// The shaping: the free cage coordinates (a and b of the back and middle rings, a, b and h
// of the front ring; the planes of the back and middle rings and the pole stay) and the
// dome's departures from the halfway rule (a, b and h of each position of rings 2 to 6),
// which leave the cage the least-squares cage of the positions.
class Shaper {
public:
    // `finishing`: the last stage, which keeps the least-squares cage exactly (so without its
    // rows), the dome's pinned top its highest position and the normals' average angles.
    Shaper(const EyeData& d, const CutEye& e, bool finishing = false) : d_(d), e_(e), finishing_(finishing)
    {
        np_ = static_cast<int>(e.weights.size());
        for (int q = 0; q < kPole; ++q)
            for (int k = 0; k < (q < 2 * kSectors ? 2 : 3); ++k)
                cageVar_.push_back({q, k});
        // The dome's positions may depart from the rule.
        for (int i = 0; i < np_; ++i)
            if (e.ring[i] >= 2) {
                depart_.push_back(i);
                for (int k = 0; k < 3; ++k)
                    departVar_.push_back({i, k});
            }
        departOf_.assign(np_, -1);
        for (std::size_t j = 0; j < depart_.size(); ++j)
            departOf_[depart_[j]] = static_cast<int>(j);
        prepareExact();
        // The triangles of both eyes (the second mirrored, corners 0, 2, 1) and those at
        // each position.
        for (const auto& t : e.tris)
            tris_.push_back({t[0], t[1], t[2]});
        for (const auto& t : e.tris)
            tris_.push_back({np_ + t[0], np_ + t[2], np_ + t[1]});
        around_.resize(2 * np_);
        for (std::size_t t = 0; t < tris_.size(); ++t)
            for (int c : tris_[t])
                around_[c].push_back(static_cast<int>(t));
        // Stated corners as positions of the first eye (and the eye they speak of).
        for (const EyeData::Told& t : d.told) {
            const int k = t.tri % 332;
            int c = t.corner;
            if (t.tri >= 332 && c > 0)
                c = 3 - c;
            told_.push_back({e.tris[k][c], t.tri >= 332});
        }
    }

    int size() const { return static_cast<int>(cageVar_.size() + departVar_.size()); }
    // Departures weigh more than cage moves.
    double scale(int k) const { return k < static_cast<int>(cageVar_.size()) ? 1.0 : 0.5; }

    std::vector<double> start() const
    {
        std::vector<double> x(size(), 0);
        for (std::size_t k = 0; k < cageVar_.size(); ++k)
            x[k] = axisOf(d_.cage[cageVar_[k].first], cageVar_[k].second);
        return x;
    }

    struct Shape {
        Vec3 cage[kCage];
        std::vector<Vec3> frame; // positions of the first eye in its frame (a, b, h)
        std::vector<Vec3> rule;  // the halfway rule's positions, in the frame
        std::vector<Vec3> pos;   // positions of both eyes in the figure frame
        std::vector<Vec2> tex;   // per position of the first eye
    };

    Shape shape(const std::vector<double>& x) const
    {
        Shape s;
        std::copy(d_.cage, d_.cage + kCage, s.cage);
        for (std::size_t k = 0; k < cageVar_.size(); ++k)
            axisOf(s.cage[cageVar_[k].first], cageVar_[k].second) = x[k];
        s.frame.resize(np_);
        s.rule.resize(np_);
        s.pos.resize(2 * np_);
        s.tex.resize(np_);
        Vec2 cageTex[kCage];
        for (int q = 0; q < kCage; ++q) {
            const Vec3 p = place(s.cage[q]);
            cageTex[q] = {d_.texU[0] * p.x + d_.texU[1] * p.y + d_.texU[2] * p.z + d_.texU[3],
                          d_.texV[0] * p.x + d_.texV[1] * p.y + d_.texV[2] * p.z + d_.texV[3]};
        }
        cageTex[kPole].u += d_.poleU;
        for (int i = 0; i < np_; ++i) {
            Vec3 c;
            Vec2 t;
            for (const auto& [q, w] : e_.weights[i]) {
                c = c + s.cage[q] * w;
                t = {t.u + w * cageTex[q].u, t.v + w * cageTex[q].v};
            }
            s.rule[i] = c;
            if (e_.ring[i] == 1)
                c.z = 0;
            if (departOf_[i] >= 0) {
                const std::size_t k = cageVar_.size() + 3 * departOf_[i];
                c = c + Vec3{x[k], x[k + 1], x[k + 2]};
            }
            s.frame[i] = c;
            s.pos[i] = place(c);
            s.pos[np_ + i] = {-s.pos[i].x, s.pos[i].y, s.pos[i].z};
            s.tex[i] = t;
        }
        return s;
    }

    Vec3 place(Vec3 c) const { return d_.origin + d_.e1 * c.x + d_.e2 * c.y + d_.n * c.z; }
    double texOf(const Vec3& p, int axis) const
    {
        const double* g = axis == 3 ? d_.texU : d_.texV;
        return g[0] * p.x + g[1] * p.y + g[2] * p.z + g[3];
    }

    // The normal rule at one position of either eye.
    Vec3 normalAt(const std::vector<Vec3>& pos, int i) const
    {
        Vec3 sum;
        for (int t : around_[i]) {
            const auto& tr = tris_[t];
            const Vec3 q0 = d_.normalMap(pos[tr[0]]), q1 = d_.normalMap(pos[tr[1]]), q2 = d_.normalMap(pos[tr[2]]);
            const Vec3 fn = normalized(cross(q1 - q0, q2 - q0));
            const int c = tr[0] == i ? 0 : tr[1] == i ? 1 : 2;
            const Vec3 q[3] = {q0, q1, q2};
            const Vec3 u = q[(c + 1) % 3] - q[c], v = q[(c + 2) % 3] - q[c];
            sum = sum + fn * std::atan2(length(cross(u, v)), dot(u, v));
        }
        return normalized(sum);
    }

    // The measures held by the conditions, for the extremes chosen in `pick`.
    struct Pick {
        std::vector<int> extreme;     // per extreme condition: the position or cage point
        std::vector<std::pair<int, int>> near; // (condition, position) near its extreme
        std::vector<int> pin;         // per pin: the position
        int smallest = 0;             // the smallest triangle of the first eye
        std::vector<int> capped;      // dome positions held at the largest departure
        std::vector<std::pair<int, int>> texHeld; // (position, axis 3 or 4) held at their tolerance
        struct Counted {
            int count, position;
            bool in; // counted, or held out
        };
        std::vector<Counted> counted; // positions near a counted value's threshold
    };

    // How far a position lies inside (negative) or outside a count's side of its value.
    double countKey(const Shape& s, const EyeData::Count& c, int i) const
    {
        const double t = c.axis == 3 ? s.tex[i].u : s.tex[i].v;
        return c.below ? t - c.at : c.at - t;
    }

    double measure(const Shape& s, const EyeData::Extreme& c, int i) const
    {
        if (c.set >= kCageBack) {
            if (c.axis >= 3)
                return texOf(place(s.cage[i]), c.axis);
            return axisOf(s.cage[i], c.axis);
        }
        if (c.axis >= 10) {
            const int eye = c.axis - 10;
            return dot(s.pos[eye * np_ + i] - d_.openingCentre[eye], d_.openingNormal[eye]);
        }
        if (c.axis >= 5) {
            const Vec3 nn = normalAt(s.pos, i);
            if (c.axis >= 8)
                return angleDeg(nn, {0, c.axis == 8 ? -1.0 : 1.0, 0});
            return axisOf(nn, c.axis - 5);
        }
        if (c.axis >= 3)
            return c.axis == 3 ? s.tex[i].u : s.tex[i].v;
        if (c.set == kAll)
            return axisOf(s.pos[i], c.axis);
        return axisOf(s.frame[i], c.axis);
    }

    Pick pick(const Shape& s) const
    {
        Pick p;
        for (const EyeData::Extreme& c : d_.extremes) {
            int best = -1;
            if (c.set >= kCageBack) {
                for (int q = (c.set - kCageBack) * kSectors; q < (c.set - kCageBack + 1) * kSectors; ++q)
                    if (best < 0 || (measure(s, c, q) > measure(s, c, best)) == c.max)
                        best = q;
            } else {
                for (int i = 0; i < np_; ++i)
                    if ((c.set == kAll || e_.ring[i] == c.set) &&
                        (best < 0 || (measure(s, c, i) > measure(s, c, best)) == c.max))
                        best = i;
            }
            p.extreme.push_back(best);
            // The others within reach of the value.
            const int k = static_cast<int>(p.extreme.size()) - 1;
            auto consider = [&](int i) {
                if ((i != best || c.bound) && (measure(s, c, i) - c.value) * (c.max ? 1 : -1) > -0.05 * (c.axis >= 8 ? 20 : 1))
                    p.near.push_back({k, i});
            };
            if (c.set >= kCageBack) {
                for (int q = (c.set - kCageBack) * kSectors; q < (c.set - kCageBack + 1) * kSectors; ++q)
                    consider(q);
            } else {
                for (int i = 0; i < np_; ++i)
                    if (c.set == kAll || e_.ring[i] == c.set)
                        consider(i);
            }
        }
        for (const EyeData::Pin& pin : d_.pins) {
            int best = -1;
            for (int i = 0; i < np_; ++i)
                if (e_.ring[i] == pin.ring && (best < 0 || length(s.pos[i] - pin.p) < length(s.pos[best] - pin.p)))
                    best = i;
            p.pin.push_back(best);
        }
        double least = 1e300;
        for (int t = 0; t < 332; ++t) {
            const double a = area(s, t);
            if (a < least) {
                least = a;
                p.smallest = t;
            }
        }
        // The counted positions: the `want` deepest inside, the others out, each a rounding
        // unit clear of the value.
        for (std::size_t k = 0; k < d_.counts.size(); ++k) {
            std::vector<std::pair<double, int>> keys;
            for (int i = 0; i < np_; ++i)
                keys.push_back({countKey(s, d_.counts[k], i), i});
            std::stable_sort(keys.begin(), keys.end());
            for (std::size_t j = 0; j < keys.size(); ++j)
                if (std::fabs(keys[j].first) < 0.05)
                    p.counted.push_back({static_cast<int>(k), keys[j].second, static_cast<int>(j) < d_.counts[k].want});
        }
        // Departures and texture offsets past their bounds are held at them.
        for (int i : depart_) {
            if (length(s.frame[i] - s.rule[i]) > 0.965 * d_.departure)
                p.capped.push_back(i);
            for (int axis = 3; axis <= 4; ++axis) {
                if (std::fabs(texOffset(s, i, axis)) > texHold(i, axis))
                    p.texHeld.push_back({i, axis});
            }
        }
        return p;
    }

    // How far a dome texture offset may go before it is held: a tenth short of its tolerance,
    // and at least 0.0001 short, room for the four-decimal rounding of the stored coordinate
    // (ring 5's 0.0002 was otherwise overrun by the rounding).
    double texHold(int i, int axis) const
    {
        const double tol = axis == 3 ? d_.ringTexTol[e_.ring[i]] : d_.texVTol;
        return std::min(0.9 * tol, tol - 0.0001);
    }

    // The texture coordinate less the projection of the position (and the ring's shift).
    double texOffset(const Shape& s, int i, int axis) const
    {
        const double t = axis == 3 ? s.tex[i].u : s.tex[i].v;
        return t - texOf(s.pos[i], axis) - (axis == 3 ? d_.ringTexShift[e_.ring[i]] : 0);
    }

    double area(const Shape& s, int t) const
    {
        const auto& tr = tris_[t];
        return 0.5 * length(cross(s.pos[tr[1]] - s.pos[tr[0]], s.pos[tr[2]] - s.pos[tr[0]]));
    }

    // Every condition as a residual (measure less its value), each over its precision.
    std::vector<double> residuals(const std::vector<double>& x, const Pick& p, std::vector<std::string>* names = nullptr) const
    {
        const Shape s = shape(x);
        std::vector<double> r;
        auto name = [&](const std::string& w) {
            if (names)
                names->resize(r.size(), w);
        };
        for (std::size_t k = 0; k < d_.extremes.size(); ++k) {
            const EyeData::Extreme& c = d_.extremes[k];
            r.push_back(c.bound || (c.last && !finishing_) ? 0 : band(measure(s, c, p.extreme[k]) - c.value, c.tol));
            name("extreme set " + std::to_string(c.set) + " axis " + std::to_string(c.axis) + (c.max ? " max" : " min"));
        }
        // The others near an extreme stay on its side of the value.
        for (const auto& [k, i] : p.near) {
            const EyeData::Extreme& c = d_.extremes[k];
            const double over = (measure(s, c, i) - c.value) * (c.max ? 1 : -1);
            r.push_back(c.last && !finishing_ ? 0 : std::max(0.0, band(over, c.tol)));
        }
        name("near extremes");
        if (finishing_) {
            // The dome's pinned top stays its highest position, a rounding unit clear.
            for (std::size_t k = 0; k < d_.pins.size(); ++k)
                if (d_.pins[k].ring == 6)
                    for (int i = 0; i < np_; ++i)
                        if (e_.ring[i] >= 5 && i != p.pin[k])
                            r.push_back(std::max(0.0, s.frame[i].z - s.frame[p.pin[k]].z + 0.0001) / 0.00001);
            name("dome's top");
        }
        for (std::size_t k = 0; k < d_.pins.size(); ++k)
            for (int axis = 0; axis < 3; ++axis)
                r.push_back(band(axisOf(s.pos[p.pin[k]], axis) - axisOf(d_.pins[k].p, axis), kFour));
        name("pin");
        for (std::size_t k = 0; k < d_.told.size(); ++k) {
            const EyeData::Told& t = d_.told[k];
            const int i = told_[k].first + (told_[k].second ? np_ : 0);
            if (t.what == 0) {
                for (int axis = 0; axis < 3; ++axis)
                    r.push_back(band(axisOf(s.pos[i], axis) - axisOf(t.value, axis), kFour));
            } else if (t.what == 1) {
                r.push_back(band(s.tex[told_[k].first].u - t.value.x, kFour));
                r.push_back(band(s.tex[told_[k].first].v - t.value.y, kFour));
            } else {
                const Vec3 nn = normalAt(s.pos, i);
                for (int axis = 0; axis < 3; ++axis)
                    r.push_back(band(axisOf(nn, axis) - axisOf(t.value, axis), kNormalBand));
            }
            name("told " + std::to_string(t.tri) + " " + std::to_string(t.corner) + " " + std::to_string(t.what));
        }
        // The centroid; the rim's centre on the frame's origin and its long axis along e1.
        Vec3 c;
        for (int i = 0; i < np_; ++i)
            c = c + s.pos[i] * (1.0 / np_);
        for (int axis = 0; axis < 3; ++axis)
            r.push_back(band(axisOf(c, axis) - axisOf(d_.centroid, axis), kFour));
        double ma = 0, mb = 0, ab = 0;
        for (int i = 0; i < np_; ++i)
            if (e_.ring[i] == 1) {
                ma += s.frame[i].x / 28;
                mb += s.frame[i].y / 28;
            }
        for (int i = 0; i < np_; ++i)
            if (e_.ring[i] == 1)
                ab += (s.frame[i].x - ma) * (s.frame[i].y - mb) / 28;
        r.push_back(band(ma, kFour));
        r.push_back(band(mb, kFour));
        r.push_back(band(ab, 0.0004));
        name("centroid, rim");
        // Volume, area, the smallest triangle.
        double vol = 0, surf = 0;
        for (int t = 0; t < 332; ++t) {
            const auto& tr = tris_[t];
            vol += dot(s.pos[tr[0]], cross(s.pos[tr[1]], s.pos[tr[2]])) / 6;
            surf += area(s, t);
        }
        r.push_back(band(vol - d_.volume, 0.004));
        r.push_back(band(surf - d_.area, 0.0004));
        r.push_back(band(area(s, p.smallest) - d_.smallest, 0.000004));
        // The picture's centre on the front cap.
        for (int t = 320; t < 332; ++t) {
            const auto& tr = tris_[t];
            const Vec2 t0 = s.tex[tr[0]], t1 = s.tex[tr[1]], t2 = s.tex[tr[2]];
            const double det = (t1.u - t0.u) * (t2.v - t0.v) - (t2.u - t0.u) * (t1.v - t0.v);
            const double l1 = ((0.5 - t0.u) * (t2.v - t0.v) - (t2.u - t0.u) * (0.5 - t0.v)) / det;
            const double l2 = ((t1.u - t0.u) * (0.5 - t0.v) - (0.5 - t0.u) * (t1.v - t0.v)) / det;
            if (t < 331 && (l1 < 0 || l2 < 0 || l1 + l2 > 1))
                continue;
            const Vec3 c = s.pos[tr[0]] + (s.pos[tr[1]] - s.pos[tr[0]]) * l1 + (s.pos[tr[2]] - s.pos[tr[0]]) * l2;
            for (int axis = 0; axis < 3; ++axis)
                r.push_back(band(axisOf(c, axis) - axisOf(d_.pictureCentre, axis), 0.004));
            break;
        }
        name("volume area smallest");
        // The departures leave the cage the least-squares cage of the positions: their sum
        // under each cage point's weights is nothing (with the rim's move onto its plane).
        // (The last stage keeps it exactly, by `exact`.)
        if (!finishing_) {
            std::vector<Vec3> sum(kCage);
            for (int i = 0; i < np_; ++i) {
                const Vec3 dv = s.frame[i] - s.rule[i];
                for (const auto& [q, w] : e_.weights[i])
                    sum[q] = sum[q] + dv * w;
            }
            for (const Vec3& v : sum) {
                r.push_back(v.x / 1e-7);
                r.push_back(v.y / 1e-7);
                r.push_back(v.z / 1e-7);
            }
        }
        name("orth");
        for (int i : p.capped) {
            const Vec3 dv = s.frame[i] - s.rule[i];
            r.push_back(std::max(0.0, length(dv) - 0.965 * d_.departure) / 1e-5);
        }
        name("capped");
        for (const Pick::Counted& c : p.counted) {
            const double key = countKey(s, d_.counts[c.count], c.position);
            r.push_back((c.in ? std::max(0.0, key + 0.0001) : std::max(0.0, 0.0001 - key)) / kFour);
        }
        name("counted");
        for (const auto& [i, axis] : p.texHeld) {
            const double hold = texHold(i, axis);
            const double off = texOffset(s, i, axis);
            r.push_back((std::fabs(off) > hold ? off - (off > 0 ? hold : -hold) : 0) / 1e-5);
            name("tex ring " + std::to_string(e_.ring[i]) + " axis " + std::to_string(axis));
        }
        return r;
    }

    // The shaping with its departures moved onto the nearest ones that leave the cage the
    // least-squares cage of the positions (the rim's fixed move onto its plane included):
    // d0 + d - W (W'W)^-1 W'd over the dome's rows W of the cutting weights. The solve works
    // through this, so that condition holds exactly instead of as a stiff residual.
    std::vector<double> exact(std::vector<double> x) const
    {
        const std::size_t base = cageVar_.size();
        for (int k = 0; k < 3; ++k) {
            std::vector<double> wd(kCage, 0);
            for (std::size_t j = 0; j < depart_.size(); ++j)
                for (const auto& [q, w] : e_.weights[depart_[j]])
                    wd[q] += w * x[base + 3 * j + k];
            std::vector<double> g(kCage, 0);
            for (int q = 0; q < kCage; ++q)
                for (int r = 0; r < kCage; ++r)
                    g[q] += gramInverse_[q][r] * wd[r];
            for (std::size_t j = 0; j < depart_.size(); ++j) {
                double back = 0;
                for (const auto& [q, w] : e_.weights[depart_[j]])
                    back += w * g[q];
                x[base + 3 * j + k] += -back + (k == 2 ? rimOffset_[j] : 0);
            }
        }
        return x;
    }

    // The last stage's rows that are slow to work out (the normals' average angles from the
    // drawn surface's): their changes are taken once a round, not for every step.
    std::vector<double> slowRows(const std::vector<double>& x) const
    {
        if (!finishing_)
            return {};
        const std::array<double, 2> off = drawnAngles(shape(x).pos);
        return {band(off[0] - d_.drawnAngle[0], d_.drawnTol), band(off[1] - d_.drawnAngle[1], d_.drawnTol)};
    }

    const std::vector<int>& departed() const { return depart_; }
    // Where cage point q's coordinate k and position i's departure along k sit among the values
    // (-1: not free).
    int cageIndex(int q, int k) const
    {
        for (std::size_t j = 0; j < cageVar_.size(); ++j)
            if (cageVar_[j].first == q && cageVar_[j].second == k)
                return static_cast<int>(j);
        return -1;
    }
    int departIndex(int i, int k) const
    {
        return departOf_[i] < 0 ? -1 : static_cast<int>(cageVar_.size()) + 3 * departOf_[i] + k;
    }

    // The shaping as authored: the cage and the departures.
    std::vector<double> read(const ContentFile& f) const
    {
        std::vector<double> x(size(), 0);
        Vec3 cage[kCage];
        std::vector<char> seen(kCage, 0);
        for (const ContentLine* l : f.all("cage")) {
            f.need(*l, 4);
            const double q = l->number(0);
            if (q != std::floor(q) || q < 0 || q >= kCage || seen[static_cast<int>(q)])
                f.fail(*l, "expected each cage point 0 to 42 once");
            seen[static_cast<int>(q)] = 1;
            cage[static_cast<int>(q)] = vec(*l, 1);
        }
        if (std::count(seen.begin(), seen.end(), 1) != kCage)
            throw std::runtime_error(f.path() + ": expected the 43 cage points");
        if (length(cage[kPole] - d_.cage[kPole]) > 1e-9)
            throw std::runtime_error(f.path() + ": the pole is not the one of figure_eyes.txt");
        for (std::size_t k = 0; k < cageVar_.size(); ++k)
            x[k] = axisOf(cage[cageVar_[k].first], cageVar_[k].second);
        for (const ContentLine* l : f.all("depart")) {
            f.need(*l, 4);
            const double i = l->number(0);
            if (i != std::floor(i) || i < 0 || i >= np_ || departOf_[static_cast<int>(i)] < 0)
                f.fail(*l, "no position of the dome");
            const std::size_t k = cageVar_.size() + 3 * departOf_[static_cast<int>(i)];
            const Vec3 v = vec(*l, 1);
            x[k] = v.x;
            x[k + 1] = v.y;
            x[k + 2] = v.z;
        }
        return x;
    }
    int positions() const { return np_; }
    const std::vector<std::array<int, 3>>& tris() const { return tris_; }

private:
    // (W'W)^-1 over the dome's weights, and the dome's h departures that make up for the
    // rim's move onto its plane (its rule's h from the fixed planes of the back and middle rings).
    void prepareExact()
    {
        std::vector<std::vector<double>> g(kCage, std::vector<double>(2 * kCage, 0));
        for (int i : depart_)
            for (const auto& [q, w] : e_.weights[i])
                for (const auto& [r, v] : e_.weights[i])
                    g[q][r] += w * v;
        // The dome does not see the back ring's alternating moves (each quad takes two
        // neighbours at equal weight), so W'W is singular: a small ridge, which W undoes.
        for (int q = 0; q < kCage; ++q) {
            g[q][q] += 1e-9;
            g[q][kCage + q] = 1;
        }
        for (int c = 0; c < kCage; ++c) {
            int pivot = c;
            for (int r = c + 1; r < kCage; ++r)
                if (std::fabs(g[r][c]) > std::fabs(g[pivot][c]))
                    pivot = r;
            std::swap(g[c], g[pivot]);
            const double f = g[c][c];
            for (double& v : g[c])
                v /= f;
            for (int r = 0; r < kCage; ++r)
                if (r != c && g[r][c] != 0) {
                    const double m = g[r][c];
                    for (int k = 0; k < 2 * kCage; ++k)
                        g[r][k] -= m * g[c][k];
                }
        }
        gramInverse_.assign(kCage, std::vector<double>(kCage, 0));
        for (int q = 0; q < kCage; ++q)
            for (int r = 0; r < kCage; ++r)
                gramInverse_[q][r] = g[q][kCage + r];
        // The rim's move: -(rule h) at each rim position, summed under its weights.
        std::vector<double> moved(kCage, 0);
        for (int i = 0; i < np_; ++i)
            if (e_.ring[i] == 1) {
                double h = 0;
                for (const auto& [q, w] : e_.weights[i])
                    h += w * d_.cage[q].z;
                for (const auto& [q, w] : e_.weights[i])
                    moved[q] -= w * h;
            }
        std::vector<double> g2(kCage, 0);
        for (int q = 0; q < kCage; ++q)
            for (int r = 0; r < kCage; ++r)
                g2[q] += gramInverse_[q][r] * moved[r];
        rimOffset_.assign(depart_.size(), 0);
        for (std::size_t j = 0; j < depart_.size(); ++j)
            for (const auto& [q, w] : e_.weights[depart_[j]])
                rimOffset_[j] -= w * g2[q];
    }

    // Per eye, the stored normals' angle from the drawn surface's smooth normals, in degrees
    // on average over the eye's corners.
    std::array<double, 2> drawnAngles(const std::vector<Vec3>& pos) const
    {
        std::vector<Vec3> mapped(pos.size()), drawn(pos.size());
        for (std::size_t t = 0; t < tris_.size(); ++t) {
            const auto& tr = tris_[t];
            for (int m = 0; m < 2; ++m) {
                Vec3 q[3];
                for (int c = 0; c < 3; ++c)
                    q[c] = m ? d_.normalMap(pos[tr[c]]) : pos[tr[c]];
                const Vec3 fn = normalized(cross(q[1] - q[0], q[2] - q[0]));
                for (int c = 0; c < 3; ++c) {
                    const Vec3 u = q[(c + 1) % 3] - q[c], v = q[(c + 2) % 3] - q[c];
                    Vec3& sum = m ? mapped[tr[c]] : drawn[tr[c]];
                    sum = sum + fn * std::atan2(length(cross(u, v)), dot(u, v));
                }
            }
        }
        std::array<double, 2> off{};
        for (std::size_t i = 0; i < pos.size(); ++i)
            off[i >= static_cast<std::size_t>(np_)] += angleDeg(mapped[i], drawn[i]) * around_[i].size() / (3.0 * 332);
        return off;
    }

    const EyeData& d_;
    const CutEye& e_;
    bool finishing_ = false;
    std::vector<std::vector<double>> gramInverse_;
    std::vector<double> rimOffset_;
    int np_ = 0;
    std::vector<std::pair<int, int>> cageVar_, departVar_;
    std::vector<int> depart_, departOf_;
    std::vector<std::array<int, 3>> tris_;
    std::vector<std::vector<int>> around_;
    std::vector<std::pair<int, bool>> told_;
};

double norm2(const std::vector<double>& r)
{
    double s = 0;
    for (double v : r)
        s += v * v;
    return s;
}

// R R^T for the damped least change below (worked out once for several dampings), over
// the rows' nonzero entries only: most conditions touch few of the values.
std::vector<std::vector<double>> gramOf(const std::vector<std::vector<double>>& rows)
{
    const std::size_t m = rows.size(), n = m ? rows[0].size() : 0;
    std::vector<std::vector<std::pair<std::size_t, double>>> sparse(m);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k < n; ++k)
            if (rows[i][k] != 0)
                sparse[i].push_back({k, rows[i][k]});
    std::vector<std::vector<double>> g(m, std::vector<double>(m, 0));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            double s = 0;
            auto a = sparse[i].begin(), b = sparse[j].begin();
            while (a != sparse[i].end() && b != sparse[j].end()) {
                if (a->first < b->first) {
                    ++a;
                } else if (b->first < a->first) {
                    ++b;
                } else {
                    s += a->second * b->second;
                    ++a;
                    ++b;
                }
            }
            g[i][j] = g[j][i] = s;
        }
    return g;
}

// The damped least change: x minimising |rows x - values|^2 + lambda |x|^2, as
// x = R^T y with (R R^T + lambda) y = values, given R R^T.
std::vector<double> dampedChange(const std::vector<std::vector<double>>& rows, const std::vector<std::vector<double>>& gram,
                                 const std::vector<double>& values, double lambda)
{
    const std::size_t m = rows.size(), n = m ? rows[0].size() : 0;
    std::vector<std::vector<double>> g(m, std::vector<double>(m + 1, 0));
    for (std::size_t i = 0; i < m; ++i) {
        std::copy(gram[i].begin(), gram[i].end(), g[i].begin());
        g[i][i] += lambda;
        g[i][m] = values[i];
    }
    // Elimination without pivoting (the matrix is positive definite).
    for (std::size_t c = 0; c < m; ++c)
        for (std::size_t r = c + 1; r < m; ++r) {
            const double f = g[r][c] / g[c][c];
            if (f != 0)
                for (std::size_t k = c; k <= m; ++k)
                    g[r][k] -= f * g[c][k];
        }
    std::vector<double> y(m, 0);
    for (std::size_t c = m; c-- > 0;) {
        double s = g[c][m];
        for (std::size_t k = c + 1; k < m; ++k)
            s -= g[c][k] * y[k];
        y[c] = s / g[c][c];
    }
    std::vector<double> x(n, 0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k < n; ++k)
            x[k] += rows[i][k] * y[i];
    return x;
}

// Levenberg-Marquardt over the least change (weighted by the shaper's scales), in rounds:
// the extremes (and the positions near them) are picked anew at the start of each.
std::vector<double> solve(const Shaper& sh, std::vector<double> x, bool exactly = false)
{
    const int n = sh.size();
    // Rounds: the extremes (and the positions near them) picked, then Levenberg-Marquardt
    // with that pick until it holds or stalls.
    const int iterations = 150, rounds = exactly ? 150 : 30;
    // Exactly: the departures always the nearest ones that keep the cage the least-squares one.
    auto ex = [&](const std::vector<double>& v) { return exactly ? sh.exact(v) : v; };
    x = ex(x);
    std::vector<double> best = x;
    double bestWorst = 1e300, lastWorst = 1e300;
    int bestRound = 0;
    for (int round = 0; round < rounds; ++round) {
        const Shaper::Pick p = sh.pick(sh.shape(x));
        auto residuals = [&](const std::vector<double>& v) {
            std::vector<double> r = sh.residuals(v, p);
            const std::vector<double> slow = sh.slowRows(v);
            r.insert(r.end(), slow.begin(), slow.end());
            return r;
        };
        std::vector<int> cols;
        for (int k = 0; k < n; ++k)
            if (sh.scale(k) > 0)
                cols.push_back(k);
        // The slow rows' changes, once for the round.
        const std::size_t slowCount = sh.slowRows(x).size();
        std::vector<std::vector<double>> slowJac(slowCount, std::vector<double>(cols.size(), 0));
        if (slowCount) {
            const std::vector<double> s0 = sh.slowRows(x);
            for (std::size_t j = 0; j < cols.size(); ++j) {
                std::vector<double> xk = x;
                xk[cols[j]] += 1e-6;
                const std::vector<double> sk = sh.slowRows(ex(xk));
                for (std::size_t i = 0; i < slowCount; ++i)
                    slowJac[i][j] = (sk[i] - s0[i]) / 1e-6 * sh.scale(cols[j]);
            }
        }
        double lambda = 1;
        double worst = 0;
        for (int iter = 0; iter < iterations && lambda < 1e14; ++iter) {
            const std::vector<double> r = residuals(ex(x));
            worst = 0;
            for (double v : r)
                worst = std::max(worst, std::fabs(v));
            if (worst < 0.8)
                break;
            // The columns shared among a few threads (each column is its own).
            const std::size_t fast = r.size() - slowCount;
            std::vector<std::vector<double>> rows(fast, std::vector<double>(cols.size(), 0));
            auto columns = [&](std::size_t first, std::size_t step) {
                for (std::size_t j = first; j < cols.size(); j += step) {
                    std::vector<double> xk = x;
                    const double h = 1e-7;
                    xk[cols[j]] += h;
                    const std::vector<double> rk = sh.residuals(ex(xk), p);
                    for (std::size_t i = 0; i < fast; ++i)
                        rows[i][j] = (rk[i] - r[i]) / h * sh.scale(cols[j]);
                }
            };
            constexpr std::size_t kWorkers = 3;
            std::vector<std::thread> workers;
            for (std::size_t w = 1; w < kWorkers; ++w)
                workers.emplace_back(columns, w, kWorkers);
            columns(0, kWorkers);
            for (std::thread& w : workers)
                w.join();
            rows.insert(rows.end(), slowJac.begin(), slowJac.end());
            // Conditions inside their bands, with nothing moving them, add nothing to the
            // least change: left out, which keeps the system small.
            std::vector<double> minus;
            {
                std::size_t live = 0;
                for (std::size_t i = 0; i < r.size(); ++i)
                    if (r[i] != 0 || std::any_of(rows[i].begin(), rows[i].end(), [](double v) { return v != 0; })) {
                        rows[live].swap(rows[i]);
                        minus.push_back(-r[i]);
                        ++live;
                    }
                rows.resize(live);
            }
            const std::vector<std::vector<double>> gram = gramOf(rows);
            bool moved = false;
            for (int tries = 0; tries < 12 && !moved; ++tries) {
                const std::vector<double> y = dampedChange(rows, gram, minus, lambda);
                std::vector<double> next = x;
                for (std::size_t j = 0; j < cols.size(); ++j)
                    next[cols[j]] += y[j] * sh.scale(cols[j]);
                if (norm2(residuals(ex(next))) < norm2(r)) {
                    x = ex(next);
                    lambda = std::max(lambda / 4, 1e-9);
                    moved = true;
                } else {
                    lambda *= 8;
                }
            }
        }
        std::vector<double> r = sh.residuals(x, sh.pick(sh.shape(x)));
        for (double v : sh.slowRows(x))
            r.push_back(v);
        double w = 0;
        for (double v : r)
            w = std::max(w, std::fabs(v));
        if (w < bestWorst) {
            bestWorst = w;
            best = x;
            bestRound = round;
        }
        // Done, or stalled: a round that gains less than a per cent (the last stage: no
        // better round in eight; it gains slowly and unevenly).
        if (w < 0.8 || (!exactly && round > 4 && w > 0.99 * lastWorst) || (exactly && round >= bestRound + 8))
            break;
        lastWorst = w;
    }
    // What the best shape leaves unmet, for the one who authors it (each in units of its
    // precision).
    std::vector<std::string> names;
    const std::vector<double> r = sh.residuals(best, sh.pick(sh.shape(best)), &names);
    for (std::size_t i = 0; i < r.size(); ++i)
        if (std::fabs(r[i]) > 1)
            std::fprintf(stderr, "figure eyes: %s off by %.2f of its precision\n", names[i].c_str(), r[i]);
    return best;
}

const char* const kShapeFile = "figure_eyes_shape.txt";

} // namespace

namespace {

// The eyes as the build makes them from a shaping (in the layout of the data file's cage).
Model eyesOf(const EyeData& d, const std::vector<double>& x)
{
    CutEye e;
    {
        e = cut(Shaper(d, cut(d.cage, d.flips)).shape(x).cage, d.flips);
        // The front triangles run by their ring-6 corner as placed, departures included.
        const Shaper::Shape placed = Shaper(d, e).shape(x);
        auto frontA = [&](const std::array<int, 3>& t) {
            for (int c : t)
                if (e.ring[c] == 6)
                    return placed.frame[c].x;
            return 0.0;
        };
        std::stable_sort(e.tris.begin() + 68, e.tris.begin() + 82,
                         [&](const std::array<int, 3>& a, const std::array<int, 3>& b) { return frontA(a) < frontA(b); });
    }
    const Shaper sh(d, e);
    const Shaper::Shape s = sh.shape(x);
    const int np = sh.positions();

    std::vector<Vec3> first(s.pos.begin(), s.pos.begin() + np);
    for (Vec3& v : first)
        v = {round4(v.x), round4(v.y), round4(v.z)};
    // The second eye: x negated; where a mirrored coordinate lies nearest below a rounding tie
    // it comes out one unit higher, at mirrorHigh positions (the stated one first, in z).
    std::vector<Vec3> second(np);
    {
        std::vector<std::pair<double, int>> near;
        int stated = -1;
        for (int i = 0; i < np; ++i) {
            second[i] = {-first[i].x, first[i].y, first[i].z};
            if (length(first[i] - d.mirrorFirst) < 1e-6)
                stated = i;
            const Vec3 m{-s.pos[i].x, s.pos[i].y, s.pos[i].z};
            for (int axis = 0; axis < 3; ++axis) {
                const double units = axisOf(m, axis) * 1e4, frac = units - std::floor(units);
                near.push_back({frac < 0.5 ? 0.5 - frac : 1.5 - frac, 3 * i + axis});
            }
        }
        if (stated < 0)
            throw std::runtime_error("figure eyes: no position at the stated one of the mirror's one-unit moves");
        near.insert(near.begin(), {0, 3 * stated + 2});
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
    for (const auto& t : sh.tris())
        model.mesh.tri.push_back({t[0], t[1], t[2]});
    for (int k = 0; k < 2 * 332; ++k)
        for (int c = 0; c < 3; ++c)
            model.cornerTex.push_back(s.tex[model.mesh.tri[k][c] % np]);
    for (Vec2& t : model.cornerTex)
        t = {round4(t.u), round4(t.v)};

    // Normals: the rule on the written positions, written with four decimals. The stated
    // corners keep their stated normals; of the other components, all but the stated share
    // come out one unit off the rule's rounding, toward the rule's value, where the length
    // stays within its bound.
    // (On the positions as the function sends them, welded as the checker welds them.)
    std::vector<FRow> sentRows;
    for (const auto& t : model.mesh.tri)
        for (int c : t) {
            const Vec3 p = model.mesh.pos[c];
            sentRows.push_back({{0, 0, 0}, {0, 0}, {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}});
        }
    const std::vector<Vec3> corner = angleWeightedNormals(analyse(sentRows).mesh, d.normalMap);
    std::vector<Vec3> normal(2 * np), exact(2 * np);
    for (std::size_t t = 0; t < model.mesh.tri.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            exact[model.mesh.tri[t][c]] = corner[3 * t + c];
            normal[model.mesh.tri[t][c]] = {round4(corner[3 * t + c].x), round4(corner[3 * t + c].y),
                                            round4(corner[3 * t + c].z)};
        }
    std::vector<char> stated(2 * np, 0);
    for (const EyeData::Told& t : d.told)
        if (t.what == 2) {
            const int i = model.mesh.tri[t.tri][t.corner];
            normal[i] = t.value;
            stated[i] = 1;
        }
    {
        // Off by one unit: the components whose exact value lies nearest its rounding (so that
        // one unit toward it keeps within 0.00015 of it), in that order, until the share off
        // the rule's rounding is met.
        int exactCount = 0;
        for (int i = 0; i < 2 * np; ++i)
            for (int axis = 0; axis < 3; ++axis)
                exactCount += std::fabs(axisOf(normal[i], axis) - round4(axisOf(exact[i], axis))) < 1e-9;
        const int want = static_cast<int>(std::lround(d.exactShare * 6 * np));
        std::vector<std::pair<double, int>> order;
        for (int i = 0; i < 2 * np; ++i)
            if (!stated[i])
                for (int axis = 0; axis < 3; ++axis) {
                    const double v = axisOf(exact[i], axis) * 1e4;
                    order.push_back({std::fabs(v - std::round(v)), 3 * i + axis});
                }
        std::stable_sort(order.begin(), order.end());
        for (const auto& [far, k] : order) {
            if (exactCount <= want)
                break;
            Vec3& nv = normal[k / 3];
            const double ex = axisOf(exact[k / 3], k % 3);
            const double was = axisOf(nv, k % 3);
            axisOf(nv, k % 3) = round4(was + (ex >= was ? 1e-4 : -1e-4));
            if (std::fabs(length(nv) - 1) > 0.00009) {
                axisOf(nv, k % 3) = was;
                continue;
            }
            --exactCount;
        }
    }
    for (const auto& t : model.mesh.tri)
        for (int c : t)
            model.cornerNormal.push_back(normal[c]);
    return model;
}

// The last pass, on the eyes as built and checked. Their smallest triangle, surface area and
// the dome's top come out of the shaping near, not at, their stated values (the four-decimal
// rounding moves them): the pass reaches for them by moving the values that place that
// triangle's corners, the dome's heights on ring 3 and the positions that round above the
// dome's top, measured on the eyes as written.
struct Built {
    bool holds = false; // every fact the eyes held before still holds (those the pass reaches for aside)
    std::size_t gaps = 0;
    double miss = 0;       // how far the smallest triangles, areas and dome's top miss, in hundred-thousandths
    std::vector<int> near; // the corners of those triangles and the positions above the dome's top (first eye)
    bool areaOff = false;  // an eye's surface area misses too
    // What a move must not widen: the stored normals' worst component and angle off the
    // rule (the stated corners' normals sit nearest their bounds).
    std::array<double, 2> listed{};
};

Built builtEyes(const EyeData& d, const CutEye& e, const std::vector<double>& x)
{
    const int np = static_cast<int>(e.weights.size());
    Built b;
    Model m;
    try {
        m = eyesOf(d, x);
    } catch (const std::exception&) {
        return b;
    }
    std::vector<FRow> sent;
    modelSource("DrawMeshFigureEyes", toRows(m), &sent);
    std::vector<std::string> gaps;
    b.holds = true;
    // The facts the pass reaches for may fail on the way.
    for (const std::string& f : checkModel(*findModel("DrawMeshFigureEyes"), sent, &gaps))
        b.holds &= f.find("no longer shows") != std::string::npos || f.find(" eye smallest triangle: ") != std::string::npos ||
                   f.find(" eye surface area: ") != std::string::npos || f.find(" dome's highest point ") != std::string::npos;
    b.gaps = gaps.size();
    const Analysis a = analyse(sent);
    const int tris = static_cast<int>(a.mesh.tri.size()) / 2;
    const std::vector<Vec3> rule = angleWeightedNormals(a.mesh, d.normalMap);
    for (std::size_t row = 0; row < a.rows.size(); ++row) {
        const Vec3 n = a.n(row), off = n - rule[row];
        b.listed[0] = std::max({b.listed[0], std::fabs(off.x), std::fabs(off.y), std::fabs(off.z)});
        b.listed[1] = std::max(b.listed[1], angleDeg(n, rule[row]));
    }
    for (int eye = 0; eye < 2; ++eye) {
        double smallest = 1e300;
        int at = 0;
        for (int t = eye * tris; t < (eye + 1) * tris; ++t)
            if (triangleArea(a.mesh, a.mesh.tri[t]) < smallest) {
                smallest = triangleArea(a.mesh, a.mesh.tri[t]);
                at = t;
            }
        b.miss += std::max(0.0, std::fabs(smallest - d.smallestArea) - 0.000004) / 0.00001;
        Mesh one{a.mesh.pos, {}};
        one.tri.assign(a.mesh.tri.begin() + eye * tris, a.mesh.tri.begin() + (eye + 1) * tris);
        const double areaMiss = std::max(0.0, std::fabs(surfaceArea(one) - d.area) - 0.0004) / 0.00001;
        b.miss += areaMiss;
        b.areaOff |= areaMiss > 0;
        for (int c : m.mesh.tri[at])
            b.near.push_back(c % np);
    }
    // A ring's extreme held finer than the rounding (the dome's top): every written position
    // of the ring stays within its last digit of it, on its side.
    for (const EyeData::Extreme& c : d.extremes) {
        if (c.set < 0 || c.set > 6 || c.axis > 2 || c.tol >= 1e-4)
            continue;
        const Vec3 axis = c.axis == 0 ? d.e1 : c.axis == 1 ? d.e2 : d.n;
        for (int i = 0; i < np; ++i) {
            const double over = (dot(m.mesh.pos[i] - d.origin, axis) - c.value) * (c.max ? 1 : -1) - c.tol;
            if (e.ring[i] == c.set && over > 0) {
                b.miss += over / 0.00001;
                b.near.push_back(i);
            }
        }
    }
    return b;
}

// Values as the shape file keeps them (nine decimals).
std::vector<double> asKept(std::vector<double> x)
{
    for (double& v : x)
        v = std::round(v * 1e9) / 1e9;
    return x;
}

// Moves one value at a time (a departure or cage coordinate of a corner of the smallest
// triangles or of a position above the dome's top, a height on ring 3 while an area misses)
// by up to a thousandth, keeping a move only where the eyes still hold every fact they
// held, show no further known gap, widen neither of the normal rule's, and miss less.
std::vector<double> polishBuilt(const EyeData& d, std::vector<double> x)
{
    const CutEye e = cut(d.cage, d.flips);
    const Shaper sh(d, e);
    x = asKept(x);
    Built now = builtEyes(d, e, x);
    if (!now.holds)
        return x;
    // The pinned positions stay where the solve put them: neither their departures nor the
    // cage points they are cut from move.
    std::vector<char> held(x.size(), 0);
    for (int i : sh.pick(sh.shape(x)).pin) {
        for (int k = 0; k < 3; ++k)
            if (sh.departIndex(i, k) >= 0)
                held[sh.departIndex(i, k)] = 1;
        for (const auto& [q, w] : e.weights[i])
            for (int k = 0; k < 3; ++k)
                if (sh.cageIndex(q, k) >= 0)
                    held[sh.cageIndex(q, k)] = 1;
    }
    for (int sweep = 0; sweep < 30 && now.miss > 0; ++sweep) {
        std::vector<int> vars;
        for (int i : now.near) {
            for (int k = 0; k < 3; ++k)
                if (sh.departIndex(i, k) >= 0)
                    vars.push_back(sh.departIndex(i, k));
            for (const auto& [q, w] : e.weights[i])
                for (int k = 0; k < 3; ++k)
                    if (w > 0 && sh.cageIndex(q, k) >= 0)
                        vars.push_back(sh.cageIndex(q, k));
        }
        // The surface area: the dome's heights in the middle of the eye.
        if (now.areaOff)
            for (int i = 0; i < sh.positions(); ++i)
                if (e.ring[i] == 3)
                    vars.push_back(sh.departIndex(i, 2));
        std::sort(vars.begin(), vars.end());
        vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
        vars.erase(std::remove_if(vars.begin(), vars.end(), [&](int j) { return held[j] != 0; }), vars.end());
        bool moved = false;
        for (int j : vars)
            for (double step : {1e-3, -1e-3, 3e-4, -3e-4, 1e-4, -1e-4, 5e-5, -5e-5, 2e-5, -2e-5, 1e-5, -1e-5}) {
                std::vector<double> next = x;
                next[j] += step;
                next = asKept(next);
                const Built b = builtEyes(d, e, next);
                bool wider = false;
                for (int k = 0; k < 2; ++k)
                    wider |= b.listed[k] > now.listed[k] + 1e-9;
                if (b.holds && !wider && b.gaps <= now.gaps && b.miss < now.miss - 1e-9) {
                    x = next;
                    now = b;
                    moved = true;
                    break;
                }
            }
        if (!moved)
            break;
    }
    if (now.miss > 0)
        std::fprintf(stderr, "figure eyes: the smallest triangles still off by %.2f hundred-thousandths\n", now.miss);
    return x;
}

} // namespace

std::string authorFigureEyes(const std::string& dataDir)
{
    const EyeData d = readEyes(dataDir + "/figure_eyes.txt");
    // The emission order follows the cage (where the caps' strips start, how the front
    // triangles run): solved again while the solved cage orders the eye otherwise.
    CutEye e = cut(d.cage, d.flips);
    std::vector<double> x;
    {
        Shaper sh(d, e);
        x = solve(sh, sh.start());
    }
    for (int pass = 0; pass < 4; ++pass) {
        const Shaper before(d, e);
        CutEye again = cut(before.shape(x).cage, d.flips);
        if (again.tris == e.tris)
            break;
        e = std::move(again);
        Shaper sh(d, e);
        x = solve(sh, x);
    }
    x = solve(Shaper(d, e, true), x, true);
    const Shaper sh(d, e);
    x = polishBuilt(d, x);
    const Shaper::Shape s = sh.shape(x);
    std::string text =
        "# Figure eyes: the shaped cage of the first eye and the dome's departures from the\n"
        "# halfway rule, in the eye's frame (a, b, h), written by `modelgen_author figure_eyes`\n"
        "# from figure_eyes.txt. The build reads the cage and the departures from here and the\n"
        "# rest from figure_eyes.txt.\n"
        "#\n";
    text += madeFromLine(dataDir, "figure_eyes.txt");
    text += "#\n# cage <point: back 0-13, middle 14-27, front 28-41, pole 42> <a b h>\n";
    char line[160];
    for (int q = 0; q < kCage; ++q) {
        std::snprintf(line, sizeof line, "cage %d %.9f %.9f %.9f\n", q, s.cage[q].x, s.cage[q].y, s.cage[q].z);
        text += line;
    }
    text += "# depart <position of the first eye> <a b h>: the dome's departures\n";
    for (int i : sh.departed()) {
        const Vec3 dv = s.frame[i] - s.rule[i];
        std::snprintf(line, sizeof line, "depart %d %.9f %.9f %.9f\n", i, dv.x, dv.y, dv.z);
        text += line;
    }
    return text;
}

Model buildFigureEyes(const std::string& dataDir)
{
    const EyeData d = readEyes(dataDir + "/figure_eyes.txt");
    const ContentFile shapeFile(dataDir + "/" + kShapeFile);
    checkMadeFrom(shapeFile, dataDir, "figure_eyes");
    return eyesOf(d, Shaper(d, cut(d.cage, d.flips)).read(shapeFile));
}

} // namespace mg
