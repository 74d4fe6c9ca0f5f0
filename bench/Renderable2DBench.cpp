// Painting 1,000 windows of a fill, a frame, an image and an eight-glyph caption into
// renderables through the 2D draw context, beside appending the same vertices to a plain
// std::vector (the reference: the copying itself); and replaying those renderables with
// NextCommand, glyphs already resolved for the atlas, beside a plain loop over the same
// arrays. The glyphs are those of a bitmap test font.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "text/layout/GlyphCache.h"
#include "text/layout/LineLayout.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/testing/TextTestFonts.h"

namespace {

using namespace Zo::AxlWin;

// One scene paints a window's face through the draw context, and TakeBatch cuts each window off as
// its own renderable. Two benchmarks time producing the vertices, through the context or by hand.
// The other two paint outside the timed loop and time only the walk over the results, through the
// command iterator or straight over the arrays. Each batch taken is released by the benchmark that
// took it, while the scene is still alive.
constexpr int kWindows = 1000;
constexpr int kGlyphs = 8;

// A texture with no device behind it. It lives as a member of the scene, so its reference counts
// are constants and Release never frees it.
struct cTexture final : ITexture
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
};

struct cScene
{
    cScene()
    {
        cache.SetOption(ZoText::GlyphCache::kOptionDefaultSize, 256);
        Startup(&cache);
        // The image is a plain member too. This extra reference keeps balanced AddRef and Release
        // calls from bringing its count to zero.
        image.AddRef();
        for (int i = 0; i < kGlyphs; ++i)
        {
            ids[i] = uint16_t(i + 1);
            quads[i].mFont = fonts.FontOf("Box");
            quads[i].mLeft = float(10 * i);
            // Glyphs are 8 wide and start 10 apart, so glyph 3 spans 30 to 38.
            quads[i].mRight = float(10 * i + 8);
            quads[i].mTop = 0;
            quads[i].mBottom = 10;
        }
    }
    // A destructor's body runs before the members are destroyed, so the cache passed to Startup
    // still exists during Shutdown.
    ~cScene() { Shutdown(); }

    // One window's face at (x, y).
    void Paint(DrawContext2D& dc, float x, float y)
    {
        dc.SetColor(0xFF303030u);
        dc.FillRect(x, y, x + 100, y + 30);
        dc.SetColor(0xFFFFFFFFu);
        dc.DrawFrame(x, y, x + 100, y + 30, 2);
        dc.DrawImage({x + 2, y + 2, x + 18, y + 18}, &image, {0, 0, 1, 1});
        // The quads hold fixed positions, so the caption does not move with x and y. The plain
        // vector version places its glyphs in the same way.
        dc.DrawGlyphRun(ids, quads, kGlyphs);
    }

    ZoText::MemoryGlyphCache cache{nullptr, 8};
    cTexture texture;
    // Members are built in declaration order, so texture has to stay above the image that is given
    // its address.
    Image image{&texture, 16, 16, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    Testing::cTextTestFonts fonts;
    uint16_t ids[kGlyphs];
    ZoText::GlyphPosition quads[kGlyphs];
};

void BM_PaintWindowsIntoRenderables(benchmark::State& state)
{
    cScene scene;
    DrawContext2D dc;
    std::vector<Zo::COM::IRefCount*> made(kWindows);
    for (auto _ : state)
    {
        for (int w = 0; w < kWindows; ++w)
        {
            // Windows lie on a grid of 40 columns, and w / 40 is meant as integer division: window
            // 85 is in column 5, row 2, at (50, 60).
            scene.Paint(dc, float(w % 40) * 10, float(w / 40) * 30);
            made[w] = dc.TakeBatch();
        }
        // Releasing is inside the timed loop, so the figure covers freeing the renderables as well
        // as making them.
        for (Zo::COM::IRefCount* r : made)
            r->Release();
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_PaintWindowsIntoRenderables);

void BM_PaintWindowsIntoPlainVector(benchmark::State& state)
{
    std::vector<Vertex2D> vertices;
    // A window has 1 fill, 4 frame, 1 image and 8 glyph quads, 14 * 4 = 56 vertices, so this
    // buffer never regrows.
    vertices.reserve(64);
    std::vector<std::vector<Vertex2D>> made(kWindows);
    for (auto _ : state)
    {
        for (int w = 0; w < kWindows; ++w)
        {
            const float x = float(w % 40) * 10, y = float(w / 40) * 30;
            vertices.clear();
            auto quad = [&](float l, float t, float r, float b, uint32_t c) {
                vertices.push_back({l, t, c, 0, 0});
                vertices.push_back({r, t, c, 1, 0});
                vertices.push_back({r, b, c, 1, 1});
                vertices.push_back({l, b, c, 0, 1});
            };
            quad(x, y, x + 100, y + 30, 0xFF303030u);
            quad(x, y, x + 100, y + 2, ~0u);
            quad(x, y + 28, x + 100, y + 30, ~0u);
            // The side strips run from y + 2 to y + 28 so that they do not overlap the top and
            // bottom strips at the corners.
            quad(x, y + 2, x + 2, y + 28, ~0u);
            quad(x + 98, y + 2, x + 100, y + 28, ~0u);
            quad(x + 2, y + 2, x + 18, y + 18, ~0u);
            for (int g = 0; g < kGlyphs; ++g)
                quad(float(10 * g), 0, float(10 * g + 8), 10, ~0u);
            // Copy assignment reuses the capacity left by the previous iteration, so after the
            // first one this mostly measures copying.
            made[w] = vertices;
        }
        benchmark::DoNotOptimize(made.data());
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_PaintWindowsIntoPlainVector);

void BM_IterateCommandsGlyphsCached(benchmark::State& state)
{
    cScene scene;
    DrawContext2D dc;
    std::vector<Renderable2D*> made(kWindows);
    for (int w = 0; w < kWindows; ++w)
    {
        scene.Paint(dc, float(w % 40) * 10, float(w / 40) * 30);
        made[w] = static_cast<Renderable2D*>(dc.TakeBatch());
    }
    CommandInfo info;
    // An untimed walk over each renderable, with the same arguments as the timed one, so that
    // first-time glyph work is not measured.
    for (Renderable2D* r : made)
    {
        Renderable2DIterator it;
        BeginIteration(it, r);
        while (NextCommand(it, info, false))
        {
        }
    }
    for (auto _ : state)
    {
        uint64_t vertices = 0;
        for (Renderable2D* r : made)
        {
            // A walk uses up its iterator, so each one begins with a new iterator.
            Renderable2DIterator it;
            BeginIteration(it, r);
            while (NextCommand(it, info, false))
                vertices += info.mCount;
        }
        benchmark::DoNotOptimize(vertices);
    }
    for (Renderable2D* r : made)
        r->Release();
    state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_IterateCommandsGlyphsCached);

void BM_IteratePlainArrays(benchmark::State& state)
{
    cScene scene;
    DrawContext2D dc;
    std::vector<Renderable2D*> made(kWindows);
    for (int w = 0; w < kWindows; ++w)
    {
        scene.Paint(dc, float(w % 40) * 10, float(w / 40) * 30);
        made[w] = static_cast<Renderable2D*>(dc.TakeBatch());
    }
    for (auto _ : state)
    {
        uint64_t vertices = 0;
        for (Renderable2D* r : made)
        {
            const Vertex2D* v = r->mpVerticesBegin;
            for (const DrawCommand* c = r->mpCommandsBegin; c != r->mpCommandsEnd; ++c)
            {
                benchmark::DoNotOptimize(v);
                vertices += c->mCount;
                // Commands store their vertices back to back, so each command's vertices begin
                // where the previous command's mCount ended.
                v += c->mCount;
            }
        }
        benchmark::DoNotOptimize(vertices);
    }
    for (Renderable2D* r : made)
        r->Release();
    state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_IteratePlainArrays);

} // namespace

BENCHMARK_MAIN();
