/*
 * Paints two kinds of drawable: one shows a single image, the other picks one of eight images by
 * visual state and can test hits against a mask. Property tables describe the fields of both, so
 * that loading code can fill them by offset; pointer properties go through accessors that keep
 * reference counts right. After loading, a post-load hook passes the shadow levels through their
 * setters. Paint fetches the 2D draw context and hands over to PaintInto, which works out the
 * destination and draws it through the shadow passes. RegisterDrawableClasses must run before the
 * factories can be found by class id.
 */
#include "ui/controls/framework/Drawables.h"

#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/framework/DrawingHelpers.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

// The source rectangle for a full image, in the image's own 0..1 units and not in pixels.
constexpr WinRect kWhole{0.0f, 0.0f, 1.0f, 1.0f};

// Returns null when the paint context, its draw context or the 2D view of that is missing; both
// Paint methods then draw nothing.
DrawContext2D* DrawContextOf(PaintContext* context)
{
    IDrawContext2D* dc = context ? context->GetDrawContext(nullptr) : nullptr;
    return dc ? dc->AsDrawContext2D() : nullptr;
}

// ---- accessors --------------------------------------------------------------------------

// Stores each element's view for cast id at the property's place with a counted swap.
template <typename T>
bool SetCountedViews(const ValueRef& object, const ValueRef& value, const PropertyDescriptor& descriptor,
                     uint32_t castId)
{
    // Too many elements are refused before any slot is written. Fewer are accepted, and the slots
    // past mCount keep what they held.
    if (!object.mpAddress || !value.mpAddress || value.mCount > descriptor.mCount)
        return false;
    // mOffset counts from the start of the fields struct, which is the address GetClassDescriptor
    // gives out, not from the start of the drawable.
    auto** slots = reinterpret_cast<T**>(static_cast<char*>(object.mpAddress) + descriptor.mOffset);
    auto* const* given = static_cast<IClassObject* const*>(value.mpAddress);
    for (uint32_t i = 0; i < value.mCount; ++i)
    {
        // A null element, or an object that does not offer the interface, gives a null view. That
        // empties the slot and the call still succeeds.
        T* view = given[i] ? static_cast<T*>(given[i]->AsInterface(castId)) : nullptr;
        if (view == slots[i])
            continue;
        // AsInterface adds no reference in the drawables here, so the slot takes its own. The old
        // view is released last, when the slot already holds the new one, so code run by that
        // release never finds a dangling pointer there.
        if (view)
            view->AddRef();
        T* old = slots[i];
        slots[i] = view;
        if (old)
            old->Release();
    }
    return true;
}

// Copies the pointers into a block from the caller's allocator without adding references, so the
// copy does not keep the objects alive.
bool GetPointers(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                 ICoreAllocator* allocator)
{
    if (!object.mpAddress || !allocator)
        return false;
    auto** copy = static_cast<void**>(
        allocator->Alloc(sizeof(void*) * descriptor.mCount, "AxlWin/Properties", 0, alignof(void*), 0));
    if (!copy)
        return false;
    // The block always has descriptor.mCount entries, empty slots included as null, so an index in
    // the copy is the index of the slot.
    auto* const* slots = reinterpret_cast<void* const*>(static_cast<char*>(object.mpAddress) + descriptor.mOffset);
    for (uint32_t i = 0; i < descriptor.mCount; ++i)
        copy[i] = slots[i];
    out = {BuiltInTypeRecord(kTypeObject), copy, descriptor.mCount};
    return true;
}

// Gives the address of the slots themselves instead of a copy. A pointer written through it
// bypasses the counted swap of the setters.
bool LocatePointers(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor, LayoutDeserializer*)
{
    if (!object.mpAddress)
        return false;
    out = {BuiltInTypeRecord(kTypeObject), static_cast<char*>(object.mpAddress) + descriptor.mOffset,
           descriptor.mCount};
    return true;
}

bool SetImages(const ValueRef& object, const ValueRef& value, const PropertyDescriptor& descriptor,
               LayoutDeserializer*)
{
    return SetCountedViews<Image>(object, value, descriptor, kIID_Image);
}

// Hit-mask properties name the hit-mask record, so that a key written for them reaches the
// hit-mask key resolver.
bool GetHitMasks(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                 ICoreAllocator* allocator)
{
    // GetPointers labels the result as plain objects; the type is replaced only once the copy has
    // succeeded.
    if (!GetPointers(out, object, descriptor, allocator))
        return false;
    out.mpType = &HitMaskTypeRecord();
    return true;
}

bool LocateHitMasks(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                    LayoutDeserializer*)
{
    if (!object.mpAddress)
        return false;
    out = {&HitMaskTypeRecord(), static_cast<char*>(object.mpAddress) + descriptor.mOffset, descriptor.mCount};
    return true;
}

// Same swap and count rules as SetCountedViews, but each element is turned into a mask by
// AsHitMask instead of by a cast id.
bool SetHitMasks(const ValueRef& object, const ValueRef& value, const PropertyDescriptor& descriptor,
                 LayoutDeserializer*)
{
    if (!object.mpAddress || !value.mpAddress || value.mCount > descriptor.mCount)
        return false;
    auto** slots = reinterpret_cast<HitMaskResource**>(static_cast<char*>(object.mpAddress) + descriptor.mOffset);
    auto* const* given = static_cast<IClassObject* const*>(value.mpAddress);
    for (uint32_t i = 0; i < value.mCount; ++i)
    {
        HitMaskResource* mask = AsHitMask(given[i]);
        if (mask == slots[i])
            continue;
        if (mask)
            mask->AddRef();
        HitMaskResource* old = slots[i];
        slots[i] = mask;
        if (old)
            old->Release();
    }
    return true;
}

// The slots must be declared as IDrawable pointers: the view comes back as a void pointer, and the
// cast is right only for exactly that type.
bool SetDrawables(const ValueRef& object, const ValueRef& value, const PropertyDescriptor& descriptor,
                  LayoutDeserializer*)
{
    return SetCountedViews<IDrawable>(object, value, descriptor, kIID_IDrawable);
}

// ---- ImageDrawable ----------------------------------------------------------------------

void ImagePostLoad(ISerializable* object)
{
    // kIID_IImageDrawable yields the ImageDrawable pointer itself, which makes this cast from void
    // pointer valid. An object of another class gives null and is left alone.
    if (auto* d = static_cast<ImageDrawable*>(object->AsInterface(kIID_IImageDrawable)))
    {
        // Setting each level to its own stored value looks idle, but it runs the setter on a value
        // that was loaded rather than set by code.
        d->Shadow().SetSpreadLevel(d->Shadow().mSpreadLevel);
        d->Shadow().SetStrengthLevel(d->Shadow().mStrengthLevel);
    }
}

// Offsets are into ImageDrawableFields, and the last number is the element count. Entries with a
// null accessor are plain values; the image needs one because its reference must be counted.
const PropertyDescriptor kImageDrawableProperties[] = {
    {"Flags", nullptr, 0x4F3C4A27u, kTypeUInt32, offsetof(ImageDrawableFields, mFlags), 1},
    {"VerticalAlignment", nullptr, 0x4F3C4A28u, kTypeUInt32, offsetof(ImageDrawableFields, mVerticalAlignment), 1},
    {"HorizontalAlignment", nullptr, 0x4F3C4A29u, kTypeUInt32, offsetof(ImageDrawableFields, mHorizontalAlignment),
     1},
    {"DrawMode", nullptr, 0x4F3C4A2Au, kTypeUInt32, offsetof(ImageDrawableFields, mDrawMode), 1},
    {"Scale", nullptr, 0x4F3C4A2Bu, kTypeFloat, offsetof(ImageDrawableFields, mScale), 1},
    {"Image", &kImagePropertyAccessor, 0x4F3C4A26u, kTypeObject, offsetof(ImageDrawableFields, mpImage), 1},
    {"Shadow", &ShadowParamsAccessor().mAccessor, kPropShadow, kTypeStruct, offsetof(ImageDrawableFields, mShadow),
     1},
};
// The size is that of the fields struct, matching the address in GetClassDescriptor. The post-load
// hook is tied to the class here.
const TypeRecord kImageDrawableRecord{kRecordClass, kCID_ImageDrawable, sizeof(ImageDrawableFields),
                                      kImageDrawableProperties, uint32_t(std::size(kImageDrawableProperties)),
                                      nullptr, nullptr, &ImagePostLoad};

// ---- StdDrawable ------------------------------------------------------------------------

void StdPostLoad(ISerializable* object)
{
    if (auto* d = static_cast<StdDrawable*>(object->AsInterface(kIID_IStdDrawable)))
    {
        d->Shadow().SetSpreadLevel(d->Shadow().mSpreadLevel);
        d->Shadow().SetStrengthLevel(d->Shadow().mStrengthLevel);
    }
}

// The eight image slots are indexed as in SelectImage: 0 to 3 by look, 4 to 7 for the same looks
// when checked. The count must agree with the limit in SetImage and the loop in the destructor.
const PropertyDescriptor kStdDrawableProperties[] = {
    {"Images", &kImagePropertyAccessor, 0x0F3AC75Eu, kTypeObject, offsetof(StdDrawableFields, mpImages), 8},
    {"DrawMode", nullptr, 0xEF3C000Au, kTypeUInt32, offsetof(StdDrawableFields, mDrawMode), 1},
    {"Scale", nullptr, 0xEF3C000Bu, kTypePointF, offsetof(StdDrawableFields, mScale), 1},
    {"Margins", &MarginsAccessor().mAccessor, 0xEF3C000Cu, kTypeStruct, offsetof(StdDrawableFields, mMargins), 1},
    {"HitMask", &kHitMaskPropertyAccessor, 0x0F3C000Du, kTypeHitMask, offsetof(StdDrawableFields, mpHitMask), 1},
    {"FocusRingWidth", nullptr, 0x0F3C000Eu, kTypeFloat, offsetof(StdDrawableFields, mFocusRingWidth), 1},
    {"Shadow", &ShadowParamsAccessor().mAccessor, kPropShadow, kTypeStruct, offsetof(StdDrawableFields, mShadow), 1},
};
const TypeRecord kStdDrawableRecord{kRecordClass, kCID_StdDrawable, sizeof(StdDrawableFields),
                                    kStdDrawableProperties, uint32_t(std::size(kStdDrawableProperties)),
                                    nullptr, nullptr, &StdPostLoad};

// The cast fixes which base the returned IClassObject belongs to: the one reached through
// IDrawable.
IClassObject* CreateImageDrawable(ICoreAllocator* allocator)
{
    return static_cast<IDrawable*>(
        NewAllocated<ImageDrawable>("AxlWin/Zo::AxlWinControls::ImageDrawable", allocator));
}

IClassObject* CreateStdDrawable(ICoreAllocator* allocator)
{
    return static_cast<IDrawable*>(NewAllocated<StdDrawable>("AxlWin/Zo::AxlWinControls::StdDrawable", allocator));
}

cWinClassFactory gImageDrawableFactory(kCID_ImageDrawable, "ImageDrawable", &CreateImageDrawable);
cWinClassFactory gStdDrawableFactory(kCID_StdDrawable, "StdDrawable", &CreateStdDrawable);

} // namespace

// Each accessor lists set, get and locate in that order. Images and drawables share the last two,
// which only handle raw pointers; just the setter has to know the interface.
const PropertyAccessor kImagePropertyAccessor{&SetImages, &GetPointers, &LocatePointers};
const PropertyAccessor kHitMaskPropertyAccessor{&SetHitMasks, &GetHitMasks, &LocateHitMasks};
const PropertyAccessor kDrawablePropertyAccessor{&SetDrawables, &GetPointers, &LocatePointers};

bool RegisterDrawableClasses()
{
    // Both calls are made before the results are combined, so a failure of the first does not keep
    // the second class from being registered.
    const bool image = RegisterWinFactory(gImageDrawableFactory);
    const bool standard = RegisterWinFactory(gStdDrawableFactory);
    return image && standard;
}

ImageDrawable::ImageDrawable()
{
    // Descriptors hand out the address of mF alone; this link leads from the fields back to their
    // drawable.
    mF.mpOwner = this;
}

ImageDrawable::~ImageDrawable()
{
    // Gives back the reference held on the image.
    SetImage(nullptr);
}

const TypeRecord& ImageDrawable::Record()
{
    return kImageDrawableRecord;
}

int32_t ImageDrawable::Release()
{
    // DestroyAllocated is the counterpart of NewAllocated in the create function, so objects of
    // this class must be made that way if they are to be released.
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

// Adds no reference; a caller that keeps the pointer must call AddRef itself. The pointer must be
// cast to the exact type belonging to the id, since the bases may lie at different addresses.
void* ImageDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    if (id == kIID_IImageDrawable)
        return this;
    return nullptr;
}

void ImageDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_ImageDrawable;
}

// The new image is referenced before the old one is released, and setting the same image again
// changes no count.
void ImageDrawable::SetImage(Image* image)
{
    if (image == mF.mpImage)
        return;
    if (image)
        image->AddRef();
    Image* old = mF.mpImage;
    mF.mpImage = image;
    if (old)
        old->Release();
}

// Reports the image's own size without mScale. Without an image it returns false and leaves size
// untouched.
bool ImageDrawable::GetDimensions(float size[2], uint32_t, uint32_t)
{
    if (!mF.mpImage)
        return false;
    size[0] = float(mF.mpImage->Fields().mWidth);
    size[1] = float(mF.mpImage->Fields().mHeight);
    return true;
}

// The draw state is ignored, so this drawable looks the same in each visual state.
void ImageDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState&)
{
    if (!mF.mpImage)
        return;
    if (DrawContext2D* dc = DrawContextOf(context))
        PaintInto(*dc, area);
}

void ImageDrawable::PaintInto(DrawContext2D& dc, const WinRect& area)
{
    Image* image = mF.mpImage;
    if (!image)
        return;
    // The context keeps its colour between calls, so whatever an earlier drawable left is replaced
    // by opaque white.
    dc.SetColor(0xFFFFFFFFu);
    WinRect dest = area;
    // Places a length within a span: 2 is the far end, 3 the centre, anything else the near end.
    // For a span of 10 to 110 and size 40 that gives 70..110, 40..80 and 10..50. A size larger
    // than the span sticks out, on both sides when centred.
    auto align = [](uint32_t alignment, float lo, float hi, float size, float& outLo, float& outHi) {
        outLo = alignment == 2 ? hi - size : alignment == 3 ? lo + (hi - lo - size) * 0.5f : lo;
        outHi = outLo + size;
    };
    // With bit 0x1 the width is the image's width times mScale; without it the image takes the
    // full width of the area. Bit 0x2 does the same for the height.
    if (mF.mFlags & 0x1)
        align(mF.mHorizontalAlignment, area.mLeft, area.mRight, float(image->Fields().mWidth) * mF.mScale,
              dest.mLeft, dest.mRight);
    if (mF.mFlags & 0x2)
        align(mF.mVerticalAlignment, area.mTop, area.mBottom, float(image->Fields().mHeight) * mF.mScale, dest.mTop,
              dest.mBottom);
    // This adjusted copy serves only to size the limit below; the shadow passes get the unadjusted
    // parameters.
    ShadowParams adjusted;
    ApplyShadowQuality(adjusted, mF.mShadow, 0);
    // Room for the shadow around the area: radii 3 and 4 give d = 5 + 1 = 6, and with an offset of
    // 2 the limit lies 8 units outside the area on that axis.
    const float d = std::sqrt(adjusted.mRadiusX * adjusted.mRadiusX + adjusted.mRadiusY * adjusted.mRadiusY) + 1.0f;
    const WinRect limit{area.mLeft - (d + adjusted.mOffsetX), area.mTop - (d + adjusted.mOffsetY),
                        area.mRight + (d + adjusted.mOffsetX), area.mBottom + (d + adjusted.mOffsetY)};
    // There are no margins to set on this class, so nine-slice drawing always cuts the image at
    // its thirds.
    const WinRect inner{1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3};
    // Only the destination moves with dx and dy; the limit stays put for each pass, which is why
    // it was widened beforehand. It applies to the plain mode alone, not to the two tiled ones.
    PaintShadowPasses(dc, mF.mShadow, [&](float dx, float dy) {
        const WinRect moved{dest.mLeft + dx, dest.mTop + dy, dest.mRight + dx, dest.mBottom + dy};
        if (mF.mDrawMode == 2)
            DrawImageNineSliceTiled(dc, moved, kWhole, image, inner, mF.mScale, mF.mScale);
        else if (mF.mDrawMode == 1)
            DrawImageTiled(dc, moved, image, mF.mScale, mF.mScale, 0.0f, 0.0f);
        else
            DrawImageClipped(dc, moved, image, limit);
    });
}

StdDrawable::StdDrawable()
{
    mF.mpOwner = this;
}

StdDrawable::~StdDrawable()
{
    // Emptying each slot through SetImage gives back its reference.
    for (uint32_t i = 0; i < 8; ++i)
        SetImage(i, nullptr);
    SetHitMask(nullptr);
}

const TypeRecord& StdDrawable::Record()
{
    return kStdDrawableRecord;
}

int32_t StdDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* StdDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    if (id == kIID_IStdDrawable)
        return this;
    return nullptr;
}

void StdDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_StdDrawable;
}

// An index above 7 is ignored without notice.
void StdDrawable::SetImage(uint32_t index, Image* image)
{
    if (index > 7)
        return;
    zostl::IntrusivePtrAssign(mF.mpImages[index], image);
}

// Order is left, top, right, bottom, as fractions of the image, each measured inwards from its own
// edge.
void StdDrawable::SetMargins(const float margins[4])
{
    for (int i = 0; i < 4; ++i)
        mF.mMargins[i] = margins[i];
}

void StdDrawable::SetScale(const float scale[2])
{
    mF.mScale[0] = scale[0];
    mF.mScale[1] = scale[1];
}

void StdDrawable::SetHitMask(HitMaskResource* mask)
{
    if (mask == mF.mpHitMask)
        return;
    if (mask)
        mask->AddRef();
    HitMaskResource* old = mF.mpHitMask;
    mF.mpHitMask = mask;
    if (old)
        old->Release();
}

// Bits 0 to 2 are the look and 0x8 means checked; missing images fall back step by step to image
// 0, which may itself be null. State 0xB (look 3, checked) tries 7, 4, 3, then 0. Look 1 does not
// try 4, and looks above 3 go straight to 0.
Image* StdDrawable::SelectImage(uint32_t state) const
{
    Image* const* im = mF.mpImages;
    const uint32_t look = state & 7;
    const bool checked = (state & 0x8) != 0;
    switch (look)
    {
    case 0:
        if (checked && im[4])
            return im[4];
        break;
    case 1:
        if (checked && im[5])
            return im[5];
        if (im[1])
            return im[1];
        break;
    case 2:
    case 3:
        if (checked && im[look + 4])
            return im[look + 4];
        if (checked && im[4])
            return im[4];
        if (im[look])
            return im[look];
        break;
    default:
        break;
    }
    return im[0];
}

bool StdDrawable::GetDimensions(float size[2], uint32_t state, uint32_t)
{
    Image* image = SelectImage(state);
    if (!image)
        return false;
    size[0] = float(image->Fields().mWidth);
    size[1] = float(image->Fields().mHeight);
    return true;
}

// Tells whether a hit mask is set; for other ids it returns false and value is not written.
bool StdDrawable::GetAttribute(uint32_t id, uint32_t& value)
{
    if (id != kAttrDrawableHitTests)
        return false;
    value = mF.mpHitMask ? 1u : 0u;
    return true;
}

void StdDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    if (DrawContext2D* dc = DrawContextOf(context))
        PaintInto(*dc, area, state);
}

void StdDrawable::PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state)
{
    dc.SetColor(0xFFFFFFFFu);
    Image* image = SelectImage(state.mVisualState);
    // With no image, not even the fallback, a bevelled panel in the state's fill colour stands in.
    // The focus ring of bit 0x10 belongs to this path only, and no shadow is painted.
    if (!image)
    {
        DrawBevelPanel(dc, area, state.mFillColor, state.mVisualState & 0xF);
        if (state.mVisualState & 0x10)
            DrawFocusRing(dc, area, 0xFFFFFFFFu, mF.mFocusRingWidth);
        return;
    }
    // Turns margins into edges: a right margin of 0.25 puts the inner right edge at 0.75.
    const WinRect inner{mF.mMargins[0], mF.mMargins[1], 1.0f - mF.mMargins[2], 1.0f - mF.mMargins[3]};
    PaintShadowPasses(dc, mF.mShadow, [&](float dx, float dy) {
        const WinRect r{area.mLeft + dx, area.mTop + dy, area.mRight + dx, area.mBottom + dy};
        // A mode outside 1 to 4 paints nothing once an image was found. HitTest switches on the
        // same numbers, so a new mode needs a case in both.
        switch (mF.mDrawMode)
        {
        case 1:
            dc.DrawImage(r, image, kWhole);
            break;
        case 2:
            DrawImageNineSliceStretched(dc, r, kWhole, image, inner, mF.mScale[0], mF.mScale[1]);
            break;
        case 3:
            DrawImagePartTiled(dc, r, kWhole, image, mF.mScale[0], mF.mScale[1], 0.0f, 0.0f);
            break;
        case 4:
            DrawImageNineSliceTiled(dc, r, kWhole, image, inner, mF.mScale[0], mF.mScale[1]);
            break;
        default:
            break;
        }
    });
}

namespace {

// One axis of the nine-slice hit mapping: position x in an area of size into a mask of size W
// with borders near (fraction) and far (fraction from the far side).
int32_t NineSliceMap(int32_t x, float areaSize, int32_t maskSize, float nearMargin, float farMargin, bool tiled)
{
    // Borders keep their pixel size; only the middle is stretched or tiled. For a mask of 40,
    // margins of 0.25 and an area of 100, near is 10, farInMask 30 and farInArea 90: x = 5 stays
    // 5, and x = 95 becomes 95 - 90 + 30 = 35.
    const float w = float(maskSize);
    float near = nearMargin * w;
    const float farInMask = (1.0f - farMargin) * w;
    float farInArea = areaSize - (w - farInMask);
    // The area is too small for both borders, so they meet halfway: with the same mask and an area
    // of 12, farInArea would be 2, and both limits become 6.
    if (farInArea < near)
        near = farInArea = (near + farInArea) / 2.0f;
    const float fx = float(x);
    if (fx < near)
        return x;
    if (fx > farInArea)
        return int32_t(std::trunc(fx - farInArea + farInMask));
    // No middle is left in the area or in the mask, so the midpoint between the mask's borders is
    // used. This also keeps the division below from having a zero divisor.
    if (farInArea - near <= 0.0f || farInMask - near <= 0.0f)
        return int32_t(std::trunc(farInMask + near)) / 2;
    // Continuing the example, x = 50 stretched gives 40 * 20 / 80 + 10 = 20.
    if (!tiled)
        return int32_t(std::trunc((fx - near) * (farInMask - near) / (farInArea - near) + near));
    const int32_t span = int32_t(std::trunc(farInMask - near));
    // Tiled, x = 50 gives 40 % 20 + 10 = 10. A middle narrower than one whole pixel has span 0,
    // which must not reach the remainder.
    return span > 0 ? int32_t(std::trunc(fx - near)) % span + int32_t(std::trunc(near)) : int32_t(std::trunc(near));
}

} // namespace

// The point is relative to the area's top left corner, since it is compared with width and height
// only. The right and bottom edges are outside.
bool StdDrawable::HitTest(const WinRect& area, const int32_t point[2], const DrawState&)
{
    const int32_t x = point[0], y = point[1];
    const float aw = area.Width(), ah = area.Height();
    if (x < 0 || float(x) >= aw || y < 0 || float(y) >= ah)
        return false;
    HitMaskResource* mask = mF.mpHitMask;
    // Without a mask the full rectangle counts as hit.
    if (!mask)
        return true;
    const int32_t W = mask->GetSize()[0], H = mask->GetSize()[1];
    int32_t mx = x, my = y;
    switch (mF.mDrawMode)
    {
    case 1:
        // Scales the point to the mask: x = 100 in an area 200 wide with a mask of 50 gives 25.
        // The bounds check above has already ruled out a zero width or height.
        mx = int32_t(std::trunc(float(x * W) / aw));
        my = int32_t(std::trunc(float(y * H) / ah));
        break;
    case 3:
        // The mask repeats from the top left corner: x = 70 with a mask width of 32 gives 6. An
        // empty mask would otherwise mean a remainder by zero.
        mx = W > 0 ? x % W : 0;
        my = H > 0 ? y % H : 0;
        break;
    case 2:
    case 4:
        // Margins 0 and 2 are the horizontal pair, 1 and 3 the vertical one; mode 4 asks for a
        // tiled middle, mode 2 for a stretched one.
        mx = NineSliceMap(x, aw, W, mF.mMargins[0], mF.mMargins[2], mF.mDrawMode == 4);
        my = NineSliceMap(y, ah, H, mF.mMargins[1], mF.mMargins[3], mF.mDrawMode == 4);
        break;
    default:
        // In other modes the area's coordinates are used on the mask unchanged.
        break;
    }
    return mask->TestPixel(mx, my);
}

} // namespace Zo::AxlWin
