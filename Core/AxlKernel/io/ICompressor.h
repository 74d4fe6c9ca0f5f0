#pragma once
// The interface of a block compressor: one call compresses a block, one call restores it.

#include <cstdint>

namespace Zo::Compression {

class ICompressor
{
public:
    virtual ~ICompressor() = default;

    // Compresses size bytes into destination (capacity bytes). Returns the compressed size,
    // or -1 on failure. Without a destination, returns the size the call would write.
    virtual int64_t Compress(const void* data, uint32_t size, void* destination, uint32_t capacity,
                             uint32_t flags) = 0;
    // Restores a block into destination (capacity bytes). Returns the uncompressed size, or -1.
    // Without a destination, returns the uncompressed size the block announces.
    virtual int64_t Decompress(const void* data, uint32_t size, void* destination, uint32_t capacity,
                               uint32_t flags) = 0;
    // True when the block carries this compressor's header.
    virtual bool IsCompressed(const void* data, uint32_t size) = 0;
    virtual const char* GetName() = 0;
};

} // namespace Zo::Compression
