/*
 * Keeps a list of the streams opened for movies and passes a call on to the stream library when
 * the handle is found in that list. A voice is created over caller memory, then given its sound,
 * polled and steered, and finally released, which stops and closes the stream and drops its entry.
 * The list has no lock of its own.
 */
#include "audio/middleware/sfx4/MovieSound.h"

#include "audio/middleware/core/System.h"
#include "audio/middleware/sfx4/LegacyStreams.h"
#include "audio/middleware/sfx4/Sfx4Errors.h"
#include "audio/middleware/sfx4/Sfx4Library.h"

#include <mutex>
#include <vector>

namespace tz::audio::sfx4 {

namespace {

constexpr uint32_t kRequests = 2;
constexpr uint32_t kDepth = 8;

struct cMovieVoice
{
    int32_t mStream = -1;
    // Stays -1 until a sound is queued, and MovieVoicePosition answers -1 until then.
    int32_t mRequest = -1;
};

// The voices the service opened (main thread only).
std::vector<cMovieVoice>& Voices()
{
    static std::vector<cMovieVoice> voices;
    return voices;
}

cMovieVoice* Find(int32_t voice)
{
    for (cMovieVoice& v : Voices())
        if (v.mStream == voice)
            return &v;
    return nullptr;
}

} // namespace

int32_t StartMovieSound()
{
    if (IsInitialised())
        return 0;
    // The library starts once the mixing thread has run a command batch: without that thread
    // the start would wait for ever, so the movie stays silent instead.
    core::System* system = core::System::Get();
    if (!system || system->GetMixingThread() == 0)
        return kNotInitialised;
    return Start(*system);
}

void StopMovieSound()
{
    // Each release erases the entry it was given, so the list shrinks until the loop ends.
    while (!Voices().empty())
        ReleaseMovieVoice(Voices().back().mStream);
}

bool MovieSoundRunning() { return IsInitialised(); }

size_t MovieVoiceMemory(uint32_t readBytes)
{
    return StreamMemoryNeeded(kRequests, kDepth) + 16 + (readBytes < 4096 ? 4096 : readBytes);
}

int32_t CreateMovieVoice(void* memory, size_t bytes)
{
    const int32_t stream = OpenStream(PlayParameters{}, kRequests, kDepth, memory, bytes);
    if (stream >= 0)
        Voices().push_back({stream, -1});
    return stream;
}

int32_t QueueMovieSound(int32_t voice, const void* stream, uint64_t bytes)
{
    cMovieVoice* v = Find(voice);
    if (!v)
        return kBadHandle;
    const int32_t request = QueueRequest(voice, 0, stream, bytes, 1);
    // A refused request leaves the earlier handle in place.
    if (request >= 0)
        v->mRequest = request;
    return request;
}

int64_t MovieVoicePosition(int32_t voice)
{
    cMovieVoice* v = Find(voice);
    if (!v || v->mRequest < 0)
        return -1;
    StreamStatusInfo stream;
    if (GetStreamStatus(voice, stream) != 0 || stream.playback != 1 || stream.sampleRate == 0)
        return -1;
    // Multiplying before dividing keeps the fraction of a second: 24000 frames at 48000 Hz give
    // 500, where dividing first would give 0.
    return int64_t(stream.playedFrames * 1000 / stream.sampleRate);
}

int32_t SetMovieVoiceSpeed(int32_t voice, int32_t speed)
{
    return Find(voice) ? SetStreamPitch(voice, speed) : kBadHandle;
}

int32_t SetMovieVoiceVolume(int32_t voice, float volume)
{
    return Find(voice) ? SetStreamVolume(voice, -1, volume) : kBadHandle;
}

void ReleaseMovieVoice(int32_t voice)
{
    std::vector<cMovieVoice>& voices = Voices();
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i].mStream == voice) {
            // The stream is stopped before it is closed. An unknown handle falls through the loop
            // and changes nothing.
            StopStream(voice);
            CloseStream(voice);
            voices.erase(voices.begin() + long(i));
            return;
        }
}

} // namespace tz::audio::sfx4
