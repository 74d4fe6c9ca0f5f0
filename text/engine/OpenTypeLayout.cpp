/*
 * Loads the GDEF and GSUB tables of an sfnt font into plain records and answers which lookups,
 * classes and coverage indices apply to a script or glyph. Load finds the tables through the
 * font's directory, copies each one's bytes into a temporary vector and lets cLayoutTableReader
 * turn them into records in the object's arena. The queries then walk those records without
 * touching the stream. The records point into the arena, so they and any lookup pointers handed
 * out last until Release, which must also come before another Load.
 */
#include "text/engine/OpenTypeLayout.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "text/TextEngine.h"

#include <algorithm>
#include <cstring>

namespace ZoText {

// Packs up to four characters big-endian and pads a short tag with spaces: "ab" becomes
// 0x61622020. The inner loop finishes the padding so that nothing past the terminator is read.
// Null gives 0.
uint32_t LayoutTag(const char* tag)
{
    if (!tag)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = tag[i] ? uint8_t(tag[i]) : uint8_t(' ');
        value = value << 8 | c;
        if (!tag[i]) {
            for (++i; i < 4; ++i)
                value = value << 8 | uint8_t(' ');
            break;
        }
    }
    return value;
}

// Reads one table held in memory into arena records. Every read is checked against the table's
// bytes; an offset that leaves the table leaves its record empty. The arena use of one table
// is bounded by a multiple of its size, so offsets that name the same bytes many times over
// cannot make the records grow without end.
class cLayoutTableReader
{
public:
    // A table of 1000 bytes may use 1000 * 64 + 65536 = 129536 arena bytes; the fixed part leaves
    // small tables room for records larger than their file form.
    cLayoutTableReader(Zo::StackAllocator& arena, const uint8_t* bytes, uint32_t size)
        : mArena(arena), mBytes(bytes), mSize(size), mBudget(uint64_t(size) * 64 + 65536)
    {
    }

    bool Inside(uint32_t position, uint32_t bytes) const
    {
        // The position is tested first, so the subtraction cannot wrap. A position equal to the
        // size fails even for zero bytes.
        return position < mSize && bytes <= mSize - position;
    }
    // A read past the end gives 0, so a count that lies outside the table simply means no elements
    // and callers need no test of their own.
    uint16_t U16(uint32_t position) const
    {
        if (!Inside(position, 2))
            return 0;
        return uint16_t(mBytes[position] << 8 | mBytes[position + 1]);
    }
    // Each half is checked by itself, so a value cut by the table's end keeps its high half and
    // gets 0 for the low one.
    uint32_t U32(uint32_t position) const { return uint32_t(U16(position)) << 16 | U16(position + 2); }

    // An arena block of the element count followed by n elements (zeroed); null when out of
    // room or budget.
    template <class T>
    T* Array(uint32_t n)
    {
        if (n == 0)
            return nullptr;
        // Eight bytes of header plus the elements, rounded up to a multiple of 8: three 16-bit
        // values take 8 + 6 = 14, so 16 bytes. The 64-bit arithmetic keeps a large n from
        // wrapping.
        const uint64_t bytes = (8 + uint64_t(n) * sizeof(T) + 7) & ~uint64_t(7);
        if (bytes > mBudget)
            return nullptr;
        mBudget -= bytes;
        auto* block = static_cast<uint8_t*>(mArena.Allocate(size_t(bytes), 8));
        if (!block)
            return nullptr;
        // The readers skip a record whose offset is bad and rely on these zeros for its empty
        // state.
        std::memset(block, 0, size_t(bytes));
        // The count fills the first four bytes, and the elements start at 8 to keep their
        // alignment.
        const int32_t count = int32_t(n);
        std::memcpy(block, &count, sizeof count);
        return reinterpret_cast<T*>(block + 8);
    }

    // n 16-bit values at position; null (and *count 0) when they pass the table's end.
    const uint16_t* U16Array(uint32_t position, uint16_t* count)
    {
        // An array is taken whole or dropped whole; the count is cleared with the pointer so that
        // loops over it stay off null.
        if (*count == 0 || !Inside(position, uint32_t(*count) * 2)) {
            *count = 0;
            return nullptr;
        }
        uint16_t* values = Array<uint16_t>(*count);
        if (!values) {
            *count = 0;
            return nullptr;
        }
        for (uint32_t i = 0; i < *count; ++i)
            values[i] = U16(position + 2 * i);
        return values;
    }

    // The position base + offset when it lies inside the table (offset 0 never does).
    bool At(uint32_t base, uint16_t offset, uint32_t* position) const
    {
        *position = base + offset;
        // Two bytes are enough for the first field of the record; what follows is checked as it is
        // read.
        return offset != 0 && Inside(*position, 2);
    }

    // Reads the coverage table at base + offset. On success the count belongs to glyphs for format
    // 1 and to ranges for format 2.
    LayoutCoverage Coverage(uint32_t base, uint16_t offset)
    {
        LayoutCoverage coverage = {};
        uint32_t p;
        if (!At(base, offset, &p))
            return coverage;
        coverage.format = U16(p);
        coverage.count = U16(p + 2);
        if (coverage.format == 1) {
            coverage.glyphs = U16Array(p + 4, &coverage.count);
        } else if (coverage.format == 2) {
            coverage.ranges = Ranges(p + 4, &coverage.count);
        } else {
            // An unknown format ends with no entries, so Coverage_GetIndex answers -1 for it.
            coverage.count = 0;
        }
        return coverage;
    }

    // Reads a class definition; any format other than 2 is read as the array form of a start
    // glyph, a count and one class per glyph.
    LayoutClassDef ClassDef(uint32_t base, uint16_t offset)
    {
        LayoutClassDef classDef = {};
        uint32_t p;
        if (!At(base, offset, &p))
            return classDef;
        classDef.format = U16(p);
        if (classDef.format == 2) {
            classDef.startGlyph = U16(p + 2);
            // For format 2 startGlyph holds the number of ranges, not a glyph; ClassDef_GetClass
            // reads it the same way.
            classDef.ranges = Ranges(p + 4, &classDef.startGlyph);
        } else {
            classDef.startGlyph = U16(p + 2);
            classDef.glyphCount = U16(p + 4);
            classDef.classValues = U16Array(p + 6, &classDef.glyphCount);
        }
        return classDef;
    }

    // The tag and offset are kept even when the offset is bad; such a record has no features. The
    // offset counts from the script table, not from the script list.
    LayoutLangSys LangSys(uint32_t base, uint16_t offset, uint32_t tag)
    {
        LayoutLangSys langSys = {};
        langSys.tag = tag;
        langSys.offset = offset;
        uint32_t p;
        if (!At(base, offset, &p))
            return langSys;
        langSys.lookupOrder = U16(p);
        langSys.reqFeatureIndex = U16(p + 2);
        langSys.featureIndexCount = U16(p + 4);
        langSys.featureIndices = U16Array(p + 6, &langSys.featureIndexCount);
        return langSys;
    }

    void ReadGdef(LayoutGdef& gdef)
    {
        gdef.version = U32(0);
        gdef.glyphClassDefOffset = U16(4);
        gdef.attachListOffset = U16(6);
        gdef.ligCaretListOffset = U16(8);
        gdef.markAttachClassDefOffset = U16(10);
        gdef.glyphClassDef = ClassDef(0, gdef.glyphClassDefOffset);
        uint32_t list;
        if (At(0, gdef.attachListOffset, &list)) {
            gdef.attachCoverageOffset = U16(list);
            uint16_t count = U16(list + 2);
            // The whole offset array must fit, or no attach points are read; Array then gets 0 and
            // returns null.
            if (!Inside(list + 4, uint32_t(count) * 2))
                count = 0;
            auto* points = Array<LayoutAttachPoint>(count);
            // The count follows the allocation, so the loop does not run on a null array.
            gdef.attachGlyphCount = points ? count : 0;
            for (uint32_t i = 0; i < gdef.attachGlyphCount; ++i) {
                uint32_t p;
                if (!At(list, U16(list + 4 + 2 * i), &p))
                    continue;
                points[i].pointCount = U16(p);
                points[i].pointIndices = U16Array(p + 2, &points[i].pointCount);
            }
            gdef.attachPoints = points;
            // This coverage offset counts from the attach list, unlike the class definition
            // offsets, which count from the table's start.
            gdef.attachCoverage = Coverage(list, gdef.attachCoverageOffset);
        }
        gdef.markAttachClassDef = ClassDef(0, gdef.markAttachClassDefOffset);
    }

    // The three lists are read independently. Indices from language systems to features and from
    // features to lookups are stored as found; CollectLookups checks them against the counts when
    // it follows them.
    void ReadGsub(LayoutGsub& gsub)
    {
        gsub.version = U32(0);
        gsub.scriptListOffset = U16(4);
        gsub.featureListOffset = U16(6);
        gsub.lookupListOffset = U16(8);
        ReadScripts(gsub);
        ReadFeatures(gsub);
        ReadLookups(gsub);
    }

private:
    // Each range takes 6 bytes: first glyph, last glyph and a value, which is a class in a class
    // definition and the first glyph's index in a coverage.
    const LayoutRange* Ranges(uint32_t position, uint16_t* count)
    {
        if (*count == 0 || !Inside(position, uint32_t(*count) * 6)) {
            *count = 0;
            return nullptr;
        }
        auto* ranges = Array<LayoutRange>(*count);
        if (!ranges) {
            *count = 0;
            return nullptr;
        }
        for (uint32_t i = 0; i < *count; ++i)
            ranges[i] = {U16(position + 6 * i), U16(position + 6 * i + 2), U16(position + 6 * i + 4)};
        return ranges;
    }

    // count records of recordBytes bytes at position, or 0 when they pass the end.
    uint16_t RecordCount(uint32_t position, uint16_t count, uint32_t recordBytes) const
    {
        return Inside(position, uint32_t(count) * recordBytes) ? count : 0;
    }

    void ReadScripts(LayoutGsub& gsub)
    {
        uint32_t list;
        if (!At(0, gsub.scriptListOffset, &list))
            return;
        // The records follow the 2-byte count, each a 4-byte tag and a 2-byte offset: record 1 has
        // its tag at list + 8 and its offset at list + 12.
        const uint16_t count = RecordCount(list + 2, U16(list), 6);
        auto* scripts = Array<LayoutScript>(count);
        if (!scripts)
            return;
        gsub.scriptList = {count, scripts};
        for (uint32_t i = 0; i < count; ++i) {
            LayoutScript& script = scripts[i];
            script.tag = U32(list + 2 + 6 * i);
            script.offset = U16(list + 6 + 6 * i);
            uint32_t p;
            // A script with a bad offset stays in the list with its tag and an empty default
            // language system, so a search for the tag still finds it.
            if (!At(list, script.offset, &p))
                continue;
            script.defaultLangSysOffset = U16(p);
            if (script.defaultLangSysOffset)
                script.defaultLangSys = LangSys(p, script.defaultLangSysOffset, 0);
            // The language records start 4 bytes into the script table, after the default offset
            // and this count.
            const uint16_t langCount = RecordCount(p + 4, U16(p + 2), 6);
            auto* langSys = Array<LayoutLangSys>(langCount);
            if (!langSys)
                continue;
            script.langSysCount = langCount;
            script.langSys = langSys;
            for (uint32_t k = 0; k < langCount; ++k)
                langSys[k] = LangSys(p, U16(p + 8 + 6 * k), U32(p + 4 + 6 * k));
        }
    }

    void ReadFeatures(LayoutGsub& gsub)
    {
        uint32_t list;
        if (!At(0, gsub.featureListOffset, &list))
            return;
        const uint16_t count = RecordCount(list + 2, U16(list), 6);
        auto* features = Array<LayoutFeature>(count);
        if (!features)
            return;
        gsub.featureCount = count;
        gsub.features = features;
        for (uint32_t i = 0; i < count; ++i) {
            LayoutFeature& feature = features[i];
            feature.tag = U32(list + 2 + 6 * i);
            feature.offset = U16(list + 6 + 6 * i);
            uint32_t p;
            // The feature keeps its slot even when it cannot be read, because language systems
            // name features by their position in this list.
            if (!At(list, feature.offset, &p))
                continue;
            feature.featureParams = U16(p);
            feature.lookupIndexCount = U16(p + 2);
            feature.lookupIndices = U16Array(p + 4, &feature.lookupIndexCount);
        }
    }

    void ReadLookups(LayoutGsub& gsub)
    {
        uint32_t list;
        if (!At(0, gsub.lookupListOffset, &list))
            return;
        const uint16_t count = RecordCount(list + 2, U16(list), 2);
        auto* lookups = Array<LayoutLookup>(count);
        if (!lookups)
            return;
        gsub.lookupCount = count;
        gsub.lookups = lookups;
        for (uint32_t i = 0; i < count; ++i) {
            LayoutLookup& lookup = lookups[i];
            lookup.offset = U16(list + 2 + 2 * i);
            uint32_t p;
            // Skipping without removing keeps later lookups at the positions that the features'
            // lookup indices refer to.
            if (!At(list, lookup.offset, &p))
                continue;
            lookup.lookupType = U16(p);
            lookup.lookupFlag = U16(p + 2);
            uint16_t subCount = U16(p + 4);
            // When the offsets do not fit, subCount becomes 0 and the allocation below returns
            // null, so the lookup ends with no subtables.
            lookup.subTableOffsets = U16Array(p + 6, &subCount);
            auto* subtables = Array<LayoutSubtable>(subCount);
            if (!subtables)
                continue;
            lookup.subTableCount = subCount;
            lookup.subtables = subtables;
            for (uint32_t k = 0; k < subCount; ++k) {
                uint32_t s;
                // Subtable offsets count from the lookup table. A bad one leaves an empty subtable
                // in its place.
                if (At(p, lookup.subTableOffsets[k], &s))
                    ReadSubtable(lookup.lookupType, s, subtables[k]);
            }
        }
    }

    // Fills one subtable according to its lookup type. All offsets inside it count from s, the
    // subtable's own start, except those of ligatures and rules, which count from their set.
    void ReadSubtable(uint16_t type, uint32_t s, LayoutSubtable& sub)
    {
        sub.format = U16(s);
        // Contextual types 5 and 6 are kept in their class-based format 2 alone: type 6 with
        // format 3 records just its format and has an empty coverage.
        const bool kept = type <= 4 || ((type == 5 || type == 6) && sub.format == 2);
        if (!kept)
            return; // extension, reverse chaining and the other context formats stay empty
        sub.coverageOffset = U16(s + 2);
        switch (type) {
        case 1:
            if (sub.format == 1) {
                sub.deltaGlyphID = U16(s + 4);
            } else if (sub.format == 2) {
                sub.glyphCount = U16(s + 4);
                sub.substitutes = U16Array(s + 6, &sub.glyphCount);
            }
            break;
        case 2: {
            // Sequence i belongs to the glyph with coverage index i, so an unreadable sequence
            // stays as an empty entry rather than closing the gap.
            const uint16_t count = RecordCount(s + 6, U16(s + 4), 2);
            auto* sequences = Array<LayoutSequence>(count);
            if (!sequences)
                break;
            sub.sequenceCount = count;
            sub.sequences = sequences;
            for (uint32_t i = 0; i < count; ++i) {
                sequences[i].offset = U16(s + 6 + 2 * i);
                uint32_t p;
                if (!At(s, sequences[i].offset, &p))
                    continue;
                sequences[i].glyphCount = U16(p);
                sequences[i].substitutes = U16Array(p + 2, &sequences[i].glyphCount);
            }
            break;
        }
        case 4: {
            // Set i holds the ligatures that begin with the glyph at coverage index i, hence the
            // slots are kept here too.
            const uint16_t count = RecordCount(s + 6, U16(s + 4), 2);
            auto* sets = Array<LayoutLigatureSet>(count);
            if (!sets)
                break;
            sub.ligatureSetCount = count;
            sub.ligatureSets = sets;
            for (uint32_t i = 0; i < count; ++i) {
                sets[i].offset = U16(s + 6 + 2 * i);
                uint32_t p;
                if (!At(s, sets[i].offset, &p))
                    continue;
                const uint16_t ligCount = RecordCount(p + 2, U16(p), 2);
                auto* ligatures = Array<LayoutLigature>(ligCount);
                if (!ligatures)
                    continue;
                sets[i].ligatureCount = ligCount;
                sets[i].ligatures = ligatures;
                for (uint32_t k = 0; k < ligCount; ++k) {
                    LayoutLigature& ligature = ligatures[k];
                    ligature.offset = U16(p + 2 + 2 * k);
                    uint32_t l;
                    if (!At(p, ligature.offset, &l))
                        continue;
                    const uint16_t components = U16(l + 2);
                    if (components == 0)
                        continue; // no glyph to form a ligature of: passed over
                    // The count includes the first glyph, which the coverage supplies, so the file
                    // lists one fewer: a ligature of three glyphs stores two.
                    uint16_t rest = uint16_t(components - 1);
                    const uint16_t* glyphs = U16Array(l + 4, &rest);
                    // U16Array sets rest to 0 when the glyphs do not fit; with three components 0
                    // + 1 differs from 3 and the ligature is skipped. A count of 1 passes with no
                    // further glyphs.
                    if (rest + 1 != components)
                        continue;
                    // The fields are set after the check, so a skipped ligature is recognisable by
                    // a component count of 0.
                    ligature.ligatureGlyph = U16(l);
                    ligature.componentCount = components;
                    ligature.components = glyphs;
                }
            }
            break;
        }
        case 5:
            sub.classDef = ClassDef(s, U16(s + 4));
            ReadClassSets(s, s + 8, U16(s + 6), false, sub);
            break;
        case 6:
            // The chaining form has three class definitions, for the glyphs before, within and
            // after the input, so its set count and offsets lie 4 bytes further on than in type 5.
            sub.backtrackClassDef = ClassDef(s, U16(s + 4));
            sub.classDef = ClassDef(s, U16(s + 6));
            sub.lookaheadClassDef = ClassDef(s, U16(s + 8));
            ReadClassSets(s, s + 12, U16(s + 10), true, sub);
            break;
        default:
            break; // alternate substitution: not read
        }
        // Coverage comes last out of the shared budget; if the records above used it up, the
        // coverage is empty and the subtable matches no glyph.
        sub.coverage = Coverage(s, sub.coverageOffset);
    }

    // Set i holds the rules for input whose first glyph has class i. A null offset is a class
    // without rules and leaves the set empty in its slot.
    void ReadClassSets(uint32_t s, uint32_t offsets, uint16_t count, bool chaining, LayoutSubtable& sub)
    {
        count = RecordCount(offsets, count, 2);
        auto* sets = Array<LayoutClassSet>(count);
        if (!sets)
            return;
        sub.classSetCount = count;
        sub.classSets = sets;
        for (uint32_t i = 0; i < count; ++i) {
            LayoutClassSet& set = sets[i];
            set.offset = U16(offsets + 2 * i);
            uint32_t p;
            if (!At(s, set.offset, &p))
                continue;
            const uint16_t ruleCount = RecordCount(p + 2, U16(p), 2);
            auto* rules = Array<LayoutClassRule>(ruleCount);
            if (!rules)
                continue;
            set.ruleCount = ruleCount;
            set.rules = rules;
            for (uint32_t k = 0; k < ruleCount; ++k) {
                LayoutClassRule& rule = rules[k];
                rule.offset = U16(p + 2 + 2 * k);
                uint32_t r;
                if (!At(p, rule.offset, &r))
                    continue;
                if (chaining)
                    ReadChainRule(r, rule);
                else
                    ReadContextRule(r, rule);
            }
        }
    }

    // The input classes after the first glyph: count - 1 values (none for a count of 0); a
    // count whose classes pass the table's end becomes 0.
    const uint16_t* InputClasses(uint32_t position, uint16_t* count, uint32_t* next)
    {
        // A count of 3 gives two values, and next becomes position + 4. It is set before the read
        // so that it does not depend on whether the array was kept.
        uint16_t n = *count ? uint16_t(*count - 1) : 0;
        *next = position + 2u * n;
        // U16Array clears n on failure, so the original is needed to tell a dropped array from an
        // empty one: a count of 1 wants 0 values and stays 1.
        const uint16_t wanted = n;
        const uint16_t* classes = U16Array(position, &n);
        if (n != wanted)
            *count = 0;
        return classes;
    }

    void ReadContextRule(uint32_t r, LayoutClassRule& rule)
    {
        rule.inputCount = U16(r);
        // Both counts stand before the classes here, while a chaining rule has the substitution
        // count after its lookahead classes.
        rule.substCount = U16(r + 2);
        uint32_t next;
        rule.input = InputClasses(r + 4, &rule.inputCount, &next);
        rule.substitutions = SubstRecords(next, &rule.substCount);
    }

    // The parts have variable length, so each start follows from the part before. With r = 100 and
    // two backtrack classes, the input count is at 106; an input count of 2 has its one class at
    // 108, which puts the lookahead count at 110.
    void ReadChainRule(uint32_t r, LayoutClassRule& rule)
    {
        rule.backtrackCount = U16(r);
        uint32_t p = r + 2;
        // Taken from the count in the file before U16Array can clear it; otherwise the input count
        // would be read from the wrong place.
        const uint32_t backtrackEnd = p + 2u * rule.backtrackCount;
        rule.backtrack = U16Array(p, &rule.backtrackCount);
        p = backtrackEnd;
        rule.inputCount = U16(p);
        rule.input = InputClasses(p + 2, &rule.inputCount, &p);
        rule.lookaheadCount = U16(p);
        // With the lookahead count at p = 110 and one class, this is 114: the substitution count
        // is there and its records start at 116.
        const uint32_t lookaheadEnd = p + 2 + 2u * rule.lookaheadCount;
        rule.lookahead = U16Array(p + 2, &rule.lookaheadCount);
        rule.substCount = U16(lookaheadEnd);
        rule.substitutions = SubstRecords(lookaheadEnd + 2, &rule.substCount);
    }

    // Each record is 4 bytes, two 16-bit values. If the records do not fit, all are dropped and
    // the count becomes 0.
    const LayoutSubstLookupRecord* SubstRecords(uint32_t position, uint16_t* count)
    {
        *count = RecordCount(position, *count, 4);
        auto* records = Array<LayoutSubstLookupRecord>(*count);
        if (!records) {
            *count = 0;
            return nullptr;
        }
        for (uint32_t i = 0; i < *count; ++i)
            records[i] = {U16(position + 4 * i), U16(position + 4 * i + 2)};
        return records;
    }

    Zo::StackAllocator& mArena;
    // Borrowed for the reader's lifetime. Values are copied into the arena, so the records do not
    // depend on these bytes afterwards.
    const uint8_t* mBytes;
    uint32_t mSize;
    // Arena bytes this table may still take; Array lowers it and nothing raises it.
    uint64_t mBudget;
};

namespace {

// The order must match the kTable constants, because Load stores the entry for tag i in
// mTables[i].
constexpr uint32_t kLayoutTableTags[OpenTypeLayout::kTableCount] = {0x68656164u /* head */, 0x6E616D65u /* name */,
                                                                     0x47444546u /* GDEF */, 0x47504F53u /* GPOS */,
                                                                     0x47535542u /* GSUB */};

// The table's bytes (at most what the stream holds); empty when it cannot be read.
std::vector<uint8_t> ReadLayoutTable(Zo::IO::IStream* s, const LayoutTableEntry& entry)
{
    std::vector<uint8_t> bytes;
    const uint32_t size = s->GetSize();
    // A tag of 0 marks a slot that the directory did not fill.
    if (entry.tag == 0 || size == Zo::IO::kSizeTypeError || entry.offset >= size)
        return bytes;
    // The offset is below the size here, so the subtraction cannot wrap: offset 900 and length 500
    // in a stream of 1000 bytes give 100.
    const uint32_t length = std::min(entry.length, size - entry.offset);
    if (length == 0 || entry.offset > uint32_t(INT32_MAX) || !s->SetPosition(int32_t(entry.offset)))
        return bytes;
    bytes.resize(length);
    const uint32_t got = s->Read(bytes.data(), length);
    // A short read keeps the bytes that arrived; an error leaves none.
    bytes.resize(got == Zo::IO::kSizeTypeError ? 0 : got);
    return bytes;
}

} // namespace

OpenTypeLayout::OpenTypeLayout(Zo::ICoreAllocator* allocator)
    : mArena(nullptr, Zo::StackAllocator::kNoInit), mAllocator(allocator ? allocator : ZoText::GetAllocator())
{
}

OpenTypeLayout::~OpenTypeLayout() { Release(); }

// ArenaFree uses whichever allocator is current, so a change belongs before Load takes blocks or
// after Release. Null selects the engine's allocator.
void OpenTypeLayout::SetAllocator(Zo::ICoreAllocator* allocator)
{
    mAllocator = allocator ? allocator : ZoText::GetAllocator();
}

void* OpenTypeLayout::ArenaAlloc(size_t size, size_t* sizeObtained, void* context)
{
    auto* self = static_cast<OpenTypeLayout*>(context);
    // The arena learns of a failed allocation from the null block together with an obtained size
    // of 0.
    void* block = self->mAllocator->Alloc(size, "ZoText/Stack", 0);
    *sizeObtained = block ? size : 0;
    return block;
}

void OpenTypeLayout::ArenaFree(void* block, void* context)
{
    static_cast<OpenTypeLayout*>(context)->mAllocator->Free(block, 0);
}

bool OpenTypeLayout::Load(Zo::IO::IStream* s, int32_t faceIndex)
{
    if (mLoaded || !s)
        return false;
    // Set before anything is read, so a failed Load also blocks the next one until Release. The
    // query methods then find empty lists.
    mLoaded = true;
    mArena.Init(nullptr, 0, &OpenTypeLayout::ArenaAlloc, &OpenTypeLayout::ArenaFree, this);
    // The object holds its own reference to the stream until Release.
    s->AddRef();
    mStream = s;

    uint8_t header[12];
    if (!s->SetPosition(0) || !Zo::IO::ReadBytes(s, header, 12))
        return false;
    uint32_t version = Zo::IO::LoadBig32(header);
    if (version == 0x74746366u /* ttcf */) {
        // The collection header: tag, version, face count, then each face's directory offset.
        const uint32_t count = Zo::IO::LoadBig32(header + 8);
        // Offsets are 4 bytes each after the 12-byte header, so face 2 has its directory offset at
        // byte 20. Reading the header again at that directory leaves the stream at its first table
        // record.
        const uint64_t slot = 12 + 4 * uint64_t(uint32_t(faceIndex));
        uint32_t directory = 0;
        if (faceIndex < 0 || uint32_t(faceIndex) >= count || slot > uint64_t(INT32_MAX) ||
            !s->SetPosition(int32_t(slot)) ||
            !Zo::IO::ReadUint32(s, directory, Zo::IO::kEndianBig) || directory > uint32_t(INT32_MAX) ||
            !s->SetPosition(int32_t(directory)) || !Zo::IO::ReadBytes(s, header, 12))
            return false;
        version = Zo::IO::LoadBig32(header);
    }
    // Other directory versions, such as 'OTTO' for fonts with CFF outlines, end the load here with
    // no tables.
    if (version != 0x00010000u)
        return false;
    const uint16_t numTables = Zo::IO::LoadBig16(header + 4);
    for (uint32_t i = 0; i < numTables; ++i) {
        LayoutTableEntry entry;
        // A directory that ends early stops the loop but keeps the entries read so far.
        if (!Zo::IO::ReadUint32(s, entry.tag, Zo::IO::kEndianBig) ||
            !Zo::IO::ReadUint32(s, entry.checkSum, Zo::IO::kEndianBig) ||
            !Zo::IO::ReadUint32(s, entry.offset, Zo::IO::kEndianBig) ||
            !Zo::IO::ReadUint32(s, entry.length, Zo::IO::kEndianBig))
            break;
        // The first entry with a wanted tag takes the slot; a later duplicate finds the tag set
        // and is ignored.
        for (int slot = 0; slot < kTableCount; ++slot)
            if (entry.tag == kLayoutTableTags[slot] && mTables[slot].tag == 0)
                mTables[slot] = entry;
    }

    const std::vector<uint8_t> head = ReadLayoutTable(s, mTables[kTableHead]);
    if (!head.empty())
        std::memcpy(mHead, head.data(), std::min<size_t>(head.size(), sizeof mHead));
    // The head table's magic number occupies bytes 12 to 15, so at least 16 bytes are required. A
    // mismatch clears the flag but does not stop the load.
    mHeadValid = head.size() >= 16 &&
                 Zo::IO::LoadBig32(head.data() + 12) == 0x5F0F3CF5u;

    const std::vector<uint8_t> gdef = ReadLayoutTable(s, mTables[kTableGdef]);
    if (!gdef.empty()) {
        cLayoutTableReader reader(mArena, gdef.data(), uint32_t(gdef.size()));
        reader.ReadGdef(mGdef);
    }
    const std::vector<uint8_t> gsub = ReadLayoutTable(s, mTables[kTableGsub]);
    if (!gsub.empty()) {
        cLayoutTableReader reader(mArena, gsub.data(), uint32_t(gsub.size()));
        reader.ReadGsub(mGsub);
    }
    // Absent GDEF or GSUB tables are no failure; their records just stay empty.
    return true;
}

// Empties the arena and clears all that pointed into it, so lookups collected earlier must not be
// used after this. Cleared table tags and mLoaded let the object load again.
void OpenTypeLayout::Release()
{
    mArena.Reset();
    if (mStream) {
        mStream->Release();
        mStream = nullptr;
    }
    std::memset(mTables, 0, sizeof mTables);
    std::memset(mHead, 0, sizeof mHead);
    mHeadValid = false;
    mGdef = {};
    mGsub = {};
    mLoaded = false;
}

// Just Arabic and Devanagari need an entry in the GSUB script list; other scripts, such as "latn",
// count as supported once Load has run. The language plays no part.
bool OpenTypeLayout::SupportsScript(const char* scriptTag, const char* languageTag) const
{
    (void)languageTag;
    if (!mLoaded)
        return false;
    const uint32_t tag = LayoutTag(scriptTag);
    if (tag != LayoutTag("arab") && tag != LayoutTag("deva"))
        return true;
    for (uint32_t i = 0; i < mGsub.scriptList.count; ++i)
        if (mGsub.scriptList.scripts[i].tag == tag)
            return true;
    return false;
}

void OpenTypeLayout::CollectLookups(const uint32_t* scriptTag, const uint32_t* languageTag,
                                    LayoutFeatureRequest* requests, uint32_t count) const
{
    // The search is not exact, so an unlisted script uses the default script or the first one in
    // the list.
    const LayoutLangSys* langSys = ScriptList_FindLangSys(&mGsub.scriptList, scriptTag ? *scriptTag : 0,
                                                          languageTag ? *languageTag : 0, false);
    if (!langSys || !requests)
        return;
    for (uint32_t r = 0; r < count; ++r) {
        LayoutFeatureRequest& request = requests[r];
        for (uint32_t i = 0; i < langSys->featureIndexCount; ++i) {
            const uint16_t index = langSys->featureIndices[i];
            if (index >= mGsub.featureCount)
                continue; // a feature index past the list names nothing
            const LayoutFeature& feature = mGsub.features[index];
            if (feature.tag != request.tag)
                continue;
            // Cleared on a match alone: a request whose feature is not found keeps the lookups it
            // came with. The first feature with the tag wins.
            request.lookups.clear();
            // Lookups are added in the feature's own order, and indices past the lookup list are
            // dropped.
            for (uint32_t k = 0; k < feature.lookupIndexCount; ++k)
                if (feature.lookupIndices[k] < mGsub.lookupCount)
                    request.lookups.push_back(&mGsub.lookups[feature.lookupIndices[k]]);
            break;
        }
    }
}

// Returns class 0 for a null definition and for glyphs it does not name.
uint16_t ClassDef_GetClass(const LayoutClassDef* classDef, uint16_t glyph)
{
    if (!classDef)
        return 0;
    if (classDef->format == 2) {
        for (uint32_t i = 0; i < classDef->startGlyph && classDef->ranges; ++i)
            if (classDef->ranges[i].start <= glyph && glyph <= classDef->ranges[i].end)
                return classDef->ranges[i].value;
        return 0;
    }
    // The subtraction wraps for glyphs before the start: glyph 5 with start 10 gives 4294967291,
    // so the single comparison below rejects both sides.
    const uint32_t index = uint32_t(glyph) - classDef->startGlyph;
    if (classDef->classValues && index < classDef->glyphCount)
        return classDef->classValues[index];
    return 0;
}

// Returns -1 for a glyph that is not covered. The scan is linear, so it does not depend on the
// font's entries being sorted.
int32_t Coverage_GetIndex(const LayoutCoverage* coverage, uint16_t glyph)
{
    if (!coverage)
        return -1;
    if (coverage->format == 2) {
        for (uint32_t i = 0; i < coverage->count && coverage->ranges; ++i) {
            const LayoutRange& range = coverage->ranges[i];
            // A range 20 to 30 with value 4 gives glyph 23 the index 4 + 23 - 20 = 7.
            if (range.start <= glyph && glyph <= range.end)
                return int32_t(range.value) + glyph - range.start;
        }
    } else if (coverage->format == 1) {
        for (uint32_t i = 0; i < coverage->count && coverage->glyphs; ++i)
            if (coverage->glyphs[i] == glyph)
                return int32_t(i);
    }
    return -1;
}

namespace {

// The result is not null: a language of 0 or one the script lacks gives the default system, which
// may have no features.
const LayoutLangSys* ResolveLangSys(const LayoutScript& script, uint32_t languageTag)
{
    if (languageTag)
        for (uint32_t k = 0; k < script.langSysCount; ++k)
            if (script.langSys[k].tag == languageTag)
                return &script.langSys[k];
    return &script.defaultLangSys;
}

} // namespace

const LayoutLangSys* ScriptList_FindLangSys(const LayoutScriptList* list, uint32_t scriptTag, uint32_t languageTag,
                                            bool exact)
{
    if (!list || list->count == 0 || !list->scripts)
        return nullptr;
    const LayoutScript* fallback = nullptr;
    for (uint32_t i = 0; i < list->count; ++i) {
        const LayoutScript& script = list->scripts[i];
        if (script.tag == scriptTag)
            return ResolveLangSys(script, languageTag);
        // The first DFLT entry is remembered while the scan goes on, because the wanted script may
        // still follow it.
        if (!fallback && script.tag == 0x44464C54u /* DFLT */)
            fallback = &script;
    }
    // Exact applies to the script; a missing language still resolves to the script's default
    // system.
    if (exact)
        return nullptr;
    // Without a DFLT entry the first script serves; the test at the top ensures there is one.
    return ResolveLangSys(fallback ? *fallback : list->scripts[0], languageTag);
}

} // namespace ZoText
