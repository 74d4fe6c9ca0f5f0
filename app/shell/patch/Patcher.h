#pragma once
// The patcher: brings the installation up to the build the web service names before the
// game starts. The launcher creates it, calls Init, then Update once per pass of its pump,
// and shows GetProgress, the status text and the error text.
//
// States: 0 waiting for the bootstrap reply (then the disk-space check and the first
// download), 1 downloading, 2 a download finished (next file or on to unpacking),
// 3 unpacking, 4 writing patch.info and restarting, 5 failed. Update answers 0 (no reply
// yet), 1 (nothing to patch: play), 2 (working), 3 (the patched program was started) or -1
// (failed, for ever). Every step is logged under the trace group "Patching" (25 progress,
// 50 information, 150 errors), which Init routes to "PatchLog.txt".
//
// Outside input is checked: a file name from a file_url must be a plain name (no "..",
// '\', control characters, query or fragment) and unique in the chain (code 2); a chain
// walk that comes back to a version fails (code 16); sizes are 64-bit and an error never
// reads as a size; a restart that cannot start fails (code 20) and takes the instance lock
// again.

#include "app/shell/patch/IPatchServices.h"
#include "app/shell/patch/PatcherTexts.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cPatchLog;

class Patcher : public Zo::Messaging::IHandler
{
public:
    enum State : int32_t
    {
        kStateInitial = 0,
        kStateDownloading = 1,
        kStateDownloaded = 2,
        kStateDecompressing = 3,
        kStateRestart = 4,
        kStateFailed = 5,
    };

    enum Answer : int32_t
    {
        kAnswerFailed = -1,
        kAnswerWaiting = 0,
        kAnswerNothingToDo = 1,
        kAnswerWorking = 2,
        kAnswerRestarted = 3,
    };

    // Where the patcher works and what it reaches; the launcher fills it from the App.
    struct Setup
    {
        ISeedvaultClient* mClient = nullptr;
        IPatchWebRequests* mWeb = nullptr;
        Zo::Messaging::MessageServer* mServer = nullptr;
        std::u16string mPatchesFolder; // with a final '/'
        std::u16string mAppDataFolder; // with a final '/'
        std::u16string mDataFolder;    // with a final '/'
        std::string mLocale;           // "en-us"
        std::string mRunningBuild = "5.2.0.44";
        // The program's arguments after argument 0, handed to the restarted program.
        std::vector<std::string> mArguments;
        // The running executable (empty: /proc/self/exe).
        std::string mExecutable;
        // Free bytes for the patches folder (null: statvfs); UINT64_MAX when unknown.
        std::function<uint64_t(const std::string& folder)> mFreeSpace;
        PatcherTexts::Lookup mTexts;
        // Route "Patching" to PatchLog.txt in the application data folder.
        bool mLogToFile = true;
    };

    static constexpr uint64_t kSpareBytes = 0x40000000ull;
    static constexpr float kRetryScoreLimit = 3.0f;

    explicit Patcher(Setup setup);
    ~Patcher() override;
    Patcher(const Patcher&) = delete;
    Patcher& operator=(const Patcher&) = delete;

    // Always false, so that other handlers see the same message.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    bool Init();
    bool Shutdown();
    void SetStatus(uint32_t stringId, int32_t code);
    void SetStatusFormatted(uint32_t stringId, int32_t code, ...);
    void SetError(int32_t code, uint32_t stringId);
    int32_t Update();
    float GetProgress() const;

    int32_t GetState() const { return mState; }
    int32_t GetErrorCode() const { return mErrorCode; }
    const std::u16string& GetStatusText() const { return mStatusText; }
    const std::u16string& GetErrorText() const { return mErrorText; }
    // The last error line logged ("" before any).
    const std::string& GetErrorLine() const { return mErrorLine; }
    const std::vector<PatchRecord>& GetPatchList() const { return mPatchList; }
    // A chain made elsewhere (checked when its files are fetched), as if the bootstrap reply
    // had given it.
    void SetPatchList(std::vector<PatchRecord> chain)
    {
        mPatchList = std::move(chain);
        mBootstrapReceived = true;
    }
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    // The path of patch.info in the patches folder.
    std::u16string GetPatchInfoPath() const;

private:
    void Log(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void OnLauncherInfo(Zo::Messaging::IMessageRC* message);
    void OnDownloadResult(Zo::Messaging::IMessageRC* message);
    int32_t UpdateInitial();
    int32_t UpdateDownloading();
    int32_t UpdateDownloaded();
    int32_t UpdateDecompressing();
    int32_t UpdateRestart();
    bool DownloadPatch(int32_t index);
    void StartFlush(cPatchDownloadResult* result);
    uint64_t NeededBytes() const;
    uint64_t FreeBytes() const;
    void AppendErrorSuffix();
    bool Fail(int32_t code, uint32_t stringId, const std::string& line);

    Setup mSetup;
    int32_t mState = kStateInitial;
    std::u16string mStatusText;
    bool mBootstrapReceived = false;
    std::vector<PatchRecord> mPatchList;
    PatchRecord* mBinaryPatch = nullptr;
    bool mDownloadFinished = false;
    bool mRestarted = false;
    bool mRegistered = false;
    int32_t mCurrentIndex = 0;
    uint64_t mCurrentSize = 0;
    uint64_t mTotalSize = 0;
    uint64_t mCompletedBytes = 0;
    uint64_t mReceivedBytes = 0;
    uint64_t mResumeOffset = 0;
    float mDecompressionProgress = 0.0f;
    Zo::StdC::Stopwatch mStopwatch;
    Zo::Thread::Thread mDecompressionThread;
    bool mDecompressing = false;
    struct DecompressionJob;
    DecompressionJob* mDecompressionJob = nullptr;
    int32_t mErrorCode = 0;
    std::u16string mErrorText;
    std::string mErrorLine;
    LargeFileStream* mStream = nullptr;
    cPatchDownloadResult* mFlushJob = nullptr;
    cPatchLog* mLog = nullptr;
};
