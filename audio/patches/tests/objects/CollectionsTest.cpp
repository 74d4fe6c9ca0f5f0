/*
 * Tests the keyed store coll, and the boxes collwrite and collread that reach it by name, by
 * sending message text and comparing the recorded output lines in order. A coll sends a found
 * entry's key from outlet 1 and then its values from outlet 0. Refused messages and failed lookups
 * send nothing, so a line absent from an expected list matters as much as one present.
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
using PdTest::Sym;
using Lines = std::vector<std::string>;

class CollectionsTest : public ::testing::Test, public cObjectFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
};

struct Input
{
    int inlet;
    const char* message;
};

struct CollCase
{
    const char* box;
    std::vector<Input> inputs;
    Lines expected;
};

TEST_F(CollectionsTest, CollStoresQueriesAndSortsWithinItsCapacity)
{
    // The first case holds 2 entries, so key 3 is dropped, while key 1 is replaced and the length
    // stays 2. In the second, the init text sets the limits: two entries of up to two values, so
    // "3 5" and "2 7 8 9" are refused. Keys match by number, so 0 finds -0. An ascending sort puts
    // words before numbers, and down reverses that. Length with a key counts that entry's values,
    // and nth counts from 1.
    const CollCase cases[] = {
        {"coll tbl 2 3",
         {{0, "1 a b c"}, {0, "2 x"}, {0, "3 y"}, {0, "1 q"}, {0, "2 1 2 3 4"}, {0, "1"}, {0, "3"}, {0, "length"}},
         {"out1: 1", "out0: symbol q", "out0: 2"}},
        {"coll init : 1 10 20 \\, 2 30",
         {{0, "3 5"}, {0, "2 7 8 9"}, {0, "dump"}, {0, "length 1"}},
         {"out1: 1", "out0: 10 20", "out1: 2", "out0: 30", "out0: 2"}},
        {"coll 4 2", {{0, "-0 neg"}, {0, "0"}, {0, "list foo 1 2"}, {0, "symbol foo"}},
         {"out1: -0", "out0: symbol neg", "out1: symbol foo", "out0: 1 2"}},
        {"coll 4", {{0, "3 c"}, {0, "list b x"}, {0, "1 a"}, {0, "list a y"}, {0, "sort"}, {0, "dump"}},
         {"out1: symbol a", "out0: symbol y", "out1: symbol b", "out0: symbol x", "out1: 1", "out0: symbol a",
          "out1: 3", "out0: symbol c"}},
        {"coll 4", {{0, "3 c"}, {0, "list b x"}, {0, "1 a"}, {0, "list a y"}, {0, "sort 0 down"}, {0, "dump"}},
         {"out1: 3", "out0: symbol c", "out1: 1", "out0: symbol a", "out1: symbol b", "out0: symbol x",
          "out1: symbol a", "out0: symbol y"}},
        // By the second value; an entry without one sorts last, equal ones keep their order.
        {"coll 4 2", {{0, "1 z 5"}, {0, "2 z"}, {0, "3 z 1"}, {0, "4 y 1"}, {0, "sort 2"}, {0, "dump"}},
         {"out1: 3", "out0: list z 1", "out1: 4", "out0: list y 1", "out1: 1", "out0: list z 5", "out1: 2",
          "out0: symbol z"}},
        {"coll", {{0, "dump"}, {0, "1 a"}, {0, "length"}}, {"out0: 0"}}, // no capacity: nothing is kept
        {"coll 2 3", {{0, "1 a b c"}, {0, "nth 1 0"}, {0, "nth 1 4"}, {0, "nth 1 2"}, {0, "nth 2 1"}, {0, "nth 1"}},
         {"out0: symbol b"}},
        {"coll 3", {{0, "1 a"}, {0, "2 b"}, {0, "delete 1"}, {0, "delete 2 3"}, {0, "1"}, {0, "2"}, {0, "length"}},
         {"out1: 2", "out0: symbol b", "out0: 1"}},
        {"coll 3", {{0, "1 a"}, {0, "clear"}, {0, "1"}, {0, "1 b"}, {0, "dump"}}, {"out1: 1", "out0: symbol b"}},
    };
    // Each case gets a new box, so entries do not carry over, and the output is taken once after
    // all inputs.
    for (const CollCase& c : cases)
    {
        SCOPED_TRACE(c.box);
        t_object* box = Box(c.box, 2);
        ASSERT_NE(box, nullptr);
        for (const Input& in : c.inputs)
            Send(box, in.message, in.inlet);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(CollectionsTest, ReadersAndWritersFindTheirCollByName)
{
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 collwrite tbl;\n#X obj 10 40 collread tbl;\n"
                        "#X obj 10 70 probe r;\n#X connect 1 0 2 0;\n");
    ASSERT_NE(c, nullptr);
    // Objects are listed in the order the patch text creates them: collwrite, then collread.
    t_object* writer = c->objects;
    t_object* reader = writer->next;
    Send(writer, "1 a"); // no coll yet: nothing
    Send(reader, "1");
    EXPECT_EQ(Take(), Lines{});

    t_canvas* owner = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 coll tbl 4 2;\n");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(Box("coll tbl 4"), nullptr); // the name is taken
    Send(writer, "1 a");
    Send(writer, "5"); // a key alone: no values
    Send(writer, "list");
    Send(reader, "1");
    Send(reader, "length");
    // Key 5 was stored without values, so it counts towards the length of 2 but has a length of 0
    // itself.
    Send(reader, "length 5");
    Send(reader, "nth 1 1");
    EXPECT_EQ(Take(), (Lines{"r: symbol a", "r: 2", "r: 0", "r: symbol a"}));
    Send(writer, "delete 1");
    Send(reader, "1");
    Send(writer, "clear");
    Send(reader, "length");
    EXPECT_EQ(Take(), (Lines{"r: 0"}));

    // A new coll of the name serves the same reader and writer.
    DeleteFromCanvas(owner, owner->objects);
    Send(writer, "2 b");
    // Deleting the first coll freed the name, so a box that was refused earlier can be made now.
    ASSERT_NE(Box("coll tbl 4 2"), nullptr);
    Send(writer, "2 c");
    Send(reader, "2");
    EXPECT_EQ(Take(), (Lines{"r: symbol c"}));
}

TEST_F(CollectionsTest, ADumpVisitsTheEntriesPresentWhenItBegan)
{
    // Each key sent during the dump deletes entry 2 and adds entry 4.
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 coll 4;\n#X obj 10 40 probe v;\n"
                        "#X obj 100 40 probe k;\n#X msg 100 70 delete 2 \\, 4 d;\n"
                        "#X connect 0 0 1 0;\n#X connect 0 1 2 0;\n#X connect 0 1 3 0;\n#X connect 3 0 0 0;\n");
    // The key goes out before the values, to probe k and then to the message box, whose two
    // messages re-enter coll in mid-dump. At key 1, entry 2 is deleted, so this dump skips it;
    // entry 4 is added but first visited by the second dump, where it is present from the start.
    ASSERT_NE(c, nullptr);
    t_object* coll = c->objects;
    for (const char* m : {"1 a", "2 b", "3 c"})
        Send(coll, m);
    Send(coll, "dump");
    EXPECT_EQ(Take(), (Lines{"k: 1", "v: symbol a", "k: 3", "v: symbol c"}));
    Send(coll, "dump");
    EXPECT_EQ(Take(), (Lines{"k: 1", "v: symbol a", "k: 3", "v: symbol c", "k: 4", "v: symbol d"}));
}

TEST_F(CollectionsTest, TheNewestCollReceivesWhatIsSentToHashC)
{
    t_object* first = Box("coll 2", 2);
    t_object* second = Box("coll 2", 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    t_atom entry[] = {FloatAtom(1), SymbolAtom(Sym("x"))};
    // The first atom is the key, so this stores x under 1. The two lookups below give one pair of
    // lines; had both boxes taken the list, there would be two.
    SendListToName(Sym("#C"), 2, entry);
    Send(first, "1");
    Send(second, "1");
    EXPECT_EQ(Take(), (Lines{"out1: 1", "out0: symbol x"}));
}

} // namespace
} // namespace ZoPd
