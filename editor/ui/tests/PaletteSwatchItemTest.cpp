/*
 * Runs a palette item inside a real swatch manager, with fake windows, sounds and cameras and a
 * scripted budget around it. A test sets the budget or status it needs, builds the item with Make,
 * then feeds input through HandleUIMessage and time through the manager's Tick. What comes out is
 * read from the item, from the fake layer's records for each window, from the started sounds and
 * from the activation listener. The highlight is the exception on time: it follows the clock in
 * force, not the milliseconds given to Tick.
 */
#include "editor/ui/PaletteSwatchItem.h"

#include "app/kernel/AppLog.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"
#include "app/kernel/ItemStatusRecord.h"
#include "editor/mode/IPaletteModelPainter.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/CounterChangedMessage.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/ItemAvailabilityInfo.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteItemRollover.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/SwatchManager.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

using namespace EditorUITest;

namespace {

// Make hands this id to the item and SetUp registers the listener under it, so the two have to
// agree for an activation to be counted.
constexpr uint32_t kActivation = 0xB2E18705u;
constexpr Zo::ResourceKey kItemKey{0x77, 0, 0x88};

// Stands in for the mouse button query and reports each button as up, so the drag test runs
// without a button held.
bool NoButton(uint32_t)
{
    return false;
}

// Answers its scripted state; refusals fill the reason's colour and image.
class ScriptedBudget final : public cEditorBudget
{
public:
    // The reason may be null, and it is left untouched when the item is allowed.
    int32_t CheckItem(const Zo::ResourceKey&, cItemAvailabilityInfo* reason) override
    {
        if (reason && mState != kItemAllowed)
        {
            reason->mColour = 0xFF123456u;
            reason->mImageId = 7;
        }
        return mState;
    }
    bool IsItemAllowed(const Zo::ResourceKey&) override { return mState == kItemAllowed; }
    int32_t mState = kItemAllowed;
};

// Lives on a test's stack, so Release only counts down and never deletes.
class CountingPainter final : public IPaletteModelPainter
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void PaintModel(IDisplayModel* model, uint32_t field, int32_t, int32_t) override
    {
        ++mPaints;
        mField = field;
        mpModel = model;
    }
    int32_t mRefs = 1;
    int mPaints = 0;
    uint32_t mField = 0;
    IDisplayModel* mpModel = nullptr;
};

// Counts the activations and keeps the contents of the last one. The value starts at -1, so a
// received 0 can be told from no message at all.
class Activations final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        if (const auto* activation = dynamic_cast<const cPaletteActivationMessage*>(message))
        {
            ++mCount;
            mValue = activation->GetValue();
            mKey = activation->GetKey();
            mObject = activation->GetObject();
        }
        return false;
    }
    int mCount = 0;
    int32_t mValue = -1;
    Zo::ResourceKey mKey;
    IPaletteActivationObject* mObject = nullptr;
};

class PaletteSwatchItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpSounds = &mSounds;
        mNeighbours->mpBakeJobs = &mBakeJobs;
        mNeighbours->mpCameras = &mCameras;
        mNeighbours->mpLayouts = &mLayouts;
        mNeighbours->mIsMouseButtonDown = &NoButton;
        for (uint32_t id : {cPaletteItemRollover::kRoot, cPaletteItemRollover::kCurrencyMark,
                            cPaletteItemRollover::kRefusedPriceMark, cPaletteItemRollover::kOwnedMark,
                            cPaletteItemRollover::kPriceText, cPaletteItemRollover::kBackground,
                            cPaletteItemRollover::kNameText, cPaletteItemRollover::kBody,
                            cPaletteItemRollover::kReasonPanel, cPaletteItemRollover::kReasonIcon,
                            cPaletteItemRollover::kReasonText})
            mLayouts.mLayout.Add(id);
        mPrevious = GetPropertyManager();
        SetPropertyManager(&mProperties);
        mProperties.Make(kItemKey.mInstance, kItemKey.mGroup);
        // Capture starts before the manager's Setup and stays on until TearDown.
        AppLogCapture(true); // the manager's start-up lines
        mManager = new cSwatchManager;
        mManager->AddRef();
        mManager->Setup();
        SetSwatchManager(mManager);
        mServer->AddHandler(&mActivations, kActivation);

        // The fixture neither adds nor releases a reference on the budget and the status. It uses
        // these pointers only before TearDown releases the context that was given them.
        mBudget = new ScriptedBudget;
        mStatus = new ItemStatusRecord;
        mContext = new cPalettePanelContext;
        mContext->AddRef();
        mContext->SetBudget(mBudget);
        mContext->SetItemStatus(mStatus);
        mRecord = new cPaletteItemRecord;
        mRecord->AddRef();
        // The record's key has a type while the item's key has 0 there; the drag test expects the
        // activation to carry kItemKey, with type 0.
        mRecord->Init({kItemKey.mInstance, 0x12345678u, kItemKey.mGroup}, nullptr);

        // The palette spans 0 to 300 across and 0 to 600 down. The cell is 64 wide and high with
        // its centre at 132, 132, and it has the palette as parent, which is where the item's
        // extra windows are expected.
        SetArea(mPalette, 0, 0, 300, 600);
        SetArea(mCell, 100, 100, 164, 164);
        mCell.mpParent = &mPalette;
    }
    void TearDown() override
    {
        // The tests leave their items with the manager, so it shuts down before the record and the
        // context that the items were built with are released.
        SetSwatchManager(nullptr);
        mManager->Shutdown();
        mManager->Release();
        AppLogCapture(false);
        mRecord->Release();
        mContext->Release();
        SetPropertyManager(mPrevious);
    }
    static void SetArea(FakeWindow& window, float l, float t, float r, float b)
    {
        window.mArea[0] = l;
        window.mArea[1] = t;
        window.mArea[2] = r;
        window.mArea[3] = b;
    }
    // The item joins the manager before Init. The tests hold a plain pointer and do not release
    // it, so the pointer is not to be used once the manager has removed the item.
    cPaletteSwatchItem* Make(bool draggable = true)
    {
        auto* item = new cPaletteSwatchItem;
        mManager->AddItem(item);
        item->Init(kItemKey, &mCell, &mPalette, kActivation, mRecord, mContext, draggable);
        return item;
    }
    // The tests send type 6 as the press: on an allowed item it starts a drag, on a refused one it
    // only plays a sound.
    static sUIMessage Button(uint32_t type)
    {
        sUIMessage message;
        message.mType = type;
        message.mButton = 1000;
        return message;
    }
    void Hover(cPaletteSwatchItem* item)
    {
        sUIMessage hover;
        hover.mType = kUIMessageHoverChange;
        hover.mValue = 1;
        hover.mpSender = &mCell;
        item->HandleUIMessage(&mCell, hover);
    }
    // Differs from Hover only in the sender, which stays at its default; the value is 1 in both.
    // The sender is therefore what tells leaving from entering.
    void Leave(cPaletteSwatchItem* item)
    {
        sUIMessage hover;
        hover.mType = kUIMessageHoverChange;
        hover.mValue = 1;
        item->HandleUIMessage(&mCell, hover);
    }

    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    FakeSwatchLayer mLayer;
    FakeSounds mSounds;
    FakeBakeJobs mBakeJobs;
    FakeManagedCameras mCameras;
    FakeLayouts mLayouts;
    ListingPropertyManager mProperties;
    IPropertyManager* mPrevious = nullptr;
    cSwatchManager* mManager = nullptr;
    Activations mActivations;
    ScriptedBudget* mBudget = nullptr;
    ItemStatusRecord* mStatus = nullptr;
    cPalettePanelContext* mContext = nullptr;
    cPaletteItemRecord* mRecord = nullptr;
    FakeWindow mPalette;
    FakeWindow mCell;
};

TEST_F(PaletteSwatchItemTest, ARefusedItemIsGreyBlueAndBlinksShowsTheRolloverButNeitherTurnsNorGrows)
{
    mBudget->mState = cEditorBudget::kItemNoCurrency;
    cPaletteSwatchItem* item = Make();
    EXPECT_EQ(item->GetWantedColour(), 0x3F99BBBBu);
    EXPECT_EQ(item->GetWantedMaterial(), cPaletteSwatchItem::kBlinkMaterial);
    Hover(item);
    // The rollover still opens for a refused item, although the item itself does not count as
    // hovered.
    EXPECT_TRUE(mManager->GetRollover()->IsVisible());
    EXPECT_FALSE(item->IsHovering());
    // Ten ticks make 500 ms. An allowed item turns 3 radians in 2000 ms under the pointer, so one
    // that turned would be near 0.75 by now.
    for (int frame = 0; frame < 10; ++frame)
        mManager->Tick(50);
    EXPECT_EQ(item->GetCurrentAngle(), 0.0f);
    EXPECT_EQ(item->GetCurrentScale(), 1.0f);
    EXPECT_EQ(mCell.mShadeColours.back(), 0x3F99BBBBu);
    EXPECT_EQ(mLayer.mMaterial[&mCell], cPaletteSwatchItem::kBlinkMaterial);
    // The press is reported as handled even though no drag begins, and its sound differs from the
    // one that starts a drag.
    EXPECT_TRUE(item->HandleUIMessage(&mCell, Button(6)));
    EXPECT_EQ(mSounds.mStarted.back(), 0x4FC39619u);
    EXPECT_FALSE(item->IsDragging());
    EXPECT_EQ(mLayer.mCursorOf[&mCell], 0u);
}

TEST_F(PaletteSwatchItemTest, ALockedItemIsBlackUnderItsLockOverlay)
{
    mBudget->mState = cEditorBudget::kItemLocked;
    cPaletteSwatchItem* item = Make();
    EXPECT_EQ(item->GetWantedColour(), 0xFF000000u);
    ASSERT_NE(item->GetLockOverlay(), nullptr);
    EXPECT_NE(item->GetLockOverlay()->GetWindowFlags() & 1u, 0u);
    EXPECT_NE(item->GetLockOverlay()->GetWindowFlags() & 16u, 0u);
    // A new budget state alone changes nothing on the item; UpdateMaterial makes it ask again. The
    // overlay object stays and only its shown bit is cleared.
    mBudget->mState = cEditorBudget::kItemAllowed;
    item->UpdateMaterial();
    EXPECT_EQ(item->GetLockOverlay()->GetWindowFlags() & 1u, 0u);
    EXPECT_EQ(item->GetWantedColour(), 0xFFFFFFFFu);
}

TEST_F(PaletteSwatchItemTest, ACounterNoticeWhileHoveredUpdatesColourAndCursorAtOnce)
{
    cPaletteSwatchItem* item = Make();
    EXPECT_EQ(mLayer.mCursorOf[&mCell], 0x648FBF1u);
    Hover(item);
    EXPECT_TRUE(item->IsHovering());
    // Changing the script sends no message, so the item keeps its old colour and cursor until the
    // notice below arrives.
    mBudget->mState = cEditorBudget::kItemNoCurrency;
    auto* notice = new cCounterChangedMessage(mBudget, 0);
    notice->AddRef();
    mServer->Send(kMsgCounterChanged, notice);
    notice->Release();
    // No Tick lies between the notice and these checks, so both changes have to happen inside
    // Send.
    EXPECT_EQ(item->GetWantedColour(), 0x3F99BBBBu);
    EXPECT_EQ(mLayer.mCursorOf[&mCell], 0u);
}

TEST_F(PaletteSwatchItemTest, DraggingOutAtTheTopOrBottomKeepsTheItemAndPastTheSidesDropsIt)
{
    cPaletteSwatchItem* item = Make();
    for (int frame = 0; frame < 3; ++frame)
        mManager->Tick(16);
    ASSERT_TRUE(item->HandleUIMessage(&mCell, Button(6)));
    EXPECT_TRUE(item->IsDragging());
    EXPECT_EQ(mSounds.mStarted.back(), 0xE5469985u);
    EXPECT_EQ(mLayer.mCursorOf[&mCell], 0x6493807u);
    // The x of 150 lies between the palette's sides, 0 and 300, while the y is far past its bottom
    // at 600. Sixty frames, 960 ms, give the item time to follow the pointer out, and it must
    // neither drop nor activate.
    mLayer.mCursor[0] = 150;
    mLayer.mCursor[1] = 2000; // far below the palette
    for (int frame = 0; frame < 60; ++frame)
        mManager->Tick(16);
    EXPECT_TRUE(item->IsDragging());
    EXPECT_EQ(mActivations.mCount, 0);
    // Fast follow closes 19.2 % of the distance in a 16 ms frame.
    const float before = item->GetCurrentPosition()[0];
    // The pointer jumps 1000 from where the item is now, so one 16 ms frame moves the item by
    // 0.192 * 1000 = 192.
    mLayer.mCursor[0] = before + 1000;
    mManager->Tick(16);
    EXPECT_NEAR(item->GetCurrentPosition()[0], before + 192.0f, 1e-2);
    // Allows up to five more frames for the item to drop and stops at the first activation.
    // Afterwards the item is back at the cell's centre, (100 + 164) / 2 = 132.
    for (int frame = 0; frame < 5 && !mActivations.mCount; ++frame)
        mManager->Tick(16);
    EXPECT_EQ(mActivations.mCount, 1);
    EXPECT_EQ(mActivations.mValue, 0);
    EXPECT_EQ(mActivations.mKey, kItemKey);
    EXPECT_EQ(mActivations.mObject, static_cast<IPaletteActivationObject*>(mRecord));
    EXPECT_FALSE(item->IsDragging());
    EXPECT_FLOAT_EQ(item->GetCurrentPosition()[0], 132.0f);
}

TEST_F(PaletteSwatchItemTest, LeavingEasesTheAngleBackTheShortWay)
{
    cPaletteSwatchItem* item = Make();
    Hover(item);
    // One long tick is enough, as the turn grows with the time passed: 3 radians in 2000 ms is 1.5
    // a second.
    mManager->Tick(2000); // 3 radians of turning
    EXPECT_NEAR(item->GetCurrentAngle(), 3.0f, 1e-5);
    Leave(item);
    // From 3 radians the way back to 0 is 3, while the way on to a full turn is about 3.28. One
    // frame back gives 3 - 0.48 = 2.52.
    mManager->Tick(16);
    // 0.16 of the way back, and forwards through a half turn is farther than back.
    EXPECT_NEAR(item->GetCurrentAngle(), 3.0f - 0.16f * 3.0f, 1e-4);
}

TEST_F(PaletteSwatchItemTest, ANewItemFadesInOverTwoSecondsOnceLaidOutAndKeepsItsGlow)
{
    // The highlight is timed by stopwatches, so the test moves this clock by hand and uses Tick
    // only to let the item look at it.
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope{clock};
    // The stopwatches measure the clock in force, and the next test's clock afresh.
    struct Recalibrate
    {
        // Runs once the manual clock is in force. As the last of these locals it is also destroyed
        // first, so the second reset comes before the scoped clock ends.
        Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
        ~Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
    } recalibrate;
    // The flag has to be set before Make, because the highlight is expected to be running as soon
    // as the item is built.
    mStatus->SetEntry(kItemKey.mInstance, kItemKey.mGroup, ItemStatusRecord::kFlagNew, 0);
    // The centre is (-100 - 36) / 2 = -68, and a cell left of 0 holds the highlight back.
    SetArea(mCell, -100, 100, -36, 164); // not laid out yet: centre left of 0
    cPaletteSwatchItem* item = Make();
    ASSERT_TRUE(item->IsHighlightRunning());
    IUIWindow* glow = item->GetGlowWindow();
    IUIWindow* flash = item->GetFlashWindow();
    mManager->Tick(16);
    // A whole second passes while the cell is not laid out. It must not count towards the fade, so
    // the cell and the glow both stay at 0.
    clock.AdvanceMilliseconds(1000);
    mManager->Tick(16);
    EXPECT_EQ(mLayer.mOpacity[&mCell], 0.0f);
    EXPECT_EQ(mLayer.mOpacity[glow], 0.0f); // not started
    // With the cell in place, the next tick plays the sound and starts the two seconds; the times
    // below count from that tick.
    SetArea(mCell, 100, 100, 164, 164);
    mManager->Tick(16);
    EXPECT_EQ(mSounds.mStarted.back(), 0xFD91FF9Du);
    // 500 of 2000 ms is t = 0.25, halfway through the first half, so u = 2 * 0.25 = 0.5. The
    // glow's scale is 0.25 * 0.95 + 0.25 = 0.4875. The cell stays invisible during this half.
    clock.AdvanceMilliseconds(500); // t = 0.25, u = 0.5
    mManager->Tick(16);
    EXPECT_NEAR(mLayer.mOpacity[glow], 0.5f, 1e-3);
    EXPECT_NEAR(mLayer.mScale[glow], 0.25f * 0.95f + 0.25f, 1e-3);
    EXPECT_NEAR(mLayer.mOpacity[flash], 0.5f, 1e-3);
    EXPECT_EQ(mLayer.mOpacity[&mCell], 0.0f);
    // 1500 of 2000 ms is t = 0.75, and u counts afresh from the middle: 2 * (0.75 - 0.5) = 0.5.
    // The cell now fades in while the glow sinks towards 0.65, here at 0.825, with a scale of
    // 1.125.
    clock.AdvanceMilliseconds(1000); // t = 0.75, u = 0.5
    mManager->Tick(16);
    EXPECT_NEAR(mLayer.mOpacity[&mCell], 0.5f, 1e-3);
    EXPECT_NEAR(mLayer.mOpacity[glow], 0.5f * 0.35f + 0.65f, 1e-3);
    EXPECT_NEAR(mLayer.mScale[glow], 0.75f * 0.3f + 0.9f, 1e-3);
    // The total is now 2100 ms, past the end, and the values must stop at their final ones without
    // overshooting: cell 1, glow 0.65, flash 0.
    clock.AdvanceMilliseconds(600);
    mManager->Tick(16);
    EXPECT_FALSE(item->IsHighlightRunning());
    EXPECT_FLOAT_EQ(mLayer.mOpacity[&mCell], 1.0f);
    EXPECT_FLOAT_EQ(mLayer.mOpacity[glow], 0.65f);
    EXPECT_FLOAT_EQ(mLayer.mOpacity[flash], 0.0f);
    // The glow outlasts the highlight: five seconds later it still has its final opacity.
    clock.AdvanceMilliseconds(5000);
    mManager->Tick(16);
    EXPECT_FLOAT_EQ(mLayer.mOpacity[glow], 0.65f);
}

TEST_F(PaletteSwatchItemTest, WithoutBothHighlightImagesThereIsNoHighlight)
{
    mStatus->SetEntry(kItemKey.mInstance, kItemKey.mGroup, ItemStatusRecord::kFlagNew, 0);
    // The layer now hands out no image windows, so the item has neither glow nor flash to animate.
    mLayer.mNoImageWindows = true;
    cPaletteSwatchItem* item = Make();
    EXPECT_FALSE(item->IsHighlightRunning());
    // The cell must not be given any opacity at all. If it were set to 0 for a fade that never
    // runs, nothing would bring it back.
    EXPECT_EQ(mLayer.mOpacity.count(&mCell), 0u);
}

// The windows the item makes beside its swatch window, the lock overlay and the highlight's
// glow and flash, leave their parent (the cell's, the palette) when the item goes.
TEST_F(PaletteSwatchItemTest, TheWindowsTheItemMadeLeaveThePaletteWhenTheItemGoes)
{
    // Locked and new together, so that one item has the overlay, the glow and the flash at the
    // same time.
    mBudget->mState = cEditorBudget::kItemLocked;
    mStatus->SetEntry(kItemKey.mInstance, kItemKey.mGroup, ItemStatusRecord::kFlagNew, 0);
    cPaletteSwatchItem* item = Make();
    IUIWindow* overlay = item->GetLockOverlay();
    IUIWindow* glow = item->GetGlowWindow();
    IUIWindow* flash = item->GetFlashWindow();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(flash, nullptr);
    for (IUIWindow* made : {overlay, glow, flash})
        EXPECT_EQ(made->GetParent(), &mPalette);
    EXPECT_TRUE(mPalette.mRemovedChildren.empty());
    mManager->RemoveItem(item);
    // The order of removal is part of the check. After RemoveItem the three pointers are only
    // compared, never followed.
    EXPECT_EQ(mPalette.mRemovedChildren, (std::vector<IUIWindow*>{overlay, glow, flash}));
    // The extra windows are siblings of the cell and not its children, so the cell itself loses
    // nothing.
    EXPECT_TRUE(mCell.mRemovedChildren.empty());
}

TEST_F(PaletteSwatchItemTest, TheModelIsPaintedOnceAndNotAgainAfterAReload)
{
    CountingPainter painter;
    mContext->SetModelPainter(&painter);
    cPaletteSwatchItem* item = Make();
    // Two frames, so a painter called on each frame would show a count of 2.
    mManager->Tick(16);
    mManager->Tick(16);
    ASSERT_EQ(painter.mPaints, 1);
    EXPECT_EQ(painter.mField, 0x5151u);
    auto* model = static_cast<FakeModel*>(painter.mpModel);
    EXPECT_EQ(model->mPainterSetting, 7);
    EXPECT_NE(model->mFlags & 0x8u, 0u);
    auto* notice = new cResourceChangedMessage(kItemKey);
    notice->AddRef();
    mServer->Send(kMsgResourceChanged, notice);
    notice->Release();
    // The notice and the release together make the item start over with its model. The three
    // frames that follow would show a second paint if the item forgot that it had already painted.
    item->ReleaseModel();
    for (int frame = 0; frame < 3; ++frame)
        mManager->Tick(16);
    EXPECT_EQ(painter.mPaints, 1);
    // The painter is a local of this test while the context lives until TearDown, so the context
    // has to let go of it here.
    mContext->SetModelPainter(nullptr);
}

// Reads a hover notice as the counter display and the budget meter do.
class SwatchReader final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        // A message that yields no swatch is skipped, so mKeys grows only for notices that carry
        // one.
        if (ISwatchItemKey* swatch = SwatchOfHoverMessage(message))
            mKeys.push_back(swatch->GetItemKey());
        return false;
    }
    std::vector<Zo::ResourceKey> mKeys;
};

TEST_F(PaletteSwatchItemTest, HoverAndLeaveNoticesCarryTheSwatch)
{
    RecordingHandler hovers;
    SwatchReader reader;
    mServer->AddHandler(&hovers, kMsgPaletteItemEntered);
    mServer->AddHandler(&hovers, kMsgPaletteItemLeft);
    // The reader listens for entering only, so it ends with one key while the recorder has two
    // notices.
    mServer->AddHandler(&reader, kMsgPaletteItemEntered);
    cPaletteSwatchItem* item = Make();
    Hover(item);
    // The cell's layer goes to 1 while the pointer is over it and back to 0 when it leaves.
    EXPECT_EQ(mLayer.mLayers[&mCell], 1);
    Leave(item);
    EXPECT_EQ(mLayer.mLayers[&mCell], 0);
    ASSERT_EQ(hovers.mReceived.size(), 2u);
    EXPECT_EQ(hovers.mReceived[0].mId, kMsgPaletteItemEntered);
    EXPECT_EQ(hovers.mReceived[1].mId, kMsgPaletteItemLeft);
    EXPECT_EQ(reader.mKeys, (std::vector<Zo::ResourceKey>{kItemKey}));
    EXPECT_FALSE(mManager->GetRollover()->IsVisible());
}

TEST_F(PaletteSwatchItemTest, ThePagesHighlightFillsTheCellAndReportsTheItemClicked)
{
    cPaletteSwatchItem* item = Make();
    item->SetHighlighted(true);
    EXPECT_EQ(mCell.mFillColours.back(), 0x8800BBBBu);
    // Switching the highlight on sends one activation with the record as its object. Switching it
    // off only changes the fill, so the count stays at 1.
    EXPECT_EQ(mActivations.mCount, 1);
    EXPECT_EQ(mActivations.mObject, static_cast<IPaletteActivationObject*>(mRecord));
    item->SetHighlighted(false);
    EXPECT_EQ(mCell.mFillColours.back(), 0x00FFFFFFu);
    EXPECT_EQ(mActivations.mCount, 1);
}

} // namespace
