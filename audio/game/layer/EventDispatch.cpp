// The audio thread's handling of the events the game sends: each event id with the records it
// reads and what it does. Records that are missing leave their defaults; ids of 0 reach nothing.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/IAudioResources.h"

#include "audio/game/layer/MessageEvents.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/Sound.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Audio
{

namespace
{

// Event ids that HandleEvent's switch compares with the message's first word, next to those from
// EventIds and the audio system. Two cases with the same value would not compile, so a new id must
// differ from all of them.
constexpr uint32_t kStopHandleEvent = 0x03A12A81;
constexpr uint32_t kPauseSoundEvent = 0x042C8C77;
constexpr uint32_t kResourceChangedEvent = 0x0436201E;
constexpr uint32_t kBindEvent = 0x0437419C;
constexpr uint32_t kUnbindEvent = 0x043741D8;
constexpr uint32_t kStopAllEvent = 0x044888B0;
constexpr uint32_t kStopPausedEvent = 0x044888B5;
constexpr uint32_t kPauseGroupEvent = 0x044F2B21;
constexpr uint32_t kStartTapEvent = 0x045010E7;
constexpr uint32_t kStopTapEvent = 0x04503EFA;
constexpr uint32_t kSubmixDataEvent = 0x04640907;
constexpr uint32_t kCreateGroupEvent = 0x04FE2220;
constexpr uint32_t kAllTargetsFloatEvent = 0x0566783B;
constexpr uint32_t kPreloadEvent = 0x060C62F5;
constexpr uint32_t kAddToGroupEvent = 0x0673A543;
constexpr uint32_t kRemoveFromGroupEvent = 0x0673A567;
constexpr uint32_t kMountEvent = 0x0706EF35;
constexpr uint32_t kStopGroupEvent = 0x07EAD55C;
constexpr uint32_t kReferencePointEvent = 0x07F43DC0;
constexpr uint32_t kReferencePointOffEvent = 0x07F43DD0;

// Ids of the records these events carry. One id can serve several events: kGroupRecord is the
// group part of a resource key in a resource change and names a sound group in the group events.
constexpr uint32_t kGroupRecord = 0x04362049;
constexpr uint32_t kResourceTypeRecord = 0x04362059;
constexpr uint32_t kPositionRecord = 0x039E41EA;
constexpr uint32_t kPauseRecord = 0x042C8C8B;
constexpr uint32_t kLayerRecord = 0x047FC2F4;
constexpr uint32_t kPauseFlagRecord = 0x047FC2FA;
constexpr uint32_t kSubmixRecord = 0x04501144;
constexpr uint32_t kTapBRecord = 0x04502374;
constexpr uint32_t kTapARecord = 0x04597E49;
constexpr uint32_t kCallbackRecord = 0x045705B8;
constexpr uint32_t kUserRecord = 0x045706C7;
constexpr uint32_t kStreamIdsRecord = 0x04501150;
constexpr uint32_t kPreloadIdsRecord = 0x060C631D;
constexpr uint32_t kBindControlRecord = 0x043741F1;
constexpr uint32_t kBindObjectRecord = 0x043741FF;
constexpr uint32_t kBindIndexRecord = 0x043743CB;

// PreloadSounds reads the key array under kSamples and puts kSampleType into the keys it requests.
constexpr uint32_t kSamples = 0x701ED91E;
constexpr uint32_t kSampleType = 0x01A527DB;

int32_t IntOf(const EventView& event, uint32_t id, int32_t fallback = 0)
{
    // GetInt leaves its destination alone on a miss, so the by-value fallback doubles as the
    // result.
    event.GetInt(id, fallback);
    return fallback;
}

float FloatOf(const EventView& event, uint32_t id, float fallback = 0.0f)
{
    // Works as IntOf does. A record of another type counts as missing, so a value sent as an int
    // gives the fallback here.
    event.GetFloat(id, fallback);
    return fallback;
}

// The sounds of the list, each with a reference, so that the action may end any of them.
std::vector<Sound*> HeldSounds(SoundList& list)
{
    // A copy of the list is taken because stopping a sound may change the links being walked.
    // Entries that aren't a Sound are skipped. The caller owes one Release for each pointer
    // returned.
    std::vector<Sound*> sounds;
    for (IListedSound* s = list.Head(); s; s = s->mSoundListLink.mNext)
        if (auto* sound = dynamic_cast<Sound*>(s))
        {
            sound->AddRef();
            sounds.push_back(sound);
        }
    return sounds;
}

template <typename Action> void ForEachSound(SoundList& list, Action action)
{
    // All references are taken before the first action runs, so an action may end any sound of the
    // list and the pointers still to come stay valid. A sound ended that way is still visited.
    for (Sound* sound : HeldSounds(list))
    {
        action(*sound);
        // This may be the last reference, so the sound must not be used after it.
        sound->Release();
    }
}

} // namespace

void AudioSystem::StopAllSounds(bool immediate)
{
    // Stops from the tail of the list to its head, the reverse of ForEachSound, and drops each
    // reference right after its stop.
    std::vector<Sound*> sounds = HeldSounds(mSoundList);
    for (auto at = sounds.rbegin(); at != sounds.rend(); ++at)
    {
        (*at)->Stop(3, immediate);
        (*at)->Release();
    }
}

void AudioSystem::PreloadSounds(const uint8_t* ids, uint32_t size)
{
    // The bytes are packed 4-byte ids and a shorter tail is ignored: 10 bytes give the ids at
    // offsets 0 and 4. A null pointer gives none.
    for (uint32_t offset = 0; ids != nullptr && offset + 4 <= size; offset += 4)
    {
        uint32_t id = 0;
        std::memcpy(&id, ids + offset, 4);
        std::vector<uint32_t> samples;
        IPropertyList* list = nullptr;
        // An id that names a property list stands for the samples in its key array; any other id
        // is taken as a sample itself. A list without that array requests nothing.
        if (GetPropertyList(id, kAudioGroup, list))
        {
            uint32_t count = 0;
            const Zo::ResourceKey* keys = nullptr;
            // Only the instance of each key is kept, as the request below supplies its own type
            // and group. The values are copied out before the list is released, and the keys
            // aren't read after that.
            if (list->GetKeyArray(kSamples, count, keys))
                for (uint32_t i = 0; i < count; ++i)
                    samples.push_back(keys[i].mInstance);
            list->Release();
        }
        else
            samples.push_back(id);
        for (uint32_t sample : samples)
        {
            SampleResource* data = nullptr;
            IAudioLoadRequest* request = nullptr;
            RequestSampleData(Zo::ResourceKey{sample, kSampleType, kAudioGroup}, data, request);
            // The request can hand back the sample, a pending load or neither. Preloading needs no
            // hold on either, so whatever came back is released at once.
            if (data)
                data->Release();
            if (request)
                request->Release(); // the cache's pending table keeps the load going
        }
    }
}

bool AudioSystem::HandleEvent(EventView& event)
{
    // Runs for each event before the switch, also for ids that no case handles.
    OnEventReceived(event);
    // Read once for all cases, 0 when missing. Most cases take it as the sound or target to act
    // on, but a resource change uses it as the resource's instance.
    const uint32_t handle = uint32_t(IntOf(event, RecordIds::kHandle));
    switch (event.mEventId)
    {
    case EventIds::kSoundById:
    {
        const uint32_t soundId = uint32_t(IntOf(event, RecordIds::kSoundId));
        uint32_t words[3];
        float position[3];
        const bool placed = event.GetVector(kPositionRecord, words);
        // The vector's words hold the bits of floats, so they are copied and not converted.
        // Without the record a null position is passed on.
        if (placed)
            std::memcpy(position, words, sizeof position);
        if (!StartSound(soundId, handle, nullptr, placed ? position : nullptr, nullptr))
        {
            // A failed start marks the sound id for this pass and stops whatever the handle still
            // names, immediately. The caller is told with false.
            MarkFailedThisPass(soundId);
            StopSound(handle, true);
            return false;
        }
        return true;
    }
    case EventIds::kStartSound:
        // Without a handle record there is nothing to report an end for, so nothing is started and
        // no notification is posted.
        if (!event.Has(RecordIds::kHandle))
            return false;
        // A start that fails is reported to the game as a sound that has ended, and the event
        // still counts as handled.
        if (!StartSoundFromEvent(event, handle))
            PostNotification(kSoundEndedNotification, handle);
        return true;
    case EventIds::kStopSound:
    case kStopHandleEvent:
        StopSound(handle, IntOf(event, RecordIds::kStopMode) != 0);
        return true;
    case EventIds::kSoundGain:
        SetSoundGain(handle, FloatOf(event, RecordIds::kGain));
        return true;
    case EventIds::kSoundPosition:
        // Missing coordinates become 0 and don't keep their old value: an event with only X = 5
        // moves the sound to (5, 0, 0).
        SetSoundPosition(handle, FloatOf(event, RecordIds::kPositionX), FloatOf(event, RecordIds::kPositionY),
                         FloatOf(event, RecordIds::kPositionZ));
        return true;
    case EventIds::kSoundProperty:
        SetTargetFloat(handle, uint32_t(IntOf(event, RecordIds::kPropertyId)), FloatOf(event, RecordIds::kValue),
                       uint32_t(IntOf(event, RecordIds::kFlag)));
        return true;
    case kControlAddedEvent:
        // The name points into the event's own message and is valid only as long as that is; it is
        // null when the record is missing.
        CreateTimer(handle, event.GetString(RecordIds::kSoundName));
        return true;
    case EventIds::kSoundData:
    {
        uint32_t size = 0;
        const uint8_t* data = event.GetBlob(RecordIds::kData, size);
        SetSoundData(handle, uint32_t(IntOf(event, RecordIds::kPropertyId)), data, data ? size : 0);
        return true;
    }
    case kBindEvent:
    case kUnbindEvent:
    {
        const uint32_t control = uint32_t(IntOf(event, kBindControlRecord));
        const uint32_t object = uint32_t(IntOf(event, kBindObjectRecord));
        const uint32_t index = uint32_t(IntOf(event, kBindIndexRecord));
        IPropertyTarget* target = object != 0 ? FindTarget(object) : nullptr;
        ITimer* parameter = nullptr;
        // FindTimer stands last because it hands out a reference, released below; the tests before
        // it can return with nothing to drop. A bind event naming an unknown target or control is
        // ignored.
        if (control == 0 || index == 0 || target == nullptr || !FindTimer(control, parameter))
            return true;
        if (event.mEventId == kBindEvent)
            target->BindParameter(index, parameter);
        else
            target->UnbindParameter(index, parameter);
        parameter->Release();
        return true;
    }
    case kControlValueEvent:
        SetTimer(handle, FloatOf(event, RecordIds::kValue));
        return true;
    case kListenerEvent:
    {
        // The fallback of -1 fails the range check, so an event without an index can't move
        // listener 0 by accident.
        const int32_t index = IntOf(event, kListenerIndexRecord, -1);
        if (index < 0 || index >= int32_t(kListeners))
            return true;
        Listener& listener = mAudioListeners[index];
        uint32_t position[3];
        uint32_t orientation[9];
        // Position and orientation are taken separately: an event with only one of them leaves the
        // other as it was.
        if (event.GetVector(kListenerPositionRecord, position))
            std::memcpy(listener.mPosition, position, sizeof listener.mPosition);
        if (event.GetMatrix(kListenerOrientationRecord, orientation))
            std::memcpy(listener.mOrientation, orientation, sizeof listener.mOrientation);
        return true;
    }
    case EventIds::kGlobalProperty:
        SetSystemProperty(uint32_t(IntOf(event, RecordIds::kPropertyId)), FloatOf(event, RecordIds::kValue));
        return true;
    case EventIds::kWatchProperty:
        WatchProperty(handle, uint32_t(IntOf(event, RecordIds::kPropertyId)));
        return true;
    case EventIds::kUnwatchProperty:
        UnwatchProperty(handle, uint32_t(IntOf(event, RecordIds::kPropertyId)));
        return true;
    case kPauseSoundEvent:
        // An unknown handle, or a listed sound that isn't a Sound, gives null and the event does
        // nothing. The last flag counts as set when its record is missing.
        if (auto* sound = dynamic_cast<Sound*>(FindSound(handle)))
            sound->PauseContext(IntOf(event, kPauseRecord) != 0, IntOf(event, kLayerRecord), -1.0f,
                                IntOf(event, kPauseFlagRecord, 1) != 0);
        return true;
    case EventIds::kShutdown:
        // Only the request is noted here; the event itself tears nothing down.
        mShutdownRequest = true;
        return true;
    case kResourceChangedEvent:
    {
        const uint32_t type = uint32_t(IntOf(event, kResourceTypeRecord));
        if (type == kSampleMapType)
            mSampleCache.ForgetMapKind(handle); // a changed map is read again at its next start
        // The configuration is applied first, then the playing sounds whose property list inherits
        // from the changed resource load their templates again. A sound without a source list is
        // left alone.
        ApplyConfiguration(Zo::ResourceKey{handle, type, uint32_t(IntOf(event, kGroupRecord))});
        ForEachSound(mSoundList, [&](Sound& sound) {
            const IPropertyList* list = sound.PropertySource();
            if (list && list->InheritsFrom(handle))
                sound.LoadTemplate();
        });
        return true;
    }
    case kStopAllEvent:
        // Without the stop mode record the value is 0, so the stop is not immediate.
        StopAllSounds(IntOf(event, RecordIds::kStopMode) != 0);
        return true;
    case kStopPausedEvent:
        ForEachSound(mSoundList, [](Sound& sound) {
            if (sound.IsPaused(IListedSound::kAnyContext, false))
                sound.Stop(3, false);
        });
        return true;
    case kPauseGroupEvent:
    {
        const uint32_t group = uint32_t(IntOf(event, kGroupRecord));
        const bool pause = IntOf(event, kPauseRecord) != 0;
        const int32_t layer = IntOf(event, kLayerRecord);
        const bool flag = IntOf(event, kPauseFlagRecord, 1) != 0;
        // This reaches only the sounds that are in the group now; the group itself is noted below
        // even when it has none.
        ForEachSound(mSoundList, [&](Sound& sound) {
            if (sound.InGroup(group))
                sound.PauseContext(pause, layer, 2.0f, flag);
        });
        // A group is listed at most once: pausing it twice adds nothing, and resuming an unlisted
        // one removes nothing. Removal puts the last entry in the gap, so the order isn't kept:
        // resuming 5 in {5, 7, 9} leaves {9, 7}.
        const auto at = std::find(mPausedGroups.begin(), mPausedGroups.end(), group);
        if (pause && at == mPausedGroups.end())
            mPausedGroups.push_back(group);
        else if (!pause && at != mPausedGroups.end())
        {
            *at = mPausedGroups.back();
            mPausedGroups.pop_back();
        }
        return true;
    }
    case kStartTapEvent:
    {
        // Both pointers travel as word records and stay 0 when missing. Without a callback no tap
        // is started; a user value of 0 is passed on as null.
        uintptr_t callback = 0, user = 0;
        event.GetWord(kCallbackRecord, callback);
        event.GetWord(kUserRecord, user);
        if (callback != 0)
            StartSubmixTap(uint32_t(IntOf(event, kSubmixRecord)), uint32_t(IntOf(event, kTapARecord)),
                           uint32_t(IntOf(event, kTapBRecord)), reinterpret_cast<void*>(callback),
                           reinterpret_cast<void*>(user));
        return true;
    }
    case kStopTapEvent:
        StopSubmixTap(uint32_t(IntOf(event, kSubmixRecord)));
        return true;
    case kSubmixDataEvent:
    {
        uintptr_t callback = 0, user = 0;
        event.GetWord(kCallbackRecord, callback);
        event.GetWord(kUserRecord, user);
        // The record holds whole buffer pointers; a submix without a tap hands each back
        // through the same callback, pointer intact, so that its owner frees it.
        uint32_t size = 0;
        const uint8_t* blob = event.GetBlob(kStreamIdsRecord, size);
        // A trailing part of a pointer is dropped: with 8-byte pointers, 20 bytes give 2 buffers.
        // The pointers are copied out because record data is aligned to 4 bytes only, which may be
        // too little to read them in place.
        std::vector<void*> buffers(blob ? size / sizeof(void*) : 0);
        if (!buffers.empty())
            std::memcpy(buffers.data(), blob, buffers.size() * sizeof(void*));
        // The callback runs here only when the send reports false, once per buffer and in the
        // record's order. After a successful send the buffers must not be handed back here as
        // well.
        if (!SendSubmixData(uint32_t(IntOf(event, kSubmixRecord)), buffers.data(), uint32_t(buffers.size()), nullptr,
                            nullptr) &&
            callback != 0)
            for (void* buffer : buffers)
                reinterpret_cast<void (*)(void*, void*)>(callback)(buffer, reinterpret_cast<void*>(user));
        return true;
    }
    case kCreateGroupEvent:
        CreateGroup(uint32_t(IntOf(event, kGroupRecord)));
        return true;
    case kAllTargetsFloatEvent:
        SetAllTargetsFloat(uint32_t(IntOf(event, RecordIds::kPropertyId)), FloatOf(event, RecordIds::kValue),
                           uint32_t(IntOf(event, RecordIds::kFlag)));
        return true;
    case kPreloadEvent:
    {
        uint32_t size = 0;
        const uint8_t* ids = event.GetBlob(kPreloadIdsRecord, size);
        // Without the record the pointer is null and the size 0, which PreloadSounds takes as an
        // empty list.
        PreloadSounds(ids, size);
        return true;
    }
    case kAddToGroupEvent:
        AddToGroupByHandle(uint32_t(IntOf(event, kGroupRecord)), handle);
        return true;
    case kRemoveFromGroupEvent:
        RemoveFromGroupByHandle(uint32_t(IntOf(event, kGroupRecord)), handle);
        return true;
    case kMountEvent:
    {
        uint32_t key[3] = {0, 0, 0};
        event.GetKey(RecordIds::kPropertyId, key);
        // The path decides whether anything is mounted. The key's words are instance, type and
        // group, in the order AddKey stores them.
        if (const char16_t* path = event.GetWideString(RecordIds::kSoundName))
            MountAudioFolder(Zo::ResourceKey{key[0], key[1], key[2]}, path);
        return true;
    }
    case kStopGroupEvent:
    {
        const uint32_t group = uint32_t(IntOf(event, kGroupRecord));
        // Ends the group's current sounds only. mPausedGroups isn't touched, so a paused group
        // stays listed there.
        ForEachSound(mSoundList, [&](Sound& sound) {
            if (sound.InGroup(group))
                sound.Stop(3, false);
        });
        return true;
    }
    case kReferencePointEvent:
    {
        uint32_t words[3];
        // Without a position the current reference point stays; switching it off takes the
        // separate event below, which passes null.
        if (event.GetVector(kPositionRecord, words))
        {
            float point[3];
            std::memcpy(point, words, sizeof point);
            SetReferencePoint(point);
        }
        return true;
    }
    case kReferencePointOffEvent:
        SetReferencePoint(nullptr);
        return true;
    default:
        // Ids without a case count as handled. False comes back only from the two start cases
        // above.
        return true;
    }
}

} // namespace Audio
