#pragma once
// Drawing helpers of drawables and controls: an image stretched into a rect but cut to a
// limit, tiled images with a scale and an offset, nine-slice images with stretched or tiled
// edges and centre, four-sided gradient frames, the bevelled panel that stands in for a
// missing button image and the soft focus ring. Rects are (left, top, right, bottom); uv
// rects run from 0 to 1 over the image; an image's tile size is its own size in pixels.

#include <cstdint>

#include "ui/controls/framework/WinRect.h"

namespace Zo::AxlWin {

class DrawContext2D;
class Image;

void DrawImageClipped(DrawContext2D& dc, const WinRect& dest, Image* image, const WinRect& limit);
void DrawImagePartClipped(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image,
                          const WinRect& limit);
void DrawImageTiled(DrawContext2D& dc, const WinRect& dest, Image* image, float scaleX, float scaleY, float offsetX,
                    float offsetY);
void DrawImagePartTiled(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image, float scaleX,
                        float scaleY, float offsetX, float offsetY);
void DrawImagePartTiledX(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image, float scaleX,
                         float offsetX);
void DrawImagePartTiledY(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image, float scaleY,
                         float offsetY);
// inner: the borders as fractions of the part (left, top, right, bottom).
void DrawImageNineSliceTiled(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image,
                             const WinRect& inner, float scaleX, float scaleY);
void DrawImageNineSliceStretched(DrawContext2D& dc, const WinRect& dest, const WinRect& uv, Image* image,
                                 const WinRect& inner, float scaleX, float scaleY);
// Colour index 0 left, 1 top, 2 right, 3 bottom.
void DrawBevelQuads(DrawContext2D& dc, const WinRect& outer, const WinRect& inner, const uint32_t outerColors[4],
                    const uint32_t innerColors[4]);
// A panel with a 3-unit bevel; look: the low three bits the style (0 normal, 1 disabled,
// 2 highlighted, 3 pressed), 0x8 sunken.
void DrawBevelPanel(DrawContext2D& dc, const WinRect& rect, uint32_t color, uint32_t look);
void DrawFocusRing(DrawContext2D& dc, const WinRect& rect, uint32_t color, float width);

// The first tile's offset brought into (-tile, 0].
float TileStart(float offset, float tile);

} // namespace Zo::AxlWin
