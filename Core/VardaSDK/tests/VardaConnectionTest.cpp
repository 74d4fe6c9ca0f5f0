#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/IConnectionHub.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/PacketHeader.h"
#include "Core/VardaSDK/include/VardaSDK/SdkAssert.h"
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VardaConnection.h"
#include "support/FakeFrameStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::string> gEvents;

void RecordAssert(const char* expression, const char*, uint32_t) { gEvents.push_back(std::string("assert ") + expression); }

class FakeHub final : public IConnectionHub
{
public:
    explicit FakeHub(uint32_t users) : mUsers(users) {}
    JobScheduler& getScheduler() override { return mScheduler; }
    void addIdler(Idler* idler) override { mIdlers.add(idler); }
    void removeIdler(Idler* idler) override { mIdlers.remove(idler); }
    uint32_t getUserCount() const override { return mUsers; }
    // One pass of the SDK's idle: the idlers, then the scheduler.
    void pass()
    {
        const uint32_t now = KeldTick();
        mIdlers.dispatch(&Idler::idle, now, uint32_t(0));
        mScheduler.run(now);
    }

    JobScheduler mScheduler;
    Dispatcher<Idler> mIdlers;
    uint32_t mUsers;
};

// Records each notification it gets.
class RecordingComponent final : public Component
{
public:
    explicit RecordingComponent(ComponentManager& manager) : Component(manager, 4) {}
    const char* getComponentName() const override { return "Recording"; }
    void onNotification(uint16_t id, const uint8_t*, size_t length) override
    {
        gEvents.push_back("notification " + std::to_string(id) + " " + std::to_string(length));
    }
};

Bytes Reply(uint8_t type, uint8_t user, uint32_t messageId, uint16_t errorHalf, const Bytes& payload,
            uint16_t component = 9, uint16_t command = 2)
{
    Bytes out(PacketHeader::kMaxSize);
    out.resize(PacketHeader::write(out.data(), uint32_t(payload.size()), component, command, errorHalf, type, user, 0,
                                   messageId, 0));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A ping reply naming server time t (below 64: one varint byte).
Bytes PingPayload(uint8_t t) { return {0xCF, 0x4A, 0x6D, 0x00, t}; }

class VardaConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gEvents.clear();
        mPreviousHook = SetSdkAssertHook(&RecordAssert);
        makeConnection(1);
    }
    void TearDown() override { SetSdkAssertHook(mPreviousHook); }

    void makeConnection(uint32_t users)
    {
        mConnection.reset();
        mHub = std::make_unique<FakeHub>(users);
        auto stream = std::make_unique<FakeFrameStream>(mLog);
        mStream = stream.get();
        mConnection = std::make_unique<VardaConnection>(*mHub, VardaConnection::Sizes{}, nullptr, nullptr,
                                                        std::move(stream));
        mConnection->getComponentManager(0)->addComponent(UtilComponent::kComponentId, &MakeComponent<UtilComponent>);
    }
    JobId connect()
    {
        return mConnection->connect("varda.example", 10041, true,
                                    VardaConnection::Callback::make(this, &VardaConnectionTest::onConnected),
                                    VardaConnection::Callback::make(this, &VardaConnectionTest::onDisconnected));
    }
    void connectFully()
    {
        ASSERT_NE(connect(), kInvalidJobId);
        mHub->pass();
        mHub->pass();
        ASSERT_EQ(mConnection->getState(), VardaConnection::STATE_CONNECTED);
    }
    UtilComponent& util()
    {
        return *static_cast<UtilComponent*>(mConnection->getComponentManager(0)->getComponent(UtilComponent::kComponentId));
    }
    JobId preAuth(const Util::PreAuthRequest& request)
    {
        return util().preAuth(request, RpcJob<Util::PreAuthResponse>::Callback::make(this, &VardaConnectionTest::onPreAuth),
                              10000);
    }
    JobId ping() { return util().ping(RpcJob<Util::PingResponse>::Callback::make(this, &VardaConnectionTest::onPing), 10000); }

    void onConnected(uint32_t error) { gEvents.push_back("connected " + std::to_string(error)); }
    void onDisconnected(uint32_t error) { gEvents.push_back("disconnected " + std::to_string(error)); }
    void onPing(const Util::PingResponse* reply, uint32_t error, JobId id)
    {
        gEvents.push_back("ping " + std::to_string(id) + " " + std::to_string(error) + " " +
                          std::to_string(reply ? reply->mServerTime : 0));
        if (mDisconnectOnReply && reply)
            mConnection->disconnect();
    }
    bool mDisconnectOnReply = false;

    void onPreAuth(const Util::PreAuthResponse*, uint32_t error, JobId id)
    {
        gEvents.push_back("preAuth " + std::to_string(id) + " " + std::to_string(error));
    }

    SdkAssertHook mPreviousHook = nullptr;
    FakeFrameStream::Log mLog;
    FakeFrameStream* mStream = nullptr;
    std::unique_ptr<FakeHub> mHub;
    std::unique_ptr<VardaConnection> mConnection;
};

TEST_F(VardaConnectionTest, ConnectsFromAJobAndReportsSuccess)
{
    mStream->statusValue = 0;
    EXPECT_NE(connect(), kInvalidJobId);
    EXPECT_EQ(mLog.connects, 0);
    mHub->pass();
    EXPECT_EQ(mLog.connects, 1);
    EXPECT_EQ(mConnection->getState(), VardaConnection::STATE_CONNECTING);
    mStream->statusValue = 1;
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"connected 0"}));
    EXPECT_EQ(mConnection->getState(), VardaConnection::STATE_CONNECTED);
    EXPECT_STREQ(mConnection->getHost(), "varda.example");
    EXPECT_EQ(mConnection->getPort(), 10041);
}

TEST_F(VardaConnectionTest, FailedConnectsEndWithConnFailed)
{
    mStream->connectResult = -9;
    connect();
    mHub->pass();
    mStream->connectResult = 0;
    mStream->statusValue = -1;
    connect();
    mHub->pass();
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"connected 2148335616", "connected 2148335616"}));
    EXPECT_EQ(mConnection->getState(), VardaConnection::STATE_DISCONNECTED);
    EXPECT_STREQ(mConnection->getHost(), "");
}

TEST_F(VardaConnectionTest, SecondConnectIsRefusedAndTheFirstGoesOn)
{
    EXPECT_NE(connect(), kInvalidJobId);
    EXPECT_EQ(connect(), kInvalidJobId);
    mHub->pass();
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"assert false && \"Trying to add dispatchee twice!\"",
                                                 "assert false && \"Cannot connect while already connecting.\"",
                                                 "connected 0"}));
    EXPECT_EQ(mLog.connects, 1);
}

TEST_F(VardaConnectionTest, RepliesInReverseOrderCompleteTheRightJobs)
{
    connectFully();
    gEvents.clear();
    const JobId first = ping();
    const JobId second = ping();
    ASSERT_EQ(mLog.sent.size(), 24u);
    EXPECT_EQ(PacketHeader::messageId(mLog.sent.data()), 0u);
    EXPECT_EQ(PacketHeader::messageId(mLog.sent.data() + 12), 1u);
    EXPECT_EQ(PacketHeader::component(mLog.sent.data()), 9u);
    EXPECT_EQ(PacketHeader::command(mLog.sent.data()), 2u);

    mStream->arrive(Reply(MESSAGE_REPLY, 0, 1, 0, PingPayload(22)));
    mStream->arrive(Reply(MESSAGE_REPLY, 0, 0, 0, PingPayload(11)));
    mStream->arrive(Reply(MESSAGE_REPLY, 0, 5, 0, PingPayload(33))); // no job waits for it
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{
                           "ping " + std::to_string(second) + " 0 22",
                           "ping " + std::to_string(first) + " 0 11",
                       }));
}

TEST_F(VardaConnectionTest, DisconnectFromAReplyCallbackEndsTheRestOnce)
{
    connectFully();
    gEvents.clear();
    mDisconnectOnReply = true;
    const JobId first = ping();
    const JobId second = ping();
    // Both replies in one read: the first callback disconnects, so the second is never read.
    Bytes both = Reply(MESSAGE_REPLY, 0, 0, 0, PingPayload(11));
    const Bytes next = Reply(MESSAGE_REPLY, 0, 1, 0, PingPayload(22));
    both.insert(both.end(), next.begin(), next.end());
    mStream->arrive(both);
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"ping " + std::to_string(first) + " 0 11",
                                                 "ping " + std::to_string(second) + " " + std::to_string(0x800E0000u) +
                                                     " 0"}));
    EXPECT_EQ(mConnection->getState(), VardaConnection::STATE_DISCONNECTED);
    mHub->pass();
    EXPECT_EQ(gEvents.size(), 2u);
}

TEST_F(VardaConnectionTest, ErrorReplyCarriesTheComponentError)
{
    connectFully();
    gEvents.clear();
    const JobId id = ping();
    mStream->arrive(Reply(MESSAGE_ERROR_REPLY, 0, 0, 0x0064, {}));
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"ping " + std::to_string(id) + " " +
                                                 std::to_string(0x00640009u) + " 0"}));
}

TEST_F(VardaConnectionTest, SendWhileConnectingEndsOnTheNextPass)
{
    mStream->statusValue = 0;
    connect();
    mHub->pass();
    const JobId id = ping();
    EXPECT_TRUE(gEvents.empty());
    EXPECT_TRUE(mLog.sent.empty());
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"ping " + std::to_string(id) + " " + std::to_string(0x80060000u) + " 0"}));
}

TEST_F(VardaConnectionTest, RequestTooLargeToSendEndsWithSendFailedOnTheNextPass)
{
    // A 64-byte send buffer and no large one (the maximum is below the buffer).
    mConnection.reset();
    auto stream = std::make_unique<FakeFrameStream>(mLog);
    mStream = stream.get();
    mConnection = std::make_unique<VardaConnection>(*mHub, VardaConnection::Sizes{0, 0, 64, 32}, nullptr, nullptr,
                                                    std::move(stream));
    mConnection->getComponentManager(0)->addComponent(UtilComponent::kComponentId, &MakeComponent<UtilComponent>);
    connectFully();
    gEvents.clear();
    ping();
    Util::PreAuthRequest big(kMemoryGroupSdk);
    big.mClientInfo.mClientName.set("a client name long enough to overflow sixty-four bytes");
    const JobId failed = preAuth(big);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(mLog.sent.size(), 12u); // only the ping went out
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"preAuth " + std::to_string(failed) + " " + std::to_string(0x80020000u)}));
}

TEST_F(VardaConnectionTest, DisconnectEndsPendingRequestsBeforeTheUserHears)
{
    connectFully();
    gEvents.clear();
    const JobId a = ping(), b = ping(), c = ping();
    mStream->closed = true;
    mHub->pass();
    const std::string error = " " + std::to_string(0x800E0000u) + " 0";
    EXPECT_EQ(gEvents, (std::vector<std::string>{"ping " + std::to_string(a) + error,
                                                 "ping " + std::to_string(b) + error,
                                                 "ping " + std::to_string(c) + error,
                                                 "disconnected " + std::to_string(0x800E0000u)}));
    EXPECT_EQ(mConnection->getState(), VardaConnection::STATE_DISCONNECTED);
    // Nothing ends twice.
    mHub->mScheduler.run(KeldTick() + 20000);
    EXPECT_EQ(gEvents.size(), 4u);
}

TEST_F(VardaConnectionTest, NotificationsReachTheAddressedUserOnly)
{
    mConnection->getComponentManager(0)->addComponent(4, &MakeComponent<RecordingComponent>);
    EXPECT_EQ(mConnection->getComponentManager(1), nullptr);
    connectFully();
    gEvents.clear();
    mStream->arrive(Reply(MESSAGE_NOTIFICATION, 2, 0, 0, {1, 2, 3}, 4, 7));
    mStream->arrive(Reply(MESSAGE_REQUEST, 0, 0, 0, {1}, 4, 8));
    mStream->arrive(Reply(MESSAGE_NOTIFICATION, 0, 0, 0, {1, 2}, 4, 9));
    mHub->pass();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"notification 9 2"}));
}

} // namespace
