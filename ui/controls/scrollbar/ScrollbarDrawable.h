#pragma once
// The standard look of scroll bars: one optional image per part (the arrows and the thumb
// as strips of four state columns, the track as one image) and, for parts without an image,
// a bevelled box with a black arrow triangle, or a grey track. The part index comes in the
// draw state's second word; 0x80 in the visual state marks a vertical bar. Plain counts.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class DrawContext2D;
class Image;

inline constexpr uint32_t kCID_ScrollbarDrawable = 0x0F034637u;
// The view scroll bars lay their parts out with.
inline constexpr uint32_t kIID_IScrollbarDrawable = 0xEEF3AF8Cu;

// Parts of a scroll bar.
enum : uint32_t
{
    kPartBackground = 0,
    kPartLineUp = 1,
    kPartPageUp = 2,
    kPartThumb = 3,
    kPartTrack = 4,
    kPartPageDown = 5,
    kPartLineDown = 6,
    kPartCount = 7,
};

struct ScrollbarDrawableFields
{
    Image* mpImages[kPartCount] = {};
};

class ScrollbarDrawable : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    ScrollbarDrawable() = default;
    ~ScrollbarDrawable() override;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ScrollbarDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    // The size of the part's image (the arrows' and the thumb's width a quarter of it); part
    // in the third argument; false without an image.
    bool GetDimensions(float size[2], uint32_t state, uint32_t part) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    virtual void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);
    Image* GetImage(uint32_t part) const { return part < kPartCount ? mF.mpImages[part] : nullptr; }
    // Counted.
    void SetImage(uint32_t part, Image* image);

private:
    ScrollbarDrawableFields mF;
    tRefCount<false> mCount;
};

// The state column (0 to 3) of a four-column strip for a visual state.
uint32_t StateColumn(uint32_t visualState);

// The code-drawn face of a control's button (scroll-bar arrows and thumbs, spinner buttons,
// slider thumbs): look 3 a flat face inset 1 in a one-pixel dark frame, any other look a
// raised two-pixel bevel round a face (lighter for look 2).
void DrawArrowButtonBevel(DrawContext2D& dc, const WinRect& rect, uint32_t look);
// The inner rectangle of a nine-slice image that keeps only its middle pixel stretching.
WinRect CentrePixelInner(const Image& image);

} // namespace Zo::AxlWin
