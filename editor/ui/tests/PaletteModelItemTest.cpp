/*
 * Drives a palette model item against fake windows, layouts and a swatch layer, and checks what it
 * shows and what it sends. SetUp builds the entry's property list and the context first, because
 * Make creates the record and the item from them. Tests then act in two ways: button and mouse
 * messages go straight to the item, while editor messages travel through the message server.
 * Results are read from window flags, captions and shade colours, from the keys the fake layer
 * stored, and from what the Listener recorded.
 */
#include "editor/ui/PaletteModelItem.h"

#include "app/kernel/PropertyList.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/ui/IPaletteEntryChecks.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

using namespace EditorUITest;
using M = cPaletteModelItem;

namespace {

// SetUp makes the property list under this instance and group and Make gives the same key to the
// record, so both speak of one entry.
constexpr Zo::ResourceKey kEntry{0x1234, kListType, 0x40606300u};

class Checks final : public IPaletteEntryChecks
{
public:
    bool IsRestricted(const Zo::ResourceKey&) override { return mRestricted; }
    // The limit itself is accepted: with 100, a value of 100 passes and 120 does not.
    bool AcceptsCount(int32_t, int32_t value) override { return value <= mLimit; }
    bool AcceptsKey(const Zo::ResourceKey&) override { return true; }
    bool mRestricted = false;
    int32_t mLimit = 100;
};

class Listener final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        // The id is stored before the type is looked at, so the two vectors can differ in length:
        // the button test ends with five ids and three actions.
        mIds.push_back(id);
        if (const auto* action = dynamic_cast<const cPaletteModelItemActionMessage*>(message))
            mActions.push_back(action->mAction);
        return false;
    }
    std::vector<uint32_t> mIds;
    std::vector<int32_t> mActions;
};

class PaletteModelItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpLayouts = &mLayouts;
        // Every id a test looks up through W has to be added here, since Shown reads the flags
        // through the returned pointer without a null check.
        for (uint32_t id : {M::kRoot, M::kMainImage, M::kFreeImage, M::kRestrictedImage, M::kCountPanel, M::kCountText,
                            M::kCountTint, M::kPreview, M::kKeyStates, M::kActionA, M::kActionB, M::kActionOpen,
                            M::kExtraButton})
            mLayouts.mLayout.Add(id);
        // The property manager is global, so the earlier one is kept for TearDown to put back.
        mPrevious = GetPropertyManager();
        SetPropertyManager(&mProperties);
        mList = mProperties.Make(kEntry.mInstance, kEntry.mGroup);
        // 77 is the entry id that a keys message has to carry to concern this item; one sent with
        // 76 is passed over.
        SetKey(mList, M::kPropertyEntryId, {77, 0, 0});
        // Above the 100 that Checks allows by default, so the count starts out refused and tinted
        // red.
        SetInt32(mList, M::kPropertyCount, 120);
        SetBool(mList, M::kPropertyActions, true);
        SetKeys(mList, M::kPropertyKeyArray, {{5, 1, 1}, {6, 1, 1}});
        mContext = new cPalettePanelContext;
        mContext->AddRef();
        mContext->mpEntryChecks = &mChecks;
        for (uint32_t id : {kMsgPaletteModelItemAction, kMsgPaletteModelItemOpen, kMsgPaletteItemActivated})
            mServer->AddHandler(&mListener, id);
        mWindow.mArea[2] = 80;
        mWindow.mArea[3] = 90;
    }
    void TearDown() override
    {
        // The item is null if a test never called Make. It is shut down while its context and the
        // property manager are still in place.
        if (mItem)
        {
            mItem->Shutdown();
            mItem->Release();
        }
        if (mRecord)
            mRecord->Release();
        mContext->Release();
        SetPropertyManager(mPrevious);
    }
    // The entry's second key is none unless given.
    M* Make(Zo::ResourceKey second = {})
    {
        // Call Make once per test: the fixture holds one reference on the record and one on the
        // item, and TearDown gives back just those.
        mRecord = new cPaletteItemRecord;
        mRecord->AddRef();
        mRecord->Init(kEntry, &second);
        mItem = new M;
        mItem->AddRef();
        mItem->Init(mRecord, &mWindow, nullptr, mContext);
        return mItem;
    }
    FakeWindow* W(uint32_t id) { return static_cast<FakeWindow*>(mLayouts.mLayout.FindWindowByID(id, true)); }
    // Bit 0 of a window's flags tells whether it is shown.
    bool Shown(uint32_t id) { return (W(id)->mFlags & 1u) != 0; }
    void Button(uint32_t control)
    {
        sUIMessage message;
        message.mType = M::kButtonMessage;
        message.mControl = control;
        mItem->HandleUIMessage(W(M::kRoot), message);
    }

    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    FakeSwatchLayer mLayer;
    FakeLayouts mLayouts;
    ListingPropertyManager mProperties;
    IPropertyManager* mPrevious = nullptr;
    cPropertyList* mList = nullptr;
    Checks mChecks;
    Listener mListener;
    cPalettePanelContext* mContext = nullptr;
    cPaletteItemRecord* mRecord = nullptr;
    M* mItem = nullptr;
    FakeWindow mWindow;
};

TEST_F(PaletteModelItemTest, ARestrictedEntryShowsNoButtonsNoCountAndNoPreview)
{
    mChecks.mRestricted = true;
    // A second key is given so that the preview is hidden by the restriction; without one it would
    // be hidden anyway.
    Make({9, 0, 1});
    for (uint32_t id : {M::kActionA, M::kActionB, M::kActionOpen, M::kCountPanel, M::kPreview, M::kKeyStates,
                        M::kFreeImage, M::kExtraButton})
        EXPECT_FALSE(Shown(id)) << std::hex << id;
    EXPECT_TRUE(Shown(M::kRestrictedImage));
    EXPECT_TRUE(W(M::kCountText)->mCaption.empty()); // the count is not written
}

TEST_F(PaletteModelItemTest, WithoutACurrentKeyTheKeyArrayShowsAndALaterKeySwitchesToThePreview)
{
    Make();
    EXPECT_EQ(mLayouts.mLayout.mLoads[0], (std::vector<uint32_t>{0x4F087663u, 0x0510A95Bu, 0x40464100u, 1, 0x05B598FAu}));
    EXPECT_EQ(W(M::kRoot)->mArea[2], 80.0f); // fitted to the page's item window
    EXPECT_EQ(W(M::kRoot)->mProcedures.size(), 1u);
    EXPECT_TRUE(Shown(M::kKeyStates));
    EXPECT_FALSE(Shown(M::kPreview));
    // The images follow the order of the key array: 5 becomes state 0 and 6 becomes state 1.
    EXPECT_EQ(mLayer.mStateImageKeys[W(M::kKeyStates)][0], (Zo::ResourceKey{5, 1, 1}));
    EXPECT_EQ(mLayer.mStateImageKeys[W(M::kKeyStates)][1], (Zo::ResourceKey{6, 1, 1}));
    // Actions on, no current key: only the third button.
    EXPECT_FALSE(Shown(M::kActionA));
    EXPECT_FALSE(Shown(M::kActionB));
    EXPECT_TRUE(Shown(M::kActionOpen));

    SendEditorMessageNow(kMsgPaletteModelItemKeys, new cPaletteModelItemKeysMessage(76, {}, {3, 2, 1}));
    EXPECT_TRUE(Shown(M::kKeyStates)); // another entry's
    // The entry id matches now, and the last key of the message, not {8, 8, 8}, becomes the
    // preview's image.
    SendEditorMessageNow(kMsgPaletteModelItemKeys, new cPaletteModelItemKeysMessage(77, {8, 8, 8}, {3, 2, 1}));
    EXPECT_TRUE(Shown(M::kPreview));
    EXPECT_FALSE(Shown(M::kKeyStates));
    EXPECT_EQ(mLayer.mImageKeys[W(M::kPreview)], (Zo::ResourceKey{3, 2, 1}));
    EXPECT_TRUE(Shown(M::kActionA));
    EXPECT_TRUE(Shown(M::kActionB));
    EXPECT_TRUE(mItem->HasColour());
}

TEST_F(PaletteModelItemTest, TheCountIsWrittenAndTintedByThePagesCheck)
{
    Make();
    EXPECT_TRUE(Shown(M::kCountPanel));
    EXPECT_EQ(W(M::kCountText)->mCaption, u"120");
    EXPECT_EQ(W(M::kCountTint)->mShadeColours.back(), 0xFFFF0000u); // 120 is past the limit of 100
    mChecks.mLimit = 200;
    // The message makes the item ask the check again; 120 is within the new limit of 200, so the
    // tint changes.
    SendEditorMessageNow(kMsgPaletteCountersChanged, new Zo::Messaging::MessageRC);
    EXPECT_EQ(W(M::kCountTint)->mShadeColours.back(), 0xFF032045u);
}

TEST_F(PaletteModelItemTest, ButtonsSendTheirMessagesWhateverMouseButtonIsHeld)
{
    Make();
    // Reports button 1002 as held during all five presses, which must not keep a message from
    // being sent.
    mNeighbours->mIsMouseButtonDown = [](uint32_t button) { return button == 1002; };
    // The first action button and the key states both send action 0 and the second action button
    // sends 1. The last two buttons send messages of other ids, which add nothing to mActions.
    Button(M::kActionA);
    Button(M::kKeyStates);
    Button(M::kActionB);
    Button(M::kActionOpen);
    Button(M::kExtraButton);
    EXPECT_EQ(mListener.mIds, (std::vector<uint32_t>{kMsgPaletteModelItemAction, kMsgPaletteModelItemAction,
                                                     kMsgPaletteModelItemAction, kMsgPaletteModelItemOpen,
                                                     kMsgPaletteItemActivated}));
    EXPECT_EQ(mListener.mActions, (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(PaletteModelItemTest, TheRolloverOpensTwentyFiveUnitsRightOfTheItem)
{
    Make();
    FakeWindow cell;
    const float area[4] = {200, 30, 280, 120};
    cell.SetArea(area);
    // The root is placed by its parent, so x is the cell's left 200, the width 80 and 25 more, 305
    // in all, and y is the cell's top.
    W(M::kRoot)->mpParent = &cell;
    float point[2];
    ASSERT_TRUE(mItem->GetRolloverPoint(point));
    EXPECT_FLOAT_EQ(point[0], 200.0f + 80.0f + 25.0f);
    EXPECT_FLOAT_EQ(point[1], 30.0f);
}

TEST_F(PaletteModelItemTest, HoverStartsOnlyOverTheShownAnchor)
{
    Make();
    sUIMessage entered;
    entered.mType = 26;
    entered.mValue = 1;
    // The window under the pointer comes from the layer, not from the message, so the same message
    // gives another result once mpUnder changes.
    mLayer.mpUnder = W(M::kPreview); // hidden: the key states are the anchor
    mItem->HandleUIMessage(W(M::kRoot), entered);
    EXPECT_FALSE(mItem->IsHovered());
    mLayer.mpUnder = W(M::kKeyStates);
    mItem->HandleUIMessage(W(M::kRoot), entered);
    EXPECT_TRUE(mItem->IsHovered());
    sUIMessage left = entered;
    left.mType = 27;
    mLayer.mpUnder = &mWindow;
    mItem->HandleUIMessage(W(M::kRoot), left);
    EXPECT_FALSE(mItem->IsHovered());
}

} // namespace
