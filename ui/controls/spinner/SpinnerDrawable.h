#pragma once
// SpinnerDrawable: the standard look of spinners. Each arrow button (parts 1 increment and
// 2 decrement) is a four-cell image strip (disabled, normal, highlighted, pressed) or, without
// an image, a bevelled button with an arrow triangle: right and left for a horizontal spinner,
// up and down for a vertical one (0x80 in the visual state). The value area (part 0) is never
// drawn. Plain counts.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class DrawContext2D;
class Image;

inline constexpr uint32_t kCID_SpinnerDrawable = 0xEF063C4Au;
inline constexpr uint32_t kIID_ISpinnerDrawable = 0x6F0631DFu;

struct SpinnerDrawableFields
{
    Image* mpImages[3] = {};
};

class SpinnerDrawable final : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    SpinnerDrawable() = default;
    ~SpinnerDrawable();

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_SpinnerDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    // Part in the third argument: a quarter of the image's width and its height; false for
    // part 0, parts above 2 and parts without an image.
    bool GetDimensions(float size[2], uint32_t state, uint32_t part) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);

    // ISpinnerDrawable
    IDrawable* GetDrawable() { return this; }
    // Counted; indexes above 2 are ignored.
    void SetImage(uint32_t index, Image* image);
    Image* GetImage(uint32_t index) const { return index < 3 ? mF.mpImages[index] : nullptr; }

private:
    SpinnerDrawableFields mF;
    tRefCount<false> mCount;
};

bool RegisterSpinnerDrawable();

} // namespace Zo::AxlWin
