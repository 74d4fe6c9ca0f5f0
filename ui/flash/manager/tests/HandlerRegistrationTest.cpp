/*
 * Checks how a handler is taken off a message server, both by RemoveHandlerFromMessages and by
 * HandlerRegistration, which remembers a subscription and ends it in Release or its destructor. A
 * recording server notes removals as "id/option" and can report chosen ids as failed, so the tests
 * see the order, the option and the number of calls. The last test uses a plain server and checks
 * delivery itself.
 */
#include "ui/flash/manager/HandlerRegistration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A server that records every removal and fails the ones of the ids in mFailing.
class cRecordingServer final : public Zo::Messaging::MessageServer
{
public:
    using MessageServer::RemoveHandler;
    bool RemoveHandler(Zo::Messaging::IHandler* handler, uint32_t id, int32_t option) override
    {
        mRemovals.push_back(std::to_string(id) + "/" + std::to_string(option));
        // The base class still removes the handler, so for an id in mFailing just the answer is
        // false.
        MessageServer::RemoveHandler(handler, id, option);
        return mFailing.count(id) == 0;
    }
    std::vector<std::string> mRemovals;
    std::set<uint32_t> mFailing;
};

class cQuietHandler final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return true; }
};

constexpr uint32_t kIds[] = {10, 20, 30, 40};

TEST(HandlerRegistrationTest, AFailureInTheMiddleStillRemovesTheRestAndAnswersFalse)
{
    cRecordingServer server;
    cQuietHandler handler;
    // 20 is second of the four, so 30 and 40 in the record show that the loop went on after the
    // failure.
    server.mFailing = {20};
    EXPECT_FALSE(RemoveHandlerFromMessages(&server, &handler, kIds, 4, 0));
    EXPECT_EQ(server.mRemovals, (std::vector<std::string>{"10/0", "20/0", "30/0", "40/0"}));
    server.mFailing.clear();
    server.mRemovals.clear();
    EXPECT_TRUE(RemoveHandlerFromMessages(&server, &handler, kIds, 4, 7));
    EXPECT_EQ(server.mRemovals, (std::vector<std::string>{"10/7", "20/7", "30/7", "40/7"}));
}

TEST(HandlerRegistrationTest, NoIdsIsASuccessWithoutACall)
{
    cRecordingServer server;
    cQuietHandler handler;
    EXPECT_TRUE(RemoveHandlerFromMessages(&server, &handler, kIds, 0, 0));
    EXPECT_TRUE(server.mRemovals.empty());
    // A missing server is a failure just when there is something to remove: with a count of 0 the
    // answer is true, with 4 it is false.
    EXPECT_TRUE(RemoveHandlerFromMessages(nullptr, &handler, kIds, 0, 0));
    EXPECT_FALSE(RemoveHandlerFromMessages(nullptr, &handler, kIds, 4, 0));
}

TEST(HandlerRegistrationTest, ReleasingTwiceCallsTheServerOnce)
{
    cRecordingServer server;
    cQuietHandler handler;
    {
        HandlerRegistration registration;
        registration.Subscribe(&server, &handler, kIds, 2, 0);
        EXPECT_TRUE(registration.Release());
        EXPECT_EQ(registration.mServer, nullptr);
        // The cleared server marks the registration as released, so this call has nothing to do
        // and answers true.
        EXPECT_TRUE(registration.Release());
    } // and the destructor
    EXPECT_EQ(server.mRemovals, (std::vector<std::string>{"10/0", "20/0"}));
}

TEST(HandlerRegistrationTest, TheServerIsClearedBeforeTheRemovalsSoAFailedReleaseIsNotRepeated)
{
    cRecordingServer server;
    cQuietHandler handler;
    server.mFailing = {10};
    HandlerRegistration registration;
    registration.Subscribe(&server, &handler, kIds, 2, 0);
    EXPECT_FALSE(registration.Release());
    // True although id 10 failed before: the first failure is reported once and is not remembered.
    EXPECT_TRUE(registration.Release());
    EXPECT_EQ(server.mRemovals.size(), 2u);
}

TEST(HandlerRegistrationTest, TheSubscribedHandlerReceivesItsIdsUntilReleased)
{
    Zo::Messaging::MessageServer server;
    class cCounting final : public Zo::Messaging::IHandler
    {
    public:
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override { return mSeen.push_back(id), true; }
        std::vector<uint32_t> mSeen;
    } handler;
    // Declared after the server and the handler, so it is destroyed first, while both still exist.
    HandlerRegistration registration;
    registration.Subscribe(&server, &handler, kIds, 2, Zo::Messaging::kPriorityAny);
    server.Send(10, nullptr);
    // The count of 2 subscribes 10 and 20. 30 is dropped for lack of a subscription, and 20 below
    // because it is sent after the release.
    server.Send(30, nullptr);
    EXPECT_TRUE(registration.Release());
    server.Send(20, nullptr);
    EXPECT_EQ(handler.mSeen, (std::vector<uint32_t>{10}));
}

} // namespace
