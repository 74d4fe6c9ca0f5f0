#pragma once
// An HTTP document server for the network library's tests: plain TCP on 127.0.0.1 with an
// ephemeral port, each connection on its own thread. Routes are scripted by method
// and path; each answers with bytes given as they stand (so a test can lie about lengths,
// send 1xx first, chunk by hand or send no header end), written in given pieces with
// delays, and may close the connection after the answer or after n bytes of it. Every
// request it got is recorded.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KeldTest {

struct tHttpRoute
{
    std::string mResponse;       // bytes sent as they stand
    std::vector<size_t> mPieces; // write sizes (the rest in one write); empty: one write
    int mPieceDelayMs = 0;       // pause between pieces
    int mDelayMs = 0;            // pause before answering
    bool mClose = false;         // close the connection after the answer
    long mCloseAfter = -1;       // close after this many bytes of the answer
    bool mHold = false;          // send and then keep the connection open, reading nothing more
    // When not empty: the n-th request to the route gets entry n (the last one repeats)
    // in place of mResponse.
    std::vector<std::string> mSequence;
};

struct tHttpRequestSeen
{
    std::string mMethod;
    std::string mPath;
    std::string mHeader;
    std::string mBody;
    int mConnection = 0; // 1 for the first connection accepted, and so on
};

// A response with status line, Content-Length and the given extra header lines.
std::string HttpResponse(int code, const std::string& reason, const std::string& body,
                         const std::string& headers = "");

// A route answering with the response as it stands, closing the connection after it when
// close is set.
tHttpRoute Answer(const std::string& response, bool close = false);

class cHttpTestServer
{
public:
    cHttpTestServer() = default;
    ~cHttpTestServer() { Stop(); }

    // Listens and serves; the port, or 0.
    uint16_t Start();
    void Stop();
    // A path ending in '*' answers every path beginning with what precedes it, when no
    // route names the path exactly.
    void Route(const std::string& method, const std::string& path, const tHttpRoute& route);
    std::vector<tHttpRequestSeen> Requests();
    int Connections() const { return mConnections.load(); }
    // Waits (real time, up to ms, a guard against a hang) until count connections have been
    // closed by the server's side; true when they have.
    bool WaitForClosedConnections(int count, int ms = 20000);
    std::string Base() const; // "http://127.0.0.1:<port>"

private:
    void Serve();
    bool ServeConnection(int fd, int number);
    bool ReceiveMore(int fd, std::string& in);

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<int> mConnections{0};
    int mClosedConnections = 0; // under mGuard
    std::condition_variable mClosedChanged;
    int mListener = -1;
    uint16_t mPort = 0;
    std::mutex mGuard;
    std::map<std::string, tHttpRoute> mRoutes;
    std::map<std::string, size_t> mRouteHits;
    std::vector<std::thread> mConnectionThreads;
    std::vector<tHttpRequestSeen> mSeen;
};

} // namespace KeldTest
