// Room and squad numbers from Flash movies: the nearest integer of a finite number that fits
// in 32 bits, nothing else.

#include "app/shell/states/MovieNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(MovieNumber, TakesFiniteNumbersRoundedToTheNearestInteger)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The range applies to the rounded
    // value, so 2147483647.4 is taken as 2147483647, while 2147483647.5 would round to 2147483648
    // and stands among the refused texts below.
    const struct
    {
        const char16_t* text;
        int32_t value;
    } kCases[] = {{u"2", 2},
                  {u"2.0", 2},
                  {u"1.49", 1},
                  {u"2.5", 3},
                  {u"-2.5", -3},
                  {u"-0.4", 0},
                  {u"1e1", 10},
                  {u"2147483647", 2147483647},
                  {u"2147483647.4", 2147483647},
                  {u"-2147483648", INT32_MIN},
                  {u"-2147483648.4", INT32_MIN}};
    for (const auto& c : kCases)
    {
        // 77 is none of the expected values, so a call that returned true without writing its
        // result would still fail.
        int32_t value = 77;
        EXPECT_TRUE(MovieNumberToInt(c.text, value)) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(value, c.value);
    }
}

TEST(MovieNumber, RefusesWhatIsNoFiniteNumberInRange)
{
    const char16_t* const kCases[] = {u"",         u"NaN",          u"nan",          u"Infinity",
                                      u"-Infinity", u"1e400",       u"-1e400",       u"1e10",
                                      u"2147483647.5", u"-2147483648.5", u"3x",     u"x3",
                                      u".",        u"-",            u"e5",           u"2 "};
    for (const char16_t* text : kCases)
    {
        int32_t value = 77;
        EXPECT_FALSE(MovieNumberToInt(text, value)) << std::string(text, text + std::char_traits<char16_t>::length(text));
        // A refusal has to leave the caller's number as it was.
        EXPECT_EQ(value, 77);
    }
    // The explicit length 3 keeps the embedded NUL and the 5 behind it; reading up to the NUL
    // would see a valid 1. The literal is split because \05 would be a single octal escape.
    int32_t value = 77;
    EXPECT_FALSE(MovieNumberToInt(std::u16string(u"1\0" u"5", 3), value));
}

} // namespace
