#pragma once
// The program's neighbours as its entry installs them, and the scratch copy of the build's data
// folder the real App runs on, for tests that run the real App headless.

#include "ai/behavior/BuiltInBehaviorTrees.h"
#include "ai/director/DirectorInstall.h"
#include "ai/messages/SimulatorMessages.h"
#include "ai/navigation/NavigationInstall.h"
#include "ai/physics/PhysicsInstall.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/shell/App.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/shell/GameModule.h"
#include "app/shell/TrundleMode.h"
#include "app/shell/states/ClientParts.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/layer/middleware/MiddlewareCore.h"
#include "audio/game/sound/SoundSystem.h"
#include "client/cameras/ModeCameras.h"
#include "client/game/GameClientStart.h"
#include "gameplay/rules/GameWorld.h"
#include "lua/ScriptSystemInstall.h"
#include "lua/bindings/GameBindings.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

inline void InstallProgramNeighbours()
{
    static const bool sInstalled = [] {
        App::SetSoundSystemFactory([]() -> Sound::ISystem* {
            Sound::ISystem* system = Sound::CreateSoundSystem();
            if (auto* audio = dynamic_cast<Audio::AudioSystem*>(system))
                Audio::UseMiddlewareCore(*audio);
            return system;
        });
        InstallModeCameras();
        InstallPhysicsWorlds();
        Gameplay::InstallGameWorlds();
        InstallLevelDirectors();
        nSimMessages::InstallSimulatorMessages();
        InstallNavigation();
        gNeighbourServices.mNavigation = NavigationFrameStep();
        InstallScriptSystems();
        InstallBuiltInBehaviorTrees();
        AddGameBindingNamespaces();
        InstallClientParts();
        static const cGameClientStarter kGameClientStarter = {&StartGameClient, &StopGameClient};
        // The game module makes the online object and then starts the game client.
        static cGameModule sGameModule(&kGameClientStarter);
        gNeighbourServices.mGameModule = &sGameModule;
        App::SetOnlineServicesEnabled(true);
        return true;
    }();
    (void)sInstalled;
}

// A scratch folder holding a copy of the build's data folder (the catalog and the user data
// write beside the data), the XDG data home moved into it and the log captured; Finish puts
// everything back. CommandLine is the headless program's, on the copy.
struct cScratchApp
{
    std::filesystem::path mFolder;
    std::optional<std::string> mDataHome;

    void Start(const std::string& name)
    {
        namespace fs = std::filesystem;
        mFolder = Zo::Test::ProcessScratchDirectory() / name;
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "share");
        fs::copy(QmTest::TestPath("QM_BUILD_DATA_DIR"), mFolder / "Data", fs::copy_options::recursive);
        if (const char* home = std::getenv("XDG_DATA_HOME"))
            mDataHome = home;
        ::setenv("XDG_DATA_HOME", (mFolder / "share").c_str(), 1);
        ClearAppDirectories();
        AppLogCapture(true);
    }
    CommandLine MakeAppCommandLine() const
    {
        return MakeCommandLine({(mFolder / "quillmoor").string(), "-headless", "-nolauncher", "-noBackground",
                                "-multipleInstances", "-redirector:127.0.0.1:1", "-userDataDir:" + (mFolder / "User").string(),
                                "-dataDir:" + (mFolder / "Data").string()});
    }
    // Makes the App and starts it on the copy, then ticks it until the game mode is current (at
    // most frameLimit frames); false when its start failed.
    bool StartApp(App*& app, int frameLimit) const
    {
        app = new App();
        app->AddRef();
        CommandLine commandLine = MakeAppCommandLine();
        if (!app->Init(commandLine))
            return false;
        // The Loading mode hands over to the game mode, which starts the game client.
        auto* modes = static_cast<AppModeManager*>(GetModeManager());
        for (int frame = 0; frame < frameLimit && !(modes && modes->GetCurrentModeId() == kTrundleModeId); ++frame)
            app->Tick();
        return true;
    }
    void Finish()
    {
        AppLogCapture(false);
        ClearAppDirectories();
        if (mDataHome)
            ::setenv("XDG_DATA_HOME", mDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(mFolder);
    }
};
