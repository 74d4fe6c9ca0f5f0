/*
 * Loads small patches from text, sends messages to their boxes and compares what arrives at
 * recording print objects. Load puts the canvas header in front, so each test writes only the
 * records inside it. Boxes count from 0 in the order written, which is also the order of the
 * canvas's object list; connect records use those numbers, and the tests walk the list with next.
 * Saving, changing connections and feedback between named boxes are checked on the same fixture.
 */
#include "PatchTestSupport.h"

#include "audio/patches/Binbuf.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cPatchEngine;
using PdTest::Sym;

class BoxesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.ready);
        PdTest::InstallRecordingPrint(&lines);
    }
    t_canvas* Load(const std::string& body) { return engine.Load("#N canvas 0 0 450 300 12;\n" + body); }
    std::string Text(const t_binbuf* b)
    {
        char* text = nullptr;
        size_t length = 0;
        EXPECT_TRUE(ToText(b, &text, &length));
        std::string s(text, length);
        PdFree(text, length);
        return s;
    }

    cPatchEngine engine;
    std::vector<std::string> lines;
};

TEST_F(BoxesTest, MessageBoxSendsBeforeAndAfterItsSemicolon)
{
    // The escaped semicolon belongs to the box's text instead of ending the record. What stands
    // before it leaves through the outlet; after it, the first word names the receiver, here
    // "foo".
    t_canvas* c = Load("#X msg 10 10 1 2 \\; foo 3;\n#X obj 10 40 print out;\n#X connect 0 0 1 0;\n"
                       "#X obj 100 10 r foo;\n#X obj 100 40 print foo;\n#X connect 2 0 3 0;\n");
    ASSERT_NE(c, nullptr);
    SendBang(c->objects);
    EXPECT_EQ(lines, (std::vector<std::string>{"out: 1 2", "foo: 3"}));
}

TEST_F(BoxesTest, MessageBoxDollarsTakeTheIncomingAtoms)
{
    // The escape keeps $1 in the box's text at load time, to be filled by each incoming message.
    t_canvas* c = Load("#X msg 10 10 \\$1 5;\n#X obj 10 40 print out;\n#X connect 0 0 1 0;\n");
    ASSERT_NE(c, nullptr);
    SendFloat(c->objects, 7);
    t_atom nine = FloatAtom(9);
    // The selector "x" does not count as an argument, so $1 is 9.
    SendTypedMessage(c->objects, Sym("x"), 1, &nine);
    EXPECT_EQ(lines, (std::vector<std::string>{"out: 7 5", "out: 9 5"}));
}

TEST_F(BoxesTest, MessageBoxTextChanges)
{
    t_canvas* c = Load("#X msg 10 10 1 2;\n");
    ASSERT_NE(c, nullptr);
    t_object* m = c->objects;
    // "add" appends its atoms and closes them with a semicolon.
    SendFormattedMessage(m, Sym("add"), "f", 4.0);
    EXPECT_EQ(Text(m->text), "1 2 4;\n");
    SendFormattedMessage(m, Sym("set"), "s", Sym("a"));
    SendFormattedMessage(m, Sym("addcomma"), "");
    // A negative dollar number is raised to 0 and gives $0.
    SendFormattedMessage(m, Sym("adddollar"), "f", -2.0);
    SendFormattedMessage(m, Sym("addsemi"), "");
    SendFormattedMessage(m, Sym("adddollsym"), "s", Sym("1-x"));
    // Unlike "add", "add2" leaves the text open, so nothing follows the 3.
    SendFormattedMessage(m, Sym("add2"), "f", 3.0);
    EXPECT_EQ(Text(m->text), "a, $0;\n$1-x 3");
}

TEST_F(BoxesTest, AtomBoxWithAReceiveNameAnswersItsExpandedName)
{
    // The last three fields are label, receive name and send name, with "-" for none. A receive
    // name takes the place of the inlet, and a send name that of the outlet.
    t_canvas* c = Load("#X floatatom 10 10 5 0 0 0 - #0-in -;\n#X obj 10 40 print unused;\n"
                       "#X floatatom 100 10 5 0 0 0 - - -;\n#X obj 100 40 print f;\n#X connect 2 0 3 0;\n"
                       "#X symbolatom 200 10 10 0 0 0 - - -;\n#X obj 200 40 print s;\n#X connect 4 0 5 0;\n");
    ASSERT_NE(c, nullptr);
    t_object* received = c->objects;
    EXPECT_EQ(CountInlets(received), 0);
    EXPECT_EQ(CountOutlets(received), 1);
    // The box is bound under the expanded name: "#0" became 1000 for this canvas.
    EXPECT_EQ(FindReceiver(Sym("1000-in")), received);
    SendFloatToName(Sym("1000-in"), 4);
    // A box keeps its current value as the first atom of its own text.
    EXPECT_EQ(received->text->atoms[0].w.f, 4.0f);

    t_object* number = received->next->next;
    t_object* symbol = number->next->next;
    EXPECT_EQ(CountInlets(number), 1);
    // A symbol sent to a number box counts as 0, and a float sent to a symbol box as the symbol
    // "float".
    SendSymbol(number, Sym("x"));
    SendFloat(number, 2.5f);
    SendFloat(symbol, 1);
    // "set" stores the value without sending it; only the bang after it produces output.
    SendFormattedMessage(symbol, Sym("set"), "s", Sym("quiet"));
    SendBang(symbol);
    EXPECT_EQ(lines, (std::vector<std::string>{"f: 0", "f: 2.5", "s: symbol float", "s: symbol quiet"}));
}

TEST_F(BoxesTest, AtomBoxSendsToItsSendName)
{
    t_canvas* c = Load("#X floatatom 10 10 5 0 0 0 label - out;\n#X obj 100 10 r out;\n#X obj 100 40 print r;\n"
                       "#X connect 1 0 2 0;\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CountOutlets(c->objects), 0);
    SendFloat(c->objects, 3);
    EXPECT_EQ(lines, (std::vector<std::string>{"r: 3"}));
    // "param" gives it an outlet back and a receive name instead of the inlet.
    const t_atom params[] = {FloatAtom(8), FloatAtom(5), FloatAtom(1), SymbolAtom(Sym("-")), FloatAtom(1),
                             SymbolAtom(Sym("#0-r")), SymbolAtom(Sym("-"))};
    // The sixth atom is the receive name, expanded like one in a record, and the seventh is the
    // send name; "-" clears it.
    SendTypedMessage(c->objects, Sym("param"), 7, const_cast<t_atom*>(params));
    EXPECT_EQ(CountOutlets(c->objects), 1);
    EXPECT_EQ(CountInlets(c->objects), 0);
    EXPECT_EQ(FindReceiver(Sym("1000-r")), c->objects);
}

TEST_F(BoxesTest, ConnectOutsideTheCanvasChangesNothing)
{
    // Boxes 0 to 2 exist. The records name a missing target, a missing source, an outlet 3 and an
    // inlet 7 that the boxes lack, so no line may be made.
    t_canvas* c = Load("#X obj 10 10 f;\n#X obj 10 40 f;\n#X obj 10 70 print p;\n#X connect 0 0 5 0;\n"
                       "#X connect 5 0 0 0;\n#X connect 0 3 1 0;\n#X connect 0 0 1 7;\n");
    ASSERT_NE(c, nullptr);
    t_linetraverser t;
    StartLineTraverse(&t, c);
    EXPECT_EQ(NextLine(&t), nullptr);
}

TEST_F(BoxesTest, DisconnectRemovesTheNamedConnection)
{
    // The second disconnect names inlet 5, which matches no connection, so the line to "b" has to
    // survive.
    t_canvas* c = Load("#X msg 10 10 1;\n#X obj 10 40 print a;\n#X obj 60 40 print b;\n"
                       "#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n#X disconnect 0 0 1 0;\n#X disconnect 0 0 2 5;\n");
    ASSERT_NE(c, nullptr);
    SendBang(c->objects);
    EXPECT_EQ(lines, (std::vector<std::string>{"b: 1"}));
}

TEST_F(BoxesTest, BoxesSaveAsTheirRecords)
{
    // The body is written exactly as saving prints it, so the result can be compared whole.
    // Escapes must return, "#0-in" must stay unexpanded, and a box of an unknown class must keep
    // its text.
    const std::string body = "#X obj 10 20 f \\$1;\n#X msg 30 40 1 \\, 2 \\; foo \\$1;\n#X text 5 6 hello there;\n"
                             "#X floatatom 7 8 5 0 10 2 lab #0-in --out;\n#X obj 1 2 unknown thing;\n";
    t_canvas* c = Load(body);
    ASSERT_NE(c, nullptr);
    t_binbuf* b = NewBinbuf();
    for (t_object* y = c->objects; y; y = y->next)
        y->cls->saveFunction(y, b);
    EXPECT_EQ(Text(b), body);
    FreeBinbuf(b);
}

} // namespace
} // namespace ZoPd

namespace ZoPd {
namespace {

TEST_F(BoxesTest, AtomBoxesSendingToEachOtherStop)
{
    t_canvas* c = Load("#X floatatom 10 10 5 0 0 0 - a b;\n#X floatatom 10 40 5 0 0 0 - b a;\n");
    ASSERT_NE(c, nullptr);
    SendFloatToName(Sym("a"), 5); // each box forwards to the other until the nesting guard stops it
    // The second box listens only to "b", so its 5 proves that the first box forwarded the value.
    EXPECT_EQ(c->objects->next->text->atoms[0].w.f, 5.0f);
    // The depth must be back at 0, or later messages would start with part of the nesting already
    // used up.
    EXPECT_EQ(GetOutletDepth(), 0);
}

} // namespace
} // namespace ZoPd

namespace ZoPd {
namespace {

// Two boxes on each name: every level of the feedback doubles, which only the budget of
// deliveries per outermost message ends.
TEST_F(BoxesTest, FanningFeedbackEnds)
{
    // Two boxes listen to "a" and send to "b", and two do the reverse. One message therefore
    // becomes 2 deliveries, then 4, then 8, so a limit on depth alone would still allow an
    // enormous number.
    t_canvas* c = Load("#X floatatom 10 10 5 0 0 0 - a b;\n#X floatatom 10 40 5 0 0 0 - b a;\n"
                       "#X floatatom 10 70 5 0 0 0 - a b;\n#X floatatom 10 100 5 0 0 0 - b a;\n");
    ASSERT_NE(c, nullptr);
    SendFloatToName(Sym("a"), 5);
    EXPECT_EQ(GetOutletDepth(), 0);
    EXPECT_EQ(c->objects->next->text->atoms[0].w.f, 5.0f);
}

} // namespace
} // namespace ZoPd
