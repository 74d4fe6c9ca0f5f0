// Saving: the save and its sequence over the frames, the old records and the file names, the
// exports, storing and sharing, the bake requests after a save, thumbnails, the screen and
// hints, and the saves that cannot finish.

#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/system/ShaderData.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

namespace editormodetest {
namespace {

// Drives the mode through saves and exports and checks the recorded log, status lines and
// messages. A save begins in state 1 and moves on by UpdateSaveSequence, which stops where it
// needs a message: in state 2 for a pending capture, in 4 for the large thumbnail and in 5 for the
// small one. In state 6 the records have been written or have failed, and RunAfterSaveAction then
// ends the save. SaveFixture supplies the services and the messages that the sequence waits for.
// LiveBakeSetFixture turns on baking at save and follows the baked texture set instead.
constexpr uint32_t kCfgSaveGroup = 0x70104290u;
constexpr uint32_t kCfgEditorModelType = 0x100F322Fu;
constexpr uint32_t kCreatureGroup = 0x40626200u;
constexpr uint32_t kMsgThumbnail256 = 0x01C94703u;
constexpr uint32_t kMsgThumbnail128 = 0x01C94708u;
constexpr uint32_t kMsgGifFrameDone = 0x062628F0u;
constexpr uint32_t kMsgExported = 0x05B053B5u;

struct SaveFixture : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        // Both keys are in the config before the mode is entered, so that it starts as a creature
        // editor with the services' save group.
        SetKey(Config(), kCfgSaveGroup, 0, 0, services.mSaveGroup);
        SetKey(Config(), kCfgEditorModelType, 0, ModelKind::kCreature, 0);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetSaveServices(&services);
        mode->GetModel()->SetName(u"Beast");
        // The recorder listens to the export message just for these tests. TearDown takes it off
        // again before the base fixture is torn down.
        server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kMsgExported);
    }
    void TearDown() override
    {
        server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kMsgExported,
                             Zo::Messaging::kPriorityAny);
        EditorModeFixture::TearDown();
    }
    // Runs the save sequence with both thumbnails arriving.
    void RunSequence()
    {
        // The first update goes from state 1 to 4 and asks for the 256 thumbnail. After its
        // message the second writes the image, asks for the 128 one and stops at 5. After that
        // message the third writes the model and the metadata and reaches 6.
        mode->UpdateSaveSequence();
        server.Send(kMsgThumbnail256, nullptr);
        mode->UpdateSaveSequence();
        server.Send(kMsgThumbnail128, nullptr);
        mode->UpdateSaveSequence();
    }
    // Two undo steps, so that the model counts as modified.
    void Modify()
    {
        mode->PushUndo(false, nullptr);
        mode->PushUndo(false, nullptr);
        ASSERT_TRUE(mode->IsModified());
    }

    cRecordingSaveServices services;
    // For tests that call Save directly. SaveCreature picks its key itself.
    const Zo::ResourceKey key{0x1234u, ModelKind::kCreature, kCreatureGroup};
};

// Saves once as a cell and once as a creature and looks at shader data slot 566 when the thumbnail
// is requested. The value must be there for the cell and absent for the creature.
TEST_F(SaveFixture, ACellsThumbnailsRenderWithTheAppsCellParameter)
{
    constexpr uint32_t kAppCellParameter = 0x0678AFF6u;
    const float before = AppPropertyList().GetFloat(kAppCellParameter);
    AppPropertyList().SetFloat(kAppCellParameter, 0.625f);
    // Shader data and the app's property list are shared by the whole process. The scope guard
    // puts both back even when an ASSERT returns early.
    const Zo::Test::tOnScopeEnd restoreCell{[&] {
        SetShaderData(566, nullptr, true);
        AppPropertyList().SetFloat(kAppCellParameter, before);
    }};
    auto* info = new cEditorCreatureInfo;
    mode->SetCreatureInfo(info);
    struct Case
    {
        uint32_t modelType;
        bool published;
    };
    for (const Case c : {Case{0xDFAD9F51u, true}, Case{ModelKind::kCreature, false}})
    {
        // Cleared before each case, so that the value from the cell cannot be taken for one set by
        // the creature.
        SetShaderData(566, nullptr, true);
        mode->GetModel()->mModelType = c.modelType;
        mode->Save(key, 0);
        mode->UpdateSaveSequence();
        // State 4 is where the large thumbnail has been asked for, so the value has to be in place
        // by now for the render to see it.
        ASSERT_EQ(mode->GetSaveState(), 4);
        const auto* value = static_cast<const float*>(GetShaderData(566));
        EXPECT_EQ(value != nullptr, c.published) << std::hex << c.modelType;
        if (value) {
            // 0.625 is 5/8 and exact in binary, so comparing for equality is sound.
            EXPECT_EQ(*value, 0.625f);
        }
        // Ends the save without its thumbnails, so the next case can start a new one.
        mode->FinishSave();
    }
}

TEST_F(SaveFixture, ARedoKeepsTheNameDescriptionAndTagOfBeforeTheStep)
{
    mode->GetModel()->SetName(u"First");
    mode->PushUndo(false, nullptr);
    mode->GetModel()->SetName(u"Second");
    mode->PushUndo(false, nullptr);
    // Goes back from the step named "Second" to the one named "First". The redo below would bring
    // "Second" back if it took the name from the step.
    mode->Undo(false, true);
    ASSERT_TRUE(mode->CanRedo());
    mode->GetModel()->SetName(u"Renamed");
    mode->GetModel()->SetDescription(u"Told");
    // The tag is kept by the services and not by the model, so the redo has to preserve it
    // separately from the name and the description.
    services.mTag = u"big,red";
    mode->Redo();
    EXPECT_EQ(std::u16string(mode->GetModel()->GetName()), u"Renamed");
    EXPECT_EQ(std::u16string(mode->GetModel()->GetDescription()), u"Told");
    EXPECT_EQ(services.mTag, u"big,red");
}

// Holds the thumbnail message back to show that the sequence waits for it without a limit on
// frames, then lets the save run to its end and checks what is written at each state.
TEST_F(SaveFixture, TheSequenceWaitsForTheLargeThumbnailAndAsksForAFrameEachTime)
{
    mode->Save(key, 0);
    ASSERT_EQ(mode->GetSaveState(), 1);
    mode->UpdateSaveSequence();
    // No time-lapse frames: state 2 writes no GIF and goes on at once.
    EXPECT_EQ(mode->GetSaveState(), 4);
    EXPECT_EQ(services.Find("gif"), -1);
    ASSERT_EQ(services.mThumbnails.size(), 1u);
    EXPECT_EQ(services.mThumbnails[0].mSize, 256);
    EXPECT_EQ(services.mThumbnails[0].mDoneMessage, kMsgThumbnail256);
    // Without the message the state stays at 4, but each update still asks for another frame. With
    // the first update that makes 1 + 20 = 21 requests.
    for (int frame = 0; frame < 20; ++frame)
        mode->UpdateSaveSequence();
    EXPECT_EQ(mode->GetSaveState(), 4);
    EXPECT_EQ(services.mFrameRequests, 21);

    server.Send(kMsgThumbnail256, nullptr);
    mode->UpdateSaveSequence();
    EXPECT_EQ(mode->GetSaveState(), 5);
    // The large image goes into group 0x40626201, one above the creature's own group, where the
    // model and the metadata go.
    EXPECT_TRUE(services.Logged("write png A 00001234.2f7d0004.40626201"));
    server.Send(kMsgThumbnail128, nullptr);
    mode->UpdateSaveSequence();
    EXPECT_EQ(mode->GetSaveState(), 6);
    EXPECT_TRUE(services.Logged("write model A 00001234.1a99b06b.40626200"));
    EXPECT_TRUE(services.Logged("write metadata A 00001234.030bdee3.40626200"));
    EXPECT_EQ(services.Find("write skin"), -1); // no skin result
    // The last saved key is set at the end of the sequence, once the records are written. A failed
    // save leaves it as it was.
    EXPECT_EQ(mode->GetLastSavedKey(), key);
    EXPECT_EQ(mode->GetSavedCopy(), nullptr);
    EXPECT_EQ(services.mMetadata.mName, u"Beast");
}

// Here a time-lapse frame is still rendering when the save starts, so the sequence has to stop in
// state 2, where the test before it passed straight through.
TEST_F(SaveFixture, CapturedFramesAreWrittenOnceTheirRenderIsDone)
{
    mode->PushUndo(true, nullptr);
    // With true as its first argument PushUndo also captures a frame, which goes to tile 0.
    ASSERT_EQ(services.mTiles, std::vector<uint32_t>{0});
    EXPECT_EQ(services.mGifDoneMessage, kMsgGifFrameDone);
    // A capture while the render is pending queues nothing.
    mode->PushUndo(true, nullptr);
    EXPECT_EQ(services.mTiles.size(), 1u);

    mode->Save(key, 0);
    mode->UpdateSaveSequence();
    // The GIF needs the rendered frame, so the save stays here until the message for it arrives.
    EXPECT_EQ(mode->GetSaveState(), 2);
    server.Send(kMsgGifFrameDone, nullptr);
    mode->UpdateSaveSequence();
    // The update that writes the GIF goes on to request the thumbnail as well, so state 3 is not
    // seen from outside.
    EXPECT_EQ(mode->GetSaveState(), 4);
    // One captured step: one frame in atlas order, then the capture starts again.
    EXPECT_TRUE(services.Logged("gif GIF Name (PLACEHOLDER) 1 0"))
        << services.mLog[size_t(std::max(0, services.Find("gif")))];
    // Back to no steps, so frames of this save do not turn up in the GIF of the next.
    EXPECT_EQ(mode->GetGifCapture().GetStepCount(), 0u);
}

// Starts a save over three old keys and checks the first log lines in exact order: caches are
// emptied and the file name is set, with nothing deleted yet.
TEST_F(SaveFixture, OldRecordsLeaveTheCachesAtTheStartAndTheNamesAreSet)
{
    const Zo::ResourceKey model{0x1234u, 0x1A99B06Bu, kCreatureGroup};
    const Zo::ResourceKey list{0x1234u, 0x00B1B104u, kCreatureGroup};
    // This one gets no holder below, yet it has to leave the caches like the other two.
    const Zo::ResourceKey loose{0x1234u, 0x2F7D0004u, kCreatureGroup};
    services.mOldKeys = {model, list, loose};
    services.mHolders[KeyText(model)] = services.DatabaseA();
    services.mHolders[KeyText(list)] = services.DatabaseB();
    // Both slashes must become underscores so the name cannot lead into another folder:
    // "../Bea/st" turns into ".._Bea_st". The dots stay.
    mode->GetModel()->SetName(u"../Bea/st");
    mode->Save(key, 0);

    // The stored records themselves stay until the new ones are written.
    const std::vector<std::string> expected = {
        "purge 00001234 ffffffff 40626200 dfff0000",
        "drop record 00001234.1a99b06b.40626200",
        "drop list 00001234.00b1b104.40626200",
        "drop record 00001234.2f7d0004.40626200",
        "name 00001234.2b978c46.40626200",
    };
    const int start = services.Find("purge");
    // Stops the test when there is no purge line, since -1 would be a wrong index in the loop
    // below.
    ASSERT_GE(start, 0);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(services.mLog[size_t(start) + i], expected[i]) << i;
    EXPECT_EQ(services.Find("delete"), -1);
    const std::vector<std::string> names = {
        ".._Bea_st_0x40626200!0x00001234.0x2b978c46", ".._Bea_st_0x40626200!0x00001234.bem",
        ".._Bea_st_0x40626200!0x00001234.0x0f43029a", ".._Bea_st_0x40626200!0x00001234.png",
        ".._Bea_st_0x40626200!0x00001234.0x030bdee3", ".._Bea_st_0x40626201!0x00001234.png"};
    // Compared as a whole, so both the number of names and their order count. The last one is in
    // group 0x40626201, like the large thumbnail.
    EXPECT_EQ(services.mFileNames, names);
}

TEST_F(SaveFixture, TheEarlierSavesRecordsGoOnlyOnceTheNewOnesStand)
{
    // A record of the creation that no later save writes again (a type the save never writes).
    const Zo::ResourceKey stale{0x5000u, 0x12345678u, kCreatureGroup};
    // The first pass writes everything. In the second the metadata write fails, and the old record
    // must survive it.
    for (bool writes : {true, false})
    {
        // Find looks through the whole log, so the lines of the pass before have to go.
        services.mLog.clear();
        services.mOldKeys = {stale};
        services.mHolders[KeyText(stale)] = services.DatabaseA();
        services.mbMetadataWrites = writes;
        Modify();
        mode->SaveCreature(false, 0);
        ASSERT_EQ(mode->GetSaveState(), 1) << writes;
        EXPECT_EQ(services.Find("delete A 00005000.12345678"), -1) << writes;
        RunSequence();
        ASSERT_EQ(mode->GetSaveState(), 6) << writes;
        const int removed = services.Find("delete A 00005000.12345678.40626200");
        if (writes)
        {
            ASSERT_GE(removed, 0);
            // A higher index in the log means later: the old record is deleted after the metadata
            // has been written, so a stop in between leaves the old records in place.
            EXPECT_GT(removed, services.Find("write metadata"));
        }
        else
            EXPECT_EQ(removed, -1); // a failed save keeps what was saved before
        // Ends the finished save, so the next pass can begin one of its own.
        mode->RunAfterSaveAction();
    }
}

// Runs the three ways an export can go. With a skin it writes the files at once, from the textures
// or after a rebuild; without one it queues a bake and reports nothing yet.
TEST_F(SaveFixture, ExportWritesTexturesAndBothFormatsOrRebuildsOrQueuesABake)
{
    struct Case
    {
        bool skin;
        // When false, the set no longer fits the model, and a rebuild takes the place of writing
        // the textures.
        bool consistent;
        std::vector<std::string> lines; // in order
        bool exported;
    };
    const Case cases[] = {
        {true, true, {"textures /saves Beast", "xsf /saves Beast", "dae /saves Beast"}, true},
        {true, false, {"rebuild", "xsf /saves Beast", "dae /saves Beast"}, true},
        {false, true, {"bake 00001234.2b978c46.40626200 2ea8fb98 40 4 0"}, false},
    };
    for (const Case& c : cases)
    {
        services.mLog.clear();
        services.mStatus.clear();
        recorder.mMessages.clear();
        services.mbLiveSet = true;
        services.mbLiveComplete = true;
        services.mbLiveSkin = c.skin;
        services.mbConsistent = c.consistent;
        // The 1 asks for an export. It is done within this call and leaves the state at 0, so no
        // sequence follows.
        mode->Save(key, 1);
        std::vector<std::string> seen;
        // Setting the name and purging the caches happen here as in a plain save and are covered
        // elsewhere, so their lines are left out of the comparison.
        for (const std::string& line : services.mLog)
            if (line.rfind("name ", 0) != 0 && line.rfind("purge", 0) != 0)
                seen.push_back(line);
        EXPECT_EQ(seen, c.lines);
        EXPECT_EQ(mode->GetSaveState(), 0);
        if (!c.exported)
        {
            // Nothing has been written yet when the bake is merely queued, so neither the status
            // line nor the message may claim it.
            EXPECT_TRUE(services.mStatus.empty());
            EXPECT_EQ(recorder.Count(kMsgExported), 0u);
            continue;
        }
        EXPECT_EQ(services.mStatus, std::vector<std::string>{"Model saved to /saves/Beast.xsf"});
        ASSERT_EQ(recorder.Count(kMsgExported), 1u);
        EXPECT_EQ(recorder.mMessages.back().mStrings[0], "/saves");
        EXPECT_EQ(recorder.mMessages.back().mStrings[1], "Beast");
    }
}

// With a live set the export needs paint mode and does no more than ask for it. Without a set it
// queues a bake and says that the model is exported.
TEST_F(SaveFixture, ThePaintModeExportAsksForPaintMode)
{
    services.mbLiveSet = true;
    mode->Save(key, 2);
    EXPECT_EQ(services.mStatus, std::vector<std::string>{"You must switch to paint mode before exporting ZPR."});
    // Status lines add up, so the list is emptied before the second export.
    services.mStatus.clear();
    services.mbLiveSet = false;
    mode->Save(key, 2);
    EXPECT_EQ(services.mStatus, std::vector<std::string>{"Model exported"});
    EXPECT_TRUE(services.Logged("bake 00001234.2b978c46.40626200 2ea8fb98 36 4 0"));
}

// Nothing was modified and the metadata exists, so sharing needs no new key and no sequence.
TEST_F(SaveFixture, SharingAnUnchangedCreationOnlyRewritesItsMetadata)
{
    services.mbHasMetadata = true;
    mode->SetAfterSaveAction(7);
    mode->SaveCreature(true, 2);
    EXPECT_EQ(services.Find("new key"), -1);
    EXPECT_EQ(mode->GetSaveState(), 0);
    // The action chosen before is still waiting, as no save ran that would have used it up.
    EXPECT_EQ(mode->GetAfterSaveAction(), 7);
    // The model was never saved in this test, so its key is still all zeros and the metadata goes
    // out under it.
    EXPECT_TRUE(services.Logged("write metadata A 00000000.030bdee3.00000000"));
    EXPECT_EQ(services.mMetadata.mName, u"Beast");
}

TEST_F(SaveFixture, ASharedSaveReplacesTheOldCreationOnlyOnceTheNewOneIsWritten)
{
    Modify();
    const Zo::ResourceKey old{0x77u, ModelKind::kCreature, kCreatureGroup};
    mode->GetModel()->mKey = old;
    // The old creation is held by database B while the new one is written to A. The delete line
    // checked below has to name B, the holder, and not the save's own database.
    services.mHolders[KeyText(old)] = services.DatabaseB();
    mode->SaveCreature(true, 0);
    ASSERT_EQ(mode->GetSaveState(), 1);
    // The screen is off from the start of the save until its records stand, so nobody edits the
    // model in between.
    EXPECT_FALSE(services.mbScreenEnabled);
    EXPECT_EQ(services.Find("delete B 00000077"), -1);
    RunSequence();
    ASSERT_EQ(mode->GetSaveState(), 6);
    const int metadata = services.Find("write metadata");
    const int removed = services.Find("delete B 00000077.2b978c46.40626200");
    ASSERT_GE(metadata, 0);
    // Both the delete and the "forget" line come after the metadata, the last record written.
    // Until then the old creation is still complete.
    EXPECT_GT(removed, metadata);
    EXPECT_GT(services.Find("forget 00000077"), metadata);
    EXPECT_TRUE(services.mbScreenEnabled);
    // A shared save takes a new key from the services, instance 0x5000 here, and does not reuse
    // the old 0x77.
    EXPECT_EQ(mode->GetLastSavedKey(), (Zo::ResourceKey{0x5000u, ModelKind::kCreature, kCreatureGroup}));
}

// The status line tells a person the save went through once its records stand, naming the
// creation; one without a name is told without. Nothing shows while the save runs.
TEST_F(SaveFixture, AWrittenSaveSaysSoOnTheStatusLineWithTheCreationsName)
{
    const struct
    {
        const char16_t* mName;
        const char* mStatus;
    } cases[] = {{u"Beast", "The creation was saved as \"Beast\"."}, {u"", "The creation was saved."}};
    for (const auto& c : cases)
    {
        services.mStatus.clear();
        mode->GetModel()->SetName(c.mName);
        Modify();
        mode->SaveCreature(false, 0);
        ASSERT_EQ(mode->GetSaveState(), 1) << c.mStatus;
        // The records are not written yet at state 1, so a success line would come too early.
        EXPECT_TRUE(services.mStatus.empty()) << c.mStatus;
        RunSequence();
        ASSERT_EQ(mode->GetSaveState(), 6) << c.mStatus;
        EXPECT_EQ(services.mStatus, std::vector<std::string>{c.mStatus});
        mode->RunAfterSaveAction();
    }
}

// Lets the metadata write fail at the end of a shared save that is to replace an old creation. The
// save still reaches state 6, but it has to remove its own records, keep the old ones and report
// the failure.
TEST_F(SaveFixture, AFailedWriteLeavesNoHalfCreationAndNoAnnouncement)
{
    Modify();
    auto* info = new cEditorCreatureInfo;
    mode->SetCreatureInfo(info);
    const Zo::ResourceKey old{0x77u, ModelKind::kCreature, kCreatureGroup};
    mode->GetModel()->mKey = old;
    services.mHolders[KeyText(old)] = services.DatabaseB();
    // The old creation is the only stored record before the save, so the set must be the same
    // again afterwards.
    services.mRecords.insert(KeyText(old));
    services.mbMetadataWrites = false;
    // A finish of the editor is waiting for this save. Both words have to be cleared on failure,
    // or the editor would go on to finish with the changes unsaved.
    mode->SetFinishWord(cAppModeEditorBase::kFinishRequested, 1);
    mode->SetFinishWord(cAppModeEditorBase::kFinishSavePending, 1);
    const Zo::ResourceKey lastBefore = mode->GetLastSavedKey();

    mode->SaveCreature(true, 0);
    RunSequence();
    ASSERT_EQ(mode->GetSaveState(), 6);
    mode->RunAfterSaveAction();

    // The records of this save went again; the old creation stays.
    EXPECT_EQ(services.mRecords, std::set<std::string>{KeyText(old)});
    EXPECT_EQ(services.Find("forget"), -1);
    EXPECT_EQ(mode->GetLastSavedKey(), lastBefore);
    // The changes were not stored, so the model must still count as modified.
    EXPECT_TRUE(mode->IsModified());
    EXPECT_EQ(recorder.Count(kMsgEditorCreationSaved), 0u);
    EXPECT_EQ(services.mStatus, std::vector<std::string>{"The creation could not be saved."});
    EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishRequested), 0);
    EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishSavePending), 0);
    EXPECT_TRUE(services.mbScreenEnabled);
}

// Covers the two stops before the sequence begins: the model cannot be written, or there is no
// database for it. Both must undo what the start of the save had set.
TEST_F(SaveFixture, ASaveThatStopsEarlyGivesTheScreenBackAndDropsTheRequests)
{
    struct Case
    {
        bool failWrites;
        bool database;
        const char* status;
    };
    const Case cases[] = {{true, true, "The creation could not be written."},
                          {false, false, "There is no place to save the creation."}};
    for (const Case& c : cases)
    {
        services.mStatus.clear();
        mode->mbFailWrites = c.failWrites;
        services.mbHasSaveDatabase = c.database;
        mode->SetFinishWord(cAppModeEditorBase::kFinishRequested, 1);
        mode->SetFinishWord(cAppModeEditorBase::kFinishSavePending, 1);
        // From hint state 1, turning the screen off gives 2 and turning it on gives 0. Ending at 0
        // shows that the screen was given back to the hints as well.
        services.mHintState = 1;
        mode->SaveCreature(false, 0);
        EXPECT_NE(mode->GetSaveState(), 1) << c.status;
        EXPECT_TRUE(services.mbScreenEnabled) << c.status;
        EXPECT_EQ(services.mHintState, 0) << c.status;
        EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishRequested), 0) << c.status;
        EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishSavePending), 0) << c.status;
        EXPECT_EQ(services.mStatus, std::vector<std::string>{c.status});
    }
}

// A model that cannot be written into its record stops the save with the step that failed; a
// snapshot that fails for its own reason keeps the plain line.
TEST_F(SaveFixture, ASaveStoppedByTheRecordLogsTheStepThatFailed)
{
    const struct
    {
        bool mRealSnapshots;
        const char* mLine;
    } cases[] = {
        {true, "editor: save stopped: the model could not be written into a record: the model's parts are not all set up"},
        {false, "editor: save stopped: the model could not be written into a record"},
    };
    for (const auto& c : cases)
    {
        // Either the real snapshot runs and fails because the parts are not set up, or the forced
        // failure is used, which has no reason to give. The two flags are opposites, so exactly
        // one cause applies in a case.
        mode->mbRealSnapshots = c.mRealSnapshots;
        mode->mbFailWrites = !c.mRealSnapshots;
        mode->GetModel()->mbRigblocksReady = 0;
        // Switching off and on again starts a new capture, so the lines of one case are not
        // counted in the next.
        AppLogCapture(false);
        AppLogCapture(true);
        mode->SaveCreature(false, 0);
        std::vector<std::string> stopped;
        for (const std::string& line : AppLogLines())
            if (line.rfind("editor: save stopped", 0) == 0)
                stopped.push_back(line);
        EXPECT_EQ(stopped, std::vector<std::string>{c.mLine});
        // The person sees the same status in both cases; the failed step is named in the log
        // alone.
        EXPECT_EQ(services.mStatus.back(), "The creation could not be written.");
    }
    AppLogCapture(false);
}

// Skips the sequence and runs the step after a save directly, for an animal and for a house. The
// animal queues two bakes and the house none.
TEST_F(SaveFixture, ACreatureSaveQueuesTwoBakesWhenTheAppAsksForTheSecond)
{
    constexpr uint32_t kAppSecondBake = 0x0A8CB749u;
    // This switch is in the app's shared property list, so the old value is kept and written back
    // at the end.
    const bool before = AppPropertyList().GetBool(kAppSecondBake);
    AppPropertyList().SetBool(kAppSecondBake, true);
    struct Case
    {
        uint32_t modelType;
        std::vector<std::string> bakes;
    };
    const Case cases[] = {
        {ModelType::kAnimalCreature,
         {"bake 00000009.2b978c46.40626200 2ea8fb98 1 4 0", "bake 00000009.2b978c46.42626200 0609b763 0 0 2"}},
        {ModelType::kBuildingHouse, {}},
    };
    for (const Case& c : cases)
    {
        services.mLog.clear();
        auto* info = new cEditorCreatureInfo;
        mode->SetCreatureInfo(info);
        mode->GetModel()->mModelType = c.modelType;
        // The model's own group is 0x41626200, but the first bake goes to 0x40626200 and the
        // second to 0x42626200. Instance 9 and the creature type stay the same in both.
        mode->GetModel()->mKey = {0x9u, ModelKind::kCreature, 0x41626200u};
        mode->SetAfterSaveAction(0);
        mode->RunAfterSaveAction();
        std::vector<std::string> bakes;
        for (const std::string& line : services.mLog)
            if (line.rfind("bake", 0) == 0)
                bakes.push_back(line);
        EXPECT_EQ(bakes, c.bakes);
    }
    // One message for each of the two cases: the house is announced as saved too, although it
    // queues no bake.
    EXPECT_EQ(recorder.Count(kMsgEditorCreationSaved), 2u);
    AppPropertyList().SetBool(kAppSecondBake, before);
}

TEST_F(SaveFixture, BakingTexturesToTheFolderUsesASafeFileName)
{
    constexpr uint32_t kMsgBakeFolderDone = 0x029D57F4u;
    // Registered for this test alone. The fixture's TearDown knows only the export message, so
    // this handler is removed at the end of the test.
    server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kMsgBakeFolderDone);
    // A tab is not fit for a file name and becomes an underscore, so "a\tc" is written as "a_c".
    mode->GetModel()->SetName(u"a\tc");
    mode->GetModel()->mKey = key;
    server.Send(cAppModeEditorBase::kMsgBakeTexturesToFolder, nullptr);
    server.ProcessQueue(); // the posted message
    EXPECT_TRUE(services.Logged("baked /saves a_c 00001234.2b978c46.40626200"));
    EXPECT_EQ(services.mStatus, std::vector<std::string>{"Model saved to /saves/a_c.xsf"});
    EXPECT_EQ(recorder.Count(kMsgBakeFolderDone), 1u);
    server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kMsgBakeFolderDone,
                         Zo::Messaging::kPriorityAny);
}

// The third hexadecimal pair of digits from the right runs from 0x61 for cells to 0x66 for flora.
// The last row is a type that is none of the kinds and falls back to the creatures' group.
TEST(EditorSaveGroups, EachKindHasItsGroup)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {ModelKind::kCell, 0x40616200u},     {ModelKind::kCreature, 0x40626200u}, {ModelKind::kBuilding, 0x40636200u},
        {ModelKind::kVehicle, 0x40646200u},  {ModelKind::kUfo, 0x40656200u},      {ModelKind::kFlora, 0x40666200u},
        {0x12345678u, 0x40626200u}};
    for (const auto& [kind, group] : cases)
        EXPECT_EQ(cAppModeEditorBase::GroupForModelType(kind), group) << std::hex << kind;
}

// Fills the config, asks for one thumbnail and compares the request field by field. The config
// value 1 for the lighting arrives as kind 7, so it is translated and not passed on.
TEST_F(SaveFixture, AThumbnailRequestCarriesTheConfiguredLightingAndFloats)
{
    UIWindowsTesting::cPropertyListStore::SetInt32(Config(), 0x05D5FC14u, 1);
    SetFloat(Config(), 0x05E301EFu, 1.0f);
    SetFloat(Config(), 0x05E303C5u, 2.0f);
    SetFloat(Config(), 0x05E30434u, 3.0f);
    ASSERT_TRUE(mode->RequestThumbnail(mode->GetModel(), 128, 4, 0x01C94708u, 9));
    const EditorThumbnailRequest& request = services.mThumbnails.back();
    EXPECT_EQ(request.mLightingKind, 7);
    EXPECT_EQ(request.mSize, 128);
    EXPECT_EQ(request.mCameraSettings, 4u);
    EXPECT_EQ(request.mTexture, 9u);
    EXPECT_FLOAT_EQ(request.mFloats[0], 1.0f);
    // The floats are not in the order of their ids: the third value set, 3.0, goes to slot 1 and
    // the second, 2.0, to slot 2. Three different values make a swap show up.
    EXPECT_FLOAT_EQ(request.mFloats[1], 3.0f);
    EXPECT_FLOAT_EQ(request.mFloats[2], 2.0f);
    EXPECT_EQ(request.mIncludeLayers, (std::vector<uint32_t>{0x9138FD8Du, 0x04FE3913u, 0x0FEB8DF2u}));
    EXPECT_EQ(request.mExcludeLayers, (std::vector<uint32_t>{0x0FE39DE0u}));
    // Without a model the request is refused with false and not passed on as an empty one.
    EXPECT_FALSE(mode->RequestThumbnail(nullptr, 128, 4, 0x01C94708u, 9));
}

TEST_F(SaveFixture, ResettingTheNameTakesTheEditorsDefaultName)
{
    const std::u16string name = u"Nameless";
    ZoVariant text;
    text.SetString16(&name);
    Config().SetProperty(0x04D92F82u, text);
    mode->ResetModelName();
    EXPECT_EQ(std::u16string(mode->GetModel()->GetName()), u"Nameless");
    // Without a configured default the reset gives an empty name; it must not leave "Nameless" in
    // place.
    Config().RemoveProperty(0x04D92F82u);
    mode->ResetModelName();
    EXPECT_EQ(std::u16string(mode->GetModel()->GetName()), u"");
}

TEST_F(SaveFixture, TheHintsFollowTheScreenOnlyFromTheirFirstThreeStates)
{
    struct Case
    {
        int32_t state;
        bool on;
        int32_t after;
        int32_t dismissed;
    };
    // Turning the screen off takes 0 or 1 to 2 and dismisses once; turning it on takes 1 or 2 back
    // to 0. From 3 on the hints keep their state, though the screen itself still switches.
    const Case cases[] = {{0, false, 2, 1}, {1, false, 2, 1}, {2, true, 0, 0}, {1, true, 0, 0},
                          {3, false, 3, 0}, {5, true, 5, 0}};
    for (const Case& c : cases)
    {
        services.mHintState = c.state;
        // Reset for each case, so the count is that of one call.
        services.mDismissed = 0;
        mode->SetScreenEnabled(c.on);
        EXPECT_EQ(services.mHintState, c.after) << c.state << c.on;
        EXPECT_EQ(services.mDismissed, c.dismissed) << c.state << c.on;
        EXPECT_EQ(services.mbScreenEnabled, c.on);
    }
}

// With textures baked on save the mode keeps a live baked texture set bound to the edited model,
// whichever model that is.
struct LiveBakeSetFixture : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        // The config and the services are in place before the mode is entered, unlike in
        // SaveFixture, because the set is made during the entry and its lines have to be in the
        // log.
        SetKey(Config(), kCfgEditorModelType, 0, ModelKind::kCreature, 0);
        bool on = true;
        Config().SetProperty(0x300DE90Bu, ZoVariant(on)); // bake textures on save
        SetFloat(Config(), 0x711306CDu, 0.07f);            // the second width keeps its default
        mode->SetSaveServices(&services);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    }
    // Returns the log lines about the live set, in order, and empties the log. Each call therefore
    // gives what happened since the last one, and a call whose result is dropped serves to clear
    // the log.
    std::vector<std::string> BakeLines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : services.mLog)
            for (const char* word : {"make ", "bind ", "widths ", "reset ", "complete ", "paint ", "release "})
                if (line.rfind(word, 0) == 0)
                    lines.push_back(line);
        services.mLog.clear();
        return lines;
    }
    cRecordingSaveServices services;
};

// Follows the set from the entry through two model changes to the exit. Each new model resets and
// binds the set again, but the set is made once and released once.
TEST_F(LiveBakeSetFixture, TheLiveSetFollowsTheEditedModelAndGoesWithTheMode)
{
    // Entering makes the set for the new model, then binds it again to the empty model the
    // mode starts with.
    EXPECT_EQ(BakeLines(), (std::vector<std::string>{"make live", "bind live", "widths live 0.070 0.028",
                                                     "reset live", "bind live", "widths live 0.070 0.028"}));
    // A complete set stays complete; in paint mode the new model is baked at once.
    mode->SetSubMode(1, true);
    const struct
    {
        // When true, another set is still baking, and the new model must not be painted at once:
        // the "paint live" line is missing from that row.
        bool pendingBakes;
        std::vector<std::string> lines;
    } cases[] = {
        {false, {"reset live", "bind live", "widths live 0.070 0.028", "complete live 1", "paint live"}},
        {true, {"reset live", "bind live", "widths live 0.070 0.028", "complete live 1"}},
    };
    for (const auto& c : cases)
    {
        // Set again for each case, as the reset and bind of the case before may have changed it.
        services.mbLiveComplete = true;
        services.mbPendingSet = services.mbPendingBaking = c.pendingBakes;
        BakeLines();
        auto* model = new cEditorModel;
        // The test holds its own reference across SetModel and drops it right after, so from then
        // on the model lives by the reference of the mode.
        model->AddRef();
        mode->SetModel(model);
        model->Release();
        EXPECT_EQ(BakeLines(), c.lines);
    }
    // The pending bake of the last case is taken away, so the exit is seen with the live set
    // alone.
    services.mbPendingSet = services.mbPendingBaking = false;
    // The exit goes back to the build sub-mode, which marks the complete set incomplete, and
    // lets the set go.
    mode->Exit();
    EXPECT_FALSE(services.mbLiveSet);
    EXPECT_EQ(BakeLines(), (std::vector<std::string>{"complete live 0", "release live"}));
}

} // namespace
} // namespace editormodetest
