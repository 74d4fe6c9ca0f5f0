/*
 * Plays layer 3 samples and streams as source nodes, one node per channel, with a stereo pair
 * drawing on one decoder. CreateLayer3Source makes the first node with its Shared state, and a
 * second call with that node as partner adds the other channel. When a node is pulled, Process
 * calls Fill, which drops samples both channels have read and has Decode append more; Decode feeds
 * the decoder the next packet, loop pass or stream block. The Shared state is counted by reference
 * and goes with its last node.
 */
#include "audio/middleware/sfx4/Layer3Sources.h"

#include "audio/middleware/codecs/ZoLayer3PacketDecoder.h"
#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/sfx4/SampleSources.h"
#include "audio/middleware/sfx4/StreamBlocks.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tz::audio::sfx4 {

namespace {

// Also the limit on how far stereo channels may drift apart: samples stay until both have read
// them, so a channel 4096 frames ahead gets nothing more until the other catches up.
constexpr uint32_t kBufferFrames = 4096;

// Holds a C++ decoder inside raw allocator memory, so it is made with placement new and needs an
// explicit destructor call before the memory is freed.
struct Shared
{
    codecs::ZoLayer3PacketDecoder decoder;
    SourceDescriptor d;
    SourceMode mode;
    uint32_t channels = 1;
    uint32_t references = 0;
    // Decoded samples [base, base + count) of each channel.
    float buffer[2][kBufferFrames] = {};
    uint64_t base = 0;
    uint32_t count = 0;
    // Absolute frame each channel reads next, on the same scale as base, so position - base is the
    // offset into buffer.
    uint64_t position[2] = {};
    uint64_t produced = 0; // frames the decoder delivered (one-shot end)
    bool dry = false;      // streamed: no block ready
    bool started = false;

    explicit Shared(uint32_t n) : decoder(n), channels(n) {}
};

struct Layer3Node : FilterNode
{
    Shared* shared = nullptr;
    uint32_t channel = 0;
    core::AudioAllocator* allocator = nullptr;
};

int32_t Process(FilterNode* node, int32_t frames, float* scratch, float* out, uint8_t bus);

// Appends up to want decoded frames; returns the frames added.
uint32_t Decode(Shared& s, uint32_t want)
{
    float* out[2] = {s.buffer[0] + s.count, s.buffer[1] + s.count};
    if (s.channels == 1)
        out[1] = out[0];
    uint32_t added = 0;
    // Set when a read gives nothing and new input is about to be supplied; a second empty read in
    // a row ends the call, which stops endless looping over input that holds no frames.
    bool restarted = false;
    while (added < want) {
        float* at[2] = {out[0] + added, out[1] + added};
        const uint32_t got = s.decoder.Read(at, want - added);
        added += got;
        if (got > 0) {
            restarted = false;
            continue;
        }
        if (restarted)
            break; // a section that yields nothing ends the call
        restarted = true;
        if (s.mode == SourceMode::Looped) {
            if (!s.d.loopData || s.d.loopEnd < s.d.loopStart)
                break;
            // The loop section runs to the end of the sample's data (or its own bytes).
            const uint8_t* end = s.d.data + s.d.dataBytes;
            const size_t bytes = s.d.loopData >= s.d.data && s.d.loopData < end ? size_t(end - s.d.loopData)
                                                                                    : s.d.loopDataBytes;
            s.decoder.Reset();
            // loopEnd is inclusive. With loopStart 1000 and loopEnd 4999 the first packet plays
            // 5000 frames, as set in CreateLayer3Source, and each pass from here plays 4000.
            if (s.decoder.SetPacket(s.d.loopData, int32_t(std::min<size_t>(bytes, 0x7FFFFFFF)),
                                    int32_t(s.d.loopEnd - s.d.loopStart + 1)) != 0)
                break;
            continue;
        }
        if (s.mode == SourceMode::Streamed && s.d.streams) {
            StreamBlock block;
            if (!s.d.streams->NextStreamBlock(s.d.stream, 0, block) || !block.data) {
                s.dry = true;
                break;
            }
            // The second channel's entries are taken as well so that the queue retires them.
            if (s.channels == 2) {
                StreamBlock other;
                s.d.streams->NextStreamBlock(s.d.stream, 1, other);
            }
            // A continued block keeps the decoder's state from the block before; any other starts
            // fresh.
            if (!block.continued)
                s.decoder.Reset();
            const int32_t bytes = int32_t(std::min<size_t>(block.bytes, 0x7FFFFFFF));
            if (s.decoder.SetPacket(block.data, bytes, int32_t(block.frames)) != 0) {
                // The last block left bytes behind its frames: start afresh rather than stall.
                s.decoder.Reset();
                if (s.decoder.SetPacket(block.data, bytes, int32_t(block.frames)) != 0)
                    break;
            }
            continue;
        }
        break;
    }
    s.count += added;
    s.produced += added;
    return added;
}

// Makes the frames [from, from + n) of the buffer available as far as the data goes.
void Fill(Shared& s, uint64_t from, uint32_t n)
{
    // Drop what both channels have read.
    uint64_t oldest = s.position[0];
    if (s.channels == 2)
        oldest = std::min(oldest, s.position[1]);
    if (oldest > s.base) {
        // Example: base 1000, count 600, positions 1512 and 1256. The oldest is 1256, so 256
        // frames go, leaving base 1256 and count 344. If channel 0 then wants 256 frames from
        // 1512, need is 1768 against 1600 held, and 168 are decoded.
        const uint32_t drop = uint32_t(std::min<uint64_t>(oldest - s.base, s.count));
        for (uint32_t c = 0; c < s.channels; ++c)
            std::memmove(s.buffer[c], s.buffer[c] + drop, (s.count - drop) * sizeof(float));
        s.base += drop;
        s.count -= drop;
    }
    const uint64_t need = from + n;
    s.dry = false;
    // Decode may return fewer frames than asked, so it is called until the range is covered, the
    // buffer is full or nothing more comes. The second channel of a pair usually finds its range
    // already decoded.
    while (s.base + s.count < need && s.count < kBufferFrames) {
        const uint32_t want = uint32_t(std::min<uint64_t>(need - (s.base + s.count), kBufferFrames - s.count));
        if (Decode(s, want) == 0)
            break;
    }
}

int32_t Process(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
{
    auto* node = static_cast<Layer3Node*>(base);
    Shared& s = *node->shared;
    const uint32_t c = node->channel;
    if (frames <= 0)
        return 0;
    const uint32_t n = uint32_t(frames);
    if (s.mode == SourceMode::OneShot && s.position[c] >= s.d.frames)
        return -1;
    Fill(s, s.position[c], n);
    const uint64_t available = s.base + s.count > s.position[c] ? s.base + s.count - s.position[c] : 0;
    uint32_t take = uint32_t(std::min<uint64_t>(available, n));
    // With frames 1000, position 768 and n 256, take is 232 and the other 24 samples are silence.
    // The position becomes 1024 and the next call returns -1.
    if (s.mode == SourceMode::OneShot)
        take = uint32_t(std::min<uint64_t>(take, s.d.frames - s.position[c]));
    const uint32_t offset = uint32_t(s.position[c] - s.base);
    std::memcpy(out, s.buffer[c] + offset, take * sizeof(float));
    std::fill(out + take, out + n, 0.0f);
    if (s.mode == SourceMode::Streamed) {
        // Moves on only by what was really read: when blocks come late the gap is filled with
        // silence and no stream frames are skipped.
        s.position[c] += take;
        // Only the last channel reports the release, so a stereo stream's frames are counted once.
        if (c + 1 == s.channels && take > 0)
            s.d.streams->ReleaseStreamFrames(s.d.stream, c, take);
        return frames;
    }
    // A one-shot advances by n even if the data ran short, so it still reaches its end instead of
    // giving silence for good.
    s.position[c] += s.mode == SourceMode::OneShot ? n : take;
    return frames;
}

} // namespace

bool IsLayer3Source(const FilterNode* node)
{
    // The process pointer is the type tag that makes the casts to Layer3Node valid.
    return node && node->process == &Process;
}

FilterNode* CreateLayer3Source(SourceMode mode, const SourceDescriptor& descriptor, uint32_t channels,
                               FilterNode* partner, core::AudioAllocator& allocator)
{
    if (channels < 1 || channels > 2)
        return nullptr;
    if (mode == SourceMode::Streamed ? !descriptor.streams : (!descriptor.data || descriptor.dataBytes == 0))
        return nullptr;
    Shared* shared = nullptr;
    uint32_t channel = 0;
    if (partner) {
        if (!IsLayer3Source(partner))
            return nullptr;
        shared = static_cast<Layer3Node*>(partner)->shared;
        // A stereo decoder takes one partner: references is 1 after the first node and 2 after the
        // second. The partner plays with the first node's mode and descriptor.
        if (shared->channels != 2 || shared->references != 1)
            return nullptr;
        channel = 1;
    } else {
        const char* name = mode == SourceMode::Streamed ? "zolayer3pdecode"
                           : mode == SourceMode::Looped ? (channels == 2 ? "StereoLoopedZoLayer3Decode" : "LoopZoLayer3Decode")
                                                        : (channels == 2 ? "StereoZoLayer3Decode" : "MonoZoLayer3Decode");
        void* memory = allocator.Alloc(sizeof(Shared), name, 1, 16, 0);
        if (!memory)
            return nullptr;
        shared = new (memory) Shared(channels);
        // Copies the descriptor but not the sample bytes. Decode goes back to loopData on each
        // pass, so the data must outlive the nodes.
        shared->d = descriptor;
        shared->mode = mode;
        // A streamed source starts without a packet and fetches its first block when first pulled.
        if (mode != SourceMode::Streamed) {
            const int32_t limit = mode == SourceMode::Looped ? int32_t(std::min<uint32_t>(descriptor.loopEnd + 1, 0x7FFFFFFF))
                                                             : int32_t(std::min<uint32_t>(descriptor.frames, 0x7FFFFFFF));
            shared->decoder.SetPacket(descriptor.data, int32_t(std::min<size_t>(descriptor.dataBytes, 0x7FFFFFFF)), limit);
        }
    }
    void* memory = allocator.Alloc(sizeof(Layer3Node), "Mixer Decoder Instance Data", 1, 16, 0);
    if (!memory) {
        // With a partner the Shared state belongs to the existing node and must survive this
        // failure.
        if (!partner) {
            shared->~Shared();
            allocator.Free(shared, 0);
        }
        return nullptr;
    }
    auto* node = new (memory) Layer3Node;
    // destroy stays null, so the owner has to free the node through DestroyLayer3Source.
    node->process = &Process;
    node->shared = shared;
    node->channel = channel;
    node->allocator = &allocator;
    node->bus = uint8_t(channel);
    ++shared->references;
    return node;
}

void DestroyLayer3Source(FilterNode* base, core::AudioAllocator& allocator)
{
    if (!IsLayer3Source(base))
        return;
    auto* node = static_cast<Layer3Node*>(base);
    Shared* shared = node->shared;
    // The nodes of a pair may be destroyed in either order. The allocator passed in must be the
    // one they were created with.
    if (--shared->references == 0) {
        shared->~Shared();
        allocator.Free(shared, 0);
    }
    allocator.Free(node, 0);
}

} // namespace tz::audio::sfx4
