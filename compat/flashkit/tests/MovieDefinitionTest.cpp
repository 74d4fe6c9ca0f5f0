/*
 * Tests the path of a movie from text to a running container. The first tests parse the line-based
 * text, directly or through a file opener, and check the fields or the exact error. The later ones
 * hand a parsed definition to cMovieStore, or let the store load one itself through LoadMovie, and
 * look at the clips, images, references and calls that result. Small recording classes stand at
 * the store's interfaces and keep what they receive, so that the tests can compare it.
 */
#include "compat/flashkit/MovieDefinition.h"
#include "compat/flashkit/MovieStore.h"
#include "compat/flashkit/tests/support/TextFile.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

using namespace FlashKit;
using FlashKit::Testing::cTextFile;

namespace {

// Mixes in what the reader has to skip or accept: CRLF line ends, a comment, an empty line, names
// with spaces, and a last line closed by the end of the text alone.
const char kContainerMovie[] = "QMFX 1\r\n"
                               "# the container\n"
                               "function LoadMovie\n"
                               "function UnloadMovie\n"
                               "variable gContainer\n"
                               "\n"
                               "shape 0 0 100 50 v backdrop\n"
                               "shape 10.5 10 20 20 vb button\n"
                               "text status img://0x00000001!0x00000002.dds\n"
                               "font Zo Pirulen Rg DS\n"
                               "export 256 1 64 32 logo\n"
                               "export 7 32 0 0 sound";

class cOneFileOpener final : public IFileOpener
{
public:
    // Makes a new file per successful call and keeps no pointer to it. The flags are noted before
    // the name is compared, so a failed open records them too.
    IFile* OpenFile(const char* url, int32_t flags) override
    {
        mLastFlags = flags;
        return std::string(url) == "Container.gfx" ? new cTextFile(kContainerMovie) : nullptr;
    }
    int32_t mLastFlags = 0;
};

TEST(MovieDefinitionTest, AMovieOfTheHeadlessFormIsReadThroughTheOpener)
{
    cOneFileOpener opener;
    cMovieDefinition movie;
    std::string error;
    ASSERT_TRUE(LoadMovieDefinition(opener, "Container.gfx", movie, &error)) << error;
    EXPECT_EQ(opener.mLastFlags, kFileOpenRead);
    EXPECT_EQ(movie.mFunctions, (std::vector<std::string>{"LoadMovie", "UnloadMovie"}));
    EXPECT_TRUE(movie.HasVariable("gContainer"));
    ASSERT_EQ(movie.mShapes.size(), 2u);
    EXPECT_EQ(movie.mShapes[1].mLeft, 10.5f);
    // The four numbers of a shape are edges, not a corner and a size: "10.5 10 20 20" ends at 20,
    // not at 30.
    EXPECT_EQ(movie.mShapes[1].mBottom, 20.0f);
    EXPECT_TRUE(movie.mShapes[1].mButtonEvents);
    EXPECT_FALSE(movie.mShapes[0].mButtonEvents);
    EXPECT_EQ(movie.mShapes[1].mName, "button");
    ASSERT_EQ(movie.mTextFields.size(), 1u);
    EXPECT_EQ(movie.mTextFields[0], (cMovieTextField{"status", "img://0x00000001!0x00000002.dds"}));
    EXPECT_EQ(movie.mFonts, std::vector<std::string>{"Zo Pirulen Rg DS"});
    ASSERT_NE(movie.FindExport("logo"), nullptr);
    EXPECT_EQ(*movie.FindExport("logo"), (cMovieResource{"logo", 256, 1, 64, 32}));
    EXPECT_TRUE(movie.FindExport("logo")->IsImage());
    // The kind, the first number of an export line, decides this: 256 is an image, 7 is not.
    EXPECT_FALSE(movie.FindExport("sound")->IsImage());

    EXPECT_FALSE(LoadMovieDefinition(opener, "Other.gfx", movie, &error));
    EXPECT_EQ(error, "no movie file Other.gfx");
}

TEST(MovieDefinitionTest, TextsThatAreNoMovieAreRefusedWithTheirLine)
{
    // Some cases probe limits: 1e999 is beyond a float, 4294967296 is 2^32 and would wrap to 0 in
    // 32 bits, and a font name of 512 letters is too long. The last text is built with a length
    // because a plain literal would end at its zero byte; its 15 bytes stop after the "b".
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "an empty movie"},
        {"QMFX 3\n", "line 1: the first line is not \"QMFX 1\" or \"QMFX 2\""},
        {"QMFX 1\nshape 0 0 1\n", "line 2: a shape needs four numbers"},
        {"QMFX 1\nshape 5 0 1 1 v a\n", "line 2: a shape's right or bottom edge lies before its left or top"},
        {"QMFX 1\nshape 0 0 1 1 x a\n", "line 2: shape flags are \"v\", \"b\" or \"-\""},
        {"QMFX 1\nshape 0 0 1e999 1 v a\n", "line 2: a shape needs four numbers"},
        {"QMFX 1\nshape 0 0 1 1 v\n", "line 2: a shape without a good name"},
        {"QMFX 1\n\nexport 256 1 -4 4 a\n", "line 3: an export needs its kind, use, width and height"},
        {"QMFX 1\nexport 4294967296 1 4 4 a\n", "line 2: an export needs its kind, use, width and height"},
        {"QMFX 1\nfunction \n", "line 2: function without a good name"},
        {"QMFX 1\nfont " + std::string(512, 'a') + "\n", "line 2: font without a good name"},
        {"QMFX 1\ntext status\n", "line 2: a text field needs a name and a source"},
        {"QMFX 1\nsprite a\n", "line 2: unknown item \"sprite\""},
        {std::string("QMFX 1\nfont a\0b\n", 15), "line 2: a zero byte"},
    };
    for (const auto& c : cases)
    {
        cMovieDefinition movie;
        // Something must be there beforehand, or the check for an empty font list would pass
        // without any clearing.
        movie.mFonts.push_back("left over");
        std::string error;
        EXPECT_FALSE(movie.Parse(c.text.data(), c.text.size(), &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(movie.mFonts.empty()) << "a refused movie leaves the definition empty";
    }
}

// Gives an image for every address it is asked, and remembers them.
class cRecordingImages final : public IImageLoader
{
public:
    cKitImage* LoadImage(const char* url) override
    {
        mAsked.push_back(url);
        return new cKitImage(8, 8);
    }
    std::vector<std::string> mAsked;
};

TEST(MovieDefinitionTest, TheContainerTakesItsDefinitionsShapesVariablesExportsAndImages)
{
    cMovieDefinition movie;
    // The size less one leaves out the literal's terminating zero, which would otherwise be
    // refused as a zero byte.
    ASSERT_TRUE(movie.Parse(kContainerMovie, sizeof kContainerMovie - 1));
    cMovieStore kit;
    cRecordingImages images;
    kit.UseContainerDefinition(movie, &images);
    EXPECT_EQ(images.mAsked, std::vector<std::string>{"img://0x00000001!0x00000002.dds"});
    ASSERT_EQ(kit.TextFieldImages().size(), 1u);
    EXPECT_NE(kit.TextFieldImages()[0], nullptr);
    EXPECT_TRUE(kit.GetVariable("gContainer").IsObject());
    EXPECT_FALSE(kit.GetVariable("gOther").IsObject());
    EXPECT_TRUE(kit.View().HitTest(50.0f, 25.0f, kHitTestBounds));
    ASSERT_NE(kit.GetExportImage("logo"), nullptr);
    // The width is the 64 of the export line, not the 8 of the images that the recording loader
    // makes.
    EXPECT_EQ(kit.GetExportImage("logo")->GetWidth(), 64u);
    EXPECT_EQ(kit.GetExportImage("sound"), nullptr);

    // Use bits: the logo has 1, the sound 32.
    EXPECT_EQ(kit.VisitResources(1), 1u);
    // No export has this bit, so the visit touches nothing and leaves the counts below alone.
    EXPECT_EQ(kit.VisitResources(0x8000), 0u);
    EXPECT_EQ(kit.VisitResources(1 | 32), 2u);
    // The logo was met by the visits with 1 and with 1 | 32, the sound by the second of these
    // alone.
    EXPECT_EQ(kit.ResourceTouches("logo"), 2u);
    EXPECT_EQ(kit.ResourceTouches("sound"), 1u);

    // A definition without the root variable leaves the container unreachable.
    cMovieDefinition bare;
    ASSERT_TRUE(bare.Parse("QMFX 1\n", 7));
    // The new definition replaces the old one as a whole, so the earlier root variable and exports
    // are gone.
    kit.UseContainerDefinition(bare);
    EXPECT_FALSE(kit.GetVariable("gContainer").IsObject());
    EXPECT_EQ(kit.FindExport("logo"), nullptr);
}

// A pixel is 20 twips, so 300 twips are 15 pixels. With the third argument true a shape without
// button events can be found; with false it is passed over.
TEST(MovieDefinitionTest, TheTopMostEntityIsTheLastShapeUnderThePointInTwips)
{
    cMovieDefinition movie;
    ASSERT_TRUE(movie.Parse(kContainerMovie, sizeof kContainerMovie - 1));
    cMovieStore kit;
    kit.UseContainerDefinition(movie);
    FlashValue found;
    // (15, 15) pixels lie on both shapes; the button was placed last.
    ASSERT_TRUE(kit.GetTopMostEntity(300.0f, 300.0f, true, found));
    EXPECT_EQ(found.GetKind(), kValueDisplayObject);
    // The value in found holds the one reference to the clip.
    EXPECT_EQ(kit.References("gContainer/button"), 1);
    ASSERT_TRUE(kit.GetTopMostEntity(300.0f, 300.0f, false, found));
    EXPECT_EQ(kit.References("gContainer/button"), 1) << "the same entity, one value";
    // (50, 25) pixels: only the backdrop, which takes no button events.
    EXPECT_TRUE(kit.GetTopMostEntity(1000.0f, 500.0f, true, found));
    EXPECT_EQ(kit.References("gContainer/backdrop"), 1);
    // A miss also has to empty found, which still holds the backdrop from the call before.
    EXPECT_FALSE(kit.GetTopMostEntity(1000.0f, 500.0f, false, found));
    EXPECT_FALSE(found.IsObject());
}

TEST(MovieDefinitionTest, ObjectsOfAClassAreMadeAndLogged)
{
    cMovieStore kit;
    FlashValue object;
    const FlashValue arguments[2] = {FlashValue(3.0), FlashValue("b")};
    ASSERT_TRUE(kit.CreateObject(object, "flash.geom.Point", arguments, 2));
    EXPECT_EQ(object.GetKind(), kValueObject);
    ASSERT_EQ(kit.LogTexts().size(), 1u);
    // The log line shows how arguments are printed: the number 3.0 without decimals, the string in
    // quotes.
    EXPECT_EQ(kit.LogTexts()[0], "gContainer/object1 = new flash.geom.Point(3, \"b\")");
    // An empty class name is refused, and the object made above must not survive in the output
    // value.
    EXPECT_FALSE(kit.CreateObject(object, "", nullptr, 0));
    EXPECT_FALSE(object.IsObject());
}

// Keeps what the kit reports.
class cRecordingLog final : public ILogState
{
public:
    // Formats at once, because the argument list is valid during the call alone. The type goes in
    // front of the text, and messages longer than the buffer are cut.
    void LogMessageVarg(uint32_t type, const char* format, va_list arguments) override
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        mLines.push_back(std::to_string(type) + " " + text);
    }
    std::vector<std::string> mLines;
};

// Takes the load-complete calls.
class cLoadSink final : public ICallbackSink
{
public:
    // Keeps the number of arguments but not their values: a call with two arguments ends in "/2".
    void OnMovieCall(const char* name, const FlashValue*, uint32_t count) override
    {
        mCalls.push_back(std::string(name) + "/" + std::to_string(count));
    }
    std::vector<std::string> mCalls;
};

// Goes through three stages on one store: no opener, an opener that lacks the file, and an opener
// that has it.
TEST(MovieDefinitionTest, MoviesWithoutAFixtureAreReadThroughTheOpenerAndFailuresAreLogged)
{
    cMovieStore kit;
    cOneFileOpener opener;
    cRecordingLog log;
    cLoadSink sink;
    kit.SetCallbackSink(&sink);
    FlashValue container = kit.GetContainer();
    const FlashValue missing[3] = {FlashValue("HUD_Messages.swf"), FlashValue("HarloTextAlerts"), FlashValue(800.0)};
    EXPECT_FALSE(container.Invoke("LoadMovie", nullptr, missing, 3)) << "no opener: no movie";

    kit.SetLoadStates(&opener, &log);
    // This attempt is the first with a log attached, which is why one line is expected after two
    // failures.
    EXPECT_FALSE(container.Invoke("LoadMovie", nullptr, missing, 3));
    ASSERT_EQ(log.mLines.size(), 1u);
    // The leading 18 is the message type put there by cRecordingLog; the reason after the second
    // colon is the text that LoadMovieDefinition gives for a missing file.
    EXPECT_EQ(log.mLines[0], "18 Error: the movie \"HUD_Messages.swf\" cannot be loaded: no movie file HUD_Messages.swf\n");

    const FlashValue found[3] = {FlashValue("Container.gfx"), FlashValue("Inner"), FlashValue(150.0)};
    EXPECT_TRUE(container.Invoke("LoadMovie", nullptr, found, 3));
    EXPECT_TRUE(kit.IsMovieLoaded("Inner"));
    EXPECT_EQ(sink.mCalls, std::vector<std::string>{"Inner.OnLoadComplete/2"});
    // Its shapes are the movie's child clips.
    EXPECT_EQ(kit.ReadMember("Inner", "button").mKind, kValueDisplayObject);
    // The successful load must add nothing to the log.
    EXPECT_EQ(log.mLines.size(), 1u);
    container.Clear();
    // The sink is declared after the store and so is destroyed before it; detaching it leaves the
    // store no pointer to a dead object.
    kit.SetCallbackSink(nullptr);
}

// A name "<parent>/<child>" nests the shape's clip in its parent's: the path reads through
// both members, and a child whose parent was not made first stays on the root by its whole name.
TEST(MovieDefinitionTest, ASlashedShapeNameNestsItsClipInTheParentsClip)
{
    // Holds a parent, a child listed after it, and a child whose parent does not exist.
    class cPlateOpener final : public IFileOpener
    {
    public:
        IFile* OpenFile(const char* url, int32_t) override
        {
            return std::string(url) == "Plate.swf" ? new cTextFile("QMFX 1\n"
                                                                   "shape 0 0 64 12 v plate\n"
                                                                   "shape 2 2 62 10 v plate/name\n"
                                                                   "shape 0 0 1 1 - lost/orphan\n")
                                                   : nullptr;
        }
    } opener;
    cMovieStore kit;
    cLoadSink sink;
    kit.SetCallbackSink(&sink);
    kit.SetLoadStates(&opener, nullptr);
    FlashValue container = kit.GetContainer();
    const FlashValue load[3] = {FlashValue("Plate.swf"), FlashValue("Bar"), FlashValue(100.0)};
    ASSERT_TRUE(container.Invoke("LoadMovie", nullptr, load, 3));
    EXPECT_EQ(kit.ReadMember("Bar/plate", "name").mKind, kValueDisplayObject);
    // The nested clip must not appear under its short name on the root as well.
    EXPECT_EQ(kit.ReadMember("Bar", "name").mKind, kValueUndefined);
    // The orphan has the flags "-", which still gives it a clip.
    EXPECT_EQ(kit.ReadMember("Bar", "lost/orphan").mKind, kValueDisplayObject);
    container.Clear();
    kit.SetCallbackSink(nullptr);
}

} // namespace
