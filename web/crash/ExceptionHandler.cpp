/*
 * Catches fatal signals, writes reports and a core file about the crash, then ends the process or
 * lets the signal go on. The constructor collects beforehand what the handler will need and
 * installs one action for all the signals. OnFatalSignal passes a crash to HandleSignal, which
 * tells the listeners, prunes old files, writes the new ones and acts on mAction. Listeners are
 * called there under a guard that jumps back when they fault, while a fault in the report itself
 * goes to the earlier actions. gHandler names the one registered handler; stack bounds and
 * alternate stacks are kept per thread by ArmCrashThread.
 */
#include "web/crash/ExceptionHandler.h"

#include "web/crash/CoreFile.h"
#include "web/crash/CrashReport.h"
#include "web/crash/ReportWriter.h"
#include "web/crash/SafeText.h"

#include "Core/AxlKernel/system/SharedLibrary.h"
#include "Core/AxlKernel/thread/ThreadHandle.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <atomic>
#include <cerrno>
#include <cpuid.h>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <pthread.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <string>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// The position in this list is also the index into gPrevious and into the actions saved by
// CallListenersGuarded.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
// The whole report, with unwinding and listeners, runs on this stack after a crash. The same
// constant is the length given to munmap, so allocation and release have to agree on it.
constexpr size_t kAltStackSize = 256 * 1024;
constexpr size_t kMaxModules = 512;
constexpr int kMaxFrames = 127;

// Everything the handler needs that is not safe to find out inside it.
struct sPrepared
{
    char mHost[256] = {};
    char mFullHost[256] = {};
    char mUser[64] = {};
    utsname mSystem = {};
    bool mHaveSystem = false;
    long mCpuCount = 0;
    unsigned mProcessorLevel = 0;
    unsigned mProcessorRevision = 0;
    char mProgramPath[4096] = {};
    long mUtcOffset = 0;
};

// The loaded modules, read again when a plug-in comes or goes: the list being filled is never
// the one a crash reads.
struct sModuleList
{
    sCrashModule mModules[kMaxModules];
    size_t mCount = 0;
};
// Kept in static storage, so that reading the modules needs no allocation and no large stack.
// gCurrentModules tells which of the two is complete.
sModuleList gModuleLists[2];
std::atomic<int> gCurrentModules{0};
// Held by those who fill a list, not by those who read one: a crash in the middle of a refresh
// would otherwise wait for a lock that its own thread holds.
std::mutex gModulesRefresh;

const sModuleList& Modules()
{
    return gModuleLists[gCurrentModules.load()];
}

sPrepared gPrepared;
// Set by the first handler constructed and cleared by that one's destructor. The signal action and
// the module hook are plain functions and reach the object through it.
cExceptionHandler* gHandler = nullptr;
struct sigaction gPrevious[kSignalCount];
// 1 while a thread is working on a crash; HandleSignal uses it to hold back the others.
std::atomic<int> gHandling{0};

// Bounds of the thread's ordinary stack, mHigh being one past its end. mHigh stays 0 where
// ArmCrashThread has not recorded them, and WriteReport tests for that.
struct sThreadStack
{
    uint64_t mLow = 0;
    uint64_t mHigh = 0;
    uint64_t mGuard = 0;
};
thread_local sThreadStack tStack;

// The alternate stack a thread was given, released when the thread ends.
struct sAltStack
{
    void* mMemory = nullptr;
    ~sAltStack()
    {
        if (!mMemory)
            return;
        // Switched off before the memory goes, since a signal late in the thread's life would
        // otherwise be given an unmapped stack.
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(mMemory, kAltStackSize);
    }
};
thread_local sAltStack tAltStack;

// There is one jump target for the process, so guarded runs must not overlap. During a crash
// gHandling keeps other threads out.
sigjmp_buf gListenerJump;
volatile sig_atomic_t gListenerGuarded = 0;

// Called by dl_iterate_phdr for each loaded object; returning 0 asks for the next one. Objects
// beyond kMaxModules are left out of the list.
int CollectModule(dl_phdr_info* info, size_t, void* data)
{
    sModuleList& list = *static_cast<sModuleList*>(data);
    if (list.mCount >= kMaxModules)
        return 0;
    // The extent runs from the lowest to the highest loaded byte, gaps included: segments at 0 to
    // 0x1000 and 0x2000 to 0x2500 give a size of 0x2500. high stays 0 when nothing is loadable.
    uint64_t low = UINT64_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        if (segment.p_vaddr < low)
            low = segment.p_vaddr;
        if (segment.p_vaddr + segment.p_memsz > high)
            high = segment.p_vaddr + segment.p_memsz;
    }
    if (high == 0)
        return 0;
    sCrashModule& module = list.mModules[list.mCount++];
    // The slot may still hold a module from an earlier reading, and mEntry is not set on every
    // path below.
    module = sCrashModule();
    module.mBase = info->dlpi_addr + low;
    module.mSize = high - low;
    // The loader gives the main program an empty name. Its path comes from gPrepared, so Prepare
    // has to fill that in before it reads the modules.
    const char* name = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : gPrepared.mProgramPath;
    CopyText(module.mPath, sizeof module.mPath, name);
    // With low at 0 the ELF header is expected at the load address itself. A program linked at a
    // fixed address has a dlpi_addr of 0 and a low that is not 0, and reading its header there
    // would fault.
    if (low == 0) {
        const ElfW(Ehdr)* header = reinterpret_cast<const ElfW(Ehdr)*>(info->dlpi_addr);
        if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_entry != 0)
            module.mEntry = info->dlpi_addr + header->e_entry;
    }
    return 0;
}

void ReadModules()
{
    std::lock_guard<std::mutex> lock(gModulesRefresh);
    sModuleList& list = gModuleLists[1 - gCurrentModules.load()];
    list.mCount = 0;
    dl_iterate_phdr(&CollectModule, &list);
    // Switched after the filling, so a crash in between still reads the former, complete list.
    gCurrentModules.store(1 - gCurrentModules.load());
}

void OnModulesChanged()
{
    if (gHandler)
        gHandler->RefreshModules();
}

// Runs in ordinary context while the handler is constructed. User look-up and time zone conversion
// may take locks or allocate, which a signal handler must not count on being able to do.
void Prepare()
{
    // A name that is cut short may come without a terminator; the byte kept back is still zero and
    // supplies it.
    gethostname(gPrepared.mHost, sizeof gPrepared.mHost - 1);
    CopyText(gPrepared.mFullHost, sizeof gPrepared.mFullHost, gPrepared.mHost);
    // Cut after the copy above, so box.lan leaves box in mHost for the file names and box.lan in
    // mFullHost for the report.
    if (char* dot = std::strchr(gPrepared.mHost, '.'))
        *dot = 0;
    gPrepared.mHaveSystem = uname(&gPrepared.mSystem) == 0;
    // The domain is added just to a host name without a dot. The text (none) is what the kernel
    // reports when no domain is set.
    if (gPrepared.mHaveSystem && gPrepared.mSystem.domainname[0] && std::strcmp(gPrepared.mSystem.domainname, "(none)") != 0 &&
        !std::strchr(gPrepared.mFullHost, '.')) {
        size_t length = std::strlen(gPrepared.mFullHost);
        std::snprintf(gPrepared.mFullHost + length, sizeof gPrepared.mFullHost - length, ".%s",
                      gPrepared.mSystem.domainname);
    }
    passwd entry;
    passwd* found = nullptr;
    char buffer[1024];
    // When the user has no entry, or one too large for the buffer, mUser stays empty and the
    // report leaves the line out.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        CopyText(gPrepared.mUser, sizeof gPrepared.mUser, found->pw_name);
    gPrepared.mCpuCount = sysconf(_SC_NPROCESSORS_ONLN);
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 packs family, model and stepping into one number, with extra high parts for some
    // families. For 0x906ea the family is 6, the model 0xe + (9 << 4) = 0x9e and the stepping 0xa,
    // which makes the revision 0x9e0a.
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        unsigned family = (a >> 8) & 15, model = (a >> 4) & 15;
        if (family == 15)
            family += (a >> 20) & 255;
        if (family == 6 || family >= 15)
            model += ((a >> 16) & 15) << 4;
        gPrepared.mProcessorLevel = family;
        gPrepared.mProcessorRevision = (model << 8) | (a & 15);
    }
    ssize_t length = readlink("/proc/self/exe", gPrepared.mProgramPath, sizeof gPrepared.mProgramPath - 1);
    // readlink writes no terminator. After a failure the length is -1 and the path becomes empty.
    gPrepared.mProgramPath[length > 0 ? length : 0] = 0;
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    // The handler adds this offset to the UTC clock and so needs no localtime_r during a crash.
    gPrepared.mUtcOffset = local.tm_gmtoff;
    ReadModules();
}

// Cuts the path at each slash in turn: /a/b/ makes /a and then /a/b. Text after the last slash is
// not made into a folder, so the path has to end with one. It must not be empty either, as the
// walk starts at the second character. A folder that exists makes mkdir fail, which is ignored.
void MakeFolders(const char* folder)
{
    char path[260];
    CopyText(path, sizeof path, folder);
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/')
            continue;
        *p = 0;
        mkdir(path, 0700);
        *p = '/';
    }
}

void OnFatalSignal(int signalNumber, siginfo_t* info, void* context)
{
    if (gHandler)
        gHandler->HandleSignal(signalNumber, info, context);
}

void OnListenerFault(int, siginfo_t*, void*)
{
    // The jump leaves the listener's frames without running destructors, so locks and memory held
    // there stay as they were at the fault.
    if (gListenerGuarded)
        siglongjmp(gListenerJump, 1);
    _exit(127);
}

// Runs the listeners with a temporary handler that turns a fault into a jump back here.
bool CallListenersGuarded(cExceptionHandler& handler, ICrashListener* const* listeners, size_t count, int event)
{
    struct sigaction guard = {};
    guard.sa_sigaction = &OnListenerFault;
    // SA_ONSTACK lets the guard also work for a listener that runs out of ordinary stack.
    guard.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&guard.sa_mask);
    struct sigaction saved[kSignalCount];
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &guard, &saved[i]);
    bool completed = true;
    // Gives 0 on the direct call and 1 after the jump from OnListenerFault. The second argument
    // saves the signal mask, which the jump restores, so the signal is not left blocked for the
    // next guarded run. A fault ends the loop: the listeners after the one that faulted are not
    // called for this event.
    if (sigsetjmp(gListenerJump, 1) == 0) {
        // Set after sigsetjmp, so that OnListenerFault cannot jump to a target that has not been
        // filled in.
        gListenerGuarded = 1;
        for (size_t i = 0; i < count; ++i) {
            listeners[i]->OnCrashEvent(handler, event);
            // For this event a listener is also asked for its section, as long as a report is
            // open.
            if (event == ICrashListener::kExtraBegins && handler.CurrentWriter())
                listeners[i]->WriteCrashSection(*handler.CurrentWriter());
        }
    } else {
        completed = false;
    }
    gListenerGuarded = 0;
    // Done on both paths, so a later fault in the report no longer lands in the listener guard.
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &saved[i], nullptr);
    return completed;
}

// Reads the status file with plain system calls, which also work when the heap is damaged. The
// kernel writes 0 when nobody traces the process, and a process number does not begin with 0, so
// the first digit decides. An unreadable file counts as no debugger.
bool DebuggerPresent()
{
    int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[4096];
    ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0)
        return false;
    text[length] = 0;
    const char* tracer = std::strstr(text, "TracerPid:");
    if (!tracer)
        return false;
    // The length of the text TracerPid: that was just found.
    tracer += 10;
    while (*tracer == ' ' || *tracer == '\t')
        ++tracer;
    return *tracer >= '1' && *tracer <= '9';
}

const sCrashModule* ModuleOf(uint64_t address)
{
    const sModuleList& list = Modules();
    for (size_t i = 0; i < list.mCount; ++i) {
        const sCrashModule& module = list.mModules[i];
        // Written as a difference so that mBase + mSize cannot overflow. The end is excluded, so
        // an address right behind one module is not credited to it.
        if (address >= module.mBase && address - module.mBase < module.mSize)
            return &module;
    }
    return nullptr;
}

void WriteKeyNumber(cReportWriter& writer, const char* key, uint64_t value, const char* suffix = "")
{
    cSafeText text;
    text.AddUnsigned(value).Add(suffix);
    writer.WriteKeyValue(key, text.Text());
}

} // namespace

cExceptionHandler::cExceptionHandler()
{
    // A handler made while another is registered stays passive. mInstalled is not set here, so its
    // destructor leaves the actions and hooks of the first one alone.
    if (gHandler)
        return;
    Prepare();
    gHandler = this;
    ArmCrashThread();
    // Every thread the core starts gets its alternate stack too.
    Zo::Thread::SetThreadStartHook(&ArmCrashThread);
    Axl::SetModuleListHook(&OnModulesChanged);
    // From here on a signal can arrive at any moment, so gPrepared, gHandler and this thread's
    // alternate stack have to be ready before.
    InstallActions();
    mInstalled = true;
    DefaultReportFolder(mReportFolder, sizeof mReportFolder);
    // The report program beside the program, or in the build tree's folder next to it.
    std::string folder = gPrepared.mProgramPath;
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, which leaves the folder empty.
    // The loop then chooses nothing instead of looking in the current directory.
    folder = folder.substr(0, folder.rfind('/') + 1);
    for (const char* candidate : {"crashreport", "../crashreport/crashreport"}) {
        std::string path = folder + candidate;
        if (!folder.empty() && access(path.c_str(), X_OK) == 0) {
            SetReportProgram(path.c_str());
            break;
        }
    }
}

cExceptionHandler::~cExceptionHandler()
{
    if (!mInstalled)
        return;
    // The signals are given back first, and gHandler is cleared after the hooks are gone.
    RestorePreviousActions();
    Zo::Thread::SetThreadStartHook(nullptr);
    Axl::SetModuleListHook(nullptr);
    gHandler = nullptr;
}

void cExceptionHandler::InstallActions()
{
    struct sigaction action = {};
    action.sa_sigaction = &OnFatalSignal;
    // SA_ONSTACK moves the handler to the alternate stack; after a stack overflow there is no room
    // for its frame on the ordinary one. SA_SIGINFO selects the form with the signal's details and
    // the saved registers.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Must not run twice without RestorePreviousActions in between: gPrevious would then hold
    // OnFatalSignal itself, and a fault inside the report would come back here.
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
}

void cExceptionHandler::RestorePreviousActions()
{
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
}

// Null leaves the text empty, and WriteReport then writes a Build info section without content.
void cExceptionHandler::SetBuildInfo(const char* text)
{
    std::memset(mBuildInfo, 0, sizeof mBuildInfo);
    if (text)
        CopyText(mBuildInfo, sizeof mBuildInfo, text);
}

void cExceptionHandler::SetReportFolder(const char* folder)
{
    NormaliseReportFolder(folder, mReportFolder, sizeof mReportFolder);
    // The folders are made when the setting changes, so a crash finds them in place.
    if (mReportFolder[0])
        MakeFolders(mReportFolder);
}

void cExceptionHandler::SetReportProgram(const char* path)
{
    std::memset(mReportProgram, 0, sizeof mReportProgram);
    if (path)
        CopyText(mReportProgram, sizeof mReportProgram, path);
}

// Starts the external program on the text report just written and waits for it. It takes the path
// from mLastTextReport, so WriteReport has to run first, and an empty program or report path makes
// this a no-op.
void cExceptionHandler::RunReportProgram()
{
    if (!mReportProgram[0] || !mLastTextReport[0])
        return;
    pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        char xml[] = "--xml";
        char* const withXml[] = {mReportProgram, xml, mLastTextReport, nullptr};
        char* const textOnly[] = {mReportProgram, mLastTextReport, nullptr};
        char* const* argv = mXmlReport ? withXml : textOnly;
        // The program gets an empty environment, so no variable of the crashed process affects it.
        char* const envp[] = {nullptr};
        execve(mReportProgram, argv, envp);
        // Reached when execve fails. _exit avoids running the exit handlers of the crashed process
        // a first time in its copy.
        _exit(127);
    }
    // At most ten seconds; a program that takes longer is stopped and the report stays as the
    // handler wrote it.
    for (int waited = 0; waited < 1000; ++waited) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        // Apart from an interrupted call, an error means that the child cannot be waited for, so
        // further turns would gain nothing.
        if (done == child || (done < 0 && errno != EINTR))
            return;
        // 10 ms a turn, which over 1000 turns makes the ten seconds.
        timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL);
    // Collects the killed child, so that it does not remain as a zombie.
    waitpid(child, nullptr, 0);
}

void cExceptionHandler::SetAction(int32_t action, int32_t exitCode)
{
    mAction = action;
    mExitCode = exitCode;
}

// Stores the pointer and takes no ownership, so the writer has to live as long as a crash may use
// it. Once one is registered, HandleSignal uses the registered writers instead of its own text
// writer and does not start the report program.
bool cExceptionHandler::AddReportWriter(cReportWriter* writer)
{
    if (!writer || mWriterCount >= kMaxWriters)
        return false;
    mWriters[mWriterCount++] = writer;
    return true;
}

// Adds or removes a listener by its address. Adding one that is already there succeeds without a
// second notification; removing an unknown one, adding to a full list and passing null give false.
// The listener is not owned and has to be removed before it is destroyed.
bool cExceptionHandler::AddListener(ICrashListener* listener, bool add)
{
    if (!listener)
        return false;
    size_t at = 0;
    while (at < mListenerCount && mListeners[at] != listener)
        ++at;
    if (add) {
        if (at < mListenerCount)
            return true;
        if (mListenerCount >= kMaxListeners)
            return false;
        mListeners[mListenerCount++] = listener;
        // A direct call without the guard: a fault in here is handled as an ordinary crash of the
        // program.
        listener->OnCrashEvent(*this, mInstalled ? ICrashListener::kHandlerInstalled : ICrashListener::kNoHandler);
        return true;
    }
    if (at == mListenerCount)
        return false;
    // Closes the gap and keeps the order in which listeners are called: A, B, C without B becomes
    // A, C.
    for (size_t i = at + 1; i < mListenerCount; ++i)
        mListeners[i - 1] = mListeners[i];
    mListeners[--mListenerCount] = nullptr;
    return true;
}

void cExceptionHandler::RefreshModules()
{
    ReadModules();
}

void cExceptionHandler::TellListeners(int event)
{
    CallListenersGuarded(*this, mListeners, mListenerCount, event);
}

// Handles one crash from start to end on the thread that received the signal. The earlier actions
// come back first, then the files are written between the two listener events, and mAction decides
// how the process goes on.
void cExceptionHandler::HandleSignal(int signalNumber, void* rawInfo, void* context)
{
    // A second thread crashing while a report is written waits for the first to end the process.
    if (gHandling.exchange(1) != 0) {
        for (;;)
            pause();
    }
    // A fault inside the report goes to the actions that were there before.
    RestorePreviousActions();
    // The kernel blocks a signal while its handler runs, and a fault whose signal is blocked ends
    // the process at once. Unblocking the whole set is what lets a fault inside the report reach
    // the restored actions.
    sigset_t fatal;
    sigemptyset(&fatal);
    for (int s : kSignals)
        sigaddset(&fatal, s);
    pthread_sigmask(SIG_UNBLOCK, &fatal, nullptr);
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Taken once, so the reports and the core file of one crash carry the same time in their
    // names.
    mCrashSeconds = static_cast<int64_t>(now.tv_sec) + gPrepared.mUtcOffset;

    TellListeners(ICrashListener::kCrashBegins);
    PruneOldCrashes();
    if (mWriteReports && mWriterCount == 0) {
        // Lives on the handler's stack, so no memory has to be requested from a heap that may be
        // damaged.
        cTextReportWriter writer;
        WriteReport(writer, signalNumber, rawInfo, context);
        RunReportProgram();
    } else if (mWriteReports) {
        for (size_t i = 0; i < mWriterCount; ++i)
            WriteReport(*mWriters[i], signalNumber, rawInfo, context);
    }
    if (mWriteCore)
        WriteCore(signalNumber, rawInfo, context);
    TellListeners(ICrashListener::kCrashReported);

    const siginfo_t* info = static_cast<const siginfo_t*>(rawInfo);
    // Ends without exit handlers or static destructors, which could hang or fault again in a
    // crashed process.
    if (mAction == kActionExit)
        _exit(mExitCode);
    // With the default action in place, the signal that comes again ends the process, and its
    // parent sees the real cause. For other settings the actions restored above receive it.
    if (mAction == kActionEndWithSignal) {
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signalNumber, &fallback, nullptr);
    }
    gHandling.store(0);
    // A signal sent by a process (abort, kill) is raised again, and so is a breakpoint trap (its
    // instruction has already run); a fault recurs on return.
    if (info->si_code <= 0 || signalNumber == SIGTRAP)
        raise(signalNumber);
}

// Runs before the new files are written, hence one less than the limit: with 5 crashes to keep, it
// asks for 4 old ones and the present one makes 5. Each kind of file is counted on its own, and 0
// turns pruning off.
void cExceptionHandler::PruneOldCrashes()
{
    if (mKeptCrashes == 0)
        return;
    cSafeText prefix;
    prefix.Add(mReportName).AddChar(' ');
    for (const char* suffix : {" exception.txt", " exception.xml", " minidump.core"})
        PruneCrashFiles(mReportFolder, prefix.Text(), suffix, mKeptCrashes - 1);
}

void cExceptionHandler::WriteCore(int signalNumber, void* rawInfo, void* context)
{
    const siginfo_t* info = static_cast<const siginfo_t*>(rawInfo);
    cSafeText path;
    MakeReportFileName(path, mReportFolder, mReportName, gPrepared.mHost, CrashTimeFromSeconds(mCrashSeconds), ".core",
                       "minidump");
    sCoreThread thread;
    thread.mSignal = signalNumber;
    thread.mCode = info->si_code;
    thread.mErrno = info->si_errno;
    thread.mContext = context;
    // tStack belongs to the current thread, which is the crashed one, because the handler runs on
    // the thread that faulted.
    thread.mStackLow = tStack.mLow;
    thread.mStackHigh = tStack.mHigh;
    WriteCoreFile(path.Text(), thread);
}

// Writes one complete report, from build info to the listeners' extra data, through the given
// writer. The registers come from the context saved by the kernel, so they show the moment of the
// crash and not the handler. When the file cannot be opened, nothing is written and the caller
// goes on.
void cExceptionHandler::WriteReport(cReportWriter& writer, int signalNumber, void* rawInfo, void* rawContext)
{
    const siginfo_t* info = static_cast<const siginfo_t*>(rawInfo);
    ucontext_t* context = static_cast<ucontext_t*>(rawContext);
    const greg_t* registers = context->uc_mcontext.gregs;

    sCrashTime time = CrashTimeFromSeconds(mCrashSeconds);

    cSafeText path;
    MakeReportFileName(path, mReportFolder, mReportName, gPrepared.mHost, time, writer.GetExtension());
    if (!writer.Open(path.Text()))
        return;
    // Remembers the path for RunReportProgram. One that does not fit is stored as empty and not
    // cut short, so the program is not started on a wrong name.
    if (std::strcmp(writer.GetExtension(), ".txt") == 0) {
        std::memset(mLastTextReport, 0, sizeof mLastTextReport);
        std::memcpy(mLastTextReport, path.Text(), path.Length() < sizeof mLastTextReport ? path.Length() : 0);
    }
    // Lets listeners reach the open report in the Extra section; cleared again once the file is
    // closed.
    mCurrentWriter = &writer;
    writer.BeginReport("Exception Report");

    writer.BeginSection("Build info");
    if (mBuildInfo[0])
        writer.WriteText(mBuildInfo, true);
    writer.EndSection("Build info");

    writer.BeginSection("System info");
    if (gPrepared.mFullHost[0])
        writer.WriteKeyValue("Computer name", gPrepared.mFullHost);
    if (gPrepared.mUser[0])
        writer.WriteKeyValue("User name", gPrepared.mUser);
    writer.WriteKeyValue("ZO_PLATFORM", "Linux on x86-64");
    if (gPrepared.mHaveSystem) {
        writer.WriteKeyValue("OS name", gPrepared.mSystem.sysname);
        writer.WriteKeyValue("OS version number", gPrepared.mSystem.release);
        writer.WriteKeyValue("OS service pack", gPrepared.mSystem.version);
    }
    writer.WriteKeyValue("Debugger present", DebuggerPresent() ? "yes" : "no");
    WriteKeyNumber(writer, "CPU count", static_cast<uint64_t>(gPrepared.mCpuCount > 0 ? gPrepared.mCpuCount : 0));
    writer.WriteKeyValue("Processor type", "x86-64");
    WriteKeyNumber(writer, "Processor level", gPrepared.mProcessorLevel);
    WriteKeyNumber(writer, "Processor revision", gPrepared.mProcessorRevision);
    struct sysinfo memory;
    if (sysinfo(&memory) == 0) {
        // sysinfo counts in units of mem_unit bytes, and 0 is taken as 1.
        uint64_t unit = memory.mem_unit ? memory.mem_unit : 1;
        uint64_t total = memory.totalram * unit, free = memory.freeram * unit;
        // With 16000 in total and 4000 free this is 75%. Memory the kernel uses for its file cache
        // is not free and so counts as load. A total of 0 skips the division.
        WriteKeyNumber(writer, "Memory load", total ? (total - free) * 100 / total : 0, "%");
        WriteKeyNumber(writer, "Total physical memory", total / 1048576, " Mb");
        WriteKeyNumber(writer, "Available physical memory", free / 1048576, " Mb");
        WriteKeyNumber(writer, "Total page file memory", memory.totalswap * unit / 1048576, " Mb");
        WriteKeyNumber(writer, "Available page file memory", memory.freeswap * unit / 1048576, " Mb");
        WriteKeyNumber(writer, "Total virtual memory", (memory.totalram + memory.totalswap) * unit / 1048576, " Mb");
        WriteKeyNumber(writer, "Free virtual memory", (memory.freeram + memory.freeswap) * unit / 1048576, " Mb");
    }
    writer.EndSection("System info");

    writer.BeginSection("Application info");
    writer.WriteKeyValue("Language", "C++20");
#if defined(__clang__)
    writer.WriteKeyValue("Compiler", "Clang " __clang_version__);
#else
    writer.WriteKeyValue("Compiler", "GCC " __VERSION__);
#endif
    if (gPrepared.mProgramPath[0] && std::strlen(gPrepared.mProgramPath) < 260)
        writer.WriteKeyValue("App path", gPrepared.mProgramPath);
    writer.EndSection("Application info");

    uint64_t rip = static_cast<uint64_t>(registers[REG_RIP]);
    uint64_t rsp = static_cast<uint64_t>(registers[REG_RSP]);
    uint64_t faultAddress = reinterpret_cast<uint64_t>(info->si_addr);
    // On x86, bit 1 of the page fault error code is set when the access was a write.
    bool writing = (registers[REG_ERR] & 2) != 0;
    bool overflow = false;
    // A signal sent by a process carries the sender, not a fault address.
    const bool sent = info->si_code <= 0;
    // With known bounds, a fault near the low end of the stack counts as overflow: less than a
    // page above mLow, or below it by up to the guard size plus 64 KB. For mLow 0x10000000 and a
    // guard of 0x1000 that is 0xffef000 up to, but not including, 0x10001000. Without bounds, the
    // fault has to lie at the stack pointer or less than 64 KB below it.
    if (signalNumber == SIGSEGV && !sent) {
        if (tStack.mHigh != 0)
            overflow = faultAddress < tStack.mLow + 4096 && faultAddress + tStack.mGuard + 65536 >= tStack.mLow;
        else
            overflow = faultAddress <= rsp + 4096 && rsp - faultAddress < 65536 && faultAddress + 65536 > rsp;
    }

    writer.BeginSection("Exception info");
    {
        cSafeText date, clock, type, address;
        // Month first, then day, then the last two digits of the year.
        date.AddUnsigned(static_cast<uint64_t>(time.mMonth), 2).AddChar('-');
        date.AddUnsigned(static_cast<uint64_t>(time.mDay), 2).AddChar('-');
        date.AddUnsigned(static_cast<uint64_t>(time.mYear % 100), 2);
        clock.AddUnsigned(static_cast<uint64_t>(time.mHour), 2).AddChar('.');
        clock.AddUnsigned(static_cast<uint64_t>(time.mMinute), 2).AddChar('.');
        clock.AddUnsigned(static_cast<uint64_t>(time.mSecond), 2);
        // Sender and fault address share storage in siginfo_t, so the sender's fields are read
        // just for a sent signal. The last argument marks a signal the process sent to itself, as
        // abort does.
        ExceptionTypeText(type, signalNumber, info->si_code, faultAddress, writing, overflow, sent ? info->si_pid : 0,
                          sent ? info->si_uid : 0, sent && info->si_pid == getpid());
        FormatCodeAddress(address, rip, Modules().mModules, Modules().mCount);
        writer.WriteKeyValue("date", date.Text());
        writer.WriteKeyValue("time", clock.Text());
        writer.WriteKeyValue("type", type.Text());
        writer.WriteKeyValue("address", address.Text());
    }
    writer.EndSection("Exception info");

    writer.BeginSection("Call stack");
    {
        unw_cursor_t cursor;
        int frames = 0;
        // Starts at the saved context, so the handler's own frames do not appear. The flag tells
        // libunwind that the first address is the interrupted instruction and not a return
        // address.
        if (unw_init_local2(&cursor, context, UNW_INIT_SIGNAL_FRAME) == 0) {
            do {
                unw_word_t ip = 0;
                if (unw_get_reg(&cursor, UNW_REG_IP, &ip) < 0 || ip == 0)
                    break;
                // Return addresses point after the call: name the call itself.
                uint64_t lookup = frames == 0 ? ip : ip - 1;
                writer.BeginSection("Callstack entry");
                // Just this look-up uses the adjusted address; the text below shows ip as it was
                // unwound.
                const sCrashModule* module = ModuleOf(lookup);
                // The empty text keeps the lines of an entry in the same order when no module
                // holds the address.
                writer.WriteText(module ? module->mPath : "", true);
                cSafeText address;
                FormatCodeAddress(address, ip, Modules().mModules, Modules().mCount);
                writer.WriteText(address.Text(), true);
                char name[512];
                unw_word_t offset = 0;
                // The name is written as libunwind gives it, still mangled. Demangling allocates,
                // and the heap may be what broke. A frame without a known name just lacks this
                // line.
                if (unw_get_proc_name(&cursor, name, sizeof name, &offset) == 0) {
                    cSafeText function;
                    function.Add(name).Add(" + ").AddUnsigned(offset);
                    writer.WriteText(function.Text(), true);
                }
                writer.EndSection("Callstack entry");
                // unw_step gives 0 after the last frame and a negative number on failure; both end
                // the list with the frames found so far. kMaxFrames cuts off a runaway recursion.
                ++frames;
            } while (frames < kMaxFrames && unw_step(&cursor) > 0);
        }
        if (frames == 0)
            writer.WriteText("Callstack not available", true);
    }
    writer.EndSection("Call stack");

    writer.BeginSection("Stack data");
    // With known bounds, a stack pointer outside them is reported as such instead of dumping what
    // it points to.
    if (tStack.mHigh != 0 && (rsp < tStack.mLow || rsp >= tStack.mHigh)) {
        writer.WriteText("Stack pointer appears to point to invalid memory.", true);
    } else {
        // Takes 256 bytes on each side, cut to the stack and widened to full rows of 16. An rsp of
        // 0x7ffc1238 well inside the stack gives 0x7ffc1130 to 0x7ffc1340, which is 0x210 bytes.
        uint64_t from = rsp - 256, to = rsp + 256;
        if (tStack.mHigh != 0) {
            if (from < tStack.mLow)
                from = tStack.mLow;
            if (to > tStack.mHigh)
                to = tStack.mHigh;
        }
        from &= ~uint64_t(15);
        to = (to + 15) & ~uint64_t(15);
        WriteMemoryDump(writer, from, to - from, rsp, nullptr);
    }
    writer.EndSection("Stack data");

    // Without the report program there is no disassembler here: the code bytes around the crash
    // instruction, the first byte of the instruction marked.
    writer.BeginSection("Instruction data");
    WriteMemoryDump(writer, rip - 128, 256, rip, nullptr);
    writer.EndSection("Instruction data");

    // Names and slots are paired by index, so both arrays have to keep the same order and length.
    static const char* const kRegisterNames[] = {"rip", "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "rbp", "rsp",
                                                 "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15", "eflags"};
    const int kRegisterSlots[] = {REG_RIP, REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI, REG_RBP, REG_RSP,
                                  REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_EFL};
    writer.BeginSection("Registers");
    for (size_t i = 0; i < sizeof kRegisterSlots / sizeof kRegisterSlots[0]; ++i) {
        cSafeText value;
        value.AddHex(static_cast<uint64_t>(registers[kRegisterSlots[i]]), 16);
        writer.WriteKeyValue(kRegisterNames[i], value.Text());
    }
    writer.EndSection("Registers");

    writer.BeginSection("Modules");
    WriteModules(writer, Modules().mModules, Modules().mCount);
    writer.EndSection("Modules");

    writer.BeginSection("Register memory");
    {
        const uint64_t values[] = {
            static_cast<uint64_t>(registers[REG_RAX]), static_cast<uint64_t>(registers[REG_RBX]),
            static_cast<uint64_t>(registers[REG_RCX]), static_cast<uint64_t>(registers[REG_RDX]),
            static_cast<uint64_t>(registers[REG_RSI]), static_cast<uint64_t>(registers[REG_RDI]),
            static_cast<uint64_t>(registers[REG_RBP])};
        // Adding 1 skips rip, so the next seven names, rax to rbp, line up with the values.
        // Reordering kRegisterNames would put wrong names here.
        WriteRegisterMemory(writer, kRegisterNames + 1, values, 7);
    }
    writer.EndSection("Register memory");

    writer.BeginSection("Extra");
    // Comparing the position before and after shows whether a listener wrote anything at all.
    int64_t before = writer.Tell();
    // When the first event ends in a fault, the second is not sent and the report says that the
    // data is incomplete.
    bool completed = CallListenersGuarded(*this, mListeners, mListenerCount, ICrashListener::kExtraBegins) &&
                     CallListenersGuarded(*this, mListeners, mListenerCount, ICrashListener::kExtraEnds);
    if (!completed)
        writer.WriteText("Extra data is not complete due to an exception generated by some client.", true);
    else if (writer.Tell() == before)
        writer.WriteText("<none>", true);
    writer.EndSection("Extra");

    writer.EndReport();
    writer.Close();
    mCurrentWriter = nullptr;
}

// The handler is created once and not deleted here, so it still catches crashes while the process
// shuts down. Later calls return it as it is and ignore their arguments. The result may be a
// passive handler, so callers check Installed().
cExceptionHandler* InstallExceptionHandler(const char* buildInfo, bool withReportWriters)
{
    static cExceptionHandler* handler = nullptr;
    if (handler)
        return handler;
    handler = new cExceptionHandler();
    handler->SetBuildInfo(buildInfo);
    handler->SetXmlReport(withReportWriters);
    char folder[260];
    DefaultReportFolder(folder, sizeof folder);
    handler->SetReportFolder(folder);
    handler->SetAction(cExceptionHandler::kActionPassOn, -1);
    return handler;
}

// Gives the registered handler, which need not be the one made by InstallExceptionHandler if
// another was constructed earlier. Null before the first and after that one's destruction.
cExceptionHandler* GetExceptionHandler()
{
    return gHandler;
}

// Prepares the calling thread and no other, which is why the constructor calls it directly and
// also registers it as a thread start hook.
void ArmCrashThread()
{
    stack_t current = {};
    // A thread that already has an alternate stack keeps it, whoever set it; its tStack is then
    // left unchanged too.
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_sp)
        return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) {
        stack_t stack = {};
        stack.ss_sp = memory;
        stack.ss_size = kAltStackSize;
        // On success tAltStack takes over the memory and releases it when the thread ends. When no
        // stack can be set, the thread runs on without one, and its bounds are still recorded
        // below.
        if (sigaltstack(&stack, nullptr) == 0)
            tAltStack.mMemory = memory;
        else
            munmap(memory, kAltStackSize);
    }
    pthread_attr_t attributes;
    // Asked now and not during a crash, because this call may allocate and, for the main thread,
    // reads a file under /proc.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* low = nullptr;
        size_t size = 0, guard = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
            // pthread_attr_getstack gives the lowest address, so the end that the stack grows from
            // is low + size.
            tStack.mLow = reinterpret_cast<uint64_t>(low);
            tStack.mHigh = tStack.mLow + size;
        }
        pthread_attr_getguardsize(&attributes, &guard);
        // A guard size of 0 is counted as one page of 4096 bytes in the overflow test of
        // WriteReport.
        tStack.mGuard = guard ? guard : 4096;
        pthread_attr_destroy(&attributes);
    }
}

// Chooses the folder from the environment; the text stays empty when neither variable holds an
// absolute path, or when capacity is 0 nothing is written at all.
void DefaultReportFolder(char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    out[0] = 0;
    const char* state = std::getenv("XDG_STATE_HOME");
    char folder[260];
    // A relative path would depend on the current directory, so it is passed over in favour of
    // HOME.
    if (state && state[0] == '/') {
        std::snprintf(folder, sizeof folder, "%s/quillmoor/crashes/", state);
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return;
        std::snprintf(folder, sizeof folder, "%s/.local/state/quillmoor/crashes/", home);
    }
    NormaliseReportFolder(folder, out, capacity);
}
