// Fuzz target of the outline fonts: any bytes as a font file opened through a stream (with
// its OpenType layout tables), sized, asked for its metrics, glyph ids, kerning and glyph
// metrics, and every glyph locked through a scan converter that answers with a small image.
// Engine failures must stay inside the font: a glyph that fails leaves the font usable.
#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/ScanConverter.h"
#include "text/fonts/OutlineFont.h"

#include <cstdint>
#include <cstdlib>

using namespace ZoText;

namespace {

class cSmallConverter : public IScanConverter
{
public:
    void Render(FontMemory* mem, const ScanConverterInput& in, ScanConverterOutput* out) override
    {
        for (int32_t c = 0; c < in.contourCount; ++c)
            if (in.endPoints[c] < in.startPoints[c])
                std::abort();
        out->width = 2;
        out->height = 2;
        out->rowBytes = 2;
        out->image = static_cast<uint8_t*>(FontMemory_GetScratch(mem, 4, kScratchImage));
        for (int i = 0; i < 4; ++i)
            out->image[i] = uint8_t(in.x[0] + i);
        out->imageOwned = true;
    }
};

cSmallConverter gConverter;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        SetScanConverter(&gConverter);
        return true;
    }();
    (void)ready;
    if (size > (1u << 20))
        return 0;
    auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(data), uint32_t(size), false);
    stream->AddRef();
    {
        OutlineFont font;
        font.SetOption(Font::kOptionLayoutTables, 1);
        if (font.Open(stream, int32_t(size % 3))) {
            FontDescription description;
            FontMetrics metrics;
            font.GetDescription(&description);
            for (float size : {16.0f, 7.5f}) {
                font.SetSize(size, 0, 0);
                font.GetFontMetrics(&metrics);
                uint16_t ids[8] = {};
                font.GetGlyphIds(u"Aa\u00e9\u0627 \u00ad\u4e00~", 8, ids, true, 2, true);
                float kerning[2];
                font.GetKerning(ids[0], ids[1], kerning, 0, 0);
                for (uint32_t glyph = 0; glyph < 64; ++glyph) {
                    GlyphMetrics glyphMetrics;
                    font.GetGlyphMetrics(uint16_t(glyph), &glyphMetrics);
                    GlyphImage* image = nullptr;
                    if (font.LockGlyph(&image, uint16_t(glyph), 0, 0.5f, 0)) {
                        if (image->mPixels && (image->mWidth <= 0 || image->mHeight <= 0))
                            std::abort();
                        font.UnlockGlyph();
                    }
                }
            }
            font.GetLayoutTables()->SupportsScript("arab", nullptr);
        }
    }
    stream->Release();
    return 0;
}
