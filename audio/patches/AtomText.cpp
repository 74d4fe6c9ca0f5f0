/*
 * Reads values out of atoms, with a fallback when the type or index does not fit, and prints atoms
 * as text into bounded buffers. FormatFloat makes the number text for AtomToSymbol, ListToSymbol
 * and AtomToText; AtomToText adds escapes and cuts through CopyOrCut, and ListToText joins its
 * results. The replaceable print function is the only state kept between calls.
 */
#include "audio/patches/AtomText.h"

#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/Sprintf.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ZoPd {

namespace {

constexpr size_t kListSymbolBytes = 1000;
constexpr size_t kScratchBytes = 80; // 79 characters and the NUL

void PrintToStandardOutput(const char* text) { std::fputs(text, stdout); }

// Never null: SetPrintFunction puts the default back when it is given null.
PrintFunction gPrint = PrintToStandardOutput;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpecial(char c) { return c == ',' || c == ';' || c == '\\'; }

// Copies text whole when it is shorter than size - 1, else its first size - 2 characters and
// "*". size is at least 1.
void CopyOrCut(const char* text, char* buffer, size_t size)
{
    // With size 6, "abcd" is copied whole and "abcde" becomes "abcd*".
    const size_t length = std::strlen(text);
    if (length < size - 1)
    {
        std::memcpy(buffer, text, length + 1);
        return;
    }
    if (size < 2)
    {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, text, size - 2);
    buffer[size - 2] = '*';
    buffer[size - 1] = '\0';
}

// "%g" as the C library defines it: six significant digits, the fixed form when the decimal
// exponent x is in [-4, 6), else d.ddddde+xx; trailing zeros and a bare point are dropped. Built
// on the core's correctly rounded digit generator, so no locale takes part.
void FormatFloat(float value, char* buffer, size_t size)
{
    const double v = double(value);
    // The longest results have 12 characters, such as "-1.23457e+38" or "-0.000123456".
    char text[32];
    size_t n = 0;
    if (std::isnan(v))
    {
        Zo::StdC::Snprintf(buffer, uint32_t(size), "%s", std::signbit(v) ? "-nan" : "nan");
        return;
    }
    // The sign bit is tested instead of v < 0 so that negative zero prints as "-0".
    if (std::signbit(v))
        text[n++] = '-';
    if (std::isinf(v))
    {
        std::memcpy(text + n, "inf", 4);
    }
    else if (v == 0.0)
    {
        std::memcpy(text + n, "0", 2);
    }
    else
    {
        constexpr int32_t kDigits = 6;
        char digits[Zo::StdC::kCvtBufferSize];
        int32_t point = 0, sign = 0;
        // Six digits come back without a point, and point tells how many of them stand before it.
        // For 1234.5 they are "123450" with point 4; used drops to 5, x is 3, and the fixed form
        // gives "1234.5".
        Zo::StdC::Ecvt(v, kDigits, &point, &sign, digits);
        int32_t used = kDigits; // significant digits left after dropping trailing zeros
        while (used > 1 && digits[used - 1] == '0')
            --used;
        const int32_t x = point - 1;
        if (x >= -4 && x < kDigits)
        {
            if (point <= 0)
            {
                // For 0.00012 the digits left are "12" and point is -3, so "0." is followed by
                // three zeros and then "12".
                text[n++] = '0';
                text[n++] = '.';
                for (int32_t i = point; i < 0; ++i)
                    text[n++] = '0';
                for (int32_t i = 0; i < used; ++i)
                    text[n++] = digits[i];
            }
            else
            {
                // Places before the point whose digits were dropped as trailing zeros are filled
                // again: 100000 has used 1 and point 6, which gives "1" and five zeros.
                for (int32_t i = 0; i < point; ++i)
                    text[n++] = i < used ? digits[i] : '0';
                if (used > point)
                {
                    text[n++] = '.';
                    for (int32_t i = point; i < used; ++i)
                        text[n++] = digits[i];
                }
            }
            text[n] = '\0';
        }
        else
        {
            // 1000000 has x = 6, just outside the fixed range, and prints as "1e+06".
            text[n++] = digits[0];
            if (used > 1)
            {
                text[n++] = '.';
                for (int32_t i = 1; i < used; ++i)
                    text[n++] = digits[i];
            }
            Zo::StdC::Snprintf(text + n, uint32_t(sizeof text - n), "e%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
        }
    }
    Zo::StdC::Snprintf(buffer, uint32_t(size), "%s", text);
}

} // namespace

float AtomGetFloat(const t_atom* atom) { return atom->type == kAtomFloat ? atom->w.f : 0.0f; }

int32_t AtomGetInt(const t_atom* atom) { return atom->type == kAtomFloat ? FloatToInt(atom->w.f) : 0; }

int32_t FloatToInt(float f)
{
    // The limits are tested in double before the cast, because converting NaN or an out-of-range
    // value to int32_t is undefined. So -2.7 gives -2 and 3e9 gives INT32_MAX.
    const double value = std::trunc(double(f));
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

t_symbol AtomGetSymbol(const t_atom* atom) { return atom->type == kAtomSymbol ? atom->w.s : gSymFloat; }

float AtomGetFloatArg(int index, int count, const t_atom* atoms)
{
    return index >= 0 && index < count ? AtomGetFloat(&atoms[index]) : 0.0f;
}

int32_t AtomGetIntArg(int index, int count, const t_atom* atoms)
{
    return index >= 0 && index < count ? AtomGetInt(&atoms[index]) : 0;
}

t_symbol AtomGetSymbolArg(int index, int count, const t_atom* atoms)
{
    // The type is tested here and not left to AtomGetSymbol, which would answer "float" for an
    // atom that is no symbol.
    return index >= 0 && index < count && atoms[index].type == kAtomSymbol ? atoms[index].w.s : gSymEmpty;
}

t_symbol AtomToSymbol(const t_atom* atom)
{
    if (atom->type == kAtomSymbol)
        return atom->w.s;
    if (atom->type == kAtomFloat)
    {
        char text[64];
        FormatFloat(atom->w.f, text, sizeof text);
        return InternSymbol(text);
    }
    return InternSymbol("???");
}

t_symbol ListToSymbol(int count, const t_atom* atoms)
{
    char text[kListSymbolBytes];
    size_t length = 0;
    text[0] = '\0';
    for (int i = 0; i < count && length < sizeof text - 1; ++i)
    {
        char* end = text + length;
        const uint32_t room = uint32_t(sizeof text - length);
        int n;
        if (atoms[i].type == kAtomFloat)
        {
            char number[32];
            FormatFloat(atoms[i].w.f, number, sizeof number);
            n = Zo::StdC::Snprintf(end, room, "%s ", number);
        }
        else if (atoms[i].type == kAtomSymbol)
            n = Zo::StdC::Snprintf(end, room, "%s ", atoms[i].w.s.text);
        else
            n = Zo::StdC::Snprintf(end, room, "??? ");
        // Snprintf returns the length it wanted to write, which can be more than room. The clamp
        // keeps length inside the array and ends the loop once the text is full. The atoms 1 and
        // foo give "1 foo ".
        length = n < 0 ? length : std::min(length + size_t(n), sizeof text - 1);
    }
    return InternSymbol(text);
}

void AtomToText(const t_atom* atom, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    char text[64];
    switch (atom->type)
    {
    case kAtomFloat:
        FormatFloat(atom->w.f, text, sizeof text);
        CopyOrCut(text, buffer, size);
        return;
    case kAtomSemicolon:
        CopyOrCut(";", buffer, size);
        return;
    case kAtomComma:
        CopyOrCut(",", buffer, size);
        return;
    case kAtomDollar:
        Zo::StdC::Snprintf(text, sizeof text, "$%d", atom->w.n);
        CopyOrCut(text, buffer, size);
        return;
    case kAtomDollarSymbol:
        // "$" and the text, cut like any other text.
        if (size <= 2)
        {
            CopyOrCut("$", buffer, size);
            return;
        }
        // The "$" uses one byte, so the rest is cut for size - 1: "abcd" in a 6-byte buffer gives
        // "$abc*", the same as cutting "$abcd" as a whole.
        buffer[0] = '$';
        CopyOrCut(atom->w.s.text ? atom->w.s.text : "", buffer + 1, size - 1);
        return;
    case kAtomSymbol:
        break;
    default:
        buffer[0] = '\0';
        return;
    }
    const char* s = atom->w.s.text ? atom->w.s.text : "";
    // ParseText takes these characters as separators, as an escape or as an argument number unless
    // a backslash stands before them.
    bool escape = s[0] == '$' && IsDigit(s[1]);
    for (const char* c = s; *c && !escape; ++c)
        escape = IsSpecial(*c);
    if (!escape)
    {
        CopyOrCut(s, buffer, size);
        return;
    }
    if (size < 2)
    {
        buffer[0] = '\0';
        return;
    }
    // Room for size - 2 characters; an escaped character goes in only with its backslash.
    const size_t limit = size - 2;
    size_t written = 0;
    const char* c = s;
    for (; *c; ++c)
    {
        const bool escaped = IsSpecial(*c) || (c == s && *c == '$' && IsDigit(c[1]));
        const size_t need = escaped ? 2 : 1;
        // The two bytes held back are for "*" and the NUL. With size 5 the limit is 3: for the
        // symbol "a;b", "a" and "\;" fill it, "b" no longer fits, and the result is "a\;*".
        if (written + need > limit)
            break;
        if (escaped)
            buffer[written++] = '\\';
        buffer[written++] = *c;
    }
    if (*c)
        buffer[written++] = '*';
    buffer[written] = '\0';
}

void ListToText(int count, const t_atom* atoms, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    size_t length = 0;
    auto append = [&](const char* text) {
        for (; *text && length < size - 1; ++text)
            buffer[length++] = *text;
    };
    // Separators get a blank before them too, unlike in ToText: the atoms 1, semicolon and 2 print
    // as "1 ; 2".
    for (int i = 0; i < count && length < size - 1; ++i)
    {
        char scratch[kScratchBytes];
        AtomToText(&atoms[i], scratch, sizeof scratch);
        if (i > 0)
            append(" ");
        append(scratch);
    }
    buffer[length] = '\0';
}

int FormatText(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = Zo::StdC::Vsnprintf(buffer, uint32_t(size), format, args);
    va_end(args);
    return n;
}

void SetPrintFunction(PrintFunction function) { gPrint = function ? function : PrintToStandardOutput; }
PrintFunction GetPrintFunction() { return gPrint; }

} // namespace ZoPd
