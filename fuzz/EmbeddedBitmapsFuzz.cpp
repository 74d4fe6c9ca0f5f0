// Fuzz target of embedded bitmaps: any bytes cut into a location table ('EBLC'), a scaling
// table ('EBSC') and a data table ('EBDT') of a face without outlines, opened (strikes read,
// damaged ones dropped), then every glyph rendered at several sizes one-bit and grey (0..126
// and 0..255), from its strike, substituted, or the nearest scaled, and tripled by the
// sub-pixel request flags. Only the engine's public entries are called.
#include "fuzz/FuzzSfnt.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphScaler.h"

#include <algorithm>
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
    if (size < 4 || size > (1u << 16))
        return 0;
    // The first two words: the lengths of the location and scaling tables; the rest is data.
    const size_t body = size - 4;
    const size_t locationLength = std::min<size_t>(size_t(data[0] << 8 | data[1]), body);
    const size_t scalingLength = std::min<size_t>(size_t(data[2] << 8 | data[3]), body - locationLength);
    const uint8_t* p = data + 4;
    std::map<std::string, QmFuzz::Bytes> tables;
    QmFuzz::AddBasicTables(tables, 1024, 0, 16, 512, 0);
    tables["EBLC"] = QmFuzz::Bytes(p, p + locationLength);
    tables["EBSC"] = QmFuzz::Bytes(p + locationLength, p + locationLength + scalingLength);
    tables["EBDT"] = QmFuzz::Bytes(p + locationLength + scalingLength, data + size);
    const QmFuzz::Bytes face = QmFuzz::Sfnt(tables);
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
    for (const int32_t pixels : {8, 12, 13, 15, 40}) {
        const int32_t matrix[4] = {pixels << 16, 0, 0, pixels << 16};
        GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
        if (error)
            return 0;
        for (const uint8_t level : {uint8_t(0), uint8_t(4)})
            for (const uint16_t extra : {uint16_t(0), uint16_t(0x0100), uint16_t(0x1000), uint16_t(0x4000), uint16_t(0x0020)})
                for (uint16_t glyph = 0; glyph < 16; ++glyph) {
                    scaler->greyDepth8 = glyph & 1;
                    scaler->strikeLevel = (glyph >> 1) % 3 == 0 ? 0 : (glyph >> 1) % 3 == 1 ? -1 : 200;
                    GlyphScaler_RenderGlyph(scaler, glyph, 0, 0, level, uint16_t(kRenderImage | kRenderGlyphIndex | extra),
                                            &error);
                    if (error)
                        return 0;
                    if (scaler->image && scaler->rowBytes * scaler->height > 0) {
                        volatile uint8_t sink = 0;
                        for (int32_t i = 0; i < scaler->rowBytes * scaler->height; ++i)
                            sink = uint8_t(sink + scaler->image[i]);
                    }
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
