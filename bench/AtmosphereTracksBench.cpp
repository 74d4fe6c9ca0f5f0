// The hub's per-frame atmosphere and animated values.
//
// Atmosphere: 16 graphics controls (one global, 15 local volumes of which the camera stands in
// the last) through the blocks' fill, the volume walk and the blend, side by side with the same
// fill and a plain loop over the same records that finds the volume by distance and blends the
// blocks' floats between the global frame and the volume's by the weight.
//
// Animated values: 256 tracks of 32 keys advanced by the hub's UpdateAnimatedTracks, side by
// side with a plain loop that wraps the same times and interpolates the same key arrays.

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/LevelAtmosphere.h"

#include "app/kernel/AppLog.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/level/GraphicsVolume.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "simulator/components/Animators.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kControls = 16;
constexpr uint32_t kTracks = 256;
constexpr uint32_t kKeys = 32;

struct cAtmosphereWorld
{
    cAtmosphereWorld()
    {
        mGlobal.mGlobal = true;
        mGlobal.mBloom = 2.0f;
        mGlobal.mFog_density = 0.1f;
        mGlobal.mFog_color = {0.2f, 0.4f, 0.6f};
        mRecords.resize(kControls - 1);
        for (uint32_t i = 0; i < kControls - 1; ++i)
        {
            OV::cGraphicsData& v = mRecords[i];
            v.mRadius = 10.0f;
            v.mInner_radius = 0.5f;
            v.mBloom = -1.0f;
            v.mFog_color = {1, 0, 0};
            v.mFog_density = 0.5f;
            v.mShadow_blend = v.mFog_blend = v.mBloom_blend = v.mHdr_blend = true;
            mVolumes.push_back({{float(i) * 50.0f, 0.0f, 0.0f}, &mRecords[i]});
        }
        mCamera = {float(kControls - 2) * 50.0f + 3.0f, 0.0f, 0.0f};
    }
    OV::cGraphicsData mGlobal{};
    std::vector<OV::cGraphicsData> mRecords;
    std::vector<LevelAtmosphere::cVolume> mVolumes;
    OV::cOVVector3 mCamera{};
};

void BM_UpdateAtmosphere(benchmark::State& state)
{
    cAtmosphereWorld world;
    LevelAtmosphere::cFrame frame;
    for (auto _ : state)
    {
        LevelAtmosphere::Fill(world.mGlobal, frame);
        const int32_t found = LevelAtmosphere::FindBlendVolume(world.mVolumes.data(), uint32_t(world.mVolumes.size()),
                                                               world.mCamera);
        if (found >= 0)
        {
            const LevelAtmosphere::cVolume& volume = world.mVolumes[size_t(found)];
            LevelAtmosphere::Blend(*volume.mData, LevelAtmosphere::VolumeWeight(volume, world.mCamera), frame);
        }
        benchmark::DoNotOptimize(&frame);
    }
}
BENCHMARK(BM_UpdateAtmosphere)->Unit(benchmark::kNanosecond);

// The reference: each frame the global blocks filled from the global record (as the hub fills
// them), the same volumes found by distance, and the blocks blended float by float with the
// same (1 - w) a + w b against the volume's blocks (derived once: a volume's record does not
// change between frames).
void BM_PlainAtmosphereBlend(benchmark::State& state)
{
    cAtmosphereWorld world;
    LevelAtmosphere::cFrame global, local;
    LevelAtmosphere::Fill(world.mRecords.back(), local);
    constexpr size_t kFloats = sizeof(LevelAtmosphere::cBlocks) / sizeof(float);
    float out[kFloats];
    for (auto _ : state)
    {
        LevelAtmosphere::Fill(world.mGlobal, global);
        float w = -1.0f;
        for (const LevelAtmosphere::cVolume& volume : world.mVolumes)
        {
            const float d = OV::GraphicsVolumeDistance(volume.mCentre, world.mCamera);
            if (OV::GraphicsVolumeContains(*volume.mData, d))
            {
                w = OV::GraphicsVolumeWeight(*volume.mData, d);
                break;
            }
        }
        const auto* a = reinterpret_cast<const float*>(&global.mBlocks);
        const auto* b = reinterpret_cast<const float*>(&local.mBlocks);
        for (size_t i = 0; i < kFloats; ++i)
            out[i] = w > 0.0f ? (1.0f - w) * a[i] + w * b[i] : a[i];
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PlainAtmosphereBlend)->Unit(benchmark::kNanosecond);

// 256 tracks of 32 keys (times 0, 0.25, ...; values rising and falling), played at rates
// 0.5 to 1.5.
struct cTrackWorld
{
    cTrackWorld()
    {
        AppLogCapture(true);
        mHub = cGameGraphics::Create();
        OV::cRecordArena& arena = OV::cRecordArena::Global();
        for (uint32_t t = 0; t < kTracks; ++t)
        {
            std::string text;
            for (uint32_t k = 0; k < kKeys; ++k)
            {
                const float time = float(k) * 0.25f;
                const float value = float((k * 7 + t) % 11) * 0.1f;
                text += std::to_string(time) + " " + std::to_string(value) + (k + 1 < kKeys ? ", " : "");
                mKeys.push_back(time);
                mKeys.push_back(value);
            }
            OV::cAnimatorData data{};
            mTexts.push_back(arena.NewText(("track" + std::to_string(t)).c_str()));
            data.mAnimator_name.SetOffset(mTexts.back());
            mTexts.push_back(arena.NewText(text.c_str()));
            data.mTrack.SetOffset(mTexts.back());
            data.mRate = 0.5f + float(t % 3) * 0.5f;
            mRates.push_back(data.mRate);
            OV::AnimatorSystem::CreateAnimator(&data);
        }
        mTimes.assign(kTracks, 0.0f);
        mOutputs.assign(kTracks, 0.0f);
    }
    ~cTrackWorld()
    {
        cGameGraphics::Destroy(mHub);
        for (uint32_t offset : mTexts)
            OV::cRecordArena::Global().Free(offset);
        AppLogCapture(false);
    }
    cGameGraphics* mHub = nullptr;
    std::vector<uint32_t> mTexts;
    std::vector<float> mKeys; // track after track, kKeys (time, value) pairs each
    std::vector<float> mRates, mTimes, mOutputs;
};

void BM_UpdateAnimatedTracks(benchmark::State& state)
{
    cTrackWorld world;
    for (auto _ : state)
        world.mHub->UpdateAnimatedTracks(1.0f / 60.0f);
    state.counters["tracks"] = double(kTracks);
}
BENCHMARK(BM_UpdateAnimatedTracks)->Unit(benchmark::kMicrosecond);

// The reference: the same times wrapped by the same period, the key found by binary search
// and the value interpolated, over plain arrays.
void BM_PlainTrackInterpolation(benchmark::State& state)
{
    cTrackWorld world;
    const float period = float(kKeys - 1) * 0.25f;
    for (auto _ : state)
    {
        for (uint32_t t = 0; t < kTracks; ++t)
        {
            const float* keys = world.mKeys.data() + size_t(t) * kKeys * 2;
            world.mTimes[t] += world.mRates[t] * (1.0f / 60.0f);
            const float time = std::fmod(world.mTimes[t], period);
            uint32_t lo = 0, hi = kKeys - 1;
            while (hi - lo > 1)
            {
                const uint32_t mid = (lo + hi) / 2;
                (keys[mid * 2] <= time ? lo : hi) = mid;
            }
            const float t0 = keys[lo * 2], t1 = keys[hi * 2];
            const float f = (time - t0) / (t1 - t0 + 1.0f / 65536.0f);
            world.mOutputs[t] = keys[lo * 2 + 1] + (keys[hi * 2 + 1] - keys[lo * 2 + 1]) * f;
        }
        benchmark::DoNotOptimize(world.mOutputs.data());
    }
}
BENCHMARK(BM_PlainTrackInterpolation)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
