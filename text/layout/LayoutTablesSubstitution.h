#pragma once
// The glyph substitution answers of a font's own OpenType layout tables: the records that an
// outline font read from its GSUB and GDEF tables (text/engine/OpenTypeLayout.h), offered to
// the shaper through IGlyphSubstitution. Lookups are the GSUB lookup list's indexes. Every
// answer stays within the records' arrays; what the tables lack answers as empty.

#include "text/layout/GlyphSubstitution.h"

#include <cstdint>
#include <vector>

namespace ZoText {

class OpenTypeLayout;
struct LayoutLookup;
struct LayoutSubtable;

class LayoutTablesSubstitution final : public IGlyphSubstitution
{
public:
    explicit LayoutTablesSubstitution(const OpenTypeLayout* tables = nullptr) : mTables(tables) {}
    // The tables answered from; they must outlive every answer.
    void SetTables(const OpenTypeLayout* tables) { mTables = tables; }
    const OpenTypeLayout* GetTables() const { return mTables; }

    bool HasScript(uint32_t scriptTag) const override;
    uint16_t GetGlyphClass(uint16_t glyph) const override;
    bool GetFeatureLookups(uint32_t scriptTag, uint32_t featureTag, std::vector<uint32_t>* out) const override;
    uint16_t GetLookupType(uint32_t lookup) const override;
    uint16_t GetLookupFlag(uint32_t lookup) const override;
    uint32_t GetSubtableCount(uint32_t lookup) const override;
    uint16_t GetSubtableFormat(uint32_t lookup, uint32_t subtable) const override;
    int32_t GetCoverageIndex(uint32_t lookup, uint32_t subtable, uint16_t glyph) const override;
    uint16_t GetSingleDelta(uint32_t lookup, uint32_t subtable) const override;
    uint32_t GetSubstitutes(uint32_t lookup, uint32_t subtable, uint32_t index,
                            const uint16_t** glyphs) const override;
    uint32_t GetLigatureCount(uint32_t lookup, uint32_t subtable, uint32_t index) const override;
    bool GetLigature(uint32_t lookup, uint32_t subtable, uint32_t index, uint32_t ligature,
                     Ligature* out) const override;

private:
    const LayoutLookup* Lookup(uint32_t lookup) const;
    const LayoutSubtable* Subtable(uint32_t lookup, uint32_t subtable) const;

    const OpenTypeLayout* mTables;
};

// The program's source: context is a LayoutTablesSubstitution, pointed at the font's layout
// tables and given back when they were read (outline fonts opened with the layout tables
// option); null for every other font.
IGlyphSubstitution* FontLayoutTables(Font* font, void* context);

} // namespace ZoText
