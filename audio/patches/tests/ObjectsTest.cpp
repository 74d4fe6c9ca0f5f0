/*
 * Loads small patch texts into a fresh engine, sends messages straight to single boxes and
 * compares what the connected print boxes record with the expected lines. Boxes are reached by
 * position: c->objects is the box written first and next follows the order of the #X obj lines, so
 * reordering a patch text breaks the pointer walks. The expected vectors fix the order of output
 * as well as its content, including which outlet or receiver comes first.
 */
#include "PatchTestSupport.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SubpatchObjects.h"
#include "audio/patches/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cPatchEngine;
using PdTest::Sym;

class ObjectsTest : public ::testing::Test
{
protected:
    // GoogleTest skips the test body after a fatal failure here, so the tests use the engine
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(engine.ready); }
    // A patch whose first object feeds "print out" (every outlet: outlet n to "print out<n>").
    t_canvas* Load(const std::string& object, int outlets = 1)
    {
        // Connect lines count boxes in order of creation: the object under test is 0 and "print
        // out<i>" is i + 1. With outlets = 2 the loop adds "connect 0 0 1 0" and "connect 0 1 2
        // 0", each after the box it refers to.
        std::string text = "#N canvas 0 0 450 300 12;\n#X obj 10 10 " + object + ";\n";
        for (int i = 0; i < outlets; ++i)
            text += "#X obj 10 40 print out" + std::to_string(i) + ";\n#X connect 0 " + std::to_string(i) + " " +
                    std::to_string(i + 1) + " 0;\n";
        PdTest::InstallRecordingPrint(&lines);
        t_canvas* c = engine.Load(text);
        // EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        EXPECT_NE(c, nullptr);
        return c;
    }

    cPatchEngine engine;
    std::vector<std::string> lines;
};

TEST_F(ObjectsTest, MenuKeepsItsItemsWithinItsCapacity)
{
    // The recording "print" goes in before the patch is loaded.
    PdTest::InstallRecordingPrint(&lines);
    // The third argument, 4, is the capacity; a and b take two of the four places. Outlet 0 gives
    // the item, outlet 1 the index.
    t_canvas* c = engine.Load("#N canvas 0 0 450 300 12;\n#X obj 10 10 menu 1 0 4 a b;\n"
                              "#X obj 10 40 print item;\n#X obj 60 40 print index;\n"
                              "#X connect 0 0 1 0;\n#X connect 0 1 2 0;\n");
    ASSERT_NE(c, nullptr);
    t_object* menu = c->objects;
    SendFloat(menu, 1);
    // Only indexes 0 and 1 are filled, so 2 prints nothing. For index 1 the index line comes
    // first, because the right outlet fires before the left.
    SendFloat(menu, 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"index: 1", "item: symbol b"}));
    lines.clear();
    t_atom four[] = {FloatAtom(1), FloatAtom(2), FloatAtom(3), FloatAtom(4)};
    SendList(menu, 4, four); // as many as the capacity: refused
    // Still answers a, which shows that the refused list left the old items in place.
    SendFloat(menu, 0);
    SendFormattedMessage(menu, Sym("append"), "ff", 5.0, 6.0); // two atoms: nothing
    SendFormattedMessage(menu, Sym("append"), "f", 7.0);
    SendFormattedMessage(menu, Sym("append"), "f", 8.0);
    SendFormattedMessage(menu, Sym("append"), "f", 9.0); // full
    // 7 went to index 2 and 8 to index 3, so 3 finds the 8 and 4 is out of range. The 9 did not
    // displace the 8.
    SendFloat(menu, 3);
    SendFloat(menu, 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"index: 0", "item: symbol a", "index: 3", "item: 8"}));
    lines.clear();
    SendTypedMessage(menu, Sym("clear"), 0, nullptr);
    SendFloat(menu, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ObjectsTest, MenuCreatedWithMoreItemsThanItsCapacityKeepsTheFirst)
{
    PdTest::InstallRecordingPrint(&lines);
    t_canvas* c = engine.Load("#N canvas 0 0 450 300 12;\n#X obj 10 10 menu 1 0 2 a b c d e f;\n"
                              "#X obj 10 40 print item;\n#X connect 0 0 1 0;\n"
                              "#X obj 100 10 menu 2 0 2;\n#X obj 200 10 menu 1 0 x;\n#X obj 300 10 menu x;\n");
    ASSERT_NE(c, nullptr);
    // Six items were given for a capacity of 2, so indexes 0 and 1 answer with a and b while 2 and
    // 3 print nothing.
    for (int i = 0; i < 4; ++i)
        SendFloat(c->objects, float(i));
    EXPECT_EQ(lines, (std::vector<std::string>{"item: symbol a", "item: symbol b"}));
    // A first argument other than 1, or a capacity that is no float, makes no menu.
    t_object* refused = c->objects->next->next;
    // A box whose object could not be made stays in the list with the class "text", so the boxes
    // after it keep their positions.
    EXPECT_STREQ(refused->cls->name.text, "text");
    EXPECT_STREQ(refused->next->cls->name.text, "text");
    // A lone symbol is accepted, unlike "menu 1 0 x", where the symbol stands in the place of the
    // capacity.
    EXPECT_STREQ(refused->next->next->cls->name.text, "menu");
}

TEST_F(ObjectsTest, IntTruncatesButKeepsItsValue)
{
    t_canvas* c = Load("int");
    t_object* x = c->objects;
    SendFloat(x, 3.7f);
    // Truncation goes toward zero: -3.7 gives -3, not -4. The bang that follows repeats the -3.
    SendFloat(x, -3.7f);
    SendBang(x);
    // A float to this inlet is stored without output; the 2 appears only with the next bang.
    SendFloat(x->inlets, 2.9f);
    SendBang(x);
    EXPECT_EQ(lines, (std::vector<std::string>{"out0: 3", "out0: -3", "out0: -3", "out0: 2"}));
}

TEST_F(ObjectsTest, FloatSymbolAndBangBoxes)
{
    PdTest::InstallRecordingPrint(&lines);
    t_canvas* c = engine.Load("#N canvas 0 0 450 300 12;\n"
                              "#X obj 10 10 float 5;\n#X obj 10 40 print f;\n#X connect 0 0 1 0;\n"
                              "#X obj 100 10 symbol abc;\n#X obj 100 40 print s;\n#X connect 2 0 3 0;\n"
                              "#X obj 200 10 b;\n#X obj 200 40 print b;\n#X connect 4 0 5 0;\n"
                              "#X obj 300 10 f;\n#X obj 300 40 print g;\n#X connect 6 0 7 0;\n");
    ASSERT_NE(c, nullptr);
    t_object* f = c->objects;
    // Each box is followed by its own print in the text, so two steps lead to the next box under
    // test.
    t_object* s = f->next->next;
    t_object* b = s->next->next;
    t_object* g = b->next->next;
    SendBang(f);
    SendBang(s);
    t_atom args[] = {FloatAtom(1), FloatAtom(2)};
    // The symbol box takes the selector as its symbol and drops the arguments: "foo 1 2" prints
    // "symbol foo".
    SendTypedMessage(s, Sym("foo"), 2, args);
    SendList(b, 2, args);
    // Made without an argument, so it answers 0, where the "float 5" box answers 5.
    SendBang(g);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"f: 5", "s: symbol abc", "s: symbol foo", "b: bang", "g: 0"}));
}

TEST_F(ObjectsTest, SendAndReceive)
{
    PdTest::InstallRecordingPrint(&lines);
    t_canvas* c = engine.Load("#N canvas 0 0 450 300 12;\n"
                              "#X obj 10 10 s there;\n#X obj 100 10 r there;\n#X obj 100 40 print one;\n"
                              "#X obj 200 10 receive there;\n#X obj 200 40 print two;\n"
                              "#X connect 1 0 2 0;\n#X connect 3 0 4 0;\n"
                              "#X obj 300 10 send nobody;\n#X obj 400 10 forward there;\n");
    ASSERT_NE(c, nullptr);
    t_object* send = c->objects;
    t_atom list[] = {SymbolAtom(Sym("a")), FloatAtom(1)};
    // Two boxes receive "there", so one message prints two lines, in the order in which the
    // receivers stand in the text.
    SendFloat(send, 4);
    // list + 1 skips the symbol a, so hello carries just the float 1.
    SendTypedMessage(send, Sym("hello"), 1, list + 1);
    SendList(send, 2, list);
    // Five steps lead past two receivers and two prints to "send nobody". Nothing receives that
    // name, so the float leaves no line.
    t_object* nobody = send->next->next->next->next->next;
    SendFloat(nobody, 1);
    t_object* forward = nobody->next;
    SendBang(forward);
    // The inlet replaces the destination: the bang before this reaches "there", the one after it
    // goes to "nobody" and prints nothing.
    SendSymbol(forward->inlets, Sym("nobody"));
    SendBang(forward);
    EXPECT_EQ(lines, (std::vector<std::string>{"one: 4", "two: 4", "one: hello 1", "two: hello 1", "one: list a 1",
                                               "two: list a 1", "one: bang", "two: bang"}));
}

TEST_F(ObjectsTest, ValuesOfOneNameShareOneFloat)
{
    PdTest::InstallRecordingPrint(&lines);
    t_canvas* c = engine.Load("#N canvas 0 0 450 300 12;\n"
                              "#X obj 10 10 value x;\n#X obj 100 10 v x;\n#X obj 100 40 print v;\n"
                              "#X connect 1 0 2 0;\n");
    ASSERT_NE(c, nullptr);
    t_object* first = c->objects;
    t_object* second = first->next;
    // Stored through the first box and read back through the second, so the 6 must live with the
    // name and not in either box.
    SendFloat(first, 6);
    SendBang(second);
    DeleteFromCanvas(c, first);
    // One user of x is left, so the name stays bound and the next bang still gives 6.
    EXPECT_NE(FindReceiver(Sym("x")), nullptr);
    SendBang(second);
    DeleteFromCanvas(c, second);
    EXPECT_EQ(FindReceiver(Sym("x")), nullptr);
    // With the last user gone the 6 is forgotten, and a new box starts at 0. The new canvas is
    // then taken from the head of the toplevel list, so it has to stand there ahead of c.
    engine.Load("#N canvas 0 0 450 300 12;\n#X obj 10 10 v x;\n#X obj 10 40 print new;\n#X connect 0 0 1 0;\n");
    SendBang(FirstToplevelCanvas()->objects);
    EXPECT_EQ(lines, (std::vector<std::string>{"v: 6", "v: 6", "new: 0"}));
}

TEST_F(ObjectsTest, NamecanvasAndPrint)
{
    // The built-in "print" says nothing anywhere.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // No recording class is installed yet, so this box gets the built-in one. Capturing starts
    // before the load, so output from loading would fail the test too.
    t_canvas* p = engine.Load("#N canvas 0 0 450 300 12;\n#X obj 10 10 print;\n");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->objects->cls->name.text, "print");
    t_atom args[] = {FloatAtom(1), SymbolAtom(Sym("b"))};
    SendTypedMessage(p->objects, Sym("hello"), 2, args);
    SendList(p->objects, 2, args);
    SendBang(p->objects);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // The backslash keeps $0 unexpanded while the text is read; it becomes the canvas number when
    // the box is made. The 1001 below depends on this being the second canvas loaded, so another
    // load before it would shift the name.
    t_canvas* c = Load("namecanvas \\$0-me", 0);
    EXPECT_EQ(FindReceiver(Sym("1001-me")), c);
    DeleteFromCanvas(c, c->objects);
    EXPECT_EQ(FindReceiver(Sym("1001-me")), nullptr);
}

TEST_F(ObjectsTest, GuiConnectRelaysUntilItsOwnerGoes)
{
    t_canvas* c = Load("f 3");
    tGuiConnect* g = NewGuiConnect(c->objects, Sym(".x1234"));
    ASSERT_NE(g, nullptr);
    // Asking again with the same owner and name returns the existing relay.
    EXPECT_EQ(NewGuiConnect(c->objects, Sym(".x1234")), g);
    SendBangToName(Sym(".x1234"));
    // Cuts the relay from its box but leaves the name bound, so the second bang is swallowed and a
    // single "out0: 3" remains.
    GuiConnectOwnerGone(g);
    SendBangToName(Sym(".x1234"));
    EXPECT_EQ(lines, (std::vector<std::string>{"out0: 3"}));
    EXPECT_EQ(FindReceiver(Sym(".x1234")), g); // stays until it signs off
    SendTypedMessage(g, Sym("signoff"), 0, nullptr);
    EXPECT_EQ(FindReceiver(Sym(".x1234")), nullptr);
}

TEST_F(ObjectsTest, PanelsAndProcessorTime)
{
    PdTest::InstallRecordingPrint(&lines);
    t_canvas* c = engine.Load("#N canvas 0 0 450 300 12;\n"
                              "#X obj 10 10 savepanel;\n#X obj 10 40 print path;\n#X connect 0 0 1 0;\n"
                              "#X obj 100 10 cputime;\n#X obj 100 40 print cpu;\n#X connect 2 0 3 0;\n");
    ASSERT_NE(c, nullptr);
    // Prints nothing; the path comes out when the symbol arrives, hence two lines in all with the
    // one from cputime.
    SendBang(c->objects);
    SendSymbol(c->objects, Sym("/tmp/x"));
    t_object* cpu = c->objects->next->next;
    SendBang(cpu->inlets);
    // Fatal checks, because the code below indexes the lines and std::stod throws on text that is
    // no number. substr(5) skips the five characters of "cpu: ".
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "path: symbol /tmp/x");
    ASSERT_EQ(lines[1].rfind("cpu: ", 0), 0u);
    const double ms = std::stod(lines[1].substr(5));
    EXPECT_GE(ms, 0.0);
    EXPECT_LT(ms, 1000.0);
}

} // namespace
} // namespace ZoPd

namespace ZoPd {
namespace {

TEST_F(ObjectsTest, DialogStubsRelayUntilCancelled)
{
    t_canvas* c = Load("f 9");
    int key = 0;
    // The address of key identifies the dialog: a later stub made with the same address takes over
    // from this one.
    tGfxStub* first = NewGfxStub(c->objects, &key, "pdtk_dialog %s\n");
    ASSERT_NE(first, nullptr);
    // Held in a local, so the name can still be looked up after the stub has signed off.
    const t_symbol firstName = GetGfxStubName(first);
    EXPECT_EQ(std::string(firstName.text).rfind(".gfxstub", 0), 0u);
    SendBangToName(firstName);
    // A second stub of the key detaches the first, which stays bound until it signs off.
    tGfxStub* second = NewGfxStub(c->objects, &key, "pdtk_dialog %s\n");
    ASSERT_NE(second, nullptr);
    // Of the four bangs in this test two print: the first stub is silent from here on, and the
    // second falls silent after its cancel.
    SendBangToName(firstName);
    SendBangToName(GetGfxStubName(second));
    SendTypedMessage(FindReceiver(GetGfxStubName(second)), Sym("cancel"), 0, nullptr);
    SendBangToName(GetGfxStubName(second));
    EXPECT_EQ(lines, (std::vector<std::string>{"out0: 9", "out0: 9"}));
    SendTypedMessage(FindReceiver(firstName), Sym("signoff"), 0, nullptr);
    EXPECT_EQ(FindReceiver(firstName), nullptr);
    // A command of 3951 characters yields null instead of a stub.
    EXPECT_EQ(NewGfxStub(c->objects, &key, std::string(3951, 'x').c_str()), nullptr);
}

} // namespace
} // namespace ZoPd
