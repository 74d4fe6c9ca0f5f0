#include "AxlNetwork/tests/support/KeldTelemetryTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace KeldTest {

namespace {

uint32_t Be32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
}

void PutBe32(std::string& out, uint32_t v)
{
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

void SplitFields(tTelemetryMessage& message)
{
    std::string text = message.mPayload;
    if (!text.empty() && text.back() == 0)
        text.pop_back();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        message.mKeys.push_back(key);
        message.mFields[key] = value;
        if (key == "TLM3") {
            size_t from = 0;
            while (from <= value.size()) {
                size_t comma = value.find(',', from);
                if (comma == std::string::npos)
                    comma = value.size();
                message.mEvents.push_back(value.substr(from, comma - from));
                from = comma + 1;
            }
        }
    }
}

} // namespace

std::string TelemetryFrame(uint32_t kind, uint32_t code, const std::string& payload)
{
    std::string out;
    PutBe32(out, kind);
    PutBe32(out, code);
    PutBe32(out, uint32_t(payload.size() + 12));
    return out + payload;
}

bool cTelemetryTestServer::Listen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(mPort);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return false;
    }
    mPort = ntohs(address.sin_port);
    mListener = fd;
    return true;
}

uint16_t cTelemetryTestServer::Start()
{
    Stop();
    mStop = false;
    mPort = 0;
    if (!Listen())
        return 0;
    mThread = std::thread([this] { Serve(); });
    return mPort;
}

void cTelemetryTestServer::Stop()
{
    {
        std::lock_guard<std::mutex> guard(mGuard);
        mStop = true;
    }
    mAppliedChanged.notify_all();
    if (mThread.joinable())
        mThread.join();
    if (mListener >= 0)
        ::close(mListener.exchange(-1));
    std::lock_guard<std::mutex> guard(mGuard);
    if (mClient >= 0)
        ::close(mClient);
    mClient = -1;
}

void cTelemetryTestServer::WaitApplied(uint64_t ticket)
{
    std::unique_lock<std::mutex> lock(mGuard);
    mAppliedChanged.wait(lock, [&] { return mApplied >= ticket || mStop || !mThread.joinable(); });
}

void cTelemetryTestServer::Refuse(bool refuse)
{
    uint64_t ticket;
    {
        std::lock_guard<std::mutex> guard(mGuard);
        mRefuse = refuse;
        ticket = ++mAsked;
    }
    WaitApplied(ticket);
}

void cTelemetryTestServer::Answer(uint32_t kind, uint32_t code, const std::string& payload)
{
    std::lock_guard<std::mutex> guard(mGuard);
    mAnswer = true;
    mAnswerBytes = TelemetryFrame(kind, code, payload);
}

void cTelemetryTestServer::StopAnswering()
{
    std::lock_guard<std::mutex> guard(mGuard);
    mAnswer = false;
}

void cTelemetryTestServer::SendRaw(const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(mGuard);
    mOutgoing += bytes;
}

void cTelemetryTestServer::Drop()
{
    uint64_t ticket;
    {
        std::lock_guard<std::mutex> guard(mGuard);
        mDrop = true;
        ticket = ++mAsked;
    }
    WaitApplied(ticket);
}

std::vector<tTelemetryMessage> cTelemetryTestServer::Messages()
{
    std::lock_guard<std::mutex> guard(mGuard);
    return mMessages;
}

bool cTelemetryTestServer::WaitForMessages(size_t count, int ms)
{
    std::unique_lock<std::mutex> lock(mGuard);
    return mAppliedChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mMessages.size() >= count; });
}

void cTelemetryTestServer::OnBytes(const char* data, size_t length)
{
    mIncoming.append(data, length);
    while (mIncoming.size() >= 12) {
        const uint32_t total = Be32(mIncoming.data() + 8);
        if (total < 12) {
            mIncoming.clear();
            return;
        }
        if (mIncoming.size() < total)
            return;
        tTelemetryMessage message;
        message.mKind = Be32(mIncoming.data());
        message.mCode = Be32(mIncoming.data() + 4);
        message.mPayload = mIncoming.substr(12, total - 12);
        message.mConnection = mConnections.load();
        mIncoming.erase(0, total);
        if (message.mKind == 0x266C6772u) // '&lgr'
            SplitFields(message);
        mMessages.push_back(message);
        mAppliedChanged.notify_all(); // WaitForMessages looks again
        if (mAnswer)
            mOutgoing += mAnswerBytes;
    }
}

void cTelemetryTestServer::Serve()
{
    while (!mStop) {
        uint64_t ticket;
        {
            std::lock_guard<std::mutex> guard(mGuard);
            ticket = mAsked;
        }
        if (mRefuse && mListener >= 0)
            ::close(mListener.exchange(-1));
        if (!mRefuse && mListener < 0)
            Listen();
        int client;
        {
            std::lock_guard<std::mutex> guard(mGuard);
            if (mDrop.exchange(false) && mClient >= 0) {
                ::close(mClient);
                mClient = -1;
                mIncoming.clear();
                mOutgoing.clear();
            }
            client = mClient;
            if (client >= 0 && !mOutgoing.empty()) {
                const ssize_t sent = ::send(client, mOutgoing.data(), mOutgoing.size(), MSG_NOSIGNAL);
                if (sent > 0)
                    mOutgoing.erase(0, size_t(sent));
            }
            mApplied = ticket;
        }
        mAppliedChanged.notify_all();
        pollfd fds[2];
        int count = 0;
        const int listener = mListener.load();
        if (listener >= 0)
            fds[count++] = {listener, POLLIN, 0};
        if (client >= 0)
            fds[count++] = {client, POLLIN, 0};
        if (::poll(fds, nfds_t(count), 5) <= 0)
            continue;
        for (int i = 0; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (fds[i].fd == listener) {
                const int accepted = ::accept(listener, nullptr, nullptr);
                if (accepted < 0)
                    continue;
                std::lock_guard<std::mutex> guard(mGuard);
                if (mClient >= 0)
                    ::close(mClient);
                mClient = accepted;
                mIncoming.clear(); // bytes queued before the accept go to this connection
                ++mConnections;
            } else {
                char buffer[4096];
                const ssize_t got = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                std::lock_guard<std::mutex> guard(mGuard);
                if (got <= 0) {
                    if (mClient == fds[i].fd) {
                        ::close(mClient);
                        mClient = -1;
                    }
                } else {
                    OnBytes(buffer, size_t(got));
                }
            }
        }
    }
}

} // namespace KeldTest
