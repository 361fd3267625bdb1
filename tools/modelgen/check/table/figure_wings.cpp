// The figure's wings in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

// Prefix of every message this file adds to the report.
const std::string kName = "DrawMeshFigureWings";
// Points per outline level; wingCorners takes indices mod 38, so index 38 wraps to 0 and closes
// each ring.
constexpr int kPoints = 38;

// The first wing's rim (level 1) and the texture coordinates of the rim and the faces.
struct RimPoint {
    Vec3 p;
    Vec2 rim, face;
};
// One entry per outline point s. p is checked against the first wing's level-1 positions. rim is
// the texture coordinate expected at levels 1 and 2, and face the one at levels 0 and 3.
const RimPoint kRim[kPoints] = {
    {{-14.1121, -3.1425, -29.2071}, {0.0191, 0.5915}, {0.0532, 0.607}},
    {{-20.8988, 10.6671, -34.2517}, {0.0571, 0.6506}, {0.0882, 0.6615}},
    {{-25.1672, 13.6245, -37.0816}, {0.0785, 0.6621}, {0.1078, 0.672}},
    {{-31.6463, 12.1264, -41.0188}, {0.1082, 0.6525}, {0.1352, 0.6632}},
    {{-36.679, 15.3695, -44.3408}, {0.1333, 0.665}, {0.1582, 0.6746}},
    {{-38.1406, 18.6932, -45.4482}, {0.1416, 0.6793}, {0.1659, 0.6878}},
    {{-42.4014, 17.6181, -48.032}, {0.1611, 0.6726}, {0.1838, 0.6817}},
    {{-53.2501, 18.0261, -54.7991}, {0.2122, 0.6697}, {0.2308, 0.679}},
    {{-48.1782, 21.3573, -51.8462}, {0.1899, 0.6869}, {0.2103, 0.6948}},
    {{-66.7233, 19.96, -63.2888}, {0.2762, 0.6726}, {0.2898, 0.6817}},
    {{-86.2163, 23.1102, -75.5927}, {0.3691, 0.6783}, {0.3752, 0.6869}},
    {{-67.9901, 29.4186, -64.6422}, {0.2865, 0.7146}, {0.2991, 0.7203}},
    {{-90.2948, 23.9273, -78.1765}, {0.3886, 0.6802}, {0.3931, 0.6887}},
    {{-115.2938, 29.5174, -94.0485}, {0.5084, 0.6945}, {0.5033, 0.7018}},
    {{-143.8675, 43.5151, -109.5257}, {0.6411, 0.7451}, {0.6254, 0.7484}},
    {{-128.2943, 45.4107, -102.3355}, {0.5733, 0.7604}, {0.5631, 0.7624}},
    {{-150.5042, 49.0346, -112.8745}, {0.6727, 0.7671}, {0.6544, 0.7686}},
    {{-190.9405, 64.8111, -132.4751}, {0.8574, 0.8205}, {0.8244, 0.8177}},
    {{-165.8861, 66.6426, -120.8526}, {0.7479, 0.8396}, {0.7236, 0.8353}},
    {{-188.1835, 71.5481, -131.4901}, {0.8482, 0.852}, {0.8159, 0.8467}},
    {{-221.221, 85.3391, -147.5449}, {0.9995, 0.8998}, {0.9551, 0.8906}},
    {{-204.0172, 86.6533, -139.5668}, {0.9243, 0.9131}, {0.8859, 0.9029}},
    {{-164.6438, 83.923, -121.0496}, {0.7498, 0.9179}, {0.7253, 0.9073}},
    {{-154.9003, 80.0141, -116.3219}, {0.7052, 0.9045}, {0.6843, 0.895}},
    {{-158.2151, 85.0016, -118.0948}, {0.7219, 0.9255}, {0.6997, 0.9143}},
    {{-166.8663, 93.6858, -122.5271}, {0.7637, 0.9608}, {0.7381, 0.9468}},
    {{-174.7224, 101.8691, -126.5654}, {0.8017, 0.9942}, {0.7732, 0.9775}},
    {{-156.0443, 92.2194, -117.4053}, {0.7154, 0.9589}, {0.6937, 0.9451}},
    {{-140.4452, 85.6247, -109.8212}, {0.6439, 0.936}, {0.628, 0.924}},
    {{-123.673, 84.6463, -101.9415}, {0.5696, 0.9389}, {0.5596, 0.9266}},
    {{-110.5301, 81.0466, -94.1716}, {0.5093, 0.9284}, {0.5041, 0.917}},
    {{-106.8919, 83.8792, -92.0799}, {0.4935, 0.9427}, {0.4896, 0.9301}},
    {{-102.3401, 83.8653, -89.25}, {0.4721, 0.9446}, {0.47, 0.9319}},
    {{-61.4076, 52.5507, -61.9354}, {0.266, 0.8215}, {0.2804, 0.8186}},
    {{-39.8479, 31.8015, -47.2938}, {0.1555, 0.7375}, {0.1787, 0.7414}},
    {{-29.0181, 25.0295, -40.1575}, {0.1017, 0.7117}, {0.1292, 0.7176}},
    {{-17.2063, 12.0092, -32.037}, {0.0404, 0.6583}, {0.0728, 0.6685}},
    {{-9.8652, -0.1563, -26.7463}, {0.0005, 0.6067}, {0.0361, 0.6211}},
};
// The 36 triangles fill a face of the 38-point outline (38 - 2 = 36). wingCorners emits them as
// both caps, and wingFacts uses them to find the planes of the flat parts.
const int kCap[36][3] = {
    {26, 27, 25}, {17, 18, 16}, {10, 11, 9},  {20, 21, 19}, {14, 15, 13}, {7, 8, 6},    {25, 27, 24}, {21, 22, 19},
    {19, 22, 18}, {22, 23, 18}, {27, 28, 24}, {24, 28, 23}, {0, 1, 37},   {37, 1, 36},  {36, 1, 35},  {1, 2, 35},
    {2, 3, 35},   {3, 4, 35},   {4, 5, 35},   {35, 5, 34},  {5, 6, 34},   {6, 8, 34},   {34, 8, 33},  {8, 9, 33},
    {9, 11, 33},  {18, 23, 16}, {23, 28, 16}, {16, 28, 15}, {28, 29, 15}, {29, 30, 15}, {33, 11, 32}, {11, 12, 32},
    {12, 13, 32}, {13, 15, 32}, {15, 30, 32}, {32, 30, 31},
};
// A reordering of 0 to 37, each index once: the order in which the quads of the band between
// levels 2 and 3 are emitted.
const int kBandOrder[kPoints] = {25, 26, 16, 17, 9,  10, 19, 20, 13, 14, 6,  7,  24, 21, 18, 22, 27, 23, 37,
                                 0,  36, 35, 1,  2,  3,  4,  34, 5,  33, 8,  15, 28, 29, 32, 11, 12, 31, 30};
// Filled row by row from r. Only its inverse is used, to carry positions into the frame where the
// normal rule is computed.
const Mat3 kP = [] {
    Mat3 m;
    const double r[9] = {-0.8443, -0.4631, -0.0871, 0.0813, 0.0446, -0.9050, -0.5296, 0.7452, 0.0};
    for (int i = 0; i < 9; ++i)
        m.m[i / 3][i % 3] = r[i];
    return m;
}();
// Normalized in wingFacts to give the axis along which the faces stand off the rim.
const Vec3 kThickness{-0.4713, 0.0453, 0.8808};

// One corner of the first wing: level, outline point, and the region of its triangle.
struct WingCorner {
    // region groups corners that share a smoothed normal. s indexes kRim.
    int level, s, region;
};

// The first wing's 900 corners in emission order; regions: 0 and 3 the caps, then one per
// band quad (band * 100 + s), a split quad's triangles apart (+ 50 for the second).
std::vector<WingCorner> wingCorners(const std::set<int>& split)
{
    // Builds 38*2 + 36*2 + 38*2 + 38*2 = 300 triangles, so 900 corners. Their order is the order
    // of the stream's rows for one wing.
    std::vector<WingCorner> c;
    auto tri = [&](int l0, int s0, int l1, int s1, int l2, int s2, int region) {
        // Taking s mod kPoints lets the last quad, s = 37, join point 37 to point 0.
        c.insert(c.end(), {{l0, s0 % kPoints, region}, {l1, s1 % kPoints, region}, {l2, s2 % kPoints, region}});
    };
    // A split quad keeps code band*100+s for its first triangle and adds 50 for its second. For
    // example, band 12, s 13 in split gives 1213 and 1263, so the two halves get separate normal
    // sums.
    auto quadRegion = [&](int band, int s, int second) { return band * 100 + s + (second && split.count(band * 100 + s) ? 50 : 0); };
    for (int s = 0; s < kPoints; ++s) {
        tri(1, s + 1, 0, s + 1, 0, s, quadRegion(1, s, 0));
        tri(1, s, 1, s + 1, 0, s, quadRegion(1, s, 1));
    }
    for (const auto& t : kCap)
        tri(0, t[0], 0, t[1], 0, t[2], 0);
    for (const auto& t : kCap)
        tri(3, t[1], 3, t[0], 3, t[2], 3);
    for (int s = 0; s < kPoints; ++s) {
        tri(2, s + 1, 1, s + 1, 1, s, quadRegion(12, s, 0));
        tri(1, s, 2, s, 2, s + 1, quadRegion(12, s, 1));
    }
    // This band follows kBandOrder instead of running 0 to 37, to match the emitted row order.
    for (int s : kBandOrder) {
        tri(3, s + 1, 2, s + 1, 2, s, quadRegion(23, s, 0));
        tri(2, s, 3, s, 3, s + 1, quadRegion(23, s, 1));
    }
    return c;
}

// The 17 points 33 to 37 and 0 to 11 form one flat part. The 13 points 16 to 28 form the other
// (outer). Points 12 to 15 and 29 to 32 belong to neither.
bool inner(int s) { return s >= 33 || s <= 11; }
bool outer(int s) { return s >= 16 && s <= 28; }

void wingFacts(const Analysis& a, Report& rep)
{
    // 1800 rows is two wings of 300 triangles times 3 corners. All the indexing below assumes the
    // first wing in rows 0 to 899 and the second in rows 900 to 1799.
    if (a.rows.size() != 1800) {
        rep.failures.push_back(kName + ": the stream does not hold two wings of 300 triangles");
        return;
    }
    // The codes use quadRegion's band*100+s form. The second wing splits ten more band-12 quads.
    // Only regions differ between the two corner lists, so level and s can be read from first for
    // both wings.
    const std::set<int> splitFirst = {1213, 1219, 1220, 1229, 2313, 2329};
    std::set<int> splitSecond = splitFirst;
    for (int s : {0, 1, 2, 12, 18, 21, 24, 25, 30, 35})
        splitSecond.insert(1200 + s);
    const std::vector<WingCorner> first = wingCorners(splitFirst), second = wingCorners(splitSecond);
    // Row of corner i of the second wing's triangle t: corners 0 and 1 exchanged.
    auto secondRow = [](std::size_t row) {
        const std::size_t t = row / 3, c = row % 3;
        return 900 + 3 * t + (c == 2 ? 2 : 1 - c);
    };

    // Structure: one position per (wing, level, s), and the texture coordinate of the table.
    std::map<std::tuple<int, int, int>, int> posOf;
    int offStructure = 0, badTex = 0;
    for (std::size_t i = 0; i < 900; ++i)
        for (int wing = 0; wing < 2; ++wing) {
            const std::size_t row = wing == 0 ? i : secondRow(i);
            const WingCorner& c = first[i];
            auto [it, fresh] = posOf.emplace(std::make_tuple(wing, c.level, c.s), a.cornerPos[row]);
            offStructure += !fresh && it->second != a.cornerPos[row];
            // The exact float of the table value is required, not a value within slack.
            const Vec2 want = (c.level == 1 || c.level == 2) ? kRim[c.s].rim : kRim[c.s].face;
            badTex += a.rows[row].t[0] != float(want.u) || a.rows[row].t[1] != float(want.v);
        }
    // 304 is 2 wings times 4 levels times 38 points. P below relies on every key being present, so
    // it is only reached when this holds.
    std::set<int> used;
    for (auto& kv : posOf)
        used.insert(kv.second);
    rep.equal(offStructure, 0, kName + " corners off the four levels of the outline");
    rep.equal(static_cast<long long>(used.size()), 304, kName + " distinct (wing, level, point) positions");
    rep.equal(badTex, 0, kName + " texture coordinates off the rim and face tables");
    if (offStructure || used.size() != 304)
        return;
    auto P = [&](int wing, int level, int s) { return a.mesh.pos[posOf.at({wing, level, s})]; };

    // The first wing's rim as given; the second wing its mirror image, at 65 points one unit
    // lower in one coordinate (in two at 7 of them).
    int offRim = 0, exact = 0, oneLow = 0, twoLow = 0, offMirror = 0;
    // Each of the 152 points per wing, 4 levels times 38, is sorted into one class. The second
    // wing's point must equal the first's with x negated. Each coordinate difference is matched
    // within 2e-5, or 0.0001 low, or else off. When nothing is off, 87 + 58 + 7 = 152.
    for (int s = 0; s < kPoints; ++s) {
        const Vec3 d = P(0, 1, s) - kRim[s].p;
        offRim += std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > kWideSlack;
        for (int level = 0; level < 4; ++level) {
            const Vec3 p = P(0, level, s), q = P(1, level, s);
            // For x the sum is used, since a mirror point has q.x = -p.x. A low x means q.x = -p.x
            // - 0.0001.
            const double diff[3] = {q.x + p.x, q.y - p.y, q.z - p.z};
            int low = 0, off = 0;
            for (double v : diff) {
                low += std::fabs(v + 0.0001) < 2e-5;
                off += std::fabs(v) > 2e-5 && std::fabs(v + 0.0001) >= 2e-5;
            }
            offMirror += off > 0;
            exact += !off && low == 0;
            oneLow += !off && low == 1;
            twoLow += !off && low == 2;
        }
    }
    rep.equal(offRim, 0, kName + " rim points off the table");
    rep.equal(offMirror, 0, kName + " second wing points off the mirror image by more than 0.0001");
    rep.equal(exact, 87, kName + " second wing points at the exact mirror image");
    rep.equal(oneLow, 58, kName + " second wing points 0.0001 low in one coordinate");
    rep.equal(twoLow, 7, kName + " second wing points 0.0001 low in two coordinates");

    // The rim's thickness; the faces as the rim shrunk and moved along the thickness direction.
    const Vec3 axis = normalized(kThickness);
    // m1 and m2 are the centroids of the level-1 and level-2 rings. The predicted faces shrink
    // toward them.
    Vec3 m1, m2;
    for (int s = 0; s < kPoints; ++s) {
        m1 = m1 + P(0, 1, s) * (1.0 / kPoints);
        m2 = m2 + P(0, 2, s) * (1.0 / kPoints);
    }
    int badThickness = 0, offFaces = 0;
    double worstTurn = 0, nearFace = 1e300, farFace = 0, nearAcross = 1e300, farAcross = 0;
    for (int s = 0; s < kPoints; ++s) {
        // The step from level 1 to level 2 at one point: its length is the rim's thickness, and
        // its direction is compared with the axis.
        const Vec3 move = P(0, 2, s) - P(0, 1, s);
        badThickness += length(move) < 0.1181 - 1e-5 || length(move) > 0.1186 + 1e-5;
        worstTurn = std::max(worstTurn, angleDeg(move, axis));
        // The prediction pulls the rim point 8% toward its ring's centroid. It then moves 2.982
        // against the axis for the back face (level 0) or 2.8394 along it for the front face
        // (level 3). The actual face point must lie within 0.31.
        const Vec3 back = m1 + (P(0, 1, s) - m1) * 0.92 - axis * 2.982;
        const Vec3 front = m2 + (P(0, 2, s) - m2) * 0.92 + axis * 2.8394;
        offFaces += length(P(0, 0, s) - back) > 0.31 || length(P(0, 3, s) - front) > 0.31;
        // Splits each face-minus-rim offset into its size along the axis and its length across it.
        // Both faces are pooled into one range.
        for (const auto& [face, rim] : {std::make_pair(P(0, 0, s), P(0, 1, s)), std::make_pair(P(0, 3, s), P(0, 2, s))}) {
            const Vec3 d = face - rim;
            const double along = std::fabs(dot(d, axis));
            nearFace = std::min(nearFace, along);
            farFace = std::max(farFace, along);
            nearAcross = std::min(nearAcross, length(d - axis * dot(d, axis)));
            farAcross = std::max(farAcross, length(d - axis * dot(d, axis)));
        }
    }
    rep.equal(badThickness, 0, kName + " rim points whose thickness lies outside 0.1181 to 0.1186");
    rep.expect(worstTurn <= 6, kName + " rim thickness turned " + std::to_string(worstTurn) + " degrees from its direction");
    rep.equal(offFaces, 0, kName + " face points more than 0.31 from the shrunk and moved rim");
    rep.expect(nearFace >= 2.54 - 0.05 && farFace <= 3.28 + 0.05,
               kName + " face points " + std::to_string(nearFace) + " to " + std::to_string(farFace) +
                   " from the rim along the thickness, not 2.54 to 3.28");
    rep.expect(nearAcross >= 1.93 - 0.1 && farAcross <= 11.55 + 0.1,
               kName + " face points " + std::to_string(nearAcross) + " to " + std::to_string(farAcross) +
                   " from the rim across the plate, not 1.93 to 11.55");

    // Two flat parts on each face, meeting at 6.84 degrees, their planes 5.9373 to 5.9423 apart.
    Vec3 planeNormal[2][2];
    double bent = 0;
    double gapLo = 1e300, gapHi = 0;
    for (int level : {0, 3})
        for (int part = 0; part < 2; ++part) {
            // Only cap triangles whose three corners all lie in the part count. The first such
            // triangle's normal is the reference every later one is measured against.
            Vec3 first{};
            for (int t = 0; t < 36; ++t) {
                const int* c = kCap[t];
                auto in = [&](int s) { return part == 0 ? inner(s) : outer(s); };
                if (!in(c[0]) || !in(c[1]) || !in(c[2]))
                    continue;
                const Vec3 n = normalized(cross(P(0, level, c[1]) - P(0, level, c[0]), P(0, level, c[2]) - P(0, level, c[0])));
                if (length(first) == 0)
                    first = n;
                bent = std::max(bent, angleDeg(n, first));
            }
            // Indexed as [front face][part], where level 3 is the front face.
            planeNormal[level == 3][part] = first;
        }
    for (int part = 0; part < 2; ++part)
        for (int s = 0; s < kPoints; ++s)
            if (part == 0 ? inner(s) : outer(s)) {
                // The gap is the level-3 to level-0 offset at the same point, projected on the
                // back face's plane normal for that part.
                const double gap = std::fabs(dot(P(0, 3, s) - P(0, 0, s), planeNormal[0][part]));
                gapLo = std::min(gapLo, gap);
                gapHi = std::max(gapHi, gap);
            }
    rep.expect(bent <= 0.001, kName + " cap triangles of a flat part " + std::to_string(bent) + " degrees off its plane");
    // Only the back face's two parts are compared.
    rep.near(angleDeg(planeNormal[0][0], planeNormal[0][1]), 6.84, 0.01, kName + " angle between the flat parts");
    rep.expect(gapLo >= 5.9373 - 0.001 && gapHi <= 5.9423 + 0.001,
               kName + " faces " + std::to_string(gapLo) + " to " + std::to_string(gapHi) + " apart, not 5.9373 to 5.9423");

    // Normals: outward in the modelling frame (q = P^-1 p), angle-weighted within regions.
    const Mat3 Pinv = inverse(kP);
    int offRule = 0, offRuleRim = 0;
    double worst = 0;
    for (int wing = 0; wing < 2; ++wing) {
        const std::vector<WingCorner>& corners = wing == 0 ? first : second;
        std::map<std::pair<int, int>, Vec3> sum; // (region, position)
        std::vector<std::array<int, 3>> triPos(300);
        // q is gathered in table order through secondRow. Both wings start from the negated cross
        // product. The second wing's sign is turned back, so its normal follows the emitted
        // winding, where corners 0 and 1 are exchanged.
        for (std::size_t t = 0; t < 300; ++t) {
            const std::size_t base = 3 * t;
            std::array<Vec3, 3> q;
            for (int c = 0; c < 3; ++c) {
                const std::size_t row = wing == 0 ? base + c : secondRow(base + c);
                triPos[t][c] = a.cornerPos[row];
                q[c] = Pinv(a.mesh.pos[triPos[t][c]]);
            }
            // Emitted order: the second wing's corners 0 and 1 are exchanged.
            Vec3 n = normalized(cross(q[1] - q[0], q[2] - q[0])) * -1.0;
            if (wing == 1)
                n = n * -1.0;
            for (int c = 0; c < 3; ++c) {
                const Vec3 e1 = q[(c + 1) % 3] - q[c], e2 = q[(c + 2) % 3] - q[c];
                // The key includes the region, so a position shared by a cap and a band, or by two
                // halves of a split quad, gets a separate normal in each. This gives the faceted
                // edges.
                Vec3& s = sum[{corners[base + c].region, triPos[t][c]}];
                // The weight is the corner's interior angle, atan2(|e1 x e2|, e1 . e2), in 0 to
                // pi. atan2 stays accurate near 0 and pi, where acos would not.
                s = s + n * std::atan2(length(cross(e1, e2)), dot(e1, e2));
            }
        }
        for (std::size_t i = 0; i < 900; ++i) {
            const std::size_t row = wing == 0 ? i : secondRow(i);
            const Vec3 want = normalized(sum[{corners[i].region, a.cornerPos[row]}]);
            // The stored normal is compared component by component with the rule's normal as
            // computed in the frame of kP's inverse, without mapping it back.
            const Vec3 d = a.n(row) - want;
            const double off = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
            worst = std::max(worst, off);
            // Corners of band 12, between the rim's two levels, get the looser 0.0007. All others
            // get 0.00011.
            const bool rim = corners[i].region / 100 == 12;
            (rim ? offRuleRim : offRule) += off > (rim ? 0.0007 : 0.00011) + kFloatSlack;
        }
    }
    rep.equal(offRule, 0, kName + " normals off the rule by more than 0.00011");
    rep.equal(offRuleRim, 0, kName + " normals of the band between the rim's edges off the rule by more than 0.0007");

    // A triangle that begins where the previous one ended: 92 times, the normal changing at 6.
    int repeats = 0, changes = 0;
    // Row 3t-1 is the last corner of triangle t-1 and row 3t the first of triangle t. t runs to
    // 599, so the pair across rows 899 and 900, between the wings, is counted too.
    for (std::size_t t = 1; t < 600; ++t) {
        const FRow &p = a.rows[3 * t - 1], &q = a.rows[3 * t];
        if (std::equal(p.p, p.p + 3, q.p) && std::equal(p.t, p.t + 2, q.t)) {
            ++repeats;
            changes += !std::equal(p.n, p.n + 3, q.n);
        }
    }
    rep.equal(repeats, 92, kName + " triangles beginning at the previous triangle's last vertex");
    rep.equal(changes, 6, kName + " of those whose normal changes");

    // Two closed wings of 300 triangles, each about 39,724 cubic units, at either side of a gap.
    for (int wing = 0; wing < 2; ++wing) {
        // w shares the whole position array but keeps only one wing's 300 triangles. This relies
        // on mesh.tri following the row order.
        Mesh w{a.mesh.pos, {}};
        w.tri.assign(a.mesh.tri.begin() + 300 * wing, a.mesh.tri.begin() + 300 * (wing + 1));
        rep.equal(components(w), 1, kName + " wing " + std::to_string(wing + 1) + " components");
        rep.expect(boundaryLoops(w).empty(), kName + " wing " + std::to_string(wing + 1) + " is not closed");
        rep.near(signedVolume(w), 39724, 400, kName + " wing " + std::to_string(wing + 1) + " volume");
        double nearest = 1e300;
        // Only positions used by this wing's triangles count. The expected 0.9852-free value
        // 9.8652 is the magnitude of kRim[37].x.
        for (const Tri& t : w.tri)
            for (int c : t)
                nearest = std::min(nearest, std::fabs(a.mesh.pos[c].x));
        rep.near(nearest, 9.8652, kWideSlack, kName + " wing " + std::to_string(wing + 1) + " nearest x to the mid-plane");
    }
    double smallest = 1e300;
    // Covers both wings together.
    for (const Tri& t : a.mesh.tri)
        smallest = std::min(smallest, triangleArea(a.mesh, t));
    rep.expect(smallest >= 0.2242, kName + " smallest triangle area " + std::to_string(smallest) + " below 0.2242");
}

} // namespace

// Fills the generic expectations for this draw function; wingFacts carries the wing-specific
// checks.
ModelExpect expectFigureWings()
{
    ModelExpect e;
    e.function = kName;
    e.rows = 1800;
    e.positions = 304;
    e.normals = -1;
    // 76 is the 38 rim plus the 38 face texture coordinates. The second wing reuses the first's.
    e.texcoords = 76;
    e.vertices = -1;
    e.x = {-221.2674, 221.2674};
    e.y = {-3.1425, 101.8736};
    e.z = {-147.5449, -26.6461};
    e.s = {0.0005, 0.9995};
    e.t = {0.5915, 0.9942};
    e.boundTol = kWideSlack;
    e.components = 2;
    // Two closed components, each with Euler characteristic 2, give 4.
    e.euler = 4;
    // Twice the per-wing volume and tolerance checked in wingFacts.
    e.volume = 2 * 39724;
    e.volumeTol = 2 * 400;
    e.noZeroValue = false;
    // Row 0 is corner (level 1, s 1), so it carries kRim[1].p and kRim[1].rim. Row 900 is the
    // second wing's table corner 1, (level 0, s 1), so it carries kRim[1].face at the mirror of
    // row 1's position.
    e.telling = {
        {0, {0.433, 0.8547, 0.2864}, {0.0571, 0.6506}, {-20.8988, 10.6671, -34.2517}},
        {1, {0.433, 0.8547, 0.2864}, {0.0882, 0.6615}, {-25.8155, 13.5456, -40.6439}},
        {2, {0.433, 0.8547, 0.2864}, {0.0532, 0.607}, {-19.5724, 0.8422, -36.0034}},
        {900, {-0.9932, 0.0117, 0.1154}, {0.0882, 0.6615}, {25.8155, 13.5456, -40.6439}},
        {901, {-0.9932, 0.0117, 0.1154}, {0.0571, 0.6506}, {20.8988, 10.6671, -34.2517}},
        {902, {-0.9932, 0.0117, 0.1154}, {0.0532, 0.607}, {19.5724, 0.8422, -36.0034}},
        {1799, {-0.728, -0.0593, -0.683}, {0.4896, 0.9301}, {108.0573, 81.1954, -88.7933}},
    };
    // Normals within the rule's stated 0.0007; positions and texture coordinates as sent.
    e.tellNormalTol = 0.0007;
    e.tellTexTol = kFloatSlack;
    // The extra 0.0001 admits the second wing's coordinates that sit one unit low.
    e.tellPosTol = 0.0001 + kWideSlack;
    e.faceted = true;
    e.facts = wingFacts;
    return e;
}

} // namespace mg
