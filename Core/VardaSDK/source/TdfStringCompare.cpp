#include "Core/VardaSDK/include/VardaSDK/TdfStringCompare.h"

#include "Core/AxlKernel/text/CString.h"

namespace Varda {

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
    return Zo::StdC::Stricmp(a, b);
}

} // namespace Varda
