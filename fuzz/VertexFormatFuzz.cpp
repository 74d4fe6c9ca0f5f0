// Parses arbitrary text as a vertex format through the shared cache and uncached: anything
// outside the tables or beyond the limits must be refused, and a declaration that comes
// back must keep within them.
#include "compat/d3d9/d3d9.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool OpenDevice()
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d)
        return false;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK)
        return false;
    tz::graphics::Driver().d3d = d3d;
    tz::graphics::Driver().device = device;
    tz::graphics::RefreshDeviceInfo();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool opened = OpenDevice();
    if (!opened || size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (tz::graphics::VertexDeclaration* d = ParseVertexFormat(text.c_str()))
    {
        if (d->count == 0 || d->count > kMaxFormatElements)
            std::abort();
        DestroyVertexDeclaration(d);
    }
    if (const tz::graphics::VertexDeclaration* shared = GetVertexDeclaration(text.c_str()))
        if (shared->count > kMaxFormatElements)
            std::abort();
    ClearVertexDeclarationCache();
    return 0;
}
