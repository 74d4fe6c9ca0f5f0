// The game's editor mode as its real stats screen asks it: the state the command flow reads,
// the leaving commands ending the edit, the action buttons on the undo history, the camera
// buttons, the type picker's model types, the input the screen's blocker forwards and the
// cursor the screen brings back.

#include "editor/mode/game/GameEditorScreen.h"

#include "editor/mode/game/EditorScreenHooks.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/mode/game/tests/support/GameEditorModeFixture.h"
#include "editor/ui/EditorUINeighbours.h"

#include "app/kernel/PropertyList.h"
#include "app/script/modes/ICameraManager.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorCamera.h"
#include "editor/tools/NullTool.h"
#include "ui/windows/IEditorUIAnimator.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace gameeditortest;
using game_test::TreeLayout;
using game_test::TreeLayouts;

class cCameras final : public ICameraManager
{
public:
    // The count is a constant because the one instance is static and must not be deleted through
    // its references.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    bool Initialize(const char*) override { return true; }
    bool Shutdown() override { return true; }
    void SetViewer(IViewer*) override {}
    bool SelectCameraByHash(uint32_t) override { return true; }
    void* CastActiveCamera(uint32_t typeId) override { return mpActive ? mpActive->Cast(typeId) : nullptr; }
    // Borrowed: the fixture holds the reference to the camera.
    ICameraController* mpActive = nullptr;
};
// Static because the factory in SetUp is a lambda without captures and can only hand out the
// address of something that lives this long.
cCameras gCameras;

// Counts the messages that end an edit.
struct cEndCounter final : Zo::Messaging::IHandler
{
    // Any id other than the saved one counts as a mode switch. That holds only while the counter
    // is registered for just the two ids added in SetUp.
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        (id == kMsgEditorCreationSaved ? mSaved : mModeSwitches) += 1;
        // Reports the message as not handled, so that counting it does not claim it.
        return false;
    }
    int32_t mSaved = 0;
    int32_t mModeSwitches = 0;
};

// One recorded FadeCursor call. The fields stand in the order of its arguments, which the brace
// initialization in cCursorAnimator relies on.
struct cCursorFade
{
    uint32_t mCursor;
    float mEnd;
    float mDuration;
    int32_t mCurve;
};

// Keeps the cursor fades in call order and drops the instance and morph animations.
class cCursorAnimator final : public IEditorUIAnimator
{
public:
    void AnimateInstance(EditorInstance*, int32_t, float, float, int32_t) override {}
    void AnimateMorphChannel(EditorInstance*, IEditorModelWorld*, uint32_t, float, float, int32_t) override {}
    void FadeCursor(uint32_t cursorId, float end, float duration, int32_t curve) override
    {
        mFades.push_back({cursorId, end, duration, curve});
    }
    std::vector<cCursorFade> mFades;
};

struct GameEditorScreenHostTest : GameEditorFixture
{
    void SetUp() override
    {
        // gCameras outlives each test, so a camera left by an earlier one is dropped first.
        gCameras.mpActive = nullptr;
        // Installed before the base fixture is set up and removed after it is torn down, so the
        // mode has this manager for its whole life.
        SetCameraManagerFactory([]() -> ICameraManager* { return &gCameras; });
        GameEditorFixture::SetUp();
        // These are copies, taken after the base SetUp so that whatever it configured is restored
        // too.
        mSavedUI = EditorUINeighbours();
        mSavedScreens = EditorScreenHooks();
        mSavedStats = EditorStatsDefaults();
        EditorUINeighbours().mpLayouts = &mLayouts;
        // Gives a layout nothing but a top window of 800 by 600.
        mLayouts.mFill = [](TreeLayout& layout) { layout.mRoot.Add(cEditorSharedUI::kTopWindow, {0, 0, 800, 600}); };
        EditorStatsDefaults().mTelemetry = [](const char*, const char*) {};
        EditorStatsDefaults().mOpenFlashScreens = false;
        InstallGameEditorScreens();
        server.AddHandler(&mEnds, kMsgEditorCreationSaved);
        server.AddHandler(&mEnds, cAppModeEditorBase::kMsgSetAppMode);
    }
    void TearDown() override
    {
        // The counter is a member of the fixture, so it must be off the server before the fixture
        // goes. Removing it first also keeps the mode switch below out of the counts.
        server.RemoveHandler(&mEnds, kMsgEditorCreationSaved, Zo::Messaging::kPriorityAny);
        server.RemoveHandler(&mEnds, cAppModeEditorBase::kMsgSetAppMode, Zo::Messaging::kPriorityAny);
        // Tests that leave the edit open end it here, while the layouts and screen hooks are still
        // in place.
        if (manager->GetCurrentMode() == static_cast<IAppMode*>(mode))
            manager->SetModeById(kTrundleModeId);
        cAppModeEditor::SetScreenHooks({});
        EditorScreenHooks() = mSavedScreens;
        EditorStatsDefaults() = mSavedStats;
        EditorUINeighbours() = mSavedUI;
        GameEditorFixture::TearDown();
        SetCameraManagerFactory(nullptr);
        if (mpCamera)
            mpCamera->Release();
    }
    // Null while no edit is open, and Screen passes that null on. The cast relies on the screens
    // installed in SetUp.
    sGameEditorScreen* Session() const { return static_cast<sGameEditorScreen*>(mode->GetGameScreen()); }
    cEditorStatsScreen* Screen() const { return Session() ? Session()->mpScreen : nullptr; }
    // Dereferences the session, so it may be called only while the editor is open.
    IEditorScreenHost& Host() const { return Session()->mSource; }
    // Not part of SetUp, so a test can first check the mode without a camera. Call it once per
    // test: TearDown releases a single camera.
    void UseEditorCamera()
    {
        mpCamera = new cEditorCamera(nullptr);
        mpCamera->AddRef();
        gCameras.mpActive = mpCamera;
    }

    TreeLayouts mLayouts;
    sEditorUINeighbours mSavedUI;
    sEditorScreenHooks mSavedScreens;
    sEditorStatsNeighbours mSavedStats;
    cEndCounter mEnds;
    cEditorCamera* mpCamera = nullptr;
};

TEST_F(GameEditorScreenHostTest, TheLeavingCommandsOfASavedEditEndIt)
{
    // 258 hands back the record of the last save, 259 that of the creature information; both
    // run without a box while the creation is saved.
    for (uint32_t command : {258u, 259u})
    {
        // The second pass enters the editor again from the trundle mode the first one ended in, so
        // the counts restart and both passes expect exactly 1.
        mEnds = {};
        EnterWithInventory();
        ASSERT_NE(Screen(), nullptr);
        ASSERT_TRUE(Session()->mbInitialized);
        // Nothing changed since the edit began: the creation counts as saved and valid.
        EXPECT_EQ(Host().GetState(), 3);
        Screen()->RequestCommand(command);
        // The edit ends on the next frame, outside the screen's click: the record goes back
        // once and the App leaves the editor.
        EXPECT_EQ(mEnds.mModeSwitches, 0) << command;
        EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishRequested), 1) << command;
        mode->Update(0.0f, 0.016f);
        EXPECT_EQ(mEnds.mSaved, 1) << command;
        EXPECT_EQ(mEnds.mModeSwitches, 1) << command;
        EXPECT_EQ(manager->GetCurrentModeId(), kTrundleModeId) << command;
        EXPECT_EQ(mode->GetGameScreen(), nullptr) << command;
    }
}

TEST_F(GameEditorScreenHostTest, LeavingThePreviewGoesBackToBuilding)
{
    EnterWithInventory();
    // The preview refuses an empty model, so the edit needs a part first.
    mode->GetModel()->AddRigblock(new cEditorRigblock);
    ASSERT_TRUE(mode->SetSubMode(2, true));
    // With 2 as the first argument the call only changes the sub-mode and the edit stays open.
    Host().Leave(2, 2, true);
    EXPECT_EQ(mode->GetSubMode(), 0);
}

TEST_F(GameEditorScreenHostTest, ASubModeTheModeTookItselfIsTheScreensAfterTheNextFrame)
{
    EnterWithInventory();
    ASSERT_NE(Screen(), nullptr);
    ASSERT_EQ(Screen()->GetMode(), 0);
    // Changed on the mode directly, past the screen, which has to follow during the Update below.
    ASSERT_TRUE(mode->SetSubMode(1, false));
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(Screen()->GetSubMode(), 1);
    EXPECT_EQ(Screen()->GetMode(), 1);
    ASSERT_TRUE(mode->SetSubMode(0, false));
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(Screen()->GetMode(), 0);
}

TEST_F(GameEditorScreenHostTest, WithChangesTheLeavingCommandAsksAndTheFourthButtonLeaves)
{
    EnterWithInventory();
    // This flag alone turns the state from 3, as in the saved edit above, to 0, and so makes the
    // command ask.
    mode->mbModified = 1;
    EXPECT_EQ(Host().GetState(), 0);
    EXPECT_TRUE(Host().IsModified());
    Screen()->RequestCommand(259);
    EXPECT_EQ(Screen()->GetDialogId(), 0xC6BDFCCCu);
    // The command waits behind the dialog, and nothing has been asked of the mode yet.
    EXPECT_EQ(Screen()->GetPendingCommand(), 259u);
    EXPECT_EQ(mEnds.mModeSwitches, 0);

    // This answer lets the waiting 259 run; as with a saved edit, the next Update carries it out.
    Screen()->OnDialogResult(0x05107B1Au);
    // A second request while the first is under way changes nothing.
    Host().Leave(1, 2, true);
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(mEnds.mSaved, 1);
    EXPECT_EQ(mEnds.mModeSwitches, 1);
    EXPECT_EQ(manager->GetCurrentModeId(), kTrundleModeId);
}

TEST_F(GameEditorScreenHostTest, ASaveThatCannotStartLeavesTheEditOpen)
{
    EnterWithInventory();
    mode->mbModified = 1;
    // Without the save's neighbours the save stops, and with it the finish request.
    Host().Leave(0, 2, true);
    EXPECT_EQ(mEnds.mModeSwitches, 0);
    // Read without an Update in between: the request is already withdrawn when Leave returns.
    EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishRequested), 0);
    EXPECT_EQ(manager->GetCurrentMode(), static_cast<IAppMode*>(mode));
}

// A tool that tells when its gesture is ended.
struct cEndedTool final : cNullTool
{
    void End() override { ++mEnds; }
    int32_t mEnds = 0;
};

TEST_F(GameEditorScreenHostTest, GoingBackToBuildingEndsTheCurrentTool)
{
    EnterWithInventory();
    auto* tool = new cEndedTool;
    // The first reference is the test's. The second stands for the mode's, because the assignment
    // to mpCurrentTool is a plain pointer write that counts nothing.
    tool->AddRef();
    tool->AddRef(); // the mode's
    mode->mpCurrentTool = tool;
    Screen()->RequestCommand(260);
    EXPECT_EQ(mode->GetCurrentTool(), nullptr);
    EXPECT_EQ(tool->mEnds, 1);
    // Two references less the one the mode gave back. A count of 2 would mean that it kept its
    // reference, and 0 that it released one too many.
    EXPECT_EQ(tool->GetRefCount(), 1);
    tool->Release();
}

TEST_F(GameEditorScreenHostTest, TheActionButtonsStepTheUndoHistoryBackAndForward)
{
    EnterWithInventory();
    mode->PushUndo(false, nullptr);
    // Entering the editor gives position 1 and the push moves it to 2.
    ASSERT_EQ(mode->GetUndoPosition(), 2);
    Host().OnActionButton1(1, 1);
    EXPECT_EQ(mode->GetUndoPosition(), 1);
    EXPECT_TRUE(mode->CanRedo());
    Host().OnActionButton2();
    EXPECT_EQ(mode->GetUndoPosition(), 2);
    EXPECT_FALSE(mode->CanRedo());
}

TEST_F(GameEditorScreenHostTest, TheCameraButtonsZoomAndTurnTheEditorCamera)
{
    EnterWithInventory();
    EXPECT_FALSE(Host().HasCameraController());
    Host().ZoomCamera(0.015f); // without a camera: nothing
    UseEditorCamera();
    ASSERT_TRUE(Host().HasCameraController());
    // Distance 10 x (1 + 0.015), then x (1 - 0.015); the limits are 5 and 25.
    Host().ZoomCamera(0.015f);
    // The target values are read, so no frame has to pass for the camera to get there.
    EXPECT_FLOAT_EQ(mpCamera->GetTargetDistance(), 10.15f);
    Host().ZoomCamera(-0.015f);
    // Each zoom multiplies the current distance, so equal steps in and out do not cancel: 10.15 x
    // 0.985 is about 9.998, not 10.
    EXPECT_FLOAT_EQ(mpCamera->GetTargetDistance(), 10.15f * 0.985f);
    EXPECT_TRUE(mpCamera->HasUserMoved());
    Host().ZoomCamera(5.0f);
    // About 10 x (1 + 5) = 60, cut to the upper limit.
    EXPECT_FLOAT_EQ(mpCamera->GetTargetDistance(), 25.0f);
    Host().ZoomCamera(-0.99f);
    // 25 x (1 - 0.99) = 0.25, raised to the lower limit.
    EXPECT_FLOAT_EQ(mpCamera->GetTargetDistance(), 5.0f);
    // Each held update turns by the same step.
    Host().TurnCamera(0.02f);
    Host().TurnCamera(0.02f);
    // The steps add up, 0.02 + 0.02 = 0.04, and the opposite turn takes one of them back.
    EXPECT_FLOAT_EQ(mpCamera->GetTargetYaw(), 0.04f);
    Host().TurnCamera(-0.02f);
    EXPECT_FLOAT_EQ(mpCamera->GetTargetYaw(), 0.02f);
}

TEST_F(GameEditorScreenHostTest, TheTypePickerOffersTheAcceptedModelTypes)
{
    const Zo::ResourceKey types[2] = {{0x5A505F17u, 0, 0}, {0x7933DA24u, 0, 0}};
    // Set before the editor is entered, because the mode reads its configuration on entry.
    ASSERT_TRUE(cPropertyList::SetArrayKey(&Config(), 0xB0351B13u, 2, types));
    EnterWithInventory();
    ASSERT_EQ(Host().GetModelTypeCount(), 2);
    struct Case
    {
        int32_t index;
        uint32_t id;
    };
    // One past the end and a negative index both give 0 instead of reading outside the list.
    for (const Case& c : {Case{0, 0x5A505F17u}, Case{1, 0x7933DA24u}, Case{2, 0u}, Case{-1, 0u}})
        EXPECT_EQ(Host().GetModelTypeId(c.index), c.id) << c.index;
    Host().SetModelType(0x7933DA24u);
    EXPECT_EQ(mode->GetModel()->mModelType, 0x7933DA24u);
    EXPECT_EQ(Host().GetModelType(), 0x7933DA24u);
}

TEST_F(GameEditorScreenHostTest, WithoutAcceptedTypesOnlyTheModelsOwnTypeIsOffered)
{
    EnterWithInventory();
    mode->GetModel()->mModelType = 0x30984907u;
    // With no list configured the count is still 1: index 0 gives the model's own type and index 1
    // is already out of range.
    EXPECT_EQ(Host().GetModelTypeCount(), 1);
    EXPECT_EQ(Host().GetModelTypeId(0), 0x30984907u);
    EXPECT_EQ(Host().GetModelTypeId(1), 0u);
}

TEST_F(GameEditorScreenHostTest, TheBlockersPressesReachTheModeAsTheLeftButton)
{
    EnterWithInventory();
    const float press[3] = {120.0f, 80.0f, 0.0f};
    Host().OnButtonDown(press);
    // 1000 is the id the mode uses for the left button, the same one passed to OnMouseDown further
    // down.
    EXPECT_EQ(mode->mLastMouseEvent, 1000);
    Host().OnButtonUp(press);
    // Coordinates that are no numbers or out of range reach the mode as 0 without harm.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In C++ converting a NaN, an infinity or 1e20 to int is undefined, so such values have to be
    // replaced before any conversion.
    const float wild[3] = {nan, 1e20f, -std::numeric_limits<float>::infinity()};
    Host().OnPointerMoved(wild);
    Host().OnWheel(0, wild);
    Host().OnButtonDown(wild);
    EXPECT_EQ(mode->mLastMouseEvent, 1000);
}

TEST_F(GameEditorScreenHostTest, ThePendingCursorFadeIsResetOnce)
{
    cCursorAnimator animator;
    IEditorUIAnimator* previous = GetEditorUIAnimator();
    SetEditorUIAnimator(&animator);
    // Declared after the animator, so it runs first and the global pointer never refers to a
    // destroyed object.
    const Zo::Test::tOnScopeEnd restoreAnimator{[&] { SetEditorUIAnimator(previous); }};
    EnterWithInventory();
    Host().RunPendingUIAnimation();
    EXPECT_TRUE(animator.mFades.empty());
    mode->mbCursorStale = 1;
    // The first call sends the fade and clears the flag; the second finds it cleared and sends
    // nothing.
    Host().RunPendingUIAnimation();
    Host().RunPendingUIAnimation();
    ASSERT_EQ(animator.mFades.size(), 1u);
    EXPECT_EQ(animator.mFades[0].mCursor, 0x1002u);
    EXPECT_EQ(animator.mFades[0].mEnd, 0.0f);
    EXPECT_EQ(animator.mFades[0].mDuration, 0.0f);
    EXPECT_EQ(animator.mFades[0].mCurve, 1);
    EXPECT_EQ(mode->mbCursorStale, 0);
}

TEST_F(GameEditorScreenHostTest, APressWhileTheCursorIsStaleOnlyResetsItsFade)
{
    cCursorAnimator animator;
    IEditorUIAnimator* previous = GetEditorUIAnimator();
    SetEditorUIAnimator(&animator);
    const Zo::Test::tOnScopeEnd restoreAnimator{[&] { SetEditorUIAnimator(previous); }};
    EnterWithInventory();
    mode->mbCursorStale = 1;
    // The press is reported as handled although all it does is reset the fade.
    EXPECT_TRUE(mode->OnMouseDown(1000, 10, 20, 0));
    ASSERT_EQ(animator.mFades.size(), 1u);
    EXPECT_EQ(animator.mFades[0].mCursor, 0x1002u);
    EXPECT_EQ(mode->mbCursorStale, 0);
}

TEST_F(GameEditorScreenHostTest, PreviewNeedsACreatureInTheEditor)
{
    EnterWithInventory();
    EXPECT_FALSE(Host().HasBakedCreature());
    // Sub-mode 2 is the preview, and the screen refuses it while the model has no parts.
    EXPECT_FALSE(Screen()->SetMode(2));
    mode->GetModel()->AddRigblock(new cEditorRigblock);
    // One part in the model is enough; nothing is baked in this test.
    EXPECT_TRUE(Host().HasBakedCreature());
}

TEST_F(GameEditorScreenHostTest, AKeyWithoutAStoredModelIsNoCreation)
{
    EnterWithInventory();
    // No model is stored under this key, so the host answers false and type 0 rather than failing.
    const Zo::ResourceKey key{0x12345678u, 0x2B978C46u, 0x40626000u};
    EXPECT_FALSE(Host().IsCreation(key));
    EXPECT_EQ(Host().GetCreationModelType(key), 0u);
}

} // namespace
