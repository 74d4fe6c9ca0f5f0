#pragma once
// Messages that travel through the message server. Every message is an IMessageRC (or null);
// MessageRC supplies an interlocked count whose last Release deletes the message. The message
// classes of the application kernel derive from MessageRC and add their parameter slots.

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

namespace Zo::Messaging {

class IMessageRC
{
public:
    virtual ~IMessageRC() = default;
    virtual int32_t AddRef() = 0;
    // The new count; 0 once the message is gone.
    virtual int32_t Release() = 0;
};

class MessageRC : public Zo::tCounted<IMessageRC>
{
public:
    MessageRC() = default;
    MessageRC(const MessageRC&) = default; // a copy is a new message, uncounted
    MessageRC& operator=(const MessageRC&) = default;

    int32_t GetRefCount() const { return RefCount(); }
};

} // namespace Zo::Messaging
