#pragma once
// DialogDrawable: the standard look of dialogs. The body is an image (stretched, tiled or
// nine-sliced) or a flat colour, the title bar an image cut into two caps and a stretched
// middle or a flat light band, the four borders flat grey bands. Images of the borders and
// corners are kept and serialized but drawn by nobody; the frame parts report a fixed size
// of 3. Plain counts.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class DrawContext2D;
class Image;

inline constexpr uint32_t kCID_DialogDrawable = 0x6F0C7AEAu;
// The view by which dialogs recognise their standard drawable.
inline constexpr uint32_t kIID_IDialogDrawable = 0x6F0C6FF6u;
inline constexpr uint32_t kDialogPartCount = 10;

// Body image modes.
enum : uint32_t
{
    kDialogImageStretched = 0,
    kDialogImageTiled = 1,
    kDialogImageNineSliceStretched = 2,
    kDialogImageNineSliceTiled = 3,
};

struct DialogDrawableFields
{
    Image* mpImages[kDialogPartCount] = {};
    uint32_t mBodyColor = 0xFF7F7F7Fu;
    uint32_t mImageMode = kDialogImageStretched;
};

class DialogDrawable final : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    DialogDrawable() = default;
    ~DialogDrawable();

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_DialogDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    // Part in the third argument: 0 the body image's size (false without one), 1 the title
    // height (its image's, else 20; the width is left as it was), 2 and 3 width 3, 4 and 5
    // height 3, 6 to 9 both 3; false for other parts.
    bool GetDimensions(float size[2], uint32_t state, uint32_t part) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);

    // IDialogDrawable
    IDrawable* GetDrawable() { return this; }
    // Counted; parts above 9 are ignored.
    void SetImage(uint32_t part, Image* image);
    Image* GetImage(uint32_t part) const { return part < kDialogPartCount ? mF.mpImages[part] : nullptr; }
    uint32_t GetBodyColor() const { return mF.mBodyColor; }
    void SetBodyColor(uint32_t argb) { mF.mBodyColor = argb; }
    uint32_t GetImageMode() const { return mF.mImageMode; }
    // Modes above 3 are ignored.
    void SetImageMode(uint32_t mode);

private:
    DialogDrawableFields mF;
    tRefCount<false> mCount;
};

bool RegisterDialogDrawable();

} // namespace Zo::AxlWin
