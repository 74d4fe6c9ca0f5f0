#include "compat/flashkit/MovieDefinition.h"
#include "compat/flashkit/MoviePlayer.h"
#include "compat/flashkit/tests/support/BoxGlyphs.h"
#include "compat/flashkit/tests/support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace FlashKit;
using FlashKit::Testing::cBoxGlyphs;
using FlashKit::Testing::cRecordingRenderer;

namespace {

cMovieDefinition Read(const std::string& text)
{
    cMovieDefinition movie;
    std::string error;
    EXPECT_TRUE(movie.Parse(text.data(), text.size(), &error)) << error;
    return movie;
}

class cHost final : public cMoviePlayer::IHost
{
public:
    cLoggedValue CallGame(const std::string& name, std::vector<cLoggedValue>& arguments) override
    {
        std::string line = name;
        for (const cLoggedValue& argument : arguments)
            line += " " + argument.Text();
        mCalls.push_back(line);
        return cLoggedValue::Number(42);
    }
    void Problem(const std::string& line) override { mProblems.push_back(line); }
    std::vector<std::string> mCalls;
    std::vector<std::string> mProblems;
};

const char kTween[] = R"(QMFX 2
stage 100 100 10
graphic box
  fill solid FF00FF00
  rect 0 0 10 10
end
sprite root 5
  place 1 box b
  key 1 1 x=0 alpha=1 tween
  key 1 5 x=40 alpha=0
end
)";

TEST(MoviePlayerTest, ATweenAtItsMiddleFrameIsHalfWayAndTheTimelineLoops)
{
    cRecordingRenderer renderer; // outlives the player, which gives its textures back to it
    const cMovieDefinition movie = Read(kTween);
    cMoviePlayer player(movie.mLibrary, "Tween");
    // 10 frames a second: 0.25 s is two frames and a half.
    EXPECT_EQ(player.Advance(0.25f), 2u);
    EXPECT_EQ(player.CurrentFrame(""), 3u);
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    const auto& draw = renderer.mDraws[0];
    // Frame 3 of keys at 1 and 5: (3 - 1) / (5 - 1) = 1/2 of the way from x 0 to 40, alpha 1 to 0.
    EXPECT_FLOAT_EQ(draw.matrix.m[0][2], 20.0f);
    EXPECT_FLOAT_EQ(draw.matrix.m[0][0], 0.25f) << "vertices are in quarter pixels";
    EXPECT_FLOAT_EQ(draw.cx.mMultiply[3], 0.5f);
    EXPECT_EQ(draw.colour, 0xFF00FF00u);
    // A rectangle of 10 x 10 pixels: two triangles whose vertices are its corners in units.
    EXPECT_EQ(draw.indices.size(), 6u);
    for (const cVertexXY16i& v : draw.vertices)
    {
        EXPECT_TRUE(v.x == 0 || v.x == 40) << v.x;
        EXPECT_TRUE(v.y == 0 || v.y == 40) << v.y;
    }
    // The half frame carried over and two more: frame 5, then the loop back to 1.
    EXPECT_EQ(player.Advance(0.25f), 3u);
    EXPECT_EQ(player.CurrentFrame(""), 1u);
    // A long stall steps at most eight frames.
    EXPECT_EQ(player.Advance(10.0f), cMoviePlayer::kMaxSteps);
    // The graphic was made into triangles once.
    player.Draw(renderer);
    EXPECT_EQ(player.MeshCount(), 1u);
}

// The script's first lines run on the placed instances: a property it sets keeps the others of
// the instance's placement, and the first frame's action runs after them.
TEST(MoviePlayerTest, TheScriptStartsOnTheFirstFramesPlacesAndItsActionsFollow)
{
    const cMovieDefinition movie =
        Read("QMFX 2\ngraphic box\nrect 0 0 1 1\nend\nsprite root 1\nplace 1 box b x=10 y=20 alpha=0.5\naction 1 First\nend\n"
             "script\nmovie.set(\"b\", \"x\", 5)\nlocal y = movie.get(\"b\", \"y\")\n"
             "function First() movie.call(\"First\", y, movie.get(\"b\", \"x\")) end\nend script\n");
    cHost host;
    cMoviePlayer player(movie.mLibrary, "Start", &host);
    EXPECT_DOUBLE_EQ(player.GetProperty("b", "x").mNumber, 5.0);
    EXPECT_DOUBLE_EQ(player.GetProperty("b", "y").mNumber, 20.0);
    EXPECT_DOUBLE_EQ(player.GetProperty("b", "alpha").mNumber, 0.5);
    EXPECT_EQ(host.mCalls, std::vector<std::string>{"First 20 5"});
    EXPECT_TRUE(host.mProblems.empty()) << host.mProblems[0];
}

TEST(MoviePlayerTest, AStopHaltsTheTimelineAndGoToFindsLabels)
{
    cRecordingRenderer renderer; // outlives the player, which gives its textures back to it
    const cMovieDefinition movie = Read("QMFX 2\ngraphic box\nrect 0 0 1 1\nend\nsprite root 6\nplace 1 box b\n"
                                  "label 4 middle\nstop 3\nend\n");
    cMoviePlayer player(movie.mLibrary, "Stops");
    player.Step();
    player.Step();
    player.Step();
    EXPECT_EQ(player.CurrentFrame(""), 3u);
    EXPECT_TRUE(player.GoTo("", "middle", true));
    EXPECT_EQ(player.CurrentFrame(""), 4u);
    player.Step();
    EXPECT_EQ(player.CurrentFrame(""), 5u);
    EXPECT_FALSE(player.GoTo("", "nowhere", true));
    EXPECT_FALSE(player.GoTo("", "7", true));
    EXPECT_FALSE(player.GoTo("b", "1", true)) << "a graphic has no timeline";
}

const char kButton[] = R"(QMFX 2
stage 200 100 30
graphic red
  fill solid FFFF0000
  rect 0 0 20 10
end
graphic green
  fill solid FF00FF00
  rect 0 0 20 10
end
graphic blue
  fill solid FF0000FF
  rect 0 0 20 10
end
button okButton
  up red
  over green
  down blue
  press onOk
  hover onHover
  leave onLeave
end
sprite panel 1
  place 1 okButton ok x=100 y=50
end
sprite root 1
  place 1 panel panel
end
script
presses = 0
function onOk(path)
  presses = presses + 1
  return movie.call("Clicked", path, presses)
end
function Presses() return presses end
seen = ""
function onHover(path) seen = seen .. "+" .. path end
function onLeave(path) seen = seen .. "-" .. path end
function Seen() return seen end
end script
)";

uint32_t DrawnColour(cMoviePlayer& player)
{
    cRecordingRenderer renderer;
    player.Draw(renderer);
    player.ReleaseTextures();
    return renderer.mDraws.size() == 1 ? renderer.mDraws[0].colour : 0;
}

// A disabled button (the game sets "disabled" on it) takes no mouse, stays up and is drawn at
// 0.4 of its alpha; enabled again it answers as before. Only buttons can be disabled.
TEST(MoviePlayerTest, ADisabledButtonTakesNoMouseAndIsDrawnFaded)
{
    const cMovieDefinition movie = Read(kButton);
    cHost host;
    cMoviePlayer player(movie.mLibrary, "Buttons", &host);
    EXPECT_TRUE(player.MouseMove(105, 55));
    ASSERT_TRUE(player.SetProperty("panel/ok", "disabled", cLoggedValue::Boolean(true)));
    EXPECT_EQ(player.ButtonState("panel/ok"), cMoviePlayer::eButtonState::kUp);
    EXPECT_TRUE(player.GetProperty("panel/ok", "disabled").mBool);
    EXPECT_FALSE(player.MouseDown(105, 55));
    EXPECT_FALSE(player.MouseUp(105, 55));
    EXPECT_TRUE(host.mCalls.empty());
    cRecordingRenderer renderer;
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    EXPECT_EQ(renderer.mDraws[0].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].cx.mMultiply[3], 0.4f);
    player.ReleaseTextures();
    EXPECT_FALSE(player.SetProperty("panel", "disabled", cLoggedValue::Boolean(true)));
    ASSERT_TRUE(player.SetProperty("panel/ok", "disabled", cLoggedValue::Boolean(false)));
    EXPECT_TRUE(player.MouseMove(106, 55));
    EXPECT_TRUE(player.MouseDown(106, 55));
    EXPECT_TRUE(player.MouseUp(106, 55));
    EXPECT_EQ(host.mCalls, std::vector<std::string>{"Clicked \"panel/ok\" 1"});
}

TEST(MoviePlayerTest, AButtonShowsUpOverAndDownUnderTheMouseAndCallsItsScriptOnRelease)
{
    const cMovieDefinition movie = Read(kButton);
    cHost host;
    cMoviePlayer player(movie.mLibrary, "Buttons", &host);
    EXPECT_EQ(DrawnColour(player), 0xFFFF0000u);
    // The button covers (100, 50) to (120, 60).
    EXPECT_TRUE(player.MouseMove(105, 55));
    EXPECT_EQ(player.ButtonState("panel/ok"), cMoviePlayer::eButtonState::kOver);
    EXPECT_EQ(DrawnColour(player), 0xFF00FF00u);
    EXPECT_TRUE(player.MouseDown(105, 55));
    EXPECT_EQ(DrawnColour(player), 0xFF0000FFu);
    EXPECT_TRUE(player.MouseUp(119, 59));
    EXPECT_EQ(DrawnColour(player), 0xFF00FF00u);
    EXPECT_EQ(host.mCalls, std::vector<std::string>{"Clicked \"panel/ok\" 1"});
    // Off the button: up again; a press there and a release on it call nothing.
    EXPECT_FALSE(player.MouseMove(99, 55));
    EXPECT_EQ(DrawnColour(player), 0xFFFF0000u);
    EXPECT_FALSE(player.MouseDown(121, 55));
    EXPECT_TRUE(player.MouseUp(110, 55));
    // Pressed on it, released off it: no call.
    player.MouseDown(110, 55);
    player.MouseUp(130, 55);
    EXPECT_EQ(player.ButtonState("panel/ok"), cMoviePlayer::eButtonState::kUp);
    EXPECT_EQ(host.mCalls.size(), 1u);
    cLoggedValue presses;
    ASSERT_TRUE(player.Invoke("Presses", {}, &presses));
    EXPECT_EQ(presses.mNumber, 1.0);
    // The mouse came over the button and left it twice (at 105 and 110, leaving at 99 and 130).
    cLoggedValue seen;
    ASSERT_TRUE(player.Invoke("Seen", {}, &seen));
    EXPECT_EQ(seen.mText, "+panel/ok-panel/ok+panel/ok-panel/ok");
    // The button is hit where its up state lies, and nowhere else.
    EXPECT_TRUE(player.HitTest(100, 50));
    EXPECT_FALSE(player.HitTest(100, 61));
}

// Placed in 3D, the movie draws with its world matrix in place of its 2D placement, under the
// perspective and view the renderer writes back, and the mouse finds the button where those
// put it. World: x' = 0.01 x - 1, y' = 1 - 0.01 y, z' = 0.5; view: x moved by 0.3; perspective:
// w = z + 1 = 1.5. The button (100, 50) to (120, 60) reaches the clip space at x 0.3 to 0.5
// and y 0.5 to 0.4, so on the 200 x 100 display at x (1 + X / 1.5) 100 = 120 to 133.3 and y
// (1 - Y / 1.5) 50 = 33.3 to 36.7.
TEST(MoviePlayerTest, AMoviePlacedIn3DDrawsWithItsWorldMatrixAndTakesTheMouseWhereItIsDrawn)
{
    const cMovieDefinition movie = Read(kButton);
    cHost host;
    cMoviePlayer player(movie.mLibrary, "Buttons", &host);
    cRenderMatrix doubled;
    doubled.m[0][0] = doubled.m[1][1] = 2.0f;
    player.SetPlacement(doubled);
    player.SetDisplaySize(200, 100);
    const float world[16] = {0.01f, 0, 0, 0, 0, -0.01f, 0, 0, 0, 0, 1, 0, -1, 1, 0.5f, 1};
    player.SetPlacement3D(world);
    EXPECT_TRUE(player.IsPlaced3D());
    EXPECT_FALSE(player.IsDrawn3D()) << "not before it is drawn";
    cRecordingRenderer renderer;
    renderer.mView[12] = 0.3f;
    renderer.mPerspective[11] = 1.0f;
    player.Draw(renderer);
    EXPECT_TRUE(player.IsDrawn3D());
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    EXPECT_EQ(renderer.mDraws[0].world, std::vector<float>(world, world + 16));
    const float unit = 1.0f / cShapeMesh::kUnitsPerPixel;
    EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[0][0], unit);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[1][1], unit);
    // The button's own place in the movie, not doubled.
    EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[0][2], 100.0f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[1][2], 50.0f);
    struct Case
    {
        float x, y;
        bool hit;
    } cases[] = {
        {126, 35, true},  {121, 34, true},  {133, 36.5f, true}, {119, 35, false}, {134, 35, false},
        {126, 33, false}, {126, 37, false},
        {140, 27, false},  // where it would be without the perspective's w
        {220, 110, false}, // where the doubled 2D placement puts it
    };
    for (const Case& c : cases)
        EXPECT_EQ(player.HitTest(c.x, c.y), c.hit) << c.x << " " << c.y;
    EXPECT_TRUE(player.MouseDown(126, 35));
    EXPECT_TRUE(player.MouseUp(126, 35));
    EXPECT_EQ(host.mCalls, std::vector<std::string>{"Clicked \"panel/ok\" 1"});

    // A placement of scale 0 shrinks the movie to a point: nothing of it can be hit.
    const float none[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 0.5f, 1};
    player.SetPlacement3D(none);
    player.Draw(renderer);
    EXPECT_TRUE(player.IsDrawn3D());
    EXPECT_FALSE(player.HitTest(126, 35));
    EXPECT_FALSE(player.HitTest(100, 25));

    // Back in 2D: the placement again, and no world matrix.
    player.SetPlacement3D(nullptr);
    EXPECT_FALSE(player.IsPlaced3D());
    EXPECT_TRUE(player.HitTest(220, 110));
    EXPECT_FALSE(player.HitTest(126, 35));
    cRecordingRenderer flat;
    player.Draw(flat);
    ASSERT_EQ(flat.mDraws.size(), 1u);
    EXPECT_TRUE(flat.mDraws[0].world.empty());
    EXPECT_FLOAT_EQ(flat.mDraws[0].matrix.m[0][0], 2.0f * unit);

    // Placed, but the renderer has no camera (no scene): drawn and hit by the 2D placement.
    player.SetPlacement3D(world);
    cRecordingRenderer noCamera;
    noCamera.mHasCamera = false;
    player.Draw(noCamera);
    EXPECT_TRUE(player.IsPlaced3D());
    EXPECT_FALSE(player.IsDrawn3D());
    ASSERT_EQ(noCamera.mDraws.size(), 1u);
    EXPECT_TRUE(noCamera.mDraws[0].world.empty());
    EXPECT_FLOAT_EQ(noCamera.mDraws[0].matrix.m[0][0], 2.0f * unit);
    EXPECT_TRUE(player.HitTest(220, 110));
    EXPECT_FALSE(player.HitTest(126, 35));
    player.ReleaseTextures();
}

const char kScripts[] = R"(QMFX 2
graphic box
  rect 0 0 1 1
end
sprite root 1
  place 1 box b
end
script
function Spin() while true do end end
function Grow() local s = "xxxxxxxx" while true do s = s .. s end end
function Fine(a, b) return a + b end
function Move(x) return movie.set("b", "x", x) end
function Fail() error("out of cheese") end
function Escape() return io == nil and os == nil and debug == nil and loadstring == nil and string.rep == nil end
end script
)";

TEST(MoviePlayerTest, ARunawayScriptIsStoppedByEachBudgetWithOneLineAndTheMovieGoesOn)
{
    const cMovieDefinition movie = Read(kScripts);
    cHost host;
    cMoviePlayer player(movie.mLibrary, "Scripts", &host, 100000, 256 * 1024);
    cLoggedValue result;
    EXPECT_FALSE(player.Invoke("Spin", {}));
    ASSERT_EQ(host.mProblems.size(), 1u);
    EXPECT_EQ(host.mProblems[0], "movie Scripts: Spin: the instruction budget is spent");
    ASSERT_TRUE(player.Invoke("Fine", {cLoggedValue::Number(2), cLoggedValue::Number(3)}, &result));
    EXPECT_EQ(result.mNumber, 5.0);

    EXPECT_FALSE(player.Invoke("Grow", {}));
    ASSERT_EQ(host.mProblems.size(), 2u);
    EXPECT_EQ(host.mProblems[1], "movie Scripts: Grow: the memory budget is spent");
    EXPECT_LE(player.Script().BytesInUse(), 256u * 1024u);
    ASSERT_TRUE(player.Invoke("Fine", {cLoggedValue::Number(1), cLoggedValue::Number(1)}, &result));
    EXPECT_EQ(result.mNumber, 2.0);
    EXPECT_EQ(player.Script().BudgetStops(), 2u);

    EXPECT_FALSE(player.Invoke("Fail", {}));
    EXPECT_EQ(host.mProblems.back(), "movie Scripts: Fail: Scripts:5: out of cheese");
    EXPECT_FALSE(player.Invoke("Missing", {}));
    EXPECT_EQ(host.mProblems.back(), "movie Scripts: Missing: no such function");
    ASSERT_TRUE(player.Invoke("Escape", {}, &result));
    EXPECT_TRUE(result.mBool) << "no file, system or debug library, no loading of code";

    ASSERT_TRUE(player.Invoke("Move", {cLoggedValue::Number(7)}, &result));
    EXPECT_TRUE(result.mBool);
    EXPECT_EQ(player.GetProperty("b", "x").mNumber, 7.0);
}

TEST(MoviePlayerTest, AMaskBracketsTheDepthsItCoversWithStencilLevels)
{
    cRecordingRenderer renderer; // outlives the player, which gives its textures back to it
    const cMovieDefinition movie = Read(R"(QMFX 2
graphic window
  fill solid FFFFFFFF
  rect 0 0 10 10
end
graphic inside
  fill solid FF112233
  rect 0 0 20 20
end
graphic outside
  fill solid FF445566
  rect 0 0 20 20
end
sprite inner 1
  place 1 window - mask=2
  place 2 inside -
end
sprite root 1
  place 1 window - mask=3
  place 2 inside -
  place 3 inner -
  place 4 outside -
end
)");
    cMoviePlayer player(movie.mLibrary, "Masks");
    player.Draw(renderer);
    EXPECT_EQ(renderer.mMasks, (std::vector<std::string>{"new", "end", "increment", "end", "decrement", "end",
                                                         "decrement", "end", "disable"}));
    // mask, inside, (inner: mask, inside, mask), mask, outside.
    std::vector<uint32_t> colours;
    for (const auto& draw : renderer.mDraws)
        colours.push_back(draw.colour);
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF112233, 0xFFFFFFFF, 0xFF112233, 0xFFFFFFFF, 0xFFFFFFFF,
                                              0xFF445566}));
}

TEST(MoviePlayerTest, ColourTransformsMultiplyDownTheTree)
{
    cRecordingRenderer renderer; // outlives the player, which gives its textures back to it
    const cMovieDefinition movie = Read(R"(QMFX 2
graphic box
  fill solid FFFFFFFF
  rect 0 0 1 1
end
sprite tinted 1
  place 1 box - mul=0.5,1,1,1 add=0,0.2,0,0
end
sprite root 1
  place 1 tinted t mul=1,0.5,1,1 add=0.1,0,0,0 alpha=0.5
end
)");
    cMoviePlayer player(movie.mLibrary, "Tints");
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    const cColorTransform& cx = renderer.mDraws[0].cx;
    // The child's (x * 0.5, x + 0.2) inside the parent's (x * 0.5 + 0.1 on red and green, alpha 0.5):
    // red x * 0.5 * 1 + 0.1; green (x + 0.2) * 0.5 = x * 0.5 + 0.1; alpha x * 0.5.
    EXPECT_FLOAT_EQ(cx.mMultiply[0], 0.5f);
    EXPECT_FLOAT_EQ(cx.mAdd[0], 0.1f);
    EXPECT_FLOAT_EQ(cx.mMultiply[1], 0.5f);
    EXPECT_FLOAT_EQ(cx.mAdd[1], 0.1f);
    EXPECT_FLOAT_EQ(cx.mMultiply[3], 0.5f);
    // The game's transform replaces the instance's own and stays.
    cColorTransform red;
    red.mMultiply[1] = red.mMultiply[2] = 0.0f;
    ASSERT_TRUE(player.SetColourTransform("t", red));
    player.Step();
    renderer.mDraws.clear();
    player.Draw(renderer);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].cx.mMultiply[1], 0.0f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].cx.mAdd[1], 0.0f) << "the child's add, through a 0 multiply above";
    EXPECT_FLOAT_EQ(renderer.mDraws[0].cx.mAdd[0], 0.0f) << "the instance's own add is replaced";
}

TEST(MoviePlayerTest, FillsOfGradientsAndBitmapsMapTheirPointsIntoTheTexture)
{
    cRecordingRenderer renderer; // outlives the player, which gives its textures back to it
    const cMovieDefinition movie = Read(R"(QMFX 2
bitmap dots 2 1 pixels FFFF0000 FF0000FF
graphic ramp
  fill linear 20 0 100 0 FF000000 FFFFFFFF
  rect 0 0 120 10
end
graphic tiles
  fill bitmap dots 10 0 4 4
  rect 10 0 8 4
end
sprite root 1
  place 1 ramp -
  place 2 tiles -
end
)");
    cMoviePlayer player(movie.mLibrary, "Fills");
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 2u);
    const auto apply = [](const cRenderMatrix& m, float x, float y, int row) {
        return m.m[row][0] * x + m.m[row][1] * y + m.m[row][2];
    };
    // The ramp: u 0 at x 20 pixels (80 units), 1/2 at 60 (240 units), 1 at 100 (400 units).
    const cRenderMatrix& ramp = renderer.mDraws[0].texture.textureMatrix;
    EXPECT_EQ(renderer.mDraws[0].fill, "bitmap");
    EXPECT_NEAR(apply(ramp, 80, 0, 0), 0.0f, 1e-6);
    EXPECT_NEAR(apply(ramp, 240, 36, 0), 0.5f, 1e-6);
    EXPECT_NEAR(apply(ramp, 400, 0, 0), 1.0f, 1e-6);
    // Its texture: 256 texels from black to white, texel i at (i + 1/2) / 256 of the way.
    ASSERT_EQ(renderer.mTextures[0], (std::pair<uint32_t, uint32_t>{256, 1}));
    const auto texel = [&](size_t i) {
        uint32_t v;
        std::memcpy(&v, renderer.mTexturePixels[0].data() + i * 4, 4);
        return v;
    };
    EXPECT_EQ(texel(0), 0xFF000000u + 0x010101u * 0u) << "0.5 / 256 of 255 rounds to 0";
    EXPECT_EQ(texel(128), 0xFF808080u) << "128.5 / 256 of 255 = 127.998";
    EXPECT_EQ(texel(255), 0xFFFFFFFFu);
    // The tiles: the 2 x 1 bitmap at (10, 0) four times its size: u 1/2 at x 14 pixels (56 units).
    const cRenderMatrix& tiles = renderer.mDraws[1].texture.textureMatrix;
    EXPECT_NEAR(apply(tiles, 56, 0, 0), 0.5f, 1e-6);
    EXPECT_NEAR(apply(tiles, 40, 16, 1), 1.0f, 1e-6) << "v 1 at y 4 pixels";
    ASSERT_EQ(renderer.mTextures[1], (std::pair<uint32_t, uint32_t>{2, 1}));
    // The textures are made once and given back with the player's.
    player.Draw(renderer);
    EXPECT_EQ(renderer.mTextures.size(), 2u);
    player.ReleaseTextures();
    EXPECT_EQ(renderer.mLive, 0);
}

// Gives an image with its own texture for the addresses it knows, and remembers what it was
// asked.
class cImagesByAddress final : public IImageLoader
{
public:
    ~cImagesByAddress()
    {
        for (auto& [address, texture] : mTextures)
            texture->Release();
    }
    cKitImage* LoadImage(const char* url) override
    {
        mAsked.push_back(url);
        const auto found = mTextures.find(url);
        if (found == mTextures.end())
            return nullptr;
        auto* image = new cKitImage();
        image->SetTexture(found->second, 16, 16);
        return image;
    }
    std::map<std::string, cKitTexture*> mTextures;
    std::vector<std::string> mAsked;
};

// A graphic told to show an image address draws its bitmap fill from that image, over the
// bitmap's place, loading it once; an empty address goes back to the bitmap. An address the
// loader lacks leaves the bitmap, with one problem line, until the loader has it; other
// instances take no image.
TEST(MoviePlayerTest, AGraphicShowsTheImageItIsGivenInItsBitmapsPlace)
{
    cRecordingRenderer renderer; // outlives the player, which gives its textures back to it
    cImagesByAddress images;
    images.mTextures["img://0x00000001!0x00000002.dds"] = new cKitTexture(nullptr, 16, 16);
    const cMovieDefinition movie = Read(R"(QMFX 2
bitmap blank 2 2 pixels FF808080 FF808080 FF808080 FF808080
graphic picture
  fill bitmap blank 0 0 20 20
  rect 0 0 40 40
end
textfield label 40 10
  font 10 FFFFFFFF $Body
end
sprite root 1
  place 1 picture pictureMC
  place 2 label labelText
end
)");
    cHost host;
    cMoviePlayer player(movie.mLibrary, "Pictures", &host);
    player.SetImages(&images);
    ASSERT_TRUE(player.SetProperty("pictureMC", "image", cLoggedValue::String("img://0x00000001!0x00000002.dds")));
    EXPECT_EQ(player.GetProperty("pictureMC", "image").mText, "img://0x00000001!0x00000002.dds");
    EXPECT_FALSE(player.SetProperty("labelText", "image", cLoggedValue::String("img://x.dds")));
    EXPECT_FALSE(player.SetProperty("pictureMC", "image", cLoggedValue::Number(3)));
    EXPECT_FALSE(player.SetProperty("pictureMC", "image", cLoggedValue::String(std::string(300, 'a'))));
    player.Draw(renderer);
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 2u);
    EXPECT_EQ(renderer.mDraws[0].texture.texture, images.mTextures.begin()->second);
    EXPECT_EQ(images.mAsked.size(), 1u) << "loaded once";
    // The image stretched over the bitmap's 40 x 40 pixels (160 units): v 1 at the bottom.
    const cRenderMatrix& m = renderer.mDraws[0].texture.textureMatrix;
    EXPECT_NEAR(m.m[0][0] * 160 + m.m[0][2], 1.0f, 1e-6);
    EXPECT_NEAR(m.m[1][1] * 160 + m.m[1][2], 1.0f, 1e-6);
    // Back to the bitmap: a texture of its own 2 x 2 pixels.
    renderer.mDraws.clear();
    ASSERT_TRUE(player.SetProperty("pictureMC", "image", cLoggedValue::String("")));
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    EXPECT_NE(renderer.mDraws[0].texture.texture, images.mTextures.begin()->second);
    EXPECT_EQ(renderer.mTextures.back(), (std::pair<uint32_t, uint32_t>{2, 2}));
    // An address the loader lacks.
    renderer.mDraws.clear();
    ASSERT_TRUE(player.SetProperty("pictureMC", "image", cLoggedValue::String("img://0x00000009!0x00000009.dds")));
    player.Draw(renderer);
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 2u);
    EXPECT_NE(renderer.mDraws[1].texture.texture, nullptr);
    EXPECT_NE(renderer.mDraws[1].texture.texture, images.mTextures.begin()->second) << "the bitmap's";
    ASSERT_EQ(host.mProblems.size(), 1u);
    EXPECT_EQ(host.mProblems[0], "movie Pictures: no image img://0x00000009!0x00000009.dds");
    // The game has that texture later: the next draw shows it, with no second problem line.
    cKitTexture* later = new cKitTexture(nullptr, 16, 16);
    images.mTextures["img://0x00000009!0x00000009.dds"] = later;
    renderer.mDraws.clear();
    player.Draw(renderer);
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 2u);
    EXPECT_EQ(renderer.mDraws[0].texture.texture, later);
    EXPECT_EQ(renderer.mDraws[1].texture.texture, later);
    EXPECT_EQ(host.mProblems.size(), 1u);
    player.ReleaseTextures();
    EXPECT_EQ(renderer.mLive, 0);
}

TEST(MoviePlayerTest, AnEvenOddFillLeavesItsHoleAndCurvesStayCloseToTheirPath)
{
    cGraphicSymbol ring;
    ring.mId = "ring";
    cGraphicPath& path = ring.mPaths.emplace_back();
    path.mFill.mKind = cFillStyle::eKind::kSolid;
    using K = cPathSegment::eKind;
    path.mSegments = {{K::kMove, 0, 0, 0, 0},  {K::kLine, 0, 0, 10, 0}, {K::kLine, 0, 0, 10, 10},
                      {K::kLine, 0, 0, 0, 10}, {K::kMove, 0, 0, 2, 2},  {K::kLine, 0, 0, 6, 2},
                      {K::kLine, 0, 0, 6, 6},  {K::kLine, 0, 0, 2, 6}};
    const cShapeMesh mesh = TessellateGraphic(ring);
    ASSERT_EQ(mesh.mParts.size(), 1u);
    double area = 0;
    const auto& part = mesh.mParts[0];
    for (size_t i = 0; i < part.mIndices.size(); i += 3)
    {
        const auto& a = part.mVertices[part.mIndices[i]];
        const auto& b = part.mVertices[part.mIndices[i + 1]];
        const auto& c = part.mVertices[part.mIndices[i + 2]];
        area += std::fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) / 2;
    }
    // 10 x 10 less 4 x 4 pixels, each pixel 4 x 4 units: 84 * 16.
    EXPECT_DOUBLE_EQ(area, 84.0 * 16.0);
    EXPECT_TRUE(mesh.Contains(1, 1));
    EXPECT_FALSE(mesh.Contains(4, 4)) << "in the hole";
    EXPECT_FALSE(mesh.Contains(11, 4));

    // A curve from (0, 0) about (10, 0) to (10, 10): every point of it lies within a tenth of a
    // pixel of the flattened line.
    cGraphicPath curve;
    curve.mSegments = {{K::kMove, 0, 0, 0, 0}, {K::kCurve, 10, 0, 10, 10}};
    const std::vector<float> points = FlattenPath(curve).at(0);
    ASSERT_GE(points.size(), 6u);
    for (int i = 0; i <= 200; ++i)
    {
        const float t = float(i) / 200, u = 1 - t;
        const float x = 2 * u * t * 10 + t * t * 10, y = t * t * 10;
        float best = 1e9f;
        for (size_t p = 0; p + 3 < points.size(); p += 2)
        {
            const float ax = points[p], ay = points[p + 1], bx = points[p + 2], by = points[p + 3];
            const float dx = bx - ax, dy = by - ay;
            const float s = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            best = std::min(best, std::hypot(ax + s * dx - x, ay + s * dy - y));
        }
        EXPECT_LE(best, 0.1f) << t;
    }
}

// Notes the sizes glyphs are asked for.
class cSizeGlyphs final : public IKitGlyphs
{
public:
    bool GetGlyph(const std::string&, float size, char32_t, cKitGlyph& out) override
    {
        mSizes.push_back(size);
        out = cKitGlyph{};
        out.mAdvance = 8;
        out.mWidth = 6;
        out.mHeight = 10;
        out.mTop = 9;
        out.mCoverage.assign(60, 0xFF);
        return true;
    }
    bool GetLineMetrics(const std::string&, float, float& ascent, float& lineHeight) override
    {
        ascent = 10;
        lineHeight = 12;
        return true;
    }
    std::vector<float> mSizes;
};

// A text is laid out at the size the display shows: a field of 10 in a sprite at twice its size
// asks for its glyph at 20, and its quads are display pixels, drawn with the scale taken out of
// the matrix. While a tween grows the sprite (frames 1 to 3, scale 2 to 4) the text keeps the
// layout it has and is drawn scaled by what the tween added; once the scale holds a frame it is
// laid out again at 40: glyphs are asked for at 20 and 40 and at nothing between.
TEST(MoviePlayerTest, TextsAreLaidOutAtTheDisplaysSizeOnceTheirScaleHolds)
{
    cRecordingRenderer renderer;
    const cMovieDefinition movie = Read(R"(QMFX 2
textfield t 40 12
  font 10 FFFFFFFF $Body
  value A
end
sprite grow 3
  place 1 t -
  key 1 1 sx=2 sy=2 tween
  key 1 3 sx=4 sy=4
  stop 3
end
sprite root 1
  place 1 grow g x=5 y=7
end
)");
    cSizeGlyphs glyphs;
    cMoviePlayer player(movie.mLibrary, "Scaled");
    player.SetGlyphs(&glyphs);
    player.Draw(renderer);
    ASSERT_EQ(glyphs.mSizes, std::vector<float>{20.0f});
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    ASSERT_EQ(renderer.mDraws[0].bitmaps.size(), 1u);
    // The glyph 6 x 10 pixels of the display, its top an ascent of 10 less its 9 below the origin.
    const cRenderRect& at = renderer.mDraws[0].bitmaps[0].coords;
    EXPECT_EQ(at.left, 0.0f);
    EXPECT_EQ(at.top, 1.0f);
    EXPECT_EQ(at.right, 6.0f);
    EXPECT_EQ(at.bottom, 11.0f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[0][2], 5.0f);
    EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[1][2], 7.0f);
    const float drawn[] = {1.5f, 2.0f, 1.0f}; // frames 2 and 3, then 3 held
    for (float scale : drawn)
    {
        player.Step();
        renderer.mDraws.clear();
        player.Draw(renderer);
        ASSERT_EQ(renderer.mDraws.size(), 1u);
        EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[0][0], scale);
        EXPECT_FLOAT_EQ(renderer.mDraws[0].matrix.m[1][1], scale);
    }
    EXPECT_EQ(glyphs.mSizes, (std::vector<float>{20.0f, 40.0f}));
    player.ReleaseTextures();
}

// A field limited to two lines drops the text of a third, whether a wrap or a line break would
// begin it: "AB CDE FG HI" in 40 is "AB " / "CDE " / "FG HI" (CDE would end at 48, FG at 48),
// "AB\nCD\nEF" three lines by its breaks; each shows its first two lines only.
TEST(MoviePlayerTest, ATextFieldShowsAtMostItsLines)
{
    cRecordingRenderer renderer;
    const cMovieDefinition movie = Read(R"(QMFX 2
textfield two 40 30
  font 10 FFFFFF00 $Body
  wrap
  lines 2
  value AB CDE FG HI
end
textfield broken 40 30
  font 10 FFFFFF00 $Body
  lines 2
  value AB
end
textfield open 40 40
  font 10 FFFFFF00 $Body
  wrap
  value AB CDE FG HI
end
sprite root 1
  place 1 two t
  place 2 broken b y=50
  place 3 open o y=100
end
)");
    cBoxGlyphs glyphs;
    cMoviePlayer player(movie.mLibrary, "Lines");
    player.SetGlyphs(&glyphs);
    EXPECT_TRUE(player.SetProperty("b", "text", cLoggedValue::String("AB\nCD\nEF")));
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 3u);
    const auto& two = renderer.mDraws[0].bitmaps;
    ASSERT_EQ(two.size(), 5u);
    const float expected[5][2] = {{1, 1}, {9, 1}, {1, 13}, {9, 13}, {17, 13}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(two[i].coords.left, expected[i][0]) << i;
        EXPECT_EQ(two[i].coords.top, expected[i][1]) << i;
    }
    const auto& broken = renderer.mDraws[1].bitmaps;
    ASSERT_EQ(broken.size(), 4u);
    EXPECT_EQ(broken[3].coords.top, 13.0f);
    EXPECT_EQ(renderer.mDraws[2].bitmaps.size(), 9u) << "without a limit every line shows";
    player.ReleaseTextures();
}

// A word wider than its wrapped field breaks before the letter that would cross the edge: in 40,
// eight apart, "ABCDEFGHIJKL" is "ABCDE" (E ends at 40) / "FGHIJ", and with two lines "KL" is
// not shown; centred, each line of 40 starts at the field's left. "AB CDEFGHIJ" breaks at its
// blank first ("AB " / "CDEFG"), then in the word ("HIJ" on a third line).
TEST(MoviePlayerTest, AWordWiderThanAWrappedFieldBreaksAtItsLetters)
{
    cRecordingRenderer renderer;
    const cMovieDefinition movie = Read(R"(QMFX 2
textfield two 40 30
  font 10 FFFFFF00 $Body
  align centre
  wrap
  lines 2
  value ABCDEFGHIJKL
end
textfield open 40 40
  font 10 FFFFFF00 $Body
  wrap
  value AB CDEFGHIJ
end
sprite root 1
  place 1 two t
  place 2 open o y=100
end
)");
    cBoxGlyphs glyphs;
    cMoviePlayer player(movie.mLibrary, "Long");
    player.SetGlyphs(&glyphs);
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 2u);
    const auto& two = renderer.mDraws[0].bitmaps;
    ASSERT_EQ(two.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(two[i].coords.left, float(1 + 8 * (i % 5))) << i;
        EXPECT_EQ(two[i].coords.top, i < 5 ? 1.0f : 13.0f) << i;
    }
    const auto& open = renderer.mDraws[1].bitmaps;
    ASSERT_EQ(open.size(), 10u);
    const float expected[10][2] = {{1, 1},  {9, 1},  {1, 13},  {9, 13},  {17, 13},
                                   {25, 13}, {33, 13}, {1, 25}, {9, 25}, {17, 25}};
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(open[i].coords.left, expected[i][0]) << i;
        EXPECT_EQ(open[i].coords.top, expected[i][1]) << i;
    }
    player.ReleaseTextures();
}

// Each drawn field's glyphs at their expected top-left corners, in drawing order.
void ExpectGlyphCorners(const cRecordingRenderer& renderer,
                        const std::vector<std::vector<std::pair<float, float>>>& expected)
{
    ASSERT_EQ(renderer.mDraws.size(), expected.size());
    for (size_t field = 0; field < expected.size(); ++field)
    {
        const auto& laid = renderer.mDraws[field].bitmaps;
        ASSERT_EQ(laid.size(), expected[field].size()) << field;
        for (size_t i = 0; i < laid.size(); ++i)
        {
            EXPECT_EQ(laid[i].coords.left, expected[field][i].first) << field << " " << i;
            EXPECT_EQ(laid[i].coords.top, expected[field][i].second) << field << " " << i;
        }
    }
}

// A one-letter word whose letter crosses the edge of a wrapped field moves to the next line like
// a longer one, whether the text, a blank or a line break ends it: in 30, eight apart, "C" after
// "AB " would end at 32. "AB C DE" is "AB " / "C " / "DE" (E would end at 32 after "C "); "AB CD"
// the longer word; with one line the moved word is not shown.
TEST(MoviePlayerTest, AOneLetterWordCrossingAWrappedFieldsEdgeMovesToTheNextLine)
{
    cRecordingRenderer renderer;
    const cMovieDefinition movie = Read(R"(QMFX 2
textfield last 30 40
  font 10 FFFFFF00 $Body
  wrap
  value AB C
end
textfield blank 30 40
  font 10 FFFFFF00 $Body
  wrap
  value AB C DE
end
textfield broken 30 40
  font 10 FFFFFF00 $Body
  wrap
  value AB
end
textfield longer 30 40
  font 10 FFFFFF00 $Body
  wrap
  value AB CD
end
textfield one 30 40
  font 10 FFFFFF00 $Body
  wrap
  lines 1
  value AB C
end
sprite root 1
  place 1 last a
  place 2 blank b y=50
  place 3 broken c y=100
  place 4 longer d y=150
  place 5 one e y=200
end
)");
    cBoxGlyphs glyphs;
    cMoviePlayer player(movie.mLibrary, "OneLetter");
    player.SetGlyphs(&glyphs);
    EXPECT_TRUE(player.SetProperty("c", "text", cLoggedValue::String("AB C\nD")));
    player.Draw(renderer);
    const std::vector<std::vector<std::pair<float, float>>> expected = {
        {{1, 1}, {9, 1}, {1, 13}},
        {{1, 1}, {9, 1}, {1, 13}, {1, 25}, {9, 25}},
        {{1, 1}, {9, 1}, {1, 13}, {1, 25}},
        {{1, 1}, {9, 1}, {1, 13}, {9, 13}},
        {{1, 1}, {9, 1}},
    };
    ExpectGlyphCorners(renderer, expected);
    player.ReleaseTextures();
}

// Glyphs advancing 7.25 pixels, as a real font's do at most sizes, 6 x 10 one pixel right of the
// pen and 9 above the baseline; lines 12.5 apart below an ascent of 10.
class cFractionGlyphs final : public IKitGlyphs
{
public:
    bool GetGlyph(const std::string&, float, char32_t character, cKitGlyph& out) override
    {
        out = cKitGlyph{};
        out.mAdvance = 7.25f;
        if (character == U' ')
            return true;
        out.mWidth = 6;
        out.mHeight = 10;
        out.mLeft = 1;
        out.mTop = 9;
        out.mCoverage.assign(60, 0xFF);
        return true;
    }
    bool GetLineMetrics(const std::string&, float, float& ascent, float& lineHeight) override
    {
        ascent = 10;
        lineHeight = 12.5f;
        return true;
    }
};

// A word the wrap moves to the next line is placed as a line begun there is, on whole pixels
// from the field's left edge, not carried down by the fraction of a pixel its pen had reached.
// In 40: "AB CDE" has A at round(0 + 1) = 1 and B at round(7.25 + 1) = 8 on the top row
// round(10 - 9) = 1; E would end at 43.5, so "CDE" starts the line whose baseline is 22.5, its
// glyphs at round(1) = 1, round(8.25) = 8 and round(15.5) = 16 on row round(13.5) = 14, where
// "AB" and a line break before "CDE" put them too. In 20 the one-letter word "C" (it would end
// at 29) moves alone, to (1, 14).
TEST(MoviePlayerTest, AWrappedWordLandsOnWholePixelsAsALineBegunThere)
{
    cRecordingRenderer renderer;
    const cMovieDefinition movie = Read(R"(QMFX 2
textfield wrapped 40 40
  font 10 FFFFFF00 $Body
  wrap
  value AB CDE
end
textfield broken 40 40
  font 10 FFFFFF00 $Body
  value AB
end
textfield one 20 40
  font 10 FFFFFF00 $Body
  wrap
  value AB C
end
sprite root 1
  place 1 wrapped w
  place 2 broken b y=50
  place 3 one o y=100
end
)");
    cFractionGlyphs glyphs;
    cMoviePlayer player(movie.mLibrary, "Fractions");
    player.SetGlyphs(&glyphs);
    EXPECT_TRUE(player.SetProperty("b", "text", cLoggedValue::String("AB\nCDE")));
    player.Draw(renderer);
    const std::vector<std::vector<std::pair<float, float>>> expected = {
        {{1, 1}, {8, 1}, {1, 14}, {8, 14}, {16, 14}},
        {{1, 1}, {8, 1}, {1, 14}, {8, 14}, {16, 14}},
        {{1, 1}, {8, 1}, {1, 14}},
    };
    ExpectGlyphCorners(renderer, expected);
    for (const auto& draw : renderer.mDraws)
        for (const auto& laid : draw.bitmaps)
        {
            EXPECT_EQ(laid.coords.right - laid.coords.left, 6.0f);
            EXPECT_EQ(laid.coords.bottom - laid.coords.top, 10.0f);
        }
    player.ReleaseTextures();
}

TEST(MoviePlayerTest, TextFieldsLayOutGlyphsWrapAlignAndFollowTheirVariable)
{
    cRecordingRenderer renderer; // outlives the player, which gives its textures back to it
    const cMovieDefinition movie = Read(R"(QMFX 2
textfield wrapped 40 30
  font 10 FFFFFF00 $Body
  wrap
  value AB CDE
end
textfield centred 40 12
  font 10 FF00FFFF $Body
  align centre
  variable gScore
  html
  value <font color='#ff0000'>A</font>B
end
sprite root 1
  place 1 wrapped w
  place 2 centred c y=50
end
)");
    cBoxGlyphs glyphs;
    cMoviePlayer player(movie.mLibrary, "Texts");
    player.SetGlyphs(&glyphs);
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 2u);
    const auto& wrapped = renderer.mDraws[0].bitmaps;
    // "AB " fits in 40; "CDE" would end at 48 and goes down a line (baseline 10 + 12).
    ASSERT_EQ(wrapped.size(), 5u);
    const float expected[5][2] = {{1, 1}, {9, 1}, {1, 13}, {9, 13}, {17, 13}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(wrapped[i].coords.left, expected[i][0]) << i;
        EXPECT_EQ(wrapped[i].coords.top, expected[i][1]) << i;
        EXPECT_EQ(wrapped[i].coords.right - wrapped[i].coords.left, 6.0f);
        EXPECT_EQ(wrapped[i].colour, 0xFFFFFF00u);
    }
    // "AB" is 16 wide in 40: 12 in from the left; the font run colours A.
    const auto& centred = renderer.mDraws[1].bitmaps;
    ASSERT_EQ(centred.size(), 2u);
    EXPECT_EQ(centred[0].coords.left, 13.0f);
    EXPECT_EQ(centred[0].colour, 0xFFFF0000u);
    EXPECT_EQ(centred[1].colour, 0xFF00FFFFu);
    EXPECT_FLOAT_EQ(renderer.mDraws[1].matrix.m[1][2], 50.0f);
    // The atlas holds each glyph once: A, B, C, D, E.
    ASSERT_FALSE(renderer.mTextures.empty());
    EXPECT_EQ(renderer.mTextures.back(), (std::pair<uint32_t, uint32_t>{512, 512}));

    // The root variable the field shows.
    EXPECT_TRUE(player.SetProperty("", "gScore", cLoggedValue::Number(1250)));
    EXPECT_EQ(player.Text("c"), "1250");
    EXPECT_FALSE(player.SetProperty("", "gNobody", cLoggedValue::Number(1)));
    EXPECT_TRUE(player.SetProperty("w", "text", cLoggedValue::String("Z")));
    renderer.mDraws.clear();
    player.Draw(renderer);
    EXPECT_EQ(renderer.mDraws[0].bitmaps.size(), 1u);
    EXPECT_EQ(renderer.mDraws[1].bitmaps.size(), 4u);
    EXPECT_EQ(renderer.mDraws[1].bitmaps[0].coords.left, 5.0f) << "32 wide in 40: 4 in";
}

} // namespace

namespace {

TEST(MoviePlayerInputTest, APressGivesAnInputFieldTheKeyboardAndTypedCharactersGoIntoIt)
{
    const cMovieDefinition movie = Read(R"(QMFX 2
textfield entry 100 20
  font 12 FFFFFFFF $Body
  input
end
textfield label 100 20
  font 12 FFFFFFFF $Body
  value fixed
end
sprite root 1
  place 1 entry chatInput x=10 y=10
  place 2 label caption x=10 y=40
end
script
sent = ""
function OnTextEntered(path, text) sent = path .. ":" .. text end
function Sent() return sent end
end script
)");
    cHost host;
    cMoviePlayer player(movie.mLibrary, "Input", &host);
    EXPECT_FALSE(player.TypeCharacter(U'x')) << "no field has the focus";
    EXPECT_FALSE(player.MouseDown(50, 45)) << "a static field takes no focus";
    EXPECT_TRUE(host.mCalls.empty());
    EXPECT_TRUE(player.MouseDown(50, 20));
    EXPECT_EQ(host.mCalls, std::vector<std::string>{"TextInputFocus true"});
    for (const char32_t c : {U'H', U'i', char32_t(8), U'o', U'\u00E9', char32_t(9)})
        EXPECT_TRUE(player.TypeCharacter(c));
    // "Hi", a backspace, "o", e-acute (two bytes in UTF-8); the tab is no text.
    EXPECT_EQ(player.Text("chatInput"), "Ho\xC3\xA9");
    EXPECT_TRUE(player.TypeCharacter(char32_t(8)));
    EXPECT_EQ(player.Text("chatInput"), "Ho") << "the whole two-byte character goes";
    EXPECT_TRUE(player.TypeCharacter(char32_t(13)));
    cLoggedValue sent;
    ASSERT_TRUE(player.Invoke("Sent", {}, &sent));
    EXPECT_EQ(sent.mText, "chatInput:Ho");
    // A press elsewhere takes the focus away.
    player.MouseDown(90, 90);
    EXPECT_EQ(host.mCalls.back(), "TextInputFocus false");
    EXPECT_FALSE(player.TypeCharacter(U'z'));
    EXPECT_EQ(player.Text("chatInput"), "Ho");
}

} // namespace

namespace {

TEST(MoviePlayerInputTest, APasswordFieldDrawsAStarForEachCharacter)
{
    class cAskedGlyphs final : public IKitGlyphs
    {
    public:
        bool GetGlyph(const std::string&, float, char32_t character, cKitGlyph& out) override
        {
            mAsked.push_back(character);
            out = cKitGlyph{};
            out.mWidth = out.mHeight = 4;
            out.mAdvance = 5;
            out.mCoverage.assign(16, 0xFF);
            return true;
        }
        bool GetLineMetrics(const std::string&, float, float& ascent, float& lineHeight) override
        {
            ascent = lineHeight = 6;
            return true;
        }
        std::u32string mAsked;
    } glyphs;
    const cMovieDefinition movie = Read("QMFX 2\ntextfield secret 80 10\nfont 8 FFFFFFFF $Body\npassword\n"
                                        "value pw1\nend\nsprite root 1\nplace 1 secret pin\nend\n");
    cRecordingRenderer renderer;
    cMoviePlayer player(movie.mLibrary, "Password");
    player.SetGlyphs(&glyphs);
    player.Draw(renderer);
    ASSERT_EQ(renderer.mDraws.size(), 1u);
    EXPECT_EQ(renderer.mDraws[0].bitmaps.size(), 3u);
    EXPECT_EQ(glyphs.mAsked, U"*") << "only the star was drawn, once into the atlas";
    EXPECT_EQ(player.Text("pin"), "pw1") << "the field keeps what was typed";
}

} // namespace
