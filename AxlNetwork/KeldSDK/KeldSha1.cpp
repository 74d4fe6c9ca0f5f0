/*
 * Computes SHA-1 incrementally: update passes the input to the digest block helper, which hands
 * 64-byte blocks to the transform, and final adds the padding and length through the same update
 * before writing the digest. Init must come first, and again before a finished state is used for
 * new data.
 */
#include "AxlNetwork/KeldSDK/KeldSha1.h"

#include "AxlNetwork/KeldSDK/KeldDigestBlock.h"

#include <cstring>

namespace {

// n must lie between 1 and 31, since a shift by 32 is undefined.
uint32_t Rotate(uint32_t v, int n) { return v << n | v >> (32 - n); }

void Transform(uint32_t hash[5], const uint8_t block[64])
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 | uint32_t(block[i * 4 + 2]) << 8 |
               uint32_t(block[i * 4 + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = Rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3], e = hash[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t next = Rotate(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotate(b, 30);
        b = a;
        a = next;
    }
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
}

} // namespace

void KeldSha1Init(KeldSha1* state)
{
    state->mHash[0] = 0x67452301;
    state->mHash[1] = 0xEFCDAB89;
    state->mHash[2] = 0x98BADCFE;
    state->mHash[3] = 0x10325476;
    state->mHash[4] = 0xC3D2E1F0;
    state->mCount = 0;
    std::memset(state->mBlock, 0, sizeof state->mBlock);
}

void KeldSha1Update(KeldSha1* state, const void* bytes, int length)
{
    KeldDigestFeed(state->mCount, state->mBlock, bytes, length,
                   [state](const uint8_t* block) { Transform(state->mHash, block); });
}

void KeldSha1Final(KeldSha1* state, void* output, int room)
{
    KeldDigestPad(
        state->mCount, [state](const uint8_t* p, int n) { KeldSha1Update(state, p, n); },
        [](uint64_t bits, uint8_t* out) {
            // SHA-1 wants the message length in bits, high byte first: 3 bytes give 24, so seven
            // zero bytes and then 0x18.
            for (int i = 0; i < 8; ++i)
                out[i] = uint8_t(bits >> (56 - 8 * i));
        });
    uint8_t digest[20];
    // Each word leaves high byte first: digest byte 5 is bits 23 to 16 of word 1.
    for (int i = 0; i < 20; ++i)
        digest[i] = uint8_t(state->mHash[i / 4] >> (24 - 8 * (i % 4)));
    if (output && room > 0)
        std::memcpy(output, digest, size_t(room < 20 ? room : 20));
}
