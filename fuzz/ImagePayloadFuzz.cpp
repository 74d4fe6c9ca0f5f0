// Fuzz target of the picture payload reader: any bytes loaded as a PNG, and any bytes taken
// as the pixels of a picture, then read for a payload, must neither crash nor read outside
// the pixels; a read never yields more than it reports.
#include "app/resources/image/cImagePayload.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void ReadPayload(cImagePayload& picture)
{
    uint32_t length = 0;
    if (!picture.BeginRead(&length))
        return;
    uint8_t chunk[997];
    for (uint32_t total = 0; total < 640000;) {
        const int32_t got = picture.ReadBytes(chunk, sizeof(chunk));
        if (got <= 0)
            break;
        if (uint32_t(got) > sizeof(chunk))
            std::abort();
        total += uint32_t(got);
    }
    picture.EndRead(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size != 0)
        stream->Write(data, uint32_t(size));
    stream->SetPosition(0);
    cImagePayload loaded;
    if (loaded.LoadImage(stream))
        ReadPayload(loaded);
    stream->Release();

    // The bytes as the pixels of a picture 16 pixels wide of 3 bytes each.
    const int32_t height = int32_t(size / 48);
    cImagePayload raw;
    if (height > 0 && height <= 4096) {
        uint8_t* pixels = raw.CreateImage(16, height, 24, false);
        if (pixels == nullptr)
            std::abort();
        std::memcpy(pixels, data, size_t(height) * 48);
        ReadPayload(raw);
    }
    return 0;
}
