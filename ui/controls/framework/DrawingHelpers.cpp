/*
 * Turns images, gradient frames and panels into draw calls on a DrawContext2D and keeps nothing
 * between calls. The tilers lay out a grid or strip of equal tiles and send each one through
 * DrawImagePartClipped, which cuts the target and the uv rect together, so an edge tile is cropped
 * and not squeezed. The nine-slice pair shares one routine that stretches the corners and either
 * stretches or tiles the edges and centre. The bevel panel and the focus ring are both built from
 * the same four-quad frame. The image calls draw nothing for a null image.
 */
#include "ui/controls/framework/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/ShadowParams.h"

namespace Zo::AxlWin {

namespace {

constexpr WinRect kWhole{0.0f, 0.0f, 1.0f, 1.0f};

// The inner rect gives the two cut lines per axis as positions within the part, so the right
// border is 1 - inner.mRight wide. An image 30 wide, with the whole uv, scale 1 and inner from 1/3
// to 2/3, puts x1 at 10 from the left edge and x2 at 10 from the right. The borders keep that size
// however large dest is; the middle takes up the rest.
void NineSlice(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image, const WinRect& inner,
               float scaleX, float scaleY, bool tiled)
{
    if (!image)
        return;
    const float uw = uv.mRight - uv.mLeft, vh = uv.mBottom - uv.mTop;
    const float pw = float(image->Fields().mWidth) * uw * scaleX;
    const float ph = float(image->Fields().mHeight) * vh * scaleY;
    float x1 = dest.mLeft + inner.mLeft * pw;
    float y1 = dest.mTop + inner.mTop * ph;
    float x2 = dest.mRight - (1.0f - inner.mRight) * pw;
    float y2 = dest.mBottom - (1.0f - inner.mBottom) * ph;
    // When dest is too small for both borders the cut lines would cross, so they meet halfway.
    // With dest 0 to 12 and borders of 10, x1 = 10 and x2 = 2 both become 6. The corners are then
    // squeezed, since their uv rects stay whole.
    if (x1 > x2)
        x1 = x2 = (x1 + x2) / 2.0f;
    if (y1 > y2)
        y1 = y2 = (y1 + y2) / 2.0f;
    const float su1 = uv.mLeft + uw * inner.mLeft, su2 = uv.mLeft + uw * inner.mRight;
    const float sv1 = uv.mTop + vh * inner.mTop, sv2 = uv.mTop + vh * inner.mBottom;
    auto stretched = [&](const WinRect& d, const WinRect& part) { dc.DrawImage(d, image, part); };
    stretched({dest.mLeft, dest.mTop, x1, y1}, {uv.mLeft, uv.mTop, su1, sv1});
    stretched({x2, dest.mTop, dest.mRight, y1}, {su2, uv.mTop, uv.mRight, sv1});
    stretched({dest.mLeft, y2, x1, dest.mBottom}, {uv.mLeft, sv2, su1, uv.mBottom});
    stretched({x2, y2, dest.mRight, dest.mBottom}, {su2, sv2, uv.mRight, uv.mBottom});
    // Collapsed cut lines are equal, so the width is exactly 0 here and the top and bottom strips
    // drop out.
    if (x2 - x1 > 0.0f)
    {
        const WinRect top{x1, dest.mTop, x2, y1}, topUv{su1, uv.mTop, su2, sv1};
        const WinRect bottom{x1, y2, x2, dest.mBottom}, bottomUv{su1, sv2, su2, uv.mBottom};
        if (tiled)
        {
            // An edge repeats along its length only and is fitted to the border across it. The
            // first tile starts at the corner and the last one is cut at the far corner.
            DrawImagePartTiledX(dc, top, topUv, image, scaleX, 0.0f);
            DrawImagePartTiledX(dc, bottom, bottomUv, image, scaleX, 0.0f);
        }
        else
        {
            stretched(top, topUv);
            stretched(bottom, bottomUv);
        }
    }
    if (y2 - y1 > 0.0f)
    {
        const WinRect left{dest.mLeft, y1, x1, y2}, leftUv{uv.mLeft, sv1, su1, sv2};
        const WinRect right{x2, y1, dest.mRight, y2}, rightUv{su2, sv1, uv.mRight, sv2};
        if (tiled)
        {
            DrawImagePartTiledY(dc, left, leftUv, image, scaleY, 0.0f);
            DrawImagePartTiledY(dc, right, rightUv, image, scaleY, 0.0f);
        }
        else
        {
            stretched(left, leftUv);
            stretched(right, rightUv);
        }
    }
    // A centre collapsed on either axis has nothing to show.
    if (x2 - x1 > 0.0f && y2 - y1 > 0.0f)
    {
        const WinRect centre{x1, y1, x2, y2}, centreUv{su1, sv1, su2, sv2};
        if (tiled)
            DrawImagePartTiled(dc, centre, centreUv, image, scaleX, scaleY, 0.0f, 0.0f);
        else
            stretched(centre, centreUv);
    }
}

} // namespace

// Shifts the offset by whole tiles so that the first tile begins at or before the edge and leaves
// no gap. With a tile of 16, an offset of 5 gives -11, -20 gives -4 and 16 gives 0. The tile must
// not be 0; the tilers below return before the call when it is under 1.
float TileStart(float o, float tile)
{
    if (o > 0.0f)
        return o - std::ceil(o / tile) * tile;
    return o + std::floor(-o / tile) * tile;
}

void DrawImagePartClipped(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image,
                          const WinRect& limit)
{
    if (!image)
        return;
    // A target wholly inside the limit needs no cutting. This comes before the size check, so a
    // target thinner than one unit is still drawn when it fits.
    if (limit.mLeft <= dest.mLeft && dest.mRight <= limit.mRight && limit.mTop <= dest.mTop &&
        dest.mBottom <= limit.mBottom)
    {
        dc.DrawImage(dest, image, uv);
        return;
    }
    const float w = dest.Width(), h = dest.Height();
    // The size is a divisor below, so a target that needs cutting and is under one unit on either
    // axis is skipped.
    if (w < 1.0f || h < 1.0f)
        return;
    const WinRect r{std::max(dest.mLeft, limit.mLeft), std::max(dest.mTop, limit.mTop),
                    std::min(dest.mRight, limit.mRight), std::min(dest.mBottom, limit.mBottom)};
    if (r.Width() <= 0.0f || r.Height() <= 0.0f)
        return;
    // The visible piece as fractions of the target, carried over to the uv rect so that the image
    // keeps its scale. A target from 0 to 100 cut to 25 to 75 shows the part from 0.25 to 0.75.
    const float u0 = (r.mLeft - dest.mLeft) / w, v0 = (r.mTop - dest.mTop) / h;
    const float u1 = (r.mRight - dest.mLeft) / w, v1 = (r.mBottom - dest.mTop) / h;
    const float uw = uv.mRight - uv.mLeft, vh = uv.mBottom - uv.mTop;
    dc.DrawImage(r, image, {uv.mLeft + u0 * uw, uv.mTop + v0 * vh, uv.mLeft + u1 * uw, uv.mTop + v1 * vh});
}

void DrawImageClipped(DrawContext2D& dc, const WinRect& dest, Image* image, const WinRect& limit)
{
    DrawImagePartClipped(dc, dest, kWhole, image, limit);
}

void DrawImagePartTiled(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image, float scaleX,
                        float scaleY, float offsetX, float offsetY)
{
    if (!image)
        return;
    const float tw = float(image->Fields().mWidth) * scaleX * (uv.mRight - uv.mLeft);
    const float th = float(image->Fields().mHeight) * scaleY * (uv.mBottom - uv.mTop);
    // The loops advance by the tile size: a zero or negative size would never reach the end, and a
    // tiny one would take a huge number of draws.
    if (tw < 1.0f || th < 1.0f)
        return;
    const float ox = TileStart(offsetX, tw), oy = TileStart(offsetY, th);
    // Tiles run from the shifted start until one would begin past the far edge, each cut to dest.
    // For a width of 40, a tile of 16 and an offset of 5 they start at -11, 5, 21 and 37, and the
    // first and last are cropped.
    for (float y = dest.mTop + oy; y < dest.mBottom; y += th)
        for (float x = dest.mLeft + ox; x < dest.mRight; x += tw)
            DrawImagePartClipped(dc, {x, y, x + tw, y + th}, uv, image, dest);
}

void DrawImageTiled(DrawContext2D& dc, const WinRect& dest, Image* image, float scaleX, float scaleY, float offsetX,
                    float offsetY)
{
    DrawImagePartTiled(dc, dest, kWhole, image, scaleX, scaleY, offsetX, offsetY);
}

// Only the width sets the tile size; each tile spans the full height of dest, so the image's own
// height plays no part.
void DrawImagePartTiledX(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image, float scaleX,
                         float offsetX)
{
    if (!image)
        return;
    const float tw = float(image->Fields().mWidth) * scaleX * (uv.mRight - uv.mLeft);
    if (tw < 1.0f)
        return;
    for (float x = dest.mLeft + TileStart(offsetX, tw); x < dest.mRight; x += tw)
        DrawImagePartClipped(dc, {x, dest.mTop, x + tw, dest.mBottom}, uv, image, dest);
}

// The vertical counterpart: the scaled height sets the step and each tile spans the full width of
// dest.
void DrawImagePartTiledY(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image, float scaleY,
                         float offsetY)
{
    if (!image)
        return;
    const float th = float(image->Fields().mHeight) * scaleY * (uv.mBottom - uv.mTop);
    if (th < 1.0f)
        return;
    for (float y = dest.mTop + TileStart(offsetY, th); y < dest.mBottom; y += th)
        DrawImagePartClipped(dc, {dest.mLeft, y, dest.mRight, y + th}, uv, image, dest);
}

void DrawImageNineSliceTiled(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image,
                             const WinRect& inner, float scaleX, float scaleY)
{
    NineSlice(dc, dest, uv, image, inner, scaleX, scaleY, true);
}

void DrawImageNineSliceStretched(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image,
                                 const WinRect& inner, float scaleX, float scaleY)
{
    NineSlice(dc, dest, uv, image, inner, scaleX, scaleY, false);
}

void DrawBevelQuads(DrawContext2D& dc, const WinRect& o, const WinRect& i, const uint32_t oc[4], const uint32_t ic[4])
{
    // Returns only when both sizes are 0; a rect with one zero side still goes through.
    if (o.Width() == 0.0f && o.Height() == 0.0f)
        return;
    const WinPoint otl{o.mLeft, o.mTop}, otr{o.mRight, o.mTop}, obr{o.mRight, o.mBottom}, obl{o.mLeft, o.mBottom};
    const WinPoint itl{i.mLeft, i.mTop}, itr{i.mRight, i.mTop}, ibr{i.mRight, i.mBottom}, ibl{i.mLeft, i.mBottom};
    // Each side is a quad between an outer edge and the inner edge facing it, and neighbours share
    // the diagonal between their corners. Outer corners take the outer colour of the side and
    // inner corners the inner one. With inner inside outer, all four quads wind the same way.
    dc.FillQuadColours(otl, oc[0], itl, ic[0], ibl, ic[0], obl, oc[0]);
    dc.FillQuadColours(otl, oc[1], otr, oc[1], itr, ic[1], itl, ic[1]);
    dc.FillQuadColours(otr, oc[2], obr, oc[2], ibr, ic[2], itr, ic[2]);
    dc.FillQuadColours(obl, oc[3], ibl, ic[3], ibr, ic[3], obr, oc[3]);
}

void DrawBevelPanel(DrawContext2D& dc, const WinRect& rect, uint32_t c, uint32_t look)
{
    const WinRect inner{rect.mLeft + 3.0f, rect.mTop + 3.0f, rect.mRight - 3.0f, rect.mBottom - 3.0f};
    // White and black keep the alpha of the panel colour: 0x80204060 gives 0x80FFFFFF and
    // 0x80000000.
    const uint32_t white = c | 0x00FFFFFFu;
    const uint32_t black = c & 0xFF000000u;
    const uint32_t grey = 0xFF7F7F7Fu;
    // A look of 0xA splits into style 2 and the sunken bit.
    const uint32_t s = look & 7;
    const bool sunken = (look & 8) != 0;
    uint32_t base = c;
    uint32_t edges[4] = {};
    // Light comes from the top left: white is mixed into the left and top edges, black into the
    // right and bottom. The pressed variant swaps the two.
    auto raised = [&](uint32_t b) {
        edges[0] = MixColor(b, white, 0.6f);
        edges[1] = MixColor(b, white, 0.9f);
        edges[2] = MixColor(b, black, 0.4f);
        edges[3] = MixColor(b, black, 0.7f);
    };
    auto pressed = [&](uint32_t b) {
        edges[0] = MixColor(b, black, 0.4f);
        edges[1] = MixColor(b, black, 0.7f);
        edges[2] = MixColor(b, white, 0.4f);
        edges[3] = MixColor(b, white, 0.7f);
    };
    // Tested before the sunken bit matters, so looks 1 and 9 draw alike.
    if (s == 1)
    {
        base = MixColor(c, grey, 0.2f);
        edges[0] = MixColor(base, white, 0.2f);
        edges[1] = MixColor(base, white, 0.3f);
        edges[2] = MixColor(base, black, 0.2f);
        edges[3] = MixColor(base, black, 0.3f);
    }
    else if (!sunken && s == 0)
        raised(base);
    else if (!sunken && s == 2)
    {
        base = MixColor(c, white, 0.4f);
        raised(base);
    }
    else if ((!sunken && s == 3) || (sunken && (s == 0 || s == 3)))
    {
        base = MixColor(c, black, 0.1f);
        pressed(base);
    }
    else if (sunken && s == 2)
        pressed(base);
    else
    {
        // Styles 4 to 7 have no look of their own: a flat panel in the colour.
        edges[0] = edges[1] = edges[2] = edges[3] = base;
    }
    // The bevel ends in the face colour on its inner side, so it runs into the fill without a
    // seam.
    const uint32_t innerColors[4] = {base, base, base, base};
    DrawBevelQuads(dc, rect, inner, edges, innerColors);
    dc.SetColor(base);
    dc.FillRect(inner.mLeft, inner.mTop, inner.mRight, inner.mBottom);
}

// Two frames make one soft band outside the rect: the colour rises from clear at the rect to solid
// at half the width, then falls back to clear. With a width of 6 it is strongest 3 units out and
// gone at 6. The inside of the rect is not painted.
void DrawFocusRing(DrawContext2D& dc, const WinRect& rect, uint32_t color, float w)
{
    const float h = w * 0.5f;
    const WinRect half{rect.mLeft - h, rect.mTop - h, rect.mRight + h, rect.mBottom + h};
    const WinRect full{rect.mLeft - w, rect.mTop - w, rect.mRight + w, rect.mBottom + w};
    const uint32_t solid[4] = {color, color, color, color};
    const uint32_t clear[4] = {0, 0, 0, 0};
    DrawBevelQuads(dc, half, rect, solid, clear);
    DrawBevelQuads(dc, full, half, clear, solid);
}

} // namespace Zo::AxlWin
