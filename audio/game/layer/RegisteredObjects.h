// What the audio system's registries hold, as far as the registries use it: sounds by handle,
// groups by id, the audio-side objects of controls (timers) and objects tracked once per pass.
// Every one is reference counted; a registry holds one reference per entry.
#pragma once

#include "audio/game/layer/FloatSource.h"
#include "audio/game/layer/PropertyTargets.h"

#include <cstdint>

namespace Audio
{

// One playing sound.
class ISound
{
public:
    virtual ~ISound() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // The handle the game knows the sound by; 0 when it has none.
    virtual uint32_t GetHandle() const = 0;
    // The id of the sound's template, under which its instances are counted.
    virtual uint32_t GetSoundId() const = 0;
    // The sound's property interface, registered as the target of its handle.
    virtual IPropertyTarget* GetPropertyTarget() = 0;
    // The sound this one belongs to, or null.
    virtual ISound* GetParentSound() const = 0;
    // How many instances of the sound may play at once.
    virtual int32_t GetPolyphony() const = 0;
    // Takes the sound out of the system's sound list, if it is in it.
    virtual void UnlinkFromSoundList() = 0;
};

// A group of sounds and groups; registered as a property target under its group id.
class IGroup : public IPropertyTarget
{
public:
    virtual bool AddMember(IPropertyTarget* member) = 0;
    virtual bool RemoveMember(IPropertyTarget* member) = 0;
    virtual void Notify(uint32_t a, uint32_t b) = 0;
    // Let go of every member; the group is being released.
    virtual void Shutdown() = 0;
};

// The audio-side object of a control: a float source that the control's value events set.
// Detach is called once when the system lets go of all timers.
class ITimer : public IFloatSource
{
public:
    virtual void SetValue(float value) = 0;
};

// An object that hears of every audio pass once.
class ITrackedObject
{
public:
    virtual ~ITrackedObject() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual uint32_t GetTrackingId() const = 0;
    virtual void BeginPass(float step, uint32_t passCounter) = 0;
};

// An object of the update list, advanced by the audio thread's passes.
class IUpdatable
{
public:
    virtual ~IUpdatable() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void Update(float time, float step) = 0;
};

} // namespace Audio
