/*
 * Tests the text filter of the utility API: a call returns a job id, and the callback later
 * delivers the results or an error exactly once. The outcomes covered are an empty list, local
 * mode, a reply, a server error, the API's own deadline and a lost connection. Each test steps the
 * clock and runs the hub's idle by hand, then compares one string that records every callback.
 */
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/UtilAPI.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "support/HubWithFakeConnection.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Varda;
using namespace VardaTest;

namespace {

class UtilApiTest : public HubWithFakeConnection
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use mHub.
        HubWithFakeConnection::SetUp();
        UtilAPI::createAPI(*mHub, nullptr);
        ASSERT_NE(UtilAPI::getAPI(*mHub), nullptr);
        mHub->getUserState(0)->setState(CONNECTED, 0, 0);
    }
    UtilAPI& api() { return *UtilAPI::getAPI(*mHub); }
    JobId filter(std::initializer_list<const char*> texts, uint32_t mode)
    {
        Util::UserStringList list;
        for (const char* text : texts)
            list.mTextList.pull()->mText.set(text);
        return api().filterUserText(list, UtilAPI::FilterCallback::make(this, &UtilApiTest::onFiltered), mode);
    }
    // Times are relative to mStart. The clock is set before idle runs, so that pass already sees
    // the new time.
    void idleAt(uint32_t msAfterStart)
    {
        mClock.SetTickCount(mStart + msAfterStart);
        mHub->idle();
    }
    void onFiltered(uint32_t error, JobId id, const Util::FilterUserTextResponse* reply)
    {
        // Writes "error@match:" and then text=result pairs, or "none" when there is no reply. The
        // match is 1 if the id passed in equals mId; as mId is assigned only after filter returns,
        // this works only because callbacks come later than the call.
        mHeard += std::to_string(error) + "@" + std::to_string(id == mId) + ":";
        if (!reply)
            mHeard += "none";
        for (size_t i = 0; reply && i < reply->mFilteredTextList.size(); ++i)
            mHeard += std::string(reply->mFilteredTextList[i].mText.c_str()) + "=" +
                      std::to_string(int(reply->mFilteredTextList[i].mResult)) + ",";
        mHeard += ";";
    }
    Bytes answer(std::initializer_list<std::pair<const char*, Util::FilterResult>> results)
    {
        Util::FilterUserTextResponse reply;
        for (const auto& [text, result] : results) {
            Util::FilteredUserText* entry = reply.mFilteredTextList.pull();
            entry->mText.set(text);
            entry->mResult = result;
        }
        return Encode(reply);
    }

    uint32_t mStart = mClock.TickCount();
    JobId mId = 0;
    std::string mHeard;
};

TEST_F(UtilApiTest, EmptyListCallsBackOnTheNextPass)
{
    mId = filter({}, 0);
    EXPECT_NE(mId, kInvalidJobId);
    EXPECT_EQ(mHeard, "");
    // The clock does not advance; a single idle pass is enough to deliver the callback.
    idleAt(0);
    EXPECT_EQ(mHeard, "0@1:none;");
    EXPECT_TRUE(mConnection.mSent.empty());
}

TEST_F(UtilApiTest, LocalModeAnswersUnprocessedAndSendsNothing)
{
    mId = filter({"one", "two", "three"}, UtilAPI::kModeLocalOnly);
    idleAt(0);
    // Each text comes back unchanged and in order with result 2, the unprocessed value.
    EXPECT_EQ(mHeard, "0@1:one=2,two=2,three=2,;");
    EXPECT_TRUE(mConnection.mSent.empty());
}

TEST_F(UtilApiTest, ReplyInsideTheDeadlineReachesTheCallerAndALateOneDoesNot)
{
    struct Case
    {
        // The deadline is 5000 ms, so the rows lie just before, on and just after it. 2147745792
        // is 0x80040000 in decimal.
        uint32_t mReplyAfter;
        const char* mHeard;
    };
    const Case cases[] = {
        {4999, "0@1:bad=1,;"},
        {5000, "0@1:bad=1,;"}, // due at 5000, the guard runs only past it
        {5001, "2147745792@1:none;"}, // SDK_ERR_RPC_TIMEOUT
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mReplyAfter);
        mHeard.clear();
        mConnection.mSent.clear();
        // Each row starts 1 ms after the end of the row before, so the clock never runs backwards.
        // The first row ends at 14999 and the second begins at 15000, counted from the start of
        // the first.
        mStart = mClock.TickCount() + 1;
        idleAt(0);
        mId = filter({"bad"}, 0);
        ASSERT_EQ(mConnection.mSent.size(), 1u);
        const FakeRpcConnection::Sent& sent = mConnection.mSent[0];
        EXPECT_EQ(sent.component, 9);
        EXPECT_EQ(sent.command, 20);
        // The RPC timeout is twice the 5000 ms deadline, so the API's own guard is what ends a
        // slow check.
        EXPECT_EQ(sent.timeoutMs, 10000u);
        // The request is decoded with the response type: the texts go out in the same form as they
        // come back, each marked unprocessed.
        Util::FilterUserTextResponse request;
        Heat2Decoder decoder(false);
        ASSERT_EQ(decoder.decode(sent.payload.data(), sent.payload.size(), request), 0u);
        ASSERT_EQ(request.mFilteredTextList.size(), 1u);
        EXPECT_STREQ(request.mFilteredTextList[0].mText.c_str(), "bad");
        EXPECT_EQ(request.mFilteredTextList[0].mResult, Util::FILTER_RESULT_UNPROCESSED);

        // The idle pass runs before the reply. At 5001 the guard has therefore already called
        // back, and the reply that follows must be ignored.
        idleAt(c.mReplyAfter);
        mConnection.reply(sent.messageId, 0, answer({{"bad", Util::FILTER_RESULT_OFFENSIVE}}));
        // One more pass, well after both timeouts, would expose a second callback.
        idleAt(c.mReplyAfter + 10000);
        EXPECT_EQ(mHeard, c.mHeard); // once, never twice
    }
}

TEST_F(UtilApiTest, ServerErrorReachesTheCallerWithoutAReply)
{
    mId = filter({"x"}, 0);
    mConnection.reply(mConnection.mSent[0].messageId, 0x00640009, {});
    // 6000 is past the deadline, so this also shows that the guard does not fire for a check that
    // has ended. 6553609 is 0x00640009.
    idleAt(6000);
    EXPECT_EQ(mHeard, "6553609@1:none;");
}

TEST_F(UtilApiTest, FallingBelowConnectedEndsPendingChecks)
{
    mId = filter({"x", "y"}, 0);
    mHub->getUserState(0)->setState(INITIALIZED, 0, 0);
    // The callback came from inside setState, with no idle pass in between. Both texts belong to
    // one job, so there is one callback.
    EXPECT_EQ(mHeard, "2148401152@1:none;"); // SDK_ERR_SERVER_DISCONNECT
    // A reply for the ended job changes nothing, and neither does the later pass beyond the
    // deadline.
    mConnection.reply(mConnection.mSent[0].messageId, 0, answer({{"x", Util::FILTER_RESULT_PASSED}}));
    idleAt(6000);
    EXPECT_EQ(mHeard, "2148401152@1:none;");
}

TEST_F(UtilApiTest, SecondCreateKeepsTheFirstApi)
{
    UtilAPI* first = UtilAPI::getAPI(*mHub);
    // A second creation leaves the existing object in place, so pointers fetched earlier stay
    // valid.
    UtilAPI::createAPI(*mHub, nullptr);
    EXPECT_EQ(UtilAPI::getAPI(*mHub), first);
}

} // namespace
