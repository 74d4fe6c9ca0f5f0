/*
 * Copies the leading float slots of a camera message into the caller's array, checking message
 * type and slot count before the first write.
 */
#include "client/cameras/CameraMessages.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

namespace CameraMessages {

bool ReadFloats(Zo::Messaging::IMessageRC* message, uint32_t count, float* out)
{
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    if (!basic || basic->GetParamCount() < count)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = basic->GetFloat(i);
    return true;
}

} // namespace CameraMessages
