/*
 * Saves pixel blocks as PNG files by way of a temporary file. A queued request passes from the job
 * callback to the surface save, which settles the alpha flag, and then to the image save, which
 * has the file written under a temporary name and renames it to the target on success. An error in
 * writing, flushing, closing or renaming makes the save return false and removes the temporary
 * file.
 */
#include "graphics/world/PngSaving.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageWriter.h"
#include "graphics/core/pixor/PixorTypes.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// A name beside the target that no other save uses at the same time.
std::string TemporaryName(const std::string& path)
{
    static std::atomic<uint32_t> counter{0};
    // The process id keeps names of different processes apart, the atomic counter those of threads
    // and repeated saves within one process.
    return path + ".part" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

bool WritePng(const std::string& path, uint32_t width, uint32_t height, const void* pixels, uint32_t bitsPerPixel,
              uint32_t flags)
{
    auto* stream = new Zo::IO::FileStream(path.c_str());
    stream->AddRef();
    bool ok = false;
    if (stream->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, Zo::IO::kShareRead)) {
        Pixor::RegisterPNGWriter();
        Pixor::ImageInfo info;
        std::memset(&info, 0, sizeof info);
        info.mSize = Pixor::kImageInfoSize;
        info.mVersion = Pixor::kPixorLibraryVersion;
        info.mWidth = int32_t(width);
        info.mHeight = int32_t(height);
        info.mBitsPerPixel = int32_t(bitsPerPixel);
        info.mFileBitsPerPixel = int32_t(bitsPerPixel);
        info.mRedBits = info.mGreenBits = info.mBlueBits = 8;
        info.mAlphaBits = (flags & kPngFlagAlpha) ? 8 : 0;
        auto* writer = new Pixor::ImageWriter;
        if (writer->AttachStream(stream) && writer->Open(Pixor::kPixorCodecPNG, 1)) {
            ok = writer->WriteImage(&info, pixels, int32_t(PngRowBytes(width, bitsPerPixel)));
            // Close stands before ok in the condition so that it runs even after a failed
            // WriteImage; the stream's Flush and Close below follow the same pattern.
            ok = writer->Close() && ok;
        }
        delete writer;
        ok = stream->Flush() && ok;
        ok = stream->Close() && ok;
    }
    stream->Release();
    return ok;
}

} // namespace

// The product is taken in 64 bits so that it can't overflow before the division: 1920 pixels of 32
// bits give 7680 bytes. A partial last byte is dropped.
uint32_t PngRowBytes(uint32_t width, uint32_t bitsPerPixel) { return uint32_t(uint64_t(width) * bitsPerPixel / 8); }

bool SaveImageAsPng(const char* path, uint32_t width, uint32_t height, const void* pixels, uint32_t bitsPerPixel,
                    uint32_t flags)
{
    if (!pixels || !path || !*path)
        return false;
    const std::string target(path);
    const std::string temporary = TemporaryName(target);
    std::error_code error;
    if (WritePng(temporary, width, height, pixels, bitsPerPixel, flags)) {
        std::filesystem::rename(temporary, target, error);
        if (!error)
            return true;
    }
    // Reached after a failed write or a failed rename. The error_code overload doesn't throw when
    // the file was never created.
    std::filesystem::remove(temporary, error);
    return false;
}

bool SaveSurfaceAsPng(const char* path, const SurfaceFormat& format, uint32_t width, uint32_t height,
                      const void* pixels, bool alpha)
{
    const uint32_t flags = (alpha && format.code == kSurfaceFormatArgb) ? kPngFlagAlpha : 0;
    return SaveImageAsPng(path, width, height, pixels, format.bitsPerPixel, flags);
}

bool SnapshotWriteJob(const SnapshotWriteRequest& request)
{
    // The request holds plain pointers to format and pixels, so both must outlive the queued job.
    if (!request.format || !request.pixels || request.path.empty())
        return true;
    return SaveSurfaceAsPng(request.path.c_str(), *request.format, request.width, request.height, request.pixels,
                            request.alpha);
}
