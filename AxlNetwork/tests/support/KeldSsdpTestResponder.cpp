#include "AxlNetwork/tests/support/KeldSsdpTestResponder.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace KeldTest {

namespace {

KeldSockAddressMapEntry SearchEntry(uint16_t port)
{
    return {0xEFFFFFFAu, 0xFFFFFFFFu, 0x7F000001u, 0, 1900, port};
}

} // namespace

std::string SsdpAnswer(const std::string& target, const std::string& location)
{
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: " + target + "\r\nUSN: uuid:test::" + target +
           "\r\nEXT:\r\nSERVER: Test/1.0 UPnP/1.0\r\nLocation: " + location + "\r\n\r\n";
}

uint16_t cSsdpTestResponder::Start()
{
    mFd = socket(AF_INET, SOCK_DGRAM, 0);
    if (mFd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(mFd);
        mFd = -1;
        return 0;
    }
    mPort = ntohs(address.sin_port);
    mStop = false;
    mThread = std::thread([this] { Serve(); });
    return mPort;
}

void cSsdpTestResponder::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
}

void cSsdpTestResponder::Answers(const std::vector<std::string>& answers)
{
    std::lock_guard<std::mutex> lock(mGuard);
    mAnswers = answers;
}

std::vector<std::string> cSsdpTestResponder::Received()
{
    std::lock_guard<std::mutex> lock(mGuard);
    return mReceived;
}

bool cSsdpTestResponder::MapSearchAddress()
{
    KeldSockAddressMapEntry entry = SearchEntry(mPort);
    return mPort && KeldSockSet(nullptr, KeldFourCC("+xam"), 0, &entry, nullptr) >= 0;
}

void cSsdpTestResponder::UnmapSearchAddress()
{
    KeldSockAddressMapEntry entry = SearchEntry(mPort);
    KeldSockSet(nullptr, KeldFourCC("-xam"), 0, &entry, nullptr);
}

void cSsdpTestResponder::Serve()
{
    while (!mStop) {
        pollfd p{mFd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(mFd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            continue;
        std::vector<std::string> answers;
        {
            std::lock_guard<std::mutex> lock(mGuard);
            mReceived.emplace_back(buffer, size_t(n));
            answers = mAnswers;
        }
        for (const std::string& answer : answers)
            sendto(mFd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

} // namespace KeldTest
