/*
 * Paints a control's background from images chosen by visual state. A drawable owns one default
 * description and a set of optional slot descriptions, each with an image, an overlay, placement
 * and two soft-edge effects. GetStateInfo maps state flags to a slot and fills its gaps from the
 * default; PaintInto draws the merged copy, effects first, or a bevel panel when there is no
 * image. Setting an image or finishing a load goes through FollowSlot0, which keeps the default
 * equal to slot 0 until a default image is set explicitly.
 */
#include "ui/windows/render/UIStdDrawable.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/windows/core/GameWindowClasses.h"

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/DrawingHelpers.h"
#include "ui/controls/framework/IDrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

// (base, strength) of the strength levels 1-9.
constexpr float kStrengthTable[9][2] = {{0.0004f, 0.25f}, {0.0003f, 0.5f}, {0.0002f, 0.75f},
                                        {0.0001f, 1.0f},  {0.0f, 1.25f},   {0.0f, 1.5f},
                                        {0.0f, 1.85f},    {0.0f, 2.35f},   {0.0f, 3.15f}};

void InfoPostLoad(ISerializable* object)
{
    static_cast<cOVUIStdDrawableImageInfo*>(object)->ApplyLevels();
}

using InfoFields = UIStdDrawableImageFields;
// The offsets count from the start of the fields struct, which matches GetClassDescriptor handing
// out the address of mF and not of the object. A new entry must keep to the same base.
const PropertyDescriptor kInfoProperties[] = {
    {"Image", &kImagePropertyAccessor, 1, kTypeObject, offsetof(InfoFields, mpImage), 1},
    {"Overlay", &kImagePropertyAccessor, 2, kTypeObject, offsetof(InfoFields, mpOverlay), 1},
    {"Color", nullptr, 3, kTypeUInt32, offsetof(InfoFields, mColor), 1},
    {"OverlayColor", nullptr, 4, kTypeUInt32, offsetof(InfoFields, mOverlayColor), 1},
    {"OverlayFit", nullptr, 5, kTypeUInt32, offsetof(InfoFields, mOverlayFit), 1},
    {"OverlayScale", nullptr, 6, kTypePointF, offsetof(InfoFields, mOverlayScale), 1},
    {"OverlayOffset", nullptr, 7, kTypePointF, offsetof(InfoFields, mOverlayOffset), 1},
    {"EffectAWhere", nullptr, 8, kTypeUInt32, offsetof(InfoFields, mEffectAWhere), 1},
    {"EffectBWhere", nullptr, 9, kTypeUInt32, offsetof(InfoFields, mEffectBWhere), 1},
    {"Scale", nullptr, 12, kTypePointF, offsetof(InfoFields, mScale), 1},
    {"Offset", nullptr, 13, kTypePointF, offsetof(InfoFields, mOffset), 1},
};
const TypeRecord kInfoRecord{kRecordClass, kCID_UIStdDrawableImageInfo, sizeof(InfoFields), kInfoProperties,
                             uint32_t(std::size(kInfoProperties)), nullptr, nullptr, &InfoPostLoad};

void DrawablePostLoad(ISerializable* object)
{
    static_cast<cOVUIStdDrawable*>(object)->FinishLoad();
}

using DrawableFields = cOVUIStdDrawable::Fields;
const PropertyDescriptor kDrawableProperties[] = {
    {"DrawStyle", nullptr, 0xEF3C000Au, kTypeUInt32, offsetof(DrawableFields, mDrawStyle), 1},
    {"Margins", nullptr, 0xEF3C000Cu, kTypeRectF, offsetof(DrawableFields, mMargins), 1},
    {"Slices", nullptr, 0x0540FF01u, kTypeRectF, offsetof(DrawableFields, mSlices), 1},
};
const TypeRecord kDrawableRecord{kRecordClass, kCID_UIStdDrawable, sizeof(DrawableFields), kDrawableProperties,
                                 uint32_t(std::size(kDrawableProperties)), nullptr, nullptr, &DrawablePostLoad};

tGameWindowClassFactory<cOVUIStdDrawableImageInfo> gInfoFactory(kCID_UIStdDrawableImageInfo,
                                                                "cOVUIStdDrawableImageInfo",
                                                                "AxlWin/cOVUIStdDrawableImageInfo", 8,
                                                                kIID_ISerializable);
tGameWindowClassFactory<cOVUIStdDrawable> gDrawableFactory(kCID_UIStdDrawable, "cOVUIStdDrawable",
                                                           "AxlWin/cOVUIStdDrawable", 8, kIID_IDrawable);

// Whether an effect applies to image index 0 or 1.
bool Applies(uint32_t where, uint32_t index)
{
    // A value that is none of the three constants matches neither image, which switches the effect
    // off.
    return where == kEffectBothImages || (where == kEffectFirstImage && index == 0) ||
           (where == kEffectSecondImage && index == 1);
}

WinRect Moved(const WinRect& r, float dx, float dy)
{
    return {r.mLeft + dx, r.mTop + dy, r.mRight + dx, r.mBottom + dy};
}

} // namespace

// The level is stored even when it is outside 1-9, but the radius then keeps its earlier value.
// Level 3 gives a radius of 3 on both axes; level 0 is what GetStateInfo reads as unset.
void UISoftEdge::SetRadiusLevel(uint32_t level)
{
    mRadiusLevel = level;
    if (level >= 1 && level <= 9)
        mRadius[0] = mRadius[1] = float(level);
}

// Looks base and strength up together, so level 2 gives 0.0003 and 0.5. Outside 1-9 only the level
// changes, which also keeps the table index in range.
void UISoftEdge::SetStrengthLevel(uint32_t level)
{
    mStrengthLevel = level;
    if (level >= 1 && level <= 9) {
        mBase = kStrengthTable[level - 1][0];
        mStrength = kStrengthTable[level - 1][1];
    }
}

const TypeRecord& cOVUIStdDrawableImageInfo::Record()
{
    return kInfoRecord;
}

// The caller takes the first reference itself: the drawable's constructor, FollowSlot0 and
// PaintInto each call AddRef right after a successful Create and balance it with one Release.
cOVUIStdDrawableImageInfo* cOVUIStdDrawableImageInfo::Create()
{
    return NewAllocated<cOVUIStdDrawableImageInfo>("AxlWin/cOVUIStdDrawableImageInfo", GetAllocator());
}

cOVUIStdDrawableImageInfo::cOVUIStdDrawableImageInfo()
{
    mF.mEffectA.SetStrengthLevel(2);
    mF.mEffectB.SetStrengthLevel(2);
}

cOVUIStdDrawableImageInfo::~cOVUIStdDrawableImageInfo()
{
    // Both image pointers are raw members that hold a reference, so they have to be given back by
    // hand.
    zostl::IntrusivePtrReset(mF.mpImage);
    zostl::IntrusivePtrReset(mF.mpOverlay);
}

int32_t cOVUIStdDrawableImageInfo::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* cOVUIStdDrawableImageInfo::AsInterface(uint32_t id)
{
    if (id == kIID_ISerializable || id == kIID_RefCounted || id == kCID_UIStdDrawableImageInfo)
        return static_cast<ISerializable*>(this);
    return nullptr;
}

void cOVUIStdDrawableImageInfo::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_UIStdDrawableImageInfo;
}

void cOVUIStdDrawableImageInfo::SetImage(Image* image)
{
    zostl::IntrusivePtrAssign(mF.mpImage, image);
}

void cOVUIStdDrawableImageInfo::SetOverlay(Image* image)
{
    zostl::IntrusivePtrAssign(mF.mpOverlay, image);
}

void cOVUIStdDrawableImageInfo::CopyFrom(const cOVUIStdDrawableImageInfo& other)
{
    if (&other == this)
        return;
    Image* image = other.mF.mpImage;
    Image* overlay = other.mF.mpOverlay;
    // A plain struct copy would duplicate the raw image pointers without counting them. The
    // references are therefore moved first, and the copy is patched with this object's pointers so
    // that the final assignment leaves them unchanged.
    zostl::IntrusivePtrAssign(mF.mpImage, image);
    zostl::IntrusivePtrAssign(mF.mpOverlay, overlay);
    UIStdDrawableImageFields copy = other.mF;
    copy.mpImage = mF.mpImage;
    copy.mpOverlay = mF.mpOverlay;
    mF = copy;
}

// Feeds each stored level back through its setter, so that radius, base and strength agree with
// the levels again. Levels outside 1-9 leave the derived values as they are.
void cOVUIStdDrawableImageInfo::ApplyLevels()
{
    for (UISoftEdge* effect : {&mF.mEffectA, &mF.mEffectB}) {
        effect->SetRadiusLevel(effect->mRadiusLevel);
        effect->SetStrengthLevel(effect->mStrengthLevel);
    }
}

const TypeRecord& cOVUIStdDrawable::Record()
{
    return kDrawableRecord;
}

cOVUIStdDrawable* cOVUIStdDrawable::Create()
{
    return NewAllocated<cOVUIStdDrawable>("AxlWin/cOVUIStdDrawable", GetAllocator());
}

cOVUIStdDrawable::cOVUIStdDrawable() : mpDefault(cOVUIStdDrawableImageInfo::Create())
{
    // The default can be null when its creation fails, which is why the other methods test it
    // before use.
    if (mpDefault)
        mpDefault->AddRef();
}

cOVUIStdDrawable::~cOVUIStdDrawable()
{
    for (cOVUIStdDrawableImageInfo*& slot : mpSlots)
        if (slot) {
            slot->Release();
            slot = nullptr;
        }
    if (mpDefault)
        mpDefault->Release();
}

int32_t cOVUIStdDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

// Each id gets a pointer cast to the matching base, and the bases may lie at different addresses,
// so a caller must turn the result back into exactly the type its id stands for. No reference is
// added here.
void* cOVUIStdDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable || id == kIID_RefCounted)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable)
        return static_cast<ISerializable*>(this);
    if (id == kIID_UIStdDrawable || id == kCID_UIStdDrawable)
        return this;
    return nullptr;
}

void cOVUIStdDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_UIStdDrawable;
}

// Returns the stored description the flags select, still owned by the drawable; the optional out
// receives a separate copy completed from the default. Only images and effects are completed:
// colours, scales and offsets stay those of the chosen description.
cOVUIStdDrawableImageInfo* cOVUIStdDrawable::GetStateInfo(uint32_t flags, cOVUIStdDrawableImageInfo* out)
{
    cOVUIStdDrawableImageInfo* chosen = mpDefault;
    if (!(flags & 4)) {
        // Bits 0 and 1 pick one of four slots and bit 3 selects the upper four: flags 0xA give 2 +
        // 4 = slot 6. Bit 2 skips the slots and uses the default, as does an empty slot.
        const uint32_t slot = (flags & 8) ? (flags & 3) + 4 : (flags & 3);
        if (mpSlots[slot])
            chosen = mpSlots[slot];
    }
    if (out && chosen && mpDefault) {
        out->CopyFrom(*chosen);
        // This is a reference into out, so it sees the images that SetImage and SetOverlay put in
        // below.
        UIStdDrawableImageFields& f = out->Fields();
        const UIStdDrawableImageFields& d = mpDefault->Fields();
        if (!f.mpImage)
            out->SetImage(d.mpImage);
        if (!f.mpOverlay)
            out->SetOverlay(d.mpOverlay);
        // An effect without levels is unset: the default's applies.
        if (f.mEffectA.mRadiusLevel == 0 && f.mEffectA.mOffset[0] == 0.0f && f.mEffectA.mOffset[1] == 0.0f)
            f.mEffectA = d.mEffectA;
        // A shift alone counts as a setting: an effect with radius level 0 and offset (2, 2) is
        // kept and not replaced.
        if (f.mEffectB.mRadiusLevel == 0 && f.mEffectB.mOffset[0] == 0.0f && f.mEffectB.mOffset[1] == 0.0f)
            f.mEffectB = d.mEffectB;
    }
    return chosen;
}

// Mirrors slot 0 into the default, so states without a slot of their own look like slot 0. A
// missing slot 0 is first created as a copy of the default, which makes the copy back change
// nothing that time.
void cOVUIStdDrawable::FollowSlot0()
{
    if (mCustomDefault || !mpDefault)
        return;
    if (!mpSlots[0]) {
        mpSlots[0] = cOVUIStdDrawableImageInfo::Create();
        if (!mpSlots[0])
            return;
        mpSlots[0]->AddRef();
        mpSlots[0]->CopyFrom(*mpDefault);
    }
    mpDefault->CopyFrom(*mpSlots[0]);
}

void cOVUIStdDrawable::SetSlotImage(uint32_t slot, Image* image, bool overlay)
{
    cOVUIStdDrawableImageInfo* info = nullptr;
    if (slot == kDefaultStateSlot) {
        // Must be set before FollowSlot0 runs at the end, or slot 0 would overwrite the image just
        // given to the default.
        mCustomDefault = true;
        info = mpDefault;
    } else {
        if (!mpSlots[slot]) {
            // A slot showing the default gets its own description first.
            auto* own = static_cast<cOVUIStdDrawableImageInfo*>(
                gInfoFactory.CreateObject(kCID_UIStdDrawableImageInfo, nullptr));
            if (!own)
                return;
            own->AddRef();
            // Starting from the default's values means that replacing one image leaves the slot's
            // colours, placement and effects as they were shown before.
            if (mpDefault)
                own->CopyFrom(*mpDefault);
            mpSlots[slot] = own;
        }
        info = mpSlots[slot];
    }
    if (!info)
        return;
    if (overlay)
        info->SetOverlay(image);
    else
        info->SetImage(image);
    FollowSlot0();
}

bool cOVUIStdDrawable::SetStateImage(uint32_t slot, Image* image)
{
    // The default's own index is the highest one accepted; SetSlotImage turns it into mpDefault
    // and never uses it to index the slots.
    if (slot > kDefaultStateSlot)
        return false;
    SetSlotImage(slot, image, false);
    return true;
}

bool cOVUIStdDrawable::SetStateOverlayImage(uint32_t slot, Image* image)
{
    if (slot > kDefaultStateSlot)
        return false;
    SetSlotImage(slot, image, true);
    return true;
}

bool cOVUIStdDrawable::GetImageSize(uint32_t flags, int32_t& width, int32_t& height)
{
    width = height = 0;
    cOVUIStdDrawableImageInfo* info = GetStateInfo(flags);
    Image* image = info ? info->Fields().mpImage : nullptr;
    // GetStateInfo was called without an out description, so nothing was merged and a slot without
    // an image needs this fallback here.
    if (!image && mpDefault)
        image = mpDefault->Fields().mpImage;
    if (!image)
        return false;
    image->GetPixelSize(width, height);
    return true;
}

bool cOVUIStdDrawable::GetDimensions(float size[2], uint32_t state, uint32_t)
{
    int32_t width = 0, height = 0;
    if (!GetImageSize(state, width, height))
        return false;
    size[0] = float(width);
    size[1] = float(height);
    return true;
}

bool cOVUIStdDrawable::HitTest(const WinRect& area, const int32_t point[2], const DrawState&)
{
    // The point is taken relative to the area's top left corner, as only width and height are
    // compared. The far edges are outside: a width of 100 accepts x from 0 to 99.
    return float(point[0]) >= 0.0f && float(point[1]) >= 0.0f && float(point[0]) < area.Width() &&
           float(point[1]) < area.Height();
}

void cOVUIStdDrawable::FinishLoad()
{
    for (cOVUIStdDrawableImageInfo*& slot : mpSlots)
        if (slot)
            slot->ApplyLevels();
    if (mpDefault)
        mpDefault->ApplyLevels();
    // A load puts the default back to following slot 0, whatever was set by hand before. The
    // levels are applied first, so the copy carries finished radii and strengths.
    mCustomDefault = false;
    FollowSlot0();
}

void cOVUIStdDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    IDrawContext2D* dc = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* draw = dc ? dc->AsDrawContext2D() : nullptr)
        PaintInto(*draw, area, state);
}

void cOVUIStdDrawable::DrawImage(DrawContext2D& dc, const WinRect& area, const cOVUIStdDrawableImageInfo& info,
                                 uint32_t index, uint32_t color)
{
    const UIStdDrawableImageFields& f = info.Fields();
    Image* image = index == 0 ? f.mpImage : f.mpOverlay;
    if (!image)
        return;
    dc.SetColor(color);
    // Margins are fractions cut from each side of the texture: 0.1 all round samples from 0.1 to
    // 0.9.
    const WinRect uv{mF.mMargins[0], mF.mMargins[1], 1.0f - mF.mMargins[2], 1.0f - mF.mMargins[3]};
    const float width = area.Width(), height = area.Height();
    if (index == 0) {
        // The growth is split over both sides to scale about the centre, then floored to keep
        // whole-pixel shifts: a width of 100 at scale 1.5 gains 25 on the left and 25 on the
        // right.
        const float gx = std::floor(width * (f.mScale[0] - 1.0f) / 2.0f);
        const float gy = std::floor(height * (f.mScale[1] - 1.0f) / 2.0f);
        const float ox = std::floor(f.mOffset[0]), oy = std::floor(f.mOffset[1]);
        const WinRect r{area.mLeft - gx + ox, area.mTop - gy + oy, area.mRight + gx + ox, area.mBottom + gy + oy};
        const WinRect inner{mF.mSlices[0], mF.mSlices[1], mF.mSlices[2], mF.mSlices[3]};
        switch (mF.mDrawStyle) {
        case 2: DrawImageNineSliceStretched(dc, r, uv, image, inner, 1.0f, 1.0f); break;
        case 3: DrawImagePartTiled(dc, r, uv, image, 1.0f, 1.0f, 0.0f, 0.0f); break;
        case 4: DrawImageNineSliceTiled(dc, r, uv, image, inner, 1.0f, 1.0f); break;
        default: dc.DrawImage(r, image, uv); break;
        }
        return;
    }
    float sx = f.mScale[0] * f.mOverlayScale[0], sy = f.mScale[1] * f.mOverlayScale[1];
    const float ox = f.mOffset[0] + f.mOverlayOffset[0], oy = f.mOffset[1] + f.mOverlayOffset[1];
    const bool fit = f.mOverlayFit != 0;
    if (!fit) {
        // The overlay keeps its own pixel size.
        int32_t w = 0, h = 0;
        image->GetPixelSize(w, h);
        // Turns the image's pixel width into a share of the area. A 32 pixel overlay in a 128
        // pixel area, with all scales 1, gives about 0.25, so the growth floors to -48 and the
        // overlay covers 48 to 80. The inverse size comes from PaintInto, which must have run for
        // an area of this size; the shifted copies of an effect keep that size.
        sx *= float(w) * mInverseSize[0] * mPixelScale[0];
        sy *= float(h) * mInverseSize[1] * mPixelScale[1];
    }
    float gx = width * (sx - 1.0f) / 2.0f, gy = height * (sy - 1.0f) / 2.0f;
    gx = std::floor(gx);
    gy = std::floor(gy);
    WinRect r{area.mLeft - gx + std::floor(ox), area.mTop - gy + std::floor(oy), area.mRight + gx + std::floor(ox),
              area.mBottom + gy + std::floor(oy)};
    dc.DrawImage(r, image, uv);
}

// Without an effect the image is drawn once in its own colour. With one, tinted copies are drawn
// over a grid of one-pixel steps, fading away from the middle; the cost grows with the square of
// the radius, and radius 9 means up to 361 draws.
void cOVUIStdDrawable::DrawEntry(DrawContext2D& dc, const WinRect& area, const cOVUIStdDrawableImageInfo& info,
                                 uint32_t index, const UISoftEdge* effect)
{
    const UIStdDrawableImageFields& f = info.Fields();
    const uint32_t color = index == 0 ? f.mColor : f.mOverlayColor;
    if (!effect) {
        DrawImage(dc, area, info, index, color);
        return;
    }
    const float rx = effect->mRadius[0], ry = effect->mRadius[1];
    const float spread = std::sqrt(rx * rx + ry * ry) + 1.0f;
    // The added 1 keeps the fade above zero at the corners and the division valid for a radius of
    // 0.
    const float extent = rx * rx + ry * ry + 1.0f;
    for (float dx = -rx; dx <= rx; dx += 1.0f)
        for (float dy = -ry; dy <= ry; dy += 1.0f) {
            const float px = std::floor(dx + effect->mOffset[0]), py = std::floor(dy + effect->mOffset[1]);
            // The copy that would land exactly on the image's own position is left out.
            if (px == 0.0f && py == 0.0f)
                continue;
            // With radius 1, strength 0.5 and base 0.0003, spread is about 2.414 and extent 3: a
            // side neighbour gets about 0.138, alpha 35, and a corner about 0.069, alpha 18.
            float alpha = effect->mStrength / spread * (1.0f - (dx * dx + dy * dy) / extent) + effect->mBase;
            alpha = std::clamp(alpha, 0.0f, 1.0f);
            const uint32_t a = uint32_t(std::lround(alpha * 255.0f));
            // The computed alpha replaces the top byte of the effect's colour, so an alpha stored
            // there has no influence.
            DrawImage(dc, Moved(area, px, py), info, index, (a << 24) | (effect->mColor & 0xFFFFFFu));
        }
}

void cOVUIStdDrawable::PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state)
{
    dc.SetColor(0xFFFFFFFFu);
    mLastFlags = state.mVisualState;
    if (!(area == mLastArea)) {
        mLastArea = area;
        // The small addition pushes the overlay's scale slightly up, so a product that rounding
        // left just under a whole pixel is not floored to one pixel less on each side.
        mInverseSize[0] = 1.0f / area.Width() + 1e-6f;
        mInverseSize[1] = 1.0f / area.Height() + 1e-6f;
    }
    // The merge goes into a temporary description, so painting never alters the stored ones. Each
    // way out after the AddRef has to release it.
    cOVUIStdDrawableImageInfo* info = cOVUIStdDrawableImageInfo::Create();
    if (!info)
        return;
    info->AddRef();
    GetStateInfo(state.mVisualState, info);
    const UIStdDrawableImageFields& f = info->Fields();
    if (!f.mpImage && !f.mpOverlay) {
        DrawBevelPanel(dc, area, state.mFillColor, state.mVisualState & 0xF);
        // The focus ring belongs to the panel fallback; a state that has an image or an overlay
        // gets no ring here.
        if (state.mVisualState & 0x10)
            DrawFocusRing(dc, area, 0xFFFFFFFFu, 3.0f);
        info->Release();
        return;
    }
    for (uint32_t index = 0; index < 2; ++index) {
        if (!(index == 0 ? f.mpImage : f.mpOverlay))
            continue;
        // Later draws cover earlier ones, so effect B lies lowest, effect A above it and the image
        // on top. The overlay's three layers follow after those of the base image.
        if (Applies(f.mEffectBWhere, index))
            DrawEntry(dc, area, *info, index, &f.mEffectB);
        if (Applies(f.mEffectAWhere, index))
            DrawEntry(dc, area, *info, index, &f.mEffectA);
        DrawEntry(dc, area, *info, index, nullptr);
    }
    info->Release();
}

// Hands out the file's static factory, the same object on each call, so the caller does not own
// it.
Zo::IClassFactory* UIStdDrawableFactory()
{
    return &gDrawableFactory;
}

Zo::IClassFactory* UIStdDrawableImageInfoFactory()
{
    return &gInfoFactory;
}

} // namespace OV::UI
