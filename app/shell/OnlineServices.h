#pragma once
// cOnlineServices: the online SDK as the App runs it. Start brings up the network library (no
// router port mapping) unless it runs already, then makes the SDK's hub (the game's client
// name, version, SKU and service name, secure connections, the redirector of the
// "-redirector:<host>[:<port>]" switch, else the SDK's own for the environment) and starts
// going online: the network comes up, the redirector names a server and the main connection
// is made. Idle runs the hub once a frame. The outcome is one log line: connected, or the
// attempt failed (with the SDK's error) and the program goes on offline; the SDK's own log is
// not taken. Sign-in proper is the online platform's, once the connection stands.

#include "Core/VardaSDK/include/VardaSDK/StateObject.h"

#include <cstdint>
#include <string>

class CommandLine;

namespace Varda {
class VardaHub;
}

class cOnlineServices final : private Varda::VardaStateEventHandler
{
public:
    // The switch naming the redirector (host, optionally ":" and a port).
    static constexpr const char16_t* kRedirectorSwitch = u"redirector";

    cOnlineServices() = default;
    ~cOnlineServices() override;
    cOnlineServices(const cOnlineServices&) = delete;
    cOnlineServices& operator=(const cOnlineServices&) = delete;

    // False (with a log line) when the hub cannot be made.
    bool Start(const CommandLine& commandLine);
    void Idle();
    void Stop();

    Varda::VardaHub* GetHub() const { return mHub; }
    bool IsConnected() const;
    // The attempt ended without a connection.
    bool HasFailed() const { return mFailed; }

private:
    void onStateChange(Varda::StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;
    void StopNetwork();

    Varda::VardaHub* mHub = nullptr;
    bool mStartedNetwork = false; // the network library was started here
    std::string mRedirector;      // as logged: "host:port", or the SDK's own
    bool mFailed = false;
    bool mReported = false;
};
