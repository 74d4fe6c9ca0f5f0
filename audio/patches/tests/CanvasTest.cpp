/*
 * Loads patch texts into an engine and checks the canvases they build: names, environments,
 * connections, port order, loadbang, editing and what happens to objects deleted while messages
 * are under way. Records in a text create objects in order, and the tests reach them through the
 * objects and next pointers, then send messages and compare the lines that print objects record.
 * Several tests also compare the allocator's live blocks before loading and after freeing, so a
 * block that is not given back makes them fail.
 */
#include "PatchTestSupport.h"

#include "audio/patches/Binbuf.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/Instance.h"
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

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.ready);
        // From here on each print object adds a line of the form "name: value" to lines, in the
        // order of delivery.
        PdTest::InstallRecordingPrint(&lines);
    }

    cPatchEngine engine;
    std::vector<std::string> lines;
};

// Opens a toplevel canvas. The subcanvas records further down differ from it by a name and a last
// number after the four window numbers.
constexpr const char* kHeader = "#N canvas 0 0 450 300 12;\n";

// In the text the dollar is escaped, \$0, and is replaced when the box is created, so each f
// stores the number of its own canvas. A connect record gives source object, outlet, target object
// and inlet, all counted from zero: "0 0 1 0" joins the f to the print.
TEST_F(CanvasTest, EachEnvironmentTakesTheNextDollarZero)
{
    t_canvas* a = engine.Load(std::string(kHeader) + "#X obj 10 10 f \\$0;\n#X obj 10 40 print a;\n#X connect 0 0 1 0;\n");
    t_canvas* b = engine.Load(std::string(kHeader) + "#X obj 10 10 f \\$0;\n#X obj 10 40 print b;\n#X connect 0 0 1 0;\n");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->environment->dollarZero, 1000);
    EXPECT_EQ(b->environment->dollarZero, 1001);
    EXPECT_EQ(a->owner, nullptr);
    EXPECT_FALSE(a->flags & kCanvasLoading);
    // A new toplevel canvas goes to the front of the list, so the last one loaded comes first and
    // links to the earlier one.
    EXPECT_EQ(FirstToplevelCanvas(), b);
    EXPECT_EQ(b->nextToplevel, a);
    SendBang(a->objects);
    SendBang(b->objects);
    EXPECT_EQ(lines, (std::vector<std::string>{"a: 1000", "b: 1001"}));
}

TEST_F(CanvasTest, RestoredSubpatchIsBoundAndSharesItsOwnersEnvironment)
{
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#N canvas 0 0 450 300 inner 0;\n"
                                "#X obj 10 10 f \\$0;\n"
                                "#X restore 20 30 pd inner;\n");
    ASSERT_NE(top, nullptr);
    // The f was created while the inner canvas was being built and belongs to it, so the first
    // object of top is the restored subpatch itself.
    t_canvas* inner = AsCanvas(top->objects);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->owner, top);
    // A subpatch holds no environment of its own; the lookup finds the one of the canvas that owns
    // it. That is why $0 is the same number throughout a patch.
    EXPECT_EQ(inner->environment, nullptr);
    EXPECT_EQ(GetCanvasEnvironment(inner), top->environment);
    EXPECT_EQ(FindReceiver(Sym("pd-inner")), inner);
    EXPECT_EQ(inner->x, 20);
    EXPECT_EQ(inner->y, 30);
    EXPECT_EQ(inner->kind, 1);
    ASSERT_NE(inner->text, nullptr);
    // The two atoms are "pd" and "inner", taken from the restore record after its position.
    EXPECT_EQ(inner->text->count, 2);
    // Only canvases without an owner are in the toplevel list, so the subpatch must appear neither
    // before nor after top.
    EXPECT_EQ(FirstToplevelCanvas(), top);
    EXPECT_EQ(top->nextToplevel, nullptr);
    // A name given in the restore record wins; "Pd" binds nothing.
    SendFormattedMessage(inner, Sym("rename"), "s", Sym("Pd"));
    // Renaming has to drop the old binding as well, or messages to pd-inner would still arrive
    // here.
    EXPECT_EQ(FindReceiver(Sym("pd-inner")), nullptr);
    EXPECT_EQ(FindReceiver(Sym("pd-Pd")), nullptr);
}

TEST_F(CanvasTest, SubcanvasesCompletedByPopGoWithTheirOwner)
{
    // "pop" instead of "restore": the subcanvases are in no object list, yet bound by name.
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#N canvas 0 0 450 300 loose 0;\n"
                                "#N canvas 0 0 450 300 looser 0;\n"
                                "#X obj 10 10 f;\n"
                                "#X pop;\n"
                                "#X pop;\n");
    ASSERT_NE(top, nullptr);
    // A pop ends the canvas without placing it as a box in its owner, so the list stays empty
    // although two canvases exist below top.
    EXPECT_EQ(top->objects, nullptr);
    t_canvas* loose = AsCanvas(FindReceiver(Sym("pd-loose")));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->owner, top);
    ASSERT_NE(FindReceiver(Sym("pd-looser")), nullptr);
    // Frees both levels: looser was begun inside loose, and loose inside top. Neither can be found
    // through an object list, so the owner has to reach them in another way.
    FreeReceiver(top);
    EXPECT_EQ(FindReceiver(Sym("pd-loose")), nullptr);
    EXPECT_EQ(FindReceiver(Sym("pd-looser")), nullptr);
    EXPECT_EQ(FirstToplevelCanvas(), nullptr);
}

TEST_F(CanvasTest, RenameWithoutArgumentGivesPd)
{
    t_canvas* top = engine.Load(std::string("#N canvas 0 0 450 300 12;\n#X obj 10 10 pd sub;\n"));
    ASSERT_NE(top, nullptr);
    t_canvas* sub = AsCanvas(top->objects);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(FindReceiver(Sym("pd-sub")), sub);
    // With no argument the name falls back to "Pd", which is the name that gets no binding, so the
    // canvas keeps its place in the patch but can no longer be reached by name.
    SendTypedMessage(sub, Sym("rename"), 0, nullptr);
    EXPECT_TRUE(SameSymbol(sub->name, Sym("Pd")));
    EXPECT_EQ(FindReceiver(Sym("pd-sub")), nullptr);
}

TEST_F(CanvasTest, LoadbangArrivesAtTheNextUpdateInnerCanvasesFirst)
{
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#X obj 10 10 loadbang;\n"
                                "#X obj 10 40 print outer;\n"
                                "#X connect 0 0 1 0;\n"
                                "#N canvas 0 0 450 300 a 0;\n"
                                "#X obj 10 10 loadbang;\n#X obj 10 40 print a;\n#X connect 0 0 1 0;\n"
                                "#N canvas 0 0 450 300 deeper 0;\n"
                                "#X obj 10 10 loadbang;\n#X obj 10 40 print deeper;\n#X connect 0 0 1 0;\n"
                                "#X restore 50 50 pd deeper;\n"
                                "#X restore 100 100 pd a;\n");
    ASSERT_NE(top, nullptr);
    // Loading alone sends no loadbang; it is put off until the next update, when the whole patch
    // and its connections exist.
    EXPECT_TRUE(lines.empty());
    engine.Update(0.1);
    // The outer loadbang is object 0 and was created first, yet it comes last: an owner fires
    // after the canvases inside it, so "deeper" precedes "a" and "a" precedes "outer".
    EXPECT_EQ(lines, (std::vector<std::string>{"deeper: bang", "a: bang", "outer: bang"}));
    // Nothing is left waiting after the first update, so the count stays at three.
    engine.Update(0.2);
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(CanvasTest, SavedDollarExpandsFromCreationArguments)
{
    // An abstraction's text as a patch editor saves it: dollars escaped.
    const t_atom args[] = {FloatAtom(42), SymbolAtom(Sym("tag"))};
    // The arguments must be set before the load, since the toplevel canvas takes them into its
    // environment and its boxes expand their dollars from there: $1 is 42 and $2-out becomes
    // tag-out.
    SetCanvasArgs(2, args);
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#X obj 10 10 f \\$1;\n#X obj 10 40 print \\$2-out;\n#X connect 0 0 1 0;\n"
                                "#X msg 100 10 \\$1 5 \\; tag 7;\n"
                                "#X obj 100 40 print m;\n#X connect 2 0 3 0;\n"
                                "#X obj 200 10 r tag;\n#X obj 200 40 print r;\n#X connect 4 0 5 0;\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->environment->argc, 2);
    SendBang(top->objects);
    // This is object 2, the message box. Its \$1 stands for the incoming value and not for the
    // creation argument, so 9 gives "9 5". The part after the semicolon goes to the receiver named
    // tag, which prints 7.
    SendFloat(top->objects->next->next, 9);
    EXPECT_EQ(lines, (std::vector<std::string>{"tag-out: 42", "m: 9 5", "r: 7"}));
}

TEST_F(CanvasTest, SubpatchInletsFollowTheXOfTheirObjects)
{
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#N canvas 0 0 450 300 sub 0;\n"
                                "#X obj 100 10 inlet;\n#X obj 100 40 print at100;\n#X connect 0 0 1 0;\n"
                                "#X obj 10 10 inlet;\n#X obj 10 40 print at10;\n#X connect 2 0 3 0;\n"
                                "#X obj 50 10 inlet;\n#X obj 50 40 print at50;\n#X connect 4 0 5 0;\n"
                                "#X obj 70 70 outlet;\n"
                                "#X obj 30 70 outlet;\n"
                                "#X restore 10 10 pd sub;\n"
                                "#X msg 10 100 0;\n#X msg 60 100 1;\n#X msg 110 100 2;\n"
                                "#X connect 1 0 0 0;\n#X connect 2 0 0 1;\n#X connect 3 0 0 2;\n"
                                "#X obj 10 200 print left;\n#X obj 60 200 print right;\n"
                                "#X connect 0 0 4 0;\n#X connect 0 1 5 0;\n");
    ASSERT_NE(top, nullptr);
    t_canvas* sub = AsCanvas(top->objects);
    ASSERT_NE(sub, nullptr);
    // The inlet objects were created at x 100, 10 and 50. Sorted by x they become inlets 0, 1 and
    // 2 as 10, 50 and 100, whatever their order in the text.
    EXPECT_EQ(CountInlets(sub), 3);
    EXPECT_EQ(CountOutlets(sub), 2);
    // The three message boxes follow the subpatch as objects 1 to 3. They hold 0, 1 and 2 and are
    // connected to the inlets of the same numbers, so each printed value tells which inlet it went
    // through.
    t_object* m0 = sub->next;
    SendBang(m0);
    SendBang(m0->next);
    SendBang(m0->next->next);
    EXPECT_EQ(lines, (std::vector<std::string>{"at10: 0", "at50: 1", "at100: 2"}));
    // The outlet object further left feeds the box's left outlet.
    lines.clear();
    t_object* outlet30 = sub->objects;
    // Three inlet and print pairs take indices 0 to 5 and the outlet at x 70 is 6, so seven steps
    // reach index 7, the outlet at x 30. It was created second but lies further left.
    for (int i = 0; i < 7; ++i)
        outlet30 = outlet30->next;
    SendFloat(outlet30, 3);
    EXPECT_EQ(lines, (std::vector<std::string>{"left: 3"}));
}

TEST_F(CanvasTest, DeletingAnObjectRemovesItsConnections)
{
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#X msg 10 10 1;\n#X obj 10 40 f;\n#X obj 10 70 print p;\n"
                                "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 0 0 1 1;\n");
    ASSERT_NE(top, nullptr);
    t_object* message = top->objects;
    t_object* number = message->next;
    DeleteFromCanvas(top, number);
    t_linetraverser t;
    StartLineTraverse(&t, top);
    // All three connections had the deleted box at one end, two arriving at its inlets and one
    // leaving its outlet, so the traversal must find none.
    EXPECT_EQ(NextLine(&t), nullptr);
    SendBang(message); // would reach the freed object
    EXPECT_TRUE(lines.empty());
    // An object's index is its position in the list: the print was 2 and moves up to 1.
    EXPECT_EQ(IndexOfObject(top, message->next), 1);
}

TEST_F(CanvasTest, FreeingAPatchReleasesEverything)
{
    // Counted after the engine is set up, so only blocks taken by the patch itself can make a
    // difference at the end.
    const size_t before = engine.engine.allocator.LiveBlocks();
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#N canvas 0 0 450 300 sub 0;\n#X obj 10 10 inlet;\n#X obj 10 40 outlet;\n"
                                "#X connect 0 0 1 0;\n#X restore 10 10 pd sub;\n"
                                "#X msg 10 10 1 \\, 2 \\; x 3;\n#X floatatom 10 40 5 0 0 0 - \\$0-in -;\n"
                                "#X obj 10 70 v shared;\n#X obj 10 90 v shared;\n#X obj 10 110 delay 5;\n"
                                "#X connect 1 0 0 0;\n#X connect 0 0 2 0;\n#X text 5 5 a comment;\n");
    ASSERT_NE(top, nullptr);
    FreeReceiver(top);
    // Runs with the patch already gone: work still queued for its objects, such as the delay,
    // would show up here, and blocks given back late are back before the count.
    engine.Update(1.0);
    EXPECT_EQ(FirstToplevelCanvas(), nullptr);
    EXPECT_EQ(FindReceiver(Sym("pd-sub")), nullptr);
    // Two v boxes use this one name, so it may only disappear once both are gone.
    EXPECT_EQ(FindReceiver(Sym("shared")), nullptr);
    // The number box's receive name was \$0-in, and $0 is 1000 for the first canvas of this
    // engine.
    EXPECT_EQ(FindReceiver(Sym("1000-in")), nullptr);
    EXPECT_EQ(engine.engine.allocator.LiveBlocks(), before);
}

TEST_F(CanvasTest, TextsThatLeaveCanvasesOpenAreCompleted)
{
    const std::string text = std::string(kHeader) + "#N canvas 0 0 450 300 open 0;\n#X obj 10 10 f;\n"
                                                    "#N canvas 0 0 450 300 deeper 0;\n";
    t_canvas* top = engine.Load(text);
    ASSERT_NE(top, nullptr);
    // Completing the open canvases must also empty the stack of canvases being built and unbind
    // "#X". Otherwise the records of the next text would reach a canvas of this one.
    EXPECT_EQ(GetCurrentCanvas(), nullptr);
    EXPECT_EQ(FindReceiver(gSymHashX), nullptr);
    t_canvas* open = AsCanvas(top->objects);
    ASSERT_NE(open, nullptr);
    // Unlike canvases ended by a pop, the ones completed here do become boxes of their owner:
    // "deeper" follows the f in the list of "open".
    ASSERT_NE(open->objects->next, nullptr);
    EXPECT_NE(AsCanvas(open->objects->next), nullptr);
    // A "pop" to a canvas that is not being built changes nothing.
    t_canvas* other = engine.Load(std::string(kHeader) + "pd-open pop;\n#X obj 10 10 pd later;\n");
    ASSERT_NE(other, nullptr);
    // The first patch is still loaded, so pd-open has a receiver when the pop arrives. The canvas
    // being built must stay current, which the box created after it shows by landing in other.
    EXPECT_NE(AsCanvas(other->objects), nullptr);
}

TEST_F(CanvasTest, WithoutAnInstanceManagerUnknownNamesMakeEmptyBoxes)
{
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#X obj 10 10 nosuchpatch 1 2;\n#X obj 10 40 print p;\n"
                                "#X connect 0 3 1 0;\n#X connect 1 0 0 2;\n");
    ASSERT_NE(top, nullptr);
    t_object* box = top->objects;
    EXPECT_EQ(box->kind, 1);
    ASSERT_NE(box->text, nullptr);
    // The box keeps its whole text, the unknown name and both arguments, so nothing the user typed
    // is lost.
    EXPECT_EQ(box->text->count, 3);
    // The connection records determine the ports, counted from zero: outlet 3 in the first needs
    // four outlets, and inlet 2 in the second needs three inlets.
    EXPECT_EQ(CountOutlets(box), 4);
    EXPECT_EQ(CountInlets(box), 3);
    EXPECT_EQ(top->instance, nullptr);
}

} // namespace
} // namespace ZoPd

namespace ZoPd {
namespace {

// A message box can start a canvas at run time that nothing completes; freeing it leaves
// neither a current canvas nor a binding of "#X" behind.
TEST_F(CanvasTest, CanvasFreedWhileBeingBuiltLeavesTheStack)
{
    t_canvas* top = engine.Load(std::string(kHeader) + "#X msg 10 10 \\; #N canvas 0 0 450 300 12;\n");
    ASSERT_NE(top, nullptr);
    // The leading semicolon makes the box send to a named receiver, here "#N", which is also where
    // a patch text's header goes. So a canvas is begun outside any load, with no end record to
    // follow.
    SendBang(top->objects);
    t_canvas* started = CurrentCanvas();
    ASSERT_NE(started, nullptr);
    // While a canvas is being built it is the receiver of "#X", the name that object records are
    // sent to.
    EXPECT_EQ(FindReceiver(gSymHashX), started);
    FreeReceiver(started);
    EXPECT_EQ(GetCurrentCanvas(), nullptr);
    EXPECT_EQ(FindReceiver(gSymHashX), nullptr);
}

} // namespace
} // namespace ZoPd

namespace ZoPd {
namespace {

std::vector<t_canvas*> gRegistered;
Instance gFakeInstance;

// Notes who asked and gives every caller the same instance, so a test can compare pointers.
Instance* FakeRegister(t_canvas* canvas)
{
    gRegistered.push_back(canvas);
    return &gFakeInstance;
}

// Only toplevel canvases ask the instance manager; subpatches take their owner's instance.
TEST_F(CanvasTest, ToplevelCanvasesAskForAnInstance)
{
    gRegistered.clear();
    SetRegisterInstanceFunction(FakeRegister);
    // Set before loading because the toplevel canvas takes its name from here when it is created;
    // the header record has none.
    SetCanvasName(Sym("patchname"));
    t_canvas* top = engine.Load(std::string(kHeader) + "#X obj 10 10 pd sub;\n");
    // The name and the function are global. They are put back before the first assertion that can
    // leave the test, so a failure does not carry them into the next one.
    SetCanvasName(gSymEmpty);
    SetRegisterInstanceFunction(nullptr);
    ASSERT_NE(top, nullptr);
    // The patch holds two canvases but only one request may have been made, as the subpatch copies
    // its owner's pointer.
    ASSERT_EQ(gRegistered.size(), 1u);
    EXPECT_EQ(gRegistered[0], top);
    EXPECT_STREQ(top->name.text, "patchname");
    EXPECT_EQ(FindReceiver(Sym("pd-patchname")), top);
    EXPECT_EQ(top->instance, &gFakeInstance);
    EXPECT_EQ(AsCanvas(top->objects)->instance, top->instance);
    // The toplevel directory is its own name.
    EXPECT_STREQ(GetCanvasDirectory(AsCanvas(top->objects)).text, "patchname");
}

} // namespace
} // namespace ZoPd

namespace ZoPd {
namespace {

std::vector<float> gPauses;

// Adds no data of its own; its size tells the class how much to allocate for an object.
struct tPausable : t_object
{
};

t_class* gPausableClass = nullptr;
tPausable* NewPausable() { return static_cast<tPausable*>(NewReceiver(gPausableClass)); }
void PausablePause(tPausable*, float f) { gPauses.push_back(f); }

// A subpatch is itself an object with a "pause" method: it passes the pause on to its own.
TEST_F(CanvasTest, PauseReachesEveryObjectWithAPauseMethod)
{
    gPauses.clear();
    // The class must exist before the text is loaded, since the box is created by looking up its
    // name. The method below takes one float.
    gPausableClass = NewClass(Sym("pausable"), Method<&NewPausable>(), nullptr, sizeof(tPausable), 0);
    AddMethod(gPausableClass, Method<&PausablePause>(), Sym("pause"), {kAtomFloat});
    t_canvas* top = engine.Load(std::string(kHeader) + "#X obj 10 10 pausable;\n#X obj 10 40 f;\n"
                                                       "#N canvas 0 0 450 300 sub 0;\n#X obj 10 10 pausable;\n"
                                                       "#X restore 10 70 pd sub;\n#X obj 10 100 pausable;\n");
    ASSERT_NE(top, nullptr);
    SendFormattedMessage(top, Sym("pause"), "f", 1.0);
    // Two boxes in top and one in the subpatch were paused; the f between them has no such method
    // and is passed over without harm.
    EXPECT_EQ(gPauses, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // Object 2 of top is the subpatch. Pausing it directly reaches its single pausable box and
    // leaves the two in top alone, so one value is added.
    PauseCanvas(AsCanvas(top->objects->next->next), 0.0f);
    EXPECT_EQ(gPauses, (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f}));
}

TEST_F(CanvasTest, CoordsAndRelocate)
{
    t_canvas* top = engine.Load(std::string(kHeader) + "#X coords 0 1 100 -1 0 0 1 5 6;\n");
    ASSERT_NE(top, nullptr);
    // The four numbers 0 1 100 -1 are the corners x1, y1, x2 and y2, then come width, height, the
    // graph switch and the margins 5 and 6. Width and height are 0 here and are replaced by 200
    // and 140.
    EXPECT_TRUE(IsGraph(top));
    EXPECT_EQ(top->pixelWidth, 200);
    EXPECT_EQ(top->pixelHeight, 140);
    EXPECT_EQ(top->xMargin, 5);
    EXPECT_EQ(top->yMargin, 6);
    EXPECT_FLOAT_EQ(top->y2, -1.0f);
    SendFormattedMessage(top, Sym("relocate"), "ss", Sym("300x200+5+5"), Sym("310x210+40+50"));
    // The position comes from the second geometry and the size from the first: 40 + 300 gives 340
    // and 50 + 200 gives 250.
    EXPECT_EQ(top->screenX1, 40);
    EXPECT_EQ(top->screenY1, 50);
    EXPECT_EQ(top->screenX2, 340);
    EXPECT_EQ(top->screenY2, 250);
    SendFormattedMessage(top, Sym("relocate"), "ss", Sym("3x200+5+5"), Sym("bad"));
    // A geometry that cannot be read leaves the rectangle as it was.
    EXPECT_EQ(top->screenX2, 340);
    // The seventh value, 0, turns the graph off again.
    SendFormattedMessage(top, Sym("coords"), "ffffiii", 0.0, 0.0, 1.0, 1.0, 0, 0, 0);
    EXPECT_FALSE(IsGraph(top));
}

} // namespace
} // namespace ZoPd

namespace ZoPd {
namespace {

TEST_F(CanvasTest, EditingKeepsABoxTextPerObject)
{
    const size_t before = engine.engine.allocator.LiveBlocks();
    t_canvas* top = engine.Load(std::string(kHeader) + "#X obj 10 10 f 1;\n#X msg 10 40 2;\n");
    ASSERT_NE(top, nullptr);
    SetCanvasEditing(top, true);
    ASSERT_NE(top->editor, nullptr);
    EXPECT_EQ(top->editor->stubName.text[0], '\0'); // no window: no stub
    // Entering edit mode makes a text for each box already there, here the f and the message box.
    EXPECT_EQ(CountBoxTexts(top), 2);
    // A box created or deleted while editing must gain or lose its text in the same step: the
    // count goes from 2 to 3 and back to 2.
    SendFormattedMessage(top, Sym("obj"), "iis", 1, 2, Sym("f"));
    EXPECT_EQ(CountBoxTexts(top), 3);
    DeleteFromCanvas(top, top->objects);
    EXPECT_EQ(CountBoxTexts(top), 2);
    SetCanvasEditing(top, false);
    EXPECT_EQ(top->editor, nullptr);
    // Set by hand to stand for an open window, since the stub name is only made for a canvas that
    // has one.
    top->flags |= kCanvasHasWindow;
    SetCanvasEditing(top, true);
    char stub[40];
    // The expected name is built from the canvas's address in hexadecimal, so it differs for each
    // canvas and has to be computed here.
    std::snprintf(stub, sizeof stub, ".x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(top)));
    EXPECT_STREQ(top->editor->stubName.text, stub);
    // The canvas is freed while still in edit mode, so the editor and its box texts have to go
    // with it for the count to match.
    FreeReceiver(top);
    EXPECT_EQ(engine.engine.allocator.LiveBlocks(), before);
}

} // namespace
} // namespace ZoPd

namespace ZoPd {
namespace {

// A box that, banged, deletes the box after it in its canvas and then itself.
struct tDeleter : t_object
{
    t_canvas* canvas;
};

t_class* gDeleterClass = nullptr;

tDeleter* NewDeleter()
{
    auto* x = static_cast<tDeleter*>(NewReceiver(gDeleterClass));
    // The canvas is current only while it is being built, so it is stored now for the bang that
    // comes later.
    if (x)
        x->canvas = CurrentCanvas();
    return x;
}

void DeleterBang(t_receiver* r)
{
    auto* x = static_cast<tDeleter*>(r);
    // The neighbour goes first because both pointers are read out of x, which must still be in the
    // canvas then. As the last box in the list it has no neighbour to delete.
    if (x->next)
        DeleteFromCanvas(x->canvas, x->next);
    DeleteFromCanvas(x->canvas, x);
}

// The subpatch's loadbang fans out to the message box first: its "clear" removes the second
// connection while the loadbang is walking its outlet, and the box it is reading from.
TEST_F(CanvasTest, CanvasClearedFromItsOwnMessageBoxDuringLoadbang)
{
    const size_t before = engine.engine.allocator.LiveBlocks();
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#N canvas 0 0 450 300 sub 0;\n#X obj 10 10 loadbang;\n"
                                "#X msg 10 40 \\; pd-sub clear \\; after 5;\n#X obj 10 70 print inner;\n"
                                "#X obj 10 100 r inner;\n#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n"
                                "#X restore 10 10 pd sub;\n#X obj 10 40 r after;\n#X obj 10 70 print outer;\n"
                                "#X connect 1 0 2 0;\n");
    ASSERT_NE(top, nullptr);
    t_canvas* sub = AsCanvas(top->objects);
    ASSERT_NE(sub, nullptr);
    engine.Update(0.1);
    // No line from inner: the connection to that print was removed before the loadbang got to it.
    // The 5 comes after the clear in the same message box, so the box's text stayed readable until
    // the box was done.
    EXPECT_EQ(lines, (std::vector<std::string>{"outer: 5"}));
    EXPECT_EQ(sub->objects, nullptr);
    EXPECT_EQ(FindReceiver(Sym("inner")), nullptr); // freed once the loadbang was over
    // A clear empties the canvas but keeps the canvas and its name.
    EXPECT_EQ(FindReceiver(Sym("pd-sub")), sub);
    FreeReceiver(top);
    EXPECT_EQ(engine.engine.allocator.LiveBlocks(), before);
}

TEST_F(CanvasTest, ObjectsDeletedMidFanOutAreSkippedAndFreedAfterIt)
{
    // Made before the blocks are counted, because the class stays after the patch is freed.
    gDeleterClass = NewClass(Sym("deleter"), Method<&NewDeleter>(), nullptr, sizeof(tDeleter), 0);
    ASSERT_NE(gDeleterClass, nullptr);
    SetBangMethod(gDeleterClass, DeleterBang);
    const size_t before = engine.engine.allocator.LiveBlocks();
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#X msg 10 10 bang;\n#X obj 10 40 deleter;\n#X obj 10 70 print b;\n"
                                "#X obj 10 100 print c;\n#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n"
                                "#X connect 0 0 3 0;\n");
    ASSERT_NE(top, nullptr);
    t_object* message = top->objects;
    SendBang(message);
    // The message box feeds the deleter, b and c in that order. The deleter removes b and itself,
    // so the walk must go on past two vanished targets and still reach c.
    EXPECT_EQ(lines, (std::vector<std::string>{"c: bang"}));
    ASSERT_NE(message->next, nullptr);
    // Only the message box and c are left, so a second bang prints one more line from c.
    EXPECT_EQ(message->next->next, nullptr);
    SendBang(message);
    EXPECT_EQ(lines, (std::vector<std::string>{"c: bang", "c: bang"}));
    FreeReceiver(top);
    EXPECT_EQ(engine.engine.allocator.LiveBlocks(), before);
}

// A message box outside a subpatch clears it while its text is being read: the boxes deleted
// lose their names at once, so the messages after the "clear" reach none of them, neither the
// receive inside nor the number box's receive name nor the deleted subcanvas's own name.
// Pure Data 0.53 prints the same four lines for this patch.
TEST_F(CanvasTest, DeletedObjectsLoseTheirNamesAtOnce)
{
    const size_t before = engine.engine.allocator.LiveBlocks();
    // Counts bindings as well as blocks, so a name left behind is noticed on its own.
    const uint32_t bindings = engine.engine.table.GetBindingCount();
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#N canvas 0 0 450 300 outer 0;\n#N canvas 0 0 450 300 sub 0;\n"
                                "#X obj 10 10 r go;\n#X obj 10 40 print inner;\n#X obj 100 10 loadbang;\n"
                                "#X obj 100 40 print lb;\n#X connect 0 0 1 0;\n#X connect 2 0 3 0;\n"
                                "#X restore 10 10 pd sub;\n#X floatatom 10 40 5 0 0 0 - go2 out;\n"
                                "#X restore 10 10 pd outer;\n#X obj 10 40 loadbang;\n"
                                "#X msg 10 70 \\; go 1 \\; go2 2 \\; pd-outer clear \\; go 3 \\; go2 4 "
                                "\\; pd-sub loadbang \\; done bang;\n"
                                "#X obj 10 100 r out;\n#X obj 10 130 print out;\n#X obj 10 160 r done;\n"
                                "#X obj 10 190 print done;\n#X connect 1 0 2 0;\n#X connect 3 0 4 0;\n"
                                "#X connect 5 0 6 0;\n");
    ASSERT_NE(top, nullptr);
    engine.Update(0.1);
    // The inner loadbang comes first. Then the message box runs: "go 1" prints inside the
    // subpatch, "go2 2" passes through the number box to out, and the clear removes both
    // receivers. The next three messages find nobody, while done lies outside the cleared canvas
    // and still answers.
    EXPECT_EQ(lines, (std::vector<std::string>{"lb: bang", "inner: 1", "out: 2", "done: bang"}));
    for (const char* name : {"go", "go2", "pd-sub"})
        EXPECT_EQ(FindReceiver(Sym(name)), nullptr) << name;
    FreeReceiver(top);
    EXPECT_EQ(engine.engine.table.GetBindingCount(), bindings);
    EXPECT_EQ(engine.engine.allocator.LiveBlocks(), before);
}

// A name bound anew inside the walk that deleted one of its receivers: the newcomer goes right
// behind the name's first live binding, as if the deleted one had left at once. The bindings
// were (sub's r x, outer's r x); after the clear only outer's is left, so the new one follows
// it: the message box's "x 5" goes to the first receiver, outer's, and a delivery to every
// receiver of x reaches outer's before the new one.
TEST_F(CanvasTest, ANameBoundAgainInsideTheWalkThatDeletedAReceiverKeepsTheLiveOrder)
{
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#N canvas 0 0 450 300 sub 0;\n#X obj 10 10 r x;\n#X obj 10 40 print old;\n"
                                "#X connect 0 0 1 0;\n#X restore 10 10 pd sub;\n"
                                "#X obj 10 40 r x;\n#X obj 10 70 print outer;\n#X obj 10 100 loadbang;\n"
                                "#X msg 10 130 \\; pd-sub clear \\; pd-sub obj 10 10 r x \\; "
                                "pd-sub obj 10 40 print new \\; pd-sub connect 0 0 1 0 \\; x 5;\n"
                                "#X connect 1 0 2 0;\n#X connect 3 0 4 0;\n");
    ASSERT_NE(top, nullptr);
    engine.Update(0.1);
    EXPECT_EQ(lines, (std::vector<std::string>{"outer: 5"}));
    lines.clear();
    // Sent after the update, outside the message box's walk, so it shows the order of the bindings
    // that remain.
    SendFloatToName(Sym("x"), 6.0f);
    EXPECT_EQ(lines, (std::vector<std::string>{"outer: 6", "new: 6"}));
    FreeReceiver(top);
}

// A subcanvas completed by "pop" is in no object list but goes with its owner: deleted inside
// a walk, the owner takes its names along at once.
TEST_F(CanvasTest, DeletedCanvasTakesTheNamesOfItsPopCompletedSubcanvases)
{
    t_canvas* top = engine.Load(std::string(kHeader) +
                                "#N canvas 0 0 450 300 outer 0;\n#N canvas 0 0 450 300 x 0;\n"
                                "#N canvas 0 0 450 300 loose 0;\n#X obj 10 10 r go;\n#X obj 10 40 print loose;\n"
                                "#X connect 0 0 1 0;\n#X pop;\n#X restore 10 10 pd x;\n#X restore 10 10 pd outer;\n"
                                "#X obj 10 40 loadbang;\n"
                                "#X msg 10 70 \\; go 1 \\; pd-outer clear \\; go 2 \\; pd-loose loadbang;\n"
                                "#X connect 1 0 2 0;\n");
    ASSERT_NE(top, nullptr);
    engine.Update(0.1);
    // "go 1" reaches the receive in loose while its owners still exist. The clear of outer deletes
    // x, and loose with it, so neither "go 2" nor the loadbang sent to pd-loose finds a receiver.
    EXPECT_EQ(lines, (std::vector<std::string>{"loose: 1"}));
    EXPECT_EQ(FindReceiver(Sym("go")), nullptr);
    EXPECT_EQ(FindReceiver(Sym("pd-loose")), nullptr);
    FreeReceiver(top);
}

} // namespace
} // namespace ZoPd
