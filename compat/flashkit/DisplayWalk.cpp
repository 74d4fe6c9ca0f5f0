/*
 * Draws display lists of simple shapes through an IRenderer, one display per Draw call, using two
 * small textures the walk makes itself. Draw creates the textures on first use, opens the display,
 * sends each item through DrawItem and closes the display after the optional callback. DrawItem
 * sets a fill or line style and hands the geometry to Quad or QuadVertices; mask, blend and 3D
 * items instead change renderer state that lasts into later items. The textures belong to the
 * renderer that made them, so it must still exist when Release or the destructor runs.
 */
#include "compat/flashkit/DisplayWalk.h"

#include <algorithm>
#include <cmath>

namespace FlashKit {

namespace {

// Corners are numbered top left, top right, bottom left, bottom right. The triangles 0-1-2 and
// 2-1-3 share the edge from 1 to 2 and wind the same way.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// Rounds to the nearest integer, halves away from zero, and clamps before narrowing so that large
// values do not wrap: 40000 becomes 32767.
int16_t Coordinate(float v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

// The matrix taking the rect to texture coordinates 0..1.
cFillTexture FillOf(cKitTexture* texture, const cRenderRect& rect)
{
    cFillTexture fill;
    fill.texture = texture;
    // A side shorter than one unit counts as one, which keeps the divisions below away from zero.
    const float w = std::max(rect.right - rect.left, 1.0f), h = std::max(rect.bottom - rect.top, 1.0f);
    fill.textureMatrix.m[0][0] = 1.0f / w;
    fill.textureMatrix.m[0][1] = 0;
    // With left 80 and right 144, w is 64: x = 80 gives 80/64 - 80/64 = 0 and x = 144 gives 2.25 -
    // 1.25 = 1.
    fill.textureMatrix.m[0][2] = -rect.left / w;
    fill.textureMatrix.m[1][0] = 0;
    fill.textureMatrix.m[1][1] = 1.0f / h;
    fill.textureMatrix.m[1][2] = -rect.top / h;
    return fill;
}

} // namespace

cDisplayList SampleDisplayList()
{
    using eKind = cDisplayItem::eKind;
    cDisplayList list;
    // The returned reference points into the vector, and the next add may reallocate it, so finish
    // filling an item before adding another.
    auto add = [&](eKind kind, cRenderRect rect = {}, uint32_t colour = 0xFFFFFFFF) -> cDisplayItem& {
        cDisplayItem& item = list.emplace_back();
        item.kind = kind;
        item.rect = rect;
        item.colours[0] = colour;
        return item;
    };
    add(eKind::kSolid, {8, 8, 72, 40}, 0xC0204080);
    add(eKind::kTexture, {80, 8, 144, 72});
    cDisplayItem& gouraud = add(eKind::kGouraud, {152, 8, 216, 72});
    gouraud.colours[0] = 0xFFFF0000, gouraud.colours[1] = 0xFF00FF00, gouraud.colours[2] = 0xFF0000FF,
    gouraud.colours[3] = 0x80FFFFFF;
    cDisplayItem& two = add(eKind::kTwoTextures, {224, 8, 288, 72});
    // The left corners have full blue and the right corners none, so the blend runs from the glyph
    // texture at the left to the image at the right.
    two.colours[0] = two.colours[2] = 0xFF0000FF;
    two.colours[1] = two.colours[3] = 0xFF000000;
    add(eKind::kLineStrip, {8, 80, 72, 120}, 0xFFFFFF00);
    add(eKind::kGlyphs, {80, 80, 208, 96}, 0xFFFFFFFF).text = "Quillmoor";
    // A mask nested in a mask: only where both rectangles are is the shape drawn.
    add(eKind::kMaskBegin, {8, 128, 88, 208}).mode = 0;
    add(eKind::kMaskEnd);
    add(eKind::kMaskBegin, {40, 160, 120, 240}).mode = 1;
    add(eKind::kMaskEnd);
    // This rectangle covers both masks, so what shows is their overlap, x 40 to 88 and y 160 to
    // 208.
    add(eKind::kSolid, {0, 120, 128, 248}, 0xFF40C040);
    // Mode 2 takes the nested level away again with the same rectangle that added it; kMaskDisable
    // then ends masking for the items that follow.
    add(eKind::kMaskBegin, {40, 160, 120, 240}).mode = 2;
    add(eKind::kMaskEnd);
    add(eKind::kMaskDisable);
    add(eKind::kBlendPush).mode = kBlendMultiply;
    add(eKind::kTexture, {136, 128, 200, 192});
    add(eKind::kSolid, {160, 150, 220, 210}, 0x80FF8000);
    add(eKind::kBlendPop);
    cDisplayItem& place = add(eKind::kPlace3D);
    // Elements 12 to 14 are the translation, here 10 along z; the next rectangle is centred on the
    // clip's own origin.
    place.matrix[12] = 0.0f, place.matrix[13] = 0.0f, place.matrix[14] = 10.0f;
    add(eKind::kSolid, {-16, -16, 16, 16}, 0xFFFFFFFF);
    add(eKind::kEnd3D);
    return list;
}

cDisplayWalk::~cDisplayWalk() { Release(); }

void cDisplayWalk::Release()
{
    // Clearing the pointers afterwards makes a second call do nothing, so the destructor may
    // follow an explicit Release.
    if (mpRenderer)
    {
        if (mpImage)
            mpRenderer->ReleaseTexture(mpImage);
        if (mpGlyphs)
            mpRenderer->ReleaseTexture(mpGlyphs);
    }
    mpImage = mpGlyphs = nullptr;
    mpRenderer = nullptr;
}

void cDisplayWalk::Draw(IRenderer& renderer, const std::vector<const cDisplayList*>& lists,
                        const cDisplayTarget& target, const std::function<void(IRenderer&)>& after)
{
    // Textures cannot move between renderers, so a change of renderer returns the old pair first
    // and lets the block below make new ones.
    if (mpRenderer != &renderer)
    {
        Release();
        mpRenderer = &renderer;
    }
    if (!mpImage)
    {
        // A 4x4 checker of two colours, and an 8x8 A8 glyph cell with a one-texel border.
        uint32_t image[16];
        // Row plus column picks the colour: texel 5 is row 1, column 1, an even sum, so it gets
        // 0xFF305070; texel 6 gets the other.
        for (uint32_t i = 0; i < 16; ++i)
            image[i] = ((i / 4 + i % 4) & 1) ? 0xFFE0C060u : 0xFF305070u;
        uint8_t glyph[64];
        for (uint32_t i = 0; i < 64; ++i)
            glyph[i] = (i / 8 == 0 || i / 8 == 7 || i % 8 == 0 || i % 8 == 7) ? 0 : 0xFF;
        mpImage = renderer.CreateEmptyTexture();
        mpGlyphs = renderer.CreateEmptyTexture();
        if (mpImage)
            renderer.InitTexture(mpImage, 4, 4, reinterpret_cast<const uint8_t*>(image), 16, false);
        if (mpGlyphs)
            renderer.InitTexture(mpGlyphs, 8, 8, glyph, 8, true);
    }
    renderer.BeginDisplay(0, target, cRenderRect{0, 0, float(target.width), float(target.height)});
    // Null lists are skipped. Only the 3D placement is reset after the loop, so a list must pair
    // its own mask and blend items, or their state reaches the lists after it and the callback.
    for (const cDisplayList* list : lists)
        if (list)
            for (const cDisplayItem& item : *list)
                DrawItem(renderer, item);
    renderer.SetWorld3D(nullptr);
    if (after)
    {
        // The callback gets default transforms even when no item was drawn.
        renderer.SetMatrix(cRenderMatrix{});
        renderer.SetColorTransform(cColorTransform{});
        after(renderer);
    }
    renderer.EndDisplay();
}

void cDisplayWalk::Quad(IRenderer& renderer, const cRenderRect& r)
{
    // The corner order must match kQuadIndices. The caller sets the fill style beforehand.
    const cVertexXY16i vertices[4] = {{Coordinate(r.left), Coordinate(r.top)},
                                      {Coordinate(r.right), Coordinate(r.top)},
                                      {Coordinate(r.left), Coordinate(r.bottom)},
                                      {Coordinate(r.right), Coordinate(r.bottom)}};
    QuadVertices(renderer, vertices, eVertexFormat::kXY16i);
}

void cDisplayWalk::QuadVertices(IRenderer& renderer, const void* vertices, eVertexFormat format)
{
    renderer.SetVertexData(vertices, 4, format);
    renderer.SetIndexData(kQuadIndices, 6, eIndexFormat::k16);
    renderer.DrawIndexedTriList(0, 0, 4, 0, 2);
    // The vertices are usually a caller's local array, so the renderer must not keep the pointer
    // once this returns.
    renderer.SetVertexData(nullptr, 0, eVertexFormat::kNone);
    renderer.SetIndexData(nullptr, 0, eIndexFormat::kNone);
}

void cDisplayWalk::DrawItem(IRenderer& renderer, const cDisplayItem& item)
{
    using eKind = cDisplayItem::eKind;
    const cRenderRect& r = item.rect;
    // Each item starts from default transforms, while mask, blend and 3D state carry over from
    // earlier items.
    renderer.SetMatrix(cRenderMatrix{});
    renderer.SetColorTransform(cColorTransform{});
    switch (item.kind)
    {
    case eKind::kSolid:
        renderer.FillStyleColor(item.colours[0]);
        Quad(renderer, r);
        break;
    case eKind::kTexture:
        renderer.FillStyleBitmap(FillOf(mpImage, r));
        Quad(renderer, r);
        break;
    case eKind::kGouraud:
    case eKind::kTwoTextures:
    {
        // Corners in the order of item.colours and kQuadIndices, so colour i lands on corner i.
        const int16_t x[4] = {Coordinate(r.left), Coordinate(r.right), Coordinate(r.left), Coordinate(r.right)};
        const int16_t y[4] = {Coordinate(r.top), Coordinate(r.top), Coordinate(r.bottom), Coordinate(r.bottom)};
        if (item.kind == eKind::kGouraud)
        {
            cVertexXY16iC32 vertices[4];
            for (int i = 0; i < 4; ++i)
                vertices[i] = {x[i], y[i], item.colours[i]};
            renderer.FillStyleGouraud(eGouraudFill::kColour, nullptr, nullptr);
            QuadVertices(renderer, vertices, eVertexFormat::kXY16iC32);
        }
        else
        {
            cVertexXY16iCF32 vertices[4];
            // The vertex colour stays white; the item's colours go in the second colour field,
            // which steers the blend between the textures.
            for (int i = 0; i < 4; ++i)
                vertices[i] = {x[i], y[i], 0xFFFFFFFF, item.colours[i]};
            const cFillTexture first = FillOf(mpImage, r), second = FillOf(mpGlyphs, r);
            renderer.FillStyleGouraud(eGouraudFill::kTwoTextures, &first, &second);
            QuadVertices(renderer, vertices, eVertexFormat::kXY16iCF32);
        }
        break;
    }
    case eKind::kLineStrip:
    {
        // The first corner is repeated to close the outline: five points make the four segments
        // drawn below.
        const cVertexXY16i path[5] = {{Coordinate(r.left), Coordinate(r.top)},
                                      {Coordinate(r.right), Coordinate(r.top)},
                                      {Coordinate(r.right), Coordinate(r.bottom)},
                                      {Coordinate(r.left), Coordinate(r.bottom)},
                                      {Coordinate(r.left), Coordinate(r.top)}};
        renderer.LineStyleColor(item.colours[0]);
        renderer.SetVertexData(path, 5, eVertexFormat::kXY16i);
        renderer.DrawLineStrip(0, 4);
        renderer.SetVertexData(nullptr, 0, eVertexFormat::kNone);
        renderer.LineStyleDisable();
        break;
    }
    case eKind::kGlyphs:
    {
        std::vector<cBitmapDesc>& glyphs = mGlyphQuads;
        glyphs.clear();
        // The width is shared equally among the bytes of the text: nine letters over 128 units get
        // about 14.2 each, so from x = 80 the third spans about 108.4 to 122.7. Empty text avoids
        // a division by zero.
        const float cell = item.text.empty() ? 0.0f : (r.right - r.left) / float(item.text.size());
        for (size_t i = 0; i < item.text.size(); ++i)
            if (item.text[i] != ' ')
                glyphs.push_back(cBitmapDesc{{r.left + cell * float(i), r.top, r.left + cell * float(i + 1), r.bottom},
                                             {0, 0, 1, 1},
                                             item.colours[0]});
        // Text that is empty or all spaces leaves no quads, and the draw call is skipped.
        if (!glyphs.empty())
            renderer.DrawBitmaps(glyphs.data(), 0, uint32_t(glyphs.size()), mpGlyphs, cRenderMatrix{});
        break;
    }
    case eKind::kMaskBegin:
        // The mode is clamped to the three known values before the cast, so -1 acts as 0 and 7 as
        // 2.
        renderer.BeginSubmitMask(eMaskMode(std::clamp(item.mode, 0, 2)));
        // An item without width opens the mask but adds no shape of its own; items up to kMaskEnd
        // are then drawn while the mask is being submitted.
        if (item.rect.right > item.rect.left)
        {
            renderer.FillStyleColor(0xFFFFFFFF);
            Quad(renderer, r);
        }
        break;
    case eKind::kMaskEnd: renderer.EndSubmitMask(); break;
    case eKind::kMaskDisable: renderer.DisableMask(); break;
    case eKind::kBlendPush: renderer.PushBlendMode(item.mode); break;
    case eKind::kBlendPop: renderer.PopBlendMode(); break;
    // The placement stays in force until kEnd3D, another kPlace3D or the end of all the lists.
    case eKind::kPlace3D:
        renderer.SetPerspective3D(mProjection);
        renderer.SetView3D(mView);
        renderer.SetWorld3D(item.matrix);
        break;
    case eKind::kEnd3D: renderer.SetWorld3D(nullptr); break;
    }
}

} // namespace FlashKit
