/*
 * Parses a CFF font, bare or inside an sfnt, into a CffFont and builds glyph outlines from it.
 * Open walks four INDEXes in file order, each starting where the last one ended, then the Top
 * DICT, whose offsets lead to the charstrings, Private DICT, charset and encoding. The charset is
 * filled by glyph, used that way by the encoding, then sorted by SID for binary search. BuildGlyph
 * uses the font itself as the charstring interpreter's workspace; the vertical metrics and
 * GetAdvance both go through it.
 */
#include "text/engine/CffFont.h"

#include "text/engine/CffStandardData.h"
#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphLookupTable.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/Type1Font.h"

#include <cstring>
#include <initializer_list>

namespace ZoText {

namespace {

// Operands held for one DICT operator; ParseDict fails the font at a 65th, before it could be
// written past the array.
constexpr int32_t kDictOperands = 64;

// Callers carry on below a Fail as if it does not return: the lines after a failed check use the
// value that was checked.
void Fail(CffFont* font) { FontMemory_Fail(font->memory, kFontErrorBadData); }

// Bytes [at, at + n) must lie inside the CFF data.
void Check(CffFont* font, uint64_t at, uint64_t n)
{
    // The sum is made in 64 bits, so a 32-bit offset near the top of its range cannot wrap round
    // and pass.
    if (at < font->base || at + n > font->limit)
        Fail(font);
}

// Big-endian value of one to four bytes: 01 2C with size 2 gives 300.
uint32_t ReadUnsigned(CffFont* font, uint32_t at, int32_t size)
{
    Check(font, at, uint32_t(size));
    uint32_t v = 0;
    for (int32_t i = 0; i < size; ++i)
        v = v << 8 | font->data[at + i];
    return v;
}

void ReadIndex(CffFont* font, uint32_t at, CffIndex* index)
{
    std::memset(index, 0, sizeof *index);
    const uint32_t count = ReadUnsigned(font, at, 2);
    // An empty INDEX is its two count bytes alone, with no offset size after them. offsets stays
    // null, so look at count before using it.
    if (count == 0) {
        index->end = at + 2;
        return;
    }
    const uint32_t size = ReadUnsigned(font, at + 2, 1);
    if (size < 1 || size > 4)
        Fail(font);
    Check(font, uint64_t(at) + 3, uint64_t(count + 1) * size);
    index->offsetSize = uint8_t(size);
    index->count = count;
    index->offsets = static_cast<uint32_t*>(FontMemory_Alloc(font->memory, (count + 1) * 4));
    for (uint32_t i = 0; i <= count; ++i) {
        index->offsets[i] = ReadUnsigned(font, at + 3 + i * size, int32_t(size));
        // Offsets start at 1 and never go back.
        if (index->offsets[i] < 1 || (i > 0 && index->offsets[i] < index->offsets[i - 1]))
            Fail(font);
    }
    // Offsets count from 1, so dataBase is one byte before the data. With at = 100, two entries
    // and one-byte offsets 1, 4, 9, the offsets lie at 103 to 105, dataBase is 105, the entries
    // start at 106 and 109, and end is 114.
    index->dataBase = at + 2 + (count + 1) * size;
    // As offsets never decrease, the last one bounds every entry, and this one test covers them
    // all.
    const uint64_t end = uint64_t(index->dataBase) + index->offsets[count];
    if (end > font->limit)
        Fail(font);
    index->end = uint32_t(end);
}

// A DICT operand: value is a plain integer when real is 0, otherwise 16.16. ToInt and ToFixed hide
// the difference from the handlers.
struct Operand
{
    int32_t value;
    int32_t real;
    int32_t thousand; // 16.16 times 1000 (the font matrix)
};

// The shift rounds a real down: 1.5 gives 1 and -1.5 gives -2.
int32_t ToInt(const Operand& o) { return o.real ? o.value >> 16 : o.value; }
int32_t ToFixed(const Operand& o) { return o.real ? o.value : int32_t(uint32_t(o.value) << 16); }

// Parses the DICT [start, end): calls op(operator, operands, count) at each operator.
template <class tHandle>
void ParseDict(CffFont* font, uint32_t start, uint32_t end, tHandle&& handle)
{
    Check(font, start, end - start);
    Operand operands[kDictOperands];
    int32_t count = 0;
    uint32_t at = start;
    while (at < end) {
        const uint8_t b0 = font->data[at];
        // These bytes are operators; the rest begin operands. Byte 12 takes a second byte, and the
        // pair is passed on as 1200 plus that byte, so 12 7 arrives as 1207.
        if (b0 <= 21 || (b0 >= 22 && b0 <= 27) || b0 == 31) {
            int32_t op = b0;
            ++at;
            if (b0 == 12) {
                if (at >= end)
                    Fail(font);
                op = 1200 + font->data[at++];
            }
            handle(op, operands, count);
            // Operands come before their operator, so the next one starts with none.
            count = 0;
            continue;
        }
        if (count >= kDictOperands)
            Fail(font);
        Operand& o = operands[count++];
        const uint32_t from = at;
        o.value = CffReadOperand(font, &at, end, 0, &o.real);
        if (o.real) {
            // The same bytes are parsed again with the decimal point moved three places, because
            // 0.001 is only about 65.5 units in 16.16 and would lose most of its digits; times
            // 1000 it is 65536.
            uint32_t again = from;
            int32_t real = 0;
            o.thousand = CffReadOperand(font, &again, end, 3, &real);
        } else {
            // Worked out in 64 bits and clamped: an integer of 33 or more, times 65536000, no
            // longer fits in 32 bits.
            const int64_t t = int64_t(o.value) * 1000 * 65536;
            o.thousand = int32_t(t > 0x7FFFFFFF ? 0x7FFFFFFF : t < -0x7FFFFFFF ? -0x7FFFFFFF : t);
        }
    }
}

void ReadTopDict(CffFont* font, uint32_t start, uint32_t end)
{
    CffTopDict& top = font->top;
    ParseDict(font, start, end, [&](int32_t op, const Operand* o, int32_t n) {
        // An operator with too few operands is ignored, leaving the default that Open put in the
        // field.
        const auto need = [&](int32_t k) { return n >= k; };
        switch (op) {
        case 0: if (need(1)) top.version = uint16_t(ToInt(o[0])); break;
        case 1: if (need(1)) top.notice = uint16_t(ToInt(o[0])); break;
        case 2: if (need(1)) top.fullName = uint16_t(ToInt(o[0])); break;
        case 3: if (need(1)) top.familyName = uint16_t(ToInt(o[0])); break;
        case 4: if (need(1)) top.weight = uint16_t(ToInt(o[0])); break;
        case 13: if (need(1)) top.uniqueId = ToInt(o[0]); break;
        case 5:
            if (need(4))
                for (int32_t i = 0; i < 4; ++i)
                    top.fontBox[i] = ToInt(o[i]);
            break;
        case 15: if (need(1)) top.charsetOffset = uint32_t(ToInt(o[0])); break;
        case 16: if (need(1)) top.encodingOffset = uint32_t(ToInt(o[0])); break;
        case 17: if (need(1)) top.charStringsOffset = uint32_t(ToInt(o[0])); break;
        case 18:
            if (need(2)) {
                top.privateSize = uint32_t(ToInt(o[0]));
                top.privateOffset = uint32_t(ToInt(o[1]));
            }
            break;
        case 1201: if (need(1)) top.isFixedPitch = ToInt(o[0]); break;
        case 1202: if (need(1)) top.italicAngle = ToFixed(o[0]); break;
        case 1203: if (need(1)) top.underlinePosition = ToInt(o[0]); break;
        case 1204: if (need(1)) top.underlineThickness = ToInt(o[0]); break;
        case 1206: if (need(1)) top.charstringType = ToInt(o[0]); break;
        case 1207:
            // Only the first four elements are kept, each times 1000, so the usual 0.001 is stored
            // as 1.0 in 16.16, the same as Open's default. The translation is dropped.
            if (need(4))
                for (int32_t i = 0; i < 4; ++i)
                    top.matrix[i] = o[i].thousand;
            break;
        case 1224:
            // The operands are the master count, n - 4 weights, a length, and two that are not
            // read. With n = 8 the weights are o[1] to o[4] and the length is o[5]. The clamps
            // keep the count within 16 and the length within kCffTransientSize.
            if (need(1)) {
                top.masters = ToInt(o[0]);
                top.masters = top.masters < 0 ? 0 : top.masters > 16 ? 16 : top.masters;
                const int32_t stored = n - 4 > 0 ? n - 4 : 0;
                for (int32_t i = 0; i < stored && i < 16; ++i)
                    top.weights[i] = ToFixed(o[1 + i]);
                if (1 + stored < n) {
                    const int32_t length = ToInt(o[1 + stored]);
                    top.buildCharLength = length < 0 ? 0 : length > kCffTransientSize ? kCffTransientSize : length;
                }
            }
            break;
        // The operator's presence alone marks a CID font: charset values are then CIDs, and no
        // encoding is read.
        case 1230: top.cid = 1; break;
        default: break;
        }
    });
}

void ReadPrivateDict(CffFont* font)
{
    const uint64_t start = uint64_t(font->base) + font->top.privateOffset;
    const uint64_t end = start + font->top.privateSize;
    // Without a Private DICT both widths stay 0 and there are no local subroutines.
    if (font->top.privateSize == 0)
        return;
    if (end > font->limit)
        Fail(font);
    ParseDict(font, uint32_t(start), uint32_t(end), [&](int32_t op, const Operand* o, int32_t n) {
        if (n < 1)
            return;
        switch (op) {
        case 19: font->subrsOffset = uint32_t(ToInt(o[n - 1])); break;
        case 20: font->defaultWidthX = ToInt(o[n - 1]); break;
        case 21: font->nominalWidthX = ToInt(o[n - 1]); break;
        default: break;
        }
    });
    if (font->subrsOffset) {
        // The subroutine offset counts from the start of the Private DICT, not from the start of
        // the CFF data as the Top DICT's offsets do.
        const uint64_t at = start + font->subrsOffset;
        if (at >= font->limit)
            Fail(font);
        ReadIndex(font, uint32_t(at), &font->localSubrs);
        font->hasLocalSubrs = 1;
        font->localBias = CffFont::Bias(font->localSubrs.count);
    }
}

// Glyph g's SID in the unsorted charset (before ordering).
void ReadCharset(CffFont* font)
{
    const int32_t count = font->glyphCount;
    // Four bytes a glyph: a pair of 16-bit values, SID then glyph index, with one spare pair at
    // the end. Pairs that no charset entry fills keep SID 0xFFFF, meaning none; glyph 0 has SID 0
    // and is not in the table.
    font->charset = static_cast<uint16_t*>(FontMemory_Alloc(font->memory, uint32_t(count + 1) * 4));
    for (int32_t g = 0; g <= count; ++g) {
        font->charset[2 * g] = g == 0 ? 0 : 0xFFFF;
        font->charset[2 * g + 1] = uint16_t(g);
    }
    const uint32_t c = font->top.charsetOffset;
    // 0, 1 and 2 are not positions but select a predefined charset. An absent operator leaves 0,
    // the first of them.
    if (c <= 2) {
        const uint16_t* table = c == 0 ? kCffIsoAdobeCharset : c == 1 ? kCffExpertCharset : kCffExpertSubsetCharset;
        const int32_t n = c == 0 ? kCffIsoAdobeCount : c == 1 ? kCffExpertCount : kCffExpertSubsetCount;
        for (int32_t g = 1; g < count && g - 1 < n; ++g)
            font->charset[2 * g] = table[g - 1];
        return;
    }
    uint32_t at = font->base + c;
    const uint32_t format = ReadUnsigned(font, at++, 1);
    int32_t g = 1;
    if (format == 0) {
        for (; g < count; ++g, at += 2)
            font->charset[2 * g] = uint16_t(ReadUnsigned(font, at, 2));
    } else if (format == 1 || format == 2) {
        const int32_t countSize = format == 1 ? 1 : 2;
        while (g < count) {
            uint32_t sid = ReadUnsigned(font, at, 2);
            const uint32_t left = ReadUnsigned(font, at + 2, countSize);
            at += 2 + uint32_t(countSize);
            // left counts the glyphs after the first, hence <=: SID 5 with left 2 names three
            // glyphs 5, 6 and 7. A range longer than the font is cut at the glyph count.
            for (uint32_t k = 0; k <= left && g < count; ++k, ++g, ++sid)
                font->charset[2 * g] = uint16_t(sid);
        }
    }
}

// Valid only before SortCharset; afterwards position g holds the g-th lowest SID, not glyph g.
uint16_t SidOfGlyph(const CffFont* font, int32_t g)
{
    return g >= 0 && g < font->glyphCount ? font->charset[2 * g] : 0xFFFF;
}

void ReadEncoding(CffFont* font)
{
    for (uint16_t& sid : font->encoding)
        sid = 0xFFFF;
    if (font->top.cid)
        return;
    const uint32_t e = font->top.encodingOffset;
    if (e == 0 || e == 1) {
        const uint16_t* predefined = e == 0 ? kCffStandardEncoding : kCffExpertEncoding;
        // A 0 in the predefined tables means no glyph and becomes 0xFFFF, the mark used throughout
        // this table.
        for (int32_t code = 0; code < 256; ++code)
            font->encoding[code] = predefined[code] ? predefined[code] : 0xFFFF;
        return;
    }
    uint32_t at = font->base + e;
    const uint32_t format = ReadUnsigned(font, at++, 1);
    // The low seven bits are the format; the top bit says that supplementary codes follow. Glyph 0
    // has no entry, so the listed codes begin with glyph 1.
    if ((format & 0x7F) == 0) {
        const uint32_t n = ReadUnsigned(font, at++, 1);
        for (uint32_t i = 0; i < n; ++i)
            font->encoding[ReadUnsigned(font, at++, 1)] = SidOfGlyph(font, int32_t(i) + 1);
    } else if ((format & 0x7F) == 1) {
        const uint32_t ranges = ReadUnsigned(font, at++, 1);
        int32_t g = 1;
        for (uint32_t r = 0; r < ranges; ++r) {
            const uint32_t first = ReadUnsigned(font, at, 1);
            const uint32_t left = ReadUnsigned(font, at + 1, 1);
            at += 2;
            for (uint32_t k = 0; k <= left && first + k < 256 && g <= 255; ++k, ++g)
                font->encoding[first + k] = SidOfGlyph(font, g);
        }
    }
    // Supplements give a code and its SID directly, three bytes each, and replace what the main
    // table set for that code.
    if (format & 0x80) {
        const uint32_t n = ReadUnsigned(font, at++, 1);
        for (uint32_t i = 0; i < n; ++i, at += 3) {
            const uint32_t code = ReadUnsigned(font, at, 1);
            font->encoding[code] = uint16_t(ReadUnsigned(font, at + 1, 2));
        }
    }
}

// A Shell sort that moves SID and glyph index together. Pairs marked 0xFFFF end up last; the spare
// pair past glyphCount takes no part.
void SortCharset(CffFont* font)
{
    uint16_t* c = font->charset;
    const int32_t n = font->glyphCount;
    for (int32_t gap = n / 2; gap > 0; gap /= 2)
        for (int32_t i = gap; i < n; ++i) {
            const uint16_t sid = c[2 * i], glyph = c[2 * i + 1];
            int32_t j = i;
            while (j >= gap && c[2 * (j - gap)] > sid) {
                c[2 * j] = c[2 * (j - gap)];
                c[2 * j + 1] = c[2 * (j - gap) + 1];
                j -= gap;
            }
            c[2 * j] = sid;
            c[2 * j + 1] = glyph;
        }
    if (font->top.cid && n > 0) {
        font->firstChar = c[0];
        font->lastChar = c[2 * (n - 1)];
        // Steps back over glyphs without a CID: sorted CIDs 0, 5, 9, 0xFFFF give lastChar 9.
        for (int32_t i = n - 1; i > 0 && font->lastChar == 0xFFFF; --i)
            font->lastChar = c[2 * (i - 1)];
    }
}

// Needs the sorted charset. If several glyphs share the SID, the one the search meets first is
// returned; -1 means none has it.
int32_t FindGlyphBySid(const CffFont* font, uint16_t sid)
{
    int32_t lo = 0, hi = font->glyphCount - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const uint16_t at = font->charset[2 * mid];
        if (at == sid)
            return font->charset[2 * mid + 1];
        if (at < sid)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

bool Extreme(CffFont* font, uint16_t code, bool top, int32_t* out)
{
    const uint16_t glyph = CffFont::GlyphForCode(font, code);
    // Glyph 0 is also the answer for a missing code, so the flag decides, not the index.
    if (!font->found)
        return false;
    int16_t aw = 0, ah = 0;
    GlyphRecord* g = CffFont::BuildGlyph(font, glyph, &aw, &ah);
    const bool any = Glyph_ExtremeY(g, top, out);
    Glyph_Release(g);
    return any;
}

// Whether name is the string of the SID: a standard string, or String INDEX entry SID - 391.
int32_t CompareGlyphName(void* user, const char* name, uint16_t sid)
{
    const auto* font = static_cast<const CffFont*>(user);
    const size_t length = std::strlen(name);
    // Nonzero means a match, the reverse of strcmp. INDEX strings have no terminating NUL, so they
    // are compared by length and then by bytes.
    if (sid < kCffStandardStringCount)
        return std::strcmp(kCffStandardStrings[sid], name) == 0;
    const uint32_t i = sid - uint32_t(kCffStandardStringCount);
    if (i >= font->strings.count)
        return 0;
    const uint32_t start = font->strings.offsets[i], end = font->strings.offsets[i + 1];
    return end - start == length && std::memcmp(font->data + font->strings.dataBase + start, name, length) == 0;
}

// The name table (every standard string and the String INDEX entries up to the glyph count,
// by SID, to the SID's glyph) and the code table (each encoded code's SID to the code).
void MakeLookupTables(CffFont* font)
{
    FontMemory* mem = font->memory;
    font->nameTable = GlyphLookupTable::Create(mem, font->glyphCount + kCffStandardStringCount, &CompareGlyphName, font);
    char name[64];
    // Many strings name no glyph in this font; they are entered with glyph -1.
    const auto glyphOf = [&](uint16_t sid) {
        const int32_t g = FindGlyphBySid(font, sid);
        return int16_t(g < 0 ? -1 : g);
    };
    for (int32_t sid = 0; sid < kCffStandardStringCount; ++sid)
        GlyphLookupTable::Insert(font->nameTable, kCffStandardStrings[sid], uint16_t(sid), glyphOf(uint16_t(sid)));
    // The table was created for the standard strings plus glyphCount more, so no more INDEX
    // strings than that are entered.
    for (uint32_t i = 0; i < font->strings.count && int32_t(i) < font->glyphCount; ++i) {
        const uint32_t start = font->strings.offsets[i], end = font->strings.offsets[i + 1];
        const uint32_t n = end - start < 63 ? end - start : 63;
        std::memcpy(name, font->data + font->strings.dataBase + start, n);
        name[n] = 0;
        // A name with a NUL inside could never be matched byte for byte: it has no entry.
        if (std::strlen(name) != n)
            continue;
        const uint16_t sid = uint16_t(i + kCffStandardStringCount);
        GlyphLookupTable::Insert(font->nameTable, name, sid, glyphOf(sid));
    }
    font->codeTable = GlyphLookupTable::Create(mem, 256, nullptr, nullptr);
    // Keyed by SID with no name, the reverse of font->encoding: it leads from a SID back to a
    // code.
    for (int32_t code = 0; code < 256; ++code)
        if (font->encoding[code] != 0xFFFF)
            GlyphLookupTable::Insert(font->codeTable, nullptr, font->encoding[code], int16_t(code));
}

CffFont* Open(FontMemory* mem, FontStream* stream, int32_t faceIndex, uint32_t offset, uint32_t length, bool nameTables)
{
    auto* font = static_cast<CffFont*>(FontMemory_Alloc(mem, sizeof(CffFont)));
    // The zeroes are also defaults: offset 0 selects the first predefined charset and the standard
    // encoding, and zero widths stand until a Private DICT sets them.
    std::memset(font, 0, sizeof *font);
    font->memory = mem;
    font->stream = stream;
    font->data = FontStream_GetWholeContents(stream);
    const uint32_t total = FontStream_Length(stream);
    font->faceIndex = faceIndex;
    font->base = offset;
    // Compared by subtraction so that offset + length cannot wrap. A range that runs past the
    // stream is cut to the stream's end.
    font->limit = offset <= total && length <= total - offset ? offset + length : total;
    font->lastChar = 0xFFFF;
    // The values that hold when the Top DICT omits these operators, so they must be set before it
    // is read.
    font->top.underlinePosition = -100;
    font->top.underlineThickness = 50;
    font->top.charstringType = 2;
    font->top.matrix[0] = font->top.matrix[3] = 0x10000;
    font->major = uint8_t(ReadUnsigned(font, offset, 1));
    if (font->major != 1)
        FontMemory_Fail(mem, kFontErrorOtherService);
    font->minor = uint8_t(ReadUnsigned(font, offset + 1, 1));
    font->headerSize = uint8_t(ReadUnsigned(font, offset + 2, 1));
    font->offsetSize = uint8_t(ReadUnsigned(font, offset + 3, 1));
    // Starts after the stated header size, not a fixed one, so a longer header is stepped over.
    ReadIndex(font, offset + font->headerSize, &font->names);
    ReadIndex(font, font->names.end, &font->topDicts);
    ReadIndex(font, font->topDicts.end, &font->strings);
    ReadIndex(font, font->strings.end, &font->globalSubrs);
    font->globalBias = CffFont::Bias(font->globalSubrs.count);
    if (faceIndex < 0 || uint32_t(faceIndex) >= font->topDicts.count)
        Fail(font);
    const CffIndex& tops = font->topDicts;
    ReadTopDict(font, tops.dataBase + tops.offsets[faceIndex], tops.dataBase + tops.offsets[faceIndex + 1]);
    if (font->top.charStringsOffset == 0 || uint64_t(offset) + font->top.charStringsOffset >= font->limit)
        Fail(font);
    ReadIndex(font, offset + font->top.charStringsOffset, &font->charStrings);
    font->glyphCount = int32_t(font->charStrings.count);
    // The order matters: the charset needs the glyph count from the charstrings, the encoding
    // needs the charset by glyph, and only then may it be sorted.
    ReadPrivateDict(font);
    ReadCharset(font);
    ReadEncoding(font);
    SortCharset(font);
    // Metrics: the matrix divided by its a, whose inverse is the em.
    const int32_t a = font->top.matrix[0];
    if (a == 0)
        Fail(font);
    // a is already times 1000, so 1000 / a is the em: a = 1.0 gives 1000, and 0.48828125 (a scale
    // of 1/2048) gives 2048.
    font->unitsPerEm = FixedDiv(1000 << 16, a) >> 16;
    if (font->unitsPerEm <= 0 || font->unitsPerEm > 0x7FFF)
        Fail(font);
    // Uses the copy in a, since the first round overwrites matrix[0] with 1.0.
    for (int32_t& m : font->top.matrix)
        m = FixedDiv(m, a);
    font->word32 = 32;
    font->unitsPerEm2 = font->unitsPerEm;
    font->italicAngle = font->top.italicAngle;
    // Comes after the em, the subroutines and the sorted charset, because it builds a real glyph.
    // The ascent is the top of the glyph for code 102, the descent the bottom of that for 103; in
    // a CID font these are taken as CIDs. The fixed values serve when there is no such glyph or
    // outline.
    if (!Extreme(font, 102, true, &font->ascent))
        font->ascent = 750;
    if (!Extreme(font, 103, false, &font->descent))
        font->descent = -250;
    // descent is negative below the baseline: an em of 1000 with 700 and -200 leaves a gap of 100.
    // Glyphs taller than the em give 0.
    const int32_t gap = font->unitsPerEm + font->descent - font->ascent;
    font->lineGap = gap < 0 ? 0 : gap;
    if (nameTables)
        MakeLookupTables(font);
    return font;
}

} // namespace

// Type 2 charstrings store a subroutine number less this bias, so that short operands reach more
// of them: with 100 subroutines the bias is 107, and operand -107 calls number 0.
int32_t CffFont::Bias(uint32_t count) { return count < 1240 ? 107 : count < 33900 ? 1131 : 32768; }

// Reads one operand and moves *at past it. exponent scales reals by that power of ten and has no
// effect on integers. Reals come back as 16.16 with *isReal set to 1.
int32_t CffReadOperand(CffFont* font, uint32_t* at, uint32_t end, int32_t exponent, int32_t* isReal)
{
    const uint8_t* d = font->data;
    // Holds each read inside the DICT's own end, which the caller has already checked against the
    // data.
    const auto need = [&](uint32_t n) {
        if (*at + n > end)
            Fail(font);
    };
    need(1);
    const uint8_t b0 = d[(*at)++];
    *isReal = 0;
    // One byte covers -107 to 107. The two-byte forms carry on from there: 247 0 is 108, 250 255
    // is 1131, and 251 0 is -108.
    if (b0 >= 32 && b0 <= 246)
        return b0 - 139;
    if (b0 >= 247 && b0 <= 250) {
        need(1);
        return (b0 - 247) * 256 + d[(*at)++] + 108;
    }
    if (b0 >= 251 && b0 <= 254) {
        need(1);
        return -(b0 - 251) * 256 - d[(*at)++] - 108;
    }
    if (b0 == 28) {
        need(2);
        // The cast to 16 bits restores the sign: FF FE is -2.
        const int32_t v = int16_t(d[*at] << 8 | d[*at + 1]);
        *at += 2;
        return v;
    }
    if (b0 == 29) {
        need(4);
        const int32_t v = int32_t(uint32_t(d[*at]) << 24 | uint32_t(d[*at + 1]) << 16 | uint32_t(d[*at + 2]) << 8 | d[*at + 3]);
        *at += 4;
        return v;
    }
    if (b0 == 30) {
        // Nibbles to text, then the text's value.
        char text[64];
        int32_t n = 0;
        bool done = false;
        while (!done) {
            need(1);
            const uint8_t byte = d[(*at)++];
            for (int32_t half = 0; half < 2 && !done; ++half) {
                const uint8_t nibble = half == 0 ? byte >> 4 : byte & 15;
                // Past 60 characters nothing more is stored, but nibbles are still read to find
                // the end mark, so *at ends up right. The largest step, E and a minus, then ends
                // at 62 of 64. Example: bytes E2 A2 5F give "-2.25".
                if (n > 60)
                    continue;
                if (nibble <= 9)
                    text[n++] = char('0' + nibble);
                else if (nibble == 0xA)
                    text[n++] = '.';
                else if (nibble == 0xB)
                    text[n++] = 'E';
                else if (nibble == 0xC) {
                    text[n++] = 'E';
                    text[n++] = '-';
                } else if (nibble == 0xE)
                    text[n++] = '-';
                else if (nibble == 0xF)
                    done = true;
            }
        }
        *isReal = 1;
        return Type1ParseFixed(text, text + n, exponent, nullptr);
    }
    // From ParseDict this is byte 255: it counts as an operand of value 0.
    return 0;
}

CffFont* CffFont::OpenBare(FontMemory* mem, FontStream* stream, int32_t faceIndex)
{
    return Open(mem, stream, faceIndex, 0, FontStream_Length(stream), true);
}

CffFont* CffFont::OpenInSfnt(FontMemory* mem, FontStream* stream, int32_t faceIndex, uint32_t offset, uint32_t length)
{
    // An OpenType font holds one face in its CFF table.
    (void)faceIndex;
    // No name or code tables are built for a font inside an sfnt.
    return Open(mem, stream, 0, offset, length, false);
}

// Releases what Open allocated, with the font record last because the INDEX records live inside
// it. The stream and its data are left alone.
void CffFont::Close(CffFont* font)
{
    if (!font)
        return;
    FontMemory* mem = font->memory;
    for (CffIndex* index : {&font->names, &font->topDicts, &font->strings, &font->globalSubrs, &font->charStrings,
                            &font->localSubrs})
        FontMemory_Free(mem, index->offsets);
    FontMemory_Free(mem, font->charset);
    GlyphLookupTable::Delete(font->nameTable);
    GlyphLookupTable::Delete(font->codeTable);
    Glyph_Release(font->outline);
    FontMemory_Free(mem, font);
}

GlyphRecord* CffFont::BuildGlyph(CffFont* font, int32_t glyph, int16_t* advanceWidth, int16_t* advanceHeight)
{
    // font->outline is lent to the new glyph while its charstring runs and put back before
    // returning. The caller releases the returned glyph.
    GlyphRecord* saved = font->outline;
    GlyphRecord* g = Glyph_NewEmpty(font->memory, 0, 0, 0, 0);
    g->curveOrder = 3;
    g->glyphIndex = uint16_t(glyph);
    font->outline = g;
    // Stands unless the charstring gives a width of its own. The rest of the interpreter's state
    // is reset too, so nothing carries over from the glyph before.
    font->width = font->defaultWidthX;
    font->x = font->y = 0;
    font->stems = 0;
    font->widthSeen = font->started = font->open = 0;
    font->depth = 0;
    font->callBudget = kCffCallBudget;
    // An index outside the font gives an empty outline with the default width, not a failure.
    if (glyph >= 0 && uint32_t(glyph) < font->charStrings.count) {
        const CffIndex& cs = font->charStrings;
        const uint32_t start = cs.dataBase + cs.offsets[glyph];
        Type2RunCharstring(font, start, cs.offsets[glyph + 1] - cs.offsets[glyph], 0);
        Glyph_EndContour(g);
    }
    // Placed after the run, when the width is known.
    Glyph_SetOutlinePhantoms(g, font->width, 0, font->unitsPerEm);
    if (advanceWidth)
        *advanceWidth = int16_t(font->width);
    if (advanceHeight)
        *advanceHeight = int16_t(font->unitsPerEm);
    font->outline = saved;
    // PostScript outlines wind the opposite way to TrueType ones.
    if (g->contourCount > 0)
        Glyph_ReverseContoursWithFlags(g);
    return g;
}

uint16_t CffFont::GetAdvance(void* context, uint16_t glyph)
{
    auto* font = static_cast<CffFont*>(context);
    int16_t aw = 0, ah = 0;
    // The width is held in the charstring, so the whole glyph is built and thrown away to get it.
    GlyphRecord* g = BuildGlyph(font, glyph, &aw, &ah);
    Glyph_Release(g);
    return uint16_t(aw);
}

uint16_t CffFont::GlyphForCode(CffFont* font, uint16_t code)
{
    // Cleared first and set only on success, so that callers can tell a missing code from a real
    // glyph 0.
    font->found = 0;
    uint16_t sid;
    if (font->top.cid) {
        // CID fonts have no encoding: the code itself is the CID looked up in the charset.
        if (code == 0)
            return 0;
        sid = code;
    } else {
        if (code > 255)
            return 0;
        sid = font->encoding[code];
        if (sid == 0 || sid == 0xFFFF)
            return 0;
    }
    const int32_t glyph = FindGlyphBySid(font, sid);
    if (glyph < 0)
        return 0;
    font->found = 1;
    return uint16_t(glyph);
}

char* CffFont::ReadName(CffFont* font, int32_t kind)
{
    // Open checks faceIndex against the Top DICTs only, so the Name INDEX needs its own test.
    if (kind != 4 || uint32_t(font->faceIndex) >= font->names.count)
        return nullptr;
    const CffIndex& names = font->names;
    const uint32_t start = names.dataBase + names.offsets[font->faceIndex];
    const uint32_t length = names.offsets[font->faceIndex + 1] - names.offsets[font->faceIndex];
    // A copy from the font's memory that the font does not keep or free in Close; two zero bytes
    // end it.
    auto* name = static_cast<char*>(FontMemory_Alloc(font->memory, length + 2));
    std::memcpy(name, font->data + start, length);
    name[length] = 0;
    name[length + 1] = 0;
    return name;
}

} // namespace ZoText
