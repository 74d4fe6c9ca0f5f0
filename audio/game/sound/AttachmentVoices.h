// Sound::cAttachmentVoices: the voice operations of creature attachments over the audio system,
// all on the game thread. A voice is a sound handle: it plays while its handle is active, it is
// moved and stopped by events to the audio thread, and its level is the sample voice's meter
// reading, watched from the first time it is asked for (0 until the first report arrives).
// Releasing drops the handle's reservation and the watch.
#pragma once

#include "audio/game/IAttachmentVoices.h"

#include <cstdint>
#include <unordered_set>

namespace Audio
{
class AudioSystem;
}

namespace Sound
{

class cAttachmentVoices final : public Audio::IAttachmentVoices
{
public:
    explicit cAttachmentVoices(Audio::AudioSystem& system) : mSystem(system) {}

    bool IsPlaying(uint32_t voice) override;
    void SetPosition(uint32_t voice, const float position[3]) override;
    float GetLevel(uint32_t voice) override;
    void Stop(uint32_t voice, bool hard) override;
    void Release(uint32_t voice) override;

    bool IsWatched(uint32_t voice) const { return mWatched.count(voice) != 0; }

private:
    void Watch(uint32_t voice, bool on);

    Audio::AudioSystem& mSystem;
    std::unordered_set<uint32_t> mWatched; // voices whose level the audio thread reports
};

} // namespace Sound
