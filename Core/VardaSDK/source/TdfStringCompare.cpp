#include "Core/VardaSDK/include/VardaSDK/TdfStringCompare.h"

namespace Varda {

namespace {

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

} // namespace

int TdfStringCompare(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return int(*x) - int(*y);
}

int TdfStringCompareIgnoreCase(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && Lower(*x) == Lower(*y)) {
        ++x;
        ++y;
    }
    return int(Lower(*x)) - int(Lower(*y));
}

} // namespace Varda
