#pragma once
// LineScript::Evaluator: the expression language of LineScript arguments and conditions, in
// three flavours read by recursive descent straight from the text:
//   real    sum = product {(+|-) product}; product = power {(*|/|%) power};
//           power = unary [^ power] (right-associative); unary = {+} [-] unary | primary;
//           primary = number | ( sum ) | constant (pi, e) | built-in or registered function.
//           Single-precision; a % b = a - b*floor(a/b).
//   integer the same levels in 32-bit signed arithmetic with wrap-around: truncating '/',
//           '%' with the dividend's sign, '^' by repeated squaring (exponent <= 0 gives 1);
//           numbers in decimal or "0x" hexadecimal ("010" is ten); true/on 1, false/off 0.
//   boolean or = and {"or" and}; and = not {"and" not}; not = "not" not | comparison;
//           comparison = operand [(==|!=|<|<=|>|>=) comparison] (right-associative);
//           operand = ( or ) | true/on/false/off | registered function | integer sum.
// Errors throw Zo::LineScript::cError ("empty expression", "Garbage at end of ... expression",
// "Bad real expression", "Unknown function '%s'", "Illegal operator %c%c", ...). Integer
// division or remainder by zero (and the lowest value divided by -1) is an error too, and so
// is nesting deeper than kMaxNesting levels.

#include <cstdint>
#include <memory>
#include <string>

namespace LineScript {

class Function;

class Evaluator
{
public:
    static constexpr int32_t kMaxNesting = 200;

    Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;
    ~Evaluator();

    // Whole texts.
    float ParseReal(const char* text);
    int32_t ParseInt(const char* text);
    bool ParseBool(const char* text);

    // Reading operations; each advances the cursor past what it read.
    float ReadReal(const char*& cursor);
    int32_t ReadInt(const char*& cursor);
    bool ReadBool(const char*& cursor);
    float ReadParenReal(const char*& cursor);
    int32_t ReadParenInt(const char*& cursor);
    void ReadTwoReals(const char*& cursor, float& a, float& b);
    // Skips white space; throws "Expected '%c'" unless ch is next; consumes it.
    void Expect(const char*& cursor, char ch);
    // Skips white space; consumes ch and returns true when it is next.
    bool Accept(const char*& cursor, char ch);
    // Skips white space; false at the end of the text, true (consumed) for ch, else throws.
    bool ExpectOrEnd(const char*& cursor, char ch);
    // A text argument: "(" text ")" (nested), a double-quoted text, or a bare word up to a
    // space, ')' or ','.
    void ReadString(const char*& cursor, std::string& out);

    // Registers (AddRef) the function under the name, replacing (Release) an earlier one;
    // null removes the name.
    void RegisterFunction(const char* name, Function* function);
    void ClearFunctions();
    // The function under exactly this name, or null.
    Function* FindFunction(const char* name, size_t length) const;

private:
    struct Registry;
    class NestingGuard;

    float RealSum(const char*& cursor);
    float RealProduct(const char*& cursor);
    float RealPower(const char*& cursor);
    float RealUnary(const char*& cursor);
    float RealPrimary(const char*& cursor);
    int32_t IntSum(const char*& cursor);
    int32_t IntProduct(const char*& cursor);
    int32_t IntPower(const char*& cursor);
    int32_t IntUnary(const char*& cursor);
    int32_t IntPrimary(const char*& cursor);
    int32_t BoolOr(const char*& cursor);
    int32_t BoolAnd(const char*& cursor);
    int32_t BoolNot(const char*& cursor);
    int32_t BoolComparison(const char*& cursor);
    int32_t BoolOperand(const char*& cursor);

    std::unique_ptr<Registry> mpRegistry;
    int32_t mDepth = 0;
};

} // namespace LineScript
