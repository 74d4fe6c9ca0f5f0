#pragma once
// The RC4 stream cipher.

#include <cstdint>

struct KeldRc4
{
    uint8_t mBox[256];
    uint8_t mI;
    uint8_t mJ;
};

// The key schedule, repeated passes times (below 1 counts as 1) with the second index
// carried from pass to pass; one pass is standard RC4. A key length of 0 leaves the
// identity permutation.
void KeldRc4Init(KeldRc4* state, const void* key, int keyLength, int passes);
// Encrypts or decrypts in place.
void KeldRc4Crypt(KeldRc4* state, void* bytes, int length);
