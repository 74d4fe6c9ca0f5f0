/*
 * Builds small VP6 movies in memory: MakeSampleMovie describes and encodes the frames, SampleSound
 * makes a sine tone as sound chunks, and WriteVp6Movie joins both behind a header. Key frames
 * carry a fixed pattern, and the frames between them move a bright square over it. Chunk wraps
 * video and sound payloads alike, and the header and chunk sizes are little-endian.
 */
#include "sharing/movie/tests/support/SampleMovie.h"

#include "sharing/vp6/tests/support/VP6TestDecoding.h"
#include "sharing/vp6/tests/support/VP6TestEncoder.h"

#include <algorithm>
#include <cmath>

namespace MovieSample {

namespace {

// Writes the low 16 bits, low byte first, into bytes that must already exist; higher bits are
// dropped, so a width of 65536 would be stored as 0.
void Put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The macroblock the square covers in frame n.
uint32_t SquareAt(uint32_t n, uint32_t macroblocks)
{
    // With 12 macroblocks the square visits 0, 5, 10, 3, 8 and so on. A count divisible by 5 makes
    // it return early: with 20 it cycles through 0, 5, 10, 15.
    return (n * 5) % macroblocks;
}

vp6test::FrameDescription Describe(uint32_t n, bool key, bool previousWasKey, uint32_t rows, uint32_t columns,
                                   uint32_t quantizer)
{
    vp6test::FrameDescription f = key ? vp6test::KeyFrame(rows, columns) : vp6test::InterFrame(rows, columns, 0);
    f.mQuantizer = quantizer;
    const uint32_t count = rows * columns;
    for (uint32_t m = 0; m < count; ++m)
    {
        vp6test::MacroblockDescription& mb = f.mMacroblocks[m];
        if (key)
        {
            // A pattern of luma steps and chroma tints across the picture.
            const uint32_t column = m % columns;
            for (int b = 0; b < 4; ++b)
                mb.mBlocks[b].mCoefficients[0] = int16_t(b == 0 && column == 0 ? -4 : 2);
            mb.mBlocks[4].mCoefficients[0] = int16_t(m == 0 ? -125 : (column == 0 ? -2 : 0));
            mb.mBlocks[5].mCoefficients[0] = int16_t(m == 0 ? -131 : (column == 0 ? 1 : 0));
            // Varies with the frame number so that key frames can differ: with a key every 4
            // frames, frames 0, 4 and 8 get 1, 2 and 3.
            mb.mBlocks[0].mCoefficients[1] = int16_t(n % 3 + 1);
        }
        else
        {
            int16_t change = 0;
            // The square is added at its new place and taken away from its old one. With 12
            // macroblocks, frame 2 puts +24 on macroblock 10 and -24 on 5. After a key frame there
            // is nothing to take away, because key frames draw no square.
            if (m == SquareAt(n, count))
                change = 24;
            else if (!previousWasKey && m == SquareAt(n - 1, count))
                change = -24;
            for (int b = 0; b < 4; ++b)
                mb.mBlocks[b].mCoefficients[0] = change;
        }
    }
    return f;
}

} // namespace

cSampleMovie MakeSampleMovie(uint32_t width, uint32_t height, uint32_t frames, uint32_t rate, uint32_t keyInterval)
{
    // Both sides should be multiples of 16: a width of 100 gives 6 columns, or 96 pixels, while
    // mWidth would still say 100.
    const uint32_t rows = height / 16, columns = width / 16;
    cSampleMovie movie;
    movie.mWidth = width;
    movie.mHeight = height;
    movie.mRate = rate;
    movie.mScale = 1;
    // Streams that pass through the boolean coder's half-probability state are made again at
    // another quantizer: outside decoders part from the exact arithmetic there.
    for (uint32_t quantizer = 20; quantizer < 60; ++quantizer)
    {
        // Each attempt starts with a new encoder and empty lists, since the frames of a rejected
        // stream must not carry over into the next.
        vp6test::cVP6Encoder encoder;
        movie.mFrames.clear();
        movie.mKeys.clear();
        bool lazy = false;
        for (uint32_t n = 0; n < frames; ++n)
        {
            const bool key = keyInterval == 0 ? n == 0 : n % keyInterval == 0;
            // The n > 0 test keeps n - 1 from wrapping around at frame 0. An interval of 0 means
            // that only frame 0 is a key frame.
            const bool previousWasKey = n > 0 && (keyInterval == 0 ? n - 1 == 0 : (n - 1) % keyInterval == 0);
            movie.mFrames.push_back(encoder.EncodeFrame(Describe(n, key, previousWasKey, rows, columns, quantizer)));
            movie.mKeys.push_back(key);
            // The encoder reports on its last frame only, so the answer is gathered after each
            // one; a single hit rejects the whole stream.
            lazy = lazy || encoder.LastFrameReachedLazyState() || encoder.LastFrameClampedACount();
        }
        // If no quantizer from 20 to 59 passes, the stream made with 59 is the one returned.
        if (!lazy)
            break;
    }
    return movie;
}

Bytes Vp6MovieHeader(uint32_t width, uint32_t height, uint32_t frameCount, uint32_t rate, uint32_t scale)
{
    // Offsets not written below, such as 8 to 11 and 20 to 23, stay zero.
    Bytes b(32, 0);
    b[0] = 'M', b[1] = 'V', b[2] = 'h', b[3] = 'd';
    Put32(b, 4, 32);
    Put16(b, 12, width);
    Put16(b, 14, height);
    Put32(b, 16, frameCount);
    Put32(b, 24, rate);
    Put16(b, 28, scale);
    return b;
}

Bytes Chunk(const char* tag, const Bytes& payload)
{
    Bytes b(payload.size() + 8, 0);
    for (int i = 0; i < 4; ++i)
        b[size_t(i)] = uint8_t(tag[i]);
    // The size includes the 8 bytes of tag and size, so an empty payload gives a chunk of size 8.
    Put32(b, 4, uint32_t(payload.size() + 8));
    std::copy(payload.begin(), payload.end(), b.begin() + 8);
    return b;
}

std::vector<Bytes> SampleSound(uint32_t rate, uint32_t framesPerChunk, uint32_t chunks, double frequency,
                               double amplitude)
{
    // Total over all chunks, written into the tag list high byte first, unlike the chunk fields.
    // The rate gets two bytes there: 22050 becomes 86, 34, and values above 65535 do not fit.
    const uint32_t frames = framesPerChunk * chunks;
    std::vector<Bytes> out;
    // The "PT" tag list: channels (130), rate (132), codec 8 (16-bit PCM, 160), total frames (133).
    out.push_back(Chunk("SCHl", {'P', 'T', 0, 0, 130, 1, 1, 132, 2, uint8_t(rate >> 8), uint8_t(rate), 160, 1, 8, 133,
                                 4, uint8_t(frames >> 24), uint8_t(frames >> 16), uint8_t(frames >> 8), uint8_t(frames),
                                 255}));
    const double pi = 3.14159265358979323846;
    for (uint32_t c = 0; c < chunks; ++c)
    {
        Bytes body(8 + size_t(framesPerChunk) * 2, 0);
        Put32(body, 0, framesPerChunk);
        Put32(body, 4, 0);  // channel 0 from the end of the offset table
        for (uint32_t i = 0; i < framesPerChunk; ++i)
        {
            // Time runs on across chunks, so the tone has no jump at a boundary: with 100 frames
            // per chunk, sample 5 of chunk 2 is number 205.
            const double t = double(c * framesPerChunk + i) / rate;
            // The amplitude must stay within 32767 for the rounded value to fit 16 bits.
            const auto sample = int16_t(std::lround(amplitude * std::sin(2.0 * pi * frequency * t)));
            Put16(body, 8 + size_t(i) * 2, uint16_t(sample));
        }
        out.push_back(Chunk("SCDl", body));
    }
    // An empty chunk closes the list, which therefore has two entries more than the number of data
    // chunks.
    out.push_back(Chunk("SCEl", {}));
    return out;
}

Bytes WriteVp6Movie(const cSampleMovie& movie, const std::vector<Bytes>& soundChunks)
{
    Bytes out = Vp6MovieHeader(movie.mWidth, movie.mHeight, uint32_t(movie.mFrames.size()), movie.mRate, movie.mScale);
    size_t sound = 0;
    for (const Bytes& frame : movie.mFrames)
    {
        const Bytes chunk = Chunk("MV0F", frame);
        out.insert(out.end(), chunk.begin(), chunk.end());
        // One sound chunk follows each frame while there are any, so the sound header comes right
        // after the first picture.
        if (sound < soundChunks.size())
        {
            out.insert(out.end(), soundChunks[sound].begin(), soundChunks[sound].end());
            ++sound;
        }
    }
    // Sound left over when the frames run out goes to the end: 3 frames and 5 sound chunks give V
    // S V S V S S S.
    for (; sound < soundChunks.size(); ++sound)
        out.insert(out.end(), soundChunks[sound].begin(), soundChunks[sound].end());
    return out;
}

} // namespace MovieSample
