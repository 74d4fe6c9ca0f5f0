#pragma once
// The process-wide network object: start-up and shutdown of the socket layer (nothing to do
// on POSIX), the socket factory, the connectivity probe (resolving a configured host) and
// the auto-dial switch, kept in the settings store through IAutoDialSetting. Linux has no
// dial-up library, so Dial, GetDialParams, ListEntries and HangUpAll fail quietly.

#include <cstdint>
#include <string>

class IAutoDialSetting;
class ISocket;

class NetworkService
{
public:
    static constexpr int32_t kSocketDatagram = 2;
    static constexpr int32_t kSocketStream = 3;
    // Notifier codes of a dial.
    static constexpr uint32_t kDialStarted = 0x15783920u;
    static constexpr uint32_t kDialDeviceConnected = 0x15783921u;
    static constexpr uint32_t kDialEnded = 0x15783922u;
    static constexpr uint32_t kDialFinished = 0x15783923u;
    static constexpr const char* kDefaultProbeHost = "example.com";

    using DialNotifier = void (*)(uint32_t code, NetworkService* service, int32_t value, void* context);

    NetworkService() = default;
    virtual ~NetworkService();
    NetworkService(const NetworkService&) = delete;
    NetworkService& operator=(const NetworkService&) = delete;

    virtual bool Startup();
    virtual bool Shutdown();
    virtual int32_t GetMaxSockets() const { return 32767; }
    virtual int32_t GetLastError() const { return mLastError; }
    // True when the probe host resolves. When auto-dial is on and not allowed, the setting
    // is switched off first (and stays off).
    virtual bool ProbeConnectivity(int32_t ignored, bool allowAutoDial);
    // kSocketDatagram or kSocketStream, with one reference; null for other kinds. Returns the
    // object's ISocket.
    virtual ISocket* CreateSocket(int32_t kind);
    virtual bool IsAutoDialEnabled();
    virtual bool SetAutoDial(bool enabled);
    virtual bool GetOwnerFlag() const { return mOwnerFlag; }
    virtual void SetOwnerFlag(bool flag) { mOwnerFlag = flag; }
    virtual bool GetDialParams(const char* entry, char* user, char* password, uint32_t size);
    virtual bool Dial(DialNotifier notifier, void* context, const char* entry, const char* user,
                      const char* password, uint32_t size);
    virtual bool EndDial();
    virtual bool IsDialing() const { return mDialing; }
    virtual void DialEnded(bool connected);
    virtual bool HangUpAll();
    virtual bool ListEntries(char (*names)[32], uint32_t& count);

    // Not owned; null leaves auto-dial off and refuses changes.
    void SetAutoDialSetting(IAutoDialSetting* setting) { mAutoDial = setting; }
    void SetProbeHost(const char* host) { mProbeHost = host ? host : ""; }
    const std::string& GetProbeHost() const { return mProbeHost; }
    // Resolves the probe host within this many milliseconds.
    void SetProbeTimeout(uint32_t ms) { mProbeTimeoutMs = ms; }

private:
    bool mStarted = false;
    int32_t mLastError = 0;
    bool mOwnerFlag = false;
    bool mDialing = false;
    DialNotifier mNotifier = nullptr;
    void* mNotifierContext = nullptr;
    IAutoDialSetting* mAutoDial = nullptr;
    std::string mProbeHost = kDefaultProbeHost;
    uint32_t mProbeTimeoutMs = 10000;
};

NetworkService* GetNetworkService();
// Stores service (may be null) and returns the previous one.
NetworkService* SetNetworkService(NetworkService* service);
// A second process-wide pointer kept for the application.
void* GetSharedService();
void* SetSharedService(void* service);
