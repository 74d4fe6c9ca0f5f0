#pragma once
// AudioDecoder_Stream: the movie's sound. The audio chunks of the movie stream ("SC" chunks: a
// legacy chunked stream of a header, data and an end chunk) are collected as they arrive and,
// once the end chunk is there (or the stream has ended), queued whole on a movie voice of the
// audio middleware's movie sound service. The voice's records and read buffer ("tapOverhead")
// come from the allocator. A sound larger than kMaxSoundBytes is not played.

#include "sharing/movie/MovieChunkStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zo {
class ICoreAllocator;
}

namespace Movie {

class AudioDecoder_Stream
{
public:
    static constexpr uint32_t kReadBytes = 65536;
    static constexpr size_t kMaxSoundBytes = 64u << 20;

    ~AudioDecoder_Stream() { Close(); }

    // A voice for the audio chunks of stream; false (nothing kept) when none can be made.
    bool Open(Zo::ICoreAllocator* allocator, IMovieChunkStream* stream);
    // Takes every chunk the stream holds (releasing it); queues the sound once it is whole.
    void Pump();
    void Close();

    int32_t Voice() const { return mVoice; }
    bool Queued() const { return mQueued; }
    const std::vector<uint8_t>& Sound() const { return mSound; }

private:
    void QueueSound();

    Zo::ICoreAllocator* mpAllocator = nullptr;
    IMovieChunkStream* mpStream = nullptr;
    void* mpWork = nullptr;
    size_t mWorkBytes = 0;
    int32_t mVoice = -1;
    bool mQueued = false;
    bool mTooLarge = false;
    std::vector<uint8_t> mSound;
};

} // namespace Movie
