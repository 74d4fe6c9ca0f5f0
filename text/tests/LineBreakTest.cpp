/*
 * Checks the positions and kinds of line breaks that BreakIterator reports, for simple text and
 * for Thai, which goes through the script breaker of the usp10 layer. LineBreaks walks a whole
 * string and returns the breaks in order, so a test compares complete lists. The usp10 layer, the
 * text allocator and the list of no-break words are global state: tests set failures and words in
 * them, and the fixture resets them around each test.
 */
#include "text/unicode/BreakIterator.h"
#include "text/TextEngine.h"

#include "compat/win32/usp10.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ZoText;

namespace {

using Breaks = std::vector<std::pair<uint32_t, uint32_t>>; // position, kind

// Positions count UTF-16 units and lie after the character that ends the line. In flags, 4 asks
// for line break opportunities and 1 for a break at every character; mandatory breaks come with
// any value. The run points into s, which must outlive the iterator.
Breaks LineBreaks(const std::u16string& s, uint32_t flags)
{
    const TextRun run{s.data(), uint32_t(s.size())};
    BreakIterator it;
    it.Init(&run, 1);
    Breaks out;
    while (!it.AtEnd())
    {
        const uint32_t at = it.NextLineBreak(flags);
        out.emplace_back(at, it.mBreakType);
    }
    return out;
}

constexpr uint32_t C = kBreakCharacter, Ln = kBreakLine, M = kBreakMandatory;

// Counts the text allocator's allocations.
class cCountingAllocator final : public Zo::ICoreAllocator
{
public:
    // Forwards to the short overload so that an allocation is recorded once, whichever form is
    // called.
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char* name, int) override
    {
        // Recorded before the failure check, so refused requests count as well.
        mSizes.push_back(size);
        mNames.emplace_back(name ? name : "");
        return mFail ? nullptr : ::operator new(size);
    }
    void Free(void* block, size_t) override
    {
        ++mFrees;
        ::operator delete(block);
    }
    std::vector<size_t> mSizes;
    std::vector<std::string> mNames;
    int mFrees = 0;
    bool mFail = false;
};

class LineBreakTest : public ::testing::Test
{
protected:
    void SetUp() override { Usp10Layer::Reset(); }
    void TearDown() override
    {
        // The list is released before the allocator is changed, so its blocks return to the one
        // that supplied them. A test with a local allocator must release the list itself, since
        // the local is gone when TearDown runs.
        ShutdownNoBreakWords();
        SetAllocator(nullptr);
        Usp10Layer::Reset();
    }
};

const std::u16string kThai = u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E1B\u0E47\u0E19"; // ภาษาไทยเป็น

} // namespace

TEST_F(LineBreakTest, SpacesHyphensAndBrackets)
{
    EXPECT_EQ(LineBreaks(u"a b", 4), (Breaks{{2, Ln}, {3, M}}));
    EXPECT_EQ(LineBreaks(u"a-b", 4), (Breaks{{2, Ln}, {3, M}}));
    EXPECT_EQ(LineBreaks(u"a (b) c", 4), (Breaks{{2, Ln}, {6, Ln}, {7, M}}));
    // No break follows an opening bracket or precedes a closing one, even across a space. That
    // leaves 1, before the opening bracket, and 6, after the closing one.
    EXPECT_EQ(LineBreaks(u"a( b )c", 4), (Breaks{{1, Ln}, {6, Ln}, {7, M}})); // none at 3 or 5
    EXPECT_EQ(LineBreaks(u"a\u00A0b", 4), (Breaks{{3, M}}));
    EXPECT_EQ(LineBreaks(u"a  b", 4), (Breaks{{3, Ln}, {4, M}}));
    // Without opportunities only mandatory breaks and the end.
    EXPECT_EQ(LineBreaks(u"a b c", 0), (Breaks{{5, M}}));
}

TEST_F(LineBreakTest, MandatoryBreaks)
{
    for (uint32_t flags : {0u, 1u, 4u, 5u})
    {
        EXPECT_EQ(LineBreaks(u"a\nb", flags).front(), std::make_pair(2u, M)) << flags;
        EXPECT_EQ(LineBreaks(u"a\r\nb", flags).front(), std::make_pair(3u, M)) << flags;
        EXPECT_EQ(LineBreaks(u"a\rb", flags).front(), std::make_pair(2u, M)) << flags;
        EXPECT_EQ(LineBreaks(u"a\u2028b", flags).front(), std::make_pair(2u, M)) << flags;
    }
    // The second newline also ends the text, and the two reasons give one break, not two.
    EXPECT_EQ(LineBreaks(u"\n\n", 4), (Breaks{{1, M}, {2, M}}));
}

TEST_F(LineBreakTest, EveryCharacter)
{
    EXPECT_EQ(LineBreaks(u"ab", 5), (Breaks{{1, C}, {2, M}}));
    // Position 1 is missing although every character is asked for: the space stays with the
    // character before it.
    EXPECT_EQ(LineBreaks(u"a b", 5), (Breaks{{2, Ln}, {3, M}}));
    EXPECT_EQ(LineBreaks(u"ab", 1), (Breaks{{1, C}, {2, M}}));
    // A mark stays with its base even when every character is asked for.
    EXPECT_EQ(LineBreaks(u"e\u0301x", 5), (Breaks{{2, C}, {3, M}}));
}

TEST_F(LineBreakTest, PreviousLineBreak)
{
    const std::u16string s = u"one two three";
    const TextRun run{s.data(), uint32_t(s.size())};
    BreakIterator it;
    // Starts at 10, inside "three", so the first step back finds that word's own start at 8.
    it.Init(&run, 1, 10);
    EXPECT_EQ(it.PrevLineBreak(4), 8u);
    EXPECT_EQ(it.PrevLineBreak(4), 4u);
    EXPECT_EQ(it.PrevLineBreak(4), 0u);
}

TEST_F(LineBreakTest, ThaiWordsThroughTheScriptBreaker)
{
    // ICU's dictionary: ภาษา | ไทย | เป็น.
    EXPECT_EQ(LineBreaks(kThai, 4), (Breaks{{4, Ln}, {7, Ln}, {11, M}}));
    EXPECT_EQ(Usp10Layer::CallLog().front(), "ScriptItemize(11,31)");
    // Without opportunities Thai is one unit; with every character each position is reported.
    EXPECT_EQ(LineBreaks(kThai, 0), (Breaks{{11, M}}));
    EXPECT_EQ(LineBreaks(kThai.substr(0, 3), 1), (Breaks{{1, C}, {2, C}, {3, M}}));
}

TEST_F(LineBreakTest, NoBreakWordsStayWhole)
{
    AddNoBreakWord(u"\u0E20\u0E32\u0E29\u0E32\u0E44"); // ignored: no list yet
    EXPECT_EQ(LineBreaks(kThai, 4).front().first, 4u);
    InitNoBreakWords();
    // Index 7 is the first unit of the third word. The temporary string lives to the end of the
    // statement, which keeps the pointer valid during the call.
    AddNoBreakWord(kThai.substr(0, 8).c_str() + 7); // เ: matches only where it begins the text
    AddNoBreakWord(u"\u0E20\u0E32\u0E29\u0E32\u0E44");
    // The listed word is 5 units long and covers the dictionary's break at 4, so the first break
    // moves to its end.
    EXPECT_EQ(LineBreaks(kThai, 4).front(), std::make_pair(5u, Ln));
    // A word longer than the text left does not match.
    ShutdownNoBreakWords();
    InitNoBreakWords();
    // 12 units against a text of 11: the comparison has to stop at the text's end, and the
    // dictionary's break at 4 stands.
    AddNoBreakWord((kThai + u"\u0E01").c_str());
    EXPECT_EQ(LineBreaks(kThai, 4).front().first, 4u);
}

TEST_F(LineBreakTest, LongThaiWithoutSoftBreakBreaksAfter512Units)
{
    // One consonant under 600 tone marks: one cluster, no soft break inside.
    const std::u16string s = u"\u0E01" + std::u16string(600, u'\u0E48');
    EXPECT_EQ(LineBreaks(s, 4), (Breaks{{512, Ln}, {601, M}}));
}

TEST_F(LineBreakTest, ItemizingRetriesWithRoomFor512Items)
{
    cCountingAllocator allocator;
    SetAllocator(&allocator);
    Usp10Layer::FailItemizeWithMaxItems(31);
    EXPECT_EQ(LineBreaks(kThai, 4), (Breaks{{4, Ln}, {7, Ln}, {11, M}}));
    const auto log = Usp10Layer::CallLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "ScriptItemize(11,31)");
    EXPECT_EQ(log[1], "ScriptItemize(11,512)");
    EXPECT_EQ(log[2], "ScriptBreak(11)");
    ASSERT_FALSE(allocator.mSizes.empty());
    // The first recorded block belongs to the retry, so the attempt with 31 items takes nothing
    // from the allocator. It has room for 512 items and the closing one that ScriptItemize
    // appends.
    EXPECT_EQ(allocator.mSizes[0], 513 * sizeof(SCRIPT_ITEM));
    EXPECT_EQ(allocator.mNames[0], "ZoText/");
    EXPECT_EQ(allocator.mFrees, int(allocator.mSizes.size()));
    // Without the block nothing is found: a break right after the first character.
    allocator.mFail = true;
    EXPECT_EQ(LineBreaks(kThai, 4).front(), std::make_pair(1u, Ln));
}

TEST_F(LineBreakTest, AFailingBreakCostsOnlyTheDictionary)
{
    Usp10Layer::FailBreak(true);
    EXPECT_EQ(LineBreaks(kThai.substr(0, 2), 4), (Breaks{{1, Ln}, {2, M}}));
}

TEST_F(LineBreakTest, NoBreakListUsesTheTextAllocator)
{
    cCountingAllocator allocator;
    SetAllocator(&allocator);
    InitNoBreakWords();
    AddNoBreakWord(u"abc");
    // Creating the list and adding one word take three blocks together, and the shutdown below
    // returns all three.
    EXPECT_EQ(allocator.mSizes.size(), 3u);
    ShutdownNoBreakWords();
    EXPECT_EQ(allocator.mFrees, 3);
    allocator.mFail = true;
    InitNoBreakWords(); // stays absent
    allocator.mFail = false;
    AddNoBreakWord(u"abc");
    // The fourth entry is the refused request of InitNoBreakWords. Adding a word without a list
    // allocates nothing, or there would be a fifth.
    EXPECT_EQ(allocator.mSizes.size(), 4u);
}
