// Loot names, level texts and ability texts over a catalog of sample loot assets written as
// XML and string tables in their text form. Expected number texts follow Python's
// printf-style formatting ("%d", "%.1f").
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/LootTexts.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/UITextsNaming.h"
#include "ui/flash/manager/texts/tests/support/TextsFakes.h"

#include "editor/mode/IInventoryManager.h"
#include "gameplay/IGameplayData.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <memory>

namespace {

// The same number stands before the "!" in the rigblock and suffix XML below, which is how those
// assets reach the strings of this table.
constexpr uint32_t kNameTable = 0x3AE82678;

// Runs ComposeLootName against a small catalog of two parts and one suffix, with the strings they
// point to.
class LootNamesTest : public TextsFixture
{
protected:
    void SetUp() override
    {
        TextsFixture::SetUp();
        mRoot.WriteXml("Blade.LootRigblock.xml",
                       "<LootRigblock><rigblockName>0x3ae82678!0x00000001</rigblockName></LootRigblock>");
        mRoot.WriteXml("Klinge.LootRigblock.xml",
                       "<LootRigblock><rigblockName>0x3ae82678!0x00000002</rigblockName></LootRigblock>");
        mRoot.WriteXml("Keen.LootSuffix.xml", "<LootSuffix><suffixName>0x3ae82678!0x00000003</suffixName></LootSuffix>");
        OV::testing::StartCatalog(mRoot, true, true);
        // "Klinge" carries a "^F" token in front. None of the expected names shows it, but the
        // German rarity word for this part is "Gereinigte".
        mTables.Add(kNameTable, "0x1 Blade\n0x2 ~^F~Klinge\n0x3 of Keenness\n");
        mTables.Add(kRarityWordTable, "0x0b595be6 Gereinigte\n0x0b595be1 Refined\n");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the catalog goes before the base fixture.
        OV::AssetCatalog::Shutdown();
        TextsFixture::TearDown();
    }
    // Builds a record from asset names. The lookups are dereferenced unchecked, so a part must be
    // one of the files written in SetUp, named without its ".xml".
    cLootRecord Loot(const char* part, int32_t rarity, bool modifier = true)
    {
        cLootRecord loot;
        loot.mPartAssetId = OV::AssetCatalog::FindAssetByName(part)->mId;
        loot.mModifierAssetIds[0] = modifier ? OV::AssetCatalog::FindAssetByName("Keen.LootSuffix")->mId : 0;
        loot.mRarity = rarity;
        return loot;
    }
    std::u16string Name(const cLootRecord& loot, bool shortForm, bool plain)
    {
        // The starting text shows whether ComposeLootName wrote anything: a call can succeed and
        // still leave "unset" in place.
        std::u16string out = u"unset";
        EXPECT_TRUE(ComposeLootName(out, loot, shortForm, plain));
        return out;
    }

    OV::testing::ScratchRoot mRoot;
};

TEST_F(LootNamesTest, WordOrderFollowsRarityAndLocale)
{
    struct Case
    {
        const char* mPart;
        int32_t mRarity;
        const char16_t* mLocale;
        const char16_t* mFull;
        const char16_t* mShort;
    };
    // Rarities 0, 1 and 4 add no word; the others put one in front. From rarity 4 on, the English
    // name has the suffix before the part, as in "of Keenness Blade", while the German, French and
    // Polish rows keep it last. The short form drops the suffix but keeps the rarity word.
    // "Purified" and "Rarified" are not in the rarity table of SetUp, so these rows also cover
    // words that do not come from it.
    const Case kCases[] = {
        {"Blade.LootRigblock", 0, u"en-us", u"Blade of Keenness", u"Blade"},
        {"Blade.LootRigblock", 1, u"en-us", u"Blade of Keenness", u"Blade"},
        {"Blade.LootRigblock", 2, u"en-us", u"Refined Blade of Keenness", u"Refined Blade"},
        {"Blade.LootRigblock", 3, u"en-us", u"Purified Blade of Keenness", u"Purified Blade"},
        {"Klinge.LootRigblock", 3, u"de-de", u"Gereinigte Klinge of Keenness", u"Gereinigte Klinge"},
        {"Blade.LootRigblock", 4, u"en-us", u"of Keenness Blade", u"Blade"},
        {"Blade.LootRigblock", 4, u"de-de", u"Blade of Keenness", u"Blade"},
        {"Blade.LootRigblock", 5, u"en-us", u"Refined of Keenness Blade", u"Refined Blade"},
        {"Blade.LootRigblock", 6, u"fr-fr", u"Purified Blade of Keenness", u"Purified Blade"},
        {"Klinge.LootRigblock", 5, u"pl-pl", u"Rarified Klinge of Keenness", u"Rarified Klinge"},
    };
    for (const Case& c : kCases)
    {
        // Set before the names are composed, since the word order depends on the locale the world
        // reports.
        mWorld.mLocale = c.mLocale;
        const cLootRecord loot = Loot(c.mPart, c.mRarity);
        EXPECT_EQ(Name(loot, false, false), c.mFull) << c.mPart << " " << c.mRarity;
        EXPECT_EQ(Name(loot, true, false), c.mShort) << c.mPart << " " << c.mRarity;
        // The first letter is enough to tell the two parts apart.
        EXPECT_EQ(Name(loot, false, true), c.mPart[0] == 'B' ? u"Blade" : u"Klinge") << "plain: the part alone";
    }
}

TEST_F(LootNamesTest, MissingModifierKeepsTheSpaceAndUnknownRarityLeavesTheName)
{
    // Modifier id 0 leaves out the suffix but not the space before it.
    EXPECT_EQ(Name(Loot("Blade.LootRigblock", 0, false), false, false), u"Blade ");
    // Rarity 9 is outside the handled range: the call still returns true, as Name expects, and
    // writes nothing.
    EXPECT_EQ(Name(Loot("Blade.LootRigblock", 9), false, false), u"unset");
    cLootRecord missing;
    // An id that no asset in the catalog has makes the call fail, with the output untouched.
    missing.mPartAssetId = 0x12345678;
    std::u16string out = u"unset";
    EXPECT_FALSE(ComposeLootName(out, missing, false, false));
    EXPECT_EQ(out, u"unset");
}

TEST_F(LootNamesTest, ShopNamingComposesTheFullName)
{
    cLootDescription loot;
    loot.mPart = OV::AssetCatalog::FindAssetByName("Blade.LootRigblock");
    loot.mSuffixKey = OV::AssetCatalog::FindAssetByName("Keen.LootSuffix")->mId;
    // The kind becomes the rarity, and rarity 1 adds no word, so the expected name is just part
    // and suffix.
    loot.mKind = 1;
    cUITextsNaming naming;
    std::u16string name;
    EXPECT_TRUE(naming.NameLootItem(loot, name));
    EXPECT_EQ(name, u"Blade of Keenness");
    // LootRecordOf turns the null part into asset id 0, which ComposeLootName refuses.
    loot.mPart = nullptr;
    EXPECT_FALSE(naming.NameLootItem(loot, name));
}

// Supplies the ability and item strings that the formatting functions look up, with their tokens
// still in place.
class AbilityTextsTest : public TextsFixture
{
protected:
    void SetUp() override
    {
        TextsFixture::SetUp();
        mTables.Add(kAbilityTextTable, "0x0891633e Mana: ~manaCost~\n0x08916340 Range: ~range~\n"
                                       "0x08916341 Cooldown: ~cooldown~ s\n0x08916342 Instant\n0x08916343 Channelled\n"
                                       "0x08c8aac0 ~seconds~ seconds\n0x08c8aabe ~minutes~ minutes\n");
        // "valueslerbdci" is a name whose lower-case FNV-1 is the value token 0x658bd41e (found
        // by a script).
        mTables.Add(kItemTextTable, "0x09d32436 Level ~valueslerbdci~\n0x0ac4453a Flair\n");
    }
    OV::ability mAbility{};
};

TEST_F(AbilityTextsTest, CooldownRangeAndCastTime)
{
    // Token names whose lower-case FNV-1 is the text's id, found by a script: "cooldown" is
    // 0x50cc382e and "range" 0x71f1d77c.
    mAbility.mCooldown[0] = 10.0f;
    // Shown as a whole number, so 12.6 becomes 13, whereas the cooldown keeps one decimal. The
    // rank of -3 passed below reads this first entry too.
    mAbility.mRange[0] = 12.6f;
    std::u16string out;
    FormatAbilityCooldown(mAbility, 0, 0, out);
    EXPECT_EQ(out, u"Cooldown: 10.0 s") << "rank 0 counts as 1";
    EXPECT_TRUE(FormatAbilityRange(mAbility, -3, out));
    EXPECT_EQ(out, u"Range: 13");
    FormatAbilityCastTime(mAbility, out);
    EXPECT_EQ(out, u"Instant");
    // This bit alone switches the cast time text from "Instant" to "Channelled".
    mAbility.mDescriptors = 0x400;
    FormatAbilityCastTime(mAbility, out);
    EXPECT_EQ(out, u"Channelled");
    out = u"kept";
    EXPECT_FALSE(FormatAbilityManaCost(mAbility, 1, 0, out)) << "no creature: no cost";
    // A refused cost must not overwrite what the caller already had.
    EXPECT_EQ(out, u"kept");
}

TEST_F(AbilityTextsTest, RemainingTimeInSecondsThenMinutes)
{
    // The modifier ends at 121000 ms. At 61001 there are 59999 ms left, cut to 59 seconds; at
    // 61000 exactly 60000 are left, and the text changes to minutes. At 200000 the end has passed
    // and the result stops at 0 instead of wrapping round.
    struct Case
    {
        uint64_t mNow;
        const char16_t* mExpected;
    };
    // A modifier from 1000 ms lasting 120000 ms.
    const Case kCases[] = {{61001, u"59 seconds"}, {61000, u"1 minutes"}, {200000, u"0 seconds"}, {1000, u"2 minutes"}};
    for (const Case& c : kCases)
    {
        std::u16string out;
        FormatRemainingTime(1000, 120000, c.mNow, out);
        EXPECT_EQ(out, c.mExpected) << c.mNow;
    }
}

TEST_F(AbilityTextsTest, LevelTexts)
{
    std::u16string out;
    FormatLevelText(out, 12, false);
    EXPECT_EQ(out, u"Level 12");
    // With the flag set the level is not shown at all; the text is the other item string.
    FormatLevelText(out, 12, true);
    EXPECT_EQ(out, u"Flair");
}

} // namespace

namespace {

TEST_F(AbilityTextsTest, ModifierSlotTextsNameTimeAndDescription)
{
    mTables.Add(0x66, "0x1 Regrowth\n0x2 Heals ~healing~.\n0x3 Overdrive: ~healing~ more.\n");
    OV::ability& ability = AddAbility("nHealOverTime", 0xABC);
    ability.mLocalizedGroup = 0x66;
    ability.mLocalizedName = 1;
    // Both entries name the same string, so the result does not depend on which of them is read.
    ability.mLocalizedDescription[0] = 2;
    ability.mLocalizedDescription[1] = 2;
    ability.mLocalizedOverdriveDescription = 3;
    mWorld.mScript.mAnswers["healing"] = 6.0;
    // The slot below runs from 1000 for 45500 ms and so ends at 46500. At 31000 there are 15500 ms
    // left, which shows as "15 seconds".
    mWorld.mTimeMs = 31000;
    cAbilityTokenTranslator* translator = cAbilityTokenTranslator::Create();
    translator->mCreature = 0x99; // kept from an earlier use
    cModifierSlot slot;
    slot.mAbilityId = 0xABC;
    slot.mRank = 2;
    slot.mStartMs = 1000;
    slot.mDurationMs = 45500;
    slot.mValue = 9;
    std::u16string name, time, description, overdrive;
    ASSERT_TRUE(FormatAbilitySlotTexts(*translator, slot, 4, true, name, time, description, overdrive));
    EXPECT_EQ(name, u"Regrowth");
    EXPECT_EQ(time, u"15 seconds");
    EXPECT_EQ(description, u"<body>Heals <colorized>6</colorized>.</body>");
    EXPECT_EQ(overdrive, u"<body>Overdrive: <colorized>6</colorized> more.</body>");
    // One script call for the "healing" token of the description and one for that of the overdrive
    // text. The first gets the slot's rank 2 and its value 9.
    ASSERT_EQ(mWorld.mScript.mCalls.size(), 2u);
    EXPECT_EQ(mWorld.mScript.mCalls[0].mRank, 2);
    EXPECT_EQ(mWorld.mScript.mCalls[0].mSecond, 9);
    EXPECT_EQ(mWorld.mScript.mCalls[1].mRank, 3) << "the overdrive text at rank 3";
    // The creature set before the call is back in place afterwards, while the first value keeps
    // the 4 passed in.
    EXPECT_EQ(translator->mCreature, 0x99u);
    EXPECT_EQ(translator->mFirstValue, 4);
    // An ability id that was never added makes the call fail before the name is written.
    slot.mAbilityId = 0xBAD;
    name = u"kept";
    EXPECT_FALSE(FormatAbilitySlotTexts(*translator, slot, 4, true, name, time, description, overdrive));
    EXPECT_EQ(name, u"kept");
    // Gives back the reference that Create returned.
    translator->Release();
}

} // namespace
