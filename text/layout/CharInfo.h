#pragma once
// One character of a line layout: the style in force, the font chosen for it and its flags.

#include <cstdint>

namespace ZoText {

struct TextStyle;
class Font;

struct CharInfo
{
    // Flags: bits 0-6 the script code, bits 7-11 the bidirectional class, bits 12-15 the
    // embedding level (odd: right to left), bit 16 the previous character is a joiner
    // (U+200C or U+200D), bit 17 the next one is.
    static constexpr uint32_t kScriptMask = 0x7F;
    static constexpr uint32_t kBidiClassShift = 7;
    static constexpr uint32_t kBidiClassMask = 0x1Fu << kBidiClassShift;
    static constexpr uint32_t kLevelShift = 12;
    static constexpr uint32_t kLevelMask = 0xFu << kLevelShift;
    static constexpr uint32_t kJoinerBefore = 1u << 16;
    static constexpr uint32_t kJoinerAfter = 1u << 17;

    const TextStyle* mStyle = nullptr;
    Font* mFont = nullptr; // not owned
    uint32_t mFlags = 0;

    uint32_t BidiClass() const { return (mFlags & kBidiClassMask) >> kBidiClassShift; }
    void SetBidiClass(uint32_t cls) { mFlags = (mFlags & ~kBidiClassMask) | ((cls << kBidiClassShift) & kBidiClassMask); }
    uint32_t Level() const { return (mFlags & kLevelMask) >> kLevelShift; }
    void SetLevel(uint32_t level) { mFlags = (mFlags & ~kLevelMask) | ((level << kLevelShift) & kLevelMask); }
};

} // namespace ZoText
