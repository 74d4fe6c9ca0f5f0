/*
 * Answers a shaper's substitution questions straight from an OpenTypeLayout's GSUB and GDEF
 * records, caching nothing. Queries that take a lookup index go through Lookup and Subtable, which
 * turn indexes into record pointers or null, so missing tables and indexes out of range end in an
 * empty answer. GetFeatureLookups produces the indexes that those queries accept. FontLayoutTables
 * aims a caller's adapter at a font's tables before handing it out.
 */
#include "text/layout/LayoutTablesSubstitution.h"

#include "text/engine/OpenTypeLayout.h"
#include "text/fonts/Font.h"

namespace ZoText {

bool LayoutTablesSubstitution::HasScript(uint32_t scriptTag) const
{
    if (!mTables)
        return false;
    const LayoutScriptList& list = mTables->GetGsub().scriptList;
    // The array pointer is tested with the count, so a count without an array reads as no scripts.
    for (uint32_t i = 0; list.scripts && i < list.count; ++i)
        if (list.scripts[i].tag == scriptTag)
            return true;
    return false;
}

uint16_t LayoutTablesSubstitution::GetGlyphClass(uint16_t glyph) const
{
    return mTables ? ClassDef_GetClass(&mTables->GetGdef().glyphClassDef, glyph) : 0;
}

bool LayoutTablesSubstitution::GetFeatureLookups(uint32_t scriptTag, uint32_t featureTag,
                                                 std::vector<uint32_t>* out) const
{
    // Every failure return leaves out as it was; it is cleared only once there are lookups to
    // report.
    if (!mTables || !out || !HasScript(scriptTag))
        return false;
    const LayoutGsub& gsub = mTables->GetGsub();
    LayoutFeatureRequest request;
    request.tag = featureTag;
    mTables->CollectLookups(&scriptTag, nullptr, &request, 1);
    if (request.lookups.empty())
        return false;
    out->clear();
    // The collected pointers must point into gsub.lookups, because the subtraction turns them into
    // indexes: a pointer to the sixth record gives 5, which Lookup resolves to the same record.
    for (const LayoutLookup* lookup : request.lookups)
        out->push_back(uint32_t(lookup - gsub.lookups));
    return true;
}

const LayoutLookup* LayoutTablesSubstitution::Lookup(uint32_t lookup) const
{
    if (!mTables)
        return nullptr;
    const LayoutGsub& gsub = mTables->GetGsub();
    return gsub.lookups && lookup < gsub.lookupCount ? &gsub.lookups[lookup] : nullptr;
}

const LayoutSubtable* LayoutTablesSubstitution::Subtable(uint32_t lookup, uint32_t subtable) const
{
    const LayoutLookup* record = Lookup(lookup);
    return record && record->subtables && subtable < record->subTableCount ? &record->subtables[subtable] : nullptr;
}

uint16_t LayoutTablesSubstitution::GetLookupType(uint32_t lookup) const
{
    const LayoutLookup* record = Lookup(lookup);
    return record ? record->lookupType : 0;
}

uint16_t LayoutTablesSubstitution::GetLookupFlag(uint32_t lookup) const
{
    const LayoutLookup* record = Lookup(lookup);
    return record ? record->lookupFlag : 0;
}

uint32_t LayoutTablesSubstitution::GetSubtableCount(uint32_t lookup) const
{
    const LayoutLookup* record = Lookup(lookup);
    // A count without an array answers 0, so a loop up to this count never asks for a subtable
    // that Subtable refuses.
    return record && record->subtables ? record->subTableCount : 0;
}

uint16_t LayoutTablesSubstitution::GetSubtableFormat(uint32_t lookup, uint32_t subtable) const
{
    const LayoutSubtable* record = Subtable(lookup, subtable);
    return record ? record->format : 0;
}

int32_t LayoutTablesSubstitution::GetCoverageIndex(uint32_t lookup, uint32_t subtable, uint16_t glyph) const
{
    const LayoutSubtable* record = Subtable(lookup, subtable);
    // A missing subtable gives -1 because 0 is a valid coverage index, that of the first covered
    // glyph.
    return record ? Coverage_GetIndex(&record->coverage, glyph) : -1;
}

uint16_t LayoutTablesSubstitution::GetSingleDelta(uint32_t lookup, uint32_t subtable) const
{
    const LayoutSubtable* record = Subtable(lookup, subtable);
    // 0 can also be a stored delta, so check type and format to tell the cases apart. OpenType
    // adds the delta modulo 65536: 0xFFFF turns glyph 10 into glyph 9.
    return record && GetLookupType(lookup) == kSingle && record->format == 1 ? record->deltaGlyphID : 0;
}

uint32_t LayoutTablesSubstitution::GetSubstitutes(uint32_t lookup, uint32_t subtable, uint32_t index,
                                                  const uint16_t** glyphs) const
{
    // Cleared first, so each return of 0 leaves the caller a null pointer and not a stale one.
    if (glyphs)
        *glyphs = nullptr;
    const LayoutSubtable* record = Subtable(lookup, subtable);
    if (!record || !glyphs)
        return 0;
    const uint16_t type = GetLookupType(lookup);
    // Here index is the coverage index and picks one glyph. The pointer handed out aims into the
    // record's own array, so it lasts no longer than the tables.
    if (type == kSingle && record->format == 2 && record->substitutes && index < record->glyphCount) {
        *glyphs = &record->substitutes[index];
        return 1;
    }
    if (type == kMultiple && record->sequences && index < record->sequenceCount) {
        const LayoutSequence& sequence = record->sequences[index];
        if (!sequence.substitutes || sequence.glyphCount == 0)
            return 0;
        *glyphs = sequence.substitutes;
        return sequence.glyphCount;
    }
    return 0;
}

uint32_t LayoutTablesSubstitution::GetLigatureCount(uint32_t lookup, uint32_t subtable, uint32_t index) const
{
    const LayoutSubtable* record = Subtable(lookup, subtable);
    if (!record || GetLookupType(lookup) != kLigature || !record->ligatureSets || index >= record->ligatureSetCount)
        return 0;
    const LayoutLigatureSet& set = record->ligatureSets[index];
    return set.ligatures ? set.ligatureCount : 0;
}

bool LayoutTablesSubstitution::GetLigature(uint32_t lookup, uint32_t subtable, uint32_t index, uint32_t ligature,
                                           Ligature* out) const
{
    // GetLigatureCount has checked the lookup type, the subtable, the set and its array, which is
    // why the chain below can dereference without tests.
    if (!out || ligature >= GetLigatureCount(lookup, subtable, index))
        return false;
    const LayoutLigature& record = Subtable(lookup, subtable)->ligatureSets[index].ligatures[ligature];
    // A ligature of no components names nothing; one whose components could not be read
    // cannot be matched.
    if (record.componentCount == 0 || (record.componentCount > 1 && !record.components))
        return false;
    out->mGlyph = record.ligatureGlyph;
    // In OpenType the count includes the first glyph, which coverage has matched, so a ligature of
    // one component has no further glyphs to point at.
    out->mComponents = record.componentCount > 1 ? record.components : nullptr;
    out->mComponentCount = record.componentCount;
    return true;
}

IGlyphSubstitution* FontLayoutTables(Font* font, void* context)
{
    // The cast from void* adjusts nothing, so context must have been made from a
    // LayoutTablesSubstitution pointer, not from one to its base.
    auto* adapter = static_cast<LayoutTablesSubstitution*>(context);
    const OpenTypeLayout* tables = font ? font->GetLayoutTables() : nullptr;
    if (!adapter || !tables || !tables->IsLoaded())
        return nullptr;
    // An adapter serves one font at a time: a later call with another font also changes what
    // earlier returned pointers answer.
    adapter->SetTables(tables);
    return adapter;
}

} // namespace ZoText
