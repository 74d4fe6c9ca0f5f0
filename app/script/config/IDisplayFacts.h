#pragma once
// What the configuration manager needs of the graphics device: the adapter's identity and
// capabilities, the desktop display mode, the display modes of each adapter, texture memory
// and the floating-point texture levels. HeadlessDisplayFacts answers from the Direct3D 9
// layer; tests give their own.

#include <cstdint>
#include <string>
#include <vector>

struct DisplayModeEntry
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mRefresh = 0; // 0 when the driver gives none
    uint32_t mFormat = 0;  // Direct3D format code
};

struct DisplayModeTable
{
    uint32_t mFormat = 0;
    std::vector<DisplayModeEntry> mModes;
};

struct GraphicsDeviceFacts
{
    uint32_t mVendorId = 0;
    uint32_t mDeviceId = 0;
    uint64_t mDriverVersion = 0; // high 32 bits: product and version; low: sub-version and build
    std::string mDescription;
    uint32_t mMonitorWidth = 0;
    uint32_t mMonitorHeight = 0;
    uint32_t mMaxSimultaneousTextures = 0;
    uint32_t mVertexShaderVersion = 0; // major << 8 | minor
    uint32_t mPixelShaderVersion = 0;  // major << 8 | minor
    uint32_t mNumSimultaneousRTs = 0;
    uint32_t mMaxVertexShaderConst = 0;
    uint32_t mMaxVertexShader30InstructionSlots = 0;
    uint32_t mMaxPixelShader30InstructionSlots = 0;
    uint32_t mPS20InstructionSlots = 0;
    uint32_t mPS20Temps = 0;
};

class IDisplayFacts
{
public:
    virtual ~IDisplayFacts() = default;
    // The device record of the adapter in use; false without a device.
    virtual bool GetDevice(GraphicsDeviceFacts& out) = 0;
    virtual bool GetDesktopMode(DisplayModeEntry& out) = 0;
    virtual uint32_t GetAdapterCount() = 0;
    // The mode tables of one adapter, one per format, modes in the driver's order.
    virtual void GetModeTables(uint32_t adapter, std::vector<DisplayModeTable>& out) = 0;
    // Bytes of texture memory the device reports available.
    virtual uint64_t GetAvailableTextureMemory() = 0;
    // 32 when 128-bit float textures can be blended / filtered, else 16 for 64-bit, else 0.
    virtual int32_t GetFloatBlendingLevel() = 0;
    virtual int32_t GetFloatFilteringLevel() = 0;
};
