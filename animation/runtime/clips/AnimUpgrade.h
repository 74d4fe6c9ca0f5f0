#pragma once
// The in-place upgrade of a checked animation block (versions 6 to 26) to version 27, one
// version at a time. Slots stay offsets; the steps that grow the block (events at version 9,
// the header at version 13) use the room behind the data end that the load size left.

#include "animation/runtime/clips/AnimFormat.h"

#include <cstdint>
#include <span>

// Brings the block to version 27. dataEnd is the bytes in use (the stored blockSize), capacity
// the block's size. False when a version outside 6..26 is met, or a growing step would pass
// the capacity.
bool UpgradeAnimation(uint8_t* block, uint32_t dataEnd, uint32_t capacity);

// The parameter ids of the old capability table (version 6 step) and of the current one
// (version 23 step) for a channel's target; empty when the selector names no listed capability.
std::span<const uint32_t> GetLegacyCapabilityParams(const BlockSelector& selector);
std::span<const uint32_t> GetCapabilityParams(const BlockSelector& selector);

// Scatters the low bits of value to the set bits of mask, lowest first.
uint32_t PdepBits(uint32_t mask, uint32_t value);
