/*
 * Collects what the Direct3D 9 device and its adapter can do into one static record, which the
 * getters and the sampler and stage counts read back. RefreshDeviceInfo drives the work:
 * FillDeviceInfo clears the record and queries the device, the operating-system version is read,
 * and the hook then edits the result, so capability bits the hook removes are gone for later
 * readers too. ModeList stands apart from the record: it writes into caller storage, which must
 * first be sized with GetSizeRequirements for the same adapter count.
 */
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "platform/src/services/ReportWarning.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tz::graphics {

namespace {

DeviceInfo gInfo;

// Declared ahead of its body because the hook pointer below starts out pointing at it.
void DefaultHook(DeviceInfo* info);
DeviceInfoHook gHook = DefaultHook;

const char kDriverSource[] = "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.cpp";

// The position of a format here is also its position in DeviceInfo::formats, so reordering this
// table changes what each slot of the record means.
const uint32_t kCandidates[kInfoFormats] = {
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 40, 41, 50, 51, 52, 60, 61, 62, 63, 64, 67,
    D3DFMT_UYVY, D3DFMT_R8G8_B8G8, D3DFMT_YUY2, D3DFMT_G8R8_G8B8, D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3,
    D3DFMT_DXT4, D3DFMT_DXT5, 70, 71, 73, 75, 77, 79, 80, 82, 83, 81, 100, 101, 102, 110, D3DFMT_MULTI2_ARGB8,
    111, 112, 113, 114, 115, 116, 117,
};

const D3DFORMAT kGroupFormats[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4,
                                   D3DFMT_X4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
// ModeList::Adapter has room for four format groups, one for each entry here; a longer list would
// need a larger array there.
const D3DFORMAT kListFormats[] = {D3DFMT_A2R10G10B10, D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};

// Writes nothing when no buffer was given. The result code is passed even to formats without a
// conversion, which printf-style functions evaluate and ignore.
void Message(char* buffer, size_t size, const char* format, HRESULT hr = 0)
{
    if (buffer && size)
        std::snprintf(buffer, size, format, uint32_t(hr));
}

// Files one mode under its width, height and format, adding a group when none matches. The caller
// must make sure that a group slot is free. For example, 800x600 at 60 and then at 75 in one
// format gives one group with rates {60, 75}, lowest 60 and highest 75.
void AddMode(DeviceInfo& info, const D3DDISPLAYMODE& m)
{
    ModeGroup* group = nullptr;
    for (uint32_t g = 0; g < info.modeGroupCount; ++g) {
        ModeGroup& c = info.modeGroups[g];
        if (c.width == m.Width && c.height == m.Height && c.format == m.Format) {
            group = &c;
            break;
        }
    }
    if (!group) {
        group = &info.modeGroups[info.modeGroupCount++];
        *group = {};
        group->used = 1;
        group->width = m.Width;
        group->height = m.Height;
        group->format = m.Format;
        group->highestRefresh = group->lowestRefresh = m.RefreshRate;
        group->refreshRates[0] = m.RefreshRate;
        group->refreshCount = 1;
        return;
    }
    // A full group drops the rate before the highest and lowest are updated, so both describe just
    // the stored rates.
    if (group->refreshCount >= kGroupRefreshRates)
        return;
    group->highestRefresh = std::max(group->highestRefresh, m.RefreshRate);
    group->lowestRefresh = std::min(group->lowestRefresh, m.RefreshRate);
    group->refreshRates[group->refreshCount++] = m.RefreshRate;
}

// Parses the leading numbers of the uname release text: "5.15.0-91" gives 5, 15 and 0. A part that
// is not followed by a dot ends the parse, and the fields after it keep the zero from the cleared
// record.
void ReadOsVersion(DeviceInfo& info)
{
    utsname u{};
    if (uname(&u) != 0)
        return;
    char* end = u.release;
    info.osMajor = uint32_t(std::strtoul(end, &end, 10));
    if (*end == '.')
        info.osMinor = uint32_t(std::strtoul(end + 1, &end, 10));
    if (*end == '.')
        info.osBuild = uint32_t(std::strtoul(end + 1, &end, 10));
    info.osPlatform = 2;
}

bool In(uint32_t device, std::initializer_list<uint32_t> ids)
{
    return std::find(ids.begin(), ids.end(), device) != ids.end();
}
bool Between(uint32_t device, uint32_t low, uint32_t high) { return device >= low && device <= high; }

// Derives two flags from the capabilities and identifiers, then applies at most one entry of the
// quirk table, since the entries form a single else-if chain. For example, vendor 0x10DE with
// device 0x0171 first gets modernNvidia = 1 and then loses its pixel-shader version.
void DefaultHook(DeviceInfo* info)
{
    D3DCAPS9& c = info->caps;
    // Additive blending needs source alpha as a source factor and one as a destination factor.
    // Some entries below force the flag to 1 whatever the capabilities say, so this has to come
    // first.
    info->noAdditiveBlending =
        ((c.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA) && (c.DestBlendCaps & D3DPBLENDCAPS_ONE)) ? 0 : 1;
    info->modernNvidia = (info->vendorId == 0x10DE && info->deviceId >= 0x0100) ? 1 : 0;
    const uint32_t v = info->vendorId, d = info->deviceId;
    auto clearWFog = [&] { c.RasterCaps &= ~D3DPRASTERCAPS_WFOG; };
    // This value lies below the 0xFFFF0001 limit in GetSamplerCount, so such a device gets its
    // blend stage count there without a warning.
    auto noPixelShader = [&] { c.PixelShaderVersion = 0xFFFF0000u; };
    if (v == 0x1002 && (In(d, {0x4742, 0x4744, 0x4749, 0x4C42, 0x4C44, 0x4C47}) || Between(d, 0x474D, 0x4751) ||
                        Between(d, 0x4C49, 0x4C53))) {
        clearWFog();
        c.MaxSimultaneousTextures = 1;
    } else if ((v == 0x003D && d == 0x00D1) || (v == 0x5333 && In(d, {0x883D, 0x8A01, 0x5631})) ||
               (v == 0x8086 && d == 0x7800) || (v == 0x110B && d == 0x0004)) {
        c.MaxSimultaneousTextures = 1;
    } else if (v == 0x1002 && d == 0x5144) {
        c.RasterCaps &= ~(D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_FOGTABLE);
    } else if (v == 0x1002 && d == 0x5157) {
        c.RasterCaps &= ~(D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_FOGTABLE);
        noPixelShader();
    } else if ((v == 0x1002 && d == 0x4C57) || (v == 0x1039 && d == 0x0330) || (v == 0x104A && d == 0x0010) ||
               (v == 0x10DE && d == 0x0171)) {
        noPixelShader();
    } else if (v == 0x1033 && In(d, {0x002A, 0x0046})) {
        c.MaxSimultaneousTextures = 1;
        info->noAdditiveBlending = 1;
    } else if ((v == 0x104C && d == 0x3D07) || (v == 0x3D3D && d == 0x0009)) {
        clearWFog();
        c.MaxSimultaneousTextures = 1;
        info->quirk4 = 1;
    } else if (v == 0x121A && d == 0x0001) {
        c.MaxSimultaneousTextures = 1;
        info->quirk1 = 1;
    } else if (v == 0x12D2 && In(d, {0x0018, 0x0019})) {
        c.MaxSimultaneousTextures = 1;
        info->noAdditiveBlending = 1;
        info->quirk4 = 1;
        clearWFog();
    } else if (v == 0x1002 && (Between(d, 0x5041, 0x50FE) || Between(d, 0x5241, 0x52FE) || Between(d, 0x5341, 0x53FE))) {
        clearWFog();
    } else if (v == 0x5333 && In(d, {0x8A20, 0x8A21})) {
        info->quirk3 = 0;
        info->quirk2 = 1;
        info->quirk1 = 1;
    } else if (v == 0x5333 && d == 0x9102) {
        c.GuardBandLeft = c.GuardBandTop = c.GuardBandRight = c.GuardBandBottom = 0.0f;
        noPixelShader();
        info->quirk2 = 1;
        info->quirk1 = 1;
    } else if (v == 0x5333 && d == 0x8A22) {
        info->quirk2 = 1;
        info->quirk1 = 1;
    } else if ((v == 0x10DE && (d == 0x0020 || Between(d, 0x0028, 0x002F))) || (v == 0x121A && d == 0x0002) ||
               (v == 0x3D3D && d == 0x000A)) {
        info->quirk1 = 1;
    }
}

} // namespace

DeviceInfo* GetDevice() { return &gInfo; }
const uint32_t* InfoFormatCandidates() { return kCandidates; }
// Takes effect at the next refresh; the current record is not adjusted again. A null hook leaves
// the queried values as they are.
void SetDeviceInfoHook(DeviceInfoHook hook) { gHook = hook; }
DeviceInfoHook GetDefaultDeviceInfoHook() { return DefaultHook; }

// Queries the device step by step and sets valid last, so a record with valid = 1 has passed every
// checked step. It neither reads the operating-system version nor runs the hook; RefreshDeviceInfo
// adds both.
DeviceInfo* FillDeviceInfo(IDirect3DDevice9* device, char* message, size_t size)
{
    DeviceInfo& info = gInfo;
    std::memset(&info, 0, sizeof info);
    if (!device) {
        Message(message, size, "pDevice is NULL\n");
        return nullptr;
    }
    IDirect3D9* d3d = nullptr;
    HRESULT hr = device->GetDirect3D(&d3d);
    if (Failed(hr) || !d3d) {
        Message(message, size, "IDirect3DDevice9_GetDirect3D failed: err = 0x%x\n", hr);
        return nullptr;
    }
    d3d->Release(); // the device keeps its own reference
    D3DDEVICE_CREATION_PARAMETERS creation{};
    hr = device->GetCreationParameters(&creation);
    if (Failed(hr)) {
        Message(message, size, "IDirect3DDevice9_GetCreationParameters failed: err = 0x%x\n", hr);
        return nullptr;
    }
    info.adapter = creation.AdapterOrdinal;
    D3DADAPTER_IDENTIFIER9 id{};
    hr = d3d->GetAdapterIdentifier(info.adapter, 0, &id);
    if (Failed(hr)) {
        Message(message, size, "IDirect3D9_GetAdapterIdentifier failed: err = 0x%x\n", hr);
        std::memset(&info, 0, sizeof info);
        return nullptr;
    }
    info.vendorId = id.VendorId;
    info.deviceId = id.DeviceId;
    // Vendor 0x10DE with device 0x0171 gives 0x10DE0171; the mask keeps a wide device identifier
    // out of the vendor half.
    info.vendorDevice = (id.VendorId << 16) | (id.DeviceId & 0xFFFF);
    info.subSysId = id.SubSysId;
    info.revision = id.Revision;
    std::memcpy(info.description, id.Description, sizeof info.description);
    info.description[sizeof info.description - 1] = 0;

    for (D3DFORMAT f : kGroupFormats) {
        const uint32_t n = d3d->GetAdapterModeCount(info.adapter, f);
        // Stopping at kModeGroups keeps AddMode inside the array. Once the last group is taken,
        // further modes are skipped, even those that would fit an existing group.
        for (uint32_t i = 0; i < n && info.modeGroupCount < kModeGroups; ++i) {
            D3DDISPLAYMODE m;
            if (!Failed(d3d->EnumAdapterModes(info.adapter, f, i, &m)))
                AddMode(info, m);
        }
    }
    // The current display format is an input to the texture format checks that follow, so it is
    // fetched before them.
    device->GetDisplayMode(0, &info.displayMode);
    // An unsupported candidate leaves its slot zero, so the array has gaps instead of being
    // packed.
    for (uint32_t i = 0; i < kInfoFormats; ++i)
        if (d3d->CheckDeviceFormat(info.adapter, D3DDEVTYPE_HAL, info.displayMode.Format, 0, D3DRTYPE_TEXTURE,
                                   kCandidates[i]) == S_OK)
            info.formats[i] = kCandidates[i];
    hr = device->GetDeviceCaps(&info.caps);
    if (Failed(hr)) {
        Message(message, size, "IDirect3DDevice9_GetDeviceCaps failed: err = 0x%x\n", hr);
        std::memset(&info, 0, sizeof info);
        return nullptr;
    }
    info.valid = 1;
    return &info;
}

int RefreshDeviceInfo(char* message, size_t size)
{
    if (!FillDeviceInfo(Driver().device, message, size)) {
        std::memset(&gInfo, 0, sizeof gInfo);
        return 0;
    }
    // The version is filled in before the hook runs, so a hook can base its changes on it.
    ReadOsVersion(gInfo);
    if (gHook)
        gHook(&gInfo);
    return 1;
}

// Maps the version to its sampler count: 1.1 to 1.3 give 4, 1.4 gives 6, and 2.0 and 3.0 give 16.
// Versions below 0xFFFF0001 quietly use the blend stage count of the record; other unknown
// versions use it too, but with a warning.
uint32_t GetSamplerCount(uint32_t version)
{
    const uint32_t stages = gInfo.caps.MaxTextureBlendStages;
    switch (version) {
    case D3DPS_VERSION(1, 1): case D3DPS_VERSION(1, 2): case D3DPS_VERSION(1, 3): return 4;
    case D3DPS_VERSION(1, 4): return 6;
    case D3DPS_VERSION(2, 0): case 0xFFFF0261u: case D3DPS_VERSION(3, 0): return 16;
    default: break;
    }
    if (version < 0xFFFF0001u)
        return stages;
    ReportWarning({kDriverSource, __LINE__}, 1,
                  "Unable to identity pixel shader version 0x%x - using MaxTextureBlendStages (%d)", version,
                  int(stages));
    return stages;
}

uint32_t DeviceSamplerCount()
{
    return std::min<uint32_t>(GetSamplerCount(gInfo.caps.PixelShaderVersion), kStageCount);
}
uint32_t DeviceStageCount() { return std::min<uint32_t>(gInfo.caps.MaxTextureBlendStages, kStageCount); }

tz::core::MemoryRequirement ModeList::GetSizeRequirements(uint32_t adapterCount)
{
    tz::core::MemoryRequirement r;
    // Summed in 64 bits and capped at UINT32_MAX, so a huge total cannot wrap to a small size.
    // Without Direct3D the sum covers just the adapter records.
    uint64_t bytes = uint64_t(sizeof(Adapter)) * adapterCount;
    if (IDirect3D9* d3d = Driver().d3d)
        for (uint32_t a = 0; a < adapterCount; ++a)
            for (D3DFORMAT f : kListFormats)
                bytes += uint64_t(sizeof(D3DDISPLAYMODE)) * d3d->GetAdapterModeCount(a, f);
    r.kinds[tz::core::kMemoryMain] = {bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes), alignof(Adapter)};
    return r;
}

// Lays out the adapter records first and packs the modes behind them. The groups point into that
// same storage, so it must stay in place while the list is used. The mode counts are queried again
// here and must not exceed those seen when the storage was sized.
ModeList::Adapter* ModeList::Fill(void* storage, uint32_t adapterCount)
{
    IDirect3D9* d3d = Driver().d3d;
    if (!storage || !d3d)
        return nullptr;
    auto* adapters = static_cast<Adapter*>(storage);
    std::memset(adapters, 0, sizeof(Adapter) * adapterCount);
    auto* mode = reinterpret_cast<D3DDISPLAYMODE*>(adapters + adapterCount);
    for (uint32_t a = 0; a < adapterCount; ++a) {
        Adapter& rec = adapters[a];
        for (D3DDEVTYPE t : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF, D3DDEVTYPE_SW}) {
            D3DCAPS9 caps;
            if (!Failed(d3d->GetDeviceCaps(a, t, &caps)))
                rec.deviceTypes[rec.deviceTypeCount++] = t;
        }
        for (D3DFORMAT f : kListFormats) {
            const uint32_t n = d3d->GetAdapterModeCount(a, f);
            // Formats without modes take no group, so the groups are packed and formatGroupCount
            // tells how many are filled.
            if (n == 0)
                continue;
            FormatGroup& g = rec.groups[rec.formatGroupCount++];
            g.format = f;
            g.first = mode;
            // The write position moves on only after a successful call, so a mode that fails to
            // enumerate is overwritten by the next one and leaves no hole.
            for (uint32_t i = 0; i < n; ++i)
                if (!Failed(d3d->EnumAdapterModes(a, f, i, mode))) {
                    ++mode;
                    ++g.modeCount;
                }
        }
    }
    return adapters;
}

} // namespace tz::graphics
