#pragma once
// The movie sound service: a movie's sound is a legacy chunked stream ("SCHl", "SCDl", "SCEl"
// chunks, ChunkedStream.h) that the movie player collects from its movie file and hands over
// in memory. The service starts the legacy library on the running System (once; it keeps
// running), and a movie voice is one legacy stream in memory the caller provides: its sound is
// queued as one request, its play position is the frames the mixer has taken from it, its speed is the stream's pitch (4096 = normal, 0 = held) and its volume the
// stream's. Every call takes the System's command lock, as the legacy library does.
// Return codes: Sfx4Errors.h (negative on failure).

#include <cstddef>
#include <cstdint>

namespace tz::audio::sfx4 {

constexpr int32_t kMovieSpeedNormal = 4096;

// 0 when the service runs (started now or before); kNotInitialised without a System or its
// mixing thread.
int32_t StartMovieSound();
// Closes every movie voice still open; the library keeps running.
void StopMovieSound();
bool MovieSoundRunning();

// Bytes a movie voice needs (its records and a read buffer of readBytes).
size_t MovieVoiceMemory(uint32_t readBytes);
// A voice over the memory block (at least MovieVoiceMemory bytes); its handle, or negative.
int32_t CreateMovieVoice(void* memory, size_t bytes);
// Queues the whole chunked stream (bytes stay valid until the voice is released); the request
// handle, or negative.
int32_t QueueMovieSound(int32_t voice, const void* stream, uint64_t bytes);
// Milliseconds played of the queued sound, or -1 while the voice does not play.
int64_t MovieVoicePosition(int32_t voice);
int32_t SetMovieVoiceSpeed(int32_t voice, int32_t speed);
int32_t SetMovieVoiceVolume(int32_t voice, float volume);
void ReleaseMovieVoice(int32_t voice);

} // namespace tz::audio::sfx4
