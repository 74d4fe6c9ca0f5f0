// The OpenType layout reader: hand-built GSUB and GDEF tables for the edge cases, and DejaVu
// Sans against what fontTools reads from the same file (fixtures/DejaVuSans.layout).

#include "text/engine/OpenTypeLayout.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// A stream over a copy of the bytes.
Zo::IO::MemoryStream* StreamOver(const Bytes& bytes)
{
    // The constructor takes a mutable pointer, so the const of the test bytes has to be cast away
    // here.
    auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false);
    // This reference belongs to the caller; LoadBytes gives it back with Release once the load is
    // over.
    stream->AddRef();
    return stream;
}

// Returns what Load returned. The stream reference is dropped before the caller looks at the
// layout, so what the tests read afterwards must not depend on this function still holding the
// stream.
bool LoadBytes(OpenTypeLayout& layout, const Bytes& bytes, int32_t faceIndex = 0)
{
    Zo::IO::MemoryStream* stream = StreamOver(bytes);
    const bool loaded = layout.Load(stream, faceIndex);
    stream->Release();
    return loaded;
}

void PutTag(Bytes& out, const char* tag) { Put32(out, Tag(tag)); }

// A script list of the given scripts, each with a default language system of the one feature
// index given.
Bytes ScriptList(const std::vector<std::pair<const char*, uint16_t>>& scripts)
{
    Bytes list;
    Put16(list, uint32_t(scripts.size()));
    // Script tables start after the count (2 bytes) and one 6-byte record per script (tag and
    // offset). Each table takes 12 bytes: a 4-byte script header and an 8-byte language system.
    // With two scripts the tables therefore sit at 14 and 26, measured from the start of the list.
    // A change to the fields written below must change the 12 as well.
    const uint32_t first = uint32_t(2 + 6 * scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i) {
        PutTag(list, scripts[i].first);
        Put16(list, uint32_t(first + 12 * i));
    }
    for (const auto& script : scripts) {
        Put16(list, 4); // default LangSys right behind the script header
        Put16(list, 0); // no LangSys records
        Put16(list, 0); // lookupOrder
        // 0xFFFF means that the language system has no required feature; a 0 here would name
        // feature 0 as required.
        Put16(list, 0xFFFF);
        Put16(list, 1);
        Put16(list, script.second);
    }
    return list;
}

// A GSUB of the script list, features (tag, lookup indices) and lookups (raw lookup tables).
Bytes Gsub(const Bytes& scripts, const std::vector<std::pair<const char*, std::vector<uint16_t>>>& features,
           const std::vector<Bytes>& lookups)
{
    Bytes featureList;
    Put16(featureList, uint32_t(features.size()));
    // Offsets count from the start of the feature list, and each feature table takes 4 bytes plus
    // 2 per lookup index. For two features with lookups {0, 1} and {0}, the tables sit at 14 and
    // 14 + 8 = 22.
    uint32_t at = uint32_t(2 + 6 * features.size());
    for (const auto& feature : features) {
        PutTag(featureList, feature.first);
        Put16(featureList, at);
        at += uint32_t(4 + 2 * feature.second.size());
    }
    // The tables must follow in the same order and with the same sizes as the offsets just
    // written, since nothing else ties a record to its table.
    for (const auto& feature : features) {
        // A null offset: the feature has no parameters table.
        Put16(featureList, 0);
        Put16(featureList, uint32_t(feature.second.size()));
        for (uint16_t index : feature.second)
            Put16(featureList, index);
    }
    Bytes lookupList;
    Put16(lookupList, uint32_t(lookups.size()));
    // Lookup offsets count from the start of the lookup list, behind the count and one offset per
    // lookup. A single lookup starts at 4, and a second would start at 4 plus the size of the
    // first.
    at = uint32_t(2 + 2 * lookups.size());
    for (const Bytes& lookup : lookups) {
        Put16(lookupList, at);
        at += uint32_t(lookup.size());
    }
    for (const Bytes& lookup : lookups)
        lookupList.insert(lookupList.end(), lookup.begin(), lookup.end());

    Bytes gsub;
    Put32(gsub, 0x00010000);
    // The header is 10 bytes, a 32-bit version and three 16-bit offsets, so the script list starts
    // at 10. The feature list and lookup list offsets add the sizes of the parts before them,
    // which must be appended in that same order.
    Put16(gsub, 10);
    Put16(gsub, uint32_t(10 + scripts.size()));
    Put16(gsub, uint32_t(10 + scripts.size() + featureList.size()));
    gsub.insert(gsub.end(), scripts.begin(), scripts.end());
    gsub.insert(gsub.end(), featureList.begin(), featureList.end());
    gsub.insert(gsub.end(), lookupList.begin(), lookupList.end());
    return gsub;
}

// A lookup of one subtable.
Bytes Lookup(uint16_t type, const Bytes& subtable)
{
    Bytes lookup;
    Put16(lookup, type);
    Put16(lookup, 0);
    Put16(lookup, 1);
    // The four 16-bit header fields (type, flag, subtable count, this offset) take 8 bytes, so the
    // subtable follows directly. Offsets inside the subtable count from its own start and need no
    // adjusting.
    Put16(lookup, 8);
    lookup.insert(lookup.end(), subtable.begin(), subtable.end());
    return lookup;
}

// Single substitution format 1 over a format-1 coverage of one glyph.
Bytes SingleSubst(uint16_t glyph, uint16_t delta)
{
    Bytes s;
    Put16(s, 1);
    // The coverage follows the three 16-bit fields of the subtable, hence offset 6. With glyph 5
    // and delta 1, the table replaces glyph 5 by glyph 6.
    Put16(s, 6);
    Put16(s, delta);
    Put16(s, 1);
    Put16(s, 1);
    Put16(s, glyph);
    return s;
}

// An empty argument leaves that table out of the directory altogether, which is how the tests get
// a font without GSUB or without GDEF. The head table is there in either case, so HeadIsValid can
// be checked.
Bytes Font(const Bytes& gsub, const Bytes& gdef = {})
{
    std::map<std::string, Bytes> tables{{"head", HeadTable(2048)}};
    if (!gsub.empty())
        tables["GSUB"] = gsub;
    if (!gdef.empty())
        tables["GDEF"] = gdef;
    return BuildSfnt(tables);
}

} // namespace

// Covers two refusals that leave different states: a CFF-flavoured file yields an object with
// nothing read from its GSUB, while a second load leaves the first one's head table valid.
TEST(OpenTypeLayout, CffFlavouredFontsAndSecondLoadsAreRefused)
{
    const Bytes gsub = Gsub(ScriptList({{"arab", 0}}), {{"init", {0}}}, {Lookup(1, SingleSubst(5, 1))});
    OpenTypeLayout otto;
    EXPECT_FALSE(LoadBytes(otto, BuildSfnt({{"GSUB", gsub}}, Tag("OTTO"))));
    // Load returned false, yet the object counts as loaded. IsLoaded therefore does not tell
    // whether a load succeeded; the return value does.
    EXPECT_TRUE(otto.IsLoaded());
    EXPECT_EQ(otto.GetGsub().scriptList.count, 0);
    OpenTypeLayout twice;
    EXPECT_TRUE(LoadBytes(twice, Font(gsub)));
    EXPECT_FALSE(LoadBytes(twice, Font(gsub)));
    EXPECT_TRUE(twice.HeadIsValid());
}

TEST(OpenTypeLayout, SupportedScripts)
{
    OpenTypeLayout none;
    // Before a load even latn is refused, though the same question is answered with true below
    // once a font without GSUB is loaded.
    EXPECT_FALSE(none.SupportsScript("latn", nullptr)); // not loaded
    ASSERT_TRUE(LoadBytes(none, Font({})));
    EXPECT_TRUE(none.SupportsScript("latn", nullptr));
    EXPECT_FALSE(none.SupportsScript("arab", nullptr));
    // Naming DFLT as the second script does not help here, because the font has no script list to
    // find it in.
    EXPECT_FALSE(none.SupportsScript("deva", "DFLT"));

    OpenTypeLayout arabic;
    ASSERT_TRUE(LoadBytes(arabic, Font(Gsub(ScriptList({{"DFLT", 0}, {"arab", 0}}), {{"init", {0}}},
                                            {Lookup(1, SingleSubst(5, 1))}))));
    EXPECT_TRUE(arabic.SupportsScript("arab", nullptr));
    EXPECT_FALSE(arabic.SupportsScript("deva", nullptr));
    // After Release the object answers like one that was never loaded, although arab was supported
    // a moment ago.
    arabic.Release();
    EXPECT_FALSE(arabic.SupportsScript("arab", nullptr));
}

// The feature list is left empty: the feature indices serve as marks that show which script's
// language system came back. They are expected as written, even though they point past the empty
// list.
TEST(OpenTypeLayout, LanguageSystemFallsBackToDefaultThenFirstScript)
{
    OpenTypeLayout withDefault;
    // DFLT stands second on purpose. Getting 2 rather than 1 for hebr shows that DFLT is preferred
    // to the first script in the list.
    ASSERT_TRUE(LoadBytes(withDefault, Font(Gsub(ScriptList({{"arab", 1}, {"DFLT", 2}}), {}, {}))));
    const LayoutScriptList* list = &withDefault.GetGsub().scriptList;
    ASSERT_EQ(list->count, 2);
    const LayoutLangSys* hebrew = ScriptList_FindLangSys(list, LayoutTag("hebr"), 0, false);
    ASSERT_NE(hebrew, nullptr);
    EXPECT_EQ(hebrew->featureIndices[0], 2); // DFLT's
    // With the last argument true, a script that is absent gives null instead of a fallback.
    EXPECT_EQ(ScriptList_FindLangSys(list, LayoutTag("hebr"), 0, true), nullptr);
    // That strictness covers the script but not the language: the font has no URD language system,
    // and the default one of arab is returned.
    EXPECT_EQ(ScriptList_FindLangSys(list, LayoutTag("arab"), LayoutTag("URD "), true)->featureIndices[0], 1);

    OpenTypeLayout withoutDefault;
    // Without DFLT the first script in file order is taken. Since cyrl stands before arab, the 7
    // shows that position decides and not the order of the tags.
    ASSERT_TRUE(LoadBytes(withoutDefault, Font(Gsub(ScriptList({{"cyrl", 7}, {"arab", 1}}), {}, {}))));
    const LayoutLangSys* first =
        ScriptList_FindLangSys(&withoutDefault.GetGsub().scriptList, LayoutTag("hebr"), 0, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->featureIndices[0], 7);
}

// Calls the lookup functions on tables built in place, so no font has to be loaded. A glyph
// outside a class definition has class 0; a glyph outside a coverage gives -1, because 0 is a
// valid coverage index.
TEST(OpenTypeLayout, ClassAndCoverageLookups)
{
    const uint16_t values[3] = {4, 5, 6};
    // Format 1 stores one class per glyph in a row: from glyph 10, three values, so glyph 12 takes
    // values[2] = 6. Glyphs 9 and 13 lie just outside and test both ends.
    const LayoutClassDef format1{1, 10, 3, values, nullptr};
    EXPECT_EQ(ClassDef_GetClass(&format1, 9), 0);
    EXPECT_EQ(ClassDef_GetClass(&format1, 10), 4);
    EXPECT_EQ(ClassDef_GetClass(&format1, 12), 6);
    EXPECT_EQ(ClassDef_GetClass(&format1, 13), 0);
    const LayoutRange classRanges[2] = {{3, 5, 2}, {4, 9, 7}};
    // In format 2 the second value is the number of ranges, where format 1 has its first glyph.
    const LayoutClassDef format2{2, 2, 0, nullptr, classRanges};
    EXPECT_EQ(ClassDef_GetClass(&format2, 4), 2); // the first range that holds it
    EXPECT_EQ(ClassDef_GetClass(&format2, 9), 7);
    EXPECT_EQ(ClassDef_GetClass(&format2, 10), 0);

    // The third value of a coverage range is the coverage index of its first glyph. Range 5 to 9
    // takes indices 0 to 4 and the next one starts at 5, so glyph 21 gives 5 + (21 - 20) = 6.
    const LayoutRange ranges[2] = {{5, 9, 0}, {20, 21, 5}};
    const LayoutCoverage coverage{2, 2, nullptr, ranges};
    EXPECT_EQ(Coverage_GetIndex(&coverage, 21), 6);
    EXPECT_EQ(Coverage_GetIndex(&coverage, 10), -1);
    EXPECT_EQ(Coverage_GetIndex(&coverage, 5), 0);
    // The list is unsorted and holds 8 twice. The first match has to win: a binary search would
    // look at 3 in the middle, go right and return 2 for glyph 8 instead of 0.
    const uint16_t glyphs[3] = {8, 3, 8};
    const LayoutCoverage list{1, 3, glyphs, nullptr};
    EXPECT_EQ(Coverage_GetIndex(&list, 8), 0);
    EXPECT_EQ(Coverage_GetIndex(&list, 3), 1);
    EXPECT_EQ(Coverage_GetIndex(&list, 4), -1);
}

TEST(OpenTypeLayout, ContextFormatsOtherThanClassesAreKeptEmpty)
{
    // A chaining context subtable of format 3: backtrack 0, input 1 coverage, lookahead 0, no
    // records; then a context subtable of format 2 with one class set and one rule.
    Bytes chain3;
    Put16(chain3, 3);
    Put16(chain3, 0);
    Put16(chain3, 1);
    // Six 16-bit fields come before the coverage, hence 12. The offset and the coverage are well
    // formed, so the empty record expected below is due to the format and not to a bad offset.
    Put16(chain3, 12);
    Put16(chain3, 0);
    Put16(chain3, 0);
    Put16(chain3, 1); // coverage at 12
    Put16(chain3, 1);
    Put16(chain3, 40);
    Bytes context2;
    Put16(context2, 2);
    // Five 16-bit fields make 10 bytes, the coverage takes 6 and the class definition 10, which
    // gives the offsets 10, 16 and 26. Adding a field to any part moves all that follow it.
    Put16(context2, 10); // coverage
    Put16(context2, 16); // class definition
    Put16(context2, 1);  // one class set
    Put16(context2, 26);
    Put16(context2, 1); // coverage: format 1, one glyph (40)
    Put16(context2, 1);
    Put16(context2, 40);
    Put16(context2, 1); // class definition format 1 from 40, 2 values
    Put16(context2, 40);
    Put16(context2, 2);
    Put16(context2, 1);
    Put16(context2, 2);
    Put16(context2, 1); // class set at 26: one rule at 4
    // This offset counts from the class set and not from the subtable; the rule follows the set's
    // count and its one offset.
    Put16(context2, 4);
    Put16(context2, 2); // glyphCount 2, one record
    Put16(context2, 1);
    Put16(context2, 2); // second class
    Put16(context2, 1); // record: sequence 1, lookup 0
    Put16(context2, 0);
    OpenTypeLayout layout;
    ASSERT_TRUE(LoadBytes(layout, Font(Gsub(ScriptList({{"latn", 0}}), {{"calt", {0, 1}}},
                                            {Lookup(6, chain3), Lookup(5, context2)}))));
    const LayoutGsub& gsub = layout.GetGsub();
    ASSERT_EQ(gsub.lookupCount, 2);
    // The subtable stays in the array with its format number, so the positions of lookups and
    // subtables still match the file. Code that walks it must cope with a coverage of count 0 and
    // null class sets.
    const LayoutSubtable& kept = gsub.lookups[0].subtables[0];
    EXPECT_EQ(kept.format, 3);
    EXPECT_EQ(kept.coverage.count, 0);
    EXPECT_EQ(kept.classSetCount, 0);
    EXPECT_EQ(kept.classSets, nullptr);
    const LayoutSubtable& read = gsub.lookups[1].subtables[0];
    EXPECT_EQ(Coverage_GetIndex(&read.coverage, 40), 0);
    EXPECT_EQ(ClassDef_GetClass(&read.classDef, 41), 2);
    ASSERT_EQ(read.classSetCount, 1);
    ASSERT_EQ(read.classSets[0].ruleCount, 1);
    const LayoutClassRule& rule = read.classSets[0].rules[0];
    // The count includes the first glyph, which the coverage selects, so input holds one class
    // fewer. Here inputCount is 2 and input[0] is already the class of the second glyph.
    EXPECT_EQ(rule.inputCount, 2);
    EXPECT_EQ(rule.input[0], 2);
    ASSERT_EQ(rule.substCount, 1);
    EXPECT_EQ(rule.substitutions[0].sequenceIndex, 1);
    EXPECT_EQ(rule.substitutions[0].lookupListIndex, 0);
}

// A bad offset must cost no more than the record it leads to: the load still succeeds, the counts
// stay as the file gives them, and whatever can be read around the bad part is kept.
TEST(OpenTypeLayout, OffsetsOutsideTheirTableLeaveTheRecordEmpty)
{
    // The lookup's subtable offset points far past the table; the coverage of the second lookup
    // as well.
    Bytes badLookup;
    // Written by hand because the Lookup helper writes the subtable offset 8, which is a good one.
    Put16(badLookup, 1);
    Put16(badLookup, 0);
    Put16(badLookup, 1);
    Put16(badLookup, 0xF000);
    Bytes badCoverage;
    Put16(badCoverage, 1);
    Put16(badCoverage, 0xE000);
    Put16(badCoverage, 1);
    OpenTypeLayout layout;
    ASSERT_TRUE(LoadBytes(layout, Font(Gsub(ScriptList({{"latn", 0}}), {{"liga", {0, 1}}},
                                            {badLookup, Lookup(1, badCoverage)}))));
    const LayoutGsub& gsub = layout.GetGsub();
    ASSERT_EQ(gsub.lookupCount, 2);
    ASSERT_EQ(gsub.lookups[0].subTableCount, 1);
    // Format 0 marks a subtable that could not be read; the entry itself exists, as the count of 1
    // promises.
    EXPECT_EQ(gsub.lookups[0].subtables[0].format, 0);
    // The subtable lies inside the table and only its coverage does not, so the delta is read all
    // the same.
    EXPECT_EQ(gsub.lookups[1].subtables[0].deltaGlyphID, 1);
    EXPECT_EQ(gsub.lookups[1].subtables[0].coverage.count, 0);
    // Glyph 0 is asked for because it would match a zeroed entry; a coverage of count 0 must give
    // -1 before any glyph is compared.
    EXPECT_EQ(Coverage_GetIndex(&gsub.lookups[1].subtables[0].coverage, 0), -1);
}

TEST(OpenTypeLayout, LigaturesOfNoComponentAndIndicesPastTheirListsArePassedOver)
{
    // Ligature substitution: coverage (glyph 7), one set with two ligatures: component count 0
    // and a proper two-glyph ligature 7 + 8 -> 30.
    Bytes ligature;
    Put16(ligature, 1);
    Put16(ligature, 8);  // coverage
    Put16(ligature, 1);  // one set
    // The header takes 8 bytes and the coverage 6, which puts the set at 14. Ligature offsets
    // count from the set: 6 bytes of count and offsets, then 4 bytes for the first ligature, so
    // the second starts at 10.
    Put16(ligature, 14); // set
    Put16(ligature, 1); // coverage: glyph 7
    Put16(ligature, 1);
    Put16(ligature, 7);
    Put16(ligature, 2); // set at 14: two ligatures at 6 and 10
    Put16(ligature, 6);
    Put16(ligature, 10);
    Put16(ligature, 99); // ligature glyph 99, count 0
    // A component count includes the first glyph, and the file stores one fewer. A count of 0
    // would make that minus one, so the reader must catch it before sizing or reading the list.
    Put16(ligature, 0);
    Put16(ligature, 30); // ligature glyph 30, count 2, component 8
    Put16(ligature, 2);
    Put16(ligature, 8);
    // The feature names lookups 0 and 5 (there is one lookup); the language system names
    // features 3 (past the list) and 0.
    Bytes scripts;
    // Built by hand because ScriptList writes one feature index per language system, and two are
    // needed here. The script table follows the count and a single record, at 2 + 6 = 8.
    Put16(scripts, 1);
    PutTag(scripts, "arab");
    Put16(scripts, 8);
    Put16(scripts, 4);
    Put16(scripts, 0);
    Put16(scripts, 0);
    Put16(scripts, 0xFFFF);
    Put16(scripts, 2);
    Put16(scripts, 3);
    Put16(scripts, 0);
    OpenTypeLayout layout;
    ASSERT_TRUE(LoadBytes(layout, Font(Gsub(scripts, {{"rlig", {0, 5}}}, {Lookup(4, ligature)}))));
    const LayoutSubtable& sub = layout.GetGsub().lookups[0].subtables[0];
    ASSERT_EQ(sub.ligatureSetCount, 1);
    ASSERT_EQ(sub.ligatureSets[0].ligatureCount, 2);
    EXPECT_EQ(sub.ligatureSets[0].ligatures[0].componentCount, 0);
    // The damaged ligature keeps its place in the set with no components, so the good one after it
    // is still at index 1. Code that matches ligatures must check the count before it follows this
    // pointer.
    EXPECT_EQ(sub.ligatureSets[0].ligatures[0].components, nullptr);
    EXPECT_EQ(sub.ligatureSets[0].ligatures[1].ligatureGlyph, 30);
    EXPECT_EQ(sub.ligatureSets[0].ligatures[1].componentCount, 2);
    EXPECT_EQ(sub.ligatureSets[0].ligatures[1].components[0], 8);

    LayoutFeatureRequest requests[2];
    requests[0].tag = LayoutTag("rlig");
    requests[1].tag = LayoutTag("init");
    // The null entry is a marker: if CollectLookups cleared or filled the list of a feature it
    // cannot find, the size check at the end would notice.
    requests[1].lookups.push_back(nullptr); // not found: kept as it was
    const uint32_t script = LayoutTag("arab");
    layout.CollectLookups(&script, nullptr, requests, 2);
    // Feature 3 and lookup 5 do not exist and are skipped without ending the search: feature 0
    // comes after the bad index and still delivers lookup 0.
    ASSERT_EQ(requests[0].lookups.size(), 1u);
    // The request holds a pointer into the layout's own lookup array, not a copy of the lookup.
    EXPECT_EQ(requests[0].lookups[0], &layout.GetGsub().lookups[0]);
    EXPECT_EQ(requests[1].lookups.size(), 1u);
}

// The font has no GSUB, so this also shows that GDEF is read without one.
TEST(OpenTypeLayout, GlyphDefinitionTable)
{
    Bytes gdef;
    Put32(gdef, 0x00010000);
    // The version and four 16-bit offsets take 12 bytes. The class definition behind them is 10
    // bytes long and ends at 22, so one padding word brings the attach list to 24.
    Put16(gdef, 12); // glyph classes
    Put16(gdef, 24); // attach list
    // Null offsets for the two remaining header entries, ligature carets and mark attachment
    // classes.
    Put16(gdef, 0);
    Put16(gdef, 0);
    Put16(gdef, 2); // class definition format 2: glyphs 3..4 class 3
    Put16(gdef, 1);
    Put16(gdef, 3);
    Put16(gdef, 4);
    Put16(gdef, 3);
    Put16(gdef, 0); // pad to 24
    // Offsets in the attach list count from its own start: three 16-bit fields, then the 6-byte
    // coverage at 6, then the points at 12.
    Put16(gdef, 6); // attach list: coverage at 6, one glyph, its points at 12
    Put16(gdef, 1);
    Put16(gdef, 12);
    Put16(gdef, 1); // coverage: glyph 4
    Put16(gdef, 1);
    Put16(gdef, 4);
    Put16(gdef, 2); // two points: 5 and 9
    Put16(gdef, 5);
    Put16(gdef, 9);
    OpenTypeLayout layout;
    ASSERT_TRUE(LoadBytes(layout, Font({}, gdef)));
    const LayoutGdef& read = layout.GetGdef();
    EXPECT_EQ(read.version, 0x00010000u);
    EXPECT_EQ(ClassDef_GetClass(&read.glyphClassDef, 4), 3);
    EXPECT_EQ(ClassDef_GetClass(&read.glyphClassDef, 5), 0);
    EXPECT_EQ(Coverage_GetIndex(&read.attachCoverage, 4), 0);
    ASSERT_EQ(read.attachGlyphCount, 1);
    ASSERT_EQ(read.attachPoints[0].pointCount, 2);
    EXPECT_EQ(read.attachPoints[0].pointIndices[1], 9);
}

namespace {

// Glyph ids a coverage covers, counted, with the smallest and the largest.
void CoverageSpan(const LayoutCoverage& coverage, int* count, int* low, int* high)
{
    *count = 0;
    *low = 65536;
    *high = -1;
    // The starting values lie outside the 16-bit glyph range, so the first glyph replaces both,
    // and an empty coverage reports 0, 65536 and -1. Range ends are inclusive, and the int counter
    // can step past an end of 65535 where a 16-bit one would wrap.
    const auto add = [&](int glyph) {
        ++*count;
        *low = std::min(*low, glyph);
        *high = std::max(*high, glyph);
    };
    if (coverage.format == 1)
        for (int i = 0; i < coverage.count; ++i)
            add(coverage.glyphs[i]);
    else
        for (int i = 0; i < coverage.count; ++i)
            for (int g = coverage.ranges[i].start; g <= coverage.ranges[i].end; ++g)
                add(g);
}

} // namespace

// The two faces differ in whether they have a GSUB, so reading the wrong directory shows up in
// both directions.
TEST(OpenTypeLayout, CollectionFacesReadTheirOwnDirectory)
{
    // A face without layout tables, then DejaVu Sans (fontTools builds the collection).
    const Bytes collection = ReadFile(FixturePath("dejavu-second.ttc"));
    if (collection.empty())
        GTEST_SKIP() << "fonts-dejavu-core not installed";
    OpenTypeLayout second;
    ASSERT_TRUE(LoadBytes(second, collection, 1));
    EXPECT_TRUE(second.HeadIsValid());
    // A tag of 0 stands for a table the face does not have; compare the check on face 0 below.
    EXPECT_NE(second.GetTable(OpenTypeLayout::kTableGsub).tag, 0u);
    EXPECT_TRUE(second.SupportsScript("arab", nullptr));
    EXPECT_NE(ScriptList_FindLangSys(&second.GetGsub().scriptList, LayoutTag("arab"), 0, true), nullptr);

    OpenTypeLayout first;
    ASSERT_TRUE(LoadBytes(first, collection, 0));
    EXPECT_TRUE(first.HeadIsValid());
    EXPECT_EQ(first.GetTable(OpenTypeLayout::kTableGsub).tag, 0u);
    EXPECT_FALSE(first.SupportsScript("arab", nullptr));

    // One past the last face, a negative index, and one so large that multiplying it by the 4-byte
    // size of a directory offset no longer fits in 32 bits. Each must be refused before it is used
    // to read an offset.
    for (const int32_t index : {2, -1, INT32_MAX}) {
        OpenTypeLayout past;
        EXPECT_FALSE(LoadBytes(past, collection, index)) << index;
        EXPECT_FALSE(past.SupportsScript("arab", nullptr)) << index;
    }
}

// Each line of the fixture starts with a key that selects the check, and the rest of the line
// holds its values. The lines are checked independently, but an ASSERT that fails ends the whole
// test.
TEST(OpenTypeLayout, DejaVuSansAgreesWithFontTools)
{
    std::ifstream values(FixturePath("DejaVuSans.layout"));
    if (!values)
        GTEST_SKIP() << "fonts-dejavu-core not installed";
    const Bytes font = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    OpenTypeLayout layout;
    ASSERT_TRUE(LoadBytes(layout, font));
    const LayoutGsub& gsub = layout.GetGsub();
    const uint32_t arab = LayoutTag("arab");
    // Strict lookup, so that a missing arab script gives null and is not hidden by the fallback to
    // DFLT or to the first script.
    const LayoutLangSys* arabic = ScriptList_FindLangSys(&gsub.scriptList, arab, 0, true);
    ASSERT_NE(arabic, nullptr);
    EXPECT_TRUE(layout.SupportsScript("arab", nullptr));
    EXPECT_FALSE(layout.SupportsScript("deva", nullptr));

    std::string line;
    int checked = 0;
    while (std::getline(values, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "scripts") {
            std::string tag;
            std::vector<uint32_t> expected;
            while (in >> tag) {
                // The values are split at white space, so a space within a tag is written as an
                // underscore: nko_ becomes the tag with a trailing space.
                for (char& c : tag)
                    c = c == '_' ? ' ' : c;
                expected.push_back(LayoutTag(tag.c_str()));
            }
            ASSERT_EQ(gsub.scriptList.count, expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(gsub.scriptList.scripts[i].tag, expected[i]) << i;
        } else if (key == "feature") {
            std::string tag;
            in >> tag;
            LayoutFeatureRequest request;
            request.tag = LayoutTag(tag.c_str());
            layout.CollectLookups(&arab, nullptr, &request, 1);
            // The indices from the file are turned into pointers into the layout, which is what
            // CollectLookups delivers. The vectors are compared whole, so the order of the lookups
            // counts as well as their set.
            std::vector<const LayoutLookup*> expected;
            int index;
            while (in >> index)
                expected.push_back(&gsub.lookups[index]);
            EXPECT_EQ(request.lookups, expected) << tag;
        } else if (key == "langsys") {
            // The script record itself is needed to list its language systems, and
            // ScriptList_FindLangSys returns just one of them, hence the search by hand.
            const LayoutScript* script = nullptr;
            for (int i = 0; i < gsub.scriptList.count; ++i)
                if (gsub.scriptList.scripts[i].tag == arab)
                    script = &gsub.scriptList.scripts[i];
            ASSERT_NE(script, nullptr);
            std::string tag;
            int i = 0;
            while (in >> tag) {
                // Language tags shorter than four letters are padded with spaces: URD becomes the
                // tag used for Urdu elsewhere in these tests.
                tag.resize(4, ' ');
                ASSERT_LT(i, script->langSysCount);
                EXPECT_EQ(script->langSys[i++].tag, LayoutTag(tag.c_str()));
            }
            // Catches language systems that the reader has and the fixture does not list; the
            // check in the loop catches the opposite case.
            EXPECT_EQ(i, script->langSysCount);
        } else if (key == "lookup") {
            int index, type, flag, subtables;
            in >> index >> type >> flag >> subtables;
            ASSERT_LT(index, gsub.lookupCount);
            const LayoutLookup& lookup = gsub.lookups[index];
            EXPECT_EQ(lookup.lookupType, type) << index;
            EXPECT_EQ(lookup.lookupFlag, flag) << index;
            EXPECT_EQ(lookup.subTableCount, subtables) << index;
            int count, low, high;
            // The coverage figures are optional: on a line that ends after the subtable count the
            // extraction fails and this part is skipped. They describe the first subtable.
            if (in >> count >> low >> high) {
                int got, gotLow, gotHigh;
                CoverageSpan(lookup.subtables[0].coverage, &got, &gotLow, &gotHigh);
                EXPECT_EQ(got, count) << index;
                EXPECT_EQ(gotLow, low) << index;
                EXPECT_EQ(gotHigh, high) << index;
            }
        } else if (key == "ligature") {
            int index, first, component, result;
            in >> index >> first >> component >> result;
            const LayoutSubtable& sub = gsub.lookups[index].subtables[0];
            // The coverage index of the first glyph is also the index of its ligature set, so it
            // is checked against the number of sets before it is used.
            const int32_t at = Coverage_GetIndex(&sub.coverage, uint16_t(first));
            ASSERT_GE(at, 0);
            ASSERT_LT(at, sub.ligatureSetCount);
            // A set holds the ligatures that share a first glyph, so the whole set is searched. A
            // match needs a count of 2, which means a single stored component beside the first
            // glyph.
            bool found = false;
            const LayoutLigatureSet& set = sub.ligatureSets[at];
            for (int i = 0; i < set.ligatureCount; ++i)
                found |= set.ligatures[i].componentCount == 2 && set.ligatures[i].components[0] == component &&
                         set.ligatures[i].ligatureGlyph == result;
            EXPECT_TRUE(found) << line;
        } else if (key == "gdef") {
            // The version is read as one decimal number, so 1.0, which is 0x00010000, appears in
            // the fixture as 65536.
            uint32_t version;
            in >> version;
            EXPECT_EQ(layout.GetGdef().version, version);
        } else if (key == "class") {
            int glyph, glyphClass;
            in >> glyph >> glyphClass;
            EXPECT_EQ(ClassDef_GetClass(&layout.GetGdef().glyphClassDef, uint16_t(glyph)), glyphClass) << glyph;
        }
        ++checked;
    }
    // Guards against passing on an empty or cut-off fixture, for which the loop would have
    // compared little or nothing.
    EXPECT_GT(checked, 40);
}
