#pragma once
// What a window paints its face with: a drawable is handed the window's area (0, 0, width,
// height of its real area) and its draw state, paints into the paint context's draw context,
// answers hit tests when it owns a hit mask and reports the natural size of its picture.
// Drawables count references plainly (UI thread only).

#include <cstdint>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/WinRect.h"

namespace Zo::AxlWin {

class PaintContext;

// Attribute a drawable answers non-zero when its hit test decides the window's.
inline constexpr uint32_t kAttrDrawableHitTests = 0x019C46FBu;

// {visual state, part index (0 for a window's own face), fill colour, shade colour}.
struct DrawState
{
    uint32_t mVisualState = 0;
    uint32_t mPart = 0;
    uint32_t mFillColor = 0;
    uint32_t mShadeColor = 0;
};

class IDrawable : public IClassObject
{
public:
    virtual void Paint(PaintContext* context, const WinRect& area, const DrawState& state) = 0;
    // point in the area's own units, origin at its top left.
    virtual bool HitTest(const WinRect& area, const int32_t point[2], const DrawState& state) = 0;
    // The natural width and height of the picture; false when there is none.
    virtual bool GetDimensions(float size[2], uint32_t state, uint32_t ignored) = 0;
    // False for ids the drawable does not know.
    virtual bool GetAttribute(uint32_t id, uint32_t& value) = 0;
};

} // namespace Zo::AxlWin
