#include "animation/runtime/tools/CreatureBlocksDisplay.h"

#include "animation/runtime/manager/BlocksModeCommand.h"
#include "animation/runtime/tests/support/WorldFixtures.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace CreatureWorldProperty;

// A box as the headless device got it: its vertices' colours.
struct DrawnBox
{
    uint32_t vertices = 0;
    uint32_t colour = 0;
};

class CreatureViewTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(StartHeadlessDevice(mDevice));
        AttachBackBuffer(mDevice);
        ASSERT_TRUE(mViewer.Initialize(false));
        // The eye at (0, -20, 0) looking along +y.
        Transform camera;
        const float eye[3] = {0, -20, 0};
        camera.SetPosition(eye);
        mViewer.SetCameraTransform(camera);
        ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
        mManager->SetDebugMaterial(&mMaterial);
        ASSERT_EQ(mDevice.device->BeginScene(), D3D_OK);
        compat::d3d9::ClearCallLog();
    }
    void TearDown() override
    {
        mDevice.device->EndScene();
        Materials::BufferDrawDestroy();
        mViewer.Shutdown();
        DetachBackBuffer();
        StopHeadlessDevice(mDevice);
        WorldTest::TearDown();
    }
    // Every vertex lock of the draws so far, read back from the device's buffers.
    std::vector<DrawnBox> Drawn()
    {
        std::vector<DrawnBox> out;
        for (const compat::d3d9::Call& lock : compat::d3d9::CallsNamed("VB.Lock"))
        {
            auto* buffer = reinterpret_cast<IDirect3DVertexBuffer9*>(uintptr_t(lock.args[0]));
            const uint32_t offset = uint32_t(lock.args[1]);
            const uint32_t size = uint32_t(lock.args[2]);
            void* data = nullptr;
            if (size == 0 || buffer->Lock(offset, size, &data, D3DLOCK_READONLY) != D3D_OK || !data)
                continue;
            DrawnBox box;
            box.vertices = size / sizeof(BlockBoxVertex);
            std::memcpy(&box.colour, static_cast<uint8_t*>(data) + offsetof(BlockBoxVertex, colour), 4);
            buffer->Unlock();
            out.push_back(box);
        }
        compat::d3d9::ClearCallLog();
        return out;
    }
    void Draw(uint8_t pass, int32_t source = 0)
    {
        cViewer* viewer = &mViewer;
        mWorld->DrawCreatureBlocks(pass, source, &viewer, nullptr);
    }

    HeadlessDevice mDevice;
    cViewer mViewer;
    Materials::cMaterial mMaterial;
};

TEST_F(CreatureViewTest, ACreatureOutsideTheFrustumGetsLevelZeroAndNoScreenSize)
{
    Set(kLevel2Budget, int32_t(5));
    Set(kLevel1Budget, int32_t(5));
    Set(kLevel2Size, 1e-9f);
    const float behind[3] = {0, -40, 0};
    const float ahead[3] = {0, 10, 0};
    cAnimatedCreature* hidden = FromRig("plant", false, behind);
    cAnimatedCreature* seen = FromRig("plant", false, ahead);
    ASSERT_TRUE(hidden && seen);
    mWorld->PrepareCreatures(0.033f, &mViewer);
    EXPECT_EQ(hidden->mVisible, 0);
    EXPECT_EQ(hidden->mScreenSize, 0.0f);
    EXPECT_EQ(hidden->mLevel, 0);
    EXPECT_EQ(seen->mVisible, 1);
    EXPECT_GT(seen->mScreenSize, 0.0f);
    EXPECT_EQ(seen->mLevel, 2);
    // The visible one comes first.
    EXPECT_EQ(seen->mWorldIndex, 0);
}

TEST_F(CreatureViewTest, PassesOneAndTwoSplitTheCreaturesByTheirAlpha)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    creature->mTint[3] = 0.5f;
    Draw(1);
    EXPECT_TRUE(Drawn().empty());
    Draw(2);
    const std::vector<DrawnBox> boxes = Drawn();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].vertices, 24u);
    EXPECT_EQ(boxes[0].colour >> 24, 127u); // 0.5 x 255, truncated
    creature->mTint[3] = 1.0f;
    Draw(1);
    EXPECT_EQ(Drawn().size(), 1u);
    Draw(2);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(CreatureViewTest, TheColourComesFromTheRigTheTintOrTheLevel)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    const float dark[3] = {0.05f, 0.05f, 0.05f};
    creature->SetCreatureColor(0, dark);
    creature->mTint[0] = 0.5f;
    Draw(0);
    std::vector<DrawnBox> boxes = Drawn();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].colour, 0xFF202020u); // 12 of 255 raised to 32
    Draw(0, 19);
    boxes = Drawn();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].colour, 0xFF7FFFFFu);
    Set(kColourByLevelProperty, true);
    Draw(0);
    boxes = Drawn();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].colour, 0xFFFF0000u); // level 0: red
    // Levels 1 and 2 draw one box per joint in one draw; the box mode -1 draws none.
    mWorld->AssignLevel(creature, 1, true);
    Draw(0);
    boxes = Drawn();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].vertices, 24u * 3u);
    EXPECT_EQ(boxes[0].colour, 0xFFFF00FFu);
    Set(kBoxMode, int32_t(-1));
    Draw(0);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(CreatureViewTest, TheMarkersFollowTheirSwitches)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    Set(kBoxMode, int32_t(-1)); // no creature boxes: only the markers
    Set(kLookMarker, int32_t(1));
    Draw(0);
    std::vector<DrawnBox> boxes = Drawn();
    ASSERT_EQ(boxes.size(), 2u); // the target and the line to it
    EXPECT_EQ(boxes[0].colour, 0xFFFF00FFu);
    EXPECT_EQ(boxes[1].colour, 0xFFFF00FFu);
    // Per creature: display flag bit 2.
    Set(kLookMarker, int32_t(0));
    Draw(0);
    EXPECT_TRUE(Drawn().empty());
    creature->mDisplayFlags |= kCreatureShowLookTarget;
    Draw(0);
    EXPECT_EQ(Drawn().size(), 2u);
    Set(kLookMarker, int32_t(-1));
    Set(kGroundMarker, int32_t(1));
    Draw(0);
    boxes = Drawn();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].colour, 0xFF00FF00u);
}

float Planet(void*, cAnimatedCreature*, int32_t, int32_t, int32_t, int32_t)
{
    return 10.0f;
}

TEST_F(CreatureViewTest, TheHorizonHidesAndFadesCreaturesBehindThePlanet)
{
    // Without a callback the switch turns itself off and every creature is drawn.
    ASSERT_TRUE(FromRig("plant"));
    ASSERT_TRUE(FromRig("plant"));
    Set(kHorizonCulling, true);
    mWorld->SetCullCallback(true, nullptr, nullptr);
    Draw(5);
    EXPECT_EQ(Drawn().size(), 2u);

    // A planet of radius 10 seen from 20 away: the horizon plane lies at y = -5 along the view.
    mWorld->SetCullCallback(true, &Planet, nullptr);
    const cCreatureRig& rig = *mHeld[0]->mInstance->GetRig();
    const float centreY = rig.boundsOrigin[1] + rig.boundsExtent[1] / 2;
    mHeld[0]->mInstance->position[1] = -6.5f - centreY; // 1.5 inside: half faded
    mHeld[1]->mInstance->position[1] = -4.0f - centreY; // behind
    Draw(5);
    std::vector<DrawnBox> boxes = Drawn();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(double(boxes[0].colour >> 24), 127.0, 1.0);
    // Other passes do not cull.
    Draw(0);
    EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(CreatureViewTest, BuildBoxVerticesFacesOutward)
{
    BlockBoxVertex v[24];
    const float centre[3] = {1, 2, 3};
    const float lo[3] = {-1, -2, -3};
    const float hi[3] = {1, 2, 3};
    BuildBoxVertices(v, Matrix3(), centre, lo, hi, 0x12345678u);
    for (int face = 0; face < 6; ++face)
    {
        const BlockBoxVertex* q = v + 4 * face;
        // Every corner of the face lies on the side its normal names, and the quad turns
        // counter-clockwise around the normal.
        float e1[3], e2[3], n[3];
        for (int i = 0; i < 3; ++i)
        {
            e1[i] = q[1].position[i] - q[0].position[i];
            e2[i] = q[2].position[i] - q[0].position[i];
        }
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        EXPECT_GT(n[0] * q[0].normal[0] + n[1] * q[0].normal[1] + n[2] * q[0].normal[2], 0.0f) << face;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(q[k].colour, 0x12345678u);
            for (int i = 0; i < 3; ++i)
                if (q[k].normal[i] != 0) {
                    EXPECT_EQ(q[k].position[i], centre[i] + (q[k].normal[i] > 0 ? hi[i] : lo[i]));
                }
        }
    }
}

TEST_F(CreatureViewTest, BlocksModeTwiceTurnsBothPropertiesBackToZero)
{
    cBlocksModeCommand command(mManager);
    EXPECT_STREQ(command.GetDescription(0), "Toggle creature blocks mode.");
    auto read = [&](uint32_t id) {
        int32_t value = 99;
        cPropertyList::GetInt32(mManager->GetProperties(), id, value);
        return value;
    };
    SetTuning(0x12345678u, 0);
    command.Toggle();
    EXPECT_EQ(read(kBoxMode), 1);
    EXPECT_EQ(read(kBlockDisplayMode), -1);
    command.Toggle();
    EXPECT_EQ(read(kBoxMode), 0);
    EXPECT_EQ(read(kBlockDisplayMode), 0);
}

} // namespace
