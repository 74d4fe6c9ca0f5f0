/*
 * Opens a browser panel on the bug page, with an address that describes the player's place, the
 * build, the account and the machine. GetBugReportingSystem makes the one instance when the
 * property allows it, and Init ties it to the Flash button and to the page's close message. A
 * click goes through the static callback to Report, which builds a new address and navigates the
 * panel; the close message hides the panel but keeps it for the next click.
 */
#include "web/ui/BugReportingSystem.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/SystemInfo.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "client/game/ClientNeighbours.h"
#include "ui/flash/IGameUI.h"
#include "ui/windows/IUIWindowManager.h"
#include "web/WebPageMessages.h"
#include "web/api/WebAddresses.h"
#include "web/telemetry/TelemetrySystem.h"
#include "web/ui/WebBrowserUI.h"
#include "web/ui/WebPageSources.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Remembers that the property was once true, so turning it off later does not take the page away;
// the shutdown clears it.
bool gBugReportsEnabled = false;
cBugReportingSystem* gBugReportingSystem = nullptr;

constexpr uint32_t kBugReportMessages[] = {kMsgWebCloseBugReport};

// One number written with the format.
template <typename... Values>
std::string Number(const char* format, Values... values)
{
    char buffer[128];
    // Output beyond 127 characters is cut, and the text still ends in a zero.
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

} // namespace

cBugReportingSystem::cBugReportingSystem() = default;

cBugReportingSystem::~cBugReportingSystem()
{
    // The callback and the message registration both refer to this object, so they go before the
    // panel does. The Flash UI must still exist at this point.
    if (mFlash)
        mFlash->UnregisterCallback(kBugReportCallback);
    mRegistration.Remove();
    if (mPanel)
    {
        mPanel->Close();
        mPanel->Release();
    }
}

void cBugReportingSystem::Init(IGameUI* ui)
{
    mFlash = ui ? ui->GetFlashUI() : nullptr;
    if (mFlash)
        mFlash->RegisterCallback(this, kBugReportCallback, &OnBugReportClicked);
    mPanel = new cWebBrowserUI();
    IUIWindowManager* windows = gClientNeighbours.mUIWindows;
    // Without a main window the panel is made but not opened, and a null ui is accepted as well.
    if (IUIWindow* main = windows ? windows->GetMainWindow() : nullptr)
    {
        std::string url;
        GetWebURL(kWebApiBugsPage, url);
        mPanel->Open(ui ? ui->GetWebWindowFactory() : nullptr, main, url.c_str(), u"Bug / Feedback System", nullptr,
                     0, kBugReportLayoutInstance);
    }
    mRegistration.Register(Zo::Messaging::GetMessageServer(), this, kBugReportMessages,
                           uint32_t(std::size(kBugReportMessages)));
}

void cBugReportingSystem::OnBugReportClicked(void* target, const std::vector<std::u16string>&)
{
    static_cast<cBugReportingSystem*>(target)->Report();
}

std::string cBugReportingSystem::BuildReportURL()
{
    IWebPageSources& sources = WebPageSources();
    std::string url;
    GetWebURL(kWebApiBugsPage, url);

    bool placed = false;
    float x = 0, y = 0, z = 0;
    std::string level;
    if (sources.GetLocalPlayerPosition(x, y, z))
    {
        url += "?map=" + EscapeQueryValue(sources.GetLevelName()) + "&location=" + Number("%2.2f,%2.2f,%2.2f", x, y, z);
        placed = true;
    }
    else if (sources.GetSimulatorLevelName(level))
    {
        url += "?map=" + EscapeQueryValue(level) + "&location=0,0,0";
        placed = true;
    }

    const std::string version = sources.GetBuildVersion();
    // Building the address also passes the version on to the telemetry, so calling this has an
    // effect beyond its result.
    sources.SetTelemetryBuildVersion(version);
    // The parentheses are needed: "+" binds tighter than "?:", so without them the version would
    // be added to the second text only and be lost whenever a place came first.
    url += (placed ? "&buildver=" : "?buildver=") + EscapeQueryValue(version);
    url += Number("&accountid=%" PRId64, sources.GetAccountId());

    cSystemInfo info;
    sources.GetSystemInfo(info);
    // The seven values carry no names, so their order is what tells them apart. The casts give
    // "%2.2f" the double it requires.
    url += "&sysinfo=" + EscapeQueryValue(info.mCPUVendor) + ";" + EscapeQueryValue(info.mCPUArchitecture) + ";" +
           Number("%2.2f", double(info.mCPUMHz)) + ";" + EscapeQueryValue(info.mOSName) + ";" +
           Number("%2.2f", double(info.mPhysicalMB)) + ";" + EscapeQueryValue(sources.GetCountryCode()) + ";" +
           EscapeQueryValue(sources.GetAdapterDescription());
    return url;
}

void cBugReportingSystem::Report()
{
    const std::string url = BuildReportURL();
    if (mPanel)
        mPanel->ShowAndNavigate(url.c_str(), nullptr);
}

bool cBugReportingSystem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    if (messageId != kMsgWebCloseBugReport)
        return false;
    if (mPanel)
        mPanel->Hide();
    return true;
}

// The ui counts just on the call that makes the instance; later calls return the same object and
// ignore it.
cBugReportingSystem* GetBugReportingSystem(IGameUI* ui)
{
    if (TelemetryAppProperties().GetBool(kPropEnableBugReportingSystem))
        gBugReportsEnabled = true;
    else if (!gBugReportsEnabled)
        return nullptr;
    if (!gBugReportingSystem)
    {
        gBugReportingSystem = new cBugReportingSystem();
        gBugReportingSystem->Init(ui);
    }
    return gBugReportingSystem;
}

void ShutdownBugReportingSystem()
{
    if (gBugReportsEnabled && gBugReportingSystem)
    {
        delete gBugReportingSystem;
        gBugReportingSystem = nullptr;
    }
    // After this the property has to read true again before a new page is made.
    gBugReportsEnabled = false;
}
