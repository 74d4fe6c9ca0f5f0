#pragma once
// The character tables of the script shapers: Thai composition classes and the pairs that join
// into one cluster, Thai character flags, the characters shown for Thai code points and the
// positional variants of Windows Thai fonts (U+F700-U+F71A), Hebrew classes with the pairs that
// form a cluster, and Arabic joining types.

#include <cstdint>

namespace ZoText::Shaping {

// Thai character flags.
constexpr uint16_t kThaiCons = 0x001;
constexpr uint16_t kThaiAscender = 0x002;
constexpr uint16_t kThaiDescender = 0x004;
constexpr uint16_t kThaiCutDescender = 0x008;
constexpr uint16_t kThaiAboveVowel = 0x010;
constexpr uint16_t kThaiBelowVowel = 0x020;
constexpr uint16_t kThaiTone = 0x040;
constexpr uint16_t kThaiAboveMark = 0x080;
constexpr uint16_t kThaiBelowMark = 0x100;
constexpr uint16_t kThaiSaraAm = 0x200;

// The composition class of a character (1 outside U+0E00-U+0E7F).
uint32_t ThaiClass(char16_t c);
// Whether next joins the cluster of prev.
bool ThaiJoins(char16_t prev, char16_t next);
uint16_t ThaiFlags(char16_t c);
// The character mapped for a Thai code point (itself unless the display map says otherwise).
char16_t ThaiDisplay(char16_t c);
// The variants; a character without one is shown as ThaiDisplay gives it.
char16_t ThaiShiftedAboveVowel(char16_t c);
char16_t ThaiLoweredMark(char16_t c);
char16_t ThaiLoweredShiftedMark(char16_t c);
char16_t ThaiShiftedMark(char16_t c);
char16_t ThaiLoweredBelowVowel(char16_t c);
char16_t ThaiWithoutDescender(char16_t c);

// Hebrew classes: 0 other, 1 base, 2 mark, 3 dagesh (U+0590-U+05FF).
uint32_t HebrewClass(char16_t c);
// Whether a character of class next may follow one of class first in a cluster.
bool HebrewPairAllowed(uint32_t first, uint32_t next);

enum JoiningType : uint8_t
{
    kJoinU = 0,  // non-joining
    kJoinC = 1,  // join-causing
    kJoinD = 2,  // dual-joining
    kJoinL = 3,  // left-joining
    kJoinR = 4,  // right-joining
    kJoinT = 5,  // transparent
};
JoiningType ArabicJoiningType(char16_t c);

} // namespace ZoText::Shaping
