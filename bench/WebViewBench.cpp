// Page texture upload of a 1280 × 720 web view: the whole page and a 200 × 100 changed
// rectangle, beside the reference: memcpy of the same bytes into the locked texture.

#include "app/kernel/AppDirectories.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/webengine/HeadlessWebEngine.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "web/webkit/WebKitHost.h"
#include "web/webkit/WebView.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;

// The constructor's order matters: the device exists before the texture manager is initialized,
// and the manager, user directory and engine library path are all set before the view is created
// and loads its page.
struct Setup
{
    Setup()
    {
        compat::d3d9::ResetConfig();
        tz::graphics::Initialize();
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        tz::graphics::CreateDevice(settings);
        manager.Initialize();
        SetWebViewTextureManager(&manager);
        const std::string root = Zo::Test::ProcessScratchDirectory() / "qm_webview_bench";
        std::filesystem::create_directories(root);
        // The temporary stream closes at the end of this statement, so the page is on disk before
        // LoadFile asks for it.
        std::ofstream(root + "/p.html") << "a";
        SetAppDirectory(kAppDirUserData, std::u16string(root.begin(), root.end()).append(u"/").c_str());
        SetWebEngineLibraryPath(QM_WEB_ENGINE_LIBRARY);
        view = std::make_unique<cWebView>(kWidth, kHeight, false);
        view->Init(true);
        view->LoadFile("user:/p.html");
    }
    cTextureManager manager;
    // Declared after the manager, so it is destroyed first, while the manager it was set up with
    // still exists.
    std::unique_ptr<cWebView> view;
};

// One view serves all benchmarks. It is created on first use, outside the timing loops, and
// whatever state a benchmark leaves in it is seen by the next.
Setup& Shared()
{
    static Setup setup;
    return setup;
}

// The cast is unchecked: the view's engine has to be the headless one.
ZoWebKit::HeadlessWebView& Page(cWebView& view)
{
    return static_cast<ZoWebKit::HeadlessWebView&>(*view.EngineView());
}

void BM_UpdateTextureWhole(benchmark::State& state)
{
    cWebView& view = *Shared().view;
    for (auto _ : state)
    {
        Page(view).MarkChanged();
        view.UpdateTexture();
    }
    // 1280 x 720 x 4 = 3,686,400 bytes per iteration, the same amount the memcpy reference
    // reports.
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_UpdateTextureRectangle(benchmark::State& state)
{
    cWebView& view = *Shared().view;
    // The library may call this function several times while it settles the iteration count, so
    // each call turns the switch on before its loop and off after it.
    WebKitSwitches switches = GetWebKitSwitches();
    switches.changedRectUpload = true;
    SetWebKitSwitches(switches);
    for (auto _ : state)
    {
        Page(view).MarkChanged();
        // Clearing first leaves just the rectangle reported next: 200 x 100 pixels, 80,000 bytes
        // at 4 per pixel, about 1/46 of the page.
        view.ClearChangedRect();
        view.ImageUpdated(300, 200, 200, 100, 2);
        view.ImageUpdated(0, 0, 0, 0, 1);
        view.UpdateTexture();
    }
    switches.changedRectUpload = false;
    SetWebKitSwitches(switches);
}

void BM_MemcpyIntoLockedTexture(benchmark::State& state)
{
    cWebView& view = *Shared().view;
    tz::graphics::Raster* raster = view.GetTexture()->GetRaster();
    std::vector<uint8_t> page(size_t(kWidth) * kHeight * 4, 0x5A);
    for (auto _ : state)
    {
        // Lock and unlock are timed with the copy, which writes the page as one run of 5,120-byte
        // rows with no gaps between them.
        tz::graphics::RasterLock lock{};
        raster->Lock(tz::graphics::kLockWrite, 0, &lock);
        std::memcpy(lock.pixels, page.data(), page.size());
        raster->Unlock(&lock);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}

} // namespace

BENCHMARK(BM_UpdateTextureWhole);
BENCHMARK(BM_UpdateTextureRectangle);
BENCHMARK(BM_MemcpyIntoLockedTexture);
BENCHMARK_MAIN();
