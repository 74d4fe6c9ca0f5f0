/*
 * Float operators are built from two tables, one for two operands and one for one operand. A row's
 * index is the template argument of the functions that make, run and set up its class, so each row
 * has a class of its own but shares the code. A float in the left inlet computes and sends at
 * once, while the other inlets only store a value for the next computation. Operators that work on
 * integers pass their operands through OperatorInt first. atan2 and clip have their own records
 * because they keep different state.
 */
#include "audio/patches/objects/Operators.h"

#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace ZoPd {

// The range is tested before the cast, because converting an out-of-range float to an integer is
// undefined in C++.
int32_t OperatorInt(float f)
{
    // Both bounds are exact in single precision; NaN fails the comparison.
    if (f >= -2147483648.0f && f < 2147483648.0f)
        return int32_t(f);
    return INT32_MIN;
}

namespace {

float Bool(bool b) { return b ? 1.0f : 0.0f; }
// A float holds 24 significant bits, so larger integers may be rounded: 16777217 becomes 16777216.
float FromInt(int64_t v) { return float(v); }

// The divisor of "mod" and "div": the magnitude of integer R, 1 for 0 (64-bit: INT32_MIN has a
// magnitude).
int64_t Divisor(float r)
{
    int64_t n = OperatorInt(r);
    if (n < 0)
        n = -n;
    return n == 0 ? 1 : n;
}

// Shift counts are taken modulo 32; the left shift works on the bit pattern.
int32_t ShiftLeft(int32_t v, int32_t n) { return int32_t(uint32_t(v) << (uint32_t(n) & 31u)); }
// The sign is kept, so -8 shifted by 1 gives -4. A count of 33 shifts by 1, and a count of -1 by
// 31.
int32_t ShiftRight(int32_t v, int32_t n) { return v >> (uint32_t(n) & 31u); }

// The result takes the sign of the left operand: -7 % 3 and -7 % -3 both give -1. A right operand
// that truncates to 0 acts as 1 and gives 0.
float Remainder(float l, float r)
{
    const int32_t n = OperatorInt(r);
    const int64_t d = n == 0 ? 1 : n;
    return FromInt(int64_t(OperatorInt(l)) % d); // 64-bit: INT32_MIN % -1 is 0
}

// The result lies from 0 to n - 1: for -7 and 3 the remainder is -1, and adding 3 gives 2.
float Mod(float l, float r)
{
    const int64_t n = Divisor(r);
    int64_t v = int64_t(OperatorInt(l)) % n;
    if (v < 0)
        v += n;
    return FromInt(v);
}

// Rounds down where C++ division rounds toward zero: -7 and 3 give (-7 + 1 - 3) / 3 = -3. This
// fits mod, as -3 * 3 + 2 is -7. The sign of the divisor is ignored, so 7 and -3 give 2.
float Div(float l, float r)
{
    const int64_t n = Divisor(r);
    int64_t x = OperatorInt(l);
    if (x < 0)
        x = x + 1 - n;
    return FromInt(x / n);
}

using tBinaryFunction = float (*)(float l, float r);

struct tBinaryOperator
{
    const char* name;
    const char* help;
    tBinaryFunction fn;
};

// A new operator needs just a row here. Division by 0 and pow of a base of 0 or less give 0. The
// bit and logic rows truncate first, so 0.5 && 1 gives 0, while the comparisons use the floats as
// they are.
const tBinaryOperator kBinaryOperators[] = {
    {"+", "operators", [](float l, float r) { return l + r; }},
    {"-", "operators", [](float l, float r) { return l - r; }},
    {"*", "operators", [](float l, float r) { return l * r; }},
    {"/", "operators", [](float l, float r) { return r == 0.0f ? 0.0f : l / r; }},
    {"pow", "operators", [](float l, float r) { return l > 0.0f ? float(std::pow(double(l), double(r))) : 0.0f; }},
    {"max", "operators", [](float l, float r) { return l > r ? l : r; }},
    {"min", "operators", [](float l, float r) { return l < r ? l : r; }},
    {"==", "otherbinops", [](float l, float r) { return Bool(l == r); }},
    {"!=", "otherbinops", [](float l, float r) { return Bool(l != r); }},
    {">", "otherbinops", [](float l, float r) { return Bool(l > r); }},
    {"<", "otherbinops", [](float l, float r) { return Bool(l < r); }},
    {">=", "otherbinops", [](float l, float r) { return Bool(l >= r); }},
    {"<=", "otherbinops", [](float l, float r) { return Bool(l <= r); }},
    {"&", "otherbinops", [](float l, float r) { return FromInt(OperatorInt(l) & OperatorInt(r)); }},
    {"&&", "otherbinops", [](float l, float r) { return Bool(OperatorInt(l) != 0 && OperatorInt(r) != 0); }},
    {"|", "otherbinops", [](float l, float r) { return FromInt(OperatorInt(l) | OperatorInt(r)); }},
    {"||", "otherbinops", [](float l, float r) { return Bool(OperatorInt(l) != 0 || OperatorInt(r) != 0); }},
    {"<<", "otherbinops", [](float l, float r) { return FromInt(ShiftLeft(OperatorInt(l), OperatorInt(r))); }},
    {">>", "otherbinops", [](float l, float r) { return FromInt(ShiftRight(OperatorInt(l), OperatorInt(r))); }},
    {"%", "otherbinops", Remainder},
    {"mod", "otherbinops", Mod},
    {"div", "otherbinops", Div},
};
constexpr size_t kBinaryCount = sizeof kBinaryOperators / sizeof kBinaryOperators[0];

// Filled by SetupBinary and read by NewBinary under the same table index.
t_class* gBinaryClasses[kBinaryCount];

struct tBinary : t_object
{
    float left;
    float right;
    t_outlet* out;
};

template <size_t I>
tBinary* NewBinary(float right)
{
    auto* x = static_cast<tBinary*>(NewReceiver(gBinaryClasses[I]));
    if (!x)
        return nullptr;
    x->right = right;
    NewFloatInlet(x, &x->right);
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

template <size_t I>
void BinaryBang(t_receiver* r)
{
    auto* x = static_cast<tBinary*>(r);
    OutletFloat(x->out, kBinaryOperators[I].fn(x->left, x->right));
}

// The left operand is kept, so a later bang can repeat the operation with a changed right one.
template <size_t I>
void BinaryFloat(t_receiver* r, float v)
{
    static_cast<tBinary*>(r)->left = v;
    BinaryBang<I>(r);
}

template <size_t I>
bool SetupBinary()
{
    t_class* c = NewObjectClass(InternSymbol(kBinaryOperators[I].name), Method<&NewBinary<I>>(), nullptr,
                          sizeof(tBinary), 0, {kArgOptionalFloat});
    gBinaryClasses[I] = c;
    if (!c)
        return false;
    c->helpName = InternSymbol(kBinaryOperators[I].help);
    return SetBangMethod(c, BinaryBang<I>) && SetFloatMethod(c, BinaryFloat<I>);
}

// The fold runs in table order, and the call stands before && ok, so a failed operator does not
// stop the ones after it.
template <size_t... I>
bool SetupBinaries(std::index_sequence<I...>)
{
    bool ok = true;
    ((ok = SetupBinary<I>() && ok), ...);
    return ok;
}

// ---- one-operand functions ----------------------------------------------------------------------

using tUnaryFunction = double (*)(double v);

struct tUnaryOperator
{
    const char* name;
    tUnaryFunction fn; // null: "atan2", which has its own record
};

// Inputs outside a function's domain get fixed results: 0 or less gives 0 for sqrt and -1000 for
// log. exp limits its input to 87.3365, whose result of about 8.5e37 still fits in a float.
const tUnaryOperator kUnaryOperators[] = {
    {"sin", [](double v) { return std::sin(v); }},
    {"cos", [](double v) { return std::cos(v); }},
    {"tan",
     [](double v) {
         // Avoids a division by zero when the cosine is exactly 0.
         const double c = std::cos(v);
         return c == 0.0 ? 0.0 : std::sin(v) / c;
     }},
    {"atan", [](double v) { return std::atan2(v, 1.0); }},
    {"sqrt", [](double v) { return v > 0.0 ? std::sqrt(v) : 0.0; }},
    {"log", [](double v) { return v > 0.0 ? std::log(v) : -1000.0; }},
    {"exp", [](double v) { return std::exp(std::fmin(v, double(87.3365f))); }},
    {"abs", [](double v) { return std::fabs(v); }},
};
constexpr size_t kUnaryCount = sizeof kUnaryOperators / sizeof kUnaryOperators[0];

t_class* gUnaryClasses[kUnaryCount];
t_class* gAtan2Class = nullptr;
t_class* gClipClass = nullptr;

struct tUnary : t_object
{
    t_outlet* out;
};

template <size_t I>
tUnary* NewUnary()
{
    auto* x = static_cast<tUnary*>(NewReceiver(gUnaryClasses[I]));
    if (x)
        x->out = NewOutlet(x, gSymFloat);
    return x;
}

template <size_t I>
void UnaryFloat(t_receiver* r, float v)
{
    OutletFloat(static_cast<tUnary*>(r)->out, float(kUnaryOperators[I].fn(double(v))));
}

template <size_t I>
bool SetupUnary()
{
    t_class* c = NewObjectClass(InternSymbol(kUnaryOperators[I].name), Method<&NewUnary<I>>(), nullptr, sizeof(tUnary), 0);
    gUnaryClasses[I] = c;
    if (!c)
        return false;
    c->helpName = InternSymbol("math");
    return SetFloatMethod(c, UnaryFloat<I>);
}

template <size_t... I>
bool SetupUnaries(std::index_sequence<I...>)
{
    bool ok = true;
    ((ok = SetupUnary<I>() && ok), ...);
    return ok;
}

struct tAtan2 : t_object
{
    // The second coordinate, stored by the right inlet; the left float brings y and starts the
    // computation.
    float x;
    t_outlet* out;
};

tAtan2* NewAtan2()
{
    auto* x = static_cast<tAtan2*>(NewReceiver(gAtan2Class));
    if (!x)
        return nullptr;
    NewFloatInlet(x, &x->x);
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

void Atan2Float(t_receiver* r, float y)
{
    auto* x = static_cast<tAtan2*>(r);
    // The comparison treats -0 as 0, so y = 0 with x = -0 gives 0, where std::atan2 would give pi.
    const float result = (y == 0.0f && x->x == 0.0f) ? 0.0f : float(std::atan2(double(y), double(x->x)));
    OutletFloat(x->out, result);
}

struct tClip : t_object
{
    float low;
    float high;
    t_outlet* out;
};

tClip* NewClip(float low, float high)
{
    auto* x = static_cast<tClip*>(NewReceiver(gClipClass));
    if (!x)
        return nullptr;
    x->low = low;
    x->high = high;
    NewFloatInlet(x, &x->low);
    NewFloatInlet(x, &x->high);
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

void ClipFloat(t_receiver* r, float v)
{
    auto* x = static_cast<tClip*>(r);
    // The low bound is tested first: with low 5 and high 2, an input of 3 gives 5 and 6 gives 2.
    // NaN fails both tests and passes through.
    OutletFloat(x->out, v < x->low ? x->low : v > x->high ? x->high : v);
}

} // namespace

bool SetupOperators()
{
    bool ok = SetupBinaries(std::make_index_sequence<kBinaryCount>{});
    ok = SetupUnaries(std::make_index_sequence<kUnaryCount>{}) && ok;
    gAtan2Class = NewObjectClass(InternSymbol("atan2"), Method<&NewAtan2>(), nullptr, sizeof(tAtan2), 0);
    gClipClass = NewObjectClass(InternSymbol("clip"), Method<&NewClip>(), nullptr, sizeof(tClip), 0,
                          {kArgOptionalFloat, kArgOptionalFloat});
    // Both classes are written to below, so neither may be null.
    if (!gAtan2Class || !gClipClass)
        return false;
    gAtan2Class->helpName = InternSymbol("math");
    return SetFloatMethod(gAtan2Class, Atan2Float) && SetFloatMethod(gClipClass, ClipFloat) && ok;
}

} // namespace ZoPd
