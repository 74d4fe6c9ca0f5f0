#pragma once
// FakeRpcConnection: schedules each request with its time-out, records what was sent
// (user, component, command and the encoded request) and answers on demand.

#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/IRpcConnection.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"
#include "Core/VardaSDK/include/VardaSDK/Tdf.h"

#include <vector>

namespace VardaTest {

class FakeRpcConnection final : public Varda::IRpcConnection
{
public:
    struct Sent
    {
        uint32_t user;
        uint16_t component;
        uint16_t command;
        uint32_t messageId;
        uint32_t timeoutMs;
        std::vector<uint8_t> payload;
    };

    Varda::JobId sendRequest(uint32_t user, uint16_t component, uint16_t command, const Varda::Tdf* request,
                             Varda::RpcJobBase* job, Varda::JobId id, uint32_t timeoutMs) override
    {
        Sent sent{user, component, command, ++mMessageId, timeoutMs, {}};
        if (request) {
            Varda::RawBuffer buffer(size_t(256));
            Varda::Heat2Encoder encoder;
            encoder.encode(buffer, const_cast<Varda::Tdf&>(*request));
            sent.payload.assign(buffer.data(), buffer.tail());
        }
        mSent.push_back(sent);
        job->setSent(this, mMessageId);
        return mScheduler.scheduleJob(job, nullptr, timeoutMs, id);
    }
    Varda::JobScheduler& getScheduler() override { return mScheduler; }

    // The reply path: false when no job waits for the message id.
    bool reply(uint32_t messageId, uint32_t error, const std::vector<uint8_t>& payload)
    {
        Varda::RpcJobBase* job = mScheduler.findRpcJob(this, messageId);
        if (!job)
            return false;
        Varda::Heat2Decoder decoder(true);
        job->complete(error, decoder, payload.data(), payload.size());
        return mScheduler.runJobNow(job);
    }

    // The last request of component/command, or null.
    const Sent* last(uint16_t component, uint16_t command) const
    {
        for (size_t i = mSent.size(); i-- > 0;)
            if (mSent[i].component == component && mSent[i].command == command)
                return &mSent[i];
        return nullptr;
    }
    size_t count(uint16_t component, uint16_t command) const
    {
        size_t n = 0;
        for (const Sent& sent : mSent)
            n += sent.component == component && sent.command == command;
        return n;
    }
    // Answers the last request of component/command; false when there was none.
    bool replyLast(uint16_t component, uint16_t command, uint32_t error, const std::vector<uint8_t>& payload)
    {
        const Sent* sent = last(component, command);
        return sent && reply(sent->messageId, error, payload);
    }

    Varda::JobScheduler mScheduler;
    std::vector<Sent> mSent;
    uint32_t mMessageId = 0;
};

} // namespace VardaTest
