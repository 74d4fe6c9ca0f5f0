/*
 * Drives table, randweighted, coll and tab reader and writer boxes with text messages and compares
 * what came out. A test of one box makes it with Box, feeds it with Send or SendBang and reads its
 * outlets as "out0: ..." lines from Take. Tests that need connections, subpatches or deletion load
 * a whole patch text with Patch, where probe boxes put their own name before each line. Output
 * piles up in the shared received list until Take or an explicit clear empties it, so a test must
 * drain one step before it checks the next.
 */
#include "ObjectTestSupport.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cObjectFixture;
using PdTest::Received;
using PdTest::Sym;
using Lines = std::vector<std::string>;

class TableObjectsTest : public ::testing::Test, public cObjectFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
};

struct Input
{
    int inlet;
    const char* message;
};

// One box and its script. The inputs go in order and the output is taken once at the end, so
// expected holds the lines of the whole script.
struct TableCase
{
    const char* box;
    std::vector<Input> inputs;
    Lines expected;
};

TEST_F(TableObjectsTest, TablesWriteOnlyWhatFitsAndReadBack)
{
    // In t3 the symbol x counts as 0 and the table shrinks to the two values given, so index 1
    // reads 0 and index 2 sends nothing. In t4 the values 2 -4 2 have a largest magnitude of 4, so
    // normalize 2 halves them to 1 -2 1.
    const TableCase cases[] = {
        {"table t1 2 8", {{0, "resize 9"}, {0, "resize 3"}, {0, "2 5"}, {0, "tolist"}}, {"out0: 0 0 5"}},
        {"table t2 4", {{0, "3 1 2"}, {0, "2 1 2"}, {0, "-1 9"}, {0, "tolist"}}, {"out0: 0 0 1 2"}},
        {"table t3 4", {{0, "fromlist 1 2 3 4 5"}, {0, "fromlist 7 x"}, {0, "tolist"}, {0, "1"}, {0, "2"}},
         {"out0: 7 0", "out0: 0"}},
        {"table t4 3", {{0, "const 2"}, {0, "1 -4"}, {0, "normalize 2"}, {0, "tolist"}}, {"out0: 1 -2 1"}},
        {"table t5 3", {{0, "normalize 5"}, {0, "tolist"}}, {"out0: 0 0 0"}}, // zeros stay zeros
        {"table", {{0, "0 3"}, {0, "0"}, {0, "setproperties 1 2"}}, {"out0: 3"}},
    };
    for (const TableCase& c : cases)
    {
        SCOPED_TRACE(c.box);
        t_object* box = Box(c.box);
        ASSERT_NE(box, nullptr);
        for (const Input& in : c.inputs)
            Send(box, in.message, in.inlet);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(TableObjectsTest, CreationChecksItsArgumentsAndTheName)
{
    // Refused in turn: a second size below the first, a number as the name, a symbol as a size,
    // too many arguments, and a symbol as the second size.
    for (const char* bad : {"table t 4 2", "table 4", "table t x", "table t 1 2 3", "table t 1 x"})
        EXPECT_EQ(Box(bad), nullptr) << bad;
    ASSERT_NE(Box("table t 2"), nullptr);
    EXPECT_EQ(Box("table t 3"), nullptr);
    // Only a table claims its name for itself: randweighted takes the same name beside the table,
    // and then once more.
    EXPECT_NE(Box("randweighted t 3"), nullptr);
    EXPECT_NE(Box("randweighted t 3"), nullptr);
}

// A table, randweighted or coll deleted inside a walk (its canvas cleared by a message box)
// gives back every binding it had, its "#A" or "#C" among them, when it is freed.
TEST_F(TableObjectsTest, OneDeletedInsideAWalkLetsGoOfEveryNameWhenFreed)
{
    for (const char* box : {"table tt 4", "randweighted rw 3", "coll cc"})
    {
        SCOPED_TRACE(box);
        // Taken before the patch loads, so the final comparison covers the bindings of the
        // canvases as well as those of the box.
        const uint32_t bindings = engine.engine.table.GetBindingCount();
        t_canvas* c = Patch(std::string("#N canvas 0 0 450 300 12;\n#N canvas 0 0 450 300 sub 0;\n#X obj 10 10 ") +
                            box + ";\n#X restore 10 10 pd sub;\n#X msg 10 40 \\; pd-sub clear;\n");
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->objects, nullptr);
        ASSERT_NE(c->objects->next, nullptr);
        // The second object is the message box. Its escaped semicolon sends "clear" to the
        // receiver pd-sub, so the box under test is deleted while this bang is still being
        // delivered.
        SendBang(c->objects->next);
        EXPECT_EQ(AsCanvas(c->objects)->objects, nullptr) << "cleared";
        FreeReceiver(c);
        EXPECT_EQ(engine.engine.table.GetBindingCount(), bindings);
    }
}

TEST_F(TableObjectsTest, ReadersAndWritersFindTheTableByName)
{
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 tabwrite tab;\n#X obj 10 40 tabread tab;\n"
                        "#X obj 10 70 tabread4 tab;\n#X obj 10 100 probe r;\n#X obj 60 100 probe r4;\n"
                        "#X connect 1 0 3 0;\n#X connect 2 0 4 0;\n");
    ASSERT_NE(c, nullptr);
    // The list follows the order of the records, so next steps from tabwrite to tabread to
    // tabread4. The numbers in the connect records count the same way, from 0.
    t_object* writer = c->objects;
    t_object* reader = writer->next;
    t_object* reader4 = reader->next;
    Send(reader, "0"); // no table: nothing
    t_canvas* owner = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 table tab 6;\n");
    ASSERT_NE(owner, nullptr);
    // Each value is the square of its index, so a wrong index shows in the result.
    Send(writer, "fromlist 0 1 4 9 16 25");
    // The right inlet only stores the index; the float sent next to the left inlet does the write.
    Send(writer, "2", 1);
    Send(writer, "5"); // value 2 becomes 5
    // The index is held within the table and its fraction dropped: -5 reads value 0, 1e6 reads the
    // last value, 25, and 2.7 reads value 2, now 5.
    Send(reader, "-5");
    Send(reader, "1e6");
    Send(reader, "2.7");
    EXPECT_EQ(Take(), (Lines{"r: 0", "r: 25", "r: 5"}));
    // Four-point interpolation between values 1 and 2 at 1.5: 1, 5, 9 around it and 0 before.
    Send(reader4, "1.5");
    // Interpolation needs a neighbour on each side, so in this table of six 0.5 reads value 1 and
    // 10 reads value 4, which is 16.
    Send(reader4, "0.5");
    Send(reader4, "10");
    ASSERT_EQ(received.size(), 3u);
    // b + f((c - b) - 0.1666667(1 - f)((d - a - 3(c - b))f + (d + 2a - 3b))) with a 0, b 1, c 5,
    // d 9, f 0.5: 1 + 0.5(4 - 0.0833333(-1.5 + 6)) = 2.8125
    EXPECT_FLOAT_EQ(received[0].floats.at(0), 2.8125f);
    EXPECT_EQ(received[1].floats.at(0), 1.0f);
    EXPECT_EQ(received[2].floats.at(0), 16.0f);
    // These results were read in place, without Take, and would otherwise turn up in the next
    // Take.
    received.clear();
    Send(writer, "symbol x");
    DeleteFromCanvas(owner, owner->objects);
    Send(reader, "1");
    EXPECT_EQ(Take(), Lines{});
    ASSERT_NE(Box("table tab 2"), nullptr); // a new table of the name serves them again
    Send(writer, "1", 1);
    Send(writer, "3");
    Send(reader, "1");
    EXPECT_EQ(Take(), (Lines{"r: 3"}));
}

TEST_F(TableObjectsTest, AnArrayRecordMakesATableAndHashANamesTheNewest)
{
    // The "#A" record gives a start index, 0, and then the values 1 2 3, so index 2 reads 3. The
    // array counts as object 0 in the connect record.
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X array arr 3 float 0;\n#A 0 1 2 3;\n"
                        "#X obj 10 40 tabread arr;\n#X obj 10 70 probe r;\n#X connect 1 0 2 0;\n");
    ASSERT_NE(c, nullptr);
    t_object* reader = c->objects->next;
    Send(reader, "2");
    EXPECT_EQ(Take(), (Lines{"r: 3"}));
}

// Counts the messages that are exactly one float equal to index; a message of another shape is not
// counted.
int Chosen(const std::vector<Received>& received, float index)
{
    int n = 0;
    for (const Received& m : received)
        n += m.floats.size() == 1 && m.floats[0] == index;
    return n;
}

TEST_F(TableObjectsTest, RandWeightedChoosesByWeight)
{
    t_object* box = Box("randweighted w 3");
    ASSERT_NE(box, nullptr);
    // A fixed seed makes the statistical checks below repeatable.
    Send(box, "seed 1234");
    // Start index 0, then the weights 0, 3 and 1: index 0 must never be drawn.
    Send(box, "0 0 3 1");
    constexpr int kDraws = 30000;
    for (int i = 0; i < kDraws; ++i)
        SendBang(box);
    ASSERT_EQ(received.size(), size_t(kDraws));
    EXPECT_EQ(Chosen(received, 0), 0);
    // Expected 3/4 and 1/4 of the draws; one degree of freedom, p = 0.001: 10.83.
    const double one = Chosen(received, 1), two = Chosen(received, 2);
    // Squared deviation over expected count, summed. Counts of 22600 and 7400 would give 0.44 +
    // 1.33 = 1.78, well under the limit.
    const double chi2 = (one - 22500) * (one - 22500) / 22500 + (two - 7500) * (two - 7500) / 7500;
    EXPECT_LT(chi2, 10.83) << one << " " << two;
    received.clear();

    // No positive weight: every index equally likely (two degrees of freedom: 13.82).
    Send(box, "const 0");
    for (int i = 0; i < kDraws; ++i)
        SendBang(box);
    double chi2Even = 0;
    for (float index : {0.0f, 1.0f, 2.0f})
    {
        const double n = Chosen(received, index);
        chi2Even += (n - 10000) * (n - 10000) / 10000;
    }
    EXPECT_LT(chi2Even, 13.82);
    received.clear();

    // The same seed gives the same choices.
    Send(box, "0 0 3 1");
    std::vector<float> first, second;
    for (std::vector<float>* run : {&first, &second})
    {
        Send(box, "seed 99");
        for (int i = 0; i < 20; ++i)
            SendBang(box);
        for (const Received& m : received)
            run->push_back(m.floats.at(0));
        // Without this the second run would also hold the draws of the first and the two could not
        // be equal.
        received.clear();
    }
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace ZoPd
