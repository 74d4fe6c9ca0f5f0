#pragma once
// The 2D draw context: the only drawing interface windows and drawables see. It keeps a
// current colour and an optional clip rectangle and turns each call into vertices and draw
// commands of its batch builder; nothing is drawn at once. TakeBatch closes the batch into a
// Renderable2D. Rects clip by clamping; quads and triangles that cross the clip edge go
// through the polygon clipper; lines are never clipped. Text is recorded as glyph quads whose
// places in the glyph atlas are found when the batch is drawn.

#include <cstdint>
#include <memory>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/IDrawContext2D.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinRect.h"

namespace ZoText {
class LineLayout;
class Typesetter;
struct GlyphPosition;
struct TextStyle;
} // namespace ZoText

namespace Zo::AxlWin {

class Image;
class WindowManager;
struct ShadowParams;

struct WinPoint
{
    float mX = 0.0f;
    float mY = 0.0f;
};

// A glyph of a laid-out text: its page, its quad and its id.
struct DrawGlyphRecord
{
    ZoText::IFont* mpPage = nullptr;
    float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
    uint16_t mGlyphId = 0;
};

// Line-break mode, horizontal and vertical alignment values of DrawText that keep the style's.
inline constexpr int32_t kKeepLineBreak = 5;
inline constexpr int32_t kKeepHorizontalAlign = 4;
inline constexpr int32_t kKeepVerticalAlign = 3;

class DrawContext2D final : public IDrawContext2D
{
public:
    explicit DrawContext2D(WindowManager* manager = nullptr);
    ~DrawContext2D() override;
    DrawContext2D(const DrawContext2D&) = delete;
    DrawContext2D& operator=(const DrawContext2D&) = delete;

    void SetColor(uint32_t argb) override { mColor = argb; }
    uint32_t GetColor() override { return mColor; }
    bool GetClipRect(WinRect& out) override
    {
        out = mClip;
        return mbClip;
    }
    void SetClipRect(bool on, const WinRect& rect) override;
    void IntersectClipRect(const WinRect& rect);

    void DrawLine(float x1, float y1, float x2, float y2);
    void DrawFrame(float left, float top, float right, float bottom, float thickness);
    void FillRect(float left, float top, float right, float bottom) override;
    void FillQuad(const WinPoint& p1, const WinPoint& p2, const WinPoint& p3, const WinPoint& p4);
    void FillRectGradientH(const WinRect& rect, uint32_t left, uint32_t right);
    void FillRectGradientV(const WinRect& rect, uint32_t top, uint32_t bottom);
    void FillQuadColours(const WinPoint& p1, uint32_t c1, const WinPoint& p2, uint32_t c2, const WinPoint& p3,
                         uint32_t c3, const WinPoint& p4, uint32_t c4);
    void FillTriangleColours(const WinPoint& p1, uint32_t c1, const WinPoint& p2, uint32_t c2, const WinPoint& p3,
                             uint32_t c3);
    // Vertices keep their position and colour; u and v map through the image's shown part.
    void DrawTexturedTriangles(const Vertex2D* vertices, int32_t triangles, IClassObject* image);
    void DrawTexturedQuads(const Vertex2D* vertices, int32_t quads, IClassObject* image);
    // source in the image's own units (0..1 over its shown part).
    void DrawImage(const WinRect& destination, IClassObject* image, const WinRect& source);
    void DrawImageAt(float x, float y, IClassObject* image, const WinRect& source);
    void DrawImageWhole(float x, float y, IClassObject* image);

    // Text: length -1 runs to the terminating 0; a null style is the default style.
    void DrawText(const WinRect& rect, const char16_t* text, int32_t length, const ZoText::TextStyle* style,
                  int32_t lineBreakMode, int32_t horizontalAlignment, int32_t verticalAlignment);
    void DrawTextAt(float x, float y, const char16_t* text, int32_t length, const ZoText::TextStyle* style);
    void DrawTextInRect(float left, float top, float right, float bottom, const char16_t* text, int32_t length,
                        const ZoText::TextStyle* style);
    void DrawTextLine(const ZoText::LineLayout& line);
    void DrawGlyphRun(const uint16_t* ids, const ZoText::GlyphPosition* quads, int32_t count);
    void DrawGlyphs(const DrawGlyphRecord* records, int32_t count, const ZoText::TextStyle* style);

    Zo::COM::IRefCount* TakeBatch() override;
    DrawContext2D* AsDrawContext2D() override { return this; }

    Renderable2DBuilder& Builder() { return mBuilder; }
    bool BatchOpen() const { return mpBuilder != nullptr; }

private:
    Renderable2DBuilder& Open();
    bool Inside(float x, float y) const;
    void EmitClipped(const Vertex2D* polygon, uint32_t count);
    void EmitGlyphQuad(float left, float top, float right, float bottom, uint16_t id);
    ZoText::Typesetter& Layout();

    Renderable2DBuilder* mpBuilder = nullptr;
    WindowManager* mpManager;
    uint32_t mColor = 0xFFFFFFFFu;
    bool mbClip = false;
    WinRect mClip;
    Renderable2DBuilder mBuilder;
    std::unique_ptr<ZoText::Typesetter> mpOwnLayout;
};

// Draws a glyph run with the soft shadow of the shadow parameters (quality index 0) under it,
// then the run itself in colour; with the low byte of marking set, a text starting with
// U+FFFF draws in 0xFF00FF00 and any other in 0xFFFF0000.
void DrawTextRunWithShadow(const ShadowParams& shadow, DrawContext2D& dc, const uint16_t* ids,
                           const ZoText::GlyphPosition* quads, uint32_t count, uint32_t colour, uint32_t first,
                           uint32_t marking);

} // namespace Zo::AxlWin
