#pragma once
// A request and response filter of the HTTP client (a cookie jar, for example). Refusing a
// request ends the job as rejected before anything is connected; refusing a response ends
// it as rejected too.

#include <atomic>
#include <cstdint>

class HTTPRequest;
class HTTPResponse;

class IHTTPFilter
{
public:
    virtual ~IHTTPFilter() = default;
    virtual const char* GetName() const = 0;
    virtual bool OnResponse(HTTPResponse& response) = 0;
    virtual bool OnRequest(HTTPRequest& request) = 0;

    int32_t AddRef() { return mRefCount.fetch_add(1) + 1; }
    int32_t Release()
    {
        const int32_t count = mRefCount.fetch_sub(1) - 1;
        if (count <= 0)
            delete this;
        return count < 0 ? 0 : count;
    }

private:
    std::atomic<int32_t> mRefCount{0};
};
