// The game sound system: one frame with 64 tracked models moving and a moving listener
// (UpdateModel for each, the listener, then the frame's Update that hands the events over),
// against the same 64 position events posted directly on the audio system and its frame;
// and voice admission of 10,000 requests against a plain counter array compared to limits.

#include "audio/game/layer/PlayRequest.h"
#include "audio/game/sound/Listener.h"
#include "audio/game/sound/SoundSystem.h"

#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Frames and voice checks are timed with an audio thread that does nothing, so the figures show
// the cost on the calling side. In a frame the models and the listener are moved first, and Update
// then closes it; the direct run posts its events and calls Update in the same order. The two
// admission runs take equal lists from Requests and sum their answers so that the checks are kept.
constexpr uint32_t kModels = 64;
constexpr uint32_t kRequests = 10000;

// A sound system whose audio thread runs empty passes (no middleware).
class cBenchSystem final : public Sound::cSystem
{
public:
    cBenchSystem() { AddRef(); }
    // Stop has to run here, while the overrides still exist; after this destructor a virtual call
    // from the audio thread would no longer reach them. It also runs for a system that was never
    // started, as in BM_VoiceAdmission.
    ~cBenchSystem() override { Stop(); }
    bool Initialize() override { return true; }
    void Shutdown() override {}
    void UpdateAudioThread(double, double) override {}
};

class cModel final : public Sound::ISoundModel
{
public:
    // mList is created by its member initialiser before this body runs, so it can be used at once.
    // The reference taken here is given back in the destructor.
    cModel(uint32_t sound) { mList->AddRef(), mList->SetProperty(kSoundProperty, ZoVariant(sound)); }
    ~cModel() { mList->Release(); }
    const cPropertyList* GetPropertyList() const override { return mList; }
    void GetPosition(float out[3]) const override { out[0] = mX, out[1] = 0.0f, out[2] = 1.0f; }
    static constexpr uint32_t kSoundProperty = Sound::IModelSounds::kSoundProperty;
    cPropertyList* mList = new cPropertyList;
    float mX = 0.0f;
};

void BM_SoundSystemFrameWithModels(benchmark::State& state)
{
    cBenchSystem system;
    CommandLine commandLine("");
    if (!system.Init(commandLine))
    {
        state.SkipWithError("the sound system did not start");
        return;
    }
    std::vector<cModel> models;
    // Reserving first keeps the vector from moving its elements: a moved cModel would copy the
    // bare mList pointer and release the list twice.
    models.reserve(kModels);
    for (uint32_t i = 0; i < kModels; ++i)
        models.emplace_back(0x100 + i);
    for (cModel& model : models)
        system.AddModel(&model);
    const float up[3] = {0, 1, 0}, forward[3] = {0, 0, 1}, right[3] = {1, 0, 0};
    float step = 0.0f;
    for (auto _ : state)
    {
        step += 0.01f;
        for (cModel& model : models)
        {
            // The position changes in each frame, so no update repeats the last one.
            model.mX = step;
            system.UpdateModel(&model);
        }
        const float camera[3] = {step, 2.0f, -5.0f};
        system.GetListenerObject()->Update(camera, up, forward, right, nullptr);
        system.Update(0.016f);
    }
    // The models are destroyed before the system, being declared after it, so they must be taken
    // out while their addresses are still good.
    for (cModel& model : models)
        system.RemoveModel(&model);
    state.SetItemsProcessed(int64_t(state.iterations()) * kModels);
}
BENCHMARK(BM_SoundSystemFrameWithModels);

// The reference: the same position events written straight into the audio system, then its frame.
class cBenchAudio final : public Audio::AudioSystem
{
public:
    cBenchAudio() { AddRef(); }
    // Stops the thread while UpdateAudioThread is still overridden, as in cBenchSystem.
    ~cBenchAudio() override { Stop(); }
    bool Initialize() override { return true; }
    void Shutdown() override {}
    void UpdateAudioThread(double, double) override {}
};

void BM_DirectPositionEvents(benchmark::State& state)
{
    cBenchAudio audio;
    if (!audio.Start())
    {
        state.SkipWithError("the audio system did not start");
        return;
    }
    float step = 0.0f;
    for (auto _ : state)
    {
        step += 0.01f;
        for (uint32_t i = 0; i < kModels; ++i)
        {
            // Fields can go in only between BeginEvent and SendEvent. The 64 events carry the
            // numbers 1 to 64 and the same y and z as cModel, but no listener event is posted.
            audio.BeginEvent(0x03475373);
            audio.AddInt(0x03475385, int32_t(1 + i));
            audio.AddFloat(0x03475391, step);
            audio.AddFloat(0x03475395, 0.0f);
            audio.AddFloat(0x03475398, 1.0f);
            audio.SendEvent();
        }
        audio.Update(0.016f);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kModels);
}
BENCHMARK(BM_DirectPositionEvents);

std::vector<Audio::PlayRequest> Requests()
{
    std::vector<Audio::PlayRequest> requests(kRequests);
    for (uint32_t i = 0; i < kRequests; ++i)
    {
        requests[i].mSoundType = (i % 3 == 0) ? Sound::cSystem::kSoundTypeA : Sound::cSystem::kSoundTypeB;
        requests[i].mSampleKind = int32_t(i % 8);
        // Instances run from 0 to 3 against a polyphony of 3, so one request in four is already
        // full. Those are always the requests with sample kinds 3 and 7.
        requests[i].mPlayingInstances = i % 4;
        requests[i].mPolyphony = 3;
        requests[i].mLooped = (i % 5) == 0;
    }
    return requests;
}

void BM_VoiceAdmission(benchmark::State& state)
{
    cBenchSystem system;
    std::vector<Audio::PlayRequest> requests = Requests();
    for (auto _ : state)
    {
        int64_t sum = 0;
        // The same requests go round in each iteration, so anything written into one would carry
        // over to the next.
        for (Audio::PlayRequest& request : requests)
            sum += system.CheckVoiceLimits(request);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRequests);
}
BENCHMARK(BM_VoiceAdmission);

void BM_PlainCounterArray(benchmark::State& state)
{
    std::vector<Audio::PlayRequest> requests = Requests();
    const uint32_t counters[4] = {1, 2, 3, 4};
    const uint32_t limits[4] = {8, 8, 8, 8};
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (const Audio::PlayRequest& request : requests)
        {
            const uint32_t slot = uint32_t(request.mSampleKind) & 3;
            // The counters are all below their limits, so the instance test decides alone: 7,500
            // requests give 5 and 2,500 give 4, a sum of 47,500.
            sum += request.mPlayingInstances < request.mPolyphony && counters[slot] < limits[slot] ? 5 : 4;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRequests);
}
BENCHMARK(BM_PlainCounterArray);

} // namespace

BENCHMARK_MAIN();
