// The sample map: the zones that split an instrument's note and velocity range, each with its
// own sample, read from its text form. Line 1 is the version; every further line, up to an
// empty line or the end, is a comment ("#" first) or a zone: six decimal numbers (five
// settings and the root note), then six hexadecimal ones (the note range, lowest in bits 0 to
// 7 and highest in bits 8 to 15; the velocity range packed alike; the sample instance; three
// further words). Values a line leaves out are 0. The map's kind is that of the first of its
// samples whose kind is known.
#pragma once

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zo::IO
{
class IStream;
}

namespace Audio
{

class AudioSystem;

// One zone as the sound reads it (little-endian, 44 bytes).
struct SampleZone
{
    float mSettings[5];
    float mRootNote;
    uint8_t mLowNote;
    uint8_t mHighNote;
    uint8_t mLowVelocity;
    uint8_t mHighVelocity;
    uint32_t mSample;
    uint32_t mExtra[3];
};
static_assert(sizeof(SampleZone) == 44);
static_assert(offsetof(SampleZone, mRootNote) == 20);
static_assert(offsetof(SampleZone, mLowNote) == 24);
static_assert(offsetof(SampleZone, mSample) == 28);
static_assert(offsetof(SampleZone, mExtra) == 32);

struct SampleMap
{
    Zo::ResourceKey mKey;
    int32_t mKind = -1;
    std::vector<SampleZone> mZones;
};

// False when the stream, the map or the system is missing or the version line is not 1.
bool ReadSampleMapText(Zo::IO::IStream* stream, SampleMap* map, AudioSystem* system);

// Reads the map record of the key from the database of the program's resource manager that
// holds it; false without a manager, a record or a readable text.
bool LoadSampleMap(const Zo::ResourceKey& key, SampleMap& map, AudioSystem* system);

} // namespace Audio
