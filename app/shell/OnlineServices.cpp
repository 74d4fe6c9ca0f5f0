/*
 * Brings up the network library and the SDK's hub, starts one connection attempt and learns its
 * outcome through a listener callback. Start must come first: without a hub, Idle and Stop do
 * nothing. A failure is logged and remembered in mFailed, and the program carries on. Stop goes
 * backwards through the start: the listener, the hub, then the network library if it was started
 * here.
 */
#include "app/shell/OnlineServices.h"

#include "app/kernel/AppLog.h"
#include "app/shell/AppMain.h"
#include "app/shell/Switches.h"

#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Text over 63 characters is cut to fit, and the result is terminated.
void CopyText(char (&to)[64], const char* text)
{
    std::snprintf(to, sizeof to, "%s", text);
}

// Serves just the logged address in mRedirector; the SDK's own parameter is not set from it.
constexpr uint16_t kSdkRedirectorPort = 42127; // the SDK's when none is named

} // namespace

cOnlineServices::~cOnlineServices()
{
    Stop();
}

bool cOnlineServices::Start(const CommandLine& commandLine)
{
    // A second call keeps the running hub and does not read the switch again.
    if (mHub)
        return true;
    Varda::VardaHub::InitParameters parameters;
    CopyText(parameters.clientName, "quillmoor");
    CopyText(parameters.clientVersion, kAppVersionText);
    CopyText(parameters.clientSkuId, "qm-pc");
    CopyText(parameters.serviceName, "quillmoor-pc");
    std::u16string value;
    if (Switches::Value(commandLine, kRedirectorSwitch, value))
    {
        std::string host = ConvertToString8FromString16(value);
        // The last colon parts host and port: "localhost:10000" gives host "localhost" and port
        // 10000. Without a colon the whole value is the host.
        const size_t colon = host.rfind(':');
        if (colon != std::string::npos)
        {
            const std::string port = host.substr(colon + 1);
            char* end = nullptr;
            const unsigned long number = std::strtoul(port.c_str(), &end, 10);
            // The number must run to the end of the text, so "80x" is refused. The range 1 to
            // 65535 keeps the cast to 16 bits below exact.
            if (port.empty() || *end != '\0' || number == 0 || number > 65535)
            {
                AppLog("online services: the redirector switch \"%s\" names no port; going on offline", host.c_str());
                mFailed = true;
                return false;
            }
            parameters.redirectorPort = uint16_t(number);
            host.resize(colon);
        }
        // A value such as ":80" leaves an empty host here. The size test uses >= because the
        // terminator needs a place too, so the copy below is not cut.
        if (host.empty() || host.size() >= sizeof parameters.redirectorHost)
        {
            AppLog("online services: the redirector switch names no host; going on offline");
            mFailed = true;
            return false;
        }
        std::snprintf(parameters.redirectorHost, sizeof parameters.redirectorHost, "%s", host.c_str());
        mRedirector =
            host + ":" + std::to_string(parameters.redirectorPort ? parameters.redirectorPort : kSdkRedirectorPort);
    }
    else
        mRedirector = "the online service's own redirector";
    // The network library first (without router port mapping); one that runs already stays.
    const int network = KeldConnStartup("-noupnp");
    // Zero means this call started the library, so StopNetwork must end it. With -1 it is used as
    // found and left running at the end.
    mStartedNetwork = network == 0;
    if (network != 0 && network != -1)
    {
        AppLog("online services: the network library did not start (%d); going on offline", network);
        mFailed = true;
        return false;
    }
    const uint32_t error = Varda::VardaHub::initialize(&mHub, parameters, nullptr, nullptr, nullptr);
    if (error != 0 || !mHub)
    {
        AppLog("online services: the online SDK could not be made (error 0x%08X); going on offline", error);
        mHub = nullptr;
        mFailed = true;
        // A failed Start leaves no library running that it started itself.
        StopNetwork();
        return false;
    }
    // Listening begins before connecting, so that no state change of the attempt is missed.
    mHub->getConnectionManager().addListener(this);
    // A silent attempt: without a network it ends after the SDK's short wait instead of waiting on.
    mHub->getConnectionManager().connect({}, true);
    AppLog("online services: the online SDK started, going online through %s", mRedirector.c_str());
    return true;
}

void cOnlineServices::Idle()
{
    if (mHub)
        mHub->idle();
}

void cOnlineServices::Stop()
{
    if (!mHub)
        return;
    // The listener goes first, so that taking the hub down does not call back into this object.
    mHub->getConnectionManager().removeListener(this);
    Varda::VardaHub::destroy(&mHub);
    StopNetwork();
    AppLog("online services: shut down");
}

void cOnlineServices::StopNetwork()
{
    if (mStartedNetwork)
        KeldConnShutdown(0);
    mStartedNetwork = false;
}

bool cOnlineServices::IsConnected() const
{
    return mHub && mHub->getConnectionManager().getState() == Varda::CONNECTED;
}

void cOnlineServices::onStateChange(Varda::StateObject&, uint32_t, uint32_t, uint32_t newState, uint32_t reason)
{
    // Just the first outcome is reported. A connection lost later changes neither the log nor
    // mFailed; IsConnected asks the hub for the present state.
    if (mReported)
        return;
    if (newState == Varda::CONNECTED)
    {
        mReported = true;
        AppLog("online services: connected to the online service through %s", mRedirector.c_str());
    }
    else if (newState == Varda::INITIALIZED && reason != 0)
    {
        // Falling back to INITIALIZED counts as a failure only when it carries an error; with
        // reason 0 nothing is reported and a later outcome still can be.
        mReported = true;
        mFailed = true;
        const char* name = mHub ? mHub->getErrorName(reason, 0) : "";
        AppLog("online services: sign-in failed, no online service reached through %s (%s, 0x%08X); the program "
               "goes on offline",
               mRedirector.c_str(), name && *name ? name : "connection failed", reason);
    }
}
