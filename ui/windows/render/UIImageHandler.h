#pragma once
// The UI image handler: the serialization service's handler of image and texture properties
// stored as resource keys. An image key listed in the image atlas becomes an image of the
// atlas's size over its rectangle of the shared texture; any other key names a whole texture.
// Textures come from the texture manager and are wrapped so that the framework's images and
// the UI quad renderer draw them. The handler holds what it made until the read ends (the
// property that keeps it takes its own reference).
//
// Main thread only.

#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/LayoutGraphInterfaces.h"
#include "ui/controls/framework/WinObjects.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cTexture;
class ITextureManager;

namespace OV::UI {

// The framework's texture view of a texture manager's texture (one use held).
class UITexture final : public Zo::AxlWin::ITexture
{
public:
    // Takes over the caller's use of the texture.
    explicit UITexture(cTexture* texture);
    ~UITexture() override;
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    // 0xAE9CB0FA, 0xEE3F516E and 0x01BE8CA6.
    void* AsInterface(uint32_t id) override;
    bool Upload() override { return true; }
    void Unload() override {}
    // The texture's current raster.
    void* GetRaster() override;
    // The raster's size in pixels (0 x 0 without raster).
    void GetSize(int32_t& width, int32_t& height) const;
    cTexture* GetTexture() const { return mpTexture; }

private:
    Zo::AxlWin::tRefCount<true> mCount;
    cTexture* mpTexture;
};

// The texture manager the handler asks (the App's by default; tests set their own).
void SetUITextureManager(ITextureManager* manager);

// An image for a property of type 1021 (image) or a texture object for 1022 (texture), with
// one reference for the caller; handled says whether an object that shows something was
// made. requestedWidth and requestedHeight (-1: natural) size whole-texture images.
// Images of keys without texture are 1 x 1 placeholders without texture (not handled).
Zo::IClassObject* ReadImageProperty(uint32_t propertyType, const Zo::ResourceKey& key, int32_t requestedWidth,
                                    int32_t requestedHeight, bool& handled);

class UIImageHandler final : public Zo::AxlWin::ISerializationProvider
{
public:
    static UIImageHandler* Create();
    UIImageHandler() = default;
    ~UIImageHandler() override;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    // 0x4FC56322 and 0xEE3F516E.
    void* AsInterface(uint32_t id) override;
    bool ResolveKey(const Zo::AxlWin::ValueRef& value, uint32_t written, const Zo::ResourceKey& key) override;
    void EndLoad() override;
    bool GetHandler(uint32_t, Zo::AxlWin::ValueRef&) override { return false; }

    size_t GetHeldCount() const { return mHeld.size(); }

private:
    Zo::AxlWin::tRefCount<true> mCount;
    std::vector<Zo::IClassObject*> mHeld;
};

// The image of a key (instance and group non-zero; the image type is always the png type),
// sized as asked (-1, -1: natural), with one reference for the caller; false without.
bool LoadUIImage(const Zo::ResourceKey& key, Zo::AxlWin::Image*& out, int32_t width = -1, int32_t height = -1);

} // namespace OV::UI
