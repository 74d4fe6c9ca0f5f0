/*
 * Checks the device record that RefreshDeviceInfo fills from the driver's current device and
 * GetDevice returns: identity, caps, mode groups, texture formats and per-device quirks. The tests
 * change the headless adapter's configuration, refresh, and compare the record, which is shared
 * driver state and so must be refreshed after a change before it is read. Two further tests cover
 * GetSamplerCount, with its warning for an unknown version, and ModeList, which packs the modes of
 * several adapters into one block supplied by the caller.
 */
#include "GraphicsFixture.h"

#include "platform/src/services/ReportWarning.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tz::graphics;
using compat::d3d9::GetConfig;

namespace {

class GraphicsDeviceInfoTest : public GraphicsFixture
{
protected:
    // Refills the record from a second device on an adapter with these ids.
    void Refresh(uint32_t vendor, uint32_t device)
    {
        compat::d3d9::AdapterConfig& a = GetConfig().adapters[0];
        a.identifier.VendorId = vendor;
        a.identifier.DeviceId = device;
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = p.BackBufferHeight = 8;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        IDirect3DDevice9* other = nullptr;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &other), D3D_OK);
        // RefreshDeviceInfo reads the device held in the driver data, so the second device stands
        // in there for one call. The fixture's device has to go back before the second is
        // released, or the driver would keep a dead pointer and TearDown would release the wrong
        // device.
        IDirect3DDevice9* saved = Driver().device;
        Driver().device = other;
        EXPECT_EQ(RefreshDeviceInfo(), 1);
        Driver().device = saved;
        other->Release();
        d3d->Release();
    }
};

TEST_F(GraphicsDeviceInfoTest, RecordHoldsIdentityCapsModesAndFormats)
{
    const DeviceInfo* info = GetDevice();
    EXPECT_EQ(info->valid, 1u);
    // The vendor id fills the high 16 bits and the device id the low 16: 0x10DE and 0x0400 give
    // 0x10DE0400.
    EXPECT_EQ(info->vendorDevice, 0x10DE0400u);
    EXPECT_STREQ(info->description, "Headless Direct3D 9 adapter");
    EXPECT_EQ(info->caps.MaxTextureBlendStages, 8u);
    EXPECT_EQ(info->displayMode.Width, 1024u);
    EXPECT_EQ(info->modernNvidia, 1u);
    EXPECT_EQ(info->noAdditiveBlending, 0u);
    // Six modes of two formats in three sizes: three groups per format with two rates each.
    ASSERT_EQ(info->modeGroupCount, 6u);
    EXPECT_EQ(info->modeGroups[0].format, D3DFMT_R5G6B5) << "R5G6B5 is grouped first";
    EXPECT_EQ(info->modeGroups[0].refreshCount, 2u);
    EXPECT_EQ(info->modeGroups[0].lowestRefresh, 60u);
    EXPECT_EQ(info->modeGroups[0].highestRefresh, 75u);
    const uint32_t* candidates = InfoFormatCandidates();
    // The formats array runs parallel to the candidate list: an entry repeats the candidate's own
    // value when the adapter supports it and is 0 otherwise.
    for (uint32_t i = 0; i < kInfoFormats; ++i) {
        const bool supported = GetConfig().adapters[0].textureFormats.count(candidates[i]) != 0;
        EXPECT_EQ(info->formats[i], supported ? candidates[i] : 0u) << i;
    }
}

TEST_F(GraphicsDeviceInfoTest, ModeGroupsStopAt256AndRefreshRatesAt16)
{
    compat::d3d9::AdapterConfig& a = GetConfig().adapters[0];
    a.modes.clear();
    // These 300 widths, 640 to 939, make a group each, and the A8R8G8B8 modes below add one more,
    // so 301 groups compete for 256 places.
    for (uint32_t i = 0; i < 300; ++i)
        a.modes.push_back({640 + i, 480, 60, D3DFMT_X8R8G8B8});
    // Rates 61 to 76 fill the sixteen places of one group; the last pass offers 200, which must
    // not even raise highestRefresh.
    for (uint32_t r = 0; r < 17; ++r)
        a.modes.push_back({640, 480, r == 16 ? 200 : 61 + r, D3DFMT_A8R8G8B8});
    Refresh(0x10DE, 0x0400);
    const DeviceInfo* info = GetDevice();
    ASSERT_EQ(info->modeGroupCount, 256u);
    const ModeGroup& g = info->modeGroups[0];
    EXPECT_EQ(g.format, D3DFMT_A8R8G8B8) << "A8R8G8B8 is grouped before X8R8G8B8";
    EXPECT_EQ(g.refreshCount, 16u);
    EXPECT_EQ(g.highestRefresh, 76u) << "the seventeenth rate is ignored entirely";
    // Group 0 is the A8R8G8B8 one, so the X8R8G8B8 widths start at index 1 and index 255 holds 640
    // + 254 = 894.
    EXPECT_EQ(info->modeGroups[255].width, 640u + 254);
}

TEST_F(GraphicsDeviceInfoTest, QuirkTableAdjustsTheRecord)
{
    struct Case
    {
        uint32_t vendor, device;
        uint32_t maxTextures;
        bool wfog;
        uint32_t psVersion;
        uint32_t quirk1, quirk4, noAdditive;
    };
    const uint32_t ps3 = D3DPS_VERSION(3, 0);
    // A row pairs adapter ids with the record expected for them. The first is cut to one texture
    // and has no WFOG but keeps shader version 3.0; 0xFFFF0000 stands for no pixel shaders.
    const Case cases[] = {
        {0x1002, 0x4C4A, 1, false, ps3, 0, 0, 0},  {0x1002, 0x4C54, 8, true, ps3, 0, 0, 0},
        {0x8086, 0x7800, 1, true, ps3, 0, 0, 0},   {0x1002, 0x5157, 8, false, 0xFFFF0000u, 0, 0, 0},
        {0x10DE, 0x0171, 8, true, 0xFFFF0000u, 0, 0, 0}, {0x1033, 0x0046, 1, true, ps3, 0, 0, 1},
        {0x3D3D, 0x0009, 1, false, ps3, 0, 1, 0},  {0x12D2, 0x0019, 1, false, ps3, 0, 1, 1},
        {0x1002, 0x52FE, 8, false, ps3, 0, 0, 0},  {0x10DE, 0x002A, 8, true, ps3, 1, 0, 0},
        {0x5333, 0x9102, 8, true, 0xFFFF0000u, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Refresh(c.vendor, c.device);
        const DeviceInfo* info = GetDevice();
        SCOPED_TRACE(std::to_string(c.vendor) + ":" + std::to_string(c.device));
        EXPECT_EQ(info->caps.MaxSimultaneousTextures, c.maxTextures);
        EXPECT_EQ((info->caps.RasterCaps & D3DPRASTERCAPS_WFOG) != 0, c.wfog);
        EXPECT_EQ(info->caps.PixelShaderVersion, c.psVersion);
        EXPECT_EQ(info->quirk1, c.quirk1);
        EXPECT_EQ(info->quirk4, c.quirk4);
        EXPECT_EQ(info->noAdditiveBlending, c.noAdditive);
    }
    Refresh(0x5333, 0x9102);
    EXPECT_EQ(GetDevice()->caps.GuardBandRight, 0.0f);
    EXPECT_EQ(GetDevice()->modernNvidia, 0u);
}

// Kept outside the test because the handler is a plain function with no user pointer to carry a
// destination.
std::vector<std::string> gWarnings;
void CollectWarning(const char* file, int, int, const char* format, va_list args)
{
    char text[300];
    std::vsnprintf(text, sizeof text, format, args);
    gWarnings.push_back(std::string(file) + ": " + text);
}

TEST_F(GraphicsDeviceInfoTest, SamplerCountByPixelShaderVersion)
{
    gWarnings.clear();
    SetWarningHandler(CollectWarning);
    struct Case
    {
        uint32_t version, samplers;
        bool warns;
    } const cases[] = {
        {D3DPS_VERSION(1, 1), 4, false}, {D3DPS_VERSION(1, 3), 4, false}, {D3DPS_VERSION(1, 4), 6, false},
        {D3DPS_VERSION(2, 0), 16, false}, {0xFFFF0261u, 16, false},       {D3DPS_VERSION(3, 0), 16, false},
        {0xFFFF0000u, 8, false},          {0, 8, false},                  {D3DPS_VERSION(2, 1), 8, true},
    };
    for (const auto& c : cases) {
        // Taking the size before the call isolates one case's warnings: version 2.1 must add
        // exactly one and the others none, although 2.1 and a device without pixel shaders both
        // give 8.
        const size_t before = gWarnings.size();
        EXPECT_EQ(GetSamplerCount(c.version), c.samplers) << std::hex << c.version;
        EXPECT_EQ(gWarnings.size() - before, c.warns ? 1u : 0u);
    }
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // collected.
    ASSERT_FALSE(gWarnings.empty());
    EXPECT_EQ(gWarnings.back(), "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.cpp: Unable to identity "
                                "pixel shader version 0xffff0201 - using MaxTextureBlendStages (8)");
    SetWarningHandler(nullptr);
    GetSamplerCount(D3DPS_VERSION(2, 1)); // an empty handler slot: nothing happens
    SetWarningHandler(GetDefaultWarningHandler());
}

TEST_F(GraphicsDeviceInfoTest, FailuresClearTheRecordAndSayWhy)
{
    char message[64];
    IDirect3DDevice9* device = Driver().device;
    Driver().device = nullptr;
    EXPECT_EQ(RefreshDeviceInfo(message, sizeof message), 0);
    EXPECT_STREQ(message, "pDevice is NULL\n");
    EXPECT_EQ(GetDevice()->valid, 0u);
    // The device has to be back before the next case, which must get past the null check and fail
    // at the adapter identifier instead.
    Driver().device = device;
    compat::d3d9::FailNth("GetAdapterIdentifier", 1, D3DERR_INVALIDCALL);
    // Nineteen characters and the terminator fill the 20 bytes exactly.
    EXPECT_EQ(RefreshDeviceInfo(message, 20), 0);
    EXPECT_STREQ(message, "IDirect3D9_GetAdapt") << "bounded by the buffer";
    EXPECT_EQ(GetDevice()->vendorId, 0u);
    // The injected failure was spent on one call, so the record fills again, this time without a
    // message buffer.
    EXPECT_EQ(RefreshDeviceInfo(), 1);
}

TEST_F(GraphicsDeviceInfoTest, ModeListHoldsDeviceTypesAndModesPerAdapter)
{
    compat::d3d9::AdapterConfig second = compat::d3d9::DefaultAdapter();
    // With unreadable hardware caps the second adapter must list the reference device alone.
    second.halCapsReadable = false;
    second.modes = {{1280, 1024, 60, D3DFMT_A2R10G10B10}};
    GetConfig().adapters.push_back(second);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3D9* saved = Driver().d3d;
    Driver().d3d = d3d;
    const tz::core::MemoryRequirement r = ModeList::GetSizeRequirements(2);
    // Twelve modes for the first adapter, six in each of two formats, and one for the second
    // follow the two Adapter entries.
    EXPECT_EQ(r.kinds[0].size, 2 * sizeof(ModeList::Adapter) + (12 + 1) * sizeof(D3DDISPLAYMODE));
    // Whole 64-bit words keep the block aligned to 8, and the extra one covers a size that is not
    // a multiple of 8.
    std::vector<uint64_t> storage(r.kinds[0].size / 8 + 1);
    ModeList::Adapter* list = ModeList::Fill(storage.data(), 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].deviceTypeCount, 2u) << "hardware and reference";
    EXPECT_EQ(list[1].deviceTypeCount, 1u);
    EXPECT_EQ(list[1].deviceTypes[0], uint32_t(D3DDEVTYPE_REF));
    ASSERT_EQ(list[0].formatGroupCount, 2u);
    EXPECT_EQ(list[0].groups[0].format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(list[0].groups[1].format, D3DFMT_R5G6B5);
    EXPECT_EQ(list[0].groups[1].modeCount, 3u * 2);
    ASSERT_EQ(list[1].formatGroupCount, 1u);
    EXPECT_EQ(list[1].groups[0].first->Width, 1280u);
    EXPECT_EQ(list[1].groups[0].first, list[0].groups[1].first + 6) << "modes follow each other";
    // TearDown releases whatever the driver data holds, so the fixture's own object must be back
    // there first.
    Driver().d3d = saved;
    d3d->Release();
}

} // namespace
