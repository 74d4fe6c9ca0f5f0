// Movies of the kit's own format played and drawn through the game's Flash renderer on the
// Vulkan back end, read back: a table of small scenes, each pixel's expectation worked out by
// hand beside it (and the text's inked box by FreeType through Pillow, tests/data/glyph_ink.py).
// Skipped where the machine has no Vulkan device.
#include "compat/flashkit/MovieDefinition.h"
#include "compat/flashkit/MoviePlayer.h"
#include "ui/flash/host/FlashGlyphs.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/maths/Matrix.h"
#include "testing/paths/TestPaths.h"
#include "text/TextEngineService.h"
#include "text/engine/FontEngineHooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace FlashKit;
namespace d3d = compat::d3d9;

namespace {

constexpr uint32_t kSide = 64;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool NoCamera(Matrix4&, Matrix4&) { return false; }

struct cPixel
{
    uint32_t x, y, rgb;
    int32_t tolerance = 0; // per channel
};

struct cScene
{
    const char* name;
    std::string movie;
    // What happens to the player before the frame is drawn.
    std::function<void(cMoviePlayer&)> before;
    std::vector<cPixel> pixels;
};

std::string Movie(const std::string& body) { return "QMFX 2\nstage 64 64 10\n" + body; }

const std::vector<cScene>& Scenes()
{
    static const std::vector<cScene> scenes = {
        // A solid 8 x 8 square at (8, 8): inside its colour, outside the black background.
        {"solid fill",
         Movie("graphic g\nfill solid FF3366CC\nrect 0 0 8 8\nend\nsprite root 1\nplace 1 g - x=8 y=8\nend\n"),
         nullptr,
         {{9, 9, 0x3366CC}, {15, 15, 0x3366CC}, {7, 12, 0x000000}, {16, 12, 0x000000}, {12, 16, 0x000000}}},
        // Black to white across the 64 pixels: the centre of pixel x is 255 (x + 1/2) / 64 of
        // the way (the ramp's 256 texels sample that line within a texel): x 31 -> 125.5,
        // x 48 -> 193.2, x 4 -> 17.9; the grey is the same in each channel.
        {"gradient fill",
         Movie("graphic g\nfill linear 0 0 64 0 FF000000 FFFFFFFF\nrect 0 0 64 8\nend\nsprite root 1\n"
               "place 1 g -\nend\n"),
         nullptr,
         {{31, 4, 0x7E7E7E, 2}, {48, 4, 0xC1C1C1, 2}, {4, 4, 0x121212, 2}, {31, 9, 0x000000}}},
        // A 2 x 2 bitmap (red, green / blue, white) eight times its size over (40, 8)-(56, 24):
        // pixels whose centres lie within a texel of the bitmap's corners show that texel alone.
        {"bitmap fill",
         Movie("bitmap dots 2 2 pixels FFFF0000 FF00FF00 FF0000FF FFFFFFFF\n"
               "graphic g\nfill bitmap dots 0 0 8 8\nrect 0 0 16 16\nend\nsprite root 1\nplace 1 g - x=40 y=8\nend\n"),
         nullptr,
         {{42, 10, 0xFF0000}, {53, 10, 0x00FF00}, {42, 21, 0x0000FF}, {53, 21, 0xFFFFFF}, {39, 10, 0x000000}}},
        // A stroke 4 wide from (8, 40) to (56, 40) with square caps: it covers x 6-58, y 38-42.
        {"stroke",
         Movie("graphic g\nstroke 4 FFFFFF00\nmove 8 40\nline 56 40\nend\nsprite root 1\nplace 1 g -\nend\n"),
         nullptr,
         {{30, 38, 0xFFFF00}, {30, 41, 0xFFFF00}, {6, 40, 0xFFFF00}, {57, 40, 0xFFFF00}, {30, 36, 0x000000},
          {30, 43, 0x000000}, {59, 40, 0x000000}}},
        // A red 32 x 16 rectangle at (0, 48) under a mask of 16 x 16 at (8, 48): red only where
        // both are (x 8-23), black elsewhere.
        {"mask",
         Movie("graphic window\nfill solid FFFFFFFF\nrect 0 0 16 16\nend\n"
               "graphic red\nfill solid FFFF0000\nrect 0 0 32 16\nend\n"
               "sprite root 1\nplace 1 window - mask=2 x=8 y=48\nplace 2 red - y=48\nend\n"),
         nullptr,
         {{8, 50, 0xFF0000}, {23, 62, 0xFF0000}, {4, 50, 0x000000}, {26, 50, 0x000000}, {12, 46, 0x000000}}},
        // Keys at frames 1 (x 0) and 5 (x 40) of an 8 x 8 box, tweened: two frames on, frame 3
        // is half-way, the box at x 20-27.
        {"tween middle frame",
         Movie("graphic g\nfill solid FF00FF00\nrect 0 0 8 8\nend\n"
               "sprite root 5\nplace 1 g -\nkey 1 1 x=0 y=20 tween\nkey 1 5 x=40\nend\n"),
         [](cMoviePlayer& player) {
             player.Step();
             player.Step();
         },
         {{20, 24, 0x00FF00}, {27, 24, 0x00FF00}, {19, 24, 0x000000}, {28, 24, 0x000000}, {2, 24, 0x000000}}},
        // White through multiply (0.5, 0.25, 1) and add (0, 0, -0.5): 127.5, 63.75, 127.5 of 255.
        {"colour transform",
         Movie("graphic g\nfill solid FFFFFFFF\nrect 0 0 16 16\nend\n"
               "sprite root 1\nplace 1 g - x=24 y=24 mul=0.5,0.25,1,1 add=0,0,-0.5,0\nend\n"),
         nullptr,
         {{30, 30, 0x80407F, 1}, {20, 30, 0x000000}}},
        // White at the centre (32, 32) to black at radius 16 and beyond; the device samples a
        // pixel at its integer coordinates, so pixel (x, y) is d = |(x - 32, y - 32)| from the
        // centre and 255 (1 - d / 16): (36, 32) -> 191.25, (40, 32) -> 127.5, (32, 44) -> 63.75,
        // (20, 26) at 13.42 -> 41.2; (52, 32) and the corners black (a small script that samples
        // the fill's texture as the device does agrees within 1).
        {"radial fill",
         Movie("graphic g\nfill radial 32 32 16 FFFFFFFF FF000000\nrect 0 0 64 64\nend\nsprite root 1\n"
               "place 1 g -\nend\n"),
         nullptr,
         {{36, 32, 0xBFBFBF, 2},
          {40, 32, 0x808080, 2},
          {32, 44, 0x404040, 2},
          {20, 26, 0x292929, 2},
          {52, 32, 0x000000, 1},
          {2, 2, 0x000000, 1}}},
        // A 2 x 1 bitmap (red, blue) at 4 pixels a texel, repeating over 40 x 4 at (0, 56): the
        // texel centres at x 2, 6, 10, 14 ... show red, blue, red, blue (a clamped fill would
        // stay blue from x 6 on).
        {"repeating bitmap fill",
         Movie("bitmap dots 2 1 pixels FFFF0000 FF0000FF\n"
               "graphic g\nfill bitmap dots 0 0 4 4 repeat\nrect 0 0 40 4\nend\nsprite root 1\n"
               "place 1 g - y=56\nend\n"),
         nullptr,
         {{2, 58, 0xFF0000, 1}, {6, 58, 0x0000FF, 1}, {10, 58, 0xFF0000, 1}, {14, 58, 0x0000FF, 1},
          {34, 58, 0xFF0000, 1}, {38, 58, 0x0000FF, 1}}},
        // Blend modes: a square over another overlapping it at (16, 16)-(24, 24). Multiply:
        // 808080 x FF8040 = (128, 64.3, 32.1); over the black background, black.
        {"multiply blend",
         Movie("graphic a\nfill solid FF808080\nrect 0 0 16 16\nend\ngraphic b\nfill solid FFFF8040\n"
               "rect 0 0 16 16\nend\nsprite root 1\nplace 1 a - x=8 y=8\nplace 2 b - x=16 y=16 blend=multiply\nend\n"),
         nullptr,
         {{20, 20, 0x804020, 1}, {10, 10, 0x808080}, {28, 28, 0x000000, 1}}},
        // Add: 404040 + 804020 = C08060; over black, the colour itself.
        {"add blend",
         Movie("graphic a\nfill solid FF404040\nrect 0 0 16 16\nend\ngraphic b\nfill solid FF804020\n"
               "rect 0 0 16 16\nend\nsprite root 1\nplace 1 a - x=8 y=8\nplace 2 b - x=16 y=16 blend=add\nend\n"),
         nullptr,
         {{20, 20, 0xC08060, 1}, {10, 10, 0x404040}, {28, 28, 0x804020, 1}}},
        // Lighten: the larger of each channel, max(804080, 408040) = 808080.
        {"lighten blend",
         Movie("graphic a\nfill solid FF804080\nrect 0 0 16 16\nend\ngraphic b\nfill solid FF408040\n"
               "rect 0 0 16 16\nend\nsprite root 1\nplace 1 a - x=8 y=8\nplace 2 b - x=16 y=16 blend=lighten\nend\n"),
         nullptr,
         {{20, 20, 0x808080, 1}, {10, 10, 0x804080}, {28, 28, 0x408040, 1}}},
        // Half alpha: the green square over the black background at half: 127.5.
        {"alpha",
         Movie("graphic g\nfill solid FF00FF00\nrect 0 0 16 16\nend\nsprite root 1\nplace 1 g - alpha=0.5\nend\n"),
         nullptr,
         {{8, 8, 0x008000, 1}}},
    };
    return scenes;
}

// A button of 16 x 16 at (40, 40): up red, over green, down blue.
const char kButton[] = "QMFX 2\nstage 64 64 10\n"
                       "graphic r\nfill solid FFFF0000\nrect 0 0 16 16\nend\n"
                       "graphic g\nfill solid FF00FF00\nrect 0 0 16 16\nend\n"
                       "graphic b\nfill solid FF0000FF\nrect 0 0 16 16\nend\n"
                       "button push\nup r\nover g\ndown b\nend\n"
                       "sprite root 1\nplace 1 push ok x=40 y=40\nend\n";

class MoviePixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d3d::ResetConfig();
        d3d::GetConfig().renderer = d3d::eRenderer::kVulkan;
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        mPresent.BackBufferWidth = mPresent.BackBufferHeight = kSide;
        mPresent.BackBufferFormat = D3DFMT_A8R8G8B8;
        mPresent.BackBufferCount = 1;
        mPresent.SwapEffect = D3DSWAPEFFECT_DISCARD;
        mPresent.Windowed = 1;
        mPresent.EnableAutoDepthStencil = 1;
        mPresent.AutoDepthStencilFormat = D3DFMT_D24S8;
        mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &mPresent, &mDevice);
        ASSERT_NE(mDevice, nullptr) << d3d::RendererLine();
        if (std::string(d3d::RendererOf(mDevice)) != "vulkan")
            GTEST_SKIP() << "no Vulkan device";
        mRenderer = std::make_unique<cFlashRendererD3D9>(NoCamera);
        ASSERT_TRUE(mRenderer->SetDependentVideoMode(mDevice, &mPresent, 0, nullptr));
        const uint8_t switches[7] = {0, 1, 1, 0, 1, 1, 1};
        mRenderer->SetDrawSwitches(switches);
    }
    void TearDown() override
    {
        mRenderer.reset();
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        d3d::ResetConfig();
    }

    // One frame of the player over a black background, read back.
    void Frame(cMoviePlayer& player)
    {
        mRenderer->BeginDisplay(0xFF000000, cDisplayTarget{kSide, kSide, true},
                                cRenderRect{0, 0, float(kSide), float(kSide)});
        player.Draw(*mRenderer);
        mRenderer->EndDisplay();
        mDevice->Present(nullptr, nullptr, nullptr, nullptr);
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        mPixels.assign(size_t(kSide) * kSide, 0);
        for (uint32_t y = 0; y < kSide; ++y)
            std::memcpy(&mPixels[size_t(y) * kSide], static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch),
                        kSide * 4);
        back->UnlockRect();
        back->Release();
    }
    uint32_t Pixel(uint32_t x, uint32_t y) const { return mPixels[size_t(y) * kSide + x] & 0xFFFFFF; }
    void Expect(const cPixel& p) const
    {
        const uint32_t got = Pixel(p.x, p.y);
        for (int shift = 0; shift < 24; shift += 8)
        {
            const int32_t a = int32_t((got >> shift) & 0xFF), b = int32_t((p.rgb >> shift) & 0xFF);
            EXPECT_LE(std::abs(a - b), p.tolerance) << p.x << "," << p.y << std::hex << " got " << got << " want " << p.rgb;
        }
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    D3DPRESENT_PARAMETERS mPresent{};
    std::unique_ptr<cFlashRendererD3D9> mRenderer;
    std::vector<uint32_t> mPixels;
};

TEST_F(MoviePixelTest, EachSceneReachesThePixelsWorkedOutForIt)
{
    for (const cScene& scene : Scenes())
    {
        SCOPED_TRACE(scene.name);
        cMovieDefinition movie;
        std::string error;
        ASSERT_TRUE(movie.Parse(scene.movie.data(), scene.movie.size(), &error)) << error;
        cMoviePlayer player(movie.mLibrary, scene.name);
        if (scene.before)
            scene.before(player);
        Frame(player);
        for (const cPixel& p : scene.pixels)
            Expect(p);
        player.ReleaseTextures();
    }
}

TEST_F(MoviePixelTest, AButtonShowsItsThreeStatesUnderTheMouse)
{
    cMovieDefinition movie;
    ASSERT_TRUE(movie.Parse(kButton, sizeof kButton - 1));
    cMoviePlayer player(movie.mLibrary, "Button");
    const struct
    {
        const char* what;
        std::function<void()> mouse;
        uint32_t rgb;
    } steps[] = {
        {"up", [] {}, 0xFF0000},
        {"over", [&] { player.MouseMove(48, 48); }, 0x00FF00},
        {"down", [&] { player.MouseDown(48, 48); }, 0x0000FF},
        {"released over", [&] { player.MouseUp(48, 48); }, 0x00FF00},
        {"away", [&] { player.MouseMove(20, 20); }, 0xFF0000},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.mouse();
        Frame(player);
        Expect({41, 41, step.rgb});
        Expect({55, 55, step.rgb});
        Expect({39, 48, 0x000000});
    }
    player.ReleaseTextures();
}

// The inked box of a text of the pixel size at the pen, from FreeType through Pillow.
bool InkBox(const std::string& text, int size, int box[4])
{
    const char* data = std::getenv("QM_TEST_DATA");
    const std::string folder = data ? std::string(data) : QmTest::TestPath("QM_SOURCE_DIR") + "/ui/flash/host/tests/data";
    const std::string command =
        "/usr/bin/python3 " + folder + "/glyph_ink.py " + kFontFile + " " + std::to_string(size) + " " + text;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    const int read = std::fscanf(p, "%d %d %d %d", &box[0], &box[1], &box[2], &box[3]);
    pclose(p);
    return read == 4;
}

TEST_F(MoviePixelTest, ATextFieldDrawsTheFontsRealGlyphsInItsColour)
{
    struct stat info {};
    if (stat(kFontFile, &info) != 0)
        GTEST_SKIP() << "no " << kFontFile;
    ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    ZoText::TextEngineService engine;
    ZoText::IFontServer* server = engine.CreateFontServer();
    ASSERT_NE(server, nullptr);
    const std::string file(kFontFile);
    ASSERT_GT(server->AddFontFile(std::u16string(file.begin(), file.end()).c_str(), 0), 0u);
    {
        cFlashGlyphs glyphs(nullptr, server);
        // "HI" at 32 pixels, its pen at (8, 8), the baseline an ascent below.
        const std::string text = "QMFX 2\nstage 64 64 10\ntextfield t 60 50\nfont 32 FF00FFFF DejaVu Sans\nvalue HI\nend\n"
                                 "sprite root 1\nplace 1 t - x=8 y=8\nend\n";
        cMovieDefinition movie;
        ASSERT_TRUE(movie.Parse(text.data(), text.size()));
        cMoviePlayer player(movie.mLibrary, "Text");
        player.SetGlyphs(&glyphs);
        float ascent = 0, lineHeight = 0;
        ASSERT_TRUE(glyphs.GetLineMetrics("DejaVu Sans", 32, ascent, lineHeight));
        Frame(player);
        int expected[4];
        ASSERT_TRUE(InkBox("HI", 32, expected));
        // The box of pixels above half coverage, and every lit pixel in the text's colour.
        int box[4] = {kSide, kSide, -1, -1};
        uint32_t wrongColour = 0;
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x)
            {
                const uint32_t p = Pixel(x, y);
                wrongColour += (p & 0xFF0000) != 0 ? 1u : 0u;
                if (((p >> 8) & 0xFF) < 128)
                    continue;
                box[0] = std::min(box[0], int(x));
                box[1] = std::min(box[1], int(y));
                box[2] = std::max(box[2], int(x) + 1);
                box[3] = std::max(box[3], int(y) + 1);
            }
        const int baseline = 8 + int(ascent);
        EXPECT_EQ(wrongColour, 0u);
        EXPECT_NEAR(box[0], 8 + expected[0], 1);
        EXPECT_NEAR(box[2], 8 + expected[2], 1);
        EXPECT_NEAR(box[1], baseline + expected[1], 1);
        EXPECT_NEAR(box[3], baseline + expected[3], 1);
        // Between the H and the I (the H's right stem ends before the I's stem begins) a column
        // is dark: two glyphs, not one box.
        bool gap = false;
        for (int x = box[0] + 4; x < box[2] - 4 && !gap; ++x)
        {
            bool dark = true;
            for (int y = box[1]; y < box[3]; ++y)
                dark = dark && ((Pixel(uint32_t(x), uint32_t(y)) >> 8) & 0xFF) < 64;
            gap = dark;
        }
        EXPECT_TRUE(gap);
        player.ReleaseTextures();
    }
    server->Release();
}

// A glyph source of one known glyph: 3 x 2 pixels of coverage 255 128 64 / 32 200 16, its top
// 2 above the baseline, the ascent 4; it notes the size asked for.
class cPatternGlyphs final : public IKitGlyphs
{
public:
    bool GetGlyph(const std::string&, float size, char32_t, cKitGlyph& out) override
    {
        mAsked = size;
        out = cKitGlyph{};
        out.mWidth = 3;
        out.mHeight = 2;
        out.mTop = 2;
        out.mAdvance = 4;
        out.mCoverage = {255, 128, 64, 32, 200, 16};
        return true;
    }
    bool GetLineMetrics(const std::string&, float, float& ascent, float& lineHeight) override
    {
        ascent = 4;
        lineHeight = 6;
        return true;
    }
    float mAsked = 0;
};

// A text field at a position between pixels, on a stage the display shows at its own size or at
// half of it: its glyph is asked for at the size the display shows (16 or 8 pixels), lands on
// whole pixels (the field's corner at the nearest pixel: (8.4, 8.6) -> (8, 9), the glyph's top
// row 4 - 2 below it) and each pixel shows one texel of the glyph as it is: white text over
// black is the coverage itself in every channel. Pixels round it stay black.
TEST_F(MoviePixelTest, ATextFieldsGlyphsLandOnWholePixelsOneTexelAPixel)
{
    cPatternGlyphs glyphs;
    const struct
    {
        float scale;
        const char* place;
        float asked;
    } cases[] = {{1.0f, "x=8.4 y=8.6", 16.0f}, {0.5f, "x=16.8 y=17.2", 8.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.place);
        const std::string text = std::string("QMFX 2\nstage 64 64 10\ntextfield t 40 20\nfont 16 FFFFFFFF Pattern\n"
                                             "value A\nend\nsprite root 1\nplace 1 t - ") +
                                 c.place + "\nend\n";
        cMovieDefinition movie;
        ASSERT_TRUE(movie.Parse(text.data(), text.size()));
        cMoviePlayer player(movie.mLibrary, "Whole");
        player.SetGlyphs(&glyphs);
        cRenderMatrix placement;
        placement.m[0][0] = placement.m[1][1] = c.scale;
        player.SetPlacement(placement);
        Frame(player);
        EXPECT_EQ(glyphs.mAsked, c.asked);
        const uint32_t coverage[2][3] = {{255, 128, 64}, {32, 200, 16}};
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x)
                Expect({8 + x, 11 + y, coverage[y][x] * 0x010101u, 1});
        for (const cPixel& p : std::vector<cPixel>{{7, 11, 0}, {11, 11, 0}, {8, 10, 0}, {9, 13, 0}, {7, 12, 0}})
            Expect(p);
        player.ReleaseTextures();
    }
}

// An outlined field ("outline 1 FF0000FF"): "I" over a blue outline a pixel wide, over black,
// the glyphs red through a colour transform, which the outline does not take. The red channel is the glyph's coverage c (red over blue over black leaves 255 c), its
// inked box FreeType's through Pillow; the blue channel is the outline under it, 255 o (1 - c),
// where o is the glyph's coverage stamped through the outline kernel of width 1: a 3 x 3 square
// weighing 255 but for its corners, trunc(0.5 x 255) = 127, each placement combined by the screen
// rule o = 255 - (255 - o)(255 - k)/255 with k = c x weight / 255. The outline's pixels right and
// left of the stem are blue, and nothing lies two pixels beyond the ink.
TEST_F(MoviePixelTest, AnOutlinedFieldDrawsTheStampedOutlineUnderItsGlyphs)
{
    struct stat info {};
    if (stat(kFontFile, &info) != 0)
        GTEST_SKIP() << "no " << kFontFile;
    ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    ZoText::TextEngineService engine;
    ZoText::IFontServer* server = engine.CreateFontServer();
    ASSERT_NE(server, nullptr);
    const std::string file(kFontFile);
    ASSERT_GT(server->AddFontFile(std::u16string(file.begin(), file.end()).c_str(), 0), 0u);
    {
        cFlashGlyphs glyphs(nullptr, server);
        // White glyphs made red by the place's colour transform, which leaves the outline its blue.
        const std::string text = "QMFX 2\nstage 64 64 10\ntextfield t 40 40\nfont 24 FFFFFFFF DejaVu Sans\n"
                                 "outline 1 FF0000FF\nvalue I\nend\nsprite root 1\n"
                                 "place 1 t - x=16 y=8 mul=1,0,0,1\nend\n";
        cMovieDefinition movie;
        std::string error;
        ASSERT_TRUE(movie.Parse(text.data(), text.size(), &error)) << error;
        cMoviePlayer player(movie.mLibrary, "Outline");
        player.SetGlyphs(&glyphs);
        Frame(player);
        auto red = [&](int x, int y) {
            return x < 0 || y < 0 || x >= int(kSide) || y >= int(kSide) ? 0 : int((Pixel(uint32_t(x), uint32_t(y)) >> 16) & 0xFF);
        };
        // The glyph's inked box against FreeType's, its pen 16 + the outline's pixel.
        int expected[4];
        ASSERT_TRUE(InkBox("I", 24, expected));
        float ascent = 0, lineHeight = 0;
        ASSERT_TRUE(glyphs.GetLineMetrics("DejaVu Sans", 24, ascent, lineHeight));
        int box[4] = {kSide, kSide, -1, -1};
        for (int y = 0; y < int(kSide); ++y)
            for (int x = 0; x < int(kSide); ++x)
                if (red(x, y) >= 128)
                {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
        const int baseline = 8 + int(ascent);
        EXPECT_NEAR(box[0], 16 + 1 + expected[0], 1);
        EXPECT_NEAR(box[2], 16 + 1 + expected[2], 1);
        EXPECT_NEAR(box[1], baseline + expected[1], 1);
        EXPECT_NEAR(box[3], baseline + expected[3], 1);
        // The outline, stamped by hand from the red channel.
        uint32_t ring = 0, checked = 0;
        for (int y = 0; y < int(kSide); ++y)
            for (int x = 0; x < int(kSide); ++x)
            {
                int o = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int weight = dx != 0 && dy != 0 ? 127 : 255;
                        const int c = red(x + dx, y + dy);
                        const int k = c == 255 ? weight : c * weight / 255;
                        o = 255 - (255 - o) * (255 - k) / 255;
                    }
                const int c = red(x, y);
                const double blue = o * (255.0 - c) / 255.0;
                const int got = int(Pixel(uint32_t(x), uint32_t(y)) & 0xFF);
                EXPECT_NEAR(got, blue, 4) << x << "," << y << " red " << c << " outline " << o;
                EXPECT_EQ((Pixel(uint32_t(x), uint32_t(y)) >> 8) & 0xFF, 0u) << x << "," << y;
                ++checked;
                ring += got >= 200 ? 1u : 0u;
            }
        EXPECT_EQ(checked, kSide * kSide);
        // Down both sides of the stem at least.
        EXPECT_GE(ring, uint32_t(2 * (box[3] - box[1])));
        for (int y = box[1]; y < box[3]; ++y)
        {
            EXPECT_GE(int(Pixel(uint32_t(box[0] - 1), uint32_t(y)) & 0xFF), 200) << y;
            EXPECT_GE(int(Pixel(uint32_t(box[2]), uint32_t(y)) & 0xFF), 200) << y;
            EXPECT_EQ(Pixel(uint32_t(box[0] - 3), uint32_t(y)), 0u) << y;
            EXPECT_EQ(Pixel(uint32_t(box[2] + 2), uint32_t(y)), 0u) << y;
        }
        player.ReleaseTextures();
    }
    server->Release();
}

// A wrapped field of the real font at 24 pixels, 20 wide: "I H" is "I " on the first line and "H"
// on the second (after "I " it would end past 20), where it lies as a line begun with it does:
// its image, the glyph source's coverage of H one texel a pixel, at the field's corner (8, 2)
// plus round(H's left bearing) across and round(ascent + line height - H's top) down, the
// metrics the glyph source gives (white over black: each pixel is the coverage).
TEST_F(MoviePixelTest, AWrappedWordOfTheRealFontLandsOnWholePixels)
{
    struct stat info {};
    if (stat(kFontFile, &info) != 0)
        GTEST_SKIP() << "no " << kFontFile;
    ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    ZoText::TextEngineService engine;
    ZoText::IFontServer* server = engine.CreateFontServer();
    ASSERT_NE(server, nullptr);
    const std::string file(kFontFile);
    ASSERT_GT(server->AddFontFile(std::u16string(file.begin(), file.end()).c_str(), 0), 0u);
    {
        cFlashGlyphs glyphs(nullptr, server);
        const std::string text = "QMFX 2\nstage 64 64 10\ntextfield t 20 60\nfont 24 FFFFFFFF DejaVu Sans\nwrap\n"
                                 "value I H\nend\nsprite root 1\nplace 1 t - x=8 y=2\nend\n";
        cMovieDefinition movie;
        std::string error;
        ASSERT_TRUE(movie.Parse(text.data(), text.size(), &error)) << error;
        cMoviePlayer player(movie.mLibrary, "Wrapped");
        player.SetGlyphs(&glyphs);
        Frame(player);
        float ascent = 0, lineHeight = 0;
        ASSERT_TRUE(glyphs.GetLineMetrics("DejaVu Sans", 24, ascent, lineHeight));
        cKitGlyph i, blank, h;
        ASSERT_TRUE(glyphs.GetGlyph("DejaVu Sans", 24, U'I', i));
        ASSERT_TRUE(glyphs.GetGlyph("DejaVu Sans", 24, U' ', blank));
        ASSERT_TRUE(glyphs.GetGlyph("DejaVu Sans", 24, U'H', h));
        ASSERT_LE(i.mAdvance + blank.mAdvance, 20.0f);
        ASSERT_GT(i.mAdvance + blank.mAdvance + h.mAdvance, 20.0f);
        ASSERT_GT(h.mWidth, 0u);
        const int left = 8 + int(std::round(h.mLeft)), top = 2 + int(std::round(ascent + lineHeight - h.mTop));
        ASSERT_LE(top + int(h.mHeight), int(kSide));
        for (uint32_t y = 0; y < h.mHeight; ++y)
            for (uint32_t x = 0; x < h.mWidth; ++x)
                Expect({uint32_t(left) + x, uint32_t(top) + y, h.mCoverage[size_t(y) * h.mWidth + x] * 0x010101u, 1});
        // Left and right of the image the second line is black.
        for (uint32_t y = 0; y < h.mHeight; ++y)
        {
            Expect({uint32_t(left - 1), uint32_t(top) + y, 0});
            Expect({uint32_t(left) + h.mWidth, uint32_t(top) + y, 0});
        }
        player.ReleaseTextures();
    }
    server->Release();
}

// A bold field ("bold", or a "<b>" run of an HTML field): each glyph's strokes thickened to the
// right by a pixel for every 16 of the size, 2 at 32 pixels: the inked box of "I" is FreeType's
// (through Pillow) with its right edge 2 pixels further, the rest as it is.
TEST_F(MoviePixelTest, ABoldFieldThickensItsGlyphsToTheRight)
{
    struct stat info {};
    if (stat(kFontFile, &info) != 0)
        GTEST_SKIP() << "no " << kFontFile;
    ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    ZoText::TextEngineService engine;
    ZoText::IFontServer* server = engine.CreateFontServer();
    ASSERT_NE(server, nullptr);
    const std::string file(kFontFile);
    ASSERT_GT(server->AddFontFile(std::u16string(file.begin(), file.end()).c_str(), 0), 0u);
    {
        cFlashGlyphs glyphs(nullptr, server);
        int expected[4];
        ASSERT_TRUE(InkBox("I", 32, expected));
        float ascent = 0, lineHeight = 0;
        ASSERT_TRUE(glyphs.GetLineMetrics("DejaVu Sans", 32, ascent, lineHeight));
        for (const char* field : {"bold\nvalue I\n", "html\nvalue <b>I</b>\n"})
        {
            SCOPED_TRACE(field);
            const std::string text = std::string("QMFX 2\nstage 64 64 10\ntextfield t 60 50\nfont 32 FF00FFFF DejaVu Sans\n") +
                                     field + "end\nsprite root 1\nplace 1 t - x=8 y=8\nend\n";
            cMovieDefinition movie;
            ASSERT_TRUE(movie.Parse(text.data(), text.size()));
            cMoviePlayer player(movie.mLibrary, "Bold");
            player.SetGlyphs(&glyphs);
            Frame(player);
            int box[4] = {kSide, kSide, -1, -1};
            for (uint32_t y = 0; y < kSide; ++y)
                for (uint32_t x = 0; x < kSide; ++x)
                    if (((Pixel(x, y) >> 8) & 0xFF) >= 128)
                    {
                        box[0] = std::min(box[0], int(x));
                        box[1] = std::min(box[1], int(y));
                        box[2] = std::max(box[2], int(x) + 1);
                        box[3] = std::max(box[3], int(y) + 1);
                    }
            const int baseline = 8 + int(ascent);
            EXPECT_NEAR(box[0], 8 + expected[0], 1);
            EXPECT_NEAR(box[2], 8 + expected[2] + 2, 1);
            EXPECT_NEAR(box[1], baseline + expected[1], 1);
            EXPECT_NEAR(box[3], baseline + expected[3], 1);
            player.ReleaseTextures();
        }
    }
    server->Release();
}

// A bitmap the movie exports, 4 x 4 grey (808080) scaled 4 times over (8, 8)-(24, 24), shows its
// own grey until the game points its export's image at a picture; then the picture, whatever
// its size, fills the bitmap's place: a 2 x 2 picture (red, green / blue, white) stretched to 16
// pixels is 8 pixels a texel, so pixels more than a texel's half in from the place's corners show
// their corner's texel alone; just outside the place stays black.
TEST_F(MoviePixelTest, AnExportedBitmapShowsThePictureTheGameBindsStretchedOverItsPlace)
{
    std::string text = "QMFX 2\nstage 64 64 10\nbitmap face 4 4 pixels";
    for (int i = 0; i < 16; ++i)
        text += " FF808080";
    text += "\ngraphic g\nfill bitmap face 8 8 4 4\nrect 8 8 16 16\nend\nsprite root 1\nplace 1 g portrait\nend\n"
            "export 256 1 4 4 face\n";
    cMovieDefinition movie;
    std::string error;
    ASSERT_TRUE(movie.Parse(text.data(), text.size(), &error)) << error;
    cMoviePlayer player(movie.mLibrary, "Export");
    cKitImage* exported = new cKitImage(4, 4);
    ASSERT_TRUE(player.BindExportImage("face", exported));
    EXPECT_FALSE(player.BindExportImage("nothing", exported));

    Frame(player);
    for (const cPixel& p : std::vector<cPixel>{{9, 9, 0x808080}, {22, 22, 0x808080}, {7, 12, 0x000000}})
        Expect(p);

    IDirect3DTexture9* picture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const uint32_t rows[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (uint32_t y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch), rows[y], 8);
    picture->UnlockRect(0);
    cKitTexture* texture = mRenderer->CreateTexture(picture, 2, 2);
    ASSERT_NE(texture, nullptr);
    exported->SetTexture(texture, 2, 2);
    texture->Release();

    Frame(player);
    for (const cPixel& p : std::vector<cPixel>{{9, 9, 0xFF0000, 1},
                                               {22, 9, 0x00FF00, 1},
                                               {9, 22, 0x0000FF, 1},
                                               {22, 22, 0xFFFFFF, 1},
                                               {12, 20, 0x0000FF, 1},
                                               {7, 12, 0x000000},
                                               {25, 12, 0x000000},
                                               {12, 25, 0x000000}})
        Expect(p);
    player.ReleaseTextures();
    exported->Release();
    picture->Release();
}

} // namespace
