// The common editor mode: its interfaces, the start and end of an edit, the configuration and
// the undo history, driven through a real mode manager.

#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"

#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/ModelValidation.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/tools/PartBudget.h"
#include "editor/tools/NullTool.h"
#include "editor/tools/spine/SpineEndHandle.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"
#include "editor/ui/EditorSystem.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "sharing/IMovieManager.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;

using Names = std::vector<std::string>;
using Ids = std::vector<uint32_t>;

TEST(AppModeEditorBase, CastAnswersTheObjectAndTheSharedInterfaceOnly)
{
    auto* mode = new cTestEditorMode;
    mode->AddRef();
    ICastObject* cast = mode;
    // The conversion to the base class has to come before the one to void*. With several base
    // classes, one object has a different address for different bases, and a void* comparison
    // looks at nothing but the address.
    EXPECT_EQ(cast->Cast(0x061316BAu), static_cast<void*>(static_cast<cAppModeEditorBase*>(mode)));
    EXPECT_EQ(cast->Cast(0xEE3F516Eu), static_cast<void*>(cast));
    // Zero and a value one above the accepted 0x061316BA are in the list, so a near miss has to be
    // refused as well.
    for (const uint32_t other : {0u, 0xEFDF6DA5u, 0x0A31E28Cu, 0x061316BBu})
        EXPECT_EQ(cast->Cast(other), nullptr) << std::hex << other;
    EXPECT_EQ(mode->GetModelTypeId(), 0x465C50BAu);
    EXPECT_EQ(mode->GetSubModeCount(), 3);
    EXPECT_TRUE(mode->IsBuildMode(0));
    EXPECT_FALSE(mode->IsBuildMode(3));
    EXPECT_TRUE(mode->IsPaintMode(1));
    EXPECT_FALSE(mode->IsPaintMode(0));
    EXPECT_EQ(mode->GetEditOption0(), 1);
    // One count for every interface.
    static_cast<Zo::Messaging::IHandler*>(mode)->AddRef();
    // The first AddRef went through the class and the second through the handler interface, so a
    // shared counter reads 2. The two releases below go through two further interfaces and must
    // bring that same counter to 0.
    EXPECT_EQ(mode->GetRefCount(), 2);
    static_cast<IAppMode*>(mode)->Release();
    EXPECT_EQ(cast->Release(), 0);
}

TEST_F(EditorModeFixture, AFixedNameCannotBeChanged)
{
    // The mode takes its own reference in SetCreatureInfo. The bare pointer stays usable here
    // because the edit is still running; the end of the edit lets go of the record.
    auto* info = new cEditorCreatureInfo;
    info->mbFixedName = 1;
    info->mFixedName = u"Grubble";
    mode->SetCreatureInfo(info);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->SetModelName(u"Other");
    // The two getters part ways here. The model's own name was left alone and is still empty,
    // while GetModelName answers the fixed name from the creature information.
    EXPECT_EQ(std::u16string(mode->GetModel()->GetName()), u"");
    EXPECT_EQ(std::u16string(mode->GetModelName()), u"Grubble");
    // The flag is read at the moment of the call, so clearing it in the running edit is enough for
    // the next rename to go through.
    info->mbFixedName = 0;
    mode->SetModelName(u"Other");
    EXPECT_EQ(std::u16string(mode->GetModelName()), u"Other");
}

TEST_F(EditorModeFixture, EnterRunsTheSetUpInOrderAndRegistersTheEditMessages)
{
    // Called for its effect: it makes the configuration list exist before the mode is entered.
    // With no list, entering stops after registering the commands, as the end of this test shows.
    Config();
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(mode->mLog, (Names{"RegisterCheats", "ReadEditorConfig", "SetupSceneEffects", "InitializeUI",
                                 "BuildPalettes", "SetupCameraControls", "CreateEditorHelpers", "CreateRollovers"}));
    const Ids lifeIds = {0xB03BC30Cu, 0x029D57F4u, 0x03FC3F13u, 0x062628F0u};
    const Ids editIds = {0xD1511790u, 0x685309BEu, 0x7F18F481u, 0xF058B0F2u, 0x90A03FDFu, 0x33A87F7Eu, 0x01C94703u,
                         0x01C94708u, 0x90E08F60u, 0xB2E18705u, 0x044EF2B8u, 0x022D308Bu, 0x024CE123u, 0x7AA519DCu,
                         0x14418C3Fu, 0x0462C656u, 0x047D7CC6u, 0x05132389u, 0x060B3D03u, 0x04519B5Fu, 0x051CC0B8u,
                         0x0052F180u, 0x056D39E9u, 0x05D02A72u, 0x01EE1009u, 0x0657ABE5u, 0x0B7FA1A2u};
    // Whole vectors are compared, so the order of registration counts as well as the set: 4 life
    // messages, then the 27 of the edit, then the budget notice, 32 in all. The destruction test
    // further down relies on the same total.
    Ids expected = lifeIds;
    expected.insert(expected.end(), editIds.begin(), editIds.end());
    expected.push_back(0x03150C27u); // the budget counters' change notice, for the palette budget
    EXPECT_EQ(server.mAdded, expected);
    EXPECT_TRUE(mode->IsActive());
    ASSERT_NE(mode->GetModel(), nullptr);
    // Positions count from 1. Entering has already stored the starting model as the first step, so
    // 1 means that there is nothing to go back to.
    EXPECT_EQ(mode->GetUndoPosition(), 1);
    for (const char* name : {"editor", "addDNA", "freedom", "toggleeditorbackground", "colladaexport"})
        EXPECT_NE(cheats->FindCommand(name), nullptr) << name;
    // Without a configuration only the commands are set up.
    mode->mLog.clear();
    properties.Remove(cAppModeEditorBase::kBaseModelTypeId, kConfigGroup);
    manager->ExitCurrentMode();
    manager->SetModeById(kEditorsModeId);
    EXPECT_EQ(mode->mLog, (Names{"RegisterCheats"}));
}

TEST_F(EditorModeFixture, EnterShowsTheCreatureInTheEditorsModelWorld)
{
    // Without a model manager the mode goes on without a main world.
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(mode->GetMainModelWorld(), nullptr);
    manager->ExitCurrentMode();

    auto* models = new cModelWorldManager;
    models->AddRef();
    void* previous = GetModelManager();
    SetModelManager(models);
    // An ASSERT that fails returns from the test at once, so the global manager is put back by a
    // scope object and not by a last statement that might be passed over.
    const Zo::Test::tOnScopeEnd restoreModels{[&] { SetModelManager(previous); }};
    // The world must exist under this id before the mode is entered. The mode looks it up and
    // wraps it, which is why GetWorld answers this same pointer afterwards.
    cModelWorld* world = models->CreateWorld(cEditorSystem::kMainWorld, "editor", false);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    auto* main = dynamic_cast<cEditorModelWorld*>(mode->GetMainModelWorld());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetWorld(), world);
    // The edited model is given the part-load listener.
    ASSERT_NE(mode->GetPartLoadListener(), nullptr);
    EXPECT_EQ(mode->GetModel()->GetObserver(), mode->GetPartLoadListener());
    // A second edit keeps the world it took.
    manager->ExitCurrentMode();
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // Leaving an edit does not drop the wrapper, so the second entry finds the pointer it had
    // before. Shutdown is what clears it.
    EXPECT_EQ(mode->GetMainModelWorld(), main);
    manager->ExitCurrentMode();
    // The mode is shut down ahead of the model manager because its main world refers to a world
    // that this manager made.
    mode->Shutdown();
    EXPECT_EQ(mode->GetMainModelWorld(), nullptr);
    models->Shutdown();
    models->Release();
}

TEST_F(EditorModeFixture, ExitTwiceReportsTheEndOnceAndLeavesTheSameState)
{
    auto* info = new cEditorCreatureInfo;
    info->mEndState = 1;
    info->mFixedName = u"Nib";
    mode->SetCreatureInfo(info);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // The mode's clock is moved on by hand. The 3000 ms expected at the end mean that the edit
    // began at 1000: 4000 - 1000 = 3000. The second Exit must not add that span again.
    mode->mNow = 4000;
    mode->Exit();
    mode->Exit();
    ASSERT_EQ(recorder.Count(kMsgEditorCreationSaved), 1u);
    EXPECT_FALSE(mode->IsActive());
    EXPECT_EQ(mode->GetModel(), nullptr);
    EXPECT_EQ(mode->GetCreatureInfo(), nullptr);
    EXPECT_EQ(mode->GetCreationRecord(), nullptr);
    EXPECT_EQ(server.GetHandlerCount(0xD1511790u), 0u);
    EXPECT_EQ(server.GetHandlerCount(0x0B7FA1A2u), 0u);
    // The life registration stays; only the active period counts as time in editor.
    EXPECT_EQ(server.GetHandlerCount(0xB03BC30Cu), 1u);
    // Both calls of Exit lie behind this check. Had the second one closed the period again, the
    // total would no longer be the 3000 ms of a single edit.
    EXPECT_EQ(mode->GetTimeInEditor(), 3000u);
}

TEST_F(EditorModeFixture, TheCreationRecordCarriesTheEditBack)
{
    struct Catcher : Zo::Messaging::IHandler
    {
        bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
        {
            // Other messages fail the cast and leave the fields untouched. The values are copied
            // out during delivery because the mode lets go of its record when the edit ends,
            // before the test reads them.
            auto* record = dynamic_cast<cEditorCreationRecord*>(message);
            if (record)
            {
                mFrom = record->mbFromInformation;
                mEndState = record->mEndState;
                mReturn = record->mReturnMode;
                mName = record->mModelName;
            }
            return false;
        }
        // The starting values differ from those expected below, so a message that does not arrive
        // cannot pass for one with matching content.
        int mFrom = -1, mEndState = -1;
        uint32_t mReturn = 0;
        std::u16string mName;
    } catcher;
    server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&catcher), kMsgEditorCreationSaved);
    auto* info = new cEditorCreatureInfo;
    info->mEndState = 1;
    info->mFixedName = u"Nib";
    mode->SetCreatureInfo(info);
    manager->SetModeById(kEditorsModeId);
    // Switching to the game mode makes the manager leave the editor, and that exit sends the
    // record.
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(catcher.mFrom, 1);
    EXPECT_EQ(catcher.mEndState, 1);
    // The creature information named no mode to return to, so the record carries the default end
    // mode, the same id that FinishEdit falls back on in a later test.
    EXPECT_EQ(catcher.mReturn, 0x02CCD1D2u);
    EXPECT_EQ(catcher.mName, u"Nib");
    // The catcher lives on this function's stack, so the server must forget it before the function
    // returns.
    server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&catcher), kMsgEditorCreationSaved,
                         Zo::Messaging::kPriorityAny);
}

TEST_F(EditorModeFixture, SwitchCreatureMarksANewModelForInstanceZero)
{
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    struct Case
    {
        uint32_t instance;
        uint8_t newModel;
    };
    // The order matters: 0, then a stored creature, then 0 again. The record is reused from one
    // switch to the next, so the flag has to be cleared by the second case and set again by the
    // third.
    for (const Case& c : {Case{0, 1}, Case{0x1234, 0}, Case{0, 1}})
    {
        EXPECT_TRUE(mode->SwitchCreature(0x465C50BA, c.instance, 0x2B978C46u, 0x40626200u));
        ASSERT_NE(mode->GetCreatureInfo(), nullptr);
        EXPECT_EQ(mode->GetCreatureInfo()->mbNewModel, c.newModel) << c.instance;
        EXPECT_EQ(mode->GetCreatureInfo()->mModelKey.mInstance, c.instance);
        // The value comes from the mode's own GetEditOption0, which answers 1 for this test mode,
        // and not from an argument of SwitchCreature.
        EXPECT_EQ(mode->GetCreatureInfo()->mEditOption0, 1);
        EXPECT_TRUE(mode->IsActive());
    }
    // The record it made the first time is kept by the later switches, which report no end.
    EXPECT_EQ(recorder.Count(kMsgEditorCreationSaved), 0u);
}

TEST_F(EditorModeFixture, CompleteEditActsOnlyOnAFinishRequestAlone)
{
    struct Case
    {
        int32_t animation, effect, save, requested;
        bool acts;
    };
    // The first row is the one that acts: three zeros and a request of exactly 1. The next three
    // rows each set one pending word to 1 and block it; a request of 2 or 0 does not count as a
    // request to finish.
    const Case cases[] = {{0, 0, 0, 1, true},  {1, 0, 0, 1, false}, {0, 1, 0, 1, false}, {0, 0, 1, 1, false},
                          {0, 0, 0, 2, false}, {0, 0, 0, 0, false}, {2, 2, 2, 2, false}};
    for (const Case& c : cases)
    {
        manager->SetModeById(kEditorsModeId);
        // Clearing the recorder here makes the count below belong to this case alone, without
        // messages from entering the mode or from the case before.
        recorder.mMessages.clear();
        mode->SetFinishWord(cAppModeEditorBase::kFinishAnimationPending, c.animation);
        mode->SetFinishWord(cAppModeEditorBase::kFinishEffect, c.effect);
        mode->SetFinishWord(cAppModeEditorBase::kFinishSavePending, c.save);
        mode->SetFinishWord(cAppModeEditorBase::kFinishRequested, c.requested);
        mode->CompleteEdit();
        EXPECT_EQ(recorder.Count(cAppModeEditorBase::kMsgSetAppMode), c.acts ? 1u : 0u) << c.requested;
        // The request word is used up when the edit acts, so a second call would find 0. A request
        // that was held back keeps its value and can be answered later, once the pending words are
        // clear.
        EXPECT_EQ(mode->GetFinishWord(cAppModeEditorBase::kFinishRequested), c.acts ? 0 : c.requested);
    }
}

TEST_F(EditorModeFixture, FinishingWithoutAModeToReturnToGoesBackToTheGame)
{
    // No mode carries the default end mode: the game mode takes over, the editor is left.
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->FinishEdit(nullptr);
    EXPECT_EQ(manager->GetCurrentModeId(), kTrundleModeId);
    EXPECT_FALSE(mode->IsActive());
    EXPECT_EQ(game.mEnters, 1);

    // A registered end mode is used as it stands.
    cStandInMode other;
    manager->AddMode(&other, 0x02CCD1D2u, "Other");
    manager->SetModeById(kEditorsModeId);
    mode->FinishEdit(nullptr);
    EXPECT_EQ(manager->GetCurrentModeId(), 0x02CCD1D2u);
    EXPECT_EQ(other.mEnters, 1);
    manager->SetModeById(kTrundleModeId);
    manager->RemoveMode(0x02CCD1D2u);
}

TEST_F(EditorModeFixture, FinishingWithARecordReportsItOnceAndReturns)
{
    auto* info = new cEditorCreatureInfo;
    info->mReturnMode = kTrundleModeId;
    mode->SetCreatureInfo(info);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->MakeCreatureRecord();
    // FinishEdit changes the mode, and that change runs the mode's Exit. The count of 1 below
    // shows that the record is not sent a second time along that path.
    mode->FinishEdit(mode->GetCreationRecord());
    EXPECT_EQ(recorder.Count(kMsgEditorCreationSaved), 1u);
    EXPECT_EQ(manager->GetCurrentModeId(), kTrundleModeId);
    EXPECT_EQ(mode->GetCreatureInfo(), nullptr);
    EXPECT_EQ(mode->GetCreationRecord(), nullptr);
}

TEST_F(EditorModeFixture, TheNextBackdropKeyWrapsToTheFirst)
{
    const Zo::ResourceKey keys[3] = {{1, 0x2B978C46u, 7}, {2, 0x2B978C46u, 7}, {3, 0x2B978C46u, 7}};
    cPropertyList::SetArrayKey(&Config(), 0x503D2F60u, 3, keys);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // Enter took a start entry at random; from there the entries follow in order, the first
    // again after the last.
    uint32_t expected = mode->PickNextBackdropKey().mInstance;
    // The starting entry is random, so the test reads the first answer and predicts from there. It
    // must stop here if the value is outside 1 to 3, since the prediction below counts within that
    // range.
    ASSERT_TRUE(expected >= 1 && expected <= 3) << expected;
    for (int i = 0; i < 5; ++i)
    {
        // Five steps over three entries pass the end at least once from any start. Starting at 2,
        // for example, the answers are 3, 1, 2, 3, 1.
        expected = expected == 3 ? 1 : expected + 1;
        EXPECT_EQ(mode->PickNextBackdropKey().mInstance, expected);
    }
    for (int i = 0; i < 8; ++i)
    {
        const uint32_t picked = mode->PickRandomBackdropKey().mInstance;
        EXPECT_TRUE(picked >= 1 && picked <= 3) << picked;
    }
    // Entering again with the list removed must also empty the keys read earlier. Otherwise the
    // next pick would still answer an entry of the previous edit instead of an empty key.
    properties.Remove(cAppModeEditorBase::kBaseModelTypeId, kConfigGroup);
    manager->ExitCurrentMode();
    manager->SetModeById(kEditorsModeId);
    EXPECT_EQ(mode->PickNextBackdropKey(), Zo::ResourceKey());
}

TEST_F(EditorModeFixture, ShutdownRemovesTheCommandsInItsOrderAndTheKindMapHoldsSix)
{
    struct Kind
    {
        uint32_t kind, instance;
    };
    const Kind kinds[] = {{0x3D97A8E4u, 0x3615A30Bu}, {0x2B978C46u, 0x465C50BAu}, {0x2399BE55u, 0xD817CD63u},
                          {0x24682294u, 0x99F87089u}, {0x476A98C7u, 0x96B24187u}, {0x438F6347u, 0x1C7ECA95u}};
    // The map is complete before the editor is entered, so it does not depend on a configuration.
    // A kind that is not in it answers 0.
    EXPECT_EQ(mode->GetKindMapSize(), 6u);
    for (const Kind& k : kinds)
        EXPECT_EQ(mode->GetKindConfiguration(k.kind), k.instance) << std::hex << k.kind;
    EXPECT_EQ(mode->GetKindConfiguration(0x12345678u), 0u);

    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // Both logs are cleared so that what was removed earlier does not mix with what Shutdown
    // removes. The shutdown comes in the middle of an edit, so it has to end that edit too.
    cheats->mRemoved.clear();
    server.mRemoved.clear();
    mode->Shutdown();
    EXPECT_EQ(cheats->mRemoved, (Names{"addDNA", "editor", "freedom", "toggleeditorbackground", "colladaexport"}));
    EXPECT_EQ(cheats->FindCommand("freedom"), nullptr);
    EXPECT_FALSE(mode->IsActive());
    EXPECT_EQ(server.GetHandlerCount(0xB03BC30Cu), 0u);
    EXPECT_EQ(server.GetHandlerCount(0x062628F0u), 0u);
    EXPECT_EQ(server.GetHandlerCount(0xD1511790u), 0u);
}

TEST_F(EditorModeFixture, DestructionRemovesTheRegistrationsStillHeld)
{
    auto* extra = new cTestEditorMode;
    extra->AddRef();
    extra->PostInitialize(manager);
    // Entered directly, without the manager, so the fixture's own mode is not entered. The life
    // message then has two handlers, one for each initialised mode, and the edit message has one.
    extra->Enter();
    EXPECT_EQ(server.GetHandlerCount(0xB03BC30Cu), 2u);
    EXPECT_EQ(server.GetHandlerCount(0xD1511790u), 1u);
    // This lets go of the last reference without an Exit or a Shutdown first. The destructor
    // therefore has to undo both groups of registrations itself, while those of the fixture's mode
    // stay.
    extra->Release();
    EXPECT_EQ(server.GetHandlerCount(0xB03BC30Cu), 1u);
    EXPECT_EQ(server.GetHandlerCount(0xD1511790u), 0u);
}

// What the mode holds from its neighbours and its factories, each writing its own end into one
// log, so that the order of the releases can be read.
using Log = std::vector<std::string>;

// The line is written by the destructor, so it shows that the object really ended and not merely
// that one reference was dropped. The log is held by reference and has to outlive the object; the
// types below work the same way.
struct cLoggedBudget final : cPartBudget
{
    explicit cLoggedBudget(Log& log) : mLog(log) {}
    ~cLoggedBudget() override { mLog.push_back("budget"); }
    Log& mLog;
};
struct cLoggedCreationRecord final : cEditorCreationRecord
{
    explicit cLoggedCreationRecord(Log& log) : mLog(log) {}
    ~cLoggedCreationRecord() override { mLog.push_back("creation record"); }
    Log& mLog;
};
struct cLoggedCreatureInfo final : cEditorCreatureInfo
{
    explicit cLoggedCreatureInfo(Log& log) : mLog(log) {}
    ~cLoggedCreatureInfo() override { mLog.push_back("creature information"); }
    Log& mLog;
};
struct cLoggedSnapshot final : cEditorModelSnapshot
{
    explicit cLoggedSnapshot(Log& log) : mLog(log) {}
    ~cLoggedSnapshot() override { mLog.push_back("snapshot"); }
    Log& mLog;
};
struct cLoggedSettings final : cEditSettingsRecord
{
    explicit cLoggedSettings(Log& log) : mLog(log) {}
    ~cLoggedSettings() override { mLog.push_back("settings record"); }
    Log& mLog;
};
struct cLoggedSpine final : cSpinePhysicsWorld
{
    explicit cLoggedSpine(Log& log) : mLog(log) {}
    ~cLoggedSpine() override { mLog.push_back("spine world"); }
    Log& mLog;
};
struct cLoggedTool final : cNullTool
{
    explicit cLoggedTool(Log& log) : mLog(log) {}
    ~cLoggedTool() override { mLog.push_back("tool"); }
    Log& mLog;
};
class cLoggedWorld final : public IEditorModelWorld
{
public:
    // The count starts at 0, so whoever makes the world must add the first reference before
    // handing it on. The destructor is private, which leaves Release as the way to end it.
    explicit cLoggedWorld(Log& log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (--mRefCount > 0)
            return mRefCount;
        delete this;
        return 0;
    }
    EditorInstance* CreateInstance(uint32_t, uint32_t, int32_t) override { return nullptr; }
    void RemoveInstance(EditorInstance*, int32_t) override {}
    void FreeInstance(EditorInstance*) override {}
    void RefreshInstance(EditorInstance*) override {}
    void SetInstanceAnchor(EditorInstance*, const Transform*, int32_t) override {}
    void Unregister(uint32_t*) override {}
    void GetStoredBounds(EditorInstance*, float*) override {}
    void ComputeBounds(EditorInstance*, float*) override {}

private:
    ~cLoggedWorld() override { mLog.push_back("main world"); }
    Log& mLog;
    int32_t mRefCount = 0;
};

class cLoggedMode final : public cTestEditorMode
{
public:
    // The logged objects carry their own reference to the log. They can therefore still write to
    // it when the base class releases them, after this class's part of the mode has already ended.
    explicit cLoggedMode(Log& log) : mLog(log)
    {
        // The budget the mode is given before its set-up, as a subclass gives its own.
        auto* budget = new cLoggedBudget(log);
        budget->AddRef();
        budget->Resize(6);
        mpBudget = budget;
    }
    // MakeCreatureRecord gets its record from here, so the record that the mode holds is one that
    // logs its end.
    cEditorCreationRecord* NewCreationRecord() override { return new cLoggedCreationRecord(mLog); }
    void HoldTool()
    {
        auto* tool = new cLoggedTool(mLog);
        tool->AddRef();
        // The pointer takes over the reference added above. The mode has to give it back when it
        // ends, or the word "tool" would be absent from the log.
        mpCurrentTool = tool;
    }

protected:
    cSpinePhysicsWorld* MakeSpinePhysicsWorld() override { return new cLoggedSpine(mLog); }
    IEditorModelWorld* MakeMainModelWorld() override
    {
        auto* world = new cLoggedWorld(mLog);
        // The mode receives the world with this one reference already counted and has to release
        // it. With a count still at 0 the bookkeeping would start one short.
        world->AddRef();
        return world;
    }
    // The model is not looked at: this test needs snapshots that log their end, not snapshots that
    // can be restored.
    cEditorModelSnapshot* WriteModelSnapshot(cEditorModel&) override { return new cLoggedSnapshot(mLog); }

private:
    Log& mLog;
};

TEST_F(EditorModeFixture, DestructionReleasesWhatItHoldsInItsOrder)
{
    UIWindowsTesting::cPropertyListStore::SetBool(Config(), 0x100DE9E3u, true); // the spine chain
    Log log;
    auto* extra = new cLoggedMode(log);
    extra->AddRef();
    extra->PostInitialize(manager);
    auto* info = new cLoggedCreatureInfo(log);
    info->AddRef();
    extra->SetCreatureInfo(info);
    // The test gives up its own reference, which leaves the mode's. If it kept this one, the
    // information would outlive the mode and its line would not appear.
    info->Release();
    extra->Enter();
    // Enter has already pushed the first step with an ordinary settings record. This second step
    // brings the logged one, which is why the log ends up with two snapshots but a single settings
    // record.
    extra->PushUndo(false, new cLoggedSettings(log));
    extra->MakeCreatureRecord();
    extra->HoldTool();
    ASSERT_NE(extra->GetSpinePhysics(), nullptr);
    ASSERT_NE(extra->GetCreationRecord(), nullptr);
    ASSERT_NE(extra->GetMainModelWorld(), nullptr);
    ASSERT_EQ(extra->GetUndoCount(), 2u);
    ASSERT_TRUE(log.empty());

    // The server logs removals for one watched handler. It is pointed at the extra mode for the
    // release, so the fixture's own mode adds no lines, and set back afterwards.
    server.mpWatched = static_cast<Zo::Messaging::IHandler*>(extra);
    server.mpLog = &log;
    extra->Release();
    // The log is a local variable, so the server must not keep its address for the removals that
    // follow when the fixture is taken down.
    server.mpLog = nullptr;
    server.mpWatched = static_cast<Zo::Messaging::IHandler*>(mode);

    // The 4 messages of the mode's life, the 27 of the edit and the budget's change notice, then
    // each object once (the two snapshots one after the other).
    ASSERT_GE(log.size(), 32u);
    // The size check above has to stop the test when the log is shorter, since an iterator 32
    // places on would then lie past the end.
    EXPECT_EQ(Log(log.begin(), log.begin() + 32), Log(32, "registration"));
    const Log rest(log.begin() + 32, log.end());
    EXPECT_EQ(rest, (Log{"settings record", "creation record", "budget", "creature information", "snapshot",
                         "snapshot", "spine world", "tool", "main world"}));
}

// ---- configuration

TEST_F(EditorModeFixture, LimitsConfiguredAsZeroStayNone)
{
    cPropertyList& list = Config();
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x9187AEE3u, 0);
    UIWindowsTesting::cPropertyListStore::SetInt32(list, 0x047C1D1Bu, 12);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    const auto& settings = mode->GetSettings();
    // A configured 0 and a property that is missing, as for the third limit, both come out as -1,
    // which stands for no limit. Any code that compares against a limit has to treat -1 apart from
    // a real count such as 12.
    EXPECT_EQ(settings.mLimitCount1, -1);
    EXPECT_EQ(settings.mLimitCount2, 12);
    EXPECT_EQ(settings.mLimitCount3, -1);
}

TEST_F(EditorModeFixture, MissingPropertiesKeepTheBuiltInDefaults)
{
    cPropertyList& list = Config();
    SetFloat(list, 0x33382A22u, 4.5f);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // A reference, not a copy. The checks after the second entry read through it again and see the
    // values of the new configuration.
    const auto& settings = mode->GetSettings();
    EXPECT_FLOAT_EQ(settings.mWheelTimeLimit, 0.3f);
    EXPECT_FLOAT_EQ(settings.mWheelMoveTolerance, 4.5f);
    EXPECT_FLOAT_EQ(settings.mCursorStaleDistance, 30.0f);
    EXPECT_FLOAT_EQ(settings.mEditorFloat3, 500.0f);
    // No palette list: both palette switches on, the second palette the built-in one.
    EXPECT_TRUE(settings.mbPaletteBoolA);
    EXPECT_TRUE(settings.mbPaletteBoolB);
    EXPECT_EQ(settings.mPaletteInstanceB, 0x6CA35B3Bu);

    // The configuration is read on entering, so the mode is left first and the changed values take
    // effect at the next entry.
    manager->ExitCurrentMode();
    SetFloat(list, 0x4A6EA1A3u, 0.75f);
    SetKey(list, 0x0534192Au, 0x0111u, 0, 0x4060B000u);
    // The key set above names this list by instance and group. Both have to match here, or the
    // mode would not find the palette list and would keep its built-in values.
    cPropertyList& palette = properties.List(0x0111u, 0x4060B000u);
    UIWindowsTesting::cPropertyListStore::SetBool(palette, 0x05341B56u, false);
    UIWindowsTesting::cPropertyListStore::SetBool(palette, 0x05341B5Au, false);
    SetKey(palette, 0x053419DAu, 0xAAAAu, 0, 0);
    SetKey(palette, 0x053419F1u, 0xBBBBu, 0, 0);
    manager->SetModeById(kEditorsModeId);
    EXPECT_FLOAT_EQ(settings.mWheelTimeLimit, 0.75f);
    EXPECT_FALSE(settings.mbPaletteBoolA);
    EXPECT_FALSE(settings.mbPaletteBoolB);
    EXPECT_EQ(settings.mPaletteInstanceA, 0xAAAAu);
    EXPECT_EQ(settings.mPaletteInstanceB, 0xBBBBu);
}

TEST_F(EditorModeFixture, TheTuningRecordReadsTheSameList)
{
    auto* tuning = new cEditorTuning;
    cEditorTuning* previous = GetEditorTuning();
    SetEditorTuning(tuning);
    const Zo::Test::tOnScopeEnd restoreTuning{[&] { SetEditorTuning(previous); }};
    // The value goes into the editor's configuration list, not into the tuning object. Entering
    // the mode is what fills the global tuning record from that list.
    SetFloat(Config(), cEditorTuning::kHighlightFadeTime, 0.9f);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_FLOAT_EQ(tuning->mHighlightFadeTime, 0.9f);
    delete tuning;
}

TEST_F(EditorModeFixture, EnabledToolsComeFromTheirList)
{
    UIWindowsTesting::cPropertyListStore::SetUInt32Array(Config(), cAppModeEditorBase::kEnabledToolsProperty,
                                                         {0x11u, 0x22u});
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(mode->GetSettings().mEnabledTools, (Ids{0x11u, 0x22u}));
}

// ---- undo history and model adoption

struct UndoFixture : EditorModeFixture
{
    void SetUp() override
    {
        // The base set-up makes the manager and the mode, so it runs first. After the entry that
        // follows, the history already holds one step, and the first Edit of a test therefore
        // becomes step 2.
        EditorModeFixture::SetUp();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    }
    // A new step after naming the model.
    void Edit(const char16_t* name)
    {
        mode->GetModel()->SetName(name);
        // A second mark beside the name, taken from its first character. A redo puts the current
        // name onto the model it brings back, so the name cannot tell which step the model came
        // from, but this number can.
        mode->GetModel()->mZCorpScore = name[0];
        // The push follows the change, so a step holds the state after its edit, and an undo
        // brings back the state of the step before.
        mode->PushUndo(false, nullptr);
    }
    std::u16string Name() const { return mode->GetModel()->GetName(); }
    // The step the model came from (a redo keeps the name).
    char16_t Step() const { return char16_t(mode->GetModel()->mZCorpScore); }
};

TEST_F(UndoFixture, APushAfterTwoUndosDropsBothRedoSteps)
{
    Edit(u"a");
    Edit(u"b");
    Edit(u"c");
    ASSERT_EQ(mode->GetUndoPosition(), 4);
    mode->Undo(false, true);
    mode->Undo(false, true);
    // The start and a, b, c are steps 1 to 4. Two undos lead from 4 to 2, which is a, while the
    // count stays at 4 because the two steps ahead are kept for a redo.
    EXPECT_EQ(Name(), u"a");
    EXPECT_EQ(mode->GetUndoPosition(), 2);
    EXPECT_EQ(mode->GetUndoCount(), 4u);
    EXPECT_TRUE(mode->CanRedo());
    Edit(u"d");
    // The new step takes place 3, where b was, and c goes with it: 2 kept steps + 1 = 3. An undo
    // from there has to reach a, not the dropped b.
    EXPECT_EQ(mode->GetUndoPosition(), 3);
    EXPECT_EQ(mode->GetUndoCount(), 3u);
    EXPECT_FALSE(mode->CanRedo());
    EXPECT_TRUE(mode->IsModified());
    mode->Undo(false, true);
    EXPECT_EQ(Name(), u"a");
}

TEST_F(UndoFixture, UndoAtTheFirstStepChangesNothing)
{
    // This name is not pushed. An undo that replaced the model would lose it, so both the pointer
    // and the name are compared afterwards.
    mode->GetModel()->SetName(u"unsaved");
    cEditorModel* before = mode->GetModel();
    mode->Undo(true, true);
    EXPECT_EQ(mode->GetModel(), before);
    EXPECT_EQ(Name(), u"unsaved");
    EXPECT_EQ(mode->GetUndoPosition(), 1);
}

TEST_F(UndoFixture, RedoOnlyAfterAnUndoThatKeptIt)
{
    Edit(u"a");
    Edit(u"b");
    // The second argument decides whether the step being left stays available. With false it is
    // dropped, so the Redo below has nothing to go to and leaves a in place.
    mode->Undo(false, false);
    EXPECT_EQ(Name(), u"a");
    EXPECT_FALSE(mode->CanRedo());
    mode->Redo();
    EXPECT_EQ(Name(), u"a");
    Edit(u"b");
    mode->Undo(false, true);
    ASSERT_TRUE(mode->CanRedo());
    mode->GetModel()->SetName(u"renamed");
    mode->GetModel()->SetDescription(u"told");
    mode->Redo();
    // The step's model comes back under the name and description it had before the redo.
    EXPECT_EQ(Step(), u'b');
    EXPECT_EQ(Name(), u"renamed");
    EXPECT_EQ(std::u16string(mode->GetModel()->GetDescription()), u"told");
    EXPECT_EQ(mode->GetUndoPosition(), 3);
}

// The screen's undo and redo buttons follow the history: a new step dims redo and lights undo
// once there is a step to go back to; an undo that keeps the redo lights redo and dims undo at
// the first step; an undo at the first step only refreshes undo (dim); a redo lights undo and
// dims redo at the last step; a cleared history dims both.
TEST_F(UndoFixture, TheScreensUndoAndRedoButtonsFollowTheHistory)
{
    cRecordingSaveServices services;
    mode->SetSaveServices(&services);
    using Lines = std::vector<std::string>;
    // Swapping empties the recorder while handing over its lines, so each comparison sees just
    // what happened since the previous one.
    const auto take = [&services] {
        Lines out;
        out.swap(services.mButtons);
        return out;
    };
    // The cleared history still has a starting step: the first Edit lights undo at once, and two
    // undos from b are needed to reach the step where undo goes dim.
    mode->ClearUndo();
    EXPECT_EQ(take(), (Lines{"redo off", "undo off", "redo off"}));
    Edit(u"a");
    EXPECT_EQ(take(), (Lines{"redo off", "undo on"}));
    Edit(u"b");
    EXPECT_EQ(take(), (Lines{"redo off", "undo on"}));
    mode->Undo(false, true);
    EXPECT_EQ(take(), (Lines{"redo on", "undo on"}));
    mode->Undo(false, true);
    EXPECT_EQ(take(), (Lines{"redo on", "undo off"}));
    mode->Undo(false, true);
    EXPECT_EQ(take(), (Lines{"undo off"}));
    mode->Redo();
    // The first redo goes from the start to a with b still ahead, so redo stays lit. The next one
    // reaches b, the last step, and dims it.
    EXPECT_EQ(take(), (Lines{"undo on", "redo on"}));
    mode->Redo();
    EXPECT_EQ(take(), (Lines{"undo on", "redo off"}));
    // A redo at the last step moves nothing and refreshes just the redo button, the counterpart of
    // the undo at the first step above.
    mode->Redo();
    EXPECT_EQ(take(), (Lines{"redo off"}));
    services.mbScreen = false;
    Edit(u"c");
    mode->Undo(false, true);
    EXPECT_EQ(take(), (Lines{})) << "no screen, no buttons";
    // The services object is local while the mode belongs to the fixture, so the mode must drop
    // its pointer before this function returns.
    mode->SetSaveServices(nullptr);
}

TEST_F(UndoFixture, AFailedWritePushesNoStep)
{
    AppLogCapture(true);
    Edit(u"a");
    // From here the writes of snapshots fail. The two edits that follow still rename the model,
    // but neither may move the position, the count or the modified state.
    mode->mbFailWrites = true;
    const bool modifiedBefore = mode->IsModified();
    Edit(u"b");
    Edit(u"c");
    EXPECT_EQ(mode->GetUndoPosition(), 2);
    EXPECT_EQ(mode->GetUndoCount(), 2u);
    EXPECT_EQ(mode->IsModified(), modifiedBefore);
    size_t logged = 0;
    for (const std::string& line : AppLogLines())
        logged += line.find("no undo step") != std::string::npos;
    // Two pushes failed, yet one line is expected: the failure is logged the first time and not
    // repeated for the next one.
    EXPECT_EQ(logged, 1u);
    AppLogCapture(false);
    // The undo goes back to the step that was written, not to an empty creature.
    mode->mbFailWrites = false;
    // The position is still 2, the step of a, although the model is now called c. Going back leads
    // to step 1, whose model has no name.
    mode->Undo(false, true);
    EXPECT_EQ(Name(), u"");
    mode->Redo();
    // The name would not help here, since the redo keeps the empty one. The mark shows that step a
    // came back.
    EXPECT_EQ(Step(), u'a');
}

TEST_F(UndoFixture, AModelAdoptedForAGameEditPaysForItsPartsDownToTheFloor)
{
    manager->ExitCurrentMode();
    // The starting amount is set while the editor is not active, because the entry below reads it
    // into the budget.
    Config().SetProperty(0xB1B76A19u, ZoVariant(int32_t(100)));
    auto* info = new cEditorCreatureInfo;
    info->mbDeductCosts = 1;
    mode->SetCreatureInfo(info);
    manager->SetModeById(kEditorsModeId);
    struct Case
    {
        int32_t mFloor;
        int32_t mLeft;
    };
    // Parts of 10, 20 and 5: 100 - 35 = 65; a floor of 70 holds it there.
    for (const Case& c : {Case{0, 65}, Case{70, 70}})
    {
        // Changed during the running edit without entering again, so the floor has to be read when
        // a model is adopted and not just on entry.
        Config().SetProperty(0x0664EA09u, ZoVariant(c.mFloor));
        auto* model = new cEditorModel;
        model->AddRef();
        for (int32_t price : {10, 20, 5})
        {
            auto* part = new cEditorRigblock;
            part->AddRef();
            // The price that the adoption sums up is read from slot 0 of the part's block values:
            // 10 + 20 + 5 = 35 for this model.
            part->mBlockInts[0] = price;
            model->AddRigblock(part);
            // The model holds its own reference to the part, so the test gives up the one it made
            // the part with.
            part->Release();
        }
        mode->SetModel(model);
        EXPECT_EQ(mode->GetBudget()->GetCount(0), c.mLeft) << c.mFloor;
        model->Release();
    }
    // Without the request the budget stays whole.
    info->mbDeductCosts = 0;
    auto* model = new cEditorModel;
    model->AddRef();
    mode->SetModel(model);
    // The case before left 70 in the budget. Reading 100 shows that adopting a model without the
    // deduction brings back the configured amount and does not go on from what was left.
    EXPECT_EQ(mode->GetBudget()->GetCount(0), 100);
    model->Release();
}

TEST_F(UndoFixture, SetModelWithOneAcceptedTypeAdoptsIt)
{
    manager->ExitCurrentMode();
    // With a single entry in the list there is no choice to make: a model of another type, here
    // 0x1111, is changed to 0x0BADF00D instead of being turned away.
    const Zo::ResourceKey accepted[1] = {{0x0BADF00Du, 0, 0}};
    cPropertyList::SetArrayKey(&Config(), 0xB0351B13u, 1, accepted);
    manager->SetModeById(kEditorsModeId);
    auto* model = new cEditorModel;
    model->AddRef();
    model->mModelType = 0x1111u;
    // The answer says that the type was replaced. It is not a sign of success: the second model
    // below is given false because its type already fits.
    EXPECT_TRUE(mode->SetModel(model));
    EXPECT_EQ(mode->GetModel(), model);
    EXPECT_EQ(model->mModelType, 0x0BADF00Du);
    EXPECT_TRUE(mode->IsModified());
    // Although the model counts as modified, the history begins anew with it, so an undo cannot
    // lead back to the model edited before.
    EXPECT_EQ(mode->GetUndoPosition(), 1);
    model->Release();

    // A type in the list is kept as it is.
    auto* second = new cEditorModel;
    second->AddRef();
    second->mModelType = 0x0BADF00Du;
    EXPECT_FALSE(mode->SetModel(second));
    EXPECT_FALSE(mode->IsModified());
    second->Release();
}

TEST_F(UndoFixture, AnEmptyNameOrAForbiddenCharacterMarksTheValidity)
{
    ZoVariant forbidden;
    const std::u16string text = u"#";
    forbidden.SetString16(&text);
    properties.List(ValidationProperty::kConfigInstance, 0).SetProperty(ValidationProperty::kForbiddenCharacters, forbidden);
    // The validation settings are kept globally, so they are dropped and read again after the
    // forbidden character is set. They are dropped once more at the end, so that later tests do
    // not see it.
    ResetValidationConfig();
    InitValidationConfig();
    struct Case
    {
        const char16_t* name;
        uint32_t first;
    };
    // A good name follows each bad one, so the test also shows that the marks are cleared again
    // and not just added.
    for (const Case& c : {Case{u"", 0x100010u}, Case{u"Fine", 0u}, Case{u"Bad#", 0x200010u}, Case{u"Fine", 0u}})
    {
        Edit(c.name);
        // The mask picks three bits. 0x10 is set for either fault in the name, 0x100000 for an
        // empty name and 0x200000 for a forbidden character: "Bad#" gives 0x200000 + 0x10 =
        // 0x200010.
        EXPECT_EQ(mode->GetValidity()[0] & 0x300010u, c.first);
    }
    ResetValidationConfig();
}

} // namespace

#include "ui/windows/testing/UIRootFakes.h"

#include "app/resources/AppDatabases.h"

namespace {

using namespace editormodetest;

// The time in editor lives in the statistics record of the cache database: 8 bytes, one
// little-endian 64-bit count.
struct Statistics : EditorModeFixture
{
    void SetUp() override
    {
        // The fixture's mode is initialised here, before the database is known, so it does not
        // read the record. That is why the tests below make a second mode.
        EditorModeFixture::SetUp();
        RegisterAppDatabase(kAppDatabaseCache, &database, nullptr);
    }
    void TearDown() override
    {
        // The database is a member of this fixture, so its registration is withdrawn before the
        // object goes away and before the common clean-up runs.
        RegisterAppDatabase(kAppDatabaseCache, nullptr, nullptr);
        EditorModeFixture::TearDown();
    }
    // A second mode, initialised now (the statistics are read then).
    cTestEditorMode* NewMode()
    {
        auto* extra = new cTestEditorMode;
        // The caller receives the mode with this one reference and has to release it.
        extra->AddRef();
        extra->PostInitialize(manager);
        return extra;
    }
    static Zo::ResourceKey Key() { return {2, 0x02C23DF7u, 0x02C23DF7u}; }
    UIWindowsTesting::cMemoryDatabase database;
};

TEST_F(Statistics, TheTimeInEditorIsReadAndWrittenBack)
{
    // The upper half is not zero, so reading just 32 bits would be noticed: the count is
    // 4294967296 + 10000 ms.
    database.Add(Key(), {0x10, 0x27, 0, 0, 0x01, 0, 0, 0}); // 0x0000000100002710
    cTestEditorMode* extra = NewMode();
    EXPECT_EQ(extra->GetTimeInEditor(), 0x100002710ull);
    extra->Enter();
    extra->mNow += 0x1F0; // 496 ms in the editor
    // Shut down without an Exit, so the time of the edit still running has to be added before the
    // record is written.
    EXPECT_TRUE(extra->Shutdown());
    // 0x2710 + 0x1F0 = 0x2900: the low byte becomes 00 and the next one 29, while the fifth byte
    // keeps the upper half.
    const std::vector<uint8_t> expected = {0x00, 0x29, 0, 0, 0x01, 0, 0, 0}; // 0x100002710 + 0x1F0
    ASSERT_NE(database.Find(Key()), nullptr);
    EXPECT_EQ(*database.Find(Key()), expected);
    extra->Release();
}

TEST_F(Statistics, AShortRecordIsIgnored)
{
    // Four bytes where eight are needed. The value must not be taken from the part that is there,
    // which would give 10000, so the time starts at 0.
    database.Add(Key(), {0x10, 0x27, 0, 0});
    cTestEditorMode* extra = NewMode();
    EXPECT_EQ(extra->GetTimeInEditor(), 0u);
    extra->Release();
}

} // namespace

namespace {

using namespace editormodetest;

struct Loading : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        loadable = new cEditorModel;
        // The test's own reference. It keeps the model alive after a refused load, so that the
        // count can still be checked then.
        loadable->AddRef();
        loadable->SetName(u"Stored");
    }
    void TearDown() override
    {
        // The mode first loses its way to the model, then the edit ends and lets go of it if it
        // was adopted. After that the test drops its own reference, while the mode itself still
        // exists.
        mode->mpLoadable = nullptr;
        manager->SetModeById(kTrundleModeId);
        loadable->Release();
        EditorModeFixture::TearDown();
    }
    cEditorModel* loadable = nullptr;
};

TEST_F(Loading, AModelFailingTheMasksIsReleasedAndTheCalloutShown)
{
    cEditorModel* edited = mode->GetModel();
    mode->mpLoadable = loadable;
    // The masks name the reasons that refuse a model. 0x10 & 0x30 is not 0, so this one is turned
    // away, and the callout shown has the number of the bit: 0x10 is bit 4.
    mode->mLoadValidation[0] = 0x10; // reason 4 (the name)
    const uint32_t masks[4] = {0x30, 0, 0, 0};
    EXPECT_FALSE(mode->LoadModel({0x77, 0x2B978C46u, 0x40626200u}, masks, true));
    EXPECT_EQ(mode->GetModel(), edited);
    // Back to the test's one reference, so the mode has kept none to the refused model.
    EXPECT_EQ(loadable->GetRefCount(), 1);
    EXPECT_EQ(mode->GetLastCalloutMessage(), 4u);
}

TEST_F(Loading, ALoadFailureShowsItsCallout)
{
    cEditorModel* edited = mode->GetModel();
    // No model is offered here, so the load itself fails. The full mask plays no part, and the
    // callout is 26 rather than the number of a reason.
    const uint32_t masks[4] = {0xFFFFFFFFu, 0, 0, 0};
    EXPECT_FALSE(mode->LoadModel({0x77, 0x2B978C46u, 0x40626200u}, masks, true));
    EXPECT_EQ(mode->GetModel(), edited);
    EXPECT_EQ(mode->GetLastCalloutMessage(), 26u);
}

TEST_F(Loading, APassingModelIsAdoptedWithAFreshHistory)
{
    mode->mpLoadable = loadable;
    mode->mLoadValidation[0] = 0x10;
    // The same finding 0x10 as in the refused case, but 0x10 & 0x20 is 0. A finding that the mask
    // does not name does not stop the load.
    const uint32_t masks[4] = {0x20, 0, 0, 0};
    EXPECT_TRUE(mode->LoadModel({0x77, 0x2B978C46u, 0x40626200u}, masks, true));
    EXPECT_EQ(mode->GetModel(), loadable);
    EXPECT_EQ(mode->GetUndoPosition(), 1);
    EXPECT_EQ(mode->GetLastCalloutMessage(), 28u);
}

TEST_F(Loading, EnterLoadsTheKeyOfTheCreatureInformation)
{
    // The set-up has already entered the editor without a creature, so it is left first. The
    // information given below is then read by a new entry.
    manager->SetModeById(kTrundleModeId);
    mode->mpLoadable = loadable;
    auto* info = new cEditorCreatureInfo;
    info->mModelKey = {0x99, 0x2B978C46u, 0x40626200u};
    mode->SetCreatureInfo(info);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_EQ(mode->mLoadedKeys.size(), 1u);
    EXPECT_EQ(mode->mLoadedKeys[0].mInstance, 0x99u);
    EXPECT_EQ(mode->GetModel(), loadable);
}

} // namespace

namespace {

using namespace editormodetest;

TEST_F(EditorModeFixture, AppValueElevenIsHeldAtZeroWhileTheEditorIsActive)
{
    AppPropertyList().SetInt32(11, 7);
    // The editor gives the value back as it leaves, so a test stopped while it is active leaves
    // it first.
    const Zo::Test::tOnScopeEnd restoreEleven{[&] {
        // Leaving gives back the value saved on entry. If that happened after the next line, it
        // would overwrite the 1 with the 7 that the editor had kept.
        if (manager->GetCurrentMode() == static_cast<IAppMode*>(mode))
            manager->SetModeById(kTrundleModeId);
        AppPropertyList().SetInt32(11, 1);
    }};
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(AppPropertyList().GetUInt32(11), 0u);
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(AppPropertyList().GetUInt32(11), 7u);
    // An Exit on a mode that has already ended. The saved value may be given back just once, so
    // the number must stay as it is.
    mode->Exit();
    EXPECT_EQ(AppPropertyList().GetUInt32(11), 7u);
}

// A movie player that plays until it is stopped or skipped.
class PlayingMovies : public IMovieManager
{
public:
    bool Play(const Zo::ResourceKey&, const cMoviePlayRequest&) override { return mbPlaying = true; }
    bool IsPlaying() override { return mbPlaying; }
    void Skip() override { ++mSkips; }
    void Stop() override { mbPlaying = false, ++mStops; }
    // The player starts out playing, so the test needs no call of Play before the editor is
    // entered.
    bool mbPlaying = true;
    int mStops = 0;
    int mSkips = 0;
};

TEST_F(EditorModeFixture, EnteringTheEditorEndsAMovieStillPlaying)
{
    PlayingMovies movies;
    IMovieManager* previous = gNeighbourServices.mMovieManager;
    gNeighbourServices.mMovieManager = &movies;
    const Zo::Test::tOnScopeEnd restoreMovies{[&] { gNeighbourServices.mMovieManager = previous; }};
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // The mode has to end the movie by Stop. Skip is counted separately and leaves the flag as it
    // is, so using it would show in both checks.
    EXPECT_FALSE(movies.mbPlaying);
    EXPECT_EQ(movies.mStops, 1);
    EXPECT_EQ(movies.mSkips, 0);
    manager->ExitCurrentMode();
    // With no movie playing there is nothing to stop.
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(movies.mStops, 1);
    manager->ExitCurrentMode();
}

TEST_F(EditorModeFixture, AnUndoAppliesItsSettingsAndAnnouncesThem)
{
    server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), cAppModeEditorBase::kMsgEditSettingsChanged);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->GetBudget()->SetCount(0, 300);
    mode->GetModel()->SetName(u"a");
    mode->PushUndo(false, nullptr);
    // This amount is not pushed as a step, so nothing may bring it back. The redo below has to
    // give 300, the amount stored with the step, and not 100.
    mode->GetBudget()->SetCount(0, 100);
    mode->Undo(false, true);
    EXPECT_EQ(mode->GetBudget()->GetCount(0), 0); // the first step was taken with budget 0
    mode->Redo();
    EXPECT_EQ(mode->GetBudget()->GetCount(0), 300);
    // One notice for the undo and one for the redo. Setting the budget directly, as done above,
    // sends none of these.
    ASSERT_EQ(recorder.Count(cAppModeEditorBase::kMsgEditSettingsChanged), 2u);
    const auto& last = recorder.mMessages.back();
    EXPECT_EQ(last.mParams[0], 0u);
    EXPECT_EQ(int32_t(last.mParams[1]), -1);
    server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), cAppModeEditorBase::kMsgEditSettingsChanged,
                         Zo::Messaging::kPriorityAny);
}

} // namespace

#include "app/script/modes/ICameraManager.h"
#include "editor/tools/EditorCamera.h"

namespace {

using namespace editormodetest;
using Ids = std::vector<uint32_t>;

class cRecordingCameras final : public cStubCameras
{
public:
    bool SelectCameraByHash(uint32_t nameHash) override
    {
        mSelected.push_back(nameHash);
        mActive = nameHash;
        return true;
    }
    uint32_t GetActiveCameraId() override { return mActive; }
    // The pointer is not counted, so a test sets it back to null before it releases its camera.
    // With no camera set, the cast answers null.
    void* CastActiveCamera(uint32_t typeId) override { return mpActive ? mpActive->Cast(typeId) : nullptr; }
    void Update(uint32_t elapsedMs) override { mUpdates.push_back(elapsedMs); }
    std::vector<uint32_t> mSelected;
    std::vector<uint32_t> mUpdates;
    uint32_t mActive = 0;
    ICameraController* mpActive = nullptr;
};
// The factory below captures nothing and hands out the address of this object, which therefore has
// to live outside the fixture. What it recorded lasts from one test to the next, so the set-up
// clears it.
cRecordingCameras gCameras;

struct Cameras : EditorModeFixture
{
    void SetUp() override
    {
        gCameras.mSelected.clear();
        gCameras.mUpdates.clear();
        gCameras.mActive = 0x06DE3415u; // the game camera
        // Installed before the common set-up, so a mode made there already meets these cameras.
        // The tear-down goes the other way round and removes the factory after the common part.
        SetCameraManagerFactory([]() -> ICameraManager* { return &gCameras; });
        EditorModeFixture::SetUp();
    }
    // A test stopped early leaves its camera active no longer than its own end.
    void TearDown() override
    {
        EditorModeFixture::TearDown();
        SetCameraManagerFactory(nullptr);
        gCameras.mpActive = nullptr;
    }
};

TEST_F(Cameras, TheConfigurationNamesTheCameraToUse)
{
    SetKey(Config(), 0x300DB745u, 0x2678728Bu, 0, 0x40410100u);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(gCameras.mSelected, (Ids{0x2678728Bu}));
    // The edit's end brings back the camera that was active before it.
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(gCameras.mSelected, (Ids{0x2678728Bu, 0x06DE3415u}));
    Config().RemoveProperty(0x300DB745u);
    manager->SetModeById(kEditorsModeId);
    manager->SetModeById(kTrundleModeId);
    // Still the two selections from the first edit. An edit that chose no camera on entering has
    // none to bring back on leaving either.
    EXPECT_EQ(gCameras.mSelected.size(), 2u);
}

TEST_F(Cameras, ACameraChosenDuringTheEditStaysAfterIt)
{
    SetKey(Config(), 0x300DB745u, 0x2678728Bu, 0, 0x40410100u);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // The camera is no longer the one that the edit selected, so leaving must not bring back the
    // earlier one. The second entry in the list comes from this call, not from the mode.
    gCameras.SelectCameraByHash(0x0000CAFEu);
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(gCameras.mSelected, (Ids{0x2678728Bu, 0x0000CAFEu}));
    EXPECT_EQ(gCameras.mActive, 0x0000CAFEu);
}

TEST_F(Cameras, TheEditorCameraTakesTheEditorsOptions)
{
    auto* camera = new cEditorCamera(nullptr);
    camera->AddRef();
    gCameras.mpActive = camera;
    // Without the options: no angle drag, speed 2.
    Config();
    // Switched on by hand first, so the check below shows that entering really turns it off when
    // the option is missing, and does not merely find it off.
    camera->SetAngleDragMode(true);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_FALSE(camera->GetAngleDragMode());
    EXPECT_FLOAT_EQ(camera->GetSpeed(), 2.0f);
    manager->SetModeById(kTrundleModeId);
    UIWindowsTesting::cPropertyListStore::SetBool(Config(), 0x937E6619u, true);
    SetFloat(Config(), 0x06733247u, 3.5f);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_TRUE(camera->GetAngleDragMode());
    EXPECT_FLOAT_EQ(camera->GetSpeed(), 3.5f);
    manager->SetModeById(kTrundleModeId);
    gCameras.mpActive = nullptr;
    camera->Release();
}

TEST_F(Cameras, EachEditorFrameMovesTheCamerasOnByItsMilliseconds)
{
    Config();
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->Update(0.04f, 0.04f);
    // A frame of no length is still passed on, as 0 ms. The first frame gives 0.04 s x 1000 = 40
    // ms.
    mode->Update(0.0f, 0.0f);
    EXPECT_EQ(gCameras.mUpdates, (Ids{40u, 0u}));
    // No frame of an editor that is not active.
    manager->SetModeById(kTrundleModeId);
    mode->Update(0.04f, 0.04f);
    EXPECT_EQ(gCameras.mUpdates.size(), 2u);
}

TEST_F(Cameras, EachSubModeFramesTheCreatureWithItsOwnOffsets)
{
    auto* list = new cPropertyList;
    list->AddRef();
    const std::pair<uint32_t, float> offsets[] = {
        {cEditorCamera::kPropOffsetA, 1.0f},       {cEditorCamera::kPropOffsetB, 2.0f},
        {cEditorCamera::kPropZoomedOffsetA, 3.0f}, {cEditorCamera::kPropZoomedOffsetB, 4.0f},
        {cEditorCamera::kPropPlainOffsetA, 10.0f}, {cEditorCamera::kPropPlainOffsetB, 20.0f}};
    for (const auto& [id, value] : offsets)
        SetFloat(*list, id, value);
    auto* camera = new cEditorCamera(list);
    camera->AddRef();
    gCameras.mpActive = camera;
    Config();
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_FLOAT_EQ(camera->GetTargetOffsetA(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetTargetOffsetB(), 2.0f);
    // Paint: the second set.
    ASSERT_TRUE(mode->SetSubMode(1, false));
    EXPECT_FLOAT_EQ(camera->GetTargetOffsetA(), 3.0f);
    EXPECT_FLOAT_EQ(camera->GetTargetOffsetB(), 4.0f);
    // The preview: offset a at once 0.15 of the plain one, the goals as they were.
    ASSERT_TRUE(mode->SetSubMode(2, false));
    // 0.15 x 10 = 1.5, set on the current offset and not on the goal. The goal still reads 3
    // because the preview was entered from paint mode.
    EXPECT_FLOAT_EQ(camera->GetOffsetA(), 1.5f);
    EXPECT_FLOAT_EQ(camera->GetTargetOffsetA(), 3.0f);
    ASSERT_TRUE(mode->SetSubMode(0, false));
    EXPECT_FLOAT_EQ(camera->GetTargetOffsetA(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetTargetOffsetB(), 2.0f);
    manager->SetModeById(kTrundleModeId);
    gCameras.mpActive = nullptr;
    camera->Release();
    list->Release();
}

} // namespace

#include "editor/tools/spine/SpinePhysicsWorld.h"

namespace {

using namespace editormodetest;

TEST_F(EditorModeFixture, TheSpineChainIsMadeWhenTheConfigurationAsksForIt)
{
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(mode->GetSpinePhysics(), nullptr);
    manager->SetModeById(kTrundleModeId);

    UIWindowsTesting::cPropertyListStore::SetBool(Config(), 0x100DE9E3u, true);
    SetFloat(Config(), 0xD1241C36u, 0.8f);
    SetKey(Config(), 0xD112E352u, 0x7B1C0001u, 0, 0x40606000u);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    cSpinePhysicsWorld* spine = mode->GetSpinePhysics();
    ASSERT_NE(spine, nullptr);
    // The configuration gives the full width of a link and the spine world keeps half of it: 0.8 /
    // 2 = 0.4.
    EXPECT_FLOAT_EQ(spine->GetLinkHalfWidth(), 0.4f);
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(mode->GetSpinePhysics(), nullptr);
}

} // namespace

namespace {

using namespace editormodetest;

constexpr uint32_t kVertebraBlock = 0x7B1C0001u;
constexpr uint32_t kVertebraGroup = 0x40606000u;
constexpr uint32_t kLegBlock = 0x7B1C0004u;

// The creature configuration's spine: the chain on, its vertebra block, links 0.5 wide, a volume
// 4 across; a creature to enter with whose three vertebrae (body parts of the vertebra block)
// make a chain along y, each the child of the one before, a leg hanging off the middle one.
struct SpineStart : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        UIWindowsTesting::cPropertyListStore::SetBool(Config(), 0x100DE9E3u, true);
        SetKey(Config(), 0xD112E352u, kVertebraBlock, 0, kVertebraGroup);
        SetFloat(Config(), 0xD1241C36u, 0.5f);
        SetFloat(Config(), 0x700DB77Du, 4.0f);
        // This flag is what lets a part be taken into the spine chain. The leg's block below is
        // made without it, so the leg can hang off a vertebra and still be left out.
        FakeBlockData::PutBool(blocks.Block(kVertebraBlock, kVertebraGroup), 0xAFFF3A14u, true);
        blocks.Block(kLegBlock, kVertebraGroup);
    }
    void TearDown() override
    {
        // The edit ends before the creature is dropped, because until then the mode and its spine
        // world still work with these parts.
        manager->SetModeById(kTrundleModeId);
        DropCreature();
        EditorModeFixture::TearDown();
    }
    // Enters the editor with a new copy of the creature to load, the spine started with the
    // model or not.
    void EnterWithCreature(bool startWithModel)
    {
        UIWindowsTesting::cPropertyListStore::SetBool(Config(), 0xD02BEDC8u, startWithModel);
        // A test may enter more than once. The creature of the round before is released here,
        // since the lines below overwrite the pointers to it.
        DropCreature();
        creature = new cEditorModel;
        creature->AddRef();
        creature->mbRigblocksReady = 1;
        cEditorRigblock* previous = nullptr;
        // The heights are 0, 0.24 and 0.48. Each vertebra becomes the child of the one before it,
        // so the first has no parent and ends up as the head.
        for (int i = 0; i < 3; ++i)
        {
            cEditorRigblock* vertebra = MakePart(kVertebraBlock, 0.24f * float(i));
            if (previous)
                previous->AddChild(vertebra);
            vertebrae.push_back(vertebra);
            previous = vertebra;
        }
        leg = MakePart(kLegBlock, 0.24f);
        vertebrae[1]->AddChild(leg);
        // The model has to be in place before the mode is entered: the entry asks for the key of
        // the information, and this pointer is what the load answers with.
        mode->mpLoadable = creature;
        auto* info = new cEditorCreatureInfo;
        info->mModelKey = {0x99, 0x2B978C46u, 0x40626200u};
        mode->SetCreatureInfo(info);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    }
    void DropCreature()
    {
        mode->mpLoadable = nullptr;
        // These are the references that MakePart added for the test. Pointers and list are cleared
        // afterwards, so a second call finds nothing left to release.
        for (cEditorRigblock* part : vertebrae)
            part->Release();
        vertebrae.clear();
        if (leg)
            leg->Release();
        leg = nullptr;
        if (creature)
            creature->Release();
        creature = nullptr;
    }
    // The part comes back with a reference of the test's own besides the creature's. It therefore
    // stays valid after the creature has let go of it, until DropCreature.
    cEditorRigblock* MakePart(uint32_t block, float y)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        EXPECT_TRUE(part->Setup(block, kVertebraGroup, nullptr, nullptr, 1.0f, true, false, false));
        const float at[3] = {0.0f, y, 0.6f};
        part->SetPosition(at);
        creature->AddRigblock(part);
        if (mpPartWorld)
        {
            part->mpModelWorld = mpPartWorld;
            // The part's pointer was set by hand, so the reference that belongs to it is added by
            // hand as well.
            mpPartWorld->AddRef();
        }
        return part;
    }
    FakeBlockData blocks;
    FakeEditorModelWorld* mpPartWorld = nullptr; // given to the parts made while set
    cEditorModel* creature = nullptr;
    std::vector<cEditorRigblock*> vertebrae;
    cEditorRigblock* leg = nullptr;
};

// Entered with the creature, a configuration that starts the spine with the model gives the
// spine world the creature's chain: its first vertebra the head, its last the tail, a record for
// each vertebra and none for the leg; the walls stand round the volume the edit starts with
// (4 across: y from -2 to 2, z from -0.5 x 4 to 2 x 4). Without it the world is made but holds
// no chain.
TEST_F(SpineStart, TheSpineWorldTakesTheChainOfTheCreatureEnteredWith)
{
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on ? "started with the model" : "not started");
        EnterWithCreature(on);
        ASSERT_EQ(mode->GetModel(), creature);
        cSpinePhysicsWorld* spine = mode->GetSpinePhysics();
        ASSERT_NE(spine, nullptr);
        if (on)
        {
            EXPECT_EQ(spine->GetHead(), vertebrae[0]);
            EXPECT_EQ(spine->GetTail(), vertebrae[2]);
            EXPECT_EQ(spine->GetBodyRecords().size(), 3u);
            for (const cEditorRigblock* vertebra : vertebrae)
                EXPECT_NE(spine->FindBodyRecord(vertebra), nullptr);
            EXPECT_EQ(spine->FindBodyRecord(leg), nullptr);
            EXPECT_FLOAT_EQ(spine->mBoundary[0], -2.0f);
            // The upper wall in z: 2 x 4 = 8. The next value is the far wall in y, 4 / 2 = 2, and
            // the two lower walls both come to -2: -4 / 2 in y and -0.5 x 4 in z.
            EXPECT_FLOAT_EQ(spine->mBoundary[1], 8.0f);
            EXPECT_FLOAT_EQ(spine->mBoundary[2], 2.0f);
            EXPECT_FLOAT_EQ(spine->mBoundary[3], -2.0f);
        }
        else
        {
            EXPECT_EQ(spine->GetHead(), nullptr);
            EXPECT_EQ(spine->GetTail(), nullptr);
            EXPECT_TRUE(spine->GetBodyRecords().empty());
        }
        // Left before the next round, which changes the configuration and releases the creature
        // that this edit is using.
        manager->SetModeById(kTrundleModeId);
    }
}

// The spine world follows the model the edit adopts: an undo brings back a copy of the creature
// whose three vertebrae the world then holds (not the parts it held before), and a new creature
// is given a new spine of eight vertebrae of the configured block, each a link of 3 x 0.25 after
// the one before and centred on y 0: from y -2.625 to 2.625. Each is set up with the model's
// size, the volume's width 4, stands a third of it (4 / 3) up and keeps its block's own size 1
// (not the width, which the part's largest scale 3 would have cut down to 3).
TEST_F(SpineStart, AnUndoAndANewCreatureStartTheSpineWorldAgain)
{
    // Set before the entry, since entering writes the first step and the undo below has to rebuild
    // a creature with its parts from it.
    mode->mbRealSnapshots = true;
    EnterWithCreature(true);
    cSpinePhysicsWorld* spine = mode->GetSpinePhysics();
    ASSERT_NE(spine, nullptr);
    ASSERT_EQ(spine->GetHead(), vertebrae[0]);
    creature->SetName(u"Edited");
    mode->PushUndo(false, nullptr);
    // Goes from the step called Edited to the one stored on entry. The result is a new model
    // object, so the spine world has to move over to the new parts.
    mode->Undo(false, false);
    cEditorModel* undone = mode->GetModel();
    ASSERT_NE(undone, creature);
    ASSERT_EQ(spine->GetBodyRecords().size(), 3u);
    const auto& parts = undone->GetRigblocks();
    ASSERT_NE(spine->GetHead(), nullptr);
    EXPECT_NE(std::find(parts.begin(), parts.end(), spine->GetHead()), parts.end());
    EXPECT_NE(std::find(parts.begin(), parts.end(), spine->GetTail()), parts.end());
    EXPECT_EQ(spine->GetHead()->GetParent(), nullptr);
    EXPECT_NEAR(spine->GetTail()->mPosition[1], 0.48f, 1e-6f);
    // The old vertebrae are still alive through the test's references, so looking them up is
    // valid. Finding none shows that their records were removed.
    for (const cEditorRigblock* vertebra : vertebrae)
        EXPECT_EQ(spine->FindBodyRecord(vertebra), nullptr);

    mode->NewModel(false);
    cEditorModel* fresh = mode->GetModel();
    ASSERT_EQ(spine->GetBodyRecords().size(), 8u);
    std::vector<cEditorRigblock*> chain;
    // The limit of 10 ends the walk even if the links formed a ring. The count of 8 below then
    // fails instead of the loop running on.
    for (cEditorRigblock* p = spine->GetHead(); p && chain.size() < 10; p = cEditorRigblock::FindFlaggedChild(p))
        chain.push_back(p);
    ASSERT_EQ(chain.size(), 8u);
    EXPECT_EQ(chain.back(), spine->GetTail());
    EXPECT_EQ(chain.front()->GetParent(), nullptr);
    // As many parts as the chain has links, so the new creature consists of its spine and nothing
    // else.
    EXPECT_EQ(fresh->GetRigblockCount(), 8);
    for (size_t i = 0; i < chain.size(); ++i)
    {
        EXPECT_EQ(chain[i]->mBlockInstanceId, kVertebraBlock) << i;
        // Links 0.5 wide have a half width of 0.25, and the step is 3 x 0.25 = 0.75. Eight
        // vertebrae span 7 x 0.75 = 5.25, so the first stands at -2.625 and the last at 2.625.
        EXPECT_NEAR(chain[i]->mPosition[1], -2.625f + 0.75f * float(i), 1e-5f) << i;
        EXPECT_NEAR(chain[i]->mPosition[2], 1.3333333f, 1e-5f) << i;
        EXPECT_FLOAT_EQ(chain[i]->mScale, 1.0f) << i;
        EXPECT_FLOAT_EQ(chain[i]->GetModelValue(), 4.0f) << i;
        EXPECT_NE(spine->FindBodyRecord(chain[i]), nullptr) << i;
    }
}

// A tool that is nothing but its kind.
class cKindTool final : public cNullTool
{
public:
    explicit cKindTool(uint32_t kind) : mKind(kind) {}
    // The mode tells tools apart by this cast, so answering to the one id is enough to be taken
    // for that tool. Other ids go to the general tool class.
    void* Cast(uint32_t typeId) override { return typeId == mKind ? this : cEditorTool::Cast(typeId); }

private:
    uint32_t mKind;
};

// The spine's end handles, once hidden, come back with a frame's highlights while a spine drag
// tool (an end dragged) is current or highlight flag A is set, the spine drag tool enabled; a
// spine physics drag (the spine's middle dragged) highlights the spine but leaves them hidden,
// and so does a spine drag while that tool is not enabled.
TEST_F(SpineStart, TheEndHandlesComeBackWhileAnEndIsDraggedOrFlagAIsSet)
{
    cEditorTuning tuning;
    cEditorTuning* previous = GetEditorTuning();
    SetEditorTuning(&tuning);
    // Made after the tuning record and so destroyed before it: the global pointer is set back
    // while the record still exists.
    const Zo::Test::tOnScopeEnd restoreTuning{[&] { SetEditorTuning(previous); }};
    SetKey(Config(), 0x050FC283u, 0x4A0B8002u, 0, 0x40600100u);
    cPropertyList& look = properties.List(0x4A0B8002u, 0x40600100u);
    SetKey(look, cEditorPartHandle::kPropModelKeyA, 0x7B1C0015u, 0, 0x40606000u);
    SetKey(look, cEditorPartHandle::kPropModelKeyB, 0x7B1C0015u, 0, 0x40606000u);
    UIWindowsTesting::cPropertyListStore::SetBool(look, cEditorPartHandle::kPropShowModelB, true);
    FakeEditorModelWorld world;
    mpPartWorld = &world;

    for (const bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "spine drag enabled" : "spine drag not enabled");
        // 0xBB46D99A is the spine drag and 0x5FDE642E the spine physics drag. The second round
        // leaves out just the first of them, so any difference comes from that tool not being
        // enabled.
        if (enabled)
            UIWindowsTesting::cPropertyListStore::SetUInt32Array(
                Config(), cAppModeEditorBase::kEnabledToolsProperty, {0xBB46D99Au, 0x5FDE642Eu});
        else
            UIWindowsTesting::cPropertyListStore::SetUInt32Array(Config(), cAppModeEditorBase::kEnabledToolsProperty,
                                                                 {0x5FDE642Eu});
        EnterWithCreature(true);
        cSpinePhysicsWorld* spine = mode->GetSpinePhysics();
        ASSERT_NE(spine, nullptr);
        // Looked up anew in each round, because the spine world and its handles end with the edit.
        cSpineEndHandle* head = spine->GetEndHandle(spine->GetHead());
        cSpineEndHandle* tail = spine->GetEndHandle(spine->GetTail());
        ASSERT_NE(head, nullptr);
        ASSERT_NE(tail, nullptr);
        ASSERT_NE(head->GetModelB(), nullptr);
        ASSERT_NE(tail->GetModelB(), nullptr);
        EXPECT_TRUE(head->IsShown());
        EXPECT_TRUE(tail->IsShown());

        // Hidden, and faded out as the editor's animator leaves a model whose brightness has
        // gone to 0: no longer drawn.
        const auto hide = [&] {
            // Asking for hidden handles changes their state at once, but they count as shown while
            // a model is still visible. An ASSERT in this lambda leaves the lambda and not the
            // whole test.
            spine->ShowEndHandles(false);
            for (cSpineEndHandle* handle : {head, tail})
            {
                ASSERT_EQ(handle->GetState(), cEditorPartHandle::kStateHidden);
                for (EditorInstance* model : {handle->GetModelA(), handle->GetModelB()})
                    model->mFlags &= ~EditorInstance::kFlagVisible;
                ASSERT_FALSE(handle->IsShown());
            }
        };
        const auto frameHolding = [&](uint32_t kind) {
            auto* tool = new cKindTool(kind);
            tool->AddRef();
            mode->mpCurrentTool = tool;
            mode->UpdateHighlights(10.0f);
            // The mode drops the tool after the one frame, and with it the reference added above,
            // so the next frame starts without a current tool.
            mode->ReleaseCurrentTool();
        };
        hide();
        // A frame with no tool and no flag comes first, to show that updating the highlights does
        // not by itself bring the handles back.
        mode->UpdateHighlights(10.0f);
        EXPECT_FALSE(head->IsShown());
        frameHolding(0x5FDE642Eu);
        EXPECT_FALSE(head->IsShown());
        // The spine drag has to follow the physics drag. Once it has shown the handles, a later
        // check that they stayed hidden would mean nothing without hiding them again.
        frameHolding(0xBB46D99Au);
        EXPECT_EQ(head->IsShown(), enabled);
        EXPECT_EQ(tail->IsShown(), enabled);
        hide();
        // The flag is set for this one frame and no tool is held, so the flag alone has to bring
        // the handles back, again just where the spine drag is enabled.
        mode->SetHighlightFlagA(true);
        mode->UpdateHighlights(10.0f);
        mode->SetHighlightFlagA(false);
        EXPECT_EQ(head->IsShown(), enabled);
        EXPECT_EQ(tail->IsShown(), enabled);
        manager->SetModeById(kTrundleModeId);
    }
    // The parts still point to the local world, which ends with this function, before the
    // fixture's tear-down. They are released here so that they do not outlive it.
    DropCreature();
    mpPartWorld = nullptr;
}

} // namespace
