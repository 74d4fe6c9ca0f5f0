/*
 * Turns effect data into graphs of filter nodes and mixes what they render into the output
 * channels. Initialise must come first, since it supplies the allocator and the output count that
 * Build lays a graph out for. AddEffect owns the unwinding of a failed Build, and a send's buffer
 * lives from its first effect to the removal of its last. Voices add into that buffer between
 * renders; Render then pulls each head, adds the result to its channel and copies, and clears the
 * buffer for the next block. The routing table serves both ends: Build places heads by it, Render
 * finds the copies.
 */
#include "audio/middleware/sfx4/EffectSends.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/sfx4/EffectFilters.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

namespace tz::audio::sfx4 {

namespace {

constexpr uint32_t kFrames = 256;

// Positions for routing 1 to c, by configuration c and output count o (c <= o).
struct Routing
{
    // Example for c = 2, o = 6: routing 1 goes to position 1 (channel 0) and routing 2 to position
    // 4 (channel 3). Channel 0 is then copied to channels 1 and 2, channel 3 to channel 4, and
    // channel 5 gets nothing. Positions count from 1, while copies holds channel indexes from 0.
    uint8_t c, o;
    uint8_t positions[6];
    int8_t copies[6][6]; // receivers of channel k, -1 ends
};

#define NONE {-1}
const Routing kRouting[] = {
    {1, 1, {1}, {NONE}},
    {1, 2, {1}, {{1, -1}}},
    {1, 3, {1}, {{1, 2, -1}}},
    {1, 4, {1}, {{1, 2, 3, -1}}},
    {1, 5, {1}, {{1, 2, 3, 4, -1}}},
    {1, 6, {1}, {{1, 2, 3, 4, 5, -1}}},
    {2, 2, {1, 2}, {NONE, NONE}},
    {2, 3, {1, 3}, {{1, -1}, NONE, NONE}},
    {2, 4, {1, 3}, {{1, -1}, NONE, {3, -1}, NONE}},
    {2, 5, {1, 4}, {{1, 2, -1}, NONE, NONE, {4, -1}, NONE}},
    {2, 6, {1, 4}, {{1, 2, -1}, NONE, NONE, {4, -1}, NONE, NONE}},
    {3, 3, {1, 2, 3}, {NONE, NONE, NONE}},
    {3, 4, {1, 0, 3}, {{1, -1}, NONE, {3, -1}, NONE}},
    {3, 5, {2, 1, 4}, {NONE, {2, -1}, NONE, {4, -1}, NONE}},
    {3, 6, {2, 1, 4}, {NONE, {2, -1}, NONE, {4, -1}, NONE, NONE}},
    {4, 4, {1, 2, 3, 4}, {NONE, NONE, NONE, NONE}},
    {4, 5, {1, 3, 4, 5}, {{1, -1}, NONE, NONE, NONE, NONE}},
    {4, 6, {1, 3, 4, 5}, {{1, -1}, NONE, NONE, NONE, NONE, NONE}},
    {5, 5, {1, 2, 3, 4, 5}, {NONE, NONE, NONE, NONE, NONE}},
    {5, 6, {1, 2, 3, 4, 5}, {NONE, NONE, NONE, NONE, NONE, NONE}},
    {6, 6, {1, 2, 3, 4, 5, 6}, {NONE, NONE, NONE, NONE, NONE, NONE}},
};
#undef NONE

const Routing* FindRouting(uint32_t c, uint32_t o)
{
    for (const Routing& r : kRouting)
        if (r.c == c && r.o == o)
            return &r;
    return nullptr;
}

// Shared empty row, so callers can walk the result of ExtraCopies without a null test.
const int8_t kNoCopies[1] = {-1};

// True when the edges (upstream, downstream) between count nodes form a loop (Kahn's sort
// leaves nodes unplaced).
bool HasLoop(uint32_t count, const std::vector<std::pair<uint32_t, uint32_t>>& edges)
{
    std::vector<uint32_t> incoming(count, 0);
    for (const auto& e : edges)
        ++incoming[e.second];
    std::vector<uint32_t> ready;
    for (uint32_t i = 0; i < count; ++i)
        if (incoming[i] == 0)
            ready.push_back(i);
    uint32_t placed = 0;
    while (!ready.empty()) {
        const uint32_t n = ready.back();
        ready.pop_back();
        ++placed;
        for (const auto& e : edges)
            if (e.first == n && --incoming[e.second] == 0)
                ready.push_back(e.second);
    }
    // A node on a loop, or downstream of one, never reaches zero incoming edges and so is never
    // placed.
    return placed != count;
}

} // namespace

int32_t RoutingPosition(uint32_t c, uint32_t o, uint32_t r)
{
    const Routing* routing = FindRouting(c, o);
    // Position 0 sends the node to heads[0], which Render never pulls. A routing value above c
    // therefore drops the signal instead of indexing past the row.
    if (!routing || r == 0 || r > c)
        return 0;
    return routing->positions[r - 1];
}

const int8_t* ExtraCopies(uint32_t c, uint32_t o, uint32_t k)
{
    const Routing* routing = FindRouting(c, o);
    if (!routing || k >= o)
        return kNoCopies;
    // Rows stop at their first -1; rows never written are all zero and count as empty.
    const int8_t* row = routing->copies[k];
    // The test is > 0, not >= 0: a row of zeros would otherwise read as copies to channel 0 with
    // no -1 to stop the walk. No row in the table names channel 0 as a receiver.
    return row[0] > 0 ? row : kNoCopies;
}

void EffectSends::Initialise(uint32_t outputs, uint32_t rate, core::AudioAllocator& allocator)
{
    // Runs before mpAllocator is replaced, so that existing effects and buffers go back to the
    // allocator they came from.
    Shutdown();
    mpAllocator = &allocator;
    mOutputs = std::clamp<uint32_t>(outputs, 1, 6);
    mRate = rate;
    mIdle = kEffectIdleLimit;
}

void EffectSends::Shutdown()
{
    if (!mpAllocator)
        return;
    // RemoveEffect unlinks the front effect and, with the last one, frees the send's buffer, so
    // the loop ends with nothing left to free. The reset below then clears the carry value too.
    for (Send& send : mSends)
        while (send.effects)
            RemoveEffect(send.effects);
    for (Send& send : mSends)
        send = Send{};
}

// Also copes with a graph that Build left half made: the slots start out null and unfilled ones
// are skipped. The Effect itself stays allocated, and the heads and reader are cleared because
// they point into the freed nodes.
void EffectSends::FreeGraph(Effect& effect)
{
    for (uint32_t i = 0; i < effect.nodeCount; ++i)
        if (effect.nodes && effect.nodes[i])
            DestroyEffectFilter(effect.nodes[i], *mpAllocator);
    if (effect.nodes)
        mpAllocator->Free(effect.nodes, 0);
    effect.nodes = nullptr;
    effect.nodeCount = 0;
    effect.reader = nullptr;
    std::fill(std::begin(effect.heads), std::end(effect.heads), nullptr);
}

// On false the effect may hold some nodes already, and the caller must pass it to FreeGraph.
bool EffectSends::Build(Effect& effect, const uint8_t* data, size_t bytes)
{
    if (!data || bytes < kEffectHeaderBytes)
        return false;
    std::memcpy(effect.header, data, kEffectHeaderBytes);
    uint32_t filters[6], connections[6];
    for (uint32_t i = 0; i < 6; ++i) {
        filters[i] = Zo::IO::LoadBig32(data + 8 + 4 * i);
        connections[i] = Zo::IO::LoadBig32(data + 32 + 4 * i);
    }
    // Takes the largest configuration that has filters and does not exceed the output count. With
    // 6 outputs and filter counts 3, 5, 0, 0, 0, 0, c falls from 6 to 2.
    uint32_t c = mOutputs;
    while (c > 0 && filters[c - 1] == 0)
        --c;
    if (c == 0)
        return false;
    // Skip the earlier configurations, checking every record lies inside the data.
    size_t at = kEffectHeaderBytes;
    // Filter records vary in length, so the start of configuration c can only be found by walking
    // the earlier ones. Each step keeps at <= bytes, which stops bytes - at from wrapping.
    for (uint32_t i = 0; i + 1 < c; ++i) {
        for (uint32_t f = 0; f < filters[i]; ++f) {
            FilterRecord record;
            const int32_t length = ReadFilterRecord(data + at, bytes - at, record);
            if (length < 0)
                return false;
            at += size_t(length);
        }
        // The product is taken in 64 bits: 357913942 connections x 12 would wrap to 8 in 32 bits
        // and pass the test.
        if (uint64_t(connections[i]) * kConnectionRecordBytes > bytes - at)
            return false;
        at += size_t(connections[i]) * kConnectionRecordBytes;
    }
    const uint32_t count = filters[c - 1];
    // Nodes pull their upstream recursively: a bounded graph keeps the stack bounded.
    if (count > kMaxEffectNodes || count > (bytes - at) / 4)
        return false;
    effect.configuration = c;
    effect.outputs = mOutputs;
    effect.nodes = static_cast<FilterNode**>(
        mpAllocator->Alloc(count * sizeof(FilterNode*), "Software Effect (pfilterlist)", 1, 16, 0));
    if (!effect.nodes)
        return false;
    // The slots must be null before nodeCount is set, since FreeGraph destroys whatever non-null
    // pointers it finds below nodeCount.
    std::fill(effect.nodes, effect.nodes + count, nullptr);
    effect.nodeCount = count;
    std::vector<FilterType> types(count, FilterType::InputReader);
    for (uint32_t f = 0; f < count; ++f) {
        FilterRecord record;
        const int32_t length = ReadFilterRecord(data + at, bytes - at, record);
        if (length < 0)
            return false;
        at += size_t(length);
        types[f] = record.type;
        FilterNode* node = CreateEffectFilter(record, mRate, *mpAllocator);
        if (!node)
            return false;
        effect.nodes[f] = node;
        if (record.type == FilterType::InputReader && !effect.reader)
            effect.reader = static_cast<InputReaderNode*>(node);
        // A splitter packs two routing values into one byte: 0x21 gives 1 and 2, which on c = 2, o
        // = 6 makes the same node the head at positions 1 and 4. A value of 0 means the node feeds
        // no output directly. When two nodes claim one position, the later record wins.
        const uint32_t routes[2] = {record.type == FilterType::Splitter ? record.routing & 15u : record.routing,
                                    record.type == FilterType::Splitter ? uint32_t(record.routing >> 4) : 0u};
        for (uint32_t r : routes) {
            if (r == 0)
                continue;
            const int32_t position = RoutingPosition(c, mOutputs, r);
            effect.heads[position] = node;
        }
    }
    const uint32_t links = connections[c - 1];
    if (uint64_t(links) * kConnectionRecordBytes > bytes - at)
        return false;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    edges.reserve(links);
    // The process pointer identifies splitters in the fan-out check below. Without a splitter it
    // stays null, which matches no set-up node, so any fan-out is refused.
    FilterProcess splitterProcess = nullptr;
    for (uint32_t f = 0; f < count; ++f)
        if (types[f] == FilterType::Splitter)
            splitterProcess = effect.nodes[f]->process;
    for (uint32_t l = 0; l < links; ++l) {
        ConnectionRecord connection;
        if (ReadConnectionRecord(data + at, bytes - at, connection) < 0)
            return false;
        at += kConnectionRecordBytes;
        if (connection.upstream >= count || connection.downstream >= count || connection.upstream == connection.downstream)
            return false;
        if (connection.slot != 1 && connection.slot != 2)
            return false;
        FilterNode* down = effect.nodes[connection.downstream];
        // Bound by reference so that one test covers both inputs: an input that already has an
        // upstream is refused, and otherwise the assignment below fills the node's own field.
        FilterNode*& input = connection.input == 1 ? down->source : down->source2;
        if ((connection.input != 1 && connection.input != 2) || input)
            return false;
        input = effect.nodes[connection.upstream];
        edges.emplace_back(connection.upstream, connection.downstream);
    }
    // Pulling a graph with a loop would never end: refuse it. Only a splitter hands its
    // signal to two inputs; any other node would be pulled twice in one block (the input
    // reader past its buffer).
    std::vector<uint8_t> fanOut(count, 0);
    for (const auto& e : edges)
        if (++fanOut[e.first] > 1 && effect.nodes[e.first]->process != splitterProcess)
            return false;
    return !HasLoop(count, edges);
}

Effect* EffectSends::AddEffect(uint32_t send, const uint8_t* data, size_t bytes)
{
    if (!mpAllocator || send >= kEffectSends)
        return nullptr;
    Send& s = mSends[send];
    // Remembers whether this call made the buffer, so that a failed build frees only its own and
    // leaves a buffer used by earlier effects in place.
    bool newBuffer = false;
    if (!s.buffer) {
        s.buffer = static_cast<float*>(
            mpAllocator->Alloc(kFrames * sizeof(float), "Software Effect Send Buffer", 1, 16, 0));
        if (!s.buffer)
            return nullptr;
        newBuffer = true;
    }
    void* memory = mpAllocator->Alloc(sizeof(Effect), "FX linklist node", 1, 16, 0);
    Effect* effect = memory ? new (memory) Effect : nullptr;
    if (!effect || !Build(*effect, data, bytes)) {
        if (effect) {
            FreeGraph(*effect);
            mpAllocator->Free(effect, 0);
        }
        if (newBuffer) {
            mpAllocator->Free(s.buffer, 0);
            s.buffer = nullptr;
        }
        return nullptr;
    }
    effect->send = send;
    effect->next = s.effects;
    s.effects = effect;
    // Clears the whole buffer, including anything voices have added for effects already on this
    // send.
    std::fill(s.buffer, s.buffer + kFrames, 0.0f);
    s.inUse = true;
    mIdle = kEffectIdleLimit; // runs once a voice sends into it
    return effect;
}

void EffectSends::RemoveEffect(Effect* effect)
{
    if (!effect || effect->send >= kEffectSends)
        return;
    Send& s = mSends[effect->send];
    // Walks the links rather than the nodes, so removing the first effect and a later one is the
    // same assignment. An effect that is not in the list is not freed.
    for (Effect** link = &s.effects; *link; link = &(*link)->next) {
        if (*link == effect) {
            *link = effect->next;
            FreeGraph(*effect);
            mpAllocator->Free(effect, 0);
            break;
        }
    }
    if (s.buffer)
        std::fill(s.buffer, s.buffer + kFrames, 0.0f);
    // With the last effect gone SendBuffer must return null, so the flag and the pointer are both
    // cleared; AddEffect allocates a new buffer when it is next needed.
    if (!s.effects) {
        s.inUse = false;
        if (s.buffer)
            mpAllocator->Free(s.buffer, 0);
        s.buffer = nullptr;
    }
}

void EffectSends::SetEffectGain(Effect* effect, uint32_t channel, float value)
{
    if (!effect || channel >= 6)
        return;
    // previous is left alone, so several changes before one render still ramp from the gain last
    // heard. The flag covers all channels; an unchanged one has equal previous and current gains
    // and its ramp is flat.
    effect->current[channel] = value;
    effect->gainChanged = true;
}

namespace {

void AddSignal(float* dst, const float* src, uint32_t n, const Effect& e, uint32_t k)
{
    if (e.gainChanged) {
        const float from = e.previous[k], to = e.current[k];
        const uint32_t ramp = std::min<uint32_t>(16, n);
        // Dividing by 17 keeps both end values out of the ramp: from 1 to 0, the first sample gets
        // 16/17, the sixteenth 1/17, and the samples after it 0.
        for (uint32_t j = 0; j < ramp; ++j)
            dst[j] += src[j] * (from + float(j + 1) * (to - from) / 17.0f);
        for (uint32_t j = ramp; j < n; ++j)
            dst[j] += src[j] * to;
    } else {
        const float gain = e.current[k];
        for (uint32_t j = 0; j < n; ++j)
            dst[j] += src[j] * gain;
    }
}

} // namespace

void EffectSends::Render(uint32_t n, float* scratch, float* out, float* const outputs[6])
{
    // The count is shared by all sends and stops at the limit, so it cannot overflow. After
    // NoteInput sets it to 0, the next 2999 calls render and the 3000th returns here.
    if (mIdle >= kEffectIdleLimit || ++mIdle >= kEffectIdleLimit)
        return;
    for (Send& send : mSends) {
        if (!send.inUse || !send.effects)
            continue;
        for (Effect* e = send.effects; e; e = e->next) {
            if (e->configuration == 0)
                continue;
            // Marks channels that already carry this effect's signal, so that a receiver of copies
            // does not pull a head of its own as well.
            bool written[6] = {};
            for (uint32_t k = 0; k < e->outputs; ++k) {
                FilterNode* head = e->heads[k + 1];
                if (written[k] || !head)
                    continue;
                // The reader advances as it is read: each head starts it at the send's block,
                // so a graph that reads it twice never runs past the buffer.
                if (e->reader)
                    e->reader->read = send.buffer;
                const int32_t result = head->process(head, int32_t(n), scratch, out, uint8_t(k + 1));
                // A result of 0 or below gives no usable samples, so silence replaces whatever is
                // left in out.
                if (result <= 0)
                    std::fill(out, out + n, 0.0f);
                AddSignal(outputs[k], out, n, *e, k);
                written[k] = true;
                // The copies take channel k's gain: they carry k's signal.
                for (const int8_t* r = ExtraCopies(e->configuration, e->outputs, k); *r >= 0; ++r) {
                    AddSignal(outputs[uint32_t(*r)], out, n, *e, k);
                    written[uint32_t(*r)] = true;
                }
                // Updated only after the copies are added, so that they follow the same ramp as
                // channel k.
                if (e->gainChanged)
                    e->previous[k] = e->current[k];
            }
            e->gainChanged = false;
        }
        // Waits until the whole list has run, because all effects of a send read the same block.
        std::fill(send.buffer, send.buffer + n, 0.0f);
    }
}

} // namespace tz::audio::sfx4
