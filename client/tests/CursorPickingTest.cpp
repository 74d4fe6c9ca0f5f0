// Cursor picking (script priorities, model and bounds hits, the ground fallback) and the surface
// kind under a point.
#include "client/game/ClientNeighbours.h"
#include "client/picking/CursorPicking.h"
#include "client/tests/support/InputFixture.h"
#include "client/tests/support/PickingDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Points the global gClientNeighbours at scripted doubles, through which the picking functions
// find their windows, viewer, world and Lua system. The expected hits in these tests follow from a
// segment running along x from 0 to 100, so a model hit at t gives x = 100 * t. The ground ray
// answers (7, 8, 9), values no model hit here yields, which tells a ground point from an object
// point.
class CursorPicking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gClientNeighbours.mUIWindows = &mWindows;
        gClientNeighbours.mViewer = &mViewer;
        gClientNeighbours.mPickWorld = &mWorld;
        gClientNeighbours.mLuaSystem = &mLua;
        mWindows.mCursor[0] = 400.0f;
        mWindows.mCursor[1] = 300.0f;
        mWorld.mRayHit = std::vector<float>{7.0f, 8.0f, 9.0f};
    }
    // The global outlives the fixture, so the pointers to its members are dropped before those
    // members are destroyed.
    void TearDown() override { gClientNeighbours = cClientNeighbours{}; }

    // An object listed along the segment, with a model hit at t (none without t) and a priority
    // (the pick function fails for it without one).
    cScriptedObject& AddObject(uint32_t handle, std::optional<float> t, std::optional<double> priority)
    {
        // Each model sits behind its own unique_ptr, so pointers and references to it stay valid
        // when the vector grows.
        mModels.emplace_back(std::make_unique<cScriptedModel>());
        mModels.back()->mHitT = t;
        // A handle added again reuses its entry and gets the new model, but is listed once more in
        // mOrder.
        cScriptedObject& object = mWorld.mObjects[handle];
        object.mModel = mModels.back().get();
        mWorld.mOrder.push_back(handle);
        if (priority)
            mLua.mPriorities[handle] = *priority;
        return object;
    }

    cTestWindowManager mWindows;
    cScriptedViewer mViewer;
    cScriptedPickWorld mWorld;
    cScriptedLua mLua;
    std::vector<std::unique_ptr<cScriptedModel>> mModels;
};

TEST_F(CursorPicking, CursorOutsideTheMainWindowPicksNothingAndCastsNoRay)
{
    AddObject(1, 0.5f, 1.0);
    // Each pair is out on at least one side. 800 and 600 themselves are already outside, so the
    // right and bottom edges are exclusive.
    const float outside[][2] = {{800.0f, 10.0f}, {10.0f, 600.0f}, {-0.5f, 10.0f}, {10.0f, -1.0f}, {900.0f, 900.0f}};
    for (const auto& cursor : outside)
    {
        mWindows.mCursor[0] = cursor[0];
        mWindows.mCursor[1] = cursor[1];
        // 42 is a marker: it must survive the call, which shows that not even the ground fallback
        // writes the point.
        float point[3] = {42.0f, 42.0f, 42.0f};
        EXPECT_EQ(PickObjectUnderCursor(point, true), 0u) << cursor[0] << "," << cursor[1];
        EXPECT_EQ(point[0], 42.0f);
    }
    // The cursor is rejected before the viewer is asked for a segment.
    EXPECT_EQ(mViewer.mSegmentRequests, 0);
    EXPECT_TRUE(mWorld.mRays.empty());
    // The left and top edges belong to the window.
    mWindows.mCursor[0] = 0.0f;
    mWindows.mCursor[1] = 0.0f;
    EXPECT_EQ(PickObjectUnderCursor(nullptr, false), 1u);
}

// Priority is compared first and the smaller number wins; the distance t decides between equal
// priorities.
TEST_F(CursorPicking, NearerModelWinsAtEqualPriorityAndLowerPriorityWinsAtAnyDistance)
{
    struct Case
    {
        const char* mName;
        float mT1, mT2;
        double mPriority1, mPriority2;
        uint32_t mExpected;
        float mHitX;
    };
    // In the third case object 1 at t = 0.9 with priority 4 beats object 2 at t = 0.1 with
    // priority 5, so the point is x = 100 * 0.9 = 90. The fourth swaps the priorities, so that the
    // winner is not merely the first one listed.
    const Case cases[] = {
        {"equal priority, second nearer", 0.6f, 0.3f, 5.0, 5.0, 2, 30.0f},
        {"equal priority, first nearer", 0.2f, 0.3f, 5.0, 5.0, 1, 20.0f},
        {"lower priority far away", 0.9f, 0.1f, 4.0, 5.0, 1, 90.0f},
        {"lower priority listed second", 0.1f, 0.9f, 5.0, 4.0, 2, 90.0f},
    };
    for (const Case& c : cases)
    {
        // AddObject appends to the order, so without this the handles of earlier cases would be
        // listed again.
        mWorld.mOrder.clear();
        mLua.mPriorities.clear();
        AddObject(1, c.mT1, c.mPriority1);
        AddObject(2, c.mT2, c.mPriority2);
        float point[3] = {};
        EXPECT_EQ(PickObjectUnderCursor(point, false), c.mExpected) << c.mName;
        EXPECT_FLOAT_EQ(point[0], c.mHitX) << c.mName;
    }
    // A picked object supplies the point itself, so no ground ray is needed.
    EXPECT_TRUE(mWorld.mRays.empty());
    EXPECT_EQ(mLua.mCalls.front(), "nInputManagerUtil.PickFunction 1");
}

TEST_F(CursorPicking, BoundsHitsSkipObjectsWhoseBoxTheSegmentMisses)
{
    // Object 1: its model would be hit, but its box lies off the segment.
    cScriptedObject& missed = AddObject(1, 0.5f, 1.0);
    missed.mHasBounds = true;
    // The x range 40 to 60 takes in the model hit at x = 50; it is the y range 10 to 12 that puts
    // the box off the segment.
    const float offBox[6] = {40.0f, 10.0f, -1.0f, 60.0f, 12.0f, 1.0f};
    std::copy(offBox, offBox + 6, missed.mBox);
    float point[3] = {};
    // With bounds asked for, a missed box rules the object out although its model would be hit at
    // t = 0.5.
    EXPECT_EQ(PickObjectUnderCursor(point, true), 0u);
    EXPECT_EQ(point[0], 7.0f) << "the ground point";
    EXPECT_EQ(PickObjectUnderCursor(point, false), 1u) << "without bounds the model hit counts";

    // Object 2: no model; a box placed, turned and scaled in the world.
    mViewer.mNear[1] = mViewer.mFar[1] = 1.0f;
    cScriptedObject& boxed = AddObject(2, std::nullopt, 1.0);
    // AddObject gives every object a model; clearing the pointer leaves the box as the one thing
    // to hit.
    boxed.mModel = nullptr;
    boxed.mHasBounds = true;
    const float box[6] = {0.0f, -0.5f, -1.0f, 4.0f, 0.5f, 1.0f};
    std::copy(box, box + 6, boxed.mBox);
    boxed.mPlacement.mPosition[0] = 60.0f;
    boxed.mPlacement.mScale = 2.0f;
    // The object's x axis along world y, its y axis along world -x.
    const float turn[9] = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // Along world y the box covers 2 * [0, 4] = [0, 8], so the segment, now at y = 1, passes
    // through it. Object 1's box starts at y = 10 and is still missed.
    std::copy(turn, turn + 9, boxed.mPlacement.mRotation);
    EXPECT_EQ(PickObjectUnderCursor(point, true), 2u);
    // World x of the box: 60 - 2 * [-0.5, 0.5] = [59, 61]; the segment enters at 59.
    EXPECT_NEAR(point[0], 59.0f, 1e-4f);
    EXPECT_FLOAT_EQ(point[1], 1.0f);
    // The model of object 1 is the remaining candidate, as its box no longer matters.
    EXPECT_EQ(PickObjectUnderCursor(point, false), 1u) << "without bounds hits a box alone picks nothing";
}

TEST_F(CursorPicking, PickFunctionAboveTheLimitFallsBackToTheGround)
{
    AddObject(1, 0.2f, std::nullopt);
    AddObject(2, 0.4f, std::nullopt);
    // Answers 2000 for both handles, which is above the limit of 1000, so neither model hit
    // counts.
    mLua.mEveryone = 2000.0;
    float point[3] = {};
    EXPECT_EQ(PickObjectUnderCursor(point, true), 0u);
    EXPECT_EQ(point[0], 7.0f);
    EXPECT_EQ(point[1], 8.0f);
    EXPECT_EQ(point[2], 9.0f);
    ASSERT_EQ(mWorld.mRays.size(), 1u);
    // A recorded ray holds the origin at 0 to 2, the direction at 3 to 5 and the length at 6. The
    // direction is normalized: a span of 100 along x becomes direction 1 and length 100.
    const std::vector<float>& ray = mWorld.mRays[0];
    EXPECT_EQ(ray[0], 0.0f);
    EXPECT_NEAR(ray[3], 1.0f, 1e-6f);
    EXPECT_EQ(ray[4], 0.0f);
    EXPECT_NEAR(ray[6], 100.0f, 1e-3f);
    EXPECT_EQ(PickObjectUnderCursor(nullptr, true), 0u);
    EXPECT_EQ(mWorld.mRays.size(), 1u) << "no point wanted, no ray";
}

// A priority of exactly 1000 can still be picked, as values are refused above the limit and not at
// it. A failing script therefore leaves its object pickable, but behind any hit with a lower
// number.
TEST_F(CursorPicking, FailedPickFunctionCountsAsTheLimit)
{
    AddObject(1, 0.1f, std::nullopt); // the call fails: 1000
    EXPECT_EQ(PickObjectUnderCursor(nullptr, false), 1u);
    // 999 is below the 1000 of the failed call, so this object wins although it is much farther
    // away.
    AddObject(2, 0.9f, 999.0);
    EXPECT_EQ(PickObjectUnderCursor(nullptr, false), 2u);
    // Priority 1 at t = 0 would beat both others if the object still existed.
    AddObject(3, 0.0f, 1.0).mExists = false;
    EXPECT_EQ(PickObjectUnderCursor(nullptr, false), 2u) << "a vanished object is passed over";
}

TEST_F(CursorPicking, GroundUnderTheCursor)
{
    float point[3] = {};
    EXPECT_TRUE(GetGroundUnderCursor(point));
    EXPECT_EQ(point[2], 9.0f);
    // Without a ray hit the call fails and leaves the caller's point as it was.
    mWorld.mRayHit.reset();
    point[2] = 1.0f;
    EXPECT_FALSE(GetGroundUnderCursor(point));
    EXPECT_EQ(point[2], 1.0f);
    gClientNeighbours.mViewer = nullptr;
    EXPECT_FALSE(GetGroundUnderCursor(point));
}

// Packs a face id: the index in bits 0 to 17, the corner in 18 and 19, the material in 20 to 25
// and the sub-mesh from 26 up. Nothing is masked, so an argument too large for its field would
// spill into the next one. Face(12, 1, 1, 100) gives 0x04C40064.
uint32_t Face(uint32_t material, uint32_t corner, uint32_t subMesh, uint32_t index)
{
    return index | corner << 18 | material << 20 | subMesh << 26;
}

TEST_F(CursorPicking, SurfaceCodeOfTheNearestModelFace)
{
    cScriptedModel& model = *AddObject(1, 0.5f, std::nullopt).mModel;
    cScriptedModel& farther = *AddObject(2, 0.8f, std::nullopt).mModel;
    // One material of kind 2. Were the farther model read, the cases of other kinds would not get
    // their own codes.
    farther.SetCollision({0x00020000}, {});
    std::vector<uint32_t> materials;
    // The kind sits in bits 16 to 19, so material number and kind are equal for the first twelve.
    for (uint32_t kind = 0; kind < 12; ++kind)
        materials.push_back(kind << 16);
    // Material 12: a kind per corner (1, 7, 9, 3).
    materials.push_back(1u << 16 | 7u << 20 | 9u << 24 | 3u << 28);
    // The index counts of the two sub-meshes. A face needs three indices from its own: 27 + 3 = 30
    // still fits the first and 297 + 3 = 300 the second, while 28 + 3 = 31 does not.
    model.SetCollision(materials, {30, 300});

    struct Case
    {
        const char* mName;
        uint32_t mFace;
        int32_t mCode;
    };
    // A face or sub-mesh out of range falls back to the material's corner 0: corner 2 would give 4
    // (kind 9), but index 28 gives 3 (kind 1). Material 13 is past the thirteen present, numbered
    // 0 to 12, and gives -1.
    const Case cases[] = {
        {"kind 0", Face(0, 0, 0, 0), -1},
        {"kind 1", Face(1, 0, 0, 0), 3},
        {"kind 2", Face(2, 0, 0, 0), 0x7FD0653A},
        {"kind 3", Face(3, 0, 0, 0), 0x2FE99727},
        {"kind 4", Face(4, 0, 0, 0), 0},
        {"kind 5", Face(5, 0, 0, 0), int32_t(0x9375C65Eu)},
        {"kind 6", Face(6, 0, 0, 0), 0x7AAB588A},
        {"kind 7", Face(7, 0, 0, 0), 2},
        {"kind 8", Face(8, 0, 0, 0), int32_t(0x920790DFu)},
        {"kind 9", Face(9, 0, 0, 0), 4},
        {"kind 10", Face(10, 0, 0, 0), 0x2EF661D4},
        {"kind 11", Face(11, 0, 0, 0), -1},
        {"corner 0", Face(12, 0, 0, 0), 3},
        {"corner 1", Face(12, 1, 1, 100), 2},
        {"corner 2", Face(12, 2, 0, 27), 4},
        {"corner 3", Face(12, 3, 1, 297), 0x2FE99727},
        {"face past its sub-mesh", Face(12, 2, 0, 28), 3},
        {"sub-mesh past the model's", Face(12, 2, 5, 0), 3},
        {"material past the model's", Face(13, 0, 0, 0), -1},
    };
    const float point[3] = {1.0f, 2.0f, 3.0f};
    for (const Case& c : cases)
    {
        model.mFaceId = c.mFace;
        float hit[3] = {};
        // Matches no expected code, so a code left unwritten would show.
        int32_t code = 12345;
        // True also when the code is -1: the result tells that a surface was found, not that its
        // kind has a code.
        EXPECT_TRUE(GetSurfaceUnderPoint(point, hit, code)) << c.mName;
        EXPECT_EQ(code, c.mCode) << c.mName;
        // From half a unit above to five below along the probe axis (+z): 3.5 - 0.5 * 5.5.
        EXPECT_FLOAT_EQ(hit[2], 0.75f) << c.mName;
        EXPECT_FLOAT_EQ(hit[0], 1.0f) << c.mName;
    }
    ASSERT_FALSE(mWorld.mLines.empty());
    // The line's start, then its end: z runs from 3 + 0.5 to 3 - 5.
    EXPECT_EQ(mWorld.mLines.back(), (std::vector<float>{1.0f, 2.0f, 3.5f, 1.0f, 2.0f, -2.0f}));
}

TEST_F(CursorPicking, SurfaceNeedsAModelHitWithCollisionData)
{
    cScriptedModel& model = *AddObject(1, std::nullopt, std::nullopt).mModel;
    model.SetCollision({2u << 16}, {});
    const float point[3] = {0.0f, 0.0f, 0.0f};
    float hit[3] = {};
    int32_t code = 0;
    EXPECT_FALSE(GetSurfaceUnderPoint(point, hit, code)) << "nothing hit";
    // The same model now takes a hit, and its single material of kind 2 gives the code.
    model.mHitT = 0.25f;
    EXPECT_TRUE(GetSurfaceUnderPoint(point, hit, code));
    EXPECT_EQ(code, 0x7FD0653A);
    // The hit remains; the missing collision data alone makes the call fail.
    model.mHasCollision = false;
    EXPECT_FALSE(GetSurfaceUnderPoint(point, hit, code)) << "no collision data";
}

} // namespace
