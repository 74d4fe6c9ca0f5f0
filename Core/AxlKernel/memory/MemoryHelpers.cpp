/*
 * Stateless helpers that fill, measure, search and compare raw memory; the fills write through
 * memcpy, so the destination needs no alignment.
 */
#include "Core/AxlKernel/memory/MemoryHelpers.h"

#include <cstring>

namespace Zo::StdC {

void* Memfill32(void* destination, uint32_t value, ptrdiff_t count)
{
    auto* p = static_cast<unsigned char*>(destination);
    for (ptrdiff_t i = 0; i < count; ++i, p += sizeof value)
        std::memcpy(p, &value, sizeof value);
    return destination;
}

void* Memfill16(void* destination, uint16_t value, ptrdiff_t count)
{
    auto* p = static_cast<unsigned char*>(destination);
    if (count <= 0)
        return destination;
    // Two values at a time, then the odd one.
    const uint32_t pair = uint32_t(value) | uint32_t(value) << 16;
    // Both halves of the pair are equal, so byte order does not matter; a count of 5 writes two
    // pairs and one single value, 10 bytes.
    for (ptrdiff_t i = count / 2; i > 0; --i, p += sizeof pair)
        std::memcpy(p, &pair, sizeof pair);
    if (count & 1)
    {
        std::memcpy(p, &value, sizeof value);
        p += sizeof value;
    }
    return p;
}

size_t Strlen32(const char32_t* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

const void* Memchr(const void* bytes, int byte, size_t length)
{
    // Null is answered here because std::memchr requires a valid pointer.
    if (!bytes || length == 0)
        return nullptr;
    return std::memchr(bytes, byte, length);
}

void* Memchr(void* bytes, int byte, size_t length)
{
    // The cast to const void* selects the other overload; without it this function would call
    // itself.
    return const_cast<void*>(Memchr(static_cast<const void*>(bytes), byte, length));
}

int Memcmp(const void* a, const void* b, size_t length)
{
    const auto* pa = static_cast<const signed char*>(a);
    const auto* pb = static_cast<const signed char*>(b);
    for (size_t i = 0; i < length; ++i)
    {
        // Signed order differs from std::memcmp for bytes from 0x80 up: 0x80 reads as -128.
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    return 0;
}

} // namespace Zo::StdC
