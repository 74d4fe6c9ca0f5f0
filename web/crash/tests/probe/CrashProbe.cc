// Crashes on purpose: CrashProbe <mode> <report folder> <action> [report program]. Built apart from the test
// executable (hence .cc, outside the test sources' pattern) and with -O0 so that the three
// calls to the crash stay in the call stack.

#include "web/crash/CrashReporter.h"
#include "web/crash/ExceptionHandler.h"
#include "web/crash/ReportWriter.h"

#include "Core/AxlKernel/thread/ThreadHandle.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace {

const char* gMode = "";
volatile int gZero = 0;

class cNoteListener : public ICrashListener
{
public:
    void OnCrashEvent(cExceptionHandler& handler, int event) override
    {
        if (event == kExtraBegins && handler.CurrentWriter())
            handler.CurrentWriter()->WriteText("lua stack: main chunk line 12", true);
    }
};

// The same note through the section writer alone, as a section of another library writes it.
class cSectionListener : public ICrashListener
{
public:
    void OnCrashEvent(cExceptionHandler&, int) override {}
    void WriteCrashSection(ICrashSectionWriter& writer) override
    {
        static const char kText[] = "lua stack: through the section writer\r\n";
        writer.WriteRaw(kText, sizeof kText - 1);
    }
};

class cFaultingListener : public ICrashListener
{
public:
    void OnCrashEvent(cExceptionHandler&, int event) override
    {
        if (event == kExtraBegins)
            *static_cast<volatile int*>(nullptr) = 1;
    }
};

// Names the process that will send the signal, for the test to compare with the report.
pid_t gSender = 0;
class cSenderListener : public ICrashListener
{
public:
    void OnCrashEvent(cExceptionHandler& handler, int event) override
    {
        if (event != kExtraBegins || !handler.CurrentWriter())
            return;
        char line[32] = "sender ";
        char digits[16];
        int count = 0;
        for (unsigned value = static_cast<unsigned>(gSender); count == 0 || value != 0; value /= 10)
            digits[count++] = static_cast<char>('0' + value % 10);
        size_t at = std::strlen(line);
        while (count > 0)
            line[at++] = digits[--count];
        line[at] = 0;
        handler.CurrentWriter()->WriteText(line, true);
    }
};

int Recurse(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (gZero == 0)
        return Recurse(depth + 1) + pad[0];
    return pad[0];
}

__attribute__((noinline)) void ProbeCrashThree()
{
    if (std::strcmp(gMode, "read0") == 0) {
        volatile int value = *static_cast<volatile int*>(nullptr);
        (void)value;
    } else if (std::strcmp(gMode, "div0") == 0) {
        volatile int value = 7 / gZero;
        (void)value;
    } else if (std::strcmp(gMode, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(gMode, "trap") == 0) {
        asm volatile("int3");
    } else if (std::strcmp(gMode, "recurse") == 0) {
        Recurse(0);
    } else {
        *static_cast<volatile int*>(nullptr) = 42;
    }
}

__attribute__((noinline)) void ProbeCrashTwo()
{
    ProbeCrashThree();
}

__attribute__((noinline)) void ProbeCrashOne()
{
    ProbeCrashTwo();
}

void* Worker(void*)
{
    ArmCrashThread();
    ProbeCrashOne();
    return nullptr;
}

// A thread of the core's own, which never arms itself: the handler's start hook does.
uint32_t CoreThreadEntry(void*)
{
    Recurse(0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    gMode = argv[1];
    cNoteListener note;
    cFaultingListener faulting;
    cSectionListener section;
    if (std::strcmp(argv[1], "reporter") == 0) {
        // Through the program's crash reporter: settings (1, 3) and a section in Extra.
        ICrashReporter* reporter = CreateCrashReporter("Tarn", false);
        if (!reporter)
            return 4;
        GetExceptionHandler()->SetReportFolder(argv[2]);
        reporter->SetSettings(ICrashReporter::kActionExit, 3);
        reporter->AddSection(&note);
        ProbeCrashOne();
        return 0;
    }
    cExceptionHandler handler;
    handler.SetBuildInfo("Tarn");
    handler.SetReportFolder(argv[2]);
    handler.SetAction(std::atoi(argv[3]), 3);
    handler.SetReportProgram(argc > 4 ? argv[4] : nullptr);
    handler.SetXmlReport(std::strcmp(argv[1], "xml") == 0);
    handler.SetWriteReports(std::strcmp(argv[1], "coreonly") != 0);
    if (std::strcmp(argv[1], "listener") == 0)
        handler.AddListener(&note, true);
    if (std::strcmp(argv[1], "faultlistener") == 0)
        handler.AddListener(&faulting, true);
    if (std::strcmp(argv[1], "pruned") == 0)
        handler.SetKeptCrashes(2);
    cSenderListener sender;
    if (std::strcmp(argv[1], "sent") == 0) {
        // Another process sends SIGSEGV (as kill -SEGV would); this one waits for it.
        handler.AddListener(&sender, true);
        // The signal waits until the sender's id is stored: the child can send it before fork
        // has returned in this process.
        sigset_t segv;
        sigemptyset(&segv);
        sigaddset(&segv, SIGSEGV);
        sigprocmask(SIG_BLOCK, &segv, nullptr);
        const pid_t child = fork();
        if (child == 0) {
            kill(getppid(), SIGSEGV);
            _exit(0);
        }
        gSender = child;
        sigprocmask(SIG_UNBLOCK, &segv, nullptr);
        for (;;)
            pause();
    }
    if (std::strcmp(argv[1], "sectionlistener") == 0)
        handler.AddListener(&section, true);
    if (std::strcmp(argv[1], "corethread") == 0) {
        uint32_t id = 0;
        Zo::Thread::ThreadHandle thread = Zo::Thread::CreateSuspendedThread(&CoreThreadEntry, nullptr, 0, &id);
        Zo::Thread::ResumeSuspendedThread(thread);
        while (!Zo::Thread::HasThreadEnded(thread))
            pause();
        return 0;
    }
    if (std::strcmp(argv[1], "thread") == 0) {
        pthread_t thread;
        pthread_create(&thread, nullptr, &Worker, nullptr);
        pthread_join(thread, nullptr);
        return 0;
    }
    ProbeCrashOne();
    return 0;
}
