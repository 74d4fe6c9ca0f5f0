#include "app/shell/App.h"
#include "app/shell/MainLoopTotals.h"
#include "app/shell/IEditorHost.h"
#include "app/shell/OnlineServices.h"
#include "src/online/OnlinePlatformVarda.h"

#include "app/kernel/AppRegistry.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/TraceRouting.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/states/AppStateManager.h"
#include "app/shell/AppFramework.h"
#include "app/shell/GraphicsServices.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppLog.h"
#include "app/shell/AppMessages.h"
#include "app/shell/DesktopLayers.h"
#include "app/shell/FrameCapture.h"
#include "app/shell/ReplayMoments.h"
#include "app/shell/FrameworkEffects.h"
#include "app/shell/IFrameObject.h"
#include "app/shell/IUIRoot.h"
#include "app/shell/IShellConsole.h"
#include "app/shell/LoadingMode.h"
#include "app/shell/ModeInputBridge.h"
#include "app/shell/Splash.h"
#include "app/shell/Switches.h"
#include "app/shell/TrundleMode.h"
#include "app/shell/patch/PatchApply.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "compat/d3d9/RendererChoice.h"
#include "audio/game/SoundSystem.h"
#include "app/shell/window/CanvasMessage.h"
#include "app/shell/ModelDataFactoryStartup.h"
#include "app/shell/window/CanvasWindow.h"
#include "app/shell/window/WindowConsole.h"
#include "gameplay/SimClock.h"
#include "graphics/core/renderer/Renderer.h"
#include "sharing/client/SeedvaultClient.h"
#include "sharing/jobs/SharingJobMaker.h"
#include "sharing/movie/MovieGraphicsHost.h"
#include "sharing/movie/MovieManager.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/WebServices.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <atomic>
#include <cstdio>
#include <cmath>
#include <filesystem>

namespace {

constexpr uint32_t kAppPropertyTargetFrameMs = 44;
constexpr uint32_t kAppPropertyStartupFlag = 42;
// The state entered when the states file cannot be run.
constexpr uint32_t kBuiltInAppState = 0xD6396913;
constexpr uint32_t kAppPropertyNoReplay = 0x0AFA4880;
constexpr uint32_t kAppPropertyNoLocalReplay = 0x0AFA4902;
constexpr int32_t kAnyPriority = -9999;
// The exit status of a run whose start-up failed.
constexpr int32_t kStartFailedExitCode = 1;
constexpr const char16_t* kMainWindowTitle = u"Quillmoor\u2122";

void ReleaseFrameObject(IFrameObject*& object)
{
    if (object) {
        object->Shutdown();
        object->Release();
        object = nullptr;
    }
}

std::atomic<int> gQuitSignalled{0};
Sound::ISystem* (*gSoundSystemFactory)() = nullptr;
IFrameObject* (*gCreatureAnimationFactory)(bool demo) = nullptr;
IUIRoot* (*gUIRootFactory)() = nullptr;
IEditorHost* (*gEditorHostFactory)() = nullptr;
void (*gEditorModeFactory)(AppModeManager* modes) = nullptr;
bool gOnlineServicesEnabled = false;

// The sound system as a frame object: frames in seconds, Stop at shutdown, published while
// it runs.
class cSoundFrameObject final : public IFrameObject
{
public:
    explicit cSoundFrameObject(Sound::ISystem* system) : mSystem(system) {}
    void FrameUpdate(uint32_t elapsedMs) override { mSystem->Update(float(elapsedMs) * 0.001f); }
    void Shutdown() override
    {
        if (gNeighbourServices.mSoundSystem == dynamic_cast<ISoundSystem*>(mSystem))
            gNeighbourServices.mSoundSystem = nullptr;
        if (GetSoundSystem() == mSystem)
            SetSoundSystem(nullptr);
        mSystem->Stop();
    }
    void Release() override
    {
        mSystem->Release();
        delete this;
    }

private:
    Sound::ISystem* mSystem;
};

// The movie object as a frame object: updated with the tick's milliseconds, published in the
// UI slot and the neighbours' slot while it runs.
class cMovieFrameObject final : public IFrameObject
{
public:
    cMovieFrameObject() : mMovies(&mHost, &mAudio) {}
    bool Start()
    {
        if (!mMovies.Init())
            return false;
        SetMovieManager(static_cast<IMovieManager*>(&mMovies));
        gNeighbourServices.mMovieManager = &mMovies;
        return true;
    }
    uint32_t CaptureRate() const { return mMovies.GetCaptureSampleRate(); }
    void FrameUpdate(uint32_t elapsedMs) override { mMovies.Update(elapsedMs); }
    void Shutdown() override
    {
        if (gNeighbourServices.mMovieManager == &mMovies)
            gNeighbourServices.mMovieManager = nullptr;
        if (GetMovieManager() == static_cast<IMovieManager*>(&mMovies))
            SetMovieManager(nullptr);
        mMovies.Shutdown();
    }
    void Release() override { delete this; }

private:
    Movie::MovieGraphicsHost mHost;
    Movie::MovieAudioEvents mAudio;
    Movie::cMovieManager mMovies;
};

} // namespace

void App::RequestQuitFromSignal()
{
    gQuitSignalled.store(1);
}

bool App::TakeQuitSignal()
{
    return gQuitSignalled.exchange(0) != 0;
}

void App::SetSoundSystemFactory(Sound::ISystem* (*factory)())
{
    gSoundSystemFactory = factory;
}

void App::SetCreatureAnimationFactory(IFrameObject* (*factory)(bool demo))
{
    gCreatureAnimationFactory = factory;
}

void App::SetUIRootFactory(IUIRoot* (*factory)())
{
    gUIRootFactory = factory;
}

void App::SetEditorHostFactory(IEditorHost* (*factory)())
{
    gEditorHostFactory = factory;
}

void App::SetEditorModeFactory(void (*factory)(AppModeManager* modes))
{
    gEditorModeFactory = factory;
}

void App::SetEffectsManagerCreator(Plexa::cEffectsManager* (*creator)())
{
    cFrameworkEffects::SetCreator(creator);
}

void App::SetOnlineServicesEnabled(bool enabled)
{
    gOnlineServicesEnabled = enabled;
}

namespace {

// -targetFrameMs:<n> replaces the data's target frame time; a bad value is reported and the
// data's stays.
void ApplyTargetFrameMs(const CommandLine& commandLine)
{
    std::u16string value;
    if (!Switches::Value(commandLine, Switches::kTargetFrameMs, value))
        return;
    int32_t ms = 0;
    std::string error;
    if (Switches::ParseTargetFrameMs(value, ms, error)) {
        AppPropertyList().SetInt32(kAppPropertyTargetFrameMs, ms);
        AppLog("target frame time: %d ms from -targetFrameMs%s", ms, ms == 0 ? " (no pacing sleep)" : "");
    } else {
        AppLog("target frame time: -targetFrameMs:%s is %s; it stays %d ms", ConvertToString8FromString16(value).c_str(),
               error.c_str(), int32_t(AppPropertyList().GetUInt32(kAppPropertyTargetFrameMs)));
    }
}

// -fixedFrameStep:<ms> steps every frame's clocks by exactly ms; a bad value is reported and the
// frames go by their measured time.
void ApplyFixedFrameStep(const CommandLine& commandLine)
{
    std::u16string value;
    if (!Switches::Value(commandLine, Switches::kFixedFrameStep, value))
        return;
    int32_t ms = 0;
    std::string error;
    if (Switches::ParseWholeMs(value, 1, Switches::kMostFixedFrameStepMs, ms, error)) {
        Gameplay::SetFixedWallStep(uint32_t(ms));
        AppLog("frame step: every frame advances the clocks by %d ms (-fixedFrameStep)", ms);
    } else {
        AppLog("frame step: -fixedFrameStep:%s is %s; frames advance by their measured time",
               ConvertToString8FromString16(value).c_str(), error.c_str());
    }
}

// The device draws through Vulkan where a Vulkan device is found, unless the switch or the
// setting asks for the recording back end.
void ChooseRenderer(const CommandLine& commandLine)
{
    std::u16string value;
    bool record = Switches::Value(commandLine, Switches::kRenderer, value) && value == u"record";
    std::u16string setting;
    if (ReadRegistryText(RegistryRoot::kCurrentUser, kAppRegistryKey, u"Renderer", setting) && setting == u"record")
        record = true;
    compat::d3d9::SetRenderer(record ? compat::d3d9::eRenderer::kRecord : compat::d3d9::eRenderer::kAuto);
    // The call log is a test's view of the device: a running program reads none, and some 760
    // calls a frame kept in it cost tens of megabytes and the heap's churn of dropping them.
    compat::d3d9::SetCallLogLimit(0);
    std::u16string speedText;
    if (Switches::Value(commandLine, Switches::kReplaySpeed, speedText)) {
        float speed = 1.0f;
        std::string error;
        if (ParseReplaySpeed(speedText, speed, error)) {
            SetReplayStartSpeed(speed);
            AppLog("replay: replays start at speed x%.2f", double(speed));
        } else
            AppLog("replay: -replaySpeed: %s; replays start at speed x1", error.c_str());
    }
    std::u16string capture;
    std::u16string moments;
    if (Switches::Value(commandLine, Switches::kCapturePng, capture) &&
        Switches::Value(commandLine, Switches::kCaptureReplayAt, moments)) {
        std::vector<cReplayMoment> list;
        std::string error;
        if (ParseReplayMoments(moments, ConvertToString8FromString16(capture), list, error)) {
            AppLog("frame capture: %zu moments of the replay to capture", list.size());
            SetReplayMoments(std::move(list));
        } else
            AppLog("frame capture: -captureReplayAt is not a list of seconds (%s); nothing is captured", error.c_str());
        int32_t frame = 0;
        if (Switches::DecimalValue(commandLine, Switches::kCaptureFrame, frame) && frame >= 1)
            StartFrameCapture(ConvertToString8FromString16(capture), uint32_t(frame));
    } else if (Switches::Value(commandLine, Switches::kCapturePng, capture)) {
        int32_t frame = 30;
        if (!Switches::DecimalValue(commandLine, Switches::kCaptureFrame, frame) || frame < 1)
            frame = 30;
        StartFrameCapture(ConvertToString8FromString16(capture), uint32_t(frame));
    }
}

} // namespace

void App::PreInitSoundSystem(CommandLine& commandLine)
{
    Sound::ISystem* system = gSoundSystemFactory ? gSoundSystemFactory() : nullptr;
    if (system == nullptr) {
        AppLog("sound system: absent, skipped");
        return;
    }
    if (!system->PreInit(commandLine)) {
        AppLog("sound system: off (noSound, or no \"system\" audio configuration); running without sound");
        system->Release();
        return;
    }
    mPendingSound = system;
}

void App::StartSoundSystem(CommandLine& commandLine)
{
    Sound::ISystem* system = mPendingSound;
    mPendingSound = nullptr;
    if (system == nullptr)
        return;
    if (!system->Init(commandLine)) {
        AppLog("sound system: the audio system did not start; running without sound");
        system->Release();
        return;
    }
    SetSoundSystem(system);
    gNeighbourServices.mSoundSystem = dynamic_cast<ISoundSystem*>(system);
    mSoundSystem = new cSoundFrameObject(system);
    AppLog("sound system: started, the audio system running");
}

App::App() = default;

App::~App()
{
    Shutdown();
}

void App::SetFramework(std::unique_ptr<cAppFramework> framework)
{
    mFramework = std::move(framework);
}

void App::StartFrameClock()
{
    uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    mFrameClock = Zo::Time::GetPerformanceCounter();
    mMsPerCount = frequency ? 1000.0f / float(frequency) : 0.0f;
    mCountsPerMs = float(frequency) * 0.001f;
}

bool App::Init(CommandLine& commandLine)
{
    mRunning = true;
    mHeadless = Switches::Has(commandLine, Switches::kHeadless);
    AppLog("start-up%s", mHeadless ? " (headless)" : "");
    Gameplay::InitGlobalClock();

    if (Switches::Has(commandLine, Switches::kNoAsserts) && !RouteAssertsToOutputs(true, false))
        AppLog("noAsserts: no debugger output to route assertions to");
    if (!mFramework)
        mFramework = std::make_unique<cAppFramework>();
    mFramework->SetFolderNames(u"Quillmoor", u"QuillmoorData");
    StartClassRegistry();

    // A patch application that was cut short is undone (or finished) before anything reads
    // the installed files; a run with a patch list applies it and always ends here.
    RecoverPatchApplication(commandLine);
    std::u16string patch;
    if (Switches::Value(commandLine, Switches::kPatch, patch)) {
        ShowSplashProgress(true);
        cPatchApplyOptions options;
        options.mProgress = &SetSplashProgress;
        mExitCode = ApplyPatches(patch, commandLine, options) == ePatchApply::kRestarted ? 0 : 1;
        Shutdown();
        return false;
    }
    // Without -headless the window, the pads and the sound card are the desktop's.
    if (!mHeadless)
        StartDesktopLayers();
    if (!mFramework->StartCore(commandLine)) {
        mExitCode = kStartFailedExitCode;
        Shutdown();
        return false;
    }
    mMessageServer = mFramework->GetMessageServer();
    PreInitSoundSystem(commandLine);
    mEditorHost = gEditorHostFactory ? gEditorHostFactory() : nullptr;
    if (!mEditorHost) {
        AppLog("editor host: absent, skipped");
    } else if (!mEditorHost->Create()) {
        AppLog("editor host: its creation failed");
        mExitCode = kStartFailedExitCode;
        Shutdown();
        return false;
    }
    StartModelDataFactory();
    mFramework->LoadPlugins(commandLine);
    if (AppModeManager* modes = mFramework->GetModeManager()) {
        RegisterLoadingMode(modes);
        RegisterTrundleMode(modes);
        mModeInput = std::make_unique<cModeInputBridge>(modes);
        mModeInput->Attach(mMessageServer);
        if (gEditorModeFactory) {
            gEditorModeFactory(modes);
            AppLog("application modes: Loading, Trundle and Editors registered");
        } else {
            AppLog("application modes: Loading and Trundle registered");
        }
    }
    if (!mFramework->StartServices(commandLine)) {
        mExitCode = kStartFailedExitCode;
        Shutdown();
        return false;
    }
    if (CanvasWindow* window = mFramework->GetMainWindow())
        window->SetTitle(kMainWindowTitle);
    if (!Switches::Has(commandLine, Switches::kAutomation))
        AppLog("automation off: the configuration manager keeps no automation setting, skipped");
    if (Switches::Has(commandLine, Switches::kNoReplay))
        AppPropertyList().SetProperty(kAppPropertyNoReplay, ZoVariant(true));
    if (Switches::Has(commandLine, Switches::kNoLocalReplay))
        AppPropertyList().SetProperty(kAppPropertyNoLocalReplay, ZoVariant(true));
    ApplyTargetFrameMs(commandLine);
    ApplyFixedFrameStep(commandLine);
    ChooseRenderer(commandLine);
    if (!mFramework->CreateDevice(commandLine)) {
        mExitCode = kStartFailedExitCode;
        Shutdown();
        return false;
    }
    if (!compat::d3d9::RendererLine().empty())
        AppLog("%s", compat::d3d9::RendererLine().c_str());
    RegisterHandlers(false);
    if (!mFramework->StartGraphics(commandLine)) {
        mExitCode = kStartFailedExitCode;
        Shutdown();
        return false;
    }
    if (cGraphicsServices* graphics = mFramework->GetGraphicsServices(); graphics && !graphics->LoadMaterials()) {
        mExitCode = kStartFailedExitCode;
        Shutdown();
        return false;
    }
    // The creature animation manager needs the material and texture managers of the graphics.
    if (gCreatureAnimationFactory) {
        const bool demo = AppPropertyList().GetBool(
            Zo::StdC::FNV1HashString8("demo", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower));
        mCreatureAnimation = gCreatureAnimationFactory(demo);
    } else {
        AppLog("creature animation manager: absent, skipped");
    }
    StartSoundSystem(commandLine);
    {
        auto* movies = new cMovieFrameObject;
        if (movies->Start()) {
            AppLog("movie object: started, capture rate %u Hz", movies->CaptureRate());
            mMovieObject = movies;
        } else {
            movies->Release();
            AppLog("movie object: its start-up failed, skipped");
        }
    }
    StartUIRoot();
    StartSeedvaultClient();
    if (mEditorHost && !mEditorHost->Initialize()) {
        AppLog("editor host: its start-up failed");
        mExitCode = kStartFailedExitCode;
        Shutdown();
        return false;
    }
    // The online SDK goes online at once; the attempt's outcome is logged from its idle.
    if (gOnlineServicesEnabled) {
        mOnlineServices = std::make_unique<cOnlineServices>();
        // The online platform signs in over the services' hub; offline there is none.
        if (mOnlineServices->Start(commandLine) && mOnlineServices->GetHub()) {
            mOnlinePlatform =
                std::make_unique<nOrvelNet::cOnlinePlatformVarda>(mOnlineServices->GetHub(), mMessageServer);
            // Signed in, the web API signs in too: the persona and the session's key as its key.
            mOnlinePlatform->SetSignedInHook([](const char* sessionKey, const char* persona, int64_t accountId) {
                const bool queued = sessionKey != nullptr && WebApi::SignIn(sessionKey, persona, accountId);
                AppLog("web API: sign-in of account %lld %s", static_cast<long long>(accountId),
                       queued ? "asked" : "not asked (no session key or no web API client)");
            });
            nOrvelNet::RegisterOnlinePlatform(mOnlinePlatform.get());
            gNeighbourServices.mOnlinePlatform = mOnlinePlatform.get();
            AppLog("online platform: started over the online services' hub; the sign-in screen signs in through it");
        }
    }
    if (CanvasWindow* window = mFramework->GetMainWindow())
        window->PumpMessages();
    RegisterHandlers(true);
    if (AppModeManager* modes = mFramework->GetModeManager(); modes && modes->GetModeCount() > 0) {
        modes->InitializeModes();
        modes->PostInitializeModes();
        modes->SetModeByIndex(0);
    }
    LoadAppStates(commandLine);
    AppPropertyList().SetBool(kAppPropertyStartupFlag, false);
    StartFrameClock();

    if (IShellConsole* console = GetShellConsole()) {
        std::string line = "sinclude \"" + ToUtf8(mFramework->GetFolders().mConfig) + "localCheats.txt\"";
        console->ExecuteLine(line.c_str());
    }
    if (!mHeadless && mMessageServer) {
        mWindowConsole = std::make_unique<cWindowConsole>();
        mWindowConsole->Attach(mMessageServer);
    }
    if (mMessageServer)
        mMessageServer->Send(kMsgAppInitDone, nullptr);
    mTicking = true;

    // The splash stays up a while so that it can be read; without a splash there is nothing
    // to wait for.
    if (GetSplashState().mShown) {
        double shown = GetSplashSeconds();
        if (shown < kSplashMinimumSeconds)
            Zo::Time::Sleep(uint32_t((kSplashMinimumSeconds - shown) * 1000.0));
    }
    DestroySplash();
    mFramework->ShowMainWindow(true);
    AppLog("start-up done, target frame time %d ms", int32_t(AppPropertyList().GetUInt32(kAppPropertyTargetFrameMs)));
    return true;
}

void App::LoadAppStates(CommandLine& commandLine)
{
    AppStateManager* states = mFramework->GetStateManager();
    if (!states)
        return;
    std::string path = ToUtf8(mFramework->GetFolders().mConfig) + AppStateManager::kStatesFileName;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        AppLog("application states: %s absent, entering the built-in state", path.c_str());
    } else if (states->LoadFile(path.c_str(), &commandLine, true)) {
        AppLog("application states: read from %s", path.c_str());
        return;
    } else {
        AppLog("application states: %s could not be run, entering the built-in state", path.c_str());
    }
    states->GotoState(int32_t(kBuiltInAppState));
}

void App::RegisterHandlers(bool quit)
{
    if (!mMessageServer)
        return;
    if (!quit) {
        mMessageServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgAppPaint);
        mMessageServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgAppSkipTime);
        mMessageServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kCanvasMsgRectChanged);
        mHandlersRegistered = true;
    } else {
        mMessageServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgAppQuit);
        mQuitRegistered = true;
    }
}

void App::RemoveHandlers()
{
    if (!mMessageServer)
        return;
    if (mQuitRegistered)
        mMessageServer->RemoveHandler(this, kMsgAppQuit, kAnyPriority);
    if (mHandlersRegistered) {
        mMessageServer->RemoveHandler(this, kMsgAppPaint, kAnyPriority);
        mMessageServer->RemoveHandler(this, kMsgAppSkipTime, kAnyPriority);
        mMessageServer->RemoveHandler(this, kCanvasMsgRectChanged, kAnyPriority);
    }
    mQuitRegistered = false;
    mHandlersRegistered = false;
}

void App::StartClassRegistry()
{
    if (mpClassRegistry)
        return;
    mpClassRegistry = new Zo::ClassFactoryRegistry;
    Zo::SetClassFactoryRegistry(mpClassRegistry);
    SetClassRegistry(mpClassRegistry);
    AppLog("class registry: started");
}

void App::StopClassRegistry()
{
    if (!mpClassRegistry)
        return;
    SetClassRegistry(nullptr);
    Zo::SetClassFactoryRegistry(nullptr);
    delete mpClassRegistry;
    mpClassRegistry = nullptr;
    AppLog("class registry: shut down");
}

bool App::Shutdown()
{
    if (!mFramework && !mMessageServer)
        return true;
    AppLog("shutdown");
    mTicking = false;
    if (mEditorHost)
        mEditorHost->PreShutdown();
    // The telemetry's game-exit report goes out first, while everything it reads still exists.
    ITelemetry* telemetry = mWebServices != nullptr ? mWebServices->GetTelemetry() : nullptr;
    if (telemetry != nullptr)
        telemetry->GameExit();
    mModeInput.reset();
    mWindowConsole.reset();
    if (mMessageServer) {
        mMessageServer->Send(kMsgAppShutdown, nullptr);
        RemoveHandlers();
        mMessageServer->ProcessQueue();
    }
    if (mEditorHost) {
        IEditorHost* host = mEditorHost;
        mEditorHost = nullptr;
        host->Shutdown();
        host->Release();
    }
    StopModelDataFactory();
    // Its background loads end while the job threads still run.
    ReleaseFrameObject(mCreatureAnimation);
    // The movie object goes after the editor host and before the UI root, which still hears
    // its recording-stopped message.
    ReleaseFrameObject(mMovieObject);
    // The UI root goes while the modes, the console and the databases it saves into still run.
    if (mUIRoot) {
        IFrameObject* root = mUIRoot;
        mUIRoot = nullptr;
        ReleaseFrameObject(root);
    }
    if (mFramework)
        mFramework->BeginShutdown();
    ReleaseFrameObject(mSoundSystem);
    if (mPendingSound) { // a start-up that stopped between the two start steps
        mPendingSound->Release();
        mPendingSound = nullptr;
    }
    // The posts still in flight get their time, then the telemetry's HTTP client goes.
    if (telemetry != nullptr)
        telemetry->Shutdown();
    if (mOnlinePlatform) {
        if (gNeighbourServices.mOnlinePlatform == mOnlinePlatform.get())
            gNeighbourServices.mOnlinePlatform = nullptr;
        if (nOrvelNet::GetOnlinePlatform() == mOnlinePlatform.get())
            nOrvelNet::RegisterOnlinePlatform(nullptr);
        mOnlinePlatform.reset();
    }
    mOnlineServices.reset();
    StopSeedvaultClient();
    mMessageServer = nullptr;
    if (mFramework) {
        mFramework->EndShutdown();
        mFramework.reset();
    }
    if (!mHeadless)
        StopDesktopLayers();
    StopClassRegistry();
    Gameplay::StopGlobalClock();
    AppLog("shutdown done");
    return true;
}

void App::StartUIRoot()
{
    IUIRoot* root = gUIRootFactory ? gUIRootFactory() : nullptr;
    if (root == nullptr) {
        AppLog("UI root: absent, skipped (the game UI window layer is not installed)");
        return;
    }
    root->SetOptions(3);
    cGraphicsServices* graphics = mFramework ? mFramework->GetGraphicsServices() : nullptr;
    if (cRenderer* renderer = graphics ? graphics->GetRenderer() : nullptr) {
        const uint32_t* size = renderer->GetBackBufferSize();
        root->SetScreenSize(size[0], size[1]);
    }
    root->Initialize();
    root->SetModeManager(mFramework ? mFramework->GetModeManager() : nullptr);
    mUIRoot = root;
    // The root routes the main window's input now: to the windows, then to the modes.
    if (mModeInput) {
        mModeInput->Detach();
        mModeInput.reset();
    }
}

// The content-sharing client: the job queue of every web API call and download, published in
// the UI service table as an ISeedvaultClient.
void App::StartSeedvaultClient()
{
    auto* client = new cSeedvaultClient();
    // The shared-asset jobs (feeds, downloads, uploads) and the "sprout" commands, which the
    // client's Init registers.
    auto* jobs = new cSharingJobMaker(*client);
    client->SetJobMaker(jobs);
    if (!client->Init()) {
        AppLog("content sharing: the HTTP client did not start, skipped");
        delete client;
        delete jobs;
        return;
    }
    mSharingJobs = jobs;
    mSeedvaultClient = client;
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(client));
    client->SetProductName("Quillmoor");
    client->SetMode(kSeedvaultModeConnected);
    const bool limited = client->GetStartLimit() != cSeedvaultClient::kNoLimit ||
                         client->GetInFlightLimit() != cSeedvaultClient::kNoLimit;
    char limits[64] = "no limits";
    if (limited)
        std::snprintf(limits, sizeof limits, "limits %u and %u in flight", client->GetStartLimit(),
                      client->GetInFlightLimit());
    AppLog("content sharing: started, time-out %u s, %s, %u feed requests", client->GetSocketTimeout(), limits,
           uint32_t(client->GetFeedRequests().size()));
    // The web services ride on the client: their addresses, their publication for the front
    // end and the patcher, and the bootstrap call, whose reply fills the App properties that
    // are not set yet.
    mWebServices = new cWebServices();
    if (!mWebServices->Start())
        AppLog("web services: some addresses could not be registered");
    AppLog(mWebServices->QueueBootstrap() ? "web services: started, bootstrap call queued"
                                          : "web services: started, the bootstrap call was not queued");
    // The game UI opens the web windows and makes the survey and bug pages.
    AppLog("web windows, survey and bug pages: opened by the game UI's signed-in screens");
}

void App::StopSeedvaultClient()
{
    if (mWebServices != nullptr) {
        mWebServices->Stop();
        delete mWebServices;
        mWebServices = nullptr;
    }
    if (mSeedvaultClient == nullptr)
        return;
    // The client ended its jobs at the shutdown message (kMsgAppShutdown) that began the
    // shutdown.
    SetSeedvaultClient(nullptr);
    mSeedvaultClient->Shutdown();
    delete mSeedvaultClient;
    mSeedvaultClient = nullptr;
    delete mSharingJobs;
    mSharingJobs = nullptr;
}

int32_t App::ElapsedMs() const
{
    int64_t counts = int64_t(Zo::Time::GetPerformanceCounter() - mFrameClock);
    return int32_t(float(counts) * mMsPerCount);
}

void App::Tick()
{
    if (!mTicking || !mFramework)
        return;
    int32_t elapsed = ElapsedMs();
    // What the frame took before its pacing: the updates, the draw and the present since the
    // last frame's pacing ended.
    AddMainLoopFrame(double(int64_t(Zo::Time::GetPerformanceCounter() - mFrameClock)) * double(mMsPerCount));
    int32_t target = int32_t(AppPropertyList().GetUInt32(kAppPropertyTargetFrameMs));
    int32_t minimumSleep = 0;
    if (mFramework->JobsMayUseMainThread()) {
        int32_t wait = target - elapsed - 1;
        if (wait < 2)
            wait = 2;
        if (mFramework->IsBusy()) {
            wait += 10;
            minimumSleep = 4;
        }
        mFramework->RunJobsFor(uint32_t(wait));
        elapsed = ElapsedMs();
    }
    int32_t sleep = target - elapsed;
    if (sleep < minimumSleep)
        sleep = minimumSleep;
    if (sleep > 0) {
        Zo::Time::Sleep(uint32_t(sleep));
        elapsed = ElapsedMs();
    }
    mFrameClock += uint64_t(std::llround(double(mCountsPerMs) * double(elapsed)));
    mLastElapsed = elapsed;
    ++mReportFrames;
    mReportMs += uint32_t(elapsed);
    if (mReportMs >= kFrameReportMs) {
        AppLog("main loop: %u frames in %u ms, %.1f ms a frame", mReportFrames, mReportMs,
               double(mReportMs) / double(mReportFrames));
        mReportFrames = 0;
        mReportMs = 0;
    }

    if (mMessageServer)
        mMessageServer->ProcessQueue();
    if (mOnlineServices)
        mOnlineServices->Idle();
    // Under a fixed frame step the window UI, the editor and the creature animation advance by
    // the step, as the framework's clocks and the renderer's time (the Flash movies, the shaders,
    // the water and the screen fade) do. The sound system and the movie object keep the
    // measured time: the device plays the sound, the opening movie's and the recorder's captured
    // sound alike, on the wall clock, and their pictures must keep pace with it.
    const uint32_t step = mFramework->FrameStepMs(uint32_t(elapsed));
    if (mUIRoot)
        mUIRoot->FrameUpdate(step);
    if (mEditorHost)
        mEditorHost->Update(step);
    if (mMovieObject)
        mMovieObject->FrameUpdate(uint32_t(elapsed));
    if (mSoundSystem)
        mSoundSystem->FrameUpdate(uint32_t(elapsed));
    mFramework->Update(uint32_t(elapsed));
    if (mCreatureAnimation)
        mCreatureAnimation->FrameUpdate(step);
    mFramework->EndFrame();
}

void App::Run()
{
    while (mRunning) {
        if (TakeQuitSignal() && mMessageServer) {
            AppLog("quit requested by a signal");
            auto* quit = new OV::MessageBasicRC(kMsgAppQuit);
            quit->AddRef();
            quit->SetInt32(0, 0);
            mMessageServer->Post(kMsgAppQuit, quit, 0);
            quit->Release();
        }
        Tick();
        CanvasWindow* window = mFramework ? mFramework->GetMainWindow() : nullptr;
        if (window && !window->PumpMessages()) {
            AppLog("main window: quit request");
            break;
        }
    }
}

void App::FollowWindowSize(const CanvasRectChange& change)
{
    // A finished size change of a shown window: the device's back buffer takes the client size.
    const bool sized = (change.flags & CanvasRectChange::kSized) != 0;
    const bool during = (change.flags & CanvasRectChange::kInSizeMove) != 0;
    if (mHeadless || !sized || during || (change.flags & CanvasRectChange::kMinimized))
        return;
    cGraphicsServices* graphics = mFramework ? mFramework->GetGraphicsServices() : nullptr;
    cRenderer* renderer = graphics ? graphics->GetRenderer() : nullptr;
    const int32_t width = change.rect.right - change.rect.left;
    const int32_t height = change.rect.bottom - change.rect.top;
    if (!renderer || width <= 0 || height <= 0)
        return;
    const uint32_t* current = renderer->GetBackBufferSize();
    if (current[0] == uint32_t(width) && current[1] == uint32_t(height))
        return;
    const bool reset = renderer->SetDisplayMode(renderer->IsFullScreen(), width, height, -1);
    AppLog("main window: sized to %d x %d, the device %s", int(width), int(height),
           reset ? "reset to that size" : "could not be reset");
}

bool App::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId) {
    case kMsgAppQuit:
        {
            auto* quit = dynamic_cast<OV::MessageBasicRC*>(message);
            mExitCode = quit ? quit->GetInt32(0) : 0;
        }
        mRunning = false;
        AppLog("quit, exit code %d", mExitCode);
        return true;
    case kMsgAppPaint:
        if (!mHeadless && mFramework)
            mFramework->Paint();
        return true;
    case kCanvasMsgRectChanged:
        if (auto* canvas = dynamic_cast<CanvasMessage*>(message); canvas && canvas->GetPayload())
            FollowWindowSize(*canvas->Payload<CanvasRectChange>());
        return true;
    case kMsgAppSkipTime:
        mFrameClock += uint64_t(std::llround(double(mCountsPerMs) * double(ElapsedMs())));
        return true;
    default:
        return false;
    }
}
