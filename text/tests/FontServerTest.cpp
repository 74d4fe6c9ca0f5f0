/*
 * Exercises font registration, face scoring and font selection of a font server, then the
 * library-wide functions for the fonts folder, the shared server and the memory hooks. Most server
 * tests register small text fonts from streams or scratch files, request a font by a style with an
 * ordered family list, and compare the description of what comes back. Fonts are reference
 * counted, and several tests check the counts that Release returns. Two tests use TrueType files
 * installed on the system, one of them comparing the choices with fontconfig's. The global tests
 * share process state, so they put it back before they end.
 */
#include "text/fonts/FontServer.h"

#include "compat/win32/windows.h"
#include "support/FontTestData.h"
#include "text/fonts/Font.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace ZoText;
using ZoTextTest::BmpText;

namespace {

const std::string kPolygonText = "Family: Poly\nGlyphMetricsMap: 1 65 10 12 1 11 9\nCharMapSet: 1 65 65\n";

// GoogleTest builds a new fixture for each test, so every test starts with a server that has no
// faces and with a folder of its own.
class FontServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The running test's name is part of the path, which keeps the files of different tests
        // apart within one process.
        mFolder = Zo::Test::ProcessScratchDirectory() /
                  (std::string("quillmoor-fonts-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
    }
    // Links are removed as links, so the installed fonts that one test links into this folder stay
    // untouched.
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::u16string Write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the path is handed out.
        std::ofstream(mFolder / name, std::ios::binary) << text;
        const std::string path = (mFolder / name).string();
        // Widens byte by byte, which is right for ASCII paths.
        return std::u16string(path.begin(), path.end());
    }
    // Registers a bitmap font held in memory and returns the number of faces added. The extra
    // lines go into the font text, where they set a weight or map another character.
    uint32_t AddBmp(const std::string& family, const std::string& extra = "")
    {
        return mServer.AddFontStream(mStreams.Make(BmpText(family, extra)), kFontKindBmp);
    }
    // The position in the list is the order of preference, first family first. Size and style keep
    // their defaults, and the size is 12 points as the scores below show.
    static TextStyle Request(std::initializer_list<const char*> families, float weight = 400.0f)
    {
        TextStyle style;
        uint32_t i = 0;
        for (const char* family : families)
            style.SetFamily(family, i++);
        style.mWeight = weight;
        return style;
    }
    // Gives an empty string for a null font, so a failed lookup shows up as a wrong name instead
    // of a crash.
    static std::u16string Family(Font* font)
    {
        FontDescription d;
        return font && font->GetDescription(&d) ? std::u16string(d.mFamily) : u"";
    }

    std::filesystem::path mFolder;
    // Declared before the server and so destroyed after it, which keeps the streams alive for as
    // long as the server exists.
    ZoTextTest::Streams mStreams;
    FontServer mServer;
};

} // namespace

TEST_F(FontServerTest, FileKindsComeFromTheExtension)
{
    // Kind 0 leaves the decision to the extension, which is matched without regard to case.
    EXPECT_EQ(mServer.AddFontFile(Write("Upper.BMPFONT", BmpText("Upper")).c_str(), 0), 1u);
    EXPECT_EQ(mServer.AddFontFile(Write("lower.polygonfont", kPolygonText).c_str(), 0), 1u);
    // Any other extension is an outline font, and a bitmap text is none.
    EXPECT_EQ(mServer.AddFontFile(Write("other.fnt", BmpText("Other")).c_str(), 0), 0u);
    // An explicit kind overrides the extension: the same file that was refused above is now
    // accepted.
    EXPECT_EQ(mServer.AddFontFile(Write("other.fnt", BmpText("Other")).c_str(), kFontKindBmp), 1u);
    EXPECT_EQ(mServer.AddFontFile(u"/nonexistent/x.bmpFont", 0), 0u);
    EXPECT_EQ(mServer.EnumerateFaces(nullptr, 0), 3u);

    // Registering one file twice adds its faces once and still reports them.
    EXPECT_EQ(mServer.AddFontFile(Write("Upper.BMPFONT", BmpText("Upper")).c_str(), 0), 1u);
    EXPECT_EQ(mServer.EnumerateFaces(nullptr, 0), 3u);
}

TEST_F(FontServerTest, FamilyNamesAreFoldedAndAliasesNeverReplaced)
{
    AddBmp("Arial");
    AddBmp("ARIAL", "Weight: 700\n");
    AddBmp("Times");
    FontDescription faces[4];
    ASSERT_EQ(mServer.EnumerateFaces(faces, 4), 3u);
    EXPECT_EQ(std::u16string(faces[0].mFamily), u"Arial");
    EXPECT_EQ(std::u16string(faces[1].mFamily), u"ARIAL");

    // Both calls return false, so the result doesn't tell whether the name was free. The lookups
    // below still give Arial, which shows that the second call didn't move the name to Times.
    EXPECT_FALSE(mServer.AddFamilyAlias(u"Sans", u"Arial"));
    EXPECT_FALSE(mServer.AddFamilyAlias(u"sans", u"Times"));
    for (const char* name : {"Sans", "SANS"}) {
        const TextStyle request = Request({name});
        Font* font = mServer.GetFont(&request, nullptr, 0, 0xFFFF, -1, false);
        EXPECT_EQ(Family(font), u"Arial") << name;
        font->Release();
    }
    // Returns 1 although two faces go, "Arial" and "ARIAL", since both sit in one folded family.
    // Just Times is left.
    EXPECT_EQ(mServer.RemoveFamily(u"arial"), 1u);
    EXPECT_EQ(mServer.EnumerateFaces(nullptr, 0), 1u);
}

TEST_F(FontServerTest, ScoresOfTheExamples)
{
    FontDescription face;
    // Six characters, so that the terminator is copied too.
    std::copy_n(u"Arial", 6, face.mFamily);
    TextStyle request = Request({"arial"});
    // A perfect match starts at 1000, and a scalable face loses 10. A fixed-size face is charged
    // for the difference in size instead, as further down.
    EXPECT_EQ(mServer.ScoreFace(&face, &request), 990);
    request = Request({"Times", "Arial"});
    // The family is second in the list, and each position costs 2: 1000 - 2 - 10 = 988.
    EXPECT_EQ(mServer.ScoreFace(&face, &request), 988);
    face.mWeight = 700.0f;
    request = Request({"Arial"});
    // A weight difference costs a quarter of its amount: |400 - 700| / 4 = 75, and 990 - 75 = 915.
    EXPECT_EQ(mServer.ScoreFace(&face, &request), 915);
    face.mWeight = 400.0f;
    face.mSize = 11.0f; // 20 x |12 - 11|
    face.mStyle = 2;    // italic for oblique
    request.mStyle = 1;
    face.mFixedPitch = 1;
    // The 20 points are lost twice, once for one point of size and once for italic in place of
    // oblique. The fixed pitch that wasn't asked for costs 150, which leaves 810.
    EXPECT_EQ(mServer.ScoreFace(&face, &request), 1000 - 20 - 20 - 150);
    request = Request({"Courier"});
    // A family that isn't in the list starts from 900. The new request is upright again, so the
    // italic face now loses 100 instead of 20, and the score is 630.
    EXPECT_EQ(mServer.ScoreFace(&face, &request), 900 - 20 - 100 - 150);
}

TEST_F(FontServerTest, FacesAreChosenByWeightAndFamilyOrder)
{
    AddBmp("Arial");
    AddBmp("Arial", "Weight: 700\n");
    AddBmp("Times");
    for (float weight : {400.0f, 700.0f}) {
        const TextStyle request = Request({"Arial"}, weight);
        Font* font = mServer.GetFont(&request, nullptr, 0, 0xFFFF, -1, false);
        FontDescription d;
        ASSERT_TRUE(font && font->GetDescription(&d));
        EXPECT_EQ(d.mWeight, weight);
        font->Release();
    }
    const TextStyle request = Request({"Times", "Arial"});
    Font* out[4] = {};
    // With an output array the call lists candidates in order of preference and returns the first
    // of them as well.
    Font* best = mServer.GetFont(&request, out, 4, u'A', -1, false);
    EXPECT_EQ(best, out[0]);
    EXPECT_EQ(Family(out[0]), u"Times");
    EXPECT_EQ(Family(out[1]), u"Arial");
    // Two Arial faces are registered, yet the list holds one entry per family, its best face.
    EXPECT_EQ(out[2], nullptr);
    for (Font* font : out)
        if (font) {
            // Zero means this was the last reference: the array owns one for each entry, and the
            // returned pointer adds none.
            EXPECT_EQ(font->Release(), 0);
        }
}

TEST_F(FontServerTest, UnknownFamiliesFallBackInMapOrderOrBySearch)
{
    AddBmp("Alpha");
    AddBmp("Beta", "CharMapSet: 1 1046 65\n"); // U+0416
    const TextStyle request = Request({"Nothing"});
    Font* out[4] = {};
    Font* font = mServer.GetFont(&request, out, 4, 0x0416, 0, false);
    // Without the search option the first family in the map is taken, even though Alpha has no
    // glyph for U+0416.
    EXPECT_EQ(Family(font), u"Alpha");
    // The array is reused by the next call, so its references are given up first. The returned
    // font is one of them and must not be released again.
    for (Font* f : out)
        if (f)
            f->Release();

    // Now the families are searched for one that draws the character, which passes over Alpha and
    // finds Beta.
    mServer.SetOption(FontServer::kOptionSearchAllFamilies, 1);
    font = mServer.GetFont(&request, out, 4, 0x0416, 0, false);
    EXPECT_EQ(Family(font), u"Beta");
    EXPECT_EQ(out[1], nullptr); // one candidate only
    out[0]->Release();
}

// Faces that score alike keep their registration order: the first one wins. 550 is 150 from
// both 400 and 700, and a quarter of 150 truncates to 37 either way.
TEST_F(FontServerTest, FacesThatScoreAlikeGoByRegistrationOrder)
{
    struct Row
    {
        const char* family;
        float first, second;
    };
    // The same two weights are registered in opposite orders under separate names, so the two
    // pairs can't compete. If the lighter or the heavier face were preferred, one of the rows
    // would fail.
    const Row rows[] = {{"Light", 400.0f, 700.0f}, {"Heavy", 700.0f, 400.0f}};
    for (const Row& row : rows) {
        AddBmp(row.family, "Weight: " + std::to_string(int(row.first)) + "\n");
        AddBmp(row.family, "Weight: " + std::to_string(int(row.second)) + "\n");
        const TextStyle request = Request({row.family}, 550.0f);
        Font* font = mServer.GetFont(&request, nullptr, 0, u'A', -1, false);
        FontDescription d;
        ASSERT_TRUE(font && font->GetDescription(&d)) << row.family;
        EXPECT_EQ(d.mWeight, row.first) << row.family;
        font->Release();
    }
}

namespace {

// Installed faces (fonts-dejavu-core, fonts-liberation) as their name and head tables describe
// them: family (name 1), weight (700 when the bold bit is set), style (2 when the italic bit is).
struct InstalledFace
{
    const char* file;
    const char16_t* family;
    float weight;
    int32_t style;
};
// The rows of the next test refer to these faces by index, so a new face belongs at the end.
const InstalledFace kInstalledFaces[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", u"DejaVu Sans", 700.0f, 0},
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", u"Liberation Sans", 400.0f, 0},
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", u"Liberation Sans", 700.0f, 0},
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf", u"Liberation Sans", 400.0f, 2},
    {"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", u"Liberation Serif", 400.0f, 0},
};

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

} // namespace

// Expected faces by hand, every face scalable (-10), size, stretch and the smooth flags alike:
//   a named family at position i: 1000 - 2 i; bold for 400 or regular for 700: -75;
//   upright for italic: -100. The map holds "dejavu sans", "liberation sans" and
//   "liberation serif" in that order.
TEST_F(FontServerTest, InstalledFacesAreMatchedByFamilyThenStyleThenWeight)
{
    // The test stops here if a file is missing, because later rows depend on the complete set.
    for (const InstalledFace& face : kInstalledFaces)
        ASSERT_EQ(mServer.AddFontFile(Wide(face.file).c_str(), 0), 1u) << face.file;
    mServer.SetOption(FontServer::kOptionSearchAllFamilies, 1);

    struct Row
    {
        // An initializer_list doesn't own its strings. The arrays behind it live as long as rows,
        // because they are written directly in its initialiser.
        std::initializer_list<const char*> families;
        float weight;
        int32_t style;
        char16_t character;
        int32_t expected; // into kInstalledFaces
    };
    const Row rows[] = {
        // No named family is installed: the first family of the map that draws 'A' gives its
        // best face, here its only one, bold though the request is regular.
        {{"ZoHelveticaNeueLT Com 57 Cn DS"}, 400.0f, 0, u'A', 0},
        {{"Missing"}, 400.0f, 2, u'A', 0},
        // The named family wins over the weight: DejaVu Sans Bold is the family's one face.
        {{"DejaVu Sans"}, 400.0f, 0, u'A', 0},
        // Regular 915, Bold 990, Italic 815.
        {{"liberation sans"}, 700.0f, 0, u'A', 2},
        // Regular 890, Bold 815, Italic 990.
        {{"Liberation Sans"}, 400.0f, 2, u'A', 3},
        // Style before weight: Regular 815, Bold 890, Italic 915.
        {{"Liberation Sans"}, 700.0f, 2, u'A', 3},
        // Liberation Serif's only face, upright, for an italic request (890).
        {{"Liberation Serif"}, 400.0f, 2, u'A', 4},
        // Serif 988 before Sans 986.
        {{"Missing", "Liberation Serif", "Liberation Sans"}, 400.0f, 0, u'A', 4},
        // No face draws U+4E2D: the first face of the first family in the map stands in.
        {{"Missing"}, 400.0f, 0, u'\u4E2D', 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        TextStyle request = Request(row.families, row.weight);
        request.mStyle = row.style;
        Font* font = mServer.GetFont(&request, nullptr, 0, row.character, row.character < 0x80 ? -1 : 21, false);
        FontDescription d;
        ASSERT_TRUE(font && font->GetDescription(&d)) << "row " << i;
        const InstalledFace& expected = kInstalledFaces[row.expected];
        // Family, weight and style together identify one face of the table, so comparing them is
        // enough to tell which file was chosen.
        EXPECT_EQ(std::u16string(d.mFamily), expected.family) << "row " << i;
        EXPECT_EQ(d.mWeight, expected.weight) << "row " << i;
        EXPECT_EQ(d.mStyle, expected.style) << "row " << i;
        font->Release();
    }
}

// fontconfig's own answer over the same faces for a named family, where its order (family,
// then slant, then weight) and the server's scores agree: fc-match with a configuration that
// lists only these files (no aliases, so no generic family steps in), e.g.
//   FONTCONFIG_FILE=fonts.conf fc-match -f '%{file}' 'Liberation Sans:weight=80:slant=100'
// (fontconfig's weight 80 is 400, 200 is 700; slant 100 italic).
TEST_F(FontServerTest, NamedFamiliesAgreeWithFontconfig)
{
    // fontconfig is optional, so the test is skipped without it, whereas missing font files make
    // it fail.
    if (!std::filesystem::exists("/usr/bin/fc-match"))
        GTEST_SKIP() << "fc-match (fontconfig) is not installed";
    const std::filesystem::path faces = mFolder / "faces";
    std::filesystem::create_directories(faces);
    for (const InstalledFace& face : kInstalledFaces) {
        // A folder of links lets fontconfig see exactly the faces the server has and no others
        // from the system.
        std::filesystem::create_symlink(face.file, faces / std::filesystem::path(face.file).filename());
        ASSERT_EQ(mServer.AddFontFile(Wide(face.file).c_str(), 0), 1u) << face.file;
    }
    mServer.SetOption(FontServer::kOptionSearchAllFamilies, 1);
    // The file is closed at the end of this statement, before fc-match reads it. The cache is kept
    // in the scratch folder too and disappears with it.
    std::ofstream(mFolder / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" << faces.string()
        << "</dir><cachedir>" << (mFolder / "cache").string() << "</cachedir></fontconfig>\n";

    struct Row
    {
        const char* family;
        // The same request on two scales: these two go to fontconfig, and weight and style below
        // go to the server.
        int fcWeight, fcSlant;
        float weight;
        int32_t style;
    };
    // The set has no bold italic face, so a request for 700 and italic tests the order of the
    // criteria: Italic loses 75 for weight (915), Bold loses 100 for style (890), and both sides
    // should choose Italic.
    for (const Row row : {Row{"Liberation Sans", 80, 0, 400.0f, 0}, Row{"Liberation Sans", 200, 0, 700.0f, 0},
                          Row{"Liberation Sans", 80, 100, 400.0f, 2}, Row{"Liberation Sans", 200, 100, 700.0f, 2},
                          Row{"DejaVu Sans", 80, 0, 400.0f, 0}, Row{"Liberation Serif", 80, 100, 400.0f, 2}}) {
        // The quotes keep family names with spaces in one argument, and the format prints the bare
        // path without a newline.
        const std::string command = "FONTCONFIG_FILE='" + (mFolder / "fonts.conf").string() +
                                    "' /usr/bin/fc-match -f '%{file}' '" + row.family +
                                    ":weight=" + std::to_string(row.fcWeight) + ":slant=" + std::to_string(row.fcSlant) +
                                    "'";
        std::string answer;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
                answer.append(buffer, n);
            ::pclose(pipe);
        }
        // fontconfig reports the path of the link, not of its target, so just the file names are
        // compared. If the command couldn't run, the name is empty and matches no face, and the
        // assertion below shows the command.
        const std::string file = std::filesystem::path(answer).filename().string();
        const InstalledFace* theirs = nullptr;
        for (const InstalledFace& face : kInstalledFaces)
            if (std::filesystem::path(face.file).filename() == file)
                theirs = &face;
        ASSERT_NE(theirs, nullptr) << command << " gave '" << answer << "'";

        TextStyle request = Request({row.family}, row.weight);
        request.mStyle = row.style;
        Font* font = mServer.GetFont(&request, nullptr, 0, u'A', -1, false);
        FontDescription d;
        ASSERT_TRUE(font && font->GetDescription(&d));
        EXPECT_EQ(std::u16string(d.mFamily), theirs->family) << command;
        EXPECT_EQ(d.mWeight, theirs->weight) << command;
        EXPECT_EQ(d.mStyle, theirs->style) << command;
        font->Release();
    }
}

TEST_F(FontServerTest, AFamilyWithoutTheCharacterIsSkippedEvenWhenFirst)
{
    AddBmp("First");
    AddBmp("Second", "CharMapSet: 1 20013 65\n"); // U+4E2D
    // First would win by position, 990 to 988, so the result depends on the missing character
    // alone.
    const TextStyle request = Request({"First", "Second"});
    Font* font = mServer.GetFont(&request, nullptr, 0, 0x4E2D, 21, false);
    EXPECT_EQ(Family(font), u"Second");
    font->Release();
}

TEST_F(FontServerTest, KeptFontsAreReusedWithinAHundredthOfAPoint)
{
    AddBmp("Arial");
    TextStyle request = Request({"Arial"});
    Font* a = mServer.GetFont(&request, nullptr, 0, 0xFFFF, -1, true);
    // A size of 12.04 gets the font already kept for 12, while 12.06 gets one of its own.
    request.mSize = 12.04f;
    Font* b = mServer.GetFont(&request, nullptr, 0, 0xFFFF, -1, true);
    request.mSize = 12.06f;
    Font* c = mServer.GetFont(&request, nullptr, 0, 0xFFFF, -1, true);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The face keeps one reference of each; capacity 0 gave the caller one per call.
    EXPECT_EQ(a->Release(), 2);
    EXPECT_EQ(b->Release(), 1);
    EXPECT_EQ(c->Release(), 1);
    Font* single = mServer.GetFont(&request, nullptr, 0, 0xFFFF, -1, false);
    ASSERT_NE(single, nullptr);
    EXPECT_NE(single, c); // keep is off: a fresh font
    // A font that isn't kept belongs to the caller alone, so one release ends it.
    EXPECT_EQ(single->Release(), 0);

    std::set<Font*> set;
    request.mSize = 12.0f;
    // The set holds one reference for each font it lists, and the returned pointer carries none of
    // its own. Releasing the entry leaves the one kept by the face.
    EXPECT_EQ(mServer.GetFontSet(&request, &set, 4, 0xFFFF, -1, true), a);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ((*set.begin())->Release(), 1);
}

TEST_F(FontServerTest, NoFacesGiveNoFont)
{
    // The slots start with non-null dummy values to show that the call clears them even when there
    // is nothing to return. The null request is accepted here as well.
    Font* out[2] = {reinterpret_cast<Font*>(1), reinterpret_cast<Font*>(1)};
    EXPECT_EQ(mServer.GetFont(nullptr, out, 2, u'A', -1, true), nullptr);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], nullptr);
}

TEST_F(FontServerTest, EffectsAreAddedReplacedAndRemoved)
{
    const uint32_t first[2] = {1, 2}, second[3] = {7, 8, 9};
    mServer.AddEffect(5, first, 2);
    // Adding under a number already in use replaces the words instead of appending: the count is
    // 3, not 5.
    mServer.AddEffect(5, second, 3);
    const uint32_t* words = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(mServer.GetEffect(5, &words, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(words[2], 9u);
    mServer.RemoveEffect(5);
    EXPECT_FALSE(mServer.GetEffect(5, &words, &count));
    // words was set by the successful call above, so this shows that a failed lookup resets both
    // outputs.
    EXPECT_EQ(words, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(FontServerTest, FoldersAreSearchedWithPatterns)
{
    std::filesystem::create_directories(mFolder / "sub");
    Write("a.bmpFont", BmpText("A"));
    Write("sub/b.bmpFont", BmpText("B"));
    Write("c.txt", BmpText("C"));
    const std::string folder = mFolder.string();
    // The search goes into subfolders, since b.bmpFont lies in one, and the pattern leaves out
    // c.txt.
    EXPECT_EQ(mServer.AddFontDirectory(std::u16string(folder.begin(), folder.end()).c_str(), u"*.bmpFont"), 2u);
    EXPECT_EQ(mServer.EnumerateFaces(nullptr, 0), 2u);
}

TEST(TextLibraryGlobals, SystemFontsFolderFromTheWindowsFolder)
{
    Win32SetWindowsDirectory(nullptr);
    EXPECT_EQ(GetSystemFontsFolder(nullptr, 0), 0u);
    Win32SetWindowsDirectory(u"D:\\WIN");
    char16_t out[32] = {};
    // The result is the length without the terminator: 6 for the Windows folder and 7 for
    // "\Fonts\". A buffer therefore needs 14 characters, and 13 is one too few.
    EXPECT_EQ(GetSystemFontsFolder(out, 32), 13u);
    EXPECT_EQ(std::u16string(out), u"D:\\WIN\\Fonts\\");
    char16_t small[13] = {};
    EXPECT_EQ(GetSystemFontsFolder(small, 13), 13u);
    EXPECT_EQ(small[0], 0); // no room for the terminator: nothing copied
    Win32SetWindowsDirectory(u"D:\\WIN\\");
    // A folder that already ends in a backslash doesn't get a second one, so the length is the
    // same. A null buffer just asks for it.
    EXPECT_EQ(GetSystemFontsFolder(nullptr, 0), 13u);
    Win32SetWindowsDirectory(nullptr);
}

TEST(TextLibraryGlobals, OneOwnedServerMadeOnDemand)
{
    // Needs a process in which no shared server has been made yet. The tests above work with
    // servers of their own.
    ASSERT_EQ(GetFontServer(false), nullptr);
    FontServer* first = GetFontServer(true);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsInitialised());
    EXPECT_EQ(GetFontServer(true), first);
    EXPECT_EQ(GetFontServer(false), first);

    FontServer own;
    // first no longer points to a live server after this call, so it may be compared but not used.
    EXPECT_EQ(SetFontServer(&own), first); // the owned server is destroyed
    EXPECT_EQ(GetFontServer(true), &own);
    // Takes the local server out before it goes out of scope, so that the global pointer isn't
    // left dangling.
    EXPECT_EQ(SetFontServer(static_cast<FontServer*>(nullptr)), &own);
    DestroyFontServer();
    EXPECT_EQ(GetFontServer(false), nullptr);
}

namespace {
// Shared by the three hooks below, which count their calls and pass them on to the C heap.
int gHookCalls = 0;
void* CountingAlloc(size_t size)
{
    ++gHookCalls;
    return std::malloc(size);
}
void CountingFree(void* block)
{
    ++gHookCalls;
    std::free(block);
}
void* CountingRealloc(void* block, size_t size)
{
    ++gHookCalls;
    return std::realloc(block, size);
}
} // namespace

TEST(TextLibraryGlobals, FontEngineMemoryGoesThroughTheHooks)
{
    SetFontEngineMemoryHooks(&CountingAlloc, &CountingFree, &CountingRealloc);
    void* block = FontEngineAlloc(16);
    block = FontEngineRealloc(block, 64);
    FontEngineFree(block);
    // One call each for the allocation, the resize and the release, so none of them goes around
    // the hooks or through two of them.
    EXPECT_EQ(gHookCalls, 3);
    SetFontEngineMemoryHooks(nullptr, nullptr, nullptr);
    // The statement runs in a child process, so the abort ends that one and this test goes on. The
    // text is matched against what the child writes to stderr.
    EXPECT_DEATH(FontEngineAlloc(16), "before its hooks were set");
    SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc); // for the tests after this one
}
