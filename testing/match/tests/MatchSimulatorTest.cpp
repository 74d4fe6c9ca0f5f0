// The match simulator: a server-mode simulator on the sample level with the real physics world,
// navigation and game world (physics can be left out), the agent update once a tick after the
// scripts, and log lines of tick, target, message id and payload.

#include "ai/behavior/BehaviorCall.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/navigation/ObjectNavigation.h"
#include "ai/physics/IPhysicsWorld.h"
#include "gameplay/rules/GameWorld.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "testing/match/tests/MatchFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    // Each application also reaches the level's objective and affix (their own lines).
    std::vector<std::string> sent;
    for (const std::string& line : match.Log())
        if (line.find(" objective ") == std::string::npos)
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
    EXPECT_EQ(match.Log().size(), 6u) << "passive and stun, each to the objective and the affix";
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
