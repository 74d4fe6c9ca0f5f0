// The three token translators of the UI: plural and tuning tokens, ability tokens and the NPC
// name. Expected number texts follow Python's printf-style formatting ("%d", "%.1f", "%f");
// token ids are the lower-case FNV-1 hashes worked out by a script.
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/NpcNameTranslator.h"
#include "ui/flash/manager/texts/PluralityTokenTranslator.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/tests/support/TextsFakes.h"

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "simulator/core/GameObject.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <memory>

namespace {

// The tests register "Fireball" under this id, so the prefix of a token such as ~Fireball.damage~
// finds the ability by its hash although the text has a capital letter.
constexpr uint32_t kFireballId = 0xE4F4133A; // "fireball"
// A name whose lower-case FNV-1 is the hero-name token's id 0x7C60DA29 (found by a script).
constexpr const char16_t* kHeroToken = u"herorylybltd";

// Lets a unique_ptr end its hold on a translator through Release instead of delete, so that the
// translator's own reference count decides when it goes.
template <typename T>
struct tReleaser
{
    void operator()(T* translator) const { translator->Release(); }
};
template <typename T>
using tHeld = std::unique_ptr<T, tReleaser<T>>;

// One tuning property list under (0x1234, 0xABCD).
class cTuningManager final : public IPropertyManager
{
public:
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    // Answers for one instance and group pair only. The reference added here belongs to the
    // caller, who has to release it; on a refusal list stays untouched.
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        if (instance != 0x1234 || group != 0xABCD)
            return false;
        mList->AddRef();
        list = mList;
        return true;
    }
    cTuningManager()
    {
        mList = new cPropertyList();
        // The manager's own reference, given back in the destructor. It keeps the list alive
        // however often a translator loads and drops it.
        mList->AddRef();
        // The tokens write property ids in hexadecimal without a prefix: "tuning_float:10" reads
        // 0x10 and "tuning_int:11" reads 0x11. One float and one integer let the tests ask for the
        // wrong type as well.
        mList->SetProperty(0x10, ZoVariant(2.5f));
        mList->SetProperty(0x11, ZoVariant(int32_t(-42)));
    }
    ~cTuningManager() { mList->Release(); }
    cPropertyList* mList = nullptr;
};

// Adds a property manager to the texts world, so that a prop_file token has a list to load. The
// translator keeps the loaded list between calls, which makes the order of the Ask calls within a
// test matter.
class PluralityTest : public TextsFixture
{
protected:
    void SetUp() override
    {
        TextsFixture::SetUp();
        SetPropertyManager(&mProperties);
    }
    void TearDown() override
    {
        // Released here because the member's own destructor would run only after the property
        // manager and the detokenizer had been unset.
        mTranslator.reset();
        SetPropertyManager(nullptr);
        TextsFixture::TearDown();
    }
    bool Ask(const std::u16string& token, std::u16string& out) { return mTranslator->Translate(token, out); }

    cTuningManager mProperties;
    tHeld<cPluralityTokenTranslator> mTranslator{cPluralityTokenTranslator::Create()};
};

TEST_F(PluralityTest, PluralChoiceFollowsTheKeysValue)
{
    const std::pair<const char16_t*, const char16_t*> kCases[] = {{u"1", u"item"}, {u"2", u"items"}, {u"0", u"items"}};
    for (const auto& [count, expected] : kCases)
    {
        // The key "generic0" reads the detokenizer's parameter 0. Only the value 1 selects the
        // first form; 2 and 0 both select the second.
        mDetokenizer.SetParameter(count, 0);
        std::u16string out;
        EXPECT_TRUE(Ask(u"^pgeneric0^item^items", out));
        EXPECT_EQ(out, expected);
        // The whole token including its tildes is replaced, and the rest stays literal. With the
        // parameter at 2 the result is "3 items.": the 3 belongs to the text and plays no part in
        // the choice.
        EXPECT_EQ(DetokenizeWith(u"3 ~^pgeneric0^item^items~.", mTranslator.get()),
                  std::u16string(u"3 ") + expected + u".");
    }
}

TEST_F(PluralityTest, MalformedOrUnknownTokensAreRefused)
{
    mDetokenizer.SetParameter(u"1", 0);
    // In order: one form too few, one too many, an unknown key, two tuning reads with no list
    // loaded, a prop_file without its second id, one whose pair the manager does not have, and a
    // word that is no token of this translator.
    const char16_t* kRefused[] = {u"^pgeneric0^item", u"^pgeneric0^a^b^c", u"^pnosuchkey^a^b", u"tuning_int:11",
                                  u"tuning_float:10", u"prop_file:1234", u"prop_file:99!abcd", u"mystery"};
    for (const char16_t* token : kRefused)
    {
        std::u16string out = u"kept";
        EXPECT_FALSE(Ask(token, out)) << std::string(token, token + std::char_traits<char16_t>::length(token));
        // A refused token must leave the output as it was, which the preset "kept" makes visible.
        EXPECT_EQ(out, u"kept");
    }
}

TEST_F(PluralityTest, TuningTokensReadTheLoadedList)
{
    // The steps build on each other: no list yet, one loaded, values read from it, then a failed
    // load that leaves none. Moving a line changes what the later ones see.
    std::u16string out = u"kept";
    EXPECT_FALSE(Ask(u"tuning_int:11", out)) << "before any prop_file";
    EXPECT_TRUE(Ask(u"prop_file:1234!abcd", out));
    EXPECT_EQ(out, u"kept") << "nothing is written";
    // 2.5 is written in the "%f" form, with six decimals.
    EXPECT_TRUE(Ask(u"tuning_float:10", out));
    EXPECT_EQ(out, u"2.500000");
    EXPECT_TRUE(Ask(u"tuning_int:11", out));
    EXPECT_EQ(out, u"-42");
    EXPECT_FALSE(Ask(u"tuning_int:10", out)) << "a float is no integer";
    EXPECT_FALSE(Ask(u"tuning_float:99", out)) << "missing";
    // "br" needs no property list and gives a line break.
    EXPECT_TRUE(Ask(u"br", out));
    EXPECT_EQ(out, u"\n");
    // A failed load does not fall back to the earlier list: tuning_int:11 gave -42 above and is
    // refused afterwards.
    EXPECT_FALSE(Ask(u"prop_file:1!2", out)) << "a list that does not load";
    EXPECT_FALSE(Ask(u"tuning_int:11", out)) << "the old list was dropped";
}

// Runs ability tokens against the scripted answers of the fake world. The translator's context
// fields are set directly by each test and keep their values between calls.
class AbilityTokenTest : public TextsFixture
{
protected:
    std::u16string Detokenize(const std::u16string& text) { return DetokenizeWith(text, mTranslator.get()); }
    // The answer is stored under the exact spelling, so "MINDAMAGE" and "minDamage" are different
    // keys to the fake script.
    void Answer(const char* token, double value) { mWorld.mScript.mAnswers[token] = value; }

    tHeld<cAbilityTokenTranslator> mTranslator{cAbilityTokenTranslator::Create()};
};

TEST_F(AbilityTokenTest, StartsWithTheDocumentedFields)
{
    // These defaults matter to the other tests, which set only the fields they are about. The
    // first value starts at -1 while the second and third start at 0.
    EXPECT_EQ(mTranslator->mAbility, nullptr);
    EXPECT_EQ(mTranslator->mCreature, 0u);
    EXPECT_EQ(mTranslator->mFirstValue, -1);
    EXPECT_EQ(mTranslator->mRank, 1);
    EXPECT_EQ(mTranslator->mSecondValue, 0);
    EXPECT_EQ(mTranslator->mThirdValue, 0);
    EXPECT_FALSE(mTranslator->mRecord);
    EXPECT_TRUE(mTranslator->mColorize);
    EXPECT_FALSE(mTranslator->mSuppressHeroName);
}

TEST_F(AbilityTokenTest, TokenKindsRoundAndColourTheirNumbers)
{
    // Without a caster the estimates give the script's number back.
    struct Case
    {
        const char16_t* mToken;
        const char* mName;
        double mValue;
        bool mColorize;
        const char16_t* mExpected;
    };
    // Maxima and plain damage round up: 20.2 and 20.01 both give 21. Minima go to the nearest
    // whole number with halves to the even one: 10.5 gives 10, 11.5 gives 12. A duration keeps one
    // decimal when it has a fraction to show, but -1.5 gives -1. The last case is held at the
    // largest 32-bit integer. With colouring on, a minimum only opens the span, a maximum only
    // closes it, a single number does both and durations get no tags.
    const Case kCases[] = {
        {u"MINDAMAGE", "MINDAMAGE", 10.4, true, u"<colorized>10"},
        {u"maxDamage", "maxDamage", 20.2, true, u"21</colorized>"},
        {u"damage", "damage", 20.0, true, u"<colorized>20</colorized>"},
        {u"damage", "damage", 20.01, false, u"21"},
        {u"minDamage", "minDamage", 10.5, false, u"10"},
        {u"minDamage", "minDamage", 11.5, false, u"12"},
        {u"petMaxDamage", "petMaxDamage", 3.2, true, u"4</colorized>"},
        {u"healing", "healing", 7.5, true, u"<colorized>8</colorized>"},
        {u"minHealing", "minHealing", 6.5, true, u"<colorized>6"},
        {u"channelDuration", "channelDuration", 2.5, true, u"2"},
        {u"duration", "duration", 12.00001, true, u"12"},
        {u"duration", "duration", 12.5, true, u"12.5"},
        {u"duration", "duration", -1.5, true, u"-1"},
        {u"damage", "damage", 3.0e10, false, u"2147483647"},
    };
    for (const Case& c : kCases)
    {
        // Overwrites the previous answer for that name, so the repeated names in the table do not
        // disturb each other.
        Answer(c.mName, c.mValue);
        mTranslator->mColorize = c.mColorize;
        std::u16string out;
        EXPECT_TRUE(mTranslator->Translate(c.mToken, out)) << c.mName;
        EXPECT_EQ(out, c.mExpected) << c.mName << " " << c.mValue;
    }
}

TEST_F(AbilityTokenTest, LowAndHighDamageMakeOneColouredSpan)
{
    Answer("minDamage", 10.4);
    Answer("maxDamage", 20.2);
    // The minimum gives "<colorized>10" and the maximum "21</colorized>". The literal dash between
    // them falls inside, so the two halves form one balanced span.
    EXPECT_EQ(Detokenize(u"Deals ~minDamage~-~maxDamage~ damage."), u"Deals <colorized>10-21</colorized> damage.");
}

TEST_F(AbilityTokenTest, ScriptGetsTheContextAbilityRankAndSecondValue)
{
    // Frostbolt becomes the described ability below, while Fireball is only registered and can be
    // reached by its name in a token.
    OV::ability& described = AddAbility("Frostbolt", 0xD1BD9184);
    AddAbility("Fireball", kFireballId);
    mTranslator->mAbility = &described;
    mTranslator->mRank = 3;
    mTranslator->mSecondValue = 7;
    Answer("damage", 5.0);
    EXPECT_EQ(Detokenize(u"~damage~ ~Fireball.damage~ ~Nothing.damage~"),
              u"<colorized>5</colorized> <colorized>5</colorized> <colorized>5</colorized>");
    // Has to hold before the calls are indexed. Each of the three tokens reaches the script
    // exactly once, in text order.
    ASSERT_EQ(mWorld.mScript.mCalls.size(), 3u);
    EXPECT_EQ(mWorld.mScript.mCalls[0].mAbility, "Frostbolt");
    EXPECT_EQ(mWorld.mScript.mCalls[1].mAbility, "Fireball") << "the named ability";
    EXPECT_EQ(mWorld.mScript.mCalls[2].mAbility, "Frostbolt") << "unknown name: the described one";
    for (const auto& call : mWorld.mScript.mCalls)
    {
        EXPECT_EQ(call.mToken, "damage") << "without the ability prefix";
        EXPECT_EQ(call.mRank, 3);
        EXPECT_EQ(call.mSecond, 7);
    }
}

TEST_F(AbilityTokenTest, UnknownTokensKeepTheirTildes)
{
    Answer("damage", 5.0);
    // The script has no answer for "mystery", so the translator refuses it and the detokenizer
    // puts the token back as written, while the later token is still replaced.
    EXPECT_EQ(Detokenize(u"a ~mystery~ b ~damage~"), u"a ~mystery~ b <colorized>5</colorized>");
    std::u16string out = u"kept";
    EXPECT_FALSE(mTranslator->Translate(u"mystery", out));
    EXPECT_EQ(out, u"kept");
}

TEST_F(AbilityTokenTest, HeroNameComesFromTheThirdValueTheEditorOrTheLocalCreature)
{
    // Each row is a hexadecimal id followed by its text, so the name ids 1, 2 and 3 used below
    // select these rows.
    mTables.Add(kCreatureNameTable, "0x1 Third\n0x2 Edited\n0x3 Local\n");
    mWorld.mEditorNameId = 2;
    mWorld.mLocalNameId = 3;
    std::u16string out;
    // The sources are tried in a fixed order: the third value, then the editor's name id, then the
    // local creature's. An id of 0 means none, so the test zeroes them one after another to reach
    // the next.
    mTranslator->mThirdValue = 1;
    EXPECT_TRUE(mTranslator->Translate(kHeroToken, out));
    EXPECT_EQ(out, u"Third");
    mTranslator->mThirdValue = 0;
    EXPECT_TRUE(mTranslator->Translate(kHeroToken, out));
    EXPECT_EQ(out, u"Edited");
    mWorld.mEditorNameId = 0;
    EXPECT_TRUE(mTranslator->Translate(kHeroToken, out));
    EXPECT_EQ(out, u"Local");
    mTranslator->mSuppressHeroName = true;
    out = u"kept";
    // A suppressed hero name counts as translated although nothing is written, so it does not go
    // on to the script.
    EXPECT_TRUE(mTranslator->Translate(kHeroToken, out));
    EXPECT_EQ(out, u"kept");
    mTranslator->mSuppressHeroName = false;
    mWorld.mLocalNameId = 0;
    EXPECT_FALSE(mTranslator->Translate(kHeroToken, out)) << "no name: asked of the script, which does not know it";
    // Exactly one call shows that the earlier lookups, which found a name or were suppressed,
    // never reached the script.
    EXPECT_TRUE(mWorld.mScript.mCalls.size() == 1u && mWorld.mScript.mCalls[0].mToken == "herorylybltd");
}

TEST_F(AbilityTokenTest, RecordLogsTokensWithTheirPrefixAndValues)
{
    AddAbility("Fireball", kFireballId);
    Answer("damage", 5.0);
    Answer("duration", 2.5);
    mTranslator->mRecord = true;
    Detokenize(u"~Fireball.damage~ ~duration~ ~mystery~");
    // Both logs have one entry for each translated token, at matching positions. The refused
    // "mystery" appears in neither, and the values are logged with their colour tags.
    EXPECT_EQ(mTranslator->mTokenLog, (std::vector<std::u16string>{u"Fireball.damage", u"duration"}));
    EXPECT_EQ(mTranslator->mValueLog, (std::vector<std::u16string>{u"<colorized>5</colorized>", u"2.5"}));
}

// The caster is kept as a handle: a creature destroyed between two uses is never read (a
// read of the freed record would stop the test under AddressSanitizer).
TEST_F(AbilityTokenTest, CreatureDestroyedBetweenUsesIsNotRead)
{
    OV::ability& ability = AddAbility("Fireball", kFireballId);
    auto creature = std::make_unique<cGameObject>();
    // The world keeps a plain pointer and the test owns the object, so the entry has to be erased
    // before the object is freed.
    mWorld.mObjects[0x10001] = creature.get();
    mTranslator->mAbility = &ability;
    mTranslator->mCreature = 0x10001;
    Answer("channelDuration", 4.0);
    std::u16string out;
    EXPECT_TRUE(mTranslator->Translate(u"channelDuration", out));
    EXPECT_EQ(out, u"4") << "a creature without attributes scales nothing";
    mWorld.mObjects.erase(0x10001);
    creature.reset();
    // The handle is still set but no longer resolves, so the translator goes on as if there were
    // no caster and 4 stays 4.
    EXPECT_TRUE(mTranslator->Translate(u"channelDuration", out));
    EXPECT_EQ(out, u"4");
}

// A creature outside the game world (the editor's) lends its attributes without a handle; a
// caster given by handle keeps reading its own, even when it has none.
TEST_F(AbilityTokenTest, WithoutACasterTheGivenAttributesScale)
{
    OV::ability& ability = AddAbility("Fireball", kFireballId);
    cAttributeData attributes{};
    // The modifier list points at the record's own inline storage, which leaves it valid and
    // empty; the cached value alone changes the result.
    attributes.mModifiers = attributes.mInlineModifiers;
    attributes.mModifierCapacity = cAttributeData::kInlineModifiers;
    attributes.mCachedAttributeValues[92] = 0.25f; // ChannelTimeDecrease
    mTranslator->mAbility = &ability;
    mTranslator->mCreature = 0;
    mTranslator->mAttributes = &attributes;
    mTranslator->mColorize = false;
    Answer("channelDuration", 4.0);
    std::u16string out;
    EXPECT_TRUE(mTranslator->Translate(u"channelDuration", out));
    EXPECT_EQ(out, u"3"); // (1 - 0.25) x 4

    auto creature = std::make_unique<cGameObject>();
    mWorld.mObjects[0x10001] = creature.get();
    // mAttributes is still set, but a caster that resolves takes precedence. It has no attributes,
    // so the duration is 4 again and not 3.
    mTranslator->mCreature = 0x10001;
    EXPECT_TRUE(mTranslator->Translate(u"channelDuration", out));
    EXPECT_EQ(out, u"4");
    // The attributes and the creature are locals that end before the fixture does, so neither may
    // stay reachable from the translator or the world.
    mTranslator->mAttributes = nullptr;
    mWorld.mObjects.erase(0x10001);
}

class NpcNameTest : public TextsFixture
{
protected:
    tHeld<cNpcNameTranslator> mTranslator{cNpcNameTranslator::Create()};
};

TEST_F(NpcNameTest, TheTokenInAnyCaseIsTheNpcsName)
{
    cGameObject npc{};
    mWorld.mObjects[0x20002] = &npc;
    mTranslator->SetNpc(0x20002);
    for (const char16_t* token : {u"NPCName", u"npcname"})
    {
        // The preset text shows that the empty name is really written, which a true result alone
        // would not.
        std::u16string out = u"kept";
        EXPECT_TRUE(mTranslator->Translate(token, out));
        EXPECT_EQ(out, u"") << "an object without a class has no name";
    }
    std::u16string out = u"kept";
    // One letter more is a different token: it is refused and the output is left alone.
    EXPECT_FALSE(mTranslator->Translate(u"NPCNames", out));
    EXPECT_EQ(out, u"kept");
}

TEST_F(NpcNameTest, DestroyedNpcGivesTheEmptyName)
{
    auto npc = std::make_unique<cGameObject>();
    mWorld.mObjects[0x30003] = npc.get();
    mTranslator->SetNpc(0x30003);
    // Erased before the object is freed, so the handle finds nothing instead of a dead pointer.
    mWorld.mObjects.erase(0x30003);
    npc.reset();
    std::u16string out = u"kept";
    // A missing NPC is no refusal: the token still counts as translated and gives an empty text,
    // so no raw token is left in a sentence.
    EXPECT_TRUE(mTranslator->Translate(u"NPCName", out));
    EXPECT_EQ(out, u"");
}

TEST_F(NpcNameTest, TestsAreFalseWithoutModifiersOrNpcData)
{
    cGameObject object{};
    // The zeroed object has neither modifiers nor an NPC class, and both tests also have to accept
    // null.
    EXPECT_FALSE(HasEliteModifier(&object));
    EXPECT_FALSE(IsNpcKind7(&object));
    EXPECT_FALSE(HasEliteModifier(nullptr));
    EXPECT_FALSE(IsNpcKind7(nullptr));
}

TEST_F(NpcNameTest, NpcDataOfKindSevenIsKindSeven)
{
    OV::NonPlayerClass npcClass{};
    // The asset refers to npcClass itself, so the changes to mNPCType in the loop are seen through
    // it.
    OV::cAsset* asset = SimTest::NewTestAsset("Sample.NonPlayerClass", &npcClass);
    cGameObject object{};
    object.mNpcClass = asset;
    // The neighbours 6 and 8 show that the test is for equality and not for a range.
    for (int32_t kind : {0, 6, 7, 8})
    {
        npcClass.mNPCType = kind;
        EXPECT_EQ(IsNpcKind7(&object), kind == 7) << kind;
    }
    SimTest::FreeTestAsset(asset);
}

} // namespace
