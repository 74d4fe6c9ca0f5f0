// Fuzz target: bytes read as an animation file, as they stand and with each readable version
// written into the header. A loaded animation is sampled on every channel at three times, its
// events collected, compacted both ways, saved and read back: the saved file must load.
#include "animation/runtime/clips/AnimCompaction.h"
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimReader.h"
#include "animation/runtime/clips/AnimSampling.h"
#include "animation/runtime/clips/Animation.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Exercise(cAnimation& animation)
{
    animation.AddRef();
    const float end = animation.Header().frameCount;
    std::vector<AnimChannelState> states(animation.ChannelCount());
    for (uint32_t c = 0; c < animation.ChannelCount(); ++c)
    {
        states[c].channel = &animation.Channel(c);
        states[c].firedCycle.assign(states[c].channel->keyCount, 0);
    }
    std::vector<FiredEvent> fired;
    for (float time : {-1.0f, end * 0.5f, end})
    {
        EvaluateAnimationChannels(animation, states, time, true, true, ~0ull, ~0ull, 1, fired);
        for (uint32_t c = 0; c < animation.ChannelCount(); ++c)
        {
            AnimSample sample = NewAnimSample();
            int32_t key;
            SampleChannel(animation, time, 1, animation.Channel(c), sample, key);
        }
    }
    for (bool onlyUsed : {false, true})
    {
        if (cAnimation* compact = BuildCompactAnimation(animation, onlyUsed))
        {
            compact->AddRef();
            compact->Release();
        }
        AnimMemoryStream saved;
        if (!SaveCompactAnimation(animation, onlyUsed, saved))
            continue;
        saved.Seek(0, SEEK_SET);
        cAnimation* back = ReadAnimation(saved, "saved", 0);
        if (!back)
            __builtin_trap();
        back->AddRef();
        back->Release();
    }
    animation.Release();
}

void ReadAndExercise(const std::vector<uint8_t>& bytes)
{
    AnimMemoryStream stream(bytes);
    if (cAnimation* animation = ReadAnimation(stream, "fuzz", 1))
        Exercise(*animation);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ReadAndExercise(bytes);
    if (size < 12)
        return 0;
    for (uint32_t version = 6; version <= 27; ++version)
    {
        std::memcpy(bytes.data() + 8, &version, sizeof(version));
        ReadAndExercise(bytes);
    }
    return 0;
}
