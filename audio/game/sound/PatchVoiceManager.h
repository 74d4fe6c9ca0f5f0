// Sound::cZoPDVoiceManager: the patch engine's voice host in the game. The patch engine's voice
// players start, steer and stop ordinary sounds of the audio system through it, on the audio
// thread. It also maps each running patch instance to the audio group of the patch voice that
// runs it, so that a patch's sounds join that group and take its position.
//
// Handles: sounds started for patches take ids of the internal ring (2001..3000); a control's
// handle is its name hash, so a patch's "control" object sets properties of the sound or group
// registered under that hash.
#pragma once

#include "audio/patches/VoiceHost.h"

#include <cstdint>
#include <unordered_map>

namespace Audio
{
class AudioSystem;
}

namespace Sound
{

class cZoPDVoiceManager final : public ZoPd::VoiceHost
{
public:
    static constexpr uint32_t kVoiceSettingsType = 0x03F51892;
    static constexpr uint32_t kSoundReleased = 0x03A129EE;
    static constexpr double kLatestStart = 2.0; // seconds a start may lie behind CurrentTime

    // Works on the given audio system (not referenced; it outlives the manager).
    explicit cZoPDVoiceManager(Audio::AudioSystem* audio) : mAudio(audio) {}
    ~cZoPDVoiceManager() override { mInstances.clear(); }

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // The start of the next 256-frame block of the middleware in seconds; 0 without a core.
    double CurrentTime() override;
    // False for a start more than 2 s late (no handle taken), without an audio system or a
    // free internal handle, or when the sound does not start (its handle is then posted back
    // as released). Otherwise the handle of the started sound.
    bool StartVoice(ZoPd::t_symbol sound, double startTime, ZoPd::IVoiceParameterIterator& parameters,
                    const ZoPd::VoiceOwner& owner, uint32_t* handle) override;
    void StopVoice(uint32_t handle) override;
    void PauseVoice(uint32_t handle, int32_t pause) override;
    // The handle is the name hash; always true.
    bool ResolveControl(uint32_t nameHash, const char* name, uint32_t* handle) override;
    bool SetVoiceSymbol(uint32_t handle, ZoPd::t_symbol parameter, ZoPd::t_symbol value) override;
    bool SetVoiceFloat(uint32_t handle, ZoPd::t_symbol parameter, float value) override;
    bool IsVoicePlaying(uint32_t handle) override;

    // The current value of every control parameter of the audio system, posted to the patch
    // engine as a float event of the control id, so that a new patch instance starts with them.
    void PushControlValues();

    // The audio group of the patch voice running an instance.
    void EnterInstance(int32_t instanceId, uint32_t groupId) { mInstances[instanceId] = groupId; }
    void RemoveInstance(int32_t instanceId) { mInstances.erase(instanceId); }
    // The group of an instance, or 0.
    uint32_t FindInstanceGroup(int32_t instanceId) const;

    // A new id for a patch voice's group: counted from 0x00010000 (above the handle rings),
    // never 0, skipping ids under which a group or target is registered.
    uint32_t AllocateGroupId();
    static constexpr uint32_t kFirstGroupId = 0x00010000;

private:
    uint32_t Hash(ZoPd::t_symbol s) const;

    Audio::AudioSystem* mAudio;
    int32_t mRefCount = 0;
    std::unordered_map<int32_t, uint32_t> mInstances; // instance id -> group id
    uint32_t mNextGroupId = kFirstGroupId;
};

} // namespace Sound
