#include "Core/AxlKernel/text/PrintfCore.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/TextInternal.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace Zo::StdC {

namespace {

using uint128 = unsigned __int128;
using int128 = __int128;

template <typename C>
using Writer = int32_t (*)(const C* data, int32_t count, void* context);

using TextInternal::IsContinuation;
using TextInternal::IsHighSurrogate;
using TextInternal::IsLowSurrogate;

template <typename C>
struct Output
{
    Writer<C> mWriter;
    void* mContext;
    int64_t mTotal = 0;
    bool mFailed = false;

    bool Write(const C* data, int64_t count)
    {
        mTotal += count;
        while (count > 0 && !mFailed) {
            const int32_t piece = count > 0x40000000 ? 0x40000000 : static_cast<int32_t>(count);
            if (mWriter(data, piece, mContext) < 0)
                mFailed = true;
            data += piece;
            count -= piece;
        }
        return !mFailed;
    }

    bool Fill(C c, int64_t count)
    {
        C run[64];
        for (C& r : run)
            r = c;
        while (count > 0 && !mFailed) {
            const int64_t piece = count > 64 ? 64 : count;
            Write(run, piece);
            count -= piece;
        }
        return !mFailed;
    }
};

// Pads a contiguous field to the width: blanks in front (right), zeros after a leading sign
// (zero fill) or blanks after (left).
template <typename C>
void Pad(Output<C>& out, int32_t alignment, int32_t width, const C* text, int32_t length)
{
    const int64_t fill = width > length ? width - length : 0;
    if (fill == 0) {
        out.Write(text, length);
    } else if (alignment == 0) {
        out.Write(text, length);
        out.Fill(' ', fill);
    } else if (alignment == 2) {
        if (length > 0 && (text[0] == '+' || text[0] == '-' || text[0] == ' ')) {
            out.Write(text, 1);
            ++text;
            --length;
        }
        out.Fill('0', fill);
        out.Write(text, length);
    } else {
        out.Fill(' ', fill);
        out.Write(text, length);
    }
}

// Pads a field that is written in pieces by emit() (text fields: never zero-filled).
template <typename C, typename Emit>
void PadStream(Output<C>& out, int32_t alignment, int32_t width, int64_t length, Emit&& emit)
{
    const int64_t fill = width > length ? width - length : 0;
    if (alignment != 0)
        out.Fill(' ', fill);
    emit();
    if (alignment == 0)
        out.Fill(' ', fill);
}

bool IsIntegerConversion(int32_t c)
{
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'b';
}

bool IsFloatConversion(int32_t c)
{
    return c == 'a' || c == 'A' || c == 'e' || c == 'E' || c == 'f' || c == 'F' || c == 'g' || c == 'G';
}

// Consumes the argument a conversion would have used (keeps the list aligned when an
// over-limit conversion is copied unchanged).
void SkipArgument(int32_t conversion, int32_t prefix, va_list* args)
{
    if (IsIntegerConversion(conversion)) {
        if (prefix == kPrefixI128)
            (void)va_arg(*args, uint128);
        else if (prefix == kPrefixL || prefix == kPrefixLL || prefix == kPrefixJ || prefix == kPrefixZ ||
                 prefix == kPrefixT || prefix == kPrefixCapitalL || prefix == kPrefixI64)
            (void)va_arg(*args, unsigned long long);
        else
            (void)va_arg(*args, unsigned int);
    } else if (IsFloatConversion(conversion)) {
        if (prefix == kPrefixCapitalL)
            (void)va_arg(*args, long double);
        else
            (void)va_arg(*args, double);
    } else if (conversion == 'c' || conversion == 'C') {
        (void)va_arg(*args, int);
    } else if (conversion == 's' || conversion == 'S' || conversion == 'p' || conversion == 'n') {
        (void)va_arg(*args, void*);
    }
}

template <typename C>
const C* ReadFormatT(const C* p, FormatData& d, va_list* args)
{
    d = FormatData{1, 1, 0, 0, kPrecisionNotGiven, kPrefixNone, 0, '.'};
    ++p;  // the '%'
    if (*p == '%') {
        d.mConversion = '%';
        return p + 1;
    }
    int32_t alignmentBeforeZero = 1;
    for (;; ++p) {
        if (*p == ' ') {
            if (d.mSignMode != 2)
                d.mSignMode = 3;
        } else if (*p == '+') {
            d.mSignMode = 2;
        } else if (*p == '#') {
            d.mAlternate = 1;
        } else if (*p == '-') {
            d.mAlignment = 0;
        } else if (*p == '0') {
            if (d.mAlignment != 0) {
                if (d.mAlignment != 2)
                    alignmentBeforeZero = d.mAlignment;
                d.mAlignment = 2;
            }
        } else {
            break;
        }
    }
    bool overLimit = false;
    if (*p == '*') {
        int64_t width = va_arg(*args, int);
        if (width < 0) {
            d.mAlignment = 0;
            width = -width;
        }
        if (width > kFormatLimit)
            overLimit = true;
        else
            d.mWidth = static_cast<int32_t>(width);
        ++p;
    } else {
        int64_t width = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (width <= kFormatLimit)
                width = width * 10 + (*p - '0');
        if (width > kFormatLimit)
            overLimit = true;
        else
            d.mWidth = static_cast<int32_t>(width);
    }
    if (*p == '.') {
        ++p;
        int64_t precision = 0;
        if (*p == '*') {
            precision = va_arg(*args, int);
            if (precision < 0)
                precision = 0;
            ++p;
        } else {
            for (; *p >= '0' && *p <= '9'; ++p)
                if (precision <= kFormatLimit)
                    precision = precision * 10 + (*p - '0');
        }
        if (precision > kFormatLimit)
            overLimit = true;
        else
            d.mPrecision = static_cast<int32_t>(precision);
    }
    switch (*p) {
    case 'h':
        d.mSizePrefix = p[1] == 'h' ? kPrefixHH : kPrefixH;
        p += p[1] == 'h' ? 2 : 1;
        break;
    case 'l':
        d.mSizePrefix = p[1] == 'l' ? kPrefixLL : kPrefixL;
        p += p[1] == 'l' ? 2 : 1;
        break;
    case 'j': d.mSizePrefix = kPrefixJ; ++p; break;
    case 'z': d.mSizePrefix = kPrefixZ; ++p; break;
    case 't': d.mSizePrefix = kPrefixT; ++p; break;
    case 'L': d.mSizePrefix = kPrefixCapitalL; ++p; break;
    case 'I':
        if (p[1] == '8') {
            d.mSizePrefix = kPrefixI8;
            p += 2;
        } else if (p[1] == '1' && p[2] == '6') {
            d.mSizePrefix = kPrefixI16;
            p += 3;
        } else if (p[1] == '3' && p[2] == '2') {
            d.mSizePrefix = kPrefixI32;
            p += 3;
        } else if (p[1] == '6' && p[2] == '4') {
            d.mSizePrefix = kPrefixI64;
            p += 3;
        } else if (p[1] == '1' && p[2] == '2' && p[3] == '8') {
            d.mSizePrefix = kPrefixI128;
            p += 4;
        } else {
            d.mConversion = 0;  // parsing resumes after the 'I'
            return p + 1;
        }
        break;
    default:
        break;
    }
    const C c = *p;
    if (c == 0)
        return p;  // the format ended inside the conversion
    ++p;
    d.mConversion = static_cast<int32_t>(c);
    switch (c) {
    case 'a': case 'A': case 'e': case 'E': case 'f': case 'F':
        if (d.mPrecision == kPrecisionNotGiven)
            d.mPrecision = 6;
        break;
    case 'g': case 'G':
        if (d.mPrecision == kPrecisionNotGiven)
            d.mPrecision = 6;
        else if (d.mPrecision == 0)
            d.mPrecision = 1;
        break;
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'b':
        if (d.mPrecision == kPrecisionNotGiven)
            d.mPrecision = 1;
        else if (d.mAlignment == 2)
            d.mAlignment = 1;
        break;
    case 'c': case 'C': case 's': case 'S': {
        if (d.mAlignment == 2)
            d.mAlignment = alignmentBeforeZero;
        const bool capital = c == 'C' || c == 'S';
        if (d.mSizePrefix == kPrefixH || d.mSizePrefix == kPrefixHH)
            d.mSizePrefix = kPrefixHH;
        else if (d.mSizePrefix == kPrefixL || d.mSizePrefix == kPrefixLL)
            d.mSizePrefix = kPrefixWide;
        else if (sizeof(C) == 1)
            d.mSizePrefix = capital ? kPrefixWide : kPrefixHH;
        else
            d.mSizePrefix = capital ? kPrefixHH : kPrefixWide;
        break;
    }
    case 'p':
        // A pointer is 64 bits here.
        d.mConversion = 'x';
        d.mSizePrefix = kPrefixI64;
        d.mPrecision = 1;
        if (d.mAlignment == 2)
            d.mAlignment = 1;
        break;
    case '%':
    case 'n':
        break;
    default:
        d.mConversion = 0;  // no rule for this character
        break;
    }
    if (overLimit) {
        SkipArgument(d.mConversion, d.mSizePrefix, args);
        d.mConversion = 0;
    }
    return p;
}

// Builds an integer field backwards from end. value is the magnitude; negative its sign.
char* WriteIntegerCore(const FormatData& d, uint128 value, bool negative, char* end)
{
    const int32_t conversion = d.mConversion;
    if (value == 0 && d.mPrecision == 0 && !d.mAlternate)
        return end;
    uint32_t radix = 10;
    const char* digitSet = "0123456789ABCDEF";
    switch (conversion) {
    case 'x': radix = 16; digitSet = "0123456789abcdef"; break;
    case 'X': radix = 16; break;
    case 'o': radix = 8; break;
    case 'b': radix = 2; break;
    case 'd': case 'i': case 'u': break;
    default: return nullptr;
    }
    char* p = end;
    while (value > UINT64_MAX) {  // 128-bit values only
        *--p = digitSet[static_cast<uint32_t>(value % radix)];
        value /= radix;
    }
    uint64_t small = static_cast<uint64_t>(value);
    if (radix == 10) {  // constant divisors let the compiler multiply instead of divide
        do {
            *--p = static_cast<char>('0' + small % 10);
            small /= 10;
        } while (small);
    } else {
        const uint32_t shift = radix == 16 ? 4 : (radix == 8 ? 3 : 1);
        do {
            *--p = digitSet[small & (radix - 1)];
            small >>= shift;
        } while (small);
    }
    if (conversion == 'o' && d.mAlternate && *p != '0')
        *--p = '0';
    const bool isSigned = conversion == 'd' || conversion == 'i';
    const bool prefixed = d.mAlternate && (conversion == 'x' || conversion == 'X' || conversion == 'b');
    int32_t minimum = d.mPrecision;
    if (d.mAlignment == 2)
        minimum = isSigned ? d.mWidth - 1 : (prefixed ? d.mWidth - 2 : d.mWidth);
    if (minimum > kFormatLimit)
        minimum = kFormatLimit;
    while (end - p < minimum)
        *--p = '0';
    if (isSigned) {
        if (negative)
            *--p = '-';
        else if (d.mSignMode == 2)
            *--p = '+';
        else if (d.mSignMode == 3)
            *--p = ' ';
    }
    if (prefixed) {
        *--p = static_cast<char>(conversion);
        *--p = '0';
    }
    return p;
}

// Drops trailing zeros of the decimals in text[0..length) (and the point with them); the part
// from `tail` on (an exponent) is kept. Returns the new length.
size_t TrimDecimals(char* text, size_t length, size_t tail)
{
    const char* point = static_cast<const char*>(std::memchr(text, '.', tail));
    if (!point)
        return length;
    size_t last = tail;
    while (last > 0 && text[last - 1] == '0')
        --last;
    if (text[last - 1] == '.')
        --last;
    std::memmove(text + last, text + tail, length - tail);
    return last + (length - tail);
}

// Value of the exponent in a scientific text "d.ddde+XX" and the position of its 'e'.
int32_t ExponentOf(const char* text, size_t length, size_t& ePosition)
{
    const char* e = static_cast<const char*>(std::memchr(text, 'e', length));
    ePosition = static_cast<size_t>(e - text);
    int32_t exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), text + length, exponent);
    return exponent;
}

char* WriteDoubleCore(const FormatData& d, double value, char* end)
{
    const int32_t conversion = d.mConversion;
    const bool upper = conversion < 'a';
    const bool negative = std::signbit(value);
    char* p = end;
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        p -= 3;
        std::memcpy(p, text, 3);
        if (negative)
            *--p = '-';
        return p;
    }
    if (d.mPrecision < 0 || d.mPrecision > int32_t(kFormatWorkBufferSize))
        return nullptr;
    const int32_t precision = d.mPrecision;
    const double magnitude = std::fabs(value);
    char text[309 + 1 + kFormatWorkBufferSize + 16];
    char* const textEnd = text + sizeof text;
    size_t length = 0;
    const bool isG = conversion == 'g' || conversion == 'G' || conversion == 'a' || conversion == 'A';
    bool exponentForm = conversion == 'e' || conversion == 'E';
    if (isG) {
        const auto r = std::to_chars(text, textEnd, magnitude, std::chars_format::scientific, precision);
        size_t e;
        const int32_t x = ExponentOf(text, static_cast<size_t>(r.ptr - text), e);
        exponentForm = !(-5 < x && x < precision);
    }
    if (exponentForm) {
        const auto r = std::to_chars(text, textEnd, magnitude, std::chars_format::scientific, precision);
        length = static_cast<size_t>(r.ptr - text);
        size_t e;
        ExponentOf(text, length, e);
        if (d.mAlternate && precision == 0) {  // "1e+05" -> "1.e+05"
            std::memmove(text + e + 1, text + e, length - e);
            text[e] = '.';
            ++length;
            ++e;
        }
        if (isG && !d.mAlternate)
            length = TrimDecimals(text, length, e);
        const char exponentCharacter = (conversion == 'e' || conversion == 'g') ? 'e' : 'E';
        text[static_cast<const char*>(std::memchr(text, 'e', length)) - text] = exponentCharacter;
    } else {
        const auto r = std::to_chars(text, textEnd, magnitude, std::chars_format::fixed, precision);
        if (r.ec != std::errc())
            return nullptr;
        length = static_cast<size_t>(r.ptr - text);
        if (d.mAlternate && precision == 0)
            text[length++] = '.';
        if (isG && !d.mAlternate)
            length = TrimDecimals(text, length, length);
    }
    if (length + 1 >= kFormatWorkBufferSize)
        return nullptr;
    p -= length;
    std::memcpy(p, text, length);
    if (negative)
        *--p = '-';
    else if (d.mSignMode == 2)
        *--p = '+';
    else if (d.mSignMode == 3)
        *--p = ' ';
    return p;
}

template <typename C>
size_t BoundedLength(const C* text, int32_t precision)
{
    size_t n = 0;
    const size_t limit = precision == kPrecisionNotGiven ? SIZE_MAX : static_cast<size_t>(precision);
    while (n < limit && text[n])
        ++n;
    return n;
}

// Writes one field; false when the conversion is invalid or the field cannot be formatted.
template <typename C>
bool WriteField(Output<C>& out, FormatData& d, va_list* args)
{
    constexpr bool kWide = sizeof(C) == 2;
    char work[kFormatWorkBufferSize];
    char* const workEnd = work + sizeof work;
    const int32_t conversion = d.mConversion;

    // Contiguous 8-bit field text (numbers, '%') goes out widened in the 16-bit core.
    auto padNarrow = [&](const char* start, int32_t alignment) {
        const int32_t length = static_cast<int32_t>(workEnd - start);
        if constexpr (kWide) {
            C wide[kFormatWorkBufferSize];
            for (int32_t i = 0; i < length; ++i)
                wide[i] = static_cast<C>(static_cast<uint8_t>(start[i]));
            Pad(out, alignment, d.mWidth, wide, length);
        } else {
            Pad(out, alignment, d.mWidth, start, length);
        }
    };

    if (conversion == 0)
        return false;
    if (conversion == '%') {
        char* start = workEnd - 1;
        *start = '%';
        padNarrow(start, d.mAlignment);
        return true;
    }
    if (conversion == 'n') {
        // Never honoured: the pointer is consumed and nothing is written through it.
        (void)va_arg(*args, void*);
        return true;
    }
    if (IsIntegerConversion(conversion)) {
        const bool isSigned = conversion == 'd' || conversion == 'i';
        char* start = nullptr;
        switch (d.mSizePrefix) {
        case kPrefixHH:
        case kPrefixI8:
        case kPrefixH:
        case kPrefixI16:
        case kPrefixNone:
        case kPrefixI32: {
            const unsigned int raw = va_arg(*args, unsigned int);
            uint32_t value = raw;
            if (d.mSizePrefix == kPrefixHH || d.mSizePrefix == kPrefixI8)
                value = isSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(raw))) : (raw & 0xFFu);
            else if (d.mSizePrefix == kPrefixH || d.mSizePrefix == kPrefixI16)
                value = isSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(raw))) : (raw & 0xFFFFu);
            start = WriteInteger32(d, value, workEnd);
            break;
        }
        case kPrefixI128: {
            const uint128 raw = va_arg(*args, uint128);
            const bool negative = isSigned && static_cast<int128>(raw) < 0;
            start = WriteIntegerCore(d, negative ? 0 - raw : raw, negative, workEnd);
            break;
        }
        default:  // l, ll, j, z, t, L, I64: 64 bits here
            start = WriteInteger64(d, va_arg(*args, unsigned long long), workEnd);
            break;
        }
        if (!start)
            return false;
        padNarrow(start, d.mAlignment);
        return true;
    }
    if (IsFloatConversion(conversion)) {
        const double value = d.mSizePrefix == kPrefixCapitalL ? static_cast<double>(va_arg(*args, long double))
                                                               : va_arg(*args, double);
        char* start = WriteDouble(d, value, workEnd);
        if (!start)
            return false;
        // Zero fill does not apply to nan and inf.
        padNarrow(start, d.mAlignment == 2 && !std::isfinite(value) ? 1 : d.mAlignment);
        return true;
    }
    const bool argumentWide = d.mSizePrefix == kPrefixWide;
    if (conversion == 'c' || conversion == 'C') {
        const uint32_t raw = static_cast<uint32_t>(va_arg(*args, int));
        C field[4];
        int32_t length = 1;
        if constexpr (kWide) {
            field[0] = static_cast<C>(argumentWide ? (raw & 0xFFFFu) : (raw & 0xFFu));
        } else if (argumentWide) {
            // A 16-bit character becomes its UTF-8 form.
            const char16_t unit = static_cast<char16_t>(raw);
            length = static_cast<int32_t>(Strlcpy16To8(field, &unit, sizeof field, 1));
            if (length == 0) {  // the character 0
                field[0] = 0;
                length = 1;
            }
        } else {
            field[0] = static_cast<C>(raw);
        }
        Pad(out, d.mAlignment, d.mWidth, field, length);
        return true;
    }
    if (conversion != 's' && conversion != 'S')
        return false;

    const void* pointer = va_arg(*args, const void*);
    if (!pointer)
        pointer = argumentWide ? static_cast<const void*>(u"(null)") : static_cast<const void*>("(null)");
    if (argumentWide == kWide) {
        const C* text = static_cast<const C*>(pointer);
        size_t length = BoundedLength(text, d.mPrecision);
        // A precision does not split a UTF-8 sequence or a surrogate pair.
        if constexpr (kWide) {
            if (length > 0 && IsHighSurrogate(text[length - 1]) && IsLowSurrogate(text[length]))
                --length;
        } else {
            while (length > 0 && IsContinuation(text[length]))
                --length;
        }
        PadStream(out, d.mAlignment, d.mWidth, static_cast<int64_t>(length), [&] { out.Write(text, static_cast<int64_t>(length)); });
        return true;
    }
    if constexpr (!kWide) {
        // 16-bit text into the 8-bit core: UTF-8, converted in pieces through the work buffer.
        const char16_t* text = static_cast<const char16_t*>(pointer);
        size_t units = BoundedLength(text, d.mPrecision);
        if (units > 0 && IsHighSurrogate(text[units - 1]) && IsLowSurrogate(text[units]))
            --units;  // the precision does not split a pair
        const size_t bytes = Strlcpy16To8(nullptr, text, 0, units);
        PadStream(out, d.mAlignment, d.mWidth, static_cast<int64_t>(bytes), [&] {
            constexpr size_t kChunk = (kFormatWorkBufferSize - 1) / 3;
            for (size_t i = 0; i < units;) {
                size_t chunk = units - i < kChunk ? units - i : kChunk;
                if (i + chunk < units && IsHighSurrogate(text[i + chunk - 1]))
                    --chunk;
                const size_t n = Strlcpy16To8(work, text + i, sizeof work, chunk);
                out.Write(work, static_cast<int64_t>(n));
                i += chunk;
            }
        });
        return true;
    } else {
        // 8-bit UTF-8 text into the 16-bit core.
        const char* text = static_cast<const char*>(pointer);
        size_t bytes = BoundedLength(text, d.mPrecision);
        while (bytes > 0 && IsContinuation(text[bytes]))
            --bytes;  // the precision does not split a sequence
        const ptrdiff_t units = Strlcpy8To16(nullptr, text, 0, bytes);
        if (units < 0)
            return false;
        PadStream(out, d.mAlignment, d.mWidth, static_cast<int64_t>(units), [&] {
            char16_t wide[kFormatWorkBufferSize];
            constexpr size_t kChunk = kFormatWorkBufferSize - 8;
            int64_t left = units;
            for (size_t i = 0; i < bytes && left > 0;) {
                size_t chunk = bytes - i < kChunk ? bytes - i : kChunk;
                while (i + chunk < bytes && chunk > 0 && IsContinuation(text[i + chunk]))
                    --chunk;
                const ptrdiff_t n = Strlcpy8To16(wide, text + i, sizeof wide / sizeof wide[0], chunk);
                if (n <= 0)
                    break;
                const int64_t take = n < left ? n : left;
                out.Write(wide, take);
                left -= take;
                i += chunk;
            }
        });
        return true;
    }
}

template <typename C>
int CoreT(Writer<C> writer, void* context, const C* format, va_list args)
{
    if (!format || !*format)
        return 0;
    Output<C> out{writer, context};
    va_list list;
    va_copy(list, args);
    const C* p = format;
    while (*p && !out.mFailed) {
        const C* run = p;
        while (*p && *p != '%')
            ++p;
        if (p != run)
            out.Write(run, p - run);
        if (!*p || out.mFailed)
            break;
        FormatData data;
        const C* next = ReadFormatT(p, data, &list);
        if (!WriteField(out, data, &list))
            out.Write(p, next - p);  // copied unchanged
        p = next;
    }
    va_end(list);
    if (out.mFailed || out.mTotal > INT_MAX)
        return -1;
    return static_cast<int>(out.mTotal);
}

} // namespace

int VprintfCore(PrintfWriter writer, void* context, const char* format, va_list args)
{
    return CoreT<char>(writer, context, format, args);
}

int VprintfCore16(PrintfWriter16 writer, void* context, const char16_t* format, va_list args)
{
    return CoreT<char16_t>(writer, context, format, args);
}

const char* ReadFormat(const char* percent, FormatData& data, va_list* args) { return ReadFormatT(percent, data, args); }
const char16_t* ReadFormat(const char16_t* percent, FormatData& data, va_list* args)
{
    return ReadFormatT(percent, data, args);
}

char* WriteInteger32(const FormatData& data, uint32_t value, char* workEnd)
{
    const bool isSigned = data.mConversion == 'd' || data.mConversion == 'i';
    const bool negative = isSigned && static_cast<int32_t>(value) < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value))) : value;
    return WriteIntegerCore(data, magnitude, negative, workEnd);
}

char* WriteInteger64(const FormatData& data, uint64_t value, char* workEnd)
{
    const bool isSigned = data.mConversion == 'd' || data.mConversion == 'i';
    const bool negative = isSigned && static_cast<int64_t>(value) < 0;
    return WriteIntegerCore(data, negative ? 0 - value : value, negative, workEnd);
}

char* WriteDouble(const FormatData& data, double value, char* workEnd) { return WriteDoubleCore(data, value, workEnd); }

int32_t StringWriter8(const char* data, int32_t count, void* context)
{
    SprintfContext& c = *static_cast<SprintfContext*>(context);
    if (c.mOverflow || count <= 0)
        return 0;
    char* buffer = static_cast<char*>(c.mBuffer);
    const uint32_t room = c.mCapacity - c.mPosition;
    uint32_t take = static_cast<uint32_t>(count);
    if (take > room) {
        c.mOverflow = true;
        // The longest prefix of whole UTF-8 sequences that fits.
        take = 0;
        while (take < static_cast<uint32_t>(count)) {
            const uint8_t b = static_cast<uint8_t>(data[take]);
            const uint32_t length = b < 0xC2 ? 1 : (b < 0xE0 ? 2 : (b < 0xF0 ? 3 : (b < 0xF8 ? 4 : 1)));
            if (take + length > room)
                break;
            take += length;
        }
    }
    if (take > 0)
        std::memcpy(buffer + c.mPosition, data, take);
    c.mPosition += take;
    return static_cast<int32_t>(take);
}

int32_t StringWriter16(const char16_t* data, int32_t count, void* context)
{
    SprintfContext& c = *static_cast<SprintfContext*>(context);
    if (c.mOverflow || count <= 0)
        return 0;
    char16_t* buffer = static_cast<char16_t*>(c.mBuffer);
    const uint32_t room = c.mCapacity - c.mPosition;
    uint32_t take = static_cast<uint32_t>(count);
    if (take > room) {
        c.mOverflow = true;
        take = room;
        if (take > 0 && IsHighSurrogate(data[take - 1]) && IsLowSurrogate(data[take]))
            --take;  // never split a surrogate pair
    }
    if (take > 0)
        std::memcpy(buffer + c.mPosition, data, take * sizeof(char16_t));
    c.mPosition += take;
    return static_cast<int32_t>(take);
}

} // namespace Zo::StdC
