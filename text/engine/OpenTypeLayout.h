#pragma once
// The OpenType layout tables of a TrueType-flavoured font: its 'GDEF' table and the whole of
// its 'GSUB' table, read once from the font file into plain records that live in a stack
// arena, with the lookups the script shapers use (glyph classes, coverage indexes, supported
// scripts and the GSUB lookups of a feature). 'GPOS' is located but not read. The reader stands
// apart from the font engine: it reads the file through Zo::IO::IStream.
//
// Every array of the records is an arena block; a count of a record whose array could not be
// read (an offset outside its table, arena exhausted) is 0 with a null array. Offsets keep the
// table's own 16-bit values. A ligature whose component count is 0 is kept with
// componentCount 0 and no components: users pass it over.

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/memory/StackAllocator.h"

namespace Zo {
class ICoreAllocator;
}
namespace Zo::IO {
class IStream;
}

namespace ZoText {

// Four characters packed big-endian; null gives 0.
uint32_t LayoutTag(const char* tag);

struct LayoutRange
{
    uint16_t start;
    uint16_t end;
    uint16_t value; // startCoverageIndex (coverage) or class (class definition)
};

struct LayoutCoverage
{
    uint16_t format;
    uint16_t count;              // glyphCount (format 1) or rangeCount (format 2)
    const uint16_t* glyphs;      // format 1
    const LayoutRange* ranges;   // format 2
};

struct LayoutClassDef
{
    uint16_t format;
    uint16_t startGlyph;         // format 1; rangeCount for format 2
    uint16_t glyphCount;         // format 1
    const uint16_t* classValues; // format 1
    const LayoutRange* ranges;   // format 2
};

struct LayoutLangSys
{
    uint32_t tag;
    uint16_t offset;
    uint16_t lookupOrder;
    uint16_t reqFeatureIndex;
    uint16_t featureIndexCount;
    const uint16_t* featureIndices;
};

struct LayoutScript
{
    uint32_t tag;
    uint16_t offset;
    uint16_t defaultLangSysOffset;
    LayoutLangSys defaultLangSys; // all zero when there is none
    uint16_t langSysCount;
    const LayoutLangSys* langSys;
};

struct LayoutFeature
{
    uint32_t tag;
    uint16_t offset;
    uint16_t featureParams;
    uint16_t lookupIndexCount;
    const uint16_t* lookupIndices;
};

struct LayoutSequence
{
    uint16_t offset;
    uint16_t glyphCount;
    const uint16_t* substitutes;
};

struct LayoutLigature
{
    uint16_t offset;
    uint16_t ligatureGlyph;
    uint16_t componentCount;   // components holds componentCount - 1 glyphs
    const uint16_t* components;
};

struct LayoutLigatureSet
{
    uint16_t offset;
    uint16_t ligatureCount;
    const LayoutLigature* ligatures;
};

struct LayoutSubstLookupRecord
{
    uint16_t sequenceIndex;
    uint16_t lookupListIndex;
};

struct LayoutClassRule
{
    uint16_t offset;
    uint16_t backtrackCount;   // chaining rules only
    const uint16_t* backtrack;
    uint16_t inputCount;       // glyphCount of a context rule; inputCount - 1 classes
    const uint16_t* input;
    uint16_t lookaheadCount;   // chaining rules only
    const uint16_t* lookahead;
    uint16_t substCount;
    const LayoutSubstLookupRecord* substitutions;
};

struct LayoutClassSet
{
    uint16_t offset;
    uint16_t ruleCount;
    const LayoutClassRule* rules;
};

// One GSUB subtable; the fields of its lookup type are filled, the others stay zero.
struct LayoutSubtable
{
    uint16_t format;
    uint16_t coverageOffset;
    LayoutCoverage coverage;
    // Type 1.
    uint16_t deltaGlyphID;           // format 1
    uint16_t glyphCount;             // format 2
    const uint16_t* substitutes;     // format 2
    // Type 2.
    uint16_t sequenceCount;
    const LayoutSequence* sequences;
    // Type 4.
    uint16_t ligatureSetCount;
    const LayoutLigatureSet* ligatureSets;
    // Types 5 and 6 of format 2 (classDef is the input class definition of type 6).
    LayoutClassDef backtrackClassDef;
    LayoutClassDef classDef;
    LayoutClassDef lookaheadClassDef;
    uint16_t classSetCount;
    const LayoutClassSet* classSets;
};

struct LayoutLookup
{
    uint16_t offset;
    uint16_t lookupType;
    uint16_t lookupFlag;
    uint16_t subTableCount;
    const uint16_t* subTableOffsets;
    const LayoutSubtable* subtables;
};

struct LayoutAttachPoint
{
    uint16_t pointCount;
    const uint16_t* pointIndices;
};

struct LayoutGdef
{
    uint32_t version;
    uint16_t glyphClassDefOffset;
    uint16_t attachListOffset;
    uint16_t ligCaretListOffset;
    uint16_t markAttachClassDefOffset;
    LayoutClassDef glyphClassDef;
    uint16_t attachCoverageOffset;
    LayoutCoverage attachCoverage;
    uint16_t attachGlyphCount;
    const LayoutAttachPoint* attachPoints;
    LayoutClassDef markAttachClassDef;
};

struct LayoutScriptList
{
    uint16_t count;
    const LayoutScript* scripts;
};

struct LayoutGsub
{
    uint32_t version;
    uint16_t scriptListOffset;
    uint16_t featureListOffset;
    uint16_t lookupListOffset;
    LayoutScriptList scriptList;
    uint16_t featureCount;
    const LayoutFeature* features;
    uint16_t lookupCount;
    const LayoutLookup* lookups;
};

struct LayoutTableEntry
{
    uint32_t tag;
    uint32_t checkSum;
    uint32_t offset;
    uint32_t length;
};

// A feature whose lookups CollectLookups fills.
struct LayoutFeatureRequest
{
    uint32_t tag = 0;
    std::vector<const LayoutLookup*> lookups;
};

// Lookup flags.
inline constexpr uint16_t kLookupIgnoreBaseGlyphs = 0x0002;
inline constexpr uint16_t kLookupIgnoreLigatures = 0x0004;
inline constexpr uint16_t kLookupIgnoreMarks = 0x0008;

class OpenTypeLayout
{
public:
    enum TableSlot { kTableHead, kTableName, kTableGdef, kTableGpos, kTableGsub, kTableCount };

    // null: the text library's allocator.
    explicit OpenTypeLayout(Zo::ICoreAllocator* allocator = nullptr);
    ~OpenTypeLayout();
    OpenTypeLayout(const OpenTypeLayout&) = delete;
    OpenTypeLayout& operator=(const OpenTypeLayout&) = delete;

    void SetAllocator(Zo::ICoreAllocator* allocator);
    // Reads the tables of the sfnt on s (kept with a reference until Release); in a 'ttcf'
    // collection, those of face faceIndex (ignored for a single face). False for a second load,
    // for a face index past the collection's count and for a face that is not a
    // TrueType-flavoured sfnt.
    bool Load(Zo::IO::IStream* s, int32_t faceIndex = 0);
    // Gives back the stream and every record; the tables read as empty again.
    void Release();

    bool IsLoaded() const { return mLoaded; }
    // False when not loaded; true for every script but "arab" and "deva", which need their
    // script in the GSUB script list. languageTag may be null.
    bool SupportsScript(const char* scriptTag, const char* languageTag) const;
    // For each request whose feature the script's language system (DFLT or the first script
    // when the script is not listed) has: its list becomes the feature's lookups, in order.
    void CollectLookups(const uint32_t* scriptTag, const uint32_t* languageTag, LayoutFeatureRequest* requests,
                        uint32_t count) const;

    const LayoutTableEntry& GetTable(TableSlot slot) const { return mTables[slot]; }
    const uint8_t* GetHead() const { return mHead; }
    bool HeadIsValid() const { return mHeadValid; }
    const LayoutGdef& GetGdef() const { return mGdef; }
    const LayoutGsub& GetGsub() const { return mGsub; }

private:
    friend class cLayoutTableReader;
    static void* ArenaAlloc(size_t size, size_t* sizeObtained, void* context);
    static void ArenaFree(void* block, void* context);

    LayoutTableEntry mTables[kTableCount] = {};
    uint8_t mHead[64] = {};
    bool mHeadValid = false;
    LayoutGdef mGdef = {};
    LayoutGsub mGsub = {};
    bool mLoaded = false;
    Zo::IO::IStream* mStream = nullptr;
    Zo::StackAllocator mArena;
    Zo::ICoreAllocator* mAllocator;
};

// The class of glyph (0 outside every range or value).
uint16_t ClassDef_GetClass(const LayoutClassDef* classDef, uint16_t glyph);
// The coverage index of glyph, -1 when it is not covered.
int32_t Coverage_GetIndex(const LayoutCoverage* coverage, uint16_t glyph);
// The language system of (script, language) in the list: the language's own when listed, else
// the script's default; a script not listed gives null when exact, else 'DFLT' or the first
// script. Null for an empty list.
const LayoutLangSys* ScriptList_FindLangSys(const LayoutScriptList* list, uint32_t scriptTag, uint32_t languageTag,
                                            bool exact);

} // namespace ZoText
