// The skin part tool: the ray kept off the centre plane, the centre-line probe, floating
// around the spine off the skin, the release events and a model without vertebrae.

#include "editor/tools/SkinPartTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/ISkinSurface.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/HintRecord.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "graphics/core/maths/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A skin that the test switches on and off: a hit at a set point owned by a set part.
class TestSkin final : public ISkinSurface
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool HasSkinMesh() override { return true; }
    bool RayCastSkinForPart(const float*, const float*, float hit[3], uint32_t*, Matrix3&) override
    {
        for (int i = 0; i < 3; ++i)
            hit[i] = mHit[i];
        return mbHit;
    }
    bool RayCastSkin(const float origin[3], const float direction[3], float hit[3], float normal[3]) override
    {
        for (int i = 0; i < 3; ++i)
        {
            mProbeOrigin[i] = origin[i];
            mProbeDirection[i] = direction[i];
            hit[i] = mHit[i];
            normal[i] = i == 0 ? 1.0f : 0.0f;
        }
        ++mProbes;
        return mbHit;
    }
    cEditorRigblock* PartAtSkinPoint(const float*) override { return mpOwner; }
    SkinPartDeformation* GetDeformation(const cEditorRigblock*) override { return &mDeformation; }

    int32_t mRefs = 0;
    bool mbHit = true;
    float mHit[3] = {0, 0, 0};
    cEditorRigblock* mpOwner = nullptr;
    float mProbeOrigin[3] = {0, 0, 0};
    float mProbeDirection[3] = {0, 0, 0};
    int mProbes = 0;
    SkinPartDeformation mDeformation;
};

class SkinPartToolTest : public ::testing::Test
{
protected:
    SkinPartToolTest()
    {
        // Three vertebrae along y from -1 to 1 (radius 0.25: the spine runs from -1.25 to 1.25).
        for (float y : {-1.0f, 0.0f, 1.0f})
        {
            cEditorRigblock* v = mTree.Make({cEditorRigblock::kFlagBody});
            const float at[3] = {0, y, 0.5f};
            v->SetPosition(at);
            mTree.mModel->AddRigblock(v);
            mVertebrae.push_back(v);
        }
        mPart = mTree.Make({0, 44});
        mVertebrae[1]->AddChild(mPart);
        mSkin.mpOwner = mVertebrae[1];
    }
    ~SkinPartToolTest() override
    {
        if (mTool)
            mTool->Release();
    }
    // Pressed, then moved beyond the drag threshold (the move at the press point stays within it).
    cSkinPartTool* Press(float x, float y)
    {
        mTool = new cSkinPartTool(&mOps, [this](float, float, float origin[3], float direction[3]) {
            for (int i = 0; i < 3; ++i)
                origin[i] = mOrigin[i], direction[i] = mDirection[i];
            return true;
        });
        mTool->AddRef();
        mTool->Setup(mPart, 0, 0, 0.5f, &mSkin, mbAllowSurface, mbPreviewAtPress);
        mTool->MouseDown(kEditorButtonLeft, x, y, 0);
        mTool->MouseMove(x + 10, y, 0);
        return mTool;
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    TestSkin mSkin;
    std::vector<cEditorRigblock*> mVertebrae;
    cEditorRigblock* mPart = nullptr;
    cSkinPartTool* mTool = nullptr;
    bool mbAllowSurface = false;
    bool mbPreviewAtPress = false;
    float mOrigin[3] = {0.05f, 0.2f, 5.0f};
    float mDirection[3] = {0, 0, -1};
};

TEST_F(SkinPartToolTest, ARayAlongTheCentrePlaneIsKeptJustOffIt)
{
    for (float x : {0.0f, -0.0f, 0.00005f, -0.00005f})
    {
        mDirection[0] = x;
        mDirection[1] = 0.6f;
        mDirection[2] = -0.8f;
        cSkinPartTool* tool = Press(1, 1);
        EXPECT_EQ(std::fabs(tool->GetLastDirection()[0]), 0.0001f);
        EXPECT_EQ(std::signbit(tool->GetLastDirection()[0]), std::signbit(x));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isfinite(mPart->mPosition[i]));
        tool->Release();
        mTool = nullptr;
    }
}

TEST_F(SkinPartToolTest, ACentrePartNearTheCentreLineIsProbedFromTheSide)
{
    struct Case
    {
        float mX;
        bool mFromSide;
    };
    const Case cases[] = {{0.05f, true}, {-0.05f, true}, {0.08f, false}, {-0.08f, false}};
    for (const Case& c : cases)
    {
        mOrigin[0] = c.mX;
        mSkin.mHit[0] = c.mX;
        mSkin.mHit[1] = 0.2f;
        mSkin.mHit[2] = -0.1f;
        mSkin.mProbes = 0;
        Press(1, 1);
        ASSERT_GE(mSkin.mProbes, 1) << c.mX;
        if (c.mFromSide)
        {
            // From (+-10, 0.2, -0.1) looking across, started 2 units further back.
            const float side = c.mX > 0 ? 1.0f : -1.0f;
            EXPECT_FLOAT_EQ(mSkin.mProbeOrigin[0], 12.0f * side) << c.mX;
            EXPECT_FLOAT_EQ(mSkin.mProbeOrigin[1], 0.2f);
            EXPECT_FLOAT_EQ(mSkin.mProbeOrigin[2], -0.1f);
            EXPECT_FLOAT_EQ(mSkin.mProbeDirection[0], -side);
        }
        else
            EXPECT_NE(std::fabs(mSkin.mProbeOrigin[0]), 12.0f) << c.mX;
        mTool->Release();
        mTool = nullptr;
    }
}

// A part seated in a socket before this tool took it is let out at the first move over no
// socket, and seated anew when it comes back.
TEST_F(SkinPartToolTest, AFreshDragOffASocketLetsThePartOut)
{
    cEditorRigblock* socket = mTree.Make({44});
    cSkinPartTool* tool = Press(1, 1);
    mOps.mpSocket = socket;
    tool->MouseMove(13, 1, 0);
    EXPECT_EQ(mOps.mSnaps, (std::vector<cEditorRigblock*>{nullptr, socket}));
    EXPECT_EQ(mOps.Count("PlayCentreEffect"), 1);
}

TEST_F(SkinPartToolTest, OffTheSkinThePartDetachesAndFloatsAroundTheSpineFacingAway)
{
    RecordingMessageServer server({kMsgEditorEvent});
    mSkin.mbHit = false;
    mOrigin[0] = 1.0f;
    mOrigin[1] = 0.5f;
    cSkinPartTool* tool = Press(1, 1);
    EXPECT_EQ(mPart->GetParent(), nullptr);
    // Down to z = -0.1 near (1, 0.5) (the ray's x kept at 0.0001: 5.1 x 0.0001 further out):
    // the spine's nearest point is (0, 0.5, -0.1), so the part faces along +x.
    EXPECT_NEAR(mPart->mPosition[0], 1.00051f, 1e-6f);
    EXPECT_FLOAT_EQ(mPart->mPosition[1], 0.5f);
    EXPECT_NEAR(mPart->mPosition[2], -0.1f, 1e-6f);
    EXPECT_NEAR(mPart->mOrientation[3], 1.0f, 1e-6f); // row 1 looks away from the spine
    EXPECT_NEAR(mPart->mOrientation[4], 0.0f, 1e-6f);
    tool->OnMouseUp(kEditorButtonLeft, 1, 1, 0);
    server.Dispatch();
    ASSERT_EQ(server.mReceived.size(), 1u);
    EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetKind(), kEditorEventPartDetached);
}

TEST_F(SkinPartToolTest, BeyondASpineEndThePartFacesAwayFromThatEnd)
{
    mSkin.mbHit = false;
    mOrigin[0] = 0.0f;
    mOrigin[1] = 3.0f;
    Press(1, 1);
    // Clamped to the last vertebra (0, 1, 0.5): facing (0.00051, 2) flattened, along +y.
    EXPECT_NEAR(mPart->mOrientation[3], 0.000255f, 1e-6f);
    EXPECT_NEAR(mPart->mOrientation[4], 1.0f, 1e-6f);
    float out[3];
    const float below[3] = {0.3f, -2.0f, 0.0f}, between[3] = {0.3f, 0.4f, 0.7f};
    mTool->ClampToSpine(below, out);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(out[2], 0.5f);
    mTool->ClampToSpine(between, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.4f);
    EXPECT_EQ(out[2], 0.7f);
    EXPECT_FLOAT_EQ(mTool->GetSpineFront()[1], -1.25f);
    EXPECT_FLOAT_EQ(mTool->GetSpineBack()[1], 1.25f);
}

TEST_F(SkinPartToolTest, AReleaseBackOnThePressParentPostsNothing)
{
    RecordingMessageServer server({kMsgEditorEvent});
    mSkin.mbHit = false;
    cSkinPartTool* tool = Press(1, 1);
    ASSERT_EQ(mPart->GetParent(), nullptr);
    mSkin.mbHit = true;
    tool->MouseMove(20, 20, 0);
    EXPECT_EQ(mPart->GetParent(), mVertebrae[1]);
    tool->OnMouseUp(kEditorButtonLeft, 20, 20, 0);
    server.Dispatch();
    EXPECT_TRUE(server.mReceived.empty());
    EXPECT_EQ(mOps.mCalls.back(), "EndPartEdit");
}

TEST_F(SkinPartToolTest, AModelWithoutVertebraeHasNoSpineEnds)
{
    for (cEditorRigblock* v : mVertebrae)
        v->SetFlag(cEditorRigblock::kFlagBody, false);
    mSkin.mbHit = false;
    mOrigin[0] = 0.5f;
    mOrigin[1] = 7.0f;
    cSkinPartTool* tool = Press(1, 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(tool->GetSpineFront()[i], 0.0f);
        EXPECT_EQ(tool->GetSpineBack()[i], 0.0f);
    }
    const float point[3] = {0.5f, 7.0f, 0.3f};
    float out[3];
    tool->ClampToSpine(point, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 7.0f);
    EXPECT_EQ(out[2], 0.3f);
    EXPECT_NEAR(mPart->mOrientation[3], 1.0f, 1e-6f); // faces away from the centre line
}

TEST_F(SkinPartToolTest, APartWithTheRestFlagGoesBackToItsRestOrientationAtTheRelease)
{
    mPart->SetFlag(cSkinPartTool::kFlagRestOrientation, true);
    cSkinPartTool* tool = Press(1, 1);
    // With the attach normal along -z the rest orientation turns the identity's forward axis +y
    // onto it, about -x.
    mPart->SetAttachDirection(0, 0, -1, false);
    Matrix3 turned;
    turned.m[0] = 0.0f, turned.m[1] = 1.0f, turned.m[3] = 1.0f, turned.m[4] = 0.0f;
    mPart->mUserOrientation = turned;
    tool->OnMouseUp(kEditorButtonLeft, 11, 1, 0);
    const float rest[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(mPart->mUserOrientation[i], rest[i], 1e-6f) << i;
}

TEST_F(SkinPartToolTest, ATurnedCellPartLeftOnItsParentShowsItsHint)
{
    EditorUITest::ListingPropertyManager properties;
    IPropertyManager* previousProperties = GetPropertyManager();
    SetPropertyManager(&properties);
    properties.Make(cSkinPartTool::kTurnedHint, kHintGroup); // triggered: inactive until shown
    auto* hints = new HintManager;
    hints->AddRef();
    hints->Init(nullptr);
    HintManager* previousHints = GetHintManager();
    SetHintManager(hints);

    struct Case
    {
        uint32_t mModelType;
        uint32_t mBlock;
        bool mTurned;
        bool mShown;
    };
    const Case cases[] = {
        {cSkinPartTool::kTurnedHintModelType, cSkinPartTool::kTurnedHintBlock, true, true},
        {cSkinPartTool::kTurnedHintModelType, cSkinPartTool::kTurnedHintBlock, false, false},
        {cSkinPartTool::kTurnedHintModelType, 0x12345678u, true, false},
        {0x12345678u, cSkinPartTool::kTurnedHintBlock, true, false},
    };
    for (const Case& c : cases)
    {
        hints->DeactivateHint(cSkinPartTool::kTurnedHint, true);
        mTree.mModel->mModelType = c.mModelType;
        mPart->mBlockInstanceId = c.mBlock;
        cSkinPartTool* tool = Press(1, 1);
        mPart->mOrientation = Matrix3{};
        if (c.mTurned)
            mPart->mOrientation.m[0] = -1.0f, mPart->mOrientation.m[4] = -1.0f;
        tool->OnMouseUp(kEditorButtonLeft, 11, 1, 0);
        EXPECT_EQ(hints->FindHint(cSkinPartTool::kTurnedHint)->mState == kHintReady, c.mShown)
            << std::hex << c.mModelType << " " << c.mBlock << " " << c.mTurned;
        tool->Release();
        mTool = nullptr;
    }

    SetHintManager(previousHints);
    hints->Shutdown();
    hints->Release();
    SetPropertyManager(previousProperties);
}

TEST_F(SkinPartToolTest, ThePreviewPushesTheSkinAroundThePart)
{
    // Two vertices made at (1, 0, 0.2) and (1, 0, 0.8): the low one (|z| < 0.5) is pushed
    // 1 + 0.8 x 0.5 = 1.4 times, the high one once, each along the look rotation towards its
    // negated source with z up (expected positions from a short script of those formulas).
    SkinPartDeformation::Vertex low, high;
    low.mSource[0] = 1, low.mSource[2] = 0.2f;
    high.mSource[0] = 1, high.mSource[2] = 0.8f;
    high.mBase[2] = 1.0f;
    mSkin.mDeformation.mVertices = {low, high};
    // The part at (0, 0.3, 0.5) with the identity orientation; the pointer ray from above meets
    // the skin at (0.05, 0.2, 0) and the floating plane at (0.05, 0.2, -0.1), which wins: the
    // offset is (-0.05, 0.1, 0) in the part's frame.
    const float at[3] = {0, 0.3f, 0.5f};
    mPart->SetPosition(at);
    mSkin.mHit[0] = 0.05f, mSkin.mHit[1] = 0.2f;
    mbPreviewAtPress = true;
    Press(1, 1);
    EXPECT_NEAR(mTool->GetPreviewOffset()[0], -0.05f, 1e-6f);
    EXPECT_NEAR(mTool->GetPreviewOffset()[1], 0.1f, 1e-6f);
    EXPECT_NEAR(mTool->GetPreviewOffset()[2], 0.0f, 1e-6f);
    // The offset is longer than 0.1 (0.1118): no extra gain.
    const SkinPartDeformation::Vertex& l = mSkin.mDeformation.mVertices[0];
    const SkinPartDeformation::Vertex& h = mSkin.mDeformation.mVertices[1];
    const float expected[2][3] = {{-0.1372813f, -0.07f, -0.0274563f}, {-0.0780869f, -0.05f, 0.9375305f}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(l.mPosition[i], expected[0][i], 1e-6f) << i;
        EXPECT_NEAR(h.mPosition[i], expected[1][i], 1e-6f) << i;
    }
}

TEST_F(SkinPartToolTest, WithoutAPreviewAtThePressTheSkinRestsWhereItWasMade)
{
    SkinPartDeformation::Vertex v;
    v.mSource[0] = 1;
    v.mBase[0] = 0.5f;
    v.mPosition[0] = 9.0f; // left over from an earlier push
    mSkin.mDeformation.mVertices = {v};
    Press(1, 1);
    EXPECT_EQ(mSkin.mDeformation.mVertices[0].mPosition[0], 0.5f);
}

} // namespace
