/*
 * Checks which components a world makes, keeps, stops or drops when an effect's level of detail is
 * activated, and what those components are sent. A typical test fills an EffectRecord, registers
 * it with AddEffect, calls Load, and only then plays the effect and calls ActivateLevel. The
 * recording components log what they receive, and ComponentsOf finds the live ones by the id given
 * to Entry. The entry table, the loaded collection and the random state are shared, so the order
 * of these calls decides what a test sees.
 */
#include "support/EffectsWorldFixture.h"

#include "effects/core/EffectParams.h"

#include "app/kernel/assets/RandomHelpers.h"

#include "Core/AxlKernel/time/RandomLCG.h"

using namespace PlexaTest;

namespace
{

using ActivationTest = EffectsFixture;

// The level-2 points a component receives, from the last SetFloatParam 257.
std::vector<float> LevelPoints(const cRecordingComponent& c)
{
    // One component can be sent its points once per activation, so the search runs from the newest
    // entry back and stops at the first match.
    for (auto it = c.mFloatParams.rbegin(); it != c.mFloatParams.rend(); ++it)
        if (it->first == EffectParams::kFloatParamLevelPoints)
            return it->second;
    // Empty when no points were sent, so a comparison with expected points fails cleanly.
    return {};
}

TEST_F(ActivationTest, RangesAcrossALevelChange)
{
    EffectRecord record;
    // The last two arguments form a half-open level range. Entry 1 covers levels 1 and 2, entry 2
    // covers level 1 only, and entry 3 covers level 2 only, so going from 1 to 2 keeps one, ends
    // one and makes one.
    EffectComponentEntry kept = Entry(1, 1, 3);
    kept.mPoints = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    record.mComponents = {kept, Entry(2, 1, 2), Entry(3, 2, 3)};
    AddEffect("ranges", record);
    Load();
    cVisualEffect* effect = Play("ranges");
    EXPECT_EQ(World().ActivateLevel(effect, 1, 0), 1);
    ASSERT_EQ(ComponentsOf(1).size(), 1u);
    // A component gets the pair of points for its level, counted from the start of its range:
    // level 1 gives the first and second points, level 2 the second and third.
    EXPECT_EQ(LevelPoints(*ComponentsOf(1)[0]), (std::vector<float>{1, 1, 1, 2, 2, 2}));
    ASSERT_EQ(ComponentsOf(2).size(), 1u);
    EXPECT_TRUE(ComponentsOf(3).empty());
    World().ActivateLevel(effect, 2, 0);
    EXPECT_EQ(LevelPoints(*ComponentsOf(1)[0]), (std::vector<float>{2, 2, 2, 3, 3, 3})) << "kept, level-2 points";
    ASSERT_EQ(ComponentsOf(2).size(), 1u) << "soft stop: it runs out first";
    EXPECT_EQ(ComponentsOf(2)[0]->mLog.back(), "stop 0");
    // The slot that is finishing still counts: kept, finishing and new make three, and the
    // finishing one holds its place at position 1.
    ASSERT_EQ(effect->mSlots.size(), 3u);
    EXPECT_TRUE(effect->mSlots[1].mFlags & ComponentSlot::kFlagFinishing);
    EXPECT_TRUE(effect->mSlots[1].mFlags & ComponentSlot::kFlagFinishAtZero) << "fade below 0.5";
    EXPECT_EQ(ComponentsOf(3).size(), 1u);
    EXPECT_EQ(ComponentsOf(3)[0]->mLog.back(), "start 0") << "the effect is started";
    // Once it has run out, the finishing slot goes at the next activation.
    ComponentsOf(2)[0]->mActive = false;
    // The level is the same as before, so this shows that finished slots are swept even when the
    // level does not change.
    World().ActivateLevel(effect, 2, 0);
    EXPECT_TRUE(ComponentsOf(2).empty());
    EXPECT_EQ(effect->mSlots.size(), 2u);
    effect->Release();
}

// The manager's draw interface reaches the components of its worlds, those made after it was
// set too, with the view record the world refreshes each frame.
TEST_F(ActivationTest, ComponentsDrawThroughTheManagersDrawInterface)
{
    EffectRecord record;
    record.mComponents = {Entry(1)};
    AddEffect("drawn", record);
    Load();
    cVisualEffect* before = Play("drawn");
    World().ActivateLevel(before, 1, 0);
    ASSERT_EQ(ComponentsOf(1).size(), 1u);
    EXPECT_EQ(ComponentsOf(1)[0]->mDraw, nullptr) << "no renderer yet: nothing is drawn";
    EXPECT_NE(ComponentsOf(1)[0]->mView, nullptr) << "the view is there all the same";

    auto* draw = reinterpret_cast<IEffectsDraw*>(uintptr_t(0x1000)); // only compared
    mManager->SetEffectsDraw(draw);
    // This world is made after the interface was set and must pick it up at creation, while
    // World() existed before and must be told by the setter. Both paths are checked.
    cEffectsWorld* other = mManager->CreateWorld(7, "other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetEffectsDraw(), draw);
    EXPECT_EQ(World().GetEffectsDraw(), draw);
    // Made directly, without an effect to own it, so the test holds the reference and has to
    // release it before the world is destroyed.
    IComponent* made = other->CreateComponent(int32_t(kRecordingType), 2, 0, nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(ComponentsOf(2).size(), 1u);
    EXPECT_EQ(ComponentsOf(2)[0]->mDraw, draw);
    EXPECT_EQ(ComponentsOf(2)[0]->mView, other->GetEffectView());
    made->Release();
    mManager->SetEffectsDraw(nullptr);
    EXPECT_EQ(other->GetEffectsDraw(), nullptr);
    EXPECT_TRUE(mManager->DestroyWorld(7));
    before->Release();
}

// A type whose factory takes the collection slot is told the slot its description comes from.
TEST_F(ActivationTest, FactoriesTakingTheCollectionAreToldItsSlot)
{
    // Static because the lambda below captures nothing and can still write it. No slot is numbered
    // -2, so a factory that was never called cannot pass the check.
    static int32_t told = -2;
    ComponentTypes()[kRecordingType].createInstanceInCollection = [](cDescription* description,
                                                                     int32_t collection) -> IComponent* {
        told = collection;
        return CreateRecording(description);
    };
    auto* first = new cEffectCollection();
    // The test keeps its own reference, so the collection outlives RemoveCollection and goes only
    // with the Release at the end.
    first->AddRef();
    ASSERT_TRUE(mManager->AddCollection(first)); // slot 0: the fixture's collection goes to slot 1
    EffectRecord record;
    record.mComponents = {Entry(1)};
    AddEffect("told", record);
    Load();
    cVisualEffect* effect = Play("told");
    ASSERT_NE(effect, nullptr);
    World().ActivateLevel(effect, 1, 0);
    EXPECT_EQ(told, 1);
    ASSERT_EQ(ComponentsOf(1).size(), 1u);
    // Reset, or the next check would pass on the value left by the activation. In that next call
    // the slot is given directly, as the third argument.
    told = -2;
    IComponent* made = World().CreateComponent(int32_t(kRecordingType), 2, 1, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(told, 1);
    made->Release();
    effect->Release();
    ComponentTypes()[kRecordingType].createInstanceInCollection = nullptr;
    mManager->RemoveCollection(first);
    first->Release();
}

// Level-point lists shorter than the range repeat their last point.
TEST_F(ActivationTest, ShortPointListRepeatsItsLastPoint)
{
    // Level 3 of a range starting at 1 needs the third and fourth points. The first list has two
    // and the second has one, so both positions fall back to the last point and the pair holds it
    // twice.
    EffectRecord record;
    EffectComponentEntry entry = Entry(1, 1, 4);
    entry.mPoints = {{1, 0, 0}, {2, 0, 0}};
    EffectComponentEntry single = Entry(2, 1, 4);
    single.mPoints = {{7, 8, 9}};
    record.mComponents = {entry, single};
    AddEffect("short", record);
    Load();
    cVisualEffect* effect = Play("short");
    World().ActivateLevel(effect, 3, 0);
    EXPECT_EQ(LevelPoints(*ComponentsOf(1)[0]), (std::vector<float>{2, 0, 0, 2, 0, 0}));
    EXPECT_EQ(LevelPoints(*ComponentsOf(2)[0]), (std::vector<float>{7, 8, 9, 7, 8, 9}));
    effect->Release();
}

// Weights 32768 and 32768 choose exactly one entry, the first when the roll is at most 32768;
// 16384 and 16384 choose one or none. The roll is RandomLimit(65536) on the shared state.
TEST_F(ActivationTest, ProbabilityGroups)
{
    for (uint16_t weight : {uint16_t(32768), uint16_t(16384)}) {
        EffectRecord record;
        EffectComponentEntry a = Entry(1), b = Entry(2);
        // Entries with the same group number share one roll. Entry 3 is given no group, so it must
        // appear whatever the roll is.
        a.mChoiceGroup = b.mChoiceGroup = 7;
        a.mProbability = b.mProbability = weight;
        record.mComponents = {a, b, Entry(3)};
        AddEffect(weight == 32768 ? "half" : "quarter", record);
    }
    Load();
    for (const char* name : {"half", "quarter"}) {
        const uint32_t weight = std::strcmp(name, "half") == 0 ? 32768 : 16384;
        bool sawFirst = false, sawSecond = false, sawNone = false;
        for (uint32_t seed = 1; seed < 60; ++seed) {
            // The multiplication wraps at 32 bits and spreads the small seeds far apart, so the
            // loop reaches rolls on both sides of the weights.
            ProgramRandomState() = seed * 2654435761u;
            // Copies the shared state before the effect is played, so its first roll equals the
            // one the group will draw. This works only while nothing else takes a number from that
            // state before the choice.
            Zo::StdC::RandomLCG predictor(ProgramRandomState());
            const uint32_t roll = predictor.RandomLimit(65536);
            cVisualEffect* effect = Play(name);
            World().ActivateLevel(effect, 1, 0);
            const size_t first = ComponentsOf(1).size(), second = ComponentsOf(2).size();
            EXPECT_EQ(ComponentsOf(3).size(), 1u) << "outside the group";
            // Weights add up in entry order. With 16384 each, a roll of 10000 takes the first
            // entry, 20000 the second, and 40000 neither, being above 32768. With 32768 each, the
            // sum of 65536 covers the whole roll.
            EXPECT_EQ(first, roll <= weight ? 1u : 0u) << name << " roll " << roll;
            EXPECT_EQ(second, roll > weight && roll <= 2 * weight ? 1u : 0u) << name << " roll " << roll;
            EXPECT_LE(first + second, 1u);
            sawFirst |= first == 1, sawSecond |= second == 1, sawNone |= first + second == 0;
            // The components must be gone before the next seed, because ComponentsOf would
            // otherwise count those of earlier rounds too.
            World().KillComponents(effect);
            effect->Release();
        }
        // Guards the loop itself: without it, seeds that led to a single outcome would still
        // satisfy the checks above.
        EXPECT_TRUE(sawFirst && sawSecond) << name;
        EXPECT_EQ(sawNone, weight == 16384) << name;
    }
}

TEST_F(ActivationTest, ThreeEntrySequenceMakesOneComponent)
{
    EffectRecord record;
    // Entries 1 to 3 carry 0x8, and the third also carries 0x10, which closes the sequence. The
    // three share one slot, headed by the first, and entry 4 gets its own.
    record.mComponents = {Entry(1, 1, 255, 0x8), Entry(2, 1, 255, 0x8), Entry(3, 1, 255, 0x8 | 0x10), Entry(4)};
    AddEffect("sequence", record);
    Load();
    cVisualEffect* effect = Play("sequence");
    World().ActivateLevel(effect, 1, 0);
    ASSERT_EQ(effect->mSlots.size(), 2u);
    EXPECT_EQ(ComponentsOf(1).size(), 1u);
    EXPECT_TRUE(ComponentsOf(2).empty());
    EXPECT_TRUE(ComponentsOf(3).empty());
    // The sequence stores positions in mComponents, counted from 0, not the ids 1 to 3.
    EXPECT_EQ(effect->mSlots[0].mSequence, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ComponentsOf(4).size(), 1u) << "the entry after the sequence";
    effect->Release();
}

TEST_F(ActivationTest, ChainedEntries)
{
    EffectRecord record;
    // A component is linked to the next entry's when both entries have 0x2 and the earlier one
    // lacks 0x4. So 1 links to 2 and 4 to 5, while 5 does not link to 6 although 6 has 0x2.
    record.mComponents = {Entry(1, 1, 255, 0x2), Entry(2, 1, 255, 0x2), Entry(3), Entry(4, 1, 255, 0x2),
                          Entry(5, 1, 255, 0x2 | 0x4), Entry(6, 1, 255, 0x2)};
    AddEffect("chain", record);
    Load();
    cVisualEffect* effect = Play("chain");
    World().ActivateLevel(effect, 1, 0);
    EXPECT_EQ(ComponentsOf(1)[0]->mNext, static_cast<IComponent*>(ComponentsOf(2)[0]));
    EXPECT_EQ(ComponentsOf(2)[0]->mNext, nullptr) << "entry 3 has no 0x2: the chain breaks";
    EXPECT_EQ(ComponentsOf(4)[0]->mNext, static_cast<IComponent*>(ComponentsOf(5)[0]));
    EXPECT_EQ(ComponentsOf(5)[0]->mNext, nullptr) << "0x4 ends the chain after it";
    effect->Release();
}

// Bit 20 drops components at once on a level change; bit 21 lets them run out.
TEST_F(ActivationTest, HardAndSoftLevelChanges)
{
    for (uint32_t bit : {20u, 21u}) {
        EffectRecord record;
        record.mFlags = 1u << bit;
        // Ids 1 and 2 come from bits 20 and 21. The range holds level 1 only, so moving to level 2
        // makes both components leave, and just the flag decides how.
        record.mComponents = {Entry(int32_t(bit - 19), 1, 2)};
        AddEffect(bit == 20 ? "hard" : "soft", record);
    }
    Load();
    cVisualEffect* hard = Play("hard");
    cVisualEffect* soft = Play("soft");
    for (cVisualEffect* e : {hard, soft}) {
        World().ActivateLevel(e, 1, 0);
        World().ActivateLevel(e, 2, 0);
    }
    EXPECT_TRUE(ComponentsOf(1).empty()) << "bit 20: stopped hard and dropped";
    ASSERT_EQ(ComponentsOf(2).size(), 1u) << "bit 21: running out";
    EXPECT_EQ(ComponentsOf(2)[0]->mLog.back(), "stop 0");
    hard->Release();
    soft->Release();
}

TEST_F(ActivationTest, EffectWithoutIndexKeepsItsLevel)
{
    // An index of -1 still gives an effect, but one with no description to take entries from.
    // Activation answers -1 and leaves the level at 0, the value for no components yet.
    cVisualEffect* effect = World().CreateEffectByIndex(-1, 0, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(World().ActivateLevel(effect, 2, 0), -1);
    EXPECT_EQ(effect->mLodLevel, 0);
}

TEST_F(ActivationTest, ComponentsReceiveTheEffectParameters)
{
    EffectRecord record;
    record.mComponents = {Entry(1)};
    AddEffect("params", record);
    Load();
    EffectParams params;
    const float colour[3] = {0.0f, 1.0f, 0.0f};
    params.SetFloats(EffectParams::kFloatParamColor, colour, 3);
    const int32_t frame = 2;
    params.SetInts(2, &frame, 1);
    // The parameters are handed over before any component exists, so they have to be kept and
    // passed on when activation makes one.
    cVisualEffect* effect = World().CreateEffectByIndex(0, 0, &params);
    ASSERT_NE(effect, nullptr);
    World().ActivateLevel(effect, 1, 0);
    const cRecordingComponent& c = *ComponentsOf(1)[0];
    // Exactly one entry: the record has no level points, so nothing but the colour arrives as
    // floats.
    ASSERT_EQ(c.mFloatParams.size(), 1u);
    EXPECT_EQ(c.mFloatParams[0].first, 5);
    EXPECT_EQ(c.mFloatParams[0].second, (std::vector<float>{0.0f, 1.0f, 0.0f}));
    ASSERT_EQ(c.mIntParams.size(), 1u);
    EXPECT_EQ(c.mIntParams[0].second, std::vector<int32_t>{2});
}

} // namespace
