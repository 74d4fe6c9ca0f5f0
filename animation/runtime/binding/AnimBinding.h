#pragma once
// cAnimBinding: an animation's channels resolved to the blocks of one rig. Each enabled channel
// selects its blocks (BlockSelection.h); every (channel, block) pair becomes a record saying
// which of the channel's components write which outputs of that block, which block it follows
// as its secondary and whether its motion is mirrored. Channels grouped into alternative sets
// give one pass per admissible choice of blocks; the whole binding is built once as authored
// and once mirrored, each build adding its own passes.
//
// Reference counted: a new binding has count 0; Release at zero (or from at most 1) frees it.

#include <cstdint>
#include <vector>

class cAnimation;
class cCreatureRig;

// Record flags.
constexpr uint8_t kBindingWholeBody = 1u << 0;
constexpr uint8_t kBindingMirror = 1u << 1;
constexpr uint8_t kBindingScale = 1u << 2;
constexpr uint8_t kBindingEventsOnly = 1u << 3;
constexpr uint8_t kBindingSecondaryIsChannel = 1u << 4; // secondaryBlock holds a channel index
constexpr uint8_t kBindingWritesPos = 1u << 5;

// Binding flags.
constexpr uint32_t kBindingOrdered = 1u << 0;   // the secondaries were put in dependency order
constexpr uint32_t kBindingSmoothed = 1u << 1;  // they could not be; the evaluation smooths

// The block of whole-body records, and "no secondary".
constexpr uint8_t kBindingNoBlock = 255;
// The channel masks are 64 bits wide: channels from this index on never bind.
constexpr uint32_t kBindingMaxChannels = 64;
constexpr uint32_t kBindingMaxPasses = 64;
// The most alternative-set combinations one build enumerates (counting and expanding alike).
constexpr uint32_t kBindingMaxCombinations = 4096;

struct BindingRecord
{
    uint64_t passMask = 0;      // bit p: the record applies in pass p
    uint32_t componentMask = 0; // bits 0-23 components written; bits 24-31 the alternative set
    uint8_t block = 0;
    uint8_t channel = 0;
    uint8_t secondaryBlock = kBindingNoBlock;
    uint8_t recordFlags = 0;

    uint32_t AlternativeSet() const { return componentMask >> 24; }
};

class cAnimBinding
{
public:
    cAnimBinding() = default;
    cAnimBinding(const cAnimBinding&) = delete;
    cAnimBinding& operator=(const cAnimBinding&) = delete;

    int32_t AddRef() { return ++refCount; }
    int32_t Release();
    // Empties the binding: masks, flags, counts and records.
    void Clear();

    uint64_t boundChannelMask = 0;  // bit i: channel i has a record
    uint64_t outputChannelMask = 0; // bit i: channel i has a record writing some output
    uint32_t bindingFlags = 0;
    uint32_t passCount = 0;
    uint32_t alternativeCount = 0;
    std::vector<BindingRecord> records;
    int32_t refCount = 0;

private:
    ~cAnimBinding() = default;
};

// Rebuilds the binding of the animation on the rig. False, with the binding left empty, for a
// null rig, rig conditions that do not hold, or when neither the authored nor the mirrored
// build succeeds.
bool BuildAnimBinding(cAnimation* animation, cCreatureRig* rig, cAnimBinding& binding);
