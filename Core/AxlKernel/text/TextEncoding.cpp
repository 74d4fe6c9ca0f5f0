/*
 * Converts text between UTF-8, UTF-16, ASCII, Latin-1 and the code pages iconv knows, with UTF-16
 * as the hub. Convert normalises the encoding numbers, copies where the bytes can stay as they
 * are, and otherwise picks a direct converter; UTF-8 and a code page, for instance, meet in
 * ConvertThroughUTF16, which calls Convert for each leg. The direct converters return the source
 * units consumed and report the units produced, so a count below the source length shows an early
 * stop. The string and fixed-buffer helpers wrap Convert, while the two Strlcpy functions run
 * their own loops over the same UTF-8 primitives.
 */
#include "Core/AxlKernel/text/TextEncoding.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextInternal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <memory>

namespace {

using namespace Zo::TextEncoding;

// ---- UTF-8 and UTF-16 sequences -------------------------------------------------------------

enum class eDecode { kOk, kMalformed, kOutOfRange };

using Zo::StdC::TextInternal::IsContinuation;
using Zo::StdC::TextInternal::IsHighSurrogate;
using Zo::StdC::TextInternal::IsLowSurrogate;

// Decodes the sequence at p (avail bytes, avail >= 1). kMalformed: a bad lead byte, a sequence
// running past the available bytes or a bad continuation byte; kOutOfRange: an overlong form or a
// value above 0x10FFFF. A three-byte surrogate form decodes to its unit.
eDecode DecodeUtf8(const uint8_t* p, size_t avail, uint32_t& codePoint, size_t& length)
{
    const uint8_t b0 = p[0];
    if (b0 < 0x80) {
        codePoint = b0;
        length = 1;
        return eDecode::kOk;
    }
    // Smallest value that needs the chosen length. A result below it was stored in more bytes than
    // necessary, as in E0 80 80, and is refused after the loop.
    uint32_t minimum;
    // Bytes 0x80 to 0xBF are continuation bytes, and 0xC0 or 0xC1 could only start an overlong
    // form of a value below 0x80, so none of them can lead.
    if (b0 < 0xC2) {
        return eDecode::kMalformed;
    } else if (b0 < 0xE0) {
        length = 2;
        codePoint = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 < 0xF0) {
        length = 3;
        codePoint = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 < 0xF5) {
        length = 4;
        codePoint = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return eDecode::kMalformed;
    }
    // This must come before the loop, which reads up to p[length - 1].
    if (length > avail)
        return eDecode::kMalformed;
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(p[i]))
            return eDecode::kMalformed;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // The upper bound matters for lead byte F4, whose forms can pass the end of Unicode: F4 90 80
    // 80 gives 0x110000.
    if (codePoint < minimum || codePoint > 0x10FFFF)
        return eDecode::kOutOfRange;
    return eDecode::kOk;
}

// Bytes of the UTF-8 form of the unit at source[i] (and of the pair it starts); `units`
// receives 1 or 2.
inline size_t Utf8LengthAt(const char16_t* source, size_t i, size_t count, size_t& units)
{
    const uint32_t u = source[i];
    units = 1;
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    // The test on i + 1 keeps the look-ahead inside the text. A surrogate without its partner
    // falls through to the three-byte form, which DecodeUtf8 accepts, so a lone unit survives a
    // round trip.
    if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(source[i + 1])) {
        units = 2;
        return 4;
    }
    return 3;
}

// Writes the sequence that Utf8LengthAt measured; units must come from that call, and out needs
// room for the length it returned. A pair is joined first: D83D DE00 gives 0x10000 + (0x3D << 10)
// + 0x200 = 0x1F600, written as F0 9F 98 80.
inline size_t EncodeUtf8(const char16_t* source, size_t i, size_t units, uint8_t* out)
{
    uint32_t c = source[i];
    if (units == 2)
        c = 0x10000 + ((c - 0xD800) << 10) + (source[i + 1] - 0xDC00u);
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

// UTF-8 into UTF-16 within capacity units; ends at the first malformed sequence or when the
// next character does not fit. Returns bytes consumed.
int32_t Utf8ToUtf16(const uint8_t* source, int32_t length, char16_t* destination, int32_t capacity, int32_t& produced)
{
    int32_t in = 0, out = 0;
    while (in < length) {
        uint32_t c;
        size_t n;
        if (DecodeUtf8(source + in, static_cast<size_t>(length - in), c, n) != eDecode::kOk)
            break;
        const int32_t units = c >= 0x10000 ? 2 : 1;
        // A character that needs a pair is taken whole or not at all. The capacity also limits a
        // run with a null destination, which only counts, so a measuring caller must pass a large
        // enough one.
        if (out + units > capacity)
            break;
        if (destination) {
            if (units == 2) {
                // Splits the 20 bits above 0x10000 into two halves: 0x1F600 leaves 0xF600, giving
                // 0xD800 + 0x3D and 0xDC00 + 0x200.
                destination[out] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                destination[out + 1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                destination[out] = static_cast<char16_t>(c);
            }
        }
        out += units;
        in += static_cast<int32_t>(n);
    }
    produced = out;
    return in;
}

// UTF-16 into UTF-8 within capacity bytes; ends when the next sequence does not fit. Returns
// units consumed.
int32_t Utf16ToUtf8(const char16_t* source, int32_t length, uint8_t* destination, int32_t capacity, int32_t& produced)
{
    int32_t in = 0, out = 0;
    const size_t count = static_cast<size_t>(length);
    while (in < length) {
        size_t units;
        const size_t n = Utf8LengthAt(source, static_cast<size_t>(in), count, units);
        if (out + static_cast<int32_t>(n) > capacity)
            break;
        if (destination)
            EncodeUtf8(source, static_cast<size_t>(in), units, destination + out);
        out += static_cast<int32_t>(n);
        in += static_cast<int32_t>(units);
    }
    produced = out;
    return in;
}

// ---- code pages ---------------------------------------------------------------------------------

// Units of a code page's text: 16-bit for UTF-16 big-endian, bytes otherwise.
inline int32_t UnitSize(int32_t encoding) { return encoding == kCodePageUTF16BE ? 2 : 1; }

// Builds the name iconv_open expects from a code page number. The ISO pages follow from their
// offset, so 28592 becomes ISO-8859-2. A number without its own case becomes CP and the number,
// such as CP1252, and iconv_open decides whether that exists.
void IconvName(int32_t codePage, char* name, size_t size)
{
    if (codePage == kCodePageUTF16BE)
        std::snprintf(name, size, "UTF-16BE");
    else if (codePage >= 28592 && codePage <= 28606)
        std::snprintf(name, size, "ISO-8859-%d", codePage - 28590);
    else if (codePage == 20866)
        std::snprintf(name, size, "KOI8-R");
    else if (codePage == 21866)
        std::snprintf(name, size, "KOI8-U");
    else if (codePage == 20932 || codePage == 51932)
        std::snprintf(name, size, "EUC-JP");
    else if (codePage == 54936)
        std::snprintf(name, size, "GB18030");
    else if (codePage == 10000)
        std::snprintf(name, size, "MACINTOSH");
    else
        std::snprintf(name, size, "CP%d", codePage);
}

// A code page's text into UTF-16 through iconv. Bytes that do not decode become U+FFFD.
// Returns source units consumed; produced = 0 and result 0 when iconv does not know the page.
int32_t CodePageToUtf16(const void* source, int32_t length, int32_t codePage, char16_t* destination,
                        int32_t capacity, int32_t& produced)
{
    produced = 0;
    char name[32];
    IconvName(codePage, name, sizeof name);
    // Naming the byte order keeps iconv from putting a byte order mark in front of the output,
    // which plain UTF-16 can do.
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    const int32_t unit = UnitSize(codePage);
    char* in = static_cast<char*>(const_cast<void*>(source));
    size_t inLeft = static_cast<size_t>(length) * static_cast<size_t>(unit);
    char* out = reinterpret_cast<char*>(destination);
    size_t outLeft = static_cast<size_t>(capacity) * 2;
    while (inLeft > 0) {
        // iconv moves the pointers and reduces the counts up to the place where it stopped, so
        // after an error the loop can deal with that place and call it again for the rest.
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || outLeft < 2)
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // An undecodable or incomplete sequence: one replacement character for one unit.
        const char16_t replacement = 0xFFFD;
        std::memcpy(out, &replacement, 2);
        out += 2;
        outLeft -= 2;
        // EINVAL means the text ends inside a sequence, so the whole remainder goes under one
        // replacement. EILSEQ drops one unit, and decoding tries again at the next.
        const size_t skip = errno == EINVAL ? inLeft : static_cast<size_t>(unit);
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    // Both results come from what iconv left over, turned from bytes into units: a capacity of 10
    // with 6 bytes left gives 10 - 3 = 7 produced.
    produced = capacity - static_cast<int32_t>(outLeft / 2);
    return length - static_cast<int32_t>(inLeft / static_cast<size_t>(unit));
}

// UTF-16 into a code page through iconv; characters the page lacks become a blank.
int32_t Utf16ToCodePage(const char16_t* source, int32_t length, int32_t codePage, void* destination,
                        int32_t capacity, int32_t& produced)
{
    produced = 0;
    char name[32];
    IconvName(codePage, name, sizeof name);
    iconv_t cd = iconv_open(name, "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    const int32_t unit = UnitSize(codePage);
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(source));
    size_t inLeft = static_cast<size_t>(length) * 2;
    char* out = static_cast<char*>(destination);
    size_t outLeft = static_cast<size_t>(capacity) * static_cast<size_t>(unit);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // The blank itself, in the page's own form.
        char blankIn[2] = {' ', 0};
        char* blankPtr = blankIn;
        size_t blankLeft = 2;
        char* saveOut = out;
        size_t saveLeft = outLeft;
        if (iconv(cd, &blankPtr, &blankLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            // Without room for the blank, or a form of it in the page, the output goes back to
            // where it stood and the refused character stays unconsumed, which the returned count
            // shows.
            out = saveOut;
            outLeft = saveLeft;
            break;
        }
        // in still points at the character iconv refused. A full surrogate pair is skipped as four
        // bytes so that it costs one blank; skipping two would leave the low surrogate to fail by
        // itself and add a second.
        uint16_t u;
        std::memcpy(&u, in, 2);
        size_t skip = 2;
        if (IsHighSurrogate(u) && inLeft >= 4) {
            uint16_t next;
            std::memcpy(&next, in + 2, 2);
            if (IsLowSurrogate(next))
                skip = 4;
        }
        skip = skip > inLeft ? inLeft : skip;
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    produced = capacity - static_cast<int32_t>(outLeft / static_cast<size_t>(unit));
    return length - static_cast<int32_t>(inLeft / 2);
}

// Latin-1 codes equal the first 256 Unicode values, so each byte widens without a table. The
// destination is written without a test; Convert returns before this call when it is null.
int32_t Latin1ToUtf16(const uint8_t* source, int32_t length, char16_t* destination, int32_t capacity, int32_t& produced)
{
    const int32_t n = length < capacity ? length : capacity;
    for (int32_t i = 0; i < n; ++i)
        destination[i] = source[i];
    produced = n;
    return n;
}

// UTF-16 into a single-byte set whose first `limit` codes equal Unicode (ASCII: 0x80, Latin-1:
// 0x100); other characters become a blank, a surrogate pair one blank.
int32_t Utf16ToSingleByte(const char16_t* source, int32_t length, uint8_t* destination, int32_t capacity,
                          uint32_t limit, int32_t& produced)
{
    int32_t in = 0, out = 0;
    while (in < length && out < capacity) {
        // With limit 0x80 the units 0x41 and 0xE9 become 'A' and a blank; with 0x100 both are
        // kept.
        const uint32_t u = source[in++];
        if (u < limit) {
            destination[out++] = static_cast<uint8_t>(u);
            continue;
        }
        destination[out++] = ' ';
        // in has already moved past u, so source[in] is the candidate for the low half.
        if (IsHighSurrogate(u) && in < length && IsLowSurrogate(source[in]))
            ++in;
    }
    produced = out;
    return in;
}

// Counts units of the given encoding up to the zero: 16-bit, 32-bit or bytes. A zero unit looks
// the same in either byte order, so Strlen16 serves UTF-16BE too. Callers pass encoding numbers
// that were not normalised, which is why the aliases are listed. The result is capped at INT32_MAX
// to fit the signed lengths.
int32_t MeasureZeroTerminated(const void* source, int32_t encoding)
{
    size_t n = 0;
    if (encoding == kEncodingUTF16Alias || encoding == kEncodingUTF16 || encoding == kCodePageUTF16LE ||
        encoding == kCodePageUTF16BE) {
        n = Zo::StdC::Strlen16(static_cast<const char16_t*>(source));
    } else if (encoding == kEncodingUTF32) {
        const char32_t* p = static_cast<const char32_t*>(source);
        while (p[n])
            ++n;
    } else {
        n = std::strlen(static_cast<const char*>(source));
    }
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

// Folds the alternative numbers of one encoding into a single value, so that Convert has one
// constant to compare with. Numbers without a case, code pages among them, pass through unchanged.
int32_t Normalise(int32_t encoding)
{
    switch (encoding) {
    case kEncodingUTF16Alias:
    case kCodePageUTF16LE:
        return kEncodingUTF16;
    // The system code page is UTF-8 on this platform.
    case 0:
    case kEncodingSystem:
    case kCodePageUTF8:
        return kEncodingUTF8;
    case kCodePageASCII:
        return kEncodingASCII;
    default:
        return encoding;
    }
}

bool IsAllAscii(const uint8_t* p, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

} // namespace

namespace Zo::TextEncoding {

// Lengths are in units of their own side. *destinationLength holds the capacity on entry and the
// units produced on return; a negative sourceLength means zero-terminated text. The result is the
// number of source units consumed, and 0 also stands for empty input, an unsupported pair or a
// refused call. No terminator is added.
int32_t Convert(const void* source, int32_t sourceLength, int32_t sourceEncoding,
                void* destination, int32_t* destinationLength, int32_t destinationEncoding)
{
    if (!destinationLength)
        return 0;
    const int32_t capacity = *destinationLength < 0 ? 0 : *destinationLength;
    *destinationLength = 0;
    if (sourceLength == 0 || !source)
        return 0;
    if (sourceLength < 0)
        sourceLength = MeasureZeroTerminated(source, sourceEncoding);
    if (sourceLength == 0)
        return 0;
    int32_t from = Normalise(sourceEncoding);
    int32_t to = Normalise(destinationEncoding);
    if (from == kEncodingUTF32 || to == kEncodingUTF32)
        return 0;

    // Pure ASCII bytes can take the copy path or plain widening and skip decoding and iconv.
    // UTF-16 sources are left out because their length counts 16-bit units, not bytes.
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    if (from != kEncodingUTF16 && from != kCodePageUTF16BE && IsAllAscii(bytes, sourceLength))
        from = kEncodingASCII;
    // Non-ASCII 8-bit text into ASCII goes through UTF-16, which blanks what ASCII lacks.
    if (to == kEncodingASCII && from != kEncodingASCII && from != kEncodingUTF16) {
        *destinationLength = capacity;
        return ConvertThroughUTF16(source, sourceLength, from, destination, destinationLength, to);
    }

    // ASCII is a subset of everything here but UTF-16 (either order of bytes).
    if (from == kEncodingASCII && to == kCodePageUTF16BE)
        from = kEncodingUTF8;
    const bool sameBuffer = destination == source;
    if (from == to || (from == kEncodingASCII && to != kEncodingUTF16)) {
        const bool wide = to == kEncodingUTF16 || to == kCodePageUTF16BE;
        // When the text is cut, bytes[n] is the first byte left out, and stepping back while it is
        // a continuation byte ends on a boundary: for 61 C3 A9 with capacity 2, n drops to 1 and
        // only 61 is copied. For UTF-16 the last unit kept is tested instead, and a high surrogate
        // there is dropped.
        int32_t n = sourceLength < capacity ? sourceLength : capacity;
        if (n < sourceLength) {
            // Never cut a character in two.
            if (to == kEncodingUTF8)
                while (n > 0 && IsContinuation(bytes[n]))
                    --n;
            else if (to == kEncodingUTF16 && n > 0 && IsHighSurrogate(static_cast<const char16_t*>(source)[n - 1]))
                --n;
        }
        // A null destination only counts, and a call in place leaves the bytes alone and reports
        // the length.
        if (destination && !sameBuffer)
            std::memcpy(destination, source, static_cast<size_t>(n) * (wide ? 2 : 1));
        *destinationLength = n;
        return n;
    }
    // From here on units change size or value, and writing over the source could destroy units not
    // yet read.
    if (sameBuffer)
        return 0;
    int32_t produced = 0;
    int32_t consumed = 0;
    if (from == kEncodingASCII && to == kEncodingUTF16) {
        const int32_t n = sourceLength < capacity ? sourceLength : capacity;
        if (destination)
            for (int32_t i = 0; i < n; ++i)
                static_cast<char16_t*>(destination)[i] = bytes[i];
        produced = consumed = n;
    } else if (from == kEncodingUTF16 && to == kEncodingASCII) {
        // Utf16ToSingleByte writes without testing its destination, so this pair cannot be
        // measured with a null one.
        if (!destination)
            return 0;
        consumed = Utf16ToSingleByte(static_cast<const char16_t*>(source), sourceLength,
                                     static_cast<uint8_t*>(destination), capacity, 0x80, produced);
    } else if (from == kEncodingUTF8 && to == kEncodingUTF16) {
        consumed = Utf8ToUtf16(bytes, sourceLength, static_cast<char16_t*>(destination), capacity, produced);
    } else if (from == kEncodingUTF16 && to == kEncodingUTF8) {
        consumed = Utf16ToUtf8(static_cast<const char16_t*>(source), sourceLength,
                               static_cast<uint8_t*>(destination), capacity, produced);
    } else if (from == kEncodingUTF8 || to == kEncodingUTF8) {
        *destinationLength = capacity;
        // The other side is a code page here. Neither leg can come back to this branch, because
        // UTF-16 is one end of each.
        return ConvertThroughUTF16(source, sourceLength, from, destination, destinationLength, to);
    } else if (to == kEncodingUTF16) {
        if (!destination)
            return 0;
        if (from == kCodePageLatin1)
            consumed = Latin1ToUtf16(bytes, sourceLength, static_cast<char16_t*>(destination), capacity, produced);
        else
            consumed = CodePageToUtf16(source, sourceLength, from, static_cast<char16_t*>(destination), capacity, produced);
    } else if (from == kEncodingUTF16) {
        if (!destination)
            return 0;
        if (to == kCodePageLatin1)
            consumed = Utf16ToSingleByte(static_cast<const char16_t*>(source), sourceLength,
                                         static_cast<uint8_t*>(destination), capacity, 0x100, produced);
        else
            consumed = Utf16ToCodePage(static_cast<const char16_t*>(source), sourceLength, to, destination, capacity, produced);
    } else {
        return 0;  // two code pages
    }
    *destinationLength = produced;
    return consumed;
}

// Succeeds completely or reports nothing. Each leg must consume its whole input, so malformed
// UTF-8 in the first or too little room in the second returns 0 with a produced length of 0,
// though the destination may already hold part of the text.
int32_t ConvertThroughUTF16(const void* source, int32_t sourceLength, int32_t sourceEncoding,
                            void* destination, int32_t* destinationLength, int32_t destinationEncoding)
{
    if (!destinationLength)
        return 0;
    const int32_t capacity = *destinationLength;
    *destinationLength = 0;
    if (sourceLength < 0)
        sourceLength = MeasureZeroTerminated(source, sourceEncoding);
    if (sourceLength <= 0)
        return 0;
    // Every source unit gives at most one 16-bit unit (a four-byte sequence gives two).
    const size_t units = static_cast<size_t>(sourceLength) + 2;
    // Short text avoids the heap: up to 254 source units fit here together with the two spare
    // ones.
    char16_t stackBuffer[256];
    std::unique_ptr<char16_t[]> heapBuffer;
    char16_t* middle = stackBuffer;
    if (units > sizeof stackBuffer / sizeof stackBuffer[0]) {
        heapBuffer.reset(new char16_t[units]);
        middle = heapBuffer.get();
    }
    int32_t middleLength = static_cast<int32_t>(units);
    if (Convert(source, sourceLength, sourceEncoding, middle, &middleLength, kEncodingUTF16) == sourceLength) {
        int32_t produced = capacity;
        if (Convert(middle, middleLength, kEncodingUTF16, destination, &produced, destinationEncoding) == middleLength) {
            *destinationLength = produced;
            return sourceLength;
        }
    }
    return 0;
}

// Gives the length of the one sequence at the start of text, or 0 when it is not well formed or
// there is no text. DecodeUtf8 lets three-byte surrogate forms through, so they are refused here:
// E2 82 AC gives 3, ED A0 80 gives 0.
size_t WellFormedUTF8Length(const char* text, size_t length)
{
    uint32_t codePoint = 0;
    size_t sequence = 0;
    if (!text || length == 0 ||
        DecodeUtf8(reinterpret_cast<const uint8_t*>(text), length, codePoint, sequence) != eDecode::kOk ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return sequence;
}

int32_t ConvertToUTF8(char* destination, int32_t capacity, const char16_t* source, int32_t length, bool* truncated)
{
    if (length < 0)
        length = source ? MeasureZeroTerminated(source, kEncodingUTF16) : 0;
    if (!destination || capacity <= 0) {
        if (truncated)
            *truncated = length > 0;
        return 0;
    }
    // One cell is held back for the terminator, so capacity 1 leaves Convert no room and gives an
    // empty string.
    int32_t produced = capacity - 1;
    const int32_t consumed = length > 0 ? Convert(source, length, kEncodingUTF16, destination, &produced, kEncodingUTF8) : 0;
    // Convert did not run for empty text, so produced still holds the capacity. Without the reset
    // the terminator would land in the last cell, after bytes that were never set.
    if (length <= 0)
        produced = 0;
    destination[produced] = 0;
    if (truncated)
        *truncated = consumed < length;
    return produced;
}

// Mirrors ConvertToUTF8, with capacity counted in 16-bit units and the terminator included in it.
int32_t ConvertToUTF16(char16_t* destination, int32_t capacity, const char* source, int32_t length, bool* truncated)
{
    if (length < 0)
        length = source ? MeasureZeroTerminated(source, kEncodingUTF8) : 0;
    if (!destination || capacity <= 0) {
        if (truncated)
            *truncated = length > 0;
        return 0;
    }
    int32_t produced = capacity - 1;
    const int32_t consumed = length > 0 ? Convert(source, length, kEncodingUTF8, destination, &produced, kEncodingUTF16) : 0;
    if (length <= 0)
        produced = 0;
    destination[produced] = 0;
    // Set whenever part of the source was left over, which covers a malformed sequence as well as
    // a full buffer.
    if (truncated)
        *truncated = consumed < length;
    return produced;
}

} // namespace Zo::TextEncoding

// Sizes the string for the worst case, lets Convert fill it in one pass and trims it to the count
// produced, so no measuring pass is needed. Null text gives an empty string, and a negative length
// means zero-terminated.
void ConvertToString8(std::string& out, const char16_t* text, int32_t length)
{
    out.clear();
    if (!text)
        return;
    if (length < 0)
        length = MeasureZeroTerminated(text, kEncodingUTF16);
    if (length == 0)
        return;
    // Three bytes per unit at most (a pair of units gives four).
    const int64_t room = int64_t(length) * 3 > 0x7FFFFFFF ? 0x7FFFFFFF : int64_t(length) * 3;
    out.resize(static_cast<size_t>(room));
    int32_t produced = static_cast<int32_t>(room);
    Convert(text, length, kEncodingUTF16, out.data(), &produced, kEncodingUTF8);
    out.resize(static_cast<size_t>(produced));
}

void ConvertToString16(std::u16string& out, const char* text, int32_t length)
{
    out.clear();
    if (!text)
        return;
    if (length < 0)
        length = MeasureZeroTerminated(text, kEncodingUTF8);
    if (length == 0)
        return;
    // One unit per byte is enough, as no UTF-8 sequence yields more units than it has bytes.
    // Malformed input ends the result at the last character before it.
    out.resize(static_cast<size_t>(length));
    int32_t produced = length;
    Convert(text, length, kEncodingUTF8, out.data(), &produced, kEncodingUTF16);
    out.resize(static_cast<size_t>(produced));
}

std::string ConvertToString8(const char16_t* text, int32_t length)
{
    std::string out;
    ConvertToString8(out, text, length);
    return out;
}

std::string ConvertToString8FromString16(const std::u16string& text)
{
    // Passing the length carries zero units inside the string across; a negative length would stop
    // at the first.
    return ConvertToString8(text.data(), static_cast<int32_t>(text.size()));
}

std::u16string ConvertToString16(const char* text, int32_t length)
{
    std::u16string out;
    ConvertToString16(out, text, length);
    return out;
}

std::u16string ConvertToString16FromString8(const std::string& text)
{
    return ConvertToString16(text.data(), static_cast<int32_t>(text.size()));
}

namespace Zo::StdC {

// Copies up to the terminator or sourceLength units, whichever comes first, and returns the UTF-8
// length of all of it without the terminator. A result of capacity or more means the copy was cut.
// A null destination or capacity 0 only measures.
size_t Strlcpy16To8(char* destination, const char16_t* source, size_t capacity, size_t sourceLength)
{
    size_t count = 0;
    bool writing = destination && capacity > 0;
    size_t length = 0;
    while (length < sourceLength && source[length])
        ++length;
    for (size_t i = 0; i < length;) {
        size_t units;
        const size_t n = Utf8LengthAt(source, i, length, units);
        if (writing) {
            // The strict comparison reserves the terminator's cell. With capacity 4 and characters
            // of 1, 2 and 3 bytes, the first two are written, the third fails on 3 + 3 < 4 and the
            // terminator goes to cell 3, while the count runs on to 6.
            if (count + n < capacity)
                EncodeUtf8(source, i, units, reinterpret_cast<uint8_t*>(destination) + count);
            else {
                writing = false;
                destination[count] = 0;
            }
        }
        count += n;
        i += units;
    }
    if (writing)
        destination[count] = 0;
    return count;
}

ptrdiff_t Strlcpy8To16(char16_t* destination, const char* source, size_t capacity, size_t sourceLength)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
    // The bound is tested before the byte is read, so text without a terminator works when
    // sourceLength is exact.
    size_t length = 0;
    while (length < sourceLength && bytes[length])
        ++length;
    size_t count = 0;
    bool writing = destination && capacity > 0;
    for (size_t i = 0; i < length;) {
        uint32_t c;
        size_t n;
        const eDecode status = DecodeUtf8(bytes + i, length - i, c, n);
        // This is tested even after the buffer is full, so bad bytes beyond the cut still give -1.
        // What was written before them is terminated first.
        if (status == eDecode::kMalformed) {
            if (writing)
                destination[count] = 0;
            return -1;
        }
        // An overlong three-byte or four-byte form, or a value above 0x10FFFF, ends the text as a
        // terminator would, and the count so far is returned instead of -1.
        if (status == eDecode::kOutOfRange)
            break;
        const size_t units = c >= 0x10000 ? 2 : 1;
        if (writing) {
            if (count + units < capacity) {
                if (units == 2) {
                    destination[count] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                    destination[count + 1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                } else {
                    destination[count] = static_cast<char16_t>(c);
                }
            } else {
                // Writing stays off from here on, so a later, shorter character cannot be joined
                // on after the gap.
                writing = false;
                destination[count] = 0;
            }
        }
        count += units;
        i += n;
    }
    if (writing)
        destination[count] = 0;
    return static_cast<ptrdiff_t>(count);
}

} // namespace Zo::StdC
