/*
 * Classifies one UTF-16 unit by its space class, general category and line-break class.
 */
#include "ui/controls/text/WhiteSpace.h"

#include "text/unicode/CharProperties.h"

namespace Zo::AxlWin {

bool IsWhiteSpace(char16_t c)
{
    using namespace ZoText;
    const uint32_t space = GetSpaceClass(c);
    // Tested first, because a no-break space such as U+00A0 is also in category Zs and would pass
    // the separator test below.
    if ((space & kSpaceNoBreak) || GetLineBreakClass(c) == kLineGL)
        return false;
    constexpr uint32_t kSeparators = (1u << kCategoryZs) | (1u << kCategoryZl) | (1u << kCategoryZp);
    if (IsCategoryInMask(c, kSeparators) || (space & (kSpaceAdvancing | kSpaceControl)))
        return true;
    // The next-line control.
    return GetLineBreakClass(c) == kLineNL;
}

} // namespace Zo::AxlWin
