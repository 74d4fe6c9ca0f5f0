/*
 * Holds three process-wide pointers and implements the network object that one of them can point
 * to. Startup and Shutdown do no more than flip a flag. Connectivity is judged by resolving a host
 * name, so a true answer shows that the look-up worked, not that a connection can be made.
 * Auto-dial requests go through a settings object that may be null.
 */
#include "AxlNetwork/AxlInternet/NetworkService.h"

#include "AxlNetwork/AxlInternet/DatagramSocket.h"
#include "AxlNetwork/AxlInternet/IAutoDialSetting.h"
#include "AxlNetwork/AxlInternet/IPv4.h"
#include "AxlNetwork/AxlInternet/ISSLSocketSource.h"
#include "AxlNetwork/AxlInternet/StreamSocket.h"

#include <atomic>

namespace {
// The setters swap atomically and hand back the old pointer, so a caller can restore it later.
// Nothing here deletes the objects: whoever registers one keeps it alive while it is registered.
std::atomic<NetworkService*> gNetworkService{nullptr};
std::atomic<void*> gSharedService{nullptr};
std::atomic<ISSLSocketSource*> gSSLSocketSource{nullptr};
} // namespace

NetworkService* GetNetworkService() { return gNetworkService.load(); }
NetworkService* SetNetworkService(NetworkService* service) { return gNetworkService.exchange(service); }
void* GetSharedService() { return gSharedService.load(); }
void* SetSharedService(void* service) { return gSharedService.exchange(service); }
ISSLSocketSource* GetSSLSocketSource() { return gSSLSocketSource.load(); }
ISSLSocketSource* SetSSLSocketSource(ISSLSocketSource* source) { return gSSLSocketSource.exchange(source); }

NetworkService::~NetworkService()
{
    // Inside a destructor the virtual call runs this class's Shutdown, not an override in a
    // derived class.
    if (mStarted)
        Shutdown();
}

bool NetworkService::Startup()
{
    mStarted = true;
    return true;
}

bool NetworkService::Shutdown()
{
    mStarted = false;
    return true;
}

bool NetworkService::ProbeConnectivity(int32_t, bool allowAutoDial)
{
    if (!allowAutoDial && IsAutoDialEnabled())
        SetAutoDial(false);
    // SetProbeHost turns null into an empty name, which fails here without a look-up.
    if (mProbeHost.empty())
        return false;
    return LookUpHost(mProbeHost.c_str(), mProbeTimeoutMs) != kNoAddress;
}

ISocket* NetworkService::CreateSocket(int32_t kind)
{
    SocketBase* socket = nullptr;
    // These kinds are 2 and 3, not the socket types 1 and 2 of ISocket.h: passing
    // kSocketTypeStream (1) gives null.
    if (kind == kSocketDatagram)
        socket = new DatagramSocket();
    else if (kind == kSocketStream)
        socket = new StreamSocket();
    else
        return nullptr;
    socket->AddRef();
    return socket;
}

bool NetworkService::IsAutoDialEnabled()
{
    bool enabled = false;
    return mAutoDial && mAutoDial->GetAutoDial(enabled) && enabled;
}

bool NetworkService::SetAutoDial(bool enabled)
{
    if (!mAutoDial)
        return false;
    bool current = false;
    // A setting that already has the wanted value is not written again; when it cannot be read,
    // the write is still tried.
    if (mAutoDial->GetAutoDial(current) && current == enabled)
        return true;
    return mAutoDial->SetAutoDial(enabled);
}

bool NetworkService::GetDialParams(const char*, char* user, char* password, uint32_t size)
{
    // Both texts are emptied before failing, so a caller that ignores the result reads empty
    // strings. With size 0 the buffers stay untouched.
    if (size > 0 && user)
        user[0] = 0;
    if (size > 0 && password)
        password[0] = 0;
    return false; // no dial-up library on this system
}

bool NetworkService::Dial(DialNotifier, void*, const char*, const char*, const char*, uint32_t)
{
    return false; // no dial-up library on this system
}

bool NetworkService::EndDial()
{
    if (!mDialing)
        return false;
    if (mNotifier)
        mNotifier(kDialFinished, this, 0, mNotifierContext);
    mNotifier = nullptr;
    mDialing = false;
    return true;
}

void NetworkService::DialEnded(bool connected)
{
    if (!mDialing)
        return;
    if (mNotifier)
    {
        // The result comes first, then the end of the dial. The state is cleared after both calls,
        // so the notifier still sees IsDialing as true.
        mNotifier(kDialEnded, this, connected ? 1 : 0, mNotifierContext);
        mNotifier(kDialFinished, this, 0, mNotifierContext);
    }
    mNotifier = nullptr;
    mDialing = false;
}

bool NetworkService::HangUpAll()
{
    return false;
}

bool NetworkService::ListEntries(char (*)[32], uint32_t& count)
{
    count = 0;
    return false;
}
