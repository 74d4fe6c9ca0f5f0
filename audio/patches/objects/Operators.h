#pragma once
// The float operators: two-operand arithmetic, comparison, logic and bit operators ("+", "-",
// "*", "/", "pow", "max", "min", "==", "!=", ">", "<", ">=", "<=", "&", "&&", "|", "||",
// "<<", ">>", "%", "mod", "div"), the one-operand maths functions ("sin", "cos", "tan",
// "atan", "atan2", "sqrt", "log", "exp", "abs") and "clip". Arithmetic runs in single
// precision; the maths functions evaluate in double and round to a float.

#include <cstdint>

namespace ZoPd {

// A float as a signed 32-bit integer truncated toward zero; NaN and values outside the range
// give INT32_MIN, as the x86 conversion does.
int32_t OperatorInt(float f);

// Every class above; false when a class or method could not be added.
bool SetupOperators();

} // namespace ZoPd
