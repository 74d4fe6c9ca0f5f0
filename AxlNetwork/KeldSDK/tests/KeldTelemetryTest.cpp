#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldTelemetry.h"

#include "AxlNetwork/tests/support/KeldHeldTick.h"
#include "AxlNetwork/tests/support/KeldTelemetryTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kGame = KeldFourCC("GAME");
constexpr uint32_t kLvl1 = KeldFourCC("LVL1");
constexpr uint32_t kStrt = KeldFourCC("STRT");

int Query(KeldTelemetry* t, const char (&selector)[5]) { return KeldTelemetryQuery(t, KeldFourCC(selector), nullptr, 0); }

KeldTelemetryEvent Event(uint32_t module, uint32_t group, uint32_t subgroup)
{
    KeldTelemetryEvent event;
    KeldTelemetryEventInit(&event, module, group, subgroup);
    return event;
}

// Rules and attributes need no connection.
TEST(KeldTelemetryEvents, LaterRuleDecides)
{
    KeldTelemetry* t = KeldTelemetryNew(0, 0, 1024);
    ASSERT_NE(t, nullptr);
    const KeldTelemetryEvent event = Event(kGame, kLvl1, kStrt);
    KeldTelemetrySetFilter(t, "+GAME/****,-GAME\\LVL1");
    EXPECT_EQ(Query(t, "nflt"), 2);
    EXPECT_EQ(KeldTelemetryAddEvent(t, &event), -7);
    KeldTelemetrySetFilter(t, "-GAME/LVL1,+GAME/****");
    EXPECT_EQ(KeldTelemetryAddEvent(t, &event), 36 + 1);
    // Malformed rules and mixed tags are skipped; the subgroup narrows a rule.
    KeldTelemetrySetFilter(t, "-GA*E/LVL1,-GAME/LVL,xGAME/LVL1,-GAME/LVL1/STOP");
    EXPECT_EQ(Query(t, "nflt"), 1);
    EXPECT_GT(KeldTelemetryAddEvent(t, &event), 0);
    KeldTelemetrySetFilter(t, "-****/****/STRT");
    EXPECT_EQ(KeldTelemetryAddEvent(t, &event), -7);
    KeldTelemetrySetFilter(t, "");
    EXPECT_EQ(Query(t, "nflt"), 0);
    const KeldTelemetryEvent badTag = Event(KeldFourCC("GA E"), kLvl1, kStrt);
    EXPECT_EQ(KeldTelemetryAddEvent(t, &badTag), -5);
    EXPECT_EQ(KeldTelemetryAddEvent(t, nullptr), -6);
    KeldTelemetryFree(t);
    KeldTelemetry* small = KeldTelemetryNew(0, 0, 5);
    EXPECT_EQ(KeldTelemetryAddEvent(small, &event), -4);
    EXPECT_EQ(KeldTelemetryQuery(small, KeldFourCC("isv3"), nullptr, 0), 0);
    KeldTelemetryFree(small);
}

TEST(KeldTelemetryEvents, AttributesStayInsideTheirText)
{
    KeldTelemetryEvent event = Event(kGame, kLvl1, kStrt);
    EXPECT_EQ(KeldTelemetryEventAttr(&event, "name", "a b,c&d=e"), 0);
    EXPECT_STREQ(event.mAttributes, "name=a_b_c_d_e\n");
    EXPECT_EQ(KeldTelemetryEventAttr(&event, "NAME", "$1%+-._~"), 0); // replaces, any case
    EXPECT_STREQ(event.mAttributes, "NAME=$1%+-._~\n");
    EXPECT_EQ(KeldTelemetryEventAttr(&event, "bad!", "x"), -5);
    EXPECT_EQ(KeldTelemetryEventAttr(&event, "toolong", "x"), -5);
    EXPECT_EQ(KeldTelemetryEventAttr(&event, "", "x"), -5);
    EXPECT_EQ(KeldTelemetryEventAttr(&event, "k", nullptr), -6);
    EXPECT_EQ(KeldTelemetryEventAttr(nullptr, "k", "x"), -6);

    // "abcd=" + value + "\n" and the terminator: 249 value characters fill the 256 bytes.
    KeldTelemetryEvent edge = Event(kGame, kLvl1, kStrt);
    EXPECT_EQ(KeldTelemetryEventAttr(&edge, "abcd", std::string(249, 'v').c_str()), 0);
    EXPECT_EQ(std::strlen(edge.mAttributes), 255u);
    EXPECT_EQ(KeldTelemetryEventAttr(&edge, "abcd", std::string(250, 'v').c_str()), -3);
    EXPECT_STREQ(edge.mAttributes, ""); // the key went, as the writer documents
    EXPECT_EQ(KeldTelemetryEventAttr(&edge, "abcd", std::string(4000, 'v').c_str()), -3);
    EXPECT_EQ(KeldTelemetryEventAttr(&edge, "x", "1"), 0);
    // After "x=1\n": 4 + 5 + 245 + 1 characters and the terminator.
    EXPECT_EQ(KeldTelemetryEventAttr(&edge, "abcd", std::string(245, 'v').c_str()), 0);
    EXPECT_EQ(KeldTelemetryEventAttr(&edge, "abcd", std::string(246, 'v').c_str()), -3);
    EXPECT_STREQ(edge.mAttributes, "x=1\n");
}

TEST(KeldTelemetryEvents, FullBufferRefusesAndKeepsWhatItHad)
{
    KeldTest::cHeldTick clock;
    Zo::Time::cScopedClock scope(clock);
    // The longest attributes (255 characters) flatten to 254 without their last line end:
    // the line is 290 bytes.
    KeldTelemetryEvent big = Event(kGame, kLvl1, kStrt);
    ASSERT_EQ(KeldTelemetryEventAttr(&big, "abcd", std::string(249, 'v').c_str()), 0);
    KeldTelemetry* exact = KeldTelemetryNew(0, 0, 5 + 290);
    EXPECT_EQ(KeldTelemetryAddEvent(exact, &big), 290);
    EXPECT_EQ(KeldTelemetryAddEvent(exact, &big), -3);
    EXPECT_EQ(Query(exact, "num3"), 1);
    KeldTelemetryFree(exact);
    KeldTelemetry* shorter = KeldTelemetryNew(0, 0, 5 + 289);
    EXPECT_EQ(KeldTelemetryAddEvent(shorter, &big), -3);
    EXPECT_EQ(Query(shorter, "num3"), 0);
    KeldTelemetryFree(shorter);
}

TEST(KeldTelemetryEvents, ControlsAndQueries)
{
    KeldTelemetry* t = KeldTelemetryNew(10, 0, 1024);
    EXPECT_EQ(Query(t, "halt"), 1); // a new record is halted
    EXPECT_EQ(Query(t, "nabl"), 0);
    EXPECT_EQ(Query(t, "maxe"), 10);
    EXPECT_EQ(Query(t, "ssiz"), 10 * 32 + 12);
    EXPECT_EQ(Query(t, "mflt"), 32);
    EXPECT_EQ(Query(t, "time"), 15000);
    EXPECT_EQ(Query(t, "mpty"), 1);
    EXPECT_EQ(Query(t, "nume"), 0);
    EXPECT_EQ(Query(t, "what"), -1);
    EXPECT_EQ(KeldTelemetrySet(t, KeldFourCC("time"), -5, nullptr), 0);
    EXPECT_EQ(Query(t, "time"), 15000);
    EXPECT_EQ(KeldTelemetrySet(t, KeldFourCC("time"), 2000, nullptr), 0);
    EXPECT_EQ(Query(t, "time"), 2000);
    EXPECT_EQ(KeldTelemetrySet(t, KeldFourCC("logc"), '!', nullptr), -1);
    EXPECT_EQ(KeldTelemetrySet(t, KeldFourCC("logc"), '~', nullptr), 0);
    EXPECT_EQ(KeldTelemetrySet(t, KeldFourCC("flsh"), 0, nullptr), -1); // halted
    EXPECT_EQ(KeldTelemetrySet(t, KeldFourCC("halt"), 0, nullptr), 0);
    EXPECT_EQ(Query(t, "nabl"), 1);
    EXPECT_EQ(KeldTelemetrySet(t, KeldFourCC("unbl"), 0, nullptr), 0);
    EXPECT_EQ(Query(t, "nabl"), 0);
    EXPECT_EQ(KeldTelemetrySet(t, KeldFourCC("xxxx"), 0, nullptr), -1);
    char country[4] = "";
    EXPECT_EQ(KeldTelemetryQuery(t, KeldFourCC("locl"), country, sizeof country), -1); // not configured
    KeldTelemetryFree(t);
}

TEST(KeldTelemetryEvents, ServerTextAndCountryBlock)
{
    struct tCase
    {
        const char* mServer;
        const char* mBlockList;
        int mResult;
        int mCountryOpen;
    };
    const tCase cases[] = {
        {"10.0.0.1,9946,enUS,key", "GB,FR", 0, 1},
        {"10.0.0.1,9946,enGB,key", "us,gb", 0, 0},
        {"10.0.0.1,9946,frFR,key", "US;GB;FR", 0, 0},
        {"10.0.0.1,9946,enUS", "", int(KeldFourCC("miss")), 1},
        {"10.0.0.1", "", int(KeldFourCC("miss")), 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mServer);
        KeldTelemetry* t = KeldTelemetryNew(0, 0, 1024);
        KeldTelemetrySet(t, KeldFourCC("halt"), 0, nullptr);
        KeldTelemetrySet(t, KeldFourCC("cdbl"), 0, c.mBlockList);
        EXPECT_EQ(KeldTelemetryConfigure(t, c.mServer), c.mResult);
        EXPECT_EQ(Query(t, "ctry"), c.mCountryOpen);
        EXPECT_EQ(Query(t, "nabl"), c.mCountryOpen);
        KeldTelemetryFree(t);
    }
    KeldTelemetry* t = KeldTelemetryNew(0, 0, 1024);
    const std::string longAuth = "1.2.3.4,1,enUS," + std::string(257, 'k');
    EXPECT_EQ(KeldTelemetryConfigure(t, longAuth.c_str()), int(KeldFourCC("invp")));
    EXPECT_EQ(KeldTelemetryConfigure(t, longAuth.substr(0, longAuth.size() - 1).c_str()), 0);
    char country[4] = "";
    EXPECT_EQ(KeldTelemetryQuery(t, KeldFourCC("locl"), country, sizeof country), 0);
    EXPECT_STREQ(country, "US");
    KeldTelemetryFree(t);
}

class KeldTelemetryLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        ASSERT_NE(mServer.Start(), 0);
    }
    void TearDown() override
    {
        KeldTelemetryFree(mTelemetry);
        mServer.Stop();
        KeldSockShutdown(0);
    }
    // Configured for the test server with the authentication text, connected and running.
    void Make(const char* auth, int tlm3Size = 1024)
    {
        mTelemetry = KeldTelemetryNew(0, 0, tlm3Size);
        ASSERT_NE(mTelemetry, nullptr);
        const std::string server = "127.0.0.1," + std::to_string(mServer.Port()) + ",enUS," + auth;
        ASSERT_EQ(KeldTelemetryConfigure(mTelemetry, server.c_str()), 0);
        ASSERT_EQ(KeldTelemetryConnect(mTelemetry), 1);
        KeldTelemetrySet(mTelemetry, KeldFourCC("halt"), 0, nullptr);
    }
    void PumpFor(int ms)
    {
        // At least one pump, however late the thread runs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            KeldTelemetryPump(mTelemetry);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < end);
    }
    bool PumpUntil(size_t messages)
    {
        for (int i = 0; i < 2000 && mServer.Messages().size() < messages; ++i) {
            KeldTelemetryPump(mTelemetry);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return mServer.Messages().size() >= messages;
    }
    void Add(const char* value)
    {
        KeldTelemetryEvent event = Event(kGame, kLvl1, kStrt);
        KeldTelemetryEventAttr(&event, "v", value);
        ASSERT_GT(KeldTelemetryAddEvent(mTelemetry, &event), 0);
    }

    KeldTest::cHeldTick mClock;
    Zo::Time::cScopedClock mScope{mClock};
    KeldTest::cTelemetryTestServer mServer;
    KeldTelemetry* mTelemetry = nullptr;
};

TEST_F(KeldTelemetryLineTest, KnownEventIsSentByteExact)
{
    mClock.AdvanceMilliseconds(75000); // 0x4B seconds after creation
    mTelemetry = KeldTelemetryNew(0, 0, 1024);
    mClock.AdvanceMilliseconds(75000);
    const std::string server = "127.0.0.1," + std::to_string(mServer.Port()) + ",enUS,s3cr=t";
    ASSERT_EQ(KeldTelemetryConfigure(mTelemetry, server.c_str()), 0);
    ASSERT_EQ(KeldTelemetryConnect(mTelemetry), 1);
    KeldTelemetrySet(mTelemetry, KeldFourCC("logc"), '+', nullptr);
    KeldTelemetrySet(mTelemetry, KeldFourCC("subd"), 0, "ab1!xyz");
    mClock.AdvanceMilliseconds(1999);
    KeldTelemetryEvent event = Event(kGame, kLvl1, kStrt);
    KeldTelemetryEventAttr(&event, "a", "1");
    KeldTelemetryEventAttr(&event, "bb", "x y");
    EXPECT_EQ(KeldTelemetryAddEvent(mTelemetry, &event), 46);
    const KeldTelemetryEvent bare = Event(kGame, kLvl1, KeldFourCC("STOP"));
    EXPECT_EQ(KeldTelemetryAddEvent(mTelemetry, &bare), 37);
    EXPECT_EQ(Query(mTelemetry, "num3"), 2);
    PumpFor(30); // halted: nothing leaves
    EXPECT_EQ(mServer.Messages().size(), 0u);
    KeldTelemetrySet(mTelemetry, KeldFourCC("halt"), 0, nullptr);
    ASSERT_TRUE(PumpUntil(1));
    const KeldTest::tTelemetryMessage m = mServer.Messages()[0];
    EXPECT_EQ(m.mKind, KeldFourCC("&lgr"));
    EXPECT_EQ(m.mCode, 0u);
    EXPECT_EQ(m.mPayload, std::string("SUB=ab1\nT=0000004B\nSTR=\nAUTH=s3cr%3dt\n"
                                      "TLM3=0000004C/+;00000000/GAME/LVL1/STRT/a=1&bb=x_y,"
                                      "0000004C/+;00000001/GAME/LVL1/STOP/-") +
                              '\0');
    EXPECT_EQ(Query(mTelemetry, "num3"), 0);
}

TEST_F(KeldTelemetryLineTest, WithoutAuthenticationNothingIsSentUntilAllowed)
{
    Make("");
    Add("1");
    PumpFor(100);
    EXPECT_EQ(mServer.Messages().size(), 0u);
    EXPECT_EQ(mServer.Connections(), 0);
    EXPECT_EQ(Query(mTelemetry, "num3"), 1);
    KeldTelemetrySet(mTelemetry, KeldFourCC("auth"), 1, nullptr);
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(mServer.Messages()[0].mEvents.size(), 1u);
}

TEST_F(KeldTelemetryLineTest, BlockedCountrySendsNothing)
{
    Make("key");
    KeldTelemetrySet(mTelemetry, KeldFourCC("cdbl"), 0, "CA,US");
    Add("1");
    PumpFor(100);
    EXPECT_EQ(mServer.Messages().size(), 0u);
    EXPECT_EQ(Query(mTelemetry, "num3"), 1);
}

TEST_F(KeldTelemetryLineTest, OnlyTheFirstMessageOfAConnectionCarriesAuth)
{
    Make("tok");
    Add("1");
    ASSERT_TRUE(PumpUntil(1));
    Add("2");
    ASSERT_TRUE(PumpUntil(2));
    mServer.Drop();
    PumpFor(100); // the loss is noticed
    Add("3");
    ASSERT_TRUE(PumpUntil(3));
    const auto messages = mServer.Messages();
    EXPECT_EQ(messages[0].mFields.count("AUTH"), 1u);
    EXPECT_EQ(messages[0].mFields.at("AUTH"), "tok");
    EXPECT_EQ(messages[1].mFields.count("AUTH"), 0u);
    EXPECT_EQ(messages[1].mConnection, 1);
    EXPECT_EQ(messages[2].mFields.count("AUTH"), 1u);
    EXPECT_EQ(messages[2].mConnection, 2);
    ASSERT_EQ(messages[2].mEvents.size(), 1u);
    EXPECT_NE(messages[2].mEvents[0].find("/v=3"), std::string::npos);
}

TEST_F(KeldTelemetryLineTest, AnonymousServerAnswersAreReadAndDropped)
{
    Make("anon-key");
    KeldTelemetrySet(mTelemetry, KeldFourCC("anon"), 1, nullptr);
    mServer.Answer(KeldFourCC("&lgr"), 0, "OK=1");
    Add("1");
    ASSERT_TRUE(PumpUntil(1));
    PumpFor(50);
    Add("2");
    ASSERT_TRUE(PumpUntil(2));
    const auto messages = mServer.Messages();
    EXPECT_EQ(messages[0].mFields.at("ANON"), "anon-key");
    EXPECT_EQ(messages[0].mFields.count("AUTH"), 0u);
    EXPECT_EQ(messages[1].mConnection, 1);
}

TEST_F(KeldTelemetryLineTest, DisconnectSendsWhatWaitsAndConnectAgainWorks)
{
    Make("key");
    Add("1");
    ASSERT_TRUE(PumpUntil(1));
    KeldTelemetrySet(mTelemetry, KeldFourCC("halt"), 1, nullptr);
    Add("2");
    KeldTelemetrySet(mTelemetry, KeldFourCC("halt"), 0, nullptr);
    KeldTelemetryDisconnect(mTelemetry); // connected: the last message leaves at once
    ASSERT_TRUE(mServer.WaitForMessages(2, 20000));
    EXPECT_EQ(Query(mTelemetry, "num3"), 0);
    EXPECT_EQ(KeldTelemetryConnect(mTelemetry), 1);
    Add("3");
    ASSERT_TRUE(PumpUntil(3));
    const auto messages = mServer.Messages();
    EXPECT_EQ(messages[1].mFields.count("AUTH"), 0u);
    EXPECT_EQ(messages[2].mFields.count("AUTH"), 1u);
    EXPECT_EQ(messages[2].mConnection, 2);
}

} // namespace
