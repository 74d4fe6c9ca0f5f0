// The glows of a lighting world's lights, played in a real effects world.

#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/tests/SetupListsFake.h"

#include "effects/IGraphicsHost.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectParams.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Follows one light's glow from creation to removal, reading the result from the effects world
// instead of from the lighting world. The fixture registers an effect for the glow to play, then
// gives the lighting world a setup and the effects world; both must be in place before a light is
// added. No effects frame is run, so what the test sees has happened within the lighting calls
// themselves.
constexpr uint32_t kPlain = 0x1001;
constexpr uint32_t kOther = 0x1002;

class cBareHost final : public Plexa::IGraphicsHost
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Only counts: the host is a member of the fixture and must not delete itself at zero.
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 1;
};

class LightingWorldGlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEffects = new Plexa::cEffectsManager();
        mEffects->SetResourceRegistry(&mHost);
        ASSERT_TRUE(mEffects->Init());
        mCollection = new Plexa::cEffectCollection();
        mCollection->AddRef();
        Plexa::EffectRecord glow;
        // Keeps the glow from ending by itself, so its disappearance can be put down to
        // RemoveLight.
        glow.mFlags = Plexa::cVisualEffect::kRecordNeverEnds;
        mCollection->SetEffectName("effects-point", mCollection->AddEffect(glow));
        ASSERT_TRUE(mEffects->AddCollection(mCollection));

        cLightingManager::Services services;
        services.properties = &mLists;
        // No texture manager is set here, and Initialize must succeed without one.
        services.messages = &mServer;
        mManager = new cLightingManager(services);
        mManager->AddRef();
        ASSERT_TRUE(mManager->Initialize());
        mWorld = mManager->CreateWorld(0x77, 0, 0);
        ASSERT_NE(mWorld, nullptr);
        // AddLight returns -1 while the world has no setup.
        mWorld->SetSetup(kPlain, 0);
        mWorld->SetEffectsWorld(&Effects());
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ends SetUp early, hence the null checks. The lighting
        // manager goes first because its world keeps a reference to the effects world.
        if (mManager)
        {
            mManager->Shutdown();
            mManager->Release();
        }
        if (mEffects)
            mEffects->Release();
        if (mCollection)
            mCollection->Release();
    }

    Plexa::cEffectsWorld& Effects() { return *mEffects->GetDefaultWorld(); }
    // The glows the effects world holds (pending or active).
    std::vector<Plexa::cVisualEffect*> Glows()
    {
        std::vector<Plexa::cVisualEffect*> found;
        // A new glow may still be waiting in the pending list, so both lists are searched.
        for (const std::vector<uint32_t>* list : {&Effects().GetPending(), &Effects().GetActive()})
            for (uint32_t slot : *list)
                found.push_back(Effects().GetInstance(slot));
        return found;
    }

    cBareHost mHost;
    Plexa::cEffectsManager* mEffects = nullptr;
    Plexa::cEffectCollection* mCollection = nullptr;
    cSetupListsFake mLists{kPlain, kOther};
    Zo::Messaging::MessageServer mServer;
    cLightingManager* mManager = nullptr;
    cLightingWorld* mWorld = nullptr;
};

TEST_F(LightingWorldGlowTest, AGlowTakesItsLightsColourFollowsItAndGoesWithIt)
{
    // Intensity 1 over radius 1 with the default glow size of 40 gives a glow.
    const float at[3] = {1, 2, 3};
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    const int32_t light = mWorld->AddLight(at, colour, 1, 1);
    ASSERT_GE(light, 0);
    ASSERT_EQ(Glows().size(), 1u);
    Plexa::cVisualEffect* glow = Glows()[0];
    EXPECT_TRUE(glow->IsRunning());
    int32_t count = 0;
    const float* rgb = glow->GetFloatParam(Plexa::EffectParams::kFloatParamColor, count);
    // Stops the test before three floats are read from a shorter array.
    ASSERT_EQ(count, 3);
    // The light's colour times the default glow colour scale of 0.5.
    EXPECT_EQ(std::vector<float>(rgb, rgb + 3), (std::vector<float>{0.5f, 0.25f, 0.125f}));

    const float moved[3] = {-7, 8, 9};
    mWorld->MoveLight(light, moved);
    EXPECT_EQ(std::vector<float>(glow->mPosition, glow->mPosition + 3), (std::vector<float>{-7, 8, 9}))
        << "placed at once, before the effects world's next frame";

    mWorld->RemoveLight(light);
    EXPECT_TRUE(Glows().empty());
    // The glow used slot 0, and its removal returns that slot at once; a leaked or second slot
    // would change the list.
    EXPECT_EQ(Effects().GetFree(), std::vector<uint32_t>{0});
}

} // namespace
