#include "Core/AxlKernel/messaging/HandlerRegistration.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zo::Messaging;

namespace {

class Recorder : public IHandlerRC
{
public:
    bool HandleMessage(uint32_t messageId, IMessageRC*) override
    {
        mIds.push_back(messageId);
        return true;
    }
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    std::vector<uint32_t> mIds;
    int32_t mCount = 0;
};

constexpr uint32_t kIds[] = {0x019AA8AB, 0x00FF0EC1, 0x00FF0ED1};

TEST(HandlerRegistration, RegistersForEveryIdAndTakesThemAllBack)
{
    MessageServer server;
    ASSERT_TRUE(server.Init());
    Recorder handler;
    {
        HandlerRegistration registration;
        ASSERT_TRUE(registration.Register(&server, &handler, kIds, 3));
        EXPECT_EQ(registration.GetIds(), std::vector<uint32_t>(kIds, kIds + 3));
        for (uint32_t id : kIds)
            server.Send(id, nullptr);
        server.Send(0x00FF0F2C, nullptr); // not registered
        EXPECT_EQ(handler.mIds, std::vector<uint32_t>(kIds, kIds + 3));
        EXPECT_EQ(handler.mCount, 0) << "a plain registration takes no reference";

        registration.Remove();
        EXPECT_FALSE(registration.IsRegistered());
        server.Send(kIds[0], nullptr);
        EXPECT_EQ(handler.mIds.size(), 3u);

        // Registered again; the destructor takes it back this time.
        ASSERT_TRUE(registration.Register(&server, &handler, kIds, 2));
    }
    for (uint32_t id : kIds)
        EXPECT_EQ(server.GetHandlerCount(id), 0u) << std::hex << id;
    server.Send(kIds[1], nullptr);
    EXPECT_EQ(handler.mIds.size(), 3u);
    server.Shutdown();
}

TEST(HandlerRegistration, RefusesWhatCannotBeRegistered)
{
    MessageServer server;
    ASSERT_TRUE(server.Init());
    Recorder handler;
    HandlerRegistration registration;
    EXPECT_FALSE(registration.Register(nullptr, &handler, kIds, 3));
    EXPECT_FALSE(registration.Register(&server, nullptr, kIds, 3));
    EXPECT_FALSE(registration.Register(&server, &handler, nullptr, 3));
    EXPECT_FALSE(registration.IsRegistered());
    for (uint32_t id : kIds)
        EXPECT_EQ(server.GetHandlerCount(id), 0u);

    server.SetOption(MessageServer::kOptionReferenceCounting, true);
    ASSERT_TRUE(registration.Register(&server, &handler, kIds, 3, HandlerRegistration::kOptionRefCounted));
    EXPECT_EQ(handler.mCount, 3) << "one reference per id";
    registration.Remove();
    EXPECT_EQ(handler.mCount, 0);
    server.Shutdown();
}

} // namespace
