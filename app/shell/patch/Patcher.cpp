/*
 * Drives a patch from the bootstrap reply to the start of the patched program. Init registers the
 * message handlers and asks for the reply; after that, repeated calls of Update move through the
 * states, fetching the files one by one, unpacking them in a second pass over the same list and
 * then restarting. Message handlers and Update share unguarded members, so they must run on one
 * thread. The helper threads that close streams and unpack archives hand back results through an
 * atomic flag, a job read after its thread ended, and posted messages. An error leads to the
 * failed state, which Update does not leave.
 */
#include "app/shell/patch/Patcher.h"

#include "app/resources/patch/PackagePatch.h"
#include "app/resources/patch/cPatchLog.h"
#include "app/shell/patch/PatchChain.h"
#include "app/shell/patch/PatchFiles.h"
#include "app/shell/patch/PatchInfoFile.h"
#include "app/shell/patch/PatchJournal.h"
#include "app/shell/patch/PatchRestart.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr const char* kProductName = "Quillmoor";
constexpr const char16_t* kLogFileName = u"PatchLog.txt";
// Init and Shutdown both walk this list, and HandleMessage needs a case for each id in it.
constexpr uint32_t kMessageIds[] = {kMsgLauncherInfo, kMessagePatchDownloadResult, kMessageDownloadProgress,
                                    kMessageDecompressionProgress};
constexpr int32_t kAnyPriority = -9999;
constexpr int32_t kErrorRestartFailed = 20;

using PatchFiles::Native;
using PatchFiles::Wide;

bool IsBinary(const cPatchEntry& entry)
{
    return PatchChain::CompareNoCase(entry.mTarget, "binary") == 0;
}

// The file name of an address: the part after its last '/'. Only a plain name is taken:
// not empty, not "." or "..", no '\', control character, query or fragment, a name before
// its extension, valid UTF-8, and none of the patch step's own files.
bool PlainFileName(const std::string& address, std::string& name)
{
    const size_t slash = address.rfind('/');
    name = slash == std::string::npos ? address : address.substr(slash + 1);
    // Archives share the folder with patch.info and the journal and must not write into them. A
    // name such as ".zip" would also make UnpackFolder return the patches folder itself.
    if (name.empty() || name == "." || name == ".." || name[0] == '.' || name == PatchInfoFile::kFileName ||
        name == PatchJournal::kFileName)
        return false;
    for (char c : name)
        if (uint8_t(c) < 0x20 || c == 0x7F || c == '\\' || c == '?' || c == '#')
            return false;
    std::u16string wide;
    return Zo::IO::PathFromNative(name, wide);
}

// The folder an archive is unpacked into: its folder and its name less the extension.
std::u16string UnpackFolder(const std::u16string& archive)
{
    const size_t slash = archive.rfind(u'/');
    const size_t dot = archive.rfind(u'.');
    // A dot in a folder name does not count: "/a.b/c" stays as it is, while "/a.b/c.zip" gives
    // "/a.b/c".
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return archive;
    return archive.substr(0, dot);
}

std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The unpacking runs on its own thread; its progress is posted to the main thread.
std::atomic<Zo::Messaging::MessageServer*> gDecompressionServer{nullptr};

void PostDecompressionProgress(float fraction)
{
    // Loaded once, so the pointer tested is the pointer used even if the main thread clears the
    // global meanwhile.
    Zo::Messaging::MessageServer* server = gDecompressionServer.load();
    if (server == nullptr)
        return;
    auto* message = new OV::MessageBasicRC(kMessageDecompressionProgress);
    // This reference keeps the message alive until Post has returned.
    message->AddRef();
    message->SetFloat(0, fraction);
    server->Post(kMessageDecompressionProgress, message, 0);
    message->Release();
}

uint32_t CloseResultStream(void* context)
{
    auto* result = static_cast<cPatchDownloadResult*>(context);
    // The order matters: the stream is closed and let go before mDone becomes 1, because the main
    // thread goes on to the next file at that moment. The result is released last, since the flag
    // lives in it.
    if (result->mStream != nullptr) {
        result->mStream->Close();
        result->mStream->Release();
        result->mStream = nullptr;
    }
    result->mDone.store(1);
    result->Release();
    return 0;
}

} // namespace

// The data of one unpacking, owned by the Patcher. The thread writes mError and the main thread
// reads it only after the thread has ended, so it needs no lock.
struct Patcher::DecompressionJob
{
    std::u16string mArchive;
    std::string mError;

    static uint32_t Run(void* context)
    {
        auto* job = static_cast<DecompressionJob*>(context);
        if (job->mArchive.empty())
            return 0;
        if (DecompressPatchArchive(job->mArchive.c_str(), UnpackFolder(job->mArchive).c_str(),
                                   &PostDecompressionProgress))
            return 0;
        // Fetched on the unpacking thread right after the failure; the exit code 1 tells
        // UpdateDecompressing to look at it.
        job->mError = GetLastPatchError();
        return 1;
    }
};

Patcher::Patcher(Setup setup) : mSetup(std::move(setup)) {}

Patcher::~Patcher()
{
    Shutdown();
    // The thread works on mDecompressionJob, so it has to end before the job is deleted.
    if (mDecompressing)
        mDecompressionThread.WaitForEnd();
    delete mDecompressionJob;
    if (mFlushJob != nullptr) {
        // This ends because StartFlush sees to it that the flag is set even when there is no
        // stream or the thread does not start.
        while (mFlushJob->mDone.load() != 1)
            Zo::Thread::ThreadSleep(1);
        mFlushJob->Release();
    }
}

void Patcher::Log(int32_t level, const char* format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // The latest error line is kept besides being traced; a text that does not fit the buffer is
    // cut.
    if (level >= Zo::Trace::kLevelError) {
        mErrorLine = text;
        ZO_TRACE("Patching", Zo::Trace::kLevelError, "%s", text);
    } else if (level >= Zo::Trace::kLevelInfo) {
        ZO_TRACE("Patching", Zo::Trace::kLevelInfo, "%s", text);
    } else {
        ZO_TRACE("Patching", Zo::Trace::kLevelDebug, "%s", text);
    }
}

std::u16string Patcher::GetPatchInfoPath() const
{
    // The name must equal PatchInfoFile::kFileName, the one PlainFileName keeps archives from
    // taking.
    return mSetup.mPatchesFolder + u"patch.info";
}

bool Patcher::Init()
{
    // The checks of mLog and mRegistered let Init run again without a second log or doubled
    // handlers. A repeated call does submit another bootstrap request, but OnLauncherInfo takes
    // only the first reply.
    if (mSetup.mLogToFile && !mSetup.mAppDataFolder.empty() && mLog == nullptr)
        mLog = cPatchLog::Install((mSetup.mAppDataFolder + kLogFileName).c_str());
    // Handlers come before the request, so that its reply cannot arrive unheard.
    if (mSetup.mServer != nullptr && !mRegistered) {
        for (uint32_t id : kMessageIds)
            mSetup.mServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
        mRegistered = true;
    }
    if (mSetup.mClient == nullptr || mSetup.mWeb == nullptr) {
        Log(150, "Patching is not available: no content-sharing client or web service.");
        return false;
    }
    mSetup.mClient->SetProductName(kProductName);
    mSetup.mClient->SetMode(kSeedvaultPatchMode);
    ISeedvaultJob* bootstrap = mSetup.mWeb->CreateBootstrapRequest();
    if (bootstrap == nullptr || !mSetup.mClient->SubmitJob(bootstrap))
        Log(150, "Failed to make the bootstrap request.");
    // The reference from CreateBootstrapRequest is given back whether or not the client took the
    // job.
    if (bootstrap != nullptr)
        bootstrap->Release();
    // One stream serves all the downloads in turn; DownloadPatch closes it and gives it the next
    // path.
    if (mStream == nullptr) {
        mStream = new LargeFileStream();
        mStream->AddRef();
    }
    return true;
}

bool Patcher::Shutdown()
{
    // Each part clears its own mark, so the destructor's call after an explicit Shutdown does
    // nothing more.
    if (mRegistered && mSetup.mServer != nullptr)
        for (uint32_t id : kMessageIds)
            mSetup.mServer->RemoveHandler(this, id, kAnyPriority);
    mRegistered = false;
    // A flush thread may still be closing the stream: the last reference closes it.
    if (mStream != nullptr) {
        mStream->Release();
        mStream = nullptr;
    }
    if (mLog != nullptr) {
        cPatchLog::Uninstall();
        mLog = nullptr;
    }
    return true;
}

void Patcher::AppendErrorSuffix()
{
    // The code outlives the text it came with: after SetError(6, ...), a status set with code 0
    // still gets the suffix for 6.
    if (mErrorCode == 0)
        return;
    const std::u16string format = PatcherTexts::Text(mSetup.mTexts, PatcherTexts::kErrorCodeSuffix);
    char16_t text[256];
    Zo::StdC::Snprintf16(text, 256, format.c_str(), mErrorCode);
    mStatusText += text;
}

void Patcher::SetStatus(uint32_t stringId, int32_t code)
{
    // With stringId 0 the status holds nothing but the error suffix.
    mStatusText.clear();
    if (stringId != 0)
        mStatusText = PatcherTexts::Text(mSetup.mTexts, stringId);
    // 0 means keep the earlier code, not clear it.
    if (code != 0)
        mErrorCode = code;
    AppendErrorSuffix();
}

void Patcher::SetStatusFormatted(uint32_t stringId, int32_t code, ...)
{
    // The format comes from the text table, so the arguments after code must match its
    // placeholders in type and order.
    const std::u16string format = PatcherTexts::Text(mSetup.mTexts, stringId);
    char16_t text[1024];
    va_list arguments;
    va_start(arguments, code);
    Zo::StdC::Vsnprintf16(text, 1024, format.c_str(), arguments);
    va_end(arguments);
    mStatusText = text;
    if (code != 0)
        mErrorCode = code;
    AppendErrorSuffix();
}

void Patcher::SetError(int32_t code, uint32_t stringId)
{
    // This empties the status down to the suffix, so a caller that wants a fuller status sets it
    // after SetError, not before.
    SetStatus(0, code);
    mErrorText = PatcherTexts::Text(mSetup.mTexts, stringId);
    mState = kStateFailed;
}

bool Patcher::Fail(int32_t code, uint32_t stringId, const std::string& line)
{
    SetError(code, stringId);
    // The line can hold addresses, whose percent signs would be read as formats if it were the
    // format itself.
    Log(150, "%s", line.c_str());
    return false;
}

bool Patcher::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId) {
    case kMsgLauncherInfo:
        OnLauncherInfo(message);
        break;
    case kMessagePatchDownloadResult:
        OnDownloadResult(message);
        break;
    case kMessageDownloadProgress:
        // The value replaces the count, so the message must carry the bytes of the current request
        // so far, not an increment. A message of another type is ignored.
        if (auto* progress = dynamic_cast<OV::MessageBasicRC*>(message))
            mReceivedBytes = progress->GetUInt64(0);
        break;
    case kMessageDecompressionProgress:
        if (auto* progress = dynamic_cast<OV::MessageBasicRC*>(message))
            mDecompressionProgress = progress->GetFloat(0);
        break;
    default:
        break;
    }
    return false;
}

void Patcher::OnLauncherInfo(Zo::Messaging::IMessageRC* message)
{
    // One reply makes one chain: a later one never replaces the chain being worked on.
    if (mBootstrapReceived || mState != kStateInitial)
        return;
    // Set before the checks, so a reply that turns out bad still counts as the one reply.
    mBootstrapReceived = true;
    Log(50, "Patch Bootstrap\nCurrent Build: %s\n\n", mSetup.mRunningBuild.c_str());
    auto* info = dynamic_cast<cLauncherInfoMessage*>(message);
    if (info == nullptr) {
        Fail(101, PatcherTexts::kErrorService, "Bootstrap message is NULL!");
        return;
    }
    if (!info->mSuccess) {
        Fail(102, PatcherTexts::kErrorBootstrap, "Bootstrap not successful!");
        return;
    }
    // The state stays initial with an empty list, which UpdateInitial answers with
    // kAnswerNothingToDo.
    if (!info->mReply || info->mReply->mPatches.empty()) {
        Log(50, "No patches.");
        return;
    }
    Log(50, "Patches received:");
    for (const cPatchEntry& entry : info->mReply->mPatches)
        Log(50, "from: %s to: %s target: %s locale: %s url: %s", entry.mFromVersion.c_str(), entry.mToVersion.c_str(),
            entry.mTarget.c_str(), entry.mLocale.c_str(), entry.mFileUrl.c_str());
    Log(50, "\n");
    std::vector<PatchRecord> chain;
    std::string line;
    const int32_t code = PatchChain::Build(info->mReply->mPatches, mSetup.mLocale, mSetup.mRunningBuild, chain, line);
    if (code != 0) {
        Fail(code, PatcherTexts::kErrorPatch, line);
        return;
    }
    // Taken over only when the chain is complete. The list must not change size afterwards,
    // because mBinaryPatch and the download requests point at its records.
    mPatchList = std::move(chain);
    Log(50, "Patch Chain:");
    for (const PatchRecord& record : mPatchList)
        Log(50, "from: %s to: %s target: %s locale: %s url: %s", record.mEntry.mFromVersion.c_str(),
            record.mEntry.mToVersion.c_str(), record.mEntry.mTarget.c_str(), record.mEntry.mLocale.c_str(),
            record.mEntry.mFileUrl.c_str());
    Log(50, "\n");
}

int32_t Patcher::Update()
{
    // A call does one step and returns, so the caller has to keep calling. The default covers the
    // failed state.
    switch (mState) {
    case kStateInitial:
        return UpdateInitial();
    case kStateDownloading:
        return UpdateDownloading();
    case kStateDownloaded:
        return UpdateDownloaded();
    case kStateDecompressing:
        return UpdateDecompressing();
    case kStateRestart:
        return UpdateRestart();
    default:
        return kAnswerFailed;
    }
}

float Patcher::GetProgress() const
{
    switch (mState) {
    case kStateDownloading:
        {
            // Guards the division when the entry gives no size.
            if (mCurrentSize == 0)
                return 0.0f;
            // Bytes on disk before this request count too: an offset of 300 and 200 received of
            // 1000 give 0.5. The result is clamped because the file can turn out longer than its
            // entry says.
            const double fraction = double(mResumeOffset + mReceivedBytes) / double(mCurrentSize);
            return fraction > 1.0 ? 1.0f : (fraction < 0.0 ? 0.0f : float(fraction));
        }
    case kStateDecompressing:
        // The comparisons also turn a NaN into 0.
        return mDecompressionProgress > 1.0f ? 1.0f : (mDecompressionProgress > 0.0f ? mDecompressionProgress : 0.0f);
    case kStateDownloaded:
    case kStateRestart:
        return 1.0f;
    default:
        return 0.0f;
    }
}

uint64_t Patcher::NeededBytes() const
{
    // Archives and unpacked files lie side by side, so both sizes count, less what is already
    // downloaded. An archive of 100 that unpacks to 400, with 30 bytes present, needs 470 plus
    // kSpareBytes.
    uint64_t wanted = 0;
    uint64_t present = 0;
    const std::string folder = Native(mSetup.mPatchesFolder);
    for (const PatchRecord& record : mPatchList) {
        const uint64_t sizes = record.mEntry.mArchiveSize + record.mEntry.mUncompressedSize;
        // Sums that would wrap stick at UINT64_MAX, so absurd sizes end in a refusal instead of a
        // small need.
        wanted = sizes < record.mEntry.mArchiveSize || wanted + sizes < wanted ? UINT64_MAX : wanted + sizes;
        std::string name;
        struct stat info;
        if (PlainFileName(record.mEntry.mFileUrl, name) &&
            ::lstat((folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            present += uint64_t(info.st_size);
    }
    // Files on disk can exceed the listed sizes, and the unsigned difference would then wrap.
    const uint64_t missing = wanted > present ? wanted - present : 0;
    return missing > UINT64_MAX - kSpareBytes ? UINT64_MAX : missing + kSpareBytes;
}

uint64_t Patcher::FreeBytes() const
{
    const std::string folder = Native(mSetup.mPatchesFolder);
    if (mSetup.mFreeSpace)
        return mSetup.mFreeSpace(folder);
    struct statvfs info;
    // Space that cannot be determined is treated as unlimited, so it is not itself a reason to
    // refuse the patch.
    if (::statvfs(folder.c_str(), &info) != 0)
        return UINT64_MAX;
    // f_bavail counts blocks open to ordinary users, in units of f_frsize.
    return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}

int32_t Patcher::UpdateInitial()
{
    if (!mBootstrapReceived) {
        SetStatus(PatcherTexts::kWaitingForBootstrap, 0);
        return kAnswerWaiting;
    }
    if (mPatchList.empty()) {
        SetStatus(PatcherTexts::kNoPatches, 0);
        return kAnswerNothingToDo;
    }
    const uint64_t needed = NeededBytes();
    const uint64_t free = FreeBytes();
    // Strictly less: a need equal to the free space is refused.
    if (needed < free) {
        mStopwatch.Start();
        Log(25, "--- Starting Patch ---------------------------------------");
        mSetup.mClient->SetPatching(true);
        // These must be reset before DownloadPatch, which adds to mTotalSize and sets
        // mBinaryPatch.
        mTotalSize = 0;
        mCompletedBytes = 0;
        mReceivedBytes = 0;
        mCurrentIndex = 0;
        mBinaryPatch = nullptr;
        // The state changes only after success, because a failed DownloadPatch has already set
        // kStateFailed and that must stand.
        if (!DownloadPatch(0))
            return kAnswerFailed;
        mState = kStateDownloading;
        return kAnswerWorking;
    }
    SetError(19, PatcherTexts::kErrorFile);
    Log(150, "Error: not enough disk space %llu bytes free %llu bytes needed.", (unsigned long long)free,
        (unsigned long long)needed);
    return kAnswerFailed;
}

bool Patcher::DownloadPatch(int32_t index)
{
    PatchRecord& record = mPatchList[size_t(index)];
    const cPatchEntry& entry = record.mEntry;
    Log(25, "Downloading patch file: %s -> %s, %s, %s %llu", entry.mFromVersion.c_str(), entry.mToVersion.c_str(),
        entry.mTarget.c_str(), entry.mFileUrl.c_str(), (unsigned long long)entry.mArchiveSize);
    if (IsBinary(entry)) {
        if (mBinaryPatch != nullptr)
            return Fail(1, PatcherTexts::kErrorPatch, "Error: found a second binary patch file, \"" + entry.mFileUrl + "\".");
        mBinaryPatch = &record;
    }
    mStream->Close();
    std::string name;
    bool plain = PlainFileName(entry.mFileUrl, name);
    // Two files of one name would overwrite each other in the patches folder.
    for (size_t i = 0; plain && i < mPatchList.size(); ++i) {
        std::string other;
        // Entries whose own name is refused are passed over here; they fail when their turn comes.
        plain = i == size_t(index) || !PlainFileName(mPatchList[i].mEntry.mFileUrl, other) || other != name;
    }
    if (!plain)
        return Fail(2, PatcherTexts::kErrorPatch, "Unable to parse URL, \"" + entry.mFileUrl + "\".");
    const std::u16string local = mSetup.mPatchesFolder + Wide(name);
    if (!mStream->SetPath(local.c_str()) || !mStream->Open())
        return Fail(3, PatcherTexts::kErrorFile, "Unable to open file, \"" + Native(local) + "\".");
    int64_t position = 0;
    // The end of what an earlier run left becomes the resume offset; a new file gives 0.
    if (!mStream->SetPosition64(0, 2) || !mStream->GetPosition64(0, position))
        return Fail(4, PatcherTexts::kErrorFile, "Unable to seek in file, \"" + Native(local) + "\".");
    mResumeOffset = uint64_t(position);
    // Cleared before the request goes out, since OnDownloadResult drops any result while it is
    // set.
    mDownloadFinished = false;
    // The request gets a pointer to this record, and the unpacking and restart steps read the path
    // from it.
    record.mLocalPath = local;
    IPatchDownloadRequest* request =
        mSetup.mWeb->CreatePatchDownloadRequest(mSetup.mPatchesFolder, entry.mFileUrl, mStream, &record);
    const bool accepted = request != nullptr && mSetup.mClient->SubmitJob(request);
    if (request != nullptr)
        request->Release();
    if (!accepted)
        return Fail(5, PatcherTexts::kErrorService, "Failed to make patch request.");
    mCurrentSize = entry.mArchiveSize;
    // The total covers the files begun so far: with archives of 100 and 50 it is 100 during the
    // first and 150 during the second.
    mTotalSize += entry.mArchiveSize;
    return true;
}

void Patcher::StartFlush(cPatchDownloadResult* result)
{
    result->AddRef(); // the flush thread's
    // Without a stream there is nothing to close, so the flag is set at once and nobody waits for
    // a thread that was not started.
    if (result->mStream == nullptr) {
        result->mDone.store(1);
        result->Release();
        return;
    }
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "File Flush Thread";
    Zo::Thread::Thread thread;
    // If the thread does not start, the close runs right here, with the same effect on flag and
    // reference. A started thread is not joined; mDone tells when it is through.
    if (thread.Begin(&CloseResultStream, result, &parameters) == 0)
        CloseResultStream(result);
}

void Patcher::OnDownloadResult(Zo::Messaging::IMessageRC* message)
{
    auto* result = dynamic_cast<cPatchDownloadResult*>(message);
    // Late or repeated results are dropped, so a file is counted once.
    if (result == nullptr || mState != kStateDownloading || mDownloadFinished)
        return;
    PatchRecord& record = mPatchList[size_t(mCurrentIndex)];
    if (result->mSuccess) {
        StartFlush(result);
        // A second reference, for mFlushJob; UpdateDownloaded or the destructor gives it back.
        result->AddRef();
        mFlushJob = result;
        Log(25, "Downloaded %s", Native(record.mLocalPath).c_str());
        mCompletedBytes += record.mEntry.mArchiveSize;
        mReceivedBytes = 0;
        mDownloadFinished = true;
        return;
    }
    if (result->mRequest != nullptr && result->mRequest->GetFailureScore() < kRetryScoreLimit) {
        Log(25, "Patch file download failed, retrying (code %u)", result->mResultCode);
        SetStatus(PatcherTexts::kRetrying, 0);
        // Bytes received so far move into the offset because the count starts again from zero: 300
        // and 200 become 500 and 0, and the progress does not jump back.
        mResumeOffset += mReceivedBytes;
        mReceivedBytes = 0;
        if (!mSetup.mClient->SubmitJob(result->mRequest))
            Fail(5, PatcherTexts::kErrorService, "Failed to make patch request.");
        return;
    }
    // The stream is closed after a final failure as well. mFlushJob stays unset, so nothing waits
    // for it.
    StartFlush(result);
    SetError(18, PatcherTexts::kErrorPatch);
    Log(150, "Patch file download failed");
}

int32_t Patcher::UpdateDownloading()
{
    // The shift by 10 turns bytes into units of 1024: 5242880 becomes 5120. File numbers shown
    // start at 1.
    SetStatusFormatted(PatcherTexts::kDownloading, 0, (unsigned long long)((mCompletedBytes + mReceivedBytes + mResumeOffset) >> 10),
                       (unsigned long long)(mTotalSize >> 10), int32_t(mCurrentIndex + 1), int32_t(mPatchList.size()));
    if (mDownloadFinished)
        mState = kStateDownloaded;
    return kAnswerWorking;
}

int32_t Patcher::UpdateDownloaded()
{
    SetStatus(PatcherTexts::kFileDownloaded, 0);
    if (mFlushJob != nullptr) {
        // The flush may still be closing the stream that DownloadPatch is about to reopen, so the
        // state waits without blocking.
        if (mFlushJob->mDone.load() != 1)
            return kAnswerWorking;
        mFlushJob->Release();
        mFlushJob = nullptr;
    }
    ++mCurrentIndex;
    if (size_t(mCurrentIndex) < mPatchList.size()) {
        // Set before the call, so that a failure inside DownloadPatch can replace it with
        // kStateFailed.
        mState = kStateDownloading;
        if (!DownloadPatch(mCurrentIndex))
            return kAnswerFailed;
    } else {
        mSetup.mClient->SetPatching(false);
        // The same index now walks the list a second time, for the unpacking.
        mCurrentIndex = 0;
        mState = kStateDecompressing;
    }
    return kAnswerWorking;
}

int32_t Patcher::UpdateDecompressing()
{
    // A call either looks at the running thread or starts the next one, so one archive is unpacked
    // at a time.
    if (mDecompressing) {
        PatchRecord& record = mPatchList[size_t(mCurrentIndex)];
        const std::u16string name = FileNameOf(record.mLocalPath);
        uint32_t exitCode = 0;
        if (mDecompressionThread.GetStatus(&exitCode) == Zo::Thread::kThreadStatusRunning) {
            SetStatusFormatted(PatcherTexts::kDecompressing, 0, name.c_str(), int32_t(mCurrentIndex + 1),
                               int32_t(mPatchList.size()));
            return kAnswerWorking;
        }
        // Besides fetching the exit code, this makes sure the thread is done with the job before
        // its error is read and the job deleted.
        mDecompressionThread.WaitForEnd(Zo::Thread::kThreadTimeInfinite, &exitCode);
        mDecompressing = false;
        const std::string error = mDecompressionJob->mError;
        delete mDecompressionJob;
        mDecompressionJob = nullptr;
        gDecompressionServer.store(nullptr);
        if (exitCode != 0) {
            // SetError empties the status, so the text naming the file follows it. The archive is
            // then deleted, because DownloadPatch would otherwise resume from the bad file on the
            // next run.
            SetError(6, PatcherTexts::kErrorFile);
            Log(150, "Patch file decompression failed '%s', error: %s", Native(name).c_str(), error.c_str());
            SetStatusFormatted(PatcherTexts::kDecompressionFailed, 0, name.c_str());
            ::unlink(Native(record.mLocalPath).c_str());
            return kAnswerFailed;
        }
        // From here on the path names the unpacked folder, which UpdateRestart lists as staging.
        record.mLocalPath = UnpackFolder(record.mLocalPath);
        Log(25, "Decompression complete");
        ++mCurrentIndex;
    }
    // Reached in the same call after a finished archive, so the next one starts without another
    // Update.
    if (size_t(mCurrentIndex) >= mPatchList.size()) {
        mState = kStateRestart;
        return kAnswerWorking;
    }
    const PatchRecord& record = mPatchList[size_t(mCurrentIndex)];
    Log(25, "Decompressing: %s", Native(FileNameOf(record.mLocalPath)).c_str());
    mDecompressionProgress = 0.0f;
    mDecompressionJob = new DecompressionJob{record.mLocalPath, {}};
    // Stored before the thread begins, because the progress callback reads it from there.
    gDecompressionServer.store(mSetup.mServer);
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "Patcher Decompression Thread";
    mDecompressionThread = Zo::Thread::Thread();
    if (mDecompressionThread.Begin(&DecompressionJob::Run, mDecompressionJob, &parameters) == 0) {
        delete mDecompressionJob;
        mDecompressionJob = nullptr;
        Fail(7, PatcherTexts::kErrorService, "Failed to create decompression thread");
        return kAnswerFailed;
    }
    // Set only once the thread runs; the destructor relies on it to know whether to wait.
    mDecompressing = true;
    return kAnswerWorking;
}

int32_t Patcher::UpdateRestart()
{
    if (mRestarted)
        return kAnswerRestarted; // started already: never a second instance
    const std::string executable = mSetup.mExecutable.empty() ? PatchRestart::RunningExecutable() : mSetup.mExecutable;
    const std::string infoPath = Native(GetPatchInfoPath());
    cPatchInfo info;
    info.mLogPath = Native(mSetup.mAppDataFolder + kLogFileName);
    if (mBinaryPatch != nullptr) {
        // The program's files go to the folder of the running executable, out of the folder
        // unpacked from the binary entry.
        info.mInstallFolder = PatchFiles::FolderOf(executable);
        info.mBinaryStaging = Native(mBinaryPatch->mLocalPath);
    }
    if (mBinaryPatch == nullptr || mPatchList.size() > 1) {
        info.mDataFolder = Native(mSetup.mDataFolder);
        // The staging folders keep the order of the chain; the binary entry is told apart by its
        // address in the list.
        for (const PatchRecord& record : mPatchList)
            if (&record != mBinaryPatch)
                info.mDataStaging.push_back(Native(record.mLocalPath));
    }
    // The list must be on disk before the start, since the new process is given only its path. An
    // unknown executable leaves nothing to start and fails here too.
    if (executable.empty() || !PatchInfoFile::Write(infoPath, info)) {
        SetError(8, PatcherTexts::kErrorFile);
        Log(150, "Failed to write patch info file '%s'", infoPath.c_str());
        SetStatusFormatted(PatcherTexts::kInfoNotWritten, 0, u"patch.info");
        return kAnswerFailed;
    }
    std::string program = executable;
    if (mBinaryPatch != nullptr) {
        // With a binary patch the new program runs from its staging folder under the name of the
        // running one: "/opt/g/play" and staging "/p/b1" give "/p/b1/play".
        program = Native(mBinaryPatch->mLocalPath) + "/" + PatchFiles::FileNameOf(executable);
        // KindOf does not follow links, so a link under that name is refused as well.
        if (PatchFiles::KindOf(program) != PatchFiles::Kind::kFile) {
            SetError(9, PatcherTexts::kErrorPatch);
            Log(150, "Binary patch retrieved, but .exe not found '%s'", program.c_str());
            SetStatusFormatted(PatcherTexts::kExeNotFound, 0, Wide(PatchFiles::FileNameOf(program)).c_str());
            return kAnswerFailed;
        }
    }
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), mSetup.mArguments.begin(), mSetup.mArguments.end());
    arguments.push_back("-upgrading");
    arguments.push_back("-patch:" + infoPath);
    // The joined text is for the log only; the start takes the vector, so spaces in a path need no
    // quoting.
    std::string command;
    for (const std::string& argument : arguments)
        command += (command.empty() ? "" : " ") + argument;
    Log(25, "Restarting to finish patch, command: '%s' path: '%s'", command.c_str(), program.c_str());
    if (!PatchRestart::StartProgram(arguments)) {
        Fail(kErrorRestartFailed, PatcherTexts::kErrorPatch, "Error: could not start the patched program '" + program + "'.");
        return kAnswerFailed;
    }
    // Set only after a successful start; the state stays kStateRestart, and later calls of Update
    // repeat the answer.
    mRestarted = true;
    return kAnswerRestarted;
}
