#pragma once
// Sharing a captured movie on the video service in two jobs.
//
// Sign-in (cVideoLoginJob): a form POST of "Email", "Passwd", "service" = "youtube", "source";
// a 200 reply is scanned as "Auth=%s\nYouTubeUser=%s" (each word cut to its maximum). The
// result message 0x055E5212: slot 0 success (1/0), slot 1 the job's flag, slot 2 the token
// (8-bit text) or the HTTP status code (0 when cancelled), slot 3 the user name or the error
// text.
//
// Upload (cVideoUploadJob, time-out 120 s without progress): a multipart/related POST of the
// Atom entry and the movie ("video/avi", binary) to the upload address + "/NAME/uploads" (the
// user name percent-encoded as one path segment; "." and ".." refused) with
// the query parameter "client", and the headers "Authorization: GoogleLogin auth=TOKEN",
// "X-GData-Key: key=KEY" and "Slug". The result message 0x055E8BE4: slot 0 success, slot 1 the
// reply's "id" text (a cSeedvaultWideText) or the HTTP status code, slot 2 the error text.
//
// Both carry secrets (the password, the token): an address that is not https fails the job
// before anything is sent, with the failure message.

#include "sharing/client/SeedvaultJobBase.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <string>

class cSeedvaultReply;
namespace Zo::IO {
class MemoryStream;
}

// The sign-in reply's token and user name; false when the text does not start with the
// pattern's first word. Words longer than the maximum are cut there.
inline constexpr size_t kMaxVideoAuthTokenLength = 1024;
inline constexpr size_t kMaxVideoUserNameLength = 256;
bool ScanVideoSignInReply(const std::string& text, std::string& token, std::string& userName);

class cVideoLoginJob final : public tSeedvaultJob<cVideoLoginJob>
{
public:
    static constexpr uint32_t kType = 0x055AB589;

    cVideoLoginJob(std::string email, std::string password, std::string source, uint8_t flag);

    uint32_t GetType() override { return kType; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;

private:
    friend class tSeedvaultJob<cVideoLoginJob>;
    ~cVideoLoginJob() override;

    std::string mEmail;
    std::string mPassword;
    std::string mSource;
    uint8_t mFlag;
    Zo::IO::MemoryStream* mReply = nullptr; // counted while a request exists
};

struct cVideoUploadFields
{
    std::string mUserName;
    std::string mClientId;
    std::string mAuthToken;
    std::string mDeveloperKey;
    std::string mSlug;
    Zo::ResourceKey mMovie;
    std::string mAtomEntry;
};

class cVideoUploadJob final : public tSeedvaultJob<cVideoUploadJob>
{
public:
    static constexpr uint32_t kType = 0x055E7AED;
    static constexpr int32_t kTimeoutSeconds = 120;

    explicit cVideoUploadJob(cVideoUploadFields fields);

    uint32_t GetType() override { return kType; }
    int32_t GetTimeout() override { return kTimeoutSeconds; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;

private:
    friend class tSeedvaultJob<cVideoUploadJob>;
    ~cVideoUploadJob() override;

    cVideoUploadFields mFields;
    cSeedvaultReply* mReply = nullptr; // counted while a request exists
};
