// A 3840 x 2160 snapshot: nine 1280 x 720 passes interleaved and written as a PNG file, side by
// side with the PNG file alone and with libpng's png_image_write_to_file of the same pixels.

#include "graphics/core/renderer/capture/SceneCapture.h"
#include "graphics/world/PngSaving.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace OV::Graphics;

namespace {

// Times a tiled snapshot from the passes to the finished file, and beside it two ways of writing
// the same image as a PNG. BenchServices takes the place of the renderer: SceneCapture asks it to
// draw a pass, which FillPass paints into memory, and then reads those pixels back. SnapshotImage
// runs the same capture once, untimed, to supply the image for the two rows that only write. All
// three rows report the size of their file, so speed can be weighed against compression.
constexpr int32_t kPassWidth = 1280;
constexpr int32_t kPassHeight = 720;

// A pass is a smooth picture with some noise, shifted by the pass's sub-pixel offset.
void FillPass(std::vector<uint32_t>& target, float shiftX, float shiftY)
{
    // The same seed for each pass, so all passes carry identical noise and repeated runs produce
    // identical pixels.
    uint32_t state = 12345;
    for (int32_t y = 0; y < kPassHeight; ++y)
        for (int32_t x = 0; x < kPassWidth; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const float fx = float(x) + shiftX;
            const float fy = float(y) + shiftY;
            // Not masked, so the shift has to stay small: at x = 1279 with a shift of 2/3 the
            // value is 254.9, stored as 254.
            const uint32_t r = uint32_t(fx * 255.0f / kPassWidth);
            const uint32_t g = uint32_t(128.0f + 100.0f * std::sin(fx * 0.02f) * std::cos(fy * 0.03f));
            // Swings between 28 and 228 and so fits a byte without masking. Blue below has its
            // lowest two bits flipped by the top two bits of the generator, which keeps the
            // picture from compressing too easily.
            const uint32_t b = (uint32_t(fy * 255.0f / kPassHeight) ^ (state >> 30)) & 0xFF;
            target[size_t(y) * kPassWidth + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
        }
}

// One pixel buffer serves as the render target. DrawPass overwrites it and ReadTargetPixels copies
// it out whichever target is named, so a pass has to be read before the next one is drawn.
class BenchServices final : public ICaptureServices
{
public:
    bool GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = kPassWidth;
        height = kPassHeight;
        return true;
    }
    // The index is not checked; it must be 0 to 2.
    bool GetSwitch(int32_t index) override { return mSwitches[index]; }
    void SetSwitch(int32_t index, bool value) override { mSwitches[index] = value; }
    CaptureTarget AcquireTarget(int32_t, int32_t, int32_t, const char*) override { return {0, 0}; }
    void ReleaseTarget(const CaptureTarget&) override {}
    CaptureTarget GetCameraSnapshotTarget(int32_t& width, int32_t& height) override
    {
        width = kPassWidth;
        height = kPassHeight;
        return {1, 0};
    }
    bool ReadTargetPixels(const CaptureTarget&, void* pixels) override
    {
        // The caller's buffer must hold a whole pass, 1280 x 720 pixels of four bytes, or
        // 3,686,400 bytes.
        std::copy(mTarget.begin(), mTarget.end(), static_cast<uint32_t*>(pixels));
        return true;
    }
    std::vector<CaptureLayer> GetLayers() override { return {}; }
    bool PrepareSnapshotViewer(float) override { return true; }
    bool GetCameraPosition(float (&)[3]) override { return false; }
    void DrawPass(const CapturePass& pass) override { FillPass(mTarget, pass.mShiftX, pass.mShiftY); }
    void QueueDrawRequest(uint32_t, int32_t) override {}
    // Runs the job at once on the calling thread, so its work is finished, and counted in the
    // time, when the call returns.
    void RunJob(std::function<void()> job) override { job(); }
    void SendMessage(uint32_t) override {}
    void StartEffect(uint32_t) override {}
    void StopEffect(uint32_t) override {}
    void* CreateCubeTexture(int32_t) override { return nullptr; }
    bool WriteCubeFace(void*, int32_t, const void*) override { return false; }
    void SetCubeTexture(void*) override {}
    void StoreCubeTexture(void*, void*) override {}

    bool mSwitches[3] = {};
    std::vector<uint32_t> mTarget = std::vector<uint32_t>(size_t(kPassWidth) * kPassHeight);
};

std::string Base()
{
    return Zo::Test::ProcessScratchDirectory() / "qm-bench-snapshot";
}

void BM_SnapshotFile(benchmark::State& state)
{
    BenchServices services;
    SceneCapture capture(&services);
    const std::string base = Base();
    for (auto _ : state)
    {
        // One full cycle per iteration: request, drawing of the passes, then completion. The name
        // goes in without an extension, and the file appears as base plus .png.
        capture.TakeSnapshot({base.c_str(), 3000, 0, false, false});
        capture.Draw(kMsgSnapshotDrawn, 0);
        capture.OnSnapshotDrawn(false);
    }
    // Throws when the file does not exist, so a snapshot that wrote nothing does not pass as a
    // result. The size is that of the last iteration's file.
    state.counters["bytes"] = double(std::filesystem::file_size(base + ".png"));
    std::remove((base + ".png").c_str());
}

// The assembled image of one snapshot (a name is needed for three tiles; its file is removed).
std::vector<uint32_t> SnapshotImage()
{
    BenchServices services;
    SceneCapture capture(&services);
    const std::string base = Base() + "-image";
    capture.TakeSnapshot({base.c_str(), 3000, 0, false, false});
    capture.Draw(kMsgSnapshotDrawn, 0);
    // Copied, because the capture that holds the image is destroyed when the function returns.
    std::vector<uint32_t> image = *capture.GetImage();
    std::remove((base + ".png").c_str());
    return image;
}

void BM_SnapshotPngOnly(benchmark::State& state)
{
    const std::vector<uint32_t> image = SnapshotImage();
    // Each benchmark adds its own suffix, so their files never collide in the shared scratch
    // directory.
    const std::string path = Base() + "-only.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveImageAsPng(path.c_str(), 3840, 2160, image.data(), 32, 0));
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::remove(path.c_str());
}

void BM_LibpngWriteToFile(benchmark::State& state)
{
    const std::vector<uint32_t> image = SnapshotImage();
    // The same pixels as three bytes (blue, green, red), as the snapshot writes them.
    std::vector<uint8_t> bgr(image.size() * 3);
    // Done before the timing, so libpng is not charged for the conversion. Blue is the lowest byte
    // of a pixel: 0xFF102030 becomes 30, 20, 10 and the alpha is dropped.
    for (size_t i = 0; i < image.size(); ++i)
    {
        bgr[i * 3 + 0] = uint8_t(image[i]);
        bgr[i * 3 + 1] = uint8_t(image[i] >> 8);
        bgr[i * 3 + 2] = uint8_t(image[i] >> 16);
    }
    const std::string path = Base() + "-libpng.png";
    for (auto _ : state)
    {
        // Zeroed and filled in again for every write, as libpng's simplified interface expects;
        // version must be set before the call.
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = 3840;
        png.height = 2160;
        png.format = PNG_FORMAT_BGR;
        // The zero after the pixels is the row stride and means tightly packed rows; the zero
        // before them leaves 16-bit conversion off.
        benchmark::DoNotOptimize(png_image_write_to_file(&png, path.c_str(), 0, bgr.data(), 0, nullptr));
        // Frees whatever libpng may still hold for this image and does nothing when that is
        // already gone.
        png_image_free(&png);
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_SnapshotFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotPngOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngWriteToFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
