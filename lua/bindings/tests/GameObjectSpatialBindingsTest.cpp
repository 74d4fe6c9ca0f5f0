#include "lua/bindings/GameObjectSpatialBindings.h"
#include "lua/bindings/tests/BindingFixture.h"

#include <cmath>

namespace {

class Spatial : public BindingTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = GameObjectSpatialEntries(&count);
        Enter("nGameObject", entries, count);
    }
};

TEST_F(Spatial, TheGapBetweenFootprintsNeverGoesBelowZero)
{
    Create("a", 0, 0, 0, 1.0f);
    struct Case
    {
        float x;
        const char* gap;
    };
    // Radii 1 and 2: touching at 3, overlapping at 1, apart by 2 at 5.
    for (const Case& c : {Case{3.0f, "0"}, Case{1.0f, "0"}, Case{5.0f, "2"}})
    {
        cGameObject* b = Create("b", c.x, 0, 0, 2.0f);
        EXPECT_EQ(Eval("nGameObject.GetObjectDistance(a, b)"), c.gap) << c.x;
        mOwner->DestroyObject(b->mHandle);
    }
}

TEST_F(Spatial, PairFunctionsAnswerNothingForAThirdArgumentOrAMissingObject)
{
    Create("a", 0, 0, 0);
    Create("b", 5, 0, 0);
    for (const char* name : {"GetObjectDistance", "GetObjectDirection", "GetObjectAngleRad", "GetObjectAngleDeg"})
    {
        EXPECT_EQ(Eval(std::string("select('#', nGameObject.") + name + "(a, b, 1))"), "0") << name;
        EXPECT_EQ(Eval(std::string("select('#', nGameObject.") + name + "(a, 0))"), "0") << name;
    }
    const std::vector<double> direction = Numbers("nGameObject.GetObjectDirection(a, b)");
    ASSERT_EQ(direction.size(), 3u);
    EXPECT_NEAR(direction[0], 1.0, 1e-6);
    EXPECT_EQ(direction[1], 0.0);
}

TEST_F(Spatial, TheTurningAngleRunsCounterClockwiseFromTheFacing)
{
    // The object faces +y; each target lies 5 away.
    Create("a", 0, 0, 0);
    struct Case
    {
        float x, y, z;
        double radians;
    };
    const double pi = 3.14159265358979;
    const Case cases[] = {
        {0, 5, 0, 0.0},                        // ahead
        {-5, 0, 0, pi / 2},                    // left
        {0, -5, 0, pi},                        // behind
        {5, 0, 0, 3 * pi / 2},                 // right
        {0, 5, 5, 2 * pi - pi / 4},            // ahead and higher: no positive turn
    };
    for (const Case& c : cases)
    {
        cGameObject* b = Create("b", c.x, c.y, c.z);
        const std::vector<double> radians = Numbers("nGameObject.GetObjectAngleRad(a, b)");
        const std::vector<double> degrees = Numbers("nGameObject.GetObjectAngleDeg(a, b)");
        ASSERT_EQ(radians.size(), 1u);
        EXPECT_NEAR(radians[0], c.radians, 1e-5) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(degrees[0], c.radians * 180.0 / pi, 1e-3);
        mOwner->DestroyObject(b->mHandle);
    }
}

TEST_F(Spatial, AStandingSpotIsTheFirstCandidateThatIsFreeAndOverGround)
{
    OV::cAsset* noun = nullptr;
    NewNoun("Walker.Noun", &noun);
    ASSERT_NE(CreateWithNoun("a", noun, 10, 0, 0), nullptr);
    Create("t", 3, 4, 0);
    // Range 0 without a random distance: the target's own position raised by half the height
    // (2), 1 above the ground.
    mPhysics.mBlockedBoxes = 19;
    EXPECT_EQ(Eval("nGameObject.GetPositionWithinRangeOfObject(a, t, 0, false)"), "3,4,1");
    ASSERT_EQ(mPhysics.mBoxes.size(), 20u);
    EXPECT_FLOAT_EQ(mPhysics.mBoxes[0][3], 0.4f); // half extents 0.4 x (1, 1, 2)
    EXPECT_FLOAT_EQ(mPhysics.mBoxes[0][5], 0.8f);

    // Every one of the 20 candidates blocked: no result; a negative range is range 0.
    mPhysics.mBoxes.clear();
    mPhysics.mBlockedBoxes = 20;
    EXPECT_EQ(Eval("select('#', nGameObject.GetPositionWithinRangeOfObject(a, t, -4, false))"), "0");
    EXPECT_EQ(mPhysics.mBoxes.size(), 20u);
    mPhysics.mBlockedBoxes = 0;
    EXPECT_EQ(Eval("nGameObject.GetPositionWithinRangeOfObject(a, t, -4, true)"), "3,4,1");
    EXPECT_EQ(Eval("select('#', nGameObject.GetPositionWithinRangeOfObject(a, t, 1))"), "0");

    // Raised 2 over ground that lies 2 below: the ground is not closer than the height.
    Create("high", 3, 4, 1);
    EXPECT_EQ(Eval("select('#', nGameObject.GetPositionWithinRangeOfObject(a, high, 0, false))"), "0");
}

TEST_F(Spatial, ARandomSpotLiesWithinRangeOfTheTarget)
{
    OV::cAsset* noun = nullptr;
    NewNoun("Walker.Noun", &noun);
    ASSERT_NE(CreateWithNoun("a", noun, 10, 0, 0), nullptr);
    Create("t", 0, 0, 0);
    for (const char* random : {"true", "false"})
        for (int i = 0; i < 20; ++i)
        {
            const std::vector<double> p =
                Numbers(std::string("nGameObject.GetPositionWithinRangeOfObject(a, t, 2, ") + random + ")");
            ASSERT_EQ(p.size(), 3u);
            // A square of side 4 without the random distance, a disc of radius 2 with it.
            EXPECT_LE(std::fabs(p[0]), 2.0 + 1e-6);
            EXPECT_LE(std::fabs(p[1]), 2.0 + 1e-6);
            if (std::string(random) == "true")
            {
                EXPECT_LE(std::hypot(p[0], p[1]), 2.0 + 1e-5);
            }
            EXPECT_DOUBLE_EQ(p[2], 1.0);
        }
}

} // namespace
