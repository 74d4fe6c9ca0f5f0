// Fuzz target of stroke fonts: a container of glyph data format 2002 whose 'ffst', 'ffhm',
// 'sloc' and stroke glyph data come from the input (their lengths in the first six bytes, 16
// bits each, then the tables, the rest the glyph data), with every glyph loaded, its edges
// snapped and stroked, at two sizes. Only the engine's public entries are called.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        return true;
    }();
    (void)ready;
    if (size < 6 || size > (1u << 16))
        return 0;
    constexpr uint16_t kGlyphs = 6;
    std::map<std::string, QmFuzz::Bytes> tables;
    QmFuzz::AddBasicTables(tables, 2048, 2002, kGlyphs, 1000, 0);
    size_t at = 6;
    const char* tags[3] = {"ffst", "ffhm", "sloc"};
    for (int t = 0; t < 3; ++t) {
        size_t n = size_t(data[2 * t] << 8 | data[2 * t + 1]);
        if (n > size - at)
            n = size - at;
        tables[tags[t]] = QmFuzz::Bytes(data + at, data + at + n);
        at += n;
    }
    tables["glyf"] = QmFuzz::Bytes(data + at, data + size);
    const QmFuzz::Bytes face = QmFuzz::Sfnt(tables);
    for (const int32_t pixels : {12, 40}) {
        int error = 0;
        FontMemory* mem = FontMemory_Create(&error, 501);
        if (!mem)
            return 0;
        FontStream* stream = FontStream_NewMemory(mem, face.data(), uint32_t(face.size()), nullptr);
        FontObject* font = FontObject_Open(mem, kFontKindTrueType, 0, stream, nullptr, nullptr, &error);
        if (error)
            continue; // the context is gone
        font->strokeSnap = 1;
        font->strokeOutline = 1;
        GlyphScaler* scaler = GlyphScaler_New(mem, font, &error);
        if (error)
            continue;
        const int32_t matrix[4] = {pixels << 16, 0, 0, pixels << 16};
        GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
        if (error)
            continue;
        bool alive = true;
        for (uint16_t g = 0; g < kGlyphs && alive; ++g) {
            GlyphScaler_RenderGlyph(scaler, g, 0, 0, 4, kRenderImage | kRenderGlyphIndex, &error);
            alive = error == 0;
        }
        if (!alive)
            continue;
        GlyphScaler_Delete(scaler, &error);
        if (error)
            continue;
        FontObject_Delete(font, nullptr);
        FontStream_Release(stream, nullptr);
        FontMemory_Destroy(mem);
    }
    return 0;
}
