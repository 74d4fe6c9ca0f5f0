// The texture manager's image reads: level 0 of a raster copied into an image object, at once
// or as an operation the renderer runs before the layers of a coming frame, whose result is
// posted as a message.
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/ImageLevel.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/textures/ImageData.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstring>
#include <vector>

using tz::graphics::Raster;

namespace {

constexpr uint32_t kFormatA8R8G8B8 = 21;
constexpr uint32_t kFormatX8R8G8B8 = 22;
constexpr uint32_t kFormatA8 = 28;
constexpr uint32_t kFormatL8 = 50;
constexpr uint32_t kFormatDXT1 = 0x31545844;
constexpr uint32_t kFormatDXT3 = 0x33545844;
constexpr uint32_t kFormatDXT5 = 0x35545844;
constexpr int32_t kImage8Bit = 1;
constexpr int32_t kImage32Bit = 2;

// The image format and bytes a pixel of a raster format (0 for compressed formats); false for
// formats no image holds.
bool ImageFormatOf(uint32_t rasterFormat, int32_t& imageFormat, uint32_t& pixelBytes)
{
    // A pixelBytes of 0 tells ImageOfLevel0 to take the level as it is. On false both outputs keep
    // their old values.
    switch (rasterFormat) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8: imageFormat = kImage32Bit, pixelBytes = 4; return true;
    case kFormatA8:
    case kFormatL8: imageFormat = kImage8Bit, pixelBytes = 1; return true;
    case kFormatDXT1: imageFormat = 4, pixelBytes = 0; return true;
    case kFormatDXT3: imageFormat = 5, pixelBytes = 0; return true;
    case kFormatDXT5: imageFormat = 6, pixelBytes = 0; return true;
    default: return false;
    }
}

// The image of level 0, or null (format, read).
cImageData* ImageOfLevel0(Raster* raster)
{
    int32_t format = 0;
    uint32_t pixelBytes = 0;
    if (!raster || !ImageFormatOf(raster->format, format, pixelBytes))
        return nullptr;
    const uint32_t levelBytes = raster->GetLevelSize(0);
    if (levelBytes == 0)
        return nullptr;
    std::vector<uint8_t> level(levelBytes);
    if (!raster->GetPixels(level.data(), 0))
        return nullptr;
    auto* image = new cImageData(format);
    // This reference goes to the caller, who must release it.
    image->AddRef();
    image->mWidth = raster->width;
    image->mHeight = raster->height;
    // Compressed levels are stored in blocks, not in rows of pixels, so the buffer is moved over
    // whole.
    if (pixelBytes == 0) {
        image->mPixels = std::move(level);
        return image;
    }
    // Rows as the image keeps them: width pixels each, without the raster's row padding.
    const size_t row = size_t(raster->width) * pixelBytes, pitch = raster->GetRowPitch(0);
    // Keeps the row copies inside both buffers: a pitch shorter than a row, or a level smaller
    // than height times pitch, would make them read past the data.
    if (pitch < row || size_t(raster->height) * pitch > level.size()) {
        image->Release();
        return nullptr;
    }
    // With 3 pixels of 4 bytes a row is 12 bytes; at a pitch of 16, row 1 is copied from offset 16
    // to offset 12.
    image->mPixels.resize(row * raster->height);
    for (uint32_t y = 0; y < raster->height; ++y)
        std::memcpy(image->mPixels.data() + row * y, level.data() + pitch * y, row);
    return image;
}

} // namespace

// The deferred read: holds the texture (through a texture pointer) or the raster, and the
// message it fills and posts.
class cImageReadOperation final : public Zo::tCounted<IRenderOperation>
{
public:
    // The texture gains a use and the message a reference, both given back by the destructor. The
    // manager and the raster are kept as plain pointers, so they must still exist when Run is
    // called.
    cImageReadOperation(cTextureManager* manager, cTexture* texture, Raster* raster, OV::MessageBasicRC* message)
        : tCounted(1), mManager(manager), mRaster(raster), mMessage(message)
    {
        TexturePtrAssign(mTexture, texture);
        mMessage->AddRef();
    }
    void Run(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override
    {
        Raster* raster = mRaster;
        // With a texture, the raster is fetched only now, after the load, because the one shown
        // when the read was queued may have been replaced.
        if (mTexture) {
            mManager->LoadTextureNamed(mTexture, nullptr);
            raster = mTexture->GetRaster();
        }
        cImageData* image = ImageOfLevel0(raster);
        // Parameter 0 is null when the read failed; the message is posted all the same, so the
        // receiver gets an answer either way. Parameters 1 and 2 were filled by QueueImageRead.
        mMessage->SetObjectParam(0, image);
        mMessage->SetPointer(3, raster);
        if (image)
            image->Release();
        // The manager's own message server comes first, the global one is used when it has none.
        Zo::Messaging::MessageServer* server = mManager->mMessageServer ? mManager->mMessageServer : GetMessageManager();
        if (server)
            server->Post(mMessage->GetMessageId(), mMessage, 0);
    }

private:
    ~cImageReadOperation() override
    {
        TexturePtrAssign(mTexture, nullptr);
        mMessage->Release();
    }
    cTextureManager* mManager;
    // Must start as null, because TexturePtrAssign in the constructor drops a use of whatever the
    // holder pointed to before.
    cTexture* mTexture = nullptr;
    Raster* mRaster;
    OV::MessageBasicRC* mMessage;
};

// True means only that the read was queued; whether it worked is known from the image in the
// message. A messageId of 0 selects kMsgTextureImageReady.
bool cTextureManager::QueueImageRead(cTexture* texture, Raster* raster, uint32_t messageId)
{
    auto* renderer = static_cast<cRenderer*>(::GetRenderer());
    if (!renderer)
        return false;
    auto* message = new OV::MessageBasicRC(messageId ? messageId : kMsgTextureImageReady);
    message->AddRef();
    // A read of a bare raster has no texture key, so its message carries the group and instance of
    // this initial key.
    Zo::ResourceKey key{0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    if (texture)
        GetTextureKey(key, texture);
    message->SetUInt32(1, key.mGroup);
    message->SetUInt32(2, key.mInstance);
    auto* operation = new cImageReadOperation(this, texture, raster, message);
    RenderOperationParams params;
    params.mCost = 4;
    params.mPostMode = 1;
    renderer->QueueBeforeLayers(operation, 0, params);
    // The creator's references are given back here; the operation keeps its own on the message.
    operation->Release();
    message->Release();
    return true;
}

// out is written only by an immediate read that succeeds, and then carries a reference for the
// caller to release. Its earlier value is overwritten without a release. A deferred read leaves it
// untouched.
bool cTextureManager::ReadRasterImage(Raster* raster, cImageData*& out, bool deferred, uint32_t messageId)
{
    if (!raster)
        return false;
    if (deferred)
        return QueueImageRead(nullptr, raster, messageId);
    cImageData* image = ImageOfLevel0(raster);
    if (!image)
        return false;
    out = image;
    return true;
}

bool cTextureManager::ReadTextureImage(cTexture* texture, cImageData*& out, bool deferred, uint32_t messageId)
{
    if (!texture)
        return false;
    if (deferred)
        return QueueImageRead(texture, nullptr, messageId);
    // The load comes first so that GetRaster is asked after it; the raster is then read at once,
    // without a message.
    LoadTextureNamed(texture, nullptr);
    return ReadRasterImage(texture->GetRaster(), out, false, 0);
}

OV::Graphics::cImageLevel* cTextureManager::LevelOfImage(const cImageData* image)
{
    // Accepts only kImageARGB with exactly 4 bytes a pixel and no padding: an 8x4 image must hold
    // 128 bytes.
    if (!image || image->mFormat != OV::Graphics::kImageARGB || image->mWidth == 0 || image->mHeight == 0 ||
        image->mPixels.size() != size_t(image->mWidth) * image->mHeight * 4)
        return nullptr;
    OV::Graphics::cImageLevel* level =
        OV::Graphics::cImageLevel::Create(int32_t(image->mWidth), int32_t(image->mHeight), OV::Graphics::kImageARGB);
    // The level must have been created with the same number of bytes, or the copy below would
    // change the size of its buffer.
    if (level->mPixels.size() != image->mPixels.size())
    {
        level->Release();
        return nullptr;
    }
    level->mPixels = image->mPixels;
    return level;
}

// The image is only a step on the way and is released here; the returned level belongs to the
// caller. Null covers a failed read as well as an image that LevelOfImage refuses.
OV::Graphics::cImageLevel* cTextureManager::ReadTextureLevel(cTexture* texture)
{
    cImageData* image = nullptr;
    if (!ReadTextureImage(texture, image, false, 0) || !image)
        return nullptr;
    OV::Graphics::cImageLevel* level = LevelOfImage(image);
    image->Release();
    return level;
}
