/*
 * Computes MD2 digests incrementally. KeldMd2Update gathers input into 16-byte blocks, and
 * Transform folds each full block into the hash and the running checksum. KeldMd2Final adds the
 * padding and then the checksum as a closing block. Calls go Init, any number of Updates, then
 * Final, which alters the state, so a new message needs Init again.
 */
#include "AxlNetwork/KeldSDK/KeldMd2.h"

#include <cstring>

namespace {

// The permutation of 0..255 built from the digits of pi.
constexpr uint8_t kPi[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243, 192, 199,
    115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,  103, 66,  111, 24,
    138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142, 187, 47,  238, 122, 169, 104,
    121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,
    53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,
    170, 198, 79,  184, 56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,
    100, 113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,
    97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,
    44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193,
    171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,
    80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20};

// The 48 work bytes hold the old hash, the block and the XOR of both; after mixing, the first 16
// become the new hash.
void Transform(KeldMd2* state, const uint8_t block[16])
{
    uint8_t x[48];
    std::memcpy(x, state->mHash, 16);
    for (int j = 0; j < 16; ++j) {
        x[16 + j] = block[j];
        x[32 + j] = uint8_t(x[16 + j] ^ x[j]);
    }
    uint8_t t = 0;
    for (int j = 0; j < 18; ++j) {
        // t carries each substituted byte into the next one and on into the next round, so the
        // bytes must be processed in order.
        for (int k = 0; k < 48; ++k)
            t = x[k] ^= kPi[t];
        t = uint8_t(t + j);
    }
    std::memcpy(state->mHash, x, 16);
    uint8_t last = state->mLast;
    for (int j = 0; j < 16; ++j)
        last = state->mChecksum[j] ^= kPi[block[j] ^ last];
    state->mLast = last;
}

} // namespace

void KeldMd2Init(KeldMd2* state) { std::memset(state, 0, sizeof *state); }

void KeldMd2Update(KeldMd2* state, const void* bytes, int length)
{
    if (!bytes)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    size_t n = length < 0 ? std::strlen(static_cast<const char*>(bytes)) : size_t(length);
    while (n > 0) {
        // Between calls mCount stays below 16. With 10 bytes waiting and 20 arriving, 6 complete a
        // block and 14 are left waiting.
        const size_t take = n < 16 - state->mCount ? n : 16 - state->mCount;
        std::memcpy(state->mBlock + state->mCount, p, take);
        state->mCount += uint32_t(take);
        p += take;
        n -= take;
        if (state->mCount == 16) {
            Transform(state, state->mBlock);
            state->mCount = 0;
        }
    }
}

void KeldMd2Final(KeldMd2* state, void* output, int room)
{
    uint8_t pad[16];
    // The padding is 1 to 16 bytes, each holding the padding length: 3 waiting bytes get 13 bytes
    // of 13, and an empty buffer gets a full block of 16.
    const uint8_t padding = uint8_t(16 - state->mCount);
    std::memset(pad, padding, sizeof pad);
    KeldMd2Update(state, pad, padding);
    uint8_t checksum[16];
    // Taken after the padding, which counts towards the checksum, and copied because hashing it
    // changes mChecksum again.
    std::memcpy(checksum, state->mChecksum, 16);
    KeldMd2Update(state, checksum, 16);
    if (output && room >= 16)
        std::memcpy(output, state->mHash, 16);
}
