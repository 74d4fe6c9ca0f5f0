#pragma once
// SHA-1 (FIPS 180-1). The state is a plain record and may be copied.

#include <cstdint>

struct KeldSha1
{
    uint32_t mHash[5];
    uint64_t mCount; // bytes hashed
    uint8_t mBlock[64];
};

inline constexpr int kKeldSha1Size = 20;

void KeldSha1Init(KeldSha1* state);
// A negative length hashes the terminated text at bytes.
void KeldSha1Update(KeldSha1* state, const void* bytes, int length);
// Writes min(room, 20) digest bytes.
void KeldSha1Final(KeldSha1* state, void* output, int room);
