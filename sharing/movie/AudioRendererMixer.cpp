/*
 * Start copies the voice number from the decoder, and the other calls work on that copy; a
 * negative number means no voice, and the mixer is then left alone.
 */
#include "sharing/movie/AudioRendererMixer.h"

#include "sharing/movie/AudioDecoderStream.h"

#include "audio/middleware/sfx4/MovieSound.h"

namespace Movie {

void AudioRenderer_Mixer::Start()
{
    mVoice = mpDecoder ? mpDecoder->Voice() : -1;
    if (mVoice >= 0)
    {
        tz::audio::sfx4::SetMovieVoiceVolume(mVoice, mVolume);
        tz::audio::sfx4::SetMovieVoiceSpeed(mVoice, tz::audio::sfx4::kMovieSpeedNormal);
    }
}

void AudioRenderer_Mixer::Pause()
{
    if (mVoice >= 0)
        tz::audio::sfx4::SetMovieVoiceSpeed(mVoice, 0);
}

void AudioRenderer_Mixer::Resume()
{
    if (mVoice >= 0)
        tz::audio::sfx4::SetMovieVoiceSpeed(mVoice, tz::audio::sfx4::kMovieSpeedNormal);
}

void AudioRenderer_Mixer::SetVolume(float volume)
{
    // Kept even without a voice, so a volume set before Start is applied by Start.
    mVolume = volume;
    if (mVoice >= 0)
        tz::audio::sfx4::SetMovieVoiceVolume(mVoice, volume);
}

int64_t AudioRenderer_Mixer::TimeMilliseconds()
{
    // The voice of a movie that has stopped is gone: its decoder no longer names it.
    if (mVoice < 0 || !mpDecoder || mpDecoder->Voice() != mVoice)
        return -1;
    return tz::audio::sfx4::MovieVoicePosition(mVoice);
}

} // namespace Movie
