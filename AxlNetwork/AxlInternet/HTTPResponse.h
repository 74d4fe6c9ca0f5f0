#pragma once
// What the HTTP client fills in for one job: the URL answered, the status line, the headers
// and the stream the body goes to. Reference-counted; starts with no reference.

#include "AxlNetwork/AxlInternet/HTTPHeaderList.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Zo::IO {
class IStream;
}

class HTTPResponse final : public Zo::RefCountTemplate<std::atomic<int32_t>>
{
public:
    HTTPResponse() = default;
    HTTPResponse(const HTTPResponse&) = delete;
    HTTPResponse& operator=(const HTTPResponse&) = delete;

    // Back to the initial values; the body stream is released and cleared.
    void Reset();

    const std::string& GetURL() const { return mURL; }
    void SetURL(const std::string& url) { mURL = url; }
    const std::string& GetRequestedURL() const { return mRequestedURL; }
    void SetRequestedURL(const std::string& url) { mRequestedURL = url; }
    int32_t GetRedirects() const { return mRedirects; }
    void SetRedirects(int32_t count) { mRedirects = count; }
    int32_t GetMajorVersion() const { return mMajorVersion; }
    int32_t GetMinorVersion() const { return mMinorVersion; }
    void SetVersion(int32_t major, int32_t minor)
    {
        mMajorVersion = major;
        mMinorVersion = minor;
    }
    int32_t GetStatus() const { return mStatus; }
    void SetStatus(int32_t status) { mStatus = status; }
    const std::string& GetReason() const { return mReason; }
    void SetReason(const std::string& reason) { mReason = reason; }
    HTTPHeaderList& GetHeaders() { return mHeaders; }
    const HTTPHeaderList& GetHeaders() const { return mHeaders; }
    Zo::IO::IStream* GetBodyStream() const { return mBodyStream; }
    // Takes a reference to stream (may be null) and releases the previous one.
    void SetBodyStream(Zo::IO::IStream* stream);

private:
    ~HTTPResponse() override;

    std::string mURL;
    std::string mRequestedURL;
    int32_t mRedirects = 0;
    int32_t mMajorVersion = -1;
    int32_t mMinorVersion = -1;
    int32_t mStatus = 0;
    std::string mReason;
    HTTPHeaderList mHeaders;
    Zo::IO::IStream* mBodyStream = nullptr;
};
