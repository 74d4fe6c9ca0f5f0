#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace Zo::Messaging;

namespace {

// Records "name:id" for every message it receives; optionally runs an action afterwards.
class RecordingHandler : public IHandler
{
public:
    RecordingHandler(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    bool HandleMessage(uint32_t messageId, IMessageRC*) override
    {
        mLog.push_back(mName + ":" + std::to_string(messageId));
        if (mAction)
            mAction();
        return true;
    }
    std::function<void()> mAction;

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

class CountedHandler : public IHandlerRC
{
public:
    bool HandleMessage(uint32_t, IMessageRC*) override
    {
        ++mCalls;
        mCountDuringCall = mCount;
        if (mAction)
            mAction();
        return true;
    }
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }

    int32_t mCount = 0;
    int32_t mCalls = 0;
    int32_t mCountDuringCall = 0;
    std::function<void()> mAction;
};

class TestMessage : public MessageRC
{
public:
    explicit TestMessage(int* destroyed) : mpDestroyed(destroyed) {}
    ~TestMessage() override { ++*mpDestroyed; }

private:
    int* mpDestroyed;
};

struct FunctionLog
{
    std::vector<uint32_t> mCodes;
};

bool LoggingFunction(uint32_t code, IMessageRC*, void* context)
{
    static_cast<FunctionLog*>(context)->mCodes.push_back(code);
    return true;
}

} // namespace

TEST(MessageServerTest, SendReachesHandlersOfTheIdAndTheCatchAllId)
{
    MessageServer server;
    std::vector<std::string> log;
    RecordingHandler a("a", log), all("all", log), other("other", log);
    ASSERT_TRUE(server.AddHandler(&a, 7));
    ASSERT_TRUE(server.AddHandler(&all, kMessageIdAll));
    ASSERT_TRUE(server.AddHandler(&other, 8));

    server.Send(7, nullptr);
    server.Send(99, nullptr); // no handler of its own: only the catch-all
    server.Send(kMessageIdAll, nullptr); // the catch-all list is visited once
    EXPECT_EQ(log, (std::vector<std::string>{"all:7", "a:7", "all:99", "all:4294967295"}));

    log.clear();
    server.Send(7, nullptr, &other); // an explicit handler alone
    EXPECT_EQ(log, (std::vector<std::string>{"other:7"}));
}

TEST(MessageServerTest, HandlersRunByDescendingPriorityNewestFirstAmongEquals)
{
    MessageServer server;
    std::vector<std::string> calls;
    RecordingHandler low("low", calls), old("old", calls), newer("new", calls), top("top", calls);
    server.AddHandlerRecord(HandlerRecord{&low, -3, false, nullptr, nullptr}, 1);
    server.AddHandler(&old, 1);
    server.AddHandlerRecord(HandlerRecord{&top, 4, false, nullptr, nullptr}, 1);
    server.AddHandler(&newer, 1);
    server.Send(1, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"top:1", "new:1", "old:1", "low:1"}));
}

TEST(MessageServerTest, PostedMessagesDispatchByPriorityFirstInFirstOutWithinOne)
{
    MessageServer server;
    std::vector<std::string> log;
    RecordingHandler handler("h", log);
    // The message id carries the posting index so that the delivery order is visible.
    const int32_t priorities[] = {0, 5, 5, -1, 10};
    for (uint32_t i = 0; i < 5; ++i)
        server.Post(100 + i, nullptr, priorities[i]);
    server.AddHandler(&handler, 100);
    server.AddHandler(&handler, 101);
    server.AddHandler(&handler, 102);
    server.AddHandler(&handler, 103);
    server.AddHandler(&handler, 104);

    EXPECT_EQ(server.ProcessQueue(), 5u);
    EXPECT_EQ(log, (std::vector<std::string>{"h:104", "h:101", "h:102", "h:100", "h:103"}));
    EXPECT_EQ(server.GetDispatchedCount(), 5u);
    EXPECT_EQ(server.ProcessQueue(), 0u);
}

TEST(MessageServerTest, QueueInsertionKeepsOrderForEveryPriorityPattern)
{
    const std::vector<std::vector<int32_t>> cases = {
        {3, 1, 2, 2, 5, -4, 0, -4, 1},
        {-1, -2, -1, 0, -3, 0},
        {1, 2, 3, 4},
        {0, 0, 7, -7, 0},
    };
    for (const auto& priorities : cases)
    {
        MessageServer server;
        for (size_t i = 0; i < priorities.size(); ++i)
            server.Post(uint32_t(i), nullptr, priorities[i]);
        const MessageServer::Queue& queue = server.GetQueue();
        ASSERT_EQ(queue.size(), priorities.size());
        for (size_t i = 1; i < queue.size(); ++i)
        {
            EXPECT_GE(queue[i - 1].mPriority, queue[i].mPriority);
            if (queue[i - 1].mPriority == queue[i].mPriority)
            {
                EXPECT_LT(queue[i - 1].mMessageId, queue[i].mMessageId);
            }
        }
    }
}

TEST(MessageServerTest, HandlerPostingDuringProcessingFollowsOptionFour)
{
    for (bool drain : {true, false})
    {
        MessageServer server;
        server.SetOption(MessageServer::kOptionDrainQueue, drain);
        std::vector<std::string> log;
        RecordingHandler handler("h", log);
        bool posted = false;
        handler.mAction = [&] {
            if (!posted)
            {
                posted = true;
                server.Post(2, nullptr, 0, &handler);
            }
        };
        server.Post(1, nullptr, 0, &handler);
        EXPECT_EQ(server.ProcessQueue(), drain ? 2u : 1u) << drain;
        EXPECT_EQ(server.ProcessQueue(), drain ? 0u : 1u) << drain;
        EXPECT_EQ(log, (std::vector<std::string>{"h:1", "h:2"}));
    }
}

TEST(MessageServerTest, RemovalDuringSendStillDeliversTheCurrentMessage)
{
    MessageServer server;
    std::vector<std::string> log;
    RecordingHandler first("first", log), second("second", log), added("added", log);
    // 'first' runs first (newest) and removes itself and 'second', and adds 'added'.
    server.AddHandler(&second, 3);
    server.AddHandler(&first, 3);
    first.mAction = [&] {
        EXPECT_TRUE(server.RemoveHandler(&first, 3, 0));
        EXPECT_TRUE(server.RemoveHandler(&second, 3, 0));
        EXPECT_TRUE(server.AddHandler(&added, 3));
    };
    server.Send(3, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first:3", "second:3"}));

    log.clear();
    first.mAction = nullptr;
    server.Send(3, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"added:3"}));
}

TEST(MessageServerTest, RemoveHandlerMatchesPriorityOrAnyAndDropsEmptyLists)
{
    MessageServer server;
    FunctionLog ctx;
    std::vector<std::string> log;
    RecordingHandler handler("h", log);
    server.AddHandlerRecord(HandlerRecord{&handler, 4, false, nullptr, nullptr}, 11);
    server.AddHandlerFunction(&LoggingFunction, &ctx, 11, false, 1);
    EXPECT_EQ(server.GetHandlerIdCount(), 1u);

    EXPECT_FALSE(server.RemoveHandler(&handler, 11, 0));  // wrong priority
    EXPECT_FALSE(server.RemoveHandler(&handler, 12, kPriorityAny)); // unknown id
    EXPECT_FALSE(server.RemoveHandler(static_cast<IHandler*>(nullptr), 11, kPriorityAny));
    EXPECT_TRUE(server.RemoveHandler(&handler, 11, kPriorityAny));
    EXPECT_EQ(server.GetHandlerCount(11), 1u);
    EXPECT_TRUE(server.RemoveHandler(&LoggingFunction, 11, 1));
    EXPECT_EQ(server.GetHandlerCount(11), 0u);
    EXPECT_EQ(server.GetHandlerIdCount(), 0u);
    EXPECT_FALSE(server.AddHandler(static_cast<IHandler*>(nullptr), 1));
    EXPECT_FALSE(server.AddHandlerFunction(nullptr, nullptr, 1, false, 0));
}

TEST(MessageServerTest, ManyIdsGrowTheTable)
{
    MessageServer server;
    FunctionLog ctx;
    for (uint32_t id = 0; id < 500; ++id)
        ASSERT_TRUE(server.AddHandlerFunction(&LoggingFunction, &ctx, id * 7919u, false, 0));
    EXPECT_EQ(server.GetHandlerIdCount(), 500u);
    for (uint32_t id = 0; id < 500; ++id)
        server.Send(id * 7919u, nullptr);
    EXPECT_EQ(ctx.mCodes.size(), 500u);
    for (uint32_t id = 0; id < 500; id += 2)
        ASSERT_TRUE(server.RemoveHandler(&LoggingFunction, id * 7919u, 0));
    EXPECT_EQ(server.GetHandlerIdCount(), 250u);
}

TEST(MessageServerTest, SnapshotBeyondItsInlineRoom)
{
    MessageServer server;
    FunctionLog ctx;
    for (int i = 0; i < 300; ++i)
        server.AddHandlerFunction(&LoggingFunction, &ctx, 1, false, i);
    server.Send(1, nullptr);
    EXPECT_EQ(ctx.mCodes.size(), 300u);
}

TEST(MessageServerTest, ReferenceCountingKeepsHandlersAndMessagesAlive)
{
    MessageServer server;
    CountedHandler handler;
    ASSERT_TRUE(server.AddHandler(&handler, 1)); // reference-counted form
    EXPECT_EQ(handler.mCount, 1);

    server.Send(1, nullptr);
    EXPECT_EQ(handler.mCountDuringCall, 2); // the snapshot's reference
    EXPECT_EQ(handler.mCount, 1);

    // Removed during the send: alive until the call returns.
    handler.mAction = [&] { server.RemoveHandler(&handler, 1, kPriorityAny); };
    server.Send(1, nullptr);
    EXPECT_EQ(handler.mCalls, 2);
    EXPECT_EQ(handler.mCount, 0);

    // Posting holds message and handler until delivery.
    int destroyed = 0;
    auto* message = new TestMessage(&destroyed);
    handler.mAction = nullptr;
    server.Post(9, message, 0, &handler);
    EXPECT_EQ(handler.mCount, 1);
    EXPECT_EQ(message->GetRefCount(), 1);
    server.ProcessQueue();
    EXPECT_EQ(handler.mCount, 0);
    EXPECT_EQ(destroyed, 1);

    FunctionLog ctx;
    server.AddHandlerFunction(&LoggingFunction, &ctx, 4, true, 0);
    server.Post(5, nullptr, 0, &LoggingFunction, &ctx);
    server.ProcessQueue();
    server.RemoveHandler(&LoggingFunction, 4, 0);
    EXPECT_EQ(ctx.mCodes, (std::vector<uint32_t>{kHandlerFunctionAddRef, kHandlerFunctionAddRef, 5,
                                                 kHandlerFunctionRelease, kHandlerFunctionRelease}));
}

TEST(MessageServerTest, ShutdownReleasesUndeliveredMessagesAndHandlers)
{
    int destroyed = 0;
    CountedHandler handler;
    FunctionLog ctx;
    {
        MessageServer server;
        server.AddHandler(&handler, 1);
        server.AddHandlerFunction(&LoggingFunction, &ctx, 2, true, 0);
        server.Post(3, new TestMessage(&destroyed), 0);
        server.Post(3, new TestMessage(&destroyed), 0, &handler);
        EXPECT_EQ(handler.mCount, 2);
        EXPECT_TRUE(server.Shutdown());
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(handler.mCount, 0);
        EXPECT_EQ(ctx.mCodes, (std::vector<uint32_t>{kHandlerFunctionAddRef, kHandlerFunctionRelease}));
        EXPECT_TRUE(server.GetQueue().empty());
        EXPECT_EQ(server.GetHandlerIdCount(), 0u);
        // Usable again after Shutdown.
        EXPECT_TRUE(server.AddHandler(&handler, 1));
    }
    EXPECT_EQ(handler.mCount, 0); // the destructor shut down again
}

TEST(MessageServerTest, WithoutReferenceCountingNothingIsCountedAndSwitchingIsBalanced)
{
    MessageServer server;
    server.SetOption(MessageServer::kOptionReferenceCounting, false);
    CountedHandler handler;
    server.AddHandler(&handler, 1);
    server.Post(1, nullptr, 0, &handler);
    EXPECT_EQ(handler.mCount, 0);
    // Switching on later never releases what was not taken.
    server.SetOption(MessageServer::kOptionReferenceCounting, true);
    server.ProcessQueue();
    server.RemoveHandler(&handler, 1, 0);
    EXPECT_EQ(handler.mCount, 0);
}

TEST(MessageServerTest, OptionsAndTimedProcessing)
{
    MessageServer server;
    EXPECT_TRUE(server.Init());
    for (int option = 1; option <= 6; ++option)
        EXPECT_TRUE(server.GetOption(option));
    EXPECT_FALSE(server.GetOption(0));
    EXPECT_FALSE(server.GetOption(7));
    server.SetOption(7, true); // ignored
    server.SetOption(6, false);
    EXPECT_FALSE(server.GetOption(6));

    for (int i = 0; i < 3; ++i)
        server.Post(1, nullptr, 0);
    server.SetOption(MessageServer::kOptionTimedProcessing, false);
    EXPECT_EQ(server.ProcessQueueTimed(0, 4, 100), 0u);
    server.SetOption(MessageServer::kOptionTimedProcessing, true);
    EXPECT_EQ(server.ProcessQueueTimed(0, 0, 100), 0u);
    EXPECT_EQ(server.ProcessQueueTimed(0, 4, 100), 3u);
}

TEST(MessageServerTest, DirectModeLetsAHandlerRemoveItself)
{
    MessageServer server;
    server.SetOption(MessageServer::kOptionThreadSafe, false);
    server.SetOption(MessageServer::kOptionSnapshotSend, false);
    std::vector<std::string> log;
    RecordingHandler a("a", log), b("b", log);
    server.AddHandler(&b, 2);
    server.AddHandler(&a, 2);
    a.mAction = [&] { server.RemoveHandler(&a, 2, 0); };
    server.Send(2, nullptr);
    server.Send(2, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2", "b:2"}));
}

// Direct mode (options 1 and 2 off) calls handlers straight from the list: a handler may
// remove the one after it, empty the list or shut the server down, and a handler removed
// before its turn is not called.
TEST(MessageServerTest, DirectModeSurvivesRemovalsOfOtherHandlersDuringSend)
{
    enum class Action { kRemoveNext, kRemoveNextAndItself, kRemoveAll, kShutdown };
    struct Case
    {
        Action action;
        std::vector<std::string> firstSend;
        std::vector<std::string> secondSend;
    };
    const Case cases[] = {
        {Action::kRemoveNext, {"a:4", "c:4"}, {"a:4", "c:4"}},
        {Action::kRemoveNextAndItself, {"a:4", "c:4"}, {"c:4"}},
        {Action::kRemoveAll, {"a:4"}, {}},
        {Action::kShutdown, {"a:4"}, {}},
    };
    for (const Case& c : cases)
    {
        MessageServer server;
        server.SetOption(MessageServer::kOptionThreadSafe, false);
        server.SetOption(MessageServer::kOptionSnapshotSend, false);
        std::vector<std::string> log;
        RecordingHandler a("a", log), b("b", log), d("c", log);
        server.AddHandler(&d, 4);
        server.AddHandler(&b, 4);
        server.AddHandler(&a, 4); // called first: a, b, c
        bool once = true;
        a.mAction = [&] {
            if (!once)
                return;
            once = false;
            switch (c.action)
            {
            case Action::kRemoveNext: EXPECT_TRUE(server.RemoveHandler(&b, 4, 0)); break;
            case Action::kRemoveNextAndItself:
                EXPECT_TRUE(server.RemoveHandler(&b, 4, 0));
                EXPECT_TRUE(server.RemoveHandler(&a, 4, 0));
                break;
            case Action::kRemoveAll:
                EXPECT_TRUE(server.RemoveHandler(&b, 4, 0));
                EXPECT_TRUE(server.RemoveHandler(&a, 4, 0));
                EXPECT_TRUE(server.RemoveHandler(&d, 4, 0)); // the list itself goes
                break;
            case Action::kShutdown: server.Shutdown(); break;
            }
        };
        server.Send(4, nullptr);
        EXPECT_EQ(log, c.firstSend) << int(c.action);
        log.clear();
        server.Send(4, nullptr);
        EXPECT_EQ(log, c.secondSend) << int(c.action);
    }
}

// Sends of one id repeated between changes: each reaches the handlers registered at the time.
TEST(MessageServerTest, RepeatedSendsFollowEveryChangeOfTheLists)
{
    MessageServer server;
    std::vector<std::string> log;
    RecordingHandler a("a", log), b("b", log), all("all", log);
    CountedHandler counted;
    struct Step
    {
        const char* mName;
        std::function<void()> mChange;
        std::vector<std::string> mExpected;
    };
    const Step steps[] = {
        {"a alone", [&] { server.AddHandler(&a, 5); }, {"a:5"}},
        {"again, no change", [] {}, {"a:5"}},
        {"b added", [&] { server.AddHandler(&b, 5); }, {"b:5", "a:5"}},
        {"a removed", [&] { server.RemoveHandler(&a, 5, 0); }, {"b:5"}},
        {"a catch-all added", [&] { server.AddHandler(&all, kMessageIdAll); }, {"all:5", "b:5"}},
        {"a catch-all removed on another thread",
         [&] { std::thread([&] { server.RemoveHandler(&all, kMessageIdAll, 0); }).join(); },
         {"b:5"}},
        {"a removal that finds nothing", [&] { server.RemoveHandler(&a, 5, 0); }, {"b:5"}},
        {"every handler removed", [&] { server.RemoveHandler(&b, 5, 0); }, {}},
        {"added back", [&] { server.AddHandler(&b, 5); }, {"b:5"}},
        {"shut down", [&] { server.Shutdown(); }, {}},
    };
    for (const Step& step : steps)
    {
        step.mChange();
        log.clear();
        server.Send(5, nullptr);
        EXPECT_EQ(log, step.mExpected) << step.mName;
    }

    // A reference-counted handler is counted on every send, even one registered while
    // counting was off and sent to again once it is back on.
    server.SetOption(MessageServer::kOptionReferenceCounting, false);
    server.AddHandler(&counted, 6);
    server.Send(6, nullptr);
    EXPECT_EQ(counted.mCountDuringCall, 0);
    server.SetOption(MessageServer::kOptionReferenceCounting, true);
    server.Send(6, nullptr);
    EXPECT_EQ(counted.mCountDuringCall, 1);
    EXPECT_EQ(counted.mCount, 0);
    server.RemoveHandler(&counted, 6, 0);
}

// A handler that sends another id (which may share what the first send kept) before the next
// handler of the first id runs.
TEST(MessageServerTest, ASendInsideAHandlerLeavesTheOuterSendItsHandlers)
{
    MessageServer server;
    std::vector<std::string> log;
    RecordingHandler first("first", log), second("second", log), inner("inner", log), later("later", log);
    server.AddHandler(&second, 1);
    server.AddHandler(&first, 1);
    for (uint32_t id = 2; id <= 17; ++id)
    {
        server.AddHandler(&inner, id);
        server.AddHandler(&later, id);
    }
    uint32_t innerId = 2;
    first.mAction = [&] { server.Send(innerId, nullptr); };
    std::vector<std::string> expected;
    for (; innerId <= 17; ++innerId)
    {
        server.Send(1, nullptr);
        server.Send(1, nullptr);
        const std::string id = std::to_string(innerId);
        for (int send = 0; send < 2; ++send)
            expected.insert(expected.end(), {"first:1", "later:" + id, "inner:" + id, "second:1"});
    }
    EXPECT_EQ(log, expected);
}

// Servers made one after the other in the same place send to their own handlers only.
TEST(MessageServerTest, AServerMadeWhereAnotherWasReachesOnlyItsOwnHandlers)
{
    std::vector<std::string> log;
    RecordingHandler old("old", log), current("current", log);
    alignas(MessageServer) unsigned char place[sizeof(MessageServer)];
    auto* first = new (place) MessageServer();
    first->AddHandler(&old, 3);
    first->Send(3, nullptr);
    first->~MessageServer();
    auto* second = new (place) MessageServer();
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    second->AddHandler(&current, 4); // as many changes as the first had when it sent
    second->Send(3, nullptr);
    second->Send(4, nullptr);
    second->~MessageServer();
    EXPECT_EQ(log, (std::vector<std::string>{"old:3", "current:4"}));
}

// One thread sends while another adds and removes a handler of the same id.
TEST(MessageServerTest, SendsWhileAnotherThreadChangesTheList)
{
    MessageServer server;
    struct Counter : IHandler
    {
        std::atomic<uint32_t> mCalls{0};
        bool HandleMessage(uint32_t, IMessageRC*) override
        {
            ++mCalls;
            return true;
        }
    } stays, comesAndGoes;
    server.AddHandler(&stays, 8);
    constexpr uint32_t kSends = 2000;
    std::thread changer([&] {
        for (int i = 0; i < 200; ++i)
        {
            server.AddHandler(&comesAndGoes, 8);
            server.RemoveHandler(&comesAndGoes, 8, 0);
        }
    });
    for (uint32_t i = 0; i < kSends; ++i)
        server.Send(8, nullptr);
    changer.join();
    const uint32_t callsWhileChanging = comesAndGoes.mCalls.load();
    server.Send(8, nullptr);
    EXPECT_EQ(stays.mCalls.load(), kSends + 1);
    EXPECT_LE(callsWhileChanging, kSends);
    EXPECT_EQ(comesAndGoes.mCalls.load(), callsWhileChanging); // removed for good by then
}

TEST(MessageServerTest, PostingFromSeveralThreads)
{
    MessageServer server;
    std::atomic<uint32_t> received{0};
    struct Counter : IHandler
    {
        std::atomic<uint32_t>* mpReceived;
        bool HandleMessage(uint32_t, IMessageRC*) override
        {
            ++*mpReceived;
            return true;
        }
    } counter;
    counter.mpReceived = &received;
    server.AddHandler(&counter, 42);

    constexpr int kThreads = 4, kPerThread = 500;
    std::vector<std::thread> threads;
    std::atomic<bool> done{false};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                server.Post(42, nullptr, (i + t) % 7 - 3);
                if (i % 50 == 0)
                    server.Send(42, nullptr);
            }
        });
    uint32_t dispatched = 0;
    std::thread consumer([&] {
        while (!done.load())
            dispatched += server.ProcessQueue();
    });
    for (auto& thread : threads)
        thread.join();
    done = true;
    consumer.join();
    dispatched += server.ProcessQueue();
    EXPECT_EQ(dispatched, uint32_t(kThreads * kPerThread));
    EXPECT_EQ(received.load(), uint32_t(kThreads * kPerThread + kThreads * (kPerThread / 50)));
}

TEST(MessageServerTest, GlobalServerPointer)
{
    MessageServer server;
    MessageServer* before = SetMessageServer(&server);
    EXPECT_EQ(GetMessageServer(), &server);
    EXPECT_EQ(SetMessageServer(before), &server);
}
