#pragma once
// AudioRenderer_Mixer: the movie's sound output and its clock. It starts, pauses (speed 0) and
// resumes (normal speed) the audio decoder's voice, sets its volume, and reports its play
// position as the movie time while the voice plays (-1 otherwise, so the player's stopwatch
// keeps the time). Stopping does nothing: the voice ends when the audio decoder closes.

#include "sharing/movie/MovieRenderer.h"
#include "sharing/movie/MovieTimer.h"

namespace Movie {

class AudioDecoder_Stream;

class AudioRenderer_Mixer final : public IMovieAudioOutput, public IMovieClock
{
public:
    explicit AudioRenderer_Mixer(AudioDecoder_Stream* decoder) : mpDecoder(decoder) {}

    bool Open(Zo::ICoreAllocator*, const void*, uint32_t) override { return true; }
    int32_t Latency() override { return 0; }
    void SetNotification(AudioNotificationFn callback, void* user) override
    {
        mNotification = callback;
        mpUser = user;
    }
    void Start() override;
    void Pause() override;
    void Resume() override;
    void Stop() override {}
    void SetVolume(float volume);
    float Volume() const { return mVolume; }

    int64_t TimeMilliseconds() override;

private:
    AudioDecoder_Stream* mpDecoder;
    AudioNotificationFn mNotification = nullptr;
    void* mpUser = nullptr;
    int32_t mVoice = -1;
    float mVolume = 1.0f;
};

} // namespace Movie
