/*
 * Keeps the sound triggers in one global pool and turns creation, movement, entry and exit into
 * sound commands. A trigger made without a volume takes a voice and starts at once; one with a
 * volume waits until the volume's handlers call back with the trigger's handle. The record's
 * mVoice links a started sound to its later move or stop, and mPlayed remembers that an entry was
 * accepted. CreateSoundTriggerPool has to run first, since without a pool each handle lookup gives
 * null and the calls do nothing.
 */
#include "client/audio/SoundTriggers.h"

#include "client/audio/SoundCommands.h"
#include "client/feedback/ClientFeedback.h"
#include "client/feedback/IFeedbackWorld.h"

#include "app/kernel/ObjectPool.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>

// CreateSoundTrigger leaves mPlayed, and on some paths mVoice and mVolume, unwritten, so it relies
// on fresh records being zero. A member with a constructor would never have it run.
static_assert(std::is_trivially_copyable_v<SoundTrigger>, "pool records are zeroed, not constructed");

namespace {

// The pool; its storage carries its own allocation tag.
struct cSoundTriggerPool
{
    static constexpr const char* kStorageTag = "cStaticObjectPoolT";
    cObjectPoolT mPool;
};

cSoundTriggerPool* gPool = nullptr;

SoundTrigger* Find(uint32_t handle)
{
    return gPool ? static_cast<SoundTrigger*>(gPool->mPool.Find(handle)) : nullptr;
}

void StartTrigger(SoundTrigger& trigger)
{
    if (trigger.mPositional)
        nAudio::StartSoundAt(trigger.mVoice, trigger.mSoundId, trigger.mPosition);
    else
        nAudio::StartSound(trigger.mVoice, trigger.mSoundId);
}

// The object must be known and player-controlled before the listener value counts. With listener
// 0, another player's creature passes that first test but fails the last one, because its handle
// is not the local player's mCreature.
bool ListenerAccepts(const SoundTrigger& trigger, uint32_t objectHandle)
{
    IFeedbackWorld* world = GetFeedbackWorld();
    cFeedbackObject object;
    if (!world || !world->FindObject(objectHandle, object) || !object.mPlayerControlled)
        return false;
    if (trigger.mListener == 1)
        return true;
    if (trigger.mListener != 0)
        return false;
    cFeedbackPlayer local;
    return world->FindPlayer(world->LocalPlayerIndex(), local) && local.mCreature == objectHandle;
}

} // namespace

cSoundTriggerDef SoundTriggerDefFrom(const OV::AudioTriggerDef& def)
{
    cSoundTriggerDef out;
    out.mListener = def.mType;
    const char* sound = def.mSound.Get();
    // A record without a sound name gets id 0 instead of hashing a null pointer.
    out.mSoundId = sound ? Zo::StdC::FNV1HashString8NoCase(sound) : 0;
    out.mPositional = def.mIs3D;
    out.mRepeatable = def.mRetrigger;
    out.mStopAtOnce = def.mHardStop;
    out.mVoiceLine = def.mIsVoiceover;
    out.mDelaySeconds = def.mVoiceLifetime;
    out.mVolume = def.mTriggerVolume.Get();
    return out;
}

bool CreateSoundTriggerPool()
{
    if (gPool)
        return true;
    // The unique_ptr owns the pool until Init succeeds, so a failed Init frees it and gPool stays
    // null for a later attempt.
    auto pool = std::unique_ptr<cSoundTriggerPool>(new (std::nothrow) cSoundTriggerPool());
    if (!pool || !pool->mPool.Init(sizeof(SoundTrigger), kSoundTriggerCapacity, cSoundTriggerPool::kStorageTag))
        return false;
    gPool = pool.release();
    return true;
}

bool HasSoundTriggerPool()
{
    return gPool != nullptr;
}

void DestroySoundTriggerPool()
{
    if (!gPool)
        return;
    int32_t index = 0;
    while (void* record = gPool->mPool.Next(index))
    {
        // The handle is copied out first because the call below frees the record it is stored in.
        // That call also works through gPool, so the pool is deleted only after the loop.
        const uint32_t handle = static_cast<SoundTrigger*>(record)->mHandle;
        DestroySoundTrigger(handle);
    }
    delete gPool;
    gPool = nullptr;
}

uint32_t CreateSoundTrigger(const cSoundTriggerDef& def, const float position[3], cGameObject* owner)
{
    if (!gPool)
        return 0;
    const uint32_t handle = gPool->mPool.Alloc();
    SoundTrigger* trigger = Find(handle);
    if (!trigger)
        return 0;
    for (int i = 0; i < 3; ++i)
        trigger->mPosition[i] = position[i];
    trigger->mListener = def.mListener;
    trigger->mSoundId = def.mSoundId;
    trigger->mPositional = def.mPositional;
    trigger->mRepeatable = def.mRepeatable;
    trigger->mStopAtOnce = def.mStopAtOnce;
    trigger->mVoiceLine = def.mVoiceLine;
    // Rounds down to whole milliseconds: 1.2506 seconds becomes 1250. A negative delay stays
    // negative here and is clamped when the line is played.
    trigger->mVoiceLineDelayMs = int32_t(std::floor(double(def.mDelaySeconds) * 1000.0));
    if (def.mVolume)
    {
        const OV::cOVVector3 at{position[0], position[1], position[2]};
        const OV::cOVQuaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
        // The trigger's handle goes in as the volume's user word, which the handlers below read
        // back as mUserHandle.
        cTriggerVolume* volume = CreateTriggerVolume(at, identity, *def.mVolume, owner, handle);
        if (volume)
        {
            // The record's own entry and exit, whatever the definition named.
            volume->mEnterHandler = static_cast<OV::TriggerHandlerFn>(&OnSoundTriggerEnter);
            // The cast selects the overload that fits the handler type, since the same name also
            // has a form taking two handles.
            volume->mExitHandler = static_cast<OV::TriggerHandlerFn>(&OnSoundTriggerExit);
            trigger->mVolume = volume->mHandle;
        }
        return handle;
    }
    trigger->mVoice = nAudio::NewVoice();
    StartTrigger(*trigger);
    return handle;
}

void MoveSoundTrigger(uint32_t handle, const float position[3], const OV::cOVQuaternion& orientation)
{
    SoundTrigger* trigger = Find(handle);
    if (!trigger)
        return;
    for (int i = 0; i < 3; ++i)
        trigger->mPosition[i] = position[i];
    if (trigger->mVolume)
        MoveTriggerVolume(trigger->mVolume, OV::cOVVector3{position[0], position[1], position[2]}, orientation);
    if (trigger->mVoice)
        nAudio::MoveVoice(trigger->mVoice, position);
}

void DestroySoundTrigger(uint32_t handle)
{
    SoundTrigger* trigger = Find(handle);
    if (!trigger)
        return;
    // The volume and voice ids are kept in the record, so both are used up before Free gives the
    // record back.
    if (trigger->mVolume)
        DestroyTriggerVolume(trigger->mVolume);
    if (trigger->mVoice)
        nAudio::StopSound(trigger->mVoice, trigger->mStopAtOnce ? 1 : 0);
    gPool->mPool.Free(handle);
}

const SoundTrigger* FindSoundTrigger(uint32_t handle)
{
    return Find(handle);
}

bool OnSoundTriggerEnter(uint32_t handle, uint32_t object)
{
    SoundTrigger* trigger = Find(handle);
    if (!trigger || (trigger->mPlayed && !trigger->mRepeatable))
        return false;
    if (!ListenerAccepts(*trigger, object))
        return false;
    if (trigger->mVoiceLine)
    {
        // The clamp comes before the conversion to unsigned; a delay of -1 would otherwise turn
        // into 4294967295 ms.
        PlayVoiceLine({trigger->mSoundId, uint32_t(std::max(trigger->mVoiceLineDelayMs, 0)), 0});
    }
    else if (!trigger->mPlayed || trigger->mVoice == 0)
    {
        // Reached on the first entry, or on a later one after an exit cleared the voice. A
        // repeatable trigger entered again while it still holds its voice does not restart the
        // sound, yet the entry counts as accepted.
        trigger->mVoice = nAudio::NewVoice();
        StartTrigger(*trigger);
    }
    trigger->mPlayed = true;
    return true;
}

bool OnSoundTriggerExit(uint32_t handle, uint32_t object)
{
    SoundTrigger* trigger = Find(handle);
    // A voice line stores no voice in the record, so leaving its volume stops nothing and returns
    // false.
    if (!trigger || trigger->mVoice == 0)
        return false;
    if (!ListenerAccepts(*trigger, object))
        return false;
    nAudio::StopSound(trigger->mVoice, trigger->mStopAtOnce ? 1 : 0);
    // Zero lets a repeatable trigger start afresh on the next entry, and keeps DestroySoundTrigger
    // from stopping the same voice twice.
    trigger->mVoice = 0;
    return true;
}

bool OnSoundTriggerEnter(cTriggerVolume* volume, cGameObject* object)
{
    return volume && object && OnSoundTriggerEnter(volume->mUserHandle, object->mHandle);
}

bool OnSoundTriggerExit(cTriggerVolume* volume, cGameObject* object)
{
    return volume && object && OnSoundTriggerExit(volume->mUserHandle, object->mHandle);
}
