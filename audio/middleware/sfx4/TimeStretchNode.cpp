/*
 * Changes the length of one channel's signal by a ratio, in segments of L frames.
 * ProcessTimeStretch first lets InputNeeded rehearse the coming decisions on copies of cursor and
 * drift, so the source is called once for the input required. It then takes the same decisions for
 * real: Build joins the pieces in output and HandOn copies them out. Surplus output, and a segment
 * read ahead for a repeat, wait in the node for the next call. The rehearsal and the real loop
 * must stay in step, or the loop would read beyond the input it fetched.
 */
#include "audio/middleware/sfx4/TimeStretchNode.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/sfx4/StreamBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::sfx4 {

namespace {

// Keep turns L input frames into L, Repeat turns L into L + offset, and Drop turns 2L into 2L -
// offset.
enum class Step : uint8_t
{
    Keep,
    Repeat,
    Drop,
};

struct Decision
{
    Step step = Step::Keep;
    uint32_t offset = 0;
};

// Decides the next segment from cursor and drift (both updated), with left frames left.
Decision Decide(const TimeStretchNode& node, size_t& cursor, float& drift, uint32_t left)
{
    const uint32_t L = node.segment;
    // Both splices read into a second segment, so without one, or without a splice byte, the
    // segment is kept and cursor and drift stay as they are.
    if (left < 2 * L || cursor >= node.dataBytes)
        return {}; // kept without a decision
    // With H = 100 and L = 200, byte 30 gives offset 130, while byte 150 gives 250, clamped to
    // 200.
    const uint32_t offset = std::min<uint32_t>(node.data[cursor] + node.half, L);
    const float length = float(L);
    // Drift is output made minus output wanted. With L = 200, ratio 1.5, offset 130 and no drift,
    // keeping leaves 200 - 300 = -100 and repeating leaves 330 - 300 = 30, so the segment is
    // repeated.
    const float keep = drift + length - node.ratio * length;
    if (node.ratio < 1.0f) {
        const float drop = drift + float(2 * L - offset) - 2.0f * node.ratio * length;
        if (std::fabs(keep) < std::fabs(drop)) {
            drift = keep;
            cursor += 1;
            return {Step::Keep, offset};
        }
        drift = drop;
        // A drop uses up two segments and so passes two splice bytes; a cursor beyond the data is
        // caught by the check at the top.
        cursor += 2;
        return {Step::Drop, offset};
    }
    const float repeat = drift + float(L + offset) - node.ratio * length;
    cursor += 1;
    if (std::fabs(keep) < std::fabs(repeat)) {
        drift = keep;
        return {Step::Keep, offset};
    }
    drift = repeat;
    return {Step::Repeat, offset};
}

uint32_t Consumed(const Decision& d, uint32_t L)
{
    return d.step == Step::Drop ? 2 * L : L;
}

uint32_t Yielded(const Decision& d, uint32_t L)
{
    switch (d.step) {
    case Step::Keep: return L;
    case Step::Repeat: return L + d.offset;
    case Step::Drop: return 2 * L - d.offset;
    }
    return L;
}

// The input frames a request of frames frames needs beyond what is held.
uint32_t InputNeeded(const TimeStretchNode& node, uint32_t frames)
{
    if (node.readyFrames >= frames)
        return 0;
    int64_t wanted = int64_t(frames) - node.readyFrames;
    size_t cursor = node.cursor;
    float drift = node.drift;
    uint32_t left = node.framesLeft;
    int64_t sum = 0;
    bool lastRepeat = false;
    // The same end conditions as the loop in ProcessTimeStretch. At ratio 1, a request of 256
    // frames with L = 200 takes two kept segments, so 400 frames are needed and 144 stay ready.
    while (wanted > 0 && left >= node.segment) {
        const Decision d = Decide(node, cursor, drift, left);
        sum += Consumed(d, node.segment);
        wanted -= Yielded(d, node.segment);
        left -= Consumed(d, node.segment);
        lastRepeat = d.step == Step::Repeat;
    }
    // A final repeat also reads the segment after it for its cross-fade; after an earlier repeat,
    // the next step already counts that segment.
    if (lastRepeat)
        sum += node.segment;
    if (wanted > 0)
        sum += std::min<int64_t>(wanted, left);
    // A held segment was fetched by an earlier call and is not requested twice.
    const int64_t need = sum - node.heldFrames;
    return need > 0 ? uint32_t(need) : 0;
}

// Builds one step's output from A and B (X = A then B).
void Build(TimeStretchNode& node, const Decision& d, const float* a, const float* b)
{
    const uint32_t L = node.segment;
    // Treats both segments as one run, since a fade that starts at offset crosses from A into B.
    auto x = [&](uint32_t i) { return i < L ? a[i] : b[i - L]; };
    float* out = node.output;
    uint32_t n = 0;
    const float unit = 1.0f / float(L);
    switch (d.step) {
    case Step::Keep:
        std::memcpy(out, a, sizeof(float) * L);
        n = L;
        break;
    case Step::Repeat: {
        std::memcpy(out, a, sizeof(float) * d.offset);
        n = d.offset;
        // Fades from the material at offset back to the start of A, so the output ends at the end
        // of A and the next segment follows on.
        float c = 1.0f;
        for (uint32_t j = 0; j < L; ++j) {
            out[n++] = (1.0f - c) * a[j] + c * x(d.offset + j);
            c -= unit;
        }
        break;
    }
    case Step::Drop: {
        // Fades from the start of A to the material at offset, then B continues from where the
        // fade stopped; with offset = L nothing is left to copy.
        float c = 0.0f;
        for (uint32_t j = 0; j < L; ++j) {
            out[n++] = (1.0f - c) * a[j] + c * x(d.offset + j);
            c += unit;
        }
        std::memcpy(out + n, b + d.offset, sizeof(float) * (L - d.offset));
        n += L - d.offset;
        break;
    }
    }
    // Replaces whatever output held, so a build must wait until HandOn has emptied it. The longest
    // result is 2L, a repeat with offset L, which just fits.
    node.readPosition = 0;
    node.readyFrames = n;
}

uint32_t HandOn(TimeStretchNode& node, float* out, uint32_t wanted)
{
    const uint32_t n = std::min(wanted, node.readyFrames);
    std::memcpy(out, node.output + node.readPosition, sizeof(float) * n);
    node.readPosition += n;
    node.readyFrames -= n;
    return n;
}

// The node's own input buffer with room for need frames; null when it cannot grow.
float* OwnInput(TimeStretchNode& node, uint32_t need)
{
    if (node.ownCapacity >= need)
        return node.ownInput;
    // Rounds up to a multiple of 64 above need: 1100 frames give 1152. An existing capacity is
    // doubled until it reaches that.
    const uint32_t target = need / 64 * 64 + 64;
    uint32_t capacity = node.ownCapacity ? node.ownCapacity : target;
    while (capacity < target)
        capacity *= 2;
    auto* grown = static_cast<float*>(
        node.allocator->Alloc(sizeof(float) * capacity, "Time Stretch Input Buffer", 1, 16, 0));
    if (!grown)
        return nullptr;
    if (node.ownInput) {
        std::memcpy(grown, node.ownInput, sizeof(float) * node.ownCapacity);
        node.allocator->Free(node.ownInput, 0);
    }
    node.ownInput = grown;
    node.ownCapacity = capacity;
    return grown;
}

int32_t ProcessTimeStretch(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    auto* node = static_cast<TimeStretchNode*>(base);
    if (frames <= 0)
        return 0;
    // Once the data's frames are used up (and nothing built is waiting), the source plays on.
    if (node->framesLeft == 0 && node->readyFrames == 0)
        return node->source ? node->source->process(node->source, frames, scratch, out, bus) : -1;
    const uint32_t n = uint32_t(frames);
    // Cursor, drift and ready frames stay untouched until the input has arrived, so after an early
    // return the next call can decide afresh from the same state.
    const uint32_t need = InputNeeded(*node, n);
    if (node->streamQueue >= 0) {
        // A streamed source reports what it delivered at its next call: those frames still
        // count as not released.
        const uint32_t available = node->streams ? node->streams->FramesAvailable(node->streamQueue, node->bus) : 0;
        if (!node->streams || available - std::min(available, node->unreported) < need)
            return 0;
    }
    const float* input = scratch;
    if (need > 0) {
        float* area = scratch;
        if (size_t(need) * sizeof(float) > TimeStretchNode::kScratchBytes) {
            area = OwnInput(*node, need);
            if (!area)
                return 0;
        }
        if (!node->source)
            return -1;
        // The output area is lent to the source as its scratch, so ready frames may be copied
        // there only after this call.
        const int32_t result = node->source->process(node->source, int32_t(need), out, area, node->bus);
        node->unreported = result > 0 ? uint32_t(result) : 0;
        if (result <= 0)
            return result;
        input = area;
    }

    const uint32_t L = node->segment;
    uint32_t done = HandOn(*node, out, n);
    uint32_t at = 0; // input position
    Decision last;
    bool built = false;
    while (done < n && node->framesLeft >= L) {
        last = Decide(*node, node->cursor, node->drift, node->framesLeft);
        built = true;
        const bool fromHeld = node->heldFrames > 0;
        const float* a = fromHeld ? node->held : input + at;
        const float* b = fromHeld ? input + at : input + at + L;
        Build(*node, last, a, b);
        node->heldFrames = 0;
        const uint32_t consumed = Consumed(last, L);
        node->framesLeft -= consumed;
        // A held first segment was not part of this input, so a keep from held moves the position
        // by 0 and a drop by L.
        at += consumed - (fromHeld ? L : 0);
        done += HandOn(*node, out + done, n - done);
    }
    if (built && last.step == Step::Repeat) {
        // The repeat's second segment was read for the cross-fade but not used up.
        std::memcpy(node->held, input + at, sizeof(float) * L);
        node->heldFrames = L;
    }
    // Fewer than L frames remain here, too few for a decision, so they are played unchanged.
    if (done < n && node->framesLeft > 0) {
        const uint32_t tail = std::min(n - done, node->framesLeft);
        std::memcpy(out + done, input + at, sizeof(float) * tail);
        node->framesLeft -= tail;
        done += tail;
    }
    // The data ended within this request: the rest is silence, and the next call goes straight to
    // the source.
    if (done < n)
        std::memset(out + done, 0, sizeof(float) * (n - done));
    return frames;
}

void DestroyTimeStretch(FilterNode* base)
{
    auto* node = static_cast<TimeStretchNode*>(base);
    if (node->ownInput)
        node->allocator->Free(node->ownInput, 0);
    node->ownInput = nullptr;
    node->ownCapacity = 0;
}

} // namespace

bool CreateTimeStretch(TimeStretchNode& node, const uint8_t* data, size_t bytes, int32_t streamQueue,
                       StreamBlocks* streams, core::AudioAllocator& allocator)
{
    // Cleared before the checks, so a refused node has no callbacks.
    node.process = nullptr;
    node.destroy = nullptr;
    // H = 0 would make L zero, and the segment loops would then never use up any frames.
    if (!data || bytes < 6 || data[1] == 0)
        return false;
    node.process = ProcessTimeStretch;
    node.destroy = DestroyTimeStretch;
    node.source = nullptr;
    node.source2 = nullptr;
    node.order = TimeStretchNode::kOrder;
    node.data = data;
    node.dataBytes = bytes;
    node.cursor = 6;
    node.streamQueue = streamQueue;
    node.streams = streams;
    node.ratio = 1.0f;
    node.drift = 0.0f;
    node.half = data[1];
    node.segment = 2u * data[1];
    // Bytes 0, 1, 134, 160 give 65536 + 34304 + 160 = 100000 frames.
    node.framesLeft = uint32_t(data[2]) << 24 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 8 | data[5];
    node.heldFrames = 0;
    node.readyFrames = 0;
    node.readPosition = 0;
    node.allocator = &allocator;
    node.unreported = 0;
    node.ownInput = nullptr;
    node.ownCapacity = 0;
    return true;
}

void SetTimeStretchRatio(TimeStretchNode& node, int32_t value4096)
{
    // 6144 gives 1.5, three output frames for every two of input. Drift is kept, so a change
    // applies from the next undecided segment.
    node.ratio = float(value4096) / 4096.0f;
}

int32_t LimitStreamStretch(int32_t value4096)
{
    return std::clamp(value4096, 2048, 8192);
}

} // namespace tz::audio::sfx4
