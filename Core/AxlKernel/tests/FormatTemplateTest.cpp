/*
 * Checks how a template is split into fields, one per % code, with kind, flags, up to two numbers
 * and the code's place in the text. Literal text yields no field. The count argument carries the
 * capacity in and the number of fields out, so it must be set again before every call.
 */
#include "Core/AxlKernel/text/FormatTemplate.h"

#include <gtest/gtest.h>

using namespace Zo::StdC;

TEST(FormatTemplateTest, ParsesCodes)
{
    const char16_t* text = u"%#02m/%#02d/%02y";
    FormatTemplateField fields[8];
    int32_t count = 8;
    const char16_t* rest = nullptr;
    ASSERT_TRUE(ParseFormatTemplate16(text, fields, &count, &rest));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rest, nullptr); // nothing follows the last code
    const uint32_t kinds[] = {kTemplateKindMonth, kTemplateKindDay, kTemplateKindYear};
    // '#' contributes 0x40 and '0' contributes 0x02, hence 0x42 for the first two codes and 0x02
    // for the year.
    const uint32_t flags[] = {0x42, 0x42, 0x02};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fields[i].mKind, kinds[i]);
        EXPECT_EQ(fields[i].mFlags, flags[i]);
        EXPECT_EQ(fields[i].mFirstNumber, 2);
        EXPECT_EQ(fields[i].mSecondNumber, -1);
    }
    EXPECT_EQ(fields[0].mStart, text);
    // mEnd points at the code letter, not past it: in "%#02m" the m is at index 4. The slash
    // follows at 5 and the next code starts at 6.
    EXPECT_EQ(fields[0].mEnd, text + 4);
    EXPECT_EQ(fields[1].mStart, text + 6);
}

TEST(FormatTemplateTest, FlagsNumbersAndKinds)
{
    struct Case
    {
        const char16_t* text;
        uint32_t kind;
        uint32_t flags;
        int32_t first;
        int32_t second;
    };
    // Flags combine by OR: '?' is 0x01 and '0' is 0x02, so "%?02F" gives 0x03. An absent number is
    // -1, which keeps "%.0H" with its explicit 0 distinct.
    const Case cases[] = {
        {u"%N", kTemplateKindNumber, 0, -1, -1},
        {u"%?02F", kTemplateKindFraction, 0x03, 2, -1},
        {u"%<02S", kTemplateKindSecond, 0x12, 2, -1},
        {u"%>+m", kTemplateKindMonth, 0x0C, -1, -1},
        {u"%-@A", kTemplateKindDesignator, 0xA0, -1, -1},
        {u"%3.2W", kTemplateKindWhole, 0, 3, 2},
        {u"%.0H", kTemplateKindHour24, 0, -1, 0},
        {u"%.5h", kTemplateKindHour12, 0, -1, 5},
        {u"%123$", kTemplateKindCurrency, 0, 1, 2}, // single digits only: the third is ignored
        {u"%x?zp", kTemplateKindPoint, 0x01, -1, -1}, // other characters are skipped
        {u"%%", kTemplateKindPercent, 0, -1, -1},
    };
    for (const Case& c : cases) {
        FormatTemplateField field;
        int32_t count = 1;
        ASSERT_TRUE(ParseFormatTemplate16(c.text, &field, &count, nullptr));
        ASSERT_EQ(count, 1);
        EXPECT_EQ(field.mKind, c.kind);
        EXPECT_EQ(field.mFlags, c.flags);
        EXPECT_EQ(field.mFirstNumber, c.first);
        EXPECT_EQ(field.mSecondNumber, c.second);
    }
}

TEST(FormatTemplateTest, RestCountAndUnfinishedCode)
{
    FormatTemplateField fields[2];
    int32_t count = 2;
    const char16_t* text = u"%h:%M and %S tail";
    const char16_t* rest = nullptr;
    ASSERT_TRUE(ParseFormatTemplate16(text, fields, &count, &rest));
    EXPECT_EQ(count, 2); // the capacity
    ASSERT_NE(rest, nullptr);
    // The rest begins right after the last code that fitted, at the space behind %M.
    EXPECT_EQ(std::u16string(rest), u" and %S tail");

    count = 2;
    // The text ends before a code letter, so parsing fails and the earlier rest pointer is
    // cleared.
    EXPECT_FALSE(ParseFormatTemplate16(u"%<0", fields, &count, &rest));
    EXPECT_EQ(fields[0].mKind, kTemplateKindNone);
    EXPECT_EQ(rest, nullptr);

    count = 2;
    // Text without codes is a success with no fields.
    ASSERT_TRUE(ParseFormatTemplate16(u"$***.**", fields, &count, &rest));
    EXPECT_EQ(count, 0);
}
