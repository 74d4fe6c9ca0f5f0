#pragma once
// The game's application object: the ordered start-up (Init), the frame loop (Run, Tick) with
// its pacing to the target frame time (App property 44, milliseconds), the App's messages
// (quit with an exit code, paint, skip time) and the shutdown, which releases only what the
// start-up created, in reverse.
//
// Pacing: each tick measures the time since the last frame boundary with the performance
// counter, lets queued jobs use the spare time, sleeps what is left of the target, then moves
// the boundary by the whole milliseconds it consumed (the fraction stays for the next frame).

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <memory>

class CommandLine;
class IFrameObject;
class IEditorHost;
class AppModeManager;
namespace Plexa
{
class cEffectsManager;
}
namespace Sound
{
class ISystem;
}
namespace Zo {
class ClassFactoryRegistry;
}
class cAppFramework;
class IUIRoot;
class cModeInputBridge;
class cWindowConsole;
struct CanvasRectChange;
class cSeedvaultClient;
class cSharingJobMaker;
class cWebServices;
class cOnlineServices;
namespace nOrvelNet {
class cOnlinePlatformVarda;
}

class App : public Zo::tCounted<Zo::Messaging::IHandler, int32_t>
{
public:
    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;


    // The framework to use (tests hand in their own); null lets Init create the standard one.
    void SetFramework(std::unique_ptr<cAppFramework> framework);
    // true when ready to run; on false Shutdown has already run.
    bool Init(CommandLine& commandLine);
    bool Shutdown();
    void Run();
    void Tick();
    // Whole milliseconds since the frame boundary.
    int32_t ElapsedMs() const;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    bool IsTicking() const { return mTicking; }
    bool IsRunning() const { return mRunning; }
    bool IsHeadless() const { return mHeadless; }
    int32_t GetExitCode() const { return mExitCode; }
    uint64_t GetFrameClock() const { return mFrameClock; }
    cAppFramework* GetFramework() const { return mFramework.get(); }
    // The last tick's elapsed milliseconds as handed to the framework.
    int32_t GetLastElapsed() const { return mLastElapsed; }

    // Starts the frame clock at the current performance counter (Init's own step).
    void StartFrameClock();
    void SetTicking(bool ticking) { mTicking = ticking; }
    // Safe in a signal handler: the next pass of Run posts the quit message with code 0.
    static void RequestQuitFromSignal();
    // Whether a signal asked to quit since the last call; the request is used up.
    static bool TakeQuitSignal();
    // What Init makes the game sound system with (none: the game runs without sound).
    static void SetSoundSystemFactory(Sound::ISystem* (*factory)());
    // What Init starts the creature animation manager with once the graphics are up, given the
    // App property "demo" (none, or a null result: the game runs without creature animation).
    // The App updates it once a frame after the framework and shuts it down in reverse order.
    static void SetCreatureAnimationFactory(IFrameObject* (*factory)(bool demo));
    // What Init makes the UI root with (none, or a null result: the game runs without its UI
    // root, and the main window's input goes straight to the modes).
    static void SetUIRootFactory(IUIRoot* (*factory)());
    // The editor host the App makes at start-up (none: the editor is skipped).
    static void SetEditorHostFactory(IEditorHost* (*factory)());
    // Registers the game's editor mode with the mode manager beside Loading and Trundle (none:
    // no editor mode).
    static void SetEditorModeFactory(void (*factory)(AppModeManager* modes));
    // What the framework makes the effects manager with (none: the effects are absent).
    static void SetEffectsManagerCreator(Plexa::cEffectsManager* (*creator)());
    // Whether Init starts the online services (OnlineServices.h): the program does; tests of the
    // shell on virtual time leave them off, since the network library's threads sleep on the clock.
    static void SetOnlineServicesEnabled(bool enabled);
    // The seconds the splash stays up at least.
    static constexpr double kSplashMinimumSeconds = 4.0;

private:
    void RegisterHandlers(bool quit);
    // "OrvelAppStates.txt" of the config folder, when there is one.
    void LoadAppStates(CommandLine& commandLine);
    void RemoveHandlers();
    void StartClassRegistry();
    void StopClassRegistry();
    // Creates the sound system and runs its first start step (it is held until the second);
    // without one the game has no sound.
    void PreInitSoundSystem(CommandLine& commandLine);
    // The held sound system's second start step, once the services, the preferences and the
    // configuration manager exist; on success it is published.
    void StartSoundSystem(CommandLine& commandLine);
    void StartSeedvaultClient();
    void StopSeedvaultClient();
    // Makes, sets up and hands the mode manager to the UI root; with it up the input bridge
    // goes, since the root routes the main window's input.
    void StartUIRoot();
    // Without -headless, a finished size change of the main window resets the device to the
    // new client size.
    void FollowWindowSize(const CanvasRectChange& change);

    bool mTicking = false;
    bool mRunning = false;
    bool mHeadless = false;
    bool mHandlersRegistered = false;
    bool mQuitRegistered = false;
    uint64_t mFrameClock = 0;
    float mMsPerCount = 0.0f;
    float mCountsPerMs = 0.0f;
    int32_t mLastElapsed = 0;
    // The frame rate is logged every ten seconds of frames.
    static constexpr uint32_t kFrameReportMs = 10000;
    uint32_t mReportFrames = 0;
    uint32_t mReportMs = 0;
    std::unique_ptr<cAppFramework> mFramework;
    // The process-wide class registry: made at start-up, cleared and deleted at shutdown.
    Zo::ClassFactoryRegistry* mpClassRegistry = nullptr;
    std::unique_ptr<cModeInputBridge> mModeInput;
    std::unique_ptr<cWindowConsole> mWindowConsole; // the main window's console, without -headless
    IUIRoot* mUIRoot = nullptr;
    IFrameObject* mSoundSystem = nullptr;
    IFrameObject* mCreatureAnimation = nullptr;
    Sound::ISystem* mPendingSound = nullptr; // between the two start steps
    IFrameObject* mMovieObject = nullptr;
    IEditorHost* mEditorHost = nullptr;
    cSeedvaultClient* mSeedvaultClient = nullptr;
    cSharingJobMaker* mSharingJobs = nullptr; // the client's shared-asset jobs and commands
    cWebServices* mWebServices = nullptr;
    std::unique_ptr<cOnlineServices> mOnlineServices;
    std::unique_ptr<nOrvelNet::cOnlinePlatformVarda> mOnlinePlatform; // over the services' hub
    Zo::Messaging::MessageServer* mMessageServer = nullptr;
    int32_t mExitCode = 0;
};
