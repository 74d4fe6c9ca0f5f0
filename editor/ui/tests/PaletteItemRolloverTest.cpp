/*
 * Fills the rollover from an item's property list and a scripted budget answer, then reads the
 * result off fake windows. SetUp lays out the windows, swaps in its own property manager and loads
 * the rollover; a test then sets a price or a budget state, calls FillFromItem and checks flags,
 * captions, colours and areas. The fourth argument of FillFromItem marks the item as owned, the
 * fifth turns the budget's state check on. TearDown unloads the rollover and puts the former
 * property manager back.
 */
#include "editor/ui/PaletteItemRollover.h"

#include "editor/ui/EditorBudget.h"
#include "editor/ui/ItemAvailabilityInfo.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

using namespace EditorUITest;
using R = cPaletteItemRollover;

namespace {

// Its instance and group are the ones SetUp makes mList under, so what a test writes to mList is
// what the rollover reads for this item.
constexpr Zo::ResourceKey kItem{0x31, 0x00B1B104u, 0x32};

// Answers its scripted state; a refusal names the currency as its reason, in no colour of its
// own (the colour stays the reason record's default, red).
class ScriptedBudget final : public cEditorBudget
{
public:
    // Ignores the key and copes with a null reason. The record is written for two states:
    // kItemNoCurrency asks for the currency glyph, kItemOverLimit names an image. For other states
    // it stays as it was passed in.
    int32_t CheckItem(const Zo::ResourceKey&, cItemAvailabilityInfo* reason) override
    {
        if (reason && mState == kItemNoCurrency)
            reason->mShowCurrency = 1;
        if (reason && mState == kItemOverLimit)
            reason->mImageId = kReasonImageOverLimit;
        return mState;
    }
    int32_t mState = kItemAllowed;
};

class PaletteItemRolloverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mNeighbours->mpLayouts = &mLayouts;
        mNeighbours->mpLayer = &mLayer;
        for (uint32_t id : {R::kRoot, R::kCurrencyMark, R::kRefusedPriceMark, R::kOwnedMark, R::kPriceText,
                            R::kBackground, R::kNameText, R::kBody, R::kReasonPanel, R::kReasonIcon, R::kReasonText,
                            R::kReasonGlyph})
            mLayouts.mLayout.Add(id);
        // Areas are left, top, right, bottom. Root and body start 250 wide, while the name, price
        // and reason texts start with no width, so a later width or position comes from the fill.
        Area(R::kRoot, 0, 0, 250, 80);
        Area(R::kBody, 0, 0, 250, 60);
        Area(R::kBackground, 0, 0, 240, 70);
        Area(R::kNameText, 10, 4, 10, 20);
        Area(R::kPriceText, 0, 4, 0, 20);
        Area(R::kReasonPanel, 0, 30, 200, 50);
        Area(R::kReasonGlyph, 4, 32, 14, 48);
        Area(R::kReasonText, 0, 32, 0, 48);
        Window(R::kPriceText)->mCharWidth = 8;
        Window(R::kReasonText)->mCharWidth = 8;
        // Kept for TearDown, since the manager set next is a member and dies with the fixture.
        mPrevious = GetPropertyManager();
        SetPropertyManager(&mProperties);
        mList = mProperties.Make(kItem.mInstance, kItem.mGroup);
        mRollover = new cPaletteItemRollover;
        mRollover->AddRef();
        ASSERT_TRUE(mRollover->Load());
        mBudget = new ScriptedBudget;
        mBudget->AddRef();
    }
    // The rollover is unloaded before its reference goes, and the global property manager is
    // restored last, so that it does not point into a destroyed fixture.
    void TearDown() override
    {
        mRollover->Unload();
        mRollover->Release();
        mBudget->Release();
        SetPropertyManager(mPrevious);
    }
    // The cast holds because the windows in this layout are the fakes that SetUp added.
    FakeWindow* Window(uint32_t id) { return static_cast<FakeWindow*>(mLayouts.mLayout.FindWindowByID(id, true)); }
    void Area(uint32_t id, float l, float t, float r, float b)
    {
        const float area[4] = {l, t, r, b};
        Window(id)->SetArea(area);
    }
    // Bit 0 of the flags is the visible bit.
    bool Shown(uint32_t id) { return (Window(id)->mFlags & 1u) != 0; }
    float Width(uint32_t id) { return Window(id)->mArea[2] - Window(id)->mArea[0]; }

    NeighboursInPlace mNeighbours;
    FakeLayouts mLayouts;
    FakeSwatchLayer mLayer;
    ListingPropertyManager mProperties;
    IPropertyManager* mPrevious = nullptr;
    cPropertyList* mList = nullptr;
    cPaletteItemRollover* mRollover = nullptr;
    ScriptedBudget* mBudget = nullptr;
};

// Loaded, the rollover's root has no parent, so the layout goes under the editor's UI layer
// window 0x05B598FA, where the window layer draws it once it is shown.
TEST_F(PaletteItemRolloverTest, LoadingPutsTheLayoutUnderTheEditorsLayerWindow)
{
    EXPECT_EQ(mLayouts.mLayout.mParent, nullptr);
    EXPECT_EQ(mLayouts.mLayout.mParentIds, (std::vector<uint32_t>{0x05B598FAu}));
    EXPECT_EQ(mLayouts.mLayout.mUseLayer, (std::vector<bool>{true}));
}

TEST_F(PaletteItemRolloverTest, AnOwnedItemShowsTheOwnedMarkAndNeverAPrice)
{
    // With a price in the list, a hidden price text can only be the effect of ownership, not of a
    // missing price.
    SetInt32(mList, R::kPropertyPrice, 250);
    mRollover->FillFromItem(kItem, mBudget, u'$', true, true);
    EXPECT_TRUE(mRollover->IsVisible());
    EXPECT_FALSE(Shown(R::kPriceText));
    EXPECT_TRUE(Shown(R::kOwnedMark));
    EXPECT_FALSE(Shown(R::kCurrencyMark));
    EXPECT_FALSE(Shown(R::kRefusedPriceMark));
    // State 5 looks owned too.
    mBudget->mState = cEditorBudget::kItemOwned;
    mRollover->FillFromItem(kItem, mBudget, u'$', false, true);
    EXPECT_FALSE(Shown(R::kPriceText));
    EXPECT_TRUE(Shown(R::kOwnedMark));
    EXPECT_FALSE(Shown(R::kReasonPanel));
}

TEST_F(PaletteItemRolloverTest, AFreeAllowedItemShowsNeitherPriceNorReason)
{
    // No price was set in mList, so the caption stays empty. The currency mark shows all the same,
    // because it goes with the allowed state and not with a price.
    mRollover->FillFromItem(kItem, mBudget, u'$', false, true);
    EXPECT_FALSE(Shown(R::kPriceText));
    EXPECT_TRUE(Window(R::kPriceText)->mCaption.empty());
    EXPECT_FALSE(Shown(R::kReasonPanel));
    EXPECT_TRUE(Shown(R::kCurrencyMark));
    EXPECT_FALSE(Shown(R::kOwnedMark));
}

TEST_F(PaletteItemRolloverTest, ARefusedItemShowsItsPriceInRedWithTheRefusedMarkAndTheReasonLine)
{
    SetInt32(mList, R::kPropertyPrice, 1500);
    // This state makes the budget set mShowCurrency and no image, which is why the glyph carries
    // the currency below and the reason icon stays hidden.
    mBudget->mState = cEditorBudget::kItemNoCurrency;
    mRollover->FillFromItem(kItem, mBudget, u'$', false, true);
    EXPECT_TRUE(Shown(R::kPriceText));
    EXPECT_EQ(Window(R::kPriceText)->mTextColours.back(), 0xFFFF0000u);
    // The number formatter's text of the price (its separators are its own), then the currency.
    const std::u16string& price = Window(R::kPriceText)->mCaption;
    // Keeps the digits alone, so that 1500 matches whichever separators the formatter puts in.
    std::u16string digits;
    for (char16_t c : price)
        if (c >= u'0' && c <= u'9')
            digits.push_back(c);
    EXPECT_EQ(digits, u"1500");
    ASSERT_FALSE(price.empty());
    EXPECT_EQ(price.back(), u'$');
    EXPECT_TRUE(Shown(R::kRefusedPriceMark));
    EXPECT_FALSE(Shown(R::kCurrencyMark));
    EXPECT_TRUE(Shown(R::kReasonPanel));
    EXPECT_EQ(Window(R::kReasonText)->mTextColours.back(), 0xFFFF0000u);
    EXPECT_EQ(Window(R::kReasonGlyph)->mCaption, u"$");
    EXPECT_FALSE(Shown(R::kReasonIcon));
    // The reason text starts 5 pixels right of the glyph.
    EXPECT_FLOAT_EQ(Window(R::kReasonText)->mArea[0], 14.0f + 5.0f);
    // Without the state check the same item is allowed: white price, currency mark.
    mRollover->FillFromItem(kItem, mBudget, u'$', false, false);
    // The budget still answers kItemNoCurrency; the last argument alone turns the refused look
    // into the allowed one.
    EXPECT_EQ(Window(R::kPriceText)->mTextColours.back(), 0xFFFFFFFFu);
    EXPECT_TRUE(Shown(R::kCurrencyMark));
    EXPECT_FALSE(Shown(R::kReasonPanel));
}

TEST_F(PaletteItemRolloverTest, TheReasonImageComesFromTheLayoutAndSizesTheReasonIcon)
{
    // The address of a local int serves as a texture pointer that is not null; the test itself
    // reads nothing through it.
    int image = 0;
    mLayer.mpLayoutImage = reinterpret_cast<cTexture*>(&image);
    // The icon starts 4 wide, so the 30 checked below must come from the fill. The reason text
    // then begins at 4 + 30 + 5 = 39.
    Area(R::kReasonIcon, 4, 32, 8, 36);
    mBudget->mState = cEditorBudget::kItemOverLimit;
    mRollover->FillFromItem(kItem, mBudget, u'$', false, true);
    EXPECT_EQ(mLayer.mLayoutImageIds, (std::vector<uint32_t>{cEditorBudget::kReasonImageOverLimit}));
    EXPECT_TRUE(Shown(R::kReasonIcon));
    EXPECT_FLOAT_EQ(Width(R::kReasonIcon), 30.0f);
    EXPECT_FLOAT_EQ(Window(R::kReasonText)->mArea[0], 4.0f + 30.0f + 5.0f);
    // Without the image the icon hides.
    mLayer.mpLayoutImage = nullptr;
    mRollover->FillFromItem(kItem, mBudget, u'$', false, true);
    // The reason still names an image here, but the layer has none to give for it.
    EXPECT_FALSE(Shown(R::kReasonIcon));
}

TEST_F(PaletteItemRolloverTest, AShortNameStillGivesAPanelOf180Pixels)
{
    mRollover->FillFromItem(kItem, mBudget, 0, false, true);
    // Root and body start 250 wide: the root changes by 180 - 250.
    EXPECT_FLOAT_EQ(Width(R::kRoot), 180.0f);
    EXPECT_FALSE(Shown(R::kBackground));
}

TEST_F(PaletteItemRolloverTest, AMissingWindowOrListChangesNothing)
{
    // No list exists under this key, so the fill returns with the rollover still hidden.
    mRollover->FillFromItem({0x99, 0, 0x98}, mBudget, 0, false, true);
    EXPECT_FALSE(mRollover->IsVisible());
    mRollover->Unload();
    // Hide has to cope with a rollover that is already unloaded.
    mRollover->Hide();
    EXPECT_FALSE(mRollover->IsLoaded());
    EXPECT_TRUE(mRollover->Load());
    mLayouts.mLayout.mWindows.erase(R::kReasonText);
    mRollover->Unload();
    // Load succeeds even with kReasonText gone; it is the fill below that then leaves the rollover
    // hidden.
    ASSERT_TRUE(mRollover->Load());
    mRollover->FillFromItem(kItem, mBudget, 0, false, true);
    EXPECT_FALSE(mRollover->IsVisible());
}

} // namespace
