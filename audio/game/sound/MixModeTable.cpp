/*
 * Shares each mix sound among the modes that want it and mirrors each added mode as a control of
 * the audio system. Sounds run under reserved handles: AcquireMixSound allocates one and starts
 * the sound, and ReleaseMixSound at count zero either stops it or leaves it paused in the map.
 * UpdateMixSounds has to be called with the frame time for paused sounds to expire. ClearMixModes
 * takes things down in order: modes are deactivated, then their controls and references go, then
 * the remaining sounds are stopped.
 */
#include "audio/game/sound/MixModeTable.h"

#include "audio/game/sound/AudioEvents.h"
#include "audio/game/sound/MixMode.h"

#include "audio/game/layer/AudioSystem.h"

namespace Sound
{

namespace
{

constexpr uint32_t kMessageIds[2] = {cMixModeTable::kRestartDoneMessage, cMixModeTable::kSecondMessage};

uint32_t AllocateReservedHandle()
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    return system ? system->AllocateReservedHandle() : 0;
}

void ReleaseReservedHandle(uint32_t handle)
{
    if (Audio::AudioSystem* system = Audio::AudioSystem::Get())
        system->ReleaseReservedHandle(handle);
}

// A mix mode as a control of the audio system: its id and its value (1 while active) reach the
// audio thread, where primitives and patches follow it like any control.
class cMixModeControl final : public Audio::IControl
{
public:
    // The control's own count starts at 0, so its creator must take a reference before passing it
    // on. The mode's reference is held until Detach.
    explicit cMixModeControl(cMixMode* mode) : mMode(mode) { mMode->AddRef(); }
    ~cMixModeControl() override { Detach(); }
    void AddRef() override { ++mRefs; }
    void Release() override
    {
        if (--mRefs <= 0)
            delete this;
    }
    bool IsValid() const override { return mMode != nullptr; }
    // Clearing mMode keeps a second call, such as the destructor's after an explicit Detach, from
    // releasing the mode twice. From then on the id and the value read 0 and IsValid is false.
    void Detach() override
    {
        if (mMode)
            mMode->Release();
        mMode = nullptr;
    }
    uint32_t GetId() const override { return mMode ? mMode->GetId() : 0; }
    float GetValue() const override { return mMode ? mMode->GetValue() : 0.0f; }
    bool HasChanged() const override { return mMode && mMode->IsChanged(); }
    // The argument is ignored: the mode is acknowledged with its own current stamp.
    void MarkSent(uint32_t) override
    {
        if (mMode)
            mMode->Acknowledge(mMode->GetStamp());
    }
    void Advance(float, uint32_t) override {}

private:
    cMixMode* mMode;
    int32_t mRefs = 0;
};

void RemoveControlOf(uint32_t id)
{
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    Audio::IControl* control = nullptr;
    if (system == nullptr || !system->FindControl(id, control) || control == nullptr)
        return;
    system->RemoveControl(control);
    control->Release(); // the reference FindControl gave
}

} // namespace

cMixModeTable::~cMixModeTable()
{
    mRegistration.Remove();
    for (auto& [id, mode] : mModes)
    {
        mode->Unload();
        mode->Release();
    }
}

int32_t cMixModeTable::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    delete this;
    return 0;
}

bool cMixModeTable::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    return messageId == kRestartDoneMessage || messageId == kSecondMessage;
}

void cMixModeTable::RegisterMessages(Zo::Messaging::MessageServer* server)
{
    mRegistration.Register(server, this, kMessageIds, 2);
}

bool cMixModeTable::AddMixMode(uint32_t id, cMixMode* mode)
{
    if (mode == nullptr || mModes.count(id) != 0)
        return false;
    mode->AddRef();
    mModes[id] = mode;
    if (Audio::AudioSystem* system = Audio::AudioSystem::Get())
    {
        auto* control = new cMixModeControl(mode);
        // Held across AddControl because the count starts at 0. If the system does not keep the
        // control, the Release below is the last one and deletes it.
        control->AddRef();
        system->AddControl(control);
        control->Release(); // the audio system holds it when it took it
    }
    return true;
}

cMixMode* cMixModeTable::FindMixMode(uint32_t id) const
{
    auto it = mModes.find(id);
    return it == mModes.end() ? nullptr : it->second;
}

bool cMixModeTable::ActivateMixMode(uint32_t id)
{
    cMixMode* mode = FindMixMode(id);
    if (mode == nullptr)
        return false;
    mode->Activate();
    return true;
}

bool cMixModeTable::DeactivateMixMode(uint32_t id, bool stop)
{
    cMixMode* mode = FindMixMode(id);
    if (mode == nullptr)
        return false;
    mode->Deactivate(stop);
    return true;
}

void cMixModeTable::AcquireMixSound(uint32_t soundId)
{
    auto it = mSounds.find(soundId);
    if (it != mSounds.end())
    {
        // Count 0 marks a sound kept paused, so its first new user resumes the same voice.
        // mPausedTime may stay stale here: it is read only at count 0, and ReleaseMixSound zeroes
        // it on the way there.
        if (it->second.mCount++ == 0)
            PostVoicePause(it->second.mHandle, 0);
        return;
    }
    MixSound sound;
    sound.mHandle = AllocateReservedHandle();
    sound.mCount = 1;
    StartSound(soundId, sound.mHandle);
    mSounds[soundId] = sound;
}

void cMixModeTable::ReleaseMixSound(uint32_t soundId, bool stop)
{
    auto it = mSounds.find(soundId);
    if (it == mSounds.end() || it->second.mCount <= 0)
        return; // a kept-paused sound has no count left to release
    // With two users, the first release takes the count from 2 to 1 and the sound plays on; the
    // second reaches 0 and goes on to stop or pause it.
    if (--it->second.mCount > 0)
        return;
    if (stop)
    {
        Sound::StopSound(it->second.mHandle, 1);
        ReleaseReservedHandle(it->second.mHandle);
        mSounds.erase(it);
        return;
    }
    it->second.mPausedTime = 0.0f;
    PostVoicePause(it->second.mHandle, 1);
}

void cMixModeTable::StopAndForget(std::map<uint32_t, MixSound>::iterator it)
{
    Sound::StopSound(it->second.mHandle, 0);
    ReleaseReservedHandle(it->second.mHandle);
    mSounds.erase(it);
}

void cMixModeTable::ClearMixModes()
{
    std::map<uint32_t, cMixMode*> modes;
    // Swapped out first, so a lookup by id during the teardown finds no mode, and the loops walk a
    // map that calls back into the table cannot change.
    modes.swap(mModes);
    for (auto& [id, mode] : modes)
        mode->Deactivate(false);
    for (auto& [id, mode] : modes)
    {
        RemoveControlOf(id);
        mode->Unload();
        mode->Release();
    }
    while (!mSounds.empty())
        StopAndForget(mSounds.begin());
    mRegistration.Remove();
}

void cMixModeTable::UpdateMixSounds(float seconds)
{
    for (auto it = mSounds.begin(); it != mSounds.end();)
    {
        // Taken before StopAndForget can erase the entry; erasing from a std::map leaves the
        // iterators to its other entries valid.
        auto next = std::next(it);
        if (it->second.mCount == 0)
        {
            it->second.mPausedTime += seconds;
            // The comparison is strict: with frames of 0.25 s a sound reaches 0.25, then 0.5 and
            // is still kept, and stops on the third update at 0.75.
            if (it->second.mPausedTime > kKeepPausedSeconds)
                StopAndForget(it);
        }
        it = next;
    }
}

} // namespace Sound
