// Three messages that the game's editor and the common mode both act on: each acts once, on its
// own state (the game's counters 8 and 9 and its statistics, the common mode's counter 0, undo
// history and creature information).

#include "editor/mode/game/tests/support/GameEditorModeFixture.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/PartBudget.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace gameeditortest;

// Feeds hand-built messages into the mode's HandleMessage and reads the outcome from the part
// budget, the undo history, the kept creature information, the model's skin colours and a
// recording save service. Each test starts in an editor already entered with an inventory, so the
// budget and a first undo step exist before the first message. Messages go through Send, which
// holds a reference for the length of the call. A test that lends the mode its local save services
// puts the previous ones back at the end, because the mode outlives them.
constexpr uint32_t kMsgPartAdded = 0x685309BEu;
constexpr uint32_t kMsgSetBudget = 0x90A03FDFu;
constexpr uint32_t kMsgCreatureInformation = 0xB03BC30Cu;
constexpr uint32_t kMsgTwinCreated = 0x0B7FA1A2u;
constexpr uint32_t kMsgColourPicked = 0x90E08F60u;

struct CommonMessages : GameEditorFixture
{
    void SetUp() override
    {
        GameEditorFixture::SetUp();
        EnterWithInventory();
    }
    cPartBudget& Budget() { return *mode->GetBudget(); }
    // Takes a message straight from new. The reference taken here keeps it alive while handlers
    // add and drop their own, and the Release gives it up, so a caller may not touch the message
    // afterwards unless something else still holds it.
    bool Send(uint32_t id, Zo::Messaging::IMessageRC* message)
    {
        message->AddRef();
        const bool handled = mode->HandleMessage(id, message);
        message->Release();
        return handled;
    }
};

TEST_F(CommonMessages, AnAddedPartIsChargedOnceToEachBudget)
{
    Budget().SetCount(0, 100);
    Budget().SetCount(9, 10);
    auto* part = new cEditorRigblock;
    // The test keeps its own reference so that the part outlives the message that points to it.
    part->AddRef();
    part->mBlockInts[0] = 25; // its price
    auto* added = new OV::MessageBasicRC(kMsgPartAdded);
    added->SetPointer(0, part);
    EXPECT_FALSE(Send(kMsgPartAdded, added));
    // Counter 0 falls by the price, 100 - 25 = 75, while counter 9 rises by it, 10 + 25 = 35. A
    // second charge would show as 50 or 60.
    EXPECT_EQ(Budget().GetCount(0), 75);
    EXPECT_EQ(Budget().GetCount(9), 35);
    part->Release();
}

TEST_F(CommonMessages, ANewBudgetSetsBothCountersAndStartsTheHistoryAgain)
{
    mode->PushUndo(false, nullptr);
    mode->PushUndo(false, nullptr);
    // One step from entering the editor plus the two pushed above.
    ASSERT_EQ(mode->GetUndoCount(), 3u);
    auto* budget = new OV::MessageBasicRC(kMsgSetBudget);
    budget->SetUInt32(0, 300);
    EXPECT_FALSE(Send(kMsgSetBudget, budget));
    EXPECT_EQ(Budget().GetCount(8), 300);
    EXPECT_EQ(Budget().GetCount(0), 300);
    // The three steps are replaced by a single new one, and the position stands on it.
    EXPECT_EQ(mode->GetUndoCount(), 1u);
    EXPECT_EQ(mode->GetUndoPosition(), 1);
}

TEST_F(CommonMessages, ABudgetForAnEditThatPaysForItsPartsDeductsThemOnce)
{
    auto* info = new cGameCreatureInfo;
    info->mbDeductCosts = 1;
    info->SetInventoryOwner(inventory);
    info->AddRef();
    mode->SetCreatureInfo(info);
    info->Release();
    auto* part = new cEditorRigblock;
    part->mBlockInts[0] = 40;
    // The part goes into the model directly, without a part-added message, so its price is still
    // unpaid when the budget arrives.
    mode->GetModel()->AddRigblock(part);
    auto* budget = new OV::MessageBasicRC(kMsgSetBudget);
    budget->SetUInt32(0, 300);
    Send(kMsgSetBudget, budget);
    // 300 - 40 = 260; deducting in both handlers would leave 220.
    EXPECT_EQ(Budget().GetCount(0), 260);
}

TEST_F(CommonMessages, ACreatureInformationIsKeptWithItsKeyAndTheStartTime)
{
    auto* info = new cGameCreatureInfo;
    info->mModelKey = Zo::ResourceKey{0x11, 0x22, 0x33};
    Zo::Time::cManualClock clock;
    // Declared after the clock, so it is destroyed first and the manual clock is no longer
    // installed when it goes away.
    Zo::Time::cScopedClock scoped(clock);
    clock.SetTickCount(5000);
    EXPECT_FALSE(Send(kMsgCreatureInformation, info));
    EXPECT_EQ(mode->GetCreatureInfo(), info);
    EXPECT_EQ(mode->GetLastSavedKey(), (Zo::ResourceKey{0x11, 0x22, 0x33}));
    EXPECT_EQ(mode->GetModelStartTime(), 5000u);
    // A record of another kind under the same id leaves the information as it was.
    auto* other = new OV::MessageBasicRC(kMsgCreatureInformation);
    Send(kMsgCreatureInformation, other);
    EXPECT_EQ(mode->GetCreatureInfo(), info);
}

TEST_F(CommonMessages, AnAddedTwinnedOrResizedPartRefreshesTheLiveBakedSetWhenThereIsOne)
{
    editormodetest::cRecordingSaveServices services;
    IEditorSaveServices* before = mode->GetSaveServices();
    mode->SetSaveServices(&services);
    auto* part = new cEditorRigblock;
    part->AddRef();
    // Counts over the whole log, which is not cleared between the steps, so the expected numbers
    // below add up: 0, 1, 2, 3.
    const auto count = [&] { return std::count(services.mLog.begin(), services.mLog.end(), "invalidate live"); };
    // Without a live set nothing is refreshed.
    auto* added = new OV::MessageBasicRC(kMsgPartAdded);
    added->SetPointer(0, part);
    Send(kMsgPartAdded, added);
    EXPECT_EQ(count(), 0);
    services.mbLiveSet = true;
    added = new OV::MessageBasicRC(kMsgPartAdded);
    added->SetPointer(0, part);
    Send(kMsgPartAdded, added);
    EXPECT_EQ(count(), 1);
    Send(kMsgTwinCreated, new OV::MessageBasicRC(kMsgTwinCreated));
    EXPECT_EQ(count(), 2);
    // So does a wheel notch that resizes a part.
    auto* wheeled = new cEditorRigblock;
    mode->GetModel()->AddRigblock(wheeled);
    EXPECT_TRUE(mode->OnMouseWheelPart(wheeled, nullptr, 120));
    EXPECT_EQ(count(), 3);
    part->Release();
    // The recorder is a local and TearDown still uses the mode after this body returns.
    mode->SetSaveServices(before);
}

TEST_F(CommonMessages, AColourPickedOnTheBuiltSkinPaintsTheSkinSlotAndBakesTheLiveSet)
{
    struct Case
    {
        const char* mName;
        bool mLiveSkin;
        // Sets both the pending set and its baking flag below.
        bool mPendingBaking;
        // Whether "paint live" must appear in the services' log.
        bool mBaked;
        // Whether the mode must hold a paint template afterwards.
        bool mTemplate;
    };
    // A live skin is painted at once unless a save's set is baking, and then neither result is
    // expected. The row that leaves a paint template stands last, since the loop does not clear
    // the template between rows.
    const Case cases[] = {
        {"skin built", true, false, true, false},
        {"skin built, a save's set baking", true, true, false, false},
        {"no skin built", false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        editormodetest::cRecordingSaveServices services;
        IEditorSaveServices* before = mode->GetSaveServices();
        mode->SetSaveServices(&services);
        services.mbLiveSet = true;
        services.mbLiveSkin = c.mLiveSkin;
        services.mbPendingSet = c.mPendingBaking;
        services.mbPendingBaking = c.mPendingBaking;
        EXPECT_EQ(mode->HasLiveMainSkin(), c.mLiveSkin);
        cEditorModel* model = mode->GetModel();
        ASSERT_NE(model, nullptr);
        // Back to white, so the colour painted by the previous row cannot satisfy this one.
        for (int i = 0; i < 3; ++i)
            model->SetSkinColor(i, 1, 1, 1);
        // The history grows from row to row, so each row measures its one step from here.
        const size_t undoSteps = mode->GetUndoCount();
        auto* message = new OV::MessageBasicRC(kMsgColourPicked);
        message->SetUInt32(0, 0xFF336699u);
        message->SetUInt32(3, 0);
        message->SetInt32(4, 1);
        EXPECT_FALSE(Send(kMsgColourPicked, message));
        // 0xFF336699: (0x33, 0x66, 0x99) / 255 = (0.2, 0.4, 0.6), into slot 1 alone.
        EXPECT_EQ(model->GetSkinColor(1), (ModelColor{0.2f, 0.4f, 0.6f}));
        EXPECT_EQ(model->GetSkinColor(0), (ModelColor{1, 1, 1}));
        EXPECT_EQ(model->GetSkinColor(2), (ModelColor{1, 1, 1}));
        EXPECT_EQ(mode->GetUndoCount(), undoSteps + 1);
        EXPECT_EQ(services.Logged("paint live"), c.mBaked);
        EXPECT_EQ(mode->GetPaintTemplate() != nullptr, c.mTemplate);
        mode->SetSaveServices(before);
    }
}

} // namespace
