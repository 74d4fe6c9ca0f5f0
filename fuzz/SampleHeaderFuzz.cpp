// Fuzz target: an arbitrary record taken as a sample's header by a sample voice on the stand-in
// core. A voice that loads must have had eight bytes and a sample rate; one that does not must
// have reported itself finished. The voice is then stopped and let go.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/SampleVoice.h"
#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/tests/support/MiddlewareTypes.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <vector>

namespace
{

struct World
{
    World()
    {
        mTypes.Register(mCore);
        mSystem.SetCore(&mCore);
    }
    Audio::Testing::MiddlewareTypes mTypes;
    Audio::Testing::cFakeAudioCore mCore;
    Audio::AudioSystem mSystem;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64)
        return 0;
    static World* world = new World;
    Audio::AudioSystem& system = world->mSystem;
    system.Samples().Clear();
    system.PendingNotifications().clear();

    std::vector<uint8_t> bytes(data, data + size);
    auto* stream = new Zo::IO::MemoryStream(bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()), false);
    stream->AddRef();
    Audio::SampleResource* sample = system.Samples().Factory()->Create(Audio::kSampleDataType);
    sample->Read(stream);
    sample->SetResourceKey({7, Audio::kSampleDataType, Audio::kAudioResourceGroup});
    system.CacheSampleData(sample);
    sample->Release();
    stream->Release();

    auto* voice = new Audio::SampleVoice(system);
    voice->AddRef();
    voice->Acquire();
    voice->SetId(1001);
    voice->SetResourceKey(7, 0, Audio::kAudioResourceGroup);
    const bool cached = voice->Prepare();
    const bool loaded = cached && voice->UpdateLoading();
    bool finished = false;
    for (const auto& n : system.PendingNotifications())
        finished |= n.mType == Audio::SampleVoice::kVoiceFinishedNotification;
    if (loaded && (size < 8 || voice->SampleRate() == 0 || finished))
        __builtin_trap();
    if (cached && !loaded && !finished)
        __builtin_trap();
    if (loaded)
    {
        float duration = -1.0f;
        voice->GetFloat(0xD24D4AFF, duration);
        if (!(duration >= 0.0f) || voice->Channels() < 1 || voice->Channels() > 64)
            __builtin_trap();
        voice->Play(0.0);
        voice->Stop();
    }
    world->mCore.MixBlock();
    voice->UpdateInterface()->AddRef();
    voice->UpdateInterface()->Update(0.0f, 0.02f);
    voice->UpdateInterface()->Release();
    if (voice->Release() != 0)
        __builtin_trap(); // the self-reference must be gone after the teardown ran
    system.Updatables().Clear();
    return 0;
}
