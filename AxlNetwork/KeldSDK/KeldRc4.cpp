/*
 * Runs RC4 on a caller-owned state: the key schedule shuffles the box, then crypt calls XOR the
 * key stream over the bytes. Both ends must process the same bytes in the same order.
 */
#include "AxlNetwork/KeldSDK/KeldRc4.h"

#include <utility>

void KeldRc4Init(KeldRc4* state, const void* key, int keyLength, int passes)
{
    for (int i = 0; i < 256; ++i)
        state->mBox[i] = uint8_t(i);
    state->mI = 0;
    state->mJ = 0;
    if (!key || keyLength <= 0)
        return;
    const uint8_t* k = static_cast<const uint8_t*>(key);
    uint8_t j = 0;
    for (int pass = 0; pass < (passes < 1 ? 1 : passes); ++pass) {
        for (int i = 0; i < 256; ++i) {
            j = uint8_t(j + state->mBox[i] + k[i % keyLength]);
            std::swap(state->mBox[i], state->mBox[j]);
        }
    }
}

void KeldRc4Crypt(KeldRc4* state, void* bytes, int length)
{
    uint8_t* p = static_cast<uint8_t*>(bytes);
    uint8_t i = state->mI, j = state->mJ;
    for (int n = 0; n < length; ++n) {
        i = uint8_t(i + 1);
        j = uint8_t(j + state->mBox[i]);
        std::swap(state->mBox[i], state->mBox[j]);
        p[n] ^= state->mBox[uint8_t(state->mBox[i] + state->mBox[j])];
    }
    // Saved so that data split over several calls gets one unbroken key stream.
    state->mI = i;
    state->mJ = j;
}
