#include "ui/controls/text/WhiteSpace.h"

#include <gtest/gtest.h>

namespace Zo::AxlWin {
namespace {

TEST(WhiteSpaceTest, SpacesBreaksAndControlsButNotNoBreakSpacesOrLetters)
{
    // The White_Space characters of Unicode, less the three no-break spaces.
    for (char16_t c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u0085', u'\u1680', u'\u2000', u'\u2006',
                       u'\u2008', u'\u200A', u'\u2028', u'\u2029', u'\u205F', u'\u3000'})
        EXPECT_TRUE(IsWhiteSpace(c)) << int(c);
    for (char16_t c : {u'a', u'0', u'.', u'\u00A0', u'\u2007', u'\u202F', u'\uFEFF', u'\u200B', u'\u00E9'})
        EXPECT_FALSE(IsWhiteSpace(c)) << int(c);
}

} // namespace
} // namespace Zo::AxlWin
