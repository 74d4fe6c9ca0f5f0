#pragma once
// Loading animation files (any version from 6 to 27) into version-27 cAnimation blocks.
// Problems go to the animation trace (AnimTrace.h) as one of: "Unknown magic value", "Bad
// version", "reading corrupt animation"; group resources ("uorg", "grou") and empty streams
// give null silently.

#include <cstdint>

class AnimIOStream;
class cAnimation;
struct AnimHeader;

// The bytes a block needs in memory to be upgraded in place: blockSize, plus eventCount * 96
// aligned to 4 for version 9 or lower, plus 512 after aligning to 4 for version 13 or lower.
// Computed in 64 bits.
uint64_t GetAnimationLoadSize(const AnimHeader& header);
// Reads the whole stream as one animation; path (may be null) and instanceId only name it in
// messages, instanceId is also stored in the header. Null on any failure.
cAnimation* ReadAnimation(AnimIOStream& stream, const char* path, uint32_t instanceId);
// Opens path ("rb") and reads it; null when it does not open. Without a path: null (resources
// are loaded by the animation manager).
cAnimation* LoadAnimationFile(const char* path, uint32_t instanceId);
// Binds every component of every channel to an output slot (the capability's first six
// parameters take slots 3 to 8): sets `slot`, the parameter flag bits 6 and 7, and clears the
// active bit of a component that finds no slot.
void ResolveOutputSlots(cAnimation& animation);
