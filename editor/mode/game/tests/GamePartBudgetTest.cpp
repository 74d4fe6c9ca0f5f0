/*
 * Checks how cGamePartBudget refuses loot items and parts, and how a cGamePaletteBudget built on
 * it locks palette items. The budget reaches its inventory and an asset's category through two
 * plain functions, so the fixture feeds both from globals that a test can change while the budget
 * is alive. Each test starts from an inventory filled by one server update. A property then picks
 * the rule in force: ownership of single items while it is on, copies left per part while it is
 * off. The part budget answers 1 for allowed and 2 for refused, and fills an optional record with
 * text and message ids.
 */
#include "editor/mode/game/GamePartBudget.h"
#include "editor/mode/game/GamePaletteBudget.h"
#include "editor/mode/game/ILootBudgetOwner.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/tests/LootTestCatalogue.h"

#include "app/kernel/DirectPropertyList.h"
#include "editor/ui/ItemAvailabilityInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace loot_test;

namespace {

// Points into the running fixture, so it is only set between SetUp and TearDown; null plays the
// part of a missing inventory.
LootInventory* gInventory = nullptr;
std::string gCategory;

LootInventory* TestInventory()
{
    return gInventory;
}

std::string TestCategory(OV::cAsset*)
{
    // The asset is ignored: every template has whatever category the test last put in gCategory.
    return gCategory;
}

// Release only counts down and never deletes, so an owner can live on the stack; the test detaches
// it from the budget before the local goes out of scope.
class cTestOwner final : public ILootBudgetOwner
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    bool RefusesCategory(bool flairPanel, uint64_t templateId) override
    {
        // Keeps the arguments of the last question, so a test can check which panel and template
        // the budget asked about.
        mAskedFlair = flairPanel;
        mAskedTemplate = templateId;
        return mRefuse;
    }
    int32_t mRefCount = 0;
    bool mRefuse = false;
    bool mAskedFlair = false;
    uint64_t mAskedTemplate = 0;
};

Zo::ResourceKey PartKey(uint32_t instance, uint32_t group)
{
    Zo::ResourceKey key;
    key.mInstance = instance;
    // The type plays no part in the part id, which LootPartIdOfKey builds from instance and group
    // alone.
    key.mType = 0x5555;
    key.mGroup = group;
    return key;
}

class GamePartBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gInventory = &mInventory;
        gCategory = "Offense";
        mBudget = new cGamePartBudget(&TestInventory, &TestCategory);
        mBudget->AddRef();
        // The inventory registers before the update is sent, since the update reaches it through
        // the message server.
        mInventory.RegisterMessages();
        // Items of template 100: 10 fitted, 11 free, 12 a free flair copy, 13 free but excluded.
        SendUpdate(mMessages.mServer, 1, 0,
                   {Entry(10, 100, kClawAsset, 5), Entry(11, 100, kClawAsset), Entry(12, 100, kClawAsset, 0, 1),
                    Entry(20, 200, kHornAsset, 5), Entry(13, 300, kHatAsset, 0, 0, kLootItemExcluded)});
        SetRule(true);
    }
    void TearDown() override
    {
        mBudget->Release();
        // The property list is shared by the whole application, so the rule is switched off again
        // to keep it from leaking into other tests.
        SetRule(false);
        gInventory = nullptr;
    }
    static void SetRule(bool on) { AppPropertyList().SetBool(kAppLootOwnershipRule, on); }

    cLootItemKey Item(uint64_t templateId, uint64_t itemId, bool flair = false) const
    {
        cLootItemKey item;
        // Every item carries the part key 0xAA:0xBB, so the template, item id and flair decide the
        // answer unless a test overwrites mPartKey.
        item.mPartKey = PartKey(0xAA, 0xBB);
        item.mTemplateId = templateId;
        item.mItemId = itemId;
        item.mFlair = flair;
        return item;
    }

    Catalogue mCatalogue;
    Messages mMessages;
    // Declared after mMessages because it is built on that server, and members are destroyed in
    // reverse order, so the server outlives it.
    LootInventory mInventory{&mMessages.mServer, &Catalogue::Find};
    cGamePartBudget* mBudget = nullptr;
};

TEST_F(GamePartBudgetTest, TheOwnershipRuleOfLootItems)
{
    // With an item id, that one entry decides; with id 0, a free copy of the template with the
    // same flair value is enough. Template 300 holds only item 13, excluded and not flair, so
    // asking for 13 gives the excluded text while asking for a flair copy gives the not-available
    // text.
    const struct
    {
        const char* what;
        cLootItemKey item;
        int32_t answer;
        uint32_t text;
    } cases[] = {
        {"a fitted item, though others of its template are free", Item(100, 10), 2, kLootTextNotAvailable},
        {"a free item", Item(100, 11), 1, 0},
        {"an item the inventory does not hold", Item(100, 99), 2, kLootTextNotAvailable},
        {"no item id, a free copy of the template", Item(100, 0), 1, 0},
        {"no item id, a free flair copy", Item(100, 0, true), 1, 0},
        {"no item id, every copy fitted", Item(200, 0), 2, kLootTextNotAvailable},
        {"no item id, only the other flair value free", Item(300, 0, true), 2, kLootTextNotAvailable},
        {"an excluded item", Item(300, 13), 2, kLootTextExcluded},
    };
    for (const auto& c : cases)
    {
        cPartRefusal refusal;
        EXPECT_EQ(mBudget->CheckLootItem(c.item, &refusal), c.answer) << c.what;
        EXPECT_EQ(refusal.mShortTextIds[1], c.text) << c.what;
        EXPECT_EQ(refusal.mLongTextIds[1], c.text) << c.what;
        EXPECT_EQ(refusal.mMessageId, c.answer == 2 ? kMsgLootPartRefused : 0u) << c.what;
        if (c.answer == 2) {
            EXPECT_EQ(refusal.mShortTextIds[0], kEditorStringTable) << c.what;
        }
        // Without a record only the answer is given.
        EXPECT_EQ(mBudget->CheckLootItem(c.item, nullptr), c.answer) << c.what;
    }
}

TEST_F(GamePartBudgetTest, TheCategoryTestRefusesWithTheCategorysText)
{
    cTestOwner owner;
    mBudget->SetOwner(&owner);
    EXPECT_EQ(owner.mRefCount, 1);
    owner.mRefuse = true;
    // Matching a category to its text ignores case, and a category without a text, such as Armour,
    // is still refused but with text id 0.
    const struct
    {
        const char* category;
        bool flair;
        uint32_t text;
    } cases[] = {{"Offense", false, kLootTextOffense}, {"DEFENSE", false, kLootTextDefense},
                 {"utility", false, kLootTextUtility}, {"Armour", false, 0},
                 // A flair item's category is "Flair" whatever its template says.
                 {"Offense", true, kLootTextFlair}};
    for (const auto& c : cases)
    {
        gCategory = c.category;
        cPartRefusal refusal;
        // Items 11 and 12 are both free, so they pass the ownership rule and the refusal can only
        // come from the owner.
        EXPECT_EQ(mBudget->CheckLootItem(Item(100, c.flair ? 12 : 11, c.flair), &refusal), 2) << c.category;
        EXPECT_EQ(refusal.mShortTextIds[1], c.text) << c.category;
        EXPECT_EQ(owner.mAskedFlair, c.flair);
        EXPECT_EQ(owner.mAskedTemplate, 100u);
    }
    owner.mRefuse = false;
    EXPECT_EQ(mBudget->CheckLootItem(Item(100, 11), nullptr), 1);
    mBudget->SetOwner(nullptr);
    EXPECT_EQ(owner.mRefCount, 0);
}

TEST_F(GamePartBudgetTest, ThePartCountRuleAppliesOnlyWhileItemOwnershipIsOff)
{
    // Part 0xAA:0xBB is listed with no copies left; part 0xAA:0xCC has one.
    mInventory.AddUse((uint64_t(0xAA) << 32) | 0xBB);
    // The order matters: the reset takes 0xAA:0xBB down to no copies but keeps it listed, and the
    // use added afterwards leaves 0xAA:0xCC with one.
    mInventory.ResetOwnership();
    mInventory.AddUse((uint64_t(0xAA) << 32) | 0xCC);
    EXPECT_EQ(LootPartIdOfKey(PartKey(0xAA, 0xBB)), 0x000000AA'000000BBull);

    // With the item rule on, the part key never meets the part-count rule.
    EXPECT_EQ(mBudget->CheckPart(PartKey(0xAA, 0xBB), nullptr), 1);

    SetRule(false);
    cPartRefusal refusal;
    EXPECT_EQ(mBudget->CheckPart(PartKey(0xAA, 0xBB), &refusal), 2);
    EXPECT_EQ(refusal.mShortTextIds[1], kLootTextNotAvailable);
    EXPECT_EQ(refusal.mMessageId, kMsgLootPartRefused);
    EXPECT_EQ(mBudget->CheckPart(PartKey(0xAA, 0xCC), nullptr), 1);
    EXPECT_EQ(mBudget->CheckPart(PartKey(0xAB, 0xBB), nullptr), 1); // not listed
    EXPECT_TRUE(mBudget->CanAdd(PartKey(0xAA, 0xCC)));
    EXPECT_FALSE(mBudget->CanAdd(PartKey(0xAA, 0xBB)));

    // With the item rule off a fitted loot item skips the ownership rule: only the part rule.
    EXPECT_EQ(mBudget->CheckLootItem(Item(100, 10), nullptr), 2); // its key 0xAA:0xBB has no copies
    cLootItemKey fitted = Item(100, 10);
    // Only the part key changes here, and the answer turns from 2 to 1, although item 10 is still
    // fitted.
    fitted.mPartKey = PartKey(0xAA, 0xCC);
    EXPECT_EQ(mBudget->CheckLootItem(fitted, nullptr), 1);
    EXPECT_EQ(mBudget->CheckPaletteItem(PartKey(0xAA, 0xBB), nullptr), 2);
}

TEST_F(GamePartBudgetTest, WithoutTheInventoryBothRulesAreSkipped)
{
    // The budget was built while the inventory was set, so this works only because it calls the
    // function again at each check.
    gInventory = nullptr;
    EXPECT_EQ(mBudget->CheckLootItem(Item(100, 10), nullptr), 1);
    SetRule(false);
    mInventory.AddUse((uint64_t(0xAA) << 32) | 0xBB);
    mInventory.ResetOwnership();
    EXPECT_EQ(mBudget->CheckPart(PartKey(0xAA, 0xBB), nullptr), 1);
}

TEST_F(GamePartBudgetTest, ThePalettesBudgetLocksAnItemWhosePartHasNoCopiesBeforeItsOwnChecks)
{
    // The part 0xAA:0xBB is listed with no copies left; part 0xAA:0xCC has one.
    mInventory.AddUse((uint64_t(0xAA) << 32) | 0xBB);
    mInventory.ResetOwnership();
    mInventory.AddUse((uint64_t(0xAA) << 32) | 0xCC);
    SetRule(false);
    auto* palette = new cGamePaletteBudget(mBudget);
    palette->AddRef();
    // Six counters give the indices 0 to 5, enough for counters 3 and 5 used below.
    palette->Resize(6);
    // Without an item's property list its checks need two on counters 3 and 5 and no currency.
    palette->SetCount(3, 2);
    palette->SetCount(5, 2);

    cItemAvailabilityInfo reason;
    EXPECT_EQ(palette->CheckItem(PartKey(0xAA, 0xBB), &reason), cEditorBudget::kItemLocked);
    EXPECT_EQ(reason.mTitleIds[0], kEditorStringTable);
    EXPECT_EQ(reason.mTitleIds[1], kLootTextNotAvailable);
    EXPECT_EQ(reason.mDescriptionIds[0], kEditorStringTable);
    EXPECT_EQ(reason.mDescriptionIds[1], kLootTextNotAvailable);
    // The refusal's message id ends up as the image id, while title and description share the same
    // table and text.
    EXPECT_EQ(reason.mImageId, kMsgLootPartRefused);
    EXPECT_EQ(palette->CheckItem(PartKey(0xAA, 0xBB), nullptr), cEditorBudget::kItemLocked);
    EXPECT_FALSE(palette->IsItemAllowed(PartKey(0xAA, 0xBB)));

    // The ownership test comes first: an unowned part over the limits is still locked.
    palette->SetCount(5, 0);
    EXPECT_EQ(palette->CheckItem(PartKey(0xAA, 0xBB), nullptr), cEditorBudget::kItemLocked);
    // An owned or unlisted part gets the editor budget's own answers.
    cItemAvailabilityInfo over;
    // Part 0xAA:0xCC has a copy and passes the ownership test, so the empty counter 5, short of
    // the two needed, gives the answer.
    EXPECT_EQ(palette->CheckItem(PartKey(0xAA, 0xCC), &over), cEditorBudget::kItemOverLimit);
    EXPECT_EQ(over.mTitleIds[1], 258u);
    palette->SetCount(5, 2);
    EXPECT_EQ(palette->CheckItem(PartKey(0xAA, 0xCC), nullptr), cEditorBudget::kItemAllowed);
    EXPECT_EQ(palette->CheckItem(PartKey(0xAB, 0xBB), nullptr), cEditorBudget::kItemAllowed);
    // While the loot-item rule is on, the part-count rule does not lock a palette item.
    SetRule(true);
    // The counters still hold two each, so with the part-count rule out of play nothing stops the
    // part that was locked above.
    EXPECT_EQ(palette->CheckItem(PartKey(0xAA, 0xBB), nullptr), cEditorBudget::kItemAllowed);
    palette->Release();
}

} // namespace
