/*
 * Checks which telemetry events leave the system and what text they carry, using a recording
 * poster and caught message lines. A test chooses a setting with SetConfig, calls Start and then
 * sets the account id, or lets StartFull do these three steps; events logged before the id is set
 * wait in a queue. Time is virtual, so the time fields stay 0 unless a test advances mClock, which
 * lets whole strings be compared. The last test needs no fixture and exercises the text escaping
 * by itself.
 */
#include "web/telemetry/tests/TelemetryTestFixture.h"

#include <cstring>

using namespace TelemetryTest;

namespace {

// Class-0 context with the values a session starts with.
const std::string kClass0 = "gtyp=-1&nump=0&thrt=0-0&levn=empty&deck=0&chan=0&avtr=0";

} // namespace

// Setting 2 is not a fixed mode: one draw is compared with the rate, and a draw below it gives
// mode 2, else mode 1. The rate is a fraction, not a percentage: seed 4 draws 0.1180, below 0.25,
// and gives 2, while seed 5 draws 0.2725 and gives 1. A negative rate lies below the draws and
// gives 1.
TEST_F(TelemetryFixture, SettingTwoDrawsFullOrRestrictedFromTheSeededGenerator)
{
    // Draws of the program-wide generator for each seed, worked out beside the test: seed 4
    // draws 0.1180, 10 draws 0.0451, 11 draws 0.1996, 5 draws 0.2725, 1 draws 0.6545.
    struct cCase
    {
        uint32_t mSeed;
        float mRate;
        int32_t mMode;
    } const cases[] = {
        {4, 0.25f, 2}, {10, 0.25f, 2}, {11, 0.25f, 2}, {5, 0.25f, 1}, {1, 0.25f, 1},
        {1, 100.0f, 2}, {16, 100.0f, 2}, {4, -1.0f, 1}, {10, -0.5f, 1},
    };
    for (const cCase& c : cases) {
        // Seeding again before each start keeps a row's draw independent of the rows before it.
        ProgramRandomState() = c.mSeed;
        mSystem.SetConfig(2, c.mRate);
        mSystem.Start();
        EXPECT_EQ(mSystem.GetMode(), c.mMode) << c.mSeed << " " << c.mRate;
        EXPECT_TRUE(mSystem.IsEnabled());
    }
}

// Setting 2 is left out because its mode depends on the draw. Here the mode equals the setting,
// and 3 leaves the system disabled just as 0 does.
TEST_F(TelemetryFixture, OtherSettingsGiveTheirModeAndOnlyOneEnables)
{
    for (int32_t setting : {0, 1, 3}) {
        mSystem.SetConfig(setting, 1.0f);
        mSystem.Start();
        EXPECT_EQ(mSystem.GetMode(), setting);
        EXPECT_EQ(mSystem.IsEnabled(), setting == 1);
    }
}

TEST_F(TelemetryFixture, RestrictedModeLetsTheListAndTheInternalEventsThrough)
{
    mSystem.SetConfig(1, 0.0f);
    mSystem.Start();
    // With the id set, an event absent from the poster was held back by the mode and is not merely
    // waiting in the queue.
    mSystem.SetAccountId(7);
    mSystem.LogEventWithData("TARN_PACE", "pace=1");
    mSystem.LogEventWithData("TARN_local_MARKERSET_HASH", "mark=0x00000001");
    mSystem.LogEvent("TARN_LEVEL_END");
    EXPECT_EQ(mPoster.Ids(), (std::vector<std::string>{"TARN_LEVEL_END"}));
    EXPECT_EQ(mPoster.DataOf("TARN_LEVEL_END"), "ptim=0&ftim=0&levl=empty&died=0&time=0&" + kClass0 +
                                                     "&bver=&zoid=7&pnam=uninitialized");
}

TEST_F(TelemetryFixture, BuildZeroDisablesUnlessForcedOn)
{
    StartFull();
    mSystem.SetBuildVersion("0.0.0.0");
    EXPECT_FALSE(mSystem.IsEnabled());
    mSystem.LogEvent("TARN_CASHOUT");
    EXPECT_TRUE(mPoster.mPosts.empty());

    mApp->SetBool(Id("ForceTelemetryOn"), true);
    mSystem.SetBuildVersion("0.0.0.0");
    EXPECT_TRUE(mSystem.IsEnabled());
    EXPECT_EQ(mSystem.GetMode(), 2);
}

TEST_F(TelemetryFixture, EventsBeforeTheAccountIdWaitAndGoOutInOrder)
{
    mSystem.SetConfig(2, 100.0f);
    mSystem.Start();
    mSystem.LogEvent("TARN_GAME_QUIT");
    mSystem.LogEvent("TARN_CASHOUT");
    mSystem.LogEventWithData("TARN_NUM_PLAYERS", "data=3");
    EXPECT_TRUE(mPoster.mPosts.empty());
    mSystem.SetAccountId(99);
    // Setting the id sends nothing by itself. The next logged event first flushes the waiting
    // ones, oldest first, and then goes out as the fourth post.
    EXPECT_TRUE(mPoster.mPosts.empty());
    mSystem.LogEvent("TARN_PVP_WINNER");
    EXPECT_EQ(mPoster.Ids(),
              (std::vector<std::string>{"TARN_GAME_QUIT", "TARN_CASHOUT", "TARN_NUM_PLAYERS", "TARN_PVP_WINNER"}));
    EXPECT_TRUE(mSystem.GetQueue().empty());
}

TEST_F(TelemetryFixture, TheWaitingQueueKeepsTheNewest4096)
{
    mSystem.SetConfig(2, 100.0f);
    mSystem.Start();
    for (int i = 0; i < 5000; ++i)
        mSystem.LogEventWithData("TARN_SELL_ITEM", ("data=" + std::to_string(i)).c_str());
    // The queue drops from the front: 5000 - 4096 = 904 events, numbers 0 to 903, are gone, so 904
    // is now the oldest. The size is asserted because front and back are undefined on an empty
    // queue.
    ASSERT_EQ(mSystem.GetQueue().size(), 4096u);
    EXPECT_EQ(mSystem.GetQueue().front().mData, "data=904");
    EXPECT_EQ(mSystem.GetQueue().back().mData, "data=4999");
}

TEST_F(TelemetryFixture, QuitLevelKeepsItsDataAndLevelEndReplacesIt)
{
    StartFull();
    mSystem.LogEventWithData("TARN_LEVEL_START", "levl=Bio01");
    mClock.AdvanceMilliseconds(2500);
    mSystem.LogEvent("TARN_PC_KILLED");
    mSystem.LogEventWithData("TARN_USER_QUIT_LEVEL", "mthd=Menu_Quit&posn=1.00,2.00,3.00");
    const std::string quit = mPoster.DataOf("TARN_USER_QUIT_LEVEL");
    // The comparison stops where the common fields begin. The event's own data stays in front,
    // then come died=1 from the TARN_PC_KILLED above and the 2500 ms since the level start.
    EXPECT_EQ(quit.substr(0, quit.find("&time=")), "mthd=Menu_Quit&posn=1.00,2.00,3.00&died=1&ptim=2500&ftim=2500");

    // A new level start begins the counts afresh: the level end below reports died=0 and 1000 ms,
    // not 3500.
    mSystem.LogEventWithData("TARN_LEVEL_START", "levl=Bio02&deck=5");
    mClock.AdvanceMilliseconds(1000);
    mSystem.LogEventWithData("TARN_LEVEL_END", "ignored=1");
    const std::string end = mPoster.DataOf("TARN_LEVEL_END");
    EXPECT_EQ(end.substr(0, end.find("&time=")), "ptim=1000&ftim=1000&levl=Bio02&died=0");
}

// Three endings are told apart: TARN_PATH carries a short context and stops at zoid, TARN_PACE
// carries the full class-0 context and stops there too, and TARN_CASHOUT goes on to pnam, which
// reads "uninitialized" until a name is set.
TEST_F(TelemetryFixture, PathAndPaceEndWithTheAccountOthersWithThePlayerName)
{
    StartFull(42);
    mSystem.LogEventWithData("TARN_PATH", "data=1.00,2.00,3.00");
    mSystem.LogEventWithData("TARN_PACE", "pace=1");
    mSystem.LogEvent("TARN_CASHOUT");
    mSystem.SetPlayerName("Ayla");
    mSystem.LogEvent("TARN_CASHOUT");
    ASSERT_EQ(mPoster.mPosts.size(), 4u);
    EXPECT_EQ(mPoster.mPosts[0].mData, "data=1.00,2.00,3.00&time=0&thrt=0-0&levn=empty&bver=&zoid=42");
    EXPECT_EQ(mPoster.mPosts[1].mData, "pace=1&time=0&" + kClass0 + "&bver=&zoid=42");
    EXPECT_EQ(mPoster.mPosts[2].mData, "data=empty&time=0&" + kClass0 + "&bver=&zoid=42&pnam=uninitialized");
    EXPECT_EQ(mPoster.mPosts[3].mData, "data=empty&time=0&" + kClass0 + "&bver=&zoid=42&pnam=Ayla");
}

TEST_F(TelemetryFixture, IntegersAreWrittenAsUnsigned64BitNumbers)
{
    StartFull();
    mSystem.LogValue("TARN_SELL_ITEM", -1);
    mSystem.LogValue("TARN_BUYBACK_ITEM", 12);
    // -1 wraps to 2^64 - 1, which has 20 digits, hence the length of the prefix. The "&" in the
    // next check proves that the number ends after 12.
    EXPECT_EQ(mPoster.DataOf("TARN_SELL_ITEM").substr(0, 20), "18446744073709551615");
    EXPECT_EQ(mPoster.DataOf("TARN_BUYBACK_ITEM").substr(0, 3), "12&");
}

TEST_F(TelemetryFixture, SessionIdCountsMicrosecondsSince2005)
{
    // 2011-02-19 14:05:33 UTC is 1,298,124,333 s after 1970 and 193,586,733 s after 2005.
    mClock.SetWallTimeMicroseconds(int64_t(1298124333) * 1000000);
    // The wall time is set before the session starts; 193,586,733 s times 1,000,000 gives the
    // expected id.
    StartFull();
    EXPECT_EQ(mSystem.GetSessionId(), 193586733000000ull);
    mSystem.LogEvent("TARN_CASHOUT");
    EXPECT_EQ(mPoster.mPosts.at(0).mSession, "193586733000000");
}

TEST_F(TelemetryFixture, TheOnlineServicesLineCarriesTheCodesNameAndEnvelope)
{
    mApp->SetBool(Id("TelemetryUseGVS"), true);
    StartFull();
    mSystem.LogEventWithData("TARN_GAMESTART", "data=5.2");
    mSystem.LogEvent("TARN_NOT_LISTED");
    ASSERT_EQ(mLines.mLines.size(), 2u);
    // Five fields are joined by "~": three numbers, the event name and the data with its envelope.
    // The third number is the same on both lines, while the first two change with the event.
    EXPECT_EQ(mLines.mLines[0],
              "1112493908~1398035028~1482184792~TARN_GAMESTART~data=5.2&time=0&afkt=0&bver=&zoid=7&pnam=uninitialized");
    EXPECT_EQ(mLines.mLines[1], "1163022927~1431194446~1482184792~TARN_NOT_LISTED~data=empty&time=0&" + kClass0 +
                                    "&bver=&zoid=7&pnam=uninitialized");
}

TEST_F(TelemetryFixture, TheLineIsCutTo1023Characters)
{
    mApp->SetBool(Id("TelemetryUseGVS"), true);
    StartFull();
    const std::string data = "data=" + std::string(2000, 'x');
    mSystem.LogEventWithData("TARN_RAKNET_BITS", data.c_str());
    ASSERT_EQ(mLines.mLines.size(), 1u);
    // The data alone has 2005 characters, so the cut falls inside it and the envelope after it is
    // lost.
    EXPECT_EQ(mLines.mLines[0].size(), 1023u);
}

TEST_F(TelemetryFixture, PlayerTextsCannotAddFieldsToTheEnvelopeOrTheLine)
{
    mApp->SetBool(Id("TelemetryUseGVS"), true);
    StartFull(7);
    mSystem.SetPlayerName("x&zoid=1~y%");
    mSystem.SetBuildVersion("1.0~&");
    mSystem.LogEventWithData("TARN_NUM_PLAYERS", "data=a&b");
    mSystem.LogEventWithData("TARN_LEVEL_START", "levl=Evil~Level&zoid=3");
    mSystem.LogEventWithData("TARN_YOU_SEND_INVITE", "name=bad~name");
    const std::string invite = mPoster.DataOf("TARN_YOU_SEND_INVITE");
    // The name and the version are encoded when they enter the envelope, so "&zoid=1" inside the
    // name cannot pass for a field. The event's own data reaches the poster unchanged, "~"
    // included.
    EXPECT_EQ(invite, "name=bad~name&time=0&afkt=0&levc=1&bver=1.0%7E%26&zoid=7&pnam=x%26zoid%3D1%7Ey%25");
    const std::string start = mPoster.DataOf("TARN_LEVEL_START");
    EXPECT_NE(start.find("&nump=a%26b&thrt=0-0&levn=Evil%7ELevel&"), std::string::npos) << start;
    // Exactly five fields on the line: the "~" of the data is encoded there.
    const std::string& line = mLines.mLines.back();
    size_t tildes = 0;
    for (char c : line)
        tildes += c == '~';
    EXPECT_EQ(tildes, 4u) << line;
    EXPECT_NE(line.find("name=bad%7Ename"), std::string::npos);
}

TEST_F(TelemetryFixture, ChatMessagesSendTheLengthAndTypeNotTheText)
{
    StartFull();
    mSystem.LogEventWithData("TARN_CHAT_MESSAGE", "data=meet me at 5&type=2");
    const std::string data = mPoster.DataOf("TARN_CHAT_MESSAGE");
    // "meet me at 5" has 12 characters. The next check searches the whole data, so the text may
    // not turn up in the envelope either.
    EXPECT_EQ(data.substr(0, data.find("&time=")), "len=12&type=2");
    EXPECT_EQ(data.find("meet"), std::string::npos);
}

TEST_F(TelemetryFixture, GameExitReportsTheSessionAndStops)
{
    StartFull();
    mSystem.LogEvent("TARN_CASHOUT");
    mSystem.GameExit();
    EXPECT_FALSE(mSystem.IsEnabled());
    const std::vector<std::string> ids = mPoster.Ids();
    // Other events may go out between the two, so just a minimum is asserted and the exit event
    // must come last.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids.back(), "TARN_GAMEEXIT");
    const std::string exit = mPoster.DataOf("TARN_GAMEEXIT");
    EXPECT_EQ(exit.substr(0, 12), "tafk=0&tevt=");
}

TEST(EscapeTelemetryTextTest, EncodesTheFieldSeparatorsControlsAndBytesPast127)
{
    // Printable characters other than % & = ~ pass; the rest become upper-case %XX.
    EXPECT_EQ(EscapeTelemetryText("A z9 \"#'/:;<>?@[\\]^`{|}$-_.+!*(),"), "A z9 \"#'/:;<>?@[\\]^`{|}$-_.+!*(),");
    EXPECT_EQ(EscapeTelemetryText("%&=~"), "%25%26%3D%7E");
    // The zero byte is added by count because a string built from a plain literal would end at it.
    EXPECT_EQ(EscapeTelemetryText(std::string("\x01\x1F\x7F", 3) + std::string(1, '\0')), "%01%1F%7F%00");
    // The accented letter is two bytes in UTF-8, and each byte is encoded separately.
    EXPECT_EQ(EscapeTelemetryText("caf\xC3\xA9"), "caf%C3%A9");
    EXPECT_EQ(EscapeTelemetryText(""), "");
}
