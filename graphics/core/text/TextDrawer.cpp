/*
 * Turns UTF-16 text into textured quads. A text is laid out into glyph records, moved to the
 * caller's position, placed on the glyph cache's pages and written as four vertices per glyph,
 * page by page. While a batch is open, texts are gathered instead, each glyph with the colour
 * current at that moment, until the batch fills up or ends. The text scale is not stored with the
 * glyphs: it is read when the quads are written, so one value applies to the whole run.
 */
#include "graphics/core/text/TextDrawer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/text/TextSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/renderer/RenderHelpers.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kStackGlyphs = 64;
constexpr uint32_t kQuadFormat = 2; // V3FC4BT2F: position, colour, texture coordinates

uint8_t ToByte(float value)
{
    // Clamping comes before the narrowing, so a colour outside 0..1 ends at 0 or 255 instead of
    // wrapping round.
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return uint8_t(std::lround(clamped * 255.0f));
}

size_t Length(const char16_t* text)
{
    // Counts UTF-16 units, not characters, so a surrogate pair counts as two; a null pointer
    // counts as an empty text.
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// DrawRun writes through this type straight into the locked vertex buffer, so its layout has to
// match kQuadFormat: 12 bytes of position, 4 of colour and 8 of texture coordinates.
struct QuadVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24);

} // namespace

// Without a system or an engine mLayout stays null; Layout then returns 0 glyphs, and measuring
// and drawing do nothing.
cTextDrawer::cTextDrawer(cTextSystem* system) : mSystem(system)
{
    if (mSystem && mSystem->GetEngine())
        mLayout = mSystem->GetEngine()->CreateLayout();
}

cTextDrawer::~cTextDrawer()
{
    if (mLayout)
        mLayout->Release();
}

void cTextDrawer::SetTextStyle(uint32_t id)
{
    ZoText::TextStyle style;
    ZoText::IStyleManager* styles = mSystem ? mSystem->GetStyleManager() : nullptr;
    if (!styles || !styles->GetStyle(id, style))
        return;
    mStyle = style;
    mScale = 1.0f;
    mStyleChanged = true;
}

void cTextDrawer::SetTextSize(float points)
{
    if (points != mStyle.mSize) {
        mStyle.mSize = points;
        mStyleChanged = true;
    }
}

void cTextDrawer::SetTextColor(float red, float green, float blue)
{
    // The colour is packed as 0xAARRGGBB; the mask keeps the alpha byte that SetTextAlpha owns.
    mColor = (mColor & 0xFF000000u) | uint32_t(ToByte(red)) << 16 | uint32_t(ToByte(green)) << 8 | ToByte(blue);
}

void cTextDrawer::SetTextAlpha(float alpha)
{
    mColor = (mColor & 0x00FFFFFFu) | uint32_t(ToByte(alpha)) << 24;
}

uint32_t cTextDrawer::Layout(const char16_t* text, size_t length, ZoText::PageGlyph* out, uint32_t capacity)
{
    if (!mLayout || length == 0)
        return 0;
    // The style reaches the layout object only when it has changed. The flag starts out true, so
    // the first layout passes the style on even if no setter was called.
    if (mStyleChanged) {
        mLayout->SetStyle(mStyle);
        mStyleChanged = false;
    }
    return mLayout->Layout(text, length, out, capacity);
}

void cTextDrawer::MeasureText(const char16_t* text, float& width, float& height)
{
    width = height = 0.0f;
    const size_t length = Length(text);
    if (length == 0)
        return;
    ZoText::PageGlyph stack[kStackGlyphs];
    std::unique_ptr<ZoText::PageGlyph[]> heap;
    ZoText::PageGlyph* glyphs = stack;
    if (length > kStackGlyphs) {
        heap = std::make_unique<ZoText::PageGlyph[]>(length);
        glyphs = heap.get();
    }
    const uint32_t count = Layout(text, length, glyphs, uint32_t(length));
    if (count == 0)
        return;
    // The size comes from two glyphs: the line height of the first, and the right end of the last,
    // its x plus its advance. With advances of 10, three glyphs give 20 + 10 = 30. The text scale
    // is not applied.
    height = glyphs[0].mLineHeight;
    width = glyphs[count - 1].mX + glyphs[count - 1].mAdvance;
}

void cTextDrawer::DrawText(float x, float y, const char16_t* text)
{
    if (mBatchFill >= 0) {
        AddTextToBatch(text, x, y);
        return;
    }
    const size_t length = Length(text);
    if (length == 0 || length > kBatchGlyphs)
        return;
    std::vector<ZoText::PageGlyph> glyphs(length);
    const uint32_t count = Layout(text, length, glyphs.data(), uint32_t(length));
    for (uint32_t i = 0; i < count; ++i) {
        glyphs[i].mX += x;
        glyphs[i].mY += y;
    }
    DrawRun(glyphs.data(), nullptr, count);
}

void cTextDrawer::BeginTextBatch()
{
    // The arrays are made at the first batch and kept for later ones. Setting the fill to 0 drops
    // what an open batch has gathered, so EndTextBatch has to come first if that is to be drawn.
    if (!mBatchGlyphs) {
        mBatchGlyphs = std::make_unique<ZoText::PageGlyph[]>(kBatchGlyphs);
        mBatchColors = std::make_unique<uint32_t[]>(kBatchGlyphs);
    }
    mBatchFill = 0;
}

void cTextDrawer::AddTextToBatch(const char16_t* text, float x, float y)
{
    const size_t length = Length(text);
    if (mBatchFill < 0 || length == 0 || length > kBatchGlyphs)
        return;
    // A text is not split between batches. With 2045 glyphs held and 10 to come, 2055 exceeds
    // 2048, so the 2045 are drawn and the 10 start again at index 0.
    if (uint32_t(mBatchFill) + length > kBatchGlyphs) {
        DrawRun(mBatchGlyphs.get(), mBatchColors.get(), uint32_t(mBatchFill));
        mBatchFill = 0;
    }
    ZoText::PageGlyph* out = mBatchGlyphs.get() + mBatchFill;
    const uint32_t count = Layout(text, length, out, kBatchGlyphs - uint32_t(mBatchFill));
    for (uint32_t i = 0; i < count; ++i) {
        out[i].mX += x;
        out[i].mY += y;
        mBatchColors[size_t(mBatchFill) + i] = mColor;
    }
    mBatchFill += int32_t(count);
}

void cTextDrawer::EndTextBatch()
{
    if (mBatchFill > 0)
        DrawRun(mBatchGlyphs.get(), mBatchColors.get(), uint32_t(mBatchFill));
    mBatchFill = -1;
}

void cTextDrawer::DrawRun(ZoText::PageGlyph* glyphs, const uint32_t* colors, uint32_t count)
{
    ZoText::IGlyphCache* cache = mSystem ? mSystem->GetGlyphCache() : nullptr;
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    if (!cache || !draw || count == 0)
        return;
    // The material is looked up once per drawer, and a failed lookup is not repeated.
    if (!mMaterialLooked) {
        mMaterialLooked = true;
        if (auto* materials = static_cast<Materials::cMaterialManager*>(::GetMaterialManager()))
            mMaterial = materials->FindMaterial(
                Zo::StdC::FNV1HashString8("generic2D", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower), 0);
    }
    const float offset = AppPropertyList().GetBool(kPropHalfPixelOffset) ? 0.5f : 0.0f;
    // A glyph that cannot be placed gets a null page, which makes the loop below pass over it
    // while its neighbours are still drawn.
    for (uint32_t i = 0; i < count; ++i)
        if (!cache->PlaceGlyph(glyphs[i]))
            glyphs[i].mPage = nullptr;
    uint32_t first = 0;
    while (first < count) {
        void* page = glyphs[first].mPage;
        // Only neighbours are grouped, so the text's order is kept; a page that comes up again
        // later starts another run.
        uint32_t end = first + 1;
        while (end < count && glyphs[end].mPage == page)
            ++end;
        if (page) {
            // One lock per run of quads, as many as the buffer accepts.
            uint32_t at = first;
            while (at < end) {
                const uint32_t quads = std::min<uint32_t>(end - at, Materials::kBufferDrawVertices / 4);
                void* data = nullptr;
                uint32_t stride = 0;
                if (!draw->LockVertices(kQuadFormat, quads * 4, &data, &stride))
                    break;
                // The lock has to be given back before leaving; the rest of this page's run is
                // then skipped and the next page is tried.
                if (stride != sizeof(QuadVertex)) {
                    draw->Unlock();
                    break;
                }
                auto* v = static_cast<QuadVertex*>(data);
                for (uint32_t q = 0; q < quads; ++q) {
                    const ZoText::PageGlyph& g = glyphs[at + q];
                    const uint32_t colour = colors ? colors[at + q] : mColor;
                    // The glyph's corner on a whole pixel of the frame, its texels one a pixel.
                    const float x0 = std::round(g.mX * mScale) - offset * mScale;
                    const float y0 = std::round(g.mY * mScale) - offset * mScale;
                    // Only the corner is rounded. The size is scaled as it is, so a glyph 10 wide
                    // at scale 1.5 with its corner at 16 ends at 31.
                    const float x1 = x0 + g.mWidth * mScale, y1 = y0 + g.mHeight * mScale;
                    v[0] = {x0, y0, 0, colour, g.mU0, g.mV0};
                    v[1] = {x1, y0, 0, colour, g.mU1, g.mV0};
                    v[2] = {x1, y1, 0, colour, g.mU1, g.mV1};
                    v[3] = {x0, y1, 0, colour, g.mU0, g.mV1};
                    v += 4;
                }
                draw->Draw(Materials::kDrawQuads, mMaterial, static_cast<cTexture*>(page), nullptr);
                mQuadsDrawn += quads;
                at += quads;
            }
        }
        first = end;
    }
}
