#pragma once
// RpcTestServer: an online-services server for the SDK's tests, speaking the framed protocol
// on 127.0.0.1, plain or over the SSL 3.0 test server. A script keyed by (component,
// command) answers each request with a reply record, an error reply, a held reply (sent when
// the test releases it) or silence; the server records every request with its payload,
// pushes notifications on cue, and can drop the connection or send any bytes (malformed
// frames). The plain server takes one connection after another.

#include "AxlNetwork/tests/support/KeldSsl3TestServer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Varda {
class Tdf;
}

namespace VardaTest {

using Bytes = std::vector<uint8_t>;

struct RpcRequestSeen
{
    uint8_t user = 0;
    uint16_t component = 0;
    uint16_t command = 0;
    uint32_t messageId = 0;
    Bytes payload;
};

struct RpcAction
{
    enum Kind { kReply, kErrorReply, kHold, kSilence };
    Kind kind = kReply;
    uint32_t error = 0; // the error code of an error reply
    Bytes payload;      // the encoded record (or raw bytes)

    static RpcAction Reply(Varda::Tdf& record);
    static RpcAction Raw(const Bytes& payload);
    static RpcAction Error(uint32_t code, Varda::Tdf* record = nullptr);
    // A reply held until ReleaseHeld.
    static RpcAction Hold(Varda::Tdf* record = nullptr);
    static RpcAction Silence();
};

// The heat2 bytes of a record.
Bytes Encode(Varda::Tdf& record);
// A packet: header (12 bytes, or more for long payloads) and payload.
Bytes Frame(uint8_t type, uint8_t user, uint16_t component, uint16_t command, uint16_t errorHalf, uint32_t messageId,
            const Bytes& payload);

class RpcTestServer
{
public:
    RpcTestServer() = default;
    ~RpcTestServer() { Stop(); }
    RpcTestServer(const RpcTestServer&) = delete;
    RpcTestServer& operator=(const RpcTestServer&) = delete;

    // The port, or 0. Starting forgets the requests, held replies and bytes of an earlier
    // run; the script stays.
    uint16_t StartPlain();
    // Over the SSL 3.0 test server; the script gives the certificate chain and key.
    uint16_t StartSecure(const KeldTest::tSsl3Script& tls);
    void Stop();
    uint16_t Port() const { return mPort; }

    // Answers for (component, command), used in turn; the last one repeats. Requests without
    // a script get silence.
    void Script(uint16_t component, uint16_t command, std::vector<RpcAction> actions);
    // Sends the held replies in the order their requests came; their count.
    size_t ReleaseHeld();
    // Held replies sent last first.
    size_t ReleaseHeldReversed();
    void PushNotification(uint16_t component, uint16_t id, const Bytes& payload, uint8_t user = 0);
    void SendRaw(const Bytes& bytes);
    // Closes the current connection.
    void Drop();

    std::vector<RpcRequestSeen> Requests();
    size_t RequestCount();
    int Connections() const { return mConnections.load(); }
    // Failures of the SSL engine (secure mode).
    bool SecureFailed();

private:
    Bytes OnBytes(const uint8_t* data, size_t length);
    Bytes TakeOutgoing();
    void ServePlain(int listener);
    void Forget();

    std::mutex mGuard;
    std::map<uint32_t, std::vector<RpcAction>> mScript;
    std::map<uint32_t, size_t> mUsed;
    std::vector<RpcRequestSeen> mRequests;
    std::vector<Bytes> mHeld;
    Bytes mIncoming;
    Bytes mOutgoing;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mDrop{false};
    std::atomic<int> mConnections{0};
    std::thread mThread;
    KeldTest::cSsl3TestServer mSecure;
    bool mSecureMode = false;
    uint16_t mPort = 0;
};

} // namespace VardaTest
