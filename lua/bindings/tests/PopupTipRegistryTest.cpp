// The popup tip registry: starting tips on a Lua system, the state change told before any
// resume, tips forgotten when their coroutine ends, and more tips than the in-place pool.

#include "lua/bindings/PopupTipRegistry.h"
#include "app/shell/states/tests/support/FakeLua.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs the popup tip registry against a fake Lua system that writes each call, load and resume to
// a log. A test registers tips, starts them with StartAll, moves them on with Update, and then
// compares log lines, entries and the fake threads' state. The results of a thread's resumes can
// be set in advance, which is how a tip is made to end or fail. Tips are looked up by a key made
// from their name.
class PopupTipTest : public ::testing::Test
{
protected:
    // Declared before mLua, which is built with a reference to it.
    cCallLog mLog;
    cFakeLuaSystem mLua{mLog};
    cPopupTipRegistry mRegistry;
};

} // namespace

TEST_F(PopupTipTest, StartingATipCallsEntryOneAndLoadsEntryTwo)
{
    cPopupTipEntry& entry = mRegistry.Register("FirstTip", "tipFirst");
    // Keys ignore case: "FirstTip" and "firsttip" give the same one.
    EXPECT_EQ(entry.mKey, cPopupTipRegistry::KeyOf("firsttip"));
    mRegistry.StartAll(mLua, 12345);
    ASSERT_NE(entry.mThread, 0u);
    cFakeLuaThread* thread = mLua.Thread(entry.mThread);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(mLua.mLastKind, 1);
    EXPECT_EQ(thread->mStartMs, 12345u);
    EXPECT_EQ(thread->mFlag, 0);
    EXPECT_EQ(thread->mMode, 3u);
    // Entry 1 runs to its end during the start, while entry 2 is only loaded and waits for Update
    // to resume it.
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"lua.call tipFirst[1]", "lua.load tipFirst[2]"}));
    // The tip already has a thread, so a second start adds nothing to the log.
    mRegistry.StartAll(mLua, 99999); // started once
    EXPECT_EQ(mLog.Lines().size(), 2u);
}

TEST_F(PopupTipTest, AStateChangeIsToldOnceBeforeAnyResume)
{
    mRegistry.Register("a", "nsA");
    mRegistry.Register("b", "nsB");
    mRegistry.StartAll(mLua, 0);
    mLog.Clear();
    mRegistry.Update(mLua, 0, 6);
    // Two state calls followed by two resumes.
    ASSERT_EQ(mLog.Lines().size(), 4u);
    EXPECT_EQ(mLog.Count("lua.call nsA[3] 6"), 1u);
    EXPECT_EQ(mLog.Count("lua.call nsB[3] 6"), 1u);
    // Only the kind of the first two lines is checked, so the order among the tips is left open;
    // what matters is that no resume comes before both calls.
    EXPECT_EQ(mLog.Lines()[0].rfind("lua.call", 0), 0u);
    EXPECT_EQ(mLog.Lines()[1].rfind("lua.call", 0), 0u);
    // The same state again: no new entry 3 call, so the count stays at one.
    mRegistry.Update(mLua, 0, 6);
    EXPECT_EQ(mLog.Count("lua.call nsA[3] 6"), 1u);
    EXPECT_EQ(mRegistry.GetLastState(), 6);
}

TEST_F(PopupTipTest, FinishedAndFailedTipsAreForgotten)
{
    cPopupTipEntry& done = mRegistry.Register("done", "nsDone");
    cPopupTipEntry& failed = mRegistry.Register("failed", "nsFailed");
    cPopupTipEntry& waiting = mRegistry.Register("waiting", "nsWaiting");
    mRegistry.StartAll(mLua, 0);
    // Thread ids are copied out first, because Update drops the entries of ended tips and the
    // references must not be read after that.
    const uint32_t doneThread = done.mThread, failedThread = failed.mThread, waitingThread = waiting.mThread;
    mLua.Thread(doneThread)->mResults = {ILuaThread::kFinished};
    // One result per resume: this tip survives the first Update and is dropped in the second.
    mLua.Thread(failedThread)->mResults = {ILuaThread::kYielded, ILuaThread::kFailed};
    mRegistry.Update(mLua, 0, -1);
    EXPECT_EQ(mRegistry.GetCount(), 2u);
    EXPECT_TRUE(mLua.Thread(doneThread)->mReleased);
    mRegistry.Update(mLua, 0, -1);
    EXPECT_EQ(mRegistry.GetCount(), 1u);
    EXPECT_TRUE(mLua.Thread(failedThread)->mReleased);
    EXPECT_NE(mRegistry.Find(cPopupTipRegistry::KeyOf("waiting")), nullptr);
    EXPECT_FALSE(mLua.Thread(waitingThread)->mReleased);
}

TEST_F(PopupTipTest, ATipRegisteredLaterStartsInTheNextUpdate)
{
    mRegistry.StartAll(mLua, 0);
    cPopupTipEntry& late = mRegistry.Register("late", "nsLate");
    mRegistry.Update(mLua, 500, -1);
    EXPECT_NE(late.mThread, 0u);
    EXPECT_EQ(mLog.Count("lua.call nsLate[1]"), 1u);
    // Started and resumed within the same Update, not one call later.
    EXPECT_EQ(mLog.Count("lua.resume " + std::to_string(late.mThread)), 1u);
}

TEST_F(PopupTipTest, RegisteringAgainKeepsTheThread)
{
    cPopupTipEntry& entry = mRegistry.Register("tip", "nsOld");
    mRegistry.StartAll(mLua, 0);
    const uint32_t thread = entry.mThread;
    // Differs only in case, so it finds the existing entry. Name and namespace are replaced while
    // the running thread stays.
    cPopupTipEntry& again = mRegistry.Register("TIP", "nsNew");
    EXPECT_EQ(&again, &entry);
    EXPECT_EQ(again.mThread, thread);
    EXPECT_STREQ(again.mTip.mNamespace, "nsNew");
    EXPECT_EQ(again.mName, "TIP");
}

TEST_F(PopupTipTest, ALongNamespaceIsCutToTheRecord)
{
    const std::string longName(120, 'n');
    cPopupTipEntry& entry = mRegistry.Register("long", longName.c_str());
    // Of the 120 characters 79 are kept, followed by the terminator.
    EXPECT_EQ(std::strlen(entry.mTip.mNamespace), 79u);
    mRegistry.StartAll(mLua, 0);
    EXPECT_EQ(mLog.Count("lua.call " + std::string(79, 'n') + "[1]"), 1u);
}

TEST_F(PopupTipTest, SixtyFiveTipsAndMore)
{
    for (int i = 0; i < 200; ++i)
        mRegistry.Register(("tip" + std::to_string(i)).c_str(), ("ns" + std::to_string(i)).c_str());
    EXPECT_EQ(mRegistry.GetCount(), 200u);
    mRegistry.StartAll(mLua, 0);
    mRegistry.Update(mLua, 0, 2);
    // Names count from 0, so ns64 is the 65th tip.
    EXPECT_EQ(mLog.Count("lua.call ns64[3] 2"), 1u);
    EXPECT_EQ(mLog.Count("lua.call ns199[3] 2"), 1u);
    // Removes the even numbers, 100 of 200: tip64 goes and its neighbour tip65 must still be
    // found.
    for (int i = 0; i < 200; i += 2)
        mRegistry.Remove(cPopupTipRegistry::KeyOf(("tip" + std::to_string(i)).c_str()), &mLua);
    EXPECT_EQ(mRegistry.GetCount(), 100u);
    EXPECT_EQ(mRegistry.Find(cPopupTipRegistry::KeyOf("tip64")), nullptr);
    EXPECT_NE(mRegistry.Find(cPopupTipRegistry::KeyOf("tip65")), nullptr);
    mRegistry.Clear();
    EXPECT_EQ(mRegistry.GetCount(), 0u);
}
