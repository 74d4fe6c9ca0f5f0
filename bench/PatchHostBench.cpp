// The patch engine's host in the game: 500 patch voices started and stopped through the voice
// manager with 20 parameters each, against the same sounds started directly on the audio system
// with the same 20 properties; and one patch-engine pass over 64 running instances that each
// receive an event, against the same pass with the engine's part removed.

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/layer/Voice.h"
#include "audio/game/sound/PatchAllocator.h"
#include "audio/game/sound/PatchVoiceManager.h"
#include "audio/patches/System.h"

#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures what the patch engine costs inside the game's audio layer, in two pairs of benchmarks.
// The first pair starts and stops the same sounds with the same twenty parameters, once through
// the voice manager and once straight on the audio system; quiet voices and an in-memory template
// keep playback and file access out of the result. The second pair shares one function that sets
// up the engine with 64 instances and either posts an event to each and updates, or does nothing
// but count. Set-up and teardown stay outside the measured time in both pairs.
constexpr uint32_t kVoices = 500;
constexpr uint32_t kParameters = 20;
constexpr uint32_t kInstances = 64;
constexpr uint32_t kVoiceType = 0x0BE4C001;
constexpr uint32_t kVoiceTypeKey = 0x6610C2BD;

// A voice that is always ready and does nothing.
class cQuietVoice final : public Audio::IVoice
{
public:
    // The count starts at 0, so the first holder must call AddRef. The Release that brings it back
    // to 0 deletes the object, which therefore has to come from new.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t refs = --mRefs;
        if (refs == 0)
            delete this;
        return refs;
    }
    bool Acquire() override { return true; }
    bool Unload() override { return true; }
    bool Prepare() override { return true; }
    bool Play(double) override { return true; }
    bool Stop() override { return true; }
    bool SetPaused(bool) override { return true; }
    bool IsPaused() const override { return false; }
    void SetId(uint32_t) override {}
    void SetResourceKey(uint32_t, uint32_t, uint32_t) override {}
    bool SetFloat(uint32_t, float, bool) override { return true; }
    // Returns false and leaves the output untouched: the voice stores no property, so there is
    // none to read back.
    bool GetFloat(uint32_t, float&) override { return false; }
    bool SetString(uint32_t, const char*, uint32_t) override { return true; }
    void SetPropertySource(Audio::IPropertyList*) override {}
    void SetAttenuationEnabled(bool) override {}
    float Attenuation(float, float, float, float) override { return 1.0f; }
    bool LoadProperties() override { return true; }
    bool UpdateLoading() override { return true; }

private:
    int32_t mRefs = 0;
};

// An audio system with one sound template, in memory, and its handle rings filled.
class cBenchAudio final : public Audio::AudioSystem
{
public:
    cBenchAudio()
    {
        // The system keeps its own reference until its destructor, so the template outlasts the
        // references that GetPropertyList hands out.
        mTemplate->AddRef();
        // The template carries the same voice type under which the factory below is registered;
        // that shared value ties the sound to cQuietVoice.
        mTemplate->SetValue(kVoiceTypeKey, ZoVariant(kVoiceType));
        mSoundId = HashName("boom");
        Samples().SetSampleKind(mSoundId, 0);
        // Done in the constructor, which the benchmarks run with the timer paused, so filling the
        // ring isn't charged to the voices.
        Handles().FillInternalRing();
        RegisterVoiceType(kVoiceType, [](Audio::AudioSystem&) -> Audio::IVoice* { return new cQuietVoice; });
    }
    ~cBenchAudio() override
    {
        // Sounds are stopped and the update list is emptied before the template is released,
        // because sounds are started from it.
        StopAllSounds(true);
        Updatables().Clear();
        mTemplate->Release();
    }
    bool GetPropertyList(uint32_t instance, uint32_t, Audio::IPropertyList*& out) override
    {
        // Only the one sound is known; for another id the output stays untouched. On success the
        // caller gets a reference of its own and must release it.
        if (instance != mSoundId)
            return false;
        mTemplate->AddRef();
        out = mTemplate;
        return true;
    }
    bool GetOrLoadResource(const Zo::ResourceKey&, IResourceObject*&) override { return false; }

    Audio::ResourceConfiguration* mTemplate = new Audio::ResourceConfiguration;
    uint32_t mSoundId = 0;
};

// Twenty float parameters, found by hash and walked in order.
class cParameters final : public ZoPd::IVoiceParameterIterator
{
public:
    explicit cParameters(Audio::AudioSystem& audio)
    {
        for (uint32_t i = 0; i < kParameters; ++i)
        {
            mNames.push_back("p" + std::to_string(i));
            // The name is hashed at once and no pointer into mNames is kept, since the vector may
            // still move its strings while it grows.
            mHashes.push_back(audio.HashName(mNames.back().c_str()));
        }
    }
    void Rewind() { mNext = 0; }
    bool Find(uint32_t nameHash, ZoPd::VoiceParameterValue* value) override
    {
        // The value is the index, so the hash of "p7" yields 7.0. A miss leaves the value
        // untouched, and the cursor used by Next doesn't move either way.
        for (uint32_t i = 0; i < kParameters; ++i)
            if (mHashes[i] == nameHash)
                return *value = {ZoPd::kVoiceParameterFloat, float(i), {}}, true;
        return false;
    }
    bool Next(ZoPd::t_symbol* name, ZoPd::VoiceParameterValue* value) override
    {
        if (mNext >= kParameters)
            return false;
        *name = {mHashes[mNext], mNames[mNext].c_str()};
        *value = {ZoPd::kVoiceParameterFloat, float(mNext), {}};
        ++mNext;
        return true;
    }
    std::vector<std::string> mNames;
    std::vector<uint32_t> mHashes;
    uint32_t mNext = 0;
};

void BM_PatchVoicesThroughTheVoiceManager(benchmark::State& state)
{
    // Both voice benchmarks run without a resource manager, so neither has that work in its time.
    SetResourceManager(nullptr);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Every pass gets a new audio system and manager, so sounds and handles of one pass can't
        // slow the next.
        auto audio = std::make_unique<cBenchAudio>();
        auto* manager = new Sound::cZoPDVoiceManager(audio.get());
        manager->AddRef();
        cParameters parameters(*audio);
        std::vector<uint32_t> handles(kVoices, 0);
        state.ResumeTiming();
        for (uint32_t i = 0; i < kVoices; ++i)
        {
            // Without this the cursor would stay at the end after one full walk, and Next would
            // give later voices no parameters.
            parameters.Rewind();
            manager->StartVoice({audio->mSoundId, "boom"}, 0.0, parameters, {int32_t(i), {0, "bench"}}, &handles[i]);
        }
        for (uint32_t handle : handles)
            manager->StopVoice(handle);
        state.PauseTiming();
        // The manager was built on a pointer to the audio system, so it is let go first.
        manager->Release();
        audio.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kVoices);
}
BENCHMARK(BM_PatchVoicesThroughTheVoiceManager)->Unit(benchmark::kMicrosecond);

// The reference: the same sounds and properties straight on the audio system.
void BM_SoundsStartedDirectly(benchmark::State& state)
{
    SetResourceManager(nullptr);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto audio = std::make_unique<cBenchAudio>();
        cParameters parameters(*audio);
        std::vector<uint32_t> handles(kVoices, 0);
        state.ResumeTiming();
        for (uint32_t i = 0; i < kVoices; ++i)
        {
            // These are the steps written out: take a handle, start the sound, set its properties,
            // then play. One pass makes 500 * 20 = 10,000 SetFloat calls.
            handles[i] = audio->AllocateInternalHandle();
            Audio::Sound* sound = nullptr;
            if (audio->StartSound(audio->mSoundId, handles[i], audio->mTemplate, nullptr, &sound) && sound)
            {
                for (uint32_t p = 0; p < kParameters; ++p)
                    sound->SetFloat(parameters.mHashes[p], float(p), 1);
                sound->Play(0.0);
                // Gives up the reference StartSound returned; from here on the sound is reached
                // through its handle.
                sound->Release();
            }
        }
        for (uint32_t handle : handles)
            audio->StopSound(handle, false);
        state.PauseTiming();
        audio.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kVoices);
}
BENCHMARK(BM_SoundsStartedDirectly)->Unit(benchmark::kMicrosecond);

// A patch whose event passes a value through a few boxes.
std::vector<unsigned char> Bundle()
{
    const std::string text = "#N canvas 0 0 100 100 10;\n#X obj 10 10 floatparam tick;\n#X obj 10 40 + 1;\n"
                             "#X obj 10 70 * 2;\n#X obj 10 100 s out;\n#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n"
                             "#X connect 2 0 3 0;\n";
    const std::string name = "runner";
    std::vector<unsigned char> b = {'Z', 'o', 'P', 'D', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    // The name ends with a zero byte, while the text is preceded by its length, lowest byte first:
    // a length of 258 would be written as 2, 1, 0, 0.
    const uint32_t length = uint32_t(text.size());
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(length >> (8 * i)));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

void PatchPass(benchmark::State& state, bool withUpdate)
{
    // The allocator and the host are locals that the engine uses, so DestroySingleton must run
    // before this function ends.
    Sound::cPatchAllocator allocator;
    Sound::cZoPDVoiceManager host(nullptr);
    if (!ZoPd::CreateSingleton(ZoPd::GameConfiguration(&allocator, &host)))
    {
        state.SkipWithError("no patch engine");
        return;
    }
    ZoPd::System* system = ZoPd::GetSingleton();
    const std::vector<unsigned char> bundle = Bundle();
    uint32_t hash = 0;
    std::vector<int32_t> ids(kInstances, -1);
    bool ready = system->LoadBundle(bundle.data(), bundle.size(), &hash);
    // Once a step has failed, && skips the remaining creations and their ids stay -1.
    for (int32_t& id : ids)
        ready = ready && system->CreateInstance(hash, &id);
    const uint32_t tick = system->HashName("tick");
    float value = 0.0f;
    for (auto _ : state)
    {
        if (!ready)
            break;
        // A new value in each pass: 1 leaves the boxes as (1 + 1) * 2 = 4, and 2 as (2 + 1) * 2 =
        // 6.
        value += 1.0f;
        if (!withUpdate)
        {
            benchmark::DoNotOptimize(value); // the pass without the engine: nothing posted or run
            continue;
        }
        for (int32_t id : ids)
            system->PostInstanceFloat(id, tick, value);
        // One update serves the events of all 64 instances, so the time per item is a 64th of a
        // pass.
        system->Update();
    }
    if (!ready)
        state.SkipWithError("the patch did not load");
    // Teardown goes from the inside out: instances, then the bundle they were made from, then the
    // engine. UnloadBundle takes the same pointer as LoadBundle, so the bytes must not have moved
    // in between.
    for (int32_t id : ids)
        system->DestroyInstance(id);
    system->UnloadBundle(bundle.data());
    ZoPd::DestroySingleton();
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void BM_PatchPassOf64Instances(benchmark::State& state) { PatchPass(state, true); }
BENCHMARK(BM_PatchPassOf64Instances);

// The reference: the same pass with the engine's update removed.
void BM_PassWithoutThePatchUpdate(benchmark::State& state) { PatchPass(state, false); }
BENCHMARK(BM_PassWithoutThePatchUpdate);

} // namespace

BENCHMARK_MAIN();
