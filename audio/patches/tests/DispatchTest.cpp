/*
 * Messages are sent to a receiver of a bare class, and the tests check which method is called and
 * with which arguments. The methods write what they receive into one shared list, which SetUp
 * clears. Tests add methods to the class after the receiver exists, and these take effect on it,
 * so the order of the Set and Add calls is part of what is tested. The second half creates objects
 * by sending their names to the object maker and reads the result back with GetNewestObject.
 */
#include "PatchTestSupport.h"

#include "audio/patches/PdAlloc.h"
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

std::vector<std::string> gCalls;

std::string Text(float f)
{
    // std::to_string gives six decimals. 2.500000 loses its zeros and becomes 2.5; 3.000000
    // becomes "3." and then loses the point. The point also stops the trimming, so 10 does not
    // shrink to 1.
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

std::string Describe(int argc, const t_atom* argv)
{
    std::string s;
    for (int i = 0; i < argc; ++i)
    {
        // The space goes before each atom, so an empty list adds nothing and a bare selector is
        // logged without a trailing blank.
        s += ' ';
        if (argv[i].type == kAtomFloat)
            s += Text(argv[i].w.f);
        else if (argv[i].type == kAtomSymbol)
            s += argv[i].w.s.text;
        else
            s += "?";
    }
    return s;
}

// Derived from t_receiver and not t_object: it has no inlets or outlets, which fits the plain
// class it is made from.
struct tThing : t_receiver
{
    int id;
};

void ThingBang(t_receiver*) { gCalls.push_back("bang"); }
void ThingFloat(t_receiver*, float f) { gCalls.push_back("float " + Text(f)); }
void ThingSymbol(t_receiver*, t_symbol s) { gCalls.push_back(std::string("symbol ") + s.text); }
void ThingList(t_receiver*, t_symbol sel, int argc, t_atom* argv)
{
    gCalls.push_back(std::string(sel.text) + Describe(argc, argv));
}
void ThingAnything(t_receiver*, t_symbol sel, int argc, t_atom* argv)
{
    gCalls.push_back("any " + std::string(sel.text) + Describe(argc, argv));
}
void Required(tThing*, float f) { gCalls.push_back("required " + Text(f)); }
void Optional(tThing*, float f) { gCalls.push_back("optional " + Text(f)); }
void All(tThing*, t_symbol sel, int argc, t_atom* argv) { gCalls.push_back("all " + std::string(sel.text) + Describe(argc, argv)); }
void Five(tThing*, float a, float b, float c, float d, float e)
{
    gCalls.push_back("five " + Text(a) + Text(b) + Text(c) + Text(d) + Text(e));
}
// Takes its symbols first and its floats after them, although the signature registered for it
// alternates the two kinds.
void Mixed(tThing*, t_symbol a, t_symbol b, float x, float y)
{
    gCalls.push_back(std::string("mixed ") + a.text + "," + b.text + "," + Text(x) + "," + Text(y));
}
void Early(tThing*) { gCalls.push_back("early"); }
void Late(tThing*) { gCalls.push_back("late"); }
void NeedsSymbol(tThing*, t_symbol s) { gCalls.push_back(std::string("needs ") + s.text); }

class DispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.ready);
        gCalls.clear();
        // Starts without methods of its own, so each test sees the default behaviour until it adds
        // something.
        plain = NewClass(Sym("thing"), nullptr, nullptr, sizeof(tThing), kClassPlain);
        thing = static_cast<tThing*>(NewReceiver(plain));
        ASSERT_NE(thing, nullptr);
    }
    void TearDown() override { FreeReceiver(thing); }

    void Send(const char* selector, std::vector<t_atom> atoms = {})
    {
        // An empty vector gives a count of 0, which is how a message without arguments is sent.
        SendTypedMessage(thing, Sym(selector), int(atoms.size()), atoms.data());
    }

    cEngine engine;
    t_class* plain = nullptr;
    tThing* thing = nullptr;
};

TEST_F(DispatchTest, SpecialSelectors)
{
    SetFloatMethod(plain, ThingFloat);
    SetSymbolMethod(plain, ThingSymbol);
    SetBangMethod(plain, ThingBang);
    Send("float", {SymbolAtom(Sym("x"))}); // calls nothing
    Send("float");                        // delivers 0
    Send("float", {FloatAtom(2.5f)});
    Send("symbol", {FloatAtom(1)});       // the empty symbol
    Send("symbol", {SymbolAtom(Sym("s"))});
    Send("BANG");
    Send("Bang", {FloatAtom(1)});
    // Seven sends leave six entries: a symbol sent to the float method calls nothing, while a
    // missing float counts as 0. The atom sent along with "Bang" is ignored, and both spellings of
    // bang find the method.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"float 0", "float 2.5", "symbol ", "symbol s", "bang", "bang"}));
}

TEST_F(DispatchTest, SignaturesCheckTheirAtoms)
{
    AddMethod(plain, Method<Required>(), Sym("req"), {kAtomFloat});
    AddMethod(plain, Method<Optional>(), Sym("opt"), {kArgOptionalFloat});
    AddMethod(plain, Method<All>(), Sym("all"), {kArgAll});
    AddMethod(plain, Method<Five>(), Sym("five"), {5, 5, 5, 5, 5});
    // Arguments are sorted by kind and keep their order within it: a 3 b 4 arrives as (a, b, 3,
    // 4). With just a 3, the optional symbol is empty and the optional float is 0.
    AddMethod(plain, Method<Mixed>(), Sym("mixed"), {kAtomSymbol, kAtomFloat, kArgOptionalSymbol, kArgOptionalFloat});
    AddMethod(plain, Method<NeedsSymbol>(), Sym("needs"), {kAtomSymbol});
    const std::vector<t_atom> six = {FloatAtom(1), FloatAtom(2), FloatAtom(3), FloatAtom(4), FloatAtom(5), FloatAtom(6)};
    Send("req");                          // missing required: not called
    Send("req", {SymbolAtom(Sym("x"))});  // wrong type: not called
    Send("opt");
    Send("all", six);
    // The signature takes five floats, so the sixth atom is dropped and the call still goes
    // through. "all" receives the six atoms unchecked, along with the selector.
    Send("five", six);
    Send("mixed", {SymbolAtom(Sym("a")), FloatAtom(3), SymbolAtom(Sym("b")), FloatAtom(4)});
    Send("mixed", {SymbolAtom(Sym("a")), FloatAtom(3)});
    Send("needs", {FloatAtom(0)}); // a 0 stands for a symbol only in creation
    EXPECT_EQ(gCalls, (std::vector<std::string>{"optional 0", "all all 1 2 3 4 5 6", "five 12345",
                                                "mixed a,b,3,4", "mixed a,,3,0"}));
}

TEST_F(DispatchTest, LaterEntryWinsAndUnknownGoesToAnything)
{
    AddMethod(plain, Method<Early>(), Sym("go"));
    AddMethod(plain, Method<Late>(), Sym("go"));
    // Both entries stay under the same name, and the one added last is called. The capitals show
    // that selectors match regardless of case.
    Send("GO");
    Send("unknown", {FloatAtom(1)}); // default anything: dropped
    SetAnythingMethod(plain, ThingAnything);
    Send("unknown", {FloatAtom(1)});
    EXPECT_EQ(gCalls, (std::vector<std::string>{"late", "any unknown 1"}));
    EXPECT_EQ(FindMethod(thing, Sym("go")), Method<Late>());
    EXPECT_EQ(FindMethod(thing, Sym("gone")), nullptr);
    // Gives something other than null even for a name without an entry, unlike FindMethod just
    // above.
    EXPECT_NE(FindMethodOrNothing(thing, Sym("gone")), nullptr);
}

TEST_F(DispatchTest, DefaultSpecialMethods)
{
    // Without a list method: bang, float and symbol go to anything under their own names.
    SetAnythingMethod(plain, ThingAnything);
    // The routing depends on what the class has at the moment of sending, so the steps of this
    // test cannot be reordered: first anything alone, then a float method as well, then a list
    // method too.
    SendBang(thing);
    SendFloat(thing, 2);
    SendSymbol(thing, Sym("s"));
    // A list of one float reaches a float method of the class's own.
    SetFloatMethod(plain, ThingFloat);
    t_atom one = FloatAtom(7);
    SendList(thing, 1, &one);
    // With a list method of its own, bang and symbol become lists.
    SetListMethod(plain, ThingList);
    // A bang becomes a list without atoms and is logged as "list"; the symbol t becomes a list of
    // one atom and is logged as "list t".
    SendBang(thing);
    SendSymbol(thing, Sym("t"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"any bang", "any float 2", "any symbol s", "float 7", "list",
                                                "list t"}));
}

TEST_F(DispatchTest, FailedGrowthLeavesTheMethodTable)
{
    AddMethod(plain, Method<Early>(), Sym("go"));
    // The next entry needs a larger table, and this makes its allocation fail. The old table must
    // stay in use as it was: the count stays 1 and "go" still calls Early.
    engine.allocator.FailTag("ZoPd/t_methodentry");
    EXPECT_FALSE(AddMethod(plain, Method<Late>(), Sym("go")));
    EXPECT_EQ(plain->methodCount, 1u);
    Send("go");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"early"}));
    EXPECT_FALSE(AddMethod(nullptr, Method<Late>(), Sym("go")));
    EXPECT_FALSE(AddMethod(plain, nullptr, Sym("go")));
    EXPECT_FALSE(SetBangMethod(plain, nullptr));
}

// ---- creation ----------------------------------------------------------------------------

struct tMade : t_object
{
    t_symbol name;
    float value;
};

// A creator is handed its arguments but no class, so it finds the class here. The test must set
// this before it sends a creation message.
t_class* gMadeClass = nullptr;

tMade* MakeNamed(t_symbol name, float value)
{
    auto* x = static_cast<tMade*>(NewReceiver(gMadeClass));
    x->name = name;
    x->value = value;
    return x;
}

tMade* MakeFromFloat(float value) { return MakeNamed(gSymEmpty, value); }

t_receiver* gOpened = nullptr;
// Stands in for the function that opens a patch file by name. It logs the name and hands back
// whatever gOpened holds.
t_receiver* OpenPatch(t_symbol name, int, t_atom*)
{
    gCalls.push_back(std::string("open ") + name.text);
    return gOpened;
}

TEST_F(DispatchTest, ObjectMakerCreatesByName)
{
    gMadeClass = NewClass(Sym("made"), Method<MakeNamed>(), nullptr, sizeof(tMade), 0,
                          {kArgOptionalSymbol, kArgOptionalFloat});
    ASSERT_NE(gMadeClass, nullptr);
    t_receiver* maker = GetObjectMaker();
    // In creation a 0 may stand where a symbol is expected. The 0 leaves name empty and the 3
    // becomes value, so the arguments are not shifted by one.
    t_atom args[] = {FloatAtom(0), FloatAtom(3)};
    SendTypedMessage(maker, Sym("MADE"), 2, args);
    // The maker returns nothing, so the new object has to be fetched here before the next creation
    // replaces it.
    auto* made = static_cast<tMade*>(GetNewestObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(SameSymbol(made->name, gSymEmpty)); // an unfilled argument
    EXPECT_EQ(made->value, 3.0f);
    // Without a help name of its own the class gets its name plus "-help".
    EXPECT_STREQ(gMadeClass->helpName.text, "made-help");
    FreeReceiver(made);

    // A float creator is reached through the object maker's float method.
    EXPECT_TRUE(AddCreator(Method<MakeFromFloat>(), gSymFloat, {kArgOptionalFloat}));
    t_atom five = FloatAtom(5);
    SendTypedMessage(maker, gSymFloat, 1, &five);
    made = static_cast<tMade*>(GetNewestObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value, 5.0f);
    FreeReceiver(made);

    // Unknown names go to the patch opener; without a patch there is no object.
    SendTypedMessage(maker, Sym("nosuchthing"), 0, nullptr);
    // The failed creation clears the newest object; otherwise this would still point to the one
    // just freed.
    EXPECT_EQ(GetNewestObject(), nullptr);
    SetOpenPatchFunction(OpenPatch);
    // A local record is enough, since the maker just passes on what the opener returns. It is not
    // freed, unlike the objects made above.
    tThing canvas{};
    gOpened = &canvas;
    SendTypedMessage(maker, Sym("sub"), 0, nullptr);
    EXPECT_EQ(GetNewestObject(), &canvas);
    // The opener is not tied to the fixture, so it is removed before the local canvas goes out of
    // scope.
    SetOpenPatchFunction(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"open sub"}));
}

TEST_F(DispatchTest, MakersAreNotSpreadAsObjects)
{
    // The makers' classes are patchable by their flags but their records are one word long:
    // a list must not be spread over inlets they do not have.
    t_atom atoms[] = {FloatAtom(1), FloatAtom(2), FloatAtom(3)};
    // These two calls have no result to compare; coming back without touching memory past the
    // short record is what counts.
    SendList(GetCanvasMaker(), 3, atoms);
    SendTypedMessage(GetCanvasMaker(), gSymList, 3, atoms);
    EXPECT_EQ(AsPatchable(GetCanvasMaker()), nullptr);
    EXPECT_EQ(AsPatchable(thing), nullptr); // a plain class
}

// A plain TEST without an engine. If other tests ran earlier in the same process, it also depends
// on their engines having taken the maker down with them.
TEST(ObjectMakerTest, CreatorsNeedTheMaker)
{
    EXPECT_EQ(GetObjectMaker(), nullptr);
    EXPECT_FALSE(AddCreator(Method<MakeFromFloat>(), gSymFloat, {}));
}

} // namespace
} // namespace ZoPd
