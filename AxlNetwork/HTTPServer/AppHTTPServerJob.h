#pragma once
// AppHTTPServerJob: serves one accepted connection of the application's HTTP server on the
// core job's thread: reads requests, picks a data source for each, writes the status line,
// headers and body, logs the outcome, and keeps the connection for further requests until
// an error status, a refused method, the keep-alive limit or a time-out ends it. A head over
// the limits (a line longer than the buffer, more lines than allowed, a body above the
// reader's most) is answered 431 or 413 before the connection closes; the server stops
// sending, then reads and drops what the peer still sends for a short while (at most
// kLingerMs, kLingerBytes), so that closing does not reset the connection before the peer
// has read the answer. Every wait for the peer runs in short slices, so a stop of the core
// job ends it promptly.

#include "AxlNetwork/HTTPServer/HTTPRequestReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zo::IO {
class IStream;
}
class AppHTTPServer;
class HTTPDataSource;
class HTTPServerJob;
class IStreamSocket;
class URI;

class AppHTTPServerJob
{
public:
    static constexpr uint32_t kSendBufferSize = 1024;
    static constexpr uint32_t kWaitSliceMs = 100;
    // Limits without a server.
    static constexpr uint32_t kDefaultKeepAliveRequests = 100;
    static constexpr uint32_t kDefaultKeepAliveTimeout = 15;
    static constexpr uint32_t kDefaultTimeout = 30;
    static constexpr uint32_t kDefaultRequestBufferLimit = 16384;
    static constexpr uint32_t kDefaultHeaderLineLimit = 64;
    static constexpr uint32_t kLingerMs = 2000;
    static constexpr uint32_t kLingerBytes = 1024 * 1024;

    // server may be null; socket is the connection (a reference is kept).
    AppHTTPServerJob(HTTPServerJob& job, AppHTTPServer* server, IStreamSocket* socket);
    ~AppHTTPServerJob();
    AppHTTPServerJob(const AppHTTPServerJob&) = delete;
    AppHTTPServerJob& operator=(const AppHTTPServerJob&) = delete;

    // The job loop; returns when the connection is to be closed.
    void Run();

    // Copies up to maximum bytes of the request body to stream: first what came with the
    // head, then from the socket. The bytes copied, or -1 when the stream refuses a write or
    // the socket gives nothing.
    int64_t ReadBody(Zo::IO::IStream* stream, uint64_t maximum);

    const std::vector<std::string>& GetRequestLines() const { return mReader.Lines(); }
    uint64_t GetBytesSent() const { return mBytesSent; }

    // The response head for status and length: the status line, Server, Date, Content-type
    // and length lines, each replaced by an extra line beginning with its name (ASCII case
    // ignored), then the other extra lines and the empty line. server may be null.
    static std::vector<std::string> BuildResponseHead(AppHTTPServer* server, int32_t status, uint32_t length,
                                                      std::vector<std::string> extraLines);

    // Whether the request asks to close the connection after its answer (a "close" token
    // in a Connection header, any letter case).
    static bool AsksToClose(const std::vector<std::string>& requestLines);

private:
    // Reads the next request head: the first byte within idleMs (kept connections) and the
    // whole head within the head time-out from then; for the first request the whole head
    // counts from the start.
    bool ReadRequest(uint32_t idleMs, bool firstRequest);
    int32_t Receive(char* buffer, uint32_t size, uint32_t waitMs);
    bool SendAll(const char* data, size_t size);
    bool SendLines(const std::vector<std::string>& lines);
    int32_t Respond(HTTPDataSource* source, URI& url, int32_t method);
    int32_t ServeRequest(int32_t method, bool& endConnection);
    bool IsMethodAllowed(int32_t method) const;
    // Skips the rest of the request body.
    bool SkipBody();
    // Copies (to stream, or drops without one) up to maximum bytes of the body; -1 on failure.
    int64_t CopyBody(Zo::IO::IStream* stream, uint64_t maximum);
    void WriteAccessLine(uint32_t mask, int32_t status, int32_t level);
    void ApplyDirectoryIndex(std::string& target, URI& url);
    // Answers a refused head with the status, then ends the connection gently (see above).
    void Refuse(int32_t status);

    HTTPServerJob& mJob;
    AppHTTPServer* mServer;
    IStreamSocket* mSocket;
    HTTPRequestReader mReader;
    uint64_t mBodyLeft = 0; // request body bytes not yet read
    uint64_t mBytesSent = 0;
    uint32_t mTimeoutMs = kDefaultTimeout * 1000;
    uint32_t mHeadTimeoutMs = 0;
    bool mSendFailed = false;
    bool mCloseAfterResponse = false;
    int32_t mRefusalStatus = 0; // set when ReadRequest fails over a limit
};
