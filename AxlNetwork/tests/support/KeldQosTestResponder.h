#pragma once
// The UDP side of a QoS test server on 127.0.0.1 with an ephemeral port: answers latency
// probes (20 bytes) with the probe, the prober's address and port as seen and the echo
// data; echoes bandwidth probes as they stand; counts firewall probes (8 bytes). It can
// drop every probe (a lost-reply peer).

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace KeldTest {

class cQosTestResponder
{
public:
    cQosTestResponder() = default;
    ~cQosTestResponder() { Stop(); }

    // The port, or 0.
    uint16_t Start(const std::string& echo);
    void Stop();
    void DropAll(bool drop) { mDrop = drop; }
    // Answers each latency probe this many milliseconds late (a peer further away).
    void DelayLatencyReplies(int milliseconds) { mLatencyDelayMs = milliseconds; }
    int LatencyProbes() const { return mLatency.load(); }
    int BandwidthProbes() const { return mBandwidth.load(); }
    int FirewallProbes() const { return mFirewall.load(); }

private:
    void Serve();

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mDrop{false};
    std::atomic<int> mLatencyDelayMs{0};
    std::atomic<int> mLatency{0};
    std::atomic<int> mBandwidth{0};
    std::atomic<int> mFirewall{0};
    std::string mEcho;
    int mSocket = -1;
};

} // namespace KeldTest
