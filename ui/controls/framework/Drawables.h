#pragma once
// The framework's general drawables: ImageDrawable (one image aligned and scaled inside the
// area, stretched, tiled or nine-sliced) and StdDrawable (eight state images with stretch,
// tile or nine-slice drawing, an optional hit mask and, without images, a code-drawn bevel
// panel). Both may draw a soft shadow under their picture. A drawable keeps no per-window
// state: one may serve several windows. Plain reference counts (UI thread only).

#include <cmath>
#include <cstdint>

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class HitMaskResource;
class Image;

inline constexpr uint32_t kIID_IImageDrawable = 0xEF3C47CFu;
inline constexpr uint32_t kIID_IStdDrawable = 0x103C1908u;
inline constexpr uint32_t kCID_ImageDrawable = 0xCF3C4EAEu;
inline constexpr uint32_t kCID_StdDrawable = 0xB03C196Fu;

// The image-reference accessor of image properties: each element's Image view, counted.
extern const PropertyAccessor kImagePropertyAccessor;
// The hit-mask accessor of "hitmask" properties.
extern const PropertyAccessor kHitMaskPropertyAccessor;
// The accessor of object properties holding drawables.
extern const PropertyAccessor kDrawablePropertyAccessor;

// Draws a picture through draw(dx, dy) once per shadow pass (colour set for the pass), then
// at its place in white. authored: the drawable's shadow, adjusted by quality index 0.
template <typename Draw>
void PaintShadowPasses(DrawContext2D& dc, const ShadowParams& authored, Draw&& draw)
{
    ShadowParams p;
    ApplyShadowQuality(p, authored, 0);
    const float rx = p.mRadiusX, ry = p.mRadiusY;
    const float d = std::sqrt(rx * rx + ry * ry) + 1.0f;
    const float n = rx * rx + ry * ry + 1.0f;
    for (float x = -rx; x <= rx; x += 1.0f)
        for (float y = -ry; y <= ry; y += 1.0f)
        {
            const float dx = std::floor(x + p.mOffsetX), dy = std::floor(y + p.mOffsetY);
            if (dx == 0.0f && dy == 0.0f)
                continue;
            float alpha = p.mAlphaScale / d * (1.0f - (x * x + y * y) / n) + p.mAlphaBias;
            alpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
            dc.SetColor((uint32_t(std::lround(alpha * 255.0f)) << 24) | (p.mColor & 0xFFFFFFu));
            draw(dx, dy);
        }
    dc.SetColor(0xFFFFFFFFu);
    draw(0.0f, 0.0f);
}


struct ImageDrawableFields
{
    float mScale = 1.0f;
    uint32_t mFlags = 0;
    uint32_t mDrawMode = 0;
    uint32_t mHorizontalAlignment = 3;
    uint32_t mVerticalAlignment = 3;
    Image* mpImage = nullptr;
    ShadowParams mShadow;
    class ImageDrawable* mpOwner = nullptr;
};

class ImageDrawable final : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    ImageDrawable();
    ~ImageDrawable();

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ImageDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    void PaintInto(DrawContext2D& dc, const WinRect& area);
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    bool GetDimensions(float size[2], uint32_t state, uint32_t ignored) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    IDrawable* GetDrawable() { return this; }
    void SetImage(Image* image);
    Image* GetImage() const { return mF.mpImage; }
    uint32_t GetFlags() const { return mF.mFlags; }
    void SetFlags(uint32_t flags) { mF.mFlags = flags; }
    void SetFlag(uint32_t mask, bool on) { SetFlags(on ? mF.mFlags | mask : mF.mFlags & ~mask); }
    void SetDrawMode(uint32_t mode) { mF.mDrawMode = mode; }
    uint32_t GetDrawMode() const { return mF.mDrawMode; }
    void SetScale(float scale) { mF.mScale = scale; }
    float GetScale() const { return mF.mScale; }
    void SetHorizontalAlignment(uint32_t a) { mF.mHorizontalAlignment = a; }
    uint32_t GetHorizontalAlignment() const { return mF.mHorizontalAlignment; }
    void SetVerticalAlignment(uint32_t a) { mF.mVerticalAlignment = a; }
    uint32_t GetVerticalAlignment() const { return mF.mVerticalAlignment; }
    ShadowParams& Shadow() { return mF.mShadow; }

private:
    ImageDrawableFields mF;
    tRefCount<false> mCount;
};

struct StdDrawableFields
{
    Image* mpImages[8] = {};
    uint32_t mDrawMode = 1;
    float mMargins[4] = {1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3};
    float mScale[2] = {1.0f, 1.0f};
    HitMaskResource* mpHitMask = nullptr;
    float mFocusRingWidth = 6.0f;
    ShadowParams mShadow;
    class StdDrawable* mpOwner = nullptr;
};

class StdDrawable final : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    StdDrawable();
    ~StdDrawable();

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_StdDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);
    bool HitTest(const WinRect& area, const int32_t point[2], const DrawState& state) override;
    bool GetDimensions(float size[2], uint32_t state, uint32_t ignored) override;
    // 0x019C46FB: 1 with a hit mask, else 0.
    bool GetAttribute(uint32_t id, uint32_t& value) override;

    // The image a visual state draws (null: none).
    Image* SelectImage(uint32_t state) const;
    Image* GetImage(uint32_t index) const { return index < 8 ? mF.mpImages[index] : nullptr; }
    void SetImage(uint32_t index, Image* image);
    uint32_t GetDrawMode() const { return mF.mDrawMode; }
    void SetDrawMode(uint32_t mode) { mF.mDrawMode = mode; }
    const float* GetMargins() const { return mF.mMargins; }
    void SetMargins(const float margins[4]);
    const float* GetScale() const { return mF.mScale; }
    void SetScale(const float scale[2]);
    HitMaskResource* GetHitMask() const { return mF.mpHitMask; }
    void SetHitMask(HitMaskResource* mask);
    float GetFocusRingWidth() const { return mF.mFocusRingWidth; }
    void SetFocusRingWidth(float width) { mF.mFocusRingWidth = width; }
    ShadowParams& Shadow() { return mF.mShadow; }

private:
    StdDrawableFields mF;
    tRefCount<false> mCount;
};

// Registers the ImageDrawable and StdDrawable factories (RegisterCoreClasses does).
bool RegisterDrawableClasses();

} // namespace Zo::AxlWin
