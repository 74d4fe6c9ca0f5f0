/*
 * Checks that formatted text comes back complete, with no terminator or spare bytes counted in the
 * string's size.
 */
#include "Core/AxlKernel/text/FormatToString.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

// The attribute makes the compiler check arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Zo::StdC::VformatToString(format, args);
    va_end(args);
    return text;
}

} // namespace

TEST(FormatToString, TheStringHoldsTheWholeOutputAndNothingMore)
{
    EXPECT_EQ(Format("%s", ""), "");
    EXPECT_EQ(Format("%d-%s", 42, "x"), "42-x");
    // 300 padded digits and the bar make 301 characters; index 298 starts the final "07|".
    const std::string text = Format("%0300d|", 7);
    ASSERT_EQ(text.size(), 301u);
    EXPECT_EQ(text.front(), '0');
    EXPECT_EQ(text.substr(298), "07|");
    EXPECT_EQ(text.find('\0'), std::string::npos);
}
