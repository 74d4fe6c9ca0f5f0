/*
 * Builds the nodes that supply sample frames at the head of a filter chain, from PCM, ADPCM or LPC
 * data in memory or from a stream queue. CreateSource checks the descriptor, allocates a
 * SourceNode with the decoder its codec needs and installs one process function for the codec and
 * mode; frames are then pulled through that pointer. Progress lives in the node's position, which
 * the Position query reads. The looped decoder and streamed functions refill whenever no frames
 * are left. DestroySource must get the allocator that CreateSource used.
 */
#include "audio/middleware/sfx4/SampleSources.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/sfx4/AdpcmDecoder.h"
#include "audio/middleware/sfx4/LpcDecoder.h"
#include "audio/middleware/sfx4/StreamBlocks.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tz::audio::sfx4 {

namespace {

// State shared by the process functions. At most one of adpcm and lpc is set and both are null for
// Pcm16, which lets ReadDecoder choose by testing adpcm alone.
struct SourceNode : FilterNode
{
    // Kept because the destroy callback receives only the node.
    core::AudioAllocator* allocator = nullptr;
    SourceCodec codec = SourceCodec::Pcm16;
    // A copy, so the caller's descriptor need not outlive CreateSource, but the sample data, loop
    // data and stream queue it points to must outlive the node.
    SourceDescriptor d;
    uint32_t position = 0; // frames played
    AdpcmDecoder* adpcm = nullptr;
    LpcDecoder* lpc = nullptr;
    // Streamed: the block in use and what the last call delivered.
    StreamBlock block;
    // Counts PCM frames only; for ADPCM and LPC blocks the decoder's FramesLeft does this job.
    uint32_t blockUsed = 0;
    uint32_t deliveredLast = 0;
    // ADPCM loops of revisions 0 and 1: where the loop's first block starts, and the history
    // saved when the loop was first entered.
    size_t loopBlockOffset = 0;
    bool loopEntered = false;
    float savedHistory[2] = {};
};

void Zero(float* out, int32_t frames)
{
    // A negative count would turn into a huge size_t in the multiplication.
    if (frames > 0)
        std::memset(out, 0, sizeof(float) * size_t(frames));
}

// Values keep their 16-bit scale, so -32768 becomes -32768.0f. The bytes are copied out because
// data has no guaranteed 2-byte alignment.
void ConvertPcm(const uint8_t* data, uint32_t first, uint32_t count, float* out)
{
    for (uint32_t i = 0; i < count; ++i) {
        int16_t sample;
        std::memcpy(&sample, data + 2 * size_t(first + i), sizeof sample);
        out[i] = float(sample);
    }
}

// For looped sources the value drops back to loopStart with each pass; for streamed ones it is the
// running total of delivered frames.
uint32_t Position(const FilterNode* node)
{
    return static_cast<const SourceNode*>(node)->position;
}

// ---- PCM ----

int32_t PcmOneShot(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
{
    auto* node = static_cast<SourceNode*>(base);
    if (node->position >= node->d.frames)
        return -1;
    // With 1000 frames, position 900 and 256 asked, n is 100, the other 156 are zeroed and
    // position becomes 1000, so the next call returns -1.
    const uint32_t n = std::min(uint32_t(frames), node->d.frames - node->position);
    ConvertPcm(node->d.data, node->position, n, out);
    Zero(out + n, frames - int32_t(n));
    node->position += n;
    return 1;
}

int32_t PcmLooped(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
{
    auto* node = static_cast<SourceNode*>(base);
    int32_t done = 0;
    while (done < frames) {
        // Each run stops at the loop's end. With loopStart 100, loopEnd 299, position 290 and 64
        // frames asked, the first run is 10 frames, position wraps from 300 to 100, and the second
        // run of 54 leaves it at 154.
        const uint32_t run = std::min(uint32_t(frames - done), node->d.loopEnd + 1 - node->position);
        ConvertPcm(node->d.data, node->position, run, out + done);
        done += int32_t(run);
        node->position += run;
        if (node->position > node->d.loopEnd)
            node->position = node->d.loopStart;
    }
    return 1;
}

// ---- Streamed sources ----

// Starts the next block for the source's codec; false when the queue has none ready.
bool StartStreamBlock(SourceNode* node)
{
    StreamBlock block;
    // A block without data counts as none ready, and the node's own block is not touched.
    if (!node->d.streams->NextStreamBlock(node->d.stream, node->d.channel, block) || !block.data)
        return false;
    node->block = block;
    node->blockUsed = 0;
    switch (node->codec) {
    case SourceCodec::Pcm16:
        // Never more frames than the bytes hold.
        node->block.frames = uint32_t(std::min<size_t>(block.frames, block.bytes / 2));
        break;
    case SourceCodec::Adpcm: {
        const uint8_t* data = block.data;
        size_t bytes = block.bytes;
        if (node->d.revision <= 1) {
            if (bytes < 4)
                return true; // nothing to play in it
            // In these revisions a block opens with two 16-bit history values. They go to the
            // decoder and are skipped as sample data, so the block does not depend on the history
            // left by the one before.
            int16_t h[2];
            std::memcpy(h, data, sizeof h);
            node->adpcm->SetHistory(h[0], h[1]);
            data += 4;
            bytes -= 4;
        }
        node->adpcm->Feed(data, bytes, block.frames);
        break;
    }
    case SourceCodec::Lpc:
    case SourceCodec::LpcAlternate: {
        // Nothing is fed, so the decoder still has no frames left and Streamed goes on to the next
        // block.
        if (block.bytes < 1)
            return true;
        LpcDecoder& lpc = *node->lpc;
        const LpcDecoder::ReaderState before = lpc.SaveReaderState();
        const bool markers = node->d.revision > 1;
        // A block that does not continue the last one starts from a cleared reader state, and
        // frameLeft survives only without markers. Editing the state saved after Feed, instead of
        // restoring the old one whole, keeps the other fields as Feed left them.
        if (!block.continued) {
            const int32_t keep = markers ? 0 : before.frameLeft;
            lpc.RestoreReaderState({0, 0, 0, true});
            lpc.Feed(block.data + 1, block.bytes - 1, block.frames);
            LpcDecoder::ReaderState after = lpc.SaveReaderState();
            after.frameLeft = keep;
            lpc.RestoreReaderState(after);
        } else {
            lpc.Feed(block.data + 1, block.bytes - 1, block.frames);
            LpcDecoder::ReaderState after = lpc.SaveReaderState();
            // Without markers the bit stream runs on across the block edge, so the unread bits and
            // their count are put back after Feed. With markers only frameLeft is carried.
            if (!markers) {
                after.bits = before.bits;
                after.count = before.count;
            }
            after.frameLeft = before.frameLeft;
            lpc.RestoreReaderState(after);
        }
        break;
    }
    }
    return true;
}

uint32_t BlockFramesLeft(const SourceNode* node)
{
    switch (node->codec) {
    case SourceCodec::Pcm16: return node->block.frames - node->blockUsed;
    case SourceCodec::Adpcm: return node->adpcm->FramesLeft();
    default: return node->lpc->FramesLeft();
    }
}

uint32_t ReadBlock(SourceNode* node, float* out, uint32_t frames)
{
    switch (node->codec) {
    case SourceCodec::Pcm16: {
        const uint32_t n = std::min(frames, node->block.frames - node->blockUsed);
        ConvertPcm(node->block.data, node->blockUsed, n, out);
        node->blockUsed += n;
        return n;
    }
    case SourceCodec::Adpcm: return uint32_t(node->adpcm->Read(out, int32_t(frames)));
    default: return uint32_t(node->lpc->Read(out, int32_t(frames)));
    }
}

int32_t Streamed(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
{
    auto* node = static_cast<SourceNode*>(base);
    // Frames are released one call late, so the queue still counts them as in use until the caller
    // comes back for more.
    if (node->deliveredLast)
        node->d.streams->ReleaseStreamFrames(node->d.stream, node->d.channel, node->deliveredLast);
    node->deliveredLast = 0;
    int32_t delivered = 0;
    while (delivered < frames) {
        if (BlockFramesLeft(node) == 0) {
            // If 64 frames are asked and the queue runs dry after 40, the last 24 are zeroed and
            // 40 is returned. If it is dry from the start, out is left unwritten and 0 is
            // returned.
            if (!StartStreamBlock(node)) {
                if (delivered > 0)
                    Zero(out + delivered, frames - delivered);
                break;
            }
            // The new block may hold nothing playable, so the frames left are tested again before
            // reading.
            continue;
        }
        delivered += int32_t(ReadBlock(node, out + delivered, uint32_t(frames - delivered)));
    }
    node->deliveredLast = uint32_t(delivered);
    node->position += uint32_t(delivered);
    return delivered;
}

// ---- Decoders from memory ----

uint32_t ReadDecoder(SourceNode* node, float* out, uint32_t frames)
{
    if (node->adpcm)
        return uint32_t(node->adpcm->Read(out, int32_t(frames)));
    return uint32_t(node->lpc->Read(out, int32_t(frames)));
}

uint32_t DecoderFramesLeft(const SourceNode* node)
{
    return node->adpcm ? node->adpcm->FramesLeft() : node->lpc->FramesLeft();
}

int32_t DecoderOneShot(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
{
    auto* node = static_cast<SourceNode*>(base);
    if (node->position >= node->d.frames)
        return -1;
    const uint32_t got = ReadDecoder(node, out, uint32_t(frames));
    Zero(out + got, frames - int32_t(got));
    node->position += got;
    // When the data runs out before d.frames is reached, position would never get there; moving it
    // to the end makes the next call return -1.
    if (got == 0)
        node->position = node->d.frames;
    return frames;
}

// Starts another pass of the loop section.
void StartLoopPass(SourceNode* node)
{
    const SourceDescriptor& d = node->d;
    // LPC loop data is fed with a cleared reader state, so a pass does not start from bits left
    // over by the intro or the previous pass.
    if (node->lpc) {
        node->position = d.loopStart;
        node->lpc->RestoreReaderState({0, 0, 0, true});
        node->lpc->Feed(d.loopData, d.loopDataBytes, d.loopEnd - d.loopStart + 1);
        return;
    }
    if (d.revision >= 2) {
        node->position = d.loopStart;
        node->adpcm->Feed(d.loopData, d.loopDataBytes, d.loopEnd - d.loopStart + 1);
        return;
    }
    // Revisions 0 and 1 loop from the block that holds the loop start.
    const uint32_t n = d.loopStart % kAdpcmBlockFrames;
    // The count covers the loop plus its n lead-in frames. If loopStart lies 5 frames into a
    // block, n is 5 and the feed is the loop length plus 5.
    node->adpcm->Feed(d.data + node->loopBlockOffset, d.dataBytes - node->loopBlockOffset,
                      d.loopEnd - (d.loopStart - n) + 1);
    // The first entry follows the intro, which stopped at the block boundary, so the lead-in
    // frames are still unheard and play as normal output while position runs on. The history at
    // this point is what later passes need to decode the same block again.
    if (!node->loopEntered) {
        node->loopEntered = true;
        node->adpcm->GetHistory(node->savedHistory[0], node->savedHistory[1]);
        return;
    }
    node->adpcm->SetHistory(node->savedHistory[0], node->savedHistory[1]);
    // Later passes decode the lead-in only to bring the history up to loopStart, then drop it. The
    // buffer is large enough because n, a remainder, is below kAdpcmBlockFrames.
    float discard[kAdpcmBlockFrames];
    float* at = discard;
    node->adpcm->Read(at, int32_t(n));
    node->position = d.loopStart;
}

int32_t DecoderLooped(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
{
    auto* node = static_cast<SourceNode*>(base);
    int32_t done = 0;
    while (done < frames) {
        if (DecoderFramesLeft(node) == 0)
            StartLoopPass(node);
        const uint32_t got = ReadDecoder(node, out + done, uint32_t(frames - done));
        done += int32_t(got);
        node->position += got;
    }
    return frames;
}

// Frees the decoder but not the node, which DestroySource frees afterwards. The decoders were
// built with placement new, so their destructors are called by hand.
void DestroySourceState(FilterNode* base)
{
    auto* node = static_cast<SourceNode*>(base);
    if (node->adpcm) {
        node->adpcm->~AdpcmDecoder();
        node->allocator->Free(node->adpcm, 0);
        node->adpcm = nullptr;
    }
    if (node->lpc) {
        node->lpc->~LpcDecoder();
        node->allocator->Free(node->lpc, 0);
        node->lpc = nullptr;
    }
}

// Bytes of the blocks before block index (raw blocks are longer); dataBytes when the data
// ends first.
size_t AdpcmBlockOffset(const uint8_t* data, size_t dataBytes, uint32_t index)
{
    size_t offset = 0;
    // Block length depends on each block's first byte, so the offset has to be found by walking
    // the blocks.
    for (uint32_t i = 0; i < index && offset < dataBytes; ++i)
        offset += data[offset] == kAdpcmRawMarker ? kAdpcmRawBlockBytes : kAdpcmBlockBytes;
    return std::min(offset, dataBytes);
}

bool Valid(SourceMode mode, const SourceDescriptor& d, bool separateLoop)
{
    switch (mode) {
    case SourceMode::OneShot: return d.data != nullptr;
    case SourceMode::Looped:
        // loopEnd below frames also keeps loopEnd + 1 from overflowing in PcmLooped and
        // StartLoopPass.
        return d.data && d.loopStart <= d.loopEnd && d.loopEnd < d.frames && (!separateLoop || d.loopData);
    case SourceMode::Streamed: return d.streams != nullptr;
    }
    return false;
}

} // namespace

FilterNode* CreateSource(SourceCodec codec, SourceMode mode, const SourceDescriptor& descriptor,
                         core::AudioAllocator& allocator)
{
    const bool lpc = codec == SourceCodec::Lpc || codec == SourceCodec::LpcAlternate;
    const bool separateLoop = lpc || (codec == SourceCodec::Adpcm && descriptor.revision >= 2);
    if (!Valid(mode, descriptor, separateLoop))
        return nullptr;
    void* memory = allocator.Alloc(sizeof(SourceNode), "Sample Source State", 1, 16, 0);
    if (!memory)
        return nullptr;
    auto* node = new (memory) SourceNode;
    node->allocator = &allocator;
    node->codec = codec;
    node->d = descriptor;
    node->bus = uint8_t(descriptor.channel);
    // Set before the decoder is allocated, so the failure paths below can call DestroySource on a
    // node whose decoder is still null.
    node->destroy = DestroySourceState;
    if (codec == SourceCodec::Adpcm) {
        void* state = allocator.Alloc(sizeof(AdpcmDecoder), "ADPCM Decoder State", 1, 16, 0);
        if (!state) {
            DestroySource(node, allocator);
            return nullptr;
        }
        node->adpcm = new (state) AdpcmDecoder;
    } else if (lpc) {
        void* state = allocator.Alloc(sizeof(LpcDecoder), "LPC Decoder State", 1, 16, 0);
        if (!state) {
            DestroySource(node, allocator);
            return nullptr;
        }
        node->lpc = new (state) LpcDecoder;
        node->lpc->SetMarkers(mode == SourceMode::Looped || descriptor.revision > 1);
    }
    const SourceDescriptor& d = node->d;
    switch (mode) {
    case SourceMode::OneShot:
        node->process = codec == SourceCodec::Pcm16 ? PcmOneShot : DecoderOneShot;
        if (node->adpcm)
            node->adpcm->Feed(d.data, d.dataBytes, d.frames);
        else if (node->lpc)
            node->lpc->Feed(d.data, d.dataBytes, d.frames);
        break;
    case SourceMode::Looped:
        node->process = codec == SourceCodec::Pcm16 ? PcmLooped : DecoderLooped;
        if (node->adpcm && d.revision <= 1) {
            // The intro is cut back to a block boundary. A loopStart 3 blocks and 5 frames in
            // gives an intro of 3 blocks, with loopBlockOffset at the start of block index 3.
            const uint32_t intro = d.loopStart - d.loopStart % kAdpcmBlockFrames;
            node->loopBlockOffset = AdpcmBlockOffset(d.data, d.dataBytes, d.loopStart / kAdpcmBlockFrames);
            node->adpcm->Feed(d.data, d.dataBytes, intro);
        } else if (node->adpcm) {
            // Only the frames before loopStart come from data; StartLoopPass switches to loopData
            // once they are used up.
            node->adpcm->Feed(d.data, d.dataBytes, d.loopStart);
        } else if (node->lpc) {
            node->lpc->Feed(d.data, d.dataBytes, d.loopStart);
        }
        break;
    // No data is fed here; the first call finds no frames left and fetches a block.
    case SourceMode::Streamed: node->process = Streamed; break;
    }
    if (descriptor.position)
        *descriptor.position = Position;
    return node;
}

// Accepts null. The decoder goes first because its pointer is inside the node, and node must have
// come from CreateSource, given the cast.
void DestroySource(FilterNode* node, core::AudioAllocator& allocator)
{
    if (!node)
        return;
    if (node->destroy)
        node->destroy(node);
    static_cast<SourceNode*>(node)->~SourceNode();
    allocator.Free(node, 0);
}

} // namespace tz::audio::sfx4
