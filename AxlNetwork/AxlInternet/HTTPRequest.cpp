#include "AxlNetwork/AxlInternet/HTTPRequest.h"

#include "AxlNetwork/AxlInternet/HTTPRequestBody.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/URIParser.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <new>

HTTPRequest::~HTTPRequest()
{
    zostl::IntrusivePtrAssign<Zo::IO::IStream>(mResponseStream, nullptr);
    zostl::IntrusivePtrAssign<Zo::IO::IStream>(mBodyStream, nullptr);
}

void HTTPRequest::SetMethod(int32_t code)
{
    mMethod = code;
    mMethodText = HTTPMethodName(code);
}

void HTTPRequest::SetURL(const char* url)
{
    mURL.SetText(url, true);
    mURLText = mURL.GetText();
}

bool HTTPRequest::AddQueryParameter(const char* name, const char* value)
{
    if (mURLText.empty() || !name || !*name)
        return false;
    const size_t hash = mURLText.find('#');
    const std::string head = mURLText.substr(0, hash);
    std::string url = head;
    // Only a "?" before the fragment starts a query.
    url.push_back(head.find('?') == std::string::npos ? '?' : '&');
    url += name;
    url.push_back('=');
    if (value && *value) {
        std::string encoded;
        URIParser::URLEncode(value, encoded);
        url += encoded;
    }
    if (hash != std::string::npos)
        url += mURLText.substr(hash);
    SetURL(url.c_str());
    return true;
}

void HTTPRequest::SetResponseStream(Zo::IO::IStream* stream)
{
    zostl::IntrusivePtrAssign<Zo::IO::IStream>(mResponseStream, stream);
}

void HTTPRequest::SetBodyStream(Zo::IO::IStream* stream)
{
    zostl::IntrusivePtrAssign<Zo::IO::IStream>(mBodyStream, stream);
}

namespace {

HTTPRequest* NewRequest(const char* url, int32_t method, Zo::IO::IStream* responseStream)
{
    auto* request = new (std::nothrow) HTTPRequest();
    if (!request)
        return nullptr;
    request->AddRef();
    request->SetMethod(method);
    request->SetURL(url);
    request->SetResponseStream(responseStream);
    return request;
}

} // namespace

bool CreateHTTPRequest(const char* url, Zo::IO::IStream* responseStream, HTTPRequest** out)
{
    if (!out)
        return false;
    HTTPRequest* request = NewRequest(url, kHTTPMethodGet, responseStream);
    if (!request)
        return false;
    *out = request;
    return true;
}

bool CreatePostRequest(const char* url, HTTPRequestBody* body, Zo::IO::IStream* responseStream, HTTPRequest** out)
{
    if (!out || !body || !body->Finish())
        return false;
    HTTPRequest* request = NewRequest(url, kHTTPMethodPost, responseStream);
    if (!request)
        return false;
    request->SetBodyStream(body);
    const uint32_t size = body->GetAvailable();
    std::string contentType;
    // An unknown size, or one that "%d" would show as negative, cannot be announced.
    const bool ok = size <= 0x7FFFFFFFu &&
                    request->GetHeaders().Add(kHTTPHeaderContentLength, std::to_string(int32_t(size)).c_str()) &&
                    body->GetContentType(contentType) &&
                    request->GetHeaders().Add(kHTTPHeaderContentType, contentType.c_str());
    if (!ok) {
        request->Release();
        return false;
    }
    *out = request;
    return true;
}
