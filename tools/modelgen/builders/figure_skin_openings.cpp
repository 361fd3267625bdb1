// The skin's eye openings fitted to the eyes (run by hand: modelgen_author figure_skin).
// Each opening starts as cut from its eye's dome and stretched onto its stated box and
// centre (figureSkinOpeningCuts), then its 19 positions move one by one and together until
// the opening hugs the eye as the eye's facts ask: on the dome between rings 2 and 4,
// within reach of the eye's surface and mostly inside it, its plane near the rim's with the
// eye's rim and back as far behind it and the dome as far in front as stated, its outline
// an almond without notches, and through it the stated part of the eye's picture showing.
// Every move keeps the stated box and centre: the positions are shifted back onto the
// centre and the outermost on each axis set on the box. The fit ends when every figure
// holds a little inside its tolerance; then the outline is evened (it bends less) by moves
// that keep every figure holding as the figure's check measures it.
#include "authored.h"
#include "builders.h"
#include "content_file.h"
#include "figure_skin_openings.h"
#include "stored.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace mg {

namespace {

const char* const kOpeningsFile = "figure_skin_openings.txt";
constexpr int kOpening = 19;

// What an opening is fitted to (figure_skin.txt): its box and centre, and the eye's facts.
struct Targets {
    double span[2][3][3] = {}; // per opening, per axis: least, greatest, mean
    double hLo = 0, hHi = 0, reach = 0, degrees = 0;
    double shows[4] = {}; // u least, u greatest, v least, v greatest
    double showsTol = 0;
    double behind = 0, front = 0, depthTol = 0; // the eye against the opening's plane
};

Targets readTargets(const std::string& dataDir)
{
    const ContentFile f(dataDir + "/figure_skin.txt");
    Targets t;
    for (const ContentLine* l : f.all("openingspan")) {
        f.need(*l, 10);
        const int k = l->words[0] == "first" ? 0 : 1;
        for (int i = 0; i < 9; ++i)
            t.span[k][i / 3][i % 3] = l->number(1 + i);
    }
    const ContentLine& dome = f.one("openingdome");
    f.need(dome, 4);
    t.hLo = dome.number(0);
    t.hHi = dome.number(1);
    t.reach = dome.number(2);
    t.degrees = dome.number(3);
    const ContentLine& shows = f.one("openingshows");
    f.need(shows, 5);
    for (int k = 0; k < 4; ++k)
        t.shows[k] = shows.number(k);
    t.showsTol = shows.number(4);
    const ContentLine& depth = f.one("openingdepth");
    f.need(depth, 3);
    t.behind = depth.number(0);
    t.front = depth.number(1);
    t.depthTol = depth.number(2);
    return t;
}

// The positions rounded to four decimals, as the model stores them.
void roundPositions(std::vector<Vec3>& P)
{
    for (Vec3& p : P)
        p = {round4(p.x), round4(p.y), round4(p.z)};
}

// The positions with position i moved one step along x, y or z (k / 2), down or up (k's parity).
std::vector<Vec3> axisMoved(std::vector<Vec3> P, std::size_t i, int k, double step)
{
    const double s = k % 2 ? step : -step;
    P[i] = P[i] + (k / 2 == 0 ? Vec3{s, 0, 0} : k / 2 == 1 ? Vec3{0, s, 0} : Vec3{0, 0, s});
    return P;
}

// Moves len positions of the outline from i0 on by d, most in the middle (a half sine).
void bump(std::vector<Vec3>& P, std::size_t i0, std::size_t len, Vec3 d)
{
    const std::size_t n = P.size();
    for (std::size_t k = 0; k < len; ++k)
        P[(i0 + k) % n] = P[(i0 + k) % n] + d * std::sin(M_PI * (k + 0.5) / len);
}

// The searches' step: kept while moves help, shrunk after two rounds in which none did.
void shrinkWhenIdle(bool moved, int& idle, double& step)
{
    if (moved)
        idle = 0;
    else if (++idle >= 2) {
        step *= 0.6;
        idle = 0;
    }
}

// Where the eye's picture shows: points sampled across each triangle (as the figure's check
// samples them) whose texture coordinate lies near an end of the part that must show.
struct Sample {
    Vec3 p;
    double u, v;
};

// A plane's own axes: the first level (across y), the second up the plane.
std::pair<Vec3, Vec3> planeAxes(Vec3 pn)
{
    const Vec3 q1 = normalized(cross(pn, Vec3{0, 1, 0}));
    return {q1, cross(pn, q1)};
}

// The turn in degrees from the step (ax, ay) to the next (bx, by), left turns positive.
double turnDegrees(double ax, double ay, double bx, double by)
{
    return std::atan2(ax * by - ay * bx, ax * bx + ay * by) * 180 / M_PI;
}

class Fit {
public:
    Fit(const Model& eyes, int which, const Targets& t) : t_(t), which_(which), f_(figureEyeFrame(which == 0))
    {
        const int from = which == 0 ? 0 : 332;
        eye_.pos = eyes.mesh.pos;
        roundPositions(eye_.pos);
        eye_.tri.assign(eyes.mesh.tri.begin() + from, eyes.mesh.tri.begin() + from + 332);
        std::vector<char> used(eye_.pos.size(), 0);
        for (const Tri& tr : eye_.tri)
            for (int c : tr)
                used[c] = 1;
        for (std::size_t i = 0; i < used.size(); ++i)
            if (used[i])
                own_.push_back(eye_.pos[i]);
        const double near = t_.showsTol;
        for (int t = from; t < from + 332; ++t) {
            constexpr int steps = 8;
            for (int i = 0; i <= steps; ++i)
                for (int j = 0; i + j <= steps; ++j) {
                    const double l1 = double(i) / steps, l2 = double(j) / steps, l0 = 1 - l1 - l2;
                    const Tri& tr = eyes.mesh.tri[t];
                    const Vec2 a = eyes.cornerTex[3 * t], b = eyes.cornerTex[3 * t + 1], c = eyes.cornerTex[3 * t + 2];
                    const Sample s{eye_.pos[tr[0]] * l0 + eye_.pos[tr[1]] * l1 + eye_.pos[tr[2]] * l2,
                                   a.u * l0 + b.u * l1 + c.u * l2, a.v * l0 + b.v * l1 + c.v * l2};
                    if (s.u <= t_.shows[0] + near || s.u >= t_.shows[1] - near || s.v <= t_.shows[2] + near ||
                        s.v >= t_.shows[3] - near)
                        samples_.push_back(s);
                }
        }
    }

    // How far the opening misses what it is fitted to (0 when every figure holds with room).
    double miss(const std::vector<Vec3>& P) const
    {
        const int m = static_cast<int>(P.size());
        Vec3 c, pn;
        planeOf(P, c, pn);
        double miss = 0;
        auto band = [&](double v, double lo, double hi, double unit) {
            const double off = v < lo ? lo - v : v > hi ? v - hi : 0;
            miss += (off / unit) * (off / unit);
        };
        // On the dome, near the eye's surface, mostly inside it; evenly along the outline.
        std::vector<double> side(m);
        double perimeter = 0;
        for (int i = 0; i < m; ++i)
            perimeter += length(P[(i + 1) % m] - P[i]);
        for (int i = 0; i < m; ++i) {
            band(dot(P[i] - f_.o, f_.n), t_.hLo + 0.005, t_.hHi - 0.005, 0.01);
            double d = 1e300;
            for (const Tri& tr : eye_.tri)
                d = std::min(d, distanceToTriangle(P[i], eye_.pos[tr[0]], eye_.pos[tr[1]], eye_.pos[tr[2]]));
            band(d, 0, t_.reach - 0.015, 0.01);
            side[i] = windingNumber(eye_, P[i]) > 0.5 ? -d : d;
            band(length(P[(i + 1) % m] - P[i]) * m / perimeter, 0.5, 1.8, 0.1);
        }
        std::sort(side.begin(), side.end());
        for (int i = 0; i <= m / 2; ++i)
            band(side[i], -1e300, -0.01, 0.01);
        // The box and the centre, held by repair(); a last look.
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (const Vec3& p : P) {
            const double v[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        const double cv[3] = {c.x, c.y, c.z};
        for (int k = 0; k < 3; ++k) {
            const double(&s)[3] = t_.span[which_][k];
            const double tol = k == 0 ? 0.0002 : 0.003;
            band(lo[k], s[0] - tol, s[0] + tol, 0.0005);
            band(hi[k], s[1] - tol, s[1] + tol, 0.0005);
            band(cv[k], s[2] - 0.003, s[2] + 0.003, 0.005);
        }
        // The plane near the rim's.
        band(angleDeg(pn, f_.n), 0, t_.degrees - 0.05, 0.05);
        // The eye's back and rim behind the plane, its dome in front, each as far as stated.
        double behind, front;
        depthOf(c, pn, behind, front);
        const double depthRoom = t_.depthTol - 0.002;
        band(behind, t_.behind - depthRoom, t_.behind + depthRoom, 0.001);
        band(front, t_.front - depthRoom, t_.front + depthRoom, 0.001);
        // What shows: for each end of the picture's part, a sample a little inside it in view
        // and none a little beyond it. In view: in front of the plane and, along the plane's
        // normal, inside the outline (by how much, to let the fit feel its way).
        const Flat flat = project(P, pn);
        double reach[4] = {-1e300, -1e300, -1e300, -1e300}, beyond[4] = {-1e300, -1e300, -1e300, -1e300};
        const double room = t_.showsTol / 2;
        const std::vector<double> seenAt = inView(c, pn, flat);
        for (std::size_t n = 0; n < samples_.size(); ++n) {
            const Sample& s = samples_[n];
            const double seen = seenAt[n];
            const double past[4] = {t_.shows[0] - s.u, s.u - t_.shows[1], t_.shows[2] - s.v, s.v - t_.shows[3]};
            for (int k = 0; k < 4; ++k) {
                if (past[k] >= -room)
                    reach[k] = std::max(reach[k], seen);
                if (past[k] > room)
                    beyond[k] = std::max(beyond[k], seen);
            }
        }
        for (int k = 0; k < 4; ++k) {
            band(reach[k], 0.003, 1e300, 0.01);
            band(beyond[k], -1e300, -0.003, 0.01);
        }
        // An almond: the outline, seen along the plane's normal, turns one way at every
        // position, and nowhere sharply.
        double turnSum = 0;
        std::vector<double> turn(m);
        for (int i = 0; i < m; ++i) {
            const int h = (i + m - 1) % m, j = (i + 1) % m;
            const double ax = flat.x[i] - flat.x[h], ay = flat.y[i] - flat.y[h];
            const double bx = flat.x[j] - flat.x[i], by = flat.y[j] - flat.y[i];
            turn[i] = turnDegrees(ax, ay, bx, by);
            turnSum += turn[i];
        }
        for (double a : turn)
            band(turnSum < 0 ? -a : a, -8, 70, 2);
        return miss;
    }

    // Whether the figures hold as the figure's check measures them, each a little inside its
    // tolerance (so that rounding to four decimals keeps them): every position on the dome
    // and within reach of the eye's surface, at least half of them inside it, the plane
    // turned no more than stated, the eye as deep behind and as high in front of it as
    // stated, and at each end of the picture's part a sample within the tolerance of it in
    // view and none beyond it.
    bool holds(const std::vector<Vec3>& P) const
    {
        const int m = static_cast<int>(P.size());
        Vec3 c, pn;
        planeOf(P, c, pn);
        if (angleDeg(pn, f_.n) > t_.degrees - 0.01)
            return false;
        int inside = 0;
        for (const Vec3& p : P) {
            const double h = dot(p - f_.o, f_.n);
            if (h < t_.hLo + 0.0005 || h > t_.hHi - 0.0005)
                return false;
            double d = 1e300;
            for (const Tri& tr : eye_.tri)
                d = std::min(d, distanceToTriangle(p, eye_.pos[tr[0]], eye_.pos[tr[1]], eye_.pos[tr[2]]));
            if (d > t_.reach - 0.005)
                return false;
            inside += d > 0.002 && windingNumber(eye_, p) > 0.5;
        }
        if (2 * inside < m)
            return false;
        double behind, front;
        depthOf(c, pn, behind, front);
        const double depthTol = t_.depthTol - 0.0005;
        if (std::fabs(behind - t_.behind) > depthTol || std::fabs(front - t_.front) > depthTol)
            return false;
        const Flat flat = project(P, pn);
        // How far in view (above 0) or out of it: the nearest sample within the tolerance of
        // each end, and the nearest beyond it.
        double reach[4] = {-1e300, -1e300, -1e300, -1e300}, beyond[4] = {-1e300, -1e300, -1e300, -1e300};
        const double tol = t_.showsTol - 0.0005;
        const std::vector<double> seenAt = inView(c, pn, flat);
        for (std::size_t n = 0; n < samples_.size(); ++n) {
            const Sample& s = samples_[n];
            const double seen = seenAt[n];
            const double past[4] = {t_.shows[0] - s.u, s.u - t_.shows[1], t_.shows[2] - s.v, s.v - t_.shows[3]};
            for (int k = 0; k < 4; ++k) {
                if (std::fabs(past[k]) <= tol)
                    reach[k] = std::max(reach[k], seen);
                if (past[k] > tol)
                    beyond[k] = std::max(beyond[k], seen);
            }
        }
        for (int k = 0; k < 4; ++k)
            if (reach[k] < 0.001 || beyond[k] > -0.001)
                return false;
        return true;
    }

    // Back onto the stated centre and box: shifted onto the centre, each coordinate held in
    // the box and the outermost on each side set on it.
    void repair(std::vector<Vec3>& P) const
    {
        const double(&s)[3][3] = t_.span[which_];
        for (int pass = 0; pass < 6; ++pass) {
            Vec3 c;
            for (const Vec3& p : P)
                c = c + p * (1.0 / P.size());
            const Vec3 d = Vec3{s[0][2], s[1][2], s[2][2]} - c;
            for (Vec3& p : P)
                p = p + d;
            for (int k = 0; k < 3; ++k) {
                auto at = [k](Vec3& p) -> double& { return k == 0 ? p.x : k == 1 ? p.y : p.z; };
                std::size_t lo = 0, hi = 0;
                for (std::size_t i = 0; i < P.size(); ++i) {
                    at(P[i]) = std::clamp(at(P[i]), s[k][0], s[k][1]);
                    if (at(P[i]) < at(P[lo]))
                        lo = i;
                    if (at(P[i]) > at(P[hi]))
                        hi = i;
                }
                at(P[lo]) = s[k][0];
                at(P[hi]) = s[k][1];
            }
        }
    }

    const EyeFrame& frame() const { return f_; }

private:
    // The outline's centre and the normal of its plane (Newell's), turned the rim's way.
    void planeOf(const std::vector<Vec3>& P, Vec3& c, Vec3& pn) const
    {
        const int m = static_cast<int>(P.size());
        Vec3 newell;
        c = {};
        for (int i = 0; i < m; ++i) {
            c = c + P[i] * (1.0 / m);
            newell = newell + cross(P[i], P[(i + 1) % m]);
        }
        pn = normalized(newell);
        if (dot(pn, f_.n) < 0)
            pn = pn * -1.0;
    }

    // How far the eye lies behind the plane through c with normal pn, and stands in front of it.
    void depthOf(Vec3 c, Vec3 pn, double& behind, double& front) const
    {
        behind = -1e300;
        front = -1e300;
        for (const Vec3& p : own_) {
            behind = std::max(behind, dot(c - p, pn));
            front = std::max(front, dot(p - c, pn));
        }
    }

    // The outline seen along the plane's normal: the plane's own axes and its positions in them.
    struct Flat {
        Vec3 q1, q2;
        std::vector<double> x, y;
    };
    static Flat project(const std::vector<Vec3>& P, Vec3 pn)
    {
        Flat f;
        std::tie(f.q1, f.q2) = planeAxes(pn);
        for (const Vec3& p : P) {
            f.x.push_back(dot(p, f.q1));
            f.y.push_back(dot(p, f.q2));
        }
        return f;
    }

    // How far each sample is in view (above 0) or out of it: in front of the plane through c
    // with normal pn and, seen along pn, inside the outline, each by its distance.
    std::vector<double> inView(Vec3 c, Vec3 pn, const Flat& flat) const
    {
        const int m = static_cast<int>(flat.x.size());
        const std::vector<double>& px = flat.x;
        const std::vector<double>& py = flat.y;
        std::vector<double> seen;
        seen.reserve(samples_.size());
        for (const Sample& s : samples_) {
            const double x = dot(s.p, flat.q1), y = dot(s.p, flat.q2);
            bool in = false;
            double near = 1e300;
            for (int i = 0, j = m - 1; i < m; j = i++) {
                if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
                    in = !in;
                const double ex = px[i] - px[j], ey = py[i] - py[j];
                const double a = std::clamp(((x - px[j]) * ex + (y - py[j]) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
                near = std::min(near, std::hypot(x - px[j] - a * ex, y - py[j] - a * ey));
            }
            seen.push_back(std::min(dot(s.p - c, pn), in ? near : -near));
        }
        return seen;
    }

    Targets t_;
    int which_;
    EyeFrame f_;
    Mesh eye_;
    std::vector<Vec3> own_; // the eye's own positions
    std::vector<Sample> samples_;
};

// A normal variate from the generator's raw words (the same on every library).
double normal(std::mt19937& rng)
{
    const double u1 = (rng() + 0.5) / 4294967296.0, u2 = (rng() + 0.5) / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

// Moves the positions while the miss falls: each coordinate of each position, the whole
// outline tilted, shifted or stretched in the eye's frame, and a few neighbours together;
// the step shrinks when nothing helps.
std::vector<Vec3> fitOpening(const Fit& fit, std::vector<Vec3> P, unsigned seed)
{
    std::mt19937 rng(seed);
    fit.repair(P);
    double best = fit.miss(P);
    auto tryMove = [&](std::vector<Vec3> Q) {
        fit.repair(Q);
        const double m = fit.miss(Q);
        if (m >= best)
            return false;
        best = m;
        P = std::move(Q);
        return true;
    };
    const EyeFrame& f = fit.frame();
    const std::size_t n = P.size();
    double step = 0.04;
    for (int idle = 0, round = 0; best > 0 && step > 5e-5 && round < 400; ++round) {
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i)
            for (int k = 0; k < 6; ++k)
                moved |= tryMove(axisMoved(P, i, k, step));
        for (int mode = 0; mode < 16; ++mode) {
            Vec3 c;
            for (const Vec3& p : P)
                c = c + p * (1.0 / n);
            std::vector<Vec3> Q = P;
            const double s = mode % 2 ? step : -step;
            for (Vec3& p : Q) {
                const double a = dot(p - c, f.e1) / 4, b = dot(p - c, f.e2) / 2;
                switch (mode / 2) {
                case 0: p = p + f.n * (s * a); break;
                case 1: p = p + f.n * (s * b); break;
                case 2: p = p + f.n * s; break;
                case 3: p = p + f.e1 * (s * a); break;
                case 4: p = p + f.e2 * (s * b); break;
                case 5: p = p + f.n * (s * std::min(a, 0.0)); break;
                case 6: p = p + f.n * (s * std::max(a, 0.0)); break;
                default: p = p + f.n * (s * std::fabs(b)); break;
                }
            }
            moved |= tryMove(std::move(Q));
        }
        for (int r = 0; r < 200; ++r) {
            std::vector<Vec3> Q = P;
            const std::size_t i0 = rng() % n, len = 1 + rng() % 8;
            const bool paired = rng() % 2;
            const Vec3 d{normal(rng) * step, normal(rng) * step, normal(rng) * step};
            bump(Q, i0, len, d);
            if (paired)
                Q[(i0 + n / 2) % n] = Q[(i0 + n / 2) % n] - d;
            moved |= tryMove(std::move(Q));
        }
        shrinkWhenIdle(moved, idle, step);
    }
    if (best > 0)
        std::fprintf(stderr, "figure skin: an opening still misses its fit by %g\n", best);
    return P;
}

// How far the outline bends: the second differences of its positions, squared and summed,
// and (seen along the normal of its plane) each turn back against its overall turning,
// squared, at 0.01 per square degree. Least for positions evenly spaced along a gently
// turning curve; a notch, a kink or a position standing off its neighbours' line adds to it.
double bending(const std::vector<Vec3>& P)
{
    const std::size_t n = P.size();
    double sum = 0;
    Vec3 newell;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 d = P[(i + n - 1) % n] - P[i] * 2.0 + P[(i + 1) % n];
        sum += dot(d, d);
        newell = newell + cross(P[i], P[(i + 1) % n]);
    }
    const auto [q1, q2] = planeAxes(normalized(newell));
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 a = P[i] - P[(i + n - 1) % n], b = P[(i + 1) % n] - P[i];
        const double ax = dot(a, q1), ay = dot(a, q2), bx = dot(b, q1), by = dot(b, q2);
        const double back = std::max(0.0, -turnDegrees(ax, ay, bx, by));
        sum += 0.01 * back * back;
    }
    return sum;
}

// Evens a fitted outline: a move is taken when the outline bends less and every figure
// still holds. Moves: each position toward the middle of its neighbours, each coordinate of
// each position, and a few neighbours together; the step shrinks when nothing helps.
std::vector<Vec3> evenOpening(const Fit& fit, std::vector<Vec3> P, unsigned seed)
{
    std::mt19937 rng(seed);
    double best = bending(P);
    auto tryMove = [&](std::vector<Vec3> Q) {
        fit.repair(Q);
        const double b = bending(Q);
        if (b >= best || !fit.holds(Q))
            return false;
        best = b;
        P = std::move(Q);
        return true;
    };
    const std::size_t n = P.size();
    double step = 0.02;
    for (int idle = 0, round = 0; step > 5e-5 && round < 300; ++round) {
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            for (double f : {0.5, 0.2, 0.05}) {
                std::vector<Vec3> Q = P;
                Q[i] = Q[i] + ((P[(i + n - 1) % n] + P[(i + 1) % n]) * 0.5 - P[i]) * f;
                if (tryMove(std::move(Q))) {
                    moved = true;
                    break;
                }
            }
            for (int k = 0; k < 6; ++k)
                moved |= tryMove(axisMoved(P, i, k, step));
        }
        for (int r = 0; r < 100; ++r) {
            std::vector<Vec3> Q = P;
            const std::size_t i0 = rng() % n, len = 1 + rng() % 6;
            const Vec3 d{normal(rng) * step, normal(rng) * step, normal(rng) * step};
            bump(Q, i0, len, d);
            moved |= tryMove(std::move(Q));
        }
        shrinkWhenIdle(moved, idle, step);
    }
    roundPositions(P);
    return P;
}

} // namespace

std::string authorFigureSkin(const std::string& dataDir)
{
    const Model eyes = buildFigureEyes(dataDir);
    const Targets t = readTargets(dataDir);
    const std::array<std::vector<Vec3>, 2> cuts = figureSkinOpeningCuts(dataDir, eyes);
    std::string text = "# Figure skin: the two eye openings, fitted to the eyes by `modelgen_author figure_skin`\n"
                       "# from the eyes (figure_eyes_shape.txt) and the openings' lines of figure_skin.txt.\n"
                       "#\n";
    text += madeFromLine(dataDir, "figure_eyes_shape.txt");
    text += "#\n# opening <first|second> <x y z>: the outline's 19 positions in order\n";
    char line[120];
    for (int k = 0; k < 2; ++k) {
        const Fit fit(eyes, k, t);
        for (const Vec3& p : evenOpening(fit, fitOpening(fit, cuts[k], 1 + k), 11 + k)) {
            std::snprintf(line, sizeof line, "opening %s %.4f %.4f %.4f\n", k == 0 ? "first" : "second", p.x, p.y, p.z);
            text += line;
        }
    }
    return text;
}

std::array<std::vector<Vec3>, 2> readFigureSkinOpenings(const std::string& dataDir)
{
    const ContentFile f(dataDir + "/" + kOpeningsFile);
    checkMadeFrom(f, dataDir, "figure_skin");
    std::array<std::vector<Vec3>, 2> out;
    for (const ContentLine* l : f.all("opening")) {
        f.need(*l, 4);
        if (l->words[0] != "first" && l->words[0] != "second")
            f.fail(*l, "expected first or second");
        out[l->words[0] == "first" ? 0 : 1].push_back({l->number(1), l->number(2), l->number(3)});
    }
    for (const auto& o : out)
        if (o.size() != kOpening)
            throw std::runtime_error(f.path() + ": expected " + std::to_string(kOpening) + " positions per opening");
    return out;
}

} // namespace mg
