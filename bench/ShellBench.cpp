// The main loop: the cost of one empty tick (target frame time 0, so no pacing) with every
// service the client has today updating, and the pacing accuracy against the target frame
// time (33 ms) over 1,000 frames: median, 99th percentile and largest |frame - target|, in
// one run, headless and with the desktop window, game pads and sound card (SDL; the
// off-screen video driver where there is no display) beside it: no window, device or audio
// call may hold a frame up.

#include "app/shell/App.h"
#include "app/kernel/AppLog.h"
#include "app/shell/AppFramework.h"
#include "app/shell/DefaultData.h"
#include "graphics/core/materials/DefaultMaterials.h"
#include "app/shell/window/CanvasWindow.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/DirectPropertyList.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kTargetMs = 33;
constexpr int kPacedFrames = 1000;

// A started App on a scratch data folder; the folder goes with it.
class StartedApp
{
public:
    StartedApp(int32_t targetMs, bool windowed)
    {
        if (windowed && !std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AppLogCapture(true);
        mRoot = Zo::Test::ProcessScratchDirectory() / "qm_shell_bench";
        fs::create_directories(mRoot / "Data/Config");
        std::ofstream(mRoot / "app.txt") << "prop int32 44 " << targetMs << "\n";
        std::ofstream(mRoot / "prefs.txt") << "prop uint32 0x04754439 5\n";
        std::string error;
        BuildAppPropertiesPackage((mRoot / "app.txt").string(), (mRoot / "prefs.txt").string(),
                                  (mRoot / "Data" / kAppPropertiesPackageName).string(), error);
        Materials::BuildDefaultMaterialPackage((mRoot / "Data" / Materials::kDefaultMaterialPackageName).string(),
                                               error);
        std::string data = "-dataDir:" + (mRoot / "Data").string();
        std::string user = "-userDataDir:" + (mRoot / "User").string();
        std::string program = (mRoot / "quillmoor").string();
        const char* argv[] = {program.c_str(), data.c_str(), user.c_str(), "-headless"};
        mCommandLine.SetArguments(windowed ? 3 : 4, argv);
        mReady = mApp.Init(mCommandLine);
    }
    ~StartedApp()
    {
        mApp.Shutdown();
        ClearAppDirectories();
        AppPropertyList().SetInt32(44, 0);
        AppLogCapture(false);
        fs::remove_all(mRoot);
    }
    // One pass of the main loop.
    void Pass()
    {
        mApp.Tick();
        if (CanvasWindow* window = mApp.GetFramework()->GetMainWindow())
            window->PumpMessages();
    }
    bool Ready() const { return mReady; }

private:
    fs::path mRoot;
    CommandLine mCommandLine;
    App mApp;
    bool mReady = false;
};

void EmptyTick(benchmark::State& state)
{
    StartedApp app(0, false);
    if (!app.Ready()) {
        state.SkipWithError("start-up failed");
        return;
    }
    for (auto _ : state)
        app.Pass();
}
BENCHMARK(EmptyTick);

void PacingAccuracy(benchmark::State& state, bool windowed)
{
    StartedApp app(kTargetMs, windowed);
    if (!app.Ready()) {
        state.SkipWithError("start-up failed");
        return;
    }
    std::vector<double> errors;
    for (auto _ : state) {
        errors.clear();
        app.Pass(); // the first frame starts from the end of start-up
        auto last = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kPacedFrames; ++frame) {
            app.Pass();
            auto now = std::chrono::steady_clock::now();
            double ms = std::chrono::duration<double, std::milli>(now - last).count();
            errors.push_back(std::fabs(ms - kTargetMs));
            last = now;
        }
    }
    std::sort(errors.begin(), errors.end());
    state.counters["median_error_ms"] = errors[errors.size() / 2];
    state.counters["p99_error_ms"] = errors[errors.size() * 99 / 100];
    state.counters["max_error_ms"] = errors.back();
    state.counters["target_ms"] = kTargetMs;
}
BENCHMARK_CAPTURE(PacingAccuracy, headless, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PacingAccuracy, window, true)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
