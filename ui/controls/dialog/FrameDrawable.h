#pragma once
// FrameDrawable: paints a window as a filled rectangle inside a code-drawn frame (solid,
// dotted, dashed, sunken, raised, etched, ridged, outlined) with a thickness per edge and a
// frame style and colour per visual state. An entry for a state that is not set (style 0 in
// entries 1 to 7) falls back to a related state's, and in the end to the normal entry.
// Layouts attach it to any window; it has no parameter interface. Plain counts.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class DrawContext2D;

inline constexpr uint32_t kCID_FrameDrawable = 0x030D54B9u;
inline constexpr uint32_t kIID_FrameDrawable = 0x030D54ACu;

// Frame styles.
enum : int32_t
{
    kFrameSolid = 0,
    kFrameNone = 1,
    kFrameSolid2 = 2,
    kFrameDotted = 3,
    kFrameDashed = 4,
    kFrameSunken = 5,
    kFrameRaised = 6,
    kFrameEtched = 7,
    kFrameRidge = 8,
    kFrameRaisedOutlined = 9,
    kFrameSunkenLined = 10,
};

// Serialized as the structure 0x030D5FC6 (member 1 style, member 2 colour).
struct FrameStyleEntry
{
    int32_t mStyle = 0;
    uint32_t mColor = 0;
};

struct FrameDrawableFields
{
    Margins mThickness{1.0f, 1.0f, 1.0f, 1.0f};
    FrameStyleEntry mEntries[8] = {{kFrameSolid2, 0xFFFFFFFFu}};
};

class FrameDrawable final : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    FrameDrawable() = default;
    ~FrameDrawable() = default;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_FrameDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    bool GetDimensions(float[2], uint32_t, uint32_t) override { return false; }
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);
    // The index of the entry a visual state draws with.
    uint32_t SelectEntry(uint32_t visualState) const;

    FrameStyleEntry& Entry(uint32_t index) { return mF.mEntries[index & 7]; }
    Margins& Thickness() { return mF.mThickness; }
    uint32_t GetOutlineColor() const { return mOutline; }
    void SetOutlineColor(uint32_t argb) { mOutline = argb; }

private:
    FrameDrawableFields mF;
    uint32_t mOutline = 0xFF000000u;
    tRefCount<false> mCount;
};

// The factory (RegisterControlClasses registers it).
bool RegisterFrameDrawable();

} // namespace Zo::AxlWin
