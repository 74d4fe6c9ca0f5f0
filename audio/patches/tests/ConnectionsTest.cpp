/*
 * Small objects of a test class are wired with Connect and sent messages, and the tests check what
 * arrives, in which order and how deep. The handlers append to one shared log, so comparing it
 * with an expected vector checks order and content together. SetUp builds the class and empties
 * the log, Node makes objects of whatever class cls holds at that moment, and TearDown frees those
 * still listed. Other tests cover lists spread over inlets, inlets that rename or drop selectors,
 * freeing, and the stack of current canvases.
 */
#include "PatchTestSupport.h"

#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cEngine;
using PdTest::Sym;

std::vector<std::string> gLog;

// A patchable object with one outlet, two float inlets and a name.
struct tNode : t_object
{
    const char* name;
    t_outlet* out;
    float left, right;
    int bangs;
};

void NodeBang(t_receiver* r)
{
    auto* x = static_cast<tNode*>(r);
    // Logged before the bang is passed on, so in a chain the sender's line stands ahead of its
    // receivers' lines.
    gLog.push_back(std::string(x->name) + " bang");
    ++x->bangs;
    OutletBang(x->out); // feeds back when connected to itself
}

void NodeFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tNode*>(r);
    // left and right are logged as they stand when the float arrives, which shows whether the
    // other inlets were filled first. Values are cut to whole numbers, so 1.5 would show as 1.
    gLog.push_back(std::string(x->name) + " " + std::to_string(int(f)) + " with " + std::to_string(int(x->left)) +
                   "," + std::to_string(int(x->right)));
}

void NodeAnything(t_receiver* r, t_symbol sel, int argc, t_atom* argv)
{
    auto* x = static_cast<tNode*>(r);
    std::string s = std::string(x->name) + " " + sel.text;
    for (int i = 0; i < argc; ++i)
        s += " " + (argv[i].type == kAtomFloat ? std::to_string(int(argv[i].w.f)) : std::string(argv[i].w.s.text));
    gLog.push_back(s);
}

class ConnectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.ready);
        gLog.clear();
        cls = NewClass(Sym("node"), nullptr, nullptr, sizeof(tNode), 0);
        SetBangMethod(cls, NodeBang);
        SetFloatMethod(cls, NodeFloat);
        SetAnythingMethod(cls, NodeAnything);
    }
    void TearDown() override
    {
        // The engine is a member and so outlives this loop. A test that frees a node itself must
        // take it out of nodes first, or it would be freed twice here.
        for (tNode* n : nodes)
            FreeReceiver(n);
    }

    tNode* Node(const char* name, bool inlets = false)
    {
        // Uses the current cls, so a test that wants other methods replaces cls before it calls
        // Node.
        auto* x = static_cast<tNode*>(NewReceiver(cls));
        x->name = name;
        x->out = NewOutlet(x, gSymBang);
        if (inlets)
        {
            NewFloatInlet(x, &x->left);
            NewFloatInlet(x, &x->right);
        }
        nodes.push_back(x);
        return x;
    }

    cEngine engine;
    t_class* cls = nullptr;
    std::vector<tNode*> nodes;
};

TEST_F(ConnectionsTest, ConnectionsServeInTheOrderMade)
{
    tNode* source = Node("S");
    tNode* a = Node("A");
    tNode* b = Node("B");
    // b is connected before a although it was created after it, so the expected order can come
    // only from the connections and not from the age of the objects.
    ASSERT_NE(Connect(source, 0, b, 0), nullptr);
    ASSERT_NE(Connect(source, 0, a, 0), nullptr);
    OutletBang(source->out);
    EXPECT_EQ(gLog, (std::vector<std::string>{"B bang", "A bang"}));

    gLog.clear();
    Disconnect(source, 0, b, 0);
    Disconnect(source, 0, b, 0); // already gone: nothing happens
    OutletBang(source->out);
    EXPECT_EQ(gLog, (std::vector<std::string>{"A bang"}));
}

TEST_F(ConnectionsTest, MissingInletsAndOutletsRefuseConnections)
{
    tNode* one = Node("one");
    tNode* three = Node("three", true);
    EXPECT_EQ(CountInlets(one), 1);
    EXPECT_EQ(CountInlets(three), 3);
    EXPECT_EQ(CountOutlets(one), 1);
    EXPECT_EQ(Connect(three, 0, one, 1), nullptr); // one has only its first inlet
    EXPECT_EQ(Connect(one, 1, three, 0), nullptr); // and only one outlet
    EXPECT_EQ(Connect(one, -1, three, 0), nullptr);
    EXPECT_EQ(Connect(one, 0, three, 3), nullptr);
    // The refused calls must leave nothing behind on the outlet; an entry here would also upset
    // the traversal below.
    EXPECT_EQ(one->out->connections, nullptr);

    ASSERT_NE(Connect(one, 0, three, 2), nullptr);
    ASSERT_NE(Connect(one, 0, three, 0), nullptr);
    t_outlet* outlet = nullptr;
    t_outconnect* c = StartTraverseOutlet(one, 0, &outlet);
    EXPECT_EQ(outlet, one->out);
    t_object* sink = nullptr;
    t_inlet* inlet = nullptr;
    int number = -1;
    // Each step describes the connection passed in and returns the one after it. The first call
    // therefore reports inlet 2 while c already stands for the second connection, and the second
    // call reports inlet 0 and returns null.
    c = NextTraverseOutlet(c, &sink, &inlet, &number);
    EXPECT_EQ(sink, three);
    // Inlet 0 is the object itself and has no record, hence the null inlet further down. Inlet 1
    // is the head of the list, so inlet 2 is the head's next.
    EXPECT_EQ(inlet, three->inlets->next);
    EXPECT_EQ(number, 2);
    c = NextTraverseOutlet(c, &sink, &inlet, &number);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(sink, three);
    EXPECT_EQ(inlet, nullptr);
    EXPECT_EQ(number, 0);
    Disconnect(one, 0, three, 2);
    Disconnect(one, 0, three, 0);
}

TEST_F(ConnectionsTest, FeedbackStopsAtTheDepthLimit)
{
    tNode* loop = Node("L");
    ASSERT_NE(Connect(loop, 0, loop, 0), nullptr);
    OutletBang(loop->out);
    EXPECT_EQ(loop->bangs, kMaxOutletDepth); // 999 nested deliveries
    // The depth must be back at 0 once the nested calls have returned, or later messages would
    // start with part of the limit used up.
    EXPECT_EQ(GetOutletDepth(), 0);
    Disconnect(loop, 0, loop, 0);
}

TEST_F(ConnectionsTest, ListsSpreadOverInletsLeftLast)
{
    // A class of its own float method only: lists spread over the inlets.
    cls = NewClass(Sym("spread"), nullptr, nullptr, sizeof(tNode), 0);
    SetFloatMethod(cls, NodeFloat);
    tNode* x = Node("X", true);
    t_atom atoms[] = {FloatAtom(1), FloatAtom(2), FloatAtom(3), FloatAtom(4)};
    // The atoms 2 and 3 go into right-hand inlets before 1 calls the float method, so the handler
    // already sees them and logs "1 with 2,3". Filling from the left would log the old values.
    SendList(x, 3, atoms);
    EXPECT_EQ(gLog, (std::vector<std::string>{"X 1 with 2,3"}));
    gLog.clear();
    SendList(x, 4, atoms); // the fourth atom has no inlet
    SendList(x, 0, atoms); // nothing at all
    EXPECT_EQ(gLog, (std::vector<std::string>{"X 1 with 2,3"}));
}

TEST_F(ConnectionsTest, AtomsWithoutASymbolSpreadAsTheEmptySymbol)
{
    cls = NewClass(Sym("spread"), nullptr, nullptr, sizeof(tNode), 0);
    SetFloatMethod(cls, NodeFloat);
    tNode* x = Node("X");
    t_symbol slot = Sym("unset");
    NewSymbolInlet(x, &slot);
    // The second atom is neither a float nor a symbol. The symbol inlet still has to be written,
    // which the change from "unset" shows.
    t_atom atoms[] = {FloatAtom(1), SeparatorAtom(kAtomSemicolon)};
    SendList(x, 2, atoms);
    EXPECT_TRUE(SameSymbol(slot, gSymEmpty));
    atoms[1] = SymbolAtom(Sym("word"));
    SendList(x, 2, atoms);
    EXPECT_STREQ(slot.text, "word");
    // One float call for each of the two lists; the symbol inlet stores its value without a log
    // line.
    EXPECT_EQ(gLog.size(), 2u);
}

TEST_F(ConnectionsTest, InletConversions)
{
    tNode* x = Node("X", true);
    t_inlet* floatInlet = x->inlets;
    SendFloat(floatInlet, 5);
    // A float inlet writes straight to the field it was given, here left as the first one made. No
    // method of the node runs, so the log stays empty.
    EXPECT_EQ(x->left, 5.0f);
    SendBang(floatInlet); // ignored
    EXPECT_EQ(x->left, 5.0f);
    EXPECT_TRUE(gLog.empty());

    // Turns a float into a message with the selector "X". The node has no method of that name, so
    // it lands in NodeAnything and logs "X X 3": the node's name, the selector, the value.
    t_inlet* renaming = NewInlet(x, x, gSymFloat, Sym("X"));
    SendFloat(renaming, 3);
    SendBang(renaming); // not its from-selector: dropped
    // With both selectors empty the inlet lets messages through unchanged: "go" reaches
    // NodeAnything and the bang reaches NodeBang.
    t_inlet* passing = NewInlet(x, x, gSymEmpty, gSymEmpty);
    t_atom args[] = {FloatAtom(7)};
    SendTypedMessage(passing, Sym("go"), 1, args);
    SendBang(passing);
    t_inlet* selecting = NewInlet(x, x, Sym("set"), Sym("put"));
    SendTypedMessage(selecting, Sym("set"), 1, args);
    SendTypedMessage(selecting, Sym("other"), 1, args); // dropped
    EXPECT_EQ(gLog, (std::vector<std::string>{"X X 3", "X go 7", "X bang", "X put 7"}));
    // The object's own first inlet, two float inlets and the three made here: 1 + 2 + 3 = 6.
    EXPECT_EQ(CountInlets(x), 6);
}

TEST_F(ConnectionsTest, FreeingAnObjectFreesItsInletsAndOutlets)
{
    // Taken after SetUp, so the blocks of the engine and the class are already counted and only
    // those of x can make a difference.
    const size_t before = engine.allocator.LiveBlocks();
    tNode* x = Node("X", true);
    NewOutlet(x, gSymFloat);
    nodes.pop_back();
    FreeReceiver(x);
    EXPECT_EQ(engine.allocator.LiveBlocks(), before);
}

TEST_F(ConnectionsTest, CurrentCanvasStackKeepsOneBindingOfHashX)
{
    tNode* a = Node("A");
    tNode* b = Node("B");
    PushCurrent(a);
    EXPECT_EQ(FindReceiver(gSymHashX), a);
    PushCurrent(b);
    EXPECT_EQ(FindReceiver(gSymHashX), b);
    // The count stays at 2 with two canvases pushed: the name moves to the newer one instead of
    // gaining a second binding.
    EXPECT_EQ(engine.table.GetBindingCount(), 2u); // "#N" and "#X"
    PopCurrent(b);
    EXPECT_EQ(FindReceiver(gSymHashX), a);
    SendBangToName(gSymHashX);
    EXPECT_EQ(gLog, (std::vector<std::string>{"A bang"}));
    EXPECT_EQ(GetCurrentCanvas(), a);

    // Loading an abstraction inside itself is detected.
    EXPECT_FALSE(SetLoadingAbstraction(Sym("sub")));
    PushCurrent(b);
    EXPECT_FALSE(SetLoadingAbstraction(Sym("other")));
    // "sub" was noted while a was current, one level below b, so the search covers the outer
    // levels too. It also ignores case, and "other" gave false because no level held it.
    EXPECT_TRUE(SetLoadingAbstraction(Sym("SUB")));
    PopCurrent(b);
    PopCurrent(a);
    EXPECT_EQ(FindReceiver(gSymHashX), nullptr);
    EXPECT_EQ(GetCurrentCanvas(), nullptr);
}

} // namespace
} // namespace ZoPd
