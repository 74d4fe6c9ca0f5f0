#include "web/telemetry/TelemetryTransport.h"

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/config/ConfigManager.h"

#include "Core/AxlKernel/io/NullStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t Id(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

std::string FactOrUnknown(ConfigManager* config, int32_t index)
{
    const char* text = config ? config->GetFactText(index) : nullptr;
    return text && *text ? text : "Unknown";
}

void PostFailure(const char* text)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (server == nullptr)
        return;
    auto* message = new OV::MessageBasicRC(kMsgTelemetryPostFailed, 1);
    message->AddRef();
    message->SetStringParam(0, text);
    server->Post(kMsgTelemetryPostFailed, message, 0);
    message->Release();
}

} // namespace

HTTPMultipartBody* CreateTelemetryBody(const char* eventId, const char* eventData, const char* sessionId)
{
    const char* values[3] = {eventId, eventData, sessionId};
    const std::string boundaryLine = std::string("--") + HTTPMultipartBody::kDefaultBoundary;
    for (const char* value : values)
        if (value == nullptr || std::strstr(value, boundaryLine.c_str()) != nullptr)
            return nullptr;
    auto* body = new HTTPMultipartBody();
    body->AddRef();
    const bool ok = body->AddField("eventId", eventId) && body->AddField("eventData", eventData) &&
                    body->AddField("sessionId", sessionId) && body->End();
    if (!ok) {
        body->Release();
        return nullptr;
    }
    return body;
}

std::string ChooseTelemetryAddress()
{
    cDirectPropertyList& app = TelemetryAppProperties();
    if (!app.GetBool(Id("UseLiveTelemetryServer")))
        return kTelemetryDevelopmentAddress;
    std::string address;
    if (const std::string* text = const_cast<ZoVariant&>(app.GetPropertyValue(Id("TelemetryServerAddress"))).GetString8Ptr())
        address = *text;
    if (address.rfind("https://", 0) != 0) {
        ZO_TRACE("Telemetry", 100, "telemetry: the live server address is not an https address, nothing is posted");
        return std::string();
    }
    return address;
}

cTelemetryTransport::~cTelemetryTransport()
{
    Shutdown();
}

bool cTelemetryTransport::Init()
{
    if (mClient != nullptr)
        return false;
    mClient = new HTTPClient();
    mClient->AddRef();
    mClient->SetListener(&cTelemetryTransport::OnClientEvent, this);
    mAddress = ChooseTelemetryAddress();
    if (mAddress.empty() || !mClient->Init()) {
        mClient->Release();
        mClient = nullptr;
        return false;
    }
    cDirectPropertyList& app = TelemetryAppProperties();
    const uint32_t timeoutId = Id("telemetryHTTPTimeout");
    const ZoVariant* timeout = nullptr;
    mClient->SetTimeout(app.GetProperty(timeoutId, timeout) ? int32_t(app.GetUInt32(timeoutId)) : 10);
    ConfigManager* config = GetConfigManager();
    const std::string agent = "Quillmoor/" + FactOrUnknown(config, 4) + " (Telemetry; " + FactOrUnknown(config, 5) + ")";
    mClient->SetUserAgent(agent.c_str());
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        mRegistered = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgTelemetryPostFailed);
    return true;
}

bool cTelemetryTransport::PostEvent(const char* eventId, const char* eventData, const char* sessionId)
{
    if (mClient == nullptr || eventId == nullptr || eventData == nullptr || sessionId == nullptr)
        return false;
    HTTPMultipartBody* body = CreateTelemetryBody(eventId, eventData, sessionId);
    if (body == nullptr)
        return false;
    auto* sink = new Zo::IO::NullStream();
    sink->AddRef();
    HTTPRequest* request = nullptr;
    const bool made = CreatePostRequest(mAddress.c_str(), body, sink, &request);
    sink->Release();
    body->Release();
    if (!made)
        return false;
    mPending.fetch_add(1);
    const uint32_t job = mClient->Submit(request, nullptr, true, 0);
    request->Release();
    if (job == 0)
        mPending.fetch_sub(1);
    return job != 0;
}

void cTelemetryTransport::OnClientEvent(void* context, HTTPClient*, uint32_t event, HTTPJob* job, HTTPProgress*)
{
    if (event != kHTTPEventRequestDone || job == nullptr)
        return;
    if (context != nullptr)
        static_cast<cTelemetryTransport*>(context)->mPending.fetch_sub(1);
    char text[128];
    const HTTPResponse* response = job->mResponse;
    const int32_t status = response != nullptr ? response->GetStatus() : 0;
    // A status that came back is the report, also when the client counted it as an error.
    if (status != 0 && (job->mResult == kHTTPResultOK || job->mResult == kHTTPResultHTTPError ||
                        job->mResult == kHTTPResultUnauthorized)) {
        if (status >= 200 && status <= 299)
            return;
        std::snprintf(text, sizeof text, "HTTP server returned failure status code %u", uint32_t(status));
    } else if (job->mResult != kHTTPResultOK) {
        std::snprintf(text, sizeof text, "HTTP call failed, HTTPClient::JobResult %u", uint32_t(job->mResult));
    } else {
        std::snprintf(text, sizeof text, "HTTP call failed, no response object returned");
    }
    PostFailure(text);
}

bool cTelemetryTransport::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    return messageId == kMsgTelemetryPostFailed;
}

void cTelemetryTransport::Shutdown()
{
    if (mClient == nullptr)
        return;
    const uint32_t start = Zo::Time::Clock().TickCount();
    while (mPending.load() > 0 && Zo::Time::Clock().TickCount() - start < kTelemetryShutdownWaitMs)
        Zo::Time::Sleep(5);
    if (mRegistered) {
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(this, kMsgTelemetryPostFailed, Zo::Messaging::kPriorityAny);
        mRegistered = false;
    }
    mClient->Shutdown();
    mClient->Release();
    mClient = nullptr;
}
