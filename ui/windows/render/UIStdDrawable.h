#pragma once
// cOVUIStdDrawable: the game's drawable of buttons and framed windows. It keeps one image
// description per window state (eight slots and a default), each with up to two images (the
// second drawn over the first), their colours, scales and offsets, and two soft-edge effects
// that draw an image many times at small offsets with falling alpha (a glow or a drop
// shadow). A state without its own description shows the default; missing values of a
// description come from the default; without any image the framework's default frame shows.
//
// Main thread only.

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/controls/framework/WinRect.h"

#include <cstdint>

namespace Zo::AxlWin {
class DrawContext2D;
class Image;
} // namespace Zo::AxlWin

namespace OV::UI {

inline constexpr uint32_t kCID_UIStdDrawableImageInfo = 0x0540037Eu;
inline constexpr uint32_t kCID_UIStdDrawable = 0x053EB32Au;
inline constexpr uint32_t kIID_UIStdDrawable = 0x053EB526u;
inline constexpr uint32_t kDefaultStateSlot = 8;
// Where an effect applies.
inline constexpr uint32_t kEffectBothImages = 1, kEffectFirstImage = 2, kEffectSecondImage = 3;

// A soft-edge effect: radius and strength levels (1-9) and what they set.
struct UISoftEdge
{
    uint32_t mRadiusLevel = 0;
    uint32_t mStrengthLevel = 0;
    uint32_t mWord = 3;
    float mOffset[2] = {0.0f, 0.0f};
    float mRadius[2] = {0.0f, 0.0f};
    float mBase = 0.0f;
    float mStrength = 0.0f;
    uint32_t mColor = 0; // RGB in the low 24 bits

    // Level k of 1-9 sets both radii to k; other levels only store the level.
    void SetRadiusLevel(uint32_t level);
    // Level k of 1-9 sets (base, strength) from the strength table.
    void SetStrengthLevel(uint32_t level);
};

struct UIStdDrawableImageFields
{
    Zo::AxlWin::Image* mpImage = nullptr;        // 1
    Zo::AxlWin::Image* mpOverlay = nullptr;      // 2
    uint32_t mColor = 0xFFFFFFFFu;               // 3
    uint32_t mOverlayColor = 0xFFFFFFFFu;        // 4
    uint32_t mOverlayFit = 1;                    // 5
    uint32_t mEffectAWhere = kEffectBothImages;  // 8
    uint32_t mEffectBWhere = kEffectBothImages;  // 9
    float mScale[2] = {1.0f, 1.0f};              // 12
    float mOffset[2] = {0.0f, 0.0f};             // 13
    float mOverlayScale[2] = {1.0f, 1.0f};       // 6
    float mOverlayOffset[2] = {0.0f, 0.0f};      // 7
    UISoftEdge mEffectA;                         // 10
    UISoftEdge mEffectB;                         // 11
};

class cOVUIStdDrawableImageInfo final : public Zo::AxlWin::ISerializable
{
public:
    static const Zo::AxlWin::TypeRecord& Record();
    static cOVUIStdDrawableImageInfo* Create();

    cOVUIStdDrawableImageInfo();
    ~cOVUIStdDrawableImageInfo() override;
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UIStdDrawableImageInfo; }

    UIStdDrawableImageFields& Fields() { return mF; }
    const UIStdDrawableImageFields& Fields() const { return mF; }
    // Counted swaps.
    void SetImage(Zo::AxlWin::Image* image);
    void SetOverlay(Zo::AxlWin::Image* image);
    // The values of another description (images counted).
    void CopyFrom(const cOVUIStdDrawableImageInfo& other);
    // The effects' levels again (after a layout set their fields).
    void ApplyLevels();

private:
    UIStdDrawableImageFields mF;
    Zo::AxlWin::tRefCount<false> mCount;
};

class cOVUIStdDrawable final : public Zo::AxlWin::IDrawable, public Zo::AxlWin::ISerializable
{
public:
    struct Fields
    {
        uint32_t mDrawStyle = 1; // 1 stretched, 2-4 the framework's sliced and tiled styles
        float mMargins[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float mSlices[4] = {1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3};
    };
    static const Zo::AxlWin::TypeRecord& Record();
    static cOVUIStdDrawable* Create();

    cOVUIStdDrawable();
    ~cOVUIStdDrawable() override;
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UIStdDrawable; }

    void Paint(Zo::AxlWin::PaintContext* context, const Zo::AxlWin::WinRect& area,
               const Zo::AxlWin::DrawState& state) override;
    void PaintInto(Zo::AxlWin::DrawContext2D& dc, const Zo::AxlWin::WinRect& area, const Zo::AxlWin::DrawState& state);
    bool HitTest(const Zo::AxlWin::WinRect& area, const int32_t point[2], const Zo::AxlWin::DrawState& state) override;
    bool GetDimensions(float size[2], uint32_t state, uint32_t ignored) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    // The description of the state flags (4: the default; else slot (flags & 3), + 4 with
    // flag 8; an empty slot shows the default). With out, the chosen one is copied there with
    // its missing images and unset effects taken from the default.
    cOVUIStdDrawableImageInfo* GetStateInfo(uint32_t flags, cOVUIStdDrawableImageInfo* out = nullptr);
    // Slots 0-7 and the default (8).
    bool SetStateImage(uint32_t slot, Zo::AxlWin::Image* image);
    bool SetStateOverlayImage(uint32_t slot, Zo::AxlWin::Image* image);
    cOVUIStdDrawableImageInfo* GetSlot(uint32_t slot) const { return slot < 8 ? mpSlots[slot] : nullptr; }
    cOVUIStdDrawableImageInfo& GetDefault() { return *mpDefault; }
    // The first image's size in pixels of the state's description; false without image.
    bool GetImageSize(uint32_t flags, int32_t& width, int32_t& height);
    // After a layout was read: levels again, empty slots take the default, the default takes
    // slot 0's values.
    void FinishLoad();
    Fields& GetFields() { return mF; }

private:
    void SetSlotImage(uint32_t slot, Zo::AxlWin::Image* image, bool overlay);
    void FollowSlot0();
    void DrawEntry(Zo::AxlWin::DrawContext2D& dc, const Zo::AxlWin::WinRect& area,
                   const cOVUIStdDrawableImageInfo& info, uint32_t index, const UISoftEdge* effect);
    void DrawImage(Zo::AxlWin::DrawContext2D& dc, const Zo::AxlWin::WinRect& area,
                   const cOVUIStdDrawableImageInfo& info, uint32_t index, uint32_t color);

    Fields mF;
    cOVUIStdDrawableImageInfo* mpDefault;
    cOVUIStdDrawableImageInfo* mpSlots[8] = {};
    uint32_t mLastFlags = 0;
    Zo::AxlWin::WinRect mLastArea;
    float mInverseSize[2] = {0.0f, 0.0f};
    float mPixelScale[2] = {1.0f, 1.0f};
    bool mCustomDefault = false;
    Zo::AxlWin::tRefCount<false> mCount;
};

// The factories of both classes for the game's class table.
Zo::IClassFactory* UIStdDrawableFactory();
Zo::IClassFactory* UIStdDrawableImageInfoFactory();

} // namespace OV::UI
