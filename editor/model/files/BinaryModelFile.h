#pragma once
// The binary model file (resource type 0x1A99B06B): magic 0x48657ED3, version (3 to 7 read,
// 7 written), block count (at most 1024), a second count (written 0, at most 128 read), then
// the model header as a coded section (ModelSectionCodec.h; 128 bytes from version 5, its
// first 68 bytes before) and the block records as one coded section (480 bytes each for
// version 7, 476 for 6 without the attribute id's high word, 472 for 3 to 5 without the
// attribute id). Fields an older version lacks read as zero. All integers little-endian.

#include <cstdint>

namespace Zo::IO {
class IStream;
}
class IResourceObject;

inline constexpr uint32_t kBinaryModelMagic = 0x48657ED3;
inline constexpr uint32_t kBinaryModelVersion = 7;
inline constexpr uint32_t kMaxModelBlocks = 1024;

// Writes the resource's model data record; false without one or on a failed write.
bool WriteBinaryModel(Zo::IO::IStream* stream, IResourceObject* resource);
// Reads a model data record into the resource; false without one or on any bad or short input
// (the record then holds what was read).
bool ReadBinaryModel(Zo::IO::IStream* stream, IResourceObject* resource);
