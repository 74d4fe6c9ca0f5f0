// Starting sounds on the audio thread: the one path every start takes (StartSound) and the
// three ways into it (by id, from a start event, and the start event's plain form).
#include "audio/game/layer/AudioSystem.h"

#include "audio/game/layer/MessageEvents.h"
#include "audio/game/layer/PlayRequest.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/PropertyOverlay.h"
#include "audio/game/layer/Sound.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/ProgramRand.h"

#include <cstring>

namespace Audio
{

namespace
{

constexpr uint32_t kSoundDefaults = 0x25238AE2; // "sound"
constexpr uint32_t kProbability = 0x8FC9308E;
constexpr uint32_t kMinimumQuality = 0xB2550953;
constexpr uint32_t kX = 0x050C5D67, kY = 0x050C5D66, kZ = 0x050C5D65;
constexpr uint32_t kStartTimeRecord = 0x12C65397;
constexpr uint32_t kFloatRecord = 0;
constexpr float kRandScale = 3.0518509e-05f; // 1 / 32767

// Holds one reference and lets it go at the end of the scope.
template <typename T> struct Held
{
    // Filled through an out parameter; it stays null when that call fails, and then nothing is
    // released.
    T* mObject = nullptr;
    ~Held()
    {
        if (mObject)
            mObject->Release();
    }
};

} // namespace

// Refusals come first, then the voice limits decide between a new sound, a reused one and none. On
// success `out` receives a reference the caller must release. A handle that is already live
// succeeds at once, with neither the list nor the position applied to it.
bool AudioSystem::StartSound(uint32_t soundId, uint32_t handle, IPropertyList* list, const float* position,
                             Sound** out)
{
    if (soundId == 0 || handle == 0)
        return false;
    if (auto* existing = dynamic_cast<Sound*>(FindSound(handle)))
    {
        if (out)
        {
            existing->AddRef();
            *out = existing;
        }
        return true;
    }

    PlayRequest request;
    // One overlay serves every start, so nothing read from it may be assumed to last beyond the
    // current call.
    if (mStartView == nullptr)
        mStartView = PropertyOverlay::Create();
    auto* view = static_cast<PropertyOverlay*>(mStartView);
    if (view == nullptr)
        return false;
    // The shared defaults are fetched once; while the fetch fails, each later start that gets this
    // far tries again.
    if (!mStartDefaultsLoaded)
    {
        Held<IPropertyList> defaults;
        if (GetPropertyList(kSoundDefaults, kAudioGroup, defaults.mObject))
        {
            view->SetSecond(defaults.mObject);
            mStartDefaultsLoaded = true;
        }
    }
    // Declared at function scope so that a list fetched here stays referenced until the sound has
    // been created from it.
    Held<IPropertyList> own;
    if (list == nullptr && GetPropertyList(soundId, kAudioGroup, own.mObject))
        list = own.mObject;
    // Set even when the list is null; otherwise the view would still show the list of the previous
    // start.
    view->SetFirst(list);

    float probability = 0.0f;
    // Without the property no draw is made. A draw of 16384 scales to about 0.5: probability 0.25
    // refuses the start, 0.75 lets it go on.
    if (view->GetFloat(kProbability, probability) &&
        float(Zo::StdC::ProgramRand()) * kRandScale > probability)
        return false;
    int32_t minimumQuality = 0;
    if (view->GetInt32(kMinimumQuality, minimumQuality) && mSettings.mQualityLevel < minimumQuality)
        return false;
    if (!FillPlayRequest(request, soundId, handle, *view, position))
        return false;
    const bool allPaused = mSoundList.IsPaused();
    // While the game is paused only loops start (paused with it); a one-shot would be lost.
    if (allPaused && !request.mLooped)
        return false;

    bool startsVirtual = false;
    Sound* sound = nullptr; // with a reference
    switch (CheckVoiceLimits(request))
    {
    case kNoCategory:
    case kPolyphonyBlocked:
        return false;
    // A loop over the limit is still created, but paused in the polyphony context, from which
    // OrderSounds can resume it when it fits.
    case kLimitReachedLooped:
        startsVirtual = true;
        break;
    case kLimitReached:
    {
        IListedSound* victim = nullptr;
        // A one-shot over the limit needs a victim; without one the start is refused. The victim
        // arrives with a reference, which each branch below has to hand on or release.
        if (!FindStealCandidate(request, victim))
            return false;
        auto* same = dynamic_cast<Sound*>(victim);
        // A victim with the same sound id is reused instead of being stopped and replaced by a new
        // object.
        if (same != nullptr && same->GetSoundId() == soundId)
        {
            // Re-triggered: the victim carries on under the new handle and the old one is freed.
            const uint32_t oldHandle = same->GetHandle();
            RemoveSound(same); // its registry entry, watches and place in the list go with it
            // The handle changes only between RemoveSound and AddSound, so the registry never
            // holds the sound under a handle that is no longer its own. The candidate's reference
            // keeps the object alive in between.
            same->SetHandle(handle);
            AddSound(same);
            mSoundList.PushBack(same);
            // PushBack puts the sound at the tail whatever its importance, so the list has to be
            // sorted again.
            mSoundList.OrderSounds();
            PostNotification(Sound::kSoundStoppedNotification, oldHandle, 1);
            PostNotification(Sound::kSoundReleasedNotification, oldHandle);
            sound = same; // the candidate's reference
            break;
        }
        // With a different id the victim is stopped and let go; `sound` stays null, so a new
        // object is created below.
        if (auto* stolen = dynamic_cast<Sound*>(victim))
            stolen->Stop(3, mSettings.mStealFlag);
        victim->Release();
        break;
    }
    default:
        break;
    }

    // A reused victim skips this block: it is already listed and registered.
    if (sound == nullptr)
    {
        const bool pausedOnly = startsVirtual || allPaused;
        // Walks to the first sound that ranks below the request, to list the new one just before
        // it. When none does, `place` ends null and InsertBefore appends.
        IListedSound* place = mSoundList.Head();
        while (place && !SoundList::SoundRanksBelowRequest(place, pausedOnly, request))
            place = place->mSoundListLink.mNext;
        if (!CreateSoundObject(soundId, handle, view->GetFirst(), &sound))
            return false;
        mSoundList.InsertBefore(sound, place);

        // Group membership is asked of the sound itself, so a paused group can only be noticed
        // after creation.
        bool inPausedGroup = false;
        for (uint32_t group : mPausedGroups)
            inPausedGroup = inPausedGroup || sound->InGroup(group);
        // The game context goes first: a loop that is over the limit while the game is paused is
        // paused in the game context alone.
        if (allPaused || inPausedGroup)
            sound->PauseContext(true, IListedSound::kGameContext, -1.0f, true);
        else if (startsVirtual)
            sound->PauseContext(true, IListedSound::kPolyphonyContext, -1.0f, true);
        // A sound that starts paused in some context takes no instance yet.
        if (!sound->IsPaused(IListedSound::kAnyContext, false))
            AcquireInstance(sound, 1);
    }

    // Applies to new and reused sounds alike, so a reused one moves to the place of the new
    // request.
    if (position)
    {
        sound->SetFloat(kX, position[0], 1);
        sound->SetFloat(kY, position[1], 1);
        sound->SetFloat(kZ, position[2], 1);
    }
    if (out)
        *out = sound;
    else
        sound->Release();
    return true;
}

bool AudioSystem::StartSoundById(uint32_t soundId, uint32_t handle, IPropertyList* list, double startTime)
{
    // An id marked as failed is turned away before any lookup or limit check.
    if (FailedThisPass(soundId))
        return false;
    Held<Sound> sound;
    if (!StartSound(soundId, handle, list, nullptr, &sound.mObject))
    {
        // Every refusal by StartSound marks the id, a lost probability draw or a reached limit
        // included.
        MarkFailedThisPass(soundId);
        StopSound(handle, true);
        return false;
    }
    return sound.mObject->Play(startTime);
}

// The name is parsed as a resource key and its instance part becomes the sound id.
// StartSoundFromEvent hashes its name instead, so the two forms are not interchangeable.
bool AudioSystem::StartSoundByName(const char* name, uint32_t handle, IPropertyList* list, double startTime)
{
    if (name == nullptr || *name == 0)
        return false;
    const std::u16string wide = ConvertToString16(name);
    Zo::ResourceKey key;
    if (wide.empty() || !ResourceKeyFromString(key, wide.c_str(), 0, 0) || key.mInstance == 0)
        return false;
    return StartSoundById(key.mInstance, handle, list, startTime);
}

// For a live handle the event only updates float properties and calls Play; its id, name, position
// and list are not read.
bool AudioSystem::StartSoundFromEvent(EventView& event, uint32_t handle)
{
    Held<Sound> sound;
    if (auto* existing = dynamic_cast<Sound*>(FindSound(handle)))
    {
        existing->AddRef();
        sound.mObject = existing;
    }
    else
    {
        int32_t id = 0;
        event.GetInt(RecordIds::kSoundId, id);
        uint32_t soundId = uint32_t(id);
        if (soundId == 0)
        {
            const char* name = event.GetString(RecordIds::kSoundName);
            if (name == nullptr)
                return false;
            soundId = HashName(name);
        }
        if (FailedThisPass(soundId))
            return false;
        // The position counts only when all three coordinates are present; the chain stops at the
        // first missing one, leaving the rest of the array unset, and null is passed instead.
        float position[3];
        const bool placed = event.GetFloat(RecordIds::kPositionX, position[0]) &&
                            event.GetFloat(RecordIds::kPositionY, position[1]) &&
                            event.GetFloat(RecordIds::kPositionZ, position[2]);
        uintptr_t ownList = 0;
        // The word carries a property list pointer; 0 makes StartSound look the list up by sound
        // id.
        event.GetWord(RecordIds::kUserWord, ownList);
        if (!StartSound(soundId, handle, reinterpret_cast<IPropertyList*>(ownList), placed ? position : nullptr,
                        &sound.mObject))
        {
            MarkFailedThisPass(soundId);
            StopSound(handle, true);
            return false;
        }
    }
    uint32_t cursor = 0, id = 0, type = 0, size = 0;
    // These values are set after StartSound has applied the position and before Play. Records of
    // another type, or too short for a float, are skipped.
    while (const uint8_t* data = event.NextRecord(cursor, &id, &type, &size))
    {
        if (type == kFloatRecord && size >= sizeof(float))
        {
            float value = 0.0f;
            // Copied bytewise because a record's data need not be aligned for a float.
            std::memcpy(&value, data, sizeof value);
            sound.mObject->SetFloat(id, value, 1);
        }
    }
    float startTime = 0.0f;
    event.GetFloat(kStartTimeRecord, startTime);
    return sound.mObject->Play(double(startTime));
}

} // namespace Audio
