#pragma once
// CRC-64 of the ECMA-182 polynomial 0x42F0E1EBA9EA3693, most significant bit first,
// table-driven, continued from start; complemented at the end when invert is set.

#include <cstddef>
#include <cstdint>

uint64_t Crc64Update(const void* data, size_t length, uint64_t start, bool invert);
