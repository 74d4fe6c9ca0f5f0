/*
 * Checks how random names are built from text lists: reading lines, weighted picks, generated
 * words, whole-list names, joined parts and the marking of repeats. Each test puts texts in a map,
 * names them by instance in a property list, and then calls Load, which reads them through a
 * callback. Everything has to be set up before Load. Inputs are mostly so small that only one name
 * is possible, which keeps exact comparisons independent of the random draws.
 */
#include "ui/windows/editor/RandomNameGenerator.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "audio/patches/Clock.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using OV::Editor::cRandomNameGenerator;

namespace {

constexpr uint32_t kRepeating = 0x07E1310Au; // sample list 0x026EFC90, word list 0x046A3E66
constexpr uint32_t kMarkovOnly = 0xDEB2D943u; // sample list 0x026EFC92, no repeats
constexpr uint32_t kPartsCategory = 0x51AA76BBu; // parts 0x046A4AB3/B7/BB, parts id 0x9EA3031A

class RandomNameGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both random sources get fixed seeds, so a test that does depend on draws sees the same
        // sequence on each run.
        ZoPd::SetRandomSeed(12345);
        ProgramRandomState() = 4242;
        mConfig = new cPropertyList;
        mConfig->AddRef();
    }
    void TearDown() override { mConfig->Release(); }

    // A text resource under the instance and a key array naming the given instances.
    void Text(uint32_t instance, const std::string& bytes) { mTexts[instance] = bytes; }
    // Only the instance is filled in. The callback in Load expects the text type and config group,
    // so the generator has to supply those two itself.
    void KeyArray(uint32_t property, std::initializer_list<uint32_t> instances)
    {
        std::vector<Zo::ResourceKey> keys;
        for (uint32_t instance : instances)
            keys.push_back({instance, 0, 0});
        cPropertyList::SetArrayKey(mConfig, property, uint32_t(keys.size()), keys.data());
    }
    void SingleKey(uint32_t property, uint32_t instance)
    {
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{instance, 0, 0}});
        mConfig->SetProperty(property, key);
    }
    void String16(uint32_t property, const std::u16string& text)
    {
        ZoVariant value;
        value.SetString16(&text);
        mConfig->SetProperty(property, value);
    }
    void Load()
    {
        mGenerator.Load(mConfig, [this](const Zo::ResourceKey& key, std::string& bytes) {
            EXPECT_EQ(key.mType, cRandomNameGenerator::kTextType);
            EXPECT_EQ(key.mGroup, cRandomNameGenerator::kConfigGroup);
            const auto found = mTexts.find(key.mInstance);
            // A missing text is reported as a failed read instead of failing the test, so lists
            // can be left out on purpose.
            if (found == mTexts.end())
                return false;
            bytes = found->second;
            return true;
        });
    }

    cPropertyList* mConfig = nullptr;
    std::map<uint32_t, std::string> mTexts;
    cRandomNameGenerator mGenerator;
};

} // namespace

TEST(RandomNameLines, ByteOrderMarkAndLineEndsReadAlike)
{
    std::vector<std::u16string> plain, marked;
    cRandomNameGenerator::ReadLines("Ab\n \tc d\t\n\n\xC3\x89t\xC3\xA9\n", true, plain);
    // The literal is split after the byte order mark because A and b are hex digits and would
    // otherwise be read as part of the \xBF escape. The text differs from the first only in that
    // mark, the CR LF ends and the missing final line end.
    cRandomNameGenerator::ReadLines("\xEF\xBB\xBF" "Ab\r\n \tc d\t\r\n\r\n\xC3\x89t\xC3\xA9", true, marked);
    const std::vector<std::u16string> expected = {u"ab", u"c d", u"\u00E9t\u00E9"};
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(marked, expected);
    std::vector<std::u16string> cased;
    cRandomNameGenerator::ReadLines("Ab\r", false, cased);
    EXPECT_EQ(cased, std::vector<std::u16string>{u"Ab"});
}

// Nothing to pick from gives -1. A single entry is picked even with weight 0, but entries of
// weight 0 lose to one with a positive weight.
TEST(RandomNameLines, WeightedPickOfNoneOrOne)
{
    EXPECT_EQ(cRandomNameGenerator::PickWeighted({}), -1);
    EXPECT_EQ(cRandomNameGenerator::PickWeighted({0.0f}), 0);
    EXPECT_EQ(cRandomNameGenerator::PickWeighted({0.0f, 3.0f, 0.0f}), 1);
}

// Covers three ways of having nothing to offer: no Load yet, an unknown category after Load, and a
// known category whose lists are missing.
TEST_F(RandomNameGeneratorTest, UnknownCategoryAndNoDataGiveBadData)
{
    EXPECT_EQ(mGenerator.Generate(0x12345678u), u"BAD_DATA");
    Load();
    EXPECT_EQ(mGenerator.Generate(0x12345678u), u"BAD_DATA");
    // A category without parts or samples.
    EXPECT_EQ(mGenerator.Generate(kPartsCategory), u"BAD_DATA");
}

// One sample word can only yield "ab", so each further call is a repeat. The second and third
// names take the suffixes in order; the fourth finds none left and gets its count, "-4".
TEST_F(RandomNameGeneratorTest, SingleSampleWordRepeatsWithSuffixes)
{
    Text(1, "ab\n");
    KeyArray(0x026EFC90u, {1});
    const std::u16string suffixes[] = {u" Jr", u" III"};
    ZoVariant array;
    array.Assign(kVariantTypeString16, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, suffixes,
                 sizeof(std::u16string), 2);
    mConfig->SetProperty(cRandomNameGenerator::kPropSuffixes, array);
    Load();
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"ab");
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"ab Jr");
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"ab III");
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"ab-4");
}

// The forbidden part "A" rules out "ab" whatever its case, and the two samples share no letters to
// mix, so only "cd" remains. With no suffixes configured, numbering starts at "-2" for the second
// use.
TEST_F(RandomNameGeneratorTest, ForbiddenPartsAreRefusedAndRepeatsCount)
{
    Text(1, "ab\ncd\n");
    Text(2, "A\n");
    KeyArray(0x026EFC90u, {1});
    KeyArray(cRandomNameGenerator::kPropForbiddenParts, {2});
    Load();
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"cd");
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"cd-2");
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"cd-3");
}

// "ab" contains neither special character, so no generated word is accepted and the word list
// takes over. In "zz##" the first # becomes 1 to 9 and the second 0 to 9, so the number never
// starts with a zero.
TEST_F(RandomNameGeneratorTest, SpecialCharactersRequiredOrTheWordListServes)
{
    Text(1, "ab\n");
    Text(2, "zz##\n");
    KeyArray(0x026EFC90u, {1});
    SingleKey(0x046A3E66u, 2);
    String16(cRandomNameGenerator::kPropSpecialChars, u"-'");
    Load();
    const std::u16string name = mGenerator.Generate(kRepeating);
    ASSERT_EQ(name.size(), 4u);
    EXPECT_EQ(name.substr(0, 2), u"zz");
    EXPECT_GE(name[2], u'1');
    EXPECT_LE(name[2], u'9');
    EXPECT_GE(name[3], u'0');
    EXPECT_LE(name[3], u'9');
}

TEST_F(RandomNameGeneratorTest, EmptyWordListAfterFailedAttemptsIsBadData)
{
    Text(1, "ab\n");
    // Both lines are blank after trimming, so the word list loads but has no entries.
    Text(2, "\r\n  \n");
    KeyArray(0x026EFC90u, {1});
    SingleKey(0x046A3E66u, 2);
    String16(cRandomNameGenerator::kPropSpecialChars, u"-");
    Load();
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"BAD_DATA");
}

// With generators off a name is a whole line from the list, and its capital letter is kept. The
// repeating category has no list here and gives BAD_DATA.
TEST_F(RandomNameGeneratorTest, ListModeReplacesHashesAndHandlesEmptyLists)
{
    Text(1, "Rex##\n");
    KeyArray(0x026EFC92u, {1});
    mConfig->SetProperty(cRandomNameGenerator::kPropUseGenerators, ZoVariant(false));
    Load();
    EXPECT_EQ(mGenerator.Generate(kRepeating), u"BAD_DATA");
    std::set<char16_t> firsts, seconds;
    // Only 90 names exist, Rex10 to Rex99, so 200 calls must repeat some, and the size check shows
    // that those carry no suffix. The chance of missing a given first digit is (8/9)^200, about
    // 6e-11.
    for (int i = 0; i < 200; ++i) {
        const std::u16string name = mGenerator.Generate(kMarkovOnly);
        ASSERT_EQ(name.size(), 5u);
        ASSERT_EQ(name.substr(0, 3), u"Rex");
        firsts.insert(name[3]);
        seconds.insert(name[4]);
    }
    EXPECT_EQ(firsts.count(u'0'), 0u);
    EXPECT_EQ(*firsts.begin(), u'1');
    EXPECT_EQ(*firsts.rbegin(), u'9');
    EXPECT_EQ(*seconds.begin(), u'0');
    EXPECT_EQ(*seconds.rbegin(), u'9');
}

TEST_F(RandomNameGeneratorTest, PartsJoinWithConfiguredSpaces)
{
    Text(1, "Big\n");
    Text(2, "Foot\n");
    Text(3, "Ton\n");
    KeyArray(0x046A4AB3u, {1});
    KeyArray(0x046A4AB7u, {2});
    KeyArray(0x046A4ABBu, {3});
    // The property lists the parts ids that want a space after the second part. The first and
    // second parts have no such entry and join directly, giving "BigFoot Ton".
    KeyArray(cRandomNameGenerator::kPropSpaceAfterSecond, {0x9EA3031Au});
    Load();
    EXPECT_EQ(mGenerator.Generate(kPartsCategory), u"BigFoot Ton");
    // No repeats: every attempt is refused, and the last one comes back unregistered.
    EXPECT_EQ(mGenerator.Generate(kPartsCategory), u"BigFoot Ton");
}
