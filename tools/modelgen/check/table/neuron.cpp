// The neuron in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

void neuronFacts(const Analysis& a, Report& rep)
{
    const std::string name = "DrawMeshNeuron";
    // Triangles per position.
    std::vector<int> fan(a.mesh.pos.size(), 0);
    // fan[c] counts the triangles that use position c, so a position used by no triangle would
    // make the fewest count 0.
    for (const Tri& t : a.mesh.tri)
        for (int c : t)
            fan[c]++;
    rep.equal(*std::min_element(fan.begin(), fan.end()), 4, name + " fewest triangles at a position");
    rep.equal(*std::max_element(fan.begin(), fan.end()), 12, name + " most triangles at a position");

    // Area and centre of volume.
    rep.near(surfaceArea(a.mesh), 287.644, 0.0005, name + " surface area");
    const Vec3 c = volumeCentroid(a.mesh);
    rep.near(c.x, 0.0121, 0.00005, name + " centre of volume x");
    rep.near(c.y, -2.4289, 0.00005, name + " centre of volume y");
    rep.near(c.z, -0.0379, 0.00005, name + " centre of volume z");

    // Texture coordinates: a spherical projection about (-0.07, -1.66, -0.11); the seam.
    std::map<int, std::set<std::pair<double, double>>> texAt;
    int badS = 0, badT = 0;
    const Vec3 tc{-0.07, -1.66, -0.11};
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        // The set keeps only distinct (u, v) pairs per position, so a position whose rows all
        // share one texture coordinate ends with size 1.
        texAt[a.cornerPos[i]].insert({a.t(i).u, a.t(i).v});
        const Vec3 d = a.p(i) - tc;
        // s comes from atan2 divided by a full turn, so it lies in (-0.5, 0.5]; t runs from 0
        // straight above the centre to 1 straight below. For example, d = (-1, 0, 0) gives s =
        // atan2(0, 1) / 2π = 0 and t = 0.5.
        const double s = std::atan2(-d.z, -d.x) / (2 * M_PI);
        const double t = 0.5 - std::asin(d.y / length(d)) / M_PI;
        badT += std::fabs(a.t(i).v - t) > 0.035;
        // s only away from the vertical line through the centre, compared a turn apart.
        if (std::hypot(d.x, d.z) >= 1.0) {
            const double ds = a.t(i).u - s;
            // Folding ds to its distance from the nearest whole number lets u = 1 match s = 0. For
            // example, ds = 0.995 rounds to 1 and leaves -0.005, which is within 0.015.
            badS += std::fabs(ds - std::round(ds)) > 0.015;
        }
    }
    rep.equal(badT, 0, name + " texture coordinates off the projection in t by more than 0.035");
    rep.equal(badS, 0, name + " texture coordinates off the projection in s by more than 0.015");
    int seams = 0, badSeam = 0;
    for (auto& kv : texAt) {
        if (kv.second.size() == 1)
            continue;
        ++seams;
        const auto lo = *kv.second.begin(), hi = *kv.second.rbegin();
        // The set orders pairs by u first, so lo holds the smaller u. A good seam pair has exactly
        // two entries, the same t, and u values one apart.
        badSeam += kv.second.size() != 2 || lo.second != hi.second || std::fabs(hi.first - lo.first - 1) > kFloatSlack;
    }
    rep.equal(seams, 16, name + " positions with two texture coordinates");
    int seamOffSide = 0;
    for (auto& kv : texAt)
        if (kv.second.size() > 1) {
            // Near the vertical line through the centre the side is undefined.
            const Vec3 d = a.mesh.pos[kv.first] - tc;
            // The side test uses the absolute x of the position, while the skip near the axis uses
            // the offset from tc.
            seamOffSide += std::hypot(d.x, d.z) >= 1.0 && !(a.mesh.pos[kv.first].x < 0);
        }
    rep.equal(seamOffSide, 0, name + " seam positions not on the -x side");

    // The upper twig runs out to x = 3.2 at y = 3.5.
    double twigX = -1e300, twigY = 0;
    for (const Vec3& p : a.mesh.pos)
        if (p.y > 1.0 && p.x > twigX) {
            twigX = p.x;
            twigY = p.y;
        }
    rep.near(twigX, 3.2, 0.05, name + " farthest x of the upper twig");
    rep.near(twigY, 3.5, 0.05, name + " height of the upper twig's farthest x");
    rep.equal(badSeam, 0, name + " seam pairs not one apart in s with one t");

    // Close to a mirror in z = 0: nine in ten positions have a partner within 0.33.
    int partnered = 0;
    // This search is quadratic. For each p it finds the closest reflected q, that is (q.x, q.y,
    // -q.z). A position on z = 0 partners with itself at distance 2|p.z|.
    for (const Vec3& p : a.mesh.pos) {
        double best = 1e300;
        for (const Vec3& q : a.mesh.pos)
            best = std::min(best, length(Vec3{q.x - p.x, q.y - p.y, -q.z - p.z}));
        partnered += best <= 0.33;
    }
    // The test stays in integers. With 135 positions it needs partnered * 10 >= 1215, so at least
    // 122 positions must have a partner.
    rep.expect(partnered * 10 >= 9 * static_cast<int>(a.mesh.pos.size()),
               name + " fewer than nine in ten positions with a mirror partner");

    // Normals turned more than 90 degrees from the outward smooth normal.
    {
        // g holds one normal per corner, in row order, so g[i] lines up with row i. done makes
        // each position count once, through its first row. A negative dot product means the two
        // normals are more than 90 degrees apart.
        const std::vector<Vec3> g = angleWeightedNormals(a.mesh);
        std::vector<char> done(a.mesh.pos.size(), 0);
        int turned = 0;
        for (std::size_t i = 0; i < a.rows.size(); ++i)
            if (!done[a.cornerPos[i]]) {
                done[a.cornerPos[i]] = 1;
                turned += dot(a.n(i), g[i]) < 0;
            }
        rep.equal(turned, 103, name + " normals more than 90 degrees from the outward smooth normal");
    }

    // Telling vertices: position, normal and the set of texture coordinates.
    struct Feature {
        const char* what;
        Vec3 p, n;
        std::vector<std::pair<double, double>> tex;
    };
    // A row matches a feature when its position is within 2e-6. Two texture pairs on one feature,
    // such as (-0.0016, 0.6555) and (0.9984, 0.6555), mark a seam vertex.
    const Feature features[] = {
        {"upper tip", {0.0256, 8.8805, 0.0398}, {0.003, -1, 0.003}, {{0.7082, 0.0056}}},
        {"-x tip", {-9.8926, -7.5228, -0.0146}, {-0.0011, 0.4065, -0.9137}, {{-0.0016, 0.6555}, {0.9984, 0.6555}}},
        {"+x tip", {9.8067, -7.4033, -0.0145}, {-0.0012, 0.4549, 0.8906}, {{0.5016, 0.6562}}},
        {"+z tip", {0.0401, -7.9079, 9.5846}, {0.9018, 0.4322, -0.0002}, {{0.7498, 0.6676}}},
        {"-z tip", {0.0401, -7.5762, -9.8093}, {-0.9174, 0.3981, -0.0001}, {{0.2502, 0.6604}}},
        {"upper twig tip", {1.5859, 7.797, 0.0078}, {0.0009, -0.997, -0.0779}, {{0.5119, 0.0628}}},
        {"-x twig tip", {-10.6291, -3.5314, 0.0095}, {0.114, -0.1958, -0.974}, {{-0.0018, 0.5532}}},
        {"bottom", {0.0167, -5.1702, -0.0174}, {-0.0077, 0.9999, -0.011}, {{-0.2427, 0.9907}, {0.7573, 0.9907}}},
    };
    for (const Feature& f : features) {
        std::set<std::pair<double, double>> tex;
        int rows = 0, badNormal = 0;
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            if (length(a.p(i) - f.p) > 2e-6)
                continue;
            ++rows;
            badNormal += length(a.n(i) - f.n) > 2e-6;
            // Rounding to four decimals makes the set comparison exact against the table's
            // four-decimal values.
            tex.insert({std::round(a.t(i).u * 1e4) / 1e4, std::round(a.t(i).v * 1e4) / 1e4});
        }
        // When no row matches, tex stays empty, so the texture check below fails as well.
        rep.expect(rows > 0, name + " has no vertex at the " + f.what);
        rep.equal(badNormal, 0, name + " rows at the " + std::string(f.what) + " with another normal");
        rep.expect(tex == std::set<std::pair<double, double>>(f.tex.begin(), f.tex.end()),
                   name + " texture coordinates of the " + f.what);
    }
    // The four lower tips: y between -7.4 and -7.9079, 9.6 to 9.9 from the vertical through the centre.
    for (int k = 1; k <= 4; ++k) {
        const Vec3 p = features[k].p;
        const double h = std::hypot(p.x - c.x, p.z - c.z);
        rep.expect(p.y <= -7.4 && p.y >= -7.9079 && h >= 9.55 && h <= 9.95,
                   name + " lower tip " + features[k].what + " out of place");
    }
}

} // namespace

ModelExpect expectNeuron()
{
    ModelExpect e;
    e.function = "DrawMeshNeuron";
    // There are 798 rows, that is 266 triangles. With 135 positions and Euler number 2, the mesh
    // must have 135 + 266 - 2 = 399 edges, which is 266 * 3 / 2, as a closed surface needs.
    e.rows = 798;
    e.positions = 135;
    e.normals = 135;
    e.texcoords = -1;
    e.vertices = 151;
    e.x = {-10.6291, 9.8067};
    e.y = {-7.9079, 8.8805};
    e.z = {-9.8093, 9.5846};
    e.s = {-0.2427, 0.9984};
    e.t = {0.0027, 0.9907};
    e.boundTol = kFloatSlack;
    e.boundaryLoops = {};
    e.components = 1;
    e.euler = 2;
    e.volume = 190.815;
    e.volumeTol = 0.0005;
    e.noZeroValue = false;
    // The telling entries pin the first row (0) and the last row (797, that is rows - 1).
    e.telling = {
        {0, {-0.3313, 0.7329, -0.5942}, {0.165, 0.7469}, {-1.2058, -4.1435, -2.1809}},
        {797, {-0.0164, -0.4073, 0.9132}, {0.5095, 0.0899}, {1.9357, 6.2893, 0.0038}},
    };
    e.tellNormalTol = kFloatSlack;
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = kFloatSlack;
    // Outward smooth normals (a, b, c) stored as (c, -b, a).
    e.normalRule = {Mat3{}, permuteMat(2, 1, 1, -1, 0, 1), 4.1, 2.0};
    e.facts = neuronFacts;
    return e;
}

} // namespace mg
