#pragma once
// The crash handler: on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP) it
// writes a text report into the report folder, running on an alternate signal stack so that a
// stack overflow is reported too, and then ends the process as its action says. Everything that
// is not safe inside a signal handler (host and user names, the module list, the folder) is
// prepared when it is installed.

#include "web/ICrashReporter.h"

#include <cstddef>
#include <cstdint>

class cReportWriter;

class cExceptionHandler
{
public:
    enum : int32_t
    {
        kActionEndWithSignal = 0, // the process ends with the signal's default action
        kActionExit = 1,          // _exit with the exit code
        kActionPassOn = 2,        // the signal goes to the action installed before this handler
    };
    static constexpr size_t kMaxListeners = 16;
    static constexpr size_t kMaxWriters = 4;

    // Installs the signal actions and the alternate stack of the calling thread; one handler per
    // process (a second one is not installed and Installed() tells so).
    cExceptionHandler();
    ~cExceptionHandler();
    cExceptionHandler(const cExceptionHandler&) = delete;
    cExceptionHandler& operator=(const cExceptionHandler&) = delete;

    bool Installed() const { return mInstalled; }
    // Off: no report is written, only the core file.
    void SetWriteReports(bool on) { mWriteReports = on; }
    void SetBuildInfo(const char* text);
    // At most 255 characters; "/" is appended unless the folder ends in "/", "\" or ":". The
    // folder is made (with its parents) when missing.
    void SetReportFolder(const char* folder);
    const char* ReportFolder() const { return mReportFolder; }
    void SetAction(int32_t action, int32_t exitCode);
    // Extra writers, owned by the caller and alive as long as the handler; without any the
    // default text writer is used.
    bool AddReportWriter(cReportWriter* writer);
    // Adds (told event 2, or 3 without a handler) or removes a listener; false when the list is
    // full (add) or the listener is not listed (remove).
    bool AddListener(ICrashListener* listener, bool add);
    // The report program run on each text report (crashreport beside the program by default);
    // null or a missing program: the handler's report stays as written.
    void SetReportProgram(const char* path);
    // The report program also writes an XML report beside the text one (Report_info, the same
    // sections); the XML writer allocates, so it never runs inside the handler.
    void SetXmlReport(bool on) { mXmlReport = on; }
    // A small ELF core file for gdb beside the reports ("... minidump.core"); on by default.
    void SetWriteCore(bool on) { mWriteCore = on; }
    bool XmlReport() const { return mXmlReport; }
    // How many crashes the report folder keeps: before a crash's reports and core file are
    // written, the oldest reports and core files beyond this count, less the new one, are removed
    // (of each kind: text and XML reports, core files). 0 keeps all; 10 by default.
    void SetKeptCrashes(size_t count) { mKeptCrashes = count; }
    size_t KeptCrashes() const { return mKeptCrashes; }
    // Reads the loaded modules again (after a plug-in was loaded).
    void RefreshModules();

    // The writer of the report being written (for listeners, events 4 and 5).
    cReportWriter* CurrentWriter() const { return mCurrentWriter; }

    // Called from the signal action.
    void HandleSignal(int signalNumber, void* info, void* context);

private:
    void WriteReport(cReportWriter& writer, int signalNumber, void* info, void* context);
    void TellListeners(int event);
    void RestorePreviousActions();
    void InstallActions();
    void RunReportProgram();
    void WriteCore(int signalNumber, void* info, void* context);
    void PruneOldCrashes();

    bool mInstalled = false;
    bool mXmlReport = false;
    bool mWriteReports = true;
    bool mWriteCore = true;
    size_t mKeptCrashes = 10;
    int64_t mCrashSeconds = 0; // local time of the crash, seconds since 1970
    int32_t mAction = kActionEndWithSignal;
    int32_t mExitCode = -1;
    cReportWriter* mWriters[kMaxWriters] = {};
    size_t mWriterCount = 0;
    ICrashListener* mListeners[kMaxListeners] = {};
    size_t mListenerCount = 0;
    cReportWriter* mCurrentWriter = nullptr;
    char mBuildInfo[256] = {};
    char mReportFolder[260] = {};
    char mReportName[17] = "Exception Report";
    char mReportProgram[4096] = {};
    char mLastTextReport[4096] = {};
};

// Installs the handler with the build info, sets the report folder to
// $XDG_STATE_HOME/quillmoor/crashes/ (~/.local/state/... without the variable) and action 2
// with exit code -1; with extra writers an XML report is written beside the text one. The
// handler lives until the process ends.
cExceptionHandler* InstallExceptionHandler(const char* buildInfo, bool withReportWriters = false);

// The process-wide handler, or null.
cExceptionHandler* GetExceptionHandler();

// Gives the calling thread an alternate signal stack, so that its stack overflow is reported;
// every thread that may crash calls it once when it starts.
void ArmCrashThread();

// The default report folder: $XDG_STATE_HOME/quillmoor/crashes/ or ~/.local/state/quillmoor/crashes/.
void DefaultReportFolder(char* out, size_t capacity);
