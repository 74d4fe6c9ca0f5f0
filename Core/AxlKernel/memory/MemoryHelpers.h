#pragma once
// Byte-level helpers beside the C library's: fills of 16- and 32-bit values, lengths of 16- and
// 32-bit texts, and a byte search and comparison.

#include <cstddef>
#include <cstdint>

#include "Core/AxlKernel/text/CString.h"

namespace Zo::StdC {

// Writes value count times from destination (unaligned destinations are fine); a count of 0
// or less writes nothing. Returns destination.
void* Memfill32(void* destination, uint32_t value, ptrdiff_t count);

// Writes value count times from destination; returns the address just after the last value
// written (destination itself when count is 0 or less).
void* Memfill16(void* destination, uint16_t value, ptrdiff_t count);

// The number of characters before the terminating zero; 0 for null. (Strlen16 is with the
// other string functions in text/CString.h.)
size_t Strlen32(const char32_t* text);

// The address of the first of the first length bytes that equals byte (taken as unsigned
// char), or null.
const void* Memchr(const void* bytes, int byte, size_t length);
void* Memchr(void* bytes, int byte, size_t length);

// 0 when the first length bytes are equal, else -1 or 1 from the first differing pair with the
// bytes compared as signed values (0x80 sorts before 0x7F).
int Memcmp(const void* a, const void* b, size_t length);

} // namespace Zo::StdC
