/*
 * Answers UDP probes on a loopback socket, telling their kinds apart by datagram length alone.
 * Start stores the echo text before it launches the Serve thread, which then reads it without a
 * lock. The counters and the drop and delay settings are atomics, so a test can use them while
 * Serve runs. Stop joins the thread before it closes the socket that the thread polls.
 */
#include "AxlNetwork/tests/support/KeldQosTestResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace KeldTest {

uint16_t cQosTestResponder::Start(const std::string& echo)
{
    mEcho = echo;
    mSocket = socket(AF_INET, SOCK_DGRAM, 0);
    if (mSocket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(mSocket);
        mSocket = -1;
        return 0;
    }
    mThread = std::thread([this] { Serve(); });
    return ntohs(address.sin_port);
}

void cQosTestResponder::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    if (mSocket >= 0)
        close(mSocket);
    mSocket = -1;
}

void cQosTestResponder::Serve()
{
    uint8_t in[2048];
    uint8_t out[2048];
    while (!mStop) {
        pollfd wait{mSocket, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(mSocket, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0)
            continue;
        // Firewall probes are only counted and get no reply, whatever mDrop says.
        if (n == 8) {
            ++mFirewall;
            continue;
        }
        if (n == 20) {
            // Counted before the drop test, so a test can still see probes that went unanswered.
            ++mLatency;
            if (mDrop)
                continue;
            std::memcpy(out, in, 20);
            std::memset(out + 4, 0, 4); // latency replies carry no server id
            // The address and port are already in network byte order and are copied as they are;
            // only the echo length needs htonl. The echo starts at byte 30, so a 3-byte echo makes
            // a 33-byte reply.
            std::memcpy(out + 20, &from.sin_addr, 4);
            std::memcpy(out + 24, &from.sin_port, 2);
            const uint32_t echo = htonl(uint32_t(mEcho.size()));
            std::memcpy(out + 26, &echo, 4);
            std::memcpy(out + 30, mEcho.data(), mEcho.size());
            // The sleep runs on the one serving thread, so probes that arrive meanwhile wait in
            // the socket and are answered later still.
            if (const int delay = mLatencyDelayMs.load(); delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            sendto(mSocket, out, 30 + mEcho.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            continue;
        }
        // Any other length counts as a bandwidth probe.
        ++mBandwidth;
        if (!mDrop)
            sendto(mSocket, in, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

} // namespace KeldTest
