/*
 * Drives clocks by hand: a test sets the logical time, arms clocks, advances and compares a log of
 * which clock fired and at what logical time. Logical time is in seconds, delays are in
 * milliseconds. The last tests use the same engine for random number objects and check their range
 * and how seeds repeat a sequence.
 */
#include "PatchTestSupport.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/Clock.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cPatchEngine;
using PdTest::Sym;

struct tFired
{
    std::vector<std::pair<std::string, double>>* log;
    const char* name;
};

// The time logged is the one the clock was set for, since logical time stands at that value while
// its function runs, not at the end of the window.
void Fire(void* owner)
{
    auto* f = static_cast<tFired*>(owner);
    f->log->push_back({f->name, LogicalTime()});
}

class ClockTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
    t_clock* Make(const char* name)
    {
        owners.push_back(new tFired{&log, name});
        clocks.push_back(NewClock(owners.back(), Fire));
        return clocks.back();
    }
    // Clocks go before their owners, because each clock holds a pointer to one.
    void TearDown() override
    {
        for (t_clock* c : clocks)
            FreeClock(c);
        for (tFired* f : owners)
            delete f;
    }

    cPatchEngine engine;
    std::vector<std::pair<std::string, double>> log;
    std::vector<t_clock*> clocks;
    std::vector<tFired*> owners;
};

// Sets its clock again for now each time it fires, counting.
struct tRearm
{
    t_clock* clock = nullptr;
    int fired = 0;
};

TEST_F(ClockTest, AClockSetAgainForNowWaitsForTheNextAdvancePastTheFireBudget)
{
    SetClockFireBudget(10);
    tRearm rearm;
    rearm.clock = NewClock(&rearm, [](void* owner) {
        auto* r = static_cast<tRearm*>(owner);
        ++r->fired;
        // Due again at once, so without the budget the advance would never run out of clocks to
        // fire.
        SetClock(r->clock, LogicalTime());
    });
    ASSERT_NE(rearm.clock, nullptr);
    SetLogicalTime(1.0);
    SetClock(rearm.clock, 1.0);
    AdvanceClocks(0.01f); // returns
    EXPECT_EQ(rearm.fired, 10);
    AdvanceClocks(0.01f);
    EXPECT_EQ(rearm.fired, 20);
    // The budget is shared by all clocks and outlives this test, so the normal value is put back.
    SetClockFireBudget(kMaxClockFiresPerAdvance);
    FreeClock(rearm.clock);
}

TEST_F(ClockTest, EqualTimesFireInSettingOrder)
{
    SetLogicalTime(10.0);
    t_clock* a = Make("a");
    t_clock* b = Make("b");
    t_clock* c = Make("c");
    // Three clocks share 10.1 and are set in the order b, a, d, which is neither their names'
    // order nor their creation's. Only c, due at 10.05, comes before them.
    SetClock(b, 10.1);
    SetClock(a, 10.1);
    SetClock(c, 10.05);
    t_clock* d = Make("d");
    SetClock(d, 10.1);
    AdvanceClocks(0.5f);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].first, "c");
    EXPECT_EQ(log[1].first, "b");
    EXPECT_EQ(log[2].first, "a");
    EXPECT_EQ(log[3].first, "d");
    EXPECT_DOUBLE_EQ(log[1].second, 10.1);
    // The time stops at the last clock fired and does not run on to the window's end at 10.5.
    EXPECT_DOUBLE_EQ(LogicalTime(), 10.1);
}

TEST_F(ClockTest, DelayIntoThePastFiresAtTheNextAdvance)
{
    SetLogicalTime(3.0);
    t_clock* a = Make("a");
    // A delay of -10 ms is cut off at the present, 3.0, and the clock does not fire inside this
    // call.
    DelayClock(a, -10.0);
    EXPECT_DOUBLE_EQ(a->time, 3.0);
    EXPECT_TRUE(log.empty());
    SetLogicalTime(3.02);
    AdvanceClocks(0.0f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_DOUBLE_EQ(log[0].second, 3.0);
}

TEST_F(ClockTest, WithoutStepTheWindowIsTheGapAtMostHalfASecond)
{
    SetLogicalTime(1.0);
    // Marks 1.0 as the time of the previous advance, from which the next gap is measured.
    AdvanceClocks(0.0f);
    t_clock* near = Make("near");
    t_clock* far = Make("far");
    // The gap of 0.7 s is cut to 0.5, so the window ends at 1.7 + 0.5 = 2.2: 2.15 lies inside it
    // and 2.3 does not.
    SetClock(near, 1.7 + 0.45);
    SetClock(far, 1.7 + 0.6);
    SetLogicalTime(1.7); // 0.7 s after the previous advance
    AdvanceClocks(0.0f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, "near");
    EXPECT_DOUBLE_EQ(log[0].second, 2.15);
    EXPECT_EQ(far->state, kClockSet);
}

TEST_F(ClockTest, PausedClockKeepsItsRemainingTime)
{
    SetLogicalTime(5.0);
    t_clock* a = Make("a");
    // The 30 ms are still left when the clock is paused. They count on from the resume at 7.0,
    // which makes it due at 7.03: after a window of 0.01 s, but within the next of 0.05 s.
    DelayClock(a, 30.0);
    PauseClock(a);
    EXPECT_TRUE(IsClockPaused(a));
    SetLogicalTime(7.0);
    AdvanceClocks(1.0f);
    EXPECT_TRUE(log.empty());
    ResumeClock(a);
    AdvanceClocks(0.01f);
    EXPECT_TRUE(log.empty());
    AdvanceClocks(0.05f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NEAR(log[0].second, 7.03, 1e-6);
}

TEST_F(ClockTest, UnsetAndTimeConversions)
{
    SetLogicalTime(2.0);
    t_clock* a = Make("a");
    SetClock(a, 2.1);
    UnsetClock(a);
    AdvanceClocks(1.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->state, kClockUnset);
    EXPECT_NEAR(TimeSince(LogicalTime() - 0.25), 249.99998812, 1e-6);
    EXPECT_NEAR(FutureTime(250.0), 2.25, 1e-6);
}

// A clock whose function frees itself and its owner: the advance never touches it again.
struct tSelfFreeing
{
    t_clock* clock;
    int* fired;
};

void FreeSelf(void* owner)
{
    auto* x = static_cast<tSelfFreeing*>(owner);
    ++*x->fired;
    // The clock is freed through x, so this must come before x is deleted.
    FreeClock(x->clock);
    delete x;
}

TEST_F(ClockTest, AClockMayFreeItselfWhileFiring)
{
    int fired = 0;
    SetLogicalTime(0.0);
    for (int i = 0; i < 3; ++i)
    {
        auto* x = new tSelfFreeing{nullptr, &fired};
        x->clock = NewClock(x, FreeSelf);
        // Due at 0, 0.01 and 0.02, so all three free themselves within a single advance of 0.1 s.
        SetClock(x->clock, 0.01 * i);
    }
    AdvanceClocks(0.1f);
    EXPECT_EQ(fired, 3);
}

TEST_F(ClockTest, RandomStaysInItsRange)
{
    std::vector<std::string> lines;
    PdTest::InstallRecordingPrint(&lines);
    t_canvas* c = engine.Load("#N canvas 0 0 450 300 12;\n"
                              "#X obj 10 10 random 4;\n#X obj 10 40 print r;\n#X connect 0 0 1 0;\n"
                              "#X obj 100 10 random -3;\n#X obj 100 40 print n;\n#X connect 2 0 3 0;\n"
                              "#X obj 200 10 frandom 10;\n#X obj 200 40 print f;\n#X connect 4 0 5 0;\n");
    ASSERT_NE(c, nullptr);
    // The random boxes are objects 0, 2 and 4, each followed by its print.
    t_object* random = c->objects;
    t_object* negative = random->next->next;
    t_object* frandom = negative->next->next;
    std::set<std::string> seen;
    for (int i = 0; i < 400; ++i)
    {
        SendBang(random);
        SendBang(frandom);
    }
    // Banged after the loop so that its line is the last one; a range of -3 must give 0.
    SendBang(negative);
    for (const std::string& line : lines)
    {
        if (line.rfind("r: ", 0) == 0)
            seen.insert(line);
        else if (line.rfind("f: ", 0) == 0)
        {
            const double v = std::stod(line.substr(3));
            EXPECT_GE(v, 0.0);
            EXPECT_LT(v, 10.0);
        }
    }
    // With 400 draws from four values, missing one is practically impossible, so the set shows
    // both that each value occurs and that no other does.
    EXPECT_EQ(seen, (std::set<std::string>{"r: 0", "r: 1", "r: 2", "r: 3"}));
    EXPECT_EQ(lines.back(), "n: 0");
}

TEST_F(ClockTest, RandomObjectsWithOneSeedRepeatTheirSequence)
{
    std::vector<std::string> lines;
    PdTest::InstallRecordingPrint(&lines);
    t_canvas* c = engine.Load("#N canvas 0 0 450 300 12;\n#X obj 10 10 random 1000;\n#X obj 10 40 print r;\n"
                              "#X connect 0 0 1 0;\n");
    ASSERT_NE(c, nullptr);
    auto draw = [&] {
        lines.clear();
        // Seeding again before each series starts the sequence over, so both series of five must
        // match.
        SendFormattedMessage(c->objects, Sym("seed"), "f", 7.0);
        for (int i = 0; i < 5; ++i)
            SendBang(c->objects);
        return lines;
    };
    const std::vector<std::string> first = draw();
    EXPECT_EQ(draw(), first);
    EXPECT_EQ(first.size(), 5u);
}

} // namespace
} // namespace ZoPd

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/RandomLCG.h"

namespace ZoPd {
namespace {

TEST_F(ClockTest, ClassSetUpSeedsTheEngineGeneratorFromTheTickCount)
{
    Zo::Time::cManualClock clock;
    clock.SetTickCount(4242);
    Zo::Time::cScopedClock scoped(clock);
    // Run while the manual clock is in force, so the seed is the known tick count 4242 and not a
    // value that changes with each run.
    ASSERT_TRUE(SetupRandomObjects());
    EXPECT_EQ(SystemRandom().GetState(), 4242u);
    SetRandomSeed(77);
    EXPECT_EQ(SystemRandom().GetState(), 77u);
}

} // namespace
} // namespace ZoPd
