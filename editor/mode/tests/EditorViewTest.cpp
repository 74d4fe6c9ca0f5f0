// The held interaction's end, the cursor of the pointer's state and the preview sub-mode's sound.

#include "editor/mode/IEditorHeldInteraction.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"

#include "app/kernel/assets/ICursorManager.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editormodetest {
namespace {

class cRecordingHold final : public IEditorHeldInteraction
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    // Only counts and deletes nothing, so a hold can live on the stack and its count can still be
    // read after the last release.
    int32_t Release() override { return --mRefCount; }
    void End(int32_t code) override { mEnds.push_back(code); }
    int32_t mRefCount = 0;
    std::vector<int32_t> mEnds;
};

class cRecordingCursors final : public ICursorManager
{
public:
    bool SetActiveCursor(uint32_t id) override
    {
        mSet.push_back(id);
        // The chosen cursor becomes the active one, so a later query answers it as a working
        // manager would.
        mCurrent = id;
        return true;
    }
    uint32_t GetActiveCursorID() const override { return mCurrent; }
    uint32_t mCurrent = 0;
    std::vector<uint32_t> mSet;
};

class cRecordingSound final : public ISoundSystem
{
public:
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float*) override {}
    // Voices are numbered from 1 upward, which lets the log show which start a stop belongs to.
    uint32_t NewVoice() override { return ++mLastVoice; }
    void StartSoundOnVoice(uint32_t soundId, uint32_t voice) override
    {
        mLog.push_back("start " + std::to_string(soundId) + " on " + std::to_string(voice));
    }
    void StopVoice(uint32_t voice, uint32_t flag) override
    {
        mLog.push_back("stop " + std::to_string(voice) + " " + std::to_string(flag));
    }
    uint32_t mLastVoice = 0;
    // One log for starts and stops keeps their order relative to each other, which two separate
    // lists would lose.
    std::vector<std::string> mLog;
};

struct EditorView : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        Config();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    }
    void TearDown() override
    {
        // A test's local hold is destroyed before TearDown runs, so a test has to get the mode to
        // let go of it within its own body, as the hold tests below do.
        mode->SetHeldInteraction(nullptr);
        EditorModeFixture::TearDown();
    }
};

TEST_F(EditorView, EndGrabEndsTheHoldWithZeroAndLetsItGo)
{
    cRecordingHold hold;
    mode->SetHeldInteraction(&hold);
    // The count starts at 0 and the test takes no reference itself, so this 1 is the mode's own.
    EXPECT_EQ(hold.mRefCount, 1);
    mode->EndGrab();
    EXPECT_EQ(hold.mEnds, (std::vector<int32_t>{0}));
    EXPECT_EQ(hold.mRefCount, 0);
    EXPECT_EQ(mode->GetHeldInteraction(), nullptr);
    mode->EndGrab(); // nothing held: nothing happens
    EXPECT_EQ(hold.mEnds.size(), 1u);
}

// The same hold goes through two sub-mode changes. The first, with the flag unset, leaves it
// alone; the second, with the flag set, ends it with code 0 and also clears the flag.
TEST_F(EditorView, LeavingASubModeEndsTheHoldOnlyWhileHighlightFlagAIsSet)
{
    cRecordingHold hold;
    mode->SetHeldInteraction(&hold);
    ASSERT_TRUE(mode->SetSubMode(1, false));
    EXPECT_TRUE(hold.mEnds.empty());
    EXPECT_EQ(mode->GetHeldInteraction(), &hold);

    mode->SetHighlightFlagA(true);
    ASSERT_TRUE(mode->SetSubMode(0, false));
    EXPECT_EQ(hold.mEnds, (std::vector<int32_t>{0}));
    EXPECT_EQ(mode->GetHeldInteraction(), nullptr);
    EXPECT_FALSE(mode->IsHighlightFlagA());
}

// Leaving the mode through the manager must end the hold just as EndGrab does, with code 0 and the
// reference given back.
TEST_F(EditorView, TheEndOfTheEditEndsTheHold)
{
    cRecordingHold hold;
    mode->SetHeldInteraction(&hold);
    manager->ExitCurrentMode();
    EXPECT_EQ(hold.mEnds, (std::vector<int32_t>{0}));
    EXPECT_EQ(hold.mRefCount, 0);
}

struct EditorCursor : EditorView
{
    void SetUp() override
    {
        EditorView::SetUp();
        mpPreviousCursors = GetCursorManager();
        // The setter also accepts the saved void pointer, so the type is lost in the call. The
        // cast makes sure that the address passed is that of the ICursorManager base, which is
        // what a reader has to convert it back to.
        SetCursorManager(static_cast<ICursorManager*>(&cursors));
        mode->SetSaveServices(&services);
    }
    void TearDown() override
    {
        mode->SetSaveServices(nullptr);
        SetCursorManager(mpPreviousCursors);
        EditorView::TearDown();
    }
    void* mpPreviousCursors = nullptr;
    cRecordingCursors cursors;
    cRecordingSaveServices services;
};

TEST_F(EditorCursor, TheCursorFollowsTheScreenTheCaptureTheFlagsAndTheBake)
{
    struct Case
    {
        uint32_t mCurrent;
        bool mScreen, mDragging, mCapture;
        uint32_t mFlags;
        bool mBaking;
        uint32_t mWanted; // 0: left as it is
    };
    // A wanted 0 has three different causes: the current cursor belongs to another owner, there is
    // no editor screen, or the right cursor is already active, as in the row with 0x1003 and in
    // the last row.
    const Case cases[] = {
        // Cursors of their own owners stay.
        {0x1001, true, true, false, 0, false, 0},
        {0x1012, true, true, false, 0, false, 0},
        {0x101A, true, true, false, 0, false, 0},
        // Just outside that range they do not.
        {0x1011, true, true, false, 0, false, 0x1002},
        {0x101B, true, true, false, 0, false, 0x1002},
        // No editor screen: nothing is chosen.
        {0x1005, false, true, false, 0, false, 0},
        // Outside the drag state: the wait cursor.
        {0x1002, true, false, false, 0x11, false, 0x1003},
        {0x1003, true, false, false, 0, false, 0},
        // In it: the capture first, then bit 4, bit 0, the bake.
        {0x1005, true, true, true, 0x11, true, 0x1002},
        {0x1005, true, true, false, 0x11, false, 0x1010},
        {0x1005, true, true, false, 0x10, false, 0x1010},
        {0x1005, true, true, false, 0x01, true, 0x100F},
        {0x1005, true, true, false, 0, true, 0x1003},
        {0x1005, true, true, false, 0, false, 0x1002},
        {0x1002, true, true, false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        // All rows share one mode, so each sets every input again and empties the record;
        // otherwise a row would depend on the one before it.
        cursors.mCurrent = c.mCurrent;
        cursors.mSet.clear();
        mode->mbScreenPresent = c.mScreen;
        mode->mbScreenDragging = c.mDragging;
        mode->mbMouseCaptured = c.mCapture;
        mode->SetCursorFlags(c.mFlags);
        services.mbLiveBaking = c.mBaking;
        // Most rows clear the stale byte, so it has to be set again before each update for the
        // check at the end of the loop to mean anything.
        mode->SetCursorStale();
        mode->UpdateCursor();
        const std::vector<uint32_t> expected = c.mWanted ? std::vector<uint32_t>{c.mWanted} : std::vector<uint32_t>{};
        EXPECT_EQ(cursors.mSet, expected) << std::hex << c.mCurrent << " flags " << c.mFlags;
        // A cursor that stays for its owner keeps the stale byte; every other case clears it.
        const bool kept = c.mCurrent == 0x1001 || (c.mCurrent >= 0x1012 && c.mCurrent <= 0x101A);
        // The row without a screen chooses no cursor either, but unlike the owners' cursors it
        // does clear the byte.
        EXPECT_EQ(mode->IsCursorStale(), kept) << std::hex << c.mCurrent;
    }
}

// Calls the mode's Update and not UpdateCursor, so it shows that the frame itself brings the
// cursor up to date. The drag state is not set here, which gives the wait cursor 0x1003, chosen
// once.
TEST_F(EditorCursor, TheFrameEndsWithTheCursor)
{
    mode->mbScreenPresent = true;
    cursors.mCurrent = 0x1005;
    mode->Update(0.016f, 0.016f);
    EXPECT_EQ(cursors.mSet, (std::vector<uint32_t>{0x1003}));
}

struct EditorPreviewSound : EditorView
{
    // The two property ids under which a part's data names its sound and the weight of that sound.
    static constexpr uint32_t kSoundId = 0x046D0560u;
    static constexpr uint32_t kWeightId = 0x046D0572u;
    void SetUp() override
    {
        EditorView::SetUp();
        mpPreviousSound = gNeighbourServices.mSoundSystem;
        gNeighbourServices.mSoundSystem = &sound;
        model = mode->GetModel();
        ASSERT_NE(model, nullptr);
        // The root has no sound of its own and serves as the parent of the parts that do, since a
        // part without a parent is not scored.
        root = Part(nullptr, 0, 0, 1, 0.5f, 2.0f);
    }
    void TearDown() override
    {
        gNeighbourServices.mSoundSystem = mpPreviousSound;
        EditorView::TearDown();
    }
    // A part of the model below the parent (none: a root) with a sound and its weight (sound 0:
    // a part whose data names none).
    cEditorRigblock* Part(cEditorRigblock* parent, uint32_t soundId, float weight, float scale, float minScale,
                          float maxScale)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(model);
        part->mScale = scale;
        part->mMinScale = minScale;
        part->mMaxScale = maxScale;
        // With sound 0 no property list is made at all, so such a part tests missing data and not
        // a stored zero.
        if (soundId != 0)
        {
            part->mpPropList = new cPropertyList;
            part->mpPropList->AddRef();
            part->mpPropList->SetProperty(kSoundId, ZoVariant(soundId));
            part->mpPropList->SetProperty(kWeightId, ZoVariant(weight));
        }
        model->AddRigblock(part);
        part->Release(); // the model keeps it
        if (parent)
            parent->AddChild(part);
        return part;
    }
    ISoundSystem* mpPreviousSound = nullptr;
    cRecordingSound sound;
    cEditorModel* model = nullptr;
    cEditorRigblock* root = nullptr;
};

TEST_F(EditorPreviewSound, ThePartWithTheLargestScoreSoundsInThePreviewAndStopsOutsideIt)
{
    // Scores: 1 / (2 - 0.5) x 3 = 2; 1.5 / (3 - 0) x 3 = 1.5; the root has no parent and its
    // score would be largest.
    Part(root, 11, 3.0f, 1.0f, 0.5f, 2.0f);
    cEditorRigblock* second = Part(root, 22, 3.0f, 1.5f, 0.0f, 3.0f);
    root->mpPropList = new cPropertyList;
    root->mpPropList->AddRef();
    root->mpPropList->SetProperty(kSoundId, ZoVariant(uint32_t(33)));
    // By the same formula the root would score 1 / (2 - 0.5) x 100, about 66.7, so it would win
    // clearly if parts without a parent were counted.
    root->mpPropList->SetProperty(kWeightId, ZoVariant(100.0f));

    mode->UpdatePreviewSound(); // the build sub-mode: no sound
    EXPECT_TRUE(sound.mLog.empty());

    mode->SetSubModeValue(2);
    mode->UpdatePreviewSound();
    mode->UpdatePreviewSound(); // the same sound keeps playing
    EXPECT_EQ(sound.mLog, (std::vector<std::string>{"start 11 on 1"}));
    EXPECT_EQ(mode->GetPreviewSoundId(), 11u);

    // 2.4 / 3 x 3 = 2.4 is now the largest: the sound changes.
    second->mScale = 2.4f;
    mode->UpdatePreviewSound();
    // The old voice is stopped before the new sound starts, and the new sound gets a fresh voice,
    // 2.
    EXPECT_EQ(sound.mLog, (std::vector<std::string>{"start 11 on 1", "stop 1 0", "start 22 on 2"}));

    // Outside the preview the playing voice is stopped and the remembered sound id returns to 0,
    // which stands for no sound.
    mode->SetSubModeValue(0);
    mode->UpdatePreviewSound();
    EXPECT_EQ(sound.mLog.back(), "stop 2 0");
    EXPECT_EQ(mode->GetPreviewSoundId(), 0u);
}

TEST_F(EditorPreviewSound, PartsWithoutASoundInTheirDataSoundNothing)
{
    // This part has a parent and so could be scored; only its missing sound data keeps the log
    // empty.
    Part(root, 0, 0, 1.0f, 0.5f, 2.0f);
    mode->SetSubModeValue(2);
    mode->UpdatePreviewSound();
    EXPECT_TRUE(sound.mLog.empty());
}

} // namespace
} // namespace editormodetest
