#include "AxlNetwork/AxlInternet/NetworkService.h"

#include "AxlNetwork/AxlInternet/IAutoDialSetting.h"
#include "AxlNetwork/AxlInternet/ISocket.h"

#include <gtest/gtest.h>

namespace {

struct tFakeAutoDial final : IAutoDialSetting
{
    bool mValue = true;
    bool mReadable = true;
    int mWrites = 0;
    bool GetAutoDial(bool& enabled) override
    {
        enabled = mValue;
        return mReadable;
    }
    bool SetAutoDial(bool enabled) override
    {
        ++mWrites;
        mValue = enabled;
        return true;
    }
};

TEST(NetworkService, StartupAndShutdownNeedNoWork)
{
    NetworkService service;
    EXPECT_TRUE(service.Startup());
    EXPECT_TRUE(service.Startup());
    EXPECT_TRUE(service.Shutdown());
    EXPECT_TRUE(service.Shutdown());
    EXPECT_EQ(service.GetMaxSockets(), 32767);
}

TEST(NetworkService, SocketFactory)
{
    NetworkService service;
    for (int32_t kind : {0, 1, 4})
        EXPECT_EQ(service.CreateSocket(kind), nullptr) << kind;
    ISocket* stream = service.CreateSocket(NetworkService::kSocketStream);
    ISocket* datagram = service.CreateSocket(NetworkService::kSocketDatagram);
    ASSERT_TRUE(stream && datagram);
    EXPECT_EQ(stream->GetType(), kSocketTypeStream);
    EXPECT_NE(stream->AsInterface(kIIDStreamSocket), nullptr);
    EXPECT_EQ(datagram->GetType(), kSocketTypeDatagram);
    EXPECT_EQ(datagram->AsInterface(kIIDStreamSocket), nullptr);
    EXPECT_EQ(stream->Release(), 0);
    EXPECT_EQ(datagram->Release(), 0);
}

TEST(NetworkService, DialUpFailsQuietlyWithoutTheLibrary)
{
    NetworkService service;
    char user[16] = "x", password[16] = "y";
    EXPECT_FALSE(service.GetDialParams("entry", user, password, sizeof(user)));
    EXPECT_STREQ(user, "");
    EXPECT_STREQ(password, "");
    EXPECT_FALSE(service.Dial(nullptr, nullptr, "entry", "u", "p", 16));
    EXPECT_FALSE(service.IsDialing());
    EXPECT_FALSE(service.EndDial());
    EXPECT_FALSE(service.HangUpAll());
    char names[4][32];
    uint32_t count = 4;
    EXPECT_FALSE(service.ListEntries(names, count));
    EXPECT_EQ(count, 0u);
    // The rest still works.
    ISocket* socket = service.CreateSocket(NetworkService::kSocketStream);
    ASSERT_NE(socket, nullptr);
    socket->Release();
}

TEST(NetworkService, ProbeTurnsAutoDialOffWhenNotAllowed)
{
    struct Case
    {
        bool mOn;
        bool mAllow;
        bool mAfter;
        int mWrites;
    };
    for (const Case& c : {Case{true, false, false, 1}, Case{true, true, true, 0}, Case{false, false, false, 0}})
    {
        tFakeAutoDial setting;
        setting.mValue = c.mOn;
        NetworkService service;
        service.SetAutoDialSetting(&setting);
        service.SetProbeHost("localhost");
        EXPECT_TRUE(service.ProbeConnectivity(0, c.mAllow));
        EXPECT_EQ(setting.mValue, c.mAfter);
        EXPECT_EQ(setting.mWrites, c.mWrites);
    }
}

TEST(NetworkService, ProbeOfAHostThatDoesNotResolve)
{
    NetworkService service;
    service.SetProbeHost("no-such-host.invalid");
    EXPECT_FALSE(service.ProbeConnectivity(0, true));
    service.SetProbeHost("");
    EXPECT_FALSE(service.ProbeConnectivity(0, true));
}

TEST(NetworkService, AutoDialSetting)
{
    NetworkService service;
    EXPECT_FALSE(service.IsAutoDialEnabled()) << "no settings store: off";
    EXPECT_FALSE(service.SetAutoDial(true));
    tFakeAutoDial setting;
    service.SetAutoDialSetting(&setting);
    EXPECT_TRUE(service.IsAutoDialEnabled());
    EXPECT_TRUE(service.SetAutoDial(true));
    EXPECT_EQ(setting.mWrites, 0) << "written only when it differs";
    EXPECT_TRUE(service.SetAutoDial(false));
    EXPECT_EQ(setting.mWrites, 1);
    EXPECT_FALSE(service.IsAutoDialEnabled());
    setting.mReadable = false;
    setting.mValue = true;
    EXPECT_FALSE(service.IsAutoDialEnabled());
}

TEST(NetworkService, ProcessWidePointers)
{
    NetworkService service;
    NetworkService* before = SetNetworkService(&service);
    EXPECT_EQ(GetNetworkService(), &service);
    EXPECT_EQ(SetNetworkService(before), &service);
    int shared = 0;
    void* previous = SetSharedService(&shared);
    EXPECT_EQ(GetSharedService(), &shared);
    SetSharedService(previous);
}

} // namespace
