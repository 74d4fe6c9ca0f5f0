/*
 * Lets the game position, meter, stop and release voices by handle, mostly by sending events to
 * the audio system. Handle 0 means no voice and is ignored throughout. The first level query for a
 * voice turns on its meter, and mWatched remembers this so that the request is sent once.
 * Releasing a voice, or finding that it has ended, clears that entry.
 */
#include "audio/game/sound/AttachmentVoices.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/MessageEvents.h"
#include "audio/game/sound/GameSampleVoice.h"

namespace Sound
{

bool cAttachmentVoices::IsPlaying(uint32_t voice)
{
    if (voice != 0 && mSystem.IsHandleActive(voice))
        return true;
    mWatched.erase(voice); // an ended voice handle may come back for another sound
    return false;
}

void cAttachmentVoices::SetPosition(uint32_t voice, const float position[3])
{
    if (voice == 0 || position == nullptr)
        return;
    mSystem.BeginEvent(Audio::EventIds::kSoundPosition);
    mSystem.AddInt(Audio::RecordIds::kHandle, int32_t(voice));
    mSystem.AddFloat(Audio::RecordIds::kPositionX, position[0]);
    mSystem.AddFloat(Audio::RecordIds::kPositionY, position[1]);
    mSystem.AddFloat(Audio::RecordIds::kPositionZ, position[2]);
    mSystem.SendEvent();
}

float cAttachmentVoices::GetLevel(uint32_t voice)
{
    if (!IsPlaying(voice))
        return 0.0f;
    // Done after the check that the voice plays, which drops old entries: a handle reused for a
    // new sound is thus watched again.
    if (!IsWatched(voice))
        Watch(voice, true);
    float level = 0.0f;
    if (!mSystem.GetVoiceProperty(voice, cSampleVoice::kLevel, level))
        return 0.0f;
    // The meter's RMS is 0 to 1 for samples in range; anything else (not a number too) is cut.
    return level > 0.0f ? (level < 1.0f ? level : 1.0f) : 0.0f;
}

void cAttachmentVoices::Stop(uint32_t voice, bool hard)
{
    if (voice == 0)
        return;
    mSystem.BeginEvent(Audio::EventIds::kStopSound);
    mSystem.AddInt(Audio::RecordIds::kHandle, int32_t(voice));
    mSystem.AddInt(Audio::RecordIds::kStopMode, hard ? 1 : 0);
    mSystem.SendEvent();
}

void cAttachmentVoices::Release(uint32_t voice)
{
    if (voice == 0)
        return;
    // The meter is turned off first, while the handle is still reserved and can't name another
    // sound.
    if (IsWatched(voice))
        Watch(voice, false);
    mSystem.ReleaseReservedHandle(voice);
}

void cAttachmentVoices::Watch(uint32_t voice, bool on)
{
    mSystem.BeginEvent(on ? Audio::EventIds::kWatchProperty : Audio::EventIds::kUnwatchProperty);
    mSystem.AddInt(Audio::RecordIds::kHandle, int32_t(voice));
    mSystem.AddInt(Audio::RecordIds::kPropertyId, int32_t(cSampleVoice::kLevel));
    mSystem.SendEvent();
    if (on)
        mWatched.insert(voice);
    else
        mWatched.erase(voice);
}

} // namespace Sound
