#pragma once
// RedirectorTestServer: the redirector for the SDK's tests: the RPC test server over the
// SSL 3.0 test server, answering getServerInstance (component 5, command 1) with a scripted
// server-instance record or an error reply. The hub's redirector-override host and port
// point at it.

#include "RpcTestServer.h"

namespace Varda::Redirector {
class ServerInstanceInfo;
class ServerInstanceError;
} // namespace Varda::Redirector

namespace VardaTest {

class RedirectorTestServer
{
public:
    // The port, or 0.
    uint16_t Start(const KeldTest::tSsl3Script& tls) { return mServer.StartSecure(tls); }
    void Stop() { mServer.Stop(); }

    // Each request is answered with the record.
    void Answer(Varda::Redirector::ServerInstanceInfo& info);
    // A server on host:port (an empty host: the IPv4 value names it).
    void AnswerServer(const char* host, uint32_t ipv4, uint16_t port, bool secure);
    void AnswerError(uint32_t code, Varda::Redirector::ServerInstanceError* error = nullptr);
    // Replies wait until released.
    void HoldServer(const char* host, uint16_t port, bool secure);

    RpcTestServer& Rpc() { return mServer; }

private:
    RpcTestServer mServer;
};

} // namespace VardaTest
