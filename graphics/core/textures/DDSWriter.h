#pragma once
// DirectDraw Surface files of mip chains: "DDS ", the 124-byte header (size, flags, height,
// width, pitch or linear size, depth 0, mip count, eleven reserved words, the 32-byte pixel
// format with a FourCC "DXT1"/"DXT3"/"DXT5" or the A8R8G8B8 masks, caps, caps2-4, reserved),
// then every level's bytes, largest first. The chain must be square powers of two that halve
// level by level, of one kind 2, 4, 5 or 6. All fields little-endian.

#include <cstdint>
#include <vector>

class IDatabase;

namespace Zo {
struct ResourceKey;
}

namespace OV::Graphics {

class cMipChain;

inline constexpr uint32_t kDDSHeaderSize = 124;

// The file's bytes; false (out empty) for a chain the format cannot hold.
bool EncodeDDS(const cMipChain& chain, std::vector<uint8_t>& out);
// Writes the file as the record of the key in the package; false without a package, for a
// chain EncodeDDS refuses or when the record cannot be written.
bool WriteLevelsAsDDS(const cMipChain* chain, const Zo::ResourceKey& key, IDatabase* package);

} // namespace OV::Graphics
