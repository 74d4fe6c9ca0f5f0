#pragma once
// RpcJobBase: the job that carries one request. It waits in the scheduler with the request's
// timeout as its delay and ends once: with the reply (complete, then execute), with its
// initial error SDK_ERR_RPC_TIMEOUT when the delay passes, or cancelled. A reply that does
// not decode ends the job with ERR_SYSTEM and no reply.
// RpcJob<R, E>: the typed job whose callback receives the response as R.

#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"
#include "Core/VardaSDK/include/VardaSDK/Tdf.h"

#include <cstddef>
#include <type_traits>

namespace Varda {

class ComponentManager;
class Heat2Decoder;

class RpcJobBase : public Job
{
public:
    RpcJobBase(uint16_t component, uint16_t command, Tdf* response, ComponentManager* manager)
        : mComponent(component), mCommand(command), mResponse(response), mManager(manager)
    {}
    ~RpcJobBase() override;

    void execute() override;
    void cancel(uint32_t error) override;
    bool isAssociatedWith(const void* object) const override;
    RpcJobBase* asRpcJob() override { return this; }

    // The callback with the response (typed by the subclass), the error and the job id.
    virtual void deliver(Tdf* response, Tdf* errorResponse, uint32_t error) = 0;
    virtual Tdf* makeReply(MemoryGroupId) { return nullptr; }
    virtual Tdf* makeErrorReply(MemoryGroupId) { return nullptr; }
    virtual const void* getCallbackObject() const { return nullptr; }

    // The connection's reply: error from the header, the decoder and the payload.
    void complete(uint32_t error, Heat2Decoder& decoder, const uint8_t* payload, size_t size);

    void setSent(const void* connection, uint32_t messageId)
    {
        mConnection = connection;
        mMessageId = messageId;
    }
    void setErrorCode(uint32_t error) { mError = error; }
    void setAssociatedObject(const void* object) { mAssociated = object; }
    const void* getConnection() const { return mConnection; }
    uint32_t getMessageId() const { return mMessageId; }
    uint16_t getComponentId() const { return mComponent; }
    uint16_t getCommandId() const { return mCommand; }
    uint32_t getErrorCode() const { return mError; }
    ComponentManager* getComponentManager() const { return mManager; }

private:
    const void* mConnection = nullptr;
    uint32_t mMessageId = 0;
    uint16_t mComponent;
    uint16_t mCommand;
    uint32_t mError = SDK_ERR_RPC_TIMEOUT;
    Tdf* mReply = nullptr;
    MemoryGroupId mReplyGroup = kMemoryGroupTemporaryRequest;
    Tdf* mResponse;
    ComponentManager* mManager;
    const void* mAssociated = nullptr;
    bool mDecodeFailed = false;
};

template <class R>
struct RpcCallback
{
    using Type = Functor<const R*, uint32_t, JobId>;
};
template <>
struct RpcCallback<void>
{
    using Type = Functor<uint32_t, JobId>;
};

template <class R, class E = void>
class RpcJob final : public RpcJobBase
{
public:
    using Callback = typename RpcCallback<R>::Type;

    RpcJob(uint16_t component, uint16_t command, Callback callback, Tdf* response, ComponentManager* manager)
        : RpcJobBase(component, command, response, manager), mCallback(callback)
    {}

    void deliver(Tdf* response, Tdf*, uint32_t error) override
    {
        if constexpr (std::is_void_v<R>) {
            (void)response;
            mCallback(error, getId());
        } else
            mCallback(static_cast<const R*>(response), error, getId());
    }
    Tdf* makeReply(MemoryGroupId group) override
    {
        if constexpr (std::is_void_v<R>)
            return nullptr;
        else
            return NewTdf<R>(group);
    }
    Tdf* makeErrorReply(MemoryGroupId group) override
    {
        if constexpr (std::is_void_v<E>)
            return nullptr;
        else
            return NewTdf<E>(group);
    }
    const void* getCallbackObject() const override { return mCallback.getObject(); }

private:
    Callback mCallback;
};

} // namespace Varda
