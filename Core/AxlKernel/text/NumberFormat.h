#pragma once
// Numbers, currency amounts and unsigned counts as 16-bit text for display, with the digit-
// group separator, decimal point and currency templates of the current locale.
//
// A format is a template of percent codes (FormatTemplate.h) with literal text between them;
// each code is a field with a value text, and the renderer writes the literal text and the
// fields in order.
//
// Every function copies its result into buffer: when it is longer than capacity, its first
// capacity - 1 characters; the last cell of the buffer always receives a terminator. The
// result is the length of the full text, or -1 for a null buffer or a template (or settings
// template) that does not parse.
//
// A settings template, when given, is parsed too: each of its codes replaces the numbers and
// flags (except '>', '<' and '-') of every template field of the same kind.

#include <cstddef>
#include <cstdint>

namespace Zo::StdC {

struct FormatTemplateField;

// Where rendering stands in a template, and how many characters follow.
struct FormatCursor
{
    const char16_t* mPosition = nullptr;
    int32_t mRemaining = 0;
};

// The built-in templates.
inline constexpr const char16_t* kNumberTemplate = u"%N%?p%?2F";
inline constexpr const char16_t* kCountTemplate = u"%N";
inline constexpr const char16_t* kFallbackCurrencyTemplate = u"$***.**";

// value with its integer digits grouped and at most two decimals, cut, not rounded
// (-1234.567 -> "-1,234.56"; 1234 -> "1,234").
int32_t FormatNumber16(double value, char16_t* buffer, size_t capacity, const char16_t* settings = nullptr);

// An amount given as integer text ("-1234") and fraction text ("5", or null for none) in the
// current locale's (negative) currency template; symbol (when given) replaces the locale's.
int32_t FormatCurrency16(const char16_t* integerText, const char16_t* fractionText, char16_t* buffer,
                         size_t capacity, const char16_t* settings = nullptr, const char16_t* symbol = nullptr);

// value as a currency amount (1234.5 -> "$1,234.50").
int32_t FormatCurrencyValue16(double value, char16_t* buffer, size_t capacity, const char16_t* settings = nullptr,
                              const char16_t* symbol = nullptr);

// value with its digits grouped (1234567 -> "1,234,567").
int32_t FormatUInt64_16(uint64_t value, char16_t* buffer, size_t capacity);

// Renders count fields of the template the cursor stands in, then the rest of the template.
int32_t RenderFormatTemplate16(char16_t* buffer, size_t capacity, FormatCursor& cursor,
                               const FormatTemplateField* fields, int32_t count);

} // namespace Zo::StdC
