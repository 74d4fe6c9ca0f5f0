#include "app/shell/AppMain.h"

#include "app/kernel/AppServiceTables.h"
#include "app/shell/App.h"
#include "app/shell/AppLog.h"
#include "app/shell/InstanceLock.h"
#include "app/shell/Splash.h"
#include "app/shell/Switches.h"

#include "Core/AxlKernel/system/CommandLine.h"

#include <clocale>
#include <cstdlib>

namespace {

constexpr int32_t kSplashIcon = 400;

// Typographic quotes, dashes and spaces pasted from documents become their ASCII forms.
void NormaliseArgument(std::u16string& text)
{
    for (char16_t& c : text) {
        switch (c) {
        case u'\u2018': case u'\u2019': case u'\u201A': case u'\u2032': c = u'\''; break;
        case u'\u201C': case u'\u201D': case u'\u201E': case u'\u2033': c = u'"'; break;
        case u'\u2010': case u'\u2011': case u'\u2012': case u'\u2013': case u'\u2014': case u'\u2015':
        case u'\u2212': c = u'-'; break;
        case u'\u00A0': case u'\u2002': case u'\u2003': case u'\u2009': case u'\u202F': c = u' '; break;
        default: break;
        }
    }
}

// The locale name of the environment ("en-us" when none is set).
std::string LocaleName()
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && value[0] && std::string(value) != "C" && std::string(value) != "POSIX")
            return value;
    }
    return "en-us";
}

} // namespace

int AppMain(CommandLine& commandLine)
{
    SetAppVersionText(kAppVersionText);
    for (uint32_t index = 1; index < commandLine.GetArgumentCount(); ++index) {
        std::u16string argument = commandLine.GetArgument(int32_t(index));
        std::u16string normalised = argument;
        NormaliseArgument(normalised);
        if (normalised != argument) {
            commandLine.RemoveArgument(int32_t(index), true);
            commandLine.InsertArgument(normalised.c_str(), int32_t(index));
        }
    }
    SetCommandLine(&commandLine);

    if (Switches::Has(commandLine, Switches::kCompileData)) {
        AppLog("compileData: the data-compile run is not available in this build");
        return 0;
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
    if (!upgrading && !Switches::Has(commandLine, Switches::kNoLauncher))
        AppLog("launcher: absent, the game starts directly");

    // Headless there is no splash to show, and so nothing to keep up.
    if (!Switches::Has(commandLine, Switches::kHeadless)) {
        std::string locale = LocaleName();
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
    instanceLock.Unlock();
    SetCommandLine(nullptr);
    return exitCode;
}
