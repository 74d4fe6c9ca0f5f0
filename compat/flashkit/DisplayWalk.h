#pragma once
// The headless kit's display: each movie carries a display list of shapes in its own simple
// form, and the walk draws the lists of the container and its loaded movies through the
// renderer interface, as the kit's player would draw a frame: solid, textured, Gouraud and
// two-texture fills, line strips, glyph lists from an A8 glyph texture, nested masks, blend
// sections and clips placed in 3D.

#include "compat/flashkit/KitRenderer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FlashKit {

struct cDisplayItem
{
    enum class eKind : uint32_t
    {
        kSolid,       // rect in colours[0]
        kTexture,     // rect showing the walk's image texture
        kGouraud,     // rect with a colour at each corner (top left, top right, bottom left, bottom right)
        kTwoTextures, // rect blending the image texture toward the glyph texture by the corners' blue
        kLineStrip,   // the rect's outline in colours[0]
        kGlyphs,      // text in colours[0], one glyph quad a character across rect
        kMaskBegin,   // mode: 0 new, 1 nested level added, 2 removed
        kMaskEnd,
        kMaskDisable,
        kBlendPush, // mode: the kit's blend mode
        kBlendPop,
        kPlace3D, // matrix: the clip's world matrix; later shapes are placed in 3D
        kEnd3D,
    };
    eKind kind = eKind::kSolid;
    cRenderRect rect;
    uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int32_t mode = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::string text;
};
using cDisplayList = std::vector<cDisplayItem>;

// One of every kind the walk draws: a solid rectangle, a textured quad, a Gouraud fill, a
// two-texture blend, a line strip, a line of glyphs, a mask nested in a mask, a multiply
// section and a clip placed in 3D.
cDisplayList SampleDisplayList();

class cDisplayWalk
{
public:
    cDisplayWalk() = default;
    ~cDisplayWalk();
    cDisplayWalk(const cDisplayWalk&) = delete;
    cDisplayWalk& operator=(const cDisplayWalk&) = delete;

    // Draws the lists in order inside one display of the target's whole size (transparent
    // background), then what after draws (the movies' players) in the same display. The
    // textures are made through the renderer the first time.
    void Draw(IRenderer& renderer, const std::vector<const cDisplayList*>& lists, const cDisplayTarget& target,
              const std::function<void(IRenderer&)>& after = {});
    // Gives the textures back to the renderer that made them.
    void Release();

private:
    void DrawItem(IRenderer& renderer, const cDisplayItem& item);
    void Quad(IRenderer& renderer, const cRenderRect& rect);
    // Draws four vertices of the format as two triangles, then unsets the data.
    void QuadVertices(IRenderer& renderer, const void* vertices, eVertexFormat format);

    IRenderer* mpRenderer = nullptr;
    cKitTexture* mpImage = nullptr;
    cKitTexture* mpGlyphs = nullptr;
    float mProjection[16] = {};
    float mView[16] = {};
    std::vector<cBitmapDesc> mGlyphQuads; // reused by every line of glyphs, frame after frame
};

} // namespace FlashKit
