// Sound::cPatchVoice: the voice of templates whose voice type is a patch bundle. It makes no
// sound itself: it runs one instance of the patch. Playing opens the patch's play gate,
// properties of the sound become patch parameters, and properties the patch does not take go
// to an audio group the voice creates for its lifetime, whose members are the sounds the patch
// starts. The group's id comes from the voice manager's counter (above the handle rings).
#pragma once

#include "audio/game/sound/ClassPool.h"

#include "audio/game/layer/RegisteredObjects.h"
#include "audio/game/layer/Voice.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class IResourceObject;

namespace Audio
{
class AudioSystem;
}

namespace Sound
{

class cZoPDVoiceManager;

class cPatchVoice final : public Zo::tCounted<Audio::IVoice, int32_t>
{
public:
    // Blocks of exactly this class's size come from its pool; `new` gives null when the pool
    // cannot grow.
    QM_SOUND_POOLED(cPatchVoice)

    static constexpr uint32_t kVoiceType = 0x022D2C83;
    static constexpr uint32_t kPlayGate = 0x411CB4F7;
    static constexpr uint32_t kVoiceFinished = 0x03A0FD6E;
    static constexpr uint32_t kEffectiveGain = 0xC2D1F579;
    static constexpr uint32_t kMinDistance = 0x0F616B72; // "mindistance"
    static constexpr uint32_t kMaxDistance = 0x03593710; // "maxdistance"
    enum : uint32_t
    {
        kAcquired = 0x1,
        kRegistered = 0x2,
        kPlaying = 0x40,
        kStopped = 0x80,
    };

    // The manager is referenced for the voice's lifetime; both may be null (the voice then
    // cannot be acquired).
    cPatchVoice(Audio::AudioSystem& system, cZoPDVoiceManager* manager);
    cPatchVoice(const cPatchVoice&) = delete;
    cPatchVoice& operator=(const cPatchVoice&) = delete;

    // ---- Audio::IVoice
    // False without a patch engine, when acquired already, without the patch resource or when
    // the engine refuses an instance of the patch.
    bool Acquire() override;
    bool Unload() override;
    bool Prepare() override { return true; }
    bool Play(double startTime) override;
    bool Stop() override;
    bool SetPaused(bool paused) override;
    bool IsPaused() const override { return mPauseRequest; }
    void SetId(uint32_t id) override { mVoiceId = id; }
    void SetResourceKey(uint32_t instance, uint32_t type, uint32_t group) override { mKey = {instance, type, group}; }
    // The patch's parameter; else false for the distances, else the voice's group property.
    bool SetFloat(uint32_t id, float value, bool defer) override;
    bool GetFloat(uint32_t id, float& out) override;
    bool SetString(uint32_t id, const char* text, uint32_t length) override;
    void SetPropertySource(Audio::IPropertyList* source) override;
    void SetAttenuationEnabled(bool) override {}
    float Attenuation(float, float, float, float) override { return 1.0f; }
    bool LoadProperties() override { return true; }
    bool UpdateLoading() override { return true; }

    // Every frame while registered: a stopped voice leaves the updates and lets its own
    // reference go; a patch that ended posts the voice-finished notification and stops.
    void Update(float step);

    // Sets the instance's float parameter; false without an instance or when the patch has no
    // such parameter.
    bool SetPatchFloat(uint32_t id, float value);

    uint32_t GetGroupId() const { return mGroupId; }
    int32_t GetInstanceId() const { return mInstanceId; }
    uint32_t GetFlags() const { return mFlags; }

private:
    // The voice as the audio system's updates see it; its references are the voice's.
    class cUpdater final : public Audio::IUpdatable
    {
    public:
        explicit cUpdater(cPatchVoice& voice) : mVoice(voice) {}
        void AddRef() override { mVoice.AddRef(); }
        void Release() override { mVoice.Release(); }
        void Update(float, float step) override { mVoice.Update(step); }

    private:
        cPatchVoice& mVoice;
    };

    ~cPatchVoice() override;

    Audio::AudioSystem& mSystem;
    cZoPDVoiceManager* mManager;
    Zo::ResourceKey mKey{};
    int32_t mInstanceId = -1;
    IResourceObject* mResource = nullptr;       // with a reference
    uint32_t mVoiceId = 0;
    uint32_t mGroupId = 0;
    uint32_t mFlags = 0;
    Audio::IPropertyList* mProperties = nullptr; // with a reference
    bool mPauseRequest = false;
    cUpdater mUpdater{*this};
};

} // namespace Sound
