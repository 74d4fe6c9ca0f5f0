/*
 * Answers questions about the display by querying a Direct3D 9 object on which it holds one
 * reference for its whole life. Without that object the calls report false, zero or an empty list,
 * so callers need no separate check. Device facts combine three queries on adapter 0, while mode
 * tables are built per format for whichever adapter is asked. The two float levels share one probe
 * that differs in its usage flag alone.
 */
#include "app/script/config/HeadlessDisplayFacts.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"

namespace {

// Usage flags of the format queries.
constexpr uint32_t kUsageQueryFilter = D3DUSAGE_QUERY_FILTER;
constexpr uint32_t kUsageQueryPostPixelShaderBlending = D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING;
// The order here is the order of the tables that GetModeTables returns.
constexpr D3DFORMAT kModeFormats[] = {35, 22, 24, 23};

} // namespace

HeadlessDisplayFacts::HeadlessDisplayFacts(IDirect3D9* d3d) : mpD3D(d3d)
{
    if (mpD3D)
        mpD3D->AddRef();
}

HeadlessDisplayFacts::~HeadlessDisplayFacts()
{
    if (mpD3D)
        mpD3D->Release();
}

bool HeadlessDisplayFacts::GetDevice(GraphicsDeviceFacts& out)
{
    // With no adapter there is nothing at index 0 to ask about.
    if (!mpD3D || mpD3D->GetAdapterCount() == 0)
        return false;
    D3DADAPTER_IDENTIFIER9 identifier{};
    if (Failed(mpD3D->GetAdapterIdentifier(0, 0, &identifier)))
        return false;
    D3DCAPS9 caps{};
    if (Failed(mpD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)))
        return false;
    // Nothing is written to out until both the identifier and the capabilities are in hand, so a
    // failed call leaves the caller's record as it was.
    out = GraphicsDeviceFacts{};
    out.mVendorId = identifier.VendorId;
    out.mDeviceId = identifier.DeviceId;
    out.mDriverVersion = uint64_t(identifier.DriverVersion);
    // The description is a fixed-size array; ending it by force keeps the string copy below inside
    // it.
    identifier.Description[sizeof identifier.Description - 1] = 0;
    out.mDescription = identifier.Description;
    DisplayModeEntry desktop;
    // A missing desktop mode is no failure: the monitor size stays 0 by 0 and the other facts are
    // still returned.
    if (GetDesktopMode(desktop))
    {
        out.mMonitorWidth = desktop.mWidth;
        out.mMonitorHeight = desktop.mHeight;
    }
    out.mMaxSimultaneousTextures = caps.MaxSimultaneousTextures;
    // The low word holds major << 8 | minor and the high word marks the shader kind: 0xFFFE0300
    // becomes 0x0300, version 3.0.
    out.mVertexShaderVersion = caps.VertexShaderVersion & 0xFFFF;
    out.mPixelShaderVersion = caps.PixelShaderVersion & 0xFFFF;
    out.mNumSimultaneousRTs = caps.NumSimultaneousRTs;
    out.mMaxVertexShaderConst = caps.MaxVertexShaderConst;
    out.mMaxVertexShader30InstructionSlots = caps.MaxVertexShader30InstructionSlots;
    out.mMaxPixelShader30InstructionSlots = caps.MaxPixelShader30InstructionSlots;
    out.mPS20InstructionSlots = uint32_t(caps.PS20Caps.NumInstructionSlots);
    out.mPS20Temps = uint32_t(caps.PS20Caps.NumTemps);
    return true;
}

bool HeadlessDisplayFacts::GetDesktopMode(DisplayModeEntry& out)
{
    D3DDISPLAYMODE mode{};
    if (!mpD3D || Failed(mpD3D->GetAdapterDisplayMode(0, &mode)))
        return false;
    out = {mode.Width, mode.Height, mode.RefreshRate, uint32_t(mode.Format)};
    return true;
}

uint32_t HeadlessDisplayFacts::GetAdapterCount()
{
    return mpD3D ? mpD3D->GetAdapterCount() : 0;
}

void HeadlessDisplayFacts::GetModeTables(uint32_t adapter, std::vector<DisplayModeTable>& out)
{
    out.clear();
    if (!mpD3D)
        return;
    for (D3DFORMAT format : kModeFormats)
    {
        DisplayModeTable table;
        table.mFormat = uint32_t(format);
        const uint32_t count = mpD3D->GetAdapterModeCount(adapter, format);
        for (uint32_t i = 0; i < count; ++i)
        {
            D3DDISPLAYMODE mode{};
            // A mode that cannot be read is left out, so a table may hold fewer entries than the
            // count.
            if (!Failed(mpD3D->EnumAdapterModes(adapter, format, i, &mode)))
                table.mModes.push_back({mode.Width, mode.Height, mode.RefreshRate, uint32_t(mode.Format)});
        }
        // Formats without modes get no table; callers must go by mFormat, not by position.
        if (!table.mModes.empty())
            out.push_back(std::move(table));
    }
}

uint64_t HeadlessDisplayFacts::GetAvailableTextureMemory()
{
    // The headless device's video memory is what its configuration grants.
    return mpD3D ? compat::d3d9::GetConfig().videoMemory : 0;
}

// Tries the wider format first, so 32 is returned even when both are supported; 0 means neither
// is, or there is no Direct3D object.
int32_t HeadlessDisplayFacts::FloatLevel(uint32_t usage)
{
    if (!mpD3D)
        return 0;
    if (!Failed(mpD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, 22, usage, D3DRTYPE_TEXTURE, D3DFMT_A32B32G32R32F)))
        return 32;
    if (!Failed(mpD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, 22, usage, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F)))
        return 16;
    return 0;
}

int32_t HeadlessDisplayFacts::GetFloatBlendingLevel()
{
    return FloatLevel(kUsageQueryPostPixelShaderBlending);
}

int32_t HeadlessDisplayFacts::GetFloatFilteringLevel()
{
    return FloatLevel(kUsageQueryFilter);
}
