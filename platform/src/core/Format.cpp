/*
 * Expands a printf-style format into a caller's buffer. The four public functions end in Format,
 * which parses one conversion at a time, turns its argument into text in a small local array or
 * points at the caller's string, then pads it to the width and sends it to an Output. Output
 * counts characters separately from storing them, and that difference is how the bounded forms
 * notice that a result did not fit. The public functions write the terminator themselves after
 * Format returns.
 */
#include "platform/src/core/Format.h"

#include "platform/src/core/NumberText.h"

#include <cstdint>
#include <cstring>

namespace tz::core {

namespace {

struct Output
{
    char* buffer;
    size_t room; // characters that may be written (terminator excluded)
    size_t written = 0;
    size_t count = 0;

    void Put(char c)
    {
        // Past the room characters are dropped but still counted, so count > room means overflow
        // while written never exceeds room.
        if (written < room)
            buffer[written++] = c;
        ++count;
    }
    void Put(const char* text, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            Put(text[i]);
    }
    void Pad(char c, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            Put(c);
    }
};

// Formats into out; returns false when formatting stopped because the bounded output
// overflowed.
bool Format(Output& out, const char* format, va_list args, bool bounded)
{
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out.Put(*p++);
            if (bounded && out.count > out.room)
                return false;
            continue;
        }
        ++p;
        bool left = false, zero = false;
        // At most one flag character is taken. In "%-08d" the "-" is the flag and "08" is read as
        // width 8.
        if (*p == '-' || *p == '0' || *p == ' ' || *p == '#' || *p == '+') {
            left = *p == '-';
            zero = *p == '0';
            ++p;
        }
        size_t width = 0;
        bool hasWidth = false;
        while (*p >= '0' && *p <= '9') {
            hasWidth = true;
            // Further digits are dropped once the width reaches 4096, which keeps it from
            // overflowing: "99999" stops at 9999.
            if (width < 4096)
                width = width * 10 + size_t(*p - '0');
            ++p;
        }
        int precision = 6;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9') {
                if (precision < 100)
                    precision = precision * 10 + (*p - '0');
                ++p;
            }
        }
        // Precision is parsed for every conversion but used only by the floating ones, so "%.3s"
        // still prints the whole string.
        if (precision > 10)
            precision = 10;
        bool wide = false;
        if (*p == 'I') {
            if (p[1] == '6' && p[2] == '4') {
                wide = true;
                p += 3;
            } else {
                p += p[1] == '6' ? 2 : 1;
            }
        }
        const char conversion = *p;
        // A format ending inside a conversion, such as "100%", stops here and prints nothing for
        // it.
        if (!conversion)
            break;
        ++p;

        char text[96];
        const char* field = text;
        size_t length = 0;
        bool zeroAllowed = false;
        bool negative = false;
        switch (conversion) {
        case '%':
            text[0] = '%';
            length = 1;
            break;
        case 'c':
            text[0] = char(va_arg(args, int));
            length = 1;
            break;
        case 'd':
        case 'i':
            length = wide ? size_t(Int64ToText(va_arg(args, long long), text, 10, false))
                          : size_t(IntToText(va_arg(args, int), text, 10));
            negative = text[0] == '-';
            zeroAllowed = true;
            break;
        case 'u':
            length = wide ? size_t(Int64ToText(int64_t(va_arg(args, unsigned long long)), text, 10, true))
                          : size_t(Int64ToText(va_arg(args, unsigned int), text, 10, true));
            zeroAllowed = true;
            break;
        case 'o':
            length = size_t(Int64ToText(va_arg(args, unsigned int), text, 8, true));
            zeroAllowed = true;
            break;
        case 'x':
        case 'X':
            length = wide ? size_t(Hex64ToText(va_arg(args, unsigned long long), text, conversion == 'x'))
                          : size_t(HexToText(va_arg(args, unsigned int), text, conversion == 'x'));
            zeroAllowed = true;
            break;
        case 'p': {
            const auto value = uint64_t(reinterpret_cast<uintptr_t>(va_arg(args, void*)));
            for (int i = 0; i < 16; ++i)
                text[i] = "0123456789ABCDEF"[(value >> (60 - 4 * i)) & 0xF];
            length = 16;
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            field = s ? s : "(null)";
            length = std::strlen(field);
            zeroAllowed = true;
            break;
        }
        // Written straight to out, since the string may be longer than text. It therefore does its
        // own padding and overflow check before skipping the common code below; only a null string
        // goes through that. A unit of 0x0141 prints as 0x41, "A".
        case 'S': {
            const char16_t* s = va_arg(args, const char16_t*);
            zeroAllowed = true;
            if (!s) {
                field = "(null)";
                length = 6;
                break;
            }
            size_t n = 0;
            while (s[n])
                ++n;
            if (hasWidth && !left && n < width)
                out.Pad(zero ? '0' : ' ', width - n);
            for (size_t i = 0; i < n; ++i)
                out.Put(char(s[i] & 0xFF));
            if (hasWidth && left && n < width)
                out.Pad(' ', width - n);
            if (bounded && out.count > out.room)
                return false;
            continue;
        }
        // The floating conversions leave zeroAllowed false, so "%08.2f" is padded with spaces.
        case 'f':
            length = size_t(FixedToText(text, va_arg(args, double), precision));
            break;
        case 'e':
        case 'E':
            length = size_t(ExponentToText(text, va_arg(args, double), precision, conversion == 'E'));
            break;
        case 'g':
        case 'G':
            length = size_t(GeneralToText(precision, text, va_arg(args, double), conversion == 'G'));
            break;
        case 'n':
            if (int* where = va_arg(args, int*))
                *where = int(out.count);
            continue;
        // An unknown letter uses up an int argument and whatever follows is plain text: "%ld"
        // prints just "d".
        default:
            (void)va_arg(args, int); // one argument slot, nothing written
            continue;
        }

        if (hasWidth && length < width) {
            if (left) {
                out.Put(field, length);
                out.Pad(' ', width - length);
            } else if (zero && zeroAllowed) {
                // The sign goes before the zeros: -42 with "%05d" has length 3, so "-", two zeros
                // and "42" give "-0042".
                if (negative && (conversion == 'd' || conversion == 'i')) {
                    out.Put('-');
                    out.Pad('0', width - length);
                    out.Put(field + 1, length - 1);
                } else {
                    out.Pad('0', width - length);
                    out.Put(field, length);
                }
            } else {
                out.Pad(' ', width - length);
                out.Put(field, length);
            }
        } else {
            out.Put(field, length);
        }
        // Checked once per field, so count may pass the room by a whole field before formatting
        // stops.
        if (bounded && out.count > out.room)
            return false;
    }
    return true;
}

} // namespace

int Vsprintf(char* buffer, const char* format, va_list args)
{
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    // No buffer size is known here, so the room is set beyond reach and the overflow checks are
    // off.
    Output out{buffer, SIZE_MAX};
    va_list copy;
    // Format reads from a copy, which leaves the caller's args where they were.
    va_copy(copy, args);
    Format(out, format, copy, false);
    va_end(copy);
    buffer[out.written] = 0;
    return int(out.count);
}

int Sprintf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = Vsprintf(buffer, format, args);
    va_end(args);
    return n;
}

int Vsnprintf(char* buffer, size_t size, const char* format, va_list args)
{
    if (size == 0 || !buffer)
        return -1;
    if (!format) {
        buffer[0] = 0;
        return 0;
    }
    // One byte is kept for the terminator. With size 4, "abcd" has room for 3 and counts 4, so the
    // buffer holds "abc" and the result is -1.
    Output out{buffer, size - 1};
    va_list copy;
    va_copy(copy, args);
    const bool complete = Format(out, format, copy, true);
    va_end(copy);
    buffer[out.written] = 0;
    if (!complete || out.count > out.room)
        return -1;
    return int(out.count);
}

int Snprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = Vsnprintf(buffer, size, format, args);
    va_end(args);
    // Size 0 keeps the -1, as there is no size - 1 to report.
    return n < 0 && size > 0 ? int(size - 1) : n;
}

} // namespace tz::core
