// Fuzz target of TrueType programs: any 'maxp' limits, control values, font program, control
// value program and glyph program over a fixed two-contour glyph, hinted and rendered at 1 to 64
// pixels per em, square and stretched. Input: ppem x, ppem y (bit 7: stretched), six 16-bit
// limits (stack, storage, functions, instruction definitions, twilight points, zones), the
// lengths of 'cvt ', 'fpgm' and 'prep' (16 bits each), then those tables and the glyph program.
// Only the engine's public entries are called: a failure ends with an error code and the
// context gone.
#include "fuzz/FuzzSfnt.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphScaler.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

using namespace ZoText;

namespace {

using QmFuzz::Bytes;
using QmFuzz::Put16;
using QmFuzz::Put32;

// A 'glyf' entry: two boxes (points 0-3 and 4-7) with the program.
Bytes Glyph(const uint8_t* program, size_t length)
{
    Bytes g;
    Put16(g, 2);
    for (const uint32_t v : {50u, 0u, 450u, 700u})
        Put16(g, v);
    Put16(g, 3);
    Put16(g, 7);
    Put16(g, uint32_t(length));
    g.insert(g.end(), program, program + length);
    const int16_t xs[8] = {50, 50, 450, 450, 100, 400, 400, 100};
    const int16_t ys[8] = {0, 700, 700, 0, 50, 50, 650, 650};
    for (int i = 0; i < 8; ++i)
        g.push_back(0x01); // on-curve, 16-bit x and y deltas
    int16_t x = 0, y = 0;
    for (int i = 0; i < 8; ++i) {
        Put16(g, uint16_t(xs[i] - x));
        x = xs[i];
    }
    for (int i = 0; i < 8; ++i) {
        Put16(g, uint16_t(ys[i] - y));
        y = ys[i];
    }
    return g;
}

uint32_t Read16(const uint8_t* p) { return uint32_t(p[0] << 8 | p[1]); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        return true;
    }();
    (void)ready;
    if (size < 20 || size > (1u << 16))
        return 0;
    const int32_t ppemX = data[0] % 64 + 1;
    const int32_t ppemY = (data[1] & 0x80) ? (data[1] & 0x3F) + 1 : ppemX;
    std::map<std::string, Bytes> tables;
    QmFuzz::AddBasicTables(tables, 1024, 0, 2, 1000, 50);
    tables["head"][46] = 0; // lowest recommended size 1: every size is grid fitted
    tables["head"][47] = 1;
    Bytes& maxp = tables["maxp"];
    maxp.clear();
    Put32(maxp, 0x00010000);
    Put16(maxp, 2);
    Put16(maxp, 8);
    Put16(maxp, 2);
    Put16(maxp, 0);
    Put16(maxp, 0);
    Put16(maxp, Read16(data + 12)); // zones
    Put16(maxp, Read16(data + 10)); // twilight points
    Put16(maxp, Read16(data + 4));  // storage
    Put16(maxp, Read16(data + 6));  // functions
    Put16(maxp, Read16(data + 8));  // instruction definitions
    Put16(maxp, Read16(data + 2));  // stack
    Put16(maxp, 0);
    Put16(maxp, 0);
    Put16(maxp, 0);
    size_t at = 20;
    const char* tags[3] = {"cvt ", "fpgm", "prep"};
    for (int t = 0; t < 3; ++t) {
        size_t n = Read16(data + 14 + 2 * t);
        if (n > size - at)
            n = size - at;
        tables[tags[t]] = Bytes(data + at, data + at + n);
        at += n;
    }
    const Bytes glyph = Glyph(data + at, size - at);
    Bytes& loca = tables["loca"];
    Put32(loca, 0);
    Put32(loca, 0);
    Put32(loca, uint32_t(glyph.size()));
    tables["glyf"] = glyph;
    const Bytes face = QmFuzz::Sfnt(tables);

    int error = 0;
    FontMemory* mem = FontMemory_Create(&error, 501);
    if (!mem)
        return 0;
    FontStream* stream = FontStream_NewMemory(mem, face.data(), uint32_t(face.size()), nullptr);
    FontObject* font = FontObject_Open(mem, kFontKindTrueType, 0, stream, nullptr, nullptr, &error);
    if (error)
        return 0; // the context is gone
    GlyphScaler* scaler = GlyphScaler_New(mem, font, &error);
    if (error)
        return 0;
    for (const bool stretched : {false, true}) {
        const int32_t y = stretched ? ppemY : ppemX;
        const int32_t matrix[4] = {ppemX << 16, 0, 0, y << 16};
        GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
        if (error)
            return 0;
        for (const uint8_t level : {uint8_t(0), uint8_t(4)}) {
            GlyphScaler_RenderGlyph(scaler, 1, 0, 0, level, kRenderDefault, &error);
            if (error)
                return 0;
        }
    }
    GlyphScaler_Delete(scaler, &error);
    if (error)
        return 0;
    FontObject_Delete(font, nullptr);
    FontStream_Release(stream, nullptr);
    FontMemory_Destroy(mem);
    return 0;
}
