/*
 * Checks the boxes that work with time (delay, metro, line, timer and pipe) against a logical
 * clock that moves only when a test calls At or Run. A test sends messages at the current time,
 * then steps to chosen times and compares the output. The times are often a pair, one just before
 * an event is due and one on it, to pin the exact moment. Time carries on through a test, so later
 * expectations count from the last time reached.
 */
#include "ObjectTestSupport.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cObjectFixture;
using Lines = std::vector<std::string>;

class TimeObjectsTest : public ::testing::Test, public cObjectFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
    // Advances to each time in turn and returns what arrived, each line prefixed with its time
    // in milliseconds.
    Lines Run(std::initializer_list<int> milliseconds)
    {
        Lines timed;
        for (int ms : milliseconds)
        {
            At(ms * 0.001);
            // The prefix is the time advanced to, not the time an event was due, and output left
            // from before Run appears under the first time in the list.
            for (const std::string& line : Take())
                timed.push_back(std::to_string(ms) + " " + line);
        }
        return timed;
    }
};

TEST_F(TimeObjectsTest, DelayFiresOnceAfterItsTime)
{
    t_object* del = Box("delay 100");
    ASSERT_NE(del, nullptr);
    Send(del, "bang");
    Send(del, "30", 1);  // stored only
    // Nothing at 99 and nothing more at 200: the delay ran the 100 ms it had when the bang came,
    // not the 30 stored afterwards.
    EXPECT_EQ(Run({99, 100, 200}), (Lines{"100 out0: bang"}));
    Send(del, "bang");   // now 30 ms
    Send(del, "stop");
    EXPECT_EQ(Run({300}), Lines{});
    Send(del, "-5");     // negative: 0, fires at the next advance
    // Advancing to the time already reached still runs a tick that is due.
    EXPECT_EQ(Run({300}), (Lines{"300 out0: bang"}));
    Send(del, "bang");
    Send(del, "bang");   // a pending tick is moved, not doubled
    EXPECT_EQ(Run({301}), (Lines{"301 out0: bang"}));
}

TEST_F(TimeObjectsTest, APausedDelayIgnoresInputAndResumesWhereItStopped)
{
    t_object* del = Box("del 100");
    ASSERT_NE(del, nullptr);
    Send(del, "bang");
    At(0.040);
    Send(del, "pause 1");
    Send(del, "stop"); // ignored while paused
    // A float would set a new delay and start it, so this one must have no effect during the
    // pause.
    Send(del, "10");
    EXPECT_EQ(Run({500, 1000}), Lines{});
    Send(del, "pause 0");
    // The pause came 40 ms into 100, leaving 60, so resuming at 1000 fires at 1060.
    EXPECT_EQ(Run({1059, 1060}), (Lines{"1060 out0: bang"}));
}

TEST_F(TimeObjectsTest, MetroClampsItsIntervalAndStopsFromItsOwnBang)
{
    t_object* metro = Box("metro 0.5");
    ASSERT_NE(metro, nullptr);
    Send(metro, "bang");
    // The interval of 0.5 is raised to 1 ms, with the first bang at once.
    EXPECT_EQ(Run({0, 1, 2}), (Lines{"0 out0: bang", "1 out0: bang", "2 out0: bang"}));
    // A float of 0 on the left inlet stops the metro.
    Send(metro, "0");
    EXPECT_EQ(Run({3, 10}), Lines{});

    // A "stop" sent back from its own bang: no further bang.
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 metro 10;\n#X obj 10 40 probe m;\n"
                        "#X msg 100 40 stop;\n#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n#X connect 2 0 0 0;\n");
    ASSERT_NE(c, nullptr);
    At(0.005);
    SendBang(c->objects);
    // The stop arrives while the first bang is still being sent. A metro that set its next tick
    // after its output, without noticing the stop, would bang again at 15.
    EXPECT_EQ(Run({5, 15, 50}), (Lines{"5 m: bang"}));
}

TEST_F(TimeObjectsTest, LineRampsInGrainStepsAndEndsExactlyWithABang)
{
    t_object* line = Box("line 0 20", 2);
    ASSERT_NE(line, nullptr);
    // The ramp time goes in first, as the target sent to the left inlet starts the ramp and uses
    // the time up.
    Send(line, "100", 1);
    Send(line, "1");
    // Each float is the elapsed share of the ramp, 40 of 100 ms giving 0.4. Nothing comes at 99,
    // as floats are sent only on the 20 ms grain and at the end.
    EXPECT_EQ(Run({0, 20, 40, 60, 80, 99, 100, 200}),
              (Lines{"0 out0: 0", "20 out0: 0.2", "40 out0: 0.4", "60 out0: 0.6", "80 out0: 0.8", "100 out0: 1",
                     "100 out1: bang"}));
    // The ramp time served one float: the next one jumps, without a bang.
    Send(line, "5");
    EXPECT_EQ(Run({300}), (Lines{"300 out0: 5"}));
}

TEST_F(TimeObjectsTest, LineStopAndSetChangeWhereTheNextRampStarts)
{
    t_object* line = Box("line 0 50", 2);
    ASSERT_NE(line, nullptr);
    Send(line, "100", 1);
    Send(line, "10");
    At(0.050);
    Send(line, "stop"); // back to the value at the last float: 0
    // Drops the output of the first ramp, so that the next comparison sees only the second.
    Take();
    Send(line, "100", 1);
    Send(line, "10");
    // The second ramp runs from 0 at 50 ms to 10 at 150, so 100 ms is halfway and gives 5.
    EXPECT_EQ(Run({50, 100, 150}), (Lines{"50 out0: 0", "100 out0: 5", "150 out0: 10", "150 out1: bang"}));
    // Sets the start of the next ramp without sending anything: the only line at 150 is the ramp's
    // own first float.
    Send(line, "set 3");
    Send(line, "100", 1);
    Send(line, "4");
    EXPECT_EQ(Run({150}), (Lines{"150 out0: 3"}));
}

TEST_F(TimeObjectsTest, APausedLineFinishesLaterWithTheSameValues)
{
    t_object* line = Box("line 0 20", 2);
    ASSERT_NE(line, nullptr);
    Send(line, "100", 1);
    Send(line, "1");
    At(0.040);
    Take();
    Send(line, "pause 1");
    Send(line, "7"); // ignored while paused
    EXPECT_EQ(Run({60, 500, 1040}), Lines{});
    Send(line, "pause 0");
    // The pause lasted from 40 to 1040, so the floats due at 60, 80 and 100 come 1000 ms later
    // with their values unchanged.
    EXPECT_EQ(Run({1059, 1060, 1080, 1100}),
              (Lines{"1060 out0: 0.6", "1080 out0: 0.8", "1100 out0: 1", "1100 out1: bang"}));
}

TEST_F(TimeObjectsTest, TimerMeasuresLogicalTimeAndFreezesWhilePaused)
{
    t_object* timer = Box("timer");
    ASSERT_NE(timer, nullptr);
    At(0.250);
    Send(timer, "bang");
    EXPECT_NEAR(TakeFloat(), 250.0f, 0.001f);
    Send(timer, "bang", 1); // restarts
    At(0.300);
    Send(timer, "pause 1");
    At(1.300);
    Send(timer, "bang"); // paused: nothing
    EXPECT_EQ(Take(), Lines{});
    Send(timer, "pause 0");
    At(1.310);
    Send(timer, "bang");
    // 50 ms from the restart to the pause and 10 after it; the 1000 ms between do not count.
    EXPECT_NEAR(TakeFloat(), 60.0f, 0.001f);
}

TEST_F(TimeObjectsTest, PipeKeepsTheDelayInForceWhenItsQueueWasEmpty)
{
    t_object* pipe = Box("pipe 100");
    ASSERT_NE(pipe, nullptr);
    Send(pipe, "1");
    At(0.010);
    Send(pipe, "2");
    At(0.050);
    Send(pipe, "500", 1);
    // The 500 arrived while two messages were waiting, so both keep their 100 ms and leave at 100
    // and 110.
    EXPECT_EQ(Run({99, 100, 109, 110}), (Lines{"100 out0: 1", "110 out0: 2"}));
    Send(pipe, "3"); // the new delay, for a message that finds the queue empty
    // Sent at 110 with the queue empty, so it waits 500 ms and leaves at 610.
    EXPECT_EQ(Run({609, 610}), (Lines{"610 out0: 3"}));
}

TEST_F(TimeObjectsTest, PipeCreationReadsDelayAndSlotCountFromTheEnd)
{
    // Elements 1 and 2, 3 slots, 100 ms: a fourth message finds no slot.
    t_object* pipe = Box("pipe 1 2 3 100", 2);
    ASSERT_NE(pipe, nullptr);
    Send(pipe, "7");
    Send(pipe, "8 9");
    Send(pipe, "symbol x"); // sent as the symbol it is
    Send(pipe, "5");
    // Outlets fire from right to left. The 7 and the symbol come with the stored 2 as second
    // element, so the 9 of the list was not kept for later messages. The 5 found no slot and is
    // dropped.
    EXPECT_EQ(Run({100}), (Lines{"100 out1: 2", "100 out0: 7", "100 out1: 9", "100 out0: 8", "100 out1: 2",
                                 "100 out0: symbol x"}));

    // Three float elements: the unset ones come from their stored values.
    t_object* three = Box("pipe f 4 f 100", 3);
    ASSERT_NE(three, nullptr);
    // Stores the third element only; the left inlet sends the message on, with 4 from the creation
    // arguments.
    Send(three, "6", 2);
    Send(three, "7");
    EXPECT_EQ(Run({200}), (Lines{"200 out2: 6", "200 out1: 4", "200 out0: 7"}));
}

TEST_F(TimeObjectsTest, PipeFlushAndClear)
{
    t_object* pipe = Box("pipe 100");
    ASSERT_NE(pipe, nullptr);
    Send(pipe, "1");
    At(0.010);
    Send(pipe, "2");
    Send(pipe, "flush");
    // Flush sends what is waiting at once, in the order it was due, with the clock still at 10 ms.
    EXPECT_EQ(Take(), (Lines{"out0: 1", "out0: 2"}));
    Send(pipe, "3");
    Send(pipe, "clear");
    EXPECT_EQ(Run({200, 300}), Lines{});
    Send(pipe, "4"); // the slots came back
    EXPECT_EQ(Run({399, 400}), (Lines{"400 out0: 4"}));
}

TEST_F(TimeObjectsTest, APipeReenteredDuringItsOutputStillSendsItsOriginalAtoms)
{
    // One slot: outlet 1 sends "7 8" back while the tick is sending "1 2".
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 pipe 0 0 1 1000;\n#X obj 10 40 probe a;\n"
                        "#X obj 100 40 probe b;\n#X msg 100 70 7 8;\n"
                        "#X connect 0 0 1 0;\n#X connect 0 1 2 0;\n#X connect 0 1 3 0;\n#X connect 3 0 0 0;\n");
    ASSERT_NE(c, nullptr);
    t_atom list[] = {FloatAtom(1), FloatAtom(2)};
    SendList(c->objects, 2, list);
    // Outlet 1 sends first, and its 2 brings "7 8" back into the only slot before outlet 0 has
    // sent. The 1 still arrives, so the pipe must not read its slot again during the output.
    EXPECT_EQ(Run({1000}), (Lines{"1000 b: 2", "1000 a: 1"}));
    // The returned list was accepted at 1000, so the slot was already free while the tick was
    // sending.
    EXPECT_EQ(Run({2000}), (Lines{"2000 b: 8", "2000 a: 7"}));
}

TEST_F(TimeObjectsTest, APausedPipeIgnoresListsAndResumes)
{
    t_object* pipe = Box("pipe 100");
    ASSERT_NE(pipe, nullptr);
    Send(pipe, "1");
    At(0.050);
    Send(pipe, "pause 1");
    Send(pipe, "2"); // ignored: it would end the pause or get a wrong wait
    EXPECT_EQ(Run({100, 1000}), Lines{});
    Send(pipe, "pause 0");
    // Half of the 100 ms was left at the pause, so the 1 leaves 50 ms after the resume. Nothing at
    // 1200 shows that the 2 was never queued.
    EXPECT_EQ(Run({1049, 1050, 1200}), (Lines{"1050 out0: 1"}));
}

TEST_F(TimeObjectsTest, PipeTablesUseTheirTagsAndAFailedTableFailsCreation)
{
    const size_t before = engine.engine.allocator.Blocks("ZoPd/t_hang");
    ASSERT_NE(Box("pipe 1 2 100"), nullptr);
    EXPECT_EQ(engine.engine.allocator.Blocks("ZoPd/t_hang"), before + 1);
    EXPECT_GT(engine.engine.allocator.Blocks("ZoPd/t_pipeout"), 0u);
    engine.engine.allocator.FailTag("ZoPd/t_hang");
    // With its slot table refused the pipe must not come into being at all.
    EXPECT_EQ(Box("pipe 1 2 100"), nullptr);
    engine.engine.allocator.FailTag("");
}

TEST_F(TimeObjectsTest, ADeletedDelayNeverFires)
{
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 delay 10;\n#X obj 10 40 probe d;\n"
                        "#X connect 0 0 1 0;\n");
    ASSERT_NE(c, nullptr);
    SendBang(c->objects);
    // The bang left a tick pending at 10 ms, and deletion has to cancel it.
    DeleteFromCanvas(c, c->objects);
    EXPECT_EQ(Run({10, 20}), Lines{});
}

} // namespace
} // namespace ZoPd
