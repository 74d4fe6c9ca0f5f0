/*
 * Brings the program's subsystems up in order, runs them once per frame and takes them down again.
 * StartCore, StartServices, CreateDevice and StartGraphics build on one another, and a false
 * return from one of them means the run cannot go on. Most managers are reachable through a global
 * slot: one that is already published is borrowed, otherwise one is made here, published and
 * marked as owned, and only owned ones are destroyed. Update advances the clocks and the managers,
 * and EndFrame then draws with the times that Update stored. BeginShutdown ends the mode and the
 * job threads, and EndShutdown releases the rest.
 */
#include "app/shell/AppFramework.h"

#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/XInputLoader.h"
#include "app/shell/FrameworkEffects.h"
#include "Core/AxlKernel/system/AppPluginServices.h"
#include "Core/AxlKernel/system/SharedLibraryRegistry.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/PackageDiscovery.h"
#include "app/resources/ResourceManager.h"
#include "app/shell/AppPreferences.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"
#include "app/kernel/LocaleManager.h"
#include "app/script/console/PropertyConsoleCommands.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/states/AppStateManager.h"
#include "app/script/console/ConsoleLogEcho.h"
#include "app/script/console/TerminalConsole.h"
#include "app/shell/CheatConsole.h"
#include "app/kernel/AppLog.h"
#include "app/shell/AutoDialSetting.h"
#include "app/shell/AppMessages.h"
#include "app/kernel/AppAlert.h"
#include "app/shell/CallbackSystem.h"
#include "app/shell/DefaultData.h"
#include "app/shell/GameAppMode.h"
#include "app/shell/GraphicsServices.h"
#include "app/kernel/FileDropTarget.h"
#include "app/shell/IShellConsole.h"
#include "app/shell/Switches.h"
#include "app/shell/states/InLevelInput.h"
#include "app/shell/window/CanvasWindow.h"

#include "AxlNetwork/AxlInternet/NetworkService.h"
#include "AxlNetwork/HTTPServer/AppHTTPServer.h"
#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/textures/DXTCompressor.h"
#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/world/Viewer.h"
#include "gameplay/SimClock.h"
#include "AxlNetwork/Axlssl/source/AppSSLServices.h"
#include "AxlNetwork/Axlssl/source/SSLManager.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/net/HTTPServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/system/ShellOpen.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kRendererFailedText = "Could not start the renderer.\nPlease ensure your display is set to 32 bits.";
constexpr int32_t kAlertRendererFailed = 1001;

// The main window as a drop target serves it: a canvas holds no text, so there is no caret
// to place at the drop point.
class cMainWindowDrop final : public IFileDropWindow
{
public:
    void FocusAndSelectAt(int32_t, int32_t) override {}
};

// The job classes that belong to the main thread. MainThreadClasses starts from this set and
// JobsMayUseMainThread asks about the same set, so a class added here reaches both.
constexpr uint32_t kMainQueueClasses = kJobClassMain | kJobClassMain2;
constexpr int32_t kJobPriorityBelowNormal = -1;
constexpr int32_t kJobPriorityNormal = 0;
constexpr int32_t kJobPriorityHighest = 15;

// The priority every job thread takes as it starts (chosen before the threads start).
std::atomic<int32_t> gJobThreadPriority{0};

// Runs first on every job thread: the chosen priority, or the next higher one the system
// allows (best effort).
void StartJobThread(cJobThread* thread)
{
    // A priority that the system refuses is followed by the next higher one: if -1 is refused, 0
    // is tried, then 1, up to 15. A requested value above 15 never enters the loop, and the thread
    // keeps the priority it was created with.
    for (int32_t priority = gJobThreadPriority.load(); priority <= kJobPriorityHighest; ++priority)
        if (thread->SetThreadPriority(priority))
            return;
}

// noMP: the process keeps to its first allowed processor; threads made later inherit it.
bool KeepToFirstProcessor()
{
    // Only a processor that the process may already use can be picked. If processors 2 and 3 are
    // allowed, the process is kept to 2, not to 0. A failed query changes nothing and returns
    // false.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t first;
            CPU_ZERO(&first);
            CPU_SET(cpu, &first);
            return ::sched_setaffinity(0, sizeof(first), &first) == 0;
        }
    }
    return false;
}

constexpr uint32_t kAppPropertyBackgroundSleep = 75;
constexpr uint32_t kAppPropertyWriteableData = 0xCE1C9372;
constexpr uint32_t kAppPropertyVSync = 0x00D77E97;
constexpr uint32_t kMainWindowBehaviour = 0x6A;
// The ordinary behaviour flags with bit 0x80 added: 0x6A | 0x80 = 0xEA. StartServices chooses it
// when the flock switch is given.
constexpr uint32_t kMainWindowBehaviourFlock = 0xEA;
constexpr int32_t kMainWindowStyle = 10;
constexpr const char* kDefaultPreferencesMissingText =
    "Could not find the default preferences.\n\nThe data directory is missing or corrupt.";

// Keeps a clock from growing without end, since a large float can no longer take up small frame
// steps exactly. One wrap length is subtracted, so the remainder carries over: a clock that passes
// the limit by 0.01 s goes on from 0.01, not from 0. A value equal to the limit is left as it is.
float AdvanceClock(float clock, float seconds)
{
    clock += seconds;
    if (clock > kClockWrapSeconds)
        clock -= kClockWrapSeconds;
    return clock;
}

// A borrowed pointer: setting it neither takes ownership nor frees the console before it.
// StopCheatManager clears it before deleting a console made here, so that GetShellConsole does not
// return a dead one.
IShellConsole* gShellConsole = nullptr;

} // namespace

IShellConsole* GetShellConsole()
{
    return gShellConsole;
}

void SetShellConsole(IShellConsole* console)
{
    gShellConsole = console;
}

cAppFramework::cAppFramework() = default;

// Runs both halves of the shutdown, which also covers a start that failed half-way. The halves
// test their pointers and flags and reset them, so after an explicit shutdown this second pass
// finds nearly nothing left to do.
cAppFramework::~cAppFramework()
{
    BeginShutdown();
    EndShutdown();
}

// Must be called before StartCore, which hands these names to SetUpAppFolders. The '/' is added
// here, so callers pass the bare folder names.
void cAppFramework::SetFolderNames(const std::u16string& playerFolder, const std::u16string& appDataFolder)
{
    mPlayerFolderName = playerFolder + u"/";
    mAppDataFolderName = appDataFolder + u"/";
}

// A single processor gives -1, so that job threads yield to the main thread, and more processors
// give 0. The switch replaces either value without a range check here; StartJobThread deals with
// what the system does not accept.
int32_t cAppFramework::JobThreadPriority(uint32_t processors, const CommandLine& commandLine)
{
    int32_t priority = processors <= 1 ? kJobPriorityBelowNormal : kJobPriorityNormal;
    int32_t requested = 0;
    if (Switches::DecimalValue(commandLine, Switches::kJobPriority, requested))
        priority = requested;
    return priority;
}

// Leaves one processor for the main thread and stops at three job threads: 1 or 2 processors give
// 1, 4 give 3, and 16 also give 3. The noBackground switch wins over everything else and gives 0.
uint32_t cAppFramework::JobThreadCount(uint32_t processors, const CommandLine& commandLine)
{
    if (Switches::Has(commandLine, Switches::kNoBackground))
        return 0;
    uint32_t count = processors >= 2 ? processors - 1 : 1;
    if (count > 3)
        count = 3;
    // The cast to unsigned makes one test refuse both ends: -1 becomes 4294967295 and fails the
    // limit of 20, as 21 does. A refused value leaves the computed count, while 0 is accepted and
    // means no general job threads.
    int32_t requested = 0;
    if (Switches::DecimalValue(commandLine, Switches::kJobThreads, requested) && uint32_t(requested) <= 20)
        count = uint32_t(requested);
    return count;
}

// At least one thread is reported even when there are no job threads, so 0 gives 1 and 3 gives 3.
// With noMP it is 1 whatever the job thread count.
int32_t cAppFramework::CompressionThreadCount(uint32_t jobThreads, const CommandLine& commandLine)
{
    if (Switches::Has(commandLine, Switches::kNoMP))
        return 1;
    return int32_t(std::max(jobThreads, 1u));
}

// Gives the main thread's queue the classes that would otherwise have no thread to run them. With
// job threads set to 0 but background work allowed it takes the general jobs only, since the
// loading worker still exists. With noBackground it takes the general and the worker jobs.
uint32_t cAppFramework::MainThreadClasses(uint32_t jobThreads, bool noBackground)
{
    uint32_t classes = kMainQueueClasses;
    if (jobThreads == 0)
        classes |= kJobClassGeneral;
    if (noBackground)
        classes |= kJobClassWorker;
    return classes;
}

// Starts what everything else relies on: callbacks, jobs, messages, resources, folders and cheats.
// On a false return the parts started so far stay in their members, and the shutdown methods
// release them from there.
bool cAppFramework::StartCore(CommandLine& commandLine)
{
    AppLog("framework: core start-up");
    std::u16string target;
    // Ends the run by returning false before anything has been started, so there is nothing to
    // undo.
    if (Switches::Value(commandLine, Switches::kInstallTo, target)) {
        AppLog("installTo: copying the program is not available in this build; the run ends");
        return false;
    }
    // The folders are needed this early because the copy reads from the data folder. The later
    // SetUpAppFolders call then finds them defined and does nothing. Start-up goes on whether or
    // not the copy was made.
    if (Switches::Value(commandLine, Switches::kInstallDataTo, target)) {
        if (!SetUpAppFolders(commandLine, mPlayerFolderName, mAppDataFolderName, mFolders))
            return false;
        if (InstallDataTo(mFolders.mData, target))
            AppLog("installDataTo: data copied to %s", ToUtf8(CanonicalFolder(target)).c_str());
    }

    SetAppPropertyList(&AppPropertyList());
    SetCommandLine(&commandLine);
    // Must come before the job manager starts: threads inherit the affinity of the thread that
    // makes them, so threads made earlier would keep all their processors.
    if (Switches::Has(commandLine, Switches::kNoMP))
        AppLog(KeepToFirstProcessor() ? "noMP: the process keeps to its first processor"
                                      : "noMP: the processor affinity could not be set");

    CallbackSystem::Init();
    mCallbacksStarted = true;

    // The standard library may return 0 when the number of processors is unknown. Both uses below
    // then count it as 1.
    uint32_t processors = std::thread::hardware_concurrency();
    uint32_t count = JobThreadCount(processors ? processors : 1, commandLine);
    // One bit for each job thread: 3 threads give binary 111, which is 7, and 0 threads give 0.
    // The test for 32 is there because shifting a 32-bit value by its full width is undefined.
    uint32_t mask = count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
    mJobThreadPriority = JobThreadPriority(processors ? processors : 1, commandLine);
    // Stored before Init, because StartJobThread runs on the new threads and reads the value as
    // they start.
    gJobThreadPriority.store(mJobThreadPriority);
    const int32_t compressionThreads = CompressionThreadCount(count, commandLine);
    OV::Graphics::SetCompressionThreads(compressionThreads, mJobThreadPriority);
    auto* jobManager = new cJobManager();
    mJobManager = jobManager;
    // The manager is already in mJobManager when Init is tried, so after a failure EndShutdown
    // still shuts it down and deletes it.
    if (!jobManager->Init(mask, &StartJobThread)) {
        AppLog("job manager: start failed");
        return false;
    }
    // The dedicated worker runs the class-4 jobs: the resource loads of asynchronous requests
    // and the graphics factory's record reads. Without it those jobs would find no thread and
    // be cancelled at once.
    const bool noBackground = Switches::Has(commandLine, Switches::kNoBackground);
    if (!noBackground)
        jobManager->CreateThread(kJobClassWorker, true, -1);
    // A queue without a thread of its own: its jobs run only while the main thread calls
    // RunJobsFor, as Update does each frame. Long gaps between frames therefore delay these jobs.
    mMainThreadQueue = jobManager->CreateThread(MainThreadClasses(count, noBackground), false, -1);
    SetJobManager(jobManager);
    // Asynchronous saves chain up from here, each after the one started before it, so that
    // what waits for the saves started so far (a bake's publishing) waits for all of them.
    Resource::InitSaveChain();
    AppLog("job manager: %u job threads%s; DXT compression threads: %d", count,
           noBackground ? "" : " and the loading worker", compressionThreads);

    // The server is made and published only when none exists yet. mOwnsMessageServer records which
    // case it was, and EndShutdown deletes the server only if it was made here.
    mMessageServer = GetMessageManager();
    if (!mMessageServer) {
        mMessageServer = new Zo::Messaging::MessageServer();
        mOwnsMessageServer = true;
        mMessageServer->Init();
        mMessageServer->SetOption(Zo::Messaging::MessageServer::kOptionDrainQueue, true);
        SetMessageManager(mMessageServer);
    }
    // This is a second slot, separate from the message manager above, and it may be empty even
    // when a server was found. It has its own flag, so the shutdown clears it only if it was
    // filled here.
    if (!Zo::Messaging::GetMessageServer()) {
        Zo::Messaging::SetMessageServer(mMessageServer);
        mPublishedMessageServer = true;
    }
    // The handler gets this object as its context, so it must be removed before the object goes.
    // That matters most with a borrowed server, which lives on; EndShutdown removes it in both
    // cases.
    mMessageServer->AddHandlerFunction(&cAppFramework::OnModeChanging, this, kMsgAppModeChanging, false, 0);
    AppLog("message server: ready");

    mResourceManager = ResourceManager::Get();
    if (!mResourceManager) {
        mResourceManager = new ResourceManager(); // starts with one reference
        mOwnsResourceManager = true;
        mResourceManager->Initialize();
        ResourceManager::Set(mResourceManager);
        SetResourceManager(mResourceManager);
        AppLog("resource manager: started");
    }
    // New keys of creations: the editor's saves and the thumbnail imports.
    if (!GetResourceKeyGenerator()) {
        mKeyGenerator = std::make_unique<ResourceKeyGenerator>();
        SetResourceKeyGenerator(mKeyGenerator.get());
        AppLog("resource key generator: started, base %u", mKeyGenerator->GetBase());
    }
    // No ownership flag is needed here: mAsyncRequests is set only when the manager is made by
    // this object, so a non-null pointer already means owned.
    if (!GetAsyncRequestManager()) {
        mAsyncRequests = new cAsyncRequestManager(); // starts with one reference
        SetAsyncRequestManager(mAsyncRequests);
        AppLog("asynchronous request manager: started");
    }

    // Made and published now so that other parts can find it, but its Init waits for
    // StartGraphics. mModeManagerStarted keeps the two stages apart for the shutdown.
    mModeManager = new AppModeManager(); // starts with one reference
    SetModeManager(mModeManager);

    // A missing data folder ends start-up here, after the alert that SetUpAppFolders shows. The
    // steps below read mFolders and must stay after this call.
    if (!SetUpAppFolders(commandLine, mPlayerFolderName, mAppDataFolderName, mFolders))
        return false;
    AppLog("folders: data %s, user data %s", ToUtf8(mFolders.mData).c_str(), ToUtf8(mFolders.mUserData).c_str());
    // Data files open for editing from the level only with the developer layout.
    SetDefinitionFileAccess(mFolders.mDeveloperLayout, ToUtf8(mFolders.mData));

    // The plug-in registry: the program's own services query is its first library; the
    // plug-ins and the editor's host callbacks join it.
    if (!Axl::GetSharedLibraryRegistry()) {
        mLibraries = std::make_unique<Axl::SharedLibraryRegistry>();
        mLibraries->Init(&Axl::AppPluginServicesQuery, nullptr);
        Axl::SetSharedLibraryRegistry(mLibraries.get());
        AppLog("plug-in registry: started, the program's services first");
    }

    if (Switches::Has(commandLine, Switches::kWriteableData))
        AppPropertyList().SetProperty(kAppPropertyWriteableData, ZoVariant(true));
    if (!StartCheatManager())
        return false;
    // The data folder's packages, before anything that start-up reads from them (the sound
    // system's audio data among them).
    if (mResourceManager && !mOpenedDataPackages) {
        OpenPackagesInFolder(mResourceManager, mFolders.mData, nullptr, nullptr, 0, &mDataPackages);
        mOpenedDataPackages = true;
    }
    // The resource object cache, once the databases are registered and before the property
    // manager and the graphics system register objects in it and listen to it.
    if (!GetResourceCache()) {
        CreateResourceCache(mResourceManager);
        mOwnsResourceCache = true;
        AppLog("resource cache: started");
    }

    // The image codecs, in an order that lists GIF, PNG, JPEG and TGA in both registries.
    Pixor::RegisterBuiltInCodecs();
    // The noServer switch wins when both are given. The server is only prepared here; it begins to
    // listen in StartServices, which leaves time in between to add handlers.
    if (Switches::Has(commandLine, Switches::kHttpServer) && !Switches::Has(commandLine, Switches::kNoServer))
        CreateAppHTTPServer();
    return true;
}

// Publishes the server only once its configuration and Init have succeeded. After a failure
// mHTTPServer stays null and the later start and stop calls return at once, so the program runs on
// without a server.
void cAppFramework::CreateAppHTTPServer()
{
    if (mHTTPServer)
        return;
    auto* server = new AppHTTPServer();
    server->AddRef();
    if (!server->ReadConfigText(AppHTTPServer::kBuiltInConfig) || !server->Init()) {
        AppLog("HTTP server: could not be initialised");
        server->Release();
        return;
    }
    mHTTPServer = server;
    SetHTTPServer(server);
}

// Ends in one of two states: the server is listening, or it has been shut down, released and
// unpublished. A server with neither a handler nor a default file source is not started and takes
// the second way out.
void cAppFramework::StartAppHTTPServer()
{
    auto* server = static_cast<AppHTTPServer*>(mHTTPServer);
    if (!server)
        return;
    // Asked for with the switch, the server serves its document root even without handlers.
    if (server->CountHandlers() > 0 || server->GetDefaultFileSource()) {
        const std::u16string documents = mFolders.mData + u"Server/";
        const std::u16string logs = mFolders.mAppData + u"ServerLog/";
        server->SetDocumentRoot(documents.c_str());
        // A path setting refuses hidden folders ("~/.local/share/..."): the user-data
        // folder then holds the logs.
        if (!server->SetLogDirectory(logs.c_str()))
            server->SetLogDirectory((mFolders.mUserData + u"ServerLog/").c_str());
        server->SetLogEnabled(HTTPServer::kLogAccess | HTTPServer::kLogReferer | HTTPServer::kLogAgent, false);
        if (server->Start()) {
            // GetPort gives the port in network byte order, so it is swapped for the log. On a
            // little-endian machine port 8080 (0x1F90) would otherwise print as 36895 (0x901F).
            AppLog("HTTP server: listening on 127.0.0.1:%u", unsigned(ntohs(server->GetPort())));
            return;
        }
    }
    AppLog("HTTP server: could not start on 127.0.0.1:%u", unsigned(ntohs(server->GetPort())));
    server->Shutdown();
    server->Release();
    mHTTPServer = nullptr;
    SetHTTPServer(nullptr);
}

void cAppFramework::ShutdownAppHTTPServer()
{
    // The member has the type of the base class. The cast holds because CreateAppHTTPServer stores
    // nothing but an AppHTTPServer in it; storing another kind would break all three methods.
    auto* server = static_cast<AppHTTPServer*>(mHTTPServer);
    if (!server)
        return;
    // Unpublished before it stops, so that code which looks the server up during the stop finds
    // none rather than one that is closing.
    SetHTTPServer(nullptr);
    server->Stop();
    server->Shutdown();
    server->Release();
    mHTTPServer = nullptr;
    AppLog("HTTP server: stopped");
}

// Borrows a published cheat manager or makes one, then gives it a console and exactly one listener
// for its answers: the terminal when there is input to read, else the log.
bool cAppFramework::StartCheatManager()
{
    mCheatManager = ::GetCheatManager();
    if (!mCheatManager) {
        auto* manager = new CheatManager();
        if (!manager->Init()) {
            AppLog("cheat manager: start failed");
            // A manager whose Init failed is released before it reaches mCheatManager or the
            // global slot, so StopCheatManager has nothing to undo.
            manager->Release();
            return false;
        }
        mCheatManager = manager;
        mOwnsCheatManager = true;
        SetCheatManager(manager);
    }
    // A console that someone else has set is kept, and mCheatConsole then stays null.
    // StopCheatManager therefore deletes only a console that was made here.
    if (!GetShellConsole()) {
        mCheatConsole = new cCheatConsole(mCheatManager);
        SetShellConsole(mCheatConsole);
    }
    if (ReadsConsoleInput()) {
        mTerminalConsole = new TerminalConsole(mConsoleInput, STDOUT_FILENO);
        mTerminalConsole->AddRef();
        mCheatManager->AddListener(mTerminalConsole);
        mTerminalConsole->Prompt();
    } else {
        // No terminal: the answers of commands (the start-up cheat file's, the window's) go
        // to the log until a console window shows them.
        mConsoleLog = new cConsoleLogEcho(mCheatManager);
        mConsoleLog->AddRef();
        mCheatManager->AddListener(mConsoleLog);
    }
    AppLog("cheat manager: started%s",
           !mTerminalConsole                  ? ""
           : ::isatty(mConsoleInput) == 1     ? ", console lines are read from the terminal"
                                              : ", console lines are read from the standard input");
    return true;
}

// Accepts a terminal and also redirected input, so that commands can be piped in or read from a
// file. /dev/null is a character device but no terminal, so it gives false, and so does a closed
// descriptor, on which fstat fails.
bool cAppFramework::ReadsConsoleInput() const
{
    if (::isatty(mConsoleInput) == 1)
        return true;
    struct stat info;
    if (::fstat(mConsoleInput, &info) != 0)
        return false;
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISREG(info.st_mode);
}

// Takes away the listeners and the console first, since they are tied to the cheat manager, and
// the manager last. Each listener is removed from the manager before its reference is dropped;
// otherwise the manager could call a deleted object.
void cAppFramework::StopCheatManager()
{
    if (mConsoleLog) {
        // Flushed while the cheat manager is still there, so that text the echo still holds is not
        // lost with it.
        mConsoleLog->Flush();
        if (mCheatManager)
            mCheatManager->RemoveListener(mConsoleLog);
        mConsoleLog->Release();
        mConsoleLog = nullptr;
    }
    if (mTerminalConsole) {
        if (mCheatManager)
            mCheatManager->RemoveListener(mTerminalConsole);
        mTerminalConsole->Release();
        mTerminalConsole = nullptr;
    }
    if (mCheatConsole) {
        if (GetShellConsole() == mCheatConsole)
            SetShellConsole(nullptr);
        delete mCheatConsole;
        mCheatConsole = nullptr;
    }
    // Reached with null when start-up failed before a manager was stored. A borrowed manager skips
    // both ownership blocks below: it stays published and running, and only the pointer is
    // dropped.
    if (!mCheatManager)
        return;
    if (::GetCheatManager() == mCheatManager && mOwnsCheatManager)
        SetCheatManager(nullptr);
    if (mOwnsCheatManager) {
        mCheatManager->Shutdown();
        mCheatManager->Release();
        AppLog("cheat manager: shut down");
    }
    mCheatManager = nullptr;
    mOwnsCheatManager = false;
}

bool cAppFramework::StartPropertyManager()
{
    if (IPropertyManager* published = ::GetPropertyManager()) {
        // Another part of the program brought one up; only the manager of this program's
        // own kind takes the per-frame update and the console commands.
        mPropertyManager = dynamic_cast<cPropertyManager*>(published);
    } else {
        auto* manager = new cPropertyManager(); // starts with one reference
        // File watching and the config folder are set before Initialize, so that they are in place
        // when it runs.
        manager->SetWatchFiles(true);
        manager->SetConfigFolder(ToUtf8(mFolders.mConfig));
        mPropertyManager = manager;
        mOwnsPropertyManager = true;
        // The members and the global slot are filled before Initialize, so code that it calls can
        // already look the manager up. If it fails, StopPropertyManager finds the owned manager
        // and takes it down.
        SetPropertyManager(manager);
        if (!manager->Initialize()) {
            AppLog("property manager: start failed");
            return false;
        }
    }
    AppLog("property manager: started");
    if (mPropertyManager && mCheatManager) {
        RegisterPropertyConsoleCommands(mPropertyManager, mCheatManager);
        mPropertyCommandsRegistered = true;
    }
    return true;
}

// Must run before StopCheatManager, because taking the console commands back needs the cheat
// manager. The commands go first, so that none can be called on a manager that is being disposed
// of.
void cAppFramework::StopPropertyManager()
{
    if (mPropertyCommandsRegistered) {
        if (mCheatManager)
            UnregisterPropertyConsoleCommands(mCheatManager);
        mPropertyCommandsRegistered = false;
    }
    if (!mPropertyManager)
        return;
    if (mOwnsPropertyManager) {
        if (::GetPropertyManager() == mPropertyManager)
            SetPropertyManager(nullptr);
        mPropertyManager->Dispose();
        mPropertyManager->Release();
        AppLog("property manager: shut down");
    }
    mPropertyManager = nullptr;
    mOwnsPropertyManager = false;
}

// Nothing here stops start-up: a missing authority, a failed network start or an unreadable trust
// store is logged and the program goes on without it.
void cAppFramework::StartNetwork(const CommandLine& commandLine)
{
    // The online service's certificate authority, which the sign-in's secure connections
    // need: the keldAuthority switch names its file, else it is KeldAuthority.der in the data
    // folder. Without it those connections fail their certificate check.
    std::u16string authority;
    Switches::Value(commandLine, Switches::kKeldAuthority, authority);
    char used[1024];
    const int loaded = KeldConnLoadAuthority(ToUtf8(mFolders.mData).c_str(), ToUtf8(authority).c_str(), used,
                                             int(sizeof used));
    // The result tells three cases apart: 0 is loaded, -41 means there is no file at the path, and
    // other values mean the file was refused. The path that was tried comes back in the buffer, so
    // the log names it in each case.
    if (loaded == 0)
        AppLog("network: deployment authority read from %s", used);
    else if (loaded == -41)
        AppLog("network: no deployment authority at %s: secure sign-in connections will fail", used);
    else
        AppLog("network: deployment authority %s refused (%d): secure sign-in connections will fail", used, loaded);
    if (!::GetNetworkService()) {
        // The service keeps using this setting after it is handed over, so the setting must
        // outlive it. StopNetwork deletes the service first for that reason.
        mAutoDialSetting = new cAutoDialSetting();
        mNetworkService = new NetworkService();
        mNetworkService->SetAutoDialSetting(mAutoDialSetting);
        SetNetworkService(mNetworkService);
        // A failed Startup leaves the service published, so callers of GetNetworkService still get
        // an object.
        if (!mNetworkService->Startup())
            AppLog("network availability: start failed");
        else
            AppLog("network availability: started");
    }
    if (!GetSSLManager()) {
        bool trustStoreLoaded = false;
        InitAppSSLManager(nullptr, nullptr, &trustStoreLoaded);
        mOwnsSSLManager = true;
        AppLog("SSL manager: started, trust store %s%s", kDefaultTrustStoreName, trustStoreLoaded ? "" : " could not be read");
    }
}

// Can run after a partial start or twice: the pointers are tested or deleted as null, which does
// nothing, and then cleared. A network service or SSL manager that was published by someone else
// is not touched.
void cAppFramework::StopNetwork()
{
    KeldCertAuthorityReset();
    if (mNetworkService) {
        if (::GetNetworkService() == mNetworkService)
            SetNetworkService(nullptr);
        mNetworkService->Shutdown();
        delete mNetworkService;
        mNetworkService = nullptr;
        AppLog("network availability: shut down");
    }
    delete mAutoDialSetting;
    mAutoDialSetting = nullptr;
    if (mOwnsSSLManager) {
        ShutdownAppSSLManager();
        mOwnsSSLManager = false;
        AppLog("SSL manager: shut down");
    }
}

bool cAppFramework::LoadPlugins(CommandLine&)
{
    AppLog("plug-ins: none in this build");
    return true;
}

// Starts the services that need the folders and managers of StartCore. The order matters: the
// property manager comes before the preferences, which are built on it, and the window comes after
// both. A failed step returns false and leaves the earlier ones for the shutdown.
bool cAppFramework::StartServices(CommandLine& commandLine)
{
    AppLog("framework: service start-up");
    StartAppHTTPServer();
    mLocaleManager = static_cast<cLocaleManager*>(GetLocaleManager());
    if (!mLocaleManager) {
        mLocaleManager = new cLocaleManager();
        mLocaleManager->AddRef();
        mOwnsLocaleManager = true;
        // A failure is only logged: the manager is still published, and the lines below go on
        // using it.
        if (!mLocaleManager->Initialize(&commandLine))
            AppLog("locale manager: no locale could be chosen");
        SetLocaleManager(mLocaleManager);
    }
    AppLog("locale manager: %s", ToUtf8(mLocaleManager->GetLocale()).c_str());
    if (!StartPropertyManager())
        return false;
    StartNetwork(commandLine);
    std::string package = ToUtf8(mFolders.mData) + kAppPropertiesPackageName;
    if (!LoadAppProperties(package)) {
        AppLog("App properties: %s cannot be read", package.c_str());
        // Shown with the same alert number as a missing data folder, but with the text about the
        // default preferences.
        ShowAlert(kDefaultPreferencesMissingText, kAlertDataMissing, kAlertInformation);
        return false;
    }
    AppLog("App properties: read from %s", package.c_str());
    if (!StartPreferences(commandLine))
        return false;
    StartInputDevices();
    mMainWindow = new CanvasWindow();
    mMainWindow->SetListener(mMessageServer);
    if (!mMainWindow->Create()) {
        AppLog("main window: could not be created");
        // Deleted here so that mMainWindow is null. EndShutdown would otherwise call Destroy on a
        // window that was never created.
        delete mMainWindow;
        mMainWindow = nullptr;
        return false;
    }
    mMainWindow->SetBehaviourFlags(Switches::Has(commandLine, Switches::kFlock) ? kMainWindowBehaviourFlock
                                                                                 : kMainWindowBehaviour);
    mMainWindow->SetStyleFlags(kMainWindowStyle);
    SetMainWindow(mMainWindow);
    AppLog("main window: created");
    mDropWindow = std::make_unique<cMainWindowDrop>();
    if (RegisterFileDropTarget(mDropWindow.get(), mDropTarget))
        AppLog("file drop target: registered");
    mGameClock = 0.0f;
    mRealClock = 0.0f;
    // With both switches given the second test runs last, so noVSync wins. With neither, the
    // property keeps the value it has.
    if (Switches::Has(commandLine, Switches::kVSync))
        AppPropertyList().SetProperty(kAppPropertyVSync, ZoVariant(true));
    if (Switches::Has(commandLine, Switches::kNoVSync))
        AppPropertyList().SetProperty(kAppPropertyVSync, ZoVariant(false));
    StartStateAndConfigManagers(commandLine);
    // Published as the last step, so GetAppFramework does not return this object until its
    // services have been started.
    SetAppFramework(this);
    return true;
}

// When another device manager is already published, mInputDevices stays null, and Update then does
// not poll the devices: that is left to the manager's owner.
void cAppFramework::StartInputDevices()
{
    if (mInputDevices || GetInputDeviceManager())
        return;
    Zo::Input::LoadXInput();
    mInputDevices = std::make_unique<Zo::Input::InputSystem>();
    mInputDevices->Init();
    SetInputDeviceManager(mInputDevices.get());
    AppLog("input devices: started, %s", Zo::Input::IsXInputAvailable() ? "controllers read" : "no controller layer");
}

bool cAppFramework::StartPreferences(CommandLine& commandLine)
{
    // The data folder's packages (the default preferences among their lists) and the
    // user's databases, once.
    if (mResourceManager && !mOpenedDataPackages) {
        OpenPackagesInFolder(mResourceManager, mFolders.mData, nullptr, nullptr, 0, &mDataPackages);
        mOpenedDataPackages = true;
    }
    if (!mOpenedAppDatabases) {
        // The databases are opened by the argument of this log call. Taking out the log line would
        // also take out the opening.
        AppLog("user databases: %d opened", OpenAppDatabases());
        mOpenedAppDatabases = true;
    }
    // Null when the published property manager is of another kind. Start-up then goes on without
    // preferences, and mPreferences stays null.
    if (!mPropertyManager)
        return true;
    mPreferences = ::StartPreferences(*mPropertyManager, Switches::Has(commandLine, Switches::kSafe));
    if (!mPreferences) {
        ShowAlert(kDefaultPreferencesMissingText, kAlertDataMissing, kAlertInformation);
        return false;
    }
    SetPreferences(mPreferences);
    return true;
}

void cAppFramework::StartStateAndConfigManagers(CommandLine& commandLine)
{
    mStateManager = new AppStateManager(); // starts with one reference
    SetAppStateManager(mStateManager);
    if (!mStateManager->Initialize(nullptr))
        AppLog("application-state manager: start failed");
    else
        AppLog("application-state manager: started");

    std::error_code error;
    std::filesystem::path config(ToUtf8(mFolders.mConfig));
    // The calls with an error code do not throw, so a folder that cannot be read counts as one
    // without the files. One of the two files is enough to start the manager.
    if (!std::filesystem::exists(config / "ConfigManager.txt", error) && !std::filesystem::exists(config / "Options.txt", error)) {
        AppLog("configuration manager: no ConfigManager.txt or Options.txt in the config folder, skipped");
        // mConfigManager stays null here, and CreateDevice, Update and EndShutdown each test for
        // that.
        return;
    }
    mConfigManager = new ConfigManager(); // starts with one reference
    SetConfigManager(mConfigManager);
    // The script folder is set before Initialize, so that the manager knows it from the start.
    mConfigManager->UseScriptFolder(config.string().c_str());
    mConfigManager->Initialize(&commandLine, false);
    AppLog("configuration manager: started");
}

// Starts the renderer at the size of the window's client area. A client area from (100, 50) to
// (1380, 770) gives 1280 by 720; without a window, or with an empty area, 1024 by 768 is used.
bool cAppFramework::CreateDevice(CommandLine&)
{
    ShowMainWindow(false);
    uint32_t width = 1024, height = 768;
    if (mMainWindow) {
        const RECT client = mMainWindow->GetClientRectOnScreen();
        if (client.right > client.left && client.bottom > client.top) {
            width = uint32_t(client.right - client.left);
            height = uint32_t(client.bottom - client.top);
        }
    }
    mGraphics = std::make_unique<cGraphicsServices>(this);
    if (!mGraphics->Start(width, height, false)) {
        // Dropped before the alert is shown, so that later code, which tests mGraphics, does not
        // use a renderer that failed to start.
        mGraphics.reset();
        ShowAlert(kRendererFailedText, kAlertRendererFailed, kAlertError);
        return false;
    }
    // The configuration scripts run only once the graphics services exist. A failure here shows no
    // alert, and mGraphics is kept until EndShutdown releases it.
    if (mConfigManager && !mConfigManager->Configure()) {
        AppLog("configuration manager: the configuration scripts failed");
        return false;
    }
    return true;
}

bool cAppFramework::StartGraphics(CommandLine&)
{
    // The flag holds the result of Init. If that is false, the shutdown skips leaving the mode and
    // Shutdown, and only releases the manager.
    if (mModeManager && !mModeManagerStarted) {
        mModeManagerStarted = mModeManager->Init();
        AppLog("mode manager: started");
    }
    // The mode's cameras write the main viewer.
    if (mModeManager && mGraphics && mGraphics->GetViewer()) {
        mModeManager->SetViewer(mGraphics->GetViewer());
        AppLog("mode manager: the main viewer is the mode's viewer");
    }
    // Started before the effects renderer is looked up below, so that a renderer put in place by
    // this start is found and given the viewer.
    mEffects = std::make_unique<cFrameworkEffects>();
    mEffects->Start(mResourceManager);
    // Effects draw through the mode's viewer; the game camera is the game client's, made later.
    if (auto* effects = static_cast<Plexa::IEffectsDraw*>(GetEffectsRenderer()); effects && mGraphics &&
                                                                                 mGraphics->GetViewer()) {
        effects->SetViewer(static_cast<cViewer*>(mGraphics->GetViewer()), nullptr);
        AppLog("effects renderer: the main viewer is the mode's viewer");
    }
    // The command keeps this object as its context, so BeginShutdown must take it back before the
    // object is gone. The result is stored, so only a command that was registered is removed.
    if (IShellConsole* console = GetShellConsole())
        mQuitRegistered = console->RegisterCommand("quit", "Quit game", &cAppFramework::QuitCommand, this);
    return true;
}

// Sets both clocks to zero when the mode changes, so that the times of one mode do not run on into
// the next. It returns false for whatever message arrives.
bool cAppFramework::OnModeChanging(uint32_t code, Zo::Messaging::IMessageRC*, void* context)
{
    if (code == kMsgAppModeChanging && context)
        static_cast<cAppFramework*>(context)->SetClocks(0.0f, 0.0f);
    return false;
}

// Turns the command into a quit message that carries an exit code. The arguments "3" give 3, while
// null, empty or non-numeric text gives 0, because strtol returns 0 when it finds no number.
bool cAppFramework::QuitCommand(const char* arguments, void* context)
{
    auto* framework = static_cast<cAppFramework*>(context);
    int64_t code = 0;
    if (arguments) {
        char* end = nullptr;
        code = std::strtol(arguments, &end, 10);
    }
    Zo::Messaging::MessageServer* server = framework && framework->mMessageServer ? framework->mMessageServer
                                                                                    : GetMessageManager();
    if (!server)
        return false;
    auto* message = new OV::MessageBasicRC(kMsgAppQuit);
    // This reference keeps the message alive through Send, whatever the handlers do with their own
    // references, and is given back right after.
    message->AddRef();
    message->SetInt32(0, int32_t(code));
    server->Send(kMsgAppQuit, message);
    message->Release();
    return true;
}

void cAppFramework::FinishWhatWaitsForTheSaves()
{
    // With nothing waiting the method returns without a log line. Otherwise the number of rounds
    // is bounded, so a callback that never becomes ready cannot hold up the quit for ever; what is
    // left over is counted in the log.
    if (Resource::GetWaitingAfterSavesCount() == 0)
        return;
    if (const uint32_t left = Resource::FinishAfterSaves(Resource::kShutdownSaveRounds))
        AppLog("framework: %u callback(s) waiting for the saves did not run before the quit", left);
    else
        AppLog("framework: the saves ended and what waited for them ran before the quit");
}

bool cAppFramework::BeginShutdown()
{
    // Before the mode goes, while what they use is still there: what waits for the saves (a
    // bake's publishing, whose list was saved as published already) waits in the main
    // thread's queue, which has no thread of its own; stopping the threads would drop it.
    FinishWhatWaitsForTheSaves();
    // The mode is left while the job threads still run and all managers are still published, so
    // its exit code can use them. The mode manager itself is shut down further below, after the
    // threads have stopped.
    if (mModeManagerStarted)
        mModeManager->ExitCurrentMode();
    if (mJobManager)
        mJobManager->StopThreads();
    // Cleared once the threads have stopped. RunJobsFor and JobsMayUseMainThread test this pointer
    // and do nothing from here on.
    mMainThreadQueue = nullptr;
    if (mQuitRegistered) {
        if (IShellConsole* console = GetShellConsole())
            console->UnregisterCommand("quit");
        mQuitRegistered = false;
    }
    // Shut down while still published, so that code it calls can still look it up, and only then
    // taken out of the global slot and released. The state manager below follows the same order.
    if (mModeManager) {
        if (mModeManagerStarted)
            mModeManager->Shutdown();
        if (::GetModeManager() == mModeManager)
            SetModeManager(nullptr);
        mModeManager->Release();
        mModeManager = nullptr;
        mModeManagerStarted = false;
        AppLog("mode manager: shut down");
    }
    if (mStateManager) {
        mStateManager->Shutdown();
        if (GetAppStateManager() == mStateManager)
            SetAppStateManager(nullptr);
        mStateManager->Release();
        mStateManager = nullptr;
        AppLog("application-state manager: shut down");
    }
    return true;
}

// Releases the rest, users before the things they use: effects and graphics before the window,
// preferences before the property manager, resource users before the resource manager. A new
// subsystem belongs before everything it still calls while it shuts down.
bool cAppFramework::EndShutdown()
{
    ShutdownAppHTTPServer();
    // The effect packs out of the effects manager, which is shut down and released.
    mEffects.reset();
    // The job threads have stopped: the requests still in flight are cancelled.
    if (mAsyncRequests) {
        // The global slot is cleared only if it still holds this object's manager, so a
        // replacement set by someone else is not lost. The same test guards most of the slots
        // below.
        if (GetAsyncRequestManager() == mAsyncRequests)
            SetAsyncRequestManager(nullptr);
        mAsyncRequests->CancelAll();
        mAsyncRequests->Release();
        mAsyncRequests = nullptr;
        AppLog("asynchronous request manager: shut down");
    }
    // The graphics services go before the main window, which must still exist while they are taken
    // down.
    mGraphics.reset();
    if (mDropTarget) {
        // The target still refers to the drop window, so it is revoked before that window is
        // reset.
        RevokeFileDropTarget(mDropWindow.get(), mDropTarget);
        mDropTarget = nullptr;
        AppLog("file drop target: revoked");
    }
    mDropWindow.reset();
    if (mMainWindow) {
        SetMainWindow(nullptr);
        mMainWindow->Destroy();
        delete mMainWindow;
        mMainWindow = nullptr;
        AppLog("main window: destroyed");
    }
    if (mInputDevices) {
        if (GetInputDeviceManager() == mInputDevices.get())
            SetInputDeviceManager(nullptr);
        mInputDevices->Shutdown();
        mInputDevices.reset();
        AppLog("input devices: shut down");
    }
    if (mConfigManager) {
        if (::GetConfigManager() == mConfigManager)
            SetConfigManager(nullptr);
        mConfigManager->Shutdown();
        mConfigManager->Release();
        mConfigManager = nullptr;
        AppLog("configuration manager: shut down");
    }
    if (GetAppFramework() == this)
        SetAppFramework(nullptr);
    // Released before StopPropertyManager, since the preferences were started on that manager.
    if (mPreferences) {
        if (::GetPreferences() == mPreferences)
            SetPreferences(nullptr);
        mPreferences->Release();
        mPreferences = nullptr;
    }
    if (mOpenedAppDatabases) {
        // The user's changes are written out before the databases close; in the other order there
        // would be nothing open to write to.
        FlushAppDatabases();
        CloseAppDatabases();
        // A later start in this process (tests) opens them again.
        ResetAppDatabasesOnce();
        mOpenedAppDatabases = false;
    }
    StopPropertyManager();
    // Each package is taken out of the resource manager's list before its reference is dropped, so
    // the manager does not keep a pointer to a deleted database. This needs the resource manager,
    // which therefore goes later.
    for (IDatabase* package : mDataPackages) {
        if (mResourceManager)
            mResourceManager->RegisterDatabase(false, package, 0);
        package->Release();
    }
    mDataPackages.clear();
    mOpenedDataPackages = false;
    if (mLocaleManager) {
        if (GetLocaleManager() == mLocaleManager)
            SetLocaleManager(nullptr);
        // A borrowed locale manager keeps running; the pointer to it is forgotten in both cases.
        if (mOwnsLocaleManager) {
            mLocaleManager->Shutdown();
            mLocaleManager->Release();
            AppLog("locale manager: shut down");
        }
        mLocaleManager = nullptr;
        mOwnsLocaleManager = false;
    }
    // After everything that keeps objects in it, before the resource manager.
    if (mOwnsResourceCache) {
        ShutdownResourceCache(mResourceManager);
        mOwnsResourceCache = false;
        AppLog("resource cache: shut down");
    }
    StopCheatManager();
    if (mLibraries) {
        mLibraries->Shutdown();
        if (Axl::GetSharedLibraryRegistry() == mLibraries.get())
            Axl::SetSharedLibraryRegistry(nullptr);
        mLibraries.reset();
        AppLog("plug-in registry: shut down");
    }
    if (mKeyGenerator) {
        if (GetResourceKeyGenerator() == mKeyGenerator.get())
            SetResourceKeyGenerator(nullptr);
        mKeyGenerator.reset();
    }
    if (mResourceManager) {
        if (mOwnsResourceManager) {
            if (ResourceManager::Get() == mResourceManager)
                ResourceManager::Set(nullptr);
            if (GetResourceManager() == mResourceManager)
                SetResourceManager(nullptr);
            mResourceManager->Shutdown();
            mResourceManager->Release();
            AppLog("resource manager: shut down");
        }
        mResourceManager = nullptr;
        mOwnsResourceManager = false;
    }
    if (mMessageServer) {
        // Done for a borrowed server as well: it would otherwise go on calling the handler with a
        // pointer to a framework that no longer exists.
        mMessageServer->RemoveHandler(&cAppFramework::OnModeChanging, kMsgAppModeChanging, Zo::Messaging::kPriorityAny);
        if (mPublishedMessageServer && Zo::Messaging::GetMessageServer() == mMessageServer)
            Zo::Messaging::SetMessageServer(nullptr);
        mPublishedMessageServer = false;
        if (GetMessageManager() == mMessageServer)
            SetMessageManager(nullptr);
        // The server is deleted rather than released, so it must be out of both slots first.
        if (mOwnsMessageServer) {
            mMessageServer->Shutdown();
            delete mMessageServer;
            AppLog("message server: shut down");
        }
        mMessageServer = nullptr;
        mOwnsMessageServer = false;
    }
    // The threads stopped in BeginShutdown, but the manager stays until here so that the
    // subsystems above can still reach it as they shut down. The save chain is ended first,
    // because it was set up on top of the job manager.
    if (mJobManager) {
        Resource::ShutdownSaveChain();
        if (GetJobManager() == mJobManager)
            SetJobManager(nullptr);
        mJobManager->Shutdown();
        // The member has the interface's type; the cast makes the delete run on the class that
        // StartCore created.
        delete static_cast<cJobManager*>(mJobManager);
        mJobManager = nullptr;
        AppLog("job manager: shut down");
    }
    if (mCallbacksStarted) {
        CallbackSystem::Shutdown();
        mCallbacksStarted = false;
    }
    StopNetwork();
    return true;
}

// Counts rather than sets, so that busy periods can overlap: after two calls with true, two with
// false are needed to get back to zero. Each true must have its matching false.
void cAppFramework::SetBusy(bool busy)
{
    if (busy)
        mBusyCount.fetch_add(1);
    else
        mBusyCount.fetch_sub(1);
}

void cAppFramework::ShowMainWindow(bool show)
{
    if (mMainWindow)
        mMainWindow->Show(show);
}

bool cAppFramework::JobsMayUseMainThread()
{
    return mJobManager && mMainThreadQueue && mJobManager->IsBusy(kMainQueueClasses);
}

// Runs main-thread jobs up to a deadline in performance-counter ticks. With 1,000,000 ticks a
// second, 2 ms gives 1,000,000 * 2 / 1000 = 2000 ticks from now. The multiplication comes first,
// so the division does not lose the fraction.
void cAppFramework::RunJobsFor(uint32_t ms)
{
    if (!mJobManager || !mMainThreadQueue)
        return;
    uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    uint64_t deadline = Zo::Time::GetPerformanceCounter() + frequency * ms / 1000;
    mJobManager->RunJobs(mMainThreadQueue, &deadline, true);
}

// Only queues the address; the next Update opens it. Null is ignored.
void cAppFramework::OpenURL(const char* address)
{
    if (address)
        mUrlQueue.push_back(ConvertToString16(address));
}

void cAppFramework::OpenURLWide(const char16_t* address)
{
    if (address)
        mUrlQueue.emplace_back(address);
}

void cAppFramework::RequestFullScreenToggle()
{
    if (mMainWindow)
        mMainWindow->RequestToggleFullScreen();
}

// A fixed step, when one is set, replaces the measured time altogether, so frames advance evenly
// however long they took. Zero means that no fixed step is set.
uint32_t cAppFramework::FrameStepMs(uint32_t measuredMs) const
{
    const uint32_t fixedMs = Gameplay::GetFixedWallStep();
    return fixedMs != 0 ? fixedMs : measuredMs;
}

// One frame of logic, in a fixed order: clocks first, then jobs, managers, input and console, and
// the mode last, so that the mode sees what the others changed in the same frame.
void cAppFramework::Update(uint32_t ms)
{
    // After a long stall, such as a load, the clocks move by no more than this limit instead of
    // jumping. The cap is applied to the measured time, before a fixed step can replace it.
    if (ms > kMaxFrameMs)
        ms = kMaxFrameMs;
    // Background throttle: someone else's window is in front.
    if (mMainWindow && !mMainWindow->IsActive()) {
        // The default of 15 ms holds only when the property is missing; a property set to 0 is
        // passed on as 0.
        uint32_t sleep = 15;
        if (AppPropertyList().HasProperty(kAppPropertyBackgroundSleep))
            sleep = AppPropertyList().GetUInt32(kAppPropertyBackgroundSleep);
        Zo::Time::Sleep(sleep);
    }
    if (!mUrlQueue.empty()) {
        for (const std::u16string& address : mUrlQueue)
            if (!Zo::IO::ShellOpenUrl(address.c_str()))
                AppLog("framework: a queued web address was not opened");
        // Cleared whether or not the addresses opened, so a failed one is logged once and not
        // tried again in each frame.
        mUrlQueue.clear();
    }
    ms = FrameStepMs(ms);
    // A pause stops game time only. A 40 ms frame at speed 2 moves the real clock by 0.04 s and
    // the game clock by 0.08 s; when paused, the real clock still moves by 0.04 s and the game
    // clock stands still.
    float speed = IsPaused() ? 0.0f : mSpeed;
    float seconds = float(ms) * 0.001f;
    mRealClock = AdvanceClock(mRealClock, seconds);
    mGameClock = AdvanceClock(mGameClock, seconds * speed);
    // Kept for EndFrame, which draws with the same times. They are the plain steps of this frame
    // and are not affected by a clock wrapping round.
    mFrameRealSeconds = seconds;
    mFrameGameSeconds = seconds * speed;

    if (mMainThreadQueue)
        RunJobsFor(2);
    if (mPropertyManager)
        mPropertyManager->Update();
    if (mConfigManager)
        mConfigManager->Update();
    if (mStateManager)
        mStateManager->Update();
    // The controllers' changes reach the UI root (and through it the modes) from here.
    if (mInputDevices)
        mInputDevices->Update();
    // Polling stops for good once the input is closed, for example at the end of a piped file; the
    // program itself runs on.
    if (mTerminalConsole && mCheatManager && !mTerminalConsole->IsInputClosed())
        mTerminalConsole->Poll(*mCheatManager);
    if (IShellConsole* console = GetShellConsole())
        console->Update(seconds * speed, seconds);
    // Only modes that implement IGameAppMode are updated here. With another kind, or with no
    // current mode, the cast gives null and the step is skipped.
    if (mModeManager)
        if (auto* mode = dynamic_cast<IGameAppMode*>(mModeManager->GetCurrentMode()))
            mode->Update(seconds * speed, seconds);
    // Effects that follow the mouse read it here: over the focused window's client area, else
    // nowhere and no button held.
    if (auto* effects = static_cast<Plexa::IEffectsDraw*>(GetEffectsRenderer())) {
        POINT point{};
        if (mMainWindow && mMainWindow->IsActive() && GetCursorPos(&point)) {
            const RECT client = mMainWindow->GetClientRectOnScreen();
            // The virtual keys of the left, middle and right buttons.
            constexpr int kLeft = 0x01, kMiddle = 0x04, kRight = 0x02;
            // Turns the screen position into one inside the client area: a cursor at x 500 with
            // the area's left edge at 100 gives 400. GetAsyncKeyState sets the top bit of its
            // signed result while a button is down, hence the test for a negative value.
            effects->SetPointer(point.x - client.left, point.y - client.top, GetAsyncKeyState(kLeft) < 0,
                                GetAsyncKeyState(kMiddle) < 0, GetAsyncKeyState(kRight) < 0);
        } else {
            effects->SetPointer(0x7FFFFFFF, 0x7FFFFFFF, false, false, false);
        }
    }
    ++mFrameCounter;
}

// Must follow Update in each frame, because it uses the seconds stored there; called alone, it
// would repeat the last frame's step. The frame callbacks run last, after graphics and effects
// have been updated.
bool cAppFramework::EndFrame()
{
    if (mGraphics)
        mGraphics->Update(mFrameGameSeconds, mFrameRealSeconds);
    if (mEffects)
        mEffects->Update(mFrameGameSeconds, mFrameRealSeconds);
    if (CallbackProcessor* frame = CallbackSystem::GetFrameProcessor())
        frame->Process();
    return true;
}
