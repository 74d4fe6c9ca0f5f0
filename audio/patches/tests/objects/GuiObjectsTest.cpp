/*
 * Sends messages to the bng, tgl, slider and function boxes and compares the printed output with
 * the expected lines. The table test builds one box per row with Box, sends its inputs in order
 * and compares the whole output in a single step, so order counts as well as values. The tests of
 * names, loading and saving write a whole patch instead and reach its boxes through the canvas's
 * object list, which follows the order of the #X obj lines. Engine and received lines live in the
 * fixture, which gtest builds anew for each test.
 */
#include "ObjectTestSupport.h"

#include "audio/patches/Binbuf.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cObjectFixture;
using Lines = std::vector<std::string>;

class GuiObjectsTest : public ::testing::Test, public cObjectFixture
{
protected:
    // Checked here because ASSERT macros cannot be used in a constructor; a failure here also
    // keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(engine.ready); }
};

struct Input
{
    int inlet;
    const char* message;
};

struct GuiCase
{
    const char* box;
    std::vector<Input> inputs;
    Lines expected;
};

// Saved argument lists of the editor (14 for bng and tgl, 18 or 19 for sliders).
TEST_F(GuiObjectsTest, ObjectsBehaveAsLogic)
{
    // A tgl remembers its last nonzero value: after 5, bangs alternate 0 and 5, and an incoming 0
    // does not replace the 5. The saved toggle ends in "1 3", on with nonzero value 3, so its
    // first bang gives 0 and the next 3. The function with points (0, 0), (0.5, 1), (1, 0)
    // interpolates: 0.25 lies halfway up the first segment and gives 0.5, while 2 and -1 take the
    // value of the nearer end point.
    const GuiCase cases[] = {
        {"bng", {{0, "bang"}, {0, "5"}, {0, "symbol x"}, {0, "1 2"}, {0, "foo"}},
         {"out0: bang", "out0: bang", "out0: bang", "out0: bang", "out0: bang"}},
        {"tgl", {{0, "5"}, {0, "bang"}, {0, "bang"}, {0, "0"}, {0, "bang"}}, {"out0: 5", "out0: 0", "out0: 5", "out0: 0", "out0: 5"}},
        {"toggle 15 0 empty empty empty 17 7 0 10 -262144 -1 -1 1 3", {{0, "bang"}, {0, "bang"}}, {"out0: 0", "out0: 3"}},
        {"hsl", {{0, "200"}, {0, "-3"}, {0, "64.5"}, {0, "bang"}}, {"out0: 127", "out0: 0", "out0: 64.5", "out0: 64.5"}},
        // Minimum above maximum: exchanged.
        {"vsl 15 128 10 -10 0 0 empty empty empty 0 -9 0 10 -262144 -1 -1 0 1", {{0, "20"}, {0, "-20"}},
         {"out0: 10", "out0: -10"}},
        {"function", {{0, "0.5"}}, {"out0: 0"}},
        {"function 200 100 3549 0 4080 0 1 0 1 0 0 0.5 1 1 0", {{0, "0.25"}, {0, "2"}, {0, "0.5"}, {0, "-1"}},
         {"out0: 0.5", "out0: 0", "out0: 1", "out0: 0"}},
        // Input 0..10 onto output 100..300; a single last argument is ignored.
        {"function 200 100 0 0 0 0 1 0 1 0 0 1 1 7",
         {{0, "inrange 10 0"}, {0, "outrange 100 300"}, {0, "5"}, {0, "inrange 3 3"}, {0, "10"}},
         {"out0: 200", "out0: 300"}},
    };
    for (const GuiCase& c : cases)
    {
        SCOPED_TRACE(c.box);
        t_object* box = Box(c.box);
        ASSERT_NE(box, nullptr);
        for (const Input& in : c.inputs)
            Send(box, in.message, in.inlet);
        // Take also empties the record, so the next row starts without this row's lines.
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(GuiObjectsTest, FunctionsWithBadArgumentsAreNotCreated)
{
    // No arguments at all is accepted in the table above, but 1, 5 or 8 of them are too few, and a
    // symbol among the numbers is refused too.
    for (const char* bad : {"function 1", "function 1 2 3 4 5", "function 1 2 3 4 5 6 7 8",
                            "function 200 100 3549 0 4080 0 1 0 x", "function 200 100 3549 0 4080 0 1 0 1 0 y"})
        EXPECT_EQ(Box(bad), nullptr) << bad;
}

TEST_F(GuiObjectsTest, OutputsAlsoGoToTheSendNameUnlessItIsTheReceiveName)
{
    // The four GUI boxes have no wires, so whatever the probes show travelled by name through the
    // two r boxes.
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n"
                        "#X obj 10 10 bng 15 250 50 0 out in empty 17 7 0 10 -262144 -1 -1;\n"
                        "#X obj 10 40 bng 15 250 50 0 same same empty 17 7 0 10 -262144 -1 -1;\n"
                        "#X obj 10 70 tgl 15 0 out empty empty 17 7 0 10 -262144 -1 -1 0 9;\n"
                        "#X obj 10 100 hsl 128 15 0 100 0 0 out empty empty -2 -8 0 10 -262144 -1 -1 0 1;\n"
                        "#X obj 100 10 r out;\n#X obj 100 40 probe named;\n#X obj 200 10 r same;\n"
                        "#X obj 200 40 probe same;\n#X connect 4 0 5 0;\n#X connect 6 0 7 0;\n");
    ASSERT_NE(c, nullptr);
    t_object* bng = c->objects;
    t_object* bngSame = bng->next;
    t_object* tgl = bngSame->next;
    t_object* hsl = tgl->next;
    SendBang(bng);
    SendBang(bngSame);
    SendBang(tgl);
    SendFloat(hsl, 42);
    // There is no "same:" line, although the second bng was banged and a probe listens to that
    // name. The tgl starts at 0, so its bang sends the saved nonzero value 9.
    EXPECT_EQ(Take(), (Lines{"named: bang", "named: 9", "named: 42"}));
}

TEST_F(GuiObjectsTest, LoadbangFiresOnlyWithInit)
{
    // The slider's saved value 6350 is in hundredths of a step: (127 - 0) x 6350 / (128 - 1) / 100
    // = 63.5.
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n"
                        "#X obj 10 10 hsl 128 15 0 127 0 1 empty empty empty -2 -8 0 10 -262144 -1 -1 6350 1;\n"
                        "#X obj 10 40 probe s;\n"
                        "#X obj 100 10 tgl 15 1 empty empty empty 17 7 0 10 -262144 -1 -1 1 4;\n"
                        "#X obj 100 40 probe t;\n"
                        "#X obj 200 10 bng 15 250 50 0 empty empty empty 17 7 0 10 -262144 -1 -1;\n"
                        "#X obj 200 40 probe b;\n"
                        "#X connect 0 0 1 0;\n#X connect 2 0 3 0;\n#X connect 4 0 5 0;\n");
    ASSERT_NE(c, nullptr);
    // Loading with Patch sends nothing by itself, otherwise each value would show twice below.
    CanvasLoadbang(c);
    // The tgl's saved 1 comes out as its nonzero value 4. The bng has init 0 and stays silent, so
    // its probe adds no line.
    EXPECT_EQ(Take(), (Lines{"s: 63.5", "t: 4"}));
}

TEST_F(GuiObjectsTest, AFunctionSavesItsArgumentsAndPoints)
{
    // The ranges -1..2 and 0..5 differ from 0..1, so a save that wrote fixed ranges would not
    // match.
    t_canvas* c = Patch("#N canvas 0 0 450 300 12;\n#X obj 30 40 function 150 80 1 2 3 -1 2 0 5 0 0 1 0.5;\n");
    ASSERT_NE(c, nullptr);
    t_binbuf* b = NewBinbuf();
    c->objects->cls->saveFunction(c->objects, b);
    char* text = nullptr;
    size_t length = 0;
    ASSERT_TRUE(ToText(b, &text, &length));
    EXPECT_EQ(std::string(text, length), "#X obj 30 40 function 150 80 1 2 3 -1 2 0 5 0 0 1 0.5;\n");
    // The text belongs to the caller and is given back with its length.
    PdFree(text, length);
    FreeBinbuf(b);
}

} // namespace
} // namespace ZoPd
