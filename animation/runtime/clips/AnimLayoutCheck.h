#pragma once
// The checks an animation block passes before anything reads it in place: every offset slot
// aligned and inside the block, every array (channel table, channel records, components, keys,
// events) inside it and none overlapping another or the header or relocation table, each component's value inside its key, each key's events inside the event
// table, each in-block event string terminated inside the block, finite frame figures.

#include <cstdint>

// The relocation table of a block of blockSize bytes: the table and each listed slot lie
// aligned inside the block and each slot holds a value from 0 to blockSize.
bool CheckAnimationRelocations(const uint8_t* block, uint32_t blockSize);
// The layout of a block of the given version (header and event sizes of that version) within
// its first `limit` bytes. Event strings are checked for version 27 only.
bool CheckAnimationLayout(const uint8_t* block, uint64_t limit, uint32_t version);
