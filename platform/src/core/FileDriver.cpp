/*
 * Stores a driver's name and supplies the shared null driver, which is built on first use.
 */
#include "platform/src/core/FileDriver.h"

#include <cstring>

namespace tz::core {

FileDriver::FileDriver(const char* name)
{
    // Zeroing first keeps a name cut to 15 characters terminated.
    std::memset(mName, 0, sizeof mName);
    if (name)
        std::strncpy(mName, name, kNameSize - 1);
}

NullFileDriver* GetNullFileDriver()
{
    static NullFileDriver sDriver;
    return &sDriver;
}

} // namespace tz::core
