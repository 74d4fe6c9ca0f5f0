/*
 * Checks what display facts are read from the headless Direct3D 9 layer and that a ConfigManager
 * picks its card from them. The layer's configuration is shared state, so the fixture resets it,
 * edits the first adapter, and only then creates the Direct3D object. Tests wrap such an object in
 * HeadlessDisplayFacts and compare the answers, first directly and finally through a complete run
 * of ConfigManager on small scripts. Changing the configuration after the object is made would
 * need a new object.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/config/HeadlessDisplayFacts.h"
#include "app/script/config/MachineFacts.h"
#include "app/script/linescript/Parser.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

struct Headless : ::testing::Test
{
    void SetUp() override
    {
        // Starts from the defaults, since the format sets changed by one test would otherwise
        // reach the next.
        compat::d3d9::ResetConfig();
        auto& adapter = compat::d3d9::GetConfig().adapters.at(0);
        adapter.identifier.DeviceId = 0x10402;
        // Four 16-bit parts, highest first: 8, 17, 12, 6658. The upper two are widened before the
        // shift because a 32-bit value cannot be shifted by 48. The last two reappear as
        // driverBuild "126658" below.
        adapter.identifier.DriverVersion = int64_t((uint64_t(8) << 48) | (uint64_t(17) << 32) | (12u << 16) | 6658u);
        compat::d3d9::GetConfig().videoMemory = 128ull << 20;
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, and then the pointer is still
        // null.
        if (d3d)
            d3d->Release();
        compat::d3d9::ResetConfig();
    }
    IDirect3D9* d3d = nullptr;
};

TEST_F(Headless, DeviceFactsComeFromTheLayer)
{
    HeadlessDisplayFacts facts(d3d);
    GraphicsDeviceFacts device;
    ASSERT_TRUE(facts.GetDevice(device));
    // The vendor id is the layer's default; the device id checked next is the one set by the
    // fixture.
    EXPECT_EQ(device.mVendorId, 0x10DEu);
    EXPECT_EQ(device.mDeviceId, 0x10402u);
    EXPECT_EQ(device.mDescription, "Headless Direct3D 9 adapter");
    EXPECT_EQ(device.mPixelShaderVersion, 0x300u);
    EXPECT_EQ(device.mNumSimultaneousRTs, 4u);
    EXPECT_EQ(device.mMonitorWidth, 1024u);
    DisplayModeEntry desktop;
    ASSERT_TRUE(facts.GetDesktopMode(desktop));
    EXPECT_EQ(desktop.mHeight, 768u);
    std::vector<DisplayModeTable> tables;
    facts.GetModeTables(0, tables);
    ASSERT_EQ(tables.size(), 2u); // X8R8G8B8 and R5G6B5
    // Formats are compared as D3DFORMAT numbers, where D3DFMT_X8R8G8B8 is 22 and D3DFMT_R5G6B5 is
    // 23.
    EXPECT_EQ(tables[0].mFormat, 22u);
    EXPECT_EQ(tables[0].mModes.size(), 6u);
    EXPECT_EQ(tables[1].mFormat, 23u);
    // The layer filters and blends A16B16G16R16F, not A32B32G32R32F.
    EXPECT_EQ(facts.GetFloatBlendingLevel(), 16);
    EXPECT_EQ(facts.GetFloatFilteringLevel(), 16);
    EXPECT_EQ(facts.GetAvailableTextureMemory(), 128ull << 20);

    // A null interface is accepted and yields no device, no adapters and level 0.
    HeadlessDisplayFacts none(nullptr);
    EXPECT_FALSE(none.GetDevice(device));
    EXPECT_EQ(none.GetAdapterCount(), 0u);
    EXPECT_EQ(none.GetFloatBlendingLevel(), 0);
}

// The probes answer from the layer's filtering and blending sets, each of its own: 32 with the
// full-float format, else 16 with the half-float one, else 0.
TEST_F(Headless, FloatProbesAnswerFromTheirOwnFormatSets)
{
    // Rows two and three fill one set each, so an answer taken from the wrong set shows up. In row
    // four blending holds both formats and the larger wins, giving 32. The single-channel float
    // formats in the last row count for nothing.
    const struct
    {
        std::set<D3DFORMAT> filter, blend;
        int32_t filtering, blending;
    } cases[] = {
        {{}, {}, 0, 0},
        {{D3DFMT_A16B16G16R16F}, {}, 16, 0},
        {{}, {D3DFMT_A16B16G16R16F}, 0, 16},
        {{D3DFMT_A32B32G32R32F}, {D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F}, 32, 32},
        {{D3DFMT_R32F, D3DFMT_A8R8G8B8}, {D3DFMT_R16F}, 0, 0},
    };
    for (const auto& c : cases) {
        auto& adapter = compat::d3d9::GetConfig().adapters.at(0);
        // Assignment replaces the whole set, so no format carries over from the previous row.
        adapter.filterFormats = c.filter;
        adapter.blendingFormats = c.blend;
        adapter.textureFormats.insert(D3DFMT_A32B32G32R32F); // plain texture support says nothing
        IDirect3D9* layer = Direct3DCreate9(D3D_SDK_VERSION); // reads the sets when made
        ASSERT_NE(layer, nullptr);
        HeadlessDisplayFacts facts(layer);
        EXPECT_EQ(facts.GetFloatFilteringLevel(), c.filtering);
        EXPECT_EQ(facts.GetFloatBlendingLevel(), c.blending);
        layer->Release();
    }
}

// The script lists card 0x0402 while the adapter reports 0x10402; the match must hold although the
// ids differ above the low 16 bits.
TEST_F(Headless, ConfigurationMatchesTheHeadlessCard)
{
    const std::filesystem::path dir = Zo::Test::ProcessScratchDirectory() / "qm_headless";
    std::filesystem::create_directories(dir);
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // Configure reads them.
    std::ofstream(dir / "Options.txt") << "";
    std::ofstream(dir / "ConfigManager.txt") << "setVariables\n"
                                                "vendor NVIDIA 0x10DE\n"
                                                "  card 0x0402 \"Headless Card\"\n"
                                                "end\n";
    HeadlessDisplayFacts facts(d3d);
    auto* manager = new ConfigManager;
    // The facts and the script folder must be in place before Configure, which depends on both.
    manager->SetDisplayFacts(&facts);
    manager->Initialize(nullptr, false);
    manager->UseScriptFolder((dir.string() + "/").c_str());
    ASSERT_TRUE(manager->Configure());
    EXPECT_EQ(manager->GetState().mMatchedCard, "Headless Card");
    EXPECT_STREQ(manager->GetParser()->GetVariable("graphicsCard"), "Headless Direct3D 9 adapter");
    // The variable is in megabytes: 128 << 20 bytes becomes "128".
    EXPECT_STREQ(manager->GetParser()->GetVariable("textureMemory"), "128");
    EXPECT_STREQ(manager->GetParser()->GetVariable("driverBuild"), "126658");
    EXPECT_STREQ(manager->GetParser()->GetVariable("maxPSConstants"), "224");
    // 1024x768 at 60 and 75 Hz are the modes at or above the minimum 1024x720.
    EXPECT_EQ(manager->GetResolutionCount(), 2);
    manager->Shutdown();
    manager->Release();
    std::filesystem::remove_all(dir);
}

} // namespace
