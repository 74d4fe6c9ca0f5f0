/*
 * Runs the two header parsers over tables of accepted and refused texts and checks the return
 * value together with the outputs. The outputs start at -7, which no accepted row yields, so a
 * refused text can be shown to leave its output untouched.
 */
#include "web/api/DownloadHeaders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DownloadHeadersTest, OnlyPlainDecimalLengthsCount)
{
    struct Case
    {
        const char* mText;
        bool mOk;
        int64_t mLength;
    };
    // INT64_MAX is accepted and one more is refused instead of wrapping. Blanks around the number
    // are tolerated, blanks inside it are not.
    const Case cases[] = {
        {"5000", true, 5000},
        {" 12\t", true, 12},
        {"0", true, 0},
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"1.5", false, 0},
        {"0x10", false, 0},
        {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        int64_t length = -7;
        EXPECT_EQ(ParseDownloadLength(c.mText, length), c.mOk) << '"' << c.mText << '"';
        EXPECT_EQ(length, c.mOk ? c.mLength : -7) << '"' << c.mText << '"';
    }
}

TEST(DownloadHeadersTest, ContentRangeNeedsAWholeSatisfiedByteRange)
{
    struct Case
    {
        const char* mText;
        bool mOk;
        int64_t mFirst, mLast, mTotal;
    };
    // Both ends are inclusive: with a total of 9 the last valid offset is 8, so "0-9/9" is
    // refused, while "0-0" is one byte. A total of * comes back as -1.
    const Case cases[] = {
        {"bytes 1000-4999/5000", true, 1000, 4999, 5000},
        {"bytes 0-0/*", true, 0, 0, -1},
        {" bytes 7-9/10 ", true, 7, 9, 10},
        {"bytes 5-4/10", false, 0, 0, 0},
        {"bytes 0-9/9", false, 0, 0, 0},
        {"bytes */5000", false, 0, 0, 0},
        {"items 0-1/2", false, 0, 0, 0},
        {"Bytes 0-1/2", false, 0, 0, 0},
        {"bytes 1-2/3x", false, 0, 0, 0},
        {"bytes -1-2/3", false, 0, 0, 0},
        {"bytes 1 -2/3", false, 0, 0, 0},
        {"bytes 1-2", false, 0, 0, 0},
        {"bytes 0-9223372036854775808/*", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t first = -7, last = -7, total = -7;
        EXPECT_EQ(ParseContentRange(c.mText, first, last, total), c.mOk) << '"' << c.mText << '"';
        if (c.mOk) {
            EXPECT_EQ(first, c.mFirst) << c.mText;
            EXPECT_EQ(last, c.mLast) << c.mText;
            EXPECT_EQ(total, c.mTotal) << c.mText;
        } else {
            EXPECT_EQ(first, -7) << c.mText;
        }
    }
}

} // namespace
