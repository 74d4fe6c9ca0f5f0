#include "ui/controls/text/WhiteSpace.h"

#include "text/unicode/CharProperties.h"

namespace Zo::AxlWin {

bool IsWhiteSpace(char16_t c)
{
    const uint32_t space = ZoText::GetSpaceClass(c);
    if (space & ZoText::kSpaceNoBreak)
        return false;
    return (space & (ZoText::kSpaceAdvancing | ZoText::kSpaceControl)) != 0;
}

} // namespace Zo::AxlWin
