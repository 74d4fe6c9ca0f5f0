#include "Core/VardaSDK/include/VardaSDK/ApiStateAggregate.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/MessageDispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/SdkText.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "support/FakeNetworkModule.h"
#include "support/HubTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

VardaHub::InitParameters Parameters() { return TestHubParameters(); }

class TestApi final : public VardaApi
{
public:
    explicit TestApi(VardaHub& hub, int* destroyed = nullptr) : VardaApi(hub), mDestroyed(destroyed) {}
    ~TestApi() override
    {
        if (mDestroyed)
            ++*mDestroyed;
    }
    void onAddedToHub() override { ++added; }
    int added = 0;

private:
    int* mDestroyed;
};

class VardaHubTest : public ::testing::Test
{
protected:
    void TearDown() override { VardaHub::destroy(&mHub); }
    VardaHub* make(const VardaHub::InitParameters& p = Parameters())
    {
        EXPECT_EQ(VardaHub::initialize(&mHub, p, nullptr, nullptr, nullptr), 0u);
        return mHub;
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    FakeNetworkModule mNetwork;
    VardaHub* mHub = nullptr;
};

TEST_F(VardaHubTest, ParametersAreCheckedInOrder)
{
    struct Case
    {
        const char* name;
        void (*change)(VardaHub::InitParameters&, FakeNetworkModule&);
        uint32_t expected;
    };
    const Case cases[] = {
        {"no client name", [](auto& p, auto&) { p.clientName[0] = 0; p.clientVersion[0] = 0; },
         SDK_ERR_NO_CLIENT_NAME_PROVIDED},
        {"name without version", [](auto& p, auto&) { p.clientVersion[0] = 0; }, SDK_ERR_NO_CLIENT_VERSION_PROVIDED},
        {"no SKU id", [](auto& p, auto&) { p.clientSkuId[0] = 0; p.serviceName[0] = 0; },
         SDK_ERR_NO_CLIENT_SKU_ID_PROVIDED},
        {"no service name", [](auto& p, auto&) { p.serviceName[0] = 0; }, SDK_ERR_NO_SERVICE_NAME_PROVIDED},
        {"another library version", [](auto&, auto& n) { n.versionValue = 0x08080100; }, SDK_ERR_KS_VERSION_MISMATCH},
        {"network module not started", [](auto&, auto& n) { n.open = false; }, SDK_ERR_KELDSOCK_UNINITIALIZED},
        {"the expected version", [](auto&, auto& n) { n.versionValue = 0x08080200; }, ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VardaHub::InitParameters p = Parameters();
        mNetwork.versionValue = -1;
        mNetwork.open = true;
        c.change(p, mNetwork);
        VardaHub* hub = nullptr;
        EXPECT_EQ(VardaHub::initialize(&hub, p, nullptr, nullptr, nullptr), c.expected);
        EXPECT_EQ(hub != nullptr, c.expected == ERR_OK);
        VardaHub::destroy(&hub);
    }
}

TEST_F(VardaHubTest, SecondInitialiseIsRefusedAndLeavesTheFirstHub)
{
    VardaHub* first = make();
    VardaHub::InitParameters other = Parameters();
    std::strcpy(other.clientName, "other");
    EXPECT_EQ(VardaHub::initialize(&mHub, other, nullptr, nullptr, nullptr), SDK_ERR_VARDA_HUB_ALREADY_INITIALIZED);
    EXPECT_EQ(mHub, first);
    EXPECT_STREQ(mHub->getInitParameters().clientName, "quillmoor");
    EXPECT_EQ(mNetwork.calls, (std::vector<std::string>{"scbs 0"}));
}

TEST_F(VardaHubTest, UsersStartInitializedAndFollowTheConnectionManager)
{
    VardaHub::InitParameters p = Parameters();
    p.userCount = 2;
    make(p);
    ASSERT_NE(mHub->getUserState(1), nullptr);
    EXPECT_EQ(mHub->getUserState(2), nullptr);
    EXPECT_EQ(mHub->getUserState(0)->getState(), INITIALIZED);
    EXPECT_EQ(mHub->getUserState(1)->getUserIndex(), 1u);
    EXPECT_EQ(mHub->getApiStateAggregate(1)->getState(), INITIALIZED);
    EXPECT_EQ(mHub->getConnectionManager().getState(), INITIALIZED);
    StateLog user0, user1;
    EXPECT_TRUE(mHub->addUserStateListener(0, &user0));
    EXPECT_TRUE(mHub->addUserStateListener(1, &user1));
    EXPECT_FALSE(mHub->addUserStateListener(2, &user1));

    mHub->getConnectionManager().connect({}, false); // the network never comes up here
    EXPECT_EQ(user0.lines, (std::vector<std::string>{"0:3->6 0"}));
    EXPECT_EQ(user1.lines, (std::vector<std::string>{"1:3->6 0"}));
    EXPECT_EQ(mHub->getApiStateAggregate(0)->getState(), NETWORK_INITIALIZE_TRANSITION);
}

TEST_F(VardaHubTest, AddApiTakesOnlyAFreeSlotFromOneTo31)
{
    make();
    int destroyed = 0;
    auto* api = new TestApi(*mHub, &destroyed);
    EXPECT_EQ(mHub->addApi(0, api), -1);
    EXPECT_EQ(mHub->addApi(32, api), -1);
    EXPECT_EQ(mHub->addApi(5, nullptr), -1);
    EXPECT_EQ(api->added, 0);
    EXPECT_EQ(mHub->addApi(5, api), 4);
    EXPECT_EQ(api->added, 1);
    {
        TestApi spare(*mHub);
        EXPECT_EQ(mHub->addApi(5, &spare), -1);
    }
    EXPECT_EQ(mHub->getApi(5), api);
    EXPECT_EQ(mHub->getApiStateAggregate(0)->getMemberCount(), 2u);

    // The API follows user 0's state; the aggregate takes the lowest.
    mHub->getUserState(0)->setState(CONNECTED, 0, 0);
    EXPECT_EQ(api->getState(), CONNECTED);
    EXPECT_EQ(mHub->getApiStateAggregate(0)->getState(), CONNECTED);
    VardaHub::destroy(&mHub);
    EXPECT_EQ(destroyed, 1);
}

// An idler that calls the hub's idle from inside its own.
class ReentrantIdler final : public Idler
{
public:
    explicit ReentrantIdler(VardaHub& hub) : mHub(hub) {}
    void idle(uint32_t now, uint32_t elapsed) override
    {
        calls.push_back({now, elapsed});
        mHub.idle();
    }
    std::vector<std::pair<uint32_t, uint32_t>> calls;

private:
    VardaHub& mHub;
};

TEST_F(VardaHubTest, IdleGivesTheTickAndElapsedTimeAndIgnoresReentry)
{
    make();
    ReentrantIdler idler(*mHub);
    mHub->addIdler(&idler);
    mClock.SetTickCount(1000);
    mHub->idle();
    mClock.SetTickCount(1016);
    mHub->idle();
    mHub->removeIdler(&idler);
    ASSERT_EQ(idler.calls.size(), 2u);
    EXPECT_EQ(idler.calls[1], std::make_pair(1016u, 16u));
    EXPECT_EQ(mHub->getIdleTick(), 1016u);
}

TEST_F(VardaHubTest, ErrorNamesComeFromTheUserOrTheRedirectorComponents)
{
    make();
    const std::pair<uint32_t, const char*> cases[] = {
        {0x00060005, "REDIRECTOR_CLIENT_UNKNOWN"},
        {0x00FB0009, ""},
        {0x00640009, "UTIL_CONFIG_NOT_FOUND"},
        {SDK_ERR_CONN_FAILED, "SDK_ERR_CONN_FAILED"},
        {0x00010063, ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(mHub->getErrorName(code, 0), name) << std::hex << code;
}

class RoomDispatcher final : public MessageDispatcher
{
public:
    int32_t dispatchMessage(const VardaMessage& message) override
    {
        seen.push_back(message.mTarget.mId);
        return 7;
    }
    std::vector<int64_t> seen;
};

TEST_F(VardaHubTest, MessagesGoToTheDispatcherOfTheirTargetType)
{
    make();
    RoomDispatcher rooms, other;
    const VardaObjectType roomType{21, 1};
    EXPECT_TRUE(mHub->registerMessageDispatcher(roomType, &rooms));
    EXPECT_FALSE(mHub->registerMessageDispatcher(roomType, &other)); // one per type
    VardaMessage message;
    message.mTarget.mType = roomType;
    message.mTarget.mId = 12345;
    EXPECT_EQ(mHub->dispatchMessage(message), 7);
    message.mTarget.mType = {21, 2};
    EXPECT_EQ(mHub->dispatchMessage(message), 0);
    mHub->unregisterMessageDispatcher(roomType);
    message.mTarget.mType = roomType;
    EXPECT_EQ(mHub->dispatchMessage(message), 0);
    EXPECT_EQ(rooms.seen, (std::vector<int64_t>{12345}));
    EXPECT_TRUE(other.seen.empty());
    EXPECT_TRUE(mHub->registerMessageDispatcher(roomType, &other));
}

TEST(VardaHubText, VersionAddressAndSafeFormatting)
{
    EXPECT_STREQ(VardaHub::getSdkVersion(), "3.9.2.0");
    char dotted[16];
    VardaHub::formatIpv4(0x0A000102, dotted);
    EXPECT_STREQ(dotted, "10.0.1.2");
    VardaHub::formatIpv4(0xFFFFFFFF, dotted);
    EXPECT_STREQ(dotted, "255.255.255.255");

    char small[6];
    EXPECT_EQ(SdkFormat(small, sizeof small, "%s", "12345"), 5u);
    EXPECT_STREQ(small, "12345");
    EXPECT_EQ(SdkFormat(small, sizeof small, "%s", "123456"), 0u); // never a cut text
    EXPECT_STREQ(small, "");
    SdkCopy(small, sizeof small, "abcdefgh");
    EXPECT_STREQ(small, "abcde");
    SdkCopy(small, sizeof small, nullptr);
    EXPECT_STREQ(small, "");
}

TEST_F(VardaHubTest, NetworkStartUpString)
{
    struct Case
    {
        uint32_t environment;
        bool silent;
        const char* additional;
        uint16_t peerPort;
        const char* expected;
    };
    const Case cases[] = {
        {3, false, "", 3659, "0x4D510001 silent=false peerport=3659  "},
        {2, true, "-noupnp", 3659, "0x4D510001 silent=true peerport=3659 -noupnp "},
        {0, false, "", 4000, "0x4D51000D silent=false peerport=4000  -xlspsitename=quillmoor-dev"},
    };
    for (const Case& c : cases) {
        VardaHub::InitParameters p = Parameters();
        p.environment = c.environment;
        std::strcpy(p.additionalNetworkParameters, c.additional);
        SetPeerPort(c.peerPort);
        make(p);
        mNetwork.calls.clear();
        mHub->getConnectionManager().connect({}, c.silent);
        EXPECT_EQ(mNetwork.calls, (std::vector<std::string>{std::string("connect ") + c.expected}));
        VardaHub::destroy(&mHub);
    }
    SetPeerPort(3659);
}

} // namespace
