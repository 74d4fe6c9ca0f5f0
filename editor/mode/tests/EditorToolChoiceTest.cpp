// The tool a press makes, the hover and selection references, hints and the still click.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorTool.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;
namespace K = EditorToolKinds;
namespace HK = EditorHandleKinds;

// Checks which tool a press creates and how the mode tracks the hovered part, the selected part,
// hints and a still click. The fixture turns on the mode's recorder, so ChooseTool leaves its
// requests in a list that the tests compare by kind and content. The choice depends on the enabled
// tools, the current part's flags, the pick record and the handle passed in, and each test sets
// these before the press. A handle here is just a type id with a part attached. Pointer state has
// to be cleared before the handles and parts it may refer to are released.
class cKindHandle final : public cEditorPartHandle
{
public:
    explicit cKindHandle(uint32_t kind) : mKind(kind) {}
    uint32_t GetTypeId() const override { return mKind; }
    uint32_t mKind;
};

struct ToolChoice : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        // Set after the base SetUp and on for the tests by default; the one test that wants a real
        // tool switches it off itself.
        mode->mbRecordTools = true;
    }
    void TearDown() override
    {
        // Comes first, while the fixture still holds its references to the parts the mode may
        // point at.
        mode->ClearPointerState();
        // RemoveChild changes the child list, so the loop runs over a copy of it.
        for (cEditorRigblock* part : parts)
            for (cEditorRigblock* child : tEditorVector<cEditorRigblock*>(part->GetChildren()))
                part->RemoveChild(child);
        for (cEditorRigblock* part : parts)
            part->Release();
        EditorModeFixture::TearDown();
    }
    // Sets the listed flags on a fresh part and leaves the others at their defaults. The fixture
    // holds the reference taken here until TearDown.
    cEditorRigblock* Part(std::initializer_list<int> flags)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        for (int flag : flags)
            part->SetFlag(flag, true);
        parts.push_back(part);
        return part;
    }
    // The kinds made by one press (the last is the current tool).
    std::vector<uint32_t> Kinds() const
    {
        std::vector<uint32_t> kinds;
        for (const cEditorToolRequest& request : mode->mToolRequests)
            kinds.push_back(request.mKind);
        return kinds;
    }
    std::vector<cEditorRigblock*> parts;
};

// Runs one left press per row and compares the kinds requested, in order. The rows also fix
// precedence: a vertebra (flag 7) gets the null tool when that is enabled, and a part with flag 44
// gets the move tool although placing is enabled too. A part with flag 11 gets a tool only with
// both flag 31 and an owner handle; otherwise even the enabled move tool is not made.
TEST_F(ToolChoice, APressOnAPartMakesTheToolItsFlagsAndTheEnabledListCallFor)
{
    struct Case
    {
        const char* mName;
        std::vector<uint32_t> mEnabled;
        std::vector<int> mFlags; // empty with mbNoPart
        bool mbNoPart;
        bool mbSkin;
        bool mbOwnerHandle;
        bool mbAsymmetric;
        std::vector<uint32_t> mKinds;
        // For the place tool it is 1 for flag 41 and drops to 0 on an asymmetric press; for the
        // move tool the asymmetric press gives 1. It is not compared in rows that make no tool.
        uint8_t mByteA;
    };
    const Case cases[] = {
        {"nothing enabled", {}, {0}, false, false, false, false, {}, 0},
        {"limb flag without owner handle", {K::kPartDrag, K::kMovePart}, {11, 31}, false, false, false, false, {}, 0},
        {"limb flag outside a limb", {K::kPartDrag, K::kMovePart}, {11}, false, false, true, false, {}, 0},
        {"limb part", {K::kPartDrag, K::kMovePart}, {11, 31}, false, false, true, false, {K::kPartDrag}, 0},
        {"vertebra with the null tool", {K::kSpinePhysicsDrag, K::kNull}, {7}, false, false, false, false, {K::kNull}, 0},
        {"vertebra", {K::kSpinePhysicsDrag}, {7}, false, false, false, false, {K::kSpinePhysicsDrag}, 0},
        {"skin without a part", {K::kMoveCreature}, {}, true, true, false, false, {K::kMoveCreature}, 0},
        {"skin with the null tool", {K::kMoveCreature, K::kNull}, {}, true, true, false, false,
         {K::kMoveCreature, K::kNull}, 0},
        {"nothing under the press", {K::kMoveCreature, K::kNull}, {}, true, false, false, false, {}, 0},
        {"warping part", {K::kPlace}, {0, 41}, false, false, false, false, {K::kPlace}, 1},
        {"warping part pressed asymmetrically", {K::kPlace}, {0, 41}, false, false, false, true, {K::kPlace}, 0},
        {"ordinary movable part", {K::kPlace}, {0}, false, false, false, false, {K::kPlace}, 0},
        {"part that places by itself", {K::kPlace, K::kMovePart}, {0, 44}, false, false, false, false,
         {K::kMovePart}, 0},
        {"move tool, asymmetric", {K::kMovePart}, {}, false, false, false, true, {K::kMovePart}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Both resets are needed in each round: old requests would join this row's kinds, and an
        // old tool would make the check for a current tool pass wrongly.
        mode->mToolRequests.clear();
        mode->ReleaseCurrentTool();
        mode->mSettings.mEnabledTools = c.mEnabled;
        mode->SetAsymmetricPress(c.mbAsymmetric);
        cEditorRigblock* part = nullptr;
        if (!c.mbNoPart)
        {
            // Built by hand because Part takes a braced list and the row holds a vector; adding it
            // to parts lets TearDown release it.
            part = new cEditorRigblock;
            part->AddRef();
            parts.push_back(part);
            for (int flag : c.mFlags)
                part->SetFlag(flag, true);
            if (c.mbOwnerHandle)
            {
                auto* handle = new cKindHandle(HK::kAim);
                handle->AddRef();
                handle->mpPart = part;
                part->mpSizeHandle = handle;
            }
        }
        mode->SetCurrentPart(part);
        cEditorPickRecord hit;
        hit.mbSkin = c.mbSkin ? 1 : 0;
        // Three different values show a mixed-up axis, and each is exact in binary, so the floats
        // can be compared with EXPECT_EQ.
        const float offset[3] = {0.5f, 0.25f, 0.125f};
        mode->ChooseTool(kEditorButtonLeft, 0, offset, hit, false, nullptr);
        EXPECT_EQ(Kinds(), c.mKinds);
        EXPECT_EQ(mode->GetCurrentTool() != nullptr, !c.mKinds.empty());
        if (!mode->mToolRequests.empty())
        {
            // A press on the skin can make two tools, the creature move and then the null tool;
            // the last request belongs to the current one.
            const cEditorToolRequest& made = mode->mToolRequests.back();
            EXPECT_EQ(made.mByteA, c.mByteA);
            EXPECT_EQ(made.mX, 0.5f);
            EXPECT_EQ(made.mZ, 0.125f);
        }
    }
}

TEST_F(ToolChoice, OnlyAPressStartsATool)
{
    mode->mSettings.mEnabledTools = {K::kMovePart};
    mode->SetCurrentPart(Part({0}));
    const float offset[3] = {0, 0, 0};
    // The right button requests nothing, even with a tool enabled and a part under the press.
    mode->ChooseTool(kEditorButtonRight, 0, offset, cEditorPickRecord{}, false, nullptr);
    EXPECT_TRUE(mode->mToolRequests.empty());
    // Without the recorder the program makes the tools it can: the null tool.
    mode->mbRecordTools = false;
    mode->mSettings.mEnabledTools = {K::kNull};
    mode->SetCurrentPart(Part({7}));
    mode->ChooseTool(kEditorButtonLeft, 0, offset, cEditorPickRecord{}, false, nullptr);
    // An ASSERT, because the next line calls through the pointer.
    ASSERT_NE(mode->GetCurrentTool(), nullptr);
    EXPECT_TRUE(mode->GetCurrentTool()->OnMouseMove(1, 1, 0));
}

TEST_F(ToolChoice, APressOnASliderHandleMakesTheSliderToolOnTheHandlesPart)
{
    mode->mSettings.mEnabledTools = {K::kSlider, K::kMovePart};
    cEditorRigblock* part = Part({0});
    auto* handle = new cKindHandle(HK::kSlider);
    handle->AddRef();
    handle->mpPart = part;
    // The handle goes in twice, in the pick record and as the last argument, as the press on it is
    // described by both.
    cEditorPickRecord hit;
    hit.mpHandle = handle;
    const float offset[3] = {0, 0, 0};
    mode->ChooseTool(kEditorButtonLeft, 0, offset, hit, false, handle);
    // Stops the test on a mismatch, so that index 0 below is known to exist.
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{K::kSlider});
    EXPECT_EQ(mode->mToolRequests[0].mpHandle, handle);
    // No part was made current before the press; ChooseTool took it from the handle.
    EXPECT_EQ(mode->GetCurrentPart(), part);
    EXPECT_EQ(mode->GetUsageFlag(3), 1);
    // The mode must forget the handle before the test gives up its own reference.
    mode->ClearPointerState();
    handle->Release();
}

// A spine end handle's part is its end vertebra, but the press is the handle's: it makes the
// spine drag tool and not the tool of a press on the spine.
TEST_F(ToolChoice, APressOnASpineEndHandleMakesTheSpineDragToolOnItsVertebra)
{
    // All three are enabled on purpose: without a handle, a press on a part with flag 7 would give
    // the null tool, so only the handle can lead to the spine drag.
    mode->mSettings.mEnabledTools = {K::kNull, K::kSpinePhysicsDrag, K::kSpineDrag};
    cEditorRigblock* vertebra = Part({7});
    auto* handle = new cKindHandle(HK::kSpine);
    handle->AddRef();
    handle->mpPart = vertebra;
    mode->SetCurrentPart(vertebra);
    cEditorPickRecord hit;
    hit.mpHandle = handle;
    const float offset[3] = {0, 0, 0};
    mode->ChooseTool(kEditorButtonLeft, 0, offset, hit, false, handle);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{K::kSpineDrag});
    EXPECT_EQ(mode->mToolRequests[0].mpPart, vertebra);
    EXPECT_EQ(mode->mToolRequests[0].mpHandle, handle);
    EXPECT_EQ(mode->GetUsageFlag(9), 1);
    mode->ClearPointerState();
    handle->Release();
}

TEST_F(ToolChoice, HoveringTheSamePartWithTheSameSideDoesNothing)
{
    cEditorRigblock* part = Part({});
    mode->SetHoverPart(part, 1);
    EXPECT_EQ(mode->GetHoverPart(), part);
    // The first hover plays one sound; the repeated call must leave the list at that one entry.
    EXPECT_EQ(mode->mSounds, std::vector<uint32_t>{0xBB58117Eu});
    mode->SetHoverPart(part, 1);
    EXPECT_EQ(mode->mSounds.size(), 1u);
    // A part of a limb root (flags 10 and 11) is held without the hover sound.
    mode->SetHoverPart(Part({10, 11}), 1);
    EXPECT_EQ(mode->mSounds.size(), 1u);
    mode->SetHoverPart(nullptr, -1);
    EXPECT_EQ(mode->GetHoverPart(), nullptr);
}

// Bits 0x20 and 0x40 are replaced and not added up: hint 0 sets both, hint 1 then drops 0x40, and
// hint 2 swaps 0x20 for 0x40.
TEST_F(ToolChoice, AHintSetsItsCursorFlags)
{
    mode->ShowHint(0);
    EXPECT_EQ(mode->GetCursorFlags() & 0x60u, 0x60u);
    mode->ShowHint(1);
    EXPECT_EQ(mode->GetCursorFlags() & 0x60u, 0x20u);
    mode->ShowHint(2);
    EXPECT_EQ(mode->GetCursorFlags() & 0x60u, 0x40u);
}

TEST_F(ToolChoice, AMoveOfMoreThanThreePixelsEndsTheStillClick)
{
    struct Case
    {
        float mPressX;
        int32_t mMoveX;
        bool mbStill;
    };
    // The distance is measured in fractions and 3 itself still counts as still: from 0 to 3 stays,
    // from -0.01 to 3 is 3.01 and ends it. Cutting the press position to a whole number would lose
    // that case.
    const Case cases[] = {{0.0f, 3, true}, {-0.01f, 3, false}, {0.0f, -3, true}, {0.0f, 4, false}};
    for (const Case& c : cases)
    {
        mode->mLastMouseEvent = kEditorButtonRight;
        mode->mPressX = c.mPressX;
        mode->mPressY = 0;
        // Set again for each row, since a row that ends the still click leaves it at 0.
        mode->mbStillClick = 1;
        EXPECT_FALSE(mode->OnMouseMove(c.mMoveX, 0, 0));
        EXPECT_EQ(mode->IsStillClick(), c.mbStill) << c.mPressX << " " << c.mMoveX;
    }
}

TEST_F(ToolChoice, APartOfALimbRootUnderAVertebraIsNotSelected)
{
    cEditorRigblock* vertebra = Part({7});
    cEditorRigblock* limbRoot = Part({10});
    vertebra->AddChild(limbRoot);
    // Flag 10 alone does not bar a part: this one is refused under a parent with flag 7, while the
    // one without a parent below is selected.
    mode->SetSelectedPart(limbRoot, true);
    EXPECT_EQ(mode->GetSelectedPart(), nullptr);
    cEditorRigblock* free = Part({10});
    mode->SetSelectedPart(free, true);
    EXPECT_EQ(mode->GetSelectedPart(), free);
    mode->SetSelectedPart(nullptr, true);
    EXPECT_EQ(mode->GetSelectedPart(), nullptr);
}

} // namespace
