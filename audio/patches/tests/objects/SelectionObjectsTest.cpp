#include "ObjectTestSupport.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/objects/SelectionObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cObjectFixture;
using Lines = std::vector<std::string>;

class SelectionObjectsTest : public ::testing::Test, public cObjectFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
};

struct Input
{
    int inlet;
    const char* message;
};

struct FlowCase
{
    const char* box;
    int outlets;
    std::vector<Input> inputs;
    Lines expected;
};

TEST_F(SelectionObjectsTest, ObjectsSendWhereTheirRulesSay)
{
    const FlowCase cases[] = {
        {"select 1 2 3", 4, {{0, "2"}, {0, "4"}}, {"out1: bang", "out3: 4"}},
        {"sel", 2, {{0, "0"}, {0, "1"}}, {"out0: bang", "out1: 1"}},
        {"select 5", 2, {{1, "6"}, {0, "6"}, {0, "5"}}, {"out0: bang", "out1: 5"}},
        {"select a b", 3, {{0, "symbol b"}, {0, "symbol c"}, {0, "3"}}, {"out1: bang", "out2: symbol c", "out2: 3"}},
        {"select a 2", 3, {{0, "symbol"}}, {"out1: bang"}}, // 2 read as a symbol: the empty one
        {"route 1 2", 3, {{0, "2 foo 7"}, {0, "2 5 6"}, {0, "1"}, {0, "3 4"}, {0, "foo 1"}},
         {"out1: foo 7", "out1: 5 6", "out0: bang", "out2: 3 4", "out2: foo 1"}},
        {"route bang float symbol list", 5,
         {{0, "bang"}, {0, "4"}, {0, "symbol x"}, {0, "list 1 2"}, {0, "list a 2"}},
         {"out0: bang", "out1: 4", "out2: symbol x", "out3: 1 2", "out3: a 2"}},
        {"route foo bar", 3, {{0, "bar 1 2"}, {0, "foo baz 3"}, {0, "qux 1"}, {0, "foo"}},
         {"out1: 1 2", "out0: baz 3", "out2: qux 1", "out0: bang"}},
        {"pack 0 s", 1, {{1, "symbol hey"}, {0, "1"}, {0, "symbol nope"}}, {"out0: 1 hey"}},
        {"pack", 1, {{0, "3 4"}, {1, "5"}, {0, "bang"}, {0, "foo 9"}}, {"out0: 3 4", "out0: 3 5"}},
        {"pack s f", 1, {{0, "foo 9"}, {0, "symbol x"}}, {"out0: list foo 9", "out0: list x 9"}},
        {"unpack", 2, {{0, "foo 3"}, {0, "1 2 3"}}, {"out1: 3", "out1: 2", "out0: 1"}},
        {"unpack s f", 2, {{0, "bar 4"}, {0, "5 6"}}, {"out1: 4", "out0: symbol bar", "out1: 6"}},
        {"trigger b f s", 3, {{0, "5"}}, {"out2: symbol float", "out1: 5", "out0: bang"}},
        {"t a l b", 3, {{0, "foo 1"}, {0, "symbol q"}},
         {"out2: bang", "out0: foo 1", "out2: bang", "out1: symbol q", "out0: symbol q"}},
        {"t", 2, {{0, "7"}}, {"out1: bang", "out0: bang"}},
        {"t f s", 2, {{0, "bang"}}, {"out1: symbol ", "out0: 0"}},
        {"spigot", 1, {{0, "1"}, {1, "1"}, {0, "2"}, {0, "a b"}, {1, "0"}, {0, "3"}}, {"out0: 2", "out0: a b"}},
        {"gate 2 2.9", 2, {{0, "1"}, {1, "7"}, {0, "symbol x"}, {1, "0"}, {0, "3"}, {1, "1"}, {0, "foo"}},
         {"out1: 1", "out1: symbol x", "out0: foo"}},
        {"switch 3", 1, {{3, "2"}, {0, "1"}, {1, "2"}, {2, "3"}, {3, "0"}, {1, "4"}}, {"out0: 2"}},
        {"switch 2 9", 1, {{1, "5"}, {0, "6"}}, {"out0: 5"}}, // the open number is held to the count
        {"moses 5", 2, {{0, "4.9"}, {0, "5"}, {1, "0"}, {0, "-1"}}, {"out0: 4.9", "out1: 5", "out0: -1"}},
        {"until", 1, {{0, "3"}, {0, "0"}}, {"out0: bang", "out0: bang", "out0: bang"}},
        {"swap 3", 2, {{0, "1"}, {1, "4"}, {0, "bang"}}, {"out1: 1", "out0: 3", "out1: 1", "out0: 4"}},
        {"fswap", 2, {{0, "2"}}, {"out1: 2", "out0: 0"}},
        {"change", 1, {{0, "1"}, {0, "1"}, {0, "2"}, {0, "set 5"}, {0, "5"}, {0, "bang"}}, {"out0: 1", "out0: 2", "out0: 5"}},
        {"makefilename", 1, {{0, "7"}}, {"out0: symbol file.7"}},
        {"makefilename snd%03d.wav", 1, {{0, "7.9"}, {0, "-3"}}, {"out0: symbol snd007.wav", "out0: symbol snd-03.wav"}},
        {"makefilename %s-x", 1, {{0, "symbol a"}, {0, "3"}}, {"out0: symbol a-x"}},
        {"makefilename %s-%s", 1, {{0, "symbol a"}}, {}},
        {"makefilename %n", 1, {{0, "1"}}, {}},
        {"makefilename %d%%", 1, {{0, "50"}, {0, "set %x"}, {0, "255"}}, {"out0: symbol 50%", "out0: symbol ff"}},
    };
    for (const FlowCase& c : cases)
    {
        SCOPED_TRACE(c.box);
        t_object* box = Box(c.box, c.outlets);
        ASSERT_NE(box, nullptr);
        for (const Input& in : c.inputs)
            Send(box, in.message, in.inlet);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(SelectionObjectsTest, UntilStopsAfterTheBangDuringWhichItWasToldTo)
{
    // Each bang counts; the second sends "bang2" back.
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 until;\n#X obj 10 40 f;\n#X obj 60 40 + 1;\n"
                        "#X obj 10 70 probe n;\n#X obj 10 100 sel 2;\n"
                        "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 2 0 1 1;\n#X connect 2 0 3 0;\n"
                        "#X connect 2 0 4 0;\n#X connect 4 0 0 1;\n");
    ASSERT_NE(c, nullptr);
    SendBang(c->objects); // unbounded: only "bang2" ends it
    EXPECT_EQ(Take(), (Lines{"n: 1", "n: 2"}));
}

TEST_F(SelectionObjectsTest, AnEndlessUntilInsideADeliveryEndsWithItsBudget)
{
    // "t b" puts the until inside a delivery; its bangs count up in a float, and the last count
    // waits in a second float for the probe.
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 10 10 t b;\n#X obj 10 40 until;\n#X obj 10 70 f;\n"
                        "#X obj 60 70 + 1;\n#X obj 10 100 f;\n#X obj 10 130 probe count;\n"
                        "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 2 0 3 0;\n#X connect 3 0 2 1;\n"
                        "#X connect 3 0 4 1;\n#X connect 4 0 5 0;\n");
    ASSERT_NE(c, nullptr);
    SendBang(c->objects); // returns: the loop ends once nothing more can be delivered
    SendBang(c->objects->next->next->next->next);
    // Four deliveries a bang within the budget of a million.
    const float count = TakeFloat();
    EXPECT_GT(count, 240000.0f);
    EXPECT_LE(count, 250000.0f);
}

// An until counting bangs into two floats: until, f, + 1, f, probe "count" (as above, without
// the "t b" in front).
const char* const kCountingUntil = "#N canvas 0 0 450 300 12;\n#X obj 10 40 until;\n#X obj 10 70 f;\n"
                                   "#X obj 60 70 + 1;\n#X obj 10 100 f;\n#X obj 10 130 probe count;\n"
                                   "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 2 0 1 1;\n"
                                   "#X connect 2 0 3 1;\n#X connect 3 0 4 0;\n";

TEST_F(SelectionObjectsTest, AnEndlessUntilSentFromTheTopEndsWithItsBudget)
{
    // Nothing outside is delivering: the loop is the outermost delivery and its bangs share one
    // budget (one for the loop, four a bang) instead of each bang starting a new one.
    SetDeliveryBudget(4001);
    t_canvas* c = Patch(kCountingUntil);
    ASSERT_NE(c, nullptr);
    SendBang(c->objects); // returns
    SetDeliveryBudget(kMaxDeliveriesPerMessage);
    SendBang(c->objects->next->next->next);
    EXPECT_EQ(TakeFloat(), 1000.0f); // 4,000 deliveries: 1,000 whole bangs
}

TEST_F(SelectionObjectsTest, AnUntilAtTheNestingLimitReturnsAtOnce)
{
    // "t b b" sends itself a bang through its right outlet down to the nesting limit, then its
    // left outlet starts the until at every depth on the way back: at the deepest ones its bangs
    // could reach nobody, so it must not loop there; higher up it runs to the budget.
    SetDeliveryBudget(20000);
    const std::string patch = std::string(kCountingUntil) + "#X obj 10 10 t b b;\n#X connect 5 1 5 0;\n"
                                                            "#X connect 5 0 0 0;\n";
    t_canvas* c = Patch(patch.c_str());
    ASSERT_NE(c, nullptr);
    t_object* trigger = c->objects;
    while (trigger->next)
        trigger = trigger->next;
    SendBang(trigger); // returns
    SetDeliveryBudget(kMaxDeliveriesPerMessage);
    SendBang(c->objects->next->next->next);
    const float count = TakeFloat();
    EXPECT_GT(count, 4000.0f); // most of the budget went to the loops' bangs
    EXPECT_LE(count, 5000.0f);
}

TEST_F(SelectionObjectsTest, FileNamesAreCutToTheirLimit)
{
    char out[kFileNameBytes + 1];
    // 1,995 characters of text and a number of 5 digits: 2,000.
    const std::string format = std::string(1995, 'a') + "%05d";
    ASSERT_TRUE(FormatFileName(format.c_str(), FloatAtom(7), out));
    EXPECT_EQ(std::string(out), std::string(kFileNameBytes, 'a'));
    ASSERT_TRUE(FormatFileName("%01024d", FloatAtom(7), out));
    EXPECT_EQ(std::string(out), std::string(kFileNameBytes, '0'));
    const std::pair<const char*, bool> formats[] = {
        {"%+8.3f", true}, {"%-5i|", true}, {"%#o", true}, {"%c", true}, {"%e", true}, {"%g", true},
        {"%s", false},    {"%ld", false},  {"%*d", false}, {"%5", false}, {"%", false}, {"plain", false},
        {"%d %d", false}, {"%1025d", false}, {"%.2000f", false},
    };
    for (const auto& [format, accepted] : formats)
        EXPECT_EQ(FormatFileName(format, FloatAtom(65), out), accepted) << format;
    ASSERT_TRUE(FormatFileName("%+8.3f", FloatAtom(65.7f), out));
    EXPECT_STREQ(out, " +65.000"); // the integer part, as C's printf("%+8.3f", 65.0)
    ASSERT_TRUE(FormatFileName("%c", FloatAtom(65), out));
    EXPECT_STREQ(out, "A");
}

} // namespace
} // namespace ZoPd
