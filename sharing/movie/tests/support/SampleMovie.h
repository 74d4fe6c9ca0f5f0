#pragma once
// The sample movie: a small VP6 movie made with the VP6 test encoder (key and inter frames of
// a coloured pattern with a bright square that moves across it), written in the VP6 container
// ("MVhd", then one "MV0F" chunk per frame, optionally "SC" sound chunks between them) or
// wrapped in an AVI file that an outside decoder reads. The build's sample data and the movie
// tests both use it.

#include <cstdint>
#include <vector>

namespace MovieSample {

using Bytes = std::vector<uint8_t>;

struct cSampleMovie
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mRate = 0;   // frames per second = rate / scale
    uint32_t mScale = 1;
    std::vector<Bytes> mFrames;  // compressed VP6 frames; an empty one repeats the picture
    std::vector<bool> mKeys;
};

// width and height in whole macroblocks (multiples of 16); a key frame every keyInterval.
cSampleMovie MakeSampleMovie(uint32_t width, uint32_t height, uint32_t frames, uint32_t rate, uint32_t keyInterval);

// The "MVhd" header chunk (32 bytes) with the given fields.
Bytes Vp6MovieHeader(uint32_t width, uint32_t height, uint32_t frameCount, uint32_t rate, uint32_t scale);
// A chunk of the tag (4 characters) around the payload.
Bytes Chunk(const char* tag, const Bytes& payload);
// A sound in the legacy chunked form, as the movie's "SC" chunks: an "SCHl" header (mono 16-bit
// PCM at rate), chunks "SCDl" of framesPerChunk frames of a sine of the frequency and amplitude,
// and an "SCEl" end.
std::vector<Bytes> SampleSound(uint32_t rate, uint32_t framesPerChunk, uint32_t chunks, double frequency,
                               double amplitude);
// The whole movie in the VP6 container; soundChunks (each a whole "SC" chunk) are placed one
// after each frame while they last.
Bytes WriteVp6Movie(const cSampleMovie& movie, const std::vector<Bytes>& soundChunks = {});

} // namespace MovieSample
