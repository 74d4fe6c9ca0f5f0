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
    modes.swap(mModes);
    for (auto& [id, mode] : modes)
        mode->Deactivate(false);
    for (auto& [id, mode] : modes)
    {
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
        auto next = std::next(it);
        if (it->second.mCount == 0)
        {
            it->second.mPausedTime += seconds;
            if (it->second.mPausedTime > kKeepPausedSeconds)
                StopAndForget(it);
        }
        it = next;
    }
}

} // namespace Sound
