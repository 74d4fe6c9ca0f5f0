// Fuzz target of the glyph effect programs: any words as a program, run over the glyphs of the
// built-in font through a scaler whose scan converter answers with an image the input shapes
// (size, depth and coverage). Every drawing loop must stay inside its canvases.
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphEffectRenderer.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/ScanConverter.h"
#include "text/fonts/EmbeddedFont.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace ZoText;

namespace {

class cShapedConverter : public IScanConverter
{
public:
    void Render(FontMemory* mem, const ScanConverterInput& in, ScanConverterOutput* out) override
    {
        out->width = 1 + mShape[0] % 40;
        out->height = 1 + mShape[1] % 40;
        out->rowBytes = in.level == 0 ? (out->width + 7) / 8 : out->width;
        const uint32_t size = uint32_t(out->rowBytes * out->height);
        out->image = static_cast<uint8_t*>(FontMemory_GetScratch(mem, size, kScratchImage));
        for (uint32_t i = 0; i < size; ++i)
            out->image[i] = uint8_t(mShape[2] * (i + 1) + mShape[3]);
        out->imageOwned = true;
        out->left26 = int32_t(int8_t(mShape[2])) * 64;
        out->top26 = int32_t(int8_t(mShape[3])) * 64;
    }
    uint8_t mShape[4] = {};
};

cShapedConverter gConverter;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        SetScanConverter(&gConverter);
        return true;
    }();
    (void)ready;
    if (size < 6)
        return 0;
    std::memcpy(gConverter.mShape, data, 4);
    const uint16_t glyph = uint16_t(data[4] % 120);
    const bool grey8 = data[5] & 1;
    data += 6;
    size -= 6;
    uint32_t words[64] = {};
    const int32_t count = int32_t(size / 4 < 64 ? size / 4 : 64);
    std::memcpy(words, data, size_t(count) * 4);

    int error = 0;
    FontMemory* mem = FontMemory_Create(&error, 96);
    FontStream* stream = FontStream_NewMemory(mem, kEmbeddedFontData, kEmbeddedFontSize, &error);
    FontObject* font = FontObject_Open(mem, kFontKindTrueType, 0, stream, nullptr, nullptr, &error);
    GlyphScaler* scaler = font ? GlyphScaler_New(mem, font, &error) : nullptr;
    if (!scaler)
        std::abort(); // the built-in font always opens
    scaler->greyDepth8 = grey8;
    const int32_t matrix[4] = {16 << 16, 0, 0, 16 << 16};
    GlyphScaler_SetTransform(scaler, 1, 96, 96, matrix, 1, &error);

    GlyphEffectRenderer renderer;
    renderer.AppendProgram(words, count);
    if (renderer.Run(scaler, glyph)) {
        if (renderer.mMinX < 0 || renderer.mMaxX > renderer.mCoverage.mWidth || renderer.mMinY < 0 ||
            renderer.mMaxY > renderer.mCoverage.mHeight)
            std::abort();
        GlyphScaler_Delete(scaler, &error);
        FontObject_Delete(font, &error);
        FontStream_Release(stream, &error);
        FontMemory_Destroy(mem);
    }
    // A failed run took the context with it.
    return 0;
}
