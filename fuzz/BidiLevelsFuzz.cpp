// Fuzz target of the bidirectional levels: the first byte is the paragraph level (its low
// four bits), the rest UTF-16 text (two bytes a unit, little-endian). Every level stays within
// 0-15 and every class within the classes; the other bits of the flags stay as they were. The
// start of the text (cut where the high bits of the first byte say) keeps, for the characters
// the pass calls settled, the classes and levels the whole text gives them.
#include "text/unicode/BidiLevels.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t paragraph = data[0] & 15;
    std::vector<char16_t> text((size - 1) / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(data[1 + 2 * i] | data[2 + 2 * i] << 8);
    std::vector<ZoText::CharInfo> chars(text.size());
    for (size_t i = 0; i < chars.size(); ++i)
        chars[i].mFlags = uint32_t(i * 0x9E3779B9u) & 0x3007Fu;
    ZoText::ResolveBidiLevels(paragraph, text.data(), chars.data(), uint32_t(text.size()));
    for (size_t i = 0; i < chars.size(); ++i)
    {
        if ((chars[i].mFlags & 0x3007Fu) != (uint32_t(i * 0x9E3779B9u) & 0x3007Fu) || chars[i].BidiClass() > 18 ||
            chars[i].Level() > 15 || (chars[i].mFlags & ~0x3FFFFu) != 0)
            std::abort();
    }
    const uint32_t cut = uint32_t(text.size() * (data[0] >> 4) / 16);
    std::vector<ZoText::CharInfo> start(cut), scratch(text.size());
    const bool rightToLeft = ZoText::Bidi::ClassifyBidi(text.data(), scratch.data(), uint32_t(text.size()));
    const uint32_t settled = ZoText::ResolveBidiLevelsOfPrefix(paragraph, text.data(), start.data(), cut, rightToLeft);
    if (settled > cut)
        std::abort();
    for (uint32_t i = 0; i < settled; ++i)
        if (start[i].BidiClass() != chars[i].BidiClass() || start[i].Level() != chars[i].Level())
            std::abort();
    return 0;
}
