// Fuzz target of a creation carried in a picture: any bytes loaded as a PNG whose payload is
// inflated and read as a creation header and then a model record, the same bytes read as a
// creature card (the whole model record, bounded; no factory is registered here), and any bytes
// read directly as a header. None may crash, read outside its data or inflate without bound.
#include "sharing/assets/CreationFromThumbnail.h"
#include "sharing/assets/CreationHeader.h"
#include "sharing/assets/CreationPayload.h"

#include "app/resources/image/cImagePayload.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A read-only view of the input (the stream neither copies nor frees it).
Zo::IO::MemoryStream* Wrap(const uint8_t* data, size_t size)
{
    auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    stream->AddRef();
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zo::IO::MemoryStream* image = Wrap(data, size);
    cImagePayload picture;
    cCreationReader reader;
    cCreationHeader header;
    if (reader.Open(picture, image) && ReadCreationHeader(header, reader.Stream())) {
        uint8_t chunk[4096];
        // The model record, read as a factory would, but only so far.
        for (int i = 0; i < 64; ++i) {
            const uint32_t got = reader.Stream()->Read(chunk, sizeof(chunk));
            if (got == 0 || got == 0xFFFFFFFFu)
                break;
            if (got > sizeof(chunk))
                std::abort();
        }
    }
    image->Release();

    Zo::IO::MemoryStream* card = Wrap(data, size);
    IResourceObject* model = nullptr;
    std::vector<uint8_t> record;
    // Nothing makes a model without a factory.
    if (LoadCreationFromThumbnail(card, 1, &model, header, picture, &record) || model != nullptr)
        std::abort();
    card->Release();

    Zo::IO::MemoryStream* text = Wrap(data, size);
    if (ReadCreationHeader(header, text) && (header.mName.size() > 255 || header.mDescription.size() > 4095))
        std::abort();
    text->Release();
    return 0;
}
