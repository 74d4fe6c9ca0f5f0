#pragma once
// MD5 (RFC 1321). The state is a plain record and may be copied to finish a running hash
// twice.

#include <cstdint>

struct KeldMd5
{
    uint32_t mHash[4];
    uint64_t mCount; // bytes hashed
    uint8_t mBlock[64];
};

inline constexpr int kKeldMd5Size = 16;

void KeldMd5Init(KeldMd5* state);
// A negative length hashes the terminated text at bytes.
void KeldMd5Update(KeldMd5* state, const void* bytes, int length);
// With room of 32 or less writes min(room, 16) digest bytes; with more room the digest as
// 32 lower-case hexadecimal digits and a terminating zero.
void KeldMd5Final(KeldMd5* state, void* output, int room);
