/*
 * Answers questions about display adapters from a configured list and creates devices on them.
 * Direct3DCreate9 fills that list before handing out the object, and the adapter index passed to
 * the other calls is checked against it. Formats, modes and capabilities are looked up in the
 * chosen adapter's entry, so the answers do not come from real hardware queries here. CreateDevice
 * repeats the capability check before it builds anything.
 */
#include "compat/d3d9/D3D9Device.h"

namespace compat::d3d9 {

// The count is kept in a local because the member is gone after the delete. A release at zero
// returns 0 without deleting twice.
uint32_t cDirect3D::Release()
{
    if (mRefs == 0)
        return 0;
    const uint32_t r = --mRefs;
    if (r == 0)
        delete this;
    return r;
}

uint32_t cDirect3D::GetAdapterCount()
{
    // The return type has no room for an error, so the result of Log is ignored here, as in the
    // other calls that return a count or handle.
    Log("GetAdapterCount", {});
    return uint32_t(mAdapters.size());
}

HRESULT cDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (HRESULT hr = Log("GetAdapterIdentifier", {adapter, flags}); Failed(hr))
        return hr;
    if (adapter >= mAdapters.size() || !identifier)
        return D3DERR_INVALIDCALL;
    *identifier = mAdapters[adapter].identifier;
    return D3D_OK;
}

uint32_t cDirect3D::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format)
{
    Log("GetAdapterModeCount", {adapter, format});
    if (adapter >= mAdapters.size())
        return 0;
    uint32_t n = 0;
    for (const D3DDISPLAYMODE& m : mAdapters[adapter].modes)
        n += m.Format == format;
    return n;
}

HRESULT cDirect3D::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out)
{
    if (HRESULT hr = Log("EnumAdapterModes", {adapter, format, mode}); Failed(hr))
        return hr;
    if (adapter >= mAdapters.size() || !out)
        return D3DERR_INVALIDCALL;
    // The index counts only modes of the asked format, because mode is decremented only when the
    // format matches. With formats A, B, A and mode 1, the first A lowers it to 0, B is passed
    // over and the second A is returned. Indices below GetAdapterModeCount succeed.
    for (const D3DDISPLAYMODE& m : mAdapters[adapter].modes)
        if (m.Format == format && mode-- == 0) {
            *out = m;
            return D3D_OK;
        }
    return D3DERR_INVALIDCALL;
}

HRESULT cDirect3D::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode)
{
    if (HRESULT hr = Log("GetAdapterDisplayMode", {adapter}); Failed(hr))
        return hr;
    if (adapter >= mAdapters.size() || !mode)
        return D3DERR_INVALIDCALL;
    *mode = mAdapters[adapter].displayMode;
    return D3D_OK;
}

HRESULT cDirect3D::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                     D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    if (HRESULT hr = Log("CheckDeviceFormat", {adapter, type, adapterFormat, usage, resourceType, checkFormat});
        Failed(hr))
        return hr;
    if (adapter >= mAdapters.size())
        return D3DERR_INVALIDCALL;
    const AdapterConfig& a = mAdapters[adapter];
    // Exactly one set is consulted, and the order of the tests decides which. Depth textures come
    // before plain depth surfaces, and usage flags before the resource type: a surface with render
    // target usage is looked up among the render targets, not the surface formats.
    const std::set<D3DFORMAT>* set = &a.textureFormats;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && resourceType == D3DRTYPE_TEXTURE)
        set = &a.depthTextureFormats;
    else if (usage & D3DUSAGE_DEPTHSTENCIL)
        set = &a.depthFormats;
    else if (usage & D3DUSAGE_RENDERTARGET)
        set = &a.renderTargetFormats;
    else if (usage & D3DUSAGE_AUTOGENMIPMAP)
        set = &a.autoGenMipFormats;
    else if (usage & D3DUSAGE_QUERY_FILTER)
        set = &a.filterFormats;
    else if (usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)
        set = &a.blendingFormats;
    else if (resourceType == D3DRTYPE_SURFACE)
        set = &a.surfaceFormats;
    return set->count(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT cDirect3D::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                          D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat)
{
    if (HRESULT hr = Log("CheckDepthStencilMatch", {adapter, type, adapterFormat, renderTargetFormat, depthFormat});
        Failed(hr))
        return hr;
    if (adapter >= mAdapters.size())
        return D3DERR_INVALIDCALL;
    return mAdapters[adapter].depthFormats.count(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

void* cDirect3D::GetAdapterMonitor(uint32_t adapter)
{
    Log("GetAdapterMonitor", {adapter});
    if (adapter >= mAdapters.size())
        return nullptr;
    // Makes up a handle that is non-null and differs for each adapter: adapter 1 gets 0x10002. It
    // is no pointer to memory and must not be dereferenced.
    return reinterpret_cast<void*>(uintptr_t(0x10001) + adapter);
}

HRESULT cDirect3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (HRESULT hr = Log("D3D.GetDeviceCaps", {adapter, type}); Failed(hr))
        return hr;
    if (adapter >= mAdapters.size() || !caps)
        return D3DERR_INVALIDCALL;
    const AdapterConfig& a = mAdapters[adapter];
    // Hardware and reference devices can each be switched off per adapter; software devices are
    // always refused.
    if ((type == D3DDEVTYPE_HAL && !a.halCapsReadable) || (type == D3DDEVTYPE_REF && !a.refCapsReadable) ||
        type == D3DDEVTYPE_SW)
        return D3DERR_NOTAVAILABLE;
    *caps = a.caps;
    // The stored capabilities serve several device types, so the type and adapter asked for are
    // written over the copy.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HRESULT cDirect3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t behaviour,
                                D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (HRESULT hr = Log("CreateDevice", {adapter, type, Arg(focusWindow), behaviour}); Failed(hr))
        return hr;
    if (adapter >= mAdapters.size() || !parameters || !device)
        return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    // A device type whose capabilities cannot be read cannot be created either. Whatever the
    // reason, the caller sees D3DERR_NOTAVAILABLE.
    if (Failed(GetDeviceCaps(adapter, type, &caps)))
        return D3DERR_NOTAVAILABLE;
    auto* d = new cDevice(this, adapter, type, focusWindow, behaviour, *parameters);
    // The renderer is chosen before the implicit surfaces are made. If either step fails, the new
    // device is released and the caller's pointer is left untouched.
    if (!d->ChooseRenderer()) {
        d->Release();
        return D3DERR_NOTAVAILABLE;
    }
    if (!d->MakeImplicitSurfaces()) {
        d->Release();
        return D3DERR_INVALIDCALL;
    }
    *device = d;
    return D3D_OK;
}

} // namespace compat::d3d9

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion)
{
    compat::d3d9::Log("Direct3DCreate9", {sdkVersion});
    const compat::d3d9::Config& config = compat::d3d9::GetConfig();
    // Null is the only way to report failure here, for a wrong SDK version as well as for a
    // configuration that makes Direct3D unavailable.
    if (sdkVersion != D3D_SDK_VERSION || !config.available)
        return nullptr;
    auto* d3d = new compat::d3d9::cDirect3D;
    d3d->mAdapters = config.adapters;
    return d3d;
}
