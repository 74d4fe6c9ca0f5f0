// The graphics factory's records from arbitrary bytes on the headless device. The first byte
// chooses the reader: 0 raster record (read, then made and uploaded), 1 table record,
// 2 object-arena record, 3 PNG raster, 4 game model (no neighbours: references skipped,
// no textures or attached resources), written back when it reads.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/core/textures/RasterRecord.h"
#include "graphics/core/textures/TableRecord.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Brings up the graphics library once and remembers the result, failure included. The device comes
// before the registrations, and the static keeps those from being repeated for each input.
bool Open()
{
    static bool open = [] {
        compat::d3d9::ResetConfig();
        if (tz::graphics::Initialize() != 1)
            return false;
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        if (tz::graphics::CreateDevice(settings) != 1)
            return false;
        Pixor::RegisterPNGReader();
        EnsureArenaCoreStarted();
        tz::graphics::RegisterRasterType();
        return true;
    }();
    return open;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20) || !Open())
        return 0;
    // The selector byte is left out, so the readers see size - 1 bytes, and a one-byte input gives
    // them an empty stream.
    std::vector<uint8_t> bytes(data + 1, data + size);
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    // The remainder lets any byte value choose a reader, so 7 picks case 2 and a remainder of 4
    // falls to default. Cases leave with break, not return, because the shared stream is released
    // after the switch.
    switch (data[0] % 5) {
    case 0: {
        RasterRecord record;
        // A raster is made only from a record that was read, and is destroyed at once so that none
        // pile up between inputs.
        if (ReadRasterRecord(stream, record))
            DestroyRaster(CreateRasterFromRecord(record));
        break;
    }
    case 1: {
        auto* table = new cTableRecord;
        table->AddRef();
        // The result of Read is not looked at: the table is released the same way after a refused
        // record as after a good one.
        table->Read(stream);
        table->Release();
        break;
    }
    case 2: {
        auto* arena = new cObjectArenaResource;
        arena->AddRef();
        arena->Read(stream);
        arena->Release();
        break;
    }
    case 3: DestroyRaster(cGraphicsFactory::ReadPngRaster(stream)); break;
    default: {
        auto* model = new cGameModel;
        model->AddRef();
        // Only a model that read completely is written back. The output stream must be made
        // resizable first, as its final length is unknown here, and its bytes are discarded.
        if (ReadGameModelRecord(stream, *model, {})) {
            auto* out = new Zo::IO::MemoryStream;
            out->AddRef();
            out->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
            WriteGameModel(*model, out, {});
            out->Release();
        }
        model->Release();
        break;
    }
    }
    stream->Release();
    return 0;
}
