#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstring>

namespace OV {

void MessageBasicRC::SetFloatParam(int32_t slot, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    SetParam(slot, bits);
}

float MessageBasicRC::GetFloatParam(int32_t slot) const
{
    const uint32_t bits = uint32_t(GetParam(slot));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace OV
