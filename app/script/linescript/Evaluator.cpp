/*
 * Computes real, integer and boolean expressions while parsing them, with no tree in between. The
 * caller's cursor goes by reference down a chain of methods, one per precedence level, and each
 * leaves it just behind what it consumed. The boolean chain falls back on the integer one for
 * operands, and some integer functions read real arguments. Names that are not built in go to a
 * registry of reference-counted functions, which receive the cursor and the evaluator so that they
 * can read their own arguments. All chains share one depth counter that bounds the recursion, and
 * errors leave by exception.
 */
#include "app/script/linescript/Evaluator.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "app/script/linescript/CharClass.h"
#include "app/script/linescript/CommandTable.h"
#include "app/script/linescript/Function.h"

namespace LineScript {

namespace {

using Zo::LineScript::cError;

constexpr float kPi = 3.14159265358979323846f;  // bits 0x40490FDB
constexpr float kE = 2.71828182845904523536f;

bool IsNameStart(char c) { return IsScriptLetter(c); }
bool IsNameChar(char c) { return IsScriptLetter(c) || IsScriptDigit(c) || c == '_'; }

// The name at p (a letter, then letters, digits and '_'); its length.
size_t NameLength(const char* p)
{
    size_t n = 0;
    if (!IsNameStart(p[0]))
        return 0;
    while (IsNameChar(p[n]))
        ++n;
    return n;
}

// A word made of letters only, for the keywords of the boolean grammar.
size_t WordLength(const char* p)
{
    size_t n = 0;
    // Digits and '_' end a keyword here, unlike in NameLength: "not1" gives the word "not" and
    // leaves "1" as its operand.
    while (IsScriptLetter(p[n]))
        ++n;
    return n;
}

bool NameIs(const char* p, size_t length, const char* word)
{
    // The name at p runs on into the rest of the text, so the lengths are compared first. That
    // demands a whole match ("e" does not match "exp") and keeps memcmp inside the word.
    return std::strlen(word) == length && std::memcmp(p, word, length) == 0;
}

// A real value as a 32-bit integer: truncated, clamped to the 32-bit range, NaN as 0.
int32_t RealToInt(float value)
{
    // NaN is the one value that differs from itself. It would fail both range tests below and
    // reach the cast, where its conversion is undefined.
    if (!(value == value))
        return 0;
    // 2147483648.0f is exactly 2^31, while INT32_MAX itself has no float representation.
    // Converting a float outside the integer range is undefined, hence the clamp: 3e9 gives
    // 2147483647.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// Signed overflow is undefined, so the integer grammar calculates in uint32_t and converts back
// here: 2147483647 + 1 becomes 0x80000000, which reads as -2147483648.
int32_t Wrap(uint32_t value) { return int32_t(value); }

} // namespace

struct Evaluator::Registry
{
    // Each pointer stands for one reference that the map does not drop by itself; code that
    // removes an entry has to call Release.
    std::unordered_map<std::string, Function*, NameHash> mMap;
};

// Counts one level of recursion for as long as it is in scope. Its destructor also runs while an
// error unwinds, so mDepth returns to its former value and the evaluator can read the next text.
// The count belongs to the evaluator, so a registered function that reads its arguments through it
// adds to the same total.
class Evaluator::NestingGuard
{
public:
    explicit NestingGuard(Evaluator& evaluator) : mEvaluator(evaluator)
    {
        // In the real grammar each pair of parentheses costs one level and the number inside one
        // more, so 199 pairs pass and 200 are refused.
        if (++mEvaluator.mDepth > kMaxNesting)
        {
            // No destructor runs for an object whose constructor throws. Without this step each
            // refused expression would leave the depth one too high for good.
            --mEvaluator.mDepth;
            throw cError("Expression nested too deeply (more than %d levels)", kMaxNesting);
        }
    }
    ~NestingGuard() { --mEvaluator.mDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    Evaluator& mEvaluator;
};

Evaluator::Evaluator() : mpRegistry(std::make_unique<Registry>())
{
}

// Defined here because the unique_ptr needs the complete Registry type to delete it. The map holds
// raw pointers, so their references are released before it goes.
Evaluator::~Evaluator()
{
    ClearFunctions();
}

// ---- whole texts ------------------------------------------------------------------------------

namespace {

// One whole text through a reading operation: "empty expression" for an empty text, the
// garbage message when more than white space follows the expression.
template <class T, class TRead>
T ReadWhole(const char* text, const char* garbage, TRead read)
{
    // Covers null and zero-length texts. A text of spaces gets past this and fails in the reader
    // as a bad expression.
    if (!text || *text == '\0')
        throw cError("empty expression");
    const char* cursor = text;
    const T value = read(cursor);
    // The reader stops without complaint at the first character it cannot use: "1 2" yields 1 with
    // "2" left over, which is caught here.
    if (*SkipScriptSpace(cursor) != '\0')
        throw cError("%s", garbage);
    return value;
}

} // namespace

float Evaluator::ParseReal(const char* text)
{
    return ReadWhole<float>(text, "Garbage at end of real expression", [this](const char*& c) { return ReadReal(c); });
}

int32_t Evaluator::ParseInt(const char* text)
{
    return ReadWhole<int32_t>(text, "Garbage at end of integer expression",
                              [this](const char*& c) { return ReadInt(c); });
}

bool Evaluator::ParseBool(const char* text)
{
    return ReadWhole<bool>(text, "Garbage at end of bool expression", [this](const char*& c) { return ReadBool(c); });
}

// ---- reading operations -----------------------------------------------------------------------

float Evaluator::ReadReal(const char*& cursor)
{
    return RealSum(cursor);
}

int32_t Evaluator::ReadInt(const char*& cursor)
{
    return IntSum(cursor);
}

bool Evaluator::ReadBool(const char*& cursor)
{
    return BoolOr(cursor) != 0;
}

float Evaluator::ReadParenReal(const char*& cursor)
{
    Expect(cursor, '(');
    const float value = RealSum(cursor);
    Expect(cursor, ')');
    return value;
}

int32_t Evaluator::ReadParenInt(const char*& cursor)
{
    Expect(cursor, '(');
    const int32_t value = IntSum(cursor);
    Expect(cursor, ')');
    return value;
}

// Separate statements fix the reading order from left to right. When a later part fails, a may
// already have been overwritten.
void Evaluator::ReadTwoReals(const char*& cursor, float& a, float& b)
{
    Expect(cursor, '(');
    a = RealSum(cursor);
    Expect(cursor, ',');
    b = RealSum(cursor);
    Expect(cursor, ')');
}

void Evaluator::Expect(const char*& cursor, char ch)
{
    cursor = SkipScriptSpace(cursor);
    if (*cursor != ch)
        throw cError("Expected '%c'", ch);
    ++cursor;
}

bool Evaluator::Accept(const char*& cursor, char ch)
{
    cursor = SkipScriptSpace(cursor);
    if (*cursor != ch)
        return false;
    ++cursor;
    return true;
}

bool Evaluator::ExpectOrEnd(const char*& cursor, char ch)
{
    cursor = SkipScriptSpace(cursor);
    if (*cursor == '\0')
        return false;
    if (*cursor != ch)
        throw cError("Expected '%c'", ch);
    ++cursor;
    return true;
}

void Evaluator::ReadString(const char*& cursor, std::string& out)
{
    out.clear();
    cursor = SkipScriptSpace(cursor);
    const char* p = cursor;
    if (*p == '(')
    {
        // Counting the depth keeps inner pairs in the result: "(a (b) c)" gives "a (b) c". Quotes
        // have no meaning in this form, so a ')' between them counts as well.
        int32_t depth = 1;
        const char* start = ++p;
        for (;; ++p)
        {
            if (*p == '\0')
                throw cError("Expected '%c'", ')');
            if (*p == '(')
                ++depth;
            else if (*p == ')' && --depth == 0)
                break;
        }
        out.assign(start, p);
        cursor = p + 1;
        return;
    }
    if (*p == '"')
    {
        // There is no escape character: the text ends at the next double quote, and may hold
        // spaces, commas and parentheses.
        const char* close = std::strchr(p + 1, '"');
        if (!close)
            throw cError("Expected '%c'", '"');
        out.assign(p + 1, close);
        cursor = close + 1;
        return;
    }
    // The character that ends the word is not consumed, so the caller can still Expect ')' or ','.
    // If it comes first, the result is an empty text and no error.
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != ')' && *p != ',')
        ++p;
    out.assign(start, p);
    cursor = p;
}

// ---- registry ---------------------------------------------------------------------------------

void Evaluator::RegisterFunction(const char* name, Function* function)
{
    if (!name)
        return;
    auto& map = mpRegistry->mMap;
    if (!function)
    {
        const auto it = map.find(name);
        if (it != map.end())
        {
            // The entry goes before the reference does: Release may destroy the function, and
            // anything that looked up the name during that would otherwise find a dying object.
            Function* old = it->second;
            map.erase(it);
            old->Release();
        }
        return;
    }
    // map[name] makes a null slot for a new name, so a first registration and a replacement take
    // the same path.
    zostl::IntrusivePtrAssign(map[name], function);
}

void Evaluator::ClearFunctions()
{
    // The entries move to a local map first, so the registry is already empty while functions are
    // being destroyed, and a call back into it cannot disturb this loop.
    std::unordered_map<std::string, Function*, NameHash> map;
    map.swap(mpRegistry->mMap);
    for (auto& entry : map)
        entry.second->Release();
}

Function* Evaluator::FindFunction(const char* name, size_t length) const
{
    const auto& map = mpRegistry->mMap;
    if (map.empty())
        return nullptr;
    // The name points into the script text and has no terminator of its own, hence the copy with a
    // length. The pointer returned carries no new reference; it depends on the one held by the
    // registry.
    const auto it = map.find(std::string(name, length));
    return it == map.end() ? nullptr : it->second;
}

// ---- real grammar -----------------------------------------------------------------------------

float Evaluator::RealSum(const char*& cursor)
{
    // Folding into value as the loop goes on makes the operators left-associative: "10 - 3 - 2"
    // goes from 10 to 7 to 5.
    float value = RealProduct(cursor);
    for (;;)
    {
        cursor = SkipScriptSpace(cursor);
        if (*cursor == '+')
        {
            ++cursor;
            value = value + RealProduct(cursor);
        }
        else if (*cursor == '-')
        {
            ++cursor;
            value = value - RealProduct(cursor);
        }
        else
            return value;
    }
}

// The remainder takes the sign of the divisor: "-7 % 3" is -7 - 3 * floor(-2.33) = -7 + 9 = 2,
// where the integer grammar gives -1. A zero divisor is not refused here, so the result follows
// floating-point rules and may be infinite or NaN.
float Evaluator::RealProduct(const char*& cursor)
{
    float value = RealPower(cursor);
    for (;;)
    {
        cursor = SkipScriptSpace(cursor);
        const char op = *cursor;
        if (op != '*' && op != '/' && op != '%')
            return value;
        ++cursor;
        const float right = RealPower(cursor);
        if (op == '*')
            value = value * right;
        else if (op == '/')
            value = value / right;
        else
            value = value - right * std::floor(value / right);
    }
}

// The base comes from RealUnary, so a sign binds tighter than '^' and "-2^2" is 4. The exponent
// recurses into this same level: "2^3^2" is 2^9 = 512.
float Evaluator::RealPower(const char*& cursor)
{
    const float base = RealUnary(cursor);
    cursor = SkipScriptSpace(cursor);
    if (*cursor != '^')
        return base;
    ++cursor;
    // The guard inside RealUnary has already ended by now, so a long chain of '^' needs a count of
    // its own.
    NestingGuard guard(*this);
    const float exponent = RealPower(cursor);
    return std::pow(base, exponent);
}

float Evaluator::RealUnary(const char*& cursor)
{
    NestingGuard guard(*this);
    // Leading '+' signs are skipped in a loop and cost no depth, while each '-' recurses and costs
    // one level.
    for (;;)
    {
        cursor = SkipScriptSpace(cursor);
        if (*cursor != '+')
            break;
        ++cursor;
    }
    if (*cursor == '-')
    {
        ++cursor;
        return -RealUnary(cursor);
    }
    return RealPrimary(cursor);
}

float Evaluator::RealPrimary(const char*& cursor)
{
    cursor = SkipScriptSpace(cursor);
    const char c = *cursor;
    if (IsScriptDigit(c) || c == '.')
    {
        // Signs have been taken by RealUnary, so the text starts with a digit or a point. A lone
        // "." leaves end where it was and is refused.
        const char* end = cursor;
        const double value = Zo::StdC::Atof(cursor, &end);
        if (end == cursor)
            throw cError("Bad real expression");
        cursor = end;
        return float(value);
    }
    if (c == '(')
    {
        ++cursor;
        const float value = RealSum(cursor);
        Expect(cursor, ')');
        return value;
    }
    const size_t length = NameLength(cursor);
    if (length == 0)
        throw cError("Bad real expression");
    const char* name = cursor;
    // The cursor passes the name before the lookup, so whatever reads the arguments starts right
    // behind it.
    cursor += length;
    // Built-in names are tried before the registry, so a function registered as "pi" or "sin" is
    // not reached from a real expression.
    if (NameIs(name, length, "pi"))
        return kPi;
    if (NameIs(name, length, "e"))
        return kE;
    struct Unary
    {
        const char* mpName;
        float (*mFunction)(float);
    };
    // The lambdas capture nothing and so convert to plain function pointers. The plain
    // trigonometric names work in radians and those with a "d" in degrees: sind(30) is about 0.5.
    // "round" takes halves upwards: 2.5 gives 3 and -2.5 gives -2.
    static const Unary kUnary[] = {
        {"sqrt", [](float x) { return std::sqrt(x); }},
        {"exp", [](float x) { return std::exp(x); }},
        {"log", [](float x) { return std::log(x); }},
        {"abs", [](float x) { return std::fabs(x); }},
        {"sin", [](float x) { return std::sin(x); }},
        {"cos", [](float x) { return std::cos(x); }},
        {"tan", [](float x) { return std::tan(x); }},
        {"asin", [](float x) { return std::asin(x); }},
        {"acos", [](float x) { return std::acos(x); }},
        {"atan", [](float x) { return std::atan(x); }},
        {"sind", [](float x) { return std::sin(x * kPi * (1.0f / 180.0f)); }},
        {"cosd", [](float x) { return std::cos(x * kPi * (1.0f / 180.0f)); }},
        {"tand", [](float x) { return std::tan(x * kPi * (1.0f / 180.0f)); }},
        {"dasin", [](float x) { return std::asin(x) / kPi * 180.0f; }},
        {"dacos", [](float x) { return std::acos(x) / kPi * 180.0f; }},
        {"datan", [](float x) { return std::atan(x) / kPi * 180.0f; }},
        {"floor", [](float x) { return std::floor(x); }},
        {"ceil", [](float x) { return std::ceil(x); }},
        {"round", [](float x) { return std::floor(x + 0.5f); }},
        {"sqr", [](float x) { return x * x; }},
    };
    for (const Unary& entry : kUnary)
    {
        if (NameIs(name, length, entry.mpName))
            return entry.mFunction(ReadParenReal(cursor));
    }
    if (NameIs(name, length, "pow"))
    {
        float a = 0.0f, b = 0.0f;
        ReadTwoReals(cursor, a, b);
        return std::pow(a, b);
    }
    if (NameIs(name, length, "atan2"))
    {
        float y = 0.0f, x = 0.0f;
        ReadTwoReals(cursor, y, x);
        return std::atan2(y, x);
    }
    if (NameIs(name, length, "datan2"))
    {
        float y = 0.0f, x = 0.0f;
        ReadTwoReals(cursor, y, x);
        return std::atan2(y, x) / kPi * 180.0f;
    }
    if (Function* function = FindFunction(name, length))
        return function->EvaluateReal(cursor, *this);
    throw cError("Unknown function '%s'", std::string(name, length).c_str());
}

// ---- integer grammar --------------------------------------------------------------------------

int32_t Evaluator::IntSum(const char*& cursor)
{
    int32_t value = IntProduct(cursor);
    for (;;)
    {
        cursor = SkipScriptSpace(cursor);
        if (*cursor == '+')
        {
            ++cursor;
            value = Wrap(uint32_t(value) + uint32_t(IntProduct(cursor)));
        }
        else if (*cursor == '-')
        {
            ++cursor;
            value = Wrap(uint32_t(value) - uint32_t(IntProduct(cursor)));
        }
        else
            return value;
    }
}

int32_t Evaluator::IntProduct(const char*& cursor)
{
    int32_t value = IntPower(cursor);
    for (;;)
    {
        cursor = SkipScriptSpace(cursor);
        const char op = *cursor;
        if (op != '*' && op != '/' && op != '%')
            return value;
        ++cursor;
        const int32_t right = IntPower(cursor);
        if (op == '*')
        {
            value = Wrap(uint32_t(value) * uint32_t(right));
            continue;
        }
        // Both tests have to come before the division, as C++ leaves it undefined for these
        // operands. For the lowest value and -1 the quotient would be 2147483648, one more than
        // int32_t holds.
        if (right == 0)
            throw cError(op == '/' ? "Integer division by zero" : "Integer remainder by zero");
        if (right == -1 && value == INT32_MIN)
            throw cError("Integer overflow: %d %c -1", value, op);
        value = op == '/' ? value / right : value % right;
    }
}

int32_t Evaluator::IntPower(const char*& cursor)
{
    const int32_t base = IntUnary(cursor);
    cursor = SkipScriptSpace(cursor);
    if (*cursor != '^')
        return base;
    ++cursor;
    NestingGuard guard(*this);
    int32_t exponent = IntPower(cursor);
    // The exponent has been read in full by now, so the cursor is right even though the base plays
    // no part in the result.
    if (exponent <= 0)
        return 1;
    uint32_t result = 1;
    uint32_t square = uint32_t(base);
    // Each round handles one bit of the exponent. For 3^5 (binary 101) result becomes 3, stays 3
    // while square goes from 9 to 81, then becomes 3 * 81 = 243. Unsigned products wrap on
    // overflow.
    while (exponent > 0)
    {
        if (exponent & 1)
            result *= square;
        square *= square;
        exponent >>= 1;
    }
    return Wrap(result);
}

int32_t Evaluator::IntUnary(const char*& cursor)
{
    NestingGuard guard(*this);
    for (;;)
    {
        cursor = SkipScriptSpace(cursor);
        if (*cursor != '+')
            break;
        ++cursor;
    }
    if (*cursor == '-')
    {
        ++cursor;
        // Negating in unsigned arithmetic also covers the lowest value: the literal 2147483648 has
        // already wrapped to -2147483648, and its negation is the same bit pattern.
        return Wrap(0u - uint32_t(IntUnary(cursor)));
    }
    return IntPrimary(cursor);
}

int32_t Evaluator::IntPrimary(const char*& cursor)
{
    cursor = SkipScriptSpace(cursor);
    const char c = *cursor;
    if (IsScriptDigit(c))
    {
        const char* p = cursor;
        // Base 0 would take a leading zero as the sign of an octal number, so zeros before another
        // digit are skipped. In "0x10" the zero stays, since 'x' is no digit, and the prefix still
        // selects hexadecimal.
        while (p[0] == '0' && IsScriptDigit(p[1]))
            ++p;
        const char* end = p;
        const int64_t value = Zo::StdC::StrtoI64(p, &end, 0);
        if (end == p)
            end = p + 1; // "0x" without hexadecimal digits: the zero alone
        cursor = end;
        // Keeps the low 32 bits of the 64-bit result: "0xFFFFFFFF" gives -1.
        return Wrap(uint32_t(uint64_t(value)));
    }
    if (c == '(')
    {
        ++cursor;
        const int32_t value = IntSum(cursor);
        Expect(cursor, ')');
        return value;
    }
    const size_t length = NameLength(cursor);
    if (length == 0)
        throw cError("Bad integer expression");
    const char* name = cursor;
    cursor += length;
    if (NameIs(name, length, "abs"))
    {
        const int32_t value = ReadParenInt(cursor);
        // The lowest value has no positive counterpart and comes back unchanged.
        return value < 0 ? Wrap(0u - uint32_t(value)) : value;
    }
    // The arguments of floor, ceil and round are read by the real grammar: "round(7 / 2)" sees 3.5
    // and gives 4, while a plain "7 / 2" gives 3.
    if (NameIs(name, length, "floor"))
        return RealToInt(std::floor(ReadParenReal(cursor)));
    if (NameIs(name, length, "ceil"))
        return RealToInt(std::ceil(ReadParenReal(cursor)));
    if (NameIs(name, length, "round"))
        return RealToInt(std::floor(ReadParenReal(cursor) + 0.5f));
    if (NameIs(name, length, "sqr"))
    {
        const uint32_t value = uint32_t(ReadParenInt(cursor));
        return Wrap(value * value);
    }
    if (NameIs(name, length, "true") || NameIs(name, length, "on"))
        return 1;
    if (NameIs(name, length, "false") || NameIs(name, length, "off"))
        return 0;
    // Fewer names are built in here than in RealPrimary, so a registered "sin" is found from an
    // integer expression.
    if (Function* function = FindFunction(name, length))
        return function->EvaluateInt(cursor, *this);
    throw cError("Unknown int function '%s'", std::string(name, length).c_str());
}

// ---- boolean grammar --------------------------------------------------------------------------

int32_t Evaluator::BoolOr(const char*& cursor)
{
    int32_t value = BoolAnd(cursor);
    for (;;)
    {
        // Looks ahead through a separate pointer. The cursor moves only when the keyword matches,
        // so other text is left for the caller.
        const char* word = SkipScriptSpace(cursor);
        const size_t length = WordLength(word);
        if (!NameIs(word, length, "or"))
            return value;
        cursor = word + length;
        // The right side is read even when the left one has decided the result, because the cursor
        // must get past it. Functions in it run, and errors in it are thrown.
        const int32_t right = BoolAnd(cursor);
        value = (value != 0 || right != 0) ? 1 : 0;
    }
}

int32_t Evaluator::BoolAnd(const char*& cursor)
{
    // Without an "and" the operand passes through as a plain integer, not reduced to 0 or 1.
    // BoolOr does the same, which lets "(1 + 2) == 3" compare 3 with 3.
    int32_t value = BoolNot(cursor);
    for (;;)
    {
        const char* word = SkipScriptSpace(cursor);
        const size_t length = WordLength(word);
        if (!NameIs(word, length, "and"))
            return value;
        cursor = word + length;
        const int32_t right = BoolNot(cursor);
        value = (value != 0 && right != 0) ? 1 : 0;
    }
}

int32_t Evaluator::BoolNot(const char*& cursor)
{
    NestingGuard guard(*this);
    const char* word = SkipScriptSpace(cursor);
    const size_t length = WordLength(word);
    if (NameIs(word, length, "not"))
    {
        cursor = word + length;
        // The operand is a whole comparison, so "not 1 == 2" negates the result of "1 == 2" and
        // gives 1.
        return BoolNot(cursor) == 0 ? 1 : 0;
    }
    cursor = word;
    return BoolComparison(cursor);
}

int32_t Evaluator::BoolComparison(const char*& cursor)
{
    const int32_t left = BoolOperand(cursor);
    cursor = SkipScriptSpace(cursor);
    const char c = *cursor;
    enum { kNone, kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual } op = kNone;
    if (c == '=' || c == '!')
    {
        // A single '=' or '!' is no operator in this grammar; '<' and '>' may stand alone.
        if (cursor[1] != '=')
            throw cError("Illegal operator %c%c", c, cursor[1]);
        op = c == '=' ? kEqual : kNotEqual;
        cursor += 2;
    }
    else if (c == '<' || c == '>')
    {
        const bool orEqual = cursor[1] == '=';
        op = c == '<' ? (orEqual ? kLessEqual : kLess) : (orEqual ? kGreaterEqual : kGreater);
        cursor += orEqual ? 2 : 1;
    }
    if (op == kNone)
        return left;
    NestingGuard guard(*this);
    // The right side takes in the rest of the chain: "3 > 2 > 1" compares 3 with the result of "2
    // > 1", which is 1, and gives 1. Grouping from the left would compare 1 with 1 and give 0.
    const int32_t right = BoolComparison(cursor);
    switch (op)
    {
    case kEqual: return left == right ? 1 : 0;
    case kNotEqual: return left != right ? 1 : 0;
    case kLess: return left < right ? 1 : 0;
    case kLessEqual: return left <= right ? 1 : 0;
    case kGreater: return left > right ? 1 : 0;
    default: return left >= right ? 1 : 0;
    }
}

int32_t Evaluator::BoolOperand(const char*& cursor)
{
    if (*cursor == '(')
    {
        NestingGuard guard(*this);
        ++cursor;
        const int32_t value = BoolOr(cursor);
        Expect(cursor, ')');
        return value;
    }
    const size_t length = NameLength(cursor);
    if (length > 0)
    {
        const char* name = cursor;
        if (NameIs(name, length, "true") || NameIs(name, length, "on"))
        {
            cursor += length;
            return 1;
        }
        if (NameIs(name, length, "false") || NameIs(name, length, "off"))
        {
            cursor += length;
            return 0;
        }
        // A registered function is asked for a truth value here, so a comparison sees 0 or 1 from
        // it. The cursor moves only for a known name; otherwise IntSum reads the same name again
        // and finds built-ins such as "abs".
        if (Function* function = FindFunction(name, length))
        {
            cursor += length;
            return function->EvaluateBool(cursor, *this) ? 1 : 0;
        }
    }
    return IntSum(cursor);
}

} // namespace LineScript
