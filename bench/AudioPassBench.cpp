// The audio thread's pass: 64 events of four kinds (gain, position, a property by handle, a
// system property) handed over and dispatched, then 256 playing positional sounds updated,
// ordered and aggregated; against the same pass whose events go through a direct call table
// instead of the dispatch. And how many events one 500 us event slice reads (the clock read
// before every fourth event), against a loop that reads the clock before every event.

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/MessageEvents.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/layer/Voice.h"
#include "bench/StoringVoice.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 64 events per pass over 256 sounds means that four passes go once round all the handles. Both
// counts are multiples of 4, which SendEvents relies on for its mix of kinds.
constexpr uint32_t kSounds = 256;
constexpr uint32_t kEvents = 64;
constexpr uint32_t kVoiceType = 0x77;
namespace EventIds = Audio::EventIds;
namespace RecordIds = Audio::RecordIds;

// The result of GetInt is ignored. Where it leaves value untouched, the caller gets 0. FloatOf
// works the same way.
int32_t IntOf(const Audio::EventView& event, uint32_t id)
{
    int32_t value = 0;
    event.GetInt(id, value);
    return value;
}

float FloatOf(const Audio::EventView& event, uint32_t id)
{
    float value = 0.0f;
    event.GetFloat(id, value);
    return value;
}

// The four kinds of the benchmark's events, each a plain function on the system.
using Handler = void (*)(Audio::AudioSystem&, Audio::EventView&);
struct TableEntry
{
    uint32_t mEventId;
    Handler mHandler;
};
// The table is searched from the top, so a gain event matches on the first comparison and a system
// property on the fourth. Handles and property ids travel as signed integers and are cast back to
// unsigned here.
const TableEntry kTable[] = {
    {EventIds::kSoundGain,
     [](Audio::AudioSystem& s, Audio::EventView& e) {
         s.SetSoundGain(uint32_t(IntOf(e, RecordIds::kHandle)), FloatOf(e, RecordIds::kGain));
     }},
    {EventIds::kSoundPosition,
     [](Audio::AudioSystem& s, Audio::EventView& e) {
         s.SetSoundPosition(uint32_t(IntOf(e, RecordIds::kHandle)), FloatOf(e, RecordIds::kPositionX),
                            FloatOf(e, RecordIds::kPositionY), FloatOf(e, RecordIds::kPositionZ));
     }},
    {EventIds::kSoundProperty,
     [](Audio::AudioSystem& s, Audio::EventView& e) {
         s.SetTargetFloat(uint32_t(IntOf(e, RecordIds::kHandle)), uint32_t(IntOf(e, RecordIds::kPropertyId)),
                          FloatOf(e, RecordIds::kValue), uint32_t(IntOf(e, RecordIds::kFlag)));
     }},
    {EventIds::kGlobalProperty,
     [](Audio::AudioSystem& s, Audio::EventView& e) {
         s.SetSystemProperty(uint32_t(IntOf(e, RecordIds::kPropertyId)), FloatOf(e, RecordIds::kValue));
     }},
};

// The same system with its dispatch replaced by the table.
class TableSystem final : public Audio::AudioSystem
{
public:
    // Overriding HandleEvent swaps only the step from event to call; the rest of the system is
    // inherited, so both passes share their other work. An id missing from the table is dropped
    // and still answered with true, but SendEvents sends only the four ids listed.
    bool HandleEvent(Audio::EventView& event) override
    {
        for (const TableEntry& entry : kTable)
            if (entry.mEventId == event.mEventId)
            {
                entry.mHandler(*this, event);
                return true;
            }
        return true;
    }
};

// 256 looped positional sounds at random places, playing and listed; whole passes per update.
struct PassSetUp
{
    explicit PassSetUp(Audio::AudioSystem& system) : mSystem(system)
    {
        // With both slices this large, time does not cut a pass short. Each pass then covers all
        // 64 events and 256 sounds, which is what the item count in Run assumes.
        system.Settings().mEventSlice = 1000000000u;
        system.Settings().mUpdateSlice = 1000000000u;
        // The voice type is registered before any sound is created, because the property list
        // shared by the sounds names kVoiceType.
        system.RegisterVoiceType(kVoiceType, [](Audio::AudioSystem&) -> Audio::IVoice* { return new StoringVoice; });
        // The set-up holds its own reference to the list. The destructor gives it back after the
        // sounds have been released.
        mList->AddRef();
        mList->SetValue(0x6610C2BD, ZoVariant(kVoiceType));
        mList->SetValue(0x12D2A4D4, ZoVariant(true));
        mList->SetValue(0x0F616B72, ZoVariant(1.0f));
        mList->SetValue(0x03593710, ZoVariant(100.0f));
        mList->SetValue(0x6DD08218, ZoVariant(true));
        mList->SetValue(0xBAF7F4F9, ZoVariant(1000)); // "polyphony": every sound keeps playing
        // The seed is fixed, so the dispatch and the call table benchmark place their sounds at
        // the same coordinates and sort the same scene.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> range(-40.0f, 40.0f);
        for (uint32_t i = 0; i < kSounds; ++i)
        {
            Audio::Sound* sound = nullptr;
            // Handles run from 1001 to 1256. SendEvents computes its handles from the same base,
            // so a change to one needs the same change in the other.
            system.CreateSoundObject(0x5151, 1001 + i, mList, &sound);
            sound->SetFloat(0x050C5D67, range(random), 0);
            sound->SetFloat(0x050C5D66, range(random), 0);
            sound->SetFloat(0x050C5D65, range(random), 0);
            // The sounds start at time 1.0, which is also the time of the first update in Run.
            sound->Play(1.0);
            system.Sounds().PushBack(sound);
            mSounds.push_back(sound);
        }
    }
    // Undoes the constructor: each sound is stopped, taken off the system's list and only then
    // released, so the list never holds a sound this object has given up. The list of updatables
    // is cleared as well, before the system itself is destroyed.
    ~PassSetUp()
    {
        for (Audio::Sound* sound : mSounds)
        {
            sound->Stop(1, true);
            mSystem.Sounds().Remove(sound);
            sound->Release();
        }
        mSystem.Updatables().Clear();
        mList->Release();
    }
    // 64 events of the four kinds, round the sounds.
    void SendEvents(uint32_t pass)
    {
        for (uint32_t i = 0; i < kEvents; ++i)
        {
            // The index moves on by 64 per pass: pass 0 covers handles 1001 to 1064, pass 3 ends
            // at 1256 and pass 4 starts again at 1001. If the product wraps at 32 bits the
            // sequence stays intact, because 256 divides 2^32.
            const int32_t handle = int32_t(1001 + (pass * kEvents + i) % kSounds);
            // Runs through 0.0 to 0.6 in steps of 0.1, so gains lie between 0.5 and 1.1 and x
            // positions between 0 and 6.
            const float value = float(i % 7) * 0.1f;
            // Gives 16 events of each kind per pass. Since 4 divides both 64 and 256, a given
            // handle meets the same kind each time: 1001 always gets gain and 1002 always
            // position.
            switch (i % 4)
            {
            case 0:
                mSystem.BeginEvent(EventIds::kSoundGain);
                mSystem.AddInt(RecordIds::kHandle, handle);
                mSystem.AddFloat(RecordIds::kGain, 0.5f + value);
                break;
            case 1:
                mSystem.BeginEvent(EventIds::kSoundPosition);
                mSystem.AddInt(RecordIds::kHandle, handle);
                mSystem.AddFloat(RecordIds::kPositionX, value * 10.0f);
                mSystem.AddFloat(RecordIds::kPositionY, 2.0f);
                mSystem.AddFloat(RecordIds::kPositionZ, -value);
                break;
            case 2:
                mSystem.BeginEvent(EventIds::kSoundProperty);
                mSystem.AddInt(RecordIds::kHandle, handle);
                mSystem.AddInt(RecordIds::kPropertyId, 0x12345678);
                mSystem.AddFloat(RecordIds::kValue, value);
                break;
            default:
                mSystem.BeginEvent(EventIds::kGlobalProperty);
                mSystem.AddInt(RecordIds::kPropertyId, 0x0BADF00D);
                mSystem.AddFloat(RecordIds::kValue, value);
                break;
            }
            mSystem.SendEvent();
        }
        // The 64 events are handed over as one batch, after the last SendEvent, so the update that
        // follows finds them together.
        mSystem.HandOver().HandOverToAudio();
    }
    void Run(benchmark::State& state)
    {
        uint32_t pass = 0;
        for (auto _ : state)
        {
            SendEvents(pass);
            // Time advances by 20 ms per pass, matching the step passed as the second argument.
            mSystem.UpdateAudioThread(1.0 + 0.02 * pass, 0.02);
            mSystem.PostUpdate();
            // Nothing here reads the notifications. Clearing them each pass keeps them from piling
            // up and making later passes differ from earlier ones.
            mSystem.GetNotificationBuffer().Clear();
            ++pass;
        }
        // One pass counts as 64 + 256 = 320 items.
        state.SetItemsProcessed(int64_t(state.iterations()) * (kEvents + kSounds));
    }

    Audio::AudioSystem& mSystem;
    Audio::ResourceConfiguration* mList = new Audio::ResourceConfiguration;
    std::vector<Audio::Sound*> mSounds;
};

void BM_AudioPassDispatch(benchmark::State& state)
{
    Audio::AudioSystem system;
    // The set-up is a temporary that lives until the end of this statement, so its destructor
    // detaches the sounds while system still exists.
    PassSetUp(system).Run(state);
}
BENCHMARK(BM_AudioPassDispatch);

void BM_AudioPassCallTable(benchmark::State& state)
{
    TableSystem system;
    PassSetUp(system).Run(state);
}
BENCHMARK(BM_AudioPassCallTable);

// Meant to be more than one slice can read: emptying the queue in 500 us would take 2.5 ns per
// event. If the queue ran dry, the counter would show its size instead of the reading speed.
constexpr uint32_t kQueued = 200000;

// Many cheap events (system properties nobody reads) waiting in the incoming buffer.
void Queue(Audio::AudioSystem& system)
{
    // Drops what the previous iteration left unread, so each one starts with exactly 200,000
    // events.
    system.HandOver().AudioIncoming().Clear();
    for (uint32_t i = 0; i < kQueued; ++i)
    {
        system.BeginEvent(EventIds::kGlobalProperty);
        system.AddInt(RecordIds::kPropertyId, 0x0BADF00D);
        system.AddFloat(RecordIds::kValue, float(i));
        system.SendEvent();
    }
    system.HandOver().HandOverToAudio();
}

void BM_EventsPerSlice(benchmark::State& state)
{
    Audio::AudioSystem system; // the default event slice of 500 us
    double read = 0.0;
    for (auto _ : state)
    {
        // Filling the queue costs far more than the slice being measured, so it is kept out of the
        // timing, as is the counting below.
        state.PauseTiming();
        Queue(system);
        state.ResumeTiming();
        system.UpdateAudioThread(1.0, 0.02);
        state.PauseTiming();
        // The events read are those queued less those still unread: with 150,000 left, 50,000 were
        // read.
        read += double(kQueued - system.HandOver().AudioIncoming().UnreadCount());
        state.ResumeTiming();
    }
    state.counters["events_per_slice"] = benchmark::Counter(read / double(state.iterations()));
}
// The iteration count is fixed because the library would otherwise repeat until it had measured
// enough time. At roughly 500 us a slice that means very many untimed fills of 200,000 events.
BENCHMARK(BM_EventsPerSlice)->Iterations(20);

void BM_EventsPerSliceClockEveryEvent(benchmark::State& state)
{
    Audio::AudioSystem system;
    double read = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Queue(system);
        // UpdateAudioThread is not called in this benchmark, so the batch handed over by Queue is
        // taken by hand before the loop reads from the incoming buffer.
        system.HandOver().TakeBatch();
        state.ResumeTiming();
        Audio::EventBuffer& incoming = system.HandOver().AudioIncoming();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
        uint32_t count = 0;
        // The clock is tested first, and && stops there once the deadline has passed, so no event
        // is taken from the buffer without being handled and counted.
        while (std::chrono::steady_clock::now() <= deadline && incoming.NextEvent())
        {
            system.HandleEvent(incoming.View());
            ++count;
        }
        read += count;
    }
    state.counters["events_per_slice"] = benchmark::Counter(read / double(state.iterations()));
}
BENCHMARK(BM_EventsPerSliceClockEveryEvent)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
