// The engine against outside references, on the faces tools/make_engine_fonts.py builds with
// fontTools and on every Debian face of fonts-dejavu-core and fonts-liberation: table values and
// name strings against what fontTools reads (<face>.values), character maps against FreeType's
// FT_Get_Char_Index for every BMP code, and glyph records against FT_Load_Glyph with
// FT_LOAD_NO_SCALE (points, on-curve flags, contour ends, composite components).
//
// Expected differences: FreeType moves an outline so that its origin phantom point (xMin - lsb)
// lies at 0, where the engine keeps the points as stored and the origin in phantom point 0; an
// 'sloc' face's em is 2048 for the engine whatever 'head' says; FreeType resolves the character map it is given to the same subtable
// (the test selects it by platform and encoding); FreeType has no reader for the engine's own
// format 9999, whose expected glyphs come from the generator instead.
#include "text/engine/CharacterMap.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/Kerning.h"
#include "text/engine/SfntTables.h"
#include "text/engine/TrueTypeGlyph.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <sstream>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// "key value value ..." lines; name records and text values are kept as text.
struct Values
{
    // Lines with the same key add to one list, so a long table may be split over several lines of
    // the file.
    std::map<std::string, std::vector<int64_t>> numbers;
    std::vector<std::vector<std::string>> names;

    // A file that can't be opened gives an empty Values and no error here; SetUp catches that by
    // requiring numbers to hold something.
    static Values Read(const std::string& path)
    {
        Values v;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            // Name records keep their words unparsed because the last field is a run of hex digits
            // or "-", which integer extraction would garble.
            if (key == "name") {
                std::vector<std::string> fields;
                std::string f;
                while (words >> f)
                    fields.push_back(f);
                v.names.push_back(fields);
                continue;
            }
            std::vector<int64_t>& list = v.numbers[key];
            int64_t n;
            // Extraction stops at the first word that is not a decimal integer, so a key whose
            // value is text stays in the map with an empty list.
            while (words >> n)
                list.push_back(n);
        }
        return v;
    }
    // Looks a key up without inserting it. Tests take an empty list to mean that the face lacks
    // the table, and call at() on keys that must be there, which throws instead of reading past
    // the end.
    const std::vector<int64_t>& operator[](const std::string& key) const
    {
        // The result is a reference, so the list for a missing key has to outlive the call.
        static const std::vector<int64_t> none;
        auto it = numbers.find(key);
        return it == numbers.end() ? none : it->second;
    }
};

struct Face
{
    std::string file;   // the face's path
    std::string values; // its .values
    // Used on both sides: copied to the engine font in SetUp and matched against FreeType's maps
    // in SelectFreeTypeMap.
    int16_t platform, encoding;
    // Position within a collection; entries that leave it out get 0, the only face of a plain font
    // file.
    int index = 0;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter. The index tells
// apart the two faces that share collection.ttc.
void PrintTo(const Face& face, std::ostream* out) { *out << face.file << " #" << face.index; }

// Runs while the parameterized tests are being registered, before any SetUp, so nothing can be
// asserted here. Without system-faces.txt the loop adds nothing and the fixture faces are still
// tested.
std::vector<Face> Faces()
{
    std::vector<Face> faces = {
        {FixturePath("cmap4.ttf"), FixturePath("cmap4.values"), 3, 1},
        {FixturePath("cmap0.ttf"), FixturePath("cmap0.values"), 1, 0},
        {FixturePath("cmap2.ttf"), FixturePath("cmap2.values"), 3, 3},
        {FixturePath("cmap6.ttf"), FixturePath("cmap6.values"), 3, 1},
        {FixturePath("cmap9999.ttf"), FixturePath("cmap9999.values"), 3, 1},
        {FixturePath("sloc.ttf"), FixturePath("sloc.values"), 3, 1},
        {FixturePath("fvar.ttf"), FixturePath("fvar.values"), 3, 1},
        {FixturePath("collection.ttc"), FixturePath("collection-0.values"), 3, 1, 0},
        {FixturePath("collection.ttc"), FixturePath("collection-1.values"), 3, 1, 1},
    };
    // The Debian faces the generator found.
    std::ifstream list(FixturePath("system-faces.txt"));
    std::string path, stem;
    // Words are split at white space, so a path or stem containing a space would shift every pair
    // after it.
    while (list >> path >> stem)
        faces.push_back({path, FixturePath(stem + ".values"), 3, 1});
    return faces;
}

// Opens one face twice for each test, with the engine from mBytes and with FreeType from the
// file's path. mBytes is a member so that it is still there when TearDown closes the engine's
// font.
class ReferenceFacesTest : public EngineTest, public ::testing::WithParamInterface<Face>
{
protected:
    // A failed ASSERT leaves SetUp early; GoogleTest then skips the test body but still calls
    // TearDown, which is why the handles start as null.
    void SetUp() override
    {
        EngineTest::SetUp();
        mBytes = ReadFile(GetParam().file);
        ASSERT_FALSE(mBytes.empty()) << GetParam().file;
        mValues = Values::Read(GetParam().values);
        ASSERT_FALSE(mValues.numbers.empty()) << GetParam().values;
        // Starts as a nonzero value so that the check for 0 also shows that Open wrote it.
        int error = -1;
        mFont = Open(mBytes, 2, &error, GetParam().index);
        ASSERT_EQ(error, 0);
        mFont->mapPlatform = GetParam().platform;
        mFont->mapEncoding = GetParam().encoding;
        ASSERT_EQ(FT_Init_FreeType(&mLibrary), 0);
        ASSERT_EQ(FT_New_Face(mLibrary, GetParam().file.c_str(), GetParam().index, &mFace), 0);
    }
    void TearDown() override
    {
        // The face goes before the library: FT_Done_FreeType destroys the faces still open in it,
        // and a later FT_Done_Face would use freed memory.
        if (mFace)
            FT_Done_Face(mFace);
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
        if (mFont)
            Close(mFont);
        EngineTest::TearDown();
    }
    // Selects FreeType's character map of the face's platform and encoding.
    bool SelectFreeTypeMap()
    {
        // FT_New_Face selects a Unicode map by itself when it finds one, which would be the wrong
        // one for the faces tested through (1, 0) or (3, 3). Returns false if no map has the pair.
        for (int i = 0; i < mFace->num_charmaps; ++i) {
            FT_CharMap map = mFace->charmaps[i];
            if (map->platform_id == GetParam().platform && map->encoding_id == GetParam().encoding)
                return FT_Set_Charmap(mFace, map) == 0;
        }
        return false;
    }

    Bytes mBytes;
    Values mValues;
    FontObject* mFont = nullptr;
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// Built from the .values path, since both faces of the collection share a font path and test names
// must be unique. ".../collection-0.values" gives "collection-0" and then "collection_0", as
// GoogleTest accepts only letters, digits and underscores.
std::string FaceName(const ::testing::TestParamInfo<Face>& info)
{
    std::string name = info.param.values.substr(info.param.values.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    // isalnum is undefined for a negative char, hence the cast.
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

TEST_P(ReferenceFacesTest, TableValuesAsFontToolsReadsThem)
{
    EXPECT_EQ(FontObject_GetUnitsPerEm(mFont), mValues["sloc"].empty() ? mValues["unitsPerEm"].at(0) : 2048);
    EXPECT_EQ(mFont->head->indexToLocFormat, mValues["indexToLocFormat"].at(0));
    EXPECT_EQ(mFont->maxp->numGlyphs, mValues["numGlyphs"].at(0));
    EXPECT_EQ(mFont->glyphCount, mValues["numGlyphs"].at(0));
    // The numbers are matched by position alone, so the generator has to write them in the order
    // of the checks below.
    const auto& hhea = mValues["hhea"];
    ASSERT_NE(mFont->hhea, nullptr);
    EXPECT_EQ(mFont->hhea->ascender, hhea.at(0));
    EXPECT_EQ(mFont->hhea->descender, hhea.at(1));
    EXPECT_EQ(mFont->hhea->lineGap, hhea.at(2));
    EXPECT_EQ(mFont->hhea->advanceMax, hhea.at(3));
    EXPECT_EQ(mFont->hhea->caretSlopeRise, hhea.at(4));
    EXPECT_EQ(mFont->hhea->caretSlopeRun, hhea.at(5));
    EXPECT_EQ(mFont->hhea->numberOfLongMetrics, hhea.at(6));
    const auto& post = mValues["post"];
    EXPECT_EQ(mFont->underlinePosition, post.at(0));
    EXPECT_EQ(mFont->underlineThickness, post.at(1));
    EXPECT_EQ(mFont->isFixedPitch, uint32_t(post.at(2)));
    if (!mValues["os2"].empty()) {
        EXPECT_EQ(mFont->firstChar, mValues["os2"].at(0));
        EXPECT_EQ(mFont->lastChar, mValues["os2"].at(1));
    }
    const auto& hmtx = mValues["hmtx"];
    ASSERT_NE(mFont->hmtx, nullptr);
    // The list holds an advance and a bearing for each glyph: glyph 3 has entries 6 and 7.
    // Checking the size first keeps the loop inside it.
    ASSERT_EQ(size_t(mFont->hmtx->glyphCount) * 2, hmtx.size());
    for (int32_t g = 0; g < mFont->hmtx->glyphCount; ++g) {
        ASSERT_EQ(mFont->hmtx->advances[g], hmtx[2 * size_t(g)]) << g;
        ASSERT_EQ(mFont->hmtx->bearings[g], hmtx[2 * size_t(g) + 1]) << g;
        ASSERT_EQ(FontObject_GetAdvanceWidth(mFont, uint16_t(g)), hmtx[2 * size_t(g)]) << g;
    }
    const auto& loca = mValues["loca"];
    ASSERT_NE(mFont->loca, nullptr);
    ASSERT_EQ(size_t(mFont->loca->count), loca.size());
    for (size_t i = 0; i < loca.size(); ++i)
        ASSERT_EQ(mFont->loca->offsets[i], uint32_t(loca[i])) << i;
    const auto& kern = mValues["kern"];
    // With no pairs expected, the engine may have no kerning object, one without subtables, or a
    // first subtable without data.
    if (kern.empty()) {
        if (mFont->kerning && mFont->kerning->subtableCount > 0) {
            EXPECT_EQ(mFont->kerning->subtables[0].data, nullptr);
        }
    } else {
        ASSERT_NE(mFont->kerning, nullptr);
        // Each pair takes three numbers: left glyph, right glyph and adjustment.
        ASSERT_EQ(mFont->kerning->subtables[0].data->nPairs * size_t(3), kern.size());
        for (size_t i = 0; i < kern.size(); i += 3) {
            // dy starts at 1 so that the 0 expected below must come from the call.
            int16_t dx = 0, dy = 1;
            FontObject_GetKerning(mFont, int16_t(kern[i]), int16_t(kern[i + 1]), &dx, &dy);
            ASSERT_EQ(dx, kern[i + 2]) << kern[i] << " " << kern[i + 1];
            ASSERT_EQ(dy, 0);
        }
    }
}

TEST_P(ReferenceFacesTest, NameStringsAsFontToolsReadsThem)
{
    std::set<std::string> seen;
    for (const auto& f : mValues.names) {
        // Fields 0 to 3 are the platform, the encoding and the two numbers passed to the lookup;
        // field 5 is the string in hex. Field 4 is not used here.
        ASSERT_EQ(f.size(), 6u);
        // The engine finds the first record of a key.
        if (!seen.insert(f[0] + " " + f[1] + " " + f[2] + " " + f[3]).second)
            continue;
        // Two hex digits make a byte: "0041" becomes 0x00, 0x41. A lone "-" leaves raw empty.
        Bytes raw;
        for (size_t i = 0; f[5] != "-" && i + 1 < f[5].size(); i += 2)
            raw.push_back(uint8_t(std::stoi(f[5].substr(i, 2), nullptr, 16)));
        // The lookup takes platform and encoding from the font, not as arguments. This replaces
        // what SetUp chose, which affects no other test because each one opens its own font.
        mFont->mapPlatform = int16_t(std::stoi(f[0]));
        mFont->mapEncoding = int16_t(std::stoi(f[1]));
        char* text8 = nullptr;
        uint16_t* text16 = nullptr;
        int error = -1;
        FontObject_GetNameString(mFont, int16_t(std::stoi(f[2])), int16_t(std::stoi(f[3])), &text8, &text16, &error);
        ASSERT_EQ(error, 0);
        // Decides which of the two outputs to expect: 16-bit text if the length is even and one of
        // the first ten bytes is 0. Bytes 00 41 00 42 are wide; 41 42 are not, and neither is an
        // empty record.
        bool wide = false;
        if (raw.size() % 2 == 0)
            for (size_t i = 0; i < raw.size() && i < 10; ++i)
                wide = wide || raw[i] == 0;
        if (wide) {
            ASSERT_NE(text16, nullptr);
            // The record's bytes are big-endian: 00 41 must arrive as the unit 0x0041. The extra
            // unit after the last one is the terminator.
            for (size_t u = 0; u < raw.size() / 2; ++u)
                ASSERT_EQ(text16[u], uint16_t(raw[2 * u] << 8 | raw[2 * u + 1]));
            EXPECT_EQ(text16[raw.size() / 2], 0);
            // The returned string belongs to the caller and is freed through the font's memory
            // object.
            FontMemory_Free(mMem, text16);
        } else {
            ASSERT_NE(text8, nullptr);
            EXPECT_EQ(std::string(text8), std::string(raw.begin(), raw.end()));
            FontMemory_Free(mMem, text8);
        }
    }
}

TEST_P(ReferenceFacesTest, CharacterMapAgreesWithFreeType)
{
    const auto& own = mValues["cmap9999"];
    int error = -1;
    if (!own.empty()) {
        // No FreeType reader: the generator's glyphs, and 0 for every other code.
        std::map<int64_t, int64_t> expected;
        // The list alternates code and glyph.
        for (size_t i = 0; i < own.size(); i += 2)
            expected[own[i]] = own[i + 1];
        // The counter is wider than 16 bits because a uint16_t would wrap after 0xFFFF and the
        // loop would never end.
        for (uint32_t c = 0; c < 0x10000; ++c) {
            const uint16_t glyph = FontObject_CharToGlyph(mFont, uint16_t(c), &error);
            ASSERT_EQ(error, 0);
            ASSERT_EQ(glyph, expected.count(c) ? expected[c] : 0) << std::hex << c;
        }
        return;
    }
    ASSERT_TRUE(SelectFreeTypeMap());
    for (uint32_t c = 0; c < 0x10000; ++c) {
        const uint16_t glyph = FontObject_CharToGlyph(mFont, uint16_t(c), &error);
        ASSERT_EQ(error, 0);
        // FT_Get_Char_Index gives 0 for an unmapped code, so this also checks that the engine maps
        // nothing extra.
        ASSERT_EQ(glyph, FT_Get_Char_Index(mFace, c)) << std::hex << c;
    }
}

TEST_P(ReferenceFacesTest, GlyphsAgreeWithFreeType)
{
    ASSERT_EQ(mFont->glyphCount, mFace->num_glyphs);
    int components = 0;
    for (int32_t g = 0; g < mFont->glyphCount; ++g) {
        SCOPED_TRACE(g);
        int16_t advance = 0;
        FontVerticalOut vertical{};
        int error = -1;
        GlyphRecord* glyph = FontObject_GetGlyph(mFont, g, 0, &advance, &vertical, &error);
        ASSERT_EQ(error, 0);
        // FT_LOAD_NO_RECURSE makes FreeType hand over a composite as its list of components
        // instead of merging them into one outline, which is what allows the comparison below.
        ASSERT_EQ(FT_Load_Glyph(mFace, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
        FT_GlyphSlot slot = mFace->glyph;
        if (slot->format == FT_GLYPH_FORMAT_COMPOSITE) {
            // The engine marks a composite by a negative contour count.
            ASSERT_LT(glyph->contourCount, 0);
            // Index into the component data in 16-bit words. A component is its flags, its glyph,
            // one or two argument words, then 0, 1, 2 or 4 words of transform.
            int32_t at = 0;
            for (FT_UInt i = 0; i < slot->num_subglyphs; ++i) {
                FT_Int index, arg1, arg2;
                FT_UInt flags;
                FT_Matrix m;
                ASSERT_EQ(FT_Get_SubGlyph_Info(slot, i, &index, &flags, &arg1, &arg2, &m), 0);
                // Ensures that the flags, the glyph and at least one argument word are there
                // before they are read.
                ASSERT_LT(at + 2, glyph->componentLength);
                // v stays at the start of the component while at moves on, so the arguments are
                // v[2] and v[3] whatever at has become.
                const int16_t* v = glyph->components + at;
                const uint16_t ownFlags = uint16_t(v[0]);
                ASSERT_EQ(ownFlags, flags);
                ASSERT_EQ(uint16_t(v[1]), index);
                at += 2;
                // Arguments are signed offsets with this flag and unsigned point numbers without
                // it: the word 0xFFFE is -2 or 65534.
                const bool xy = ownFlags & kComponentArgsAreXY;
                int32_t a1, a2;
                if (ownFlags & kComponentArgsAreWords) {
                    a1 = xy ? v[2] : uint16_t(v[2]);
                    a2 = xy ? v[3] : uint16_t(v[3]);
                    at += 2;
                } else {
                    // Both arguments share one word, the first in the high byte: 0xFE05 is (-2, 5)
                    // as offsets and (254, 5) as point numbers.
                    const uint16_t both = uint16_t(v[2]);
                    a1 = xy ? int8_t(both >> 8) : int32_t(both >> 8);
                    a2 = xy ? int8_t(both & 0xFF) : int32_t(both & 0xFF);
                    at += 1;
                }
                ASSERT_EQ(a1, arg1);
                ASSERT_EQ(a2, arg2);
                // The identity, which stands when the component carries no scale. Stored scales
                // have 14 fraction bits and FT_Fixed has 16, hence the factor 4: 0x4000 becomes
                // 0x10000.
                FT_Fixed xx = 0x10000, xy2 = 0, yx = 0, yy = 0x10000;
                const int16_t* t = glyph->components + at;
                if (ownFlags & kComponentHaveScale) {
                    xx = yy = FT_Fixed(t[0]) * 4;
                    at += 1;
                } else if (ownFlags & kComponentHaveXYScale) {
                    xx = FT_Fixed(t[0]) * 4;
                    yy = FT_Fixed(t[1]) * 4;
                    at += 2;
                } else if (ownFlags & kComponentHaveTwoByTwo) {
                    xx = FT_Fixed(t[0]) * 4;
                    // The second stored word is yx and the third xy; swapping them would transpose
                    // the matrix.
                    yx = FT_Fixed(t[1]) * 4;
                    xy2 = FT_Fixed(t[2]) * 4;
                    yy = FT_Fixed(t[3]) * 4;
                    at += 4;
                }
                ASSERT_EQ(xx, m.xx);
                ASSERT_EQ(xy2, m.xy);
                ASSERT_EQ(yx, m.yx);
                ASSERT_EQ(yy, m.yy);
                ++components;
            }
            // Landing exactly on the end shows that every component was read at its right width
            // and that the engine holds none beyond FreeType's.
            ASSERT_EQ(at, glyph->componentLength);
        } else {
            const FT_Outline& o = slot->outline;
            ASSERT_EQ(glyph->pointCount, o.n_points);
            // For a glyph without points the engine's own contour count is not compared; 0 stands
            // in for it.
            ASSERT_EQ(glyph->pointCount ? glyph->contourCount : 0, o.n_contours);
            for (int c = 0; c < o.n_contours; ++c)
                ASSERT_EQ(glyph->endPoints[c], o.contours[c]);
            for (int p = 0; p < o.n_points; ++p) {
                // The entry just after the outline's points is phantom point 0, the origin. With
                // it at 20, a stored x of 50 compares as 30; y needs no such shift.
                ASSERT_EQ(glyph->fontX[p] - glyph->fontX[o.n_points], o.points[p].x) << p;
                ASSERT_EQ(glyph->fontY[p], o.points[p].y) << p;
                // Bit 0 of a FreeType tag is the on-curve flag; the higher bits say other things
                // and must be masked off.
                ASSERT_EQ(glyph->onCurve[p], o.tags[p] & 1) << p;
            }
            ASSERT_EQ(advance, slot->metrics.horiAdvance);
        }
        Glyph_Release(glyph);
    }
    // Counts components, not composite glyphs, and shows that the composite branch really ran for
    // this fixture.
    if (GetParam().file.find("cmap4") != std::string::npos) {
        EXPECT_EQ(components, 5); // the fixture's composites
    }
}

TEST_P(ReferenceFacesTest, GlyphLocationSegmentsAsTheGeneratorWorkedThemOut)
{
    const auto& expected = mValues["sloc"];
    // A face without the table must also leave the engine without segments.
    if (expected.empty()) {
        EXPECT_EQ(mFont->locationSegments, nullptr);
        return;
    }
    ASSERT_NE(mFont->locationSegments, nullptr);
    const SfntTableEntry* entry = FontObject_FindTable(mFont, SfntTag('s', 'l', 'o', 'c'));
    ASSERT_NE(entry, nullptr);
    // The list alternates glyph and expected location. EXPECT is used inside the lambda so that
    // one wrong glyph does not hide the rest; an ASSERT would only return from the lambda.
    EXPECT_EQ(Run([&] {
                  // The corrections' position is relative to the font's stream.
                  for (size_t i = 0; i < expected.size(); i += 2)
                      EXPECT_EQ(Sfnt_LocateGlyphBySegments(mFont->locationSegments, mStream, int32_t(expected[i])),
                                uint32_t(expected[i + 1]))
                          << expected[i];
              }),
              0);
}

// Runs each of the five tests on every face, so a face added to Faces() needs a .values file that
// suits them all.
INSTANTIATE_TEST_SUITE_P(Faces, ReferenceFacesTest, ::testing::ValuesIn(Faces()), FaceName);
