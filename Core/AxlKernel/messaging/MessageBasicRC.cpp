#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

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

void PostBasicMessage(Zo::Messaging::MessageServer* server, uint32_t id, MessageBasicRC* message,
                      Zo::Messaging::IHandler* target)
{
    if (!server)
        return;
    if (server->GetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting))
        server->Post(id, message, 0, target);
    else
        server->Send(id, message, target);
}

void RegisterHandlerForIds(Zo::Messaging::IHandler* handler, const uint32_t* ids, size_t count, bool add)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server || !handler)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        if (add)
            server->AddHandler(handler, ids[i]);
        else
            server->RemoveHandler(handler, ids[i], Zo::Messaging::kPriorityAny);
    }
}

} // namespace OV
