#pragma once
// The online object as a fake transport: family messages are delivered as bytes to the
// callback registered under the family's transport id, registrations and sends are recorded,
// and the session's connection is scripted. The online platform records the games it was
// asked to leave.

#include "app/shell/states/tests/support/CallLog.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"

#include <cstdint>
#include <map>
#include <vector>

class cFakeTransport final : public IOrvelOnline
{
public:
    struct Sent
    {
        uint32_t mFamily;
        std::vector<uint8_t> mBytes;
        int32_t mPriority;
        int32_t mReliability;
        int32_t mChannel;
    };

    explicit cFakeTransport(cCallLog& log) : mLog(log) {}

    bool HasTransportDispatcher() override { return mHasTransport; }
    bool IsConnectedToGameServer() override { return mHasTransport && mConnected; }
    uint8_t GetLocalPlayerIndex() override { return mLocalIndex; }
    // The transport id of a family is the family number plus 100.
    bool GetTransportId(uint32_t family, uint8_t& transportId) override
    {
        if (family > 150)
            return false;
        transportId = uint8_t(family + 100);
        return true;
    }
    bool RegisterMessageHandler(uint8_t transportId, nOrvelNet::cTransportMessageCallback* callback) override
    {
        mLog.Add("transport.register " + std::to_string(transportId));
        return mCallbacks.emplace(transportId, callback).second;
    }
    bool UnregisterMessageHandler(uint8_t transportId) override
    {
        mLog.Add("transport.unregister " + std::to_string(transportId));
        return mCallbacks.erase(transportId) == 1;
    }
    nOrvelNet::cMessage* CreateMessage(uint32_t family, uint32_t size) override
    {
        auto* message = new nOrvelNet::cMessage(family, size);
        message->AddRef();
        return message;
    }
    bool Send(nOrvelNet::cMessage* message, int32_t priority, int32_t reliability, int32_t channel) override
    {
        mSent.push_back({message->GetMessageId(),
                         std::vector<uint8_t>(message->GetStart(), message->GetStart() + message->GetLength()),
                         priority, reliability, channel});
        mLog.Add("transport.send " + std::to_string(message->GetMessageId()));
        return true;
    }
    void CloseClientSession() override { mLog.Add("transport.close"); }

    // Delivers the bytes as a message of the family; false when no callback takes its id.
    bool Deliver(uint32_t family, const std::vector<uint8_t>& bytes)
    {
        uint8_t id = 0;
        if (!GetTransportId(family, id))
            return false;
        auto found = mCallbacks.find(id);
        if (found == mCallbacks.end())
            return false;
        auto* message = new nOrvelNet::cMessage(family, bytes.data(), uint32_t(bytes.size()));
        message->AddRef();
        found->second->HandleTransportMessage(message);
        message->Release();
        return true;
    }

    bool mHasTransport = true;
    bool mConnected = true;
    uint8_t mLocalIndex = 0;
    std::map<uint8_t, nOrvelNet::cTransportMessageCallback*> mCallbacks;
    std::vector<Sent> mSent;

    bool IsOffline() override { return mOffline; }
    bool mOffline = false;

private:
    cCallLog& mLog;
};

class cFakeOnlinePlatform final : public nOrvelNet::IOnlinePlatform
{
public:
    explicit cFakeOnlinePlatform(cCallLog& log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void LeaveGame(int32_t destination) override { mLog.Add("platform.leave " + std::to_string(destination)); }

    int32_t mRefCount = 1;

private:
    cCallLog& mLog;
};
