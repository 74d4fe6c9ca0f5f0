// The upgrade and weapon shop: statuses and their order, colours, tooltips and the two
// purchases.

#include "client/account/UpgradeShop.h"

#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringDetokenizer.h"
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeWebServices.h"
#include "client/tests/support/AccountDoubles.h"
#include "data/descriptors/tables/CinematicUnlockWeapon.h"
#include "data/descriptors/tables/LootParts.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The definition is value-initialised, so fields with no parameter, such as the title and
// description keys, stay zero until a test sets them. A prerequisite of 0 locks nothing: id 40
// below is buyable although no entry has id 0.
OV::UnlockDef Unlock(int32_t id, int32_t type, int32_t value, int32_t level, int32_t cost, int32_t prerequisite = 0)
{
    OV::UnlockDef definition{};
    definition.mId = id;
    definition.mUnlockType = type;
    definition.mValue = value;
    definition.mLevel = level;
    definition.mCost = cost;
    definition.mPrerequisite = prerequisite;
    return definition;
}

// The script object as members written "name=value".
class cRecordingScriptValue final : public IScriptValue
{
public:
    // Clearing the members makes a second fill show only what that fill wrote, so a member left
    // out is really absent. The object count is not reset, which lets a test tell whether a call
    // began an object at all.
    void MakeEmptyObject() override
    {
        mMembers.clear();
        ++mObjects;
    }
    void SetMember(const char* name, const std::u16string& text) override
    {
        // Each UTF-16 unit is narrowed to one char, which is exact only for ASCII. The texts
        // returned by ShopTexts stay within that range.
        mMembers[name] = std::string(text.begin(), text.end());
    }
    // The fraction is cut off before printing, so the colour 0xFF7F00 is recorded as "16744192"
    // and matches std::to_string of the integer.
    void SetMember(const char* name, double number) override { mMembers[name] = std::to_string(int64_t(number)); }

    int mObjects = 0;
    std::map<std::string, std::string> mMembers;
};

// Shop texts: each text names itself and shows the detokenizer's arguments it uses.
bool ShopTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    // These two ids belong to the keys {0x61, 0, 0x51} and {0x62, 0, 0x51} of the upgrade tooltip
    // test, where the id comes first and the table last. They are tested before the shop table
    // check, which rejects every other table.
    if (table == 0x51 && id == 0x61)
        text = u"Title";
    else if (table == 0x51 && id == 0x62)
        text = u"Adds ~generic0~ at level ~generic1~";
    else if (table != kShopTextTable)
        return false;
    else if (id >= kShopTextUnlockStatus && id <= kShopTextUnlockStatus + 3)
        text = u"status" + std::u16string(1, char16_t(u'0' + (id - kShopTextUnlockStatus)));
    else if (id == kShopTextAvatarLevel)
        text = u"level ~generic1~";
    else if (id == kShopTextCost)
        text = u"cost ~generic2~";
    else if (id == kShopTextChain)
        text = u"chain ~generic0~";
    else
        return false;
    return true;
}

// Gives each test an account of level 10 with 100 DNA, and installs the text source and
// detokenizer that the tooltips go through. Tests change the account, rebuild a list from
// definitions and then query or buy by index in that list. GoogleTest builds a new fixture for
// each test, so catalogs and recorded web traffic start fresh.
class UpgradeShopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFrontEndTextSource(&ShopTexts);
        // The detokenizer is shared static state, so the previous one has to be read before it is
        // replaced; the other order would save this fixture's own pointer.
        mPreviousDetokenizer = cLocalizedAssetString::GetDetokenizer();
        cLocalizedAssetString::SetDetokenizer(&mDetokenizer);
        mCatalogs.mAccount.mLevel = 10;
        mCatalogs.mAccount.mDna = 100;
    }
    void TearDown() override
    {
        SetFrontEndTextSource(nullptr);
        // mDetokenizer dies with the fixture, so leaving it installed would give later tests a
        // dangling pointer.
        cLocalizedAssetString::SetDetokenizer(mPreviousDetokenizer);
    }
    // Statuses come in list order, which is by level, not in the order of the definitions passed
    // in. Ids follows the same order, so the two results can be read side by side.
    std::vector<int32_t> Statuses() const
    {
        std::vector<int32_t> out;
        for (const UpgradeEntry& entry : mCatalogs.mUnlocks)
            out.push_back(entry.mStatus);
        return out;
    }
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> out;
        for (const UpgradeEntry& entry : mCatalogs.mUnlocks)
            out.push_back(entry.mId);
        return out;
    }

    cTarnAccountCatalogs mCatalogs;
    cFakeWebServices mWeb;
    cStringDetokenizer mDetokenizer;
    cStringDetokenizer* mPreviousDetokenizer = nullptr;
};

// Calls GetUpgradeStatus directly with a chosen range of listed entries. The limits are inclusive:
// at level 10 with 100 DNA, an upgrade of level 10 and cost 100 is buyable, cost 101 gives 2 and
// level 11 gives 3 even when it costs nothing.
TEST_F(UpgradeShopTest, StatusesAgainstTheAccount)
{
    mCatalogs.mAccount.mUnlockPveDecks = 2;
    const OV::UnlockDef owned = Unlock(1, kUnlockPveDecks, 2, 50, 5000);  // level and cost do not matter
    const OV::UnlockDef next = Unlock(2, kUnlockPveDecks, 3, 10, 100, 1); // prerequisite owned
    const OV::UnlockDef dear = Unlock(3, kUnlockPveDecks, 3, 10, 101, 1);
    const OV::UnlockDef tooLow = Unlock(4, kUnlockStats, 1, 11, 0);
    const OV::UnlockDef missing = Unlock(5, kUnlockStats, 1, 1, 0, 99);  // prerequisite not listed
    const OV::UnlockDef notOwned = Unlock(6, kUnlockStats, 1, 1, 0, 2);  // prerequisite buyable only
    const OV::UnlockDef oddType = Unlock(7, 9, 0, 1, 0);                 // no unlock level to own it
    const OV::UnlockDef negative = Unlock(8, kUnlockStats, -1, 1, 0);    // compared unsigned: not owned
    RebuildUpgradeList(mCatalogs, &owned, 1);
    std::vector<UpgradeEntry> listed = mCatalogs.mUnlocks;
    // This entry is made by hand so that id 2 is listed without being owned. It shows that a
    // prerequisite must be owned, since being present in the list is not enough to lift the lock.
    UpgradeEntry buyable;
    buyable.mId = 2;
    buyable.mStatus = kUpgradeBuyable;
    listed.push_back(buyable);
    const cAccountRecord& account = mCatalogs.mAccount;
    // The range is taken only after push_back, which may reallocate the vector and invalidate
    // earlier pointers.
    const UpgradeEntry* first = listed.data();
    const UpgradeEntry* last = listed.data() + listed.size();
    const struct
    {
        const OV::UnlockDef* definition;
        int32_t status;
    } kCases[] = {{&owned, 0},   {&next, 1},     {&dear, 2},    {&tooLow, 3},
                  {&missing, 3}, {&notOwned, 3}, {&oddType, 1}, {&negative, 1}};
    for (const auto& c : kCases)
        EXPECT_EQ(GetUpgradeStatus(*c.definition, account, first, last), c.status) << c.definition->mId;
}

// Prerequisites are looked up among the definitions already handled, in input order, and sorting
// comes afterwards. Id 10 is therefore locked although its owned prerequisite 12 ends up ahead of
// it, while id 13 is buyable although its prerequisite 11 sorts last.
TEST_F(UpgradeShopTest, TheListIsSortedByLevelAndLaterPrerequisitesLock)
{
    mCatalogs.mAccount.mUnlockCatalysts = 1;
    const OV::UnlockDef definitions[] = {
        Unlock(10, kUnlockFuelTanks, 1, 5, 10, 12), // its prerequisite comes later: locked
        Unlock(11, kUnlockCatalysts, 1, 9, 10),      // owned
        Unlock(12, kUnlockCatalysts, 1, 1, 10),      // owned
        Unlock(13, kUnlockFuelTanks, 2, 2, 10, 11),  // prerequisite owned: buyable
    };
    RebuildUpgradeList(mCatalogs, definitions, 4);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{12, 13, 10, 11}));
    EXPECT_EQ(Statuses(), (std::vector<int32_t>{0, 1, 3, 0}));
    EXPECT_EQ(FindUpgradeById(mCatalogs.mUnlocks.data(), mCatalogs.mUnlocks.data() + 4, 10), &mCatalogs.mUnlocks[2]);
    // A failed search returns the end pointer, not null, so callers must compare with the end
    // before dereferencing.
    EXPECT_EQ(FindUpgradeById(mCatalogs.mUnlocks.data(), mCatalogs.mUnlocks.data() + 4, 99), mCatalogs.mUnlocks.data() + 4);
    // A rebuild from zero definitions empties the list and does not keep the earlier entries.
    RebuildUpgradeList(mCatalogs, definitions, 0);
    EXPECT_TRUE(mCatalogs.mUnlocks.empty());
}

// Statuses 0 to 3 run green, yellow, orange and red as 0xRRGGBB. A value on either side of that
// range gives 0.
TEST_F(UpgradeShopTest, StatusColours)
{
    const struct
    {
        int32_t status;
        uint32_t colour;
    } kCases[] = {{0, 0x00FF00}, {1, 0xFFFF00}, {2, 0xFF7F00}, {3, 0xFF0000}, {4, 0}, {-1, 0}};
    for (const auto& c : kCases)
        EXPECT_EQ(GetUnlockStatusColour(c.status), c.colour) << c.status;
}

TEST_F(UpgradeShopTest, UpgradeTooltipWritesItsImageInSingleQuotes)
{
    // Level 10 is met but 120 exceeds the 100 DNA held, so the status is 2 and the colour orange.
    // The texts receive the value 3 as generic0, the level 10 as generic1 and the icon followed by
    // the cost as generic2.
    OV::UnlockDef definition = Unlock(1, kUnlockStats, 3, 10, 120);
    definition.mTitleKey = {0x61, 0, 0x51};
    definition.mDescriptionKey = {0x62, 0, 0x51};
    RebuildUpgradeList(mCatalogs, &definition, 1);
    cRecordingScriptValue value;
    FillUpgradeTooltip(mCatalogs, 0, value);
    EXPECT_EQ(value.mObjects, 1);
    // Comparing the whole map also catches members that should not be there. The level line is
    // present although the account already meets it.
    EXPECT_EQ(value.mMembers, (std::map<std::string, std::string>{
                                  {"name", "Title"},
                                  {"description", "Adds 3 at level 10"},
                                  {"unlockStatus", "status2"},
                                  {"unlockColor", std::to_string(0xFF7F00)},
                                  {"avatarLevel", "level 10"},
                                  {"cost", "<body>cost <img src='img://0x011c0c59!icon_dna_tooltip.png'/>120</body>"},
                              }));
    std::u16string title;
    EXPECT_TRUE(GetUpgradeTitle(mCatalogs.mUnlocks[0], title));
    EXPECT_EQ(title, u"Title");

    // An owned upgrade has neither the level nor the cost; an index outside the list does
    // nothing.
    mCatalogs.mAccount.mUnlockStats = 3;
    // The entry carries its status, so the list is rebuilt after the account changes; 3 of 3 then
    // counts as owned.
    RebuildUpgradeList(mCatalogs, &definition, 1);
    FillUpgradeTooltip(mCatalogs, 0, value);
    EXPECT_EQ(value.mMembers.count("cost"), 0u);
    EXPECT_EQ(value.mMembers.count("avatarLevel"), 0u);
    EXPECT_EQ(value.mMembers["unlockStatus"], "status0");
    FillUpgradeTooltip(mCatalogs, 1, value);
    FillUpgradeTooltip(mCatalogs, -1, value);
    // Still two objects after the calls with 1 and -1: a bad index returns before MakeEmptyObject,
    // leaving the previous contents alone.
    EXPECT_EQ(value.mObjects, 2);
}

// A purchase is addressed by index in the sorted list. Levels 1, 99 and 2 put the ids in the order
// 40, 42, 41, so index 2 is the locked id 41.
TEST_F(UpgradeShopTest, BuyingAnUpgrade)
{
    mCatalogs.mAccount.mDna = 250;
    const OV::UnlockDef definitions[] = {Unlock(40, kUnlockPveDecks, 2, 1, 200), Unlock(41, kUnlockStats, 1, 99, 10),
                                         Unlock(42, 12, 5, 2, 50)};
    RebuildUpgradeList(mCatalogs, definitions, 3);
    ASSERT_EQ(Statuses(), (std::vector<int32_t>{1, 1, 3}));
    EXPECT_FALSE(BuyUpgrade(mCatalogs, 3, &mWeb)); // index equal to the length
    EXPECT_FALSE(BuyUpgrade(mCatalogs, 2, &mWeb)); // locked
    EXPECT_FALSE(BuyUpgrade(mCatalogs, -1, &mWeb));
    // A refused purchase must leave no trace, neither a telemetry event nor a request.
    EXPECT_TRUE(mWeb.mEvents.empty());
    EXPECT_TRUE(mWeb.mRequests.empty());

    EXPECT_TRUE(BuyUpgrade(mCatalogs, 0, &mWeb));
    // The first event carries the unlock's value, 2, as mlvl rather than its required level, 1,
    // and the balance before the purchase. The amount spent follows as a second event.
    EXPECT_EQ(mWeb.mEvents, (Strings{"TARN_UPGRADE_BUY data=pve_decks&mlvl=2&dnao=250", "TARN_local_DNA_SPENT 200"}));
    EXPECT_EQ(mWeb.mRequests, (Strings{"api.account.unlock unlock_id=40"}));
    EXPECT_EQ(mCatalogs.mAccount.mDna, 250); // changed only by the reply
    EXPECT_EQ(mCatalogs.mAccount.mUnlockPveDecks, 0);
}

// A type without a name can still be bought: the name only fills the event text, and the fallback
// is "unknown", also for a negative type.
TEST_F(UpgradeShopTest, AnUnknownUnlockTypeIsNamedUnknown)
{
    const OV::UnlockDef definition = Unlock(7, 11, 4, 1, 0);
    RebuildUpgradeList(mCatalogs, &definition, 1);
    EXPECT_TRUE(BuyUpgrade(mCatalogs, 0, &mWeb));
    EXPECT_EQ(mWeb.mEvents[0], "TARN_UPGRADE_BUY data=unknown&mlvl=4&dnao=100");
    EXPECT_STREQ(GetUnlockTypeName(8), "editor_flair_slots");
    EXPECT_STREQ(GetUnlockTypeName(-1), "unknown");
}

// Adds loot parts, a suffix and scripted services to the account and text setup. RebuildWeaponList
// matches a weapon's rigblock and suffix ids against these assets, and takes names and stats from
// the scripted services.
class WeaponShopTest : public UpgradeShopTest
{
protected:
    void SetUp() override
    {
        // The base setup has to be called explicitly, because this override replaces it; without
        // it the account level and the shop texts would be missing.
        UpgradeShopTest::SetUp();
        for (uint32_t i = 0; i < 3; ++i)
        {
            mRigblocks[i] = {};
            // Ids run from 0x100 to 0x102, each with its own icon key, so a test can tell which
            // part was matched. The assets are given pointers into this fixture's array.
            mRigblocks[i].mRigblockId = 0x100 + i;
            mRigblocks[i].mRigblockPngKeyKey = {0x900 + i, 2, 3};
            mParts.push_back(SimTest::NewTestAsset(("Part" + std::to_string(i) + ".LootRigblock").c_str(), &mRigblocks[i]));
        }
        mSuffixId = 0x200;
        mSuffixes.push_back(SimTest::NewTestAsset("Sharp.LootSuffix", &mSuffixId));
        mServices.mGameplay = &mGameplay;
        mServices.mNaming = &mNaming;
    }
    void TearDown() override
    {
        // The assets are released here by hand because the vectors hold plain pointers and would
        // not free them.
        for (OV::cAsset* asset : mParts)
            SimTest::FreeTestAsset(asset);
        for (OV::cAsset* asset : mSuffixes)
            SimTest::FreeTestAsset(asset);
        UpgradeShopTest::TearDown();
    }
    // The defaults match the first part and the only suffix, and a chain of 0 asks for no
    // progress. A test then names only the values it is about.
    static OV::WeaponDef Weapon(uint64_t refId, int32_t itemLevel, int32_t avatarLevel, uint32_t rigblock = 0x100,
                                int32_t cost = 10, int32_t chain = 0)
    {
        OV::WeaponDef definition{};
        definition.mRefId = refId;
        definition.mItemLevel = itemLevel;
        definition.mRigblockId = rigblock;
        definition.mSuffixId = 0x200;
        definition.mCost = cost;
        definition.mAvatarLevel = avatarLevel;
        definition.mChainProgression = chain;
        return definition;
    }
    std::vector<int32_t> Levels() const
    {
        std::vector<int32_t> out;
        for (const WeaponEntry& entry : mCatalogs.mWeapons)
            out.push_back(entry.mItemLevel);
        return out;
    }

    OV::LootRigblock mRigblocks[3];
    uint32_t mSuffixId = 0;
    std::vector<OV::cAsset*> mParts;
    std::vector<OV::cAsset*> mSuffixes;
    cScriptedGameplayData mGameplay;
    cScriptedNaming mNaming;
    cAccountServices mServices;
};

// Weapon 1, item level 5, is the only qualified one and sets the reference. Level 12, 7 above it,
// is kept, while level 16, 11 above it, is dropped. The unqualified ones follow in rising order,
// giving 5, 3, 12.
TEST_F(WeaponShopTest, TheListKeepsWeaponsNearTheBestQualifiedOneInDisplayOrder)
{
    // Account level 10: 5 qualifies; 12, 16 and 3 do not.
    const OV::WeaponDef definitions[] = {Weapon(1, 5, 10), Weapon(2, 12, 11), Weapon(3, 16, 11), Weapon(4, 3, 11)};
    RebuildWeaponList(mCatalogs, definitions, 4, mParts, mSuffixes, mServices);
    EXPECT_EQ(Levels(), (std::vector<int32_t>{5, 3, 12}));
    EXPECT_EQ(GetWeaponCount(mCatalogs), 3u);
    const WeaponEntry& first = mCatalogs.mWeapons[0];
    EXPECT_EQ(first.mRefId, 1u);
    // The stored keys are the ids of the matched assets, not the rigblock and suffix ids of the
    // definition.
    EXPECT_EQ(first.mRigblockKey, mParts[0]->mId);
    EXPECT_EQ(first.mSuffixKey, mSuffixes[0]->mId);
    EXPECT_EQ(first.mIcon, (Zo::ResourceKey{0x900, 2, 3}));
    EXPECT_EQ(first.mName, u"Weapon 1 level 5");
    EXPECT_EQ(first.mPartText, "part 5");
    EXPECT_EQ(first.mFirstList, "a,b");
    EXPECT_EQ(first.mSecondList, "c");
    EXPECT_EQ(first.mStatsText, "Strength,5,0;");
    ASSERT_FALSE(mGameplay.mLoot.empty());
    EXPECT_EQ(mGameplay.mLoot[0].mPart, mParts[0]);
    EXPECT_EQ(mGameplay.mLoot[0].mKind, 1);
}

TEST_F(WeaponShopTest, OrderRules)
{
    mCatalogs.mAccount.mLevel = 20;
    mCatalogs.mAccount.mChainProgression = 5;
    // Qualified: higher level first; unqualified (level or chain) after, lower level first;
    // equal levels by name, element by element ("Weapon 10 ..." before "Weapon 2 ...").
    const OV::WeaponDef definitions[] = {Weapon(1, 8, 1),  Weapon(5, 10, 1), Weapon(3, 9, 30),
                                         Weapon(4, 7, 1, 0x100, 10, 6), Weapon(10, 10, 2, 0x101),
                                         Weapon(2, 10, 1), Weapon(13, 9, 30), Weapon(7, 9, 30)};
    RebuildWeaponList(mCatalogs, definitions, 8, mParts, mSuffixes, mServices);
    std::vector<uint64_t> refs;
    for (const WeaponEntry& entry : mCatalogs.mWeapons)
        refs.push_back(entry.mRefId);
    // Weapons 10, 2 and 5 share level 10 and go by name, then comes 1 at level 8. Weapon 4 fails
    // on chain 6 against 5 and leads the unqualified with level 7; 13, 3 and 7 tie at level 9 and
    // go by name again.
    EXPECT_EQ(refs, (std::vector<uint64_t>{10, 2, 5, 1, 4, 13, 3, 7}));
    // Equal names and levels: neither sorts first.
    EXPECT_FALSE(WeaponEntryLess(mCatalogs.mAccount, mCatalogs.mWeapons[0], mCatalogs.mWeapons[0]));
}

// The two lookups fail differently: with no part for 0x999 the weapon is dropped, while an
// unmatched suffix, 0x555, only leaves the key at 0.
TEST_F(WeaponShopTest, AWeaponWithoutItsPartIsLeftOutAndAMissingSuffixGivesZero)
{
    OV::WeaponDef definitions[] = {Weapon(1, 5, 1, 0x999), Weapon(2, 5, 1, 0x102)};
    definitions[1].mSuffixId = 0x555;
    RebuildWeaponList(mCatalogs, definitions, 2, mParts, mSuffixes, mServices);
    ASSERT_EQ(mCatalogs.mWeapons.size(), 1u);
    EXPECT_EQ(mCatalogs.mWeapons[0].mRefId, 2u);
    EXPECT_EQ(mCatalogs.mWeapons[0].mSuffixKey, 0u);
}

TEST_F(WeaponShopTest, ColoursAndTooltipTexts)
{
    mCatalogs.mAccount.mChainProgression = 3;
    const OV::WeaponDef definitions[] = {Weapon(1, 5, 1, 0x100, 100), Weapon(2, 6, 1, 0x100, 101),
                                         Weapon(3, 4, 12, 0x100, 10, 9)};
    RebuildWeaponList(mCatalogs, definitions, 3, mParts, mSuffixes, mServices);
    ASSERT_EQ(Levels(), (std::vector<int32_t>{6, 5, 4}));
    EXPECT_EQ(GetWeaponColour(mCatalogs, 0), 0xFF7F00u); // dna 100 below the cost 101
    EXPECT_EQ(GetWeaponColour(mCatalogs, 1), 0x00FF00u); // equal is enough
    // Red although its cost of 10 is affordable: failing the level or chain requirement outranks
    // the price.
    EXPECT_EQ(GetWeaponColour(mCatalogs, 2), 0xFF0000u);
    EXPECT_EQ(GetWeaponColour(mCatalogs, 3), 0u);
    EXPECT_EQ(GetWeaponColour(mCatalogs, -1), 0u);

    std::u16string level, chain, cost;
    // The account has level 10 and chain 3, so a weapon asking for 12 and 9 shows both
    // requirements. Unlike the upgrade tooltip, the image tag here uses double quotes.
    EXPECT_TRUE(GetWeaponTooltipTexts(mCatalogs, 2, &mGameplay, level, chain, cost));
    EXPECT_EQ(level, u"level 12");
    EXPECT_EQ(chain, u"chain 3-1");
    EXPECT_EQ(cost, u"<body>cost <img src=\"img://0x011c0c59!icon_dna_tooltip.png\"/>10</body>");
    // The same strings are passed again, so the empty results prove that old text is cleared when
    // a requirement is met. The failing call for index 3 clears the cost as well.
    EXPECT_TRUE(GetWeaponTooltipTexts(mCatalogs, 1, &mGameplay, level, chain, cost));
    EXPECT_EQ(level, u"");
    EXPECT_EQ(chain, u"");
    EXPECT_EQ(cost, u"<body>cost <img src=\"img://0x011c0c59!icon_dna_tooltip.png\"/>100</body>");
    EXPECT_FALSE(GetWeaponTooltipTexts(mCatalogs, 3, &mGameplay, level, chain, cost));
    EXPECT_EQ(cost, u"");
}

// Progression counts from 1 and both printed numbers do too. For 8 with 4 levels, (8 - 1) / 4 is 1
// remainder 3, giving "2-4". A level count of 0 avoids a division by zero by acting as 4: 9 gives
// 8 / 4, so "3-1".
TEST(ChainProgressionText, StepAndLevel)
{
    const struct
    {
        int32_t progression;
        uint32_t levels;
        const char* text;
    } kCases[] = {{8, 4, "2-4"}, {9, 4, "3-1"}, {1, 4, "1-1"}, {4, 4, "1-4"}, {7, 3, "3-1"}, {9, 0, "3-1"}};
    for (const auto& c : kCases)
        EXPECT_EQ(FormatChainProgression(c.progression, c.levels), c.text) << c.progression << " " << c.levels;
}

TEST_F(WeaponShopTest, BuyingAWeapon)
{
    mCatalogs.mAccount.mDna = 100;
    // The second reference id needs more than 32 bits, so cutting it anywhere on the way to the
    // request would change the decimal number expected below.
    const OV::WeaponDef definitions[] = {Weapon(1, 5, 1, 0x100, 100), Weapon(0x123456789ull, 6, 1, 0x100, 101),
                                         Weapon(3, 4, 12, 0x100, 10)};
    RebuildWeaponList(mCatalogs, definitions, 3, mParts, mSuffixes, mServices);
    ASSERT_EQ(Levels(), (std::vector<int32_t>{6, 5, 4}));
    EXPECT_FALSE(BuyWeapon(mCatalogs, 0, &mWeb)); // too dear
    EXPECT_FALSE(BuyWeapon(mCatalogs, 2, &mWeb)); // not qualified
    EXPECT_FALSE(BuyWeapon(mCatalogs, 3, &mWeb));
    EXPECT_FALSE(BuyWeapon(mCatalogs, -1, &mWeb));
    EXPECT_TRUE(mWeb.mEvents.empty());
    EXPECT_TRUE(mWeb.mRequests.empty());
    EXPECT_TRUE(BuyWeapon(mCatalogs, 1, &mWeb));
    EXPECT_EQ(mWeb.mEvents, (Strings{"TARN_WEAPON_BUY data=Weapon 1 level 5&dnao=100", "TARN_local_DNA_SPENT 100"}));
    EXPECT_EQ(mWeb.mRequests, (Strings{"api.inventory.purchasePart reference_id=1"}));
    // The balance is raised without rebuilding the list, and index 0, refused before at cost 101,
    // now succeeds. Affordability is thus judged against the current account at the moment of
    // buying.
    mCatalogs.mAccount.mDna = 101;
    // Only the requests are cleared, so the next comparison sees the second purchase alone.
    mWeb.mRequests.clear();
    EXPECT_TRUE(BuyWeapon(mCatalogs, 0, &mWeb));
    EXPECT_EQ(mWeb.mRequests, (Strings{"api.inventory.purchasePart reference_id=4886718345"}));
    EXPECT_FALSE(BuyWeapon(mCatalogs, 0, nullptr)); // nothing sent without the web service
}

} // namespace
