// The game's calls on a movie of the second version reach its player: invokes run the movie's
// script, member sets and frame jumps move its instances, its buttons call the game back.
#include "compat/flashkit/MovieStore.h"
#include "compat/flashkit/ShapeMesh.h"
#include "compat/flashkit/tests/support/RecordingRenderer.h"
#include "compat/flashkit/tests/support/TextFile.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace FlashKit;
using FlashKit::Testing::cTextFile;

namespace {

const char kXpMovie[] = R"(QMFX 2
stage 400 100 20
function SetXPPercent
graphic fill
  fill solid FF30C060
  rect 0 0 100 10
end
textfield number 40 20
  font 12 FFFFFFFF $Body
  variable gLevel
end
graphic hitArea
  fill solid FFFFFFFF
  rect 0 0 20 20
end
button levelButton
  up hitArea
  press OnLevel
end
sprite root 1
  place 1 fill xpBar
  place 2 number xpNum y=20
  place 3 levelButton levelUp x=300
end
script
function SetXPPercent(p)
  movie.set("xpBar", "sx", p / 100)
  return p * 2
end
function OnLevel(path) movie.call("LevelClicked", path, 3) end
function LoadOther() movie.call("LoadOther", {}) end
function Close()
  movie.call("CloseMe")
  movie.set("xpBar", "visible", false)
  return movie.get("xpBar", "visible")
end
function HandBar() movie.call("TakeBar", movie.clip("xpBar"), movie.clip("noSuchClip"), 7) end
function Levels()
  local levels = movie.get("", "levels")
  return levels[1] .. "," .. levels[3] .. " " .. tostring(movie.get("", "current"))
end
function Tip(index)
  local tip = {}
  movie.call("FillTip", tip, index)
  return tip.name .. " " .. tostring(tip.level)
end
end script
)";

// A bar the game places in display pixels; it tells the game its name once it plays.
const char kBarMovie[] = R"(QMFX 2
stage 64 12 30 noscale
graphic plate
  fill solid FF30C060
  rect 0 0 64 12
end
sprite root 2
  place 1 plate health
  action 2 Ready
  stop 2
end
script
function Ready() movie.call("BarReady", movie.name()) end
end script
)";

// A panel with one input field, 200 x 20 at (10, 10) of its stage.
const char kEntryMovie[] = R"(QMFX 2
stage 400 100 20
textfield entry 200 20
  font 12 FFFFFFFF $Body
  input
end
sprite root 1
  place 1 entry name x=10 y=10
end
)";

class cOpener final : public IFileOpener
{
public:
    IFile* OpenFile(const char* url, int32_t) override
    {
        const std::string file(url);
        return file == "HUD_XP.swf"  ? new cTextFile(kXpMovie)
               : file == "Bar.swf"   ? new cTextFile(kBarMovie)
               : file == "Entry.swf" ? new cTextFile(kEntryMovie)
                                     : nullptr;
    }
};

class cSink final : public ICallbackSink
{
public:
    void OnMovieCall(const char* name, const FlashValue* arguments, uint32_t count) override
    {
        std::string line = name;
        for (uint32_t i = 0; i < count; ++i)
            line += " " + (arguments[i].IsString()    ? std::string(arguments[i].GetString())
                           : arguments[i].IsBoolean() ? std::string(arguments[i].GetBool() ? "true" : "false")
                                                      : std::to_string(int(arguments[i].GetNumber())));
        mCalls.push_back(line);
        if (count == 2 && std::string(name) == "HarloXP.OnLoadComplete")
            mClip = arguments[0];
        if (count == 2 && std::string(name) == "HealthBar7.OnLoadComplete")
            mBar = arguments[0];
        if (mpKit && std::string(name) == "LevelClicked")
            mpKit->SetCallbackResult(FlashValue(1.0));
        if (mpKit && std::string(name) == "LoadOther")
        {
            const FlashValue load[3] = {FlashValue("HUD_XP.swf"), FlashValue("Second"), FlashValue(20.0)};
            mpKit->GetContainer().Invoke("LoadMovie", nullptr, load, 3);
        }
        if (mpKit && std::string(name) == "CloseMe")
        {
            // The movie unloads while its own script waits for the call to return.
            mClip.Clear();
            const FlashValue movie("HarloXP");
            mpKit->GetContainer().Invoke("UnloadMovie", nullptr, &movie, 1);
        }
        if (std::string(name) == "TakeBar" && count == 3)
        {
            mBar = arguments[0];
            mNoClip = arguments[1];
        }
        if (std::string(name) == "FillTip" && count == 2 && arguments[0].IsObject())
        {
            arguments[0].SetMember("name", FlashValue("Ray Gun"));
            arguments[0].SetMember("level", FlashValue(arguments[1].GetNumber() + 1));
        }
    }
    cMovieStore* mpKit = nullptr;
    std::vector<std::string> mCalls;
    FlashValue mClip;
    FlashValue mBar;
    FlashValue mNoClip;
};

class cLog final : public ILogState
{
public:
    void LogMessageVarg(uint32_t, const char* format, va_list arguments) override
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        mLines.push_back(text);
    }
    std::vector<std::string> mLines;
};

class MovieStorePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSink.mpKit = &mKit;
        mKit.SetCallbackSink(&mSink);
        mKit.SetLoadStates(&mOpener, &mLog);
        mContainer = mKit.GetContainer();
        const FlashValue load[3] = {FlashValue("HUD_XP.swf"), FlashValue("HarloXP"), FlashValue(10.0)};
        ASSERT_TRUE(mContainer.Invoke("LoadMovie", nullptr, load, 3));
        ASSERT_NE(mKit.FindPlayer("HarloXP"), nullptr);
    }
    void TearDown() override
    {
        mContainer.Clear();
        mSink.mClip.Clear();
        mSink.mBar.Clear();
        mSink.mNoClip.Clear();
        mKit.SetCallbackSink(nullptr);
    }

    FlashKit::Testing::cRecordingRenderer mRenderer; // outlives the kit's players
    cMovieStore mKit;
    cOpener mOpener;
    cSink mSink;
    cLog mLog;
    FlashValue mContainer;
};

TEST_F(MovieStorePlayerTest, TheGamesInvokesMemberSetsAndFramesReachThePlayer)
{
    ASSERT_TRUE(mSink.mClip.IsObject());
    EXPECT_EQ(mKit.ReadMember("HarloXP", "xpBar").mKind, kValueDisplayObject) << "instances are members by name";
    cMoviePlayer& player = *mKit.FindPlayer("HarloXP");

    // The game calls the root's function: the script scales the bar and answers.
    const FlashValue percent(40.0);
    FlashValue result;
    ASSERT_TRUE(mSink.mClip.Invoke("SetXPPercent", &result, &percent, 1));
    EXPECT_EQ(result.GetNumber(), 80.0);
    EXPECT_FLOAT_EQ(float(player.GetProperty("xpBar", "sx").mNumber), 0.4f);

    // Member sets on the instances and the root: visibility, alpha in percent, a root variable.
    FlashValue bar;
    ASSERT_TRUE(mSink.mClip.GetMember("xpBar", &bar));
    ASSERT_TRUE(bar.SetMember("_visible", FlashValue(false)));
    EXPECT_FALSE(player.GetProperty("xpBar", "visible").mBool);
    ASSERT_TRUE(bar.SetMember("_alpha", FlashValue(25.0)));
    EXPECT_DOUBLE_EQ(player.GetProperty("xpBar", "alpha").mNumber, 0.25);
    ASSERT_TRUE(mSink.mClip.SetMember("gLevel", FlashValue("12")));
    EXPECT_EQ(player.Text("xpNum"), "12");
    FlashValue number;
    ASSERT_TRUE(mSink.mClip.GetMember("xpNum", &number));
    ASSERT_TRUE(number.SetMember("text", FlashValue(13.0)));
    EXPECT_EQ(player.Text("xpNum"), "13");

    // Drawn stretched over the display: the 400-wide stage over 800 pixels.
    mKit.DrawPlayers(mRenderer, 800, 200);
    ASSERT_FALSE(mRenderer.mDraws.empty());
    EXPECT_FLOAT_EQ(mRenderer.mDraws[0].matrix.m[0][2], 600.0f) << "the button at x 300 of the stage";

    // The button at (300, 0) of the stage is at (600, 0) of the display: its press calls the
    // game's callback.
    EXPECT_TRUE(mKit.PlayerMouse(kEventMouseMove, 610, 10));
    EXPECT_TRUE(mKit.PlayerMouse(kEventMouseDown, 610, 10));
    EXPECT_TRUE(mKit.PlayerMouse(kEventMouseUp, 610, 10));
    EXPECT_EQ(mSink.mCalls.back(), "LevelClicked levelUp 3");
    EXPECT_FALSE(mKit.PlayerMouse(kEventMouseMove, 10, 150));
    EXPECT_TRUE(mKit.PlayersHit(610, 10));

    // A table handed to the game comes back with what the game set on it, and the call's
    // nodes go with it.
    const size_t nodes = mKit.NodeCount();
    cLoggedValue tip;
    ASSERT_TRUE(player.Invoke("Tip", {cLoggedValue::Number(4)}, &tip));
    EXPECT_EQ(tip.mText, "Ray Gun 5");
    EXPECT_EQ(mKit.NodeCount(), nodes);
    // A movie the game loads during such a call keeps its clips.
    ASSERT_TRUE(player.Invoke("LoadOther", {}));
    EXPECT_TRUE(mKit.IsMovieLoaded("Second"));
    EXPECT_GE(mKit.References("Second/xpBar"), 0);
    const FlashValue second("Second");
    ASSERT_TRUE(mContainer.Invoke("UnloadMovie", nullptr, &second, 1));

    // A failing script is one line in the kit's log, and the movie goes on.
    const FlashValue bad("not a number");
    EXPECT_FALSE(mSink.mClip.Invoke("SetXPPercent", &result, &bad, 1));
    ASSERT_EQ(mLog.mLines.size(), 1u);
    EXPECT_EQ(mLog.mLines[0].rfind("movie HarloXP: SetXPPercent: HarloXP:2: attempt to perform arithmetic", 0), 0u)
        << mLog.mLines[0];
    ASSERT_TRUE(mSink.mClip.Invoke("SetXPPercent", &result, &percent, 1));
    mKit.ReleasePlayerTextures();
    EXPECT_EQ(mRenderer.mLive, 0);
    bar.Clear();
    number.Clear();

    // Unloaded, the movie's player goes.
    const FlashValue name("HarloXP");
    mSink.mClip.Clear();
    ASSERT_TRUE(mContainer.Invoke("UnloadMovie", nullptr, &name, 1));
    EXPECT_EQ(mKit.FindPlayer("HarloXP"), nullptr);
    EXPECT_TRUE(mKit.Misuses().empty()) << mKit.Misuses()[0];
}

TEST_F(MovieStorePlayerTest, WithoutRecordingNothingIsLoggedAndStringsHandedOutGoWithTheirValues)
{
    mKit.SetRecording(false);
    const FlashValue percent(10.0);
    const size_t nodes = mKit.NodeCount();
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(mSink.mClip.Invoke("SetXPPercent", nullptr, &percent, 1));
        ASSERT_TRUE(mSink.mClip.SetMember("gLevel", FlashValue("7")));
        FlashValue level;
        ASSERT_TRUE(mSink.mClip.GetMember("gLevel", &level));
        EXPECT_STREQ(level.GetString(), "7");
    }
    EXPECT_TRUE(mKit.Log().empty());
    EXPECT_EQ(mKit.NodeCount(), nodes);
    mKit.SetRecording(true);
    ASSERT_TRUE(mSink.mClip.Invoke("SetXPPercent", nullptr, &percent, 1));
    EXPECT_EQ(mKit.LogTexts().size(), 1u);
}

// A movie the game unloads from inside a call its own script made (a dialog's button that
// closes the dialog) lives until the script has returned; the script's later steps do nothing
// harmful, and the player is gone by the next frame.
TEST_F(MovieStorePlayerTest, AMovieUnloadedDuringItsOwnScriptsCallGoesOnceTheScriptHasReturned)
{
    cMoviePlayer* player = mKit.FindPlayer("HarloXP");
    ASSERT_NE(player, nullptr);
    cLoggedValue answer;
    EXPECT_TRUE(player->Invoke("Close", {}, &answer));
    EXPECT_EQ(mSink.mCalls.back(), "CloseMe");
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloXP"));
    EXPECT_EQ(mKit.FindPlayer("HarloXP"), nullptr);
    mKit.AdvancePlayers(0.05f);
    mKit.DrawPlayers(mRenderer, 400, 100);
    EXPECT_TRUE(mRenderer.mDraws.empty());
    EXPECT_EQ(mRenderer.mLive, 0);
    EXPECT_TRUE(mKit.Misuses().empty()) << mKit.Misuses()[0];
}

// The game sends keys to the movies only while it has heard that a field has the keyboard; a
// movie unloaded while one of its fields has it tells the game that the focus went.
TEST_F(MovieStorePlayerTest, AMovieUnloadedWhileItsFieldHasTheKeyboardTellsTheGameTheFocusWent)
{
    const FlashValue load[3] = {FlashValue("Entry.swf"), FlashValue("SignIn"), FlashValue(20.0)};
    ASSERT_TRUE(mContainer.Invoke("LoadMovie", nullptr, load, 3));
    ASSERT_NE(mKit.FindPlayer("SignIn"), nullptr);
    // Drawn at the stage's own size, a display point is the stage point.
    mKit.DrawPlayers(mRenderer, 400, 100);
    EXPECT_TRUE(mKit.PlayerMouse(kEventMouseDown, 60, 20));
    ASSERT_EQ(mSink.mCalls.back(), "TextInputFocus true");

    const size_t calls = mSink.mCalls.size();
    const FlashValue name("SignIn");
    ASSERT_TRUE(mContainer.Invoke("UnloadMovie", nullptr, &name, 1));
    ASSERT_EQ(mSink.mCalls.size(), calls + 1);
    EXPECT_EQ(mSink.mCalls.back(), "TextInputFocus false");
    EXPECT_EQ(mKit.FindPlayer("SignIn"), nullptr);

    // A movie without the focus goes without a word on it.
    const FlashValue xp("HarloXP");
    mSink.mClip.Clear();
    mKit.ReleasePlayerTextures();
    ASSERT_TRUE(mContainer.Invoke("UnloadMovie", nullptr, &xp, 1));
    EXPECT_EQ(mSink.mCalls.size(), calls + 1);
    EXPECT_TRUE(mKit.Misuses().empty()) << mKit.Misuses()[0];
}

// The display info of an instance is where its movie placed it, so that a change of its
// visibility alone (read, changed, written back) leaves it there.
TEST_F(MovieStorePlayerTest, TheDisplayInfoOfAnInstanceIsWhereItsMoviePlacedIt)
{
    cMoviePlayer& player = *mKit.FindPlayer("HarloXP");
    FlashValue button;
    ASSERT_TRUE(mSink.mClip.GetMember("levelUp", &button));
    cDisplayInfo info;
    ASSERT_TRUE(button.GetDisplayInfo(info));
    EXPECT_EQ(info.mX, 300.0);
    EXPECT_EQ(info.mY, 0.0);
    EXPECT_TRUE(info.mVisible);
    info.mVisible = false;
    ASSERT_TRUE(button.SetDisplayInfo(info));
    EXPECT_EQ(player.GetProperty("levelUp", "x").mNumber, 300.0);
    EXPECT_FALSE(player.GetProperty("levelUp", "visible").mBool);
    button.Clear();
    EXPECT_TRUE(mKit.Misuses().empty()) << mKit.Misuses()[0];
}

// A script hands the game one of its instances as a clip: the game's invokes and member sets on
// it reach that instance; a path the movie lacks is handed over as null.
TEST_F(MovieStorePlayerTest, AnInstanceAScriptHandsTheGameIsItsClip)
{
    cMoviePlayer& player = *mKit.FindPlayer("HarloXP");
    ASSERT_TRUE(player.Invoke("HandBar", {}));
    ASSERT_TRUE(mSink.mBar.IsDisplayObject());
    EXPECT_TRUE(mSink.mNoClip.IsNull());
    ASSERT_TRUE(mSink.mBar.SetMember("_xscale", FlashValue(30.0)));
    EXPECT_FLOAT_EQ(float(player.GetProperty("xpBar", "sx").mNumber), 0.3f);
    EXPECT_EQ(mSink.mCalls.back(), "TakeBar 0 0 7");
    mSink.mBar.Clear();
    mSink.mNoClip.Clear();
    EXPECT_TRUE(mKit.Misuses().empty()) << mKit.Misuses()[0];
}

// A movie whose stage is not scaled is drawn at one stage unit a display pixel, where the game
// placed it; its script knows the name it was loaded under.
TEST_F(MovieStorePlayerTest, AnUnscaledMovieDrawsInDisplayPixelsWhereTheGamePlacedIt)
{
    const FlashValue load[3] = {FlashValue("Bar.swf"), FlashValue("HealthBar7"), FlashValue(30.0)};
    ASSERT_TRUE(mContainer.Invoke("LoadMovie", nullptr, load, 3));
    mKit.AdvancePlayers(1.0f / 30.0f);
    EXPECT_EQ(mSink.mCalls.back(), "BarReady HealthBar7");
    cDisplayInfo info;
    info.mX = 300;
    info.mY = 40;
    info.mVisible = true;
    FlashValue bar = mSink.mBar;
    ASSERT_TRUE(bar.SetDisplayInfo(info));
    mRenderer.mDraws.clear();
    mKit.DrawPlayers(mRenderer, 800, 600);
    // The XP movie's stage (400 x 100) is stretched twice and six times; the bar's, drawn last,
    // not at all.
    // (Meshes are in units of a quarter pixel.)
    ASSERT_FALSE(mRenderer.mDraws.empty());
    constexpr float kUnit = 1.0f / cShapeMesh::kUnitsPerPixel;
    EXPECT_FLOAT_EQ(mRenderer.mDraws[0].matrix.m[0][0], 2.0f * kUnit);
    const auto& plate = mRenderer.mDraws.back().matrix.m;
    EXPECT_FLOAT_EQ(plate[0][0], kUnit);
    EXPECT_FLOAT_EQ(plate[1][1], kUnit);
    EXPECT_FLOAT_EQ(plate[0][2], 300.0f);
    EXPECT_FLOAT_EQ(plate[1][2], 40.0f);
    bar.Clear();
    mSink.mBar.Clear();
    const FlashValue name("HealthBar7");
    ASSERT_TRUE(mContainer.Invoke("UnloadMovie", nullptr, &name, 1));
}

// The game's 3D matrix on a movie's clip places the movie's player in 3D: its draws carry the
// matrix and the mouse finds its button where the matrix draws it. World: x' = 0.005 x - 1,
// y' = 0.5 - 0.01 y, z' = 0.5 (no perspective or view): the button, (300, 0) to (320, 20) of
// the stage, at clip x 0.5 to 0.6 and y 0.5 to 0.3, is at (600, 150) to (640, 210) of the
// 800 x 600 display. A matrix on an instance leaves the movie as it was.
TEST_F(MovieStorePlayerTest, AMatrixOnTheMoviesClipPlacesItsPlayerIn3D)
{
    cMoviePlayer& player = *mKit.FindPlayer("HarloXP");
    FlashValue bar;
    ASSERT_TRUE(mSink.mClip.GetMember("xpBar", &bar));
    const float world[16] = {0.005f, 0, 0, 0, 0, -0.01f, 0, 0, 0, 0, 1, 0, -1, 0.5f, 0.5f, 1};
    ASSERT_TRUE(bar.SetDisplayMatrix3D(world));
    EXPECT_FALSE(player.IsPlaced3D());
    ASSERT_TRUE(mSink.mClip.SetDisplayMatrix3D(world));
    EXPECT_TRUE(player.IsPlaced3D());
    mKit.DrawPlayers(mRenderer, 800, 600);
    ASSERT_FALSE(mRenderer.mDraws.empty());
    for (const auto& draw : mRenderer.mDraws)
        EXPECT_EQ(draw.world, std::vector<float>(world, world + 16));
    // Stretched in 2D the button would be at (600, 0) to (640, 120).
    EXPECT_FALSE(mKit.PlayerMouse(kEventMouseMove, 620, 60));
    EXPECT_TRUE(mKit.PlayerMouse(kEventMouseMove, 620, 180));
    EXPECT_TRUE(mKit.PlayerMouse(kEventMouseDown, 620, 180));
    EXPECT_TRUE(mKit.PlayerMouse(kEventMouseUp, 620, 180));
    EXPECT_EQ(mSink.mCalls.back(), "LevelClicked levelUp 3");
    EXPECT_TRUE(mKit.PlayersHit(602, 152));
    EXPECT_FALSE(mKit.PlayersHit(642, 180));
    mKit.ReleasePlayerTextures();
    bar.Clear();
}

// What the game sets on the movie's root is the script's to read: numbers, texts and arrays.
TEST_F(MovieStorePlayerTest, RootVariablesTheGameSetsAreTheScriptsToRead)
{
    FlashValue levels;
    ASSERT_TRUE(mKit.CreateArray(levels));
    for (uint32_t i = 0; i < 3; ++i)
        levels.SetElement(i, FlashValue(double(10 + i)));
    ASSERT_TRUE(mSink.mClip.SetMember("levels", levels));
    ASSERT_TRUE(mSink.mClip.SetMember("current", FlashValue(2.0)));
    cLoggedValue text;
    ASSERT_TRUE(mKit.FindPlayer("HarloXP")->Invoke("Levels", {}, &text));
    EXPECT_EQ(text.mText, "10,12 2");
    levels.Clear();
}

// A container of the second version plays: a call it does not make itself goes to its script,
// and its content draws over the movies loaded into it.
TEST_F(MovieStorePlayerTest, AContainerOfTheSecondVersionRunsItsScriptAndDrawsOverTheMovies)
{
    const char text[] = "QMFX 2\nstage 400 100 20\nvariable gContainer\nfunction LoadMovie\n"
                        "textfield tip 100 20\nfont 12 FFFFFFFF $Body\nend\n"
                        "graphic plate\nfill solid FF102030\nrect 0 0 50 10\nend\n"
                        "sprite root 1\nplace 1 plate plateMC\nplace 2 tip tipText\nend\n"
                        "script\nmovie.set(\"plateMC\", \"visible\", false)\n"
                        "function ShowTip(words, x) movie.set(\"tipText\", \"text\", words) "
                        "movie.set(\"plateMC\", \"visible\", true) movie.set(\"plateMC\", \"x\", x) end\n"
                        "end script\n";
    cMovieDefinition container;
    std::string error;
    ASSERT_TRUE(container.Parse(text, sizeof text - 1, &error)) << error;
    cMovieStore kit;
    kit.UseContainerDefinition(container);
    FlashValue root = kit.GetContainer();
    const FlashValue arguments[2] = {FlashValue("Fire Bolt"), FlashValue(100.0)};
    ASSERT_TRUE(root.Invoke("ShowTip", nullptr, arguments, 2));
    cMoviePlayer* player = kit.FindPlayer(cMovieStore::kContainerName);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Text("tipText"), "Fire Bolt");
    EXPECT_FALSE(root.Invoke("NoSuchFunction", nullptr, nullptr, 0));
    kit.SetCallbackSink(&mSink);
    kit.SetLoadStates(&mOpener, &mLog);
    const FlashValue load[3] = {FlashValue("HUD_XP.swf"), FlashValue("Over"), FlashValue(10.0)};
    ASSERT_TRUE(root.Invoke("LoadMovie", nullptr, load, 3));
    FlashKit::Testing::cRecordingRenderer renderer;
    kit.DrawPlayers(renderer, 400, 100);
    ASSERT_FALSE(renderer.mDraws.empty());
    EXPECT_EQ(renderer.mDraws.back().colour, 0xFF102030u) << "the container's plate last";
    EXPECT_FLOAT_EQ(renderer.mDraws.back().matrix.m[0][2], 100.0f);
    kit.ReleasePlayerTextures();
    mSink.mClip.Clear();
    mSink.mBar.Clear();
    root.Clear();
    kit.SetCallbackSink(nullptr);
}

// The container's exported bitmap is drawn from the game's picture once the export is pointed
// at one (what cFlashUI::ReplaceImage does), over the bitmap's place: the fill's texture is the
// picture's, its texture matrix the bitmap's (its 4 x 4 place scaled 4 times to 16 stage pixels
// at (8, 8): u = (x - 8) / 16), whatever the picture's own size; an export named as no bitmap
// is drawn nowhere.
TEST_F(MovieStorePlayerTest, AContainersExportedBitmapDrawsThePictureTheGameBindsToItsExport)
{
    std::string text = "QMFX 2\nstage 400 100 20\nvariable gContainer\nfunction LoadMovie\nbitmap portrait 4 4 pixels";
    for (int i = 0; i < 16; ++i)
        text += " FF808080";
    text += "\ngraphic frame\nfill bitmap portrait 8 8 4 4\nrect 8 8 16 16\nend\n"
            "sprite root 1\nplace 1 frame portraitMC\nend\n"
            "export 256 1 4 4 portrait\nexport 256 1 8 8 thumbnail\n";
    cMovieDefinition container;
    std::string error;
    ASSERT_TRUE(container.Parse(text.data(), text.size(), &error)) << error;
    cMovieStore kit;
    kit.UseContainerDefinition(container);
    cMoviePlayer* player = kit.FindPlayer(cMovieStore::kContainerName);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(kit.GetExportImage("portrait"), nullptr);
    EXPECT_EQ(player->ExportImage("portrait"), kit.GetExportImage("portrait"));
    EXPECT_EQ(player->ExportImage("thumbnail"), nullptr) << "no bitmap of that name";

    // Unbound: the bitmap's own pixels, in a texture the player made.
    FlashKit::Testing::cRecordingRenderer renderer;
    kit.DrawPlayers(renderer, 400, 100);
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    ASSERT_NE(renderer.mDraws[0].texture.texture, nullptr);
    ASSERT_EQ(renderer.mTextures.size(), 1u);
    EXPECT_EQ(renderer.mTextures[0], std::make_pair(4u, 4u));

    // Bound to a 32 x 2 picture.
    int device = 0;
    cKitTexture* picture = new cKitTexture(&device, 32, 2);
    kit.GetExportImage("portrait")->SetTexture(picture, 32, 2);
    renderer.mDraws.clear();
    kit.DrawPlayers(renderer, 400, 100);
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    EXPECT_EQ(renderer.mDraws[0].texture.texture, picture);
    const float unit = 1.0f / cShapeMesh::kUnitsPerPixel;
    EXPECT_FLOAT_EQ(renderer.mDraws[0].texture.textureMatrix.m[0][0], unit / 16.0f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].texture.textureMatrix.m[0][2], -0.5f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].texture.textureMatrix.m[1][1], unit / 16.0f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].texture.textureMatrix.m[1][2], -0.5f);

    // The export pointed at no picture: the bitmap again.
    kit.GetExportImage("portrait")->SetTexture(nullptr, 4, 4);
    renderer.mDraws.clear();
    kit.DrawPlayers(renderer, 400, 100);
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    EXPECT_NE(renderer.mDraws[0].texture.texture, picture);
    EXPECT_EQ(renderer.mTextures.size(), 1u) << "the bitmap's texture made once";
    picture->Release();
    kit.ReleasePlayerTextures();
}

} // namespace
