// The audio thread's events: pause defaults of groups and single sounds, preloads, watches,
// failed starts and a shutdown that waits for the end of the pass.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/IAudioResources.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/Sound.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Audio;

namespace
{

constexpr uint32_t kSoundId = 0x5151;

struct PauseCall
{
    uint32_t mHandle;
    bool mPause;
    int32_t mLayer;
    float mFade;
    bool mFlag;
    bool operator==(const PauseCall&) const = default;
};

// A sound that records its pauses.
class cRecordingSound final : public Sound
{
public:
    cRecordingSound(AudioSystem& system, std::vector<PauseCall>& pauses) : Sound(system), mPauses(pauses) {}
    bool PauseContext(bool pause, int32_t context, float fade, bool force) override
    {
        mPauses.push_back({GetHandle(), pause, context, fade, force});
        return Sound::PauseContext(pause, context, fade, force);
    }
    std::vector<PauseCall>& mPauses;
};

// A load still running, counting its references.
class cPendingLoad final : public IAudioLoadRequest
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool IsDone() override { return false; }
    bool GetResult(IResourceObject**) override { return false; }
    int32_t mRefs = 1; // the test's
};

class cDispatchSystem final : public AudioSystem
{
public:
    bool CreateSound(Sound*& out) override
    {
        out = new cRecordingSound(*this, mPauses);
        out->AddRef();
        return true;
    }
    uint8_t RequestSampleData(const Zo::ResourceKey& key, SampleResource*& out, Audio::IAudioLoadRequest*& request) override
    {
        mPreloads.push_back(key.mInstance);
        out = nullptr;
        request = nullptr;
        if (mPending == nullptr)
            return 0;
        mPending->AddRef(); // the caller's
        request = mPending;
        return 1;
    }
    void Shutdown() override
    {
        mGroupAtShutdown = FindGroup(0x77) != nullptr;
        ++mShutdowns;
        AudioSystem::Shutdown();
    }
    std::vector<PauseCall> mPauses;
    std::vector<uint32_t> mPreloads;
    cPendingLoad* mPending = nullptr; // answered to every request when set
    int mShutdowns = 0;
    bool mGroupAtShutdown = false;
};

struct Fixture
{
    Fixture()
    {
        list->AddRef();
        system.Samples().SetSampleKind(kSoundId, 0);
        const uint32_t group = 0x00A4B1E5;
        ZoVariant groups;
        groups.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap, &group, 4, 1);
        list->SetValue(0x7CB81A35, groups);
    }
    ~Fixture()
    {
        for (IListedSound* s = system.Sounds().Head(); s;)
        {
            IListedSound* next = s->mSoundListLink.mNext;
            system.Sounds().Remove(s);
            system.RemoveSound(s);
            s = next;
        }
        list->Release();
    }
    // Each event is written, then read back and handed to the system.
    bool Send(EventBuffer& events)
    {
        bool result = true;
        events.Rewind();
        while (events.NextEvent())
            result = system.HandleEvent(events.View()) && result;
        events.Clear();
        return result;
    }

    cDispatchSystem system;
    ResourceConfiguration* list = new ResourceConfiguration;
    EventBuffer events;
};

} // namespace

TEST(EventDispatch, PauseDefaultsOfAGroupAndOfOneSound)
{
    Fixture f;
    ASSERT_TRUE(f.system.StartSound(kSoundId, 1001, f.list, nullptr, nullptr));
    f.system.mPauses.clear();
    f.events.BeginEvent(0x044F2B21);
    f.events.AddInt(0x04362049, 0x00A4B1E5);
    f.events.AddInt(0x042C8C8B, 1);
    f.events.EndEvent();
    f.events.BeginEvent(0x042C8C77);
    f.events.AddInt(0x03475385, 1001);
    f.events.AddInt(0x042C8C8B, 0);
    f.events.EndEvent();
    EXPECT_TRUE(f.Send(f.events));
    EXPECT_EQ(f.system.mPauses,
              (std::vector<PauseCall>{{1001, true, 0, 2.0f, true}, {1001, false, 0, -1.0f, true}}));
    EXPECT_EQ(f.system.PausedGroups(), std::vector<uint32_t>{0x00A4B1E5});

    // A sound started in the paused group starts paused; the group's resume resumes it.
    Sound* later = nullptr;
    ASSERT_TRUE(f.system.StartSound(kSoundId, 1002, f.list, nullptr, &later));
    EXPECT_TRUE(later->IsPaused(IListedSound::kGameContext, false));
    f.events.BeginEvent(0x044F2B21);
    f.events.AddInt(0x04362049, 0x00A4B1E5);
    f.events.AddInt(0x042C8C8B, 0);
    f.events.EndEvent();
    f.Send(f.events);
    EXPECT_FALSE(later->IsPaused(IListedSound::kAnyContext, false));
    EXPECT_TRUE(f.system.PausedGroups().empty());
    later->Release();
}

// Ten bytes hold two whole ids; without their property lists each id is its own sample.
TEST(EventDispatch, PreloadReadsWholeIds)
{
    Fixture f;
    const uint8_t ids[10] = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00};
    f.events.BeginEvent(0x060C62F5);
    f.events.AddBlob(0x060C631D, ids, sizeof ids);
    f.events.EndEvent();
    f.Send(f.events);
    EXPECT_EQ(f.system.mPreloads, (std::vector<uint32_t>{1, 2}));
}

// A preload that joins or starts a load keeps no reference to it: the load goes on by itself.
TEST(EventDispatch, APreloadGivesBackTheLoadItStarted)
{
    Fixture f;
    cPendingLoad load;
    f.system.mPending = &load;
    const uint8_t ids[8] = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
    f.events.BeginEvent(0x060C62F5);
    f.events.AddBlob(0x060C631D, ids, sizeof ids);
    f.events.EndEvent();
    f.Send(f.events);
    EXPECT_EQ(f.system.mPreloads, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(load.mRefs, 1);
    f.system.mPending = nullptr;
}

TEST(EventDispatch, WatchesEndWithTheLastProperty)
{
    Fixture f;
    auto watch = [&](uint32_t eventId, uint32_t object, uint32_t property) {
        f.events.BeginEvent(eventId);
        f.events.AddInt(0x03475385, int32_t(object));
        f.events.AddInt(0x034753A7, int32_t(property));
        f.events.EndEvent();
        f.Send(f.events);
    };
    watch(0x0407AB38, 4242, 0x25DF0108); // neither watched nor registered
    EXPECT_FALSE(f.system.Targets().HasWatchEntry(4242));

    ASSERT_TRUE(f.system.StartSound(kSoundId, 1001, f.list, nullptr, nullptr));
    watch(0x0407AB38, 1001, 0x25DF0108);
    watch(0x0407AB38, 1001, 0x25DF0108); // counted: two unwatches end it
    watch(0x0407AB38, 1001, 0x050C5D67);
    watch(0x0407AB40, 1001, 0x25DF0108);
    EXPECT_TRUE(f.system.Targets().IsWatched(1001, 0x25DF0108));
    watch(0x0407AB40, 1001, 0x25DF0108);
    EXPECT_TRUE(f.system.Targets().HasWatchEntry(1001));
    EXPECT_FALSE(f.system.Targets().IsWatched(1001, 0x25DF0108));
    watch(0x0407AB40, 1001, 0x050C5D67);
    EXPECT_FALSE(f.system.Targets().HasWatchEntry(1001));
}

// The shutdown request waits for the pass's end: the group made after it in the same batch
// exists when the shutdown runs.
TEST(EventDispatch, ShutdownRunsAtTheEndOfThePass)
{
    Fixture f;
    f.system.BeginEvent(0x0435B26D);
    f.system.SendEvent();
    f.system.BeginEvent(0x04FE2220);
    f.system.AddInt(0x04362049, 0x77);
    f.system.SendEvent();
    f.system.HandOver().HandOverToAudio();
    f.system.UpdateAudioThread(0.0, 0.02);
    EXPECT_EQ(f.system.mShutdowns, 0);
    EXPECT_NE(f.system.FindGroup(0x77), nullptr);
    f.system.PostUpdate();
    EXPECT_EQ(f.system.mShutdowns, 1);
    EXPECT_TRUE(f.system.mGroupAtShutdown);
}

// A failed plain start marks its id for the pass and stops nothing else.
TEST(EventDispatch, FailedStartIsRefusedForThePass)
{
    Fixture f;
    f.events.BeginEvent(0x03475331);
    f.events.AddInt(0x03475381, 0x9999); // no sample kind: no category
    f.events.AddInt(0x03475385, 1001);
    f.events.EndEvent();
    EXPECT_FALSE(f.Send(f.events));
    EXPECT_TRUE(f.system.FailedThisPass(0x9999));
    EXPECT_EQ(f.system.FindSound(1001), nullptr);
}

// A changed resource that is not the audio configuration: only the sound whose list is that
// resource reads its settings again.
TEST(EventDispatch, ChangedResourceRefreshesTheSoundsUsingIt)
{
    Fixture f;
    auto* other = new ResourceConfiguration;
    other->AddRef();
    other->SetResourceKey({0x6262, 0x02B9F662, 0x021407EE});
    f.list->SetResourceKey({0x5151, 0x02B9F662, 0x021407EE});
    f.system.Samples().SetSampleKind(0x6262, 0);
    Sound* using_ = nullptr;
    Sound* apart = nullptr;
    ASSERT_TRUE(f.system.StartSound(kSoundId, 1001, f.list, nullptr, &using_));
    ASSERT_TRUE(f.system.StartSound(0x6262, 1002, other, nullptr, &apart));
    f.list->SetValue(0x393F7F7D, ZoVariant(7.0f)); // "priority"
    other->SetValue(0x393F7F7D, ZoVariant(7.0f));
    f.events.BeginEvent(0x0436201E);
    f.events.AddInt(0x03475385, 0x5151);
    f.events.AddInt(0x04362059, 0x02B9F662);
    f.events.AddInt(0x04362049, 0x021407EE);
    f.events.EndEvent();
    f.Send(f.events);
    EXPECT_EQ(using_->GetPriority(), 7.0f);
    EXPECT_EQ(apart->GetPriority(), 1.0f);
    using_->Release();
    apart->Release();
    other->Release();
}

// A control's first event makes its parameter (once); binding it to a sound drives the bound
// property until it is unbound; a bind missing any of its three ids does nothing.
TEST(EventDispatch, ControlParametersBindToTargets)
{
    Fixture f;
    Sound* sound = nullptr;
    ASSERT_TRUE(f.system.StartSound(kSoundId, 1001, f.list, nullptr, &sound));
    auto control = [&](uint32_t eventId, float value) {
        f.events.BeginEvent(eventId);
        f.events.AddInt(0x03475385, 55);
        f.events.AddFloat(0x034753AA, value);
        f.events.EndEvent();
        f.Send(f.events);
    };
    auto bind = [&](uint32_t eventId, uint32_t controlId, uint32_t object, uint32_t index) {
        f.events.BeginEvent(eventId);
        f.events.AddInt(0x043741F1, int32_t(controlId));
        f.events.AddInt(0x043741FF, int32_t(object));
        f.events.AddInt(0x043743CB, int32_t(index));
        f.events.EndEvent();
        f.Send(f.events);
    };
    control(0x03991984, 0.5f); // no parameter yet: nothing
    EXPECT_FALSE(f.system.SetTimer(55, 0.5f));
    control(0x0399197F, 0.0f);
    ITimer* first = nullptr;
    ASSERT_TRUE(f.system.FindTimer(55, first));
    control(0x0399197F, 0.0f); // a second one keeps the first
    ITimer* again = nullptr;
    ASSERT_TRUE(f.system.FindTimer(55, again));
    EXPECT_EQ(again, first);
    again->Release();
    first->Release();
    control(0x03991984, 0.25f);

    constexpr uint32_t kGain = 0x25DF0108;
    bind(0x0437419C, 56, 1001, kGain);   // unknown control
    bind(0x0437419C, 55, 1001, 0);       // no binding index
    bind(0x0437419C, 55, 4242, kGain);   // no such object
    sound->RefreshLinks(false);
    float gain = 0.0f;
    ASSERT_TRUE(sound->QueryFloat(kGain, gain));
    EXPECT_EQ(gain, 1.0f);

    bind(0x0437419C, 55, 1001, kGain);
    sound->RefreshLinks(false);
    ASSERT_TRUE(sound->QueryFloat(kGain, gain));
    EXPECT_EQ(gain, 0.25f);
    bind(0x043741D8, 55, 1001, kGain);
    control(0x03991984, 0.75f);
    sound->RefreshLinks(true);
    ASSERT_TRUE(sound->QueryFloat(kGain, gain));
    EXPECT_EQ(gain, 0.25f);
    sound->Release();
    f.system.ReleaseTimers();
}

// A data record reaches the handle's sound as its text property: here the group text.
TEST(EventDispatch, SoundDataIsATextPropertyOfTheSound)
{
    Fixture f;
    Sound* sound = nullptr;
    ASSERT_TRUE(f.system.StartSound(kSoundId, 1001, f.list, nullptr, &sound));
    const char text[] = "alpha beta";
    f.events.BeginEvent(0x0347537A);
    f.events.AddInt(0x03475385, 1001);
    f.events.AddInt(0x034753A7, int32_t(0xF58CA0BE));
    f.events.AddBlob(0x034753B0, text, 10);
    f.events.EndEvent();
    f.events.BeginEvent(0x0347537A); // no sound for the handle
    f.events.AddInt(0x03475385, 1002);
    f.events.AddInt(0x034753A7, int32_t(0xF58CA0BE));
    f.events.AddBlob(0x034753B0, "gamma", 5);
    f.events.EndEvent();
    EXPECT_TRUE(f.Send(f.events));
    EXPECT_TRUE(sound->InGroup(f.system.HashName("alpha")));
    EXPECT_TRUE(sound->InGroup(f.system.HashName("beta")));
    EXPECT_FALSE(sound->InGroup(f.system.HashName("gamma")));
    EXPECT_NE(f.system.FindGroup(f.system.HashName("beta")), nullptr);
    sound->Release();
}

TEST(EventDispatch, CaptureBuffersWithoutATapComeBackWhole)
{
    // Buffers handed to a submix the system does not have return through the capture callback,
    // each with its whole pointer, so that their owner can free them.
    Fixture f;
    static std::vector<void*> returned;
    returned.clear();
    auto callback = [](void* buffer, void* user) {
        EXPECT_EQ(user, &returned);
        returned.push_back(buffer);
    };
    void (*function)(void*, void*) = callback;
    int storage[3] = {};
    void* const buffers[3] = {&storage[0], &storage[1], &storage[2]};
    f.events.BeginEvent(0x04640907);
    f.events.AddInt(0x04501144, int32_t(0x52DE7B41));
    f.events.AddBlob(0x04501150, buffers, sizeof buffers);
    f.events.AddWord(0x045705B8, reinterpret_cast<uintptr_t>(function));
    f.events.AddWord(0x045706C7, reinterpret_cast<uintptr_t>(&returned));
    f.events.EndEvent();
    f.Send(f.events);
    EXPECT_EQ(returned, (std::vector<void*>{buffers[0], buffers[1], buffers[2]}));
}
