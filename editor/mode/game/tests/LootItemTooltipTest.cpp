/*
 * Checks what a loot tooltip sends to its view: a cLootItemTooltip shows items into a recording
 * view, and the tests read back the calls. The fixture feeds five entries through a message server
 * into a LootInventory, and Show resolves its key against that inventory before anything is drawn.
 * The worn lists passed to Show decide between a comparison, a label and neither. The free
 * functions for look, material, names, spin angle and colour are checked by their return values.
 */
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootItemTooltip.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace loot_test;

namespace {

class cRecordingTooltips final : public ILootTooltipView
{
public:
    // Both view calls share this record. A comparison stores the compared template in mTemplateId,
    // leaves mCompareTemplateId at 0 and sets mHasLabel, since its label is a reference and cannot
    // be absent.
    struct Shown
    {
        uint64_t mItemId;
        uint64_t mTemplateId;
        uint64_t mCompareTemplateId; // 0 none
        float mAnchor[2];
        std::string mName;
        bool mHasLabel;
        std::u16string mLabel;
        uint32_t mColour;
        bool mCompareFlag;
    };
    void ShowEditorLootTooltip(const cLootItem& item, const cLootTemplate& record, const cLootTemplate* compare,
                               const float anchor[2], const std::string& name, const std::u16string* label,
                               uint32_t colour, bool compareFlag, float (&next)[2]) override
    {
        // A null label is stored as empty text with mHasLabel false, so a test can tell no label
        // from an empty one.
        mShown.push_back({item.mItemId, record.mTemplateId, compare ? compare->mTemplateId : 0, {anchor[0], anchor[1]},
                          name, label != nullptr, label ? *label : u"", colour, compareFlag});
        // 5 is a marker: the comparison call has to arrive with it as its x, which proves that the
        // tooltip hands the position on from one call to the next.
        next[0] = 5.0f;
    }
    void ShowEditorComparisonLootTooltip(const cLootItem& item, const cLootTemplate& compare, const std::string& name,
                                         float (&next)[2], const std::u16string& label, uint32_t colour) override
    {
        mCompared.push_back({item.mItemId, compare.mTemplateId, 0, {next[0], next[1]}, name, true, label, colour, false});
    }
    void CloseLootTooltip(const std::string& name) override { mClosed.push_back(name); }

    std::vector<Shown> mShown;
    std::vector<Shown> mCompared;
    std::vector<std::string> mClosed;
};

class LootItemTooltipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The inventory has to be registered before the update is sent, because the entries reach
        // it as a message on that server.
        mInventory.RegisterMessages();
        // Two claws of template 100 (10 worn by creature 5), a horn of template 200, two flair hats.
        SendUpdate(mMessages.mServer, 1, 0,
                   {Entry(10, 100, kClawAsset, 5), Entry(11, 100, kClawAsset), Entry(20, 200, kHornAsset),
                    Entry(30, 300, kHatAsset, 5, 1), Entry(31, 300, kHatAsset, 0, 1)});
    }
    // An itemId of 0 names no particular item and leaves the choice to the template, as the flair
    // test does.
    cLootItemKey Key(uint64_t templateId, uint64_t itemId, bool flair = false) const
    {
        cLootItemKey key;
        key.mTemplateId = templateId;
        key.mItemId = itemId;
        key.mFlair = flair;
        return key;
    }

    // Left, top, right and bottom, so the item is 40 wide.
    const float mArea[4] = {100.0f, 50.0f, 140.0f, 90.0f};
    Catalogue mCatalogue;
    Messages mMessages;
    // Takes the address of mMessages.mServer, so it has to stay declared after mMessages: members
    // are built in this order and destroyed in reverse, and the server outlives the inventory.
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    cRecordingTooltips mView;
    cLootItemTooltip mTooltip;
};

TEST_F(LootItemTooltipTest, AnItemThatCannotBeUsedShowsTheRefusalAndComparesWithTheWornPart)
{
    // Item 20 is refused with a text while claw 10 is worn, so the tooltip carries both the
    // refusal and template 100 to compare with.
    ASSERT_TRUE(mTooltip.Show(mView, &mInventory, Key(200, 20), false, u"Not yours", {10}, {}, mArea));
    ASSERT_EQ(mView.mShown.size(), 1u);
    const auto& shown = mView.mShown[0];
    EXPECT_EQ(shown.mItemId, 20u);
    EXPECT_EQ(shown.mTemplateId, 200u);
    EXPECT_EQ(shown.mCompareTemplateId, 100u);
    EXPECT_TRUE(shown.mHasLabel);
    EXPECT_EQ(shown.mLabel, u"Not yours");
    EXPECT_TRUE(shown.mCompareFlag);
    EXPECT_EQ(shown.mColour, 0xFFFF0000u);
    // 1.3 widths right of the left edge: 100 + 52 = 152. The top edge is taken as it is.
    EXPECT_FLOAT_EQ(shown.mAnchor[0], 100.0f + 1.3f * 40.0f);
    EXPECT_FLOAT_EQ(shown.mAnchor[1], 50.0f);
    ASSERT_EQ(mView.mCompared.size(), 1u);
    // The second name is derived from the first, so closing needs no more than the one stored
    // name.
    EXPECT_EQ(mView.mCompared[0].mName, shown.mName + "alt");
    EXPECT_EQ(mView.mCompared[0].mColour, 0xFFFFFF00u);
    EXPECT_FLOAT_EQ(mView.mCompared[0].mAnchor[0], 5.0f); // the next position the first call left

    const cLootItemLook look = LootItemRolloverLook(2);
    EXPECT_FALSE(look.mSpinning);
    EXPECT_FLOAT_EQ(look.mDisplayScale, 0.75f);
    // rfind with position 0 is a test for the start of the string; the parameters after the name
    // are left open here.
    EXPECT_EQ(std::string(LootItemMaterial(2)).rfind("ui_material_blink", 0), 0u);
    EXPECT_EQ(std::string(LootItemMaterial(1)), "ui_material_default");
    // Null means that this state brings no material of its own, and the caller keeps the one it
    // has.
    EXPECT_EQ(LootItemMaterial(4), nullptr);
    EXPECT_TRUE(LootItemRolloverLook(1).mSpinning);
    EXPECT_FLOAT_EQ(LootItemRolloverLook(7).mDisplayScale, 0.75f);
}

TEST_F(LootItemTooltipTest, ThePartTheCreatureWearsIsLabelledAndNotCompared)
{
    ASSERT_TRUE(mTooltip.Show(mView, &mInventory, Key(100, 10), true, u"", {10}, {}, mArea));
    ASSERT_EQ(mView.mShown.size(), 1u);
    EXPECT_TRUE(mView.mShown[0].mHasLabel);
    // The refusal text passed in is empty, so this label comes from the tooltip itself.
    EXPECT_NE(mView.mShown[0].mLabel, u"");
    EXPECT_FALSE(mView.mShown[0].mCompareFlag);
    EXPECT_EQ(mView.mShown[0].mCompareTemplateId, 0u);
    EXPECT_TRUE(mView.mCompared.empty());
    // A usable item of another template without a worn part: no label.
    ASSERT_TRUE(mTooltip.Show(mView, &mInventory, Key(200, 20), true, u"", {}, {}, mArea));
    // Index 1, because the view still holds the record of the first Show.
    EXPECT_FALSE(mView.mShown[1].mHasLabel);
}

TEST_F(LootItemTooltipTest, AFlairItemNeverCompares)
{
    // Claw 10 is worn here too, so a comparison would be possible if flair took part in it.
    ASSERT_TRUE(mTooltip.Show(mView, &mInventory, Key(300, 0, true), true, u"", {10}, {30}, mArea));
    EXPECT_FALSE(mView.mShown[0].mCompareFlag);
    EXPECT_TRUE(mView.mShown[0].mHasLabel); // the worn flair of its template
    EXPECT_TRUE(mView.mCompared.empty());
    EXPECT_EQ(mView.mShown[0].mItemId, 30u); // the first listed item of the template
}

TEST_F(LootItemTooltipTest, MissingRecordsShowNothingAndEachTooltipGetsANewName)
{
    // Three ways to fail: no inventory, an item id that is not listed, and a template without a
    // record. In all three Show returns false before it calls the view.
    EXPECT_FALSE(mTooltip.Show(mView, nullptr, Key(100, 10), true, u"", {}, {}, mArea));
    EXPECT_FALSE(mTooltip.Show(mView, &mInventory, Key(100, 99), true, u"", {}, {}, mArea));
    EXPECT_FALSE(mTooltip.Show(mView, &mInventory, Key(999, 0, true), true, u"", {}, {}, mArea));
    EXPECT_TRUE(mView.mShown.empty());

    ASSERT_TRUE(mTooltip.Show(mView, &mInventory, Key(100, 11), true, u"", {}, {}, mArea));
    const std::string first = mTooltip.GetName();
    ASSERT_TRUE(mTooltip.Show(mView, &mInventory, Key(100, 11), true, u"", {}, {}, mArea));
    EXPECT_NE(mTooltip.GetName(), first);
    // Showing again closed the first tooltip and its comparison name.
    EXPECT_EQ(mView.mClosed, (std::vector<std::string>{first, first + "alt"}));
    mTooltip.Hide(mView);
    EXPECT_TRUE(mTooltip.GetName().empty());
    // Two names are closed per tooltip, the plain one and the one with "alt": two by the second
    // Show and two by Hide.
    EXPECT_EQ(mView.mClosed.size(), 4u);
}

TEST(LootTooltipNamesTest, PaletteNamesCountByOneAndSlotNamesByTwoFromTenThousand)
{
    // 17 is the length of "EditorLootTooltip". A name without digits after it makes stol throw,
    // which also fails the test.
    auto number = [](const std::string& name) {
        EXPECT_EQ(name.rfind("EditorLootTooltip", 0), 0u) << name;
        return std::stol(name.substr(17));
    };
    // Other tests in the same process may already have drawn names, so the start has only a lower
    // bound and the step is what is checked exactly.
    const long palette = number(NextPaletteTooltipName());
    EXPECT_GE(palette, 1);
    EXPECT_EQ(number(NextPaletteTooltipName()), palette + 1);
    const long slot = number(NextSlotTooltipName());
    EXPECT_GE(slot, 10002);
    EXPECT_EQ(slot % 2, 0);
    EXPECT_EQ(number(NextSlotTooltipName()), slot + 2);
}

TEST(LootItemAngleTest, TheSpinAngleStaysWithinPi)
{
    const float pi = std::numbers::pi_v<float>;
    // Inputs beyond pi come back one full turn away: 3.5 becomes about -2.78 and 7.0 about 0.72.
    const struct
    {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {3.5f, 3.5f - 2 * pi}, {-3.5f, -3.5f + 2 * pi}, {7.0f, 7.0f - 2 * pi},
                 {-7.0f, -7.0f + 2 * pi}};
    for (const auto& c : cases)
        EXPECT_NEAR(WrapLootItemAngle(c.in), c.out, 1e-5f) << c.in;
    float angle = 0.0f;
    for (int frame = 0; frame < 100000; ++frame)
    {
        // Each step adds 0.0495, about 788 turns in all. The wrapped value is fed back, so the sum
        // stays small and keeps its float precision.
        angle = WrapLootItemAngle(angle + 33.0f * 0.0015f);
        ASSERT_LE(std::fabs(angle), pi);
    }
}

TEST(LootTooltipColourTest, ColoursPackAsOpaqueARGB)
{
    EXPECT_EQ(PackLootTooltipColour(1.0f, 0.0f, 0.0f), 0xFFFF0000u);
    EXPECT_EQ(PackLootTooltipColour(1.0f, 1.0f, 0.0f), 0xFFFFFF00u);
    // Channels are clamped to 0..1 before scaling: -1 gives 00 and 2 gives FF, where 2 * 255 would
    // not fit in eight bits.
    EXPECT_EQ(PackLootTooltipColour(-1.0f, 2.0f, 0.5f), 0xFF00FF80u); // 127.5 rounds to 128
}

} // namespace
