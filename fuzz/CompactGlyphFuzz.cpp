// Fuzz target of compact glyphs: any bytes as glyph 1 of a face whose glyph data format is 2000,
// with metrics from the first bytes, rendered by the engine's scan converter at three sizes,
// one-bit and grey, with drop-out control (up to 255 pixels) and without. Only the engine's
// public entries are called: a failure ends with an error code and the context gone.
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
#include <vector>

using namespace ZoText;

namespace {

using QmFuzz::Bytes;

Bytes Face(const uint8_t* glyph, size_t size, uint16_t unitsPerEm, uint16_t advance, uint16_t bearing)
{
    std::map<std::string, Bytes> tables;
    QmFuzz::AddBasicTables(tables, unitsPerEm, 2000, 2, advance, bearing);
    Bytes& loca = tables["loca"];
    QmFuzz::Put32(loca, 0);
    QmFuzz::Put32(loca, 0);
    QmFuzz::Put32(loca, uint32_t(size));
    tables["glyf"] = Bytes(glyph, glyph + size);
    return QmFuzz::Sfnt(tables);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        return true;
    }();
    (void)ready;
    if (size < 6 || size > (1u << 16))
        return 0;
    const uint16_t unitsPerEm = uint16_t(16 + ((data[0] << 8 | data[1]) & 0x3FFF));
    const uint16_t advance = uint16_t(data[2] << 8 | data[3]);
    const uint16_t bearing = uint16_t(data[4] << 8 | data[5]);
    const Bytes face = Face(data + 6, size - 6, unitsPerEm, advance, bearing);
    for (const int32_t pixels : {9, 40, 300}) {
        for (const uint8_t level : {uint8_t(0), uint8_t(4)}) {
            int error = 0;
            FontMemory* mem = FontMemory_Create(&error, 501);
            if (!mem)
                return 0;
            FontStream* stream = FontStream_NewMemory(mem, face.data(), uint32_t(face.size()), nullptr);
            FontObject* font = FontObject_Open(mem, kFontKindTrueType, 0, stream, nullptr, nullptr, &error);
            if (error)
                continue; // the context is gone
            GlyphScaler* scaler = GlyphScaler_New(mem, font, &error);
            if (error)
                continue;
            const int32_t matrix[4] = {pixels << 16, 0, 0, pixels << 16};
            GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
            if (error)
                continue;
            GlyphScaler_RenderGlyph(scaler, 1, 0, 0, level, kRenderImage | kRenderGlyphIndex, &error);
            if (error)
                continue;
            if (scaler->image && scaler->rowBytes * scaler->height > 0) {
                volatile uint8_t sink = 0;
                for (int32_t i = 0; i < scaler->rowBytes * scaler->height; ++i)
                    sink = uint8_t(sink + scaler->image[i]);
            }
            GlyphScaler_Delete(scaler, &error);
            if (error)
                continue;
            FontObject_Delete(font, nullptr);
            FontStream_Release(stream, nullptr);
            FontMemory_Destroy(mem);
        }
    }
    return 0;
}
