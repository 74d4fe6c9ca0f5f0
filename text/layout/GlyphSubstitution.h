#pragma once
// What the Arabic shaper reads of a font's glyph substitution (GSUB) and glyph definition
// (GDEF) tables: whether a script is listed, the lookups of a feature for a script's default
// language system, each lookup's type, flag and subtables, coverage indexes, and the
// substitutes of single, multiple and ligature subtables. Lookups are named by their index in
// the lookup list, subtables by their index in the lookup. The shaper applies the lookups
// itself; the tables only answer. A font offers the tables through a substitution source.

#include <cstdint>
#include <vector>

namespace ZoText {

class Font;

class IGlyphSubstitution
{
public:
    // Lookup flags that skip glyphs of a class.
    static constexpr uint16_t kIgnoreBaseGlyphs = 0x0002;
    static constexpr uint16_t kIgnoreLigatures = 0x0004;
    static constexpr uint16_t kIgnoreMarks = 0x0008;
    // Lookup types.
    static constexpr uint16_t kSingle = 1;
    static constexpr uint16_t kMultiple = 2;
    static constexpr uint16_t kAlternate = 3;
    static constexpr uint16_t kLigature = 4;
    static constexpr uint16_t kContext = 5;
    static constexpr uint16_t kChainContext = 6;

    struct Ligature
    {
        uint16_t mGlyph = 0;
        const uint16_t* mComponents = nullptr; // the components after the first
        uint32_t mComponentCount = 0;          // the first included
    };

    virtual ~IGlyphSubstitution() = default;

    // Whether the GSUB script list names the script (four characters packed big-endian).
    virtual bool HasScript(uint32_t scriptTag) const = 0;
    // The GDEF class of a glyph: 1 base, 2 ligature, 3 mark, 0 none.
    virtual uint16_t GetGlyphClass(uint16_t glyph) const = 0;
    // Replaces out with the lookups of the first feature of that tag in the script's default
    // language system; false (out untouched) when there is none.
    virtual bool GetFeatureLookups(uint32_t scriptTag, uint32_t featureTag, std::vector<uint32_t>* out) const = 0;
    virtual uint16_t GetLookupType(uint32_t lookup) const = 0;
    virtual uint16_t GetLookupFlag(uint32_t lookup) const = 0;
    virtual uint32_t GetSubtableCount(uint32_t lookup) const = 0;
    virtual uint16_t GetSubtableFormat(uint32_t lookup, uint32_t subtable) const = 0;
    // The glyph's index in the subtable's coverage, or -1.
    virtual int32_t GetCoverageIndex(uint32_t lookup, uint32_t subtable, uint16_t glyph) const = 0;
    // Single substitution, format 1.
    virtual uint16_t GetSingleDelta(uint32_t lookup, uint32_t subtable) const = 0;
    // The substitutes at a coverage index: one glyph of a single substitution of format 2,
    // the sequence of a multiple substitution. The number of glyphs (0 when there are none).
    virtual uint32_t GetSubstitutes(uint32_t lookup, uint32_t subtable, uint32_t index,
                                    const uint16_t** glyphs) const = 0;
    // The ligatures of a coverage index.
    virtual uint32_t GetLigatureCount(uint32_t lookup, uint32_t subtable, uint32_t index) const = 0;
    virtual bool GetLigature(uint32_t lookup, uint32_t subtable, uint32_t index, uint32_t ligature,
                             Ligature* out) const = 0;
};

// Where the shaper finds a font's substitution tables; null when the font has none.
using SubstitutionSource = IGlyphSubstitution* (*)(Font* font, void* context);

// A source that gives no font tables, so every font is shaped without them. The typesetter's
// own source answers a font's layout tables (text/layout/LayoutTablesSubstitution.h).
IGlyphSubstitution* NoSubstitutionTables(Font* font, void* context);

// Four characters packed big-endian ("arab").
constexpr uint32_t MakeTag(const char (&tag)[5])
{
    return uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 | uint32_t(uint8_t(tag[2])) << 8 |
           uint32_t(uint8_t(tag[3]));
}

} // namespace ZoText
