#include "Core/AxlKernel/memory/MemoryHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Zo::StdC;

TEST(MemoryHelpers, MemcmpComparesBytesAsSigned)
{
    struct Case
    {
        unsigned char a[2];
        unsigned char b[2];
        size_t length;
        int result;
    };
    const Case cases[] = {
        {{0x80, 0}, {0x7F, 0}, 1, -1}, // 0x80 is -128
        {{0x7F, 0}, {0x80, 0}, 1, 1},
        {{0xFF, 0}, {0x00, 0}, 1, -1},
        {{0x01, 0x02}, {0x01, 0x03}, 2, -1},
        {{0x01, 0x05}, {0x01, 0x03}, 2, 1},
        {{0x01, 0x05}, {0x01, 0x03}, 1, 0}, // difference beyond length
        {{0x10, 0x20}, {0x10, 0x20}, 2, 0},
        {{0x00, 0x00}, {0xFF, 0xFF}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Memcmp(c.a, c.b, c.length), c.result) << int(c.a[0]) << " vs " << int(c.b[0]);
}

TEST(MemoryHelpers, Memfill32WritesCountValuesOnly)
{
    uint32_t buf[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(Memfill32(buf, 0xDEADBEEFu, 3), buf);
    EXPECT_EQ(buf[0], 0xDEADBEEFu);
    EXPECT_EQ(buf[2], 0xDEADBEEFu);
    EXPECT_EQ(buf[3], 1u);
    Memfill32(buf, 7u, 0);
    Memfill32(buf, 7u, -4);
    EXPECT_EQ(buf[0], 0xDEADBEEFu);
}

TEST(MemoryHelpers, Memfill16ReturnsAddressAfterLastValue)
{
    for (ptrdiff_t count : {0, 1, 2, 5})
    {
        uint16_t buf[7] = {9, 9, 9, 9, 9, 9, 9};
        unsigned char* start = reinterpret_cast<unsigned char*>(buf + 1); // odd-word start
        void* end = Memfill16(start, 0xABCD, count);
        EXPECT_EQ(end, start + 2 * count);
        for (ptrdiff_t i = 0; i < 7; ++i)
            EXPECT_EQ(buf[i], (i >= 1 && i <= count) ? 0xABCD : 9) << "count " << count << " at " << i;
    }
    uint16_t one = 5;
    EXPECT_EQ(Memfill16(&one, 1, -1), &one);
    EXPECT_EQ(one, 5);
}

TEST(MemoryHelpers, Strlen32CountsCharacters)
{
    EXPECT_EQ(Strlen32(U""), 0u);
    EXPECT_EQ(Strlen32(U"\U0001F600ab"), 3u);
    EXPECT_EQ(Strlen32(nullptr), 0u);
}

TEST(MemoryHelpers, MemchrFindsFirstWithinLength)
{
    const char text[] = "abcabc\x80";
    EXPECT_EQ(Memchr(text, 'c', 6), text + 2);
    EXPECT_EQ(Memchr(text, 'c', 2), nullptr);
    EXPECT_EQ(Memchr(text, 'z', 7), nullptr);
    EXPECT_EQ(Memchr(text, 0x80, 7), text + 6); // the byte is taken as unsigned char
    EXPECT_EQ(Memchr(text, 'a', 0), nullptr);
}

} // namespace
