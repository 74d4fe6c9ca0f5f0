#pragma once
// The software effect sends of the legacy mixer. Each send has a buffer the voices add into
// and a list of effects (newest first); an effect is a graph of filter nodes built from effect
// data for the mixer's output count, with one head per output channel.
// Effect data (big-endian): a 56-byte header (bytes 8-31: six 32-bit filter counts, 32-55:
// six connection counts, for configurations of 1 to 6 channels), then per configuration its
// filter records (4 or 8 bytes) and its 12-byte connection records. Data whose counts,
// records or connection indexes reach outside the data or the node list is refused.
// Rendering: each effect pulls its heads and adds them into the mixer's outputs with a
// per-channel gain (ramped over 16 frames after a change); where the configuration has fewer
// channels than the outputs, a head's signal is also copied to further channels with that
// head's gain. After 3000 pieces without any voice input the effects stop until input comes.

#include "audio/middleware/sfx4/FilterNode.h"

#include <cstddef>
#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

constexpr uint32_t kEffectSends = 2;
constexpr uint32_t kEffectHeaderBytes = 56;
constexpr uint32_t kEffectIdleLimit = 3000;
constexpr uint32_t kMaxEffectNodes = 256; // per configuration; larger graphs are refused

struct InputReaderNode;

struct Effect
{
    Effect* next = nullptr;
    uint8_t header[kEffectHeaderBytes] = {};
    uint32_t send = 0;
    uint32_t configuration = 0; // channels of the configuration used, 0 = none
    uint32_t outputs = 0;
    FilterNode* heads[7] = {}; // heads[c + 1] feeds output channel c; heads[0] collects dropped ones
    FilterNode** nodes = nullptr;
    uint32_t nodeCount = 0;
    InputReaderNode* reader = nullptr;
    float previous[6] = {1, 1, 1, 1, 1, 1};
    float current[6] = {1, 1, 1, 1, 1, 1};
    bool gainChanged = false;
};

// The head position (1-6, 0 = dropped) of routing value r (1 to c) for configuration c on
// o outputs, and the further channels receiving copies of channel k; -1 ends a row.
int32_t RoutingPosition(uint32_t c, uint32_t o, uint32_t r);
const int8_t* ExtraCopies(uint32_t c, uint32_t o, uint32_t k);

class EffectSends
{
public:
    void Initialise(uint32_t outputs, uint32_t rate, core::AudioAllocator& allocator);
    // Removes every effect and frees the buffers.
    void Shutdown();

    // The effect, or null (nothing added) when the send is out of range, the data is refused
    // or an allocation fails.
    Effect* AddEffect(uint32_t send, const uint8_t* data, size_t bytes);
    void RemoveEffect(Effect* effect);
    // The channel's gain; the next render ramps to it over 16 frames.
    void SetEffectGain(Effect* effect, uint32_t channel, float value);

    // The send's buffer (256 floats) while it has effects, else null.
    float* SendBuffer(uint32_t send) { return send < kEffectSends && mSends[send].inUse ? mSends[send].buffer : nullptr; }
    // A voice added into a send in use with a non-zero gain.
    void NoteInput() { mIdle = 0; }
    float& Carry(uint32_t send) { return mSends[send].carry; }
    uint32_t Idle() const { return mIdle; }

    // Runs the effects for n frames into outputs (n <= 256), with scratch and out each of at
    // least 4 x 256 + 4 floats, then clears the send buffers.
    void Render(uint32_t n, float* scratch, float* out, float* const outputs[6]);

private:
    struct Send
    {
        float* buffer = nullptr;
        bool inUse = false;
        float carry = 0.0f;
        Effect* effects = nullptr;
    };
    bool Build(Effect& effect, const uint8_t* data, size_t bytes);
    void FreeGraph(Effect& effect);

    core::AudioAllocator* mpAllocator = nullptr;
    Send mSends[kEffectSends];
    uint32_t mOutputs = 6;
    uint32_t mRate = 48000;
    uint32_t mIdle = kEffectIdleLimit;
};

} // namespace tz::audio::sfx4
