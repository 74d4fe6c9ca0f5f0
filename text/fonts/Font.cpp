/*
 * Holds what the font kinds share: reference counting, turning text into glyph ids and telling
 * which scripts a font covers. All mapping rests on MapCharacter, which the derived font supplies.
 * ComputeCoverage samples that map into mCoverage, and HasGlyph later answers from those bits for
 * scripts it does not test directly, so the character map must be loaded first.
 */
#include "text/fonts/Font.h"

#include "text/TextEngine.h"
#include "text/fonts/TextHelpers.h"

#include <cstring>

namespace ZoText {

Font::Font(Zo::ICoreAllocator* allocator) : mAllocator(allocator ? allocator : ZoText::GetAllocator()) {}

Font::~Font() = default;

int32_t Font::Release()
{
    // fetch_sub returns the old count, so one is taken off to get the new one. A font without an
    // owner allocator is left alone at 0, which lets fonts live on the stack.
    const int32_t count = mRefCount.fetch_sub(1) - 1;
    if (count == 0 && mOwner) {
        Zo::ICoreAllocator* owner = mOwner;
        this->~Font();
        owner->Free(this, 0);
    }
    return count;
}

namespace {

bool IsSoftHyphen(char16_t c) { return c == 0x00AD; }

} // namespace

template <class Unit>
uint32_t Font::MapText(const Unit* text, uint32_t count, uint16_t* out, bool useDefault, int32_t outStride,
                       bool markMissing, bool (*ignorable)(char16_t))
{
    uint32_t written = 0;
    auto* cursor = reinterpret_cast<uint8_t*>(out);
    for (uint32_t i = 0; text && i < count; ++i) {
        uint16_t glyph = 0;
        const char16_t c = text[i];
        if (!MapCharacter(c, &glyph)) {
            // The order matters: an ignorable character keeps its own id even when a default glyph
            // is wanted. When no case applies, the unit yields no id and out does not advance.
            if (ignorable(c))
                glyph = kGlyphIgnorable;
            else if (useDefault)
                glyph = mDefaultGlyph;
            else if (markMissing)
                glyph = kGlyphMissing;
            else
                continue;
        }
        ++written;
        if (cursor) {
            std::memcpy(cursor, &glyph, sizeof glyph);
            cursor += outStride;
        }
    }
    return written;
}

uint32_t Font::GetGlyphIds(const char16_t* text, uint32_t count, uint16_t* out, bool useDefault, int32_t outStride,
                           bool markMissing)
{
    return MapText(text, count, out, useDefault, outStride, markMissing, &IsIgnorableFormatChar);
}

uint32_t Font::GetGlyphIds8(const uint8_t* text, uint32_t count, uint16_t* out, bool useDefault, int32_t outStride,
                            bool markMissing)
{
    return MapText(text, count, out, useDefault, outStride, markMissing, &IsSoftHyphen);
}

bool Font::HasGlyph(char16_t character, int32_t script)
{
    if (character < 0x80)
        return true;
    if (script == -1) {
        if (character == 0xFFFF)
            return true;
        script = 0;
    }
    uint16_t glyph = 0;
    if (script == 0 || script == 21 || script == 30)
        return MapCharacter(character, &glyph);
    if (script >= 1 && script <= 63)
        return (mCoverage >> script) & 1u;
    return false;
}

void Font::ComputeCoverage()
{
    static const struct
    {
        char16_t first, second;
        int32_t bit;
    } kRows[] = {{0x0621, 0x0641, 2},  {0x0401, 0x0414, 12}, {0x0909, 0x092A, 14}, {0x0391, 0x03B8, 18},
                 {0x70A7, 0x7535, 21}, {0xC2B9, 0xC9D1, 22}, {0x05D0, 0x05E2, 24}, {0x3061, 0x3078, 25},
                 {0x30A4, 0x30EE, 27}, {0x0041, 0x007A, 30}, {0x0E01, 0x0E2C, 50}};
    mCoverage = 1;
    // Both sample characters must map: a font with U+05D0 and U+05E2 gets bit 24. Script -1 goes
    // to the character map, so the half-built bits are not read here.
    for (const auto& row : kRows)
        if (HasGlyph(row.first, -1) && HasGlyph(row.second, -1))
            mCoverage |= uint64_t(1) << row.bit;
}

} // namespace ZoText
