// The order of feet within leg groups, their sub-groups, rest angles and the leg pairs.
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace LocomotionTest;

using Point = std::pair<float, float>;

// Legs hanging from body joints (index into bodies, each a body joint at (0, y, 1)), placed at
// the given (x, y); the groups list which legs step together (all in one by default).
class Ordering
{
public:
    Ordering(const std::vector<float>& bodyYs, const std::vector<std::pair<int, Point>>& legs,
             std::vector<std::vector<int32_t>> groups = {})
    {
        std::vector<int32_t> bodies;
        for (const float y : bodyYs)
            bodies.push_back(mBuilder.Body(bodies.empty() ? -1 : 0, 0, y, 1));
        std::vector<int32_t> feet;
        for (const auto& leg : legs)
            feet.push_back(mBuilder.Leg(bodies[size_t(leg.first)], leg.second.first, leg.second.second));
        mBody = mBuilder.Finish();
        mController.body = mBody.get();
        for (const int32_t joint : feet)
        {
            const LocomotionJoint& j = mBuilder.skeleton.joints[size_t(joint)];
            mController.feet[size_t(mController.AddFoot(*mBody, j.restPosition, j.restOrientation))].jointIndex = joint;
        }
        if (groups.empty())
        {
            groups.emplace_back();
            for (size_t i = 0; i < feet.size(); ++i)
                groups.back().push_back(int32_t(i));
        }
        for (const auto& list : groups)
            mController.AddLegGroup()->footIndices = list;
        mController.FinishLegGroups(*mBody);
    }

    std::vector<Point> Order(size_t group = 0, size_t sub = 0) const
    {
        std::vector<Point> out;
        for (const FootState* foot : mController.legGroups[group].subGroups[sub].feet)
            out.emplace_back(foot->restPosition[0], foot->restPosition[1]);
        return out;
    }

    SkeletonBuilder mBuilder;
    std::unique_ptr<LocomotionBody> mBody;
    cLocomotionController mController;
};

TEST(FootOrdering, OneSubGroupOrders)
{
    struct Case
    {
        const char* name;
        std::vector<Point> legs;
        std::vector<Point> order;
    };
    const Case cases[] = {
        {"side by side", {{-0.3f, 0}, {0.3f, 0}}, {{0.3f, 0}, {-0.3f, 0}}},
        {"one behind the other", {{0, -0.5f}, {0, 0.5f}}, {{0, 0.5f}, {0, -0.5f}}},
        {"lateral line", {{0, 0}, {1, 0}, {-1, 0}}, {{1, 0}, {-1, 0}, {0, 0}}},
        {"front pair", {{0, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0, -0.5f}}},
        {"rear pair", {{0.5f, -0.5f}, {0, 0.5f}, {-0.5f, -0.5f}}, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}},
        {"rectangle",
         {{-0.4f, -0.6f}, {0.4f, -0.6f}, {-0.4f, 0.6f}, {0.4f, 0.6f}},
         {{0.4f, 0.6f}, {-0.4f, 0.6f}, {0.4f, -0.6f}, {-0.4f, -0.6f}}},
        {"two rows of three",
         {{-0.4f, -0.5f}, {0, 0.5f}, {0.4f, -0.5f}, {-0.4f, 0.5f}, {0, -0.5f}, {0.4f, 0.5f}},
         {{0.4f, 0.5f}, {0, 0.5f}, {-0.4f, 0.5f}, {0.4f, -0.5f}, {0, -0.5f}, {-0.4f, -0.5f}}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::pair<int, Point>> legs;
        for (const Point& p : c.legs)
            legs.push_back({0, p});
        const Ordering o({0}, legs);
        ASSERT_EQ(o.mController.legGroups[0].subGroups.size(), 1u) << c.name;
        EXPECT_EQ(o.Order(), c.order) << c.name;
    }
}

TEST(FootOrdering, RestAnglesAndBounds)
{
    const Ordering o({0}, {{0, {0.4f, 0.6f}}, {0, {-0.4f, -0.2f}}});
    const FootState& front = *o.mController.legGroups[0].subGroups[0].feet[0];
    EXPECT_FLOAT_EQ(front.restYaw, std::atan2(0.6f, 0.4f));
    EXPECT_FLOAT_EQ(front.restPitch, std::atan2(1.0f, 0.6f));
    EXPECT_FLOAT_EQ(front.restRoll, 0.0f);
    const LegGroup& g = o.mController.legGroups[0];
    EXPECT_FLOAT_EQ(g.restBoxMin[0], -0.4f);
    EXPECT_FLOAT_EQ(g.restBoxMax[1], 0.6f);
    EXPECT_FLOAT_EQ(g.lateralCentre[0], 0.0f);
    EXPECT_FLOAT_EQ(g.lateralCentre[1], 0.2f);
}

TEST(FootOrdering, SubGroupsFrontToBackAndThePairBeforeALoneLeg)
{
    // Two sub-groups of two: the front one (attach y 0.5) first.
    const Ordering four({-0.5f, 0.5f}, {{0, {0.3f, -0.5f}}, {0, {-0.3f, -0.5f}}, {1, {0.3f, 0.5f}}, {1, {-0.3f, 0.5f}}});
    const LegGroup& g = four.mController.legGroups[0];
    ASSERT_EQ(g.subGroups.size(), 2u);
    EXPECT_EQ(g.subGroups[0].attachJoint, 1);
    EXPECT_EQ(g.subGroups[1].attachJoint, 0);
    // Three feet in two sub-groups: the pair at the back comes first all the same.
    const Ordering three({-0.5f, 0.5f}, {{1, {0, 0.5f}}, {0, {0.3f, -0.5f}}, {0, {-0.3f, -0.5f}}});
    const LegGroup& t = three.mController.legGroups[0];
    ASSERT_EQ(t.subGroups.size(), 2u);
    EXPECT_EQ(t.subGroups[0].feet.size(), 2u);
    EXPECT_EQ(t.subGroups[0].attachJoint, 0);
    EXPECT_EQ(t.subGroups[1].attachJoint, 1);
}

TEST(FootOrdering, PairsAreTwoLegsOfTwoJointsWithAnAttachJointOfTheirOwn)
{
    // Legs 0 and 1 under the root, legs 2 and 3 under the second body joint.
    const std::vector<std::pair<int, Point>> legs = {
        {0, {0.3f, 0}}, {0, {-0.3f, 0}}, {1, {0.3f, 0.6f}}, {1, {-0.3f, 0.6f}}};
    const Ordering apart({0, 0.6f}, legs, {{0, 1}, {2, 3}});
    EXPECT_EQ(apart.mController.legGroups[0].subGroups[0].isPair, 1);
    EXPECT_EQ(apart.mController.legGroups[1].subGroups[0].isPair, 1);
    // Every leg under the root but split over two groups: the attach joint is shared.
    const std::vector<std::pair<int, Point>> shared = {
        {0, {0.3f, 0}}, {0, {-0.3f, 0}}, {0, {0.3f, 0.6f}}, {0, {-0.3f, 0.6f}}};
    const Ordering together({0}, shared, {{0, 1}, {2, 3}});
    EXPECT_EQ(together.mController.legGroups[0].subGroups[0].isPair, 0);
    EXPECT_EQ(together.mController.legGroups[1].subGroups[0].isPair, 0);
    // Three legs under one joint are no pair either.
    const Ordering tripod({0}, {{0, {0.3f, 0}}, {0, {-0.3f, 0}}, {0, {0, -0.5f}}});
    EXPECT_EQ(tripod.mController.legGroups[0].subGroups[0].isPair, 0);
}

} // namespace
