#include "Core/AxlKernel/system/StringEquals.h"

#include <cstring>

namespace Zo::StdC {

bool StringEquals(const std::string& string, const char* text)
{
    if (!text)
        return false;
    const size_t length = std::strlen(text);
    return string.size() == length && std::memcmp(string.data(), text, length) == 0;
}

} // namespace Zo::StdC
