#include "ai/navigation/NavigationQueries.h"
#include "ai/navigation/NavigationSpace.h"
#include "compat/navpower/tests/NavTestGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace np = compat::navpower;
using Navigation::Vec3;

namespace {

const std::vector<uint8_t>& WalledFloorRecord()
{
    static const std::vector<uint8_t> record = [] {
        std::string error;
        return np::BuildNavMeshRecord(NavTest::WalledFloor(), {np::NavMeshLayerSettings{}}, error);
    }();
    return record;
}

// The walled floor of the kit's tests: floor z = 0 over [-10, 10]^2 (walkable to 9.5 after the
// agent radius 0.5), a wall over x in [-0.5, 0.5] up to y = 6, an island platform at z = 5.
class NavigationQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(np::SystemCreate({}, nullptr));
        mSpace = std::make_unique<Navigation::cNavigationSpace>();
        ASSERT_TRUE(mSpace->LoadRecord(WalledFloorRecord().data(), WalledFloorRecord().size()));
    }
    void TearDown() override
    {
        mSpace.reset();
        np::SystemDestroy();
    }
    np::AreaHandle AreaAt(const Vec3& p) const { return Navigation::GetClosestAreaWithin(*mSpace, p, 1.0f, 0); }

    std::unique_ptr<Navigation::cNavigationSpace> mSpace;
};

TEST_F(NavigationQueries, ASpaceWithoutDataFindsNothing)
{
    Navigation::cNavigationSpace empty;
    std::vector<uint8_t> damaged = WalledFloorRecord();
    damaged[16 + 20 + 4] ^= 0xFF; // the tile's magic
    EXPECT_FALSE(empty.LoadRecord(damaged.data(), damaged.size()));
    EXPECT_FALSE(empty.HasData());
    const Vec3 p{-5, 2, 0};
    EXPECT_FALSE(Navigation::GetClosestAreaWithin(empty, p, 5, 0).IsValid());
    const auto closest = Navigation::FindClosestNavPositionOnLayer(empty, p, 0, 0, 0xFFFFFFFFu);
    EXPECT_FALSE(closest.flag);
    EXPECT_EQ(closest.point.x, p.x);
    EXPECT_FALSE(Navigation::IsPointOnNavAndReachable(empty, p, 0, AreaAt(p), -5, 5));
}

TEST_F(NavigationQueries, ReachabilityWindowsAboveAndBelowTheMesh)
{
    const np::AreaHandle from = AreaAt({-5, 0, 0});
    struct Case
    {
        Vec3 point;
        float low, high;
        bool reachable;
    };
    const Case cases[] = {
        {{-5, 2, 0.3f}, -5, 5, true},  {{-5, 2, 6}, -5, 5, false},    // ordinary window
        {{5, 2, 0.5f}, -0.1f, 1, true}, {{5, 2, 1.5f}, -0.1f, 1, false}, // exact window
        {{5, 2, -0.2f}, -0.1f, 1, false},
        {{22, 0, 5}, -5, 5, false}, // on the island: on the mesh but not reachable
        {{0, 0, 0}, -5, 5, false},  // inside the wall: nearest mesh point too far sideways
    };
    for (const Case& c : cases)
        EXPECT_EQ(Navigation::IsPointOnNavAndReachable(*mSpace, c.point, 0, from, c.low, c.high), c.reachable)
            << c.point.x << ", " << c.point.y << ", " << c.point.z;
}

TEST_F(NavigationQueries, SegmentClearance)
{
    const np::AreaHandle west = AreaAt({-3, 8, 0});
    EXPECT_TRUE(Navigation::IsSegmentClear({3, 8, 0}, {-3, 8, 0}, west));   // through the doorway
    EXPECT_FALSE(Navigation::IsSegmentClear({3, 0, 0}, {-3, 0, 0}, AreaAt({-3, 0, 0}))); // the wall
    np::ClearCallLog();
    EXPECT_FALSE(Navigation::IsSegmentClear({-3, 8, 0}, {-3, 8, 0}, west)); // zero length: nothing probed
    EXPECT_TRUE(np::CallLog().empty());
    EXPECT_FALSE(Navigation::IsSegmentClear({-3, 8.2f, 0}, {-3, 8, 0}, west)); // shorter than 0.25
}

TEST_F(NavigationQueries, ClampDistanceCutsOnlyLongerSegments)
{
    const auto cut = Navigation::ClampDistance({40, 0, 0}, {0, 0, 0}, 15);
    EXPECT_TRUE(cut.flag);
    EXPECT_FLOAT_EQ(cut.point.x, 15.0f * 40.0f / (40.0f + 1.0f / 65536.0f));
    const auto kept = Navigation::ClampDistance({10, 0, 0}, {0, 0, 0}, 15);
    EXPECT_FALSE(kept.flag);
    EXPECT_EQ(kept.point.x, 10.0f);
}

TEST_F(NavigationQueries, ReachablePointTowardsAGoalOffTheMesh)
{
    int attempts = 0;
    // From (-5, 0) towards (-5, 30): the first point within 1 of the mesh is at 10 units
    // (its edge is y = 9.5); the probe from there towards the goal stays at the edge.
    const auto towards = Navigation::FindReachablePointTowards(*mSpace, {-5, 30, 0}, AreaAt({-5, 0, 0}), 0,
                                                               {-5, 0, 0}, &attempts);
    EXPECT_TRUE(towards.flag);
    EXPECT_EQ(attempts, 21); // 30, 29, ..., 10
    EXPECT_NEAR(towards.point.x, -5, 1e-3);
    EXPECT_NEAR(towards.point.y, 9.5f, 0.26f);

    // Nothing on the way is reachable from the island: 49 points, 50 down to 2, then the origin.
    const auto none = Navigation::FindReachablePointTowards(*mSpace, {-5, 100, 0}, AreaAt({22, 0, 5}), 0,
                                                            {-5, 0, 0}, &attempts);
    EXPECT_EQ(attempts, 49);
    EXPECT_FALSE(none.flag);
    EXPECT_EQ(none.point.y, 0.0f);
}

TEST_F(NavigationQueries, PlayerGoalOnAClearLineIsCutToFifteen)
{
    const Vec3 from{-5, -9, 0};
    const auto goal = Navigation::ResolvePlayerGoal(*mSpace, from, AreaAt(from), 0, {-5, 31, 0});
    EXPECT_TRUE(goal.flag);
    EXPECT_NEAR(goal.point.y, -9 + 15.0f * 40.0f / (40.0f + 1.0f / 65536.0f), 1e-4);
    const auto near = Navigation::ResolvePlayerGoal(*mSpace, from, AreaAt(from), 0, {-5, 1, 0});
    EXPECT_FALSE(near.flag);
    EXPECT_EQ(near.point.y, 1.0f);
}

TEST_F(NavigationQueries, WalkingDistance)
{
    EXPECT_NEAR(Navigation::GetWalkingDistance(*mSpace, {-5, -5, 0}, AreaAt({-5, -5, 0}), 0, {-5, 5, 0}, 0), 10.0f,
                1e-3);
    // Round the wall's end: at least 2 * sqrt(5^2 + 6^2).
    EXPECT_GT(Navigation::GetWalkingDistance(*mSpace, {-5, 0, 0}, AreaAt({-5, 0, 0}), 0, {5, 0, 0}, 0), 15.62f);
    EXPECT_EQ(Navigation::GetWalkingDistance(*mSpace, {-5, 0, 0}, AreaAt({-5, 0, 0}), 0, {22, 0, 5}, 0), -1.0f);
}

TEST_F(NavigationQueries, WalkingPathPointsRunFromThePositionToTheGoalAndMeasureTheWalk)
{
    std::vector<Vec3> points;
    // A clear line: the position and the goal.
    ASSERT_TRUE(Navigation::GetWalkingPath(*mSpace, {-5, -5, 0}, AreaAt({-5, -5, 0}), 0, {-5, 5, 0}, 0, points));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points.front().y, -5.0f, 1e-3);
    EXPECT_NEAR(points.back().y, 5.0f, 1e-3);
    // Round the wall: corners between, and the corners' lengths add up to the walking distance.
    const Vec3 from{-5, 0, 0}, to{5, 0, 0};
    ASSERT_TRUE(Navigation::GetWalkingPath(*mSpace, from, AreaAt(from), 0, to, 0, points));
    ASSERT_GT(points.size(), 2u);
    EXPECT_NEAR(points.front().x, -5.0f, 1e-3);
    EXPECT_NEAR(points.back().x, 5.0f, 1e-3);
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::sqrt((points[i].x - points[i - 1].x) * (points[i].x - points[i - 1].x) +
                            (points[i].y - points[i - 1].y) * (points[i].y - points[i - 1].y) +
                            (points[i].z - points[i - 1].z) * (points[i].z - points[i - 1].z));
    EXPECT_NEAR(length, Navigation::GetWalkingDistance(*mSpace, from, AreaAt(from), 0, to, 0), 1e-2);
    // No walk: the points stay as they were.
    const std::vector<Vec3> before = points;
    EXPECT_FALSE(Navigation::GetWalkingPath(*mSpace, from, AreaAt(from), 0, {22, 0, 5}, 0, points));
    EXPECT_EQ(points.size(), before.size());
}

TEST_F(NavigationQueries, RandomPositionWithAnInvertedRingUsesTheInnerRadius)
{
    float values[] = {0.999f, 0.0f}; // r fraction, then angle 0
    int next = 0;
    const auto at = Navigation::RandomNavPositionAround(*mSpace, {-5, 0, 0}, 3, 1, 0, [&] { return values[next++]; });
    ASSERT_TRUE(at.flag);
    EXPECT_NEAR(at.point.x, -2, 1e-3);
    EXPECT_NEAR(at.point.y, 0, 1e-3);
    EXPECT_NEAR(at.point.z, 0, 0.15f);
}

} // namespace
