/*
 * Follows atoms from patch text into a binbuf, back out as text, and on to receivers as messages.
 * The parsing and printing tests share one binbuf per test and compare its atoms through Describe,
 * which spells out type and value. The evaluation tests add two bound listeners that record what
 * they hear in gHeard, in order of arrival, so the expected vectors check both content and
 * sequence. Allocation failures are provoked by tag, to see what state is left behind. Globals
 * used by the callbacks must be set before an evaluation starts.
 */
#include "PatchTestSupport.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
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

// One word per atom: f:value, s:text, ";", ",", $n, $s:text.
std::string Describe(int argc, const t_atom* argv)
{
    std::string out;
    for (int i = 0; i < argc; ++i)
    {
        const t_atom& a = argv[i];
        if (!out.empty())
            out += ' ';
        char number[32];
        switch (a.type)
        {
        case kAtomFloat:
            // Floats take the printed six-digit form, so expectations must be written that way:
            // 16777217 shows as f:1.67772e+07.
            AtomToText(&a, number, sizeof number);
            out += std::string("f:") + number;
            break;
        // The text goes in without escapes; the prefix is what tells the single symbol "s:a;b"
        // from the three atoms "s:a ; s:b".
        case kAtomSymbol: out += std::string("s:") + a.w.s.text; break;
        case kAtomSemicolon: out += ";"; break;
        case kAtomComma: out += ","; break;
        case kAtomDollar: out += "$" + std::to_string(a.w.n); break;
        case kAtomDollarSymbol: out += std::string("$s:") + a.w.s.text; break;
        default: out += "?"; break;
        }
    }
    return out;
}

class BinbufTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.ready);
        b = NewBinbuf();
        ASSERT_NE(b, nullptr);
    }
    // gtest calls TearDown before it destroys the fixture's members, so the binbuf is freed while
    // the engine still exists.
    void TearDown() override { FreeBinbuf(b); }

    std::string Parse(const std::string& text)
    {
        // Parsing replaces the former atoms, which lets one test parse many texts in a row.
        ParseText(b, text.data(), text.size());
        return Describe(b->count, b->atoms);
    }

    std::string Text()
    {
        char* text = nullptr;
        size_t length = 0;
        EXPECT_TRUE(ToText(b, &text, &length));
        // The length comes from ToText, so the string does not depend on a terminator. The block
        // belongs to the caller and goes back with that same length.
        std::string s(text, length);
        PdFree(text, length);
        return s;
    }

    cEngine engine;
    t_binbuf* b = nullptr;
};

TEST_F(BinbufTest, ParsesPatchText)
{
    // A token is a float only if all of it reads as a number: "1e" lacks exponent digits, "1.."
    // has a dot too many, and a leading plus as in "+5" is not accepted. A dollar needs a digit
    // after it; "$x" and a lone "$" stay symbols.
    const std::pair<const char*, const char*> cases[] = {
        {"1 2;3", "f:1 f:2 ; f:3"},
        {"a\\;b", "s:a;b"},
        {"1e5 -.5 1. 1e+5 2E-1 -0", "f:100000 f:-0.5 f:1 f:100000 f:0.2 f:-0"},
        {"1e - . +5 1.5e-3x -e5 .e1 1..", "s:1e s:- s:. s:+5 s:1.5e-3x s:-e5 s:.e1 s:1.."},
        {"$1 $1-x \\$1 $x $12 $", "$1 $s:1-x s:$1 s:$x $12 s:$"},
        {"a,b ;; ,", "s:a , s:b ; ; ,"},
        {" \t\r\n ", ""},
        {"x\\", "s:x"},                // a trailing backslash escapes nothing
        {"a\\ b c\\\\d \\1", "s:a b s:c\\d s:1"}, // an escaped character never makes a float
        {"16777217 0.1", "f:1.67772e+07 f:0.1"},
    };
    for (auto [text, atoms] : cases)
        EXPECT_EQ(Parse(text), atoms) << text;
}

TEST_F(BinbufTest, LongTokensAreCutEveryThousandCharacters)
{
    const std::string run(5000, 'q');
    ParseText(b, run.data(), run.size());
    // The loop below indexes the atoms, so a wrong count has to stop the test here.
    ASSERT_EQ(b->count, 5);
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_EQ(b->atoms[i].type, kAtomSymbol);
        EXPECT_EQ(std::string(b->atoms[i].w.s.text), std::string(1000, 'q'));
    }
    // Escaped characters count once each; the cut can fall right after a backslash pair.
    std::string escaped;
    // 1001 pairs are 2002 characters of input but 1001 after unescaping, which gives one full
    // symbol and one left over.
    for (int i = 0; i < 1001; ++i)
        escaped += "\\;";
    ParseText(b, escaped.data(), escaped.size());
    ASSERT_EQ(b->count, 2);
    EXPECT_EQ(std::string(b->atoms[0].w.s.text), std::string(1000, ';'));
    EXPECT_STREQ(b->atoms[1].w.s.text, ";");
}

TEST_F(BinbufTest, PrintsText)
{
    Parse("foo 1;bar");
    // A semicolon joins the word before it and ends the line; no space follows the last atom.
    EXPECT_EQ(Text(), "foo 1;\nbar");
    Parse("a b , c ;");
    EXPECT_EQ(Text(), "a b, c;\n");
    Parse("\\$1 $2 $3-y a\\,b 1e+06 \\;");
    EXPECT_EQ(Text(), "\\$1 $2 $3-y a\\,b 1e+06 \\;");
    Parse("");
    EXPECT_EQ(Text(), "");

    // Symbols with separators in their text survive printing and parsing again.
    ClearBinbuf(b);
    // Unescaped, "x,y" would come back as three atoms and "$1z" as a dollar symbol, so the round
    // trip fails if printing misses an escape.
    const t_atom atoms[] = {SymbolAtom(Sym("x,y")), SymbolAtom(Sym("semi;colon")), SymbolAtom(Sym("$1z")),
                            SymbolAtom(Sym("back\\slash"))};
    AppendAtoms(b, 4, atoms);
    const std::string text = Text();
    EXPECT_EQ(Parse(text), "s:x,y s:semi;colon s:$1z s:back\\slash");

    char line[16];
    Parse("one two ; three");
    // Unlike ToText, this sets semicolons off with spaces and adds no line break. The 15
    // characters and the NUL fill the 16 bytes exactly.
    PrintAtoms(b, line, sizeof line);
    EXPECT_STREQ(line, "one two ; three");
    PrintAtoms(b, line, 8);
    EXPECT_STREQ(line, "one two");
}

TEST_F(BinbufTest, AppendingAndConverting)
{
    // Each letter takes one argument, while ';' and ',' take none and add separators. The 'x' adds
    // nothing, so five atoms result.
    AppendFormatted(b, "fis;,x", 1.5, 7, Sym("sym"));
    EXPECT_EQ(Describe(b->count, b->atoms), "f:1.5 f:7 s:sym ; ,");
    AppendSemicolon(b);
    EXPECT_EQ(b->count, 6);

    t_binbuf* original = NewBinbuf();
    ParseText(original, "a ; $1 , $2-x $ 5", 17);
    t_binbuf* converted = NewBinbuf();
    // Appending one binbuf to another turns separators and dollars into plain symbols, leaving
    // only symbols and floats. RestoreAtoms reverses this from the spelling: ";" and "$1" regain
    // their types, while a lone "$" remains a symbol.
    AppendBinbuf(converted, original);
    EXPECT_EQ(Describe(converted->count, converted->atoms), "s:a s:; s:$1 s:, s:$2-x s:$ f:5");
    t_binbuf* restored = NewBinbuf();
    RestoreAtoms(restored, converted->count, converted->atoms);
    EXPECT_EQ(Describe(restored->count, restored->atoms), "s:a ; $1 , $s:2-x s:$ f:5");
    FreeBinbuf(original);
    FreeBinbuf(converted);
    FreeBinbuf(restored);

    ClearBinbuf(b);
    EXPECT_EQ(b->count, 0);
    // Clearing gives up the storage as well as the count.
    EXPECT_EQ(b->atoms, nullptr);
}

TEST_F(BinbufTest, FailedGrowthChangesNothing)
{
    Parse("a b c");
    // From here on allocations under this tag fail, so the binbuf cannot grow.
    engine.allocator.FailTag("ZoPd/t_binbuf_atoms");
    const t_atom more[] = {FloatAtom(1)};
    EXPECT_EQ(AppendAtoms(b, 1, more), nullptr);
    EXPECT_EQ(Describe(b->count, b->atoms), "s:a s:b s:c");
    AppendFormatted(b, "f", 2.0);
    EXPECT_EQ(b->count, 3);
    EXPECT_EQ(Parse("x y"), ""); // no room at all: an empty binbuf, no crash
    engine.allocator.FailTag("ZoPd/char");
    // The junk start values show that a failed ToText itself writes null and zero.
    char* text = reinterpret_cast<char*>(1);
    size_t length = 9;
    EXPECT_FALSE(ToText(b, &text, &length));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(PdReallocTest, ShrinksGrowsAndFailsSafely)
{
    PdTest::cRecordingAllocator allocator;
    // This test runs without the fixture and swaps the global allocator, so the previous one must
    // be put back before the local one goes out of scope.
    Zo::ICoreAllocator* previous = SetPdAllocator(&allocator);
    auto* block = static_cast<unsigned char*>(PdAlloc(8, "t"));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], 0); // zero-filled
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(PdRealloc(block, 8, 8, "t"), block);
    auto* small = static_cast<unsigned char*>(PdRealloc(block, 8, 3, "t"));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small[2], 3);
    auto* big = static_cast<unsigned char*>(PdRealloc(small, 3, 16, "t"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big[0], 1);
    EXPECT_EQ(big[2], 3);
    // The byte here was 4 before the block shrank to 3; growing again zeroes everything past the
    // old size instead of bringing it back.
    EXPECT_EQ(big[3], 0);
    allocator.FailTag("t");
    // On failure the old block is still owned by the caller, so the result must not overwrite the
    // only pointer to it.
    EXPECT_EQ(PdRealloc(big, 16, 32, "t"), nullptr);
    EXPECT_EQ(big[2], 3); // the old block stays
    EXPECT_EQ(allocator.Blocks("t"), 1u);
    PdFree(big, 16);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
    SetPdAllocator(previous);
}

// ---- evaluation ------------------------------------------------------------------------------

std::vector<std::string> gHeard;
t_binbuf* gNested = nullptr;

void ListenAnything(t_receiver*, t_symbol sel, int argc, t_atom* argv)
{
    if (gNested && std::string(sel.text) == "nest")
    {
        t_binbuf* nested = gNested;
        // Cleared before the nested run, so the nesting happens only once.
        gNested = nullptr;
        Evaluate(nested, nullptr, 0, nullptr); // works above this message on the stack
    }
    // Recorded after the nested evaluation, so arguments it had overwritten would show up here.
    gHeard.push_back(std::string(sel.text) + (argc ? " " : "") + Describe(argc, argv));
}
void ListenFloat(t_receiver*, float f)
{
    t_atom a = FloatAtom(f);
    gHeard.push_back("float " + Describe(1, &a));
}
void ListenList(t_receiver*, t_symbol, int argc, t_atom* argv) { gHeard.push_back("list " + Describe(argc, argv)); }
void ListenBang(t_receiver*) { gHeard.push_back("bang"); }

void* CreateAll(t_receiver*, const t_methodcall& call)
{
    // Records the request and returns null, so no object is made.
    gHeard.push_back(std::string("create ") + call.selector.text + " " + Describe(call.argc, call.argv));
    return nullptr;
}

class EvaluateTest : public BinbufTest
{
protected:
    void SetUp() override
    {
        BinbufTest::SetUp();
        gHeard.clear();
        cls = NewClass(Sym("listener"), nullptr, nullptr, sizeof(t_receiver), kClassPlain);
        SetAnythingMethod(cls, ListenAnything);
        SetFloatMethod(cls, ListenFloat);
        SetListMethod(cls, ListenList);
        SetBangMethod(cls, ListenBang);
        for (t_receiver& r : listeners)
            r.cls = cls;
        BindReceiver(&listeners[0], Sym("name"));
        BindReceiver(&listeners[1], Sym("other"));
    }
    void TearDown() override
    {
        // The listeners are members of the fixture, so their names must be released before it is
        // destroyed.
        UnbindReceiver(&listeners[0], Sym("name"));
        UnbindReceiver(&listeners[1], Sym("other"));
        BinbufTest::TearDown();
    }

    // Without a target the first word of a message names its receiver. With one, the first message
    // goes to the target and its first word is the selector.
    void Run(const std::string& text, t_receiver* target = nullptr, std::vector<t_atom> args = {})
    {
        ParseText(b, text.data(), text.size());
        Evaluate(b, target, int(args.size()), args.data());
    }

    t_class* cls = nullptr;
    t_receiver listeners[2] = {};
};

TEST_F(EvaluateTest, MessagesFindTheirReceivers)
{
    // A comma starts another message to the same receiver, so 6 also reaches "name". The message
    // to the unbound "nobody" is dropped without stopping the rest, and the bare "name" adds no
    // entry.
    Run("name 5, 6; nobody 1 2; other go 1 a; name 1 2 3; name; other bang");
    EXPECT_EQ(gHeard, (std::vector<std::string>{"float f:5", "float f:6", "go f:1 s:a", "list f:1 f:2 f:3", "bang"}));
}

TEST_F(EvaluateTest, DollarsTakeArguments)
{
    const std::vector<t_atom> args = {FloatAtom(7), SymbolAtom(Sym("bar"))};
    // $1 is 7 and $2 is bar; the unfilled $3 and $0 become 0. Dollars inside symbols are filled as
    // text, giving "bar-x" and "7y".
    Run("set $1 $2 $3 $0, $2-x $1y", &listeners[0], args);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"set f:7 s:bar f:0 f:0", "bar-x s:7y"}));

    // A dollar names the target; an unfilled dollar-symbol in a message ends the evaluation.
    gHeard.clear();
    // The unfilled $3 names no receiver, so only that message is lost. The $3-x after it stops
    // everything, and "name b" is not sent.
    Run("$2 hello; $3 skipped; name a $3-x; name b", nullptr, {FloatAtom(1), SymbolAtom(Sym("other"))});
    EXPECT_EQ(gHeard, (std::vector<std::string>{"hello"}));
}

TEST_F(EvaluateTest, CreationArgumentsKeepUnfilledDollarsAndSeparators)
{
    AddCreator(CreateAll, Sym("made"), {kArgAll});
    // For the object maker the text is a single creation message: separators arrive as symbol
    // arguments instead of splitting it, and the unfilled $3-x keeps its spelling.
    Run("made $1 $3-x a;b, c", GetObjectMaker(), {SymbolAtom(Sym("arg")), FloatAtom(2)});
    EXPECT_EQ(gHeard, (std::vector<std::string>{"create made s:arg s:$3-x s:a s:; s:b s:, s:c"}));
}

TEST_F(EvaluateTest, NestedEvaluationLeavesTheOuterMessage)
{
    t_binbuf* nested = NewBinbuf();
    ParseText(nested, "other inner 1 2 3 4", 19);
    gNested = nested;
    Run("name nest 10 20; name after");
    // "inner" comes first because the outer listener records only after the nested run returns;
    // its own 10 and 20 must be intact by then.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"inner f:1 f:2 f:3 f:4", "nest f:10 f:20", "after"}));
    FreeBinbuf(nested);
}

t_binbuf* gSelf = nullptr;
void ClearSelf(t_receiver*, t_symbol sel, int, t_atom*)
{
    gHeard.push_back(sel.text);
    ParseText(gSelf, "changed", 7); // the binbuf being evaluated gets new atoms
}

TEST_F(EvaluateTest, MessagesMayChangeTheTextBeingEvaluated)
{
    t_class* selfClass = NewClass(Sym("self"), nullptr, nullptr, sizeof(t_receiver), kClassPlain);
    SetAnythingMethod(selfClass, ClearSelf);
    t_receiver self{selfClass};
    gSelf = b;
    // The second text is 101 atoms long, nearly all of them empty messages.
    for (const std::string& text : {std::string("one; name two, three"), std::string("one") + std::string(100, ';')})
    {
        gHeard.clear();
        ParseText(b, text.data(), text.size());
        Evaluate(b, &self, 0, nullptr);
        EXPECT_EQ(gHeard.front(), "one");
        EXPECT_EQ(Describe(b->count, b->atoms), "s:changed");
    }
    // This counts the second text only: its hundred semicolons send nothing after "one".
    EXPECT_EQ(gHeard.size(), 1u);
    gHeard.clear();
    Run("one; name two, three", &self);
    // The binbuf is already replaced when "one" returns, yet the remaining messages still come
    // from the original atoms.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"one", "two", "three"}));
    gSelf = nullptr;
}

TEST_F(EvaluateTest, AFullMessageStackEndsTheEvaluation)
{
    std::string text = "name big";
    // With this many arguments and the words before them, the message cannot fit on the stack.
    for (int i = 0; i < kMessageStackAtoms; ++i)
        text += " 1";
    Run(text + "; name small");
    EXPECT_TRUE(gHeard.empty());
    // The stack must be usable again after the failed run.
    Run("name small");
    EXPECT_EQ(gHeard, (std::vector<std::string>{"small"}));
}

// A stand-in for the canvas maker: "canvas" opens a new current canvas.
t_receiver gNewCanvas{};
void MakeCanvas(t_receiver*, t_symbol sel, int, t_atom*)
{
    gHeard.push_back(std::string("#N ") + sel.text);
    if (std::string(sel.text) == "canvas")
        PushCurrent(&gNewCanvas);
}
void CanvasAnything(t_receiver*, t_symbol sel, int argc, t_atom* argv)
{
    gHeard.push_back(std::string("canvas ") + sel.text + " " + Describe(argc, argv));
}

TEST_F(EvaluateTest, EvaluatingPatchTextReturnsTheCanvasItOpened)
{
    t_class* makerClass = NewClass(Sym("fakemaker"), nullptr, nullptr, sizeof(t_receiver), kClassPlain);
    SetAnythingMethod(makerClass, MakeCanvas);
    t_class* canvasClass = NewClass(Sym("fakecanvas"), nullptr, nullptr, sizeof(t_receiver), kClassPlain);
    SetAnythingMethod(canvasClass, CanvasAnything);
    gNewCanvas.cls = canvasClass;
    t_receiver maker{makerClass};
    // The real maker gives up the name for this test, so that "#N" reaches only the fake one; both
    // steps are undone at the end.
    UnbindReceiver(GetCanvasMaker(), gSymHashN);
    BindReceiver(&maker, gSymHashN);

    // The message is delivered, but no canvas was opened, so there is none to return.
    EXPECT_EQ(EvaluateText("name nothing;", 13), nullptr);
    const std::string patch = "#N canvas 0 0 450 300 12;\n#X obj 10 10 f;\n";
    EXPECT_EQ(EvaluateText(patch.data(), patch.size()), &gNewCanvas);
    // The last entry is not in the patch text: EvaluateText sends "pop" to the canvas that was
    // opened.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"nothing", "#N canvas", "canvas obj f:10 f:10 s:f",
                                                "canvas pop f:1"}));
    // The fake canvas merely records "pop", so the test has to take it off the current stack
    // itself.
    PopCurrent(&gNewCanvas);
    UnbindReceiver(&maker, gSymHashN);
    BindReceiver(GetCanvasMaker(), gSymHashN);
}

} // namespace
} // namespace ZoPd
