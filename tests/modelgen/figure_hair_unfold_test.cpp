// The hair's folds: how many edges join two triangles turned by more than 90 degrees, and the
// stage that eases them across x, keeping what it must keep.
#include "figure_hair_unfold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using mg::Vec3;

// Two triangles on the edge from (0, 0, 0) to (0, 1, 0), the second turned by `deg` about it.
std::vector<Vec3> hinge(double deg)
{
    const double a = deg * M_PI / 180;
    return {{0, 0, 0}, {0, 1, 0}, {1, 0.5, 0}, {-std::cos(a), 0.5, std::sin(a)}};
}
const std::vector<mg::Tri> kHinge = {{0, 1, 2}, {1, 0, 3}};

TEST(FigureHairFolds, CountsEdgesTurnedBeyondARightAngle)
{
    const struct {
        double deg;
        int count;
        double beyond;
    } cases[] = {{0, 0, 0}, {60, 0, 0}, {89.9, 0, 0}, {120, 1, 30}, {170, 1, 80}};
    for (const auto& c : cases) {
        const mg::HairFolds f = mg::hairFolds(hinge(c.deg), kHinge);
        EXPECT_EQ(f.count, c.count) << c.deg;
        EXPECT_NEAR(f.beyond, c.beyond, 1e-6) << c.deg;
    }
    // Fewer folds come first, then gentler ones.
    EXPECT_TRUE((mg::HairFolds{1, 80} < mg::HairFolds{2, 0}));
    EXPECT_TRUE((mg::HairFolds{1, 30} < mg::HairFolds{1, 80}));
    EXPECT_FALSE((mg::HairFolds{1, 30} < mg::HairFolds{1, 30}));
}

// The hinge folded by 135 degrees whose fourth corner's x is the one free value: moving it
// across x unfolds the edge, unless the value is frozen, a fact breaks or a position enters the
// skin.
class FigureHairUnfold : public testing::Test {
protected:
    void SetUp() override
    {
        s_.tris = kHinge;
        s_.partner = {0, 1, 2, 3};
        start_ = {{0, 0, 0}, {0, 1, 0}, {1, 0.5, 0}, {1, 0.5, 1}};
        a_.xVar = {-1, -1, -1, 0};
        a_.positions = [this](const std::vector<double>& v) {
            std::vector<Vec3> p = start_;
            p[3].x = v[0];
            return p;
        };
        a_.exact = [](const std::vector<double>& v, const std::set<int>&) { return v; };
    }
    std::vector<Vec3> unfold(const std::set<int>& frozen, const std::function<int(const std::vector<Vec3>&)>& inside,
                             const mg::HairBroken& broken)
    {
        return mg::unfoldHair(s_, a_, {1.0}, start_, {}, frozen, inside, broken);
    }
    // No fact breaks; no position is inside the skin.
    static std::vector<std::string> none(const std::vector<mg::Vec2>&, const std::vector<Vec3>&) { return {}; }
    static int outside(const std::vector<Vec3>&) { return 0; }
    mg::HairSurface s_;
    mg::HairUnfoldAccess a_;
    std::vector<Vec3> start_;
};

TEST_F(FigureHairUnfold, EasesAFoldAcrossX)
{
    ASSERT_EQ(mg::hairFolds(start_, kHinge).count, 1);
    const std::vector<Vec3> p = unfold({}, outside, none);
    EXPECT_EQ(mg::hairFolds(p, kHinge).count, 0);
    EXPECT_LT(p[3].x, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p[i].x, start_[i].x);
}

TEST_F(FigureHairUnfold, KeepsWhatMustNotMove)
{
    // Any move breaks a fact.
    const auto moved = [this](const std::vector<mg::Vec2>&, const std::vector<Vec3>& p) {
        return p[3].x != start_[3].x ? std::vector<std::string>{"moved"} : std::vector<std::string>{};
    };
    // Any move brings a position into the skin.
    const auto entering = [this](const std::vector<Vec3>& p) { return p[3].x != start_[3].x ? 1 : 0; };
    EXPECT_EQ(unfold({0}, outside, none)[3].x, 1) << "frozen";
    EXPECT_EQ(unfold({}, outside, moved)[3].x, 1) << "a fact breaks";
    EXPECT_EQ(unfold({}, entering, none)[3].x, 1) << "into the skin";
}

} // namespace
