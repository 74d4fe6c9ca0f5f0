#pragma once
// The characters a creation's name may not hold. The list is the parts data's; an empty list
// allows every character.

#include <string>

inline std::u16string& ForbiddenNameChars()
{
    static std::u16string characters;
    return characters;
}

// False when the character is in the forbidden list.
inline bool IsAllowedNameChar(char16_t c) { return ForbiddenNameChars().find(c) == std::u16string::npos; }
