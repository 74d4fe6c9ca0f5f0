// The match simulator: a server-mode simulator on the sample level with the real physics world,
// navigation and game world (physics can be left out), the agent update once a tick after the
// scripts, and log lines of tick, target, message id and payload.

#include "ai/behavior/BehaviorCall.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/navigation/ObjectNavigation.h"
#include "ai/physics/IPhysicsWorld.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/GameWorld.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "testing/match/tests/MatchFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(MatchSimulator, RunsOnTheSampleLevelWithItsNeighboursAndPhysicsOnlyWhenAsked)
{
    for (bool physics : {true, false}) {
        Match::cMatchSimulator match(MatchOptions(physics));
        ASSERT_EQ(match.Error(), "") << physics;
        cGameSimulator* sim = match.Simulator();
        auto* world = static_cast<Gameplay::cGameWorld*>(sim->GetGameWorld());
        ASSERT_NE(world->GetLevel(), nullptr);
        EXPECT_STREQ(world->GetLevel()->mName.c_str(), "Test.Level");
        cGameObject* hero = match.Spawn("Hero", 2.0f, 2.0f, 0);
        ASSERT_NE(hero, nullptr);
        match.Tick();
        EXPECT_TRUE(Navigation::cObjectNavigation::Instance().HasMover(*hero)) << "physics " << physics;
        IPhysicsWorld* physicsWorld = cGameSimulator::GetPhysXWorld(sim);
        EXPECT_EQ(physicsWorld != nullptr, physics);
        if (physicsWorld) {
            EXPECT_TRUE(physicsWorld->IsCollisionEnabled(*hero)) << "the creature got its actor";
        }
    }
}

TEST(MatchSimulator, EveryAgentIsUpdatedOnceATickOver33Milliseconds)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    cGameObject* grunt = match.Spawn("Grunt", 4.0f, 6.0f, 255);
    ASSERT_NE(grunt, nullptr);
    cBehaviorTreeData* data = cBehaviorTreeData::Of(*grunt);
    ASSERT_NE(data, nullptr) << "a server-mode creature is an agent";
    // 0.05 s: 0.017 s left after one tick, gone after the second.
    data->AddStimulus(0x40, 0, 0.05f, nullptr);
    match.Tick();
    ASSERT_NE(data->FindStimulus(0x40), nullptr);
    EXPECT_NEAR(data->FindStimulus(0x40)->mLifetime, 0.017f, 1e-5f);
    match.Tick();
    EXPECT_EQ(data->FindStimulus(0x40), nullptr);
}

uint32_t Word(const std::string& hex, size_t index)
{
    uint32_t value = 0;
    for (int b = 3; b >= 0; --b)
        value = value << 8 | uint32_t(std::strtoul(hex.substr((index * 4 + size_t(b)) * 2, 2).c_str(), nullptr, 16));
    return value;
}

TEST(MatchSimulator, ALogLineHoldsTickTargetMessageIdAndThePayloadInHex)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    cGameObject* hero = nullptr;
    cGameObject* grunt = nullptr;
    match.At(0, [&](Match::cMatchSimulator& m) {
        hero = m.Spawn("Hero", 2.0f, 2.0f, 0);
        grunt = m.Spawn("Grunt", 2.0f, 4.0f, 255);
    });
    match.At(3, [&](Match::cMatchSimulator& m) { m.ApplyModifier("StunDebuff", grunt, hero); });
    match.Run(4);
    // The grunt's passive as it arrives, then the stun; modifier created (35) to every player.
    // Each application also reaches the level's objective and affix (their own lines); the
    // hero's object messages (20, 21, 23, 25, 34) have their own tests.
    std::vector<std::string> sent;
    for (const std::string& line : match.Log())
        if (line.find(" objective ") == std::string::npos && line.find(" 255 20 ") == std::string::npos &&
            line.find(" 255 21 ") == std::string::npos && line.find(" 255 34 ") == std::string::npos &&
            line.find(" 255 23 ") == std::string::npos && line.find(" 255 25 ") == std::string::npos)
            sent.push_back(line);
    ASSERT_EQ(sent.size(), 2u) << match.LogText();
    const struct
    {
        const char* mPrefix;
        const char* mAbility;
        uint32_t mDurationMs;
        uint32_t mStartMs;
    } cases[] = {
        {"0 255 35 ", "GruntHide", 0, 0},    // no duration: its script would end it
        {"3 255 35 ", "StunDebuff", 4000, 99}, // the stun script's 4 s, three 33 ms frames in
    };
    for (size_t i = 0; i < 2; ++i) {
        const std::string& line = sent[i];
        ASSERT_EQ(line.rfind(cases[i].mPrefix, 0), 0u) << line;
        const std::string hex = line.substr(std::strlen(cases[i].mPrefix));
        ASSERT_EQ(hex.size(), 74u) << "37 bytes";
        EXPECT_EQ(Word(hex, 0), grunt->mHandle);
        EXPECT_EQ(Word(hex, 1), match.AbilityId(cases[i].mAbility)) << line; // agent, ability, instance
        EXPECT_EQ(Word(hex, 3), cases[i].mDurationMs) << line;
        EXPECT_EQ(Word(hex, 6), cases[i].mStartMs) << line;
    }
    std::string text;
    for (const std::string& line : match.Log())
        text += line + "\n";
    EXPECT_EQ(match.LogText(), text);
    EXPECT_EQ(sent.size() + 4, 6u) << "passive and stun, each to the objective and the affix";
}

// The server tells every player of a player's creature once (object create: its server id,
// the create record, then every field) and then only of what changed (object update). The
// hero of player 0 is made at (2, 2) in tick 0 and walks towards (3, 2) from tick 3 at 1.5
// units a second, 33 ms a tick: 0.0495 a tick.
TEST(MatchSimulator, ThePlayersCreatureIsToldOfOnceAndThenByItsChangedFields)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    cGameObject* hero = nullptr;
    match.At(0, [&](Match::cMatchSimulator& m) { hero = m.Spawn("Hero", 2.0f, 2.0f, 0); });
    match.At(3, [&](Match::cMatchSimulator& m) { m.Walk(hero, 3.0f, 2.0f, 1.5f); });
    match.Run(6);
    ASSERT_NE(hero, nullptr);
    std::vector<std::string> creates, updates;
    for (const std::string& line : match.Log()) {
        if (line.find(" 255 20 ") != std::string::npos)
            creates.push_back(line);
        if (line.find(" 255 21 ") != std::string::npos)
            updates.push_back(line);
    }
    ASSERT_EQ(creates.size(), 1u) << match.LogText();
    // Sent with the next tick's messages: the server id, the 2-byte mask of the ten create
    // fields (0x03ff), the noun "MatchHero.Noun" (FNV-1 0x18EDE632) and the place (2, 2, 0).
    const std::string create = creates[0].substr(std::strlen("1 255 20 "));
    ASSERT_EQ(creates[0].rfind("1 255 20 ", 0), 0u) << creates[0];
    EXPECT_EQ(Word(create, 0), hero->mHandle);
    EXPECT_EQ(create.substr(8, 36), "ff0332e6ed18000000400000004000000000");
    // Standing still in ticks 1 and 2 tells nothing; each walking tick tells the new place
    // (field 6) in the list form: index byte 06, then x, y, z.
    ASSERT_FALSE(updates.empty()) << match.LogText();
    EXPECT_EQ(updates[0].rfind("4 255 21 ", 0), 0u) << updates[0];
    const std::string update = updates[0].substr(std::strlen("4 255 21 "));
    EXPECT_EQ(Word(update, 0), hero->mHandle);
    // The entries by the field sizes of the object record: index byte, then the value.
    static const size_t kSizes[22] = {1, 1, 4, 1, 12, 12, 12, 16, 4, 4, 8, 4, 4, 8, 8, 1, 1, 4, 1, 1, 4, 4};
    size_t at = 8, place = std::string::npos;
    while (at + 2 <= update.size() && update.substr(at, 2) != "ff") {
        const size_t index = std::strtoul(update.substr(at, 2).c_str(), nullptr, 16);
        ASSERT_LT(index, 22u) << update;
        if (index == 6)
            place = at + 2;
        at += 2 + 2 * kSizes[index];
    }
    ASSERT_NE(place, std::string::npos) << update;
    EXPECT_EQ(at + 2, update.size()) << "the list ends with ff";
    const uint32_t x = Word(update.substr(place), 0);
    float placeX = 0;
    std::memcpy(&placeX, &x, sizeof placeX);
    EXPECT_NEAR(placeX, 2.0495f, 1e-5f);
}

// A spawned hero has the 100 hit points of its class's base health, which is also its maximum (the
// maximum a client's copy has), and 60 mana; the server tells every player both in a combatant
// update (message 23) with its first messages, and each later change of either: the server id,
// the mask (0x01 the hit points, 0x02 the mana), then the set fields as little-endian floats:
// 100.0 = 0x42c80000, 60.0 = 0x42700000, 75.0 = 0x42960000, 45.0 = 0x42340000.
TEST(MatchSimulator, AHerosHitPointsAndManaAreToldInACombatantUpdateFirstAndAtEachChange)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    cGameObject* hero = nullptr;
    match.At(0, [&](Match::cMatchSimulator& m) { hero = m.Spawn("Hero", 2.0f, 2.0f, 0); });
    match.At(3, [&](Match::cMatchSimulator&) { hero->mCombatantData->mHitPoints = 75.0f; });
    match.At(4, [&](Match::cMatchSimulator&) { Gameplay::SetManaPoints(hero, 45.0f); });
    match.Run(7);
    ASSERT_TRUE(hero && hero->mCombatantData);
    EXPECT_EQ(Gameplay::GetMaxHitPoints(hero), 100.0f);
    std::vector<std::string> told;
    for (const std::string& line : match.Log())
        if (line.find(" 255 23 ") != std::string::npos)
            told.push_back(line);
    char id[9];
    std::snprintf(id, sizeof id, "%02x%02x%02x%02x", hero->mHandle & 0xff, (hero->mHandle >> 8) & 0xff,
                  (hero->mHandle >> 16) & 0xff, hero->mHandle >> 24);
    const std::vector<std::string> expected = {std::string("1 255 23 ") + id + "030000c84200007042",
                                               std::string("4 255 23 ") + id + "0100009642",
                                               std::string("5 255 23 ") + id + "0200003442"};
    EXPECT_EQ(told, expected) << match.LogText();
}

// A spawned hero's maxima, 100 hit points and the 60 mana of its deck card, reach every player in
// an attribute update (message 25) with its first messages, and again when one changes: the
// server id, then list entries of field index and little-endian float (field 4 MaxHealth, field 5
// MaxMana), then ff. 100.0 = 0x42c80000, 60.0 = 0x42700000, 80.0 = 0x42a00000.
TEST(MatchSimulator, AHerosMaximaAreToldInAnAttributeUpdateFirstAndAtEachChange)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    cGameObject* hero = nullptr;
    match.At(0, [&](Match::cMatchSimulator& m) { hero = m.Spawn("Hero", 2.0f, 2.0f, 0); });
    match.At(3, [&](Match::cMatchSimulator&) {
        Gameplay::AddAttributeModifier(*hero->mAttributeData, kAttribute_MaxMana, Gameplay::kModifierAdd, 20.0f);
    });
    match.Run(7);
    ASSERT_TRUE(hero && hero->mAttributeData);
    EXPECT_EQ(Gameplay::GetMaxManaPoints(hero), 80.0f);
    std::vector<std::string> told;
    for (const std::string& line : match.Log())
        if (line.find(" 255 25 ") != std::string::npos)
            told.push_back(line);
    char id[9];
    std::snprintf(id, sizeof id, "%02x%02x%02x%02x", hero->mHandle & 0xff, (hero->mHandle >> 8) & 0xff,
                  (hero->mHandle >> 16) & 0xff, hero->mHandle >> 24);
    const std::vector<std::string> expected = {std::string("1 255 25 ") + id + "040000c842050000" "7042ff",
                                               std::string("4 255 25 ") + id + "050000a042ff"};
    EXPECT_EQ(told, expected) << match.LogText();
}

} // namespace

namespace {

TEST(MatchSimulator, AgentsRunBehavioursOnTheirOwnThreadsAndTheObjectiveCountsDebuffsAndHealing)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    cGameObject* hero = nullptr;
    cGameObject* grunt = nullptr;
    match.At(0, [&](Match::cMatchSimulator& m) {
        hero = m.Spawn("Hero", 2.0f, 2.0f, 0);
        grunt = m.Spawn("Grunt", 2.0f, 9.0f, 255);
    });
    // Three debuffs (the passive at spawn has no debuff descriptors), then 100 points of healing.
    for (uint32_t t : {2u, 3u, 4u})
        match.At(t, [&](Match::cMatchSimulator& m) { m.ApplyModifier("PoisonDebuff", grunt, hero); });
    match.At(5, [&](Match::cMatchSimulator& m) { m.LogObjective(); });
    match.At(6, [&](Match::cMatchSimulator& m) { m.Heal(hero, 60.0f); });
    match.At(7, [&](Match::cMatchSimulator& m) { m.Heal(hero, 40.0f); });
    match.At(8, [&](Match::cMatchSimulator& m) { m.LogObjective(); });
    match.Run(9);
    ASSERT_NE(grunt->mScriptThread, 0u);
    EXPECT_TRUE(IsBehaviorThreadRunning(*grunt)) << "the grunt's tree runs a behaviour script";
    const std::string log = match.LogText();
    EXPECT_NE(log.find("5 match objective 0 3 0.00\n"), std::string::npos) << log;
    EXPECT_NE(log.find("6 objective nDebuffAndHealObjective 64 0 "), std::string::npos) << log;
    EXPECT_NE(log.find("8 match objective 1 3 100.00\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("objective nEnragedAffix 64"), std::string::npos) << "the affix handles kind 16 only";
}

} // namespace

namespace {

// The lines of the log whose message id (third word) is the id.
size_t MessageLines(const Match::cMatchSimulator& match, const std::string& id)
{
    size_t n = 0;
    for (const std::string& line : match.Log()) {
        const size_t first = line.find(' '), second = line.find(' ', first + 1);
        n += line.compare(second + 1, id.size() + 1, id + " ") == 0 ? 1 : 0;
    }
    return n;
}

// The chain ends in a cash-out only once every player voted so: a vote again or a vote of no
// player changes nothing, the last vote sends the outcome (41, sub-message 2) and the cash-out
// record (43, sub-message 0 and 708 bytes: 1,418 hex digits) once, and later votes nothing.
// The players' heroes are of the class the shipped hero noun names (the one a replaying client
// loads), so both ends know the same abilities: the basic attack 0x8c160685 in slot 0, as
// MatchHero.PlayerClass lists it.
TEST(MatchSimulator, ThePlayersHeroesAreOfTheClassTheShippedHeroNounNames)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    OV::cAsset* heroClass = OV::AssetCatalog::FindAssetByName("MatchHero.PlayerClass");
    ASSERT_NE(heroClass, nullptr);
    for (uint8_t index = 0; index < 2; ++index) {
        cSimPlayer* player = match.Simulator()->FindPlayer(index);
        ASSERT_NE(player, nullptr) << int(index);
        for (int32_t deck = 0; deck < cSimPlayer::kDeckCount; ++deck) {
            EXPECT_EQ(player->GetCreatureAbilityId(0, deck), 0x8C160685u) << int(index) << " " << deck;
            OV::tAssetReader<OV::Noun> noun(static_cast<OV::cAsset*>(player->mCharacters[deck].mStaticData_nounDef.Get()));
            ASSERT_NE(noun.Get(), nullptr);
            EXPECT_EQ(static_cast<OV::cAsset*>(noun.Get()->mPlayerClassData.Get()), heroClass) << int(index) << " " << deck;
        }
    }
}

TEST(MatchSimulator, TheChainIsCashedOutOnceEveryPlayerVotedSo)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    match.At(1, [](Match::cMatchSimulator& m) {
        m.VoteCashOut(0);
        m.VoteCashOut(0);
        m.VoteCashOut(7);
    });
    match.At(3, [](Match::cMatchSimulator& m) { m.VoteCashOut(1); });
    match.At(5, [](Match::cMatchSimulator& m) { m.VoteCashOut(1); });
    match.Run(3);
    EXPECT_EQ(MessageLines(match, "43"), 0u) << "one player of two voted";
    match.Run(4);
    EXPECT_EQ(MessageLines(match, "41"), 1u);
    ASSERT_EQ(MessageLines(match, "43"), 1u);
    for (const std::string& line : match.Log()) {
        if (line.rfind("3 255 41 ", 0) == 0) {
            EXPECT_EQ(line, "3 255 41 0201");
        }
        if (line.rfind("3 255 43 ", 0) == 0) {
            EXPECT_EQ(line.size(), std::string("3 255 43 ").size() + 2 * 709);
        }
    }
    size_t votes = 0;
    for (const std::string& line : match.Log())
        votes += line.find(" match vote ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(votes, 3u) << "player 0 twice, player 1 once before the cash-out";
}

} // namespace

namespace {

// A creature's hit: the target loses the amount (never below 0) and every player is sent one
// combat event of it (mask 0x9b: flags, change, target, source, whole points; 0x8b without a
// source); the killing hit carries flag 4 as well and a target without hit points takes nothing.
// Payloads by hand: 30.0 is 0x41f00000, 25.5 0x41cc0000, 44.5 0x42320000.
TEST(MatchSimulator, AHitTakesItsAmountFromTheTargetAndSendsItsCombatEvent)
{
    Match::cMatchSimulator match(MatchOptions(false));
    ASSERT_EQ(match.Error(), "");
    cGameObject* hero = nullptr;
    cGameObject* grunt = nullptr;
    float taken[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    match.At(0, [&](Match::cMatchSimulator& m) {
        hero = m.Spawn("Hero", 2.0f, 2.0f, 0);
        grunt = m.Spawn("Grunt", 2.0f, 9.0f, 255);
    });
    match.At(2, [&](Match::cMatchSimulator& m) { taken[0] = m.Hit(grunt, hero, 30.0f); });
    match.At(3, [&](Match::cMatchSimulator& m) { taken[1] = m.Hit(nullptr, hero, 25.5f); });
    match.At(4, [&](Match::cMatchSimulator& m) { taken[2] = m.Hit(grunt, hero, 70.0f); });
    match.At(5, [&](Match::cMatchSimulator& m) { taken[3] = m.Hit(grunt, hero, 10.0f); });
    match.Run(6);
    EXPECT_FLOAT_EQ(taken[0], 30.0f);
    EXPECT_FLOAT_EQ(taken[1], 25.5f);
    EXPECT_FLOAT_EQ(taken[2], 44.5f) << "no more than the 44.5 left";
    EXPECT_FLOAT_EQ(taken[3], 0.0f) << "nothing left to take";
    ASSERT_TRUE(hero && grunt && hero->mCombatantData);
    EXPECT_FLOAT_EQ(hero->mCombatantData->mHitPoints, 0.0f);
    const auto hex = [](uint32_t v) {
        char text[9];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x", v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
        return std::string(text);
    };
    const std::string target = hex(hero->mHandle), source = hex(grunt->mHandle);
    std::vector<std::string> events;
    for (const std::string& line : match.Log())
        if (line.find(" 255 62 ") != std::string::npos)
            events.push_back(line);
    const std::vector<std::string> want = {
        "2 255 62 9b01000000f041" + target + source + "1e000000",
        "3 255 62 8b01000000cc41" + target + "1a000000", // 70 - 44.5: 70 - 44 whole points
        "4 255 62 9b050000003242" + target + source + "2c000000", // 44.5, 44 - 0 whole points
    };
    EXPECT_EQ(events, want);
}

} // namespace
