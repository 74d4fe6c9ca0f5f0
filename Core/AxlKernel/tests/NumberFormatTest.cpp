/*
 * Checks how numbers, currency amounts and parsed templates become 16-bit text under a current
 * locale. The fixture registers two countries and selects the United States, so tests can switch
 * to the United Kingdom or reset to no locale at all. The formatters return the text length, or a
 * negative value on failure. Template rendering works in steps: parse the text into fields, fill
 * in the field values, then render with the same text and fields.
 */
#include "Core/AxlKernel/text/NumberFormat.h"

#include "Core/AxlKernel/text/FormatTemplate.h"
#include "Core/AxlKernel/text/Locale.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zo::StdC;

namespace {

class NumberFormatTest : public ::testing::Test
{
protected:
    // The records are registered before SetLocale so that the name can be resolved. The locale is
    // shared state, hence the reset both before and after a test.
    void SetUp() override
    {
        ResetLocale();
        RegisterLocaleRecords(kEnglishLanguageRecord, kUnitedStatesCountryRecord);
        RegisterLocaleRecords(kEnglishLanguageRecord, kUnitedKingdomCountryRecord);
        ASSERT_TRUE(SetLocale(u"en-us"));
    }
    void TearDown() override { ResetLocale(); }
};

// Folds a negative result into "<fail>", so one string comparison covers both the text and the
// failure case.
std::u16string Number(double value, const char16_t* settings = nullptr)
{
    char16_t buffer[64];
    const int32_t length = FormatNumber16(value, buffer, 64, settings);
    return length < 0 ? u"<fail>" : std::u16string(buffer);
}

std::u16string Currency(double value)
{
    char16_t buffer[64];
    const int32_t length = FormatCurrencyValue16(value, buffer, 64);
    return length < 0 ? u"<fail>" : std::u16string(buffer);
}

} // namespace

TEST_F(NumberFormatTest, Numbers)
{
    // Surplus fraction digits are cut, not rounded: -1234.567 gives -1,234.56, and 999999.999
    // stays below a million.
    const std::pair<double, const char16_t*> cases[] = {
        {1234.5, u"1,234.5"},   {1234, u"1,234"},  {-1234.567, u"-1,234.56"},
        {0.25, u"0.25"},        {0, u"0"},         {1234567.0, u"1,234,567"},
        {-0.5, u"-0.5"},        {123, u"123"},     {999999.999, u"999,999.99"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Number(value), expected) << value;

    // A settings template: one optional fraction digit.
    EXPECT_EQ(Number(1234.56, u"%?1F"), u"1,234.5");
    // The optional digit vanishes along with its point when the value is whole.
    EXPECT_EQ(Number(1234, u"%?1F"), u"1,234");
    // Zero padding of the fraction.
    EXPECT_EQ(Number(1.5, u"%03F"), u"1.500");
    EXPECT_EQ(Number(1.5, u"%<0"), u"<fail>"); // a settings template that does not parse
    EXPECT_EQ(Number(1e200), u"<fail>");       // beyond the number text
}

TEST_F(NumberFormatTest, Currency)
{
    EXPECT_EQ(Currency(1234.5), u"$1,234.50");
    EXPECT_EQ(Currency(1234), u"$1,234.00");
    // The place of the minus sign belongs to the locale: after the symbol here, before it for
    // en-gb below.
    EXPECT_EQ(Currency(-1234.5), u"$-1,234.50");
    EXPECT_EQ(Currency(0.125), u"$0.12");

    char16_t buffer[32];
    EXPECT_EQ(FormatCurrency16(u"1234", nullptr, buffer, 32), 6);
    EXPECT_EQ(std::u16string(buffer), u"$1,234");
    // The fraction is passed as text and padded to two digits, "5" becoming "50", while the last
    // argument replaces the locale's symbol. The length is 4 for "USD " plus 8 for "1,234.50".
    EXPECT_EQ(FormatCurrency16(u"1234", u"5", buffer, 32, nullptr, u"USD "), 12);
    EXPECT_EQ(std::u16string(buffer), u"USD 1,234.50");

    ASSERT_TRUE(SetLocale(u"en-gb"));
    EXPECT_EQ(Currency(-1234.5), u"-\u00a31,234.50");
    EXPECT_EQ(Currency(99), u"\u00a399.00");
}

TEST_F(NumberFormatTest, CurrencyWithoutLocaleIsTheFallbackText)
{
    ResetLocale();
    EXPECT_EQ(Currency(1234.5), u"$***.**");
    // The fallback text carries no sign, so negative amounts look the same as positive ones.
    EXPECT_EQ(Currency(-1), u"$***.**");
    // Numbers still read: the point falls back to '.', no grouping.
    EXPECT_EQ(Number(1234.5), u"1234.5");
}

TEST_F(NumberFormatTest, CountsAndCapacity)
{
    char16_t buffer[32];
    EXPECT_EQ(FormatUInt64_16(1234567, buffer, 32), 9);
    EXPECT_EQ(std::u16string(buffer), u"1,234,567");
    EXPECT_EQ(FormatUInt64_16(0, buffer, 32), 1);
    EXPECT_EQ(std::u16string(buffer), u"0");
    // 20 digits plus 6 separators.
    EXPECT_EQ(FormatUInt64_16(UINT64_MAX, buffer, 32), 26);
    EXPECT_EQ(std::u16string(buffer), u"18,446,744,073,709,551,615");

    // Filled with non-zero characters, so the terminator found below must have been written by the
    // formatter.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    // The result is the full length, 7 for "1,234.5", though only three characters and the
    // terminator fit. A caller detects truncation by comparing the result with the capacity.
    EXPECT_EQ(FormatNumber16(1234.5, small, 4), 7);
    EXPECT_EQ(std::u16string(small), u"1,2");
    EXPECT_EQ(FormatNumber16(1234.5, nullptr, 4), -1);
    EXPECT_EQ(FormatUInt64_16(1, nullptr, 4), -1);
}

TEST_F(NumberFormatTest, RenderTemplateFields)
{
    // A time in the United States template, where a left-out designator takes its blank along.
    const char16_t* text = u"%h:%<02M:%<02S %<A";
    FormatTemplateField fields[8];
    // Goes in as the capacity of the array and comes back as the number of fields parsed, so it
    // has to be set again before the next parse.
    int32_t count = 8;
    ASSERT_TRUE(ParseFormatTemplate16(text, fields, &count, nullptr));
    fields[0].mValue = u"9";
    fields[1].mValue = u"5";
    fields[2].mValue = u"30";
    fields[3].mValue = u"PM";
    char16_t buffer[32];
    FormatCursor cursor{text, int32_t(std::char_traits<char16_t>::length(text))};
    EXPECT_EQ(RenderFormatTemplate16(buffer, 32, cursor, fields, count), 10);
    EXPECT_EQ(std::u16string(buffer), u"9:05:30 PM");

    fields[3].mFlags |= kTemplateFlagOmit;
    cursor = FormatCursor{text, int32_t(std::char_traits<char16_t>::length(text))};
    RenderFormatTemplate16(buffer, 32, cursor, fields, count);
    EXPECT_EQ(std::u16string(buffer), u"9:05:30");

    // '>' on a left-out field drops the literal text up to the next field; padded values are
    // cut to their width; unknown kinds are stars.
    const char16_t* date = u"%->d, %3y (%%) %4m %#2d";
    for (FormatTemplateField& field : fields)
        field.mValue.clear(); // the values are the caller's: parsing leaves them
    count = 8;
    ASSERT_TRUE(ParseFormatTemplate16(date, fields, &count, nullptr));
    // "%%" takes up a field of its own, at index 2, which is why the month value goes into
    // fields[3]. That entry was marked as omitted for the previous render; its "7" in the result
    // shows that parsing resets the flags.
    ASSERT_EQ(count, 5);
    fields[1].mValue = u"-20245";
    fields[3].mValue = u"7";
    fields[4].mValue = u"7";
    fields[4].mFlags |= kTemplateFlagZeroPad;
    cursor = FormatCursor{date, int32_t(std::char_traits<char16_t>::length(date))};
    RenderFormatTemplate16(buffer, 32, cursor, fields, count);
    // The left-out day takes ", " with it. The year is cut to three digits with the minus sign not
    // counted, "-20245" giving "-202". The month's width of 4 adds no padding, while the last
    // field gets its zero from the flag set by hand.
    EXPECT_EQ(std::u16string(buffer), u"-202 (%) 7 07");
}
