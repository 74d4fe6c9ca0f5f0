/*
 * Plays scripted answers over loopback TCP and records the requests that arrive. Start opens the
 * listener and launches the accept thread, which gives each connection a thread running
 * ServeConnection. Those threads record requests and look up routes under mGuard, the lock that
 * Route and Requests also take, so a test can change routes while the server runs. Stop sets
 * mStop, which the 20 ms polls notice, and the accept thread joins the connection threads before
 * it ends.
 */
#include "AxlNetwork/tests/support/KeldHttpTestServer.h"
#include "Core/AxlKernel/text/CString.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace KeldTest {

namespace {

void Sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// write to a closed connection into an error return, where SIGPIPE would end the test process.
bool SendAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

} // namespace

// Each extra header line must bring its own \r\n, as only the blank line is added after them. For
// example, code 200, reason OK, body "hi" and headers "X: 1\r\n" give Content-Length: 2, then X:
// 1, the blank line and hi.
std::string HttpResponse(int code, const std::string& reason, const std::string& body, const std::string& headers)
{
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + headers + "\r\n" + body;
}

tHttpRoute Answer(const std::string& response, bool close)
{
    tHttpRoute route;
    route.mResponse = response;
    route.mClose = close;
    return route;
}

uint16_t cHttpTestServer::Start()
{
    mListener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (mListener < 0)
        return 0;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(mListener, 8) != 0 ||
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(mListener);
        mListener = -1;
        return 0;
    }
    mPort = ntohs(address.sin_port);
    // Cleared before the thread starts; a flag left set by an earlier Stop would make Serve end at
    // once.
    mStop = false;
    mThread = std::thread([this] { Serve(); });
    return mPort;
}

void cHttpTestServer::Stop()
{
    mStop = true;
    // The join comes before the close, so Serve cannot poll a descriptor that is already closed or
    // reused. It also waits for the connection threads, so a route in the middle of a delay holds
    // Stop up until that sleep ends.
    if (mThread.joinable())
        mThread.join();
    if (mListener >= 0)
        ::close(mListener);
    mListener = -1;
}

std::string cHttpTestServer::Base() const { return "http://127.0.0.1:" + std::to_string(mPort); }

// Setting a route again replaces it and restarts its mSequence at the first entry.
void cHttpTestServer::Route(const std::string& method, const std::string& path, const tHttpRoute& route)
{
    std::lock_guard<std::mutex> lock(mGuard);
    mRoutes[method + " " + path] = route;
    mRouteHits[method + " " + path] = 0;
}

std::vector<tHttpRequestSeen> cHttpTestServer::Requests()
{
    std::lock_guard<std::mutex> lock(mGuard);
    return mSeen;
}

bool cHttpTestServer::WaitForClosedConnections(int count, int ms)
{
    std::unique_lock<std::mutex> lock(mGuard);
    // The condition is tested before the first wait, so connections closed before this call count
    // too. The total runs from the object's construction.
    return mClosedChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mClosedConnections >= count; });
}

void cHttpTestServer::Serve()
{
    while (!mStop) {
        pollfd p = {mListener, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(mListener, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int number = ++mConnections;
        // fd and number are captured by value because they go out of scope when the loop moves on,
        // while the thread still uses them.
        mConnectionThreads.emplace_back([this, fd, number] {
            ServeConnection(fd, number);
            ::close(fd);
            {
                // Counted after the close, so a waiter that sees the count knows the descriptor is
                // already closed.
                std::lock_guard<std::mutex> guard(mGuard);
                ++mClosedConnections;
            }
            mClosedChanged.notify_all();
        });
    }
    for (std::thread& thread : mConnectionThreads)
        thread.join();
    mConnectionThreads.clear();
}

// Waits up to 20 ms for bytes and appends them; false when the peer closed or the server
// stops.
bool cHttpTestServer::ReceiveMore(int fd, std::string& in)
{
    if (mStop)
        return false;
    pollfd p = {fd, POLLIN, 0};
    // A timeout returns true with nothing appended. Callers therefore loop on their own condition,
    // and mStop is checked again on each call.
    if (::poll(&p, 1, 20) <= 0)
        return true;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    in.append(chunk, size_t(n));
    return true;
}

// Serves requests on one connection until the client closes, a route closes or the server
// stops.
bool cHttpTestServer::ServeConnection(int fd, int number)
{
    // Holds bytes read beyond the current request, so requests sent back to back are answered in
    // order.
    std::string in;
    for (;;) {
        // One request: header, then a body of its Content-Length.
        size_t end;
        while ((end = in.find("\r\n\r\n")) == std::string::npos)
            if (!ReceiveMore(fd, in))
                return !mStop;
        tHttpRequestSeen seen;
        seen.mHeader = in.substr(0, end + 4);
        seen.mConnection = number;
        const size_t space = seen.mHeader.find(' ');
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the method is the first 3 characters
        // and the path is 6 - 3 - 1 = 2 characters from index 4.
        const size_t space2 = seen.mHeader.find(' ', space + 1);
        seen.mMethod = seen.mHeader.substr(0, space);
        seen.mPath = seen.mHeader.substr(space + 1, space2 - space - 1);
        size_t bodyLength = 0;
        const std::string lower = Zo::StdC::ToLowerAscii(seen.mHeader);
        // The leading newline ties the match to the start of a line, so X-Content-Length is not
        // taken for it. The searched text is 16 characters long, hence the offset. Without the
        // header the body is empty.
        if (const size_t at = lower.find("\ncontent-length:"); at != std::string::npos)
            bodyLength = size_t(std::strtoul(lower.c_str() + at + 16, nullptr, 10));
        in.erase(0, end + 4);
        while (in.size() < bodyLength)
            if (!ReceiveMore(fd, in))
                return !mStop;
        seen.mBody = in.substr(0, bodyLength);
        in.erase(0, bodyLength);
        // The route is copied under the lock, so the delays and writes below run without holding
        // it and do not block other connections.
        tHttpRoute route;
        {
            std::lock_guard<std::mutex> lock(mGuard);
            mSeen.push_back(seen);
            const std::string key = seen.mMethod + " " + seen.mPath;
            // An exact key wins. Otherwise the first fitting '*' route in the map's key order is
            // taken, not the longest one.
            auto found = mRoutes.find(key);
            // A route whose path ends in '*' takes every path that begins with the rest.
            for (auto it = mRoutes.begin(); found == mRoutes.end() && it != mRoutes.end(); ++it)
                if (!it->first.empty() && it->first.back() == '*' &&
                    key.compare(0, it->first.size() - 1, it->first, 0, it->first.size() - 1) == 0)
                    found = it;
            if (found != mRoutes.end()) {
                route = found->second;
                // Hits are counted under the route's own key, so all paths that fall to one '*'
                // route share its sequence. With three entries, hits 0, 1, 2 and 3 give entries 0,
                // 1, 2 and 2.
                const size_t hit = mRouteHits[found->first]++;
                if (!route.mSequence.empty())
                    route.mResponse = route.mSequence[std::min(hit, route.mSequence.size() - 1)];
            }
            else
                route.mResponse = HttpResponse(404, "Not Found", "");
        }
        Sleep(route.mDelayMs);
        std::string out = route.mResponse;
        bool closeNow = route.mClose;
        // A 100-byte answer with mCloseAfter 40 sends 40 bytes and closes; 0 closes without
        // sending anything. A value at or beyond the length has no effect.
        if (route.mCloseAfter >= 0 && size_t(route.mCloseAfter) < out.size()) {
            out.resize(size_t(route.mCloseAfter));
            closeNow = true;
        }
        size_t at = 0;
        // A 10-byte answer with pieces 4 and 4 goes out as 4, 4 and, by the send after the loop,
        // the last 2.
        for (size_t piece : route.mPieces) {
            if (at >= out.size())
                break;
            const size_t n = std::min(piece, out.size() - at);
            if (!SendAll(fd, out.data() + at, n))
                return true;
            at += n;
            Sleep(route.mPieceDelayMs);
        }
        if (at < out.size() && !SendAll(fd, out.data() + at, out.size() - at))
            return true;
        // Tested before closeNow, so a held route stays open even when it also asks to close. Its
        // connection is counted as closed only after the server stops.
        if (route.mHold) {
            while (!mStop)
                Sleep(10);
            return false;
        }
        if (closeNow)
            return true;
    }
}

} // namespace KeldTest
