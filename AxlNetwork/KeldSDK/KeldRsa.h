#pragma once
// RSA operations on big-endian numbers of at most 512 bytes (4096 bits): the raw modular
// exponentiation and the PKCS #1 v1.5 encryption block of type 2.

#include <cstdint>

inline constexpr int kKeldRsaMaxBytes = 512;

struct KeldRsa
{
    uint8_t mModulus[kKeldRsaMaxBytes];
    int mModulusLength;
    uint8_t mExponent[kKeldRsaMaxBytes];
    int mExponentLength;
    uint8_t mBlock[kKeldRsaMaxBytes]; // input, then output, as long as the modulus
    int mBlockLength;
};

// Longer values are cut to 512 bytes; the block is cleared.
void KeldRsaInit(KeldRsa* work, const void* modulus, int modulusLength, const void* exponent, int exponentLength);
// Places bytes (a big-endian number, such as a signature) as the input block, aligned to
// its end; 0, or -1 when it is longer than the modulus.
int KeldRsaSetInput(KeldRsa* work, const void* bytes, int length);
// Builds 00 02, non-zero random padding, 00, data as the input block; 0, or -1 when the
// data is longer than the modulus length minus 11 bytes.
int KeldRsaPadEncrypt(KeldRsa* work, const void* data, int length);
// Replaces the block by block ^ exponent mod modulus, big-endian over the modulus length.
void KeldRsaCompute(KeldRsa* work);
