/*
 * Checks the replies that bring recorded games and replay files. Game fragments are wrapped in a
 * successful reply, and the record is copied out of the message it causes. Replay data is decoded
 * and written to disk, so that fixture gives each test a fresh folder, a fixed clock and a fixed
 * time zone, which makes the file name predictable. The tests compare the message with the files
 * found in the folder, in success and in failure.
 */
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/AppDirectories.h"
#include "web/IWebServices.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/WebApiGameReaders.h"
#include "web/api/tests/support/ReplyHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Wraps a fragment in a reply to the random-game call, which id 0 selects, and returns a copy of
// the record. It also checks that exactly one message came, with its success flag set.
cWebGameRecord Game(const std::string& game)
{
    cWebGameRecord record;
    int calls = 0;
    cMessageCatcher catcher({kMsgRandomGameReply}, [&](uint32_t, OV::MessageBasicRC& message) {
        EXPECT_EQ(message.GetUInt32(0), 1u);
        record = *static_cast<const cWebGameRecord*>(message.GetPointer(1));
        ++calls;
    });
    ReplyTo(new cApiGetGameRequest(0), "<response><stat>ok</stat>" + game + "</response>");
    EXPECT_EQ(calls, 1);
    return record;
}

TEST(WebApiGameReadersTest, GameReadsRoundsPlayersAndTheirThreeCreatures)
{
    // Three ids need more than 32 bits: 2^32 + 3 for the game, 2^33 + 1 for the round and 2^32 + 7
    // for a creature. Cut to 32 bits they would read 3, 1 and 7. Rounds and players are read
    // whatever their elements are called.
    const cWebGameRecord game =
        Game("<game><game_id>4294967299</game_id><starting_difficulty>2</starting_difficulty><cashed_out>1</cashed_out>"
             "<start>2026-01-02 10:00</start><finish>2026-01-02 10:40</finish><rounds>"
             "<round><round_id>8589934593</round_id><chain_id>4</chain_id><planet_id>3</planet_id>"
             "<success>yes</success><start>a</start><finish>b</finish><players>"
             "<p><account_id>11</account_id><kills>5</kills><deaths>1</deaths><result>won</result>"
             "<creature1_id>101</creature1_id><creature1_version>2</creature1_version>"
             "<creature3_id>4294967303</creature3_id><creature3_version>4</creature3_version></p>"
             "<q><account_id>12</account_id></q></players></round>"
             "<r><round_id>9</round_id></r></rounds></game>");
    EXPECT_EQ(game.mGameId, 4294967299);
    EXPECT_EQ(game.mStartingDifficulty, 2);
    EXPECT_EQ(game.mCashedOut, 1);
    EXPECT_EQ(game.mStart, "2026-01-02 10:00");
    EXPECT_EQ(game.mFinish, "2026-01-02 10:40");
    ASSERT_EQ(game.mRounds.size(), 2u);
    const cWebRoundRecord& round = game.mRounds[0];
    EXPECT_EQ(round.mRoundId, 8589934593u);
    EXPECT_EQ(round.mChainId, 4);
    EXPECT_EQ(round.mPlanetId, 3);
    EXPECT_EQ(round.mSuccess, "yes");
    EXPECT_EQ(round.mStart, "a");
    EXPECT_EQ(round.mFinish, "b");
    ASSERT_EQ(round.mPlayers.size(), 2u);
    const cWebPlayerRecord& p = round.mPlayers[0];
    EXPECT_EQ(p.mAccountId, 11);
    EXPECT_EQ(p.mKills, 5);
    EXPECT_EQ(p.mDeaths, 1);
    EXPECT_EQ(p.mResult, "won");
    ASSERT_EQ(p.mCreatures.size(), 3u);
    EXPECT_EQ(p.mCreatures[0].mId, 101);
    EXPECT_EQ(p.mCreatures[0].mVersion, 2);
    // The document skips creature 2. Its place is kept as a zero pair, so creature 3 stays at
    // index 2 and does not move up.
    EXPECT_EQ(p.mCreatures[1].mId, 0);
    EXPECT_EQ(p.mCreatures[2].mId, 4294967303);
    EXPECT_EQ(p.mCreatures[2].mVersion, 4);
    // A player without creature elements still has its three empty pairs.
    ASSERT_EQ(round.mPlayers[1].mCreatures.size(), 3u);
    for (const auto& creature : round.mPlayers[1].mCreatures) {
        EXPECT_EQ(creature.mId, 0);
        EXPECT_EQ(creature.mVersion, 0);
    }
    // A round without players has none.
    EXPECT_EQ(game.mRounds[1].mRoundId, 9u);
    EXPECT_TRUE(game.mRounds[1].mPlayers.empty());

    EXPECT_TRUE(Game("<game><game_id>1</game_id></game>").mRounds.empty());
    // Even a reply without a game element is announced as a success, with an empty record.
    EXPECT_TRUE(Game("").mRounds.empty());
}

class WebApiReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        mOldTz = tz != nullptr ? tz : "";
        // An unset TZ and an empty one both leave mOldTz empty, so this flag tells TearDown
        // whether to set the variable or remove it.
        mHadTz = tz != nullptr;
        // The time in the file name must not depend on the machine's zone. The change takes effect
        // with tzset, which TearDown has to call again after restoring.
        setenv("TZ", "UTC", 1);
        tzset();
        // A folder of the test's own, made afresh: two runs at once never share one.
        mFolder = Zo::Test::MakeTemporaryFolder("qm_replay_");
        ASSERT_FALSE(mFolder.empty());
        // The folder is given with its closing slash, and the expected path below is this text
        // followed directly by the file name.
        SetAppDirectory(kAppDirUserData, ConvertToString16FromString8(mFolder.string() + "/").c_str());
        // 2026-03-04 05:06:07 UTC.
        mClock.SetWallTimeMicroseconds(1772600767ll * 1000000);
    }
    void TearDown() override
    {
        ClearAppDirectories();
        std::filesystem::remove_all(mFolder);
        if (mHadTz) {
            setenv("TZ", mOldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    struct Result
    {
        // Counted, so a test can tell a failure that was announced, with 1 message and a zero
        // flag, from no announcement at all.
        int mMessages = 0;
        uint32_t mOk = 0;
        std::u16string mPath;
        uint64_t mRoundId = 0;
    };
    Result Replay(int64_t roundId, const std::string& data)
    {
        Result result;
        cMessageCatcher catcher({kMsgReplayDownloaded}, [&](uint32_t, OV::MessageBasicRC& message) {
            ++result.mMessages;
            result.mOk = message.GetUInt32(0);
            // The path pointer is null when the replay was not saved, and mPath then stays empty.
            if (const auto* path = static_cast<const char16_t*>(message.GetPointer(1))) {
                result.mPath = path;
            }
            result.mRoundId = message.GetUInt64(2);
        });
        ReplyTo(new cApiGetReplayRequest(roundId),
                "<response><stat>ok</stat><replay><data>" + data + "</data></replay></response>");
        return result;
    }
    // The order of the names is up to the file system. That does not matter to tests that expect
    // no file or a single one.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Must stay declared before mScoped, which is built from it and has to be destroyed first.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScoped{mClock};
    std::filesystem::path mFolder;
    std::string mOldTz;
    bool mHadTz = false;
};

TEST_F(WebApiReplayTest, AValidReplayIsWrittenUnderItsRoundAndTime)
{
    // Base64 of 00 01 .. 09 "replay" 00 FF, by Python's base64 module, split over lines.
    const Result result = Replay(8589934593, "AAECAwQFBgcI\r\n CXJlcGxheQD/");
    EXPECT_EQ(result.mMessages, 1);
    EXPECT_EQ(result.mOk, 1u);
    EXPECT_EQ(result.mRoundId, 8589934593u);
    // The name is made of the round id and the fixed clock, 05:06:07 on 4 March 2026, with each
    // part after the year padded to two digits.
    const std::string name = "chaingame_download_8589934593-20260304_050607.replay";
    EXPECT_EQ(ConvertToString8FromString16(result.mPath), mFolder.string() + "/" + name);
    EXPECT_EQ(Files(), std::vector<std::string>{name});
    std::ifstream file(mFolder / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The length is given because the data has zero bytes: 10 counting bytes, 6 letters and 2
    // closing bytes make 18. The line break and blank inside the Base64 text added nothing.
    EXPECT_EQ(bytes, std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09replay\x00\xff", 18));
}

TEST_F(WebApiReplayTest, AFailedReplayLeavesNoFile)
{
    // The star is not a Base64 character. The failure is announced with a zero flag, no path and
    // round id 0 instead of the 5 that was asked for.
    const Result invalid = Replay(5, "AAEC*wQF");
    EXPECT_EQ(invalid.mMessages, 1);
    EXPECT_EQ(invalid.mOk, 0u);
    EXPECT_TRUE(invalid.mPath.empty());
    EXPECT_EQ(invalid.mRoundId, 0u);
    EXPECT_TRUE(Files().empty());

    // The write of the decoded bytes fails.
    Zo::IO::FileStream::SetWriteFailureAfter(0);
    const Result unwritten = Replay(5, "AAECAwQF");
    // The switch is static and acts on file streams in general, so it is turned off as soon as the
    // reply has been handled.
    Zo::IO::FileStream::SetWriteFailureAfter(-1);
    EXPECT_EQ(unwritten.mMessages, 1);
    EXPECT_EQ(unwritten.mOk, 0u);
    // The decoded data was good and only the write failed, so a file opened for it must not stay
    // behind.
    EXPECT_TRUE(Files().empty());

    // No folder: nothing is written and nothing announced.
    SetAppDirectory(kAppDirUserData, ConvertToString16FromString8(mFolder.string() + "/missing/").c_str());
    // This case differs from the two above: a folder that does not exist produces no message, not
    // a failed one.
    EXPECT_EQ(Replay(5, "AAECAwQF").mMessages, 0);
}

TEST(WebApiReplayNameTest, SixValuesAfterTheRoundId)
{
    // A negative round id keeps its sign, and the month is given as 1 to 12, so 12 is printed
    // unchanged.
    EXPECT_EQ(ReplayDownloadName(-3, 2027, 12, 31, 23, 59, 58), u"chaingame_download_-3-20271231_235958.replay");
}

} // namespace
