// The client feedback: the voice-line queue and its cooldowns, variant lists, the feedback
// event table with its alerts and chat lines, object sound loops, the sound mixes and the
// lost-connection watch.

#include "app/kernel/AppLog.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/IAppMode.h"
#include "client/tests/support/FeedbackFixture.h"

#include "client/audio/SoundCommands.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/ITracer.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "Core/AxlKernel/trace/Trace.h"

#include <cstdio>

namespace {

// Three distinct voice-line ids. A usually starts first and occupies the voice, so that B and C
// have to wait, be dropped or follow it.
constexpr uint32_t kLineA = 0xA0000001;
constexpr uint32_t kLineB = 0xB0000002;
constexpr uint32_t kLineC = 0xC0000003;

// Tests move the fake world's clock by hand, so waits and cooldowns can be checked to the
// millisecond. A voice ends in two steps: EndPlayingVoice marks it as over in the fake sound
// system, and the feedback reacts to that in its next Update.
class ClientFeedbackTest : public FeedbackFixture
{
protected:
    // Ends the voice that plays now, as the sound system would when the line is over.
    void EndPlayingVoice() { Sound().mVoices[Feedback().GetPlayingVoice()].mPlaying = false; }
    // The clock moves before Update runs, so Update already sees the new time. The two arguments
    // are independent: Frame(0.0f, 0) lets no time pass and only gives the feedback a chance to
    // notice an ended voice.
    void Frame(float seconds, uint64_t advanceMs)
    {
        mWorld.mNowMs += advanceMs;
        Feedback().Update(seconds);
    }
    static std::string Hex(uint32_t value)
    {
        char text[12];
        std::snprintf(text, sizeof text, "%08x", value);
        return text;
    }
};

TEST_F(ClientFeedbackTest, ALineWithoutWaitIsDroppedWhileAnotherPlaysAndAWaitingOneFollowsIt)
{
    // The request's fields are the line's id, its longest wait and its cooldown, both in
    // milliseconds. A wait of 0 means now or not at all.
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineA, 0, 0}), kVoicePlayed);
    EXPECT_EQ(Sound().CountPlaying(kLineA), 1u);
    // The property mirrors whether a voice line is playing: 1 from the start of a line, and 0
    // again once an Update finds it over with nothing to follow.
    EXPECT_EQ(Sound().mProperties[cClientFeedback::kVoicePlayingProperty], 1.0f);
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineB, 0, 0}), kVoiceDropped);
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineB, 4000, 0}), kVoiceQueued);

    Frame(1.0f, 1000); // A still plays
    EXPECT_EQ(Started(kLineB), 0u);
    EndPlayingVoice();
    // B starts in this Update, not when A ends. Only 1500 ms of its 4000 ms wait have passed, so
    // its entry is still valid.
    Frame(0.5f, 500);
    EXPECT_EQ(Started(kLineB), 1u);
    EXPECT_EQ(Feedback().GetQueuedCount(), 0u);
}

// The wait runs out while A is still playing, so B is removed by its age alone and must not start
// when the voice becomes free later.
TEST_F(ClientFeedbackTest, AWaitingLineGoesWhenItsWaitPassesFirst)
{
    Feedback().PlayVoiceLine({kLineA, 0, 0});
    Feedback().PlayVoiceLine({kLineB, 4000, 0});
    Frame(4.0f, 4000); // exactly its wait: it still waits
    EXPECT_EQ(Feedback().GetQueuedCount(), 1u);
    // One millisecond more makes 4001 ms, past the wait of 4000. The limit itself is still inside
    // the wait, so a comparison that included it would fail the check above.
    Frame(0.001f, 1);
    EXPECT_EQ(Feedback().GetQueuedCount(), 0u);
    EndPlayingVoice();
    Frame(0.1f, 100);
    EXPECT_EQ(Started(kLineB), 0u);
    EXPECT_EQ(Feedback().GetPlayingVoice(), 0u);
    EXPECT_EQ(Sound().mProperties[cClientFeedback::kVoicePlayingProperty], 0.0f);
}

TEST_F(ClientFeedbackTest, QueuingAnIdTwiceKeepsOneEntryWithTheNewerValues)
{
    Feedback().PlayVoiceLine({kLineA, 0, 0});
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineB, 4000, 0}), kVoiceQueued);
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineC, 4000, 0}), kVoiceQueued);
    // The repeated request answers kVoiceQueued like a new one but overwrites B's entry: the wait
    // goes from 4000 to 2000, the cooldown from 0 to 700, and the count stays at 2.
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineB, 2000, 700}), kVoiceQueued);
    EXPECT_EQ(Feedback().GetQueuedCount(), 2u);
    cVoiceLineRequest queued;
    ASSERT_TRUE(Feedback().FindQueued(kLineB, queued));
    EXPECT_EQ(queued.mWaitMs, 2000u);
    EXPECT_EQ(queued.mCooldownMs, 700u);
    // The first in the queue plays first.
    EndPlayingVoice();
    // No time passes, so only the order decides. B still comes before C although its values were
    // replaced after C was queued: an overwritten entry keeps its place.
    Frame(0.0f, 0);
    EXPECT_EQ(Sound().CountPlaying(kLineB), 1u);
}

TEST_F(ClientFeedbackTest, ALineInItsCooldownIsRefusedAndNotQueued)
{
    // The cooldown is set by the request that plays. The later requests carry a cooldown of 0,
    // which does not lift the 5000 ms started here.
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineA, 0, 5000}), kVoicePlayed);
    EndPlayingVoice();
    // Frees the voice, so that the refusal below can only come from the cooldown and not from a
    // busy voice.
    Frame(0.0f, 0);
    mWorld.mNowMs += 4999;
    // With 1 ms of cooldown left, a wait of 4000 ms would easily outlast it. The line is refused
    // all the same: a wait bridges a busy voice, not a cooldown.
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineA, 4000, 0}), kVoiceCoolingDown);
    EXPECT_EQ(Feedback().GetQueuedCount(), 0u);
    mWorld.mNowMs += 1;
    // Exactly 5000 ms after the start the line is free again, so the cooldown covers 0 to 4999 ms.
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineA, 4000, 0}), kVoicePlayed);
}

TEST_F(ClientFeedbackTest, WithoutTheFeedbackObjectALineAnswersFour)
{
    // The calls below are the free functions, not the object's methods. They must answer
    // kVoiceNoFeedback and not create a new feedback object on the way.
    cClientFeedback::Destroy();
    EXPECT_EQ(PlayVoiceLine({kLineA, 0, 0}), kVoiceNoFeedback);
    const uint32_t list[] = {kLineA};
    EXPECT_EQ(PlayVoiceVariant({1, list, 1, 0, 0, 0}), kVoiceNoFeedback);
    EXPECT_EQ(Started(kLineA), 0u);
}

TEST_F(ClientFeedbackTest, WithoutASoundSystemNothingPlaysAndTheNextLineIsFree)
{
    gNeighbourServices.mSoundSystem = nullptr;
    // The answer is still kVoicePlayed, but no voice id is kept. That is why B, which has no wait,
    // is not dropped as it would be behind a line that really plays.
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineA, 0, 0}), kVoicePlayed);
    EXPECT_EQ(Feedback().GetPlayingVoice(), 0u);
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineB, 0, 0}), kVoicePlayed);
}

TEST_F(ClientFeedbackTest, AVariantListRotatesAndStartsAgainAfterItsResetTime)
{
    const uint32_t list[] = {kLineA, kLineB, kLineC};
    // The first field names the list whose rotation is remembered, followed by the ids and their
    // count. The last is the reset time: 6000 ms without a play sends the rotation back to the
    // first entry.
    const cVoiceVariantRequest request{0x77, list, 3, 0, 0, 6000};
    // Ends the current line and lets an Update notice it before asking again. Without both steps
    // the request, which has no wait, would be dropped.
    const auto playNext = [&](uint64_t advanceMs) {
        EndPlayingVoice();
        Frame(0.0f, advanceMs);
        return Feedback().PlayVoiceVariant(request);
    };
    EXPECT_EQ(Feedback().PlayVoiceVariant(request), kVoicePlayed);
    // A dropped line does not move the rotation on.
    EXPECT_EQ(Feedback().PlayVoiceVariant(request), kVoiceDropped);
    // The second entry plays here, not the third, which shows that the dropped request above left
    // the position alone.
    EXPECT_EQ(playNext(1000), kVoicePlayed);
    EXPECT_EQ(Started(kLineB), 1u);
    EXPECT_EQ(playNext(6001), kVoicePlayed); // past the reset time: the first entry again
    EXPECT_EQ(Started(kLineA), 2u);
    EXPECT_EQ(Started(kLineC), 0u);
    // After the restart with A the short gaps of 10 ms stay inside the reset time, so the rotation
    // goes on with B, then C, then A. Started counts every start in the test, so A reaches 3.
    EXPECT_EQ(playNext(10), kVoicePlayed);
    EXPECT_EQ(playNext(10), kVoicePlayed);
    EXPECT_EQ(Started(kLineC), 1u);
    EXPECT_EQ(playNext(10), kVoicePlayed); // wrapped to the start
    EXPECT_EQ(Started(kLineA), 3u);
}

TEST_F(ClientFeedbackTest, AnEmptyVariantListPlaysNothing)
{
    const uint32_t list[] = {kLineA};
    // The pointer is valid but the count is 0, so the count alone must stop the method from
    // reading the list or working out a position in it.
    EXPECT_EQ(Feedback().PlayVoiceVariant({0x78, list, 0, 0, 0, 6000}), kVoiceDropped);
    EXPECT_TRUE(LogLines("sound.command").empty());
}

// Each line is ended before the next one, because a line dropped behind a busy voice would never
// get as far as its subtitle. A has a text and gives the single alert; B has none and is logged; C
// has none either and stays silent.
TEST_F(ClientFeedbackTest, SubtitlesComeFromTheAlertTableWhenItHasTheLine)
{
    AppLogCapture(true);
    // Texts are keyed by table and id together, and a voice line's subtitle uses the line's own
    // id.
    Texts()[{cClientFeedback::kAlertTable, kLineA}] = u"Incoming!";
    Feedback().PlayVoiceLine({kLineA, 0, 0});
    EndPlayingVoice();
    Frame(0.0f, 0);
    Feedback().PlayVoiceLine({kLineB, 0, 0});
    EndPlayingVoice();
    Frame(0.0f, 0);
    Feedback().PlayVoiceLine({kLineC, 0, 0});
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"0 Incoming!"}));
    // Only the first line without a subtitle is told.
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"combat feedback: the first voice line without a subtitle: 0xB0000002 "
                                               "(table 0xB6F72728 has no text of that id), no alert shown"}));
}

// The event table: texts, voices and fades of events that need no record.
struct EventCase
{
    // The feedback event's id, passed with a null record.
    uint32_t mEvent;
    uint32_t mVoice;       // started at once (0 none)
    const char* mAlert;    // "<kind> <text>" ("" none)
    const char* mLogLine;  // a graphics line ("" none)
};

// Each row runs as a test of its own with a fresh fixture, so a voice or an alert from one row
// cannot satisfy or disturb another.
class FeedbackEventTableTest : public ClientFeedbackTest, public ::testing::WithParamInterface<EventCase>
{
};

// All texts are registered for every row, so an event that picks the wrong text shows a wrong
// alert instead of none.
TEST_P(FeedbackEventTableTest, PlaysItsVoiceAndShowsItsText)
{
    const EventCase& row = GetParam();
    Texts()[{cClientFeedback::kAlertTable, 0x09ED690C}] = u"boss";
    Texts()[{cClientFeedback::kAlertTable, 0x08B89BA5}] = u"five";
    // The same text id exists in two tables. Event 0x71E2BC36 must read this one; a lookup in the
    // alert table would show "wrong table".
    Texts()[{0xD4C3C464, 0x0B51513A}] = u"other table";
    Texts()[{cClientFeedback::kAlertTable, 0x0B51513A}] = u"wrong table";
    Texts()[{cClientFeedback::kAlertTable, 0x08B89BA0}] = u"taunt";
    // The answer is 0 for every row, also for the events that do nothing.
    EXPECT_EQ(Feedback().HandleFeedbackEvent(row.mEvent, nullptr), 0);
    if (row.mVoice)
    {
        EXPECT_EQ(Sound().CountPlaying(row.mVoice), 1u);
    }
    else
    {
        EXPECT_EQ(Feedback().GetPlayingVoice(), 0u);
    }
    // An empty string in the row means that no alert at all may appear, so the expected list is
    // then empty rather than a list with one empty text.
    EXPECT_EQ(Alerts(), *row.mAlert ? std::vector<std::string>{row.mAlert} : std::vector<std::string>{});
    if (*row.mLogLine)
    {
        EXPECT_EQ(mFakes.mLog.Count(row.mLogLine), 1u);
    }
}

// The alert's leading number is its kind: the first row expects kind 1, the others with a text
// kind 0. Event 0xAD451342 starts a voice without an alert. The last two rows expect silence:
// 0x865593D9 because its app property is not set here, and 0x12345678 because it has no effect.
INSTANTIATE_TEST_SUITE_P(
    Events, FeedbackEventTableTest,
    ::testing::Values(EventCase{0x1D42121D, 0, "1 boss", ""}, EventCase{0xBE855F87, 0xF6C73CAE, "0 five", ""},
                      EventCase{0x71E2BC36, 0, "0 other table", ""}, EventCase{0xAD451342, 0x6F828D9A, "", ""},
                      EventCase{0x17162DC8, 0xD3B49600, "0 taunt", ""},
                      EventCase{0x8D5AB239, 0, "", "graphics.fade 2 1.0"},
                      EventCase{0xE7BE61B3, 0, "", "graphics.fade 1 1.0"},
                      EventCase{0x865593D9, 0, "", ""}, EventCase{0x12345678, 0, "", ""}));

TEST_F(ClientFeedbackTest, TheTutorialHintNeedsItsAppProperty)
{
    // With this property set, the event that stays silent in the table test above starts its
    // voice.
    mWorld.mAppProperties[0x521909E8] = true;
    Feedback().HandleFeedbackEvent(0x865593D9, nullptr);
    EXPECT_EQ(Sound().CountPlaying(0x03912B59), 1u);
}

TEST_F(ClientFeedbackTest, TheSquadLossLineDependsOnTheLivingDeckCreatures)
{
    mWorld.mLocalIndex = 0;
    // With no living deck creature the event picks 0x58272E2A; with one left, as set further down,
    // it picks 0x801EFA0C.
    mWorld.AddPlayer(0, 1, 0x10, 5).mLivingDeckCreatures = 0;
    Feedback().HandleFeedbackEvent(0x62C30464, nullptr);
    EXPECT_EQ(Sound().CountPlaying(0x58272E2A), 1u);
    EndPlayingVoice();
    // Lets the feedback notice the end of the first line, so that the second event finds the voice
    // free.
    Frame(0.0f, 0);
    mWorld.mPlayers[0].mLivingDeckCreatures = 1;
    Feedback().HandleFeedbackEvent(0x62C30464, nullptr);
    EXPECT_EQ(Sound().CountPlaying(0x801EFA0C), 1u);
}

TEST_F(ClientFeedbackTest, TheCombatEventCounterEntersTheMixForTheLocalCreatureAndNeverGoesNegative)
{
    // The sound system must know the mix, since starting or stopping an unknown one fails and logs
    // nothing.
    Sound().mKnownMixes.insert(cClientFeedback::kCombatMix);
    Texts()[{cClientFeedback::kAlertTable, 0x0B7DE73A}] = u"~playerName~ is in combat";
    mWorld.mLocalIndex = 0;
    // The third argument is the player's creature object, and the last is the key under which
    // mNames holds the player's name.
    mWorld.AddPlayer(0, 1, 0x10, 5);
    mWorld.AddPlayer(2, 1, 0x20, 7);
    mWorld.mNames[7] = u"Ann";

    cFeedbackEventRecord record;
    // 0x10 is the local player's own creature: the mix starts, but the voice line is kept for
    // other players' creatures.
    record.mObject = 0x10;
    Feedback().HandleFeedbackEvent(0x6F8812D2, &record);
    EXPECT_EQ(mFakes.mLog.Count("sound.mix on 1a718ddd"), 1u);
    EXPECT_EQ(Started(0x3407EA3B), 0u);
    // 0x20 belongs to player 2, so this time the line plays and the alert names Ann. The counter
    // rises for both events and ends at 2.
    record.mObject = 0x20;
    Feedback().HandleFeedbackEvent(0x6F8812D2, &record);
    EXPECT_EQ(Started(0x3407EA3B), 1u);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"0 Ann is in combat"}));
    EXPECT_EQ(Feedback().GetEventCounter(), 2u);
    EXPECT_EQ(Sound().mProperties[cClientFeedback::kEventCounterProperty], 2.0f);

    record.mObject = 0x10;
    // Three leaving events meet a counter of 2, which goes 2, 1, 0 and then stays at 0. An
    // unsigned counter lowered once more would wrap to a huge value.
    for (int i = 0; i < 3; ++i)
        Feedback().HandleFeedbackEvent(0x414B80B8, &record);
    EXPECT_EQ(Feedback().GetEventCounter(), 0u);
    EXPECT_EQ(Sound().mProperties[cClientFeedback::kEventCounterProperty], 0.0f);
    // The mix is left on every one of the three events, also on the last, when the counter is
    // already at 0.
    EXPECT_EQ(mFakes.mLog.Count("sound.mix off 1a718ddd 0"), 3u);
}

// 0x459E0873 writes its text to the chat and shows it as an alert, while 0x4995368F only writes to
// the chat. Both find the player by the record's index.
TEST_F(ClientFeedbackTest, PlayerEventTextsGoToTheChatAndToAlertsWhereAsked)
{
    Texts()[{cClientFeedback::kAlertTable, 0x0AA99B57}] = u"~playerName~ left";
    Texts()[{cClientFeedback::kAlertTable, 0x0B80DE42}] = u"~playerName~ is ready";
    mWorld.AddPlayer(3, 1, 0, 9);
    mWorld.AddPlayer(4, 1, 0, 11); // no name known
    mWorld.mNames[9] = u"Bob";
    cFeedbackEventRecord record;
    record.mPlayerIndex = 3;
    Feedback().HandleFeedbackEvent(0x459E0873, &record);
    // Player 4 exists but has no name, so the text is written with UNKNOWN in its place. Index 5
    // below has no player and writes nothing at all.
    record.mPlayerIndex = 4;
    Feedback().HandleFeedbackEvent(0x4995368F, &record);
    record.mPlayerIndex = 5; // no such player
    Feedback().HandleFeedbackEvent(0x4995368F, &record);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"0 Bob left"}));
    EXPECT_EQ(mMessages, (std::vector<std::string>{"14 Bob left", "14 UNKNOWN is ready"}));
}

TEST_F(ClientFeedbackTest, LootRollsAndPickupsNameThePlayerAndTheItem)
{
    Texts()[{cClientFeedback::kAlertTable, 0x0A263392}] = u"~playerName~ rolled ~lootRoll~";
    Texts()[{cClientFeedback::kAlertTable, 0x0A263393}] = u"~playerName~ found ~lootName~";
    mWorld.mLocalIndex = 0;
    mWorld.AddPlayer(0, 1, 0x10, 5);
    mWorld.mNames[5] = u"Me";
    cFeedbackObject& loot = mWorld.AddObject(0x30, 0);
    loot.mHasLootItem = true;
    loot.mLootName = u"Sword";
    loot.mPosition[0] = 1.0f;
    loot.mPosition[1] = 2.5f;
    loot.mPosition[2] = -3.0f;

    cFeedbackEventRecord roll;
    // A roll finds its player through the creature object in the record; the player index is not
    // set. The loot object used next is no player's creature, so the second roll leaves no chat
    // line.
    roll.mObject = 0x10;
    roll.mValue = 87;
    Feedback().HandleFeedbackEvent(0x502A2D7E, &roll);
    roll.mObject = 0x30; // belongs to no player
    Feedback().HandleFeedbackEvent(0x502A2D7E, &roll);

    cFeedbackEventRecord pickup;
    // A pickup uses both fields: the index gives the player, and the object gives the loot with
    // its name and position.
    pickup.mPlayerIndex = 0;
    pickup.mObject = 0x30;
    Feedback().HandleFeedbackEvent(0x615F3861, &pickup);

    EXPECT_EQ(mMessages, (std::vector<std::string>{"14 Me rolled 87", "14 Me found Sword"}));
    // The log prints the object id in decimal here: 48 is 0x30.
    EXPECT_EQ(mFakes.mLog.Count("ui.newItem 48"), 1u);
    EXPECT_EQ(mFakes.mWeb.mEvents, (std::vector<std::string>{"TARN_LOOT_PICKUP name=Sword&posn=1.00,2.50,-3.00"}));
}

TEST_F(ClientFeedbackTest, ObjectLoopsFollowTheirObjectAndScaleWithItsSpeed)
{
    cFeedbackObject& cart = mWorld.AddObject(0x40, 0);
    cart.mHasGraphics = true;
    cart.mLoopSound = 0x5500AA11;
    cart.mPersistentEffect = true;
    cart.mPosition[0] = 4.0f;
    cart.mNonCombatSpeed = 2.0f;
    cart.mCombatSpeed = 4.0f;
    // This object has a loop sound but no graphics, so it must not add to the loop count below.
    mWorld.AddObject(0x41, 0).mLoopSound = 0x5500AA12; // no graphics: no loop

    Feedback().OnObjectCreated(0x40);
    Feedback().OnObjectCreated(0x41);
    ASSERT_EQ(Feedback().GetObjectLoopCount(), 1u);
    // The fake hands out voice ids in rising order, so the loop just started has the last one.
    // This holds only while nothing else starts a sound in between.
    const uint32_t voice = Sound().mNextVoice - 1;
    EXPECT_TRUE(Sound().mVoices[voice].mPositional);
    EXPECT_EQ(Sound().mVoices[voice].mPosition[0], 4.0f);
    EXPECT_EQ(mFakes.mLog.Count("graphics.persistentEffect 40 on"), 1u);

    // (speed, expected): speed over twice the larger attribute.
    const float cases[][2] = {{3.0f, 0.375f}, {8.0f, 1.0f}, {20.0f, 1.0f}, {0.0f, 0.0f}};
    // The larger attribute is 4, so the full value is reached at a speed of 8: 3 / 8 gives 0.375,
    // 8 / 8 gives 1, and 20 / 8 would be 2.5 but is capped at 1.
    for (const auto& row : cases)
    {
        // Only one axis is set, so the speed equals the row's value. The position moves as well,
        // to check in the same frame that the voice follows its object.
        mWorld.mObjects[0x40].mVelocity[1] = row[0];
        mWorld.mObjects[0x40].mPosition[2] = row[0];
        Frame(0.03f, 30);
        EXPECT_FLOAT_EQ(Sound().mVoices[voice].mParameters[cClientFeedback::kLoopParameter], row[1]) << row[0];
        EXPECT_EQ(Sound().mVoices[voice].mPosition[2], row[0]);
    }

    Feedback().OnObjectDestroyed(0x40);
    EXPECT_EQ(Feedback().GetObjectLoopCount(), 0u);
    EXPECT_FALSE(Sound().mVoices[voice].mPlaying);
    // A loop is stopped with flag 0, unlike a voice line that still plays when the feedback is
    // destroyed, which is stopped with flag 1.
    EXPECT_EQ(Sound().mVoices[voice].mStopFlag, 0u);
    EXPECT_EQ(mFakes.mLog.Count("graphics.persistentEffect 40 off"), 1u);
}

// With both speed attributes left unset there is nothing to divide by, so the parameter becomes a
// plain switch: 0 at rest and 1 at any movement, here at a speed of only 0.5.
TEST_F(ClientFeedbackTest, ALoopWithoutSpeedAttributesRunsFullOnlyWhileMoving)
{
    cFeedbackObject& crate = mWorld.AddObject(0x42, 0);
    crate.mHasGraphics = true;
    crate.mLoopSound = 0x5500AA13;
    Feedback().OnObjectCreated(0x42);
    const uint32_t voice = Sound().mNextVoice - 1;
    Frame(0.03f, 30);
    EXPECT_EQ(Sound().mVoices[voice].mParameters[cClientFeedback::kLoopParameter], 0.0f);
    mWorld.mObjects[0x42].mVelocity[0] = 0.5f;
    Frame(0.03f, 30);
    EXPECT_EQ(Sound().mVoices[voice].mParameters[cClientFeedback::kLoopParameter], 1.0f);
}

TEST_F(ClientFeedbackTest, StartingAMixReappliesTheFiveVolumes)
{
    Sound().mKnownMixes.insert(0x12345678);
    Sound().mHasSettings = true;
    // masterVolume, musicVolume, 0x09A0474A, sfxVolume, ambienceVolume
    Sound().mSettings = {{0xADED51D5, 0.5f}, {0x8BDD39EC, 0.25f}, {0x09A0474A, 1.0f}, {0x3AF239C4, 0.75f},
                         {0x47CAE967, 0.125f}};
    // An unknown mix is refused before anything is sent, so the volumes are not applied again
    // either.
    EXPECT_FALSE(StartSoundMix(0x87654321));
    EXPECT_TRUE(LogLines("sound.").empty());
    EXPECT_TRUE(StartSoundMix(0x12345678));
    // The mix comes first and the volumes follow in this fixed order. 0.125 is expected as 0.12:
    // the value is exact in binary, and the tie goes to the even digit.
    EXPECT_EQ(LogLines("sound."),
              (std::vector<std::string>{"sound.mix on 12345678", "sound.volume aded51d5 0.50",
                                        "sound.volume 8bdd39ec 0.25", "sound.volume 09a0474a 1.00",
                                        "sound.volume 3af239c4 0.75", "sound.volume 47cae967 0.12"}));
    EXPECT_FALSE(StopSoundMix(0x87654321, 1));
    EXPECT_TRUE(StopSoundMix(0x12345678, 1));
    EXPECT_EQ(mFakes.mLog.Count("sound.mix off 12345678 1"), 1u);
}

TEST_F(ClientFeedbackTest, TheFeedbackAudioResetClearsTheZoomLeavesTheCombatMixAndClearsTheCounter)
{
    // Makes the mix known, so that leaving it is logged although this test never entered it.
    Sound().mKnownMixes.insert(cClientFeedback::kCombatMix);
    ResetFeedbackAudio();
    EXPECT_EQ(LogLines("sound."), (std::vector<std::string>{"sound.property 0811c6e9 0.00",
                                                            "sound.mix off 1a718ddd 0",
                                                            "sound.property f214570b 0.00"}));
}

TEST_F(ClientFeedbackTest, TheFeedbackEntersTheGlobalMixAndLeavesItWhenDestroyed)
{
    // The mix is entered when the object is created, so any existing one has to go before the mix
    // is made known. Get then builds a new object, while Find only looks for one and returns null
    // after the last Destroy.
    cClientFeedback::Destroy();
    Sound().mKnownMixes.insert(0xCC2EFA4A); // "mixmode_global"
    cClientFeedback::Get()->PlayVoiceLine({kLineA, 0, 0});
    // Read before Destroy, because the object that knows the id is gone afterwards while the fake
    // voice can still be checked.
    const uint32_t voice = cClientFeedback::Find()->GetPlayingVoice();
    cClientFeedback::Destroy();
    EXPECT_EQ(mFakes.mLog.Count("sound.mix on cc2efa4a"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("sound.mix off cc2efa4a 0"), 1u);
    EXPECT_EQ(Sound().mVoices[voice].mStopFlag, 1u);
    EXPECT_EQ(cClientFeedback::Find(), nullptr);
}

TEST_F(ClientFeedbackTest, ReconnectAttemptsWaitLongerAndLonger)
{
    mWorld.mConnected = false;
    // Mode 2 tries to reconnect; mode 1, used in the tests further down, returns to the sign-in
    // screen.
    Feedback().SetLostConnectionMode(2);
    // The wait after each attempt, 1 to 31.
    std::vector<uint64_t> waits;
    for (int attempt = 1; attempt <= 31; ++attempt)
    {
        const uint64_t before = mWorld.mNowMs;
        // The first attempt is made at once, and each later one exactly when it is due, so the
        // next time minus the current time is the pure wait after this attempt.
        Feedback().UpdateLostConnection();
        waits.push_back(Feedback().GetNextReconnectMs() - before);
        // Nothing more before the next attempt is due.
        mWorld.mNowMs = Feedback().GetNextReconnectMs() - 1;
        // One millisecond early: the attempt count must not change. The clock then moves on by
        // that millisecond, which makes the next attempt due at the top of the loop.
        Feedback().UpdateLostConnection();
        EXPECT_EQ(Feedback().GetReconnectAttempts(), attempt);
        mWorld.mNowMs += 1;
    }
    for (size_t i = 0; i < waits.size(); ++i)
    {
        const int attempt = int(i) + 1;
        // Attempts 1 to 4 wait 5 s, 5 to 9 wait 10 s, 10 to 14 one minute, 15 to 29 five minutes,
        // and from 30 on half an hour.
        const uint64_t expected = attempt <= 4 ? 5000 : attempt <= 9 ? 10000 : attempt <= 14 ? 60000
                                                      : attempt <= 29 ? 300000 : 1800000;
        EXPECT_EQ(waits[i], expected) << attempt;
    }
    EXPECT_EQ(waits[5], 10000u);    // the sixth
    EXPECT_EQ(waits[29], 1800000u); // the thirtieth
    // One call per attempt: the 31 early updates added none.
    EXPECT_EQ(std::count(mWorld.mCalls.begin(), mWorld.mCalls.end(), "reconnect"), 31);

    mWorld.mConnected = true;
    // Once the connection is back, the count and the due time are cleared, so a later loss begins
    // again with the short waits.
    Feedback().UpdateLostConnection();
    EXPECT_EQ(Feedback().GetReconnectAttempts(), 0);
    EXPECT_EQ(Feedback().GetNextReconnectMs(), 0u);
}

// Keeps "<group>: <text>" of every trace line.
class cTraceRecorder final : public Zo::Trace::ITracer
{
public:
    // The count is fixed because the recorder lives on the test's stack and must not be deleted
    // through Release.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == Zo::Trace::kIIdTracer ? this : nullptr; }
    uint32_t Trace(Zo::Trace::TraceHelper* helper, const char* text) override
    {
        mLines.push_back(std::string(helper->GetGroup() ? helper->GetGroup() : "") + ": " + text);
        return 0;
    }
    uint32_t TraceFormatted(Zo::Trace::TraceHelper* helper, const char* format, va_list args) override
    {
        char buffer[256];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        // Formatted lines end in the same list as plain ones, cut to 255 characters by the buffer.
        return Trace(helper, buffer);
    }
    bool IsFiltered(const Zo::Trace::TraceHelper*) override { return false; }
    std::vector<std::string> mLines;
};

TEST_F(ClientFeedbackTest, ALostConnectionReturnsToTheSignInScreen)
{
    cTraceRecorder tracer;
    Zo::Trace::ITracer* saved = Zo::Trace::GetCurrentTracer();
    if (saved)
        saved->AddRef(); // setting another tracer releases the current one
    Zo::Trace::SetCurrentTracer(&tracer);
    mWorld.mConnected = false;
    Feedback().SetLostConnectionMode(1);
    // The current mode is not the sign-in mode, so a switch is needed. It is posted as a message
    // and only shows up after ProcessQueue.
    mWorld.mModeId = 0x01234567;
    Feedback().UpdateLostConnection();
    mServer.ProcessQueue();
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"matchJoin 0"}));
    EXPECT_EQ(mMessages, (std::vector<std::string>{"mode 06ba9ab9"}));

    mWorld.mCalls.clear();
    mWorld.mModeId = cClientFeedback::kLoginModeId;
    // Now the sign-in mode is already current: a state call takes the place of the mode switch.
    // The mark says that the player left on purpose, which keeps this loss out of the trace.
    Feedback().MarkLeftByChoice();
    Feedback().UpdateLostConnection();
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"matchJoin 0", "state 1"}));
    // Must happen before the test ends, since the current tracer would otherwise point to an
    // object on a stack frame that is gone.
    Zo::Trace::SetCurrentTracer(saved);
    if (saved)
        saved->Release();
    // Only the loss the player did not choose is traced.
    EXPECT_EQ(tracer.mLines, (std::vector<std::string>{"Network: Lost Varda connection, returning to login."}));

    // Offline, connected or without a mode: nothing.
    mWorld.mCalls.clear();
    mWorld.mOffline = true;
    Feedback().UpdateLostConnection();
    mWorld.mOffline = false;
    mWorld.mConnected = true;
    Feedback().UpdateLostConnection();
    mWorld.mConnected = false;
    // Clears the mode set at the start, so even a lost connection leads to no calls.
    Feedback().ResetLostConnection();
    Feedback().UpdateLostConnection();
    EXPECT_TRUE(mWorld.mCalls.empty());
}

// A mode that only counts its entries.
class cCountedMode final : public IAppMode
{
public:
    // Counts references without deleting at 0, because the modes are locals of the test.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    bool Initialize() override { return true; }
    bool PostInitialize(AppModeManager*) override { return true; }
    bool Shutdown() override { return true; }
    // Counts the entry and reports success in one expression.
    bool Enter() override { return ++mEntered > 0; }
    void Exit() override {}
    int32_t mRefCount = 0;
    int32_t mEntered = 0;
};

// The switch the lost connection posts, into the real mode manager: the game's mode is entered.
TEST_F(ClientFeedbackTest, ALostConnectionSwitchesTheModeManagerToTheGamesMode)
{
    // The manager holds pointers to these two, so they must outlive its Shutdown and Release at
    // the end.
    cCountedMode other, game;
    auto* modes = new AppModeManager();
    modes->AddRef();
    modes->AddMode(&other, 0x01234567, "Other");
    modes->AddMode(&game, cClientFeedback::kLoginModeId, "Trundle");
    ASSERT_TRUE(modes->Init());
    ASSERT_TRUE(modes->SetModeById(0x01234567));
    mWorld.mConnected = false;
    // The feedback reads the current mode from the fake world while the manager keeps its own, so
    // both have to be set to the same mode.
    mWorld.mModeId = 0x01234567;
    Feedback().SetLostConnectionMode(1);
    Feedback().UpdateLostConnection();
    EXPECT_EQ(modes->GetCurrentModeId(), 0x01234567u) << "posted: not before the queue runs";
    mServer.ProcessQueue();
    EXPECT_EQ(modes->GetCurrentModeId(), cClientFeedback::kLoginModeId);
    EXPECT_EQ(game.mEntered, 1);
    modes->Shutdown();
    modes->Release();
}

TEST_F(ClientFeedbackTest, ALevelResetClearsCooldownsAndTheCounter)
{
    // The cooldown of 60 s cannot run out by itself, as the clock does not move in this test. Only
    // the reset can make the line playable again.
    Feedback().PlayVoiceLine({kLineA, 0, 60000});
    EndPlayingVoice();
    Frame(0.0f, 0);
    Feedback().HandleFeedbackEvent(0x6F8812D2, nullptr);
    Feedback().SetFailureReportTime(3, 1234);
    Feedback().ResetForLevel();
    EXPECT_EQ(Feedback().GetEventCounter(), 0u);
    EXPECT_EQ(Sound().mProperties[cClientFeedback::kEventCounterProperty], 0.0f);
    EXPECT_EQ(Feedback().GetFailureReportTime(3), 0u);
    // Ends whatever may still be playing, so that a drop behind a busy voice is not mistaken for a
    // cooldown that survived the reset.
    EndPlayingVoice();
    Frame(0.0f, 0);
    EXPECT_EQ(Feedback().PlayVoiceLine({kLineA, 0, 0}), kVoicePlayed);
}

} // namespace
