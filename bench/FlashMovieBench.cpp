// A frame of the HUD's movies (the action bar, the XP bar and the clock of the data folder):
// timelines advanced, the game's setters run through the movies' scripts, the display list
// walked and its draws issued through the game's Flash renderer on the headless Direct3D 9
// layer; beside it the same triangle lists and glyph quads, taken from one such frame, drawn
// directly through the renderer (the frame's floor: what the player adds is the difference).
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/flashkit/MovieDefinition.h"
#include "compat/flashkit/MoviePlayer.h"
#include "compat/flashkit/tests/support/RecordingRenderer.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace FlashKit;

namespace {

// The back buffer, the display target and the movies' placement all take this size. At 1024 x 768
// the scale worked out in Load is exactly 1 on both axes, so another size here stretches the
// movies along with the target.
constexpr uint32_t kW = 1024, kH = 768;

// Holds the device and the game's renderer for one benchmark. A null renderer stands for any
// failure, of the device or of the video mode, so the benchmarks test that pointer alone.
struct cDevice
{
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS present{};
    std::unique_ptr<cFlashRendererD3D9> renderer;
    cDevice()
    {
        compat::d3d9::ResetConfig();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        present.BackBufferWidth = kW;
        present.BackBufferHeight = kH;
        present.BackBufferFormat = D3DFMT_A8R8G8B8;
        present.BackBufferCount = 1;
        present.SwapEffect = D3DSWAPEFFECT_DISCARD;
        present.Windowed = 1;
        present.EnableAutoDepthStencil = 1;
        present.AutoDepthStencilFormat = D3DFMT_D24S8;
        // The result isn't read: device starts null, and the test below takes a null pointer as
        // the failure.
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present, &device);
        renderer = std::make_unique<cFlashRendererD3D9>();
        if (device && renderer->SetDependentVideoMode(device, &present, 0, nullptr))
        {
            // The second switch is the one FlashRenderBench drives with its batching flag, so the
            // HUD's frames run with batching on.
            const uint8_t switches[7] = {0, 1, 1, 0, 1, 1, 1};
            renderer->SetDrawSwitches(switches);
        }
        else
            renderer.reset();
    }
    ~cDevice()
    {
        // The renderer was given the device, so it goes while the device still exists; the device
        // then goes before the interface that made it.
        renderer.reset();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
};

// Glyphs of 7 x 11 pixels advancing 8: the text's quads without a font engine's cost.
class cBoxGlyphs final : public IKitGlyphs
{
public:
    // The font name and size are ignored, so text costs the same whatever the movie asks for. A
    // space gets its advance but no bitmap, and clearing out first keeps a previous glyph's
    // coverage from showing up in it.
    bool GetGlyph(const std::string&, float, char32_t character, cKitGlyph& out) override
    {
        out = cKitGlyph{};
        out.mAdvance = 8;
        if (character != U' ')
        {
            out.mWidth = 7, out.mHeight = 11, out.mTop = 10;
            // One byte per pixel, 7 x 11 = 77, all fully covered; a change of width or height has
            // to change this count too.
            out.mCoverage.assign(77, 0xFF);
        }
        return true;
    }
    bool GetLineMetrics(const std::string&, float, float& ascent, float& lineHeight) override
    {
        ascent = 11, lineHeight = 14;
        return true;
    }
};

// The three movies with their players and the one glyph source they share. The definitions are
// declared before the players and are therefore destroyed after them.
struct cHud
{
    std::vector<std::unique_ptr<cMovieDefinition>> definitions;
    std::vector<std::unique_ptr<cMoviePlayer>> players;
    cBoxGlyphs glyphs;
    bool Load()
    {
        // Set addresses the players by position: 0 is the action bar, 1 the XP bar, 2 the clock.
        // Reordering this list would send the setters to the wrong movies.
        for (const char* name : {"HUD_ActionBar", "HUD_XP", "HUD_Timer"})
        {
            std::ifstream in(std::string(QM_MOVIE_SOURCES) + "/" + name + ".qmfx", std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto definition = std::make_unique<cMovieDefinition>();
            // A movie that can't be opened reads as empty text, so the refusal is left to Parse.
            if (!definition->Parse(text.data(), text.size()))
                return false;
            players.push_back(std::make_unique<cMoviePlayer>(definition->mLibrary, name));
            players.back()->SetGlyphs(&glyphs);
            cRenderMatrix placement;
            placement.m[0][0] = float(kW) / 1024.0f;
            placement.m[1][1] = float(kH) / 768.0f;
            players.back()->SetPlacement(placement);
            // Only the pointer moves: the definition and its mLibrary, from which the player was
            // built, keep their address while the vector grows.
            definitions.push_back(std::move(definition));
        }
        return true;
    }
    // One frame's setters, as the HUD widgets make them while a match goes.
    void Set(uint32_t frame)
    {
        // f climbs from 0 to 0.99 and starts again every 100 frames, so the setters get a new
        // value each frame. Frame 50 gives f = 0.5: health 0.5, XP 0.5 and 500 as the cooldown's
        // last argument.
        const double f = double(frame % 100) / 100.0;
        players[0]->Invoke("SetHealthPercent", {cLoggedValue::Number(1.0 - f)});
        players[0]->Invoke("SetAbilityCooldownPercent",
                           {cLoggedValue::Number(0), cLoggedValue::Number(f), cLoggedValue::Number(1000.0 * (1 - f))});
        players[1]->Invoke("SetXPPercent", {cLoggedValue::Number(f)});
        // Thirty frames make a second, in step with the 1/30 passed to Advance. Frame 2700 is
        // second 90 and prints "01:30"; minutes wrap at 100, so the text stays at five characters.
        const uint32_t seconds = frame / 30;
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02u:%02u", seconds / 60 % 100, seconds % 60);
        players[2]->SetProperty("timerMC", "text", cLoggedValue::String(clock));
    }
    // Must run while the renderer the players drew with is alive. cHud has no destructor that does
    // it, so the benchmark calls it before its locals go.
    void Release()
    {
        for (auto& player : players)
            player->ReleaseTextures();
    }
};

void BM_HudMovieFrame(benchmark::State& state)
{
    cDevice d;
    cHud hud;
    if (!d.renderer || !hud.Load())
    {
        state.SkipWithError("no device or no movies");
        return;
    }
    uint32_t frame = 0;
    for (auto _ : state)
    {
        // Clearing inside the loop keeps the log from growing with the iterations, and makes the
        // count after the loop that of the last frame only.
        compat::d3d9::ClearCallLog();
        hud.Set(frame++);
        d.renderer->BeginDisplay(0, cDisplayTarget{kW, kH, true}, cRenderRect{0, 0, float(kW), float(kH)});
        for (auto& player : hud.players)
        {
            // The step comes after the setters and before the draw, so the frame drawn holds both
            // the new values and the timelines' movement.
            player->Advance(1.0f / 30.0f);
            player->Draw(*d.renderer);
        }
        d.renderer->EndDisplay();
    }
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawIndexedPrimitive"));
    hud.Release();
}

void BM_SameDrawsDirect(benchmark::State& state)
{
    cDevice d;
    cHud hud;
    if (!d.renderer || !hud.Load())
    {
        state.SkipWithError("no device or no movies");
        return;
    }
    // The draws of one frame, taken by the kit's recording renderer.
    FlashKit::Testing::cRecordingRenderer taker;
    // Half-way values (f = 0.5, clock "00:01"). The players aren't advanced first, so the recorded
    // lists show the movies as loaded with just these setters applied.
    hud.Set(50);
    for (auto& player : hud.players)
    {
        player->Draw(taker);
        // The recorder is declared after hud and is destroyed before it, so the textures made
        // through it are given back here.
        player->ReleaseTextures();
    }
    // One colour texture for the ramp and bitmap fills, one A8 texture for the glyphs.
    cKitTexture* colour = d.renderer->CreateEmptyTexture();
    cKitTexture* alpha = d.renderer->CreateEmptyTexture();
    // 256 pixels of 4 bytes give the row size of 1024, and the A8 atlas has 512 one-byte pixels a
    // row. Both are flat, as only the binding and drawing are timed, not the picture.
    std::vector<uint32_t> ramp(256, 0xFF808080u);
    std::vector<uint8_t> atlas(512 * 512, 0xFF);
    d.renderer->InitTexture(colour, 256, 1, reinterpret_cast<const uint8_t*>(ramp.data()), 1024, false);
    d.renderer->InitTexture(alpha, 512, 512, atlas.data(), 512, true);
    cFillTexture fill;
    fill.texture = colour;
    for (auto _ : state)
    {
        compat::d3d9::ClearCallLog();
        d.renderer->BeginDisplay(0, cDisplayTarget{kW, kH, true}, cRenderRect{0, 0, float(kW), float(kH)});
        for (const auto& t : taker.mDraws)
        {
            d.renderer->SetColorTransform(t.cx);
            // Glyph quads carry their matrix in the call itself and need no vertex or index data,
            // hence the early continue.
            if (t.fill == "glyphs")
            {
                d.renderer->DrawBitmaps(t.bitmaps.data(), 0, uint32_t(t.bitmaps.size()), alpha, t.matrix);
                continue;
            }
            d.renderer->SetMatrix(t.matrix);
            // Bitmap fills all share the one ramp texture; any other fill is drawn in its recorded
            // colour.
            if (t.fill == "bitmap")
                d.renderer->FillStyleBitmap(fill);
            else
                d.renderer->FillStyleColor(t.colour);
            d.renderer->SetVertexData(t.vertices.data(), uint32_t(t.vertices.size()), eVertexFormat::kXY16i);
            d.renderer->SetIndexData(t.indices.data(), uint32_t(t.indices.size()), eIndexFormat::k16);
            // The list is drawn whole from vertex 0 and index 0, three indices to a triangle: 6
            // indices make 2 triangles.
            d.renderer->DrawIndexedTriList(0, 0, uint32_t(t.vertices.size()), 0, uint32_t(t.indices.size() / 3));
        }
        d.renderer->EndDisplay();
    }
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawIndexedPrimitive"));
    // The number of recorded lists, to read beside the draw calls they ended up as.
    state.counters["lists"] = double(taker.mDraws.size());
    d.renderer->ReleaseTexture(colour);
    d.renderer->ReleaseTexture(alpha);
}

} // namespace

BENCHMARK(BM_HudMovieFrame);
BENCHMARK(BM_SameDrawsDirect);
BENCHMARK_MAIN();
