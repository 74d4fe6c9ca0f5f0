/*
 * Turns resource keys into reference-counted images and textures for the UI framework.
 * ReadImageProperty does the work: it looks the key up in the atlas, fetches the texture, wraps it
 * and, for image properties, builds an image over it. UIImageHandler calls it while a layout is
 * read and holds the results until EndLoad, whereas LoadUIImage gives its caller the reference
 * directly. A texture use passes from the manager to the wrapper, whose destructor returns it.
 */
#include "ui/windows/render/UIImageHandler.h"

#include "ui/windows/render/UIImageAtlas.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/ITextureManager.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace OV::UI {

namespace {

constexpr uint32_t kPngType = 0x2F7D0004u;
ITextureManager* gTextureManager = nullptr;

ITextureManager* TextureManager()
{
    // A manager set through SetUITextureManager takes precedence; setting null goes back to the
    // application's.
    return gTextureManager ? gTextureManager : static_cast<ITextureManager*>(GetTextureManager());
}

// The texture of a key with one use for the caller, or null.
cTexture* FetchTexture(const Zo::ResourceKey& key)
{
    ITextureManager* manager = TextureManager();
    ::ITexture* texture = manager ? manager->GetTexture(key, 0) : nullptr;
    if (!texture)
        return nullptr;
    // The wrapper needs the concrete class. A texture of another class is refused, and the use
    // obtained for it is given back here.
    auto* owned = dynamic_cast<cTexture*>(texture);
    if (!owned)
        texture->ReleaseUse();
    return owned;
}

} // namespace

void SetUITextureManager(ITextureManager* manager)
{
    gTextureManager = manager;
}

UITexture::UITexture(cTexture* texture) : mpTexture(texture) {}

UITexture::~UITexture()
{
    if (mpTexture)
        mpTexture->ReleaseUse();
}

int32_t UITexture::Release()
{
    // The object was made by the framework's allocator, so it is destroyed through that and not by
    // a plain delete.
    return Zo::AxlWin::ReleaseReference(mCount, [this] { Zo::AxlWin::DestroyAllocated(this); });
}

void* UITexture::AsInterface(uint32_t id)
{
    // The cast to the interface comes before the conversion to void*, so the caller gets the
    // address of that base. No reference is added.
    if (id == 0xAE9CB0FAu || id == Zo::AxlWin::kIID_RefCounted || id == Zo::AxlWin::kIID_ITexture)
        return static_cast<Zo::AxlWin::ITexture*>(this);
    return nullptr;
}

void* UITexture::GetRaster()
{
    // The raster is asked for on each call and not stored, so the result follows the texture.
    return mpTexture ? mpTexture->GetRaster() : nullptr;
}

void UITexture::GetSize(int32_t& width, int32_t& height) const
{
    const tz::graphics::Raster* raster = mpTexture ? mpTexture->GetRaster() : nullptr;
    width = raster ? int32_t(raster->width) : 0;
    height = raster ? int32_t(raster->height) : 0;
}

Zo::IClassObject* ReadImageProperty(uint32_t propertyType, const Zo::ResourceKey& key, int32_t requestedWidth,
                                    int32_t requestedHeight, bool& handled)
{
    handled = false;
    if (propertyType != Zo::AxlWin::kTypeImage && propertyType != Zo::AxlWin::kTypeTexture)
        return nullptr;
    const UIImageAtlasEntry* entry = GetImageAtlas().Find(key);
    // For an atlas image the shared texture is fetched instead of the image's own key.
    cTexture* texture = FetchTexture(entry ? entry->mTexture : key);
    UITexture* wrapped = texture ? Zo::AxlWin::NewAllocated<UITexture>("OV_UI", Zo::AxlWin::GetAllocator(), texture)
                                 : nullptr;
    // Without a wrapper nobody has taken over the texture's use, so it is returned here.
    if (texture && !wrapped)
        texture->ReleaseUse();
    if (propertyType == Zo::AxlWin::kTypeTexture) {
        if (!wrapped)
            return nullptr;
        // A new wrapper carries no reference yet; this one is the caller's.
        wrapped->AddRef();
        handled = true;
        return wrapped;
    }
    Zo::AxlWin::Image* image = nullptr;
    if (wrapped) {
        int32_t width = 0, height = 0;
        float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        if (entry) {
            width = int32_t(entry->mWidth);
            height = int32_t(entry->mHeight);
            rect[0] = entry->mRect[0];
            rect[1] = entry->mRect[1];
            // The atlas stores two corners but the image takes an origin and an extent: u0 0.25
            // and u1 0.75 become origin 0.25 and width 0.5.
            rect[2] = entry->mRect[2] - entry->mRect[0];
            rect[3] = entry->mRect[3] - entry->mRect[1];
        } else if (requestedWidth >= 1 && requestedHeight >= 1) {
            width = requestedWidth;
            height = requestedHeight;
        } else {
            wrapped->GetSize(width, height);
        }
        image = Zo::AxlWin::NewAllocated<Zo::AxlWin::Image>("OV_UI/Image", Zo::AxlWin::GetAllocator(), wrapped, width,
                                                            height, rect[0], rect[1], rect[2], rect[3], 0u);
        if (!image) {
            // No image holds the wrapper, so raising its count to one and dropping it again
            // destroys it and returns the texture's use.
            wrapped->AddRef();
            wrapped->Release();
            return nullptr;
        }
        handled = true;
    } else {
        // The placeholder is returned although handled stays false, so callers must release a
        // non-null result even when it was not handled.
        image = Zo::AxlWin::NewAllocated<Zo::AxlWin::Image>("OV_UI/Image", Zo::AxlWin::GetAllocator(), nullptr, 1, 1,
                                                            0.0f, 0.0f, 1.0f, 1.0f, 0u);
        if (!image)
            return nullptr;
    }
    image->AddRef();
    return image;
}

UIImageHandler* UIImageHandler::Create()
{
    return Zo::AxlWin::NewAllocated<UIImageHandler>("OV_UI", Zo::AxlWin::GetAllocator());
}

UIImageHandler::~UIImageHandler()
{
    EndLoad();
}

int32_t UIImageHandler::Release()
{
    return Zo::AxlWin::ReleaseReference(mCount, [this] { Zo::AxlWin::DestroyAllocated(this); });
}

void* UIImageHandler::AsInterface(uint32_t id)
{
    if (id == Zo::AxlWin::kIID_ISerializationProvider || id == Zo::AxlWin::kIID_RefCounted)
        return static_cast<Zo::AxlWin::ISerializationProvider*>(this);
    return nullptr;
}

bool UIImageHandler::ResolveKey(const Zo::AxlWin::ValueRef& value, uint32_t written, const Zo::ResourceKey& key)
{
    // A missing slot or another property type is declined before anything is written.
    if (!value.mpAddress || (written != Zo::AxlWin::kTypeImage && written != Zo::AxlWin::kTypeTexture))
        return false;
    bool handled = false;
    Zo::IClassObject* object = ReadImageProperty(written, key, -1, -1, handled);
    // The element is an object slot; the reference stays here until the read ends.
    *static_cast<Zo::IClassObject**>(value.mpAddress) = object;
    // A placeholder is held too, although the result is then false; a null result is stored in the
    // slot but not in the list.
    if (object)
        mHeld.push_back(object);
    return handled;
}

void UIImageHandler::EndLoad()
{
    std::vector<Zo::IClassObject*> held;
    // The list is emptied before the releases, so anything they set off finds it already clear and
    // no object is released twice.
    held.swap(mHeld);
    for (Zo::IClassObject* object : held)
        object->Release();
}

bool LoadUIImage(const Zo::ResourceKey& key, Zo::AxlWin::Image*& out, int32_t width, int32_t height)
{
    out = nullptr;
    if (key.mInstance == 0 || key.mGroup == 0)
        return false;
    bool handled = false;
    // Only the key's instance and group are used; its own type is replaced by the png type.
    Zo::IClassObject* object =
        ReadImageProperty(Zo::AxlWin::kTypeImage, {key.mInstance, kPngType, key.mGroup}, width, height, handled);
    if (!handled) {
        // A placeholder is not passed on: it is released and out stays null.
        if (object)
            object->Release();
        return false;
    }
    out = static_cast<Zo::AxlWin::Image*>(object);
    return true;
}

} // namespace OV::UI
