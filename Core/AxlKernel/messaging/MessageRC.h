#pragma once
// Messages that travel through the message server. Every message is an IMessageRC (or null);
// MessageRC supplies an interlocked count whose last Release deletes the message. The message
// classes of the application kernel derive from MessageRC and add their parameter slots.

#include <atomic>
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

class MessageRC : public IMessageRC
{
public:
    MessageRC() = default;
    MessageRC(const MessageRC&) : mRefCount(0) {} // a copy is a new message
    MessageRC& operator=(const MessageRC&) { return *this; }

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_acquire); }

protected:
    std::atomic<int32_t> mRefCount{0};
};

} // namespace Zo::Messaging
