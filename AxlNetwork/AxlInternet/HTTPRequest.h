#pragma once
// A request for the HTTP client: method, URL, headers, an optional body stream and the
// stream the response body goes to. Reference-counted; the Create functions hand it out
// with one reference for the caller.

#include "AxlNetwork/AxlInternet/HTTPHeaderList.h"

#include "Core/AxlKernel/net/URI.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Zo::IO {
class IStream;
}
class HTTPRequestBody;
class IHTTPResponseHeadHook;

class HTTPRequest final : public Zo::RefCountTemplate<std::atomic<int32_t>>
{
public:
    HTTPRequest() = default;
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    // Stores code and its method name (codes outside 2-10 send "OPTIONS").
    void SetMethod(int32_t code);
    int32_t GetMethod() const { return mMethod; }
    const std::string& GetMethodText() const { return mMethodText; }

    // Sets the URL object's text (to be parsed again) and the URL text.
    void SetURL(const char* url);
    URI& GetURL() { return mURL; }
    const std::string& GetURLText() const { return mURLText; }

    // Appends "?name=value" (or "&name=value" when there is a query) before any fragment;
    // the value is percent-encoded, the name taken as given. False when there is no URL text
    // or the name is null or empty.
    bool AddQueryParameter(const char* name, const char* value);
    bool AddQueryParameter(const char* name, const std::string& value)
    {
        return AddQueryParameter(name, value.c_str());
    }

    HTTPHeaderList& GetHeaders() { return mHeaders; }
    const HTTPHeaderList& GetHeaders() const { return mHeaders; }

    // Both take a reference to the new stream (may be null) and release the old one.
    void SetResponseStream(Zo::IO::IStream* stream);
    Zo::IO::IStream* GetResponseStream() const { return mResponseStream; }
    void SetBodyStream(Zo::IO::IStream* stream);
    Zo::IO::IStream* GetBodyStream() const { return mBodyStream; }

    // Not counted; called once the response head is read.
    IHTTPResponseHeadHook* mResponseHeadHook = nullptr;

private:
    ~HTTPRequest() override;

    std::string mMethodText;
    int32_t mMethod = 0;
    URI mURL;
    std::string mURLText;
    HTTPHeaderList mHeaders;
    Zo::IO::IStream* mBodyStream = nullptr;
    Zo::IO::IStream* mResponseStream = nullptr;
};

// A GET request for url; false when out is null.
bool CreateHTTPRequest(const char* url, Zo::IO::IStream* responseStream, HTTPRequest** out);
// A POST request with body, its Content-Length and Content-Type; false (out untouched) when
// out or body is null, the body cannot be finished or its size is unknown.
bool CreatePostRequest(const char* url, HTTPRequestBody* body, Zo::IO::IStream* responseStream,
                       HTTPRequest** out);
