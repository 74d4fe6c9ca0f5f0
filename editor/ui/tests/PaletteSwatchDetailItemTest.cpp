/*
 * Drives one palette detail item through key messages, updates and button presses, and checks the
 * windows, context entry and pick messages that result. The fixture fills a property list and a
 * layout of fake windows before it initialises the item, so each test starts with an item that has
 * already read its entry id, images and style. Key messages reach the item through the message
 * server and count only when they carry its entry id, 55. Results are read from the fake layer,
 * the window flags and a listener for picks.
 */
#include "editor/ui/PaletteSwatchDetailItem.h"

#include "app/kernel/PropertyList.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/SwatchItem.h"
#include "editor/ui/SwatchManager.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

using namespace EditorUITest;
using D = cPaletteSwatchDetailItem;

namespace {

constexpr Zo::ResourceKey kEntry{0x4321, kListType, 0x40606300u};

class Listener final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        // Each pick becomes five numbers in a fixed order (instance, type, group, target, entry
        // id), so a test can compare the whole list of picks in one expectation.
        if (const auto* pick = dynamic_cast<const cSwatchDetailPickMessage*>(message))
            mPicks.push_back({pick->mKey.mInstance, pick->mKey.mType, pick->mKey.mGroup, pick->mTarget, pick->mEntryId});
        return false;
    }
    std::vector<std::vector<uint32_t>> mPicks;
};

class PaletteSwatchDetailItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpLayouts = &mLayouts;
        // W and Shown expect a window for each id they are given, so an id that a test looks up
        // has to be added here first.
        for (uint32_t id : {D::kButton, D::kSwatchWindow, D::kColourA, D::kColourB, D::kCaption, D::kKindIcons[0],
                            D::kKindIcons[1], D::kKindIcons[2]})
            mLayouts.mLayout.Add(id);
        mPrevious = GetPropertyManager();
        SetPropertyManager(&mProperties);
        // The item takes its entry id, colour image, target and style kind from this list, so the
        // list is filled before the record and the item are initialised.
        cPropertyList* list = mProperties.Make(kEntry.mInstance, kEntry.mGroup);
        SetUInt32(list, D::kPropertyEntryId, 55);
        SetKey(list, D::kPropertyColourImage, {0xC0, 0x2F7D0004u, 1});
        SetKey(list, D::kPropertyTarget, {0x7A, 0, 0});
        SetKey(list, D::kPropertyStyleKind, {0x372E2C04u, 0, 0});
        mManager = new cSwatchManager;
        mManager->AddRef();
        SetSwatchManager(mManager);
        mContext = new cPalettePanelContext;
        mContext->AddRef();
        mServer->AddHandler(&mListener, kMsgSwatchDetailPick);
        mRecord = new cPaletteItemRecord;
        mRecord->AddRef();
        mRecord->Init(kEntry, nullptr);
        mItem = new D;
        mItem->AddRef();
        mItem->Init(mRecord, &mWindow, nullptr, mContext);
    }
    void TearDown() override
    {
        // The item shuts down first, while its record, context and swatch manager still exist. The
        // global manager pointer is cleared before the manager itself goes.
        mItem->Shutdown();
        mItem->Release();
        mRecord->Release();
        mContext->Release();
        SetSwatchManager(nullptr);
        mManager->Shutdown();
        mManager->Release();
        SetPropertyManager(mPrevious);
    }
    FakeWindow* W(uint32_t id) { return static_cast<FakeWindow*>(mLayouts.mLayout.FindWindowByID(id, true)); }
    // Reads only the window's own flag. A window hidden through a parent still counts as shown
    // here; the tests model that case with the layer's mHidden set.
    bool Shown(uint32_t id) { return (W(id)->mFlags & 1u) != 0; }

    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    FakeSwatchLayer mLayer;
    FakeLayouts mLayouts;
    ListingPropertyManager mProperties;
    IPropertyManager* mPrevious = nullptr;
    cSwatchManager* mManager = nullptr;
    cPalettePanelContext* mContext = nullptr;
    Listener mListener;
    cPaletteItemRecord* mRecord = nullptr;
    D* mItem = nullptr;
    FakeWindow mWindow;
};

TEST_F(PaletteSwatchDetailItemTest, AnEmptyKeyMakesTheItemActiveAndAKeyShowsTheSwatch)
{
    EXPECT_EQ(mItem->GetEntryId(), 55u);
    EXPECT_EQ(mItem->GetStyleKind(), 0x372E2C04u);
    EXPECT_EQ(mLayer.mImageKeys[W(D::kColourA)], (Zo::ResourceKey{0xC0, 0x2F7D0004u, 1}));
    EXPECT_EQ(mLayer.mImageKeys[W(D::kColourB)], (Zo::ResourceKey{0xC0, 0x2F7D0004u, 1}));
    // The style kind 0x372E2C04 from the property list picks the middle one of the three icons,
    // and the other two stay hidden.
    EXPECT_EQ((std::vector<bool>{Shown(D::kKindIcons[0]), Shown(D::kKindIcons[1]), Shown(D::kKindIcons[2])}),
              (std::vector<bool>{false, true, false}));
    // The swatch exists before any key has arrived; only its window is hidden, while the item
    // counts as active and has its entry in the context.
    ASSERT_NE(mItem->GetSwatch(), nullptr);
    EXPECT_TRUE(mItem->IsActive());
    EXPECT_TRUE(Shown(D::kColourB));
    EXPECT_FALSE(Shown(D::kSwatchWindow));
    EXPECT_TRUE(mContext->HasEntry(mRecord->GetItemKey()));

    // Entry 54 is not this item's 55, so the same key that switches the item over in the next
    // message leaves it unchanged here.
    SendEditorMessageNow(kMsgSwatchDetailKey, new cSwatchDetailKeyMessage({9, 8, 7}, 54)); // another entry
    EXPECT_TRUE(mItem->IsActive());
    SendEditorMessageNow(kMsgSwatchDetailKey, new cSwatchDetailKeyMessage({9, 8, 7}, 55));
    EXPECT_FALSE(mItem->IsActive());
    EXPECT_FALSE(Shown(D::kColourB));
    for (uint32_t id : {D::kColourA, D::kSwatchWindow, D::kButton})
        EXPECT_TRUE(Shown(id)) << std::hex << id;
    EXPECT_FALSE(mContext->HasEntry(mRecord->GetItemKey()));
    EXPECT_EQ(mItem->GetSwatch()->GetModelKey(), (Zo::ResourceKey{9, 8, 7}));
    // A default key undoes the earlier one and makes the item active again, so the switch works in
    // both directions.
    SendEditorMessageNow(kMsgSwatchDetailKey, new cSwatchDetailKeyMessage({}, 55));
    EXPECT_TRUE(mItem->IsActive());
}

TEST_F(PaletteSwatchDetailItemTest, AHiddenSwatchPausesAndPlaysAgainWhenShown)
{
    SendEditorMessageNow(kMsgSwatchDetailKey, new cSwatchDetailKeyMessage({9, 8, 7}, 55));
    cSwatchItem* swatch = mItem->GetSwatch();
    mItem->Update(16);
    EXPECT_TRUE(swatch->IsPlaying());
    // The window's own flag stays set, so only the layer's answer can stop the playback. The
    // swatch follows a change in visibility at the next Update, which is why one comes before each
    // check.
    mLayer.mHidden.insert(W(D::kSwatchWindow)); // a parent hides it
    mItem->Update(16);
    EXPECT_FALSE(swatch->IsPlaying());
    mLayer.mHidden.clear();
    mItem->Update(16);
    EXPECT_TRUE(swatch->IsPlaying());
}

TEST_F(PaletteSwatchDetailItemTest, TheRolloverOpensAShareOfTheMainWidthToTheRight)
{
    const float area[4] = {100, 40, 160, 100};
    W(D::kSwatchWindow)->SetArea(area);
    mLayer.mMainArea[2] = 1600;
    float point[2];
    ASSERT_TRUE(mItem->GetRolloverPoint(point));
    // The x starts from the window's left edge, 100, and adds 0.1875 * 1600 = 300, which gives
    // 400. The y is the window's top edge.
    EXPECT_FLOAT_EQ(point[0], 100.0f + 300.0f); // 18.75 % of 1600
    EXPECT_FLOAT_EQ(point[1], 40.0f);
}

TEST_F(PaletteSwatchDetailItemTest, TheButtonAsksAgainWithTheLastKey)
{
    SendEditorMessageNow(kMsgSwatchDetailKey, new cSwatchDetailKeyMessage({9, 8, 7}, 55));
    sUIMessage message;
    message.mType = D::kButtonMessage;
    // The message type is right but the sender is another window of the item, so no pick may go
    // out.
    message.mpSender = W(D::kColourA);
    mItem->HandleUIMessage(&mWindow, message);
    EXPECT_TRUE(mListener.mPicks.empty());
    message.mpSender = W(D::kButton);
    mItem->HandleUIMessage(&mWindow, message);
    // The key is the one last received, 0x7A is the target from the property list and 55 is the
    // entry id.
    EXPECT_EQ(mListener.mPicks, (std::vector<std::vector<uint32_t>>{{9, 8, 7, 0x7A, 55}}));
}

} // namespace
