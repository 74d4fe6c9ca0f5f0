#pragma once
// The frame reader of a decoder instance: walks the player's chunk ring beside the codec,
// delivering exactly the frames of each chunk (a chunk starts at its frames-to-skip value)
// and releasing every entry it has read (its frame count set to 0). Codecs with fixed frames
// decode a codec frame at a time into the block store; what a call does not take is
// delivered first by the next one.

#include <cstdint>

namespace tz::audio::codecs {
struct ChunkEntry;
struct DecodeOutput;
struct DecoderInstance;
} // namespace tz::audio::codecs

namespace tz::audio::dsp {

class FrameReader
{
public:
    // Reads decoder over ring (size entries), from entry 0; also hands the ring to the decoder.
    void Attach(codecs::DecoderInstance* decoder, codecs::ChunkEntry* ring, uint32_t size);
    // Adds n to the position in the current entry; at the entry's end releases it and moves
    // to the next (wrapping), whose position starts at its frames-to-skip value.
    void AdvanceFrames(uint32_t n);
    // Delivers up to n frames per channel into output and returns how many: fewer when the
    // ring has no further chunk (an entry with 0 frames) or the codec produces nothing.
    uint32_t ReadFrames(const codecs::DecodeOutput& output, uint32_t n);

    uint32_t GetEntryIndex() const { return mIndex; }
    uint32_t GetLeftover() const { return mLeftover; }

private:
    // The current entry when it holds a chunk (its position set on first sight), else null.
    codecs::ChunkEntry* Current();
    // Sets entry's frame count to 0 and moves to the next entry.
    void Release(codecs::ChunkEntry* entry);

    codecs::DecoderInstance* mpDecoder = nullptr;
    codecs::ChunkEntry* mpRing = nullptr;
    uint32_t mSize = 0;
    uint32_t mIndex = 0;
    int32_t mPosition = 0;
    bool mEntered = false; // the position of the current entry has been set
    uint32_t mLeftover = 0; // frames of the block store not yet delivered
};

} // namespace tz::audio::dsp
