#pragma once
// Shared body of the image readers' fuzz targets: every codec's detection, then the chosen
// codec's open, information blocks and reads through the image reader, over arbitrary
// bytes (images 0, 1, 2, the last and 1 again). Nothing may crash, and what comes back must be within the library's limits.
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/ImageReader.h"
#include "graphics/core/pixor/PixorTypes.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <vector>

inline int FuzzImageReader(const uint8_t* data, size_t size, uint32_t codec)
{
    if (size > (1u << 20))
        return 0;
    Pixor::RegisterBuiltInCodecs();
    std::vector<uint8_t> bytes(data, data + size);
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    for (const Pixor::CodecDescriptor* c = Pixor::GetReaderRegistry(); c; c = c->mNext)
    {
        const int32_t score = c->mDetect(stream);
        if (score < 0 || score > 100)
            __builtin_trap();
    }
    for (uint32_t format : {codec, Pixor::kPixorFormatDetect})
    {
        Pixor::ImageReader reader;
        reader.AttachStream(stream);
        int32_t count = 0;
        if (!reader.Open(format, &count))
            continue;
        // The first images in order, the last, then one already passed (readers that keep
        // their place in the file must start again for it).
        for (int32_t index : {0, 1, 2, count - 1, 1})
        {
            if (index < 0 || index >= count)
                continue;
            Pixor::ImageInfo* info = reader.ReadInfo(index);
            if (!info)
                continue;
            if (!Pixor::ImageSizeAllowed(info->mWidth, info->mHeight, info->mBitsPerPixel) ||
                info->mPaletteCount < 0 || info->mPaletteCount > 256 || info->mComment[1023] != 0)
                __builtin_trap();
            // Keep each run small: large pictures are refused here, not by the codec.
            const int64_t pitch = int64_t(info->mWidth) * info->mBitsPerPixel / 8;
            if (pitch * info->mHeight <= (int64_t(4) << 20))
            {
                std::vector<uint8_t> pixels(size_t(pitch * info->mHeight));
                reader.ReadImage(info, pixels.data(), int32_t(pitch));
            }
            reader.FreeInfo(info);
        }
        reader.Close();
    }
    stream->Release();
    return 0;
}
