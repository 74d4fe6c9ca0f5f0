#pragma once
// Tampak: the program's own byte-oriented LZ77 block format.
//
// A block is a header (flags, 0xFB, the uncompressed size big-endian in 3 or 4 bytes) and
// a stream of commands. Each command carries up to 3 (or, in the literal-only command, up
// to 112) literal bytes, then copies earlier output:
//   0x00-0x7F  2 bytes  literals b0&3, length 3-10,   offset 1-1,024
//   0x80-0xBF  3 bytes  literals b1>>6, length 4-67,  offset 1-16,384
//   0xC0-0xDF  4 bytes  literals b0&3, length 5-1,028, offset 1-131,072
//   0xE0-0xFB  1 byte   literals ((b0&0x1F)+1)*4, no copy
//   0xFC-0xFF  1 byte   literals b0&3, end of the block
// The compressor is greedy, with hash chains over a 128 KiB (or 16 KiB) window: a chain of
// positions with the same 10 bytes, then one with the same 3 bytes, each walked for a
// bounded number of candidates. Its tables are kept per thread between calls.

#include "Core/AxlKernel/io/ICompressor.h"

namespace Zo::Compression {

// Header flag bits (first byte).
constexpr uint8_t kTampakFlagCompressedSize = 0x01; // announces a compressed-size field: rejected
constexpr uint8_t kTampakFlagAlways = 0x10;
constexpr uint8_t kTampakFlagSmallWindow = 0x40;    // information only
constexpr uint8_t kTampakFlagWideSizes = 0x80;      // size fields are 4 bytes, else 3
constexpr uint8_t kTampakMagic = 0xFB;

// Compress flags.
constexpr uint32_t kTampakCompressBound = 0x1;       // without a destination: return the bound
constexpr uint32_t kTampakCompressSmallWindow = 0x2; // 16 KiB window instead of 128 KiB

constexpr uint32_t kTampakWindowMaskNormal = 0x1FFFF;
constexpr uint32_t kTampakWindowMaskSmall = 0x3FFF;

// The big-endian size fields of the header; widths other than 1-4 read 0 and write nothing.
uint32_t ReadBigEndian(const uint8_t* bytes, int width);
void WriteBigEndian(uint8_t* bytes, uint32_t value, int width);

class Tampak final : public ICompressor
{
public:
    // The worst-case compressed size of size bytes: size * 20 / 16 + 32.
    static int64_t Bound(uint32_t size);

    // With a destination, compresses into it and returns the bytes written, or -1 when they
    // do not fit into capacity (or the working tables cannot be allocated). Without one:
    // the bound when flags has kTampakCompressBound, else the exact size of a dry run.
    int64_t Compress(const void* data, uint32_t size, void* destination, uint32_t capacity,
                     uint32_t flags) override;
    // -1 when the header is not Tampak, the destination is smaller than the announced size,
    // or the command stream is malformed (it would read past the input, copy from before the
    // start of the output, overrun the announced size, or end short of it).
    int64_t Decompress(const void* data, uint32_t size, void* destination, uint32_t capacity,
                       uint32_t flags) override;
    bool IsCompressed(const void* data, uint32_t size) override;
    const char* GetName() override { return "Tampak"; }
};

// Compress (flags as there) with every candidate of both chains looked at: the same stream,
// far slower on repetitive input. For measuring how close the bounded search comes.
int64_t TampakCompressFullSearch(const void* data, uint32_t size, void* destination, uint32_t capacity,
                                 uint32_t flags);

} // namespace Zo::Compression
