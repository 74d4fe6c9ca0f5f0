// Fuzz target: lighting setups read from packed property lists of any content, with the
// images of their probe and cube-map keys served from the same bytes at the sizes the keys
// claim: reading must stay inside every value and image it is given.
#include "graphics/lighting/sh/LightingSetup.h"

#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstring>

namespace {

class Images final : public ILightingImageSource
{
public:
    bool FetchImage(const Zo::ResourceKey& key, uint32_t, SHImage& image, void*& handle) override
    {
        if (key.mInstance & 1)
            return false;
        image = SHImage{int32_t(key.mInstance & 0x3FF), int32_t(key.mGroup & 0x3FF), mData, mSize};
        handle = this;
        return true;
    }
    void ReleaseImage(void*) override {}
    const uint8_t* mData = nullptr;
    size_t mSize = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    auto* list = new cPropertyList();
    list->AddRef();
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        stream.Write(data, uint32_t(size));
    stream.SetPosition(0);
    if (list->Read(&stream)) {
        Images images;
        images.mData = data;
        images.mSize = size;
        cLightingSetup setup;
        for (int order : {4, 3})
            ReadLightingSetup(list, setup, order, &images);
    }
    list->Release();
    return 0;
}
