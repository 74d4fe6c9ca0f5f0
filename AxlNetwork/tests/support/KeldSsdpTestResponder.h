#pragma once
// A stand-in for a router's SSDP side in the network library's tests: a datagram socket on
// 127.0.0.1 with an ephemeral port that answers every datagram it gets with the scripted
// answers, in order, back to the sender. Tests send their searches to it by mapping
// 239.255.255.250:1900 onto it through the socket layer's address map. Every datagram it got
// is recorded.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KeldTest {

// An SSDP answer of a device of the given search target with the given location.
std::string SsdpAnswer(const std::string& target, const std::string& location);

class cSsdpTestResponder
{
public:
    cSsdpTestResponder() = default;
    ~cSsdpTestResponder() { Stop(); }

    // Binds and serves; the port, or 0.
    uint16_t Start();
    void Stop();
    // Answers sent for each datagram received (none: silence).
    void Answers(const std::vector<std::string>& answers);
    std::vector<std::string> Received();
    // Adds the address-map entry that sends 239.255.255.250:1900 here; removes it again.
    bool MapSearchAddress();
    void UnmapSearchAddress();

private:
    void Serve();

    std::thread mThread;
    std::atomic<bool> mStop{false};
    int mFd = -1;
    uint16_t mPort = 0;
    std::mutex mGuard;
    std::vector<std::string> mAnswers;
    std::vector<std::string> mReceived;
};

} // namespace KeldTest
