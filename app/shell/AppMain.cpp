#include "app/shell/AppMain.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/StartupHelpers.h"
#include "app/shell/App.h"
#include "app/kernel/AppLog.h"
#include "app/shell/InstanceLock.h"
#include "app/shell/Splash.h"
#include "app/shell/Switches.h"
#include "app/shell/patch/Launcher.h"
#include "app/shell/patch/PatchRestart.h"
#include "sharing/client/SeedvaultClient.h"
#include "simulator/assets/DataCompile.h"
#include "web/api/WebServices.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/LocaleId.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

constexpr int32_t kSplashIcon = 400;

// The launcher runs before the App exists: for its time it gets a message server, a
// content-sharing client and the web services of its own, which the App makes again.
eLauncherResult RunLauncherWithServices(const CommandLine& commandLine)
{
    Zo::Messaging::MessageServer server;
    Zo::Messaging::MessageServer* previous = nullptr;
    const bool ownServer = Zo::Messaging::GetMessageServer() == nullptr && server.Init();
    if (ownServer)
        previous = Zo::Messaging::SetMessageServer(&server);
    cSeedvaultClient client;
    cWebServices web;
    if (client.Init()) {
        SetSeedvaultClient(static_cast<ISeedvaultClient*>(&client));
        web.Start();
    }
    const eLauncherResult result = RunLauncher(commandLine);
    web.Stop();
    SetSeedvaultClient(nullptr);
    client.Shutdown();
    if (ownServer) {
        Zo::Messaging::SetMessageServer(previous);
        server.Shutdown();
    }
    return result;
}

} // namespace

int AppMain(CommandLine& commandLine)
{
    SetAppVersionText(kAppVersionText);
    // Quotes and dashes pasted from documents become the plain ones.
    NormaliseCommandLinePunctuation(commandLine);
    SetCommandLine(&commandLine);

    if (Switches::Has(commandLine, Switches::kCompileData)) {
        // A compile that could not write its catalog ends with its failure code, so that a
        // build step that runs it sees the failure.
        int code = OV::RunDataCompile();
        AppLog("compileData: %s", code == 0 ? "catalog written" : "the catalog could not be written");
        return code;
    }

    bool multipleInstances = Switches::Has(commandLine, Switches::kMultipleInstances);
    bool upgrading = Switches::Has(commandLine, Switches::kUpgrading);
    cInstanceLock instanceLock;
    if (!multipleInstances) {
        if (instanceLock.TryLock() == cInstanceLock::kHeld) {
            AppLog("another instance is running (%s)", instanceLock.GetPath().c_str());
            return -1;
        }
    }
    PatchRestart::SetInstanceLock(&instanceLock);
    if (!upgrading && !Switches::Has(commandLine, Switches::kNoLauncher) &&
        RunLauncherWithServices(commandLine) == eLauncherResult::kClose) {
        PatchRestart::SetInstanceLock(nullptr);
        return 0;
    }

    // Headless there is no splash to show, and so nothing to keep up.
    if (!Switches::Has(commandLine, Switches::kHeadless)) {
        std::string locale = ConvertToString8FromString16(Zo::StdC::GetOsLocaleName());
        ShowSplash(kSplashIcon, SplashImageForLocale(locale.c_str()),
                   SplashOverlayForLocale(locale.c_str(), upgrading));
    }

    App* app = new App();
    app->AddRef();
    if (app->Init(commandLine)) {
        app->Run();
        app->Shutdown();
    }
    int exitCode = app->GetExitCode();
    app->Release();
    DestroySplash();
    PatchRestart::SetInstanceLock(nullptr);
    instanceLock.Unlock();
    SetCommandLine(nullptr);
    return exitCode;
}
