// DDS files from arbitrary bytes: staged, then made into their raster on the headless device.

#include "fuzz/FuzzHeadlessDevice.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/renderers/resources/DdsSurface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An oversized input is turned away before the device is opened.
    if (size > (1u << 20) || !OpenFuzzDevice())
        return 0;
    // The stream neither copies nor frees this buffer, so it must outlive the stream and not be
    // resized before the Release below.
    std::vector<uint8_t> bytes(data, data + size);
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    DdsStaging staging;
    if (ReadDdsBuffer(stream, staging)) {
        tz::graphics::Raster* raster = nullptr;
        // Staging can succeed and creation still fail; only a raster that was made is destroyed.
        if (CreateRasterFromDds(staging, raster))
            DestroyRaster(raster);
    }
    stream->Release();
    return 0;
}
