#pragma once
// Texture resources: an image file of the resource database decoded into a graphics raster
// (32-bit ARGB, one level), made and saved by the texture factory the resource manager uses.
// Uploads and the release of rasters do not run where they are asked for: they are queued
// (QueueTextureWork) and run by the window manager at the start of its Draw
// (RunTextureWork), on the thread that draws. A queued resource is referenced while queued.

#include <cstdint>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/resources/IResourceFactory.h"
#include "ui/controls/framework/Image.h"

class IDatabaseRecord;

namespace Zo::IO {
class IStream;
}

namespace tz::graphics {
struct Raster;
}

namespace Zo::AxlWin {

inline constexpr uint32_t kTextureResourceType = 0xEF7D16E1u;
// Image file types: 0x2F7D0000 + the image library's format number.
inline constexpr uint32_t kImageFileTypeBase = 0x2F7D0000u;
// The largest picture side a texture or hit mask is made of.
inline constexpr int32_t kMaxPictureSide = 16384;

class TZTextureFactory;

class TZTextureResource final : public ITexture, public IResourceObject
{
public:
    TZTextureResource() = default;
    ~TZTextureResource() override;
    TZTextureResource(const TZTextureResource&) = delete;
    TZTextureResource& operator=(const TZTextureResource&) = delete;

    // Both views share one atomic count. Release of the last outside reference of a resource
    // with a raster queues its unload first; the queue's reference keeps it until then.
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    // 0x01BE8CA6 and 0xEF7D16E1 the texture view; 0xEE3F516E the resource view.
    void* AsInterface(uint32_t id) override;
    // Decodes the source into a new raster; the source is let go either way.
    bool Upload() override;
    // Destroys the raster.
    void Unload() override;
    void* GetRaster() override { return mpRaster; }

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    tz::graphics::Raster* Raster() const { return mpRaster; }
    IDatabaseRecord* Source() const { return mpSource; }
    int32_t ImageWidth() const { return mImageWidth; }
    int32_t ImageHeight() const { return mImageHeight; }
    int32_t RasterWidth() const { return mRasterWidth; }
    int32_t RasterHeight() const { return mRasterHeight; }
    int32_t RefCount() const { return mCount.Get(); }

private:
    friend class TZTextureFactory;
    bool UploadFromSource(bool keepSource);
    void SetSource(IDatabaseRecord* source);

    tz::graphics::Raster* mpRaster = nullptr;
    void* mpRasterMemory = nullptr;
    tRefCount<true> mCount;
    Zo::ResourceKey mKey;
    IDatabaseRecord* mpSource = nullptr;
    int32_t mImageWidth = 0;
    int32_t mImageHeight = 0;
    int32_t mRasterWidth = 0;
    int32_t mRasterHeight = 0;
};

// The texture view of a resource object, or null when it is no texture resource.
TZTextureResource* AsTextureResource(IResourceObject* object);

class TZTextureFactory final : public IResourceFactory
{
public:
    TZTextureFactory() = default;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    int32_t GetRefCount() override { return mCount.Get(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetResourceType() const { return kTextureResourceType; }

    // A new resource (one reference for the caller), loaded from the record when one is given.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // Reads the picture's header, sizes the raster and queues the upload.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool LoadResource(IDatabaseRecord* record, IResourceObject* object)
    {
        return ReadResource(record, object, nullptr, 0);
    }
    // Writes the raster's picture into the record's stream in the format of type; a resource
    // not yet drawn is uploaded for the save and unloaded after it.
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    bool SaveResource(IResourceObject* object, Zo::IO::IStream* stream, uint32_t type);
    // Writes at most capacity of the six image file types; returns 6.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
    uint32_t GetSupportedTypes(uint32_t* types, uint32_t capacity) { return GetTypeIds(types, capacity); }
    bool IsSupportedType(uint32_t type) const;
    // Bit 0: round raster sides up to powers of two (the default).
    void SetFlags(uint8_t flags) { mFlags = flags; }
    uint8_t GetFlags() const { return mFlags; }

private:
    tRefCount<true> mCount;
    uint8_t mFlags = 1;
};

// The smallest power of two not below n (n in 1 .. kMaxPictureSide).
int32_t RoundUpToPowerOfTwo(int32_t n);

void QueueTextureWork(ITexture* texture, bool upload);
// Runs and empties the queue; true when any entry ran.
bool RunTextureWork();
// How many entries wait (tests and traces).
uint32_t PendingTextureWork();

} // namespace Zo::AxlWin
