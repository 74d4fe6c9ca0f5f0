// Fuzz target of the events a player runs on its body: an animation of one event channel with
// arbitrary keys (event slices that may lie past the records), binding records, crossed keys
// and event records runs its events on a body with an output buffer, a recording audio system
// and recording effects. The output buffer never grows past its room, every running event
// instance holds a voice or an effect, and the body's table empties when it is stopped.
#include "animation/procedural/events/PlayerEvents.h"
#include "animation/procedural/events/tests/support/RecordingEffects.h"

#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/tests/support/AnimBuilder.h"

#include "audio/game/sound/tests/RecordingAudio.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
};

SoundTesting::cRecordingAudioSystem& RecordingAudio()
{
    static SoundTesting::cRecordingAudioSystem* audio = [] {
        auto* made = new SoundTesting::cRecordingAudioSystem;
        made->Start();
        return made;
    }();
    return *audio;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 16384)
        return 0;
    static AnimTesting::RecordingEffectsManager effects;
    SoundTesting::cRecordingAudioSystem& audio = RecordingAudio();
    Reader in{data, size};
    const int32_t keyCount = in.Byte() % 8 + 1;
    const int32_t recordCount = in.Byte() % 8;
    const int32_t firedCount = in.Byte() % 8;
    const int32_t pass = in.Byte() % 4;

    TestChannel channel;
    channel.primary = {1, 0, 0, 0};
    channel.flags |= kChannelHasEvents;
    channel.keys.clear();
    for (int32_t k = 0; k < keyCount; ++k)
    {
        TestKey key;
        key.frame = uint32_t(k);
        key.firstEvent = in.Word();
        key.eventCount = in.Byte();
        channel.keys.push_back(key);
    }
    std::vector<BindingRecord> records;
    for (int32_t r = 0; r < recordCount; ++r)
    {
        BindingRecord record;
        record.passMask = in.Byte();
        record.channel = in.Byte() % 3;
        record.block = in.Byte();
        record.secondaryBlock = in.Byte();
        record.recordFlags = in.Byte();
        records.push_back(record);
    }
    std::vector<FiredEvent> fired;
    for (int32_t f = 0; f < firedCount; ++f)
    {
        FiredEvent key;
        key.channelIndex = uint16_t(in.Byte() % 3);
        key.keyIndex = in.Word() % 16;
        fired.push_back(key);
    }
    TestAnimation description;
    description.channels = {channel};
    while (in.at + sizeof(AnimEvent) <= size && description.events.size() < 64)
    {
        AnimEvent event;
        std::memcpy(&event, data + in.at, sizeof(event));
        // Names are the builder's to place: a record names "v1" or "foot" by its low bit.
        event.flags &= ~kEventStringMask;
        description.eventNames.push_back(event.zero76[0] & 1 ? "foot_x" : "v1");
        description.events.push_back(event);
        in.at += sizeof(AnimEvent);
    }
    AnimationPtr animation = BuildTestAnimation(description);

    cCreatureInstance* body = new cCreatureInstance();
    body->AddRef();
    int32_t output[12] = {};
    int32_t outputCount = 0;
    body->eventTable = output;
    body->eventRecordSize = 12;
    body->eventCount = &outputCount;
    body->eventCapacity = 4;
    body->values[0] = int32_t(data[1]) - 128;
    cAnimBinding* binding = new cAnimBinding;
    binding->AddRef();
    binding->records = records;
    cAnimInstance* player = new cAnimInstance;
    player->AddRef();
    player->Assign(animation.get(), body, binding);
    player->Start(pass, false);
    player->firedEvents = fired;

    ProceduralAnim::Events::RunPlayerEvents(nullptr, *body, *player, 0xFFFFu, float(data[3]) / 16);
    if (outputCount > 4)
        std::abort();
    for (const auto& entry : body->runningEvents)
        if (!entry->voice && !entry->effect)
            std::abort();
    ProceduralAnim::Events::StopPlayerEventInstances(*body, player->instanceSerial);
    ProceduralAnim::Events::StopBodyEventInstances(*body);
    if (!body->runningEvents.empty())
        std::abort();

    player->Release();
    binding->Release();
    body->Release();
    effects.mMade.clear();
    audio.mSent.clear();
    return 0;
}
