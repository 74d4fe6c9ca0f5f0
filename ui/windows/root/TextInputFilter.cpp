/*
 * Turns typed characters from a table of code ranges into "?" while a global flag is on.
 * SetCjkFilterForLocale sets the flag from the locale's name and FilterTextInputChar only reads
 * it, so a change of locale has no effect until the setter runs again.
 */
#include "ui/windows/root/TextInputFilter.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocaleManager.h"

#include <algorithm>
#include <iterator>

bool gUICjkFilter = false;

namespace {

// Sorted bounds of the half-open ranges [bound 2i, bound 2i+1); adjacent ranges repeat their
// shared bound.
constexpr uint16_t kBounds[] = {
    0x2E80, 0x2F00, 0x2F00, 0x2FE0, 0x2FF0, 0x3000, 0x3000, 0x3040, 0x3040, 0x30A0, 0x30A0,
    0x3100, 0x3100, 0x3130, 0x3190, 0x31A0, 0x31C0, 0x31F0, 0x31F0, 0x3200, 0x3200, 0x3300,
    0x3400, 0x4DC0, 0x4E00, 0x9FC0, 0xF900, 0xFB00, 0xFE10, 0xFE20, 0xFE30, 0xFE50,
};
// An even count keeps the bounds in pairs, which the odd-index test relies on.
static_assert(std::size(kBounds) == 32);

// Both strings must be non-null and end in zero. A shorter one stops the loop at its terminator:
// "zh" against "zh-cn" differs at 0 and "-".
bool SameAscii(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b) {
        char16_t x = *a, y = *b;
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

} // namespace

void SetCjkFilterForLocale(const char16_t* locale)
{
    gUICjkFilter = locale && SameAscii(locale, u"zh-cn");
}

void SetCjkFilterForLocale()
{
    auto* locales = static_cast<cLocaleManager*>(GetLocaleManager());
    SetCjkFilterForLocale(locales ? locales->GetLocale() : nullptr);
}

bool FilterTextInputChar(char16_t& character)
{
    if (!gUICjkFilter)
        return true;
    // An odd upper bound index lies inside a range: bounds[i-1] <= c < bounds[i].
    const auto* at = std::upper_bound(std::begin(kBounds), std::end(kBounds), uint16_t(character));
    // For 0x3040 the first greater bound is 0x30A0 at index 9, so it is replaced; the shared bound
    // is passed over. For "A" the index is 0, and from 0xFE50 up it is 32, so both are kept.
    const auto index = at - std::begin(kBounds);
    if (index % 2 == 1)
        character = u'?';
    return true;
}
