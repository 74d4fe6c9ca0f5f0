#pragma once
// SliderDrawable: the standard look of sliders. The thumb (part 1) is a four-cell image strip
// (disabled, normal, highlighted, pressed) or a code-drawn button face; the track (part 2) an
// image nine-sliced around its middle pixel or a sunken groove a third of the cross size,
// horizontal unless the visual state has 0x80. Part 0 is not drawn. Plain counts.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class DrawContext2D;
class Image;

inline constexpr uint32_t kCID_SliderDrawable = 0xEF034604u;
inline constexpr uint32_t kIID_ISliderDrawable = 0x4F00A9EBu;

struct SliderDrawableFields
{
    Image* mpImages[3] = {};
};

class SliderDrawable final : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    SliderDrawable() = default;
    ~SliderDrawable();

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_SliderDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    // Part in the third argument: the image's size, the thumb's width a quarter of it;
    // false without an image.
    bool GetDimensions(float size[2], uint32_t state, uint32_t part) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);

    // ISliderDrawable
    IDrawable* GetDrawable() { return this; }
    // Counted; indexes above 2 are ignored.
    void SetImage(uint32_t index, Image* image);
    Image* GetImage(uint32_t index) const { return index < 3 ? mF.mpImages[index] : nullptr; }

private:
    SliderDrawableFields mF;
    tRefCount<false> mCount;
};

bool RegisterSliderDrawable();

} // namespace Zo::AxlWin
