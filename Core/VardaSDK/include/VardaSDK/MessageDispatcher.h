#pragma once
// MessageDispatcher: an API's handler of messages addressed to its objects. The hub keeps
// one per object type and hands each message to the dispatcher of its target's type.

#include "Core/VardaSDK/include/VardaSDK/VardaObjectId.h"

#include <cstdint>

namespace Varda {

struct VardaMessage
{
    VardaObjectId mTarget;     // the object the message is for
    const void* mData = nullptr; // the message, as its sender and dispatcher agree
};

class MessageDispatcher
{
public:
    virtual ~MessageDispatcher() = default;
    virtual int32_t dispatchMessage(const VardaMessage& message) = 0;
};

} // namespace Varda
