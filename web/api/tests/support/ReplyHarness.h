#pragma once
// Test helpers: a call's reply handler run on a document as if its transfer had brought it, and
// a message catcher that hands each message of the ids it listens to to a function while the
// message is delivered (records live only that long).

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "web/api/WebApiRequest.h"
#include "web/api/WebApiXmlReader.h"

#include <functional>
#include <initializer_list>
#include <string>

inline void ReplyTo(cWebApiRequest* call, const std::string& document)
{
    call->AddRef();
    auto* reader = new cWebApiXmlReader();
    reader->AddRef();
    reader->Open();
    reader->Write(document.data(), static_cast<uint32_t>(document.size()));
    HTTPRequest* request = nullptr;
    CreateHTTPRequest("http://host/", reader, &request);
    reader->Release();
    auto* response = new HTTPResponse();
    response->AddRef();
    response->SetStatus(200);
    call->OnComplete(0, request, response);
    response->Release();
    request->Release();
    call->Release();
}

// Installs a message server of its own for its lifetime.
class cMessageCatcher final : public Zo::Messaging::IHandler
{
public:
    using Receiver = std::function<void(uint32_t id, OV::MessageBasicRC& message)>;

    cMessageCatcher(std::initializer_list<uint32_t> ids, Receiver receiver) : mReceiver(std::move(receiver))
    {
        mServer.Init();
        mOld = Zo::Messaging::SetMessageServer(&mServer);
        for (uint32_t id : ids) {
            mServer.AddHandler(this, id);
        }
    }
    ~cMessageCatcher() override
    {
        Zo::Messaging::SetMessageServer(mOld);
        mServer.Shutdown();
    }
    cMessageCatcher(const cMessageCatcher&) = delete;
    cMessageCatcher& operator=(const cMessageCatcher&) = delete;

    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        if (auto* basic = dynamic_cast<OV::MessageBasicRC*>(message)) {
            mReceiver(id, *basic);
        }
        return true;
    }

private:
    Receiver mReceiver;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mOld = nullptr;
};
