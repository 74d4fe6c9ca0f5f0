#pragma once
// Resumable downloads of the patcher: a file is fetched into a local file that survives
// interruptions, continuing where the local file ends.
//
// 1. The probe (a HEAD request) learns the remote length from Content-Length (decimal digits
//    only; anything else fails the probe). A local file as long as that or longer is complete;
//    otherwise the probe queues a range job.
// 2. The range job asks for "bytes=L-(length-1)" when L bytes are on disk (no Range when the
//    file is empty, or already as long as the remote one: then the whole file comes again). Its
//    answer is checked once its head is known, before any byte lands in the file:
//    - 206 whose Content-Range starts at L and runs to the remote length's end is appended;
//    - 200 carries the whole file, which is written again from its start;
//    - 300 or more is read into a discard stream (the job fails with the HTTP client's code);
//    - anything else ends the transfer (rejected) and leaves the file as it was.
//    The job succeeds when the transfer did and the file then holds exactly the remote length.
// 3. Every end sends kMessagePatchDownloadResult with a cPatchDownloadResult: the probe's failure
//    carries neither job nor stream (start over); a range job's carries the job, which may be
//    queued again to retry. Each failed transfer raises the job's failure weight: 0.25 for
//    result codes 2 (no connection) and 7 (socket error), 0.5 for 6 (time-out), 1 for any other.
//
// Both jobs give way to a sign-in (cancelled with code 8). Jobs are built, completed and
// released on the main thread; the head check runs on the HTTP client's worker, which alone
// touches the file during the transfer.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/shell/patch/IPatchServices.h"
#include "AxlNetwork/AxlInternet/IHTTPResponseHeadHook.h"
#include "web/api/PooledSlots.h"

#include <cstdint>
#include <string>

inline constexpr uint32_t kDownloadProbeType = 0x1D59F1FF;
inline constexpr uint32_t kDownloadRangeType = 0x09BB5DB6;

class cDownloadJob : public Zo::tCounted<IPatchDownloadRequest, int32_t>, protected IHTTPResponseHeadHook
{
public:
    cDownloadJob(const cDownloadJob&) = delete;
    cDownloadJob& operator=(const cDownloadJob&) = delete;

    uint32_t GetType() override { return mType; }
    // Downloads give way to a sign-in.
    bool IsCancellable() override { return true; }
    float GetFailureScore() const override { return mFailureWeight; }

    // The destination folder followed by the address's file name.
    const std::u16string& Path() const { return mPath; }
    int64_t RemoteLength() const { return mRemoteLength; }

protected:
    // stream gets a reference of the job's.
    cDownloadJob(uint32_t type, const std::u16string& folder, const std::string& url, LargeFileStream* stream,
                 PatchRecord* record, int64_t remoteLength);
    ~cDownloadJob() override;

    // Sends the result (the message takes a reference to job and stream when given).
    void SendResult(bool ok, int32_t resultCode, cDownloadJob* job, LargeFileStream* stream, bool withPath);
    // The file's length on disk; false when it cannot be read.
    bool LocalLength(int64_t& length);

    uint32_t mType;
    std::u16string mFolder;
    std::string mUrl;
    std::u16string mPath;
    LargeFileStream* mStream; // counted
    PatchRecord* mRecord;
    int64_t mRemoteLength;
    float mFailureWeight = 0.0f;
};

// The HEAD request that learns the remote length.
class cDownloadProbeJob final : public cDownloadJob, public tPooledSlots<cDownloadProbeJob>
{
public:
    using tPooledSlots<cDownloadProbeJob>::operator new;
    using tPooledSlots<cDownloadProbeJob>::operator delete;

    cDownloadProbeJob(const std::u16string& folder, const std::string& url, LargeFileStream* stream,
                      PatchRecord* record);

    bool CreateRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t resultCode, HTTPRequest* request, HTTPResponse* response) override;

protected:
    bool OnResponseHead(HTTPResponse& response) override;
};

// The GET of the missing tail (or of the whole file).
class cDownloadRangeJob final : public cDownloadJob, public tPooledSlots<cDownloadRangeJob>
{
public:
    using tPooledSlots<cDownloadRangeJob>::operator new;
    using tPooledSlots<cDownloadRangeJob>::operator delete;

    cDownloadRangeJob(const std::u16string& folder, const std::string& url, LargeFileStream* stream,
                      PatchRecord* record, int64_t remoteLength);

    bool CreateRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t resultCode, HTTPRequest* request, HTTPResponse* response) override;

    // The weight a failed transfer with this result code adds.
    static float FailureWeightOf(int32_t resultCode);

protected:
    bool OnResponseHead(HTTPResponse& response) override;

private:
    int64_t mRequestedFrom = 0; // the local length the request asked from (0: whole file)
};

// A probe for url into stream (positioned at its end) with one reference for the caller; null
// when the address's file name is not a plain name or no slot could be had.
cDownloadProbeJob* CreateDownloadJob(const std::u16string& folder, const std::string& url, LargeFileStream* stream,
                                     PatchRecord* record);
