// "resman:" names: the file names under which the middleware's stream player opens records of
// the resource databases. The 12-byte key (instance, type, group, each little-endian) becomes
// 24 capital letters, two per byte: 'A' plus the low four bits, then 'A' plus the high four
// bits, so every letter lies between 'A' and 'P'.
#pragma once

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Audio
{

inline constexpr const char* kResmanPrefix = "resman:";
inline constexpr size_t kResmanKeyLetters = 24;

// "resman:" and the 24 letters of the key.
std::string EncodeResmanName(const Zo::ResourceKey& key);

// The key of a name: the prefix (any case) may be left out; what follows must be exactly 24
// letters 'A' to 'P'. False for anything else, with the key untouched.
bool DecodeResmanName(const char* name, Zo::ResourceKey& key);

// Decodes letter pairs into bytes, after an optional prefix: up to capacity bytes; returns how
// many were written, or -1 when the text has an odd count, a letter outside 'A' to 'P' or more
// pairs than capacity.
int32_t DecodeResmanBytes(const char* name, uint8_t* bytes, size_t capacity);

} // namespace Audio
