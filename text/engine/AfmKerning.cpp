// AFM kerning: the KP, KPH, KPX and KPY lines after "StartKernPairs" become a kerning record of
// the shape the sfnt 'kern' reader makes, so one lookup serves both. Names resolve through their
// StandardEncoding code to the font's first glyph with that code; names without one resolve
// through the font's own glyph names.
#include "Core/AxlKernel/text/HexDigit.h"
#include "text/engine/FontMemory.h"
#include "text/engine/Kerning.h"
#include "text/engine/StandardGlyphNames.h"
#include "text/engine/Type1Font.h"

#include <cstring>

namespace ZoText {

namespace {

constexpr uint32_t kWindow = 80;
constexpr uint32_t kShortestLine = 11;

// The position after the first occurrence of key in [from, to), or 0.
uint32_t FindIn(const char* text, uint32_t from, const char* key, uint32_t to)
{
    const uint32_t n = uint32_t(std::strlen(key));
    for (uint32_t i = from; i + n <= to; ++i)
        if (std::memcmp(text + i, key, n) == 0)
            return i + n;
    return 0;
}

uint32_t SkipSpaces(const char* text, uint32_t p, uint32_t end)
{
    while (p < end && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    return p;
}

// A name up to the next space (at most 63 bytes); p moves past it.
uint32_t ReadName(const char* text, uint32_t* p, uint32_t end, const char** name)
{
    uint32_t q = SkipSpaces(text, *p, end);
    *name = text + q;
    uint32_t n = 0;
    while (q + n < end && text[q + n] != ' ' && text[q + n] != '\t' && text[q + n] != '\r' && text[q + n] != '\n' &&
           n < 63)
        ++n;
    *p = q + n;
    return n;
}

int32_t ReadValue(const char* text, uint32_t* p, uint32_t end)
{
    const char* after = nullptr;
    const int32_t v = Type1ParseInteger(text + *p, text + end, &after);
    // On to the end of the value's word: a line break ends it as a space does (stopping only at
    // a space would carry the position into the next line and lose its pair).
    uint32_t q = uint32_t(after - text);
    while (q < end && text[q] != ' ' && text[q] != '\r' && text[q] != '\n')
        ++q;
    *p = q;
    return v;
}

uint16_t GlyphOfName(Type1Font* font, const char* name, uint32_t length)
{
    uint16_t standard = 0xFFFF;
    FindStandardGlyphName(name, int32_t(length), &standard, nullptr, nullptr);
    if (standard != 0xFFFF)
        return uint16_t(Type1Font::GlyphForStandardCode(font, standard));
    return uint16_t(Type1Font::GlyphForName(font, name, int32_t(length)));
}

uint16_t GlyphOfHexCode(Type1Font* font, const char* text, uint32_t* p, uint32_t end)
{
    uint32_t q = SkipSpaces(text, *p, end);
    uint32_t value = 0;
    if (q < end && text[q] == '<') {
        ++q;
        for (int k = 0; k < 2 && q < end; ++k, ++q) {
            const char c = text[q];
            const int d = Zo::HexDigitValue(static_cast<unsigned char>(c));
            if (d < 0)
                break;
            value = value * 16 + uint32_t(d);
        }
        while (q < end && text[q] != '>' && text[q] != ' ')
            ++q;
        if (q < end && text[q] == '>')
            ++q;
    }
    *p = q;
    return uint16_t(Type1Font::GlyphForStandardCode(font, uint16_t(value)));
}

} // namespace

KerningFormat0* ReadAfmKerning(Type1Font* font, FontMemory* mem, const char* text, uint32_t length)
{
    auto* table = static_cast<KerningFormat0*>(FontMemory_Alloc(mem, sizeof(KerningFormat0)));
    std::memset(table, 0, sizeof *table);
    const uint32_t start = FindIn(text, 0, "StartKernPairs", length);
    if (!start)
        return table;
    int32_t announced = Type1ParseInteger(text + start, text + length, nullptr);
    // One pair takes a line of at least 11 characters: no more room than the text can fill.
    const int32_t room = int32_t((length - start) / kShortestLine);
    if (announced > room)
        announced = room;
    if (announced <= 0)
        return table;
    table->pairs = static_cast<KerningPair*>(FontMemory_Alloc(mem, uint32_t(announced) * sizeof(KerningPair)));
    int32_t count = 0;
    uint32_t p = start;
    while (count < announced) {
        if (length - p < kShortestLine)
            break;
        const uint32_t window = p + kWindow < length ? p + kWindow : length;
        bool matched = false;
        uint32_t at = p;
        struct Form
        {
            const char* key;
            int kind; // 0 KP, 1 KPH, 2 KPX, 3 KPY
        };
        static const Form kForms[] = {{"KP ", 0}, {"KPH", 1}, {"KPX", 2}, {"KPY", 3}};
        // Each round reads the line whose keyword comes first in the window: trying the
        // keywords in a fixed order would step over an earlier line of another form and lose
        // its pair.
        const Form* form = nullptr;
        uint32_t found = 0;
        for (const Form& candidate : kForms) {
            const uint32_t after = FindIn(text, at, candidate.key, window);
            if (after && (!found || after < found)) {
                found = after;
                form = &candidate;
            }
        }
        if (form) {
            uint32_t q = found;
            uint16_t left, right;
            if (form->kind == 1) {
                left = GlyphOfHexCode(font, text, &q, length);
                right = GlyphOfHexCode(font, text, &q, length);
            } else {
                const char* name = nullptr;
                uint32_t n = ReadName(text, &q, length, &name);
                left = GlyphOfName(font, name, n);
                n = ReadName(text, &q, length, &name);
                right = GlyphOfName(font, name, n);
            }
            const int32_t value = form->kind == 3 ? 0 : ReadValue(text, &q, length);
            table->pairs[count++] = {uint32_t(left) << 16 | right, int16_t(value)};
            matched = true;
            at = q;
        }
        if (!matched)
            break;
        p = at;
    }
    table->nPairs = uint16_t(count > 0xFFFF ? 0xFFFF : count);
    if (table->nPairs)
        Kerning_SortPairs(table->pairs, table->nPairs);
    return table;
}

Kerning* NewAfmKerningTable(Type1Font* font, FontMemory* mem, const char* text, uint32_t length)
{
    auto* kerning = static_cast<Kerning*>(FontMemory_Alloc(mem, sizeof(Kerning)));
    std::memset(kerning, 0, sizeof *kerning);
    kerning->memory = mem;
    kerning->version = 0;
    kerning->subtableCount = 1;
    kerning->subtables = static_cast<KerningSubtable*>(FontMemory_Alloc(mem, sizeof(KerningSubtable)));
    KerningSubtable& sub = kerning->subtables[0];
    sub.format = 0;
    sub.length = 20;
    sub.coverage = 1;
    sub.data = ReadAfmKerning(font, mem, text, length);
    return kerning;
}

} // namespace ZoText
