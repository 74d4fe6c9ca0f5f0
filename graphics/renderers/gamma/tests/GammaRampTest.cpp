/*
 * Runs the gamma ramp from the App setting through to the Direct3D device and reads the result
 * back. Each test writes the setting, calls Update with the stage's flags and compares the
 * device's tables, the build counter or the device's own count of ramp sets. Writing the setting
 * alone changes nothing until the next Update. The last test also calls MakeRamp directly for a
 * power too large to reach by an ordinary setting.
 */
#include "graphics/renderers/gamma/GammaRamp.h"

#include "graphics/renderers/scene/tests/SceneFixture.h"

#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>
#include <limits>

namespace {

class GammaRampTest : public SceneFixture
{
protected:
    void TearDown() override
    {
        // The App list is shared by the whole program, so a gamma left in it would leak into later
        // tests.
        AppPropertyList().RemoveProperty(GammaRamp::kAppPropGammaRamp);
        SceneFixture::TearDown();
    }
    static void SetGamma(float gamma)
    {
        AppPropertyList().SetProperty(GammaRamp::kAppPropGammaRamp, ZoVariant(gamma));
    }
    // The device's ramp, read back through the layer.
    static D3DGAMMARAMP DeviceRamp()
    {
        D3DGAMMARAMP ramp{};
        tz::graphics::D3DDevice()->GetGammaRamp(0, &ramp);
        return ramp;
    }
    // A running total of the device, so tests compare it with a value taken beforehand.
    static uint32_t DeviceSets() { return compat::d3d9::Mirror(tz::graphics::D3DDevice()).gammaRampSets; }
};

// Entries 0, 1, 10, 64, 128, 200, 254 and 255 of numpy's float32 ramp: x = i * 0.003921569,
// the sRGB decode where asked, power(x, 1 / gamma), times 65535, rounded half to even.
TEST_F(GammaRampTest, EnabledRampsMatchTheFloatReference)
{
    // For gamma 2 without sRGB, entry 128 is x = 0.50196, its square root 0.70849, times 65535 =
    // 46431.
    struct Case
    {
        float gamma;
        bool srgb;
        uint16_t entries[8];
    } cases[] = {
        {1.0f, false, {0, 257, 2570, 16448, 32896, 51400, 65278, 65535}},
        {2.0f, false, {0, 4104, 12978, 32832, 46431, 58039, 65406, 65535}},
        {0.5f, false, {0, 1, 101, 4128, 16513, 40314, 65022, 65535}},
        {2.2f, true, {0, 1650, 4699, 16984, 32646, 51064, 65269, 65535}},
        {1.0f, true, {0, 20, 199, 3360, 14146, 37852, 64952, 65535}},
    };
    const int index[8] = {0, 1, 10, 64, 128, 200, 254, 255};
    for (const Case& c : cases)
    {
        // A new ramp starts disabled, so its first enabled Update builds even when gamma equals
        // the initial 1.0.
        GammaRamp ramp;
        SetGamma(c.gamma);
        ramp.Update(GammaRamp::kFlagEnabled | (c.srgb ? GammaRamp::kFlagSRGB : 0u));
        const D3DGAMMARAMP device = DeviceRamp();
        for (int k = 0; k < 8; ++k)
        {
            const int i = index[k];
            EXPECT_NEAR(device.red[i], c.entries[k], 1) << c.gamma << " entry " << i;
            EXPECT_EQ(device.green[i], device.red[i]);
            EXPECT_EQ(device.blue[i], device.red[i]);
        }
    }
}

TEST_F(GammaRampTest, GammaOneIsTheIdentityAndTheTopEntryIsFull)
{
    GammaRamp ramp;
    SetGamma(1.0f);
    ramp.Update(GammaRamp::kFlagEnabled);
    const D3DGAMMARAMP device = DeviceRamp();
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR(device.red[i], i * 257, 1) << i;
    // 255 * 257 is 65535; the clamp in MakeRamp makes this entry exact, while the others may be 1
    // off through float rounding.
    EXPECT_EQ(device.red[255], 65535);
}

TEST_F(GammaRampTest, RebuildsOnlyOnAChange)
{
    GammaRamp ramp;
    SetGamma(2.0f);
    const uint32_t before = DeviceSets();
    // Gamma and the enable flag both change here, yet they lead to a single build.
    ramp.Update(GammaRamp::kFlagEnabled);
    ramp.Update(GammaRamp::kFlagEnabled);
    EXPECT_EQ(ramp.BuildCount(), 1u);
    EXPECT_EQ(DeviceSets(), before + 1);
    // Bit 1 alone.
    ramp.Update(GammaRamp::kFlagEnabled | GammaRamp::kFlagSRGB);
    EXPECT_EQ(ramp.BuildCount(), 2u);
    EXPECT_TRUE(ramp.SRGB());
    // The setting.
    SetGamma(1.5f);
    ramp.Update(GammaRamp::kFlagEnabled | GammaRamp::kFlagSRGB);
    EXPECT_EQ(ramp.BuildCount(), 3u);
    EXPECT_FLOAT_EQ(ramp.Gamma(), 1.5f);
}

TEST_F(GammaRampTest, DisabledIsTheIdentity)
{
    GammaRamp ramp;
    SetGamma(2.0f);
    ramp.Update(GammaRamp::kFlagEnabled);
    // Shows a bent ramp on the device first (the identity has 32896 here), so the check below
    // can't pass on an untouched device.
    ASSERT_EQ(DeviceRamp().red[128], 46431);
    ramp.Update(0);
    const D3DGAMMARAMP device = DeviceRamp();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(device.red[i], i * 257) << i;
}

TEST_F(GammaRampTest, AGammaWithoutAUsablePowerBuildsTheIdentity)
{
    // The powers become infinite, negative, NaN or zero, for example 1 / -2 = -0.5 and 1 /
    // infinity = 0; MakeRamp turns them all down.
    for (float gamma : {0.0f, -0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    {
        GammaRamp ramp;
        SetGamma(gamma);
        ramp.Update(GammaRamp::kFlagEnabled);
        EXPECT_EQ(ramp.BuildCount(), 1u) << gamma;
        const D3DGAMMARAMP device = DeviceRamp();
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(device.red[i], i * 257) << gamma << " entry " << i;
    }
    // A tiny gamma (a huge power) keeps the top entry in range.
    uint16_t entries[256];
    GammaRamp::MakeRamp(1.0e6f, true, false, entries);
    EXPECT_EQ(entries[255], 65535);
    // 254 / 255 is about 0.996, and its millionth power underflows to 0.
    EXPECT_EQ(entries[254], 0);
}

} // namespace
