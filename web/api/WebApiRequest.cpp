#include "web/api/WebApiRequest.h"

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "web/api/WebApiRawBody.h"
#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiXmlReader.h"
#include "Core/AxlKernel/text/TextUtil.h"

#include <algorithm>

namespace {

std::string gSessionToken;

// Percent-encodes everything but letters, digits and "$-_.!*()," ("+" too: a server reads it
// as a space).
std::string Encode(const std::string& text)
{
    std::string encoded;
    URIParser::URLEncode(text, encoded);
    std::string out;
    out.reserve(encoded.size());
    for (char c : encoded) {
        if (c == '+') {
            out += "%2B";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

const std::string& GetWebApiSessionToken()
{
    return gSessionToken;
}

void SetWebApiSessionToken(const std::string& token)
{
    Zo::TextUtil::WipeString(gSessionToken);
    gSessionToken = token;
}

void ClearWebApiSessionToken()
{
    Zo::TextUtil::WipeString(gSessionToken);
}

std::string RedactWebApiUrl(const std::string& url)
{
    std::string out = url;
    for (const char* key : {"?token=", "&token="}) {
        size_t at = 0;
        while ((at = out.find(key, at)) != std::string::npos) {
            const size_t start = at + 7;
            size_t end = out.find_first_of("&#", start);
            if (end == std::string::npos) {
                end = out.size();
            }
            out.replace(start, end - start, "<redacted>");
            at = start;
        }
    }
    return out;
}

cWebApiRequest::cWebApiRequest(uint32_t type, std::string method)
    : mType(type)
    , mMethod(std::move(method))
{
}

cWebApiRequest::~cWebApiRequest() = default;

std::string& cWebApiRequest::Parameter(const std::string& name)
{
    auto it = std::lower_bound(mParameters.begin(), mParameters.end(), name,
                               [](const auto& entry, const std::string& wanted) { return entry.first < wanted; });
    if (it == mParameters.end() || it->first != name) {
        it = mParameters.insert(it, {name, std::string()});
    }
    return it->second;
}

bool cWebApiRequest::BuildUrl(std::string& url) const
{
    url.clear();
    if (mUrlId != 0) {
        GetWebURL(mUrlId, url);
    } else {
        url = mExplicitUrl;
    }
    if (url.empty()) {
        return false;
    }
    if (!gSessionToken.empty()) {
        url += "&token=" + Encode(gSessionToken);
    }
    if (!mPost) {
        if (!mMethod.empty()) {
            url += "&method=" + Encode(mMethod);
        }
        for (const auto& [name, value] : mParameters) {
            url += '&' + Encode(name) + '=' + Encode(value);
        }
    }
    return true;
}

bool cWebApiRequest::CreateRequest(HTTPRequest** out)
{
    if (out == nullptr) {
        return false;
    }
    std::string url;
    if (!BuildUrl(url)) {
        return false;
    }
    HTTPMultipartBody* form = nullptr;
    if (mPost) {
        const std::string boundaryLine = std::string("--") + HTTPMultipartBody::kDefaultBoundary;
        for (const auto& [name, value] : mParameters) {
            if (value.find(boundaryLine) != std::string::npos || name.find(boundaryLine) != std::string::npos) {
                return false;
            }
        }
        form = new HTTPMultipartBody();
        form->AddRef();
        bool ok = form->AddField("method", mMethod.c_str());
        for (const auto& [name, value] : mParameters) {
            ok = ok && form->AddField(name.c_str(), value.c_str());
        }
        ok = ok && form->End();
        if (!ok) {
            form->Release();
            return false;
        }
    }
    Zo::IO::IStream* sink = nullptr;
    if (mParseReply) {
        auto* reader = new cWebApiXmlReader();
        reader->AddRef();
        if (!reader->Open()) {
            reader->Release();
            if (form != nullptr) {
                form->Release();
            }
            return false;
        }
        sink = reader;
    } else {
        sink = new cWebApiRawBody();
        sink->AddRef();
    }
    const bool made = mPost ? CreatePostRequest(url.c_str(), form, sink, out) : CreateHTTPRequest(url.c_str(), sink, out);
    sink->Release();
    if (form != nullptr) {
        form->Release();
    }
    return made;
}

// A waiting call the content-sharing client drops and a transfer the HTTP client stops end with
// the same code.
static_assert(kWebApiResultCancelled == kSeedvaultResultCancelled && kWebApiResultCancelled == kHTTPResultCancelled);

bool cWebApiRequest::OnComplete(int32_t resultCode, HTTPRequest* transfer, HTTPResponse* response)
{
    mResultCode = resultCode;
    Zo::IO::IStream* sink = transfer != nullptr ? transfer->GetResponseStream() : nullptr;
    if (!mParseReply) {
        const int32_t status = response != nullptr ? response->GetStatus() : 0;
        // Only a whole 2xx body is the reply; an error page or a cut body is none, nor what a
        // transfer that broke off, timed out or was stopped had brought so far.
        if (resultCode == kHTTPResultOK && sink != nullptr && status >= 200 && status <= 299 && sink->GetState() == 0) {
            sink->SetPosition(0, Zo::IO::kPositionTypeBegin);
            OnRawBody(*sink);
        } else {
            OnNoBody();
        }
        return true;
    }
    if (sink == nullptr || sink->GetType() != cWebApiXmlReader::kType) {
        cWebApiXmlNode empty;
        OnReplyError(empty);
        return true;
    }
    auto* reader = static_cast<cWebApiXmlReader*>(sink);
    reader->AddRef();
    transfer->SetResponseStream(nullptr);
    // A reply that did not parse whole (cut, too large, malformed) is a failure whatever it
    // said before the fault.
    if (reader->GetAccessFlags() != Zo::IO::kAccessFlagNone) {
        reader->Close();
    }
    const bool whole = reader->IsOk();
    cWebApiXmlNode& root = reader->Root();
    if (whole && IsWebApiReplyOk(root)) {
        OnReplyOk(root);
    } else {
        OnReplyError(root);
    }
    reader->Release();
    return true;
}

void cWebApiRequest::OnRawBody(Zo::IO::IStream& /*body*/) {}
void cWebApiRequest::OnNoBody() {}
void cWebApiRequest::OnReplyOk(cWebApiXmlNode& /*root*/) {}
void cWebApiRequest::OnReplyError(cWebApiXmlNode& /*root*/) {}
