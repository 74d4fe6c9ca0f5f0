#pragma once
// The application framework: it brings the services up in its start-up steps and down in its
// two shutdown steps, and runs the engine half of each frame (Update: clamp to 100 ms, the
// game and real clocks in seconds wrapping at 43,200, the per-frame updates of the services
// that exist; EndFrame: the frame pass of the timed callbacks).
//
// Services that are not built into this program are absent: a step that would create one
// logs one line and goes on. Every step is virtual, so tests can make any of them fail.

#include "app/kernel/IAppFramework.h"
#include "app/shell/AppFolders.h"

#include <atomic>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace Zo::Input {
class InputSystem;
}

class cAsyncRequestManager;
class ResourceKeyGenerator;
class AppModeManager;
class AppStateManager;
class CanvasWindow;
class ConfigManager;
class CheatManager;
class IShellConsole;
class NetworkService;
class cAutoDialSetting;
class cGraphicsServices;
class cFrameworkEffects;
class FileDropTarget;
class IFileDropWindow;
class TerminalConsole;
class cConsoleLogEcho;
class cPropertyManager;
class CommandLine;
class HTTPServer;
class IJobManager;
class cJobThread;
class cLocaleManager;
class cPropertyList;
class IDatabase;
class ResourceManager;
namespace Axl {
class SharedLibraryRegistry;
}
namespace Zo::Messaging {
class IMessageRC;
class MessageServer;
}

inline constexpr float kClockWrapSeconds = 43200.0f;
inline constexpr uint32_t kMaxFrameMs = 100;

class cAppFramework : public IAppFramework
{
public:
    cAppFramework();
    virtual ~cAppFramework();
    cAppFramework(const cAppFramework&) = delete;
    cAppFramework& operator=(const cAppFramework&) = delete;

    // Start-up steps, in the order the App calls them.
    virtual void SetFolderNames(const std::u16string& playerFolder, const std::u16string& appDataFolder);
    virtual bool StartCore(CommandLine& commandLine);
    virtual bool LoadPlugins(CommandLine& commandLine);
    virtual bool StartServices(CommandLine& commandLine);
    virtual bool CreateDevice(CommandLine& commandLine);
    virtual bool StartGraphics(CommandLine& commandLine);
    virtual bool BeginShutdown();
    virtual bool EndShutdown();

    int32_t Pause() { return ++mPauseCount; }
    int32_t Unpause() { return --mPauseCount; }
    bool IsPaused() const { return mPauseCount > 0; }
    void SetSpeed(float speed) { mSpeed = speed; }
    float GetSpeed() const { return mSpeed; }
    // The time a frame's updates advance by: the fixed frame step (Gameplay::SetFixedWallStep)
    // when one is set, else the measured ms.
    uint32_t FrameStepMs(uint32_t measuredMs) const;
    // Any thread: counts holders of heavy background work.
    void SetBusy(bool busy);
    bool IsBusy() const override { return mBusyCount.load() > 0; }
    void ShowMainWindow(bool show);
    // Queues a web address; the next Update hands the queued addresses, in order, to the
    // desktop's opener, which takes only http and https.
    void OpenURL(const char* address) override;
    void OpenURLWide(const char16_t* address);
    // The main window switches between full screen and windowed mode (Alt+Enter asks the
    // same of the window directly).
    void RequestFullScreenToggle() override;
    const std::vector<std::u16string>& GetUrlQueue() const { return mUrlQueue; }

    // The job manager's answer whether queued jobs may use the main thread.
    virtual bool JobsMayUseMainThread();
    // Lets the main thread run queued jobs for up to ms milliseconds.
    virtual void RunJobsFor(uint32_t ms);
    // Waits for the asynchronous saves and calls what waits for them (Resource::AfterSaves)
    // on this, the main thread, before its queue stops.
    void FinishWhatWaitsForTheSaves();
    virtual void Update(uint32_t ms);
    virtual bool EndFrame();
    // Draws a frame (nothing to draw headless); counts the calls.
    virtual void Paint() { ++mPaintCount; }

    float GetGameClock() const { return mGameClock; }
    float GetRealClock() const { return mRealClock; }
    void SetClocks(float game, float real)
    {
        mGameClock = game;
        mRealClock = real;
    }
    int32_t GetFrameCounter() const { return mFrameCounter; }
    uint32_t GetPaintCount() const { return mPaintCount; }
    const cAppFolders& GetFolders() const { return mFolders; }
    const std::u16string& DataFolder() const override { return mFolders.mData; }
    CanvasWindow* GetMainWindow() const { return mMainWindow; }
    // The renderer core (null before CreateDevice and when no device could be made).
    cGraphicsServices* GetGraphicsServices() const { return mGraphics.get(); }
    Zo::Messaging::MessageServer* GetMessageServer() const { return mMessageServer; }
    HTTPServer* GetHTTPServer() const { return mHTTPServer; }
    CheatManager* GetCheatManager() const { return mCheatManager; }
    cPropertyManager* GetPropertyManager() const { return mPropertyManager; }
    NetworkService* GetNetworkService() const { return mNetworkService; }
    AppModeManager* GetModeManager() const { return mModeManager; }
    AppStateManager* GetStateManager() const { return mStateManager; }
    ConfigManager* GetConfigManager() const { return mConfigManager; }
    const std::u16string& GetPlayerFolderName() const { return mPlayerFolderName; }

    // Job threads for a processor count and the switches: count (0 for none) and class mask.
    static uint32_t JobThreadCount(uint32_t processors, const CommandLine& commandLine);
    // The job threads' priority: below normal (-1) on a single processor, else normal (0);
    // the switch jobPriority gives another in decimal.
    static int32_t JobThreadPriority(uint32_t processors, const CommandLine& commandLine);
    // The job classes the main thread's record serves: its own two, the general jobs too when
    // there are no job threads, and the class-4 jobs (resource loading) when no background
    // worker runs them.
    static uint32_t MainThreadClasses(uint32_t jobThreads, bool noBackground);
    // The threads a DXT compression step shares its blocks among, the stepping thread
    // included: it is one of the job threads (or the main thread when there are none), so
    // as many as there are job threads, at least 1; 1 with noBackground or noMP.
    static int32_t CompressionThreadCount(uint32_t jobThreads, const CommandLine& commandLine);
    int32_t GetJobThreadPriority() const { return mJobThreadPriority; }
    cPropertyList* GetPreferences() const { return mPreferences; }

    // The App's "quit" console command: sends the quit message with the decimal argument.
    static bool QuitCommand(const char* arguments, void* context);
    // kMsgAppModeChanging: both clocks start again at 0.
    static bool OnModeChanging(uint32_t code, Zo::Messaging::IMessageRC* message, void* context);

protected:
    // The embedded HTTP server (asked for with the httpServer switch): created from the
    // built-in configuration during the core start, started after the plug-ins are loaded
    // when it has something to serve, stopped and released at the end.
    void CreateAppHTTPServer();
    void StartAppHTTPServer();
    void ShutdownAppHTTPServer();
    // The developer console: the cheat manager, the shell's console over it and, when the
    // console input has lines to give, the terminal console reading them.
    virtual bool StartCheatManager();
    void StopCheatManager();
    // Whether console lines are read from the console input (the standard input unless
    // changed): when it is a terminal, a pipe, a socket or a file (not /dev/null or
    // another device, nor a closed descriptor).
    virtual bool ReadsConsoleInput() const;
    bool StartPropertyManager();
    // The data folder's packages, the user's databases and the preferences; false (after the
    // alert) when there are no preferences to run with.
    bool StartPreferences(CommandLine& commandLine);
    void StartInputDevices();
    void StopPropertyManager();
    // The application-state manager and, when its scripts exist, the configuration manager.
    void StartStateAndConfigManagers(CommandLine& commandLine);
    // Network availability and the SSL manager with its trust store.
    void StartNetwork(const CommandLine& commandLine);
    void StopNetwork();

    CanvasWindow* mMainWindow = nullptr;
    // The keyboard, the mouse and the game controllers, polled each frame.
    std::unique_ptr<Zo::Input::InputSystem> mInputDevices;
    std::unique_ptr<IFileDropWindow> mDropWindow; // the main window as files are dropped on it
    FileDropTarget* mDropTarget = nullptr;
    std::unique_ptr<cGraphicsServices> mGraphics; // the renderer core, once the device exists
    std::unique_ptr<cFrameworkEffects> mEffects; // the effects manager, once the graphics exist
    Zo::Messaging::MessageServer* mMessageServer = nullptr;
    bool mOwnsMessageServer = false;
    bool mPublishedMessageServer = false;
    IJobManager* mJobManager = nullptr;
    int32_t mJobThreadPriority = 0;
    ResourceManager* mResourceManager = nullptr;
    std::unique_ptr<ResourceKeyGenerator> mKeyGenerator; // published while the App runs
    bool mOwnsResourceManager = false;
    std::vector<IDatabase*> mDataPackages;
    cAsyncRequestManager* mAsyncRequests = nullptr; // created and published here
    bool mOwnsResourceCache = false; // created here and registered with mResourceManager
    // The plug-in registry, the program's own query its first library (made and published
    // here when none was).
    std::unique_ptr<Axl::SharedLibraryRegistry> mLibraries;
    bool mOpenedAppDatabases = false;
    bool mOpenedDataPackages = false; // the data folder scanned (it may hold no package)
    cPropertyList* mPreferences = nullptr;
    cJobThread* mMainThreadQueue = nullptr;
    HTTPServer* mHTTPServer = nullptr;
    cLocaleManager* mLocaleManager = nullptr;
    bool mOwnsLocaleManager = false;
    bool mCallbacksStarted = false;
    bool mQuitRegistered = false;
    CheatManager* mCheatManager = nullptr;
    bool mOwnsCheatManager = false;
    IShellConsole* mCheatConsole = nullptr;
    TerminalConsole* mTerminalConsole = nullptr;
    cConsoleLogEcho* mConsoleLog = nullptr;
    int mConsoleInput = 0; // the standard input
    cPropertyManager* mPropertyManager = nullptr;
    bool mOwnsPropertyManager = false;
    bool mPropertyCommandsRegistered = false;
    NetworkService* mNetworkService = nullptr;
    cAutoDialSetting* mAutoDialSetting = nullptr;
    bool mOwnsSSLManager = false;
    AppModeManager* mModeManager = nullptr;
    bool mModeManagerStarted = false;
    AppStateManager* mStateManager = nullptr;
    ConfigManager* mConfigManager = nullptr;
    cAppFolders mFolders;
    std::u16string mPlayerFolderName = u"My Creations/";
    std::u16string mAppDataFolderName = u"Lumox";
    float mGameClock = 0.0f;
    float mRealClock = 0.0f;
    float mFrameGameSeconds = 0.0f; // this frame's steps, for the graphics update
    float mFrameRealSeconds = 0.0f;
    float mSpeed = 1.0f;
    int32_t mPauseCount = 0;
    int32_t mFrameCounter = 0;
    std::vector<std::u16string> mUrlQueue;
    uint32_t mPaintCount = 0;
    std::atomic<int32_t> mBusyCount{0};
};
