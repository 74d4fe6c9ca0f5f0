#pragma once
// The RPC jobs of the rooms API: after the caller's callback they carry bound values (the
// game's functor, a view id) that reach the callback after (reply, error, job id). Their
// reply is made in memory group 0; a rooms error reply carries only its code. The job's
// owner is the callback's object.

#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

#include <tuple>

namespace Varda {
namespace Rooms {

// The game's callback of a rooms request: (error, job id).
using RoomsCallback = Functor<uint32_t, JobId>;

template <class R, class... Bound>
class RoomsRpcJob final : public RpcJobBase
{
public:
    using Callback = Functor<const R*, uint32_t, JobId, Bound...>;

    RoomsRpcJob(uint16_t component, uint16_t command, Callback callback, Bound... bound, ComponentManager* manager)
        : RpcJobBase(component, command, nullptr, manager), mCallback(callback), mBound(bound...)
    {}

    void deliver(Tdf* response, Tdf*, uint32_t error) override
    {
        std::apply([&](const Bound&... bound) { mCallback(static_cast<const R*>(response), error, getId(), bound...); },
                   mBound);
    }
    Tdf* makeReply(MemoryGroupId) override { return NewTdf<R>(kMemoryGroupReply); }
    const void* getCallbackObject() const override { return mCallback.getObject(); }

private:
    Callback mCallback;
    std::tuple<Bound...> mBound;
};

// The four kinds the rooms API uses.
using PlainJob = RpcJob<void>;
template <class R>
using ReplyJob = RoomsRpcJob<R>;
template <class R>
using ForwardingJob = RoomsRpcJob<R, RoomsCallback>;
template <class R>
using ForwardingViewJob = RoomsRpcJob<R, RoomsCallback, uint32_t>;

} // namespace Rooms
} // namespace Varda
