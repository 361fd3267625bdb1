// The figure's skin in the expectation table.
#include "../table_kit.h"

#include <algorithm>
#include <map>
#include <set>

namespace mg {

namespace {

const std::string kName = "DrawMeshFigureSkin";
// The most an eye opening's outline may turn back at a position (degrees) and the most a
// position may stand off its neighbours across the opening's plane: the fitted outlines'
// evenness, which a notch or a tooth breaks.
constexpr double kOpeningTurnsBack = 6.5, kOpeningStandsOff = 0.4;

// Where the plane x = x0 cuts the surface along the line y = y0: the z of each crossing.
std::vector<double> sectionZ(const Mesh& m, double x0, double y0)
{
    std::vector<double> zs;
    for (const Tri& t : m.tri) {
        Vec3 cut[2];
        int n = 0;
        for (int c = 0; c < 3 && n < 2; ++c) {
            const Vec3 p = m.pos[t[c]], q = m.pos[t[(c + 1) % 3]];
            if ((p.x - x0 > 0) != (q.x - x0 > 0))
                cut[n++] = p + (q - p) * ((x0 - p.x) / (q.x - p.x));
        }
        if (n == 2 && (cut[0].y - y0 > 0) != (cut[1].y - y0 > 0))
            zs.push_back(cut[0].z + (cut[1].z - cut[0].z) * (y0 - cut[0].y) / (cut[1].y - cut[0].y));
    }
    return zs;
}

// How even an opening's outline is, seen along the normal of its plane (Newell's): the most
// it turns back at a position against its overall turning (degrees), and the most a
// position stands off the middle of its two neighbours along that normal.
struct OutlineEvenness {
    double turnsBack = 0, standsOff = 0;
};

OutlineEvenness outlineEvenness(const Mesh& m, const std::vector<int>& loop)
{
    const std::size_t n = loop.size();
    Vec3 newell;
    for (std::size_t i = 0; i < n; ++i)
        newell = newell + cross(m.pos[loop[i]], m.pos[loop[(i + 1) % n]]);
    const Vec3 pn = normalized(newell), q1 = normalized(cross(pn, Vec3{0, 1, 0})), q2 = cross(pn, q1);
    OutlineEvenness e;
    std::vector<double> turn(n);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 prev = m.pos[loop[(i + n - 1) % n]], here = m.pos[loop[i]], next = m.pos[loop[(i + 1) % n]];
        const Vec3 a = here - prev, b = next - here;
        const double ax = dot(a, q1), ay = dot(a, q2), bx = dot(b, q1), by = dot(b, q2);
        turn[i] = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * 180 / M_PI;
        sum += turn[i];
        e.standsOff = std::max(e.standsOff, std::fabs(dot(here - (prev + next) * 0.5, pn)));
    }
    for (double t : turn)
        e.turnsBack = std::max(e.turnsBack, sum < 0 ? t : -t);
    return e;
}

void skinFacts(const Analysis& a, Report& rep)
{
    const Mesh& m = a.mesh;
    // The fourth row repeats the third.
    rep.expect(std::equal(a.rows[3].n, a.rows[3].n + 3, a.rows[2].n) && std::equal(a.rows[3].t, a.rows[3].t + 2, a.rows[2].t) &&
                   std::equal(a.rows[3].p, a.rows[3].p + 3, a.rows[2].p),
               kName + " fourth row does not repeat the third");

    // Rows per position: 2 to 16, 4 to 8 for 94 per cent of them.
    std::vector<int> rowsAt(m.pos.size(), 0);
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        rowsAt[a.cornerPos[i]]++;
    const int fewest = *std::min_element(rowsAt.begin(), rowsAt.end()), most = *std::max_element(rowsAt.begin(), rowsAt.end());
    const long usual = std::count_if(rowsAt.begin(), rowsAt.end(), [](int n) { return n >= 4 && n <= 8; });
    rep.expect(fewest == 2 && most == 16, kName + " rows per position from " + std::to_string(fewest) + " to " + std::to_string(most));
    rep.expect(std::fabs(double(usual) / m.pos.size() - 0.94) < 0.005,
               kName + " positions in 4 to 8 rows: " + std::to_string(usual) + " of " + std::to_string(m.pos.size()));
    // Each distinct row written 3.13 times on average and at most 16 times.
    {
        std::map<std::vector<float>, int> written;
        for (const FRow& r : a.rows)
            written[{r.n[0], r.n[1], r.n[2], r.t[0], r.t[1], r.p[0], r.p[1], r.p[2]}]++;
        int mostWritten = 0;
        for (const auto& [row, n] : written)
            mostWritten = std::max(mostWritten, n);
        rep.equal(mostWritten, 16, kName + " most times one row is written");
        rep.near(double(a.rows.size()) / written.size(), 3.13, 0.005, kName + " times a row is written on average");
    }

    // Texture coordinates inside the picture: the texture never repeats across the skin.
    int outside = 0;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        outside += a.t(i).u < 0.0005 - kFloatSlack || a.t(i).u > 0.9995 + kFloatSlack || a.t(i).v < 0.0005 - kFloatSlack ||
                   a.t(i).v > 0.9995 + kFloatSlack;
    rep.equal(outside, 0, kName + " texture coordinates off the picture's inside (0.0005 to 0.9995)");

    // Texture coordinates: 1264 positions carry more than one, up to 8, at most 0.16 apart,
    // half of them within 0.0081.
    std::map<int, std::set<std::pair<double, double>>> texAt;
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        texAt[a.cornerPos[i]].insert({a.t(i).u, a.t(i).v});
    int multi = 0, mostTex = 0;
    std::vector<double> spreads;
    for (const auto& [p, set] : texAt) {
        mostTex = std::max(mostTex, static_cast<int>(set.size()));
        if (set.size() < 2)
            continue;
        ++multi;
        double spread = 0;
        for (const auto& s : set)
            for (const auto& t : set)
                spread = std::max(spread, std::hypot(s.first - t.first, s.second - t.second));
        spreads.push_back(spread);
    }
    std::sort(spreads.begin(), spreads.end());
    rep.equal(multi, 1264, kName + " positions with more than one texture coordinate");
    rep.equal(mostTex, 8, kName + " most texture coordinates at one position");
    rep.expect(!spreads.empty() && std::fabs(spreads.back() - 0.16) <= 0.005 &&
                   std::fabs(spreads[spreads.size() / 2] - 0.0081) <= 0.00005,
               kName + " texture coordinates at one position up to " + std::to_string(spreads.empty() ? 0 : spreads.back()) +
                   " apart, " + std::to_string(spreads.empty() ? 0 : spreads[spreads.size() / 2]) + " at the median");

    // Normals read back as (ny, -nz, nx): near the mean of the unit normals of the triangles
    // around (half within 2.4 degrees, nine in ten within 7.2) and on the front of their
    // triangle in 14,105 rows.
    std::vector<Vec3> mean(m.pos.size());
    for (const Tri& t : m.tri) {
        const Vec3 f = normalized(cross(m.pos[t[1]] - m.pos[t[0]], m.pos[t[2]] - m.pos[t[0]]));
        for (int c : t)
            mean[c] = mean[c] + f;
    }
    std::vector<double> angles;
    std::vector<char> seen(m.pos.size(), 0);
    int front = 0;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const Vec3 n = a.n(i), g{n.y, -n.z, n.x};
        const std::size_t t = i / 3;
        const Vec3 f = cross(a.p(3 * t + 1) - a.p(3 * t), a.p(3 * t + 2) - a.p(3 * t));
        front += dot(g, f) > 0;
        if (!seen[a.cornerPos[i]]) {
            seen[a.cornerPos[i]] = 1;
            angles.push_back(angleDeg(g, mean[a.cornerPos[i]]));
        }
    }
    std::sort(angles.begin(), angles.end());
    const double half = angles[angles.size() / 2], nine = angles[angles.size() * 9 / 10];
    rep.expect(std::fabs(half - 2.4) <= 0.05 && std::fabs(nine - 7.2) <= 0.05,
               kName + " normals read back off the mean of their triangles by " + std::to_string(half) +
                   " degrees at the median and " + std::to_string(nine) + " at the ninth decile");
    rep.equal(front, 14105, kName + " rows with the normal on the front of its triangle");

    // The openings: centred near the eyes, within the stated ranges.
    const std::vector<std::vector<int>> loops = boundaryLoops(m);
    double bothLo[3] = {1e300, 1e300, 1e300}, bothHi[3] = {-1e300, -1e300, -1e300};
    for (const auto& loop : loops) {
        Vec3 c;
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (int i : loop) {
            const Vec3 p = m.pos[i];
            c = c + p * (1.0 / loop.size());
            const double v[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        const Vec3 want = c.x < 0 ? Vec3{-7.21, 50.56, 8.23} : Vec3{7.20, 50.54, 8.23};
        // Centred as stated (two decimals), x as stated (three decimals); y and z over both.
        rep.expect(std::fabs(c.x - want.x) <= 0.005 && std::fabs(c.y - want.y) <= 0.005 && std::fabs(c.z - want.z) <= 0.005,
                   kName + " an opening centred at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                       std::to_string(c.z) + ")");
        const double xs[2] = {c.x < 0 ? -10.651 : 3.693, c.x < 0 ? -3.709 : 10.663};
        rep.expect(std::fabs(lo[0] - xs[0]) <= 0.0005 + kWideSlack && std::fabs(hi[0] - xs[1]) <= 0.0005 + kWideSlack,
                   kName + " an opening's x from " + std::to_string(lo[0]) + " to " + std::to_string(hi[0]));
        for (int k = 1; k < 3; ++k) {
            bothLo[k] = std::min(bothLo[k], lo[k]);
            bothHi[k] = std::max(bothHi[k], hi[k]);
        }
        // An even outline: seen along its plane's normal it turns one way, nowhere turning
        // back by more than a few degrees (a notch), and no position stands far off the
        // line of its neighbours across that plane (a tooth seen from the side).
        const OutlineEvenness even = outlineEvenness(m, loop);
        rep.expect(even.turnsBack <= kOpeningTurnsBack,
                   kName + " an opening's outline turns back by " + std::to_string(even.turnsBack) + " degrees");
        rep.expect(even.standsOff <= kOpeningStandsOff,
                   kName + " an opening's position stands " + std::to_string(even.standsOff) +
                       " off its neighbours across the opening's plane");
    }
    rep.expect(std::fabs(bothLo[1] - 48.60) <= 0.005 && std::fabs(bothHi[1] - 52.58) <= 0.005 &&
                   std::fabs(bothLo[2] - 6.63) <= 0.005 && std::fabs(bothHi[2] - 9.75) <= 0.005,
               kName + " the openings' y from " + std::to_string(bothLo[1]) + " to " + std::to_string(bothHi[1]) +
                   ", z from " + std::to_string(bothLo[2]) + " to " + std::to_string(bothHi[2]));

    // The head: x within 17.7078 of the mid-plane above y 40, reaching it on both sides; its
    // two highest points.
    double headLo = 1e300, headHi = -1e300, top = -1e300;
    for (const Vec3& p : m.pos) {
        top = std::max(top, double(p.y));
        if (p.y > 40) {
            headLo = std::min(headLo, p.x);
            headHi = std::max(headHi, p.x);
        }
    }
    rep.near(headLo, -17.7078, kWideSlack, kName + " head's smallest x above y 40");
    rep.near(headHi, 17.7078, kWideSlack, kName + " head's largest x above y 40");
    int highest = 0, highestOff = 0;
    for (const Vec3& p : m.pos)
        if (p.y == top) {
            ++highest;
            highestOff += std::fabs(std::fabs(p.x) - 3.2843) > kWideSlack || std::fabs(p.z + 8.4472) > kWideSlack;
        }
    rep.expect(highest == 2 && highestOff == 0, kName + " highest points other than (+-3.2843, 69.9743, -8.4472)");

    // The plane x = 0.1: the back of the skull, the forehead and the back.
    struct Section {
        double y;
        bool front;
        double z;
        const char* what;
    };
    const Section sections[] = {{53.5, false, -22.81, "back of the skull at y 53.5"},
                                {57, true, 11.18, "forehead at y 57"},
                                {22, false, -21.09, "back at y 22"},
                                {10, false, -22.49, "back at y 10"}};
    for (const Section& s : sections) {
        const std::vector<double> zs = sectionZ(m, 0.1, s.y);
        if (zs.empty()) {
            rep.failures.push_back(kName + " no surface at the " + s.what);
            continue;
        }
        const double z = s.front ? *std::max_element(zs.begin(), zs.end()) : *std::min_element(zs.begin(), zs.end());
        rep.near(z, s.z, 0.005, kName + " z of the " + s.what + " in the plane x = 0.1");
    }

    // The torso: narrowest between y -30 and -50, widest between -70 and -100; the arms'
    // reach between y -150 and 40.
    auto halfWidth = [&](double y) {
        double w = 0;
        for (const Tri& t : m.tri)
            for (int c = 0; c < 3; ++c) {
                const Vec3 p = m.pos[t[c]], q = m.pos[t[(c + 1) % 3]];
                if ((p.y - y > 0) == (q.y - y > 0))
                    continue;
                const double x = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
                if (std::fabs(x) < 60)
                    w = std::max(w, std::fabs(x));
            }
        return w;
    };
    for (double y : {-30.0, -40.0, -50.0})
        rep.expect(halfWidth(y) >= 18 && halfWidth(y) <= 21, kName + " torso half-width at y " + std::to_string(int(y)));
    for (double y : {-70.0, -85.0, -100.0})
        rep.expect(halfWidth(y) >= 34 && halfWidth(y) <= 35, kName + " torso half-width at y " + std::to_string(int(y)));
    int wideOut = 0;
    for (const Vec3& p : m.pos)
        wideOut += std::fabs(p.x) > 60 && (p.y < -150 || p.y > 40);
    rep.equal(wideOut, 0, kName + " positions wider than the torso outside y -150 to 40");

    // The smallest triangle and edge; the volume enclosed.
    double area = 1e300, edge = 1e300;
    for (const Tri& t : m.tri) {
        area = std::min(area, triangleArea(m, t));
        for (int c = 0; c < 3; ++c)
            edge = std::min(edge, length(m.pos[t[c]] - m.pos[t[(c + 1) % 3]]));
    }
    rep.near(area, 0.0305, 0.00005, kName + " smallest triangle area");
    rep.near(edge, 0.2104, 0.00005, kName + " shortest edge");
    rep.expect(signedVolume(m) > 0, kName + " encloses no positive volume");
}

} // namespace

ModelExpect expectFigureSkin()
{
    ModelExpect e;
    e.function = kName;
    e.rows = 14130;
    e.positions = 2374;
    e.normals = 2374;
    e.texcoords = 4419;
    e.vertices = 4514;
    e.x = {-177.9974, 194.3376};
    e.y = {-314.5937, 69.9743};
    e.z = {-78.162, 46.8852};
    e.s = {0.0005, 0.9963};
    e.t = {0.0005, 0.9995};
    e.boundTol = kWideSlack;
    e.boundaryLoops = {19, 19};
    e.components = 1;
    e.euler = 0;
    // The volume is not stated; skinFacts holds it positive.
    e.volume = 0;
    e.volumeTol = 1e300;
    e.telling = {
        {0, {-0.9449, -0.115, -0.3063}, {0.4781, 0.9713}, {-1.1099, 59.2426, -21.9594}},
        {1, {-0.9362, 0.2157, -0.2774}, {0.4811, 0.9713}, {3.2432, 59.0818, -21.7513}},
        {2, {-0.9745, 0.2208, -0.0395}, {0.4809, 0.9566}, {3.147, 52.9688, -22.8813}},
    };
    e.tellNormalTol = kFloatSlack;
    e.tellTexTol = kFloatSlack;
    e.tellPosTol = kWideSlack;
    // Smooth normals of the positions, (gx, gy, gz) stored as (gz, gx, -gy): each on the same
    // side as the rule's and near it at the median, which a wrong turn of the frame breaks
    // (the facts hold the stated spread about the mean of the triangles around).
    e.normalRule = {Mat3{}, permuteMat(2, 1, 0, 1, 1, -1), 90, 5};
    e.facts = skinFacts;
    return e;
}

} // namespace mg
