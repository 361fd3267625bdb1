/*
 * Checks the rows a model's drawing function sends against the model's expectation row; each row
 * holds a normal, a texture coordinate and a position as floats, and three rows make a triangle.
 * checkModel runs checkAll and then sets apart the failures that match known gaps. checkAll
 * compares the row count and stops when the rows do not form whole triangles. Otherwise it
 * analyses the rows once into a shared Analysis (rows, mesh, corner positions) and runs the
 * sections in a fixed order, each adding failure lines to one Report, followed by the model's own
 * facts. findModel looks up a model's row by function name.
 */
#include "model_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace mg {

namespace {

// Six significant digits, the same format shown uses for array-mesh failures.
std::string fmt(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The float nearest to the value's four-decimal rounding.
bool isFourDecimalFloat(float v)
{
    // Prints the value rounded to four decimals and reads it back as a float. 0.25f gives "0.2500"
    // and reads back as 0.25f, so it passes; 0.12345f reads back as a different float, so it
    // fails.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    return std::strtof(buf, nullptr) == v;
}

template <typename Key>
int distinct(const std::vector<FRow>& rows, Key key)
{
    // The key's type comes from rows[0] inside decltype, which is unevaluated, so an empty vector
    // is never read.
    std::set<decltype(key(rows[0]))> seen;
    for (const FRow& r : rows)
        seen.insert(key(r));
    return static_cast<int>(seen.size());
}

// +0 and -0 compare equal as keys.
double k(float v) { return static_cast<double>(v) + 0.0; }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // For an even count this takes the upper of the two middle values: {1, 2, 3, 4} gives 3.
    return v[v.size() / 2];
}

} // namespace

void Report::expect(bool ok, const std::string& what)
{
    if (!ok)
        failures.push_back(what);
}

void Report::near(double actual, double expected, double tol, const std::string& what)
{
    // Because the comparison is negated, a NaN actual value fails.
    if (!(std::fabs(actual - expected) <= tol))
        failures.push_back(what + ": " + fmt(actual) + " instead of " + fmt(expected) + " (tolerance " + fmt(tol) + ")");
}

void Report::equal(long long actual, long long expected, const std::string& what)
{
    if (actual != expected)
        failures.push_back(what + ": " + std::to_string(actual) + " instead of " + std::to_string(expected));
}

namespace {
std::vector<std::string> checkAll(const ModelExpect& e, const std::vector<FRow>& rows);
} // namespace

// Each failure is matched by substring against every gap fragment, and one failure can mark
// several gaps as shown. Matched failures go to *gapsSeen, or are dropped when it is null. Each
// gap that matched nothing becomes a failure of its own, so a stale gap is not kept.
std::vector<std::string> setApartKnownGaps(std::vector<std::string> failed, const std::vector<std::string>& gaps,
                                           std::vector<std::string>* gapsSeen, const std::string& who)
{
    std::vector<std::string> failures;
    std::vector<char> shown(gaps.size(), 0);
    for (std::string& f : failed) {
        bool gap = false;
        for (std::size_t g = 0; g < gaps.size(); ++g)
            if (f.find(gaps[g]) != std::string::npos) {
                gap = true;
                shown[g] = 1;
            }
        if (!gap)
            failures.push_back(std::move(f));
        else if (gapsSeen)
            gapsSeen->push_back(std::move(f));
    }
    for (std::size_t g = 0; g < gaps.size(); ++g)
        if (!shown[g])
            failures.push_back(who + ": the known gap \"" + gaps[g] + "\" no longer shows; drop it");
    return failures;
}

std::vector<std::string> checkModel(const ModelExpect& e, const std::vector<FRow>& rows, std::vector<std::string>* gapsSeen)
{
    return setApartKnownGaps(checkAll(e, rows), e.gaps, gapsSeen, e.function);
}

namespace {

// Values: four-decimal floats, no negative zero, no zero where none is allowed.
void values(const ModelExpect& e, const Analysis& a, Report& rep)
{
    const std::string& name = e.function;
    const std::vector<FRow>& rows = a.rows;
    int negZero = 0, notFour = 0, zeros = 0;
    for (const FRow& r : rows) {
        // Each row holds three normal values, two texture values and three position values, walked
        // through the three group pointers.
        const float* vals[3] = {r.n, r.t, r.p};
        const int counts[3] = {3, 2, 3};
        for (int g = 0; g < 3; ++g)
            for (int i = 0; i < counts[g]; ++i) {
                const float v = vals[g][i];
                // A -0 counts both here and among the zeros below.
                negZero += (v == 0.0f && std::signbit(v));
                zeros += (v == 0.0f);
                notFour += !isFourDecimalFloat(v);
            }
    }
    rep.equal(negZero, 0, name + " values sent as -0.0f");
    rep.equal(notFour, 0, name + " values that are not four-decimal floats");
    // Zeros, -0 included, fail only for models that forbid them.
    if (e.noZeroValue)
        rep.equal(zeros, 0, name + " values that are exactly zero");
}

// Distinct counts.
void distinctCounts(const ModelExpect& e, const Analysis& a, Report& rep)
{
    const std::string& name = e.function;
    const std::vector<FRow>& rows = a.rows;
    // The keys go through k, so rows that differ only in the sign of a zero count as one.
    auto pos = [](const FRow& r) { return std::make_tuple(k(r.p[0]), k(r.p[1]), k(r.p[2])); };
    auto nrm = [](const FRow& r) { return std::make_tuple(k(r.n[0]), k(r.n[1]), k(r.n[2])); };
    auto tex = [](const FRow& r) { return std::make_pair(k(r.t[0]), k(r.t[1])); };
    auto full = [&](const FRow& r) { return std::make_tuple(pos(r), nrm(r), tex(r)); };
    auto posNrm = [&](const FRow& r) { return std::make_pair(pos(r), nrm(r)); };
    // A negative expected count leaves that count unchecked.
    if (e.positions >= 0)
        rep.equal(distinct(rows, pos), e.positions, name + " distinct positions");
    if (e.normals >= 0)
        rep.equal(distinct(rows, nrm), e.normals, name + " distinct normals");
    if (e.texcoords >= 0)
        rep.equal(distinct(rows, tex), e.texcoords, name + " distinct texture coordinates");
    if (e.vertices >= 0)
        rep.equal(distinct(rows, full), e.vertices, name + " distinct rows");
    // A smooth model has one normal per position.
    if (!e.faceted)
        rep.equal(distinct(rows, posNrm), distinct(rows, pos), name + " position-normal pairs (one normal per position)");
}

// Bounds.
void bounds(const ModelExpect& e, const Analysis& a, Report& rep)
{
    const std::string& name = e.function;
    const std::vector<FRow>& rows = a.rows;
    double lo[5], hi[5];
    // Each minimum starts above and each maximum below any coordinate, so the first row sets both.
    for (int i = 0; i < 5; ++i) {
        lo[i] = 1e300;
        hi[i] = -1e300;
    }
    double worstLen = 0;
    for (const FRow& r : rows) {
        const double v[5] = {r.p[0], r.p[1], r.p[2], r.t[0], r.t[1]};
        for (int i = 0; i < 5; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
        // The length is computed in double, and the worst deviation from 1 over all rows is kept:
        // a length of 1.00005 passes, one of 1.0002 fails.
        const double len = std::sqrt(double(r.n[0]) * r.n[0] + double(r.n[1]) * r.n[1] + double(r.n[2]) * r.n[2]);
        worstLen = std::max(worstLen, std::fabs(len - 1.0));
    }
    const Range* ranges[5] = {&e.x, &e.y, &e.z, &e.s, &e.t};
    const char* axis[5] = {"x", "y", "z", "s", "t"};
    for (int i = 0; i < 5; ++i) {
        // Both ends of every axis must match the expected range within boundTol, so a range that
        // is too wide fails as well as one that is too narrow.
        rep.near(lo[i], ranges[i]->lo, e.boundTol, name + " smallest " + axis[i]);
        rep.near(hi[i], ranges[i]->hi, e.boundTol, name + " largest " + axis[i]);
    }
    rep.expect(worstLen <= 0.0001 + 1e-6, name + " normal length off 1 by " + fmt(worstLen));
}

// Topology.
void topology(const ModelExpect& e, const Analysis& a, Report& rep)
{
    const std::string& name = e.function;
    const Mesh& m = a.mesh;
    int degenerate = 0;
    std::set<std::array<int, 3>> seenTri;
    int repeated = 0;
    for (const Tri& t : m.tri) {
        // A triangle counts as degenerate when two corners share a position or its area is not
        // positive.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2] || triangleArea(m, t) <= 0)
            ++degenerate;
        // Sorting the corners makes rotated and reversed copies of a triangle the same key, so
        // both count as repeats.
        std::array<int, 3> s = t;
        std::sort(s.begin(), s.end());
        repeated += !seenTri.insert(s).second;
    }
    rep.equal(degenerate, 0, name + " degenerate triangles");
    rep.equal(repeated, 0, name + " repeated triangles");
    const std::vector<Edge> es = edges(m);
    int wrongWay = 0, overUsed = 0;
    for (const Edge& ed : es) {
        // An edge used twice in the same direction means two neighbouring triangles are wound
        // against each other; more than two uses in all means more than two triangles meet at the
        // edge.
        wrongWay += (ed.forward > 1 || ed.backward > 1);
        overUsed += (ed.forward + ed.backward > 2);
    }
    rep.equal(wrongWay, 0, name + " edges run twice the same way (inconsistent winding)");
    rep.equal(overUsed, 0, name + " edges shared by more than two triangles");
    std::vector<int> loops;
    // Loop lengths are compared as sorted lists, so the order in which boundaryLoops finds them
    // does not matter.
    for (const auto& l : boundaryLoops(m))
        loops.push_back(static_cast<int>(l.size()));
    std::sort(loops.begin(), loops.end());
    std::vector<int> wantLoops = e.boundaryLoops;
    std::sort(wantLoops.begin(), wantLoops.end());
    rep.expect(loops == wantLoops, name + " boundary loops: " + std::to_string(loops.size()) + " found");
    rep.equal(components(m), e.components, name + " components");
    // V - E + F: one closed component with no holes gives 2, as in 762 - 2280 + 1520.
    rep.equal(static_cast<long long>(m.pos.size()) - static_cast<long long>(es.size()) +
                  static_cast<long long>(m.tri.size()),
              e.euler, name + " Euler number V - E + F");
    rep.near(signedVolume(m), e.volume, e.volumeTol, name + " signed volume");
}

// Normals against the smooth rule (a faceted model's rule is among its facts).
void normalRule(const ModelExpect& e, const Analysis& a, Report& rep)
{
    const std::string& name = e.function;
    const std::vector<FRow>& rows = a.rows;
    const Mesh& m = a.mesh;
    if (!e.faceted) {
        // The rule's normals are indexed by row, while done is keyed by position, so only the
        // first row at each position is compared. This suffices because a smooth model must have
        // one normal per position, which the distinct counts check.
        const std::vector<Vec3> rule = angleWeightedNormals(m, e.normalRule.positionMap, nullptr, e.normalRule.outputMap);
        std::vector<double> angles;
        std::vector<char> done(m.pos.size(), 0);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int p = a.cornerPos[i];
            if (done[p])
                continue;
            done[p] = 1;
            angles.push_back(angleDeg(a.n(i), rule[i]));
        }
        // With no rows compared, the worst angle and the median are both 0, so both tests pass.
        const double worst = angles.empty() ? 0 : *std::max_element(angles.begin(), angles.end());
        rep.expect(worst <= e.normalRule.maxDeg,
                   name + " normals off the rule by up to " + fmt(worst) + " degrees (allowed " + fmt(e.normalRule.maxDeg) + ")");
        rep.expect(median(angles) <= e.normalRule.medianDeg,
                   name + " normals off the rule by " + fmt(median(angles)) + " degrees at the median");
    }
}

// Telling rows.
void tellingRows(const ModelExpect& e, const Analysis& a, Report& rep)
{
    const std::string& name = e.function;
    const std::vector<FRow>& rows = a.rows;
    for (const TellingRow& tr : e.telling) {
        // A row number outside the rows is reported as missing, and its components are skipped.
        if (tr.row < 0 || tr.row >= static_cast<int>(rows.size())) {
            rep.failures.push_back(name + " telling row " + std::to_string(tr.row) + " missing");
            continue;
        }
        const std::string w = name + " row " + std::to_string(tr.row);
        // Normal, texture and position components are each compared within their own tolerance.
        const Vec3 n = a.n(tr.row), p = a.p(tr.row);
        const Vec2 t = a.t(tr.row);
        rep.near(n.x, tr.n.x, e.tellNormalTol, w + " nx");
        rep.near(n.y, tr.n.y, e.tellNormalTol, w + " ny");
        rep.near(n.z, tr.n.z, e.tellNormalTol, w + " nz");
        rep.near(t.u, tr.t.u, e.tellTexTol, w + " s");
        rep.near(t.v, tr.t.v, e.tellTexTol, w + " t");
        rep.near(p.x, tr.p.x, e.tellPosTol, w + " x");
        rep.near(p.y, tr.p.y, e.tellPosTol, w + " y");
        rep.near(p.z, tr.p.z, e.tellPosTol, w + " z");
    }
}

std::vector<std::string> checkAll(const ModelExpect& e, const std::vector<FRow>& rows)
{
    Report rep;
    const std::string& name = e.function;
    // A wrong row count is recorded but does not stop the checks, as long as the rows form whole
    // triangles.
    rep.equal(static_cast<long long>(rows.size()), e.rows, name + " rows");
    // No rows, or a count not divisible by three, ends the check here, before any analysis.
    if (rows.empty() || rows.size() % 3 != 0) {
        rep.failures.push_back(name + ": the rows do not form whole triangles");
        return rep.failures;
    }
    const Analysis a = analyse(rows);
    // All sections run, in this order; a failure in one section does not stop the later ones.
    for (void (*section)(const ModelExpect&, const Analysis&, Report&) :
         {values, distinctCounts, bounds, topology, normalRule, tellingRows})
        section(e, a, rep);
    // facts is optional; when it is empty, nothing more is checked.
    if (e.facts)
        e.facts(a, rep);
    return rep.failures;
}

} // namespace

const ModelExpect* findModel(const std::string& function)
{
    // The first row whose function name matches is returned; nullptr means the model has no row.
    for (const ModelExpect& e : modelTable())
        if (e.function == function)
            return &e;
    return nullptr;
}

} // namespace mg
