#pragma once
// The software-effect filter nodes and the stored records that describe them.
// Filter record (big-endian, 4 or 8 bytes): byte 0 type, byte 1 routing, signed 16-bit
// P1 at 2, P2 at 4, P3 at 6 (types 1, 4, 5 and 7 take 8 bytes, the others 4).
// Connection record (12 bytes, big-endian): 32-bit upstream index, 32-bit downstream index,
// 8-bit input (1 or 2), 8-bit slot (1 or 2), two bytes not read.
// Node types: 0 input reader, 1 one-pole low pass (P2 cutoff Hz, P3 gain x 256), 2 9-tap FIR
// low pass (P1 cutoff Hz), 3 FIR high pass (P1 cutoff Hz), 4 FIR band pass (P2, P3 edges in
// Hz), 5 two-pole resonator (P1 centre Hz, P2 bandwidth Hz, P3 gain x 256), 6 gain (P1 gain
// x 256), 7 echo all-pass (P1 coefficient x 254, P2 delay ms), 8 mixer, 9 splitter.

#include "audio/middleware/sfx4/FilterNode.h"

#include <cstddef>
#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

enum class FilterType : uint8_t
{
    InputReader = 0,
    OnePoleLowPass = 1,
    FirLowPass = 2,
    FirHighPass = 3,
    FirBandPass = 4,
    Resonator = 5,
    Gain = 6,
    Echo = 7,
    Mixer = 8,
    Splitter = 9,
};
constexpr uint8_t kFilterTypeCount = 10;

struct FilterRecord
{
    FilterType type = FilterType::InputReader;
    uint8_t routing = 0;
    int16_t p1 = 0, p2 = 0, p3 = 0; // 0 where the record is 4 bytes long
    uint8_t length = 0;
};

struct ConnectionRecord
{
    uint32_t upstream = 0;
    uint32_t downstream = 0;
    uint8_t input = 0;
    uint8_t slot = 0;
};

constexpr size_t kConnectionRecordBytes = 12;

// The record's length (4 or 8) by its type byte, or 0 for a type outside 0-9.
uint8_t FilterRecordLength(uint8_t type);
// Reads the record at bytes; returns its length, or -1 for an unknown type or a record
// longer than size.
int32_t ReadFilterRecord(const uint8_t* bytes, size_t size, FilterRecord& record);
// Returns 12, or -1 when size is shorter.
int32_t ReadConnectionRecord(const uint8_t* bytes, size_t size, ConnectionRecord& record);

struct InputReaderNode : FilterNode
{
    const float* read = nullptr; // set by the effect renderer before each block
};

struct OnePoleNode : FilterNode
{
    float a = 0.0f, b = 0.0f, y1 = 0.0f;
};

struct FirNode : FilterNode
{
    float c[5] = {};     // c[4] is the centre tap
    float x[8] = {};     // x[0] newest
    bool passThrough = false; // the design's gain came out 0
};

struct ResonatorNode : FilterNode
{
    float gain = 0.0f, a1 = 0.0f, a2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    bool passThrough = false;
};

struct GainNode : FilterNode
{
    float gain = 0.0f;
};

struct EchoNode : FilterNode
{
    core::AudioAllocator* allocator = nullptr;
    float* ring = nullptr;
    uint32_t length = 0; // D frames
    uint32_t position = 0;
    float g = 0.0f;
};

struct MixerNode : FilterNode
{
    core::AudioAllocator* allocator = nullptr;
    float* buffer = nullptr;
    int32_t capacity = 0;
};

struct SplitterNode : FilterNode
{
    core::AudioAllocator* allocator = nullptr;
    float* buffer = nullptr;
    int32_t capacity = 0;
    int32_t frames = 0;
    bool holding = false; // the buffer holds this block's signal for the second branch
};

// The set-ups, for builders that make their own nodes. Each installs process and destroy and
// clears the upstream pointers and links.
void SetUpInputReader(InputReaderNode& node);
// k = 2F / Q, b = g k / 256, a = g (1 - k) / 256.
void SetUpOnePole(OnePoleNode& node, float frequency, float rate, float gain);
// Edges in Hz at rate Hz; a design whose gain is 0 passes its input through.
void SetUpFir(FirNode& node, FilterType type, float lowHz, float highHz, float rate);
void SetUpResonator(ResonatorNode& node, float centreHz, float bandwidthHz, float gain256, float rate);
void SetUpGain(GainNode& node, int16_t gain256);
// False when the ring could not be allocated.
bool SetUpEcho(EchoNode& node, int16_t coefficient254, int16_t delayMs, uint32_t rate,
               core::AudioAllocator& allocator);
void SetUpMixer(MixerNode& node, core::AudioAllocator& allocator);
void SetUpSplitter(SplitterNode& node, core::AudioAllocator& allocator);
// The echo's ring length for a delay at rate: 16 x the smallest prime not below
// max(3, rate x floor(delayMs / 16) / 1000).
uint32_t EchoLength(int16_t delayMs, uint32_t rate);

// A node of the record's type set up from its parameters at rate Hz, allocated through
// allocator ("Software Effect Filter State", 16-byte aligned); null when allocation fails.
FilterNode* CreateEffectFilter(const FilterRecord& record, uint32_t rate, core::AudioAllocator& allocator);
// Calls the node's destroy function and frees it.
void DestroyEffectFilter(FilterNode* node, core::AudioAllocator& allocator);

} // namespace tz::audio::sfx4
