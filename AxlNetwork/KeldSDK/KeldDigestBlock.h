#pragma once
// The 64-byte block buffering shared by MD5 and SHA-1: bytes are gathered into the block
// and each full block goes to the transform.

#include <cstdint>
#include <cstring>

template <typename tTransform>
void KeldDigestFeed(uint64_t& count, uint8_t (&block)[64], const void* bytes, int length, tTransform transform)
{
    if (!bytes)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    size_t n = length < 0 ? std::strlen(static_cast<const char*>(bytes)) : size_t(length);
    while (n > 0) {
        const size_t used = size_t(count & 63);
        const size_t take = n < 64 - used ? n : 64 - used;
        std::memcpy(block + used, p, take);
        count += take;
        p += take;
        n -= take;
        if (used + take == 64)
            transform(block);
    }
}

// The final padding: 0x80, zeros up to 56 bytes in the block, then the bit count written by
// putLength into 8 bytes.
template <typename tFeed, typename tPutLength>
void KeldDigestPad(uint64_t count, tFeed feed, tPutLength putLength)
{
    static const uint8_t kPad[64] = {0x80};
    const size_t used = size_t(count & 63);
    feed(kPad, int(used < 56 ? 56 - used : 120 - used));
    uint8_t length[8];
    putLength(count * 8, length);
    feed(length, 8);
}
