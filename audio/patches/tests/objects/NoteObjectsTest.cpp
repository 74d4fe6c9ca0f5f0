/*
 * Checks stripnote, poly, bag and makenote, which handle pairs of pitch and velocity. Velocity
 * goes into a right inlet first and is only stored; the pitch in the left inlet then triggers the
 * output, which leaves from the rightmost outlet to the left. The table test needs no clock, while
 * the makenote test moves logical time with At to make the delayed note-offs fire.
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

class NoteObjectsTest : public ::testing::Test, public cObjectFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
};

struct Input
{
    int inlet;
    const char* message;
};

struct NoteCase
{
    const char* box;
    int outlets;
    std::vector<Input> inputs;
    Lines expected;
};

TEST_F(NoteObjectsTest, NotesPassRightToLeft)
{
    // With "poly 2" pitch 64 finds both voices taken and is dropped; with the second argument 1 it
    // takes over voice 1, the older one, after a note-off for 60. A note-off for a pitch that
    // holds no voice, such as 70, gives nothing. The bag holds 5, 5, 7; velocity 0 removes one 5,
    // so the flush sends 5 and 7 and leaves it empty for the second flush.
    const NoteCase cases[] = {
        {"stripnote", 2, {{1, "0"}, {0, "60"}, {1, "90"}, {0, "61"}}, {"out1: 90", "out0: 61"}},
        {"poly 2", 3, {{1, "100"}, {0, "60"}, {0, "62"}, {0, "64"}, {1, "0"}, {0, "60"}, {0, "70"}},
         {"out2: 100", "out1: 60", "out0: 1", "out2: 100", "out1: 62", "out0: 2", "out2: 0", "out1: 60", "out0: 1"}},
        {"poly 2 1", 3, {{1, "100"}, {0, "60"}, {0, "62"}, {0, "64"}},
         {"out2: 100", "out1: 60", "out0: 1", "out2: 100", "out1: 62", "out0: 2", "out2: 0", "out1: 60", "out0: 1",
          "out2: 100", "out1: 64", "out0: 1"}},
        // The unused voice with the smallest serial: voice 3, never used (0), before the freed ones.
        {"poly 3", 3, {{1, "1"}, {0, "10"}, {0, "20"}, {1, "0"}, {0, "20"}, {0, "10"}, {1, "1"}, {0, "30"}, {1, "0"}, {0, "99"}},
         {"out2: 1", "out1: 10", "out0: 1", "out2: 1", "out1: 20", "out0: 2", "out2: 0", "out1: 20", "out0: 2",
          "out2: 0", "out1: 10", "out0: 1", "out2: 1", "out1: 30", "out0: 3"}},
        {"poly 2", 3, {{1, "1"}, {0, "10"}, {0, "20"}, {0, "stop"}, {0, "clear"}},
         {"out2: 1", "out1: 10", "out0: 1", "out2: 1", "out1: 20", "out0: 2", "out2: 0", "out1: 10", "out0: 1",
          "out2: 0", "out1: 20", "out0: 2"}},
        {"bag", 1, {{1, "1"}, {0, "5"}, {0, "5"}, {0, "7"}, {1, "0"}, {0, "5"}, {0, "8"}, {0, "flush"}, {0, "flush"}},
         {"out0: 5", "out0: 7"}},
        {"bag", 1, {{1, "1"}, {0, "5"}, {0, "clear"}, {0, "flush"}}, {}},
    };
    for (const NoteCase& c : cases)
    {
        SCOPED_TRACE(c.box);
        t_object* box = Box(c.box, c.outlets);
        ASSERT_NE(box, nullptr);
        for (const Input& in : c.inputs)
            Send(box, in.message, in.inlet);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(NoteObjectsTest, MakenoteSendsEachNoteOffAfterItsDuration)
{
    // Velocity 80 and a duration of 100 ms.
    t_object* box = Box("makenote 80 100", 2);
    ASSERT_NE(box, nullptr);
    Send(box, "60");
    At(0.050);
    Send(box, "60"); // the same pitch again: a second note-off of its own
    EXPECT_EQ(Take(), (Lines{"out1: 80", "out0: 60", "out1: 80", "out0: 60"}));
    // The note-offs are due at 0 + 100 = 100 ms and 50 + 100 = 150 ms, so nothing may fire yet.
    At(0.099);
    EXPECT_EQ(Take(), Lines{});
    At(0.100);
    EXPECT_EQ(Take(), (Lines{"out1: 0", "out0: 60"}));
    At(0.150);
    EXPECT_EQ(Take(), (Lines{"out1: 0", "out0: 60"}));

    Send(box, "-100", 2); // a negative duration: at the next clock advance
    Send(box, "61");
    // Drops the note-on lines, so that the next check sees the note-off alone.
    Take();
    At(0.150);
    EXPECT_EQ(Take(), (Lines{"out1: 0", "out0: 61"}));

    Send(box, "1000", 2);
    Send(box, "1");
    Send(box, "2");
    Send(box, "0", 1);
    Send(box, "3"); // velocity 0: nothing
    Take();
    Send(box, "stop"); // newest first
    EXPECT_EQ(Take(), (Lines{"out1: 0", "out0: 2", "out1: 0", "out0: 1"}));
    // Velocity is still 0 from above, and without this pitch 4 would start no note for "clear" to
    // cancel.
    Send(box, "80", 1);
    Send(box, "4");
    Send(box, "clear");
    Take();
    // Well past 0.15 + 1 = 1.15 s, when the note-off of pitch 4 would have been due.
    At(2.0);
    EXPECT_EQ(Take(), Lines{});
}

} // namespace
} // namespace ZoPd
