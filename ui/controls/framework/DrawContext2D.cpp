/*
 * Turns drawing calls into vertex commands for one batch. Open starts the builder when it is first
 * needed, later calls append in call order, and TakeBatch closes it and hands the result over.
 * Clipping is done here on the geometry: rectangles are cut, other filled polygons go through
 * EmitClipped, textured primitives are dropped whole, and glyph quads are trimmed with a note of
 * what was cut. Text is laid out by a typesetter and then drawn as glyph quads. Colour and clip
 * are state kept between calls.
 */
#include "ui/controls/framework/DrawContext2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "text/TextEngine.h"
#include "text/fonts/Font.h"
#include "text/layout/LineLayout.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {

namespace {

// A convex polygon gains at most one corner per clip edge, so a quad comes to 4 + 4 = 8 at most.
constexpr uint32_t kClipCapacity = 8;

Vertex2D V(float x, float y, uint32_t colour, float u = 0.0f, float v = 0.0f)
{
    return {x, y, colour, u, v};
}

// Counts UTF-16 units, not characters. A length of 0 or more is taken as it is, even across zeros;
// a negative one counts up to the terminating zero.
size_t TextLength(const char16_t* text, int32_t length)
{
    if (!text)
        return 0;
    if (length >= 0)
        return size_t(length);
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

DrawContext2D::DrawContext2D(WindowManager* manager) : mpManager(manager) {}

DrawContext2D::~DrawContext2D() = default;

Renderable2DBuilder& DrawContext2D::Open()
{
    if (!mpBuilder)
        mpBuilder = &mBuilder;
    return *mpBuilder;
}

// Null when no builder was opened since the last call. The caller has to release the reference it
// gets.
Zo::COM::IRefCount* DrawContext2D::TakeBatch()
{
    if (!mpBuilder)
        return nullptr;
    Renderable2D* r = mpBuilder->Finish();
    mpBuilder = nullptr;
    // The caller's reference; the pool keeps its own.
    if (r)
        r->AddRef();
    return r;
}

void DrawContext2D::SetClipRect(bool on, const WinRect& rect)
{
    mbClip = on;
    if (on)
        mClip = rect;
}

void DrawContext2D::IntersectClipRect(const WinRect& r)
{
    if (!mbClip)
    {
        SetClipRect(true, r);
        return;
    }
    // Without this case max and min would turn 0..10 and 20..30 into a left edge of 20 and a right
    // edge of 10. The clip stays on, with an empty rectangle.
    if (r.mLeft >= mClip.mRight || mClip.mLeft >= r.mRight || r.mTop >= mClip.mBottom || mClip.mTop >= r.mBottom)
    {
        mClip = WinRect{};
        return;
    }
    mClip = {std::max(mClip.mLeft, r.mLeft), std::max(mClip.mTop, r.mTop), std::min(mClip.mRight, r.mRight),
             std::min(mClip.mBottom, r.mBottom)};
}

// Left and top edges belong to the clip, right and bottom ones don't: with 0..10, x = 0 is inside
// and x = 10 is outside. Callers check mbClip first, as mClip may be left over from an earlier
// clip.
bool DrawContext2D::Inside(float x, float y) const
{
    return mClip.mLeft <= x && x < mClip.mRight && mClip.mTop <= y && y < mClip.mBottom;
}

void DrawContext2D::DrawLine(float x1, float y1, float x2, float y2)
{
    Renderable2DBuilder& b = Open();
    b.BeginCommand(kPrimLines, nullptr);
    // Half a pixel moves whole coordinates to pixel centres, 3 to 3.5.
    b.AddVertex(V(x1 + 0.5f, y1 + 0.5f, mColor));
    b.AddVertex(V(x2 + 0.5f, y2 + 0.5f, mColor));
    b.EndVertices(2);
}

// The side strips leave out the corners, which the top and bottom strips already cover. A
// thickness of 2 on 100 by 50 gives two strips of 100 by 2 and two of 2 by 46. From half the
// height on, the sides have no height left and FillRect drops them.
void DrawContext2D::DrawFrame(float left, float top, float right, float bottom, float thickness)
{
    const float wx = std::min(thickness, right - left);
    const float wy = std::min(thickness, bottom - top);
    if (wx <= 0.0f || wy <= 0.0f)
        return;
    FillRect(left, top, right, top + wy);
    FillRect(left, bottom - wy, right, bottom);
    FillRect(left, top + wy, left + wx, bottom - wy);
    FillRect(right - wx, top + wy, right, bottom - wy);
}

void DrawContext2D::FillRect(float l, float t, float r, float b)
{
    if (mbClip)
    {
        l = std::max(l, mClip.mLeft);
        t = std::max(t, mClip.mTop);
        r = std::min(r, mClip.mRight);
        b = std::min(b, mClip.mBottom);
    }
    // Leaves before Open, so a rectangle clipped away doesn't start a batch.
    if (r - l <= 0.0f || b - t <= 0.0f)
        return;
    Renderable2DBuilder& builder = Open();
    builder.BeginCommand(kPrimQuads, nullptr);
    builder.AddVertex(V(l, t, mColor, 0, 0));
    builder.AddVertex(V(r, t, mColor, 1, 0));
    builder.AddVertex(V(r, b, mColor, 1, 1));
    builder.AddVertex(V(l, b, mColor, 0, 1));
    builder.EndVertices(4);
}

// Clipping a quad can leave 5 corners; the fan from corner 0 then makes 3 triangles with 9
// vertices. The polygon has to be convex for the fan to cover it exactly.
void DrawContext2D::EmitClipped(const Vertex2D* polygon, uint32_t count)
{
    Vertex2D out[kClipCapacity];
    const float rect[4] = {mClip.mLeft, mClip.mTop, mClip.mRight, mClip.mBottom};
    // An empty clip (as an intersection with an outside rect leaves) keeps everything out.
    if (mClip.Width() <= 0.0f || mClip.Height() <= 0.0f)
        return;
    // The count is capped at the size of out, so the loop below stays within the array.
    const uint32_t n = std::min(ClipPolygonToRect(rect, polygon, count, out, kClipCapacity), kClipCapacity);
    if (n < 3)
        return;
    Renderable2DBuilder& b = Open();
    b.BeginCommand(kPrimTriangles, nullptr);
    for (uint32_t i = 2; i < n; ++i)
    {
        b.AddVertex(out[0]);
        b.AddVertex(out[i - 1]);
        b.AddVertex(out[i]);
    }
    b.EndVertices(3 * (n - 2));
}

void DrawContext2D::FillQuad(const WinPoint& p1, const WinPoint& p2, const WinPoint& p3, const WinPoint& p4)
{
    const Vertex2D quad[4] = {V(p1.mX, p1.mY, mColor), V(p2.mX, p2.mY, mColor), V(p3.mX, p3.mY, mColor),
                              V(p4.mX, p4.mY, mColor)};
    // When the four corners are inside the rectangle, the whole quad is too and goes out
    // unchanged. Otherwise it is clipped and becomes triangles.
    if (!mbClip || (Inside(p1.mX, p1.mY) && Inside(p2.mX, p2.mY) && Inside(p3.mX, p3.mY) && Inside(p4.mX, p4.mY)))
    {
        Renderable2DBuilder& b = Open();
        b.BeginCommand(kPrimQuads, nullptr);
        for (const Vertex2D& v : quad)
            b.AddVertex(v);
        b.EndVertices(4);
        return;
    }
    EmitClipped(quad, 4);
}

void DrawContext2D::FillRectGradientH(const WinRect& rect, uint32_t left, uint32_t right)
{
    WinRect r = rect;
    if (mbClip)
        r = {std::max(r.mLeft, mClip.mLeft), std::max(r.mTop, mClip.mTop), std::min(r.mRight, mClip.mRight),
             std::min(r.mBottom, mClip.mBottom)};
    if (r.Width() <= 0.0f || r.Height() <= 0.0f)
        return;
    // Both colours pass through ModulateColor with the current colour, so SetColor still affects a
    // gradient.
    const uint32_t cl = ModulateColor(left, mColor), cr = ModulateColor(right, mColor);
    Renderable2DBuilder& b = Open();
    b.BeginCommand(kPrimQuads, nullptr);
    b.AddVertex(V(r.mLeft, r.mTop, cl));
    b.AddVertex(V(r.mRight, r.mTop, cr));
    b.AddVertex(V(r.mRight, r.mBottom, cr));
    b.AddVertex(V(r.mLeft, r.mBottom, cl));
    b.EndVertices(4);
}

void DrawContext2D::FillRectGradientV(const WinRect& rect, uint32_t top, uint32_t bottom)
{
    WinRect r = rect;
    if (mbClip)
        r = {std::max(r.mLeft, mClip.mLeft), std::max(r.mTop, mClip.mTop), std::min(r.mRight, mClip.mRight),
             std::min(r.mBottom, mClip.mBottom)};
    if (r.Width() <= 0.0f || r.Height() <= 0.0f)
        return;
    const uint32_t ct = ModulateColor(top, mColor), cb = ModulateColor(bottom, mColor);
    Renderable2DBuilder& b = Open();
    b.BeginCommand(kPrimQuads, nullptr);
    b.AddVertex(V(r.mLeft, r.mTop, ct));
    b.AddVertex(V(r.mRight, r.mTop, ct));
    b.AddVertex(V(r.mRight, r.mBottom, cb));
    b.AddVertex(V(r.mLeft, r.mBottom, cb));
    b.EndVertices(4);
}

void DrawContext2D::FillTriangleColours(const WinPoint& p1, uint32_t c1, const WinPoint& p2, uint32_t c2,
                                        const WinPoint& p3, uint32_t c3)
{
    const Vertex2D tri[3] = {V(p1.mX, p1.mY, ModulateColor(c1, mColor)), V(p2.mX, p2.mY, ModulateColor(c2, mColor)),
                             V(p3.mX, p3.mY, ModulateColor(c3, mColor))};
    if (!mbClip || (Inside(p1.mX, p1.mY) && Inside(p2.mX, p2.mY) && Inside(p3.mX, p3.mY)))
    {
        Renderable2DBuilder& b = Open();
        b.BeginCommand(kPrimTriangles, nullptr);
        for (const Vertex2D& v : tri)
            b.AddVertex(v);
        b.EndVertices(3);
        return;
    }
    EmitClipped(tri, 3);
}

void DrawContext2D::FillQuadColours(const WinPoint& p1, uint32_t c1, const WinPoint& p2, uint32_t c2,
                                    const WinPoint& p3, uint32_t c3, const WinPoint& p4, uint32_t c4)
{
    const Vertex2D v1 = V(p1.mX, p1.mY, ModulateColor(c1, mColor));
    const Vertex2D v2 = V(p2.mX, p2.mY, ModulateColor(c2, mColor));
    const Vertex2D v3 = V(p3.mX, p3.mY, ModulateColor(c3, mColor));
    const Vertex2D v4 = V(p4.mX, p4.mY, ModulateColor(c4, mColor));
    auto inside = [this](const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) {
        return Inside(a.mX, a.mY) && Inside(b.mX, b.mY) && Inside(c.mX, c.mY);
    };
    // The quad is split along the line from corner 2 to corner 4 and each half is tested by
    // itself, so a half that lies inside keeps its three vertices and only the other is clipped.
    const bool firstInside = !mbClip || inside(v1, v2, v4);
    const bool secondInside = !mbClip || inside(v4, v2, v3);
    Renderable2DBuilder& b = Open();
    if (firstInside && secondInside)
    {
        b.BeginCommand(kPrimQuads, nullptr);
        for (const Vertex2D* v : {&v1, &v2, &v3, &v4})
            b.AddVertex(*v);
        b.EndVertices(4);
        return;
    }
    const Vertex2D triangles[2][3] = {{v1, v2, v4}, {v4, v2, v3}};
    const bool inside2[2] = {firstInside, secondInside};
    for (int i = 0; i < 2; ++i)
    {
        if (inside2[i])
        {
            b.BeginCommand(kPrimTriangles, nullptr);
            for (const Vertex2D& v : triangles[i])
                b.AddVertex(v);
            b.EndVertices(3);
        }
        else
            EmitClipped(triangles[i], 3);
    }
}

namespace {

// With the clip on, one vertex outside drops the whole primitive of per vertices; nothing is cut,
// so texture coordinates need no correction. Vertex colours are used as given, without the
// context's colour.
void DrawTextured(DrawContext2D& dc, Renderable2DBuilder& b, const Vertex2D* vertices, int32_t count, uint32_t per,
                  uint32_t kind, Image* image, bool clip, const WinRect& clipRect)
{
    const ImageFields& f = image->Fields();
    for (int32_t p = 0; p < count; ++p)
    {
        const Vertex2D* first = vertices + size_t(p) * per;
        bool skip = false;
        for (uint32_t k = 0; clip && k < per; ++k)
            if (!(clipRect.mLeft <= first[k].mX && first[k].mX < clipRect.mRight && clipRect.mTop <= first[k].mY &&
                  first[k].mY < clipRect.mBottom))
                skip = true;
        if (skip)
            continue;
        b.BeginCommand(kind, image);
        for (uint32_t k = 0; k < per; ++k)
        {
            Vertex2D v = first[k];
            // The caller's 0..1 spans the image, whose origin and extent place it in the texture:
            // with origin 0.25 and extent 0.5, u = 1 becomes 0.75.
            v.mU = v.mU * f.mUExtent + f.mUOrigin;
            v.mV = v.mV * f.mVExtent + f.mVOrigin;
            b.AddVertex(v);
        }
        b.EndVertices(per);
    }
    (void)dc;
}

} // namespace

// vertices must hold three entries for each triangle.
void DrawContext2D::DrawTexturedTriangles(const Vertex2D* vertices, int32_t triangles, IClassObject* object)
{
    Image* image = AsImage(object);
    if (!image || !vertices || triangles <= 0)
        return;
    DrawTextured(*this, Open(), vertices, triangles, 3, kPrimTriangles, image, mbClip, mClip);
}

void DrawContext2D::DrawTexturedQuads(const Vertex2D* vertices, int32_t quads, IClassObject* object)
{
    Image* image = AsImage(object);
    if (!image || !vertices || quads <= 0)
        return;
    DrawTextured(*this, Open(), vertices, quads, 4, kPrimQuads, image, mbClip, mClip);
}

void DrawContext2D::DrawImage(const WinRect& dest, IClassObject* object, const WinRect& source)
{
    Image* image = AsImage(object);
    if (!image)
        return;
    const ImageFields& f = image->Fields();
    float uLeft = source.mLeft * f.mUExtent + f.mUOrigin;
    float uRight = source.mRight * f.mUExtent + f.mUOrigin;
    float vTop = source.mTop * f.mVExtent + f.mVOrigin;
    float vBottom = source.mBottom * f.mVExtent + f.mVOrigin;
    float l = dest.mLeft, t = dest.mTop, r = dest.mRight, b = dest.mBottom;
    if (mbClip)
    {
        // Keeps the two divisions below from a zero size.
        if (r - l <= 0.0f || b - t <= 0.0f)
            return;
        // Texture change per unit of width and height, taken before an edge moves. For a
        // destination of 0..100 showing u from 0 to 1, a clip starting at 25 moves the left edge
        // to 25 and uLeft to 0.25, so the visible part keeps its scale. A mirrored source gives a
        // negative du and works the same way.
        const float du = (uRight - uLeft) / (r - l);
        const float dv = (vBottom - vTop) / (b - t);
        if (l < mClip.mLeft)
        {
            uLeft += (mClip.mLeft - l) * du;
            l = mClip.mLeft;
        }
        if (r > mClip.mRight)
        {
            uRight -= (r - mClip.mRight) * du;
            r = mClip.mRight;
        }
        if (t < mClip.mTop)
        {
            vTop += (mClip.mTop - t) * dv;
            t = mClip.mTop;
        }
        if (b > mClip.mBottom)
        {
            vBottom -= (b - mClip.mBottom) * dv;
            b = mClip.mBottom;
        }
        // A destination outside the clip has its edges crossed by now.
        if (r - l <= 0.0f || b - t <= 0.0f)
            return;
    }
    Renderable2DBuilder& builder = Open();
    builder.BeginCommand(kPrimQuads, image);
    builder.AddVertex(V(l, t, mColor, uLeft, vTop));
    builder.AddVertex(V(r, t, mColor, uRight, vTop));
    builder.AddVertex(V(r, b, mColor, uRight, vBottom));
    builder.AddVertex(V(l, b, mColor, uLeft, vBottom));
    builder.EndVertices(4);
}

// The size comes from the whole image even when source picks a part, so half an image is stretched
// to the full size.
void DrawContext2D::DrawImageAt(float x, float y, IClassObject* object, const WinRect& source)
{
    Image* image = AsImage(object);
    if (!image)
        return;
    DrawImage({x, y, x + float(image->Fields().mWidth), y + float(image->Fields().mHeight)}, image, source);
}

void DrawContext2D::DrawImageWhole(float x, float y, IClassObject* image)
{
    DrawImageAt(x, y, image, WinRect{0.0f, 0.0f, 1.0f, 1.0f});
}

// ---- text -------------------------------------------------------------------------------

void DrawContext2D::EmitGlyphQuad(float l, float t, float r, float b, uint16_t id)
{
    GlyphRecord record{id, 0.0f, 0.0f};
    if (mbClip)
    {
        if (mClip.mLeft > l)
        {
            // The vertices keep corner coordinates 0 and 1 even when trimmed, so the record
            // carries the cut: a glyph from 10 with a clip at 13 starts at 13 with mClipLeft 3.
            record.mClipLeft = mClip.mLeft - l;
            l = mClip.mLeft;
        }
        if (mClip.mTop > t)
        {
            record.mClipTop = mClip.mTop - t;
            t = mClip.mTop;
        }
        r = std::min(r, mClip.mRight);
        b = std::min(b, mClip.mBottom);
        if (l > r || t > b)
        {
            // A glyph clipped away shrinks to zero size instead of being left out, because the
            // batch and EndVertices count on four vertices for each glyph of the run.
            r = l;
            b = t;
        }
    }
    Renderable2DBuilder& builder = Open();
    builder.AddGlyphRecord(record);
    builder.AddVertex(V(l, t, mColor, 0, 0));
    builder.AddVertex(V(r, t, mColor, 1, 0));
    builder.AddVertex(V(r, b, mColor, 1, 1));
    builder.AddVertex(V(l, b, mColor, 0, 1));
}

// ids and quads run in parallel. Neighbours with the same font share a batch, so fonts A, A, B
// give two batches with 2 and 1 glyphs.
void DrawContext2D::DrawGlyphRun(const uint16_t* ids, const ZoText::GlyphPosition* quads, int32_t count)
{
    if (!ids || !quads || count <= 0)
        return;
    Renderable2DBuilder& b = Open();
    int32_t i = 0;
    while (i < count)
    {
        ZoText::Font* page = quads[i].mFont;
        int32_t end = i + 1;
        while (end < count && quads[end].mFont == page)
            ++end;
        b.BeginCommand(kPrimQuads, GetGlyphAtlasImage());
        // This reference is for the batch record, which holds the page pointer.
        if (page)
            page->AddRef();
        // Both counts are read before the glyphs are added, so they mark where the batch begins.
        b.AddGlyphBatch({page, b.VertexCount(), b.GlyphRecordCount(), uint32_t(end - i), 0});
        for (int32_t k = i; k < end; ++k)
            EmitGlyphQuad(std::floor(quads[k].mLeft), std::floor(quads[k].mTop), std::floor(quads[k].mRight),
                          std::floor(quads[k].mBottom), ids[k]);
        b.EndVertices(uint32_t(end - i) * 4);
        i = end;
    }
}

void DrawContext2D::DrawGlyphs(const DrawGlyphRecord* records, int32_t count, const ZoText::TextStyle* style)
{
    if (!records || count <= 0)
        return;
    if (!style)
        style = GetDefaultTextStyle();
    ZoText::IFont* page = records[0].mpPage;
    // EmitGlyphQuad reads mColor, so the text colour is put there for the run and the caller's
    // colour restored at the end. A page with image format 32 is drawn in opaque white, which
    // leaves out both the style's colour and the caller's.
    const uint32_t saved = mColor;
    if (!(page && page->GetGlyphImageFormat() == 32))
        mColor = ModulateColor(style->mColor, mColor);
    else
        mColor = 0xFFFFFFFFu;
    Renderable2DBuilder& b = Open();
    b.BeginCommand(kPrimQuads, GetGlyphAtlasImage());
    if (page)
        page->AddRef();
    b.AddGlyphBatch({page, b.VertexCount(), b.GlyphRecordCount(), uint32_t(count), 0});
    for (int32_t k = 0; k < count; ++k)
        EmitGlyphQuad(std::floor(records[k].mLeft), std::floor(records[k].mTop), std::floor(records[k].mRight),
                      std::floor(records[k].mBottom), records[k].mGlyphId);
    b.EndVertices(uint32_t(count) * 4);
    mColor = saved;
}

void DrawContext2D::DrawTextLine(const ZoText::LineLayout& line)
{
    DrawGlyphRun(line.mGlyphIds.data(), line.mPositions.data(), int32_t(line.mGlyphIds.size()));
}

// The manager's typesetter comes first; the context makes its own only when there is none, and
// keeps it for later calls. State may be left over from earlier text, so DrawText resets it before
// use.
ZoText::Typesetter& DrawContext2D::Layout()
{
    if (mpManager)
        if (ZoText::Typesetter* layout = mpManager->GetTextLayout())
            return *layout;
    if (!mpOwnLayout)
        mpOwnLayout = std::make_unique<ZoText::Typesetter>();
    return *mpOwnLayout;
}

namespace {

// Glyph records of a laid-out line layout, for DrawGlyphs.
std::vector<DrawGlyphRecord> RecordsOf(const ZoText::LineLayout& line)
{
    std::vector<DrawGlyphRecord> records;
    records.reserve(line.mGlyphIds.size());
    for (size_t i = 0; i < line.mGlyphIds.size() && i < line.mPositions.size(); ++i)
    {
        const ZoText::GlyphPosition& p = line.mPositions[i];
        records.push_back({p.mFont, p.mLeft, p.mTop, p.mRight, p.mBottom, line.mGlyphIds[i]});
    }
    return records;
}

} // namespace

void DrawContext2D::DrawTextAt(float x, float y, const char16_t* text, int32_t length, const ZoText::TextStyle* style)
{
    const size_t n = TextLength(text, length);
    if (n == 0)
        return;
    if (!style)
        style = GetDefaultTextStyle();
    ZoText::Typesetter& layout = Layout();
    layout.LayoutSingleLine(text, uint32_t(n), x, y, style);
    const std::vector<DrawGlyphRecord> records = RecordsOf(layout.GetLineLayout());
    // One batch per page: DrawGlyphs takes the page of its first record.
    size_t i = 0;
    while (i < records.size())
    {
        size_t end = i + 1;
        while (end < records.size() && records[end].mpPage == records[i].mpPage)
            ++end;
        DrawGlyphs(records.data() + i, int32_t(end - i), style);
        i = end;
    }
}

void DrawContext2D::DrawTextInRect(float left, float top, float right, float bottom, const char16_t* text,
                                   int32_t length, const ZoText::TextStyle* style)
{
    const size_t n = TextLength(text, length);
    if (n == 0)
        return;
    if (!style)
        style = GetDefaultTextStyle();
    ZoText::LineLayout out;
    // out receives the laid-out glyphs, apart from the typesetter's own line, and its records are
    // then drawn in batches cut where the page changes.
    Layout().LayoutInRect(text, uint32_t(n), left, top, right, bottom, style, &out, ZoText::LineLayout::kAppendAll);
    const std::vector<DrawGlyphRecord> records = RecordsOf(out);
    size_t i = 0;
    while (i < records.size())
    {
        size_t end = i + 1;
        while (end < records.size() && records[end].mpPage == records[i].mpPage)
            ++end;
        DrawGlyphs(records.data() + i, int32_t(end - i), style);
        i = end;
    }
}

void DrawContext2D::DrawText(const WinRect& rect, const char16_t* text, int32_t length, const ZoText::TextStyle* style,
                             int32_t lineBreakMode, int32_t horizontalAlignment, int32_t verticalAlignment)
{
    const size_t n = TextLength(text, length);
    if (!style)
        style = GetDefaultTextStyle();
    ZoText::Typesetter& layout = Layout();
    layout.Reset(true);
    // copy is declared out here because used may point to it until the end of the function. The
    // caller's style stays unchanged.
    ZoText::TextStyle copy;
    const ZoText::TextStyle* used = style;
    if (lineBreakMode != kKeepLineBreak || horizontalAlignment != kKeepHorizontalAlign ||
        verticalAlignment != kKeepVerticalAlign)
    {
        copy = *style;
        if (lineBreakMode != kKeepLineBreak)
            copy.mWrap = uint32_t(lineBreakMode);
        if (horizontalAlignment != kKeepHorizontalAlign)
            copy.mTextAlign = horizontalAlignment;
        if (verticalAlignment != kKeepVerticalAlign)
            copy.mVAlign = verticalAlignment;
        used = &copy;
    }
    layout.SetStyle(used);
    const float width = rect.Width();
    const float height = rect.Height();
    const int32_t valign = used->mVAlign;
    if (used->mWrap == 0)
    {
        layout.SetSingleLine(true);
        layout.AddText(text, uint32_t(n));
        layout.SetBounds(width, rect.mLeft, rect.mTop);
        layout.ProcessLine();
        ZoText::LineLayout& line = layout.GetLineLayout();
        const float lineHeight = line.LineHeight();
        // A height of 40 and a line of 15 move the glyphs down by 25 for the bottom and by
        // floor(12.5) = 12 for the middle.
        if (valign == 2)
            line.OffsetGlyphs(0.0f, height - lineHeight);
        else if (valign == 1)
            line.OffsetGlyphs(0.0f, std::floor((height - lineHeight) * 0.5f));
        DrawTextLine(line);
        // The typesetter may be the manager's, so the mode is switched back for the next text.
        layout.SetSingleLine(false);
        return;
    }
    float top = rect.mTop;
    if (valign != 0)
    {
        // Where the first line goes depends on the height of all lines, so the text is laid out
        // twice: this pass only adds up line heights, the later one draws.
        layout.AddText(text, uint32_t(n));
        layout.SetBounds(width, rect.mLeft, rect.mTop);
        float total = 0.0f;
        while (layout.GetState() != ZoText::Typesetter::kStateFinished)
        {
            const uint32_t before = layout.GetLaidOutCount();
            layout.ProcessLine();
            total += layout.GetLineLayout().LineHeight();
            layout.NextLine(true);
            // Without this stop, a line that takes up no text would keep the loop going forever.
            if (layout.GetLaidOutCount() == before && layout.GetState() != ZoText::Typesetter::kStateFinished)
                break;
        }
        // With a rect top of 10, a height of 100 and 45 of text, the first line starts at 65 for
        // the bottom and at 10 + 27 = 37 for the middle. Text taller than the rectangle starts
        // above it.
        top = valign == 2 ? rect.mBottom - total : rect.mTop + std::floor((height - total) * 0.5f);
        // The measuring pass ran through the text, so style, text and bounds are given again. The
        // width is the same, so that the measured lines match the drawn ones.
        layout.Reset(true);
        layout.SetStyle(used);
    }
    layout.AddText(text, uint32_t(n));
    layout.SetBounds(width, rect.mLeft, top);
    while (layout.GetState() != ZoText::Typesetter::kStateFinished)
    {
        const uint32_t before = layout.GetLaidOutCount();
        layout.ProcessLine();
        DrawTextLine(layout.GetLineLayout());
        layout.NextLine(true);
        if (layout.GetLaidOutCount() == before && layout.GetState() != ZoText::Typesetter::kStateFinished)
            break;
    }
}

// ---- shadowed runs ----------------------------------------------------------------------

void DrawTextRunWithShadow(const ShadowParams& shadow, DrawContext2D& dc, const uint16_t* ids,
                           const ZoText::GlyphPosition* quads, uint32_t count, uint32_t colour, uint32_t first,
                           uint32_t marking)
{
    if (!ids || !quads || count == 0)
        return;
    // Static buffers keep their memory between calls, so only one call may run at a time.
    static std::vector<uint16_t> sIds;
    static std::vector<ZoText::GlyphPosition> sQuads;
    sIds.assign(ids, ids + count);
    sQuads.assign(quads, quads + count);
    ShadowParams q;
    ApplyShadowQuality(q, shadow, 0);
    const float rx = q.mRadiusX, ry = q.mRadiusY;
    // For radii of 2 and 2, d is about 3.83 and n is 9. The added 1 keeps both above zero when the
    // radii are 0.
    const float d = std::sqrt(rx * rx + ry * ry) + 1.0f;
    const float n = rx * rx + ry * ry + 1.0f;
    float px = 0.0f, py = 0.0f;
    // One shifted copy of the run is drawn per step, up to 5 by 5 = 25 for radii of 2, so the cost
    // grows with the square of the radius.
    for (float x = -rx; x <= rx; x += 1.0f)
        for (float y = -ry; y <= ry; y += 1.0f)
        {
            const float ox = x + q.mOffsetX, oy = y + q.mOffsetY;
            // This copy would lie exactly under the text. px and py stay as they are, so the next
            // move makes up for the skipped place.
            if (ox == 0.0f && oy == 0.0f)
                continue;
            // The copy is moved on from its last place: from (-1, -1) to (-1, 0) means dx 0 and dy
            // 1.
            const float dx = ox - px, dy = oy - py;
            for (ZoText::GlyphPosition& p : sQuads)
            {
                p.mX += dx, p.mLeft += dx, p.mRight += dx;
                p.mY += dy, p.mTop += dy, p.mBottom += dy;
            }
            px = ox, py = oy;
            // Strength falls with the distance from the shadow's centre: for radii of 2 the
            // bracket is 1 in the middle and 1 - 8/9, about 0.11, at the corners, before scale and
            // bias.
            const float alpha =
                std::clamp(q.mAlphaScale / d * (1.0f - (x * x + y * y) / n) + q.mAlphaBias, 0.0f, 1.0f);
            // The computed alpha replaces the top byte of the shadow colour: 0.5 gives 128, or
            // 0x80.
            dc.SetColor((uint32_t(std::lround(alpha * 255.0f)) << 24) | (q.mColor & 0xFFFFFFu));
            dc.DrawGlyphRun(sIds.data(), sQuads.data(), int32_t(count));
        }
    // The text goes last so that it covers its shadow. The context is left with the colour set
    // here, not with the one it had before the call.
    dc.SetColor(colour);
    // Only the low byte of marking and the low 16 bits of first count; a nonzero mark overrides
    // colour.
    if (marking & 0xFF)
        dc.SetColor((first & 0xFFFF) == 0xFFFF ? 0xFF00FF00u : 0xFFFF0000u);
    dc.DrawGlyphRun(ids, quads, int32_t(count));
}

} // namespace Zo::AxlWin
