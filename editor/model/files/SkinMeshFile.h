#pragma once
// The skin mesh file (resource type 0x0F43029A): magic 0xABB455B7, version (9 to 13 read, 13
// written), counts NP (part records, at most 256), NB (at most 4096), NC (at most 1024) and,
// from version 10, ND; the model header as a coded section (ModelSectionCodec.h); then
// uncoded: NP part records (152 bytes for version 13, 148 for 12, 144 for 9 to 11), NB u32 of
// list B and NB bytes, NC u32 each of lists C1, C2 and C3, the u32 value, and ND list-D
// records (60 bytes from version 11; 56 for version 10, whose last float reads as 1.0).
// All integers little-endian.

#include <cstdint>

namespace Zo::IO {
class IStream;
}
class IResourceObject;

inline constexpr uint32_t kSkinMeshMagic = 0xABB455B7;
inline constexpr uint32_t kSkinMeshVersion = 13;

// Writes version 13. False without skin mesh data, when the lists disagree in length or
// exceed the counts a reader accepts, or on a failed write.
bool WriteSkinMesh(Zo::IO::IStream* stream, IResourceObject* resource);
// Reads versions 9 to 13. False on a bad preamble, a count over its limit or a short read.
// List-D records are taken one at a time as they arrive, so nothing is sized by ND up front.
bool ReadSkinMesh(Zo::IO::IStream* stream, IResourceObject* resource);
