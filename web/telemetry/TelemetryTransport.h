#pragma once
// The telemetry's HTTP side: one HTTP client, one multipart post per event with the text fields
// "eventId", "eventData" and "sessionId" in that order, failed posts reported on the message
// bus (0x0B75F29A, the text in slot 0), and a drain of at most 10 seconds at shutdown.
//
// The address: with the App property "UseLiveTelemetryServer" the property
// "TelemetryServerAddress", which must be an https address (anything else is refused, so the
// events never travel in the clear to a configured server); otherwise the development
// address http://127.0.0.1:8080/telemetryevent. TLS goes through the process's SSL manager.

#include "web/telemetry/TelemetrySystem.h"

#include <atomic>
#include <string>

class HTTPClient;
class HTTPMultipartBody;
struct HTTPJob;
struct HTTPProgress;

inline constexpr const char* kTelemetryDevelopmentAddress = "http://127.0.0.1:8080/telemetryevent";
inline constexpr uint32_t kTelemetryShutdownWaitMs = 10000;

// The body of one post, finished (closing delimiter written); null when a value holds the
// boundary line or the body fails. One reference for the caller.
HTTPMultipartBody* CreateTelemetryBody(const char* eventId, const char* eventData, const char* sessionId);
// The address the App properties choose; empty when the live address is missing or not https.
std::string ChooseTelemetryAddress();

class cTelemetryTransport final : public ITelemetryPoster, public Zo::Messaging::IHandler
{
public:
    cTelemetryTransport() = default;
    ~cTelemetryTransport() override;
    cTelemetryTransport(const cTelemetryTransport&) = delete;
    cTelemetryTransport& operator=(const cTelemetryTransport&) = delete;

    // False when a client exists already, the address is empty or the client does not start.
    bool Init();
    bool PostEvent(const char* eventId, const char* eventData, const char* sessionId) override;
    // Waits for the posts in flight (at most kTelemetryShutdownWaitMs), then releases the client.
    void Shutdown();

    const std::string& GetAddress() const { return mAddress; }
    HTTPClient* GetClient() const { return mClient; }

    // Failed posts come back here and are dropped: there is no retry.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

private:
    static void OnClientEvent(void* context, HTTPClient* client, uint32_t event, HTTPJob* job, HTTPProgress* progress);

    HTTPClient* mClient = nullptr;
    std::string mAddress;
    // Posts queued and not yet done (the worker counts them down).
    std::atomic<int32_t> mPending{0};
    bool mRegistered = false;
};
