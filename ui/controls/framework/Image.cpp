/*
 * Keeps a picture as one ImageFields block: a counted texture, the shown part in texture units, a
 * pixel size and flags. Code changes it through the Image methods, while a layout goes through the
 * property table, whose accessors receive the address of that block and not of the Image. Both
 * routes therefore do their own reference counting on the texture. The factory creates empty
 * images, which the properties then fill.
 */
#include "ui/controls/framework/Image.h"

#include <cstddef>
#include <iterator>
#include <new>

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

Image::Image(ITexture* texture, int32_t width, int32_t height, const WinRect& rect, uint32_t flags)
    : Image(texture, width, height, rect.mLeft, rect.mTop, rect.Width(), rect.Height(), flags)
{
}

Image::Image(ITexture* texture, int32_t width, int32_t height, float uOrigin, float vOrigin, float uExtent,
             float vExtent, uint32_t flags)
{
    // The fields already hold their defaults here, so a null texture changes nothing and any other
    // gains one reference.
    SetTexture(texture);
    mF.mWidth = width;
    mF.mHeight = height;
    mF.mUOrigin = uOrigin;
    mF.mVOrigin = vOrigin;
    mF.mUExtent = uExtent;
    mF.mVExtent = vExtent;
    mF.mFlags = flags;
}

Image::~Image()
{
    DropTexture();
}

int32_t Image::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* Image::AsInterface(uint32_t id)
{
    if (id == kIID_Image || id == kIID_RefCounted || id == kIID_ISerializable)
        return this;
    // The caller reads two adjacent int32_t values, so mHeight must stay directly behind mWidth in
    // ImageFields; the Size property relies on the same order.
    if (id == kIID_Image2)
        return &mF.mWidth;
    return nullptr;
}

void Image::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_Image;
}

void Image::SetTexture(ITexture* texture)
{
    if (texture == mF.mpTexture)
        return;
    // Referenced before the old texture is released, since the old one may hold the last reference
    // to it. The member changes before that Release, so code the release runs already sees the new
    // texture.
    if (texture)
        texture->AddRef();
    ITexture* old = mF.mpTexture;
    mF.mpTexture = texture;
    if (old)
        old->Release();
}

void Image::DropTexture()
{
    ITexture* old = mF.mpTexture;
    mF.mpTexture = nullptr;
    if (old)
        old->Release();
}

WinRect Image::GetRect() const
{
    return {mF.mUOrigin, mF.mVOrigin, mF.mUOrigin + mF.mUExtent, mF.mVOrigin + mF.mVExtent};
}

void Image::SetRect(const WinRect& rect)
{
    mF.mUOrigin = rect.mLeft;
    mF.mVOrigin = rect.mTop;
    mF.mUExtent = rect.Width();
    mF.mVExtent = rect.Height();
}

Image* AsImage(IClassObject* object)
{
    return object ? static_cast<Image*>(object->AsInterface(kIID_Image)) : nullptr;
}

namespace {

ImageFields* FieldsOf(const ValueRef& object)
{
    return static_cast<ImageFields*>(object.mpAddress);
}

// The texture: each element's texture view, referenced; an object without one leaves none.
bool SetTextureProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    ImageFields* fields = FieldsOf(object);
    if (!fields || !value.mpAddress || value.mCount != 1)
        return false;
    IClassObject* given = *static_cast<IClassObject* const*>(value.mpAddress);
    // A null object, or one without a texture view, clears the field and still succeeds. Setting
    // the texture already held raises its count and lowers it again, so no equality test is
    // needed.
    auto* texture = given ? static_cast<ITexture*>(given->AsInterface(kIID_ITexture)) : nullptr;
    if (texture)
        texture->AddRef();
    ITexture* old = fields->mpTexture;
    fields->mpTexture = texture;
    if (old)
        old->Release();
    return true;
}

bool GetTextureProperty(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                        ICoreAllocator* allocator)
{
    ImageFields* fields = FieldsOf(object);
    if (!fields || !allocator)
        return false;
    auto* copy = static_cast<IClassObject**>(allocator->Alloc(sizeof(IClassObject*), "AxlWin/Image", 0,
                                                              alignof(IClassObject*), 0));
    if (!copy)
        return false;
    // Copied without a reference, so the pointer holds only as long as something else keeps the
    // texture. An image without one yields a null element and success.
    copy[0] = fields->mpTexture;
    out = {BuiltInTypeRecord(kTypeObject), copy, 1};
    (void)descriptor;
    return true;
}

bool SetRectProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    ImageFields* fields = FieldsOf(object);
    if (!fields || !value.mpAddress || value.mCount != 1)
        return false;
    const float* r = static_cast<const float*>(value.mpAddress);
    fields->mUOrigin = r[0];
    fields->mVOrigin = r[1];
    // Edges (0.25, 0.5, 0.75, 1.0) are stored as origin (0.25, 0.5) and extent (0.5, 0.5). Nothing
    // is sorted or clamped: a right edge below the left gives a negative extent.
    fields->mUExtent = r[2] - r[0];
    fields->mVExtent = r[3] - r[1];
    return true;
}

bool GetRectProperty(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, ICoreAllocator* allocator)
{
    ImageFields* fields = FieldsOf(object);
    if (!fields || !allocator)
        return false;
    auto* r = static_cast<float*>(allocator->Alloc(4 * sizeof(float), "AxlWin/Image", 0, alignof(float), 0));
    if (!r)
        return false;
    r[0] = fields->mUOrigin;
    r[1] = fields->mVOrigin;
    r[2] = fields->mUOrigin + fields->mUExtent;
    r[3] = fields->mVOrigin + fields->mVExtent;
    out = {BuiltInTypeRecord(kTypeRectF), r, 1};
    return true;
}

const PropertyAccessor kTextureAccessor{&SetTextureProperty, &GetTextureProperty, nullptr};
const PropertyAccessor kRectAccessor{&SetRectProperty, &GetRectProperty, nullptr};

// Texture needs an accessor to count references, Rect one to convert between edges and extents.
// Size and Flags have none, so their type and offset alone must match the fields.
const PropertyDescriptor kImageProperties[] = {
    {"Texture", &kTextureAccessor, kPropImageTexture, kTypeObject, offsetof(ImageFields, mpTexture), 1},
    {"Rect", &kRectAccessor, kPropImageRect, kTypeRectF, offsetof(ImageFields, mUOrigin), 1},
    {"Size", nullptr, kPropImageSize, kTypePoint, offsetof(ImageFields, mWidth), 1},
    {"Flags", nullptr, kPropImageFlags, kTypeUInt32, offsetof(ImageFields, mFlags), 1},
};

// Sized as ImageFields because GetClassDescriptor hands out the address of mF.
const TypeRecord kImageRecord{kRecordClass, kCID_Image, sizeof(ImageFields), kImageProperties,
                              uint32_t(std::size(kImageProperties)), nullptr, nullptr, nullptr};

IClassObject* CreateImage(ICoreAllocator* allocator)
{
    return NewAllocated<Image>("AxlWin/Image", allocator);
}

cWinClassFactory gImageFactory(kCID_Image, "Image", &CreateImage);

} // namespace

const TypeRecord& Image::Record()
{
    return kImageRecord;
}

bool RegisterImageClass()
{
    return RegisterWinFactory(gImageFactory);
}

} // namespace Zo::AxlWin
