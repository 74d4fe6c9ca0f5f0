#include "AxlNetwork/tests/support/AxlDocTestServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace AxlTest {

namespace {

struct tLink
{
    int mFd;
    SSL* mSSL;

    int Read(char* data, int size)
    {
        if (mSSL)
            return SSL_read(mSSL, data, size);
        return static_cast<int>(recv(mFd, data, static_cast<size_t>(size), 0));
    }

    bool WriteAll(const char* data, size_t size)
    {
        while (size > 0)
        {
            const int piece = static_cast<int>(std::min<size_t>(size, 1 << 20));
            const int sent = mSSL ? SSL_write(mSSL, data, piece)
                                  : static_cast<int>(send(mFd, data, static_cast<size_t>(piece), MSG_NOSIGNAL));
            if (sent <= 0)
                return false;
            data += sent;
            size -= static_cast<size_t>(sent);
        }
        return true;
    }
};

size_t ContentLengthOf(const std::string& head)
{
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find("\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    return static_cast<size_t>(std::strtoull(lower.c_str() + at + 16, nullptr, 10));
}

// The range "bytes=FIRST-[LAST]" of a request head, clamped to size; false when there is none
// or it cannot be met.
bool RangeOf(const std::string& head, uint64_t size, uint64_t& first, uint64_t& last)
{
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find("\nrange: bytes=");
    if (at == std::string::npos)
        return false;
    char* end = nullptr;
    first = std::strtoull(lower.c_str() + at + 14, &end, 10);
    if (*end != '-')
        return false;
    last = std::isdigit(static_cast<unsigned char>(end[1])) ? std::strtoull(end + 1, nullptr, 10) : size - 1;
    last = std::min<uint64_t>(last, size - 1);
    return first <= last && first < size;
}

// A generated body: byte i is 'a' + (i % 65536) % 26 (chunked: i % 16384). A HEAD gets the head
// alone; a ranged GET of a body that is not chunked gets 206 with its part.
bool SendGenerated(tLink& link, const tDocRoute& route, const tDocRequest& request)
{
    uint64_t first = 0;
    uint64_t last = route.mBodySize - 1;
    const bool ranged = !route.mChunked && RangeOf(request.mHead, route.mBodySize, first, last);
    std::string head = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    head += route.mChunked ? "Transfer-Encoding: chunked\r\n"
                           : "Content-Length: " + std::to_string(last - first + 1) + "\r\n";
    if (ranged)
        head += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                std::to_string(route.mBodySize) + "\r\n";
    head += "\r\n";
    if (!link.WriteAll(head.data(), head.size()))
        return false;
    if (request.mMethod == "HEAD")
        return true;
    const size_t blockSize = route.mChunked ? 16384 : 65536;
    std::string block(blockSize * 2, 0);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>('a' + (i % blockSize) % 26);
    uint64_t at = first;
    uint64_t left = last - first + 1;
    while (left > 0)
    {
        const size_t offset = static_cast<size_t>(at % blockSize);
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, blockSize));
        if (route.mChunked)
        {
            char size[32];
            snprintf(size, sizeof(size), "%zx\r\n", piece);
            if (!link.WriteAll(size, strlen(size)) || !link.WriteAll(block.data() + offset, piece) ||
                !link.WriteAll("\r\n", 2))
                return false;
        }
        else if (!link.WriteAll(block.data() + offset, piece))
            return false;
        at += piece;
        left -= piece;
    }
    return !route.mChunked || link.WriteAll("0\r\n\r\n", 5);
}

} // namespace

uint16_t cDocTestServer::Start(const std::string& certificate, const std::string& key)
{
    if (!certificate.empty())
    {
        mContext = SSL_CTX_new(TLS_server_method());
        if (!mContext || SSL_CTX_use_certificate_chain_file(mContext, certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(mContext, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return 0;
    }
    mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    if (bind(mListener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(mListener, 64) != 0 ||
        getsockname(mListener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    mPort = ntohs(a.sin_port);
    mAcceptThread = std::thread([this] { AcceptLoop(); });
    return mPort;
}

void cDocTestServer::Stop()
{
    if (mListener < 0)
        return;
    mStop = true;
    shutdown(mListener, SHUT_RDWR);
    if (mAcceptThread.joinable())
        mAcceptThread.join();
    {
        std::lock_guard<std::mutex> lock(mGuard);
        for (int fd : mOpen)
            shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : mThreads)
        t.join();
    mThreads.clear();
    close(mListener);
    mListener = -1;
    if (mContext)
        SSL_CTX_free(mContext);
    mContext = nullptr;
}

void cDocTestServer::Route(const std::string& path, const tDocRoute& route)
{
    std::lock_guard<std::mutex> lock(mGuard);
    mRoutes[path] = route;
}

std::vector<tDocRequest> cDocTestServer::Requests()
{
    std::lock_guard<std::mutex> lock(mGuard);
    return mSeen;
}

std::string cDocTestServer::Base() const
{
    return (mContext ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(mPort);
}

void cDocTestServer::AcceptLoop()
{
    while (!mStop)
    {
        const int fd = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const int number = ++mConnections;
        std::lock_guard<std::mutex> lock(mGuard);
        mOpen.push_back(fd);
        mThreads.emplace_back([this, fd, number] { Serve(fd, number); });
    }
}

void cDocTestServer::Serve(int fd, int number)
{
    tLink link{fd, nullptr};
    if (mContext)
    {
        link.mSSL = SSL_new(mContext);
        SSL_set_fd(link.mSSL, fd);
        if (SSL_accept(link.mSSL) != 1)
        {
            SSL_free(link.mSSL);
            link.mSSL = nullptr;
            fd = -1;
        }
    }
    std::string in;
    char buffer[16384];
    while (fd >= 0 && !mStop)
    {
        size_t end;
        while ((end = in.find("\r\n\r\n")) == std::string::npos)
        {
            const int got = link.Read(buffer, sizeof(buffer));
            if (got <= 0)
                goto done;
            in.append(buffer, static_cast<size_t>(got));
        }
        tDocRequest request;
        request.mHead = in.substr(0, end + 4);
        request.mConnection = number;
        in.erase(0, end + 4);
        const size_t bodyLength = ContentLengthOf(request.mHead);
        while (in.size() < bodyLength)
        {
            const int got = link.Read(buffer, sizeof(buffer));
            if (got <= 0)
                goto done;
            in.append(buffer, static_cast<size_t>(got));
        }
        request.mBody = in.substr(0, bodyLength);
        in.erase(0, bodyLength);
        const size_t space1 = request.mHead.find(' ');
        const size_t space2 = request.mHead.find(' ', space1 + 1);
        request.mMethod = request.mHead.substr(0, space1);
        request.mPath = request.mHead.substr(space1 + 1, space2 - space1 - 1);
        tDocRoute route;
        bool found;
        {
            std::lock_guard<std::mutex> lock(mGuard);
            mSeen.push_back(request);
            auto it = mRoutes.find(request.mPath);
            found = it != mRoutes.end();
            if (found)
                route = it->second;
        }
        if (!found)
            route.mResponse = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        const bool sent = route.mBodySize > 0 ? SendGenerated(link, route, request)
                                              : link.WriteAll(route.mResponse.data(), route.mResponse.size());
        if (!sent || route.mClose)
            break;
    }
done:
    if (link.mSSL)
    {
        SSL_shutdown(link.mSSL);
        SSL_free(link.mSSL);
    }
    {
        std::lock_guard<std::mutex> lock(mGuard);
        mOpen.erase(std::remove(mOpen.begin(), mOpen.end(), fd < 0 ? link.mFd : fd), mOpen.end());
    }
    close(link.mFd);
}

} // namespace AxlTest
