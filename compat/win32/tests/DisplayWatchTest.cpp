#include "compat/win32/DisplayWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of a local stream connection: the program's (watched) and the server's.
struct cConnection
{
    cConnection() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, mEnds), 0); }
    ~cConnection()
    {
        for (int end : mEnds)
            if (end >= 0)
                close(end);
    }
    void HangUp()
    {
        close(mEnds[1]);
        mEnds[1] = -1;
    }
    int mEnds[2] = {-1, -1};
};

struct cLosses
{
    int mCount = 0;
    std::promise<void> mFirst;
};

void Count(void* context)
{
    auto* losses = static_cast<cLosses*>(context);
    if (losses->mCount++ == 0)
        losses->mFirst.set_value();
}

TEST(DisplayWatchTest, TheServersHangUpIsReportedOnceAndItsRepliesStayUnread)
{
    cConnection connection;
    cLosses losses;
    std::future<void> lost = losses.mFirst.get_future();
    Win32Layer::cDisplayWatch watch;
    ASSERT_TRUE(watch.Start(connection.mEnds[0], &Count, &losses));
    EXPECT_FALSE(watch.Start(connection.mEnds[0], &Count, &losses)) << "a second start while watching";
    // The server's replies and events are the connection's reader's, and wait unread.
    const char reply[32] = {1};
    ASSERT_EQ(write(connection.mEnds[1], reply, sizeof(reply)), ssize_t(sizeof(reply)));
    connection.HangUp();
    // The loss is waited for (a generous bound only against a watch that never reports).
    ASSERT_EQ(lost.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    watch.Stop();
    EXPECT_EQ(losses.mCount, 1);
    EXPECT_FALSE(watch.IsWatching());
    // What the server sent is still there for the reader.
    char read[32] = {};
    EXPECT_EQ(recv(connection.mEnds[0], read, sizeof(read), MSG_DONTWAIT), ssize_t(sizeof(read)));
    EXPECT_EQ(read[0], 1);
}

TEST(DisplayWatchTest, AStoppedWatchReportsNothingAndCanStartAgain)
{
    cConnection connection;
    cLosses losses;
    Win32Layer::cDisplayWatch watch;
    ASSERT_TRUE(watch.Start(connection.mEnds[0], &Count, &losses));
    EXPECT_TRUE(watch.IsWatching());
    watch.Stop();
    EXPECT_FALSE(watch.IsWatching());
    // Hung up after the stop: nobody is told.
    connection.HangUp();
    EXPECT_EQ(losses.mCount, 0);
    // A watch started on a connection already gone reports it.
    std::future<void> lost = losses.mFirst.get_future();
    ASSERT_TRUE(watch.Start(connection.mEnds[0], &Count, &losses));
    ASSERT_EQ(lost.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    watch.Stop();
    EXPECT_EQ(losses.mCount, 1);
}

TEST(DisplayWatchTest, NoConnectionOrHandlerIsRefused)
{
    cConnection connection;
    cLosses losses;
    Win32Layer::cDisplayWatch watch;
    EXPECT_FALSE(watch.Start(-1, &Count, &losses));
    EXPECT_FALSE(watch.Start(connection.mEnds[0], nullptr, &losses));
    EXPECT_FALSE(watch.IsWatching());
    watch.Stop(); // nothing to stop
}

} // namespace
