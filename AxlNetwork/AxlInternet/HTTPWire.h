#pragma once
// The byte-level half of the HTTP client: writes a request head and body onto a connected
// stream socket and reads the status line, the header block and the body of the response,
// recording failures as HTTPResult codes in the job. Everything read from the peer is
// bounded: a head of at most kMaxHeadBytes and kMaxHeadLines lines, chunk sizes of at most
// kMaxChunkSizeDigits hexadecimal digits; a malformed or conflicting Content-Length and
// anything beyond these bounds is kHTTPResultBadResponse. Trace streams never see the values
// of Authorization, Proxy-Authorization, Cookie or Set-Cookie headers.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Zo::IO {
class IStream;
}
class IStreamSocket;
class ISSLSettings;
class HTTPHeaderList;
class HTTPResponse;
struct HTTPJob;

class HTTPWire
{
public:
    static constexpr size_t kMaxHeadBytes = 64 * 1024;
    static constexpr size_t kMaxHeadLines = 256;
    static constexpr size_t kMaxChunkSizeDigits = 15;
    static constexpr uint64_t kUntilClose = 0x7FFFFFFFFFFFFFFFull;

    // Called after each body block of a fixed-length or until-close read.
    using ProgressFn = void (*)(void* context, HTTPJob& job, uint64_t done, uint64_t total);

    explicit HTTPWire(size_t bufferSize = 1024);

    // The connection and job being worked on (set by the worker before each step).
    IStreamSocket* mSocket = nullptr;
    ISSLSettings* mSSL = nullptr; // of a TLS socket: decrypted bytes skip the readiness wait
    const std::atomic<bool>* mCancel = nullptr;
    HTTPJob* mJob = nullptr;
    int32_t mTimeoutSeconds = 0; // pushes the job's deadline after each step that moved data
    std::string mUserAgent;
    // Trace streams (not owned; may be null) and the body bytes per job they get.
    Zo::IO::IStream* mTraceBoth = nullptr;
    Zo::IO::IStream* mTraceRead = nullptr;
    Zo::IO::IStream* mTraceWrite = nullptr;
    uint64_t mTraceBodyLimit = ~0ull;
    ProgressFn mProgress = nullptr;
    void* mProgressContext = nullptr;
    // Totals over the client's life.
    uint64_t mBytesSent = 0;
    uint64_t mBytesReceived = 0;

    // Set when the framing of the last response rules out reusing the connection.
    bool mMustClose = false;
    // Response bytes read since the last BeginJob (a failure before any may be retried).
    uint64_t mResponseBytes = 0;
    // Set by SendBody when it read the final response head early.
    bool mHeadRead = false;

    void BeginJob(HTTPJob& job);
    bool WriteRequestHead();
    bool SendBody();
    bool ReadResponseHead();
    bool ReadResponseBody();

    // Helpers, also used on their own. ReadLine: one line into buffer (length bytes at most);
    // with strip the line end is dropped and the text terminated. The count, or -1.
    int32_t ReadLine(char* buffer, int32_t length, bool strip);
    bool ReadStatusLine();
    int64_t ReadBody(uint64_t length, bool reportProgress);
    int64_t ReadChunkedBody();

    // "HTTP/d.d ddd[ reason]": versions, status 100-599 and reason; false when malformed.
    static bool ParseStatusLine(const std::string& line, int32_t& major, int32_t& minor, int32_t& status,
                                std::string& reason);
    // The body length from the Content-Length headers: 1 with the length, 0 without a
    // header, -1 when a value is not a plain decimal number or two values differ.
    static int ContentLength(const HTTPHeaderList& headers, uint64_t& length);
    // True when a Transfer-Encoding header's last coding is chunked (any letter case).
    static bool IsChunked(const HTTPHeaderList& headers);
    // Seconds since 1970 (the clock of job deadlines).
    static int64_t NowSeconds();
    // Clears the response for the next head, keeping its body stream.
    static void ResetKeepingBody(HTTPResponse& response);
    // True for header names whose values are secrets in a trace.
    static bool IsSecretHeader(const std::string& name);
    // A URL or request target as a trace shows it: the user information ("user:password@")
    // and the values of path, query and fragment parameters named like secrets become
    // "<redacted>": names (percent escapes decoded, any letter case) holding token, key,
    // password, passwd, auth, secret, session, sessid, ticket, signature or credential, or
    // holding sid, sig or pwd as a word of their own.
    static std::string RedactURLForTrace(const std::string& url);

private:
    bool Fail(int32_t result);
    bool CheckDeadline();
    void PushDeadline();
    bool WriteAll(const char* data, size_t length, const char* traceText = nullptr);
    // One byte of the head; 1, or the failing read's value with the result recorded.
    int32_t ReadByte(char& byte);
    // Checks the deadline and waits up to 1000 ms for data: 1 ready, 0 not yet (loop), -1
    // failed (result recorded).
    int32_t AwaitData();
    // A head line without its line end, within the head's budget; false on failure.
    bool ReadHeadLine(std::string& line, size_t& budget);
    bool ReadStatusLine(size_t& budget);
    void Trace(Zo::IO::IStream* direction, const char* data, size_t length);
    void TraceHeader(Zo::IO::IStream* direction, const std::string& name, const std::string& value);

    std::vector<char> mReceiveBuffer;
    std::vector<char> mSendBuffer;
    size_t mSendFill = 0;
    size_t mSendOffset = 0;
};
