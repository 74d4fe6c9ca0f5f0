#include "AxlNetwork/KeldSDK/ProtoHttp.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldHttpDate.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSsl.h"
#include "AxlNetwork/KeldSDK/KeldText.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/HexDigit.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t kTagHttp = KeldFourCC("phtp");
constexpr int kFieldRoom = 128; // a field value holds at most 127 characters
constexpr int kFirstBytes = 64;

enum : int {
    kIdle = 0,
    kConnecting = 1,
    kSending = 2,
    kFirst = 3,
    kHeader = 4,
    kBody = 5,
    kDone = 6,
    kFailed = 7,
};

const char* const kMethods[6] = {"HEAD", "GET", "POST", "PUT", "DELETE", "OPTIONS"};

} // namespace

struct ProtoHttp
{
    uint32_t mGroupId;
    void* mGroupData;
    KeldSsl* mSsl;
    char* mBuffer;
    int mBufferSize;

    // Outgoing request: [0, mRequestLength) of the buffer; mSent bytes of it are out.
    int mRequestLength;
    int mSent;
    // Incoming response: [0, mInLength) of the buffer once the request is out. In the body
    // states [mReadPos, mBodyEnd) are body bytes not yet read and [mBodyEnd, mInLength)
    // raw bytes not yet decoded (chunk framing).
    int mInLength;
    int mReadPos;
    int mBodyEnd;
    char mFirst[kFirstBytes + 1];
    int mFirstLength;

    char mHost[256];
    int mPort;
    int mSecure;
    bool mNewConnection;
    bool mAlive;
    bool mCloseAfter;
    bool mPeerClosed;

    int mKeepAlive;
    int mRequestCount;
    bool mPipeline;
    bool mPipelineLost;
    int mOutstanding;   // pipelined requests after the one being answered
    uint32_t mHeadBits; // bit i: the i-th request from the one being answered is a HEAD

    int mMethod;
    int mBodySize;
    bool mHeadRequest;
    int mRedirects;
    int mRedirectMax;
    uint32_t mTimeout;
    uint32_t mDeadline;
    bool mTimedOut;

    int mState;
    int mCode;
    int mHeaderLength;
    int64_t mContentLength;
    int64_t mBodyReceived; // decoded body bytes
    int64_t mBodyRead;
    uint32_t mLastModified;
    bool mHttp10;
    bool mChunked;
    int64_t mChunkLeft;
    bool mChunkCrlf;      // the chunk's closing "\r\n" is still to come
    bool mChunkTrailer;   // after the zero-size chunk: up to the empty line
    bool mChunkEnded;     // the empty line after the last chunk has arrived
    bool mInformational;
    int mInfoCode;
    char mInfoHeader[1024];
    int mReadAllTotal;

    char mResponseHeader[1024];
    char mRequestHeader[1024];
    char* mAppend;
    bool mRequireHttp;
    int mSpam;

    ProtoHttpCustomHeaderHook mCustomHook;
    ProtoHttpReceiveHeaderHook mReceivedHook;
    void* mHookData;
};

namespace {


bool Expired(const ProtoHttp* c) { return int32_t(KeldTick() - c->mDeadline) >= 0; }
void Touch(ProtoHttp* c) { c->mDeadline = KeldTick() + c->mTimeout; }

void Fail(ProtoHttp* c)
{
    c->mState = kFailed;
    KeldSslDisconnect(c->mSsl);
    c->mAlive = false;
}

void ResetResponse(ProtoHttp* c)
{
    c->mCode = -1;
    c->mHeaderLength = 0;
    c->mContentLength = -1;
    c->mBodyReceived = 0;
    c->mBodyRead = 0;
    c->mLastModified = 0;
    c->mHttp10 = false;
    c->mChunked = false;
    c->mChunkLeft = 0;
    c->mChunkCrlf = false;
    c->mChunkTrailer = false;
    c->mChunkEnded = false;
    c->mInformational = false;
    c->mInfoCode = 0;
    c->mTimedOut = false;
    c->mPeerClosed = false;
    c->mPipelineLost = false;
    c->mFirstLength = 0;
    c->mInLength = 0;
    c->mReadPos = 0;
    c->mBodyEnd = 0;
    c->mReadAllTotal = 0;
    c->mResponseHeader[0] = 0;
}

// The position of "\r\n\r\n" in text [0, length), or -1.
int HeaderEnd(const char* text, int length)
{
    for (int i = 0; i + 3 < length; ++i)
        if (text[i] == '\r' && text[i + 1] == '\n' && text[i + 2] == '\r' && text[i + 3] == '\n')
            return i;
    return -1;
}

// Looks up "\n" + name + ":" in the header, ignoring case, and copies its value with
// continuation lines (blanks around it removed). The value's length; -1 when absent; -2
// when it is longer than out can hold.
int Field(const char* header, int length, const char* name, char* out, int size)
{
    const int nameLength = int(std::strlen(name));
    for (int i = 0; i + nameLength + 1 < length; ++i) {
        if (header[i] != '\n')
            continue;
        int k = 0;
        while (k < nameLength && Zo::StdC::ToLowerAscii(header[i + 1 + k]) == Zo::StdC::ToLowerAscii(name[k]))
            ++k;
        if (k != nameLength || header[i + 1 + k] != ':')
            continue;
        int p = i + 2 + nameLength;
        int n = 0;
        for (;;) {
            while (p < length && (header[p] == ' ' || header[p] == '\t') && n == 0)
                ++p;
            while (p < length && header[p] != '\r' && header[p] != '\n') {
                if (n >= size - 1)
                    return -2;
                out[n++] = header[p++];
            }
            if (p < length && header[p] == '\r')
                ++p;
            if (p < length && header[p] == '\n')
                ++p;
            if (p < length && (header[p] == ' ' || header[p] == '\t')) {
                while (p < length && (header[p] == ' ' || header[p] == '\t'))
                    ++p;
                if (n >= size - 1)
                    return -2;
                out[n++] = ' ';
                continue;
            }
            break;
        }
        while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t'))
            --n;
        out[n] = 0;
        return n;
    }
    return -1;
}

bool EqualNoCase(const char* a, const char* b)
{
    return Zo::StdC::Stricmp(a, b) == 0;
}

bool Append(char* buffer, int size, int* length, const char* text)
{
    const int n = int(std::strlen(text));
    if (*length + n >= size)
        return false;
    std::memcpy(buffer + *length, text, size_t(n) + 1);
    *length += n;
    return true;
}

int BuildRequest(ProtoHttp* c, int method, const char* url, const char* body, int bodySize);
int StartRequest(ProtoHttp* c);

// Removes [0, mReadPos) from the buffer.
void Compact(ProtoHttp* c)
{
    if (c->mReadPos == 0)
        return;
    std::memmove(c->mBuffer, c->mBuffer + c->mReadPos, size_t(c->mInLength - c->mReadPos));
    c->mInLength -= c->mReadPos;
    c->mBodyEnd -= c->mReadPos;
    c->mReadPos = 0;
}

void Finish(ProtoHttp* c)
{
    c->mState = kDone;
    if (c->mCloseAfter && c->mOutstanding == 0) {
        KeldSslDisconnect(c->mSsl);
        c->mAlive = false;
    }
}

// Turns raw chunked bytes at [mBodyEnd, mInLength) into body bytes. false on bad framing.
bool Dechunk(ProtoHttp* c)
{
    int raw = c->mBodyEnd;
    while (!c->mChunkEnded) {
        const int waiting = c->mInLength - raw;
        if (c->mChunkLeft > 0) {
            const int n = int(c->mChunkLeft < waiting ? c->mChunkLeft : waiting);
            if (n == 0)
                break;
            std::memmove(c->mBuffer + c->mBodyEnd, c->mBuffer + raw, size_t(n));
            c->mBodyEnd += n;
            raw += n;
            c->mChunkLeft -= n;
            c->mBodyReceived += n;
            c->mChunkCrlf = c->mChunkLeft == 0;
            continue;
        }
        if (c->mChunkCrlf) {
            if (waiting < 2)
                break;
            if (c->mBuffer[raw] != '\r' || c->mBuffer[raw + 1] != '\n')
                return false;
            raw += 2;
            c->mChunkCrlf = false;
            continue;
        }
        // A line: the size line, or a trailer line after the last chunk.
        int end = -1;
        for (int i = raw; i + 1 < c->mInLength; ++i)
            if (c->mBuffer[i] == '\r' && c->mBuffer[i + 1] == '\n') {
                end = i;
                break;
            }
        if (c->mChunkTrailer) {
            if (end < 0)
                break;
            const bool empty = end == raw;
            raw = end + 2;
            if (empty) {
                c->mChunkEnded = true;
                break;
            }
            continue;
        }
        int digits = 0;
        int64_t size = 0;
        int p = raw;
        for (; p < c->mInLength; ++p) {
            const char ch = c->mBuffer[p];
            const int d = Zo::HexDigitValue(static_cast<unsigned char>(ch));
            if (d < 0)
                break;
            if (++digits > 8)
                return false;
            size = size * 16 + d;
        }
        if (end < 0)
            break;
        if (digits == 0 || (p < end && c->mBuffer[p] != ';' && c->mBuffer[p] != ' ' && c->mBuffer[p] != '\t'))
            return false;
        raw = end + 2;
        if (size == 0) {
            c->mChunkTrailer = true;
            continue;
        }
        c->mChunkLeft = size;
    }
    const int rest = c->mInLength - raw;
    std::memmove(c->mBuffer + c->mBodyEnd, c->mBuffer + raw, size_t(rest));
    c->mInLength = c->mBodyEnd + rest;
    return true;
}

// Body bookkeeping after new bytes: done when complete.
void BodyProgress(ProtoHttp* c)
{
    if (c->mChunked) {
        if (!Dechunk(c)) {
            Fail(c);
            return;
        }
        if (c->mChunkEnded) {
            c->mContentLength = c->mBodyReceived;
            Finish(c);
        } else if (c->mPeerClosed) {
            Fail(c); // the connection ended inside the chunked body
        } else if (c->mInLength >= c->mBufferSize - 1 && c->mReadPos == 0 && c->mBodyEnd == 0) {
            Fail(c); // a chunk-size or trailer line that cannot fit
        }
        return;
    }
    // Bytes beyond the announced length are not body (in a pipeline: the next response).
    int64_t waiting = c->mInLength - c->mReadPos;
    if (c->mContentLength >= 0 && waiting > c->mContentLength - c->mBodyRead)
        waiting = c->mContentLength - c->mBodyRead;
    c->mBodyEnd = c->mReadPos + int(waiting);
    c->mBodyReceived = c->mBodyRead + waiting;
    if (c->mContentLength >= 0 && c->mBodyReceived >= c->mContentLength) {
        Finish(c);
    } else if (c->mPeerClosed) {
        if (c->mContentLength >= 0) {
            Fail(c); // closed before the announced length
        } else {
            c->mContentLength = c->mBodyReceived;
            Finish(c);
        }
    }
}

void Redirect(ProtoHttp* c, const char* header, int length);

// Parses the header at the start of the buffer ([0, end) plus its "\r\n\r\n", or the whole
// buffer when the peer closed without one).
void ParseHeader(ProtoHttp* c, int end)
{
    const int headerLength = end < 0 ? c->mInLength : end + 4;
    const char* header = c->mBuffer;
    if (c->mRequireHttp && (headerLength < 4 || std::strncmp(header, "HTTP", 4) != 0)) {
        Fail(c);
        return;
    }
    c->mHttp10 = headerLength >= 8 && std::strncmp(header, "HTTP/1.0", 8) == 0;
    int p = 0;
    while (p < headerLength && header[p] != ' ' && header[p] != '\r' && header[p] != '\n')
        ++p;
    while (p < headerLength && header[p] == ' ')
        ++p;
    int code = 0, digits = 0;
    for (; p < headerLength && header[p] >= '0' && header[p] <= '9' && digits < 3; ++p, ++digits)
        code = code * 10 + (header[p] - '0');
    if (digits != 3) {
        Fail(c);
        return;
    }
    char value[kFieldRoom];
    for (const char* name : {"content-length", "last-modified", "transfer-encoding", "connection", "location"})
        if (Field(header, headerLength, name, value, sizeof value) == -2) {
            Fail(c); // a value too long to hold is never used cut
            return;
        }
    int64_t contentLength = -1;
    if (Field(header, headerLength, "content-length", value, sizeof value) >= 0) {
        int64_t n = 0;
        int k = 0;
        for (; value[k] >= '0' && value[k] <= '9'; ++k) {
            if (k >= 15) {
                Fail(c);
                return;
            }
            n = n * 10 + (value[k] - '0');
        }
        if (k == 0 || value[k] != 0) {
            Fail(c); // not a decimal number (a sign included)
            return;
        }
        contentLength = n;
    }
    if (code >= 100 && code < 200) {
        // An informational response: kept for 'info', then the next header is awaited.
        c->mInformational = true;
        c->mInfoCode = code;
        const int copy = headerLength < int(sizeof c->mInfoHeader) - 1 ? headerLength : int(sizeof c->mInfoHeader) - 1;
        std::memcpy(c->mInfoHeader, header, size_t(copy));
        c->mInfoHeader[copy] = 0;
        std::memmove(c->mBuffer, c->mBuffer + headerLength, size_t(c->mInLength - headerLength));
        c->mInLength -= headerLength;
        return;
    }
    c->mCode = code;
    c->mHeaderLength = headerLength;
    c->mContentLength = contentLength;
    c->mLastModified = 0;
    if (Field(header, headerLength, "last-modified", value, sizeof value) >= 0)
        c->mLastModified = KeldHttpDateParse(value);
    c->mChunked = Field(header, headerLength, "transfer-encoding", value, sizeof value) >= 0 &&
                  EqualNoCase(value, "chunked");
    if (Field(header, headerLength, "connection", value, sizeof value) >= 0 && EqualNoCase(value, "close")) {
        c->mCloseAfter = true;
        if (c->mOutstanding > 0) {
            c->mOutstanding = 0; // the requests behind this one will not be answered here
            c->mPipelineLost = true;
        }
    }
    const int copy = headerLength < int(sizeof c->mResponseHeader) - 1 ? headerLength
                                                                        : int(sizeof c->mResponseHeader) - 1;
    std::memcpy(c->mResponseHeader, header, size_t(copy));
    c->mResponseHeader[copy] = 0;
    if (c->mReceivedHook)
        c->mReceivedHook(c, c->mResponseHeader, copy, c->mHookData);

    if (code >= 300 && code < 400 && code != 300 && code != 304 && !(c->mMethod == 2 && code == 307)) {
        Redirect(c, header, headerLength);
        return;
    }
    // The body starts at the buffer's start.
    std::memmove(c->mBuffer, c->mBuffer + headerLength, size_t(c->mInLength - headerLength));
    c->mInLength -= headerLength;
    c->mReadPos = 0;
    c->mBodyEnd = 0;
    if (c->mChunked)
        c->mContentLength = -1;
    if (c->mHttp10 && c->mContentLength == 0 && c->mInLength > 0)
        c->mContentLength = -1;
    if (c->mHeadRequest) {
        Finish(c); // what follows is the next pipelined response, if any
        return;
    }
    c->mState = kBody;
    BodyProgress(c);
}

void Redirect(ProtoHttp* c, const char* header, int length)
{
    if (++c->mRedirects > c->mRedirectMax) {
        Fail(c);
        return;
    }
    char location[kFieldRoom];
    if (Field(header, length, "location", location, sizeof location) <= 0 ||
        !ProtoHttpRedirectAllowed(c->mSecure, location)) {
        Fail(c);
        return;
    }
    char url[kFieldRoom + 300];
    if (location[0] == '/')
        std::snprintf(url, sizeof url, "%s://%s:%d%s", c->mSecure ? "https" : "http", c->mHost, c->mPort, location);
    else
        KeldStrCopy(url, location, sizeof url);
    if (c->mCloseAfter) {
        KeldSslDisconnect(c->mSsl);
        c->mAlive = false;
    }
    const int method = c->mMethod == 2 ? 1 : c->mMethod;
    const int redirects = c->mRedirects;
    c->mState = kIdle;
    c->mOutstanding = 0;
    c->mRequestLength = 0;
    const int result = BuildRequest(c, method, url, nullptr, 0);
    c->mRedirects = redirects;
    if (result < 0 || StartRequest(c) < 0)
        Fail(c);
}

// Reads into the buffer's free room; the count, 0, or -1 when the peer has closed (noted).
// Other errors fail the request and give -2.
int Receive(ProtoHttp* c)
{
    const int room = c->mBufferSize - 1 - c->mInLength;
    if (room <= 0)
        return 0;
    const int got = KeldSslRead(c->mSsl, c->mBuffer + c->mInLength, room);
    if (got > 0) {
        c->mInLength += got;
        c->mBuffer[c->mInLength] = 0;
        Touch(c);
    } else if (got == -1) {
        c->mPeerClosed = true;
    } else if (got < -1) {
        Fail(c);
        return -2;
    }
    return got;
}

void PumpHeader(ProtoHttp* c)
{
    for (;;) {
        const int got = Receive(c);
        if (got < -1)
            return;
        const int end = HeaderEnd(c->mBuffer, c->mInLength);
        if (end >= 0) {
            ParseHeader(c, end);
            if (c->mState == kHeader)
                continue; // after an informational response the next header may be here
            return;
        }
        if (c->mPeerClosed) {
            if (c->mInLength <= 4)
                Fail(c);
            else
                ParseHeader(c, -1);
            return;
        }
        if (c->mInLength >= c->mBufferSize - 1) {
            Fail(c); // the header cannot end inside the buffer
            return;
        }
        if (got <= 0)
            return;
    }
}

void PumpFirst(ProtoHttp* c)
{
    while (c->mFirstLength < kFirstBytes) {
        const int got = KeldSslRead(c->mSsl, c->mFirst + c->mFirstLength, 1);
        if (got == 0)
            return;
        if (got < 0) {
            // A reused connection that dropped a HEAD or GET: once more on a new one.
            if (!c->mNewConnection && (c->mMethod == 0 || c->mMethod == 1) && c->mFirstLength == 0) {
                c->mNewConnection = true;
                c->mSent = 0;
                KeldSslDisconnect(c->mSsl);
                c->mAlive = false;
                KeldSslConnect(c->mSsl, c->mSecure, c->mHost, 0, c->mPort);
                c->mState = kConnecting;
                Touch(c);
                return;
            }
            if (got == -1 && c->mFirstLength > 0) {
                c->mPeerClosed = true;
                break;
            }
            Fail(c);
            return;
        }
        ++c->mFirstLength;
        Touch(c);
        if (c->mFirstLength >= 4 && std::memcmp(c->mFirst + c->mFirstLength - 4, "\r\n\r\n", 4) == 0)
            break; // a whole header shorter than the first bytes is parsed at once
    }
    // The request is out: the buffer now holds the response.
    std::memcpy(c->mBuffer, c->mFirst, size_t(c->mFirstLength));
    c->mInLength = c->mFirstLength;
    c->mBuffer[c->mInLength] = 0;
    c->mState = kHeader;
    if (c->mPeerClosed) {
        const int end = HeaderEnd(c->mBuffer, c->mInLength);
        if (end < 0 && c->mInLength <= 4)
            Fail(c);
        else
            ParseHeader(c, end);
        return;
    }
    PumpHeader(c);
}

void PumpBody(ProtoHttp* c)
{
    if (Receive(c) < -1)
        return;
    BodyProgress(c);
    if (c->mState == kDone && c->mPeerClosed) {
        KeldSslDisconnect(c->mSsl);
        c->mAlive = false;
    }
}

int BuildRequest(ProtoHttp* c, int method, const char* url, const char* body, int bodySize)
{
    // With pipelining, requests built but not yet started wait in the buffer together.
    const bool waiting = c->mPipeline && c->mState == kIdle && c->mRequestLength > 0;
    if (!waiting) {
        if (c->mState != kIdle)
            ResetResponse(c);
        c->mState = kIdle;
        c->mNewConnection = false;
        c->mRequestLength = 0;
        c->mOutstanding = 0;
        c->mHeadBits = 0;
    }
    char scheme[8];
    char host[256];
    int port = 0, secure = 0;
    const char* path = ProtoHttpSplitUrl(url, scheme, host, &port, &secure);
    if (host[0] == 0)
        return -1;
    if (waiting && (std::strcmp(host, c->mHost) != 0 || port != c->mPort || secure != c->mSecure))
        return -1; // a pipeline goes to one server
    if (std::strcmp(host, c->mHost) != 0 || port != c->mPort || secure != c->mSecure) {
        c->mRequestCount = c->mKeepAlive;
        KeldStrCopy(c->mHost, host, sizeof c->mHost);
        c->mPort = port;
        c->mSecure = secure;
        c->mNewConnection = true;
    } else if (KeldSslQuery(c->mSsl, KeldFourCC("stat"), nullptr, 0) < 0 || !c->mAlive ||
               (c->mState != kIdle && c->mState != kDone)) {
        c->mNewConnection = true;
    }
    c->mMethod = method;
    c->mBodySize = bodySize;
    if (!waiting) {
        c->mCloseAfter = false;
        ResetResponse(c);
    }

    const int base = c->mRequestLength;
    char* out = c->mBuffer + base;
    const int size = c->mBufferSize - base;
    int length = 0;
    char line[512];
    bool fits = true;
    std::snprintf(line, sizeof line, "%s %s HTTP/1.1\r\n", kMethods[method], *path ? path : "/");
    fits = fits && std::strlen(path) < 400 && Append(out, size, &length, line);
    if (!fits) {
        // A long path does not fit the line buffer: written piece by piece.
        length = 0;
        fits = Append(out, size, &length, kMethods[method]) && Append(out, size, &length, " ") &&
               Append(out, size, &length, *path ? path : "/") && Append(out, size, &length, " HTTP/1.1\r\n");
    }
    std::snprintf(line, sizeof line, "Host: %s:%d\r\n", c->mHost, c->mPort);
    fits = fits && Append(out, size, &length, line);
    if (bodySize == -1)
        std::snprintf(line, sizeof line, "Transfer-Encoding: chunked\r\n");
    else
        std::snprintf(line, sizeof line, "Content-Length: %d\r\n", bodySize);
    fits = fits && Append(out, size, &length, line);
    if (c->mRequestCount == 0)
        fits = fits && Append(out, size, &length, "Connection: Close\r\n");
    if (!c->mAppend || !KeldStrCaseFind(c->mAppend, "User-Agent:"))
        fits = fits && Append(out, size, &length, "User-Agent: ProtoHttp 1.3/KS 8.8.2.0\r\n");
    fits = fits && Append(out, size, &length, (c->mAppend && *c->mAppend) ? c->mAppend : "Accept: */*\r\n");
    if (!fits)
        return -1;
    if (c->mCustomHook) {
        const int result = c->mCustomHook(c, out, size - 2, body, bodySize, c->mHookData);
        if (result < 0)
            return result;
        out[size - 3] = 0;
        length = int(std::strlen(out));
    }
    if (!Append(out, size, &length, "\r\n"))
        return -1;
    KeldStrCopy(c->mRequestHeader, out, sizeof c->mRequestHeader);
    int taken = 0;
    if (body && bodySize > 0) {
        taken = bodySize < size - 1 - length ? bodySize : size - 1 - length;
        std::memcpy(out + length, body, size_t(taken));
        length += taken;
    }
    if (method == 0)
        c->mHeadBits |= waiting ? (c->mOutstanding + 1 < 32 ? 1u << (c->mOutstanding + 1) : 0u) : 1u;
    if (waiting)
        ++c->mOutstanding;
    c->mHeadRequest = (c->mHeadBits & 1u) != 0;
    c->mRequestLength = base + length;
    c->mSent = 0;
    return taken;
}

int StartRequest(ProtoHttp* c)
{
    if (!c->mNewConnection) {
        char probe[2];
        if (KeldSslRead(c->mSsl, probe, 1) != 0)
            c->mNewConnection = true; // data or an error on an idle connection: stale
    }
    Touch(c);
    if (c->mNewConnection) {
        KeldSslDisconnect(c->mSsl);
        c->mAlive = false;
        if (KeldSslConnect(c->mSsl, c->mSecure, c->mHost, 0, c->mPort) < 0) {
            c->mState = kFailed;
            return -1;
        }
        c->mState = kConnecting;
    } else {
        c->mState = kSending;
    }
    if (c->mRequestCount == 0)
        c->mCloseAfter = true;
    ++c->mRequestCount;
    ProtoHttpPump(c);
    return 0;
}

int StartKind(ProtoHttp* c, int method, const char* url, const char* body, int bodySize)
{
    if (!c || !url)
        return -1;
    const int taken = BuildRequest(c, method, url, body, bodySize);
    if (taken < 0) {
        c->mState = kFailed;
        return taken;
    }
    StartRequest(c);
    return taken;
}

} // namespace

ProtoHttp* ProtoHttpNew(int bufferSize)
{
    if (bufferSize < kProtoHttpMinBuffer)
        bufferSize = kProtoHttpMinBuffer;
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    auto* c = static_cast<ProtoHttp*>(KeldHostAlloc(sizeof(ProtoHttp), kTagHttp, id, data));
    if (!c)
        return nullptr;
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    c->mGroupId = id;
    c->mGroupData = data;
    c->mBuffer = static_cast<char*>(KeldHostAlloc(size_t(bufferSize) + 1, kTagHttp, id, data));
    c->mSsl = KeldSslNew();
    if (!c->mBuffer || !c->mSsl) {
        ProtoHttpFree(c);
        return nullptr;
    }
    c->mBufferSize = bufferSize;
    c->mRedirectMax = 3;
    c->mTimeout = 30000;
    c->mRequireHttp = true;
    c->mPort = -1;
    ResetResponse(c);
    return c;
}

void ProtoHttpFree(ProtoHttp* c)
{
    if (!c)
        return;
    KeldSslFree(c->mSsl);
    KeldHostFree(c->mBuffer, kTagHttp, c->mGroupId, c->mGroupData);
    KeldHostFree(c->mAppend, kTagHttp, c->mGroupId, c->mGroupData);
    KeldHostFree(c, kTagHttp, c->mGroupId, c->mGroupData);
}

int ProtoHttpStart(ProtoHttp* c, const char* url, const char* body, int bodyLength, int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return ProtoHttpStartGet(c, url, kind == 0);
    case 2:
    case 3:
        return ProtoHttpStartPost(c, url, body, bodyLength, kind == 3);
    case 4:
        return ProtoHttpStartDelete(c, url);
    case 5:
        return ProtoHttpStartOptions(c, url);
    default:
        return -1;
    }
}

int ProtoHttpStartGet(ProtoHttp* c, const char* url, int headOnly)
{
    if (!c)
        return -1;
    c->mRedirects = 0;
    if (!url) {
        // Sends the requests waiting in the buffer.
        if (c->mState != kIdle || c->mRequestLength == 0)
            return -1;
        return StartRequest(c);
    }
    if (c->mPipeline) {
        const int result = BuildRequest(c, headOnly ? 0 : 1, url, nullptr, 0);
        return result < 0 ? result : 0;
    }
    const int result = StartKind(c, headOnly ? 0 : 1, url, nullptr, 0);
    return result < 0 ? result : 0;
}

int ProtoHttpStartPost(ProtoHttp* c, const char* url, const char* body, int bodyLength, int put)
{
    if (!c)
        return -1;
    c->mRedirects = 0;
    if (body && bodyLength <= 0 && bodyLength != -1)
        bodyLength = int(std::strlen(body));
    if (!body && bodyLength > 0)
        bodyLength = 0;
    return StartKind(c, put ? 3 : 2, url, body, bodyLength);
}

int ProtoHttpStartDelete(ProtoHttp* c, const char* url)
{
    if (!c)
        return -1;
    c->mRedirects = 0;
    const int result = StartKind(c, 4, url, nullptr, 0);
    return result < 0 ? result : 0;
}

int ProtoHttpStartOptions(ProtoHttp* c, const char* url)
{
    if (!c)
        return -1;
    c->mRedirects = 0;
    const int result = StartKind(c, 5, url, nullptr, 0);
    return result < 0 ? result : 0;
}

void ProtoHttpPump(ProtoHttp* c)
{
    if (!c)
        return;
    KeldSslPump(c->mSsl);
    if (c->mState != kIdle && c->mState != kDone && c->mState != kFailed && Expired(c)) {
        c->mTimedOut = true;
        Fail(c);
        return;
    }
    if (c->mState == kConnecting) {
        const int stat = KeldSslQuery(c->mSsl, KeldFourCC("stat"), nullptr, 0);
        if (stat > 0) {
            c->mAlive = true;
            c->mState = kSending;
        } else if (stat < 0) {
            Fail(c);
            return;
        }
    }
    if (c->mState == kSending) {
        while (c->mSent < c->mRequestLength) {
            const int sent = KeldSslSend(c->mSsl, c->mBuffer + c->mSent, c->mRequestLength - c->mSent);
            if (sent < 0) {
                Fail(c);
                return;
            }
            if (sent == 0)
                break;
            c->mSent += sent;
            Touch(c);
        }
        if (c->mSent >= c->mRequestLength) {
            c->mState = kFirst;
            c->mFirstLength = 0;
        }
    }
    if (c->mState == kFirst)
        PumpFirst(c);
    else if (c->mState == kHeader)
        PumpHeader(c);
    else if (c->mState == kBody)
        PumpBody(c);
    if (c->mState == kFailed && KeldSslState(c->mSsl) != 0)
        KeldSslDisconnect(c->mSsl);
}

int ProtoHttpRead(ProtoHttp* c, char* buffer, int minimum, int maximum)
{
    if (!c)
        return -2;
    if (c->mState == kFailed)
        return -2;
    if (c->mState != kBody && c->mState != kDone)
        return -3;
    if (c->mHeadRequest)
        return -4;
    if (minimum < 1)
        minimum = 1;
    if (minimum > c->mBufferSize)
        minimum = c->mBufferSize;
    if (maximum < minimum)
        maximum = minimum;
    if (maximum > c->mBufferSize)
        maximum = c->mBufferSize;
    if (c->mBufferSize - 1 - c->mReadPos < minimum || c->mInLength >= c->mBufferSize - 1) {
        Compact(c);
        ProtoHttpPump(c);
        if (c->mState == kFailed)
            return -2;
    }
    int available = c->mBodyEnd - c->mReadPos;
    if (available > maximum)
        available = maximum;
    if (available == 0 && c->mState == kDone)
        return -1;
    if (available >= minimum || (c->mState == kDone && available > 0)) {
        if (buffer)
            std::memcpy(buffer, c->mBuffer + c->mReadPos, size_t(available));
        c->mReadPos += available;
        c->mBodyRead += available;
        return available;
    }
    return 0;
}

int ProtoHttpReadAll(ProtoHttp* c, char* buffer, int size)
{
    if (!c || !buffer || size < 1)
        return -2;
    for (;;) {
        const int room = size - 1 - c->mReadAllTotal;
        if (room <= 0) {
            // Full: complete only when nothing more is to come.
            if (c->mState == kDone && c->mBodyEnd == c->mReadPos) {
                buffer[c->mReadAllTotal] = 0;
                return c->mReadAllTotal;
            }
            if (c->mState == kFailed)
                return -2;
            return -5;
        }
        const int got = ProtoHttpRead(c, buffer + c->mReadAllTotal, 1, room);
        if (got > 0) {
            c->mReadAllTotal += got;
            continue;
        }
        if (got == -1) {
            buffer[c->mReadAllTotal] = 0;
            return c->mReadAllTotal;
        }
        if (got == 0)
            return -3;
        return got;
    }
}

int ProtoHttpQuery(ProtoHttp* c, uint32_t selector, void* buffer, int size)
{
    if (!c)
        return -1;
    auto copy = [&](const char* text) {
        if (buffer && size > 0)
            KeldStrCopy(static_cast<char*>(buffer), text, size);
        return 0;
    };
    const bool ready = c->mState == kBody || c->mState == kDone;
    switch (selector) {
    case KeldFourCC("code"):
        return c->mCode;
    case KeldFourCC("done"):
        return c->mState == kFailed ? -1 : c->mState == kDone ? 1 : 0;
    case KeldFourCC("rtxt"):
        return copy(c->mRequestHeader);
    case KeldFourCC("host"):
        return copy(c->mHost);
    case KeldFourCC("info"):
        if (!c->mInformational)
            return 0;
        c->mInformational = false;
        copy(c->mInfoHeader);
        return c->mInfoCode;
    case KeldFourCC("plst"):
        return c->mPipelineLost ? 1 : 0;
    case KeldFourCC("time"):
        return c->mTimedOut ? 1 : 0;
    case KeldFourCC("essl"):
        return KeldSslQuery(c->mSsl, KeldFourCC("fail"), nullptr, 0);
    case KeldFourCC("addr"):
        return KeldSslQuery(c->mSsl, KeldFourCC("addr"), nullptr, 0);
    case KeldFourCC("data"):
        if (c->mState == kFailed)
            return -1;
        return ready ? c->mInLength : 0;
    default:
        break;
    }
    if (c->mState == kFailed)
        return -1;
    if (!ready)
        return -2;
    switch (selector) {
    case KeldFourCC("body"):
        return int(c->mContentLength);
    case KeldFourCC("head"):
        return c->mHeaderLength;
    case KeldFourCC("date"):
        return int(c->mLastModified);
    case KeldFourCC("htxt"):
        return copy(c->mResponseHeader);
    default:
        return -1;
    }
}

int ProtoHttpSet(ProtoHttp* c, uint32_t selector, int value, int value2, const char* text)
{
    if (!c)
        return -1;
    switch (selector) {
    case KeldFourCC("apnd"): {
        KeldHostFree(c->mAppend, kTagHttp, c->mGroupId, c->mGroupData);
        c->mAppend = nullptr;
        if (!text || !*text)
            return 0;
        const size_t length = std::strlen(text);
        c->mAppend = static_cast<char*>(KeldHostAlloc(length + 1, kTagHttp, c->mGroupId, c->mGroupData));
        if (!c->mAppend)
            return -1;
        std::memcpy(c->mAppend, text, length + 1);
        return 0;
    }
    case KeldFourCC("keep"):
        c->mKeepAlive = value;
        c->mRequestCount = value;
        return 0;
    case KeldFourCC("pipe"):
        c->mPipeline = value != 0;
        return 0;
    case KeldFourCC("pnxt"):
        if (c->mState == kDone && c->mOutstanding > 0 && c->mReadPos >= c->mBodyEnd) {
            // The next response starts after this body.
            const int rest = c->mInLength - c->mBodyEnd;
            std::memmove(c->mBuffer, c->mBuffer + c->mBodyEnd, size_t(rest));
            const int outstanding = c->mOutstanding - 1;
            const uint32_t headBits = c->mHeadBits >> 1;
            ResetResponse(c);
            c->mInLength = rest;
            c->mBuffer[rest] = 0;
            c->mOutstanding = outstanding;
            c->mHeadBits = headBits;
            c->mHeadRequest = (headBits & 1u) != 0;
            c->mState = kHeader;
            Touch(c);
            PumpHeader(c);
        }
        return 0;
    case KeldFourCC("rmax"):
        c->mRedirectMax = value;
        return 0;
    case KeldFourCC("time"):
        c->mTimeout = uint32_t(value);
        return 0;
    case KeldFourCC("hver"):
        c->mRequireHttp = value != 0;
        return 0;
    case KeldFourCC("disc"):
        KeldSslDisconnect(c->mSsl);
        c->mAlive = false;
        c->mRequestCount = c->mKeepAlive;
        c->mHost[0] = 0;
        c->mPort = -1;
        return 0;
    case KeldFourCC("spam"):
        c->mSpam = value;
        return 0;
    default:
        return KeldSslSet(c->mSsl, selector, value, value2, text);
    }
}

void ProtoHttpSetHooks(ProtoHttp* c, ProtoHttpCustomHeaderHook custom, ProtoHttpReceiveHeaderHook received, void* data)
{
    if (!c)
        return;
    c->mCustomHook = custom;
    c->mReceivedHook = received;
    c->mHookData = data;
}

int ProtoHttpCanReuse(ProtoHttp* c, const char* url)
{
    if (!c || !url || !c->mAlive || c->mKeepAlive == 0)
        return 0;
    char scheme[8], host[256];
    int port = 0, secure = 0;
    ProtoHttpSplitUrl(url, scheme, host, &port, &secure);
    return (std::strcmp(host, c->mHost) == 0 && port == c->mPort && secure == c->mSecure) ? 1 : 0;
}

const char* ProtoHttpSplitUrl(const char* url, char* scheme, char* host, int* port, int* secure)
{
    scheme[0] = 0;
    host[0] = 0;
    *port = 0;
    *secure = 0;
    if (!url)
        return "";
    const char* p = url;
    while (*p && static_cast<unsigned char>(*p) <= ' ')
        ++p;
    const char* q = p;
    while (*q >= 'a' && *q <= 'z' && q - p < 8)
        ++q;
    if (*q == ':' && q > p && q - p <= 7) {
        std::memcpy(scheme, p, size_t(q - p));
        scheme[q - p] = 0;
        *secure = std::strcmp(scheme, "https") == 0;
        p = q + 1;
    }
    while (*p == ' ')
        ++p;
    if (p[0] == '/' && p[1] == '/')
        p += 2;
    int n = 0;
    while (*p && static_cast<unsigned char>(*p) > ' ' && static_cast<unsigned char>(*p) < 0x80 && *p != '/' &&
           *p != ':' && *p != '?') {
        if (n < 255)
            host[n++] = *p;
        ++p;
    }
    host[n] = 0;
    if (*p == ':') {
        ++p;
        int value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (value <= 65535)
                value = value * 10 + (*p - '0');
        *port = value <= 65535 ? value : 0;
    }
    if (*port == 0)
        *port = *secure ? 443 : 80;
    while (*p == ' ')
        ++p;
    return p;
}

bool ProtoHttpRedirectAllowed(int fromSecure, const char* location)
{
    if (!location || !*location)
        return false;
    if (location[0] == '/')
        return location[1] != '/'; // "//host" would change host without a scheme
    char scheme[8], host[256];
    int port = 0, secure = 0;
    ProtoHttpSplitUrl(location, scheme, host, &port, &secure);
    if (std::strcmp(scheme, "https") != 0 && std::strcmp(scheme, "http") != 0)
        return false;
    return host[0] != 0 && (secure || !fromSecure);
}

int KeldUrlAppendInt(char* url, int size, const char* name, int value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%d", value);
    const int length = int(std::strlen(url));
    if (length + int(std::strlen(name)) + int(std::strlen(text)) >= size)
        return -1;
    KeldStrCat(url, name, size);
    return KeldStrCat(url, text, size);
}

KeldSsl* ProtoHttpSslForTest(ProtoHttp* c) { return c ? c->mSsl : nullptr; }
