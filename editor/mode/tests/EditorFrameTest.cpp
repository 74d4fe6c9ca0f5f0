// The editor mode's frame: the preview's turning, the first frames, the release of a button let
// go elsewhere and the part prompts.

#include "editor/mode/IEditorPrompts.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"

#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorTool.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/HintRecord.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"

#include "Core/AxlKernel/input/InputSource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace editormodetest;

// Runs the editor mode's Update frame by frame and checks what a frame changes: the preview
// heading, the live skins, a lost button release, the part prompts, a pending part event, hints
// and the end of the edit. Tests put the mode into a state, call Update, and read the result from
// the mode or from recorders such as this one, which keeps the shown prompts by kind. Most effects
// appear with the next Update and not with the call that asked for them, so the order of calls
// matters.
class cRecordingPrompts final : public IEditorPrompts
{
public:
    bool IsShown(int32_t kind) override { return mShown.count(kind) != 0; }
    // IsShown is asked first because operator[] would insert an entry for a missing kind, and that
    // prompt would then count as shown.
    int32_t GetShownPrice(int32_t kind) override { return IsShown(kind) ? mShown[kind].second : 0; }
    void Show(int32_t kind, const char16_t* text, int32_t price, bool affordable) override
    {
        (void)affordable;
        mShown[kind] = {text, price};
        // Counts calls, including ones that repeat the same text and price, so a test can tell a
        // prompt left alone from one shown again.
        ++mShows;
    }
    void Hide(int32_t kind) override { mShown.erase(kind); }
    std::map<int32_t, std::pair<std::u16string, int32_t>> mShown;
    int32_t mShows = 0;
};

// The input library's source reading the window layer's key state, as the desktop installs it
// while it runs; the buttons optionally swapped.
class cWindowKeysSource final : public Zo::Input::IInputSource
{
public:
    // The leading :: reaches the window layer's function. Without it the name would find this
    // member, which would call itself without end.
    uint16_t GetAsyncKeyState(int32_t key) override { return uint16_t(::GetAsyncKeyState(key)); }
    uint16_t GetKeyState(int32_t key) override { return uint16_t(::GetKeyState(key)); }
    bool GetKeyboardState(uint8_t[256]) override { return false; }
    bool AreMouseButtonsSwapped() override { return mSwapped; }
    bool GetCursorPos(int32_t&, int32_t&) override { return false; }
    bool SetCursorPos(int32_t, int32_t) override { return false; }
    bool mSwapped = false;
};

struct Frame : EditorModeFixture
{
    // Kept apart from SetUp so that a test can set the save services or a config key before the
    // mode is entered.
    void Enter()
    {
        mode->SetCreatureInfo(new cEditorCreatureInfo);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetPrompts(&prompts);
    }
    void TearDown() override
    {
        mode->SetPrompts(nullptr);
        // Pointer state goes before the parts do, since a test may leave the mode with a hover
        // part that is released just below.
        mode->ClearPointerState();
        for (cEditorRigblock* part : parts)
            part->Release();
        EditorModeFixture::TearDown();
    }
    // The price goes into the first block integer, which is where the prompts' amounts come from.
    // The fixture holds one reference until TearDown, so tests can use the returned pointer
    // freely.
    cEditorRigblock* Part(int32_t price)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->mBlockInts[0] = price;
        parts.push_back(part);
        return part;
    }
    cRecordingPrompts prompts;
    std::vector<cEditorRigblock*> parts;
};

TEST_F(Frame, ThePreviewTurnsByAShareOfTheDifferenceThatGrowsWithTheFrame)
{
    // The share is the milliseconds times 0.008, held within its limits: 1 ms gives 0.008 and is
    // raised to 0.01, 50 ms gives 0.4, and 200 ms gives 1.6 and is cut to 1, so the heading never
    // passes its target.
    struct Case
    {
        int32_t mMs;
        float mHeading;
    };
    // t = n * 0.008 within 0.01 .. 1 of the difference 1.
    const Case cases[] = {{0, 0.01f}, {1, 0.01f}, {50, 0.4f}, {125, 1.0f}, {200, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(cAppModeEditorBase::StepPreviewHeading(0.0f, 1.0f, c.mMs), c.mHeading, 1e-6f) << c.mMs;

    Enter();
    mode->SetPreviewHeadingTarget(1.0f);
    // A tenth of a millisecond falls under the lower limit, so the heading still moves by 0.01.
    // The 200 ms frame after it covers the whole remaining 0.99.
    mode->Update(0.0001f, 0.0001f);
    ASSERT_EQ(mode->mHeadings.size(), 1u);
    EXPECT_NEAR(mode->GetPreviewHeading(), 0.01f, 1e-6f);
    mode->Update(0.2f, 0.2f);
    EXPECT_NEAR(mode->GetPreviewHeading(), 1.0f, 1e-6f);
    mode->Update(0.2f, 0.2f); // at the target: no further step
    EXPECT_EQ(mode->mHeadings.size(), 2u);
}

TEST_F(Frame, TheLiveSkinsAreRebuiltEachBuildFrameAndTheBakeResultAppliedInTheOtherSubModes)
{
    cRecordingSaveServices services;
    mode->SetSaveServices(&services);
    Enter();
    mode->Update(0.0f, 0.033f);
    EXPECT_TRUE(services.mFrameLog.empty()); // no live set
    services.mbLiveSet = true;
    mode->SetSubMode(1, true); // paint
    // Cleared after the sub-mode change, so that the log holds only what the next frame does.
    services.mFrameLog.clear();
    mode->Update(0.0f, 0.033f);
    EXPECT_EQ(services.mFrameLog, std::vector<std::string>({"apply live"}));
    mode->SetSubMode(0, true);
    mode->SetHighlightFlagA(true); // a held interaction's highlight
    services.mFrameLog.clear();
    mode->Update(0.0f, 0.033f);
    EXPECT_EQ(services.mFrameLog, std::vector<std::string>({"update live 0 1"}));
    // The fixture's TearDown does not unhook the services, and this local ends with the test.
    mode->SetSaveServices(nullptr);
}

TEST_F(Frame, TheFirstFramesWaitForTheViewer)
{
    Enter();
    mode->SetPreviewHeadingTarget(1.0f);
    mode->mPendingWork = 1;
    // A 200 ms frame would reach the target in one step, so an empty heading list shows that the
    // frame stopped before the turning.
    mode->Update(0.2f, 0.2f);
    mode->Update(0.2f, 0.2f);
    EXPECT_TRUE(mode->mHeadings.empty());
    mode->mPendingWork = 0;
    mode->Update(0.2f, 0.2f);
    EXPECT_EQ(mode->mHeadings.size(), 1u);
    // Later loads no longer hold the frame up.
    mode->mPendingWork = 3;
    // The heading already stands at 1, where no step would be taken in any case; a new target is
    // needed to show that the frame runs on despite the pending work.
    mode->SetPreviewHeadingTarget(2.0f);
    mode->Update(0.2f, 0.2f);
    EXPECT_EQ(mode->mHeadings.size(), 2u);
}

TEST_F(Frame, APressWhoseButtonIsNoLongerDownIsReleased)
{
    Enter();
    cEditorRigblock* part = Part(0);
    mode->SetSelectedPart(part, true);
    EXPECT_FALSE(mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0)); // a still click on empty space
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetSelectedPart(), part); // still held
    // No OnMouseUp is sent. The frame itself finds the button up and ends the press, and the end
    // of a still click on empty space clears the selection.
    mode->mbButtonDown = false;
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetSelectedPart(), nullptr);
}

TEST_F(Frame, TheModeAsksTheWindowLayerWhichButtonIsDown)
{
    // The window layer's key state of the left (0x01), right (0x02) and middle (0x04) buttons;
    // the mode names them 1000 left, 1001 middle, 1002 right, and no other id is a button. With
    // the buttons swapped, the logical left button is the physical right one.
    cWindowKeysSource source;
    // Installed for this scope only; the source is declared first and so outlives the
    // installation.
    Zo::Input::cScopedInputSource installed(source);
    struct Case
    {
        // The physical button's key code. With the buttons swapped, holding 0x01 must answer for
        // the right button and 0x02 for the left, while the middle one is unaffected.
        int held; // 0: none
        bool swapped;
        bool left, middle, right;
    };
    const Case cases[] = {{0, false, false, false, false},
                          {0x01, false, true, false, false},
                          {0x04, false, false, true, false},
                          {0x02, false, false, false, true},
                          {0x01, true, false, false, true},
                          {0x02, true, true, false, false},
                          {0x04, true, false, true, false}};
    for (const Case& c : cases)
    {
        source.mSwapped = c.swapped;
        if (c.held)
            Win32Layer::SetKeyDown(c.held, true);
        EXPECT_EQ(mode->WindowButtonDown(kEditorButtonLeft), c.left) << c.held << c.swapped;
        EXPECT_EQ(mode->WindowButtonDown(kEditorButtonMiddle), c.middle) << c.held << c.swapped;
        EXPECT_EQ(mode->WindowButtonDown(kEditorButtonRight), c.right) << c.held << c.swapped;
        // 1003 and 999 lie just outside the three button ids, one on either side.
        EXPECT_FALSE(mode->WindowButtonDown(1003)) << c.held;
        EXPECT_FALSE(mode->WindowButtonDown(999)) << c.held;
        // The key state belongs to the window layer and outlasts the loop pass, so it is reset
        // before the next case.
        if (c.held)
            Win32Layer::SetKeyDown(c.held, false);
    }
}

TEST_F(Frame, AltOverAPartShowsTheCopyPriceUntilItIsReleased)
{
    Enter();
    cEditorRigblock* part = Part(40);
    cEditorRigblock* child = Part(25);
    part->AddChild(child);
    mode->SetHoverPart(part, -1);
    // Key 18 is Alt. The key press changes the mode's state, and the prompt is checked after the
    // frame that follows.
    mode->OnKeyDown(18, 4);
    mode->Update(0.016f, 0.016f);
    ASSERT_TRUE(prompts.IsShown(IEditorPrompts::kCopy));
    EXPECT_EQ(prompts.mShown[IEditorPrompts::kCopy].first, u"Copy For ");
    // The price takes in the part's children: 40 for the part and 25 for the child.
    EXPECT_EQ(prompts.mShown[IEditorPrompts::kCopy].second, 65);
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(prompts.mShows, 1); // the same price is not shown again
    mode->OnKeyUp(18, 0);
    mode->Update(0.016f, 0.016f);
    EXPECT_FALSE(prompts.IsShown(IEditorPrompts::kCopy));
    // Unlinked while both parts are still alive, before TearDown releases them one by one.
    part->RemoveChild(child);
}

TEST_F(Frame, TheSellPromptStaysAsItWasShown)
{
    SetKey(Config(), 0xD3A86352u, 1, 2, 3);
    Enter();
    cEditorRigblock* marked = Part(30);
    mode->GetModel()->AddRigblock(marked);
    mode->SetCurrentPart(marked);
    mode->Update(0.016f, 0.016f);
    EXPECT_FALSE(prompts.IsShown(IEditorPrompts::kSell));
    // Being the current part is not enough for the sell prompt, as the frame above shows. It comes
    // up once these two flags are set, and clearing flag 37 alone takes it down again.
    marked->SetFlag(37, true);
    marked->SetFlag(1, true);
    mode->Update(0.016f, 0.016f);
    ASSERT_TRUE(prompts.IsShown(IEditorPrompts::kSell));
    EXPECT_EQ(prompts.mShown[IEditorPrompts::kSell].first, u"Sell For ");
    EXPECT_EQ(prompts.mShown[IEditorPrompts::kSell].second, 30);
    // A changed price does not reach a sell prompt that is already up: it stays at 30 and Show is
    // not called a second time.
    marked->mBlockInts[0] = 99;
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(prompts.mShown[IEditorPrompts::kSell].second, 30);
    EXPECT_EQ(prompts.mShows, 1);
    marked->SetFlag(37, false);
    mode->Update(0.016f, 0.016f);
    EXPECT_FALSE(prompts.IsShown(IEditorPrompts::kSell));
}

} // namespace

#include "editor/tools/EditorEventMessage.h"

namespace {

TEST_F(Frame, TheFrameHandlesThePendingPartEventOnce)
{
    Enter();
    cEditorEventMessage::Fields fields;
    fields.mKind = kEditorEventPartDetached;
    fields.mpModel = mode->GetModel();
    auto* event = new cEditorEventMessage(fields);
    event->AddRef();
    EXPECT_TRUE(mode->HandleMessage(kMsgEditorEvent, event));
    EXPECT_EQ(mode->GetPendingPartEvent(), event);
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetPendingPartEvent(), nullptr);
    EXPECT_EQ(mode->GetUsageFlag(1), 1);
    // Back to the test's own reference, so the mode has dropped the one it held while the event
    // was pending.
    EXPECT_EQ(event->GetRefCount(), 1);
    event->Release();
}

// A hint an editor action triggers comes on screen with the mode's next frame: the frame runs
// the hint manager's step, which takes the triggered hint from ready to fading in.
TEST_F(Frame, AHintTriggeredBetweenFramesComesOnScreenWithTheNextFrame)
{
    EditorUITest::ListingPropertyManager listing;
    listing.Make(0x44F89E14u, kHintGroup);
    // The listing manager stands in just while Init looks up the hints. The fixture's own
    // properties return before the mode is entered, because the mode reads its settings from them.
    SetPropertyManager(&listing);
    auto* hints = new HintManager;
    hints->AddRef();
    hints->Init(nullptr);
    SetPropertyManager(&properties);
    SetHintManager(hints);
    HintRecord* hint = hints->FindHint(0x44F89E14u);
    ASSERT_NE(hint, nullptr);
    Enter();
    mode->Update(0.016f, 0.016f);
    hints->ActivateHint(0x44F89E14u);
    // ActivateHint only makes the hint ready; it becomes the current one when the frame runs the
    // manager's step.
    EXPECT_EQ(hint->mState, kHintReady);
    EXPECT_EQ(hints->GetCurrentHint(), nullptr);
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(hints->GetCurrentHint(), hint);
    EXPECT_EQ(hint->mState, kHintFadingIn);
    SetHintManager(nullptr);
    hints->Shutdown();
    hints->Release();
}

TEST_F(Frame, TheEditFinishesOnlyOnceTheFinishEffectAndAnimationAreDone)
{
    Enter();
    mode->SetFinishWord(cAppModeEditorBase::kFinishRequested, 1);
    mode->SetFinishWord(cAppModeEditorBase::kFinishEffect, 1);
    mode->SetFinishWord(cAppModeEditorBase::kFinishAnimationPending, 1);
    // The save is marked as not pending, so the effect and the animation are the two things left
    // to hold the finish back.
    mode->SetFinishWord(cAppModeEditorBase::kFinishSavePending, 0);
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishRequested), 1);
    EXPECT_TRUE(mode->HandleMessage(0x0462C656u, nullptr)); // the finish effect ended
    // The message ended the effect, yet the request stays at 1 because the animation is still
    // pending. It takes the frame after both are done to move it on.
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishRequested), 1);
    mode->SetFinishWord(cAppModeEditorBase::kFinishAnimationPending, 0);
    mode->Update(0.016f, 0.016f);
    EXPECT_NE(mode->GetFinishWord(cAppModeEditorBase::kFinishRequested), 1);
}

} // namespace
