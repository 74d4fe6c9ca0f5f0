#pragma once
// The Direct3D 9 layer's device of the drawing benchmarks: a windowed device with an X8R8G8B8
// back buffer and a D24S8 depth-stencil surface on the chosen back end (no call log, as the
// running program), the two shaders
// compiled from HLSL (shader model 3), and their release.

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <cstring>
#include <initializer_list>

namespace BenchD3D9 {

inline IDirect3DDevice9* OpenDevice(compat::d3d9::eRenderer renderer, uint32_t width, uint32_t height, IDirect3D9*& d3d)
{
    compat::d3d9::ResetConfig();
    compat::d3d9::GetConfig().renderer = renderer;
    compat::d3d9::SetCallLogLimit(0); // as the running program: it keeps no call log
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (!d3d || Failed(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device)))
        return nullptr;
    return device;
}

// Compiles both shaders and makes them current; false when either does not compile or make.
inline bool UseShaders(IDirect3DDevice9* device, const char* vertexText, const char* pixelText,
                       IDirect3DVertexShader9*& vs, IDirect3DPixelShader9*& ps)
{
    for (int stage = 0; stage < 2; ++stage) {
        const char* text = stage == 0 ? vertexText : pixelText;
        ID3DXBuffer* code = nullptr;
        if (D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", stage == 0 ? "vs_3_0" : "ps_3_0",
                              0, &code, nullptr, nullptr) != S_OK)
            return false;
        const auto* words = static_cast<const uint32_t*>(code->GetBufferPointer());
        const HRESULT hr = stage == 0 ? device->CreateVertexShader(words, &vs) : device->CreatePixelShader(words, &ps);
        code->Release();
        if (Failed(hr))
            return false;
    }
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    return true;
}

// Releases the objects (null ones skipped), then the device and Direct3D, and resets the layer.
inline void Close(std::initializer_list<IUnknown9*> objects, IDirect3DDevice9* device, IDirect3D9* d3d)
{
    for (IUnknown9* o : objects)
        if (o)
            o->Release();
    if (device)
        device->Release();
    if (d3d)
        d3d->Release();
    compat::d3d9::ResetConfig();
}

} // namespace BenchD3D9
