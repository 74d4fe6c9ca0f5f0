// The lighting manager over a headless device's texture manager, a property manager that
// lists two setups and a message server of its own.

#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/tests/SetupListsFake.h"

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{

// Drives the manager through its public calls and checks what comes out: setups read from property
// lists, a lookup texture, the driver's global colour scale, and the stored sun, lobes and sky
// block. The fixture brings up renderer, device and textures before the manager, because the
// manager is handed the texture manager and its table is fetched from there; teardown runs the
// other way round. Setup values reach the manager at Initialize or through a property-changed
// message, so a test that edits a list must send one to see the edit.
constexpr uint32_t kGroup = 0x40200100;
constexpr uint32_t kSkyStrength = 0x2478ED7;

class LightingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before Initialize reads the lists, so tests can start from a strength of 2.
        mLists.mLists[0x572BA448u]->SetProperty(kSkyStrength, ZoVariant(2.0f));
        compat::d3d9::ResetConfig();
        ASSERT_TRUE(mRenderer.Initialize());
        ASSERT_TRUE(mRenderer.CreateDevice(64, 32, false));
        ASSERT_TRUE(mTextures.Initialize());
        cLightingManager::Services services;
        services.properties = &mLists;
        services.textures = &mTextures;
        services.messages = &mServer;
        mManager = new cLightingManager(services);
        // The fixture's own reference, given back in TearDown after Shutdown.
        mManager->AddRef();
        ASSERT_TRUE(mManager->Initialize());
    }
    void TearDown() override
    {
        mManager->Shutdown();
        mManager->Release();
        mTextures.Shutdown();
        mRenderer.Shutdown();
    }

    // Delivers the change twice, through the server and straight to HandleMessage, so rereading
    // must give the same result when repeated. HandleMessage is expected to return true for a
    // foreign group too: the result tells that the message kind is known, not that a setup was
    // reread.
    void SendChanged(uint32_t group, uint32_t instance)
    {
        auto* message = new OV::MessageBasicRC(cLightingManager::kPropertyChangedMessage);
        message->AddRef();
        message->SetUInt32(0, kPropertyListTypeId);
        message->SetUInt32(1, group);
        message->SetUInt32(2, instance);
        mServer.Send(cLightingManager::kPropertyChangedMessage, message);
        EXPECT_TRUE(mManager->HandleMessage(cLightingManager::kPropertyChangedMessage, message));
        message->Release();
    }

    cRenderer mRenderer;
    cTextureManager mTextures;
    cSetupListsFake mLists{0x22769207u, 0x572BA448u};
    Zo::Messaging::MessageServer mServer;
    cLightingManager* mManager = nullptr;
};

TEST_F(LightingManagerTest, ReadsEverySetupOfTheGroup)
{
    ASSERT_EQ(mManager->GetSetups().size(), 2u);
    const cLightingSetup* sky = mManager->FindSetup(0x572BA448u);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->mSkyStrength, 2.0f);
    EXPECT_NE(mManager->FindSetup(0x22769207u), nullptr);
    EXPECT_EQ(mManager->FindSetup(0x1234u), nullptr);
}

TEST_F(LightingManagerTest, BuildsTheSphereLightTableUnderItsKey)
{
    // FNV-1 of "spherelightbrdf" (lower case) from the offset basis 0x811C9DC5.
    EXPECT_EQ(cLightingManager::TableInstance(), 0x3B1677D4u);
    ASSERT_TRUE(mManager->IsTableBuilt());
    cTexture* texture = mTextures.GetTexture(0x3B1677D4u, 0x40202100u, 0);
    ASSERT_NE(texture, nullptr);
    tz::graphics::Raster* raster = texture->GetRaster();
    ASSERT_NE(raster, nullptr);
    tz::graphics::RasterLock lock{};
    ASSERT_NE(raster->Lock(0, 0, &lock), nullptr);
    auto texel = [&](uint32_t row, uint32_t column) {
        uint32_t v;
        // Rows are stepped by the locked pitch, which may exceed the width times four bytes.
        std::memcpy(&v, lock.pixels + size_t(row) * lock.rowPitch + column * 4, 4);
        return v;
    };
    EXPECT_EQ(texel(31, 0), 0xFF000000u);
    EXPECT_EQ(texel(31, 31), 0xFF000000u);
    // Row 0, column 31 (worked out in tests/data/sh_sources_reference.py): 0xFFFAFF00.
    EXPECT_NEAR(double(texel(0, 31) >> 16 & 0xFF), 0xFA, 1);
    EXPECT_NEAR(double(texel(0, 31) >> 8 & 0xFF), 0xFF, 1);
    raster->Unlock(&lock);
    // The effects renderer finds it by its key.
    EXPECT_EQ(mManager->LookUpTextureByKey(0x3B1677D4u, 0x40202100u), texture);
    EXPECT_EQ(mManager->LookUpTextureByKey(0x3B1677D5u, 0x40202100u), nullptr);
}

TEST(LightingManagerHelpers, TheGlobalColourScaleIsTheIdentityOnlyForOnes)
{
    // The driver state is global, so the flags are cleared first; otherwise the last check could
    // pass on a change left by an earlier test.
    tz::graphics::Driver().changed = 0;
    cLightingManager::SetGlobalColorScale(1, 1, 0.5f, 1);
    EXPECT_EQ(tz::graphics::Driver().shadow.ff.globalColourScale[2], 0.5f);
    EXPECT_FALSE(tz::graphics::Driver().shadow.ff.globalColourIdentity);
    cLightingManager::SetGlobalColorScale(1, 1, 1, 1);
    EXPECT_TRUE(tz::graphics::Driver().shadow.ff.globalColourIdentity);
    EXPECT_NE(tz::graphics::Driver().changed & tz::graphics::kChangedGlobalColourScale, 0u);
}

TEST_F(LightingManagerTest, ChangedListsAreReadAgainOnlyForTheirGroup)
{
    mLists.mLists[0x572BA448u]->SetProperty(kSkyStrength, ZoVariant(5.0f));
    SendChanged(0x12345678, 0x572BA448u);
    // The list already holds 5, but the foreign group must leave the setup at 2. The setup is
    // looked up afresh for each check, so no pointer is held across a reread.
    EXPECT_EQ(mManager->FindSetup(0x572BA448u)->mSkyStrength, 2.0f);
    SendChanged(kGroup, 0x572BA448u);
    EXPECT_EQ(mManager->FindSetup(0x572BA448u)->mSkyStrength, 5.0f);
    EXPECT_FALSE(mManager->HandleMessage(0x1234, nullptr));
}

TEST_F(LightingManagerTest, SunAndLobes)
{
    float lobes[12][4];
    // Each float equals its flat index, so a misplaced copy shows up as a wrong value.
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 4; ++k)
            lobes[i][k] = float(i * 4 + k);
    const float direction[3] = {0, 3, 4};
    mManager->SetSunAndLobes(direction, 12, lobes[0]);
    // Twelve lobes go in and ten are kept. Float 39 is 9 * 4 + 3, the last one of the tenth lobe.
    EXPECT_EQ(mManager->GetSkyLobeCount(), 10);
    EXPECT_EQ(mManager->GetSkyLobes()[39], 39.0f);
    float sun[3];
    mManager->GetSunDirection(sun);
    // The direction is stored at unit length: (0, 3, 4) has length 5, giving (0, 0.6, 0.8).
    EXPECT_NEAR(sun[1], 0.6f, 1e-6f);
    EXPECT_NEAR(sun[2], 0.8f, 1e-6f);
    const float zero[3] = {0, 0, 0};
    // A zero direction has no length to divide by and must stay zero rather than become NaN; a
    // negative count is held at 0.
    mManager->SetSunAndLobes(zero, -3, lobes[0]);
    mManager->GetSunDirection(sun);
    for (float v : sun)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(mManager->GetSkyLobeCount(), 0);
    uint8_t block[152];
    for (int i = 0; i < 152; ++i)
        block[i] = uint8_t(i);
    mManager->SetSkyBlock(block);
    // Byte 151 is the last of the block, so a copy that stops short fails here.
    EXPECT_EQ(mManager->GetSkyBlock()[151], 151);
}

} // namespace
