#pragma once
// MakeFileSafeName: a text made fit for a file name, dropping the characters that no file
// name may hold ('"', '*', '/', ':', '<', '>', '?', '\' and '|') and keeping at most
// maxLength of the rest. A pure function.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kFileSafeNameMaxLength = 256;

inline std::u16string MakeFileSafeName(std::u16string_view text, size_t maxLength = kFileSafeNameMaxLength)
{
    std::u16string out;
    out.reserve(text.size() < maxLength ? text.size() : maxLength);
    for (char16_t c : text)
    {
        switch (c)
        {
        case u'"':
        case u'*':
        case u'/':
        case u':':
        case u'<':
        case u'>':
        case u'?':
        case u'\\':
        case u'|':
            continue;
        default:
            break;
        }
        if (out.size() >= maxLength)
            break;
        out.push_back(c);
    }
    return out;
}
