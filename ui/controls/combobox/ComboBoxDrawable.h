#pragma once
// The standard look of combo boxes: an optional image per part (0 background, 1 text area,
// 2 button as a strip of four state columns) and, without one, a bevelled panel in the fill
// colour, the button with a black downward triangle. Plain counts.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class DrawContext2D;
class Image;

inline constexpr uint32_t kCID_ComboBoxDrawable = 0x2F552CCEu;
inline constexpr uint32_t kIID_IComboBoxDrawable = 0xEF552A8Du;
inline constexpr uint32_t kPropComboBoxImages = 0x2F591E33u;

enum : uint32_t
{
    kComboPartBackground = 0,
    kComboPartText = 1,
    kComboPartButton = 2,
    kComboPartCount = 3,
};

struct ComboBoxDrawableFields
{
    Image* mpImages[kComboPartCount] = {};
};

class ComboBoxDrawable : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    ComboBoxDrawable() = default;
    ~ComboBoxDrawable() override;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ComboBoxDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    // Only the button with an image: a quarter of its width by its height.
    bool GetDimensions(float size[2], uint32_t state, uint32_t part) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);
    IDrawable* GetDrawable() { return this; }
    Image* GetImage(uint32_t part) const { return part < kComboPartCount ? mF.mpImages[part] : nullptr; }
    // Counted; a part above 2 is ignored.
    void SetImage(uint32_t part, Image* image);

private:
    ComboBoxDrawableFields mF;
    tRefCount<false> mCount;
};

bool RegisterComboBoxDrawable();

} // namespace Zo::AxlWin
