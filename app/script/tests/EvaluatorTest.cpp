/*
 * Checks an expression evaluator with three grammars, real, integer and bool, mostly through a
 * table of texts with their expected value or error. The parameterised test passes each row to the
 * parse call of its grammar and treats a thrown cError as one more result to compare. Separate
 * tests cover registered functions, the limit on nesting and the string reader, which moves the
 * caller's cursor through the text.
 */
#include "app/script/linescript/Evaluator.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/Function.h"

namespace {

using LineScript::Evaluator;

enum class Grammar
{
    kReal,
    kInt,
    kBool,
};

// A row expects either a value or an error, and mpError alone decides which; mExpected is not
// looked at when an error is thrown. One double serves the three grammars, since it holds any
// int32_t exactly.
struct Case
{
    Grammar mGrammar;
    const char* mpText;
    double mExpected;      // the value (bool: 1 or 0) when mpError is null
    const char* mpError;   // the expected error text, or null
};

// Expected values follow the grammar's rules by hand: '^' is right-associative and binds
// looser than a unary sign, real '%' is floored, integer '/' truncates and '%' keeps the
// dividend's sign, integer numbers skip leading zeros, comparisons bind tighter than "not".
const Case kCases[] = {
    {Grammar::kReal, "1+2*3", 7, nullptr},
    {Grammar::kInt, "1+2*3", 7, nullptr},
    {Grammar::kReal, "2^3^2", 512, nullptr},
    {Grammar::kInt, "2^3^2", 512, nullptr},
    {Grammar::kReal, "-2^2", 4, nullptr},
    {Grammar::kInt, "-2^2", 4, nullptr},
    {Grammar::kReal, "7/2", 3.5, nullptr},
    {Grammar::kInt, "7/2", 3, nullptr},
    {Grammar::kInt, "-7/2", -3, nullptr},
    {Grammar::kInt, "-7%3", -1, nullptr},
    {Grammar::kReal, "-7%3", 2, nullptr},
    {Grammar::kReal, "-1 % 3", 2, nullptr},
    {Grammar::kInt, "2^-1", 1, nullptr},
    {Grammar::kReal, "2^-1", 0.5, nullptr},
    {Grammar::kInt, "010", 10, nullptr},
    {Grammar::kInt, "0x1F", 31, nullptr},
    {Grammar::kReal, "round(2.5)", 3, nullptr},
    {Grammar::kReal, "round(-2.5)", -2, nullptr},
    {Grammar::kInt, "round(-2.5)", -2, nullptr},
    {Grammar::kInt, "floor(-1.5) + ceil(1.2)", 0, nullptr},
    {Grammar::kReal, " ( 1 + 2 ) * - - 3 ", 9, nullptr},
    {Grammar::kReal, "++4", 4, nullptr},
    {Grammar::kReal, "sqrt(16) + abs(-1) + sqr(3)", 14, nullptr},
    {Grammar::kReal, "pow(2, 10)", 1024, nullptr},
    {Grammar::kReal, "datan2(1, 1)", 45, nullptr},
    {Grammar::kReal, "sind(90)", 1, nullptr},
    {Grammar::kReal, "1.5e2", 150, nullptr},
    {Grammar::kReal, "pi", 3.1415927410125732, nullptr},
    {Grammar::kInt, "abs(-5) + sqr(3) + true + on - off", 16, nullptr},
    {Grammar::kInt, "2^31", INT32_MIN, nullptr},
    {Grammar::kInt, "2147483647 + 1", INT32_MIN, nullptr},
    {Grammar::kInt, "3^0", 1, nullptr},
    // Reals beyond the integer range convert to its nearest end.
    {Grammar::kInt, "round(1e20)", INT32_MAX, nullptr},
    {Grammar::kInt, "floor(-1e20)", INT32_MIN, nullptr},
    {Grammar::kBool, "not 1 == 2", 1, nullptr},
    {Grammar::kBool, "1 < 2 == 1", 0, nullptr},
    {Grammar::kBool, "on and off", 0, nullptr},
    {Grammar::kBool, "true or false", 1, nullptr},
    {Grammar::kBool, "(1+2) == 3 and 4 >= 4 and 3 != 4", 1, nullptr},
    {Grammar::kBool, "not not 5", 1, nullptr},
    {Grammar::kBool, "1 == true", 1, nullptr},
    // Errors.
    {Grammar::kBool, "1 = 2", 0, "Illegal operator = "},
    {Grammar::kBool, "1 !2", 0, "Illegal operator !2"},
    {Grammar::kBool, "yes", 0, "Unknown int function 'yes'"},
    {Grammar::kReal, "", 0, "empty expression"},
    {Grammar::kInt, "", 0, "empty expression"},
    {Grammar::kBool, "", 0, "empty expression"},
    {Grammar::kReal, "1 2", 0, "Garbage at end of real expression"},
    {Grammar::kInt, "1 2", 0, "Garbage at end of integer expression"},
    {Grammar::kBool, "1 2", 0, "Garbage at end of bool expression"},
    {Grammar::kReal, "foo(1)", 0, "Unknown function 'foo'"},
    {Grammar::kReal, "1 + *", 0, "Bad real expression"},
    {Grammar::kInt, "1 + *", 0, "Bad integer expression"},
    {Grammar::kReal, "(1", 0, "Expected ')'"},
    {Grammar::kReal, "pow(1 2)", 0, "Expected ','"},
    // Faults that must come back as errors, not as a crash of the process.
    {Grammar::kInt, "1/0", 0, "Integer division by zero"},
    {Grammar::kInt, "1%(2-2)", 0, "Integer remainder by zero"},
    {Grammar::kInt, "(0-2147483647-1)/-1", 0, "Integer overflow: -2147483648 / -1"},
    {Grammar::kInt, "(0-2147483647-1)%-1", 0, "Integer overflow: -2147483648 % -1"},
};

// Has no state of its own; it gives the table test its suite name and parameter type.
class EvaluatorCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(EvaluatorCases, GivesTheValueOrTheError)
{
    const Case& c = GetParam();
    Evaluator evaluator;
    try
    {
        double value = 0;
        // The same text can have different values, so a row must name its grammar. For "-7%3" the
        // real grammar floors the quotient to -3 and gives -7 + 9 = 2, while the integer one
        // truncates it to -2 and gives -7 + 6 = -1.
        switch (c.mGrammar)
        {
        case Grammar::kReal: value = evaluator.ParseReal(c.mpText); break;
        case Grammar::kInt: value = evaluator.ParseInt(c.mpText); break;
        case Grammar::kBool: value = evaluator.ParseBool(c.mpText) ? 1 : 0; break;
        }
        // Reached only when nothing was thrown. If the row expects an error, the assertion ends
        // the test here and prints the value that came back instead.
        ASSERT_EQ(c.mpError, nullptr) << c.mpText << " gave " << value;
        // Real results may carry rounding, as with sind or datan2, so they get a tolerance of
        // 1e-4. Integer and bool results must match exactly.
        if (c.mGrammar == Grammar::kReal)
            EXPECT_NEAR(value, c.mExpected, 1e-4) << c.mpText;
        else
            EXPECT_EQ(value, c.mExpected) << c.mpText;
    }
    catch (const Zo::LineScript::cError& error)
    {
        // A throw in a row that expects a value fails here with the error's text. Only cError is
        // caught, so an exception of another type also fails the test.
        ASSERT_NE(c.mpError, nullptr) << c.mpText << " threw " << error.GetMessage();
        EXPECT_STREQ(error.GetMessage(), c.mpError) << c.mpText;
    }
}

// Makes one test per row, numbered by position, so a failing row does not stop the others.
// Inserting a row renumbers those after it; the expression text in the messages identifies a row
// more reliably.
INSTANTIATE_TEST_SUITE_P(Table, EvaluatorCases, ::testing::ValuesIn(kCases));

// Answers differently in each grammar, so a result tells which method produced it: a fixed 100 for
// reals, ten times the argument for integers, and whether the argument text is "yes" for bools.
// The integer and bool methods must read their own argument list and leave the cursor behind it.
// mCalls counts integer calls alone.
class Counting final : public LineScript::Function
{
public:
    float EvaluateReal(const char*&, Evaluator&) override { return 100.0f; }
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override
    {
        ++mCalls;
        // For "sqrt(9)" the evaluator reads the parenthesised 9, which gives 90.
        return evaluator.ReadParenInt(cursor) * 10;
    }
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override
    {
        std::string a;
        evaluator.Expect(cursor, '(');
        // ReadString drops one pair of parentheses or the quotes, so both (yes) and "no" arrive as
        // bare words.
        evaluator.ReadString(cursor, a);
        evaluator.Expect(cursor, ')');
        return a == "yes";
    }
    const char* GetHelp() override { return "test"; }
    int mCalls = 0;
};

TEST(Evaluator, BuiltInNamesOfTheRealGrammarComeBeforeRegisteredFunctions)
{
    Evaluator evaluator;
    Counting* function = new Counting;
    evaluator.RegisterFunction("sqrt", function);
    // A result of 3 and not 100 shows that the built-in function was used.
    EXPECT_FLOAT_EQ(evaluator.ParseReal("sqrt(9)"), 3.0f);
    EXPECT_EQ(function->mCalls, 0);
    EXPECT_EQ(evaluator.ParseInt("sqrt(9)"), 90);
    EXPECT_EQ(function->mCalls, 1);
    EXPECT_TRUE(evaluator.ParseBool("sqrt((yes))"));
    EXPECT_FALSE(evaluator.ParseBool("sqrt(\"no\")"));
    // Registering null removes the name. The integer grammar has no sqrt of its own, so the call
    // that gave 90 now throws.
    evaluator.RegisterFunction("sqrt", nullptr);
    EXPECT_THROW(evaluator.ParseInt("sqrt(9)"), Zo::LineScript::cError);
}

TEST(Evaluator, DeepNestingIsAnErrorNotAStackOverflow)
{
    Evaluator evaluator;
    // Three ways to nest deeply: parentheses, a run of unary signs, and powers, which nest because
    // '^' groups to the right. The texts are well formed, so depth is the only reason to throw.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    const std::string signs = std::string(100000, '-') + "1";
    const std::string powers = [] {
        std::string text = "1";
        for (int i = 0; i < 50000; ++i)
            text += "^1";
        return text;
    }();
    // The same evaluator runs all nine parses and the valid one after them, so a throw must leave
    // nothing behind that disturbs the next parse.
    for (const std::string* text : {&deep, &signs, &powers})
    {
        EXPECT_THROW(evaluator.ParseReal(text->c_str()), Zo::LineScript::cError);
        EXPECT_THROW(evaluator.ParseInt(text->c_str()), Zo::LineScript::cError);
        EXPECT_THROW(evaluator.ParseBool(text->c_str()), Zo::LineScript::cError);
    }
    // Nesting well inside the limit still works.
    EXPECT_EQ(evaluator.ParseInt((std::string(50, '(') + "7" + std::string(50, ')')).c_str()), 7);
}

TEST(Evaluator, ReadStringForms)
{
    Evaluator evaluator;
    // This pointer is the cursor: each call moves it on, so the order of the reads below matters.
    const char* text = " (a (b) c) \"d e\" f,g";
    std::string out;
    evaluator.ReadString(text, out);
    // Only the outer parentheses are dropped; the balanced inner pair belongs to the string.
    EXPECT_EQ(out, "a (b) c");
    evaluator.ReadString(text, out);
    EXPECT_EQ(out, "d e");
    evaluator.ReadString(text, out);
    // A bare word ends at the comma, which stays unread for Accept to take.
    EXPECT_EQ(out, "f");
    EXPECT_TRUE(evaluator.Accept(text, ','));
    const char* unclosed = "(abc";
    EXPECT_THROW(evaluator.ReadString(unclosed, out), Zo::LineScript::cError);
}

} // namespace
