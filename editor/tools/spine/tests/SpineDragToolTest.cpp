// The spine drag tool: adding and removing vertebrae at the dragged end, its limits and
// repeat, the limb that blocks a removal, and the sounds it sends.

#include "editor/tools/spine/tests/SpineTestFixture.h"

#include "editor/tools/EditorSounds.h"
#include "editor/tools/spine/ISpineSkinSet.h"
#include "editor/tools/spine/SpineDragTool.h"
#include "editor/tools/tests/support/RecordingSoundSystem.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"

#include <string>

namespace {

// Drives the spine drag tool through a press and many timed updates, then checks the chain's
// length, the sounds sent, the log and the skin highlight. A pointer ray passed to the tool turns
// pointer coordinates into a drag point; the updates then add or remove vertebrae at the dragged
// end. Sounds and skin effects go to recorders, so a test can read back what the tool asked for
// and whether it gave back its references. The press has to come before the updates, since it sets
// the drag point they work from.
class RecordingEffect final : public ISpineSkinEffect
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Counts without deleting, because the effect is a member of the skin set. A count of 0 at the
    // end shows that each reference was returned.
    int32_t Release() override { return --mRefs; }
    void SetProperty(uint32_t id) override { mProperty = id; }
    void Mark() override { mbMarked = true; }
    void SetOn(bool on) override { mbOn = on; }
    void End() override { mbEnded = true; }
    int32_t mRefs = 0;
    uint32_t mProperty = 0;
    bool mbMarked = false, mbOn = false, mbEnded = false;
};

class RecordingSkins final : public ISpineSkinSet
{
public:
    void ResetPending() override {}
    bool RayCast(const float*, const float*, float*, cEditorRigblock*&) override { return false; }
    // Every call hands out the same effect with one more reference, which the caller owes back.
    // Parts and numbers are stored in call order, so equal indices belong to one call.
    ISpineSkinEffect* CreateSkinPartEffect(cEditorRigblock* part, uint32_t number) override
    {
        mParts.push_back(part);
        mNumbers.push_back(number);
        mEffect.AddRef();
        return &mEffect;
    }
    RecordingEffect mEffect;
    std::vector<cEditorRigblock*> mParts;
    std::vector<uint32_t> mNumbers;
};

// Starts at x = 5 and runs along y, so it never meets the plane x = 0. It still returns true: the
// ray exists, but gives no point on the plane.
bool ParallelRay(float x, float y, float origin[3], float direction[3])
{
    origin[0] = 5;
    origin[1] = x;
    origin[2] = y;
    direction[0] = 0;
    direction[1] = 1;
    direction[2] = 0;
    return true;
}

class SpineDragToolTest : public SpineTest
{
protected:
    // The reference taken here belongs to the fixture, which ends and releases the tool after the
    // test, so a test must not release it itself.
    cSpineDragTool* Tool(cEditorRigblock* end, EditorPointerRay ray = SideRay, ISpineSkinSet* skins = nullptr)
    {
        auto* tool = new cSpineDragTool;
        tool->AddRef();
        tool->Setup(end, 0, 0, 0, mWorld, skins, nullptr, std::move(ray));
        mTools.push_back(tool);
        return tool;
    }
    // Runs before the sound recorder and the base fixture's members are destroyed, so the tools
    // end while these still exist.
    ~SpineDragToolTest() override
    {
        for (cSpineDragTool* tool : mTools)
        {
            tool->End();
            tool->Release();
        }
    }
    std::vector<cSpineDragTool*> mTools;
    RecordingSound mSound;
};

TEST_F(SpineDragToolTest, HoldingFarOutAddsOneAFrameAndThirtyASecondUpToTwenty)
{
    MakeWorld(2, 0.5f);
    cSpineDragTool* tool = Tool(mWorld->GetTail());
    EXPECT_NE(tool->Cast(cSpineDragTool::kKindId), nullptr);
    EXPECT_FALSE(tool->MouseDown(kEditorButtonLeft, 50.0f, 0.0f, 0));
    ASSERT_TRUE(tool->IsDragPointValid());
    // Frames of 5 ms for half a second: the repeat of 1/30 s allows a step every 7th frame.
    int32_t previous = mWorld->GetVertebraCount();
    for (int frame = 0; frame < 100; ++frame)
    {
        tool->Update(5.0f);
        const int32_t now = mWorld->GetVertebraCount();
        EXPECT_LE(now - previous, 1);
        previous = now;
    }
    // The first frame steps at once, then every 7th (35 ms, the first multiple of 5 ms past 33.3
    // ms): frames 0, 7, ... 98 make 15 steps.
    EXPECT_EQ(mWorld->GetVertebraCount(), 2 + 15);
    EXPECT_EQ(tool->GetActivePart(), mWorld->GetTail());
    // Four more seconds would allow far more than the three vertebrae still missing, so the upper
    // limit is what stops the growth at 20.
    for (int frame = 0; frame < 200; ++frame)
        tool->Update(20.0f);
    EXPECT_EQ(mWorld->GetVertebraCount(), 20);
    EXPECT_TRUE(tool->HasChanged());
    // The count: "creature_spine" named, then n / 20.
    const SentCommand& value = mSound.mSent.back();
    EXPECT_EQ(value.mEvent, 0x03475376u);
    ASSERT_EQ(value.mParameters.size(), 4u);
    EXPECT_EQ(value.mParameters[0].mInt, kManipulationSound);
    EXPECT_EQ(value.mParameters[1].mInt, kManipulationValueParam);
    EXPECT_FLOAT_EQ(value.mParameters[2].mFloat, 1.0f);
    // The name is sent just before its value, hence the last entry but one.
    const SentCommand& name = mSound.mSent[mSound.mSent.size() - 2];
    EXPECT_EQ(name.mEvent, kEditorSoundTextCommand);
    EXPECT_EQ(name.mText, "creature_spine");
    EXPECT_EQ(name.mParameters[1].mInt, kManipulationNameParam);
    tool->OnMouseUp(kEditorButtonLeft, 50, 0, 0);
    EXPECT_FALSE(mWorld->IsActive());
}

TEST_F(SpineDragToolTest, PushingInRemovesDownToTwo)
{
    MakeWorld(5, 0.5f);
    cSpineDragTool* tool = Tool(mWorld->GetHead());
    tool->MouseDown(kEditorButtonLeft, 50.0f, 0.0f, 0); // beyond the tail: inward for the head
    AppLogCapture(true);
    // A 40 ms frame outlasts the repeat, so each frame may remove one. Three frames take the chain
    // from 5 to 2, and the other 97 must neither remove nor log anything.
    for (int frame = 0; frame < 100; ++frame)
        tool->Update(40.0f);
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(false);
    EXPECT_EQ(mWorld->GetVertebraCount(), 2);
    EXPECT_EQ(tool->GetActivePart(), mWorld->GetHead());
    // The last report carried 2 / 20.
    EXPECT_FLOAT_EQ(mSound.mSent.back().mParameters[2].mFloat, 0.1f);
    // Each removal is logged with the count it leaves: 4, 3, 2.
    const std::vector<std::string> expected = {"editor: the spine's head end shrank, 4 vertebrae",
                                               "editor: the spine's head end shrank, 3 vertebrae",
                                               "editor: the spine's head end shrank, 2 vertebrae"};
    EXPECT_EQ(lines, expected);
}

TEST_F(SpineDragToolTest, LimbOnTheEndBlocksRemovalAndSoundsOnceASecond)
{
    MakeWorld(4, 0.5f);
    cEditorRigblock* tail = mWorld->GetTail();
    auto* limb = new cEditorRigblock;
    limb->AddRef();
    limb->SetModel(mModel);
    mModel->AddRigblock(limb);
    limb->SetFlag(cEditorRigblock::kFlagSegment, true);
    limb->SetFlag(45, true);
    tail->AddChild(limb);
    // The limb is used again below, so it relies on the references held elsewhere after this one
    // is dropped.
    limb->Release();
    RecordingSkins skins;
    cSpineDragTool* tool = Tool(tail, SideRay, &skins);
    tool->MouseDown(kEditorButtonLeft, -50.0f, 0.0f, 0);
    const auto blocked = [this] { return mSound.Count(0x03475365u, 0x03475381u, cSpineDragTool::kBlockedSound); };
    tool->Update(16.0f);
    EXPECT_EQ(blocked(), 1);
    // The timer still reads a full second after a 16 ms frame: the frame that plays the sound does
    // not also count it down.
    EXPECT_FLOAT_EQ(tool->GetBlockedTimer(), 1.0f);
    // The limb is highlighted on the skin, numbered from 0x20000000.
    ASSERT_EQ(skins.mParts.size(), 1u);
    EXPECT_EQ(skins.mParts[0], limb);
    EXPECT_EQ(skins.mNumbers[0], 0x20000000u);
    EXPECT_EQ(skins.mEffect.mProperty, cSpineDragTool::kLimbEffectProperty);
    EXPECT_TRUE(skins.mEffect.mbMarked);
    EXPECT_TRUE(skins.mEffect.mbOn);
    EXPECT_EQ(limb->GetParent(), tail);
    for (int frame = 0; frame < 50; ++frame) // 0.8 s
        tool->Update(16.0f);
    EXPECT_EQ(blocked(), 1);
    for (int frame = 0; frame < 20; ++frame) // past 1 s
        tool->Update(16.0f);
    // 70 frames of 16 ms make 1.12 s since the first sound, enough for one repeat but not for two.
    EXPECT_EQ(blocked(), 2);
    EXPECT_EQ(mWorld->GetVertebraCount(), 4);
    EXPECT_FALSE(tool->HasChanged());
    // Ended here because the skin set is local to this test and is gone when the fixture's
    // destructor calls End again. The tool must have let go of the effect by then, and a second
    // End must do no harm.
    tool->End();
    EXPECT_FALSE(skins.mEffect.mbOn);
    EXPECT_TRUE(skins.mEffect.mbEnded);
    EXPECT_EQ(skins.mEffect.mRefs, 0);
}

TEST_F(SpineDragToolTest, ParallelRayGivesNoDragPointAndNoStep)
{
    MakeWorld(3, 0.5f);
    cSpineDragTool* tool = Tool(mWorld->GetTail(), ParallelRay);
    tool->MouseDown(kEditorButtonLeft, 50.0f, 0.0f, 0);
    EXPECT_FALSE(tool->IsDragPointValid());
    // A move after the failed press gets the same parallel ray, so it cannot supply the missing
    // point either.
    tool->MouseMove(60.0f, 0.0f, 0);
    // Each 40 ms frame is long enough for a step, so the unchanged count comes from the missing
    // drag point and not from the repeat delay.
    for (int frame = 0; frame < 10; ++frame)
        tool->Update(40.0f);
    EXPECT_EQ(mWorld->GetVertebraCount(), 3);
    EXPECT_TRUE(mSound.mSent.empty());
}

} // namespace
