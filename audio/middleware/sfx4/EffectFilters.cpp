/*
 * Builds and runs the nodes of a software effect graph that is rendered by pulling. The read
 * functions turn big-endian bytes into records, and CreateEffectFilter turns a filter record into
 * a node with its coefficients set; links are made afterwards, because set-up clears them. Calling
 * process on a node pulls its source, which pulls its own, back to an input reader or to silence.
 * Filters keep their state from block to block, so blocks must be processed in order.
 */
#include "audio/middleware/sfx4/EffectFilters.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/dsp/FastTrig.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <cmath>
#include <cstring>
#include <new>

namespace tz::audio::sfx4 {

using dsp::FastCosine;
using dsp::FastSine;

namespace {

constexpr float kPi = 3.14159265f;
// Added inside feedback loops so that a decaying tail settles at a tiny value instead of sinking
// into denormals, which many processors handle slowly.
constexpr float kDenormalGuard = 1e-20f;

int16_t Signed16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// A null destroy means the node owns no memory besides itself. The links are reset here, so
// running set-up on a linked node would detach it.
void ClearHeader(FilterNode& node, FilterProcess process, FilterDestroy destroy)
{
    node.process = process;
    node.destroy = destroy;
    node.source = nullptr;
    node.source2 = nullptr;
    node.next = nullptr;
    node.previous = nullptr;
    node.flag = 0;
}

// Pulls the upstream into scratch (out serving as its scratch); without one, silence.
int32_t PullSource(FilterNode* node, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    if (!node->source) {
        std::memset(scratch, 0, sizeof(float) * size_t(frames));
        return frames;
    }
    // The two buffers swap roles at each step: the upstream writes its result into this node's
    // scratch and may overwrite out, which holds nothing yet. Two buffers therefore serve a chain
    // of any length, but a node must write out only after this call.
    return node->source->process(node->source, frames, out, scratch, bus);
}

int32_t ProcessInputReader(FilterNode* base, int32_t frames, float*, float* out, uint8_t)
{
    auto* node = static_cast<InputReaderNode*>(base);
    // Without input the node is silent. Otherwise read must have at least frames floats ahead of
    // it, as no end is checked, and it moves on with each call, so a second pull gets the
    // following samples.
    if (!node->read) {
        std::memset(out, 0, sizeof(float) * size_t(frames));
        return frames;
    }
    std::memcpy(out, node->read, sizeof(float) * size_t(frames));
    node->read += frames;
    return frames;
}

int32_t ProcessOnePole(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    auto* node = static_cast<OnePoleNode*>(base);
    const int32_t result = PullSource(node, frames, scratch, out, bus);
    // An upstream result of 0 or less is passed down at once and leaves the filter state as it
    // was. A positive result is taken to mean a full block of frames.
    if (result <= 0)
        return result;
    float y = node->y1;
    for (int32_t n = 0; n < frames; ++n) {
        y = node->a * y + node->b * scratch[n];
        out[n] = y;
    }
    node->y1 = y;
    return frames;
}

int32_t ProcessFir(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    auto* node = static_cast<FirNode*>(base);
    const int32_t result = PullSource(node, frames, scratch, out, bus);
    if (result <= 0)
        return result;
    float* x = node->x;
    const float* c = node->c;
    for (int32_t n = 0; n < frames; ++n) {
        const float in = scratch[n];
        // Nine taps, symmetric about c[4], so samples at equal distance from the centre share one
        // multiplication. x holds the eight previous inputs, newest first, which makes x[3] the
        // centre and the delay four samples.
        const float y = c[0] * (in + x[7]) + c[1] * (x[0] + x[6]) + c[2] * (x[1] + x[5]) + c[3] * (x[2] + x[4]) +
                        c[4] * x[3];
        std::memmove(x + 1, x, sizeof(float) * 7);
        x[0] = in;
        // The history above is kept up even in pass-through, where the input goes out undelayed.
        out[n] = node->passThrough ? in : y;
    }
    return frames;
}

int32_t ProcessResonator(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    auto* node = static_cast<ResonatorNode*>(base);
    const int32_t result = PullSource(node, frames, scratch, out, bus);
    if (result <= 0)
        return result;
    if (node->passThrough) {
        std::memcpy(out, scratch, sizeof(float) * size_t(frames));
        return frames;
    }
    float y1 = node->y1, y2 = node->y2;
    for (int32_t n = 0; n < frames; ++n) {
        // Two-pole recursion: y1 is the last output and y2 the one before. Both are stored back
        // after the block so that the next one continues without a step.
        const float y = node->gain * (scratch[n] + kDenormalGuard) + node->a1 * y1 - node->a2 * y2;
        y2 = y1;
        y1 = y;
        out[n] = y;
    }
    node->y1 = y1;
    node->y2 = y2;
    return frames;
}

int32_t ProcessGain(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    auto* node = static_cast<GainNode*>(base);
    const int32_t result = PullSource(node, frames, scratch, out, bus);
    if (result <= 0)
        return result;
    for (int32_t n = 0; n < frames; ++n)
        out[n] = scratch[n] * node->gain;
    return frames;
}

int32_t ProcessEcho(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    auto* node = static_cast<EchoNode*>(base);
    const int32_t result = PullSource(node, frames, scratch, out, bus);
    if (result <= 0)
        return result;
    if (!node->ring) {
        std::memcpy(out, scratch, sizeof(float) * size_t(frames));
        return frames;
    }
    const float g = node->g;
    uint32_t position = node->position;
    for (int32_t n = 0; n < frames; ++n) {
        const float d = node->ring[position];
        // An all-pass loop: d is what was stored length samples ago. With g = 0.5 an impulse of 1
        // comes out as -0.5 at once and stores 1; length samples later d = 1, s = 0.5 and the
        // output is 1 - 0.25 = 0.75.
        const float s = g * d + scratch[n] + kDenormalGuard;
        out[n] = d - g * s;
        node->ring[position] = s;
        if (++position == node->length)
            position = 0;
    }
    node->position = position;
    return frames;
}

void DestroyEcho(FilterNode* base)
{
    auto* node = static_cast<EchoNode*>(base);
    // Frees only what the node owns; the node itself is freed by DestroyEffectFilter.
    if (node->ring)
        node->allocator->Free(node->ring, 0);
    node->ring = nullptr;
}

// Grows buffer to frames floats; false when that fails (the old buffer is kept).
bool Grow(core::AudioAllocator* allocator, float*& buffer, int32_t& capacity, int32_t frames, const char* name)
{
    if (capacity >= frames)
        return true;
    // The new buffer is obtained before the old one goes, so a failure changes nothing. The old
    // contents are not copied, so callers must fill the buffer again after growing it.
    auto* grown = static_cast<float*>(allocator->Alloc(sizeof(float) * size_t(frames), name, 1, 16, 0));
    if (!grown)
        return false;
    if (buffer)
        allocator->Free(buffer, 0);
    buffer = grown;
    capacity = frames;
    return true;
}

int32_t ProcessMixer(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t)
{
    auto* node = static_cast<MixerNode*>(base);
    if (node->source) {
        // The first input can render straight into out because the mixer has no samples of its own
        // to keep in scratch. The bus number tells the branches apart: 1 here, 2 for the second
        // input.
        const int32_t result = node->source->process(node->source, frames, scratch, out, 1);
        if (result <= 0)
            return result;
    } else {
        std::memset(out, 0, sizeof(float) * size_t(frames));
    }
    // The second input needs a buffer of its own, since out already holds the first and scratch is
    // working space for the branch. If the buffer cannot grow, that input is not pulled and the
    // first goes out alone.
    if (node->source2 && Grow(node->allocator, node->buffer, node->capacity, frames, "Mixer Filter Buffer")) {
        const int32_t result = node->source2->process(node->source2, frames, scratch, node->buffer, 2);
        if (result <= 0)
            return result;
        for (int32_t n = 0; n < frames; ++n)
            out[n] += node->buffer[n];
    }
    return frames;
}

void DestroyMixer(FilterNode* base)
{
    auto* node = static_cast<MixerNode*>(base);
    if (node->buffer)
        node->allocator->Free(node->buffer, 0);
    node->buffer = nullptr;
    node->capacity = 0;
}

int32_t ProcessSplitter(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    auto* node = static_cast<SplitterNode*>(base);
    // Two branches pull the same splitter in turn. The first pull renders the upstream and keeps a
    // copy; the second takes the copy and clears holding, so the upstream advances once per block.
    // This needs exactly two pulls per block, each for the same number of frames.
    if (node->holding) {
        node->holding = false;
        const int32_t held = frames < node->frames ? frames : node->frames;
        std::memcpy(out, node->buffer, sizeof(float) * size_t(held));
        // If the second branch asks for more than was kept, the rest is silence; if it asks for
        // less, the remainder is dropped.
        if (held < frames)
            std::memset(out + held, 0, sizeof(float) * size_t(frames - held));
        return frames;
    }
    const int32_t result = PullSource(node, frames, scratch, out, bus);
    if (result <= 0)
        return result;
    std::memcpy(out, scratch, sizeof(float) * size_t(frames));
    // Without room for the copy the second branch renders the upstream again.
    if (Grow(node->allocator, node->buffer, node->capacity, frames, "Splitter Filter Buffer")) {
        std::memcpy(node->buffer, scratch, sizeof(float) * size_t(frames));
        node->frames = frames;
        node->holding = true;
    }
    return frames;
}

void DestroySplitter(FilterNode* base)
{
    auto* node = static_cast<SplitterNode*>(base);
    if (node->buffer)
        node->allocator->Free(node->buffer, 0);
    node->buffer = nullptr;
    node->capacity = 0;
}

bool IsPrime(uint32_t n)
{
    if (n < 2)
        return false;
    // Trial division up to the square root is enough, as a composite number has a divisor no
    // larger than that.
    for (uint32_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

size_t NodeSize(FilterType type)
{
    switch (type) {
    case FilterType::InputReader: return sizeof(InputReaderNode);
    case FilterType::OnePoleLowPass: return sizeof(OnePoleNode);
    case FilterType::FirLowPass:
    case FilterType::FirHighPass:
    case FilterType::FirBandPass: return sizeof(FirNode);
    case FilterType::Resonator: return sizeof(ResonatorNode);
    case FilterType::Gain: return sizeof(GainNode);
    case FilterType::Echo: return sizeof(EchoNode);
    case FilterType::Mixer: return sizeof(MixerNode);
    case FilterType::Splitter: return sizeof(SplitterNode);
    }
    // A type outside the list has size 0, which makes CreateEffectFilter return null before it
    // allocates.
    return 0;
}

} // namespace

uint8_t FilterRecordLength(uint8_t type)
{
    if (type >= kFilterTypeCount)
        return 0;
    // An 8-byte record has room for p2 and p3, a 4-byte one only for p1. 0 marks an unknown type.
    return type == 1 || type == 4 || type == 5 || type == 7 ? 8 : 4;
}

int32_t ReadFilterRecord(const uint8_t* bytes, size_t size, FilterRecord& record)
{
    // The record is cleared first, so after a failure it holds defaults and after a 4-byte record
    // p2 and p3 do too.
    record = FilterRecord{};
    if (!bytes || size < 1)
        return -1;
    const uint8_t length = FilterRecordLength(bytes[0]);
    if (length == 0 || size < length)
        return -1;
    record.type = FilterType(bytes[0]);
    record.routing = bytes[1];
    record.p1 = Signed16(bytes + 2);
    if (length == 8) {
        record.p2 = Signed16(bytes + 4);
        record.p3 = Signed16(bytes + 6);
    }
    record.length = length;
    // The length lets the caller step to the next record.
    return length;
}

int32_t ReadConnectionRecord(const uint8_t* bytes, size_t size, ConnectionRecord& record)
{
    record = ConnectionRecord{};
    if (!bytes || size < kConnectionRecordBytes)
        return -1;
    record.upstream = Zo::IO::LoadBig32(bytes);
    record.downstream = Zo::IO::LoadBig32(bytes + 4);
    record.input = bytes[8];
    record.slot = bytes[9];
    return int32_t(kConnectionRecordBytes);
}

void SetUpInputReader(InputReaderNode& node)
{
    // read starts as null, so the node gives silence until the caller points it at samples before
    // a block.
    ClearHeader(node, ProcessInputReader, nullptr);
    node.read = nullptr;
}

void SetUpOnePole(OnePoleNode& node, float frequency, float rate, float gain)
{
    ClearHeader(node, ProcessOnePole, nullptr);
    // k is the cutoff as a fraction of half the rate. With gain 256, 1,200 Hz at 48,000 Hz gives k
    // = 0.05, b = 0.05 and a = 0.95, which add up to 1, so a constant input keeps its level. The
    // gain scales both coefficients.
    const float k = 2.0f * frequency / rate;
    node.b = gain * k / 256.0f;
    node.a = gain * (1.0f - k) / 256.0f;
    node.y1 = 0.0f;
}

void SetUpFir(FirNode& node, FilterType type, float lowHz, float highHz, float rate)
{
    ClearHeader(node, ProcessFir, nullptr);
    std::memset(node.x, 0, sizeof node.x);
    // Edges are expressed as fractions of half the rate: 12,000 Hz at 48,000 Hz becomes 0.5.
    float fl = lowHz * 2.0f / rate;
    const float fh = highHz * 2.0f / rate;
    const bool high = type == FilterType::FirHighPass;
    const bool band = type == FilterType::FirBandPass;
    // Caps the lower edge at 0.8 of half the rate, 19,200 Hz at 48,000 Hz.
    if ((high || band) && fl > 0.8f)
        fl = 0.8f;
    float* c = node.c;
    // The centre tap is the limit of sin(t f) / t at 0 with t in units of pi, where the formula in
    // the loop would divide by zero.
    c[4] = high ? fl : band ? fh - fl : fh;
    for (int i = 1; i <= 4; ++i) {
        const float t = float(i) * kPi;
        float tap;
        if (band)
            tap = 2.0f * FastCosine(t * (fh + fl) / 2.0f) * FastSine(t * (fh - fl) / 2.0f) / t;
        else
            tap = FastSine(t * (high ? fl : fh)) / t;
        c[4 - i] = tap;
    }
    for (int j = 0; j <= 4; ++j) {
        // Hamming window: 0.08 at the outer tap c[0], rising to 1 at the centre c[4].
        c[j] *= 0.54f - 0.46f * FastCosine(float(j) * kPi / 4.0f);
        if (high)
            c[j] = -c[j];
    }
    // Together with the negated taps, this subtracts the low pass from a unit impulse, which
    // leaves the high part.
    if (high)
        c[4] += 1.0f;
    const float sum = high ? c[0] - c[1] + c[2] - c[3] + c[4] : c[0] + c[1] + c[2] + c[3] + c[4];
    // Doubling the sum counts each side tap twice, and taking c[4] off counts the centre once.
    // That is the gain at 0 Hz, or with the alternating signs of the high pass, at half the rate.
    const float norm = std::fabs(2.0f * sum - c[4]);
    // A design whose gain at the reference frequency is 0 cannot be normalised.
    node.passThrough = !(norm > 0.0f) || !std::isfinite(norm);
    if (!node.passThrough)
        for (int j = 0; j <= 4; ++j)
            c[j] /= norm;
}

void SetUpResonator(ResonatorNode& node, float centreHz, float bandwidthHz, float gain256, float rate)
{
    ClearHeader(node, ProcessResonator, nullptr);
    node.y1 = node.y2 = 0.0f;
    // 0.63661975 is 2 / pi, so the first test keeps the pole radius r above -1. The conditions are
    // written as negated comparisons so that a NaN also ends in pass-through.
    node.passThrough = !(rate * 0.63661975f > bandwidthHz) || !(centreHz > 0.0f) || !(centreHz < rate / 2.0f);
    if (node.passThrough)
        return;
    const float r = 1.0f - bandwidthHz * kPi / rate;
    // The peak of a two-pole filter does not lie exactly at its pole angle. The factor 2r / (1 +
    // r^2) shifts the angle so that the peak falls on centreHz.
    const float cosPsi = FastCosine(2.0f * kPi * centreHz / rate) * (2.0f * r) / (1.0f + r * r);
    // sqrt(1 + u), u = -cos^2 psi, by its series.
    const float u = -cosPsi * cosPsi;
    // Ratios between successive terms of the binomial series. For cosPsi = 0.5, u = -0.25: the
    // first term is -0.125 and the next -0.0078125, giving 0.8672 against the true 0.8660.
    static const float kFactors[6] = {-0.25f, -0.5f, -0.625f, -0.7f, -0.75f, -0.7857f};
    float term = u / 2.0f;
    float root = 1.0f + term;
    for (float factor : kFactors) {
        term = term * u * factor;
        root += term;
    }
    // root stands for sin psi, and (1 - r^2) sin psi cancels the resonance gain, so gain256 = 256
    // gives a peak of about 1.
    node.gain = root * (1.0f - r * r) * gain256 / 256.0f;
    node.a1 = 2.0f * r * cosPsi;
    node.a2 = r * r;
}

void SetUpGain(GainNode& node, int16_t gain256)
{
    ClearHeader(node, ProcessGain, nullptr);
    // 256 is unity, and a negative value inverts: -128 gives -0.5.
    node.gain = float(gain256) / 256.0f;
}

uint32_t EchoLength(int16_t delayMs, uint32_t rate)
{
    const int32_t sixteenths = delayMs >> 4; // floor(delayMs / 16)
    // Example for 100 ms at 48,000 Hz: 100 >> 4 = 6, 48000 x 6 / 1000 = 288, the next prime is
    // 293, and the ring gets 16 x 293 = 4,688 samples. Short or negative delays end at the prime
    // 3, that is 48 samples.
    const int64_t wanted = int64_t(rate) * sixteenths / 1000;
    uint32_t p = wanted > 3 ? uint32_t(wanted) : 3;
    while (!IsPrime(p))
        ++p;
    return 16 * p;
}

bool SetUpEcho(EchoNode& node, int16_t coefficient254, int16_t delayMs, uint32_t rate,
               core::AudioAllocator& allocator)
{
    ClearHeader(node, ProcessEcho, DestroyEcho);
    node.allocator = &allocator;
    // The factor is 1/127 and the shift drops the lowest bit: 254 gives 1, while 126 and 127 both
    // give 63/127, about 0.496.
    node.g = float(coefficient254 >> 1) * 0.007874016f;
    node.length = EchoLength(delayMs, rate);
    node.position = 0;
    node.ring = static_cast<float*>(
        allocator.Alloc(sizeof(float) * node.length, "Echo Filter Delay Buffer", 1, 16, 0));
    if (!node.ring)
        return false;
    // The ring is read before it is first written, so it has to start as silence.
    std::memset(node.ring, 0, sizeof(float) * node.length);
    return true;
}

void SetUpMixer(MixerNode& node, core::AudioAllocator& allocator)
{
    ClearHeader(node, ProcessMixer, DestroyMixer);
    node.allocator = &allocator;
    // No buffer is taken here; the first block that needs one allocates it, and capacity 0 makes
    // Grow do so.
    node.buffer = nullptr;
    node.capacity = 0;
}

void SetUpSplitter(SplitterNode& node, core::AudioAllocator& allocator)
{
    ClearHeader(node, ProcessSplitter, DestroySplitter);
    node.allocator = &allocator;
    node.buffer = nullptr;
    node.capacity = 0;
    node.frames = 0;
    // Starting with nothing held makes the first pull render the upstream.
    node.holding = false;
}

FilterNode* CreateEffectFilter(const FilterRecord& record, uint32_t rate, core::AudioAllocator& allocator)
{
    const size_t size = NodeSize(record.type);
    if (size == 0)
        return nullptr;
    // Plain memory for the node, which is then constructed in place. DestroyEffectFilter hands it
    // back without running a destructor, so node types must not gain members that need one.
    void* memory = allocator.Alloc(size, "Software Effect Filter State", 1, 16, 0);
    if (!memory)
        return nullptr;
    const float r = float(rate);
    FilterNode* node = nullptr;
    switch (record.type) {
    case FilterType::InputReader: {
        auto* n = new (memory) InputReaderNode;
        SetUpInputReader(*n);
        node = n;
        break;
    }
    case FilterType::OnePoleLowPass: {
        auto* n = new (memory) OnePoleNode;
        // Frequency and rate are both scaled by 256, which cancels in their ratio; p3 is the gain
        // in 256ths.
        SetUpOnePole(*n, float(record.p2) * 256.0f, r * 256.0f, float(record.p3));
        node = n;
        break;
    }
    case FilterType::FirLowPass:
    case FilterType::FirHighPass:
    case FilterType::FirBandPass: {
        auto* n = new (memory) FirNode;
        // The low pass takes its upper edge and the high pass its lower edge from p1, while the
        // band pass reads its two edges from p2 and p3.
        if (record.type == FilterType::FirLowPass)
            SetUpFir(*n, record.type, 0.0f, float(record.p1), r);
        else if (record.type == FilterType::FirHighPass)
            SetUpFir(*n, record.type, float(record.p1), 0.0f, r);
        else
            SetUpFir(*n, record.type, float(record.p2), float(record.p3), r);
        node = n;
        break;
    }
    case FilterType::Resonator: {
        auto* n = new (memory) ResonatorNode;
        SetUpResonator(*n, float(record.p1), float(record.p2), float(record.p3), r);
        node = n;
        break;
    }
    case FilterType::Gain: {
        auto* n = new (memory) GainNode;
        SetUpGain(*n, record.p1);
        node = n;
        break;
    }
    case FilterType::Echo: {
        auto* n = new (memory) EchoNode;
        if (!SetUpEcho(*n, record.p1, record.p2, rate, allocator)) {
            // Set-up fails only when the ring could not be allocated, so the node's memory is all
            // there is to return.
            allocator.Free(memory, 0);
            return nullptr;
        }
        node = n;
        break;
    }
    case FilterType::Mixer: {
        auto* n = new (memory) MixerNode;
        SetUpMixer(*n, allocator);
        node = n;
        break;
    }
    case FilterType::Splitter: {
        auto* n = new (memory) SplitterNode;
        SetUpSplitter(*n, allocator);
        node = n;
        break;
    }
    }
    return node;
}

void DestroyEffectFilter(FilterNode* node, core::AudioAllocator& allocator)
{
    if (!node)
        return;
    // The node's own buffers go first, while the node can still be read. The links are not
    // followed, so neighbours must no longer pull this node. The allocator has to be the one that
    // created it.
    if (node->destroy)
        node->destroy(node);
    allocator.Free(node, 0);
}

} // namespace tz::audio::sfx4
