/*
 * Stores names in device records, widening each byte to char16_t, cutting after 63 and zeroing the
 * rest.
 */
#include "Core/AxlKernel/input/InputDevice.h"

namespace Zo::Input {

void InputDevice::SetName(DeviceInfo& info, const char* name)
{
    uint32_t i = 0;
    for (; name[i] && i + 1 < kDeviceNameLength; ++i)
        info.mName[i] = char16_t(static_cast<unsigned char>(name[i]));
    for (; i < kDeviceNameLength; ++i)
        info.mName[i] = 0;
}

} // namespace Zo::Input
