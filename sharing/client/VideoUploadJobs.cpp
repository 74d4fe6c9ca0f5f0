#include "sharing/client/VideoUploadJobs.h"

#include "sharing/client/MultipartRelatedBody.h"
#include "sharing/client/SeedvaultEndpoints.h"
#include "sharing/client/SeedvaultMessages.h"
#include "sharing/client/SeedvaultReply.h"

#include "AxlNetwork/AxlInternet/HTTPFormBody.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextUtil.h"
#include "app/resources/AppDatabases.h"

#include <cstdio>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A literal of the pattern: exact characters.
bool Literal(const std::string& text, size_t& at, const char* word)
{
    for (; *word != 0; ++word, ++at) {
        if (at >= text.size() || text[at] != *word) {
            return false;
        }
    }
    return true;
}

// "%s": white space skipped, then a word of at most limit characters kept (the rest of the
// word skipped). False when no word is there.
bool Word(const std::string& text, size_t& at, size_t limit, std::string& out)
{
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    const size_t start = at;
    while (at < text.size() && !IsSpace(text[at])) {
        ++at;
    }
    if (at == start) {
        return false;
    }
    out.assign(text, start, std::min(at - start, limit));
    return true;
}

std::string ErrorText(int32_t status)
{
    char text[100];
    std::snprintf(text, sizeof text, "HTTP call failed, HTTPClient::JobResult %d", status);
    return text;
}

void Send(OV::MessageBasicRC* message)
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        server->Send(message->GetMessageId(), message);
    }
    message->Release();
}

// Sign-in result: slot 2 the token or the status code, slot 3 the user name or the error.
void SendSignInResult(bool success, uint8_t flag, const std::string& token, const std::string& user, uint32_t code,
                      const std::string& error)
{
    auto* message = new OV::MessageBasicRC(SeedvaultMsg::kVideoSignInResult, 4);
    message->AddRef();
    message->SetUInt32(0, success ? 1u : 0u);
    message->SetUInt32(1, flag);
    if (success) {
        message->SetStringParam(2, token.c_str());
        message->SetStringParam(3, user.c_str());
    } else {
        message->SetUInt32(2, code);
        message->SetStringParam(3, error.c_str());
    }
    Send(message);
}

void SendUploadResult(bool success, const std::u16string& id, uint32_t code, const std::string& error)
{
    auto* message = new OV::MessageBasicRC(SeedvaultMsg::kVideoUploadResult, 3);
    message->AddRef();
    message->SetUInt32(0, success ? 1u : 0u);
    if (success) {
        message->SetObjectParam(1, new cSeedvaultWideText(id));
    } else {
        message->SetUInt32(1, code);
        message->SetStringParam(2, error.c_str());
    }
    Send(message);
}

constexpr const char* kCancelled = "Cancelled by Seedvault";
constexpr const char* kNotHttps = "The address is not https";

} // namespace

bool ScanVideoSignInReply(const std::string& text, std::string& token, std::string& userName)
{
    token.clear();
    userName.clear();
    size_t at = 0;
    if (!Literal(text, at, "Auth=") || !Word(text, at, kMaxVideoAuthTokenLength, token)) {
        return false;
    }
    // The pattern's line feed matches any white space, none included.
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (Literal(text, at, "YouTubeUser=")) {
        Word(text, at, kMaxVideoUserNameLength, userName);
    }
    return true;
}

cVideoLoginJob::cVideoLoginJob(std::string email, std::string password, std::string source, uint8_t flag)
    : mEmail(std::move(email)), mPassword(std::move(password)), mSource(std::move(source)), mFlag(flag)
{
}

cVideoLoginJob::~cVideoLoginJob()
{
    Zo::TextUtil::WipeString(mPassword);
    if (mReply != nullptr) {
        mReply->Release();
    }
}

bool cVideoLoginJob::BuildRequest(HTTPRequest** out)
{
    if (out == nullptr) {
        return false;
    }
    auto* body = new HTTPFormBody();
    body->AddRef();
    bool ok = body->AddField("Email", mEmail.c_str()) && body->AddField("Passwd", mPassword.c_str()) &&
              body->AddField("service", "youtube") && body->AddField("source", mSource.c_str());
    auto* reply = new Zo::IO::MemoryStream();
    reply->AddRef();
    reply->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    HTTPRequest* request = nullptr;
    ok = ok && CreatePostRequest(SeedvaultUrl::Get(SeedvaultUrl::kVideoSignIn).c_str(), body, reply, &request);
    body->Release();
    if (ok && !IsHttpsRequest(*request)) {
        // The form carries the password: it goes nowhere but to an https address.
        request->Release();
        reply->Release();
        SendSignInResult(false, mFlag, {}, {}, 0, kNotHttps);
        return false;
    }
    if (!ok) {
        reply->Release();
        return false;
    }
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    if (mReply != nullptr) {
        mReply->Release();
    }
    mReply = reply;
    *out = request;
    return true;
}

bool cVideoLoginJob::OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& /*queue*/)
{
    const bool success = status == 0 && worker != nullptr;
    if (success) {
        std::string text;
        if (mReply != nullptr && mReply->GetData() != nullptr) {
            const int32_t size = mReply->GetPosition(Zo::IO::kPositionTypeBegin);
            text.assign(static_cast<const char*>(mReply->GetData()), size > 0 ? size_t(size) : 0);
        }
        std::string token;
        std::string user;
        ScanVideoSignInReply(text, token, user);
        SendSignInResult(true, mFlag, token, user, 0, {});
        Zo::TextUtil::WipeString(token);
        Zo::TextUtil::WipeString(text);
    } else {
        const uint32_t code = worker != nullptr && worker->mResponse != nullptr ? uint32_t(worker->mResponse->GetStatus()) : 0;
        SendSignInResult(false, mFlag, {}, {}, code, worker != nullptr ? ErrorText(status) : kCancelled);
    }
    if (mReply != nullptr) {
        mReply->Release();
        mReply = nullptr;
    }
    return success;
}

cVideoUploadJob::cVideoUploadJob(cVideoUploadFields fields) : mFields(std::move(fields)) {}

cVideoUploadJob::~cVideoUploadJob()
{
    Zo::TextUtil::WipeString(mFields.mAuthToken);
    if (mReply != nullptr) {
        mReply->Release();
    }
}

bool cVideoUploadJob::BuildRequest(HTTPRequest** out)
{
    if (out == nullptr) {
        return false;
    }
    // The user name comes from the video service's reply: it stays one path segment.
    std::string user;
    URIParser::URLEncode(mFields.mUserName, user);
    if (user.empty() || user == "." || user == "..") {
        SendUploadResult(false, {}, 0, "The user name is not usable");
        return false;
    }
    const std::string url = SeedvaultUrl::Get(SeedvaultUrl::kVideoUpload) + "/" + user + "/uploads";
    {
        HTTPRequest* probe = nullptr;
        const bool made = CreateHTTPRequest(url.c_str(), nullptr, &probe);
        const bool https = made && IsHttpsRequest(*probe);
        if (made) {
            probe->Release();
        }
        if (!https) {
            // The request carries the account's token: only to an https address.
            SendUploadResult(false, {}, 0, kNotHttps);
            return false;
        }
    }
    Zo::IO::IStream* movie = ReadSeedvaultResource(kAppDatabaseMovies, mFields.mMovie);
    if (movie == nullptr) {
        SendUploadResult(false, {}, 0, "The movie is missing");
        return false;
    }
    auto* body = new cMultipartRelatedBody();
    body->AddRef();
    bool ok = body->AddAtomEntry(mFields.mAtomEntry.c_str()) && body->AddPart("video/avi", "binary", movie);
    movie->Release();
    auto* reply = new cSeedvaultReply();
    reply->AddRef();
    ok = ok && reply->Open();
    HTTPRequest* request = nullptr;
    ok = ok && CreatePostRequest(url.c_str(), body, reply, &request);
    body->Release();
    if (!ok) {
        reply->Release();
        return false;
    }
    request->AddQueryParameter("client", mFields.mClientId);
    request->GetHeaders().Add("Authorization", "GoogleLogin auth=" + mFields.mAuthToken);
    request->GetHeaders().Add("X-GData-Key", "key=" + mFields.mDeveloperKey);
    request->GetHeaders().Add("Slug", mFields.mSlug);
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    if (mReply != nullptr) {
        mReply->Release();
    }
    mReply = reply;
    *out = request;
    return true;
}

bool cVideoUploadJob::OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& /*queue*/)
{
    bool success = false;
    std::u16string id;
    if (status == 0 && worker != nullptr && mReply != nullptr) {
        const bool parsed = mReply->GetState() == 0;
        success = mReply->Close() && parsed;
        if (const std::u16string* text = mReply->GetText(u"id"); success && text != nullptr) {
            id = *text;
        }
    }
    if (success) {
        SendUploadResult(true, id, 0, {});
    } else {
        const uint32_t code = worker != nullptr && worker->mResponse != nullptr ? uint32_t(worker->mResponse->GetStatus()) : 0;
        SendUploadResult(false, {}, code,
                         worker == nullptr ? kCancelled : (status == 0 ? "The reply was not understood" : ErrorText(status)));
    }
    if (mReply != nullptr) {
        mReply->Release();
        mReply = nullptr;
    }
    return success;
}
