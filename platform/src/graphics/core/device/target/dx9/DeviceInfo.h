#pragma once
// The device information record: the device capabilities, the adapter's identity, the
// operating-system version, the display modes grouped by size and format, the texture
// formats the adapter supports and the adapter quirk flags. Refreshed whenever the device
// is created; a replaceable hook adjusts it after each refresh (by default the quirk table).

#include "compat/d3d9/d3d9types.h"
#include "platform/src/core/MemoryRequirement.h"

#include <cstddef>
#include <cstdint>

class IDirect3DDevice9;

namespace tz::graphics {

inline constexpr uint32_t kModeGroups = 256;
inline constexpr uint32_t kGroupRefreshRates = 16;
inline constexpr uint32_t kInfoFormats = 59;

struct ModeGroup
{
    uint32_t used;
    uint32_t width;
    uint32_t height;
    uint32_t highestRefresh;
    uint32_t lowestRefresh;
    uint32_t format;
    uint32_t refreshCount;
    uint32_t refreshRates[kGroupRefreshRates];
};
static_assert(sizeof(ModeGroup) == 23 * 4);

struct DeviceInfo
{
    D3DCAPS9 caps;
    uint32_t valid;
    uint32_t vendorDevice; // vendor << 16 | device (low 16 bits)
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t subSysId;
    uint32_t revision;
    uint32_t adapter;
    uint32_t quirk1;
    uint32_t quirk2;
    uint32_t quirk3;
    uint32_t reserved;
    uint32_t noAdditiveBlending;
    uint32_t quirk4;
    uint32_t modernNvidia;
    uint32_t osMajor;
    uint32_t osMinor;
    uint32_t osBuild;
    uint32_t osPlatform;
    uint16_t servicePackMajor;
    uint16_t servicePackMinor;
    char servicePack[128];
    char description[512];
    D3DDISPLAYMODE displayMode;
    uint32_t modeGroupCount;
    ModeGroup modeGroups[kModeGroups];
    uint32_t formats[kInfoFormats];
};

using DeviceInfoHook = void (*)(DeviceInfo* info);

DeviceInfo* GetDevice();
// Refills the record from the current device; on failure clears it and returns 0; on
// success reads the operating-system version, runs the hook and returns 1. Messages go
// into message (at most size bytes with the terminator) when given.
int RefreshDeviceInfo(char* message = nullptr, size_t size = 0);
DeviceInfo* FillDeviceInfo(IDirect3DDevice9* device, char* message = nullptr, size_t size = 0);
void SetDeviceInfoHook(DeviceInfoHook hook);
DeviceInfoHook GetDefaultDeviceInfoHook();
// Texture samplers the pixel-shader version allows.
uint32_t GetSamplerCount(uint32_t pixelShaderVersion);
// Samplers and texture blend stages of the current device, at most 17.
uint32_t DeviceSamplerCount();
uint32_t DeviceStageCount();
// The 59 candidate texture formats in the order of the record.
const uint32_t* InfoFormatCandidates();

// The mode list that the settings screens enumerate: one record per adapter, then all modes.
struct ModeList
{
    struct FormatGroup
    {
        uint32_t format;
        uint32_t modeCount;
        D3DDISPLAYMODE* first;
    };
    struct Adapter
    {
        uint32_t deviceTypeCount;
        uint32_t deviceTypes[3];
        uint32_t formatGroupCount;
        FormatGroup groups[4];
    };

    static tz::core::MemoryRequirement GetSizeRequirements(uint32_t adapterCount);
    // Fills storage (the size above) for adapterCount adapters; returns the first adapter
    // record, or null without Direct3D.
    static Adapter* Fill(void* storage, uint32_t adapterCount);
};

} // namespace tz::graphics
