// Pooled strings: size classes, sharing, trimming and in-place reserve.

#include "simulator/assets/RefString.h"

#include <gtest/gtest.h>

#include <string>

namespace OV {
namespace {

// The strings of each test are released inside its body, before TearDown frees the chunks they
// would otherwise still point into.
class RefStringTest : public ::testing::Test
{
protected:
    void SetUp() override { cRefString::InitPools(); }
    void TearDown() override { cRefString::FreeAllChunks(); }
};

TEST_F(RefStringTest, LengthsPickTheirSizeClass)
{
    struct Case
    {
        size_t length;
        int sizeClass;
        uint32_t capacity;
    };
    // 15 + 17 = 32 fits a small block; 16 + 17 = 33 needs a medium one; 240 + 17 = 257 bytes
    // is past the medium block and comes from the general allocator (capacity 241).
    const Case cases[] = {{1, cRefString::kSmall, 16}, {15, cRefString::kSmall, 16},
                          {16, cRefString::kMedium, 240}, {239, cRefString::kMedium, 240},
                          {240, cRefString::kLarge, 241}};
    // Each pass destroys its string before the next one is made, so the live count of 1 belongs to
    // this string alone.
    for (const Case& c : cases)
    {
        const std::string text(c.length, 'a');
        cRefString s(text.c_str());
        EXPECT_EQ(s.Capacity(), c.capacity) << c.length;
        EXPECT_EQ(s.Length(), c.length);
        EXPECT_EQ(cRefString::LiveCount(c.sizeClass), 1u) << c.length;
        EXPECT_STREQ(s.c_str(), text.c_str());
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cRefString::LiveCount(k), 0u);
}

TEST_F(RefStringTest, CopiesShareUntilTheLastRelease)
{
    // Made on the heap so that the original can be destroyed while the copy still holds the
    // buffer.
    auto* first = new cRefString("shared");
    cRefString copy(*first);
    // EXPECT_EQ on char pointers compares addresses, so this proves one shared buffer and not
    // merely equal text.
    EXPECT_EQ(copy.c_str(), first->c_str());
    EXPECT_EQ(copy.RefCount(), 2u);
    delete first;
    EXPECT_STREQ(copy.c_str(), "shared");
    EXPECT_EQ(cRefString::LiveCount(cRefString::kSmall), 1u);
    copy.Clear();
    EXPECT_EQ(cRefString::LiveCount(cRefString::kSmall), 0u);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST_F(RefStringTest, EmptyTextsHoldNothing)
{
    cRefString a("");
    cRefString b(nullptr);
    cRefString c(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_STREQ(b.c_str(), "");
    EXPECT_EQ(c.Length(), 0u);
    EXPECT_TRUE(c.Equals(""));
    // Counted while a, b and c are still alive: being empty takes no small block, even for a copy.
    EXPECT_EQ(cRefString::LiveCount(cRefString::kSmall), 0u);
}

TEST_F(RefStringTest, AssignmentSharesAndReleases)
{
    cRefString a("one");
    cRefString b("two");
    b = a;
    EXPECT_EQ(a.RefCount(), 2u);
    // One block is left because b gave up the block of "two" when it was assigned.
    EXPECT_EQ(cRefString::LiveCount(cRefString::kSmall), 1u);
    cRefString& alias = b;
    b = alias; // self-assignment
    // Self-assignment must neither add a reference nor drop one.
    EXPECT_EQ(b.RefCount(), 2u);
    EXPECT_TRUE(b.Equals("one"));
    EXPECT_FALSE(b.Equals("One"));
}

TEST_F(RefStringTest, AssignFromOwnCharactersStaysValid)
{
    cRefString s("hello world");
    // The source lies inside the string's own buffer ("world" starts at index 6), so its
    // characters have to be taken before that buffer is released or overwritten.
    s.AssignN(s.c_str() + 6, 5);
    EXPECT_STREQ(s.c_str(), "world");
    s.AssignCopy(s.c_str());
    EXPECT_STREQ(s.c_str(), "world");
    s.AssignN("abc", 0);
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(RefStringTest, Trim)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {{"  ab ", "ab"}, {"   ", ""}, {"\tab\t", "ab"}, {"ab", "ab"}, {" a b ", "a b"}};
    for (const Case& c : cases)
    {
        cRefString s(c.text);
        s.Trim(" \t");
        EXPECT_STREQ(s.c_str(), c.expected) << c.text;
    }
}

TEST_F(RefStringTest, ReserveOnAnUnsharedStringWithRoomOnlyChangesTheLength)
{
    cRefString s("abcdef");
    const char* before = s.c_str();
    // The capacity is 16 and the count is 1, so the buffer can stay; the length drops from 6 to 3.
    s.Reserve(3, true);
    EXPECT_EQ(s.c_str(), before);
    EXPECT_EQ(s.Length(), 3u);

    cRefString shared(s);
    s.Reserve(2, true); // shared: a new buffer keeping the first two characters
    EXPECT_NE(s.c_str(), shared.c_str());
    EXPECT_STREQ(s.c_str(), "ab");
    // 20 + 17 = 37 bytes no longer fits a block of 32, so a medium one takes over; the check below
    // compares just the two kept characters.
    s.Reserve(20, true); // past the small capacity
    EXPECT_EQ(s.Capacity(), 240u);
    EXPECT_EQ(std::string(s.c_str(), 2), "ab");
}

} // namespace
} // namespace OV
