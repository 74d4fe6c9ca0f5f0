// The audio thread's pass and the system properties: events within their time slice, the mute
// state, the update list, the sample cache's eviction and the notifications of the pass.
#include "audio/game/layer/AudioSystem.h"

#include "audio/game/layer/MessageEvents.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/layer/Submix.h"

#include "Core/AxlKernel/time/Stopwatch.h"

#include <algorithm>
#include <vector>

namespace Audio
{

namespace
{

constexpr uint32_t kOutputModeProperty = 0x0435B383;
constexpr uint32_t kSampleRateProperty = 0x06A371E0;
constexpr uint32_t kFocusProperty = 0x09CD802A;
constexpr uint32_t kActivityProperty = 0x194F967C;
constexpr uint32_t kQualityLevelProperty = 0x6DF5822D;
constexpr uint32_t kMuteAllProperty = 0x899EB157;
constexpr uint32_t kQualityValuesLevel1 = 0xDF59188D;
constexpr uint32_t kQualityValuesLevel2 = 0xB5760A90;

constexpr uint32_t kStopNotification = 0x03A0FD6E;
constexpr uint32_t kTypeRecord = 0x03A0FCE5;
constexpr uint32_t kBRecord = 0x039E3C9F;
constexpr uint32_t kCRecord = 0x039E3CA6;

// The clock is read before every fourth item only.
bool SliceOver(uint32_t& count, const Zo::StdC::Stopwatch& watch, uint64_t deadline)
{
    // The first three calls return false without a clock read, so a loop can handle three items
    // even with a slice of 0; the fourth call is the first that can stop it.
    return ++count % 4 == 0 && watch.GetElapsedTime() > deadline;
}

} // namespace

// Work that does not fit its slice is not lost: unread events stay in the incoming buffer and the
// update list keeps its cursor, so a later call goes on from there. Mute, cache eviction and
// notifications are handled in every call.
void AudioSystem::UpdateAudioThread(double time, double)
{
    Zo::StdC::Stopwatch watch(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);

    const bool taken = mHandOver.TakeBatch();
    EventBuffer& incoming = mHandOver.AudioIncoming();
    if (taken && incoming.IsEmpty())
        mHandOver.BatchRead(); // an empty batch is read at once: a Flush with nothing sent returns
    if (!incoming.IsEmpty())
    {
        // The deadline counts from this point on the stopwatch, so mEventSlice is in microseconds.
        const uint64_t deadline = watch.GetElapsedTime() + mSettings.mEventSlice;
        uint32_t count = 0;
        bool drained = false;
        while (!SliceOver(count, watch, deadline))
        {
            if (!incoming.NextEvent())
            {
                drained = true;
                break;
            }
            HandleEvent(incoming.View());
        }
        // The batch is cleared and reported as read only after its last event was handled. If the
        // slice ends first, the rest stays in incoming for the next call.
        if (drained)
        {
            incoming.Clear();
            ++mDrainedBatches;
            mHandOver.BatchRead();
        }
    }

    // Any one of the four reasons mutes, and sound returns only when all are gone. ApplyMute runs
    // only when the result differs from the state the sound list already has.
    const bool mute = mSilent || mMuteAll || mSuspended || mOutOfFocus;
    if (mute != mSoundList.AppliedMute())
        ApplyMute(mute, false);

    if (!mUpdateList.IsEmpty())
    {
        // In the call that starts a pass this is the time since the previous pass began: starts at
        // 10.0 and 10.5 give 0.5. A time that runs backwards gives 0.
        const double passStep = std::max(0.0, time - mUpdatePassStart);
        if (mUpdateList.AtStart())
        {
            // The counter is loaded once per pass and kept, so BeginUpdatePass here and the
            // registries at the end get the same value even when the pass spans several calls.
            mPassValue = mPassCounter.load();
            BeginUpdatePass(float(passStep), mPassValue);
            mUpdatePassStart = time;
            mUpdateList.BeginPass();
        }
        const uint64_t deadline = watch.GetElapsedTime() + mSettings.mUpdateSlice;
        uint32_t count = 0;
        IUpdatable* object = nullptr;
        // The end of the list is tested before the slice, so reaching it neither counts as an item
        // nor reads the clock.
        while ((object = mUpdateList.Current()) != nullptr && !SliceOver(count, watch, deadline))
        {
            mUpdateList.Advance(); // an update that removes its object leaves the cursor past it
            object->Update(float(time), float(passStep));
        }
        // A null cursor means that the list is through. A pass cut short by its slice skips this
        // block, so ordering, pending loads and aggregation wait for the call that finishes it.
        if (mUpdateList.Current() == nullptr)
        {
            // The pass ends: the tracked objects hear of it with the value it began with.
            mRegistries.BeginPass(float(passStep), mPassValue);
            OrderSounds();
            mSampleCache.CompletePendingLoads();
            AggregateSounds();
        }
    }

    EvictSampleCache();
    HandlePendingNotifications();
}

void AudioSystem::HandlePendingNotifications()
{
    EventBuffer& out = GetNotificationBuffer();
    while (!mPendingNotifications.empty())
    {
        // Stopping a sound may queue further notifications. Swapping the queue out keeps this
        // loop's iterators valid, and the outer loop repeats until nothing new was added.
        std::vector<PendingNotification> batch;
        batch.swap(mPendingNotifications);
        for (const PendingNotification& n : batch)
        {
            if (n.mType == kStopNotification)
            {
                // The sound may be gone by now, in which case there is nothing to stop. The
                // notification is still written to the buffer below.
                if (auto* sound = dynamic_cast<Sound*>(FindSound(n.mA)))
                    sound->Stop(0, true);
            }
            else if (n.mType == kSoundEndedNotification)
            {
                // Only handles from the internal range, kFirstInternal up to but not including
                // kFirstInternal + kIds, are reported to the handle ring.
                if (n.mA >= SoundHandles::kFirstInternal && n.mA < SoundHandles::kFirstInternal + HandleRing::kIds)
                    mHandles.InternalSoundEnded(n.mA);
            }
            else if (n.mType == Sound::kSoundFinishedNotification)
            {
                if (auto* sound = dynamic_cast<Sound*>(FindSound(n.mA)))
                {
                    // The extra reference keeps the sound alive until Stop has returned, even if
                    // stopping it drops the others.
                    sound->AddRef();
                    sound->Stop(n.mB, n.mC != 0);
                    sound->Release();
                }
                continue; // handled here alone
            }
            out.BeginEvent(kNotificationEvent);
            out.AddInt(kTypeRecord, int32_t(n.mType));
            out.AddInt(RecordIds::kHandle, int32_t(n.mA));
            out.AddInt(kBRecord, int32_t(n.mB));
            out.AddInt(kCRecord, int32_t(n.mC));
            out.EndEvent();
        }
    }
}

bool AudioSystem::SetSystemProperty(uint32_t id, float value)
{
    switch (id)
    {
    case kOutputModeProperty:
        if (value == 0.0f || value == 1.0f || value == 2.0f || value == 3.0f)
        {
            // Indexed by the mode, so mode 3 gives 6 channels. The test above keeps the index
            // within 0 to 3 and whole; other values fall back to mode 1 with 2 channels.
            static constexpr uint32_t kChannels[4] = {1, 2, 4, 6};
            mOutputMode = value;
            mOutputChannels = kChannels[int(value)];
        }
        else
        {
            mOutputMode = 1.0f;
            mOutputChannels = 2;
        }
        break;
    case kSampleRateProperty:
        mSampleRate = value;
        break;
    case kFocusProperty:
        // The property says that focus is present, so the flag is its inverse. It takes effect
        // when the next UpdateAudioThread compares the mute state.
        mOutOfFocus = value == 0.0f;
        break;
    case kActivityProperty:
        mSuspended = value == 0.0f;
        break;
    case kMuteAllProperty:
        mMuteAll = value != 0.0f;
        break;
    case kQualityLevelProperty:
    {
        const int32_t level = int32_t(value);
        mSettings.mQualityLevel = level;
        ReadVoiceLimits();
        // Cleared first, so a level other than 1 or 2, or a missing configuration array, leaves no
        // values and the submixes get a count of 0.
        mQualityValues.clear();
        const uint32_t key = level == 1 ? kQualityValuesLevel1 : level == 2 ? kQualityValuesLevel2 : 0;
        uint32_t count = 0;
        const uint32_t* values = nullptr;
        if (key != 0 && mConfiguration && mConfiguration->GetUInt32Array(key, count, values))
            mQualityValues.assign(values, values + count);
        for (Submix* submix : mSubmixes.Submixes())
            submix->SetQuality(level, mQualityValues.data(), uint32_t(mQualityValues.size()));
        for (IListedSound* s = mSoundList.Head(); s; s = s->mSoundListLink.mNext)
            if (auto* sound = dynamic_cast<Sound*>(s))
                sound->SetFloat(kQualityLevelProperty, float(level), 1);
        break;
    }
    default:
        break;
    }
    // The value is stored as it was given, also for ids without a case above. An output mode of 7
    // is kept here as 7 while mOutputMode becomes 1.
    mSystemProperties[id] = value;
    return true;
}

} // namespace Audio

namespace Audio
{

// Works in two steps: it first collects the playing, aggregatable sounds without a parent, with a
// reference on each, then regroups them. The sound list is therefore not being walked while sounds
// merge, and no collected sound can be deleted before its turn.
void AudioSystem::AggregateSounds()
{
    std::vector<Sound*> leaders;
    for (IListedSound* s = mSoundList.Head(); s; s = s->mSoundListLink.mNext)
        if (auto* sound = dynamic_cast<Sound*>(s);
            sound && sound->IsAggregatable() && (sound->Flags() & Sound::kVoicePlaying) && sound->Parent() == nullptr)
        {
            sound->AddRef();
            leaders.push_back(sound);
        }
    for (Sound* leader : leaders)
    {
        // A leader merged into another earlier in this pass is a member now.
        if (leader->Parent() == nullptr && (leader->Flags() & Sound::kVoicePlaying))
        {
            // This is a copy, so the loop stays valid when LeaveParent changes the leader's
            // children.
            const std::vector<Sound*> members = leader->Children();
            for (Sound* member : members)
                if (!member->CanJoin(leader))
                    member->LeaveParent();
            IListedSound* found = nullptr;
            if (FindJoinableSound(leader, found))
            {
                if (auto* other = dynamic_cast<Sound*>(found))
                    leader->MergeInto(other);
                // FindJoinableSound hands over a reference with its result, which is given back
                // whether or not the cast succeeded.
                found->Release();
            }
        }
        leader->Release();
    }
}

} // namespace Audio
