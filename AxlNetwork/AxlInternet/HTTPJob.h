#pragma once
// The HTTP client's record of one submitted request, its result codes, listener events and
// progress report.

#include <cstdint>

class HTTPRequest;
class HTTPResponse;

enum HTTPResult : int32_t
{
    kHTTPResultOK = 0,
    kHTTPResultPending = 1,
    kHTTPResultNoConnection = 2,
    kHTTPResultBadArgument = 3,
    kHTTPResultHostNotFound = 4,
    kHTTPResultConnectFailed = 5,
    kHTTPResultTimeout = 6,
    kHTTPResultSocketError = 7,
    kHTTPResultCancelled = 8,
    kHTTPResultHTTPError = 9,
    kHTTPResultUnauthorized = 10,
    kHTTPResultBodyStreamError = 11,
    kHTTPResultBodyReadError = 12,
    kHTTPResultBadResponse = 13,
    kHTTPResultRejected = 14,
};

enum HTTPEvent : uint32_t
{
    kHTTPEventListenerAttached = 0x700AF200u,
    kHTTPEventListenerDetached = 0x700AF201u,
    kHTTPEventProgress = 0x700AF300u,
    kHTTPEventRequestDone = 0x700AF301u,
};

struct HTTPProgress
{
    uint64_t mDone = 0;
    uint64_t mTotal = 0; // 0 when unknown
    uint64_t mPercent = 0;
};

// Copied by value between the queue, the worker and the listener; whoever holds a copy in
// the queue or as the running job holds a reference to request and response.
struct HTTPJob
{
    uint32_t mId = 0;
    int32_t mResult = kHTTPResultPending;
    int32_t mTimeout = 0;  // seconds; 0 takes the client's
    int64_t mDeadline = 0; // seconds since 1970; 0 or negative: none
    int32_t mAttempts = 1;
    int32_t mProgress = 0;
    int32_t mRedirects = 0;
    HTTPRequest* mRequest = nullptr;
    int32_t mCloseBody = 0;
    HTTPResponse* mResponse = nullptr;
    void* mContext = nullptr;
    uint64_t mBytesRead = 0;
    uint64_t mBytesWritten = 0;
    // Of a TLS connection that could not be made: the certificate verdict (0 none or good).
    int32_t mVerifyResult = 0;
};

class HTTPClient;
using HTTPListenerFn = void (*)(void* context, HTTPClient* client, uint32_t event, HTTPJob* job,
                                HTTPProgress* progress);
