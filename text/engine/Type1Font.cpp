/*
 * Opens a Type 1 font program held as text and answers queries about its glyphs, names and
 * metrics. Open copies the program into one buffer, drops any segment headers, decrypts the part
 * after eexec in place, and then finds everything by searching that buffer for keys. Charstrings,
 * subroutines and encoding names are kept as offsets into font->text, so the buffer must live as
 * long as the font. The reading order matters: lenIV comes before the charstrings it governs, and
 * the metrics come last because they may have to build glyphs. BuildGlyph runs a charstring with
 * the font itself as working state, so calls on one font must not overlap except by nesting.
 */
#include "text/engine/Type1Font.h"

#include "Core/AxlKernel/text/HexDigit.h"

#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphLookupTable.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/StandardGlyphNames.h"
#include "text/engine/StemHinter.h"

#include <cstring>

namespace ZoText {

namespace {

// The starting keys and the two multiplier constants are those of the Type 1 format; eexec and
// charstring encryption differ only in the starting key.
constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharstringKey = 4330;
constexpr uint16_t kC1 = 52845;
constexpr uint16_t kC2 = 22719;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The position after the first occurrence of key in [from, to), or 0 (no key starts at 0).
uint32_t FindText(const uint8_t* text, const char* key, uint32_t from, uint32_t to)
{
    // Callers use the result both as a flag and as the place to read the value from. The first
    // occurrence wins, and the test i + n <= to keeps memcmp inside the range.
    const uint32_t n = uint32_t(std::strlen(key));
    if (n == 0 || to < n)
        return 0;
    for (uint32_t i = from; i + n <= to; ++i)
        if (text[i] == uint8_t(key[0]) && std::memcmp(text + i, key, n) == 0)
            return i + n;
    return 0;
}

// The unsigned number that ends just before the spaces before position (0 when none).
uint32_t ParseLengthBefore(const uint8_t* text, uint32_t position)
{
    // Walks backwards because the length stands just before the mark: for "/A 123 RD " with
    // position at the space before RD, the digits 123 are collected and 123 is returned.
    uint32_t i = position;
    while (i > 0 && text[i - 1] == ' ')
        --i;
    uint32_t end = i;
    // Nine digits at most keep the value below 1,000,000,000, so the 32-bit sum cannot overflow.
    while (i > 0 && IsDigit(text[i - 1]) && end - i < 9)
        --i;
    uint32_t value = 0;
    for (uint32_t k = i; k < end; ++k)
        value = value * 10 + uint32_t(text[k] - '0');
    return value;
}

// Whether text[i-3..i] is a space, "RD" or "-|", and a space.
bool IsCharstringMark(const uint8_t* text, uint32_t i)
{
    // i is the space after the mark, so the binary data starts at i + 1. The i < 3 test must come
    // first, since it guards the reads behind i.
    if (i < 3 || text[i] != ' ' || text[i - 3] != ' ')
        return false;
    return (text[i - 2] == 'R' && text[i - 1] == 'D') || (text[i - 2] == '-' && text[i - 1] == '|');
}

// Works in place and must run once per charstring, as a second pass would scramble the plain
// bytes. The lenIV lead bytes stay at the front; BuildGlyph steps over them.
void DecryptCharstring(uint8_t* bytes, uint32_t length)
{
    uint16_t r = kCharstringKey;
    for (uint32_t i = 0; i < length; ++i) {
        // The next key depends on the cipher byte, so it is saved before the plain byte overwrites
        // it.
        const uint8_t c = bytes[i];
        // For a first byte of 0x10, the key 4330 (0x10EA) has the high byte 0x10, so the plain
        // byte is 0; the next key is (16 + 4330) * 52845 + 22719 modulo 65536 = 48945.
        bytes[i] = uint8_t(c ^ (r >> 8));
        // The sum is taken in unsigned 32 bits: the product can reach about 3.48 billion, which
        // would overflow a signed int.
        r = uint16_t((uint32_t(c) + r) * kC1 + kC2);
    }
}

// The eexec section [from, end) decrypted in place; returns the plain byte count.
uint32_t DecryptEexec(uint8_t* text, uint32_t from, uint32_t end)
{
    // The section counts as hexadecimal text when its first four bytes are all hex digits,
    // otherwise as binary. A section shorter than four bytes is taken as binary.
    bool hex = end - from >= 4;
    for (uint32_t i = 0; hex && i < 4; ++i)
        hex = Zo::HexDigitValue(text[from + i]) >= 0;
    uint16_t r = kEexecKey;
    uint32_t out = from;
    if (hex) {
        // high holds the first digit of a pair, or -1 between pairs, so white space may fall even
        // between the two digits of a byte.
        int high = -1;
        for (uint32_t i = from; i < end; ++i) {
            const uint8_t c = text[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            const int v = Zo::HexDigitValue(c);
            // The first character that is neither a hex digit nor white space ends the section; a
            // lone digit left in high is dropped.
            if (v < 0)
                break;
            if (high < 0) {
                high = v;
                continue;
            }
            const uint8_t cipher = uint8_t(high << 4 | v);
            high = -1;
            // Two digits make one byte, so out stays behind i and no unread input is overwritten.
            text[out++] = uint8_t(cipher ^ (r >> 8));
            r = uint16_t((uint32_t(cipher) + r) * kC1 + kC2);
        }
    } else {
        for (uint32_t i = from; i < end; ++i) {
            const uint8_t cipher = text[i];
            text[out++] = uint8_t(cipher ^ (r >> 8));
            r = uint16_t((uint32_t(cipher) + r) * kC1 + kC2);
        }
    }
    return out - from;
}

// PFB segments (0x80, type, 32-bit little-endian length): the text and binary segments joined
// without their headers, into dst; returns the length.
uint32_t JoinSegments(const uint8_t* data, uint32_t length, uint8_t* dst)
{
    // dst needs no more than length bytes, because each segment loses its six header bytes. Any
    // other marker or segment type ends the loop.
    uint32_t in = 0, out = 0;
    while (in + 6 <= length && data[in] == 0x80 && (data[in + 1] == 1 || data[in + 1] == 2)) {
        uint32_t n = uint32_t(data[in + 2]) | uint32_t(data[in + 3]) << 8 | uint32_t(data[in + 4]) << 16 |
                     uint32_t(data[in + 5]) << 24;
        in += 6;
        // A segment that claims more than the data holds is cut to what remains, so the copy stays
        // inside the input.
        if (n > length - in)
            n = length - in;
        std::memcpy(dst + out, data + in, n);
        in += n;
        out += n;
    }
    return out;
}

// Keeps the low 16 bits as a signed value and does not stop at the limits: 40000 becomes -25536.
// Numbers that may be larger are read with ReadWholeNumber.
int32_t Clamp16(int64_t v) { return int32_t(int16_t(v)); }

// Declared ahead because ReadCharStrings hands it to the look-up table as its name test.
int32_t CompareGlyphName(void* user, const char* name, uint16_t key);

// Names lie one after another in font->names, each ended by a zero, and the glyph keeps an offset.
// A name has at most 63 bytes, so 64 bytes per glyph are enough and the block is not resized.
void SetName(Type1Font* font, int32_t glyph, const uint8_t* name, uint32_t length, uint32_t* nameFill)
{
    char* dst = font->names + *nameFill;
    std::memcpy(dst, name, length);
    dst[length] = 0;
    font->glyphs[glyph].name = *nameFill;
    *nameFill += length + 1;
}

// Records a glyph that has no code of its own under the made-up code it was given. The entry
// points straight into font->names, which works because that block stays where it is once
// allocated.
void AddOverflow(Type1Font* font, int32_t glyph, uint16_t code)
{
    GlyphLookupTable* table = font->lookup;
    if (!table->overflow) {
        table->overflow = static_cast<GlyphLookupOverflow*>(
            FontMemory_Alloc(font->memory, uint32_t(table->overflowCapacity) * sizeof(GlyphLookupOverflow)));
    }
    // Grows by a fixed step. ReadCharStrings later trims the list and lowers overflowCapacity with
    // it, so this test stays right if more is added.
    if (table->overflowCount == table->overflowCapacity) {
        table->overflowCapacity += kGlyphLookupOverflowCapacity;
        table->overflow = static_cast<GlyphLookupOverflow*>(FontMemory_Realloc(
            font->memory, table->overflow, uint32_t(table->overflowCapacity) * sizeof(GlyphLookupOverflow)));
    }
    table->overflow[table->overflowCount++] = {font->names + font->glyphs[glyph].name, uint16_t(glyph), code};
}

// The dup entries of an explicit encoding array: "dup <code> /<name> put" up to "readonly".
void ReadEncodingArray(Type1Font* font)
{
    FontMemory* mem = font->memory;
    const uint8_t* text = font->text;
    const uint32_t end = font->textEnd;
    int32_t size = Type1ParseInteger(reinterpret_cast<const char*>(text + font->encodingPosition),
                                     reinterpret_cast<const char*>(text + end), nullptr);
    // The size is held to 0..1024, and one spare element in each array avoids zero-sized
    // allocations.
    size = size < 0 ? 0 : size > 1024 ? 1024 : size;
    font->encodingSize = size;
    font->encodingNames = static_cast<uint32_t*>(FontMemory_Alloc(mem, uint32_t(size + 1) * 4));
    font->encodingNameLengths = static_cast<uint8_t*>(FontMemory_Alloc(mem, uint32_t(size + 1)));
    font->encodingOrder = static_cast<uint16_t*>(FontMemory_Alloc(mem, uint32_t(size + 1) * 2));
    font->encodingEntries = 0;
    std::memset(font->encodingNames, 0, size_t(size + 1) * 4);
    std::memset(font->encodingNameLengths, 0, size_t(size + 1));
    // The search stops at "readonly" so that the "dup " entries of the subroutines further on are
    // not taken for encoding entries.
    uint32_t limit = FindText(text, "readonly", font->encodingPosition, end);
    if (!limit)
        limit = end;
    uint32_t p = font->encodingPosition;
    while ((p = FindText(text, "dup ", p, limit)) != 0) {
        const char* after = nullptr;
        const int32_t code = Type1ParseInteger(reinterpret_cast<const char*>(text + p),
                                               reinterpret_cast<const char*>(text + limit), &after);
        // after tells where the number ended, so q can look for the name from there: "dup 65 /A
        // put" stores the offset of A and length 1 under code 65.
        uint32_t q = uint32_t(reinterpret_cast<const uint8_t*>(after) - text);
        while (q < limit && text[q] == ' ')
            ++q;
        // No name follows this "dup ". p already stands behind it, so the next search moves on.
        if (q >= limit || text[q] != '/')
            continue;
        ++q;
        uint32_t n = 0;
        while (q + n < limit && text[q + n] >= '!' && text[q + n] != '/' && n < 63)
            ++n;
        // Offset 0 marks a free slot, since a name follows its slash and cannot start at 0. For a
        // repeated code the first entry stays, which also keeps encodingOrder within size entries.
        if (code >= 0 && code < size && font->encodingNames[code] == 0) {
            font->encodingNames[code] = q;
            font->encodingNameLengths[code] = uint8_t(n);
            font->encodingOrder[font->encodingEntries++] = uint16_t(code);
        }
        p = q + n;
    }
}

// The code of the first dup entry (in the text's order) that names the glyph, or -1.
int32_t FindEncodingName(const Type1Font* font, const char* name, uint32_t length)
{
    // Goes through encodingOrder instead of the codes, so "dup 200 /A" listed ahead of "dup 65 /A"
    // gives 200.
    for (int32_t i = 0; i < font->encodingEntries; ++i) {
        const uint16_t code = font->encodingOrder[i];
        if (font->encodingNameLengths[code] == length && std::memcmp(font->text + font->encodingNames[code], name, length) == 0)
            return code;
    }
    return -1;
}

// The unsigned number at or after position, read in full (the font's values are 16-bit
// integers, but its entry counts and subroutine numbers may pass 32,767): -1 for a negative
// one, at most 0x7FFFFFFF.
int64_t ReadWholeNumber(const uint8_t* text, uint32_t position, uint32_t end)
{
    // Text before the number is skipped. With no digit before end the result is 0.
    uint32_t p = position;
    while (p < end && text[p] != '-' && !IsDigit(text[p]))
        ++p;
    if (p < end && text[p] == '-')
        return -1;
    int64_t value = 0;
    // Digits stop being added once the limit is reached, so even a very long run cannot overflow
    // 64 bits.
    for (; p < end && IsDigit(text[p]); ++p)
        if (value < 0x7FFFFFFF)
            value = value * 10 + (text[p] - '0');
    return value < 0x7FFFFFFF ? value : 0x7FFFFFFF;
}

// The entry count that follows a /CharStrings or /Subrs key at position: an entry takes at
// least a few bytes of text, so no count above what the text holds, and none below 0.
int32_t ReadEntryCount(const uint8_t* text, uint32_t position, uint32_t end)
{
    const int64_t count = ReadWholeNumber(text, position, end);
    if (count < 0)
        return 0;
    // Tying the count to the text's size keeps the allocations made from it in proportion: 1,000
    // remaining bytes allow at most 250 entries, whatever the font announces.
    const uint32_t most = (end - position) / 4;
    return int32_t(count > most ? most : count);
}

// Reads the encoding first, then walks the charstrings, giving each glyph its name, its decrypted
// data and a code. Needs lenIV and textEnd to be set.
void ReadCharStrings(Type1Font* font)
{
    FontMemory* mem = font->memory;
    uint8_t* text = font->text;
    const uint32_t end = font->textEnd;
    const uint32_t encoding = FindText(text, "/Encoding ", 0, end);
    // 1 means an array written out in the font, 2 a named encoding beginning with I, which uses
    // the Latin-1 codes; 0 leaves the standard codes.
    font->explicitEncoding = 0;
    if (encoding) {
        font->encodingPosition = encoding;
        uint32_t p = encoding;
        while (p < end && text[p] == ' ')
            ++p;
        if (p < end && IsDigit(text[p])) {
            font->explicitEncoding = 1;
            ReadEncodingArray(font);
        } else if (p < end && text[p] == 'I') {
            font->explicitEncoding = 2;
        }
    }
    const uint32_t charStrings = FindText(text, "/CharStrings ", 0, end);
    if (!charStrings)
        FontMemory_Fail(mem, kFontErrorBadData);
    const int32_t count = ReadEntryCount(text, charStrings, end);
    // Glyphs are numbered in 16 signed bits (the name look-up keeps them so): a font of more
    // is refused rather than opened with its count wrapped.
    if (count > kType1MaxGlyphs)
        FontMemory_Fail(mem, kFontErrorBadData);
    font->glyphCount = count;
    // Glyphs without a code are numbered from here, behind the array's own codes or from 256. With
    // a 256-entry array the first such glyph gets 256, the next 257.
    int32_t nextCode = font->explicitEncoding == 1 ? font->encodingSize : 256;
    font->glyphs = static_cast<Type1GlyphEntry*>(FontMemory_Alloc(mem, uint32_t(count + 1) * sizeof(Type1GlyphEntry)));
    // Charstring offset 0 means the glyph has no charstring. The entry past the last glyph is set
    // too, as the look-ups below return glyphCount for "not found".
    for (int32_t j = 0; j <= count; ++j)
        font->glyphs[j] = {0, 0, 0xFFFF, 0xFFFF, 0};
    font->names = static_cast<char*>(FontMemory_Alloc(mem, uint32_t(count + 1) * 64));
    // Offset 0 is an empty string shared by the glyphs that never get a name; real names start at
    // 1.
    font->names[0] = 0;
    uint32_t nameFill = 1;
    font->lookup = GlyphLookupTable::Create(mem, count, &CompareGlyphName, font);
    font->lastChar = 255;
    int32_t glyph = 0;
    uint32_t nameStart = 0;
    // A slash remembers where a name may start, and a mark after it completes the glyph. In "/A 20
    // RD " the name is A, the length 20, and the data begins right after the last space.
    for (uint32_t i = charStrings; i < end && glyph < count; ++i) {
        if (text[i] == '/') {
            nameStart = i + 1;
            continue;
        }
        if (!IsCharstringMark(text, i) || nameStart == 0)
            continue;
        const uint32_t length = ParseLengthBefore(text, i - 3);
        uint32_t n = 0;
        while (nameStart + n < i && text[nameStart + n] >= '!' && n < 63)
            ++n;
        const uint32_t start = i + 1;
        if (length > end - start) {
            // A charstring that runs past the text: the glyph has none, and nothing follows.
            break;
        }
        Type1GlyphEntry& entry = font->glyphs[glyph];
        entry.charstring = start;
        entry.length = length;
        // A negative lenIV means that the charstrings are not encrypted.
        if (font->lenIV >= 0)
            DecryptCharstring(text + start, length);
        SetName(font, glyph, text + nameStart, n, &nameFill);
        const char* name = font->names + entry.name;
        uint16_t standard = 0xFFFF, latin1 = 0xFFFF;
        int32_t record = -1;
        FindStandardGlyphName(name, int32_t(n), &standard, &latin1, &record);
        // Kept whatever encoding the font uses, so that GlyphForStandardCode can find a glyph even
        // when the font's own array places it elsewhere.
        entry.standardCode = standard;
        int32_t code;
        if (font->explicitEncoding == 1) {
            code = FindEncodingName(font, name, n);
        } else {
            code = font->explicitEncoding == 2 ? latin1 : standard;
            // Both values stand for "no code" here and send the glyph to the made-up codes.
            if (code == 0xFFFF || code == 0xFFF5)
                code = -1;
        }
        if (code >= 0) {
            // The glyph keeps one code even if the encoding array names it several times.
            entry.code = uint16_t(code);
            GlyphLookupTable::Insert(font->lookup, name, uint16_t(code), int16_t(glyph));
        } else if (nextCode <= 0xFFFE) {
            // 0xFFFF is not handed out, because it marks an entry without a code. Glyphs beyond
            // that range can still be found by name.
            entry.code = uint16_t(nextCode);
            AddOverflow(font, glyph, uint16_t(nextCode));
            ++nextCode;
        }
        ++glyph;
        // Cleared so that a second mark without a new name is not taken for another glyph.
        nameStart = 0;
        // Jumps over the binary data, whose bytes could look like a slash or a mark. The loop's
        // ++i then lands on the first byte after it.
        i = start + length - 1;
    }
    // Glyphs the count announced but the text does not hold stay without a charstring.
    GlyphLookupTable* table = font->lookup;
    if (table->overflow && table->overflowCount < table->overflowCapacity) {
        // At least one entry is kept, so the block is never resized to nothing.
        const int32_t keep = table->overflowCount > 0 ? table->overflowCount : 1;
        table->overflow = static_cast<GlyphLookupOverflow*>(
            FontMemory_Realloc(mem, table->overflow, uint32_t(keep) * sizeof(GlyphLookupOverflow)));
        table->overflowCapacity = keep;
    }
    // nextCode is one past the last code given out: three unencoded glyphs numbered from 256 leave
    // it at 259, and lastChar becomes 258.
    if (nextCode - 1 > 255)
        font->lastChar = uint16_t(nextCode - 1);
}

// Fills font->subrs by subroutine number, which need not follow the order in the text. A font
// without the key keeps a null table and a count of 0.
void ReadSubrs(Type1Font* font)
{
    FontMemory* mem = font->memory;
    uint8_t* text = font->text;
    const uint32_t end = font->textEnd;
    const uint32_t subrs = FindText(text, "/Subrs ", 0, end);
    if (!subrs)
        return;
    const int32_t count = ReadEntryCount(text, subrs, end);
    font->subrCount = count;
    font->subrs = static_cast<Type1SubrEntry*>(FontMemory_Alloc(mem, uint32_t(count + 1) * sizeof(Type1SubrEntry)));
    // Offset 0 marks a subroutine that has not been read.
    std::memset(font->subrs, 0, size_t(count + 1) * sizeof(Type1SubrEntry));
    uint32_t p = subrs;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t dup = FindText(text, "dup ", p, end);
        if (!dup)
            break;
        const int64_t number = ReadWholeNumber(text, dup, end);
        // The mark must come soon after "dup ", as in "dup 5 123 RD "; a wider search could pick
        // up the mark of a later entry.
        const uint32_t window = dup + 16 < end ? dup + 16 : end;
        uint32_t mark = FindText(text, "RD ", dup, window);
        if (!mark)
            mark = FindText(text, "-| ", dup, window);
        if (!mark) {
            // Not a subroutine entry: the search goes on right behind this "dup ", though it uses
            // up one of the count turns.
            p = dup;
            continue;
        }
        // mark is the position after the three characters "RD " or "-| ", so mark - 3 is where the
        // mark begins and the length stands before it.
        const uint32_t length = ParseLengthBefore(text, mark - 3);
        if (length > end - mark)
            break;
        // Numbers outside the announced count have no place.
        if (number >= 0 && number < count && font->subrs[number].offset == 0) {
            // A number that appears twice keeps its first body, and the later one is passed over
            // without being decrypted.
            font->subrs[number] = {mark, length};
            if (font->lenIV >= 0)
                DecryptCharstring(text + mark, length);
        }
        // Steps over the body, so that bytes in it that spell "dup " are not read as an entry.
        p = mark + length;
    }
}

// Up to maxCount numbers of the array after key, opened by '[' (or '{' where braces allows)
// within 32 bytes of the key and read within window bytes of the opener; parse reads one
// number from (text, stop) and sets where it ended. The count read; 0 without the key.
template <class tParse>
int32_t ReadArray(Type1Font* font, const char* key, bool braces, int32_t maxCount, uint32_t window, int32_t* out,
                  tParse&& parse)
{
    const uint8_t* text = font->text;
    const uint32_t end = font->keySearchEnd;
    uint32_t p = FindText(text, key, 0, end);
    if (!p)
        return 0;
    // The short limit keeps a key without an array from borrowing the opener of some later key.
    const uint32_t open = p + 32 < end ? p + 32 : end;
    while (p < open && text[p] != '[' && !(braces && text[p] == '{'))
        ++p;
    if (p >= open)
        return 0;
    ++p;
    const uint32_t stop = p + window < end ? p + window : end;
    int32_t n = 0;
    while (p < stop && n < maxCount) {
        while (p < stop && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n'))
            ++p;
        if (p >= stop || text[p] == ']' || text[p] == '}')
            break;
        const char* after = nullptr;
        out[n++] = parse(reinterpret_cast<const char*>(text + p), reinterpret_cast<const char*>(text + stop), &after);
        const uint32_t q = uint32_t(reinterpret_cast<const uint8_t*>(after) - text);
        // Moves at least one byte even if parse consumed nothing, so the loop ends.
        p = q > p ? q : p + 1;
    }
    return n;
}

int32_t ReadIntArray(Type1Font* font, const char* key, bool braces, int32_t maxCount, int32_t* out)
{
    return ReadArray(font, key, braces, maxCount, 512, out, &Type1ParseInteger);
}

// exponent scales each number by a power of ten before it becomes 16.16, so small values keep
// their precision.
int32_t ReadFixedArray(Type1Font* font, const char* key, int32_t maxCount, int32_t window, int32_t exponent, int32_t* out)
{
    return ReadArray(font, key, true, maxCount, uint32_t(window), out,
                     [exponent](const char* text, const char* stop, const char** after) {
                         return Type1ParseFixed(text, stop, exponent, after);
                     });
}

// Leaves *out alone when the key is missing, so the caller can keep or set a default. The parser
// skips what stands before the number, so "/StdHW [50]" gives 50.
bool ReadInt(Type1Font* font, const char* key, int32_t* out)
{
    const uint32_t p = FindText(font->text, key, 0, font->keySearchEnd);
    if (!p)
        return false;
    *out = Type1ParseInteger(reinterpret_cast<const char*>(font->text + p),
                             reinterpret_cast<const char*>(font->text + font->keySearchEnd), nullptr);
    return true;
}

bool ReadFixed(Type1Font* font, const char* key, int32_t* out)
{
    const uint32_t p = FindText(font->text, key, 0, font->keySearchEnd);
    if (!p)
        return false;
    *out = Type1ParseFixed(reinterpret_cast<const char*>(font->text + p),
                           reinterpret_cast<const char*>(font->text + font->keySearchEnd), 0, nullptr);
    return true;
}

// The highest (top) or lowest point of the glyph of a code, built without hints.
bool GlyphExtreme(Type1Font* font, uint16_t code, bool top, int32_t* out)
{
    // found is what tells a real glyph 0 from no glyph, since GlyphForCode returns 0 for both.
    const uint16_t glyph = Type1Font::GlyphForCode(font, code);
    if (!font->found)
        return false;
    int16_t aw = 0, ah = 0;
    GlyphRecord* outline = Type1Font::BuildGlyph(font, glyph, &aw, &ah, nullptr, 0);
    const bool any = Glyph_ExtremeY(outline, top, out);
    Glyph_Release(outline);
    return any;
}

// Fills the hinting values and metrics, with a default where a key is missing. Runs after the
// charstrings and subroutines are read, because the last resort for ascent and descent is to
// measure glyphs.
void ReadFontInfo(Type1Font* font)
{
    int32_t weights[kType1MaxMasters];
    font->masters = ReadFixedArray(font, "/WeightVector", kType1MaxMasters, 512, 0, weights);
    for (int32_t i = 0; i < font->masters; ++i)
        font->weights[i] = weights[i];
    font->blueCount = ReadIntArray(font, "/BlueValues", false, 14, font->blueValues);
    if (!ReadInt(font, "/BlueFuzz ", &font->blueFuzz))
        font->blueFuzz = 1;
    // BlueScale is 16.16 like its default: 0.05 in the font is read as 3277.
    if (!ReadFixed(font, "/BlueScale ", &font->blueScale))
        font->blueScale = 2869;
    if (!ReadInt(font, "/BlueShift ", &font->blueShift))
        font->blueShift = 7;
    font->snapHCount = ReadIntArray(font, "/StemSnapH", false, 12, font->snapH);
    font->snapVCount = ReadIntArray(font, "/StemSnapV", false, 12, font->snapV);
    if (!ReadInt(font, "/StdHW ", &font->stdHW))
        font->stdHW = 0;
    if (!ReadInt(font, "/StdVW ", &font->stdVW))
        font->stdVW = 0;
    // A zero or negative em is replaced as well, so later code can count on a positive unitsPerEm.
    if (!ReadInt(font, "/em ", &font->unitsPerEm) || font->unitsPerEm <= 0)
        font->unitsPerEm = 1000;
    bool haveAscent = ReadInt(font, "/ascent ", &font->ascent);
    bool haveDescent = ReadInt(font, "/descent ", &font->descent);
    // The key gives the depth as a positive number, while font->descent is negative below the
    // baseline: 250 becomes -250. The FontBBox value used further down already has its sign.
    if (haveDescent)
        font->descent = -font->descent;
    ReadInt(font, "/UnderlinePosition ", &font->underlinePosition);
    ReadInt(font, "/UnderlineThickness ", &font->underlineThickness);
    int32_t matrix[4] = {};
    // The exponent 3 scales by 1000, so the usual 0.001 becomes 1.0, or 0x10000. That matches the
    // identity matrix used when fewer than four numbers are found.
    const int32_t entries = ReadFixedArray(font, "/FontMatrix ", 4, 256, 3, matrix);
    if (entries == 4) {
        font->matrixA = matrix[0];
        font->matrixB = matrix[1];
        font->matrixC = matrix[2];
        font->matrixD = matrix[3];
    } else {
        font->matrixA = font->matrixD = 0x10000;
        font->matrixB = font->matrixC = 0;
    }
    if (!ReadFixed(font, "/ItalicAngle ", &font->italicAngle))
        font->italicAngle = 0;
    const uint32_t pitch = FindText(font->text, "/isFixedPitch ", 0, font->keySearchEnd);
    if (pitch) {
        uint32_t p = pitch;
        while (p < font->keySearchEnd && font->text[p] == ' ')
            ++p;
        // Only the first letter is tested, enough to tell true from false. Without the key the
        // flag stays 0 from Open.
        font->fixedPitch = p < font->keySearchEnd && font->text[p] == 't';
    }
    // Each value is looked for in turn: its own key, the top or bottom of FontBBox, the measured
    // glyph, then a constant. A value found earlier is not replaced.
    if (!haveAscent || !haveDescent) {
        int32_t box[4] = {};
        if (ReadIntArray(font, "/FontBBox", true, 4, box) == 4) {
            if (!haveAscent)
                font->ascent = box[3];
            if (!haveDescent)
                font->descent = box[1];
            haveAscent = haveDescent = true;
        }
    }
    // Codes 102 and 103 are f and g in ASCII, one reaching high and one low. BuildGlyph uses
    // unitsPerEm, so that must be set by now.
    if (!haveAscent && !GlyphExtreme(font, 102, true, &font->ascent))
        font->ascent = 750;
    if (!haveDescent && !GlyphExtreme(font, 103, false, &font->descent))
        font->descent = -250;
    font->word32 = 32;
    font->unitsPerEm2 = font->unitsPerEm;
    // What the em has left over: 1000 with ascent 700 and descent -200 leaves 100. A font taller
    // than its em gets 0.
    const int32_t gap = font->unitsPerEm + font->descent - font->ascent;
    font->lineGap = gap < 0 ? 0 : gap;
}

// Tells whether name is the glyph name that the font's encoding gives to key: nonzero for a match,
// 0 otherwise. It is a yes-or-no test and gives no order. Key 0xFFFE matches nothing.
int32_t CompareGlyphName(void* user, const char* name, uint16_t key)
{
    const auto* font = static_cast<const Type1Font*>(user);
    if (key == 0xFFFE)
        return 0;
    const size_t length = std::strlen(name);
    if (font->explicitEncoding == 1) {
        // Codes past the array, which include the made-up ones, and codes without an entry have no
        // name to compare.
        if (key < font->encodingSize && font->encodingNames[key])
            return font->encodingNameLengths[key] == length &&
                   std::memcmp(font->text + font->encodingNames[key], name, length) == 0;
        return 0;
    }
    // A named encoding: the standard name with that code.
    for (int32_t r = 0; r < kStandardGlyphNameCount; ++r) {
        const StandardGlyphName& record = kStandardGlyphNames[r];
        const uint16_t code = font->explicitEncoding == 2 ? record.latin1Code : record.standardCode;
        // The first record with this code settles the answer; names that start with a dot are
        // passed over.
        if (code == key && record.name[0] != '.')
            return std::strcmp(record.name, name) == 0;
    }
    return 0;
}

} // namespace

// Skips to the first digit or minus sign and reads from there: "[-250 0]" gives -250 with after at
// the space. With no number the result is 0 and after equals end.
int32_t Type1ParseInteger(const char* text, const char* end, const char** after)
{
    const char* p = text;
    while (p < end && *p != '-' && !IsDigit(uint8_t(*p)))
        ++p;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    int64_t v = 0;
    while (p < end && IsDigit(uint8_t(*p))) {
        // Further digits are passed over without being added, so v cannot overflow and after still
        // lands behind the whole number.
        if (v < 0x7FFFFFFF)
            v = v * 10 + (*p - '0');
        ++p;
    }
    if (after)
        *after = p;
    return Clamp16(negative ? -v : v);
}

// Collects the digits as a whole number with a power of ten and converts once at the end. "-12.5"
// becomes 125 and exponent -1, then 125 * 65536 / 10 = 819200, returned as -819200.
int32_t Type1ParseFixed(const char* text, const char* end, int32_t decimalExponent, const char** after)
{
    const char* p = text;
    while (p < end && *p != '-' && *p != '.' && !IsDigit(uint8_t(*p)))
        ++p;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    int64_t mantissa = 0;
    int32_t exponent = decimalExponent;
    while (p < end && IsDigit(uint8_t(*p))) {
        // The limit keeps the mantissa below 10^12, so multiplying by 65536 fits in 64 bits. A
        // whole-number digit that is dropped raises the exponent instead, which keeps the
        // magnitude.
        if (mantissa < 100000000000LL)
            mantissa = mantissa * 10 + (*p - '0');
        else
            ++exponent;
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        int32_t digits = 0;
        while (p < end && IsDigit(uint8_t(*p))) {
            // Fraction digits past the eighth are read but ignored; they lie below what 16.16 can
            // show.
            if (digits < 8 && mantissa < 100000000000LL) {
                mantissa = mantissa * 10 + (*p - '0');
                --exponent;
            }
            ++digits;
            ++p;
        }
    }
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        const char* q = p;
        if (q < end && (*q == '-' || IsDigit(uint8_t(*q)))) {
            int32_t e = 0;
            bool minus = false;
            if (*q == '-') {
                minus = true;
                ++q;
            }
            while (q < end && IsDigit(uint8_t(*q))) {
                // Capping the exponent keeps e from overflowing and bounds the scaling loops
                // below.
                if (e < 1000)
                    e = e * 10 + (*q - '0');
                ++q;
            }
            exponent += minus ? -e : e;
            p = q;
        }
    }
    if (after)
        *after = p;
    // mantissa x 10^exponent in 16.16, rounded, held within 32 bits.
    int64_t value = mantissa * 65536;
    if (mantissa == 0)
        value = 0;
    while (exponent > 0 && value != 0) {
        // Tested before each multiplication, so a large exponent ends at the limit and cannot
        // overflow 64 bits.
        if (value > 0x7FFFFFFFLL) {
            value = 0x7FFFFFFFLL;
            break;
        }
        value *= 10;
        --exponent;
    }
    while (exponent < 0 && value != 0) {
        // Only the last division rounds; the earlier ones cut off. For 0.05, 327680 goes to 32768
        // and then to 3277.
        if (exponent == -1)
            value = (value + 5) / 10;
        else
            value /= 10;
        ++exponent;
    }
    // The limit applies to the magnitude before the sign is put back, so the lowest result is
    // -0x7FFFFFFF.
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    return int32_t(negative ? -value : value);
}

// Returns a font to be released with Close, or null when the text has no eexec section. The stream
// is only referred to, and Close leaves it alone.
Type1Font* Type1Font::Open(FontMemory* mem, FontStream* stream, uint32_t textLength)
{
    const uint8_t* data = FontStream_GetWholeContents(stream);
    const uint32_t available = FontStream_Length(stream);
    if (textLength > available)
        textLength = available;
    auto* font = static_cast<Type1Font*>(FontMemory_Alloc(mem, sizeof(Type1Font)));
    // Later code relies on the zeros: tables that are not read stay null, and outline and inSeac
    // start clear for the first BuildGlyph.
    std::memset(font, 0, sizeof *font);
    font->memory = mem;
    font->stream = stream;
    // Joining segments or decrypting only shortens the data, so the input length plus a closing
    // zero is enough.
    font->text = static_cast<uint8_t*>(FontMemory_Alloc(mem, textLength + 1));
    if (textLength >= 2 && data[0] == 0x80 && data[1] == 0x01)
        font->textEnd = JoinSegments(data, textLength, font->text);
    else {
        if (textLength)
            std::memcpy(font->text, data, textLength);
        font->textEnd = textLength;
    }
    font->text[font->textEnd] = 0;
    uint8_t* text = font->text;
    uint32_t eexec = FindText(text, "ntfile eexec", 0, font->textEnd);
    if (!eexec) {
        // Nothing else has been allocated yet, so these two blocks are all there is to give back.
        FontMemory_Free(mem, font->text);
        FontMemory_Free(mem, font);
        return nullptr;
    }
    // The line break after the keyword is not part of the cipher; decrypting it would put the key
    // out of step for every byte that follows.
    while (eexec < font->textEnd && (text[eexec] == '\r' || text[eexec] == '\n'))
        ++eexec;
    font->eexecOffset = eexec;
    // The plain bytes replace the cipher right behind the clear text, so one search range covers
    // both parts. A hexadecimal section shrinks to less than half, and textEnd moves back with it.
    font->textEnd = eexec + DecryptEexec(text, eexec, font->textEnd);
    font->keySearchEnd = font->textEnd;
    int32_t lenIV = 4;
    if (ReadInt(font, "/lenIV ", &lenIV))
        font->lenIV = int16_t(lenIV);
    else
        font->lenIV = 4;
    ReadCharStrings(font);
    ReadSubrs(font);
    ReadFontInfo(font);
    return font;
}

void Type1Font::Close(Type1Font* font)
{
    if (!font)
        return;
    FontMemory* mem = font->memory;
    Glyph_Release(font->outline);
    FontMemory_Free(mem, font->text);
    FontMemory_Free(mem, font->glyphs);
    FontMemory_Free(mem, font->names);
    FontMemory_Free(mem, font->subrs);
    FontMemory_Free(mem, font->encodingNames);
    FontMemory_Free(mem, font->encodingNameLengths);
    FontMemory_Free(mem, font->encodingOrder);
    GlyphLookupTable::Delete(font->lookup);
    FontMemory_Free(mem, font);
}

// Returns a new outline that the caller must release. A glyph out of range or without a charstring
// gives an empty outline with advance 0.
GlyphRecord* Type1Font::BuildGlyph(Type1Font* font, int32_t glyph, int16_t* advanceWidth, int16_t* advanceHeight,
                                   StemHinter* hinter, int32_t size)
{
    FontMemory* mem = font->memory;
    // The charstring draws into font->outline. Saving and restoring it lets a glyph be built while
    // another is in progress, as an accented character does for its parts.
    GlyphRecord* saved = font->outline;
    GlyphRecord* outline = Glyph_NewEmpty(mem, 0, 0, 0, 0);
    outline->curveOrder = 3;
    outline->glyphIndex = uint16_t(glyph);
    font->outline = outline;
    font->wx = font->wy = font->sbx = font->sby = 0;
    if (glyph >= 0 && glyph < font->glyphCount && font->glyphs[glyph].charstring) {
        const Type1GlyphEntry& entry = font->glyphs[glyph];
        font->x = font->y = 0;
        font->flex = font->flexCount = 0;
        font->depth = 0;
        font->stopped = 0;
        // Only the outermost glyph refills the budget, so the parts of a composite share one limit
        // and nesting cannot extend it.
        if (!font->inSeac)
            font->callBudget = kType1CallBudget;
        // The first lenIV bytes of a charstring are filler from the encryption. With the usual 4,
        // a 20-byte entry has 16 bytes to run, and one of 4 bytes or fewer has none.
        const int32_t skip = font->lenIV > 0 ? font->lenIV : 0;
        if (int32_t(entry.length) > skip)
            Type1RunCharstring(font, font->text + entry.charstring + skip, int32_t(entry.length) - skip, 0, hinter,
                               hinter ? size : 0);
        Glyph_EndContour(outline);
    }
    outline = font->outline; // a seac may have made it a composite
    Glyph_SetOutlinePhantoms(outline, font->wx, font->wy, font->unitsPerEm);
    if (advanceWidth)
        *advanceWidth = int16_t(font->wx);
    if (advanceHeight)
        *advanceHeight = int16_t(font->unitsPerEm);
    font->outline = saved;
    // Type 1 outlines run in the opposite direction to TrueType ones, so the contours are turned
    // round once the glyph is complete.
    if (outline->contourCount > 0)
        Glyph_ReverseContoursWithFlags(outline);
    // Set again because outline may now be a different record from the one numbered above.
    outline->glyphIndex = uint16_t(glyph);
    return outline;
}

// The width is written inside the charstring, so the whole glyph is built and thrown away. That
// makes each call as costly as building the outline.
uint16_t Type1Font::GetAdvance(void* context, uint16_t glyph)
{
    auto* font = static_cast<Type1Font*>(context);
    int16_t aw = 0, ah = 0;
    GlyphRecord* outline = BuildGlyph(font, glyph, &aw, &ah, nullptr, 0);
    Glyph_Release(outline);
    return uint16_t(aw);
}

// Check font->found after the call: 0 is returned both for glyph 0 and for a code that no glyph
// has. If several glyphs share the code, the lowest index wins.
uint16_t Type1Font::GlyphForCode(Type1Font* font, uint16_t code)
{
    font->found = 0;
    for (int32_t j = 0; j < font->glyphCount; ++j)
        if (font->glyphs[j].code == code && font->glyphs[j].charstring) {
            font->found = 1;
            return uint16_t(j);
        }
    const GlyphLookupTable* table = font->lookup;
    for (int32_t i = 0; table && i < table->overflowCount; ++i)
        if (table->overflow[i].second == code) {
            font->found = 1;
            return table->overflow[i].index;
        }
    return 0;
}

int32_t Type1Font::GlyphForStandardCode(const Type1Font* font, uint16_t code)
{
    for (int32_t j = 0; j < font->glyphCount; ++j)
        if (font->glyphs[j].standardCode == code && font->glyphs[j].charstring)
            return j;
    // The count itself means "not found"; BuildGlyph treats that index as out of range and gives
    // an empty outline.
    return font->glyphCount;
}

// name need not end in a zero, since length bounds the comparison. Comparing lengths first keeps A
// from matching Aacute.
int32_t Type1Font::GlyphForName(const Type1Font* font, const char* name, int32_t length)
{
    for (int32_t j = 0; j < font->glyphCount; ++j) {
        const char* own = font->names + font->glyphs[j].name;
        if (font->glyphs[j].charstring && std::strlen(own) == size_t(length) && std::memcmp(own, name, size_t(length)) == 0)
            return j;
    }
    return font->glyphCount;
}

// Gives the string in parentheses after the key as a new block from font->memory, which the caller
// must free; null for other kinds or a missing string. "/FamilyName (Foo)" gives Foo.
char* Type1Font::ReadName(Type1Font* font, int32_t kind)
{
    const char* key = kind == 3 ? "/FamilyName" : kind == 4 ? "/FullName" : nullptr;
    if (!key)
        return nullptr;
    uint32_t p = FindText(font->text, key, 0, font->keySearchEnd);
    if (!p)
        return nullptr;
    const uint32_t window = p + 32 < font->keySearchEnd ? p + 32 : font->keySearchEnd;
    while (p < window && font->text[p] != '(')
        ++p;
    if (p >= window)
        return nullptr;
    ++p;
    // The text ends at the first closing parenthesis or after 80 bytes, and is copied as it
    // stands, without resolving escapes.
    uint32_t n = 0;
    while (p + n < font->keySearchEnd && font->text[p + n] != ')' && n < 80)
        ++n;
    auto* name = static_cast<char*>(FontMemory_Alloc(font->memory, n + 1));
    std::memcpy(name, font->text + p, n);
    name[n] = 0;
    return name;
}

// Returns the record's macCode, or 0xFFFF when the name is not in the table. Each output may be
// null, and the others are set either way, so callers need no defaults.
uint16_t FindStandardGlyphName(const char* name, int32_t length, uint16_t* standardCode, uint16_t* latin1Code,
                               int32_t* record)
{
    for (int32_t r = 0; r < kStandardGlyphNameCount; ++r) {
        const StandardGlyphName& entry = kStandardGlyphNames[r];
        // A negative length matches nothing, and the test for it comes before the casts that would
        // turn it into a huge size.
        if (length >= 0 && std::strlen(entry.name) == size_t(length) && std::memcmp(entry.name, name, size_t(length)) == 0) {
            if (standardCode)
                *standardCode = entry.standardCode;
            if (latin1Code)
                *latin1Code = entry.latin1Code;
            if (record)
                *record = r;
            return entry.macCode;
        }
    }
    if (standardCode)
        *standardCode = 0xFFFF;
    if (latin1Code)
        *latin1Code = 0xFFFF;
    if (record)
        *record = -1;
    return 0xFFFF;
}

} // namespace ZoText
