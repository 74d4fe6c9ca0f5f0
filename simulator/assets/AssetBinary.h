#pragma once
// Binary asset images: the record's bytes followed by the data its pointer fields refer to,
// in walk order (fields in descriptor order; embedded records walked in place; a text and its
// zero; an array's element block, then each element's own data; a nullable's sub-record image,
// then its own data; an asset's full name and its zero). Little-endian, 32-bit slots, no
// header. A slot that is not null holds its target's offset within the image (readers only
// test it against zero); padding is written as it lies in the record, which is zeroed when
// made.
//
// Images are read into one block of the record arena and fixed up in place: every slot
// becomes the arena offset of its target inside the block, and an asset slot the arena offset
// of the catalog entry of the name (created for a registered type, creator 5). Every advance
// is bounds-checked in 64 bits; a text must end inside the image; nesting deeper than
// kMaxImageDepth fails. A failed read frees the block.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV {

struct TypeDescriptor;

inline constexpr uint32_t kMaxImageDepth = 64;

// Whether the type (a registered record type or a field type word) holds pointers or hooks
// that a loaded image must have fixed up or run.
bool TypeNeedsFixUp(uint32_t typeId);
bool TypeDescriptorNeedsFixUp(const TypeDescriptor& type);

// The image of a record in memory; false (out empty) for an unknown type.
bool BuildAssetImage(const void* record, uint32_t typeId, std::vector<uint8_t>& out);
// Bytes of trailing data the record's image has.
uint64_t GetTrailingDataSize(const void* record, uint32_t typeId);

// Writes the image under a temporary name and renames it into place (folders made first);
// false, with any old file kept, when anything fails.
bool WriteAssetBinaryFile(const std::string& path, const void* record, uint32_t typeId);

// An image in memory copied into a new arena block and fixed up: the record, or null. The
// block is released with FreeAssetImage.
void* LoadAssetImage(const void* bytes, size_t size, uint32_t typeId);
// Fixes up an image lying in an arena block of length bytes, from offset cursor on.
bool FixUpTrailingData(void* record, size_t& cursor, uint32_t typeId, void* buffer, size_t length);
// Runs the unloaded hooks and frees what was put in place of parts of the image after
// loading (registered blocks outside it); then the block itself.
void FreeBinaryImageBlocks(void* buffer, size_t length, void* record, uint32_t typeId);
void FreeAssetImage(void* record, size_t length, uint32_t typeId);

} // namespace OV
