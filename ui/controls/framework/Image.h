#pragma once
// Images: a counted reference to a texture, the part of it shown (u, v origin and extent in
// texture units) and the picture's size in pixels. Drawables and the 2D draw context draw
// pictures through them; layouts set them up through their serialized properties.
//
// ITexture is the texture view images hold: a texture resource decoded from an image file,
// or the glyph atlas's stand-in. Upload and Unload run from the deferred texture queue on the
// thread that draws (RunTextureWork).

#include <cstdint>

#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/controls/framework/WinRect.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kIID_ITexture = 0x01BE8CA6u;

// Image property ids.
inline constexpr uint32_t kPropImageTexture = 0x01BE0001u;
inline constexpr uint32_t kPropImageRect = 0x01BE0002u;
inline constexpr uint32_t kPropImageSize = 0x01BE0003u;
inline constexpr uint32_t kPropImageFlags = 0x01BE0004u;

class ITexture : public IClassObject
{
public:
    virtual bool Upload() = 0;
    virtual void Unload() = 0;
    // What the renderer draws with: the graphics raster of a texture resource (null until it
    // is uploaded), the atlas texture of the glyph atlas's stand-in.
    virtual void* GetRaster() = 0;
};

// The serialized block of an image.
struct ImageFields
{
    ITexture* mpTexture = nullptr; // counted
    uint32_t mExtra = 0;
    float mUOrigin = 0.0f;
    float mVOrigin = 0.0f;
    float mUExtent = 0.0f;
    float mVExtent = 0.0f;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mFlags = 0;
};

class Image final : public ISerializable
{
public:
    static const TypeRecord& Record();

    Image() = default;
    // rect: the shown part as (left, top, right, bottom) in texture units. Both constructors
    // reference the texture.
    Image(ITexture* texture, int32_t width, int32_t height, const WinRect& rect, uint32_t flags);
    Image(ITexture* texture, int32_t width, int32_t height, float uOrigin, float vOrigin, float uExtent,
          float vExtent, uint32_t flags);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    // 0x01BE6AB3, 0xEE3F516E and 0xEEC58382 the image; 0x02F84737 its (width, height) pair.
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_Image; }

    ITexture* GetTexture() const { return mF.mpTexture; }
    // Counted swap.
    void SetTexture(ITexture* texture);
    // Releases the texture reference and forgets it.
    void DropTexture();
    WinRect GetRect() const;
    void SetRect(const WinRect& rect);
    void GetPixelSize(int32_t& width, int32_t& height) const
    {
        width = mF.mWidth;
        height = mF.mHeight;
    }
    void SetPixelSize(int32_t width, int32_t height)
    {
        mF.mWidth = width;
        mF.mHeight = height;
    }
    ImageFields& Fields() { return mF; }
    const ImageFields& Fields() const { return mF; }
    int32_t RefCount() const { return mCount.Get(); }

private:
    ImageFields mF;
    tRefCount<true> mCount;
};

// The image object answers kIID_Image with: an Image, or null.
Image* AsImage(IClassObject* object);

// Class factory of "Image" (registered by RegisterCoreClasses).
bool RegisterImageClass();

} // namespace Zo::AxlWin
