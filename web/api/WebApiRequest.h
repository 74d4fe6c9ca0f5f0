#pragma once
// The base of every web API call: a method name ("api.account.auth"), parameters kept sorted
// by name, the verb (GET with a query, or a multipart form POST), whether the reply is an XML
// document or raw bytes, and the id of the registered address the call goes to. The content-
// sharing client turns the call into an HTTP request when it starts it (CreateRequest) and hands
// the finished transfer back on the main thread (OnComplete), which dispatches the reply to the
// call's own handlers.
//
// Wire forms:
// - GET: the registered URL, "&token=T" while a session token is held, "&method=M", then
//   "&name=value" per parameter in byte-wise name order, names and values percent-encoded;
// - POST: the URL with the token part only; a multipart form (boundary
//   "ZO_HTTP_REQUEST_SIMPLE_BOUNDARY") with the field "method" first, then the parameters. A
//   value that holds the boundary line is refused.
//
// Reply dispatch: an XML call runs OnReplyOk when the reply parsed whole and its
// "response/stat" is exactly "ok", else
// OnReplyError (with an empty tree when there was no reply); a raw call runs OnRawBody with
// the body of a 2xx reply whose transfer ended well and OnNoBody for anything else (the
// handlers tell a cancelled call by WasCancelled). Replies are bounded (16 MiB of XML,
// 64 MiB raw); a reply past its bound takes the failure path.
//
// Calls are built, completed and released on the main thread only. Each call class keeps its
// objects in a pool of its own (tWebApiCall, 128 slots per block); releasing the last reference
// puts the slot back.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "web/api/PooledSlots.h"
#include "sharing/ISeedvaultClient.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zo::IO {
class IStream;
}
class HTTPRequest;
class HTTPResponse;
class cWebApiXmlNode;

// The game API path every call uses unless it names another.
inline constexpr uint32_t kWebApiDefaultUrlId = 0x0AB1C349;
// The result code of a cancelled call: one still waiting (a sign-in, an exclusive job or the
// shutdown ended it) or one whose transfer was stopped.
inline constexpr int32_t kWebApiResultCancelled = 8;

// The process-wide session token (main thread only). Clearing wipes the old text's memory.
const std::string& GetWebApiSessionToken();
void SetWebApiSessionToken(const std::string& token);
void ClearWebApiSessionToken();
// url with the value of its "token" parameter replaced by "<redacted>", for traces.
std::string RedactWebApiUrl(const std::string& url);

class cWebApiRequest : public Zo::tCounted<ISeedvaultJob, int32_t>
{
public:
    cWebApiRequest(uint32_t type, std::string method);
    cWebApiRequest(const cWebApiRequest&) = delete;
    cWebApiRequest& operator=(const cWebApiRequest&) = delete;

    // The job type id; also the id of the message sent when the call ends.
    uint32_t GetType() override { return mType; }
    // Builds the HTTP request (one reference for the caller). False when the address is
    // unknown, a form value holds the boundary line, or no request could be made.
    bool CreateRequest(HTTPRequest** out) override;
    // Dispatches the finished transfer (transfer and response may be null). Always true.
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t resultCode, HTTPRequest* transfer, HTTPResponse* response) override;
    // Waiting web API calls give way to a sign-in.
    bool IsCancellable() override { return true; }

    // The value stored under name (inserted empty when absent), for overwriting.
    std::string& Parameter(const std::string& name);
    const std::vector<std::pair<std::string, std::string>>& Parameters() const { return mParameters; }
    const std::string& Method() const { return mMethod; }

    void SetPost(bool post) { mPost = post; }
    bool IsPost() const { return mPost; }
    void SetParseReply(bool parse) { mParseReply = parse; }
    bool ParsesReply() const { return mParseReply; }
    void SetUrlId(uint32_t id) { mUrlId = id; }
    uint32_t GetUrlId() const { return mUrlId; }
    // Used when the URL id is 0.
    void SetExplicitUrl(std::string url) { mExplicitUrl = std::move(url); }

protected:
    ~cWebApiRequest() override;

    virtual void OnRawBody(Zo::IO::IStream& body);
    virtual void OnNoBody();
    // While a handler runs: whether the call was cancelled (waiting, or its transfer stopped)
    // rather than answered or failed; a cancelled call says nothing about the service.
    bool WasCancelled() const { return mResultCode == kWebApiResultCancelled; }
    virtual void OnReplyOk(cWebApiXmlNode& root);
    virtual void OnReplyError(cWebApiXmlNode& root);

private:
    bool BuildUrl(std::string& url) const;

    uint32_t mType;
    std::string mMethod;
    std::vector<std::pair<std::string, std::string>> mParameters; // sorted by name
    bool mPost = false;
    bool mParseReply = true;
    uint32_t mUrlId = kWebApiDefaultUrlId;
    std::string mExplicitUrl;
    int32_t mResultCode = 0; // of the completion being dispatched
};

// A call class whose objects live in a pool of their own (tPooledSlots): a released call's
// slot goes back to its class's pool.
template <class T>
class tWebApiCall : public cWebApiRequest, public tPooledSlots<T>
{
public:
    using cWebApiRequest::cWebApiRequest;
    using tPooledSlots<T>::operator new;
    using tPooledSlots<T>::operator delete;
};
