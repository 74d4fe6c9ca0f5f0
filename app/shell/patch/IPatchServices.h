#pragma once
// What the patcher needs of the web services and of the content-sharing client, which come
// later: the bootstrap reply with its patch entries, the bootstrap and download jobs, the
// client's job queue, and the messages they send. Those subsystems implement these
// interfaces; until they exist the patcher has none and its Init answers false.

#include "app/resources/patch/LargeFileStream.h"
#include "sharing/ISeedvaultClient.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The web service's bootstrap reply (kMsgLauncherInfo) carries a cLauncherInfoMessage.
// A download job ended: payload cPatchDownloadResult.
inline constexpr uint32_t kMessagePatchDownloadResult = 0x9BB8385u;
// Bytes of the running transfer: an OV::MessageBasicRC with the 64-bit count in slot 0.
inline constexpr uint32_t kMessageDownloadProgress = 0xA52B8B6u;
// Fraction of the running unpack: an OV::MessageBasicRC with the float in slot 0.
inline constexpr uint32_t kMessageDecompressionProgress = 0xA56C3E7u;
// The content-sharing client's mode that enables it for patching.
inline constexpr uint32_t kSeedvaultPatchMode = 0x4C4D2C3u;

// One patch entry of the bootstrap reply (keys "target", "from_version", "to_version",
// "locale", "file_url", "archive_size", "uncompressed_size").
struct cPatchEntry
{
    std::string mTarget;
    std::string mFromVersion;
    std::string mToVersion;
    std::string mLocale;
    std::string mFileUrl;
    uint64_t mArchiveSize = 0;
    uint64_t mUncompressedSize = 0;
};

// A patch entry and where its file lies once downloaded (then unpacked).
struct PatchRecord
{
    cPatchEntry mEntry;
    std::u16string mLocalPath;
};

struct cBootstrapReply
{
    bool mValid = false;
    // 1 play held back; 2 the text is the address of the page to show; 4 the text is a sticky
    // message; 8 Ctrl+P releases a held-back play.
    uint32_t mFlags = 0;
    std::string mText;
    // Handed to the telemetry.
    std::string mTelemetryValues[2];
    std::vector<cPatchEntry> mPatches;
};

class cLauncherInfoMessage : public Zo::Messaging::MessageRC
{
public:
    bool mSuccess = false;
    std::shared_ptr<const cBootstrapReply> mReply;
};



// A download of one patch file into a stream, resumed at the stream's end. Each failure adds
// to its score: 0.25 for result codes 2 and 7, 0.5 for 6, 1 for any other. It may be
// submitted again to retry.
class IPatchDownloadRequest : public ISeedvaultJob
{
public:
    virtual float GetFailureScore() const = 0;
};

// The end of a download job. The patcher closes the stream on a flush thread, which sets
// mDone when it is done.
class cPatchDownloadResult : public Zo::Messaging::MessageRC
{
public:
    ~cPatchDownloadResult() override
    {
        if (mRequest)
            mRequest->Release();
        if (mStream)
            mStream->Release();
    }

    bool mSuccess = false;
    uint32_t mResultCode = 0;
    IPatchDownloadRequest* mRequest = nullptr; // counted
    std::u16string mLocalPath;
    PatchRecord* mRecord = nullptr;
    LargeFileStream* mStream = nullptr; // counted
    std::atomic<int32_t> mDone{0};
};



// The web service's requests that the patcher makes.
class IPatchWebRequests
{
public:
    virtual ~IPatchWebRequests() = default;
    // The bootstrap request ("api.config.getConfigs" with the running build and
    // "include_patches"); its reply arrives as kMsgLauncherInfo.
    virtual ISeedvaultJob* CreateBootstrapRequest() = 0;
    // A download of fileUrl into stream; the result's local path is folder followed by the
    // file name of the address.
    virtual IPatchDownloadRequest* CreatePatchDownloadRequest(const std::u16string& folder, const std::string& fileUrl,
                                                              LargeFileStream* stream, PatchRecord* record) = 0;
};

// The web service's requests, published by the web services when they start (null until
// then).
inline IPatchWebRequests*& PatchWebRequestsSlot()
{
    static IPatchWebRequests* requests = nullptr;
    return requests;
}
