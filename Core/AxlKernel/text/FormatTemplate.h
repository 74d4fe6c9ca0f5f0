#pragma once
// Locale format templates: literal text with percent codes, such as the number template
// "%N%?p%?2F" or the time template "%h:%<02M:%<02S %<A". Each code is one field: optional
// flag characters, up to two single-digit numbers, and a code letter that gives its kind.

#include <cstdint>
#include <string>

namespace Zo::StdC {

// Field flags, by the character that sets them.
enum : uint32_t
{
    kTemplateFlagOptional = 0x01, // '?'
    kTemplateFlagZeroPad = 0x02,  // '0' before any '.'
    kTemplateFlagPlus = 0x04,     // '+'
    kTemplateFlagNext = 0x08,     // '>'
    kTemplateFlagPrevious = 0x10, // '<'
    kTemplateFlagOmit = 0x20,     // '-': also marks a field to be left out
    kTemplateFlagHash = 0x40,     // '#'
    kTemplateFlagAt = 0x80,       // '@'
};

// Field kinds, by code letter. 0: a code that ran to the end of the text.
enum : uint32_t
{
    kTemplateKindNone = 0,
    kTemplateKindNumber = 1,      // 'N': integer digits with their sign
    kTemplateKindWhole = 2,       // 'W': integer digits without sign
    kTemplateKindFraction = 3,    // 'F'
    kTemplateKindHour12 = 4,      // 'h'
    kTemplateKindHour24 = 5,      // 'H'
    kTemplateKindMinute = 6,      // 'M'
    kTemplateKindSecond = 7,      // 'S'
    kTemplateKindDesignator = 8,  // 'A'
    kTemplateKindDay = 9,         // 'd'
    kTemplateKindMonth = 10,      // 'm'
    kTemplateKindYear = 11,       // 'y'
    kTemplateKindCurrency = 12,   // '$'
    kTemplateKindPoint = 13,      // 'p'
    kTemplateKindPercent = 14,    // "%%"
};

// One percent code of a template. The value belongs to the caller (the text the field stands
// for); the parser fills the rest.
struct FormatTemplateField
{
    std::u16string mValue;
    uint32_t mFlags = 0;
    uint32_t mKind = kTemplateKindNone;
    int32_t mFirstNumber = -1;  // a width or digit count
    int32_t mSecondNumber = -1;
    const char16_t* mStart = nullptr; // the '%'
    const char16_t* mEnd = nullptr;   // the code letter
};

// Parses up to *count codes of text into fields. *count receives the number of codes found.
// When rest is not null it receives the position after the last code's letter when further
// text follows it (the start of the text when it holds no code), else null. Returns false
// when a code ran to the end of the text (that field has kind 0).
bool ParseFormatTemplate16(const char16_t* text, FormatTemplateField* fields, int32_t* count,
                           const char16_t** rest);

} // namespace Zo::StdC
