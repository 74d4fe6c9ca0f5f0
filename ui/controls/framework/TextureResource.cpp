/*
 * Turns a database record holding an image into a raster in two stages. ReadResource opens the
 * record, takes only the picture's header, fixes the raster's sides and queues an upload;
 * RunTextureWork later calls Upload, which opens the same record again, decodes the pixels and
 * lets the record go. A raster unloaded after that comes back only through another ReadResource.
 * The queue is shared by the whole process behind a mutex, and each entry owns a reference to its
 * texture. Saving goes the other way, from the raster's pixels into an image writer, and uploads
 * first when there is no raster.
 */
#include "ui/controls/framework/TextureResource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "app/resources/IDatabase.h"
#include "graphics/core/pixor/ImageReader.h"
#include "graphics/core/pixor/ImageWriter.h"
#include "graphics/core/pixor/PixorTypes.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

constexpr uint32_t kRasterFormatARGB = 21; // 32-bit ARGB
// 0x2F7D0003 is not in the list, so IsSupportedType refuses it.
const uint32_t kImageFileTypes[] = {0x2F7D0001u, 0x2F7D0002u, 0x2F7D0004u, 0x2F7D0005u, 0x2F7D0006u, 0x2F7D0007u};

struct cTextureQueue
{
    // The raw pointer stands for one reference: QueueTextureWork takes it and RunTextureWork gives
    // it back once the entry has run.
    struct Entry
    {
        ITexture* mpTexture;
        bool mbUpload;
    };
    std::mutex mLock;
    std::vector<Entry> mEntries;
};

cTextureQueue& Queue()
{
    static cTextureQueue queue;
    return queue;
}

// An image reader over the record's stream from its start, opened with the format of the
// record's type, and the header of its first picture; null when any of it fails.
struct cOpenPicture
{
    Pixor::ImageReader mReader;
    Pixor::ImageInfo* mpInfo = nullptr;

    // Runs after a failed Open too, so the early returns there need no cleanup. The header is
    // freed through the reader, hence before the reader closes.
    ~cOpenPicture()
    {
        if (mpInfo)
            mReader.FreeInfo(mpInfo);
        mReader.Close();
    }

    bool Open(IDatabaseRecord* record, uint32_t type)
    {
        Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
        if (!stream)
            return false;
        // A record is opened once for its header and again for its pixels, so the position left by
        // the earlier pass has to be undone.
        stream->SetPosition(0);
        int32_t count = 0;
        // The offset from the base is the format number: 0x2F7D0004 opens format 4.
        if (!mReader.AttachStream(stream) || !mReader.Open(type - kImageFileTypeBase, &count))
            return false;
        mpInfo = mReader.ReadInfo(0);
        return mpInfo != nullptr;
    }
};

bool PictureSideAllowed(int32_t side)
{
    return side >= 1 && side <= kMaxPictureSide;
}

// Decodes the picture into 32-bit ARGB rows of the pitch: pictures of other depths go through
// a buffer of their own and are widened (palette entries, grey and 16-bit samples).
bool ReadPictureARGB(Pixor::ImageReader& reader, const Pixor::ImageInfo& info, uint8_t* pixels, uint32_t pitch)
{
    const int32_t bits = info.mBitsPerPixel;
    if (bits == 32)
        return reader.ReadImage(&info, pixels, int32_t(pitch));
    if (bits != 8 && bits != 16 && bits != 48)
        return false;
    const size_t rowBytes = size_t(info.mWidth) * size_t(bits / 8);
    std::vector<uint8_t> buffer;
    // At the largest sides a 48-bit picture needs 16384 x 16384 x 6 bytes, about 1.6 GB, so
    // running out of memory is treated as a picture that cannot be decoded.
    try
    {
        buffer.resize(rowBytes * size_t(info.mHeight));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (!reader.ReadImage(&info, buffer.data(), int32_t(rowBytes)))
        return false;
    for (int32_t y = 0; y < info.mHeight; ++y)
    {
        const uint8_t* from = buffer.data() + size_t(y) * rowBytes;
        uint8_t* to = pixels + size_t(y) * pitch;
        for (int32_t x = 0; x < info.mWidth; ++x, to += 4)
        {
            if (bits == 8)
            {
                const Pixor::PaletteEntry& e = info.mPalette[from[x]];
                // The target bytes run blue, green, red, alpha, which is 32-bit ARGB in
                // little-endian order. Without a palette the sample itself is the grey level: the
                // colours are overwritten just below, and alpha is already opaque here.
                to[0] = e.mBlue, to[1] = e.mGreen, to[2] = e.mRed, to[3] = info.mPaletteCount ? e.mAlpha : 0xFF;
                if (!info.mPaletteCount)
                    to[0] = to[1] = to[2] = from[x];
            }
            else if (bits == 16)
            {
                uint16_t grey;
                std::memcpy(&grey, from + 2 * x, 2);
                // Keeps the high byte of the sample: 0xABCD becomes 0xAB.
                to[0] = to[1] = to[2] = uint8_t(grey >> 8), to[3] = 0xFF;
            }
            else
            {
                // The samples come as red, green, blue, the reverse of the target, so the third
                // one supplies the first byte.
                uint16_t s[3];
                std::memcpy(s, from + 6 * x, 6);
                to[0] = uint8_t(s[2] >> 8), to[1] = uint8_t(s[1] >> 8), to[2] = uint8_t(s[0] >> 8), to[3] = 0xFF;
            }
        }
    }
    return true;
}

} // namespace

int32_t RoundUpToPowerOfTwo(int32_t n)
{
    // For 300 the doubling ends at 512, 256 stays 256, and anything below 2 gives 1. The second
    // condition stops at kMaxPictureSide, so a larger n cannot shift p into overflow.
    int32_t p = 1;
    while (p < n && p < kMaxPictureSide)
        p <<= 1;
    return p;
}

// ---- queue ------------------------------------------------------------------------------

void QueueTextureWork(ITexture* texture, bool upload)
{
    if (!texture)
        return;
    cTextureQueue& queue = Queue();
    std::lock_guard<std::mutex> lock(queue.mLock);
    // The entry goes in before the reference is taken, so a push_back that throws leaves the count
    // right. Holding the lock over both keeps RunTextureWork from releasing the entry before its
    // reference exists.
    queue.mEntries.push_back({texture, upload});
    texture->AddRef();
}

bool RunTextureWork()
{
    std::vector<cTextureQueue::Entry> entries;
    {
        cTextureQueue& queue = Queue();
        std::lock_guard<std::mutex> lock(queue.mLock);
        // Entries are taken out under the lock but run without it, because the Release below can
        // call QueueTextureWork, which locks the same non-recursive mutex. Work queued meanwhile
        // waits for the next call.
        entries.swap(queue.mEntries);
    }
    for (const cTextureQueue::Entry& entry : entries)
    {
        if (entry.mbUpload)
            entry.mpTexture->Upload();
        else
            entry.mpTexture->Unload();
        // When the queue held the last reference and the entry was an upload, this Release finds a
        // raster and queues an unload, so the texture is destroyed in the next run.
        entry.mpTexture->Release();
    }
    return !entries.empty();
}

uint32_t PendingTextureWork()
{
    cTextureQueue& queue = Queue();
    std::lock_guard<std::mutex> lock(queue.mLock);
    return uint32_t(queue.mEntries.size());
}

// ---- resource ---------------------------------------------------------------------------

TZTextureResource::~TZTextureResource()
{
    Unload();
    SetSource(nullptr);
}

int32_t TZTextureResource::Release()
{
    // With one reference left, queuing raises the count to 2 and the release below lowers it to 1,
    // so the object survives. RunTextureWork then unloads it and releases again; without a raster
    // this test fails, the count reaches 0 and the object is destroyed.
    if (mCount.Get() == 1 && mpRaster)
        QueueTextureWork(this, false);
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* TZTextureResource::AsInterface(uint32_t id)
{
    // The two bases sit at different addresses, so each view is cast to its own base before it
    // becomes a void pointer. No reference is added for the caller.
    if (id == kIID_ITexture || id == kTextureResourceType)
        return static_cast<ITexture*>(this);
    if (id == kIID_RefCounted)
        return static_cast<IResourceObject*>(this);
    return nullptr;
}

void TZTextureResource::SetSource(IDatabaseRecord* source)
{
    // Taken before the old record is released, so setting the record already held cannot drop its
    // last reference.
    if (source)
        source->AddRef();
    IDatabaseRecord* old = mpSource;
    mpSource = source;
    if (old)
        old->Release();
}

bool TZTextureResource::Upload()
{
    return UploadFromSource(false);
}

bool TZTextureResource::UploadFromSource(bool keepSource)
{
    // A second queued upload finds the source already let go and just reports whether a raster is
    // there.
    if (!mpSource)
        return mpRaster != nullptr;
    bool ok = false;
    {
        // Lives in an inner block so that the reader is closed before the source it reads from is
        // closed further down.
        cOpenPicture picture;
        // The raster sides stay 0 until ReadResource has accepted a picture, so an upload before
        // that is refused here, with the old raster untouched.
        if (picture.Open(mpSource, mKey.mType) && PictureSideAllowed(picture.mpInfo->mWidth) &&
            PictureSideAllowed(picture.mpInfo->mHeight) && PictureSideAllowed(mRasterWidth) &&
            PictureSideAllowed(mRasterHeight))
        {
            Unload();
            const tz::core::MemoryRequirement need = tz::graphics::Raster::GetSizeRequirements();
            // aligned_alloc wants a size that is a multiple of the alignment, so the size is
            // rounded up to a multiple of 64: 100 bytes become 128.
            void* memory = std::aligned_alloc(std::max<size_t>(need.kinds[0].alignment, alignof(std::max_align_t)),
                                              ((need.kinds[0].size + 63) / 64) * 64);
            tz::graphics::Raster* raster =
                memory ? tz::graphics::Raster::Init(memory, uint32_t(mRasterWidth), uint32_t(mRasterHeight), 1,
                                                    tz::graphics::kRasterTexture, kRasterFormatARGB)
                       : nullptr;
            tz::graphics::RasterLock lock{};
            if (raster && raster->Lock(tz::graphics::kLockWrite, 0, &lock))
            {
                // With sides rounded up to powers of two the picture fills only part of the
                // raster: 100 x 60 covers the first 100 pixels of the first 60 rows of 128 x 64.
                ok = ReadPictureARGB(picture.mReader, *picture.mpInfo, lock.pixels, lock.rowPitch);
                raster->Unlock(&lock);
            }
            if (ok)
            {
                mpRaster = raster;
                mpRasterMemory = memory;
            }
            else
            {
                if (raster)
                    raster->Release();
                std::free(memory);
            }
        }
    }
    if (!ok)
        ZO_TRACE("AxlWin", Zo::Trace::kLevelWarn, "Texture %08x-%08x-%08x: the picture could not be decoded",
                 mKey.mInstance, mKey.mType, mKey.mGroup);
    if (keepSource)
        return ok;
    // Reached on failure too, so a picture that does not decode is not tried again. The member is
    // cleared first, leaving no pointer to a record that may be gone after its release.
    IDatabaseRecord* source = mpSource;
    mpSource = nullptr;
    source->Close();
    source->Release();
    return ok;
}

void TZTextureResource::Unload()
{
    if (mpRaster)
        mpRaster->Release();
    // The raster was built inside this block, so the block goes after the raster's release. Null
    // is accepted, which makes a repeated Unload harmless.
    std::free(mpRasterMemory);
    mpRaster = nullptr;
    mpRasterMemory = nullptr;
}

TZTextureResource* AsTextureResource(IResourceObject* object)
{
    return dynamic_cast<TZTextureResource*>(object);
}

// ---- factory ----------------------------------------------------------------------------

int32_t TZTextureFactory::Release()
{
    return ReleaseReference(mCount, [this] { delete this; });
}

bool TZTextureFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                      uint32_t requestedType)
{
    if (!object)
        return false;
    *object = nullptr;
    auto* resource = NewAllocated<TZTextureResource>("AxlWin/TZTextureResource", nullptr);
    if (!resource)
        return false;
    resource->AddRef();
    // Without a record the caller gets an empty resource, with neither raster nor source.
    if (record && !ReadResource(record, resource, parameters, requestedType))
    {
        resource->Release();
        return false;
    }
    *object = resource;
    return true;
}

bool TZTextureFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    TZTextureResource* resource = AsTextureResource(object);
    if (!record || !resource)
        return false;
    const Zo::ResourceKey key = record->GetKey();
    resource->mKey = key;
    resource->SetSource(record);
    cOpenPicture picture;
    if (!picture.Open(record, key.mType))
    {
        ZO_TRACE("AxlWin", Zo::Trace::kLevelWarn, "Texture %08x-%08x-%08x: no picture of type %08x could be read",
                 key.mInstance, key.mType, key.mGroup, key.mType);
        return false;
    }
    const int32_t width = picture.mpInfo->mWidth;
    const int32_t height = picture.mpInfo->mHeight;
    if (!PictureSideAllowed(width) || !PictureSideAllowed(height))
    {
        ZO_TRACE("AxlWin", Zo::Trace::kLevelWarn, "Texture %08x-%08x-%08x: a picture of %d x %d is refused",
                 key.mInstance, key.mType, key.mGroup, width, height);
        return false;
    }
    resource->mImageWidth = width;
    resource->mImageHeight = height;
    const bool powerOfTwo = (mFlags & 1) != 0;
    resource->mRasterWidth = powerOfTwo ? RoundUpToPowerOfTwo(width) : width;
    resource->mRasterHeight = powerOfTwo ? RoundUpToPowerOfTwo(height) : height;
    // Comes last because another thread may run the entry at once, and the upload needs the source
    // and the raster sides set above.
    QueueTextureWork(resource, true);
    return true;
}

bool TZTextureFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t type)
{
    return record && SaveResource(object, record->GetStream(), type);
}

bool TZTextureFactory::SaveResource(IResourceObject* object, Zo::IO::IStream* stream, uint32_t type)
{
    TZTextureResource* resource = AsTextureResource(object);
    if (!resource || !stream)
        return false;
    const bool uploadedHere = !resource->mpRaster;
    // The source stays, so the upload still queued makes the resource drawable later.
    if (uploadedHere && !resource->UploadFromSource(true))
        return false;
    tz::graphics::Raster* raster = resource->mpRaster;
    bool ok = false;
    auto info = std::make_unique<Pixor::ImageInfo>();
    std::memset(info.get(), 0, sizeof(Pixor::ImageInfo));
    info->mSize = Pixor::kImageInfoSize;
    info->mVersion = Pixor::kPixorLibraryVersion;
    info->mWidth = raster->width;
    info->mHeight = raster->height;
    info->mBitsPerPixel = raster->bitsPerPixel;
    info->mFileBitsPerPixel = raster->bitsPerPixel;
    if (raster->format == kRasterFormatARGB)
        info->mAlphaBits = 8;
    Pixor::ImageWriter writer;
    if (writer.AttachStream(stream) && writer.Open(type - kImageFileTypeBase, 1))
    {
        const uint64_t rowBytes = uint64_t(raster->width) * raster->bitsPerPixel / 8;
        const uint64_t bytes = rowBytes * raster->height;
        // A raster of no bytes and a failed allocation both leave this null, and then nothing is
        // written.
        std::unique_ptr<uint8_t[]> pixels(bytes ? new (std::nothrow) uint8_t[bytes]() : nullptr);
        if (pixels && raster->GetPixels(pixels.get(), 0))
            ok = writer.WriteImage(info.get(), pixels.get(), int32_t(rowBytes));
        // Close stands first so that it also runs after a failed write; its own failure fails the
        // save as well.
        ok = writer.Close() && ok;
    }
    if (uploadedHere)
        resource->Unload();
    return ok;
}

uint32_t TZTextureFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    const uint32_t count = uint32_t(std::size(kImageFileTypes));
    // A null array only asks for the count. With room for 2, the first two types are written and 6
    // is still returned.
    for (uint32_t i = 0; types && i < count && i < capacity; ++i)
        types[i] = kImageFileTypes[i];
    return count;
}

bool TZTextureFactory::IsSupportedType(uint32_t type) const
{
    for (uint32_t t : kImageFileTypes)
        if (t == type)
            return true;
    return false;
}

} // namespace Zo::AxlWin
