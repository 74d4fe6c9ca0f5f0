/*
 * Fetches one file through two chained jobs over a single counted file stream: CreateDownloadJob
 * builds the probe, and the HTTP client drives each job through CreateRequest, OnResponseHead and
 * OnComplete. The probe compares the announced length with the local one, then reports a finished
 * file or hands its folder, address, stream and record on to a range job. The range job settles
 * from the response head how the body meets the file, and measures the file again before it
 * reports. The base class holds the stream reference and builds the result message for both.
 */
#include "web/api/DownloadJobs.h"

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "Core/AxlKernel/io/NullStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "sharing/ISeedvaultClient.h"
#include "web/api/DownloadHeaders.h"

#include <cstdio>

namespace {

// The text after the address's last "/".
std::string FileNameOf(const std::string& url)
{
    // "a/b.dat" gives "b.dat"; a text without a slash is returned whole, and one that ends in a
    // slash gives an empty name.
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// Puts a discard stream in place of the body of an error answer or a redirect.
void DiscardBody(HTTPResponse& response)
{
    // The local reference keeps the stream alive across SetBodyStream; after the Release it lives
    // on only through a reference taken by the response.
    auto* discard = new Zo::IO::NullStream();
    discard->AddRef();
    response.SetBodyStream(discard);
    discard->Release();
}

} // namespace

// The path is folder and file name joined without a separator, so folder has to bring its own:
// "data/" and "x/b.dat" give "data/b.dat". The record is kept as a plain pointer without a
// reference and has to outlive the job.
cDownloadJob::cDownloadJob(uint32_t type, const std::u16string& folder, const std::string& url,
                           LargeFileStream* stream, PatchRecord* record, int64_t remoteLength)
    : mType(type)
    , mFolder(folder)
    , mUrl(url)
    , mPath(folder + ConvertToString16FromString8(FileNameOf(url)))
    , mStream(stream)
    , mRecord(record)
    , mRemoteLength(remoteLength)
{
    if (mStream != nullptr) {
        mStream->AddRef();
    }
}

cDownloadJob::~cDownloadJob()
{
    // The probe's OnComplete may already have released the stream and set it to null.
    if (mStream != nullptr) {
        mStream->Release();
    }
}

bool cDownloadJob::LocalLength(int64_t& length)
{
    uint64_t size = 0;
    // Lengths are compared as signed numbers, so a size above INT64_MAX is refused here; the cast
    // would turn it negative. On failure length keeps its old value.
    if (mStream == nullptr || !mStream->GetSize64(size) || size > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    length = static_cast<int64_t>(size);
    return true;
}

void cDownloadJob::SendResult(bool ok, int32_t resultCode, cDownloadJob* job, LargeFileStream* stream, bool withPath)
{
    auto* result = new cPatchDownloadResult();
    result->AddRef();
    result->mSuccess = ok;
    result->mResultCode = static_cast<uint32_t>(resultCode);
    if (job != nullptr) {
        // The result keeps plain pointers to the job and the stream, so a reference is added for
        // each before it is stored.
        job->AddRef();
        result->mRequest = job;
    }
    if (stream != nullptr) {
        stream->AddRef();
        result->mStream = stream;
    }
    if (withPath) {
        result->mLocalPath = mPath;
        result->mRecord = mRecord;
    }
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        server->Send(kMessagePatchDownloadResult, result);
    }
    result->Release();
}

// The remote length is not known yet, so RemoteLength() is 0 for a probe.
cDownloadProbeJob::cDownloadProbeJob(const std::u16string& folder, const std::string& url, LargeFileStream* stream,
                                     PatchRecord* record)
    : cDownloadJob(kDownloadProbeType, folder, url, stream, record, 0)
{
}

bool cDownloadProbeJob::CreateRequest(HTTPRequest** out)
{
    // A probe that has failed holds no stream any more and cannot build another request.
    if (out == nullptr || mStream == nullptr || !CreateHTTPRequest(mUrl.c_str(), mStream, out)) {
        return false;
    }
    (*out)->SetMethod(kHTTPMethodHead);
    (*out)->mResponseHeadHook = this;
    return true;
}

bool cDownloadProbeJob::OnResponseHead(HTTPResponse& response)
{
    // The request was created over the file stream, so without the swap the text of an error page
    // could end up in the partial download.
    if (response.GetStatus() >= 300) {
        DiscardBody(response);
    }
    // The transfer runs on even for an error status; OnComplete judges the outcome by the result
    // code.
    return true;
}

bool cDownloadProbeJob::OnComplete(int32_t resultCode, HTTPRequest* /*request*/, HTTPResponse* response)
{
    std::string text;
    int64_t remote = 0;
    int64_t local = 0;
    if (resultCode == kHTTPResultOK && response != nullptr && response->GetHeaders().Find("Content-Length", text) &&
        ParseDownloadLength(text, remote) && LocalLength(local)) {
        // With 1000 bytes announced, a local file of 1000 or more is reported as done and one of
        // 400 goes on to a range job. An announced length of 0 is complete at once, so a range job
        // built here has a remote length of at least 1.
        if (local >= remote) {
            SendResult(true, kHTTPResultOK, nullptr, mStream, true);
            return true;
        }
        auto* client = static_cast<ISeedvaultClient*>(GetSeedvaultClient());
        // The pooled operator new does not throw but returns null when no slot is free, which is
        // why the result is tested.
        auto* range = new cDownloadRangeJob(mFolder, mUrl, mStream, mRecord, remote);
        if (range != nullptr) {
            // This reference makes the Release below destroy a job that the client refused.
            range->AddRef();
            const bool queued = client != nullptr && client->SubmitJob(range);
            range->Release();
            if (queued) {
                return true;
            }
        }
    }
    // Reached when the request failed, a length could not be read or the range job was not queued.
    // In the last two cases resultCode can still be kHTTPResultOK, so it is mSuccess that tells
    // receivers of the failure. Close acts on the stream itself and therefore on its other holders
    // too.
    if (mStream != nullptr) {
        mStream->Close();
        mStream->Release();
        mStream = nullptr;
    }
    SendResult(false, resultCode, nullptr, nullptr, false);
    return false;
}

cDownloadRangeJob::cDownloadRangeJob(const std::u16string& folder, const std::string& url, LargeFileStream* stream,
                                     PatchRecord* record, int64_t remoteLength)
    : cDownloadJob(kDownloadRangeType, folder, url, stream, record, remoteLength)
{
}

bool cDownloadRangeJob::CreateRequest(HTTPRequest** out)
{
    int64_t local = 0;
    // LocalLength also rules out a null stream, which the calls after it rely on. The position is
    // set before the transfer because a 206 body is written from where the stream stands.
    if (out == nullptr || !LocalLength(local) || !mStream->SetPosition64(0, 2) ||
        !CreateHTTPRequest(mUrl.c_str(), mStream, out)) {
        return false;
    }
    // Worked out anew for each request, so a retried job goes on from what the last transfer left.
    // With 400 of 1000 bytes on disk the header reads "bytes=400-999".
    mRequestedFrom = local < mRemoteLength ? local : 0;
    if (mRequestedFrom > 0) {
        // Two 19-digit numbers with the prefix, the dash and the terminator take 46 characters, so
        // 64 are enough.
        char range[64];
        std::snprintf(range, sizeof range, "bytes=%lld-%lld", static_cast<long long>(mRequestedFrom),
                      static_cast<long long>(mRemoteLength - 1));
        (*out)->GetHeaders().Add("Range", range);
    }
    (*out)->mResponseHeadHook = this;
    return true;
}

bool cDownloadRangeJob::OnResponseHead(HTTPResponse& response)
{
    const int32_t status = response.GetStatus();
    if (status >= 300) {
        DiscardBody(response);
        return true;
    }
    if (status == 206) {
        std::string text;
        int64_t first = 0;
        int64_t last = 0;
        int64_t total = 0;
        return response.GetHeaders().Find("Content-Range", text) && ParseContentRange(text, first, last, total) &&
               first == mRequestedFrom && last == mRemoteLength - 1 && (total < 0 || total == mRemoteLength);
    }
    if (status == 200) {
        // The whole file: it replaces what is on disk.
        return mStream->SetSize(0) && mStream->SetPosition64(0, 0);
    }
    return false;
}

float cDownloadRangeJob::FailureWeightOf(int32_t resultCode)
{
    switch (resultCode) {
    case kHTTPResultNoConnection:
    case kHTTPResultSocketError: return 0.25f;
    case kHTTPResultTimeout: return 0.5f;
    default: return 1.0f;
    }
}

bool cDownloadRangeJob::OnComplete(int32_t resultCode, HTTPRequest* /*request*/, HTTPResponse* /*response*/)
{
    int64_t local = 0;
    // A rewritten code also raises the failure weight by 1 and is the one the message carries.
    if (resultCode == kHTTPResultOK && (!LocalLength(local) || local != mRemoteLength)) {
        // A transfer that did not leave exactly the remote length on disk is no download.
        resultCode = kHTTPResultBadResponse;
    }
    const bool ok = resultCode == kHTTPResultOK;
    if (!ok) {
        // The weight adds up over retries of the same job: a time-out followed by a socket error
        // gives 0.75.
        mFailureWeight += FailureWeightOf(resultCode);
    }
    // Unlike the probe, the job keeps its stream open after a failure, so that it can be queued
    // again.
    SendResult(ok, resultCode, this, mStream, true);
    return ok;
}

cDownloadProbeJob* CreateDownloadJob(const std::u16string& folder, const std::string& url, LargeFileStream* stream,
                                     PatchRecord* record)
{
    // The check looks at the same FileNameOf text that the constructor appends to the folder, so
    // the name that passed is the one used in the path.
    if (stream == nullptr || !DatabaseDirectoryFiles::IsPlainFileName(ConvertToString16FromString8(FileNameOf(url)))) {
        return nullptr;
    }
    auto* probe = new cDownloadProbeJob(folder, url, stream, record);
    if (probe != nullptr) {
        probe->AddRef();
    }
    return probe;
}
