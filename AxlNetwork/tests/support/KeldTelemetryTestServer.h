#pragma once
// The telemetry server of the network library's tests: the message connection's peer on
// 127.0.0.1 with an ephemeral port. It records every message (12-byte big-endian header of
// kind, code and total length, then the payload); for the '&lgr' messages it also splits
// the payload into its tag-field lines (values as they stand on the wire) and the events of
// the "TLM3=" line. On cue it answers each message, drops the connection, sends any bytes,
// or refuses connections (its listener closes and later opens again on the same port).

#include <atomic>
#include <cstdint>
#include <map>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KeldTest {

struct tTelemetryMessage
{
    uint32_t mKind = 0;
    uint32_t mCode = 0;
    std::string mPayload;                       // the bytes after the header, as received
    std::vector<std::string> mKeys;             // tag-field keys in order ("TLM3" included)
    std::map<std::string, std::string> mFields; // key -> value as it stands on the wire
    std::vector<std::string> mEvents;           // the TLM3 events, split at ','
    int mConnection = 0;                        // 1 for the first connection accepted
};

class cTelemetryTestServer
{
public:
    cTelemetryTestServer() = default;
    ~cTelemetryTestServer() { Stop(); }
    cTelemetryTestServer(const cTelemetryTestServer&) = delete;
    cTelemetryTestServer& operator=(const cTelemetryTestServer&) = delete;

    // Listens and serves; the port, or 0.
    uint16_t Start();
    void Stop();
    uint16_t Port() const { return mPort; }
    // Refusing closes the listener (connects fail at once); accepting opens it again. Returns
    // once the serving thread has done it.
    void Refuse(bool refuse);
    // Each message received is answered with this message (none after Answer with empty kind).
    void Answer(uint32_t kind, uint32_t code, const std::string& payload);
    void StopAnswering();
    // Sends bytes as they stand on the current connection.
    void SendRaw(const std::string& bytes);
    // Closes the current connection; returns once it is closed.
    void Drop();

    std::vector<tTelemetryMessage> Messages();
    int Connections() const { return mConnections.load(); }
    // Waits until at least count messages arrived (real time, up to ms: a guard against a hang).
    bool WaitForMessages(size_t count, int ms);

private:
    bool Listen();
    void Serve();
    void OnBytes(const char* data, size_t length);
    // Waits until the serving thread has taken up the changes asked for so far.
    void WaitApplied(uint64_t ticket);

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<int> mConnections{0};
    std::atomic<int> mListener{-1};
    std::atomic<bool> mRefuse{false};
    std::atomic<bool> mDrop{false};
    uint16_t mPort = 0;
    std::mutex mGuard;
    std::condition_variable mAppliedChanged; // also told of each message received
    uint64_t mAsked = 0;   // changes asked for (Refuse, Drop)
    uint64_t mApplied = 0; // of them, taken up by the serving thread
    int mClient = -1;
    std::string mIncoming;
    std::string mOutgoing;
    bool mAnswer = false;
    std::string mAnswerBytes;
    std::vector<tTelemetryMessage> mMessages;
};

// A message as the wire carries it.
std::string TelemetryFrame(uint32_t kind, uint32_t code, const std::string& payload);

} // namespace KeldTest
