#pragma once
// MD2 (RFC 1319). The state is a plain record and may be copied.

#include <cstdint>

struct KeldMd2
{
    uint8_t mHash[16];
    uint8_t mChecksum[16];
    uint8_t mLast; // last checksum byte, carried from block to block
    uint32_t mCount; // bytes waiting in the block buffer
    uint8_t mBlock[16];
};

inline constexpr int kKeldMd2Size = 16;

void KeldMd2Init(KeldMd2* state);
// A negative length hashes the terminated text at bytes.
void KeldMd2Update(KeldMd2* state, const void* bytes, int length);
// Writes the 16 digest bytes; nothing when room is below 16.
void KeldMd2Final(KeldMd2* state, void* output, int room);
