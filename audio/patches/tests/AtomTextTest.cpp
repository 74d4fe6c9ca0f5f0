/*
 * Checks how single atoms read as numbers and symbols, and how atoms and lists turn into patch
 * text, down to what is left when the buffer is too small. Atoms are built by hand and go straight
 * to the conversion functions, with no parsing in between. The fixture brings up an engine first,
 * because the tests make symbols. Single atoms are printed through one helper whose buffer has
 * exactly the size under test, so the size rules can be checked byte by byte.
 */
#include "PatchTestSupport.h"

#include "audio/patches/AtomText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cEngine;
using PdTest::Sym;

class AtomTextTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an engine that
    // did not start.
    void SetUp() override { ASSERT_TRUE(engine.ready); }

    // The atom printed into an exact-size heap block, so that the sanitizer sees any overrun.
    static std::string Print(const t_atom& atom, size_t size)
    {
        std::vector<char> buffer(size);
        AtomToText(&atom, buffer.data(), size);
        // With size 0 there is no byte that could hold a terminator, so the buffer is not read at
        // all.
        return size ? std::string(buffer.data()) : std::string();
    }

    cEngine engine;
};

TEST_F(AtomTextTest, ReadingAtoms)
{
    const t_atom atoms[] = {FloatAtom(-2.75f), SymbolAtom(Sym("s")), SeparatorAtom(kAtomSemicolon)};
    EXPECT_EQ(AtomGetFloat(&atoms[0]), -2.75f);
    EXPECT_EQ(AtomGetFloat(&atoms[1]), 0.0f);
    EXPECT_EQ(AtomGetInt(&atoms[0]), -2); // toward zero
    // 1e20 is far outside the int range, where a plain cast would be undefined; the expected
    // result is the largest int.
    const t_atom huge = FloatAtom(1e20f);
    EXPECT_EQ(AtomGetInt(&huge), INT32_MAX);
    EXPECT_TRUE(SameSymbol(AtomGetSymbol(&atoms[1]), Sym("s")));
    // Without a symbol to give, the plain reader answers gSymFloat, for a separator as well as for
    // a float.
    EXPECT_TRUE(SameSymbol(AtomGetSymbol(&atoms[0]), gSymFloat));
    EXPECT_TRUE(SameSymbol(AtomGetSymbol(&atoms[2]), gSymFloat));

    EXPECT_EQ(AtomGetFloatArg(0, 3, atoms), -2.75f);
    EXPECT_EQ(AtomGetFloatArg(3, 3, atoms), 0.0f); // past the count
    EXPECT_EQ(AtomGetIntArg(0, 1, atoms), -2);
    // Index 1 is inside the count, but the atom there is a symbol, so it reads as 0.
    EXPECT_EQ(AtomGetIntArg(1, 3, atoms), 0);
    EXPECT_TRUE(SameSymbol(AtomGetSymbolArg(1, 3, atoms), Sym("s")));
    // The argument form answers gSymEmpty for a wrong type, where AtomGetSymbol answers gSymFloat.
    EXPECT_TRUE(SameSymbol(AtomGetSymbolArg(0, 3, atoms), gSymEmpty));
    // atoms[1] does hold a symbol, but a count of 1 puts it out of reach.
    EXPECT_TRUE(SameSymbol(AtomGetSymbolArg(1, 1, atoms), gSymEmpty));
}

TEST_F(AtomTextTest, AtomsAsSymbols)
{
    const t_atom f = FloatAtom(2.5f);
    EXPECT_STREQ(AtomToSymbol(&f).text, "2.5");
    const t_atom comma = SeparatorAtom(kAtomComma);
    EXPECT_STREQ(AtomToSymbol(&comma).text, "???");
    const t_atom list[] = {FloatAtom(1), FloatAtom(2.5f), SymbolAtom(Sym("x"))};
    // Every item is followed by a space, the last one too, unlike the output of ListToText.
    EXPECT_STREQ(ListToSymbol(3, list).text, "1 2.5 x ");
    const t_atom mixed[] = {SeparatorAtom(kAtomSemicolon), FloatAtom(-0.5f)};
    EXPECT_STREQ(ListToSymbol(2, mixed).text, "??? -0.5 ");
}

TEST_F(AtomTextTest, PatchTextOfAtoms)
{
    // "%g" as C's printf gives it (python3's "%g" % value of the single-precision value; Pure
    // Data prints the same).
    const std::pair<float, const char*> floats[] = {
        {0.1f, "0.1"},        {100000.0f, "100000"},       {1e6f, "1e+06"},        {3.14159265f, "3.14159"},
        {-0.0f, "-0"},        {1e-5f, "1e-05"},            {123456789.0f, "1.23457e+08"}, {-1.5f, "-1.5"},
        {123456.0f, "123456"}, {0.0001f, "0.0001"},        {999999.5f, "1e+06"},   {0.000123456f, "0.000123456"},
        {1e-40f, "9.99995e-41"}, {3.4e38f, "3.4e+38"},     {-1e10f, "-1e+10"},     {16777216.0f, "1.67772e+07"},
        {0.0f, "0"},          {INFINITY, "inf"},           {-INFINITY, "-inf"},    {NAN, "nan"}};
    // Six significant digits are kept, so 999999.5 rounds up to 1e+06 and 16777216 loses its last
    // digits.
    for (auto [value, text] : floats)
        EXPECT_EQ(Print(FloatAtom(value), 80), text) << value;

    // Commas, semicolons and backslashes are escaped wherever they stand. A dollar is escaped only
    // when it starts the text and a digit follows, since just that form would read back as a
    // dollar atom: "$1" changes, "a$1" and "$a" do not.
    const std::pair<const char*, const char*> symbols[] = {
        {"plain", "plain"},   {"a,b", "a\\,b"},     {"a;b", "a\\;b"},     {"back\\slash", "back\\\\slash"},
        {"$1abc", "\\$1abc"}, {"$1", "\\$1"},       {"a$1", "a$1"},       {"$a", "$a"},
        {"", ""}};
    for (auto [text, printed] : symbols)
        EXPECT_EQ(Print(SymbolAtom(Sym(text)), 80), printed) << text;

    EXPECT_EQ(Print(SeparatorAtom(kAtomSemicolon), 80), ";");
    EXPECT_EQ(Print(SeparatorAtom(kAtomComma), 80), ",");
    EXPECT_EQ(Print(DollarAtom(3), 80), "$3");
    // The atom stores the text after the dollar; printing puts the dollar in front, unescaped.
    EXPECT_EQ(Print(DollarSymbolAtom(Sym("1-x")), 80), "$1-x");
}

TEST_F(AtomTextTest, TextThatDoesNotFitIsCutWithAStar)
{
    struct Case
    {
        t_atom atom;
        size_t size;
        const char* expected;
    };
    // Text of n printed bytes stays whole only from size n + 2 on: "abcdef" fits 8, and the 11
    // bytes of "1.23457e+06" need 13. Otherwise size - 2 bytes at most are kept, then the star and
    // the NUL. Size 2 leaves room for the star alone, size 1 for the NUL alone.
    const Case cases[] = {
        {SymbolAtom(Sym("abcdefghij")), 8, "abcdef*"},  // 10 characters into 8 bytes
        {SymbolAtom(Sym("abcdefg")), 8, "abcdef*"},     // 7 characters and the NUL would fit, but are cut
        {SymbolAtom(Sym("abcdef")), 8, "abcdef"},
        {SymbolAtom(Sym("a,bcdefgh")), 8, "a\\,bcd*"},  // escapes count
        {SymbolAtom(Sym("abcde,fg")), 8, "abcde*"},     // an escape pair that would not fit stays out
        {SymbolAtom(Sym("abcd,")), 8, "abcd\\,"},
        {FloatAtom(1234567.0f), 8, "1.2345*"},         // "1.23457e+06"
        {FloatAtom(1234567.0f), 12, "1.23457e+0*"},
        {FloatAtom(1234567.0f), 13, "1.23457e+06"},
        {FloatAtom(-12.0f), 2, "*"},
        {FloatAtom(-12.0f), 1, ""},
        {DollarAtom(12345), 4, "$1*"},
        {DollarSymbolAtom(Sym("1-abcdef")), 8, "$1-abc*"},
        {DollarSymbolAtom(Sym("1-x")), 6, "$1-x"},
        {DollarSymbolAtom(Sym("1-x")), 5, "$1-*"},
        {DollarSymbolAtom(Sym("1-x")), 2, "*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Print(c.atom, c.size), c.expected) << c.expected;
    // Every size from 1 up: never past the buffer (the sanitizer checks), always terminated.
    const t_atom all[] = {SymbolAtom(Sym("x;y;z\\w")), FloatAtom(-1.5e-20f), DollarSymbolAtom(Sym("12ab")),
                          SymbolAtom(Sym("$9zz"))};
    for (const t_atom& atom : all)
        for (size_t size = 1; size < 16; ++size)
            EXPECT_LT(Print(atom, size).size(), size);
    AtomToText(&all[0], nullptr, 8); // no buffer: nothing happens
}

TEST_F(AtomTextTest, ListsAsText)
{
    const t_atom list[] = {FloatAtom(1), SymbolAtom(Sym("a;b")), SeparatorAtom(kAtomSemicolon), DollarAtom(2)};
    char text[64];
    ListToText(4, list, text, sizeof text);
    EXPECT_STREQ(text, "1 a\\;b ; $2");
    // A list is cut without a star and may fill the buffer: the six bytes of "1 a\\;b" and the NUL
    // take exactly 7.
    ListToText(4, list, text, 7);
    EXPECT_STREQ(text, "1 a\\;b");
    ListToText(4, list, text, 4);
    EXPECT_STREQ(text, "1 a");
    ListToText(0, list, text, sizeof text);
    EXPECT_STREQ(text, "");

    char formatted[6];
    // The result is the full length, 8 for "abc-1234", as with snprintf, although only five
    // characters and the NUL are stored.
    EXPECT_EQ(FormatText(formatted, sizeof formatted, "%s-%d", "abc", 1234), 8);
    EXPECT_STREQ(formatted, "abc-1");
}

} // namespace
} // namespace ZoPd
