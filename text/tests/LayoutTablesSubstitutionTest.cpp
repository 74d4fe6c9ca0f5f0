// The shaper's view of a font's own layout tables: a hand-built GSUB and GDEF read by the
// layout reader, answered through LayoutTablesSubstitution. (The same path over DejaVu Sans,
// against hb-shape, is in ShapingReferencesTest.)

#include "text/layout/LayoutTablesSubstitution.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/engine/OpenTypeLayout.h"
#include "text/engine/tests/support/EngineTestSupport.h"
#include "text/fonts/OutlineFont.h"

#include <gtest/gtest.h>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// One lookup of one subtable right behind its header.
Bytes Lookup(uint16_t type, uint16_t flag, const Bytes& subtable)
{
    Bytes lookup;
    for (uint32_t v : {uint32_t(type), uint32_t(flag), 1u, 8u})
        Put16(lookup, v);
    Append(lookup, subtable);
    return lookup;
}

// GSUB: script "arab" whose default language system has features 0 and 1; feature 0 "rlig"
// has lookup 1, feature 1 "init" lookups 0 and 9 (past the list). Lookup 0: single format 1,
// glyph 5 + 3. Lookup 1 (ignoring marks): ligatures of glyph 7, one of component count 0
// (glyph 99) and 7 + 8 -> 30. GDEF: glyphs 8 and 9 of classes 3 and 1.
Bytes TestFont()
{
    Bytes scripts;
    Put16(scripts, 1);
    Put32(scripts, Tag("arab"));
    Put16(scripts, 8);                                  // script table
    for (uint32_t v : {4u, 0u, 0u, 0xFFFFu, 2u, 0u, 1u}) // default LangSys at 4, no others
        Put16(scripts, v);
    Bytes features;
    Put16(features, 2);
    Put32(features, Tag("rlig"));
    Put16(features, 14);
    Put32(features, Tag("init"));
    Put16(features, 20);
    for (uint32_t v : {0u, 1u, 1u, 0u, 2u, 0u, 9u})
        Put16(features, v);
    Bytes single;
    for (uint32_t v : {1u, 6u, 3u, 1u, 1u, 5u}) // format 1, coverage at 6, delta 3, coverage {5}
        Put16(single, v);
    Bytes ligature;
    for (uint32_t v : {1u, 8u, 1u, 14u, 1u, 1u, 7u, 2u, 6u, 10u, 99u, 0u, 30u, 2u, 8u})
        Put16(ligature, v);
    const Bytes lookup0 = Lookup(1, 0, single), lookup1 = Lookup(4, 0x0008, ligature);
    Bytes lookups;
    Put16(lookups, 2);
    Put16(lookups, 6);
    Put16(lookups, uint32_t(6 + lookup0.size()));
    Append(lookups, lookup0);
    Append(lookups, lookup1);

    Bytes gsub;
    Put32(gsub, 0x00010000);
    Put16(gsub, 10);
    Put16(gsub, uint32_t(10 + scripts.size()));
    Put16(gsub, uint32_t(10 + scripts.size() + features.size()));
    Append(gsub, scripts);
    Append(gsub, features);
    Append(gsub, lookups);

    Bytes gdef;
    Put32(gdef, 0x00010000);
    for (uint32_t v : {12u, 0u, 0u, 0u, 1u, 8u, 2u, 3u, 1u}) // class definition at 12: format 1 from 8
        Put16(gdef, v);
    return BuildSfnt({{"head", HeadTable(2048)}, {"GSUB", gsub}, {"GDEF", gdef}});
}

class LayoutTablesSubstitutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bytes bytes = TestFont();
        auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), false);
        stream->AddRef();
        ASSERT_TRUE(mLayout.Load(stream));
        stream->Release();
        mTables.SetTables(&mLayout);
    }

    OpenTypeLayout mLayout;
    LayoutTablesSubstitution mTables;
};

} // namespace

TEST_F(LayoutTablesSubstitutionTest, ScriptsClassesAndFeatureLookups)
{
    EXPECT_TRUE(mTables.HasScript(MakeTag("arab")));
    EXPECT_FALSE(mTables.HasScript(MakeTag("latn")));
    EXPECT_EQ(mTables.GetGlyphClass(8), 3);
    EXPECT_EQ(mTables.GetGlyphClass(9), 1);
    EXPECT_EQ(mTables.GetGlyphClass(7), 0);

    std::vector<uint32_t> lookups{42};
    ASSERT_TRUE(mTables.GetFeatureLookups(MakeTag("arab"), MakeTag("init"), &lookups));
    EXPECT_EQ(lookups, std::vector<uint32_t>{0}); // 9 names no lookup
    ASSERT_TRUE(mTables.GetFeatureLookups(MakeTag("arab"), MakeTag("rlig"), &lookups));
    EXPECT_EQ(lookups, std::vector<uint32_t>{1});
    // A feature the language system lacks, a script the list lacks: out stays as it was.
    EXPECT_FALSE(mTables.GetFeatureLookups(MakeTag("arab"), MakeTag("liga"), &lookups));
    EXPECT_FALSE(mTables.GetFeatureLookups(MakeTag("latn"), MakeTag("init"), &lookups));
    EXPECT_EQ(lookups, std::vector<uint32_t>{1});
}

TEST_F(LayoutTablesSubstitutionTest, SingleSubstitutionAndLookupsPastTheList)
{
    EXPECT_EQ(mTables.GetLookupType(0), IGlyphSubstitution::kSingle);
    EXPECT_EQ(mTables.GetLookupFlag(0), 0);
    ASSERT_EQ(mTables.GetSubtableCount(0), 1u);
    EXPECT_EQ(mTables.GetSubtableFormat(0, 0), 1);
    EXPECT_EQ(mTables.GetCoverageIndex(0, 0, 5), 0);
    EXPECT_EQ(mTables.GetCoverageIndex(0, 0, 6), -1);
    EXPECT_EQ(mTables.GetSingleDelta(0, 0), 3);
    const uint16_t unset = 0;
    const uint16_t* glyphs = &unset;
    EXPECT_EQ(mTables.GetSubstitutes(0, 0, 0, &glyphs), 0u); // format 1 has no list
    EXPECT_EQ(glyphs, nullptr);

    EXPECT_EQ(mTables.GetLookupType(2), 0);
    EXPECT_EQ(mTables.GetSubtableCount(2), 0u);
    EXPECT_EQ(mTables.GetSubtableFormat(0, 1), 0);
    EXPECT_EQ(mTables.GetCoverageIndex(0, 1, 5), -1);
    EXPECT_EQ(mTables.GetLigatureCount(0, 0, 0), 0u);
}

TEST_F(LayoutTablesSubstitutionTest, ALigatureOfNoComponentIsPassedOver)
{
    EXPECT_EQ(mTables.GetLookupType(1), IGlyphSubstitution::kLigature);
    EXPECT_EQ(mTables.GetLookupFlag(1), IGlyphSubstitution::kIgnoreMarks);
    ASSERT_EQ(mTables.GetCoverageIndex(1, 0, 7), 0);
    ASSERT_EQ(mTables.GetLigatureCount(1, 0, 0), 2u);
    IGlyphSubstitution::Ligature ligature;
    EXPECT_FALSE(mTables.GetLigature(1, 0, 0, 0, &ligature)); // glyph 99, no components
    ASSERT_TRUE(mTables.GetLigature(1, 0, 0, 1, &ligature));
    EXPECT_EQ(ligature.mGlyph, 30);
    ASSERT_EQ(ligature.mComponentCount, 2u);
    ASSERT_NE(ligature.mComponents, nullptr);
    EXPECT_EQ(ligature.mComponents[0], 8);
    EXPECT_FALSE(mTables.GetLigature(1, 0, 0, 2, &ligature));
    EXPECT_EQ(mTables.GetLigatureCount(1, 0, 1), 0u);
}

TEST(LayoutTablesSubstitution, TheSourceAnswersOnlyReadTables)
{
    LayoutTablesSubstitution adapter;
    EXPECT_EQ(FontLayoutTables(nullptr, &adapter), nullptr);
    OutlineFont unopened; // its tables are not read
    EXPECT_EQ(FontLayoutTables(&unopened, &adapter), nullptr);
    EXPECT_FALSE(adapter.HasScript(MakeTag("arab"))); // no tables: every answer empty
    EXPECT_EQ(adapter.GetLookupType(0), 0);
    OpenTypeLayout unread;
    adapter.SetTables(&unread);
    EXPECT_EQ(adapter.GetSubtableCount(0), 0u);
    EXPECT_EQ(adapter.GetCoverageIndex(0, 0, 1), -1);
}
