/*
 * Computes MD5 digests incrementally, leaving block buffering and padding to the shared digest
 * helpers. Those call back into Transform for each block and into KeldMd5Update for the padding.
 * KeldMd5Final then writes the hash as raw bytes or as hexadecimal text, depending on the room
 * given. Init must come first, and again before another message, because Final feeds padding into
 * the same state.
 */
#include "AxlNetwork/KeldSDK/KeldMd5.h"

#include "AxlNetwork/KeldSDK/KeldDigestBlock.h"

#include <cstring>

namespace {

// Indexed by step number, so the order of the entries is part of the algorithm.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must lie between 1 and 31, since a shift by 32 is undefined; the entries of kShift run from 4
// to 23.
uint32_t Rotate(uint32_t v, int n) { return v << n | v >> (32 - n); }

void Transform(uint32_t hash[4], const uint8_t block[64])
{
    uint32_t m[16];
    // Words are assembled low byte first by shifts, so the result doesn't depend on the
    // processor's byte order.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each group of sixteen steps uses every message word once, in a different order. Step
            // 17 takes word 86 & 15 = 6, and step 33 below takes 104 & 15 = 8.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t next = b + Rotate(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the previous hash, wrapping at 32 bits, which chains the
    // blocks together.
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
}

} // namespace

void KeldMd5Init(KeldMd5* state)
{
    state->mHash[0] = 0x67452301;
    state->mHash[1] = 0xefcdab89;
    state->mHash[2] = 0x98badcfe;
    state->mHash[3] = 0x10325476;
    state->mCount = 0;
    std::memset(state->mBlock, 0, sizeof state->mBlock);
}

void KeldMd5Update(KeldMd5* state, const void* bytes, int length)
{
    KeldDigestFeed(state->mCount, state->mBlock, bytes, length,
                   [state](const uint8_t* block) { Transform(state->mHash, block); });
}

void KeldMd5Final(KeldMd5* state, void* output, int room)
{
    KeldDigestPad(
        state->mCount, [state](const uint8_t* p, int n) { KeldMd5Update(state, p, n); },
        [](uint64_t bits, uint8_t* out) {
            // The bit count is stored low byte first, like the message words.
            for (int i = 0; i < 8; ++i)
                out[i] = uint8_t(bits >> (8 * i));
        });
    uint8_t digest[16];
    // Each hash word is written low byte first: 0x67452301 would give 01 23 45 67.
    for (int i = 0; i < 16; ++i)
        digest[i] = uint8_t(state->mHash[i / 4] >> (8 * (i % 4)));
    if (!output || room <= 0)
        return;
    // The room selects the format. Up to 32 bytes gives the raw digest, cut short below 16; from
    // 33 there is space for 32 hex digits and the terminator. A caller passing exactly 32
    // therefore gets 16 raw bytes, not text.
    if (room <= 32) {
        std::memcpy(output, digest, size_t(room < 16 ? room : 16));
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    char* text = static_cast<char*>(output);
    for (int i = 0; i < 16; ++i) {
        text[i * 2] = kHex[digest[i] >> 4];
        text[i * 2 + 1] = kHex[digest[i] & 15];
    }
    text[32] = 0;
}
