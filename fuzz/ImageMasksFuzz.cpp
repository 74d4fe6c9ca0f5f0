// Fuzz target: image file bytes read as hit masks (the factory's Read, then TestPixel across
// the mask) and as texture resources (LoadResource, then the queued Upload into a raster of
// the headless Direct3D device). The first byte picks the image file type.
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/TextureResource.h"
#include "ui/controls/framework/testing/ImageFakes.h"

#include <cstdint>
#include <vector>

using namespace Zo::AxlWin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    static const bool ready = [] {
        Pixor::RegisterBuiltInCodecs();
        compat::d3d9::ResetConfig();
        if (tz::graphics::Initialize() != 1)
            return false;
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        return tz::graphics::CreateDevice(settings) == 1;
    }();
    static const uint32_t kTypes[] = {0x2F7D0001u, 0x2F7D0002u, 0x2F7D0004u, 0x2F7D0005u, 0x2F7D0006u, 0x2F7D0007u};
    const uint32_t type = kTypes[data[0] % 6];
    const std::vector<uint8_t> bytes(data + 1, data + size);

    {
        Testing::cMemoryRecord record({1, type, 2}, bytes);
        HitMaskFactory factory;
        factory.AddRef();
        IResourceObject* object = nullptr;
        if (factory.CreateResource(&record, &object, nullptr, 0))
        {
            auto* mask = dynamic_cast<HitMaskResource*>(object);
            const int32_t w = mask->GetSize()[0], h = mask->GetSize()[1];
            const int32_t stepX = w / 64 + 1, stepY = h / 64 + 1;
            for (int32_t y = -1; y <= h; y += stepY)
                for (int32_t x = -1; x <= w; x += stepX)
                    mask->TestPixel(x, y);
            object->Release();
        }
    }
    if (ready)
    {
        Testing::cMemoryRecord record({1, type, 2}, bytes);
        TZTextureFactory factory;
        factory.AddRef();
        IResourceObject* object = nullptr;
        if (factory.CreateResource(&record, &object, nullptr, 0))
        {
            RunTextureWork();
            object->Release();
            RunTextureWork();
        }
    }
    return 0;
}
