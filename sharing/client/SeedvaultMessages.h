#pragma once
// The messages of the content-sharing client: their ids and the payload records that the
// senders fill and the client reads (one declared form for both ends).

#include "sharing/IAssetMetadata.h"

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <atomic>
#include <cstdint>
#include <string>

class ISeedvaultJob;

namespace SeedvaultMsg {
// Handled (registered with the message server).
inline constexpr uint32_t kJobResult = 0x0164D214;       // cJobResultMessage, posted by the worker
inline constexpr uint32_t kUploadRequest = 0x02BA2010;   // cAssetKeyMessage, flag off
inline constexpr uint32_t kUploadRequestFlag = 0x073E46F6; // cAssetKeyMessage, flag on
inline constexpr uint32_t kAppShutdown = 0x0238DE9C;     // none
inline constexpr uint32_t kPostcard = 0x0457076F;        // cPostcardRequestMessage with image
inline constexpr uint32_t kTelemetryFlushed = 0x046D05EE; // basic: slot 0 bytes, slot 1 count
inline constexpr uint32_t kVideoSignIn = 0x055BE439;     // cVideoSignInRequestMessage
inline constexpr uint32_t kVideoUpload = 0x055E8BC8;     // cVideoUploadRequestMessage
inline constexpr uint32_t kTextPostcard = 0x056CD8C4;    // cPostcardRequestMessage, no image
inline constexpr uint32_t kFeedSummaryReplace = 0x049A3777; // cFeedSummaryMessage
inline constexpr uint32_t kCancelJobsOfType = 0x05D313C7; // basic: slot 0 the job type
inline constexpr uint32_t kQueueJob = 0x08AE622D;        // cJobMessage
// Handled through direct calls of HandleMessage (console command, feed completion).
inline constexpr uint32_t kFeedRequest = 0x019168DD;     // basic: slot 0 asset function, slot 1 count
inline constexpr uint32_t kAssetRefresh = 0x0192DC39;    // basic: slot 0 u64 asset id
inline constexpr uint32_t kFetchFeeds = 0x0632D709;      // none
inline constexpr uint32_t kFeedListAAdd = 0x03CDD5F9;    // cFeedSummaryMessage
inline constexpr uint32_t kFeedListARemove = 0x03CF0359; // cFeedSummaryMessage (identifier text)
inline constexpr uint32_t kFeedListBAdd = 0x03D1CD0B;    // cFeedSummaryMessage
inline constexpr uint32_t kFeedListBRemove = 0x03FFD8C9; // cFeedSummaryMessage (identifier text)
// Script commands (cCommandMessage: argument 0 in, the reply code out).
inline constexpr uint32_t kScriptEnable = 0x023A1F6C;   // "SproutEnable"
inline constexpr uint32_t kScriptTestMode = 0x056D09B3; // "SproutTestMode"
inline constexpr uint32_t kScriptStatus = 0x023A1F6D;   // "SproutStatus"
// Sent or posted.
inline constexpr uint32_t kDownloadProgress = 0x0A52B8B6; // posted, basic: percent, total u64, done u64
inline constexpr uint32_t kIdle = 0x0269C832;             // sent, none
inline constexpr uint32_t kSharingProgress = 0x0656435B;  // posted, basic: slot 0 float 1.0
inline constexpr uint32_t kVideoSignInResult = 0x055E5212;
inline constexpr uint32_t kVideoUploadResult = 0x055E8BE4;
} // namespace SeedvaultMsg

// Job types the client treats by type.
inline constexpr uint32_t kAssetUploadJobType = 0x0165FEA3;
inline constexpr uint32_t kAssetIdCheckJobType = 0x068CAF64;
inline constexpr uint32_t kThumbnailDownloadJobType = 0x030D7C0B;

// A finished request, from the HTTP worker to the main thread: the request id, the completion
// status and the worker record (its request and response counted while the message lives).
class cJobResultMessage final : public Zo::Messaging::MessageRC
{
public:
    explicit cJobResultMessage(const HTTPJob& record);
    ~cJobResultMessage() override;
    cJobResultMessage(const cJobResultMessage&) = delete;
    cJobResultMessage& operator=(const cJobResultMessage&) = delete;

    uint32_t GetRequestId() const { return mRecord.mId; }
    int32_t GetStatus() const { return mRecord.mResult; }
    const HTTPJob& GetRecord() const { return mRecord; }

private:
    HTTPJob mRecord;
};

class cAssetKeyMessage final : public Zo::Messaging::MessageRC
{
public:
    Zo::ResourceKey mKey{};
};

class cPostcardRequestMessage final : public Zo::Messaging::MessageRC
{
public:
    Zo::ResourceKey mImage{}; // with image only
    std::string mSenderEmail;
    std::string mRecipientEmail;
    std::string mMessageText;
    std::string mLocale;
};

class cVideoSignInRequestMessage final : public Zo::Messaging::MessageRC
{
public:
    ~cVideoSignInRequestMessage() override;
    std::string mEmail;
    std::string mPassword; // wiped with the message
    std::string mSource;
    uint8_t mFlag = 0;
};

class cVideoUploadRequestMessage final : public Zo::Messaging::MessageRC
{
public:
    ~cVideoUploadRequestMessage() override;
    std::string mUserName;
    std::string mClientId;
    std::string mAuthToken; // wiped with the message
    std::string mDeveloperKey;
    std::string mSlug;
    Zo::ResourceKey mMovie{};
    std::string mAtomEntry;
};

// What the client keeps of a feed it received: the feed's identifier, texts, time and size,
// the kind of its identifier (ClassifyFeedTagId) and its author, when it has one.
struct cFeedSummary
{
    std::string mIdText;
    uint32_t mId = 0; // lower-case FNV-1 of the identifier text
    std::u16string mTitle;
    std::u16string mSubtitle;
    int64_t mUpdated = 0; // DateTime seconds
    uint32_t mSubCount = 0;
    std::string mSelfUrl;
    uint32_t mKind = 0;
    bool mHasAuthor = false;
    std::u16string mAuthorName;
    int64_t mAuthorId = 0;
};

class cFeedSummaryMessage final : public Zo::Messaging::MessageRC
{
public:
    cFeedSummary mSummary;
};

// A job to queue at the back (one reference held by the message).
class cJobMessage final : public Zo::Messaging::MessageRC
{
public:
    explicit cJobMessage(ISeedvaultJob* job);
    ~cJobMessage() override;
    cJobMessage(const cJobMessage&) = delete;
    cJobMessage& operator=(const cJobMessage&) = delete;
    ISeedvaultJob* GetJob() const { return mJob; }

private:
    ISeedvaultJob* mJob;
};

// A counted 16-bit text for message slots (SetWideStringParam).
class cSeedvaultWideText
{
public:
    explicit cSeedvaultWideText(std::u16string text) : mText(std::move(text)) {}
    int32_t AddRef() { return ++mRefCount; }
    int32_t Release()
    {
        const int32_t count = --mRefCount;
        if (count <= 0) {
            delete this;
        }
        return count;
    }
    const std::u16string& GetText() const { return mText; }

private:
    std::atomic<int32_t> mRefCount{0};
    std::u16string mText;
};
