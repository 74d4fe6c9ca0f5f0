// The hub's per-frame feeds of the renderers: the grass controls' patches, the shadow focus,
// the animated objects' channels and the shadow settings and focus reaching the real
// renderers. Expected values are worked by hand.

#include "graphics/objects/hub/tests/ObjectGraphicsTestSupport.h"

#include "graphics/objects/hub/GameRendererAdapters.h"

#include "ai/physics/IGroundQuery.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "simulator/components/Animators.h"
#include "simulator/components/GraphicsControl.h"
#include "simulator/core/ComponentPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace HubTest;
using namespace ObjectGraphics;

namespace {

// A ground that answers every ray with one point, or misses.
class cRayGround final : public IGroundQuery
{
public:
    float GetGroundHeight(const float[3]) override { return 0.0f; }
    void GetGroundPoint(float out[3], const float point[3]) override { std::copy(point, point + 3, out); }
    void GetGroundNormal(float out[3], const float[3]) override { out[0] = out[1] = 0, out[2] = 1; }
    void GetUpVector(float out[3], const float[3]) override { out[0] = out[1] = 0, out[2] = 1; }
    bool RaycastGround(const float origin[3], const float direction[3], float point[3], float*, bool) override
    {
        // The ray is kept so that a test can check which origin and direction the hub asked with.
        std::copy(origin, origin + 3, mOrigin);
        std::copy(direction, direction + 3, mDirection);
        // On a miss the caller's point stays unwritten, so a caller that ignored the result would
        // read its own old values.
        if (mHits)
            std::copy(mHit, mHit + 3, point);
        return mHits;
    }
    bool mHits = true;
    float mHit[3] = {4, 5, 0};
    float mOrigin[3] = {};
    float mDirection[3] = {};
};

class FrameFeedsTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        MakeHub();
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mObjects);
        // The game client is a process-wide slot: the one found here is put back in TearDown, so
        // later tests do not see a pointer into this fixture.
        mPrevious = gNeighbourServices.mGameClient;
        gNeighbourServices.mGameClient = &mClient;
    }
    void TearDown() override
    {
        gNeighbourServices.mGameClient = mPrevious;
        // The hub goes before the base fixture is torn down and before the texts are freed, since
        // the animators made from those texts are named by arena offsets.
        DestroyHub();
        HubFixture::TearDown();
        for (uint32_t offset : mTexts)
            OV::cRecordArena::Global().Free(offset);
    }
    std::vector<std::string> GrassLog() const
    {
        std::vector<std::string> lines;
        // Finding the prefix at position 0 keeps just the lines that start with it; the shared log
        // also takes other calls, which would upset the exact comparisons.
        for (const std::string& line : mLog)
            if (line.rfind("grass ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    OV::cGrassControl& AddControl(cComponentPool& pool, cGameObject& owner)
    {
        auto* control = static_cast<OV::cGrassControl*>(pool.Alloc());
        // The control keeps a pointer to its owner, not a copy of its place. Moving the owner is
        // therefore enough for the next update to see a new position, and the owner has to outlive
        // the control.
        control->mOwner = &owner;
        return *control;
    }
    uint32_t Animator(const char* name, const char* track)
    {
        OV::cAnimatorData data{};
        // The animator data refers to its texts by arena offset. Each offset is also remembered in
        // mTexts, because the fixture has to free them itself.
        mTexts.push_back(OV::cRecordArena::Global().NewText(name));
        data.mAnimator_name.SetOffset(mTexts.back());
        mTexts.push_back(OV::cRecordArena::Global().NewText(track));
        data.mTrack.SetOffset(mTexts.back());
        data.mRate = 1.0f;
        return OV::AnimatorSystem::CreateAnimator(&data);
    }
    // An attachment of a new object's record, of that kind and payload.
    cGraphicsAttachments& Attachment(int32_t kind, void* payload)
    {
        cGameObject& object = mScene.Add(0, 0, 0);
        cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
        // The attachment is made through the record's handle, so the object needs its graphics
        // record first.
        cGraphicsAttachments* a = mHub->NewAttachment(record->mHandle);
        a->mKind = kind;
        a->mObject = payload;
        return *a;
    }

    cTestScene mScene;
    cRecordingObjects mObjects;
    cCallLog mCalls;
    cFakeGameClient mClient{mCalls};
    IGameClient* mPrevious = nullptr;
    std::vector<uint32_t> mTexts;
};

TEST_F(FrameFeedsTest, GrassControlsMakeMoveAndReleaseTheirPatches)
{
    cComponentPool pool(OV::cGrassControl::kTypeId, sizeof(OV::cGrassControl), 4, "test grass");
    cGameObject first, second;
    first.mPosition = {1, 2, 3};
    first.mOrientation = {0, 0, 0, 1};
    second.mPosition = {-4, 0, 0};
    const float h = std::sqrt(0.5f); // a quarter turn about +Z: +X turns to +Y
    // The quaternion is written x, y, z, w. A quarter turn has half angle 45 degrees, so z = w =
    // sqrt(0.5) = 0.7071, and the heading read back is 2 * atan2(0.7071, 0.7071) = 1.5708.
    second.mOrientation = {0, 0, h, h};
    AddControl(pool, first);
    OV::cGrassControl& gone = AddControl(pool, second);
    mHub->UpdateGrassControlsOf(&pool);
    // Patches are numbered in the order they are made, and each line gives the number, the owner's
    // position and the heading in radians.
    EXPECT_EQ(GrassLog(), (std::vector<std::string>{"grass make 1 1 2 3 0.0000", "grass make 2 -4 0 0 1.5708"}));
    EXPECT_EQ(mHub->GetGrassPatchCount(), 2u);
    // The owners move; the second control goes and gives its patch back.
    mLog.clear();
    first.mPosition = {7, 2, 3};
    // The control is freed without telling the hub, which has to notice by itself that patch 2 no
    // longer has one.
    pool.Free(&gone);
    mHub->UpdateGrassControlsOf(&pool);
    // The release is logged ahead of the move, and patch 1 keeps its number: a control that stays
    // has its patch moved, not made anew.
    EXPECT_EQ(GrassLog(), (std::vector<std::string>{"grass release 2", "grass move 1 7 2 3 0.0000"}));
    // Without a pool every patch goes.
    mLog.clear();
    mHub->UpdateGrassControlsOf(nullptr);
    EXPECT_EQ(GrassLog(), (std::vector<std::string>{"grass release 1"}));
    EXPECT_EQ(mHub->GetGrassPatchCount(), 0u);
}

TEST_F(FrameFeedsTest, TheShadowFocusIsThePlayerElseWhereTheViewMeetsTheGround)
{
    auto* shadows = static_cast<cRecordingShadows*>(mHub->GetGlobalShadowRenderer());
    ASSERT_NE(shadows, nullptr);
    cRayGround ground;
    mHub->SetGroundQuery(&ground);
    // The view direction has unit length (0.36 + 0.64 = 1). On flat ground at height 0 this ray
    // would land at y = -10 + 0.6 * 12.5 = -2.5, while the fake answers (4, 5, 0), so the focus
    // checked below can only be the query's answer.
    const float eye[3] = {0, -10, 10}, forward[3] = {0, 0.6f, -0.8f};
    // No player: the ray from the eye along the view.
    mHub->UpdateShadowFocusFrom(eye, forward);
    EXPECT_EQ(shadows->mFocusCalls, 1);
    EXPECT_EQ(shadows->mFocus[0], 4.0f);
    EXPECT_EQ(shadows->mFocus[1], 5.0f);
    EXPECT_EQ(ground.mOrigin[2], 10.0f);
    EXPECT_EQ(ground.mDirection[2], -0.8f);
    // A ray that misses, or no viewer, leaves the focus where it was.
    ground.mHits = false;
    mHub->UpdateShadowFocusFrom(eye, forward);
    mHub->UpdateShadowFocusFrom(nullptr, nullptr);
    // Neither call reaches the renderer: the count is still 1, so the focus is kept by not setting
    // it, not by sending the old one again.
    EXPECT_EQ(shadows->mFocusCalls, 1);
    // A player: the player's position, the ground not asked.
    cGameObject player;
    player.mPosition = {8, 9, 1};
    mClient.mpLocalObject = &player;
    // With a local player the eye and direction are not needed, so null for both still moves the
    // focus.
    mHub->UpdateShadowFocusFrom(nullptr, nullptr);
    EXPECT_EQ(shadows->mFocusCalls, 2);
    EXPECT_EQ(shadows->mFocus[0], 8.0f);
    EXPECT_EQ(shadows->mFocus[2], 1.0f);
    // The ground is a local of this test while the hub lives until TearDown, so the hub must drop
    // the pointer here.
    mHub->SetGroundQuery(nullptr);
}

TEST_F(FrameFeedsTest, AnimatedChannelsDriveTransformsAndLights)
{
    ASSERT_TRUE(OV::AnimatorSystem::Exists());
    Animator("slide", "0 (1 2 3)");
    Animator("glow", "0 (0.5 0.25 0.125)");
    Animator("dim", "0 0.75");
    // The tracks have to be advanced before UpdateAnimatedObjects, which hands their current
    // values on to the bound channels.
    mHub->UpdateAnimatedTracks(0.1f); // single keys: their values
    // A point light: its position (channel 0) and its colour and radius (the light setters).
    cTestObject* lamp = static_cast<cTestObject*>(mObjects.CreateLight(1, "lamp", nullptr));
    cGraphicsAttachments& light = Attachment(kKindLight, lamp);
    // The text is a list of pairs, an animator's name and then the channel it drives. Here slide
    // drives the position, glow the colour and dim the radius.
    light.mAnimatedHandle = OV::AnimatorSystem::CreateAnimated("slide position glow pointLight.diffuse_color "
                                                               "dim pointLight.radius",
                                                               nullptr);
    // A parallel light record: its fill power; a point-light channel finds no setter on it.
    cLightRecord* record = mHub->AllocLightRecord();
    ASSERT_NE(record, nullptr);
    record->mData = {};
    cGraphicsAttachments& parallel = Attachment(kKindParallelLight, record);
    // The dim pair stands first, which makes it binding 0, the one the last part of this test
    // breaks and looks up again.
    parallel.mAnimatedHandle =
        OV::AnimatorSystem::CreateAnimated("dim parallelLight.fill_diffuse_power glow pointLight.radius", nullptr);
    // Drops what creating the light logged, so that the comparison below sees the animated values
    // alone.
    mObjects.mLog.clear();
    // A non-zero frame lets the test see the reset to 0 that comes with the new local position;
    // without it a stale world placement would go on being used.
    light.mWorldFrame = 7;
    mHub->UpdateAnimatedObjects();
    EXPECT_EQ(light.mLocal.mPosition[0], 1.0f);
    EXPECT_EQ(light.mLocal.mPosition[2], 3.0f);
    EXPECT_EQ(light.mWorldFrame, 0u);
    // The two setter calls come in the order of the bindings. Colour (0.5, 0.25, 0.125) shows in
    // the log by its first component, 0.5, and the position causes no line because it is written
    // into the attachment's local transform.
    EXPECT_EQ(mObjects.mLog, (std::vector<std::string>{"value light 1 lamp " + std::to_string(0xb7783fedu) + " 0.500000",
                                                        "value light 1 lamp " + std::to_string(0x2e65b70fu) + " 0.750000"}));
    EXPECT_EQ(record->mData.mFill_diffuse_power, 0.75f);
    // A stored track that is gone is found again by its name.
    OV::cAnimated* animated = OV::AnimatorSystem::FindAnimated(parallel.mAnimatedHandle);
    const uint32_t dim = animated->mBindings[0].mAnimatorHandle;
    // Puts a handle that finds no track in place of the good one, so the update has to fall back
    // on the animator's name.
    animated->mBindings[0].mAnimatorHandle = 0x7FFF0001u;
    // The power is zeroed because 0.75 is already there from the first update and would let the
    // check pass without a new write.
    record->mData.mFill_diffuse_power = 0.0f;
    mHub->UpdateAnimatedObjects();
    EXPECT_EQ(animated->mBindings[0].mAnimatorHandle, dim);
    EXPECT_EQ(record->mData.mFill_diffuse_power, 0.75f);
}

TEST(FrameFeedAdapters, TheRealRenderersTakeTheShadowSettingsFocusAndGrass)
{
    cLightRendererAdapter lights;
    lights.SetShadowMode(6);
    EXPECT_EQ(lights.Renderer().GetShadowMode(), 6);
    lights.SetShadowFlags(3);
    EXPECT_EQ(lights.Renderer().GetOptions() & 3u, 3u);
    lights.SetShadowFlags(2);
    // The two low option bits are replaced, not added to: after 3, setting 2 clears bit 0, where a
    // plain OR would have left 3.
    EXPECT_EQ(lights.Renderer().GetOptions() & 3u, 2u);
    cGlobalShadowRendererAdapter sun;
    const float focus[3] = {3, -2, 1};
    sun.SetFocus(focus);
    EXPECT_EQ(sun.Renderer().GetFocus()[0], 3.0f);
    EXPECT_EQ(sun.Renderer().GetFocus()[1], -2.0f);
    cGrassRendererAdapter grass;
    OV::cGrassData data{};
    data.mSize = {6, 4, 0.75f};
    data.mDensity = 0.5f;
    const float at[3] = {1, 2, 0};
    // The adapter hands the patch out as an untyped pointer. It stays the caller's handle for
    // moving and must go back through ReleaseGrass.
    void* patch = grass.CreateGrass(at, 0.0f, data);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(grass.Renderer().GetPatchCount(), 1u);
    const float moved[3] = {5, 2, 0};
    grass.MoveGrass(patch, moved, 0.0f, data);
    // The box about the new centre, 6 by 4.
    EXPECT_EQ(static_cast<GrassPatch*>(patch)->mBounds[0], 2.0f);
    // The bounds hold the minimum corner and then the maximum, so index 4 is the largest y. With
    // size 6 by 4 about (5, 2), the smallest x is 5 - 3 = 2 and the largest y is 2 + 2 = 4.
    EXPECT_EQ(static_cast<GrassPatch*>(patch)->mBounds[4], 4.0f);
    grass.ReleaseGrass(patch);
    EXPECT_EQ(grass.Renderer().GetPatchCount(), 0u);
}

} // namespace
