// Combat text and the player state: damage reports, heals, dodges and their options, hit
// flash and hurt sounds, kill announcements, the low-health warnings around a creature swap,
// overdrive cues, the level timer, the pickup filter and the NPC name texts.

#include "client/tests/support/FeedbackFixture.h"

#include "graphics/objects/IGameGraphics.h"

#include <algorithm>

namespace {

// Checks the client's combat feedback by feeding combat records and frames into it over a fake
// world of three players and an NPC. SetUp fills that world, Hit builds a record for
// HandleCombatEvent, and Frame moves the clock and runs Update, the path for what depends on state
// and not on an event: health, overdrive, the level timer and the zoom. The results are read back
// from recordings: web events, graphics log lines, started or queued voice lines and sound
// properties. Clock and recordings last for a whole test, so a later step also sees what earlier
// ones left.
constexpr uint32_t kMine = 0x10;  // the local player's creature (player 0, team 1)
constexpr uint32_t kAlly = 0x20;  // player 1, team 1
constexpr uint32_t kFoe = 0x30;   // player 2, team 2
constexpr uint32_t kNpc = 0x40;   // team 2, no player
// Key of the tuning value that holds the smallest share of hit points a hit must take to flash the
// screen. It has a name because the flash test overrides it.
constexpr uint32_t kHeavyHit = 0x565A3EB1;

class CombatFeedbackTest : public FeedbackFixture
{
protected:
    void SetUp() override
    {
        FeedbackFixture::SetUp();
        mWorld.mLocalIndex = 0;
        mWorld.AddPlayer(0, 1, kMine, 100);
        mWorld.AddPlayer(1, 1, kAlly, 101);
        mWorld.AddPlayer(2, 2, kFoe, 102);
        mWorld.mNames = {{100, u"Me"}, {101, u"Ann"}, {102, u"Rex"}};
        cFeedbackObject& npc = mWorld.AddObject(kNpc, 2);
        npc.mDisplayName = u"Grub";
        // The number that follows the name in the damage report, as in "Grub;77 | 25".
        npc.mAssetValue = 77;
        // Tuning defaults of the gameplay data.
        mWorld.mTuning = {{0x6ED091F1, 0.25f}, {0x81EB471B, 0.25f}, {kHeavyHit, 0.05f}, {0x9D8EA8D2, 0.05f},
                          {0xB7E5A5C2, 0.02f}, {0x2DAF57DA, 0.0f},  {0x7711C0A8, 3.0f}, {0x79DA0C37, 5.0f}};
    }
    // Cuts the log prefix off, which leaves the definition name, the target, the source and the
    // value. The ids are in hex and the value in decimal: a hit of 12 by kMine on kNpc ends in "40
    // 10 12".
    std::vector<std::string> ServerEvents() const
    {
        std::vector<std::string> out = LogLines("graphics.serverEvent ");
        for (std::string& line : out)
            line.erase(0, std::string("graphics.serverEvent ").size());
        return out;
    }
    // Damage and amount are separate inputs: the hurt sounds go by the float damage, while the
    // combat texts print the integer amount. A heal is a record with both negative.
    cCombatEventRecord Hit(uint32_t source, uint32_t target, float damage, int32_t amount, uint16_t flags = 0)
    {
        cCombatEventRecord record;
        record.mSource = source;
        record.mTarget = target;
        record.mDamage = damage;
        record.mAmount = amount;
        record.mFlags = flags;
        return record;
    }
    void Frame(uint64_t advanceMs = 30)
    {
        // The clock moves before Update, so the feedback sees the new time together with the
        // matching step in seconds: 30 ms gives 0.03.
        mWorld.mNowMs += advanceMs;
        Feedback().Update(float(advanceMs) / 1000.0f);
    }
};

// An NPC source is reported by name and asset value. A hit by another player's creature, or by no
// source at all, goes out as environment damage with the number alone.
TEST_F(CombatFeedbackTest, DamageToTheLocalCreatureIsReportedByItsSource)
{
    struct Row
    {
        uint32_t mSource;
        uint16_t mFlags;
        std::vector<std::string> mEvents;
    };
    const Row rows[] = {
        {kNpc, 0, {"TARN_local_PC_DAMAGE Grub;77 | 25"}},
        {kFoe, 0, {"TARN_local_PC_DAMAGE_ENVIRONMENT 25"}},
        {0, 0, {"TARN_local_PC_DAMAGE_ENVIRONMENT 25"}},
        {kNpc, cCombatEventRecord::kKillingBlow, {"TARN_local_PC_DAMAGE Grub;77 | 25", "TARN_PC_KILLING_BLOW"}},
    };
    for (const Row& row : rows)
    {
        // The rows share one fixture, so the events of the row before must go first.
        mFakes.mWeb.mEvents.clear();
        Feedback().HandleCombatEvent(Hit(row.mSource, kMine, 25.0f, 25, row.mFlags));
        std::vector<std::string> events = mFakes.mWeb.mEvents;
        // A killing blow also posts the death report, whose text holds the asset name and
        // position. It is taken out here and has its own test; the remaining events keep their
        // order.
        events.erase(std::remove_if(events.begin(), events.end(),
                                    [](const std::string& e) { return e.rfind("TARN_PC_KILLED", 0) == 0; }),
                     events.end());
        EXPECT_EQ(events, row.mEvents) << row.mSource;
    }
}

// Five records give four texts. The ally's hit on the NPC is dropped because
// ShowDamageDoneByAllies is off, while the NPC's hits on the local creature and on the ally use
// the enemy form of the text.
TEST_F(CombatFeedbackTest, DamageTextFollowsTheOptionsAndTheirEnemyForms)
{
    SetOption("ShowDamageDoneToMe", true);
    SetOption("ShowDamageDoneByMe", true);
    SetOption("ShowDamageDoneByAllies", false);
    SetOption("ShowDamageDoneToAllies", true);
    Feedback().HandleCombatEvent(Hit(kNpc, kMine, 10.0f, 10));
    Feedback().HandleCombatEvent(Hit(kMine, kNpc, 12.0f, 12, cCombatEventRecord::kCritical));
    Feedback().HandleCombatEvent(Hit(kAlly, kNpc, 13.0f, 13));
    Feedback().HandleCombatEvent(Hit(kNpc, kAlly, 14.0f, 14));
    // A fully absorbed hit has no damage and no amount. Its text takes the number from mAbsorbed,
    // and 6.6 comes out as 7, so the fraction is not simply cut off.
    cCombatEventRecord absorb = Hit(kMine, kNpc, 0.0f, 0);
    absorb.mAbsorbed = 6.6f;
    Feedback().HandleCombatEvent(absorb);
    EXPECT_EQ(ServerEvents(), (std::vector<std::string>{"combattext_enemy_damage.ServerEventDef 10 40 10",
                                                        "combattext_damage_critical.ServerEventDef 40 10 12",
                                                        "combattext_enemy_damage.ServerEventDef 20 40 14",
                                                        "combattext_absorb.ServerEventDef 40 10 7"}));
    // Own hits sound at the target; the critical one with its own sound.
    EXPECT_EQ(Started(0xC78ABAE7), 1u);
    EXPECT_EQ(Started(0xDE0AC876), 1u);
    EXPECT_TRUE(Feedback().HasHitOrResisted());
}

// The number and the effect are limited separately. The second heal comes 999 ms after the first
// effect and shows its number alone; the third comes at exactly 1000 ms and brings the effect
// again. The amounts are negative in the record but printed without the sign.
TEST_F(CombatFeedbackTest, AHealShowsItsNumberEachTimeAndItsEffectOncePerSecond)
{
    SetOption("ShowHealingDoneToMe", true);
    Feedback().HandleCombatEvent(Hit(kAlly, kMine, -20.0f, -20));
    mWorld.mNowMs += 999;
    Feedback().HandleCombatEvent(Hit(kAlly, kMine, -20.0f, -20, cCombatEventRecord::kCritical));
    mWorld.mNowMs += 1;
    Feedback().HandleCombatEvent(Hit(kAlly, kMine, -5.0f, -5));
    EXPECT_EQ(ServerEvents(), (std::vector<std::string>{"combattext_heal.ServerEventDef 10 20 20",
                                                        "life_healing_target_effect.ServerEventDef 10 0 0",
                                                        "combattext_critical_heal.ServerEventDef 10 20 20",
                                                        "combattext_heal.ServerEventDef 10 20 5",
                                                        "life_healing_target_effect.ServerEventDef 10 0 0"}));
}

TEST_F(CombatFeedbackTest, AHealOfAVanishedTargetShowsWhateverTheOptions)
{
    // No object has the id 0x77, so the target cannot be matched to the local player or an ally.
    // The text and the effect still go out with the bare id, though no healing option was set.
    Feedback().HandleCombatEvent(Hit(kAlly, 0x77, -8.0f, -8));
    EXPECT_EQ(ServerEvents(), (std::vector<std::string>{"combattext_heal.ServerEventDef 77 20 8",
                                                        "life_healing_target_effect.ServerEventDef 77 0 0"}));
}

// The option that decides here is ShowDamageDoneByMe, although the local creature is the one being
// attacked. While it is off, the resist is not remembered either, so WasResistedRecently stays
// false.
TEST_F(CombatFeedbackTest, AvoidanceTextsNeedTheOwnDamageOption)
{
    const uint16_t flags = cCombatEventRecord::kDodge | cCombatEventRecord::kResist;
    SetOption("ShowDamageDoneByMe", false);
    Feedback().HandleCombatEvent(Hit(kNpc, kMine, 0.0f, 0, flags));
    EXPECT_TRUE(ServerEvents().empty());
    EXPECT_FALSE(Feedback().WasResistedRecently());

    SetOption("ShowDamageDoneByMe", true);
    Feedback().HandleCombatEvent(Hit(kNpc, kMine, 0.0f, 0, flags));
    // One record with both flags gives two texts, the dodge first. The dodge names the attacker,
    // while the resist has 0 in its place.
    EXPECT_EQ(ServerEvents(), (std::vector<std::string>{"combattext_dodge.ServerEventDef 10 40 0",
                                                        "combattext_resist.ServerEventDef 10 0 0"}));
    EXPECT_TRUE(Feedback().WasResistedRecently());
    // The resist stops being recent at exactly 2000 ms, but HasHitOrResisted does not run out with
    // it.
    mWorld.mNowMs += 2000;
    EXPECT_FALSE(Feedback().WasResistedRecently());
    EXPECT_TRUE(Feedback().HasHitOrResisted());
}

TEST_F(CombatFeedbackTest, HeavyHitsFlashTheScreenWithinItsLimit)
{
    // Lowered from the default of 0.05 so that a hit of 3 in 100 counts as heavy. It gives 0.25 +
    // 0.75 x 0.03 x 20 = 0.70; the hit of 50 would give 7.75 and is cut to 1.9.
    mWorld.mTuning[kHeavyHit] = 0.02f;
    // (damage of 100 hit points, flash strength): 0.25 + 0.75 x fraction x 20, at most 1.9.
    Feedback().HandleCombatEvent(Hit(kNpc, kMine, 3.0f, 3));
    Feedback().HandleCombatEvent(Hit(kNpc, kMine, 50.0f, 50));
    Feedback().HandleCombatEvent(Hit(kNpc, kMine, 1.0f, 1)); // under the heavy-hit fraction
    EXPECT_EQ(LogLines("graphics.hitFlash"),
              (std::vector<std::string>{"graphics.hitFlash 0.700", "graphics.hitFlash 1.900"}));
    // Two starts for three hits, the same count as the flashes.
    EXPECT_EQ(Started(0xE8ACFE1D), 2u);
}

// The amount is 1 in every record, so the choice between the three sounds can come only from the
// damage: 6, 3 and 1 of 100 hit points each start a different one.
TEST_F(CombatFeedbackTest, HurtSoundsFollowTheFractionUnlessTheEventForbidsThem)
{
    struct Row
    {
        float mDamage;
        uint32_t mSound;
    };
    const Row rows[] = {{6.0f, 0xFCD39570}, {3.0f, 0xDAA8BA9E}, {1.0f, 0x4A631908}};
    const uint32_t hurt[] = {0xFCD39570, 0xDAA8BA9E, 0x4A631908};
    for (const Row& row : rows)
    {
        const size_t before = Started(row.mSound);
        Feedback().HandleCombatEvent(Hit(kNpc, kMine, row.mDamage, 1));
        EXPECT_EQ(Started(row.mSound), before + 1) << row.mDamage;
    }
    // The same three hits with the flag set must leave each count at 1. That also shows that no
    // row of the first loop started another row's sound.
    for (const Row& row : rows)
        Feedback().HandleCombatEvent(Hit(kNpc, kMine, row.mDamage, 1, cCombatEventRecord::kNoHurtSound));
    for (uint32_t sound : hurt)
        EXPECT_EQ(Started(sound), 1u);
}

TEST_F(CombatFeedbackTest, ATeammatesDeathIsAnnouncedWithBothNames)
{
    // The alert sentence comes from the text table, so the test supplies it. The first placeholder
    // takes the killer's name and the second the victim's.
    Texts()[{cClientFeedback::kAlertTable, 0x0AA99B56}] = u"~playerName~ defeated ~playerName2~";
    Feedback().HandleCombatEvent(Hit(kFoe, kAlly, 30.0f, 30, cCombatEventRecord::kKillingBlow));
    EXPECT_EQ(Sound().CountPlaying(0x94EF0FF1), 1u);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"0 Rex defeated Ann"}));
}

TEST_F(CombatFeedbackTest, TheLocalCreaturesDeathIsReported)
{
    cFeedbackObject& mine = mWorld.mObjects[kMine];
    mine.mAssetName = "Brute.Noun";
    mine.mPosition[0] = 1.5f;
    Feedback().HandleCombatEvent(Hit(kNpc, kMine, 30.0f, 30, cCombatEventRecord::kKillingBlow));
    // The death report is the first event posted, ahead of the damage report for the same hit. The
    // position is written with two decimals.
    EXPECT_EQ(mFakes.mWeb.mEvents.front(), "TARN_PC_KILLED name=Brute.Noun&posn=1.50,0.00,0.00");
}

TEST_F(CombatFeedbackTest, ASwapToALowHealthCreatureIsNotVoicedOnTheSwapFrame)
{
    // Without this frame the feedback would not have seen kMine, and the next one would not be a
    // change of creature.
    Frame(); // the first creature is seen
    cFeedbackObject& fresh = mWorld.AddObject(0x11, 1);
    fresh.mHitPoints = 10.0f;
    fresh.mMaxHitPoints = 100.0f;
    mWorld.mPlayers[0].mCreature = 0x11;
    Frame();
    EXPECT_EQ(Started(0x339E777B), 0u); // critical health
    EXPECT_EQ(Started(0x9516CF2D), 0u); // low health
    // The warning on screen and in the sound properties starts on the swap frame; the voice alone
    // waits for the next one. The figures fit a limit of 0.25: health of 0.10 is 0.15 below it,
    // and 0.15 / 0.25 is 0.6.
    EXPECT_EQ(LogLines("graphics.lowHealth"), (std::vector<std::string>{"graphics.lowHealth 0.150"}));
    EXPECT_EQ(Sound().mProperties[0xC24BBCFE], 0.6f);
    EXPECT_EQ(Sound().mProperties[0xE3B5F747], 0.1f);
    Frame();
    EXPECT_EQ(Started(0x339E777B), 1u);
}

TEST_F(CombatFeedbackTest, LowHealthIsVoicedOnceAndClearedOnRecovery)
{
    Frame();
    mWorld.mObjects[kMine].mHitPoints = 20.0f;
    Frame();
    Frame();
    // The line may be playing or still waiting, so the two counts are added. A sum of 1 after two
    // frames at 20 of 100 hit points means the second frame asked for nothing new.
    EXPECT_EQ(Started(0x9516CF2D) + Feedback().GetQueuedCount(), 1u);
    mWorld.mObjects[kMine].mHitPoints = 90.0f;
    Frame();
    EXPECT_EQ(LogLines("graphics.lowHealth").back(), "graphics.lowHealth 0.000");
    // With no warning active the property is -1, which sets it apart from the 0.6 that a low
    // health gives.
    EXPECT_EQ(Sound().mProperties[0xC24BBCFE], -1.0f);
}

TEST_F(CombatFeedbackTest, DeathIsMarkedOnce)
{
    Frame();
    // At zero hit points the warning is cleared and not raised to its strongest: the one log line
    // is 0.000 and the property is -1. The second frame adds nothing.
    mWorld.mObjects[kMine].mHitPoints = 0.0f;
    mWorld.mPlayers[0].mLivingDeckCreatures = 0;
    Frame();
    Frame();
    // The critical-health line plays first; the squad line waits behind it.
    EXPECT_EQ(Started(0x339E777B), 1u);
    cVoiceLineRequest queued;
    EXPECT_TRUE(Feedback().FindQueued(0x58272E2A, queued));
    EXPECT_EQ(LogLines("graphics.lowHealth"), (std::vector<std::string>{"graphics.lowHealth 0.000"}));
    EXPECT_EQ(Sound().mProperties[0xC24BBCFE], -1.0f);
}

TEST_F(CombatFeedbackTest, OverdriveCuesFollowItsEdges)
{
    Frame();
    // Ready stays set for two frames, but the web event and the voice line come once, on the
    // change.
    mWorld.mPlayers[0].mOverdriveReady = true;
    Frame();
    Frame();
    EXPECT_EQ(std::count(mFakes.mWeb.mEvents.begin(), mFakes.mWeb.mEvents.end(), "TARN_OVERDRIVE_READY"), 1);
    EXPECT_EQ(Started(0x6F828D9A), 1u);

    cFeedbackPlayer& me = mWorld.mPlayers[0];
    me.mOverdriveReady = false;
    me.mOverdriveRunning = true;
    me.mOverdriveDuration = 10.0f;
    me.mOverdriveRemaining = 4.0f;
    // The attribute shortens the length by a fifth, from 10 to 8 seconds, so 4 seconds left are
    // half of it.
    mWorld.mObjects[kMine].mOverdriveDurationAttribute = 0.2f;
    Frame();
    EXPECT_FLOAT_EQ(Sound().mProperties[0xB221FAAD], 0.5f); // 4 / (10 x 0.8)
    me.mOverdriveDuration = 0.0f;                            // no length: spent, never infinite
    Frame();
    EXPECT_EQ(Sound().mProperties[0xB221FAAD], 0.0f);
    me.mOverdriveRunning = false;
    Frame();
    EXPECT_EQ(Sound().mProperties[0xB221FAAD], 0.0f);
    cVoiceLineRequest queued;
    // The lines of this test can hold each other up, so each may have started or may still be
    // queued; either will do.
    EXPECT_TRUE(Feedback().FindQueued(0x8669471B, queued) || Started(0x8669471B) == 1u);
    EXPECT_TRUE(Feedback().FindQueued(0xFFE8EB4F, queued) || Started(0xFFE8EB4F) == 1u);
}

TEST_F(CombatFeedbackTest, TheLevelTimerWarnsOnceAfterItsSeconds)
{
    mWorld.mLevelTimerOn = true;
    mWorld.mGameType = 1;
    // The count starts with this frame, the first that sees the timer on. After 3000 ms more the
    // limit is reached but not passed, so the warning comes 1 ms later.
    Frame();
    Frame(3000);
    EXPECT_FALSE(Feedback().IsLevelTimerWarned());
    Frame(1);
    EXPECT_TRUE(Feedback().IsLevelTimerWarned());
    EXPECT_EQ(Started(0x8FE4A762), 1u);
    Frame(5000);
    EXPECT_EQ(Started(0x8FE4A762), 1u);
}

TEST_F(CombatFeedbackTest, TheZoomOfTheGameCameraIsPublished)
{
    mWorld.mHasCamera = true;
    mWorld.mZoom = 0.75f;
    Frame();
    EXPECT_EQ(Sound().mProperties[cClientFeedback::kZoomProperty], 0.75f);
}

// The filter takes the event's target as the one who picked the orb up and chooses the option by
// whether that is the local creature or an ally.
TEST_F(CombatFeedbackTest, OrbPickupsShowByThePickupOptionOfWhoPickedThemUp)
{
    cServerEventRecord event;
    event.mDefinitionName = "health_orb_pickup.ServerEventDef";
    event.mTarget = kAlly;
    SetOption("ShowPickupsByAllies", false);
    EXPECT_FALSE(Feedback().ShouldShowPickupEvent(event));
    SetOption("ShowPickupsByAllies", true);
    EXPECT_TRUE(Feedback().ShouldShowPickupEvent(event));
    event.mTarget = kMine;
    EXPECT_FALSE(Feedback().ShouldShowPickupEvent(event)); // ShowPickupsByMe is off
    event.mSource = kAlly;                                 // a second object: always shown
    EXPECT_TRUE(Feedback().ShouldShowPickupEvent(event));
    // The source is cleared again so that the definition name alone lets this event through: a
    // definition that is no orb pickup is not filtered.
    event.mSource = 0;
    event.mDefinitionName = "combattext_heal.ServerEventDef";
    EXPECT_TRUE(Feedback().ShouldShowPickupEvent(event));
}

// With no table entry a built-in form is used, and a missing NPC leaves the name empty but keeps
// the form around it. Each call replaces the old content of the string.
TEST_F(CombatFeedbackTest, TheEliteNameReadsTheNpcOnlyWhileFormattingIt)
{
    std::u16string out = u"old";
    Feedback().FormatEliteNpcName(kNpc, out);
    EXPECT_EQ(out, u"***Elite (Grub)***");
    mWorld.mObjects.erase(kNpc); // gone: nothing left of it is read
    Feedback().FormatEliteNpcName(kNpc, out);
    EXPECT_EQ(out, u"***Elite ()***");
    Texts()[{0xEA3ED25A /* "tarn_global" */, 0x08880000}] = u"Elite ~NPCName~!";
    mWorld.AddObject(0x41, 2).mDisplayName = u"Hulk";
    Feedback().FormatEliteNpcName(0x41, out);
    EXPECT_EQ(out, u"Elite Hulk!");
}

// The elite and captain entries are markers and are left out, whether spelled in lower or mixed
// case, and no separator stays behind for them. Of 25 one-letter names 20 are kept, with 19
// separators of two characters: 20 + 38 = 58.
TEST_F(CombatFeedbackTest, AffixNamesLeaveOutTheMarkersAndStopAtTwenty)
{
    std::vector<cClientFeedback::cNpcAffix> affixes = {
        {"Fast.NPCAffix", u"Fast"}, {"elite.npcaffix", u"Elite"}, {"Tough.NPCAffix", u"Tough"},
        {"CaptainCreate.NPCAffix", u"Captain"}};
    std::u16string out = u"old";
    cClientFeedback::FormatNpcAffixList(affixes, out);
    EXPECT_EQ(out, u"Fast, Tough");
    affixes.assign(25, {"Hot.NPCAffix", u"H"});
    cClientFeedback::FormatNpcAffixList(affixes, out);
    EXPECT_EQ(out.size(), 20u + 19u * 2u);
}

} // namespace
