// Lighting worlds of a manager whose setups are two empty lists, filled in by each test.

#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/tests/SetupListsFake.h"

#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace
{

constexpr uint32_t kGroup = 0x40200100;
constexpr uint32_t kPlain = 0x1001;
constexpr uint32_t kOther = 0x1002;

// Counts the lighting-changed messages.
class cChangedCounter final : public Zo::Messaging::IHandler
{
public:
    // The id is not checked: the handler is registered for the lighting-changed message alone.
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override
    {
        ++mCount;
        return true;
    }
    int mCount = 0;
};

// Each test starts with a manager holding two empty setups and a world without a setup. Tests
// write into the setups directly, and the world shows such edits only after SetSetup with a new id
// or ApplySetup.
class LightingWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cLightingManager::Services services;
        services.properties = &mLists;
        services.messages = &mServer;
        mManager = new cLightingManager(services);
        mManager->AddRef();
        ASSERT_TRUE(mManager->Initialize());
        // Registered after Initialize, so the count takes in nothing sent during it.
        mServer.AddHandler(&mChanged, cLightingWorld::kLightingChangedMessage);
        mPlain = mManager->FindSetup(kPlain);
        mOther = mManager->FindSetup(kOther);
        ASSERT_NE(mPlain, nullptr);
        ASSERT_NE(mOther, nullptr);
        mWorld = mManager->CreateWorld(0x77, 0, 0);
        ASSERT_NE(mWorld, nullptr);
    }
    void TearDown() override
    {
        // Taken out before the shutdown, so the counter is not called while the worlds are being
        // cleared.
        mServer.RemoveHandler(&mChanged, cLightingWorld::kLightingChangedMessage, Zo::Messaging::kPriorityAny);
        // A test may have shut down and released the manager itself; it then sets the pointer to
        // null.
        if (mManager)
        {
            mManager->Shutdown();
            mManager->Release();
        }
    }

    // Gives the setup 16 coefficients, the number for order 4, with all but the first at 0. The
    // lighting is then the same from every direction, and a test can read a colour straight from
    // coefficient 0.
    static void SetBand0(cLightingSetup* setup, float r, float g, float b)
    {
        setup->mSH.assign(16, SHCoefficient{});
        setup->mSH[0] = SHCoefficient{{r, g, b, 0}};
    }

    cSetupListsFake mLists{kPlain, kOther};
    Zo::Messaging::MessageServer mServer;
    cChangedCounter mChanged;
    cLightingManager* mManager = nullptr;
    cLightingSetup* mPlain = nullptr;
    cLightingSetup* mOther = nullptr;
    cLightingWorld* mWorld = nullptr;
};

const float kWhite[3] = {1, 1, 1};
const float kOrigin[3] = {0, 0, 0};

TEST_F(LightingWorldTest, AddLightWithoutASetupAddsNothing)
{
    // -1 is the handle of no light, returned when the world has no setup.
    EXPECT_EQ(mWorld->AddLight(kOrigin, kWhite, 1, 1), -1);
    EXPECT_EQ(mWorld->GetLightCount(), 0);
    EXPECT_TRUE(mWorld->GetGlobalLights().empty());
    EXPECT_FALSE(mWorld->HasLighting());
}

TEST_F(LightingWorldTest, LightsStoreIntensityOverRadiusAndTheFirstAnnouncesTheLighting)
{
    mWorld->SetSetup(kPlain, 0);
    const float at[3] = {1, 2, 3};
    const float red[3] = {1, 0, 0};
    // Radius 0 is allowed: 1e-6 is added to the radius before the division, so the stored
    // intensity is large but finite.
    const int32_t point = mWorld->AddLight(at, red, 2, 0);
    ASSERT_GE(point, 0);
    EXPECT_EQ(mChanged.mCount, 1);
    const int32_t sized = mWorld->AddLight(at, kWhite, 6, 3);
    // The message marks the change from no lights to some, so the second light leaves the count at
    // 1.
    EXPECT_EQ(mChanged.mCount, 1);
    float intensity = 0;
    ASSERT_TRUE(mWorld->GetLightIntensity(point, intensity));
    EXPECT_FLOAT_EQ(intensity, 2e6f); // 2 / 1e-6
    ASSERT_TRUE(mWorld->GetLightIntensity(sized, intensity));
    EXPECT_NEAR(intensity, 2.0f, 1e-5f); // 6 / 3.000001
    ASSERT_EQ(mWorld->GetGlobalLights().size(), 2u);
    const SHSphereLight& global = mWorld->GetGlobalLights()[0];
    EXPECT_EQ(global.colour.v[0], 1.0f);
    EXPECT_EQ(global.colour.v[1], 0.0f);
    // The colour is stored as it was given, with the divided intensity apart from it in the fourth
    // lane. The radius is kept without the added 1e-6.
    EXPECT_FLOAT_EQ(global.colour.v[3], 2e6f);
    EXPECT_EQ(global.centre[2], 3.0f);
    EXPECT_EQ(global.radius, 0.0f);
}

TEST_F(LightingWorldTest, RemovingALightMovesTheLastGlobalLightIntoItsPlace)
{
    mWorld->SetSetup(kPlain, 0);
    const float a[3] = {1, 0, 0}, b[3] = {2, 0, 0}, c[3] = {3, 0, 0};
    const int32_t first = mWorld->AddLight(a, kWhite, 1, 1);
    const int32_t second = mWorld->AddLight(b, kWhite, 1, 1);
    const int32_t third = mWorld->AddLight(c, kWhite, 1, 1);
    // The list goes from a, b, c to c, b: the last entry fills the gap, so the order of the lights
    // is not kept.
    mWorld->RemoveLight(first);
    ASSERT_EQ(mWorld->GetGlobalLights().size(), 2u);
    EXPECT_EQ(mWorld->GetLightCount(), 2);
    EXPECT_EQ(mWorld->GetGlobalLights()[0].centre[0], 3.0f);
    EXPECT_EQ(mWorld->GetGlobalLights()[1].centre[0], 2.0f);
    // The moved light's entry still follows it.
    const float moved[3] = {9, 8, 7};
    // The handle stays valid although the light's entry has moved from index 2 to index 0.
    mWorld->MoveLight(third, moved);
    EXPECT_EQ(mWorld->GetGlobalLights()[0].centre[0], 9.0f);
    EXPECT_EQ(mWorld->GetGlobalLights()[1].centre[0], 2.0f);
    mWorld->MoveLight(second, moved);
    EXPECT_EQ(mWorld->GetGlobalLights()[1].centre[2], 7.0f);
}

TEST_F(LightingWorldTest, HandlesOfNoLiveLightAreIgnored)
{
    mWorld->SetSetup(kPlain, 0);
    const float a[3] = {1, 0, 0}, b[3] = {2, 0, 0}, moved[3] = {5, 5, 5};
    const int32_t stale = mWorld->AddLight(a, kWhite, 1, 1);
    mWorld->RemoveLight(stale);
    const int32_t live = mWorld->AddLight(b, kWhite, 1, 1); // takes the freed record
    // The record is used again but the handle is a new one, so an old handle cannot reach the
    // light that took its place.
    EXPECT_NE(live, stale);
    float intensity = 0;
    EXPECT_FALSE(mWorld->GetLightIntensity(stale, intensity));
    // Tries a handle that was once good, the no-light value, handles that were not given out and
    // the largest one. Each has to leave the live light as it is.
    for (int32_t handle : {stale, -1, 1, 12345, 0x7FFFFFFF})
    {
        mWorld->MoveLight(handle, moved);
        mWorld->RemoveLight(handle);
    }
    ASSERT_EQ(mWorld->GetLightCount(), 1);
    ASSERT_EQ(mWorld->GetGlobalLights().size(), 1u);
    EXPECT_EQ(mWorld->GetGlobalLights()[0].centre[0], 2.0f);
    mWorld->RemoveLight(live);
    // Removing the same light twice must not lower the count a second time.
    mWorld->RemoveLight(live);
    EXPECT_EQ(mWorld->GetLightCount(), 0);
}

// Checks that a scale comes out only where the formula has a finite, real result. For size 40,
// intensity 1 and radius 1: q = 1, c = 0.05 - 0.000625 = 0.049375, s = 0.950625 / 0.049375 =
// 19.2532, and the root of 15.2532 is 3.9055. In the third case q = 0.25, so c = 0.25 - 0.25 = 0
// and the division by it has to be avoided.
TEST(LightEffectScale, IsFiniteOrNone)
{
    struct Case
    {
        float size, intensity, radius;
        bool given;
        float scale;
    };
    // c = 2q/F - 1/F^2 with q = intensity / radius; s = (q^2 - c) r^2 / c; scale sqrt(s - 4).
    const Case cases[] = {
        {40, 100, 10, true, 141.14188f}, // c = 0.499375, s = 19925.031
        {40, 1, 1, true, 3.90553f},      // c = 0.049375, s = 19.253164
        {2, 1, 4, false, 0},             // c = 0: an infinite glow
        {40, 1, 0, false, 0},            // no radius
        {40, 0.1f, 1, false, 0},         // s = 1.2857, too small
        {40, 0.001f, 1, false, 0},       // c < 0: s negative
        {0, 1, 1, false, 0},             // no effect size
    };
    for (const Case& c : cases)
    {
        float scale = -1;
        EXPECT_EQ(LightEffectScale(c.size, c.intensity, c.radius, scale), c.given) << c.size << " " << c.intensity;
        // Where no scale is given, the value left in the output is not part of the promise, so it
        // is not checked.
        if (c.given) {
            EXPECT_NEAR(scale, c.scale, 1e-3f);
        }
    }
}

// The fade blends from the record shown when SetSetup is called to the new setup, by the elapsed
// share of its time in seconds. UpdateWorlds counts in milliseconds and Update in seconds.
TEST_F(LightingWorldTest, SetSetupFadesTheDefaultRecordOverItsTime)
{
    SetBand0(mPlain, 1, 2, 4);
    SetBand0(mOther, 3, 6, 8);
    mPlain->mDayNight[0] = 0.25f;
    mWorld->SetSetup(kPlain, 0);
    EXPECT_EQ(mWorld->GetSetupId(), kPlain);
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficientCount, 16);
    EXPECT_EQ(mWorld->GetDefaultRecord().dayNight, 0.25f);
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[0], 1.0f);

    // The current id again does nothing, even when its setup has changed.
    SetBand0(mPlain, 100, 100, 100);
    mWorld->SetSetup(kPlain, 2);
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[0], 1.0f);

    mWorld->SetSetup(kOther, 2);
    // The fade starts from what is being shown, (1, 2, 4), and not from the 100s written into the
    // first setup in the meantime.
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[1], 2.0f);
    // Each update shows the fade where it stands, then moves it on by the elapsed time.
    mManager->UpdateWorlds(500);
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[1], 2.0f);
    mManager->Update(0, 0.5f, 0); // a quarter of the way: 2 * 0.75 + 6 * 0.25
    EXPECT_FLOAT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[1], 3.0f);
    EXPECT_EQ(mWorld->GetActiveDefaultRecord(), &mWorld->GetDefaultRecord());
    mManager->UpdateWorlds(500); // half: 4 * 0.5 + 8 * 0.5
    EXPECT_FLOAT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[2], 6.0f);
    mManager->UpdateWorlds(1000); // a quarter left, and the fade is over
    EXPECT_FLOAT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[0], 1 * 0.25f + 3 * 0.75f);
    mManager->UpdateWorlds(1000);
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[0], 3.0f);
    // A finished fade has to stay at its end value and not run on beyond it.
    mManager->UpdateWorlds(1000);
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[0], 3.0f);

    // Without a fade the new setup shows at once.
    mWorld->SetSetup(kPlain, 0);
    // The 100s show now because the id differs from the current one, so the setup is read afresh.
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficients[0].v[0], 100.0f);
}

TEST_F(LightingWorldTest, ApplyViewWithoutASetupShowsTheTwoDefaultLights)
{
    // Cleared first, so that the bits checked below can only come from ApplyView.
    tz::graphics::Driver().changed = 0;
    mWorld->ApplyView(nullptr);
    const auto& slots = tz::graphics::Driver().shadow.ff.lights;
    ASSERT_NE(slots[0], nullptr);
    ASSERT_NE(slots[1], nullptr);
    const auto* up = static_cast<const tz::graphics::Light*>(slots[0]);
    const auto* down = static_cast<const tz::graphics::Light*>(slots[1]);
    EXPECT_EQ(up->type, 0);
    EXPECT_EQ(up->direction[0], 1.0f);
    EXPECT_EQ(up->colour[1], 0.7f);
    EXPECT_EQ(down->direction[2], -1.0f);
    EXPECT_EQ(down->colour[0], 0.7f);
    // Unused slots are set to null, so no light from an earlier view stays on.
    for (int i = 2; i < cLightingWorld::kLightSlots; ++i)
        EXPECT_EQ(slots[i], nullptr) << i;
    // Every slot and the ambient colour are marked changed.
    EXPECT_EQ(tz::graphics::Driver().changed & 0x3FC0u, 0x3FC0u);
    EXPECT_NE(tz::graphics::Driver().changed & tz::graphics::kChangedAmbient, 0u);
    EXPECT_EQ(tz::graphics::Driver().shadow.ff.ambient[1], 0.1f);
    EXPECT_EQ(mWorld->GetAmbient()[0], 0.1f);
    EXPECT_EQ(GetShaderData(537), nullptr);
    EXPECT_EQ(GetShaderData(548), nullptr);
}

TEST_F(LightingWorldTest, ApplyViewFillsTheSlotsWithTheDirectionalLightsThenThePointLight)
{
    SetBand0(mPlain, 1, 1, 1);
    // Bits 0x1 and 0x4 give directional lights 0 and 2 but not 1. The slots are filled without
    // gaps, so light 2 ends up in slot 1 and the point light in slot 2.
    mPlain->mFlags = 0x1 | 0x4 | cLightingSetup::kAmbientGiven | cLightingSetup::kPointLightGiven;
    mPlain->mAmbient[0] = 0.25f;
    mPlain->mDirectional[0] = {{1, 0.5f, 0.5f}, 2, {0, 0, -1}};
    mPlain->mDirectional[2] = {{0.5f, 1, 0}, 1, {1, 0, 0}};
    mPlain->mPointColour[1] = 0.5f;
    mPlain->mPointIntensity = 4;
    mPlain->mPointRadius = 20;
    mPlain->mPointPosition[0] = 7;
    // Sky mode is switched on here so that the manager's sky block is bound as well.
    mPlain->mSkyStrength = 1;
    mWorld->SetSetup(kPlain, 0);
    mWorld->ApplyView(nullptr);
    const tz::graphics::Light* const* slots = mWorld->GetLightSlots();
    // The driver must hold the same pointers as the world, slot by slot, nulls included.
    for (int i = 0; i < cLightingWorld::kLightSlots; ++i)
        EXPECT_EQ(tz::graphics::Driver().shadow.ff.lights[i], slots[i]) << i;
    ASSERT_NE(slots[0], nullptr);
    ASSERT_NE(slots[1], nullptr);
    ASSERT_NE(slots[2], nullptr);
    // Light 0: direction negated, colour (colour - ambient) * intensity.
    EXPECT_EQ(slots[0]->type, 0);
    EXPECT_EQ(slots[0]->direction[2], 1.0f);
    EXPECT_EQ(slots[0]->colour[0], 1.5f); // (1 - 0.25) * 2
    EXPECT_EQ(slots[0]->colour[1], 1.0f);
    EXPECT_EQ(slots[1]->direction[0], -1.0f);
    EXPECT_EQ(slots[1]->colour[0], 0.25f); // (0.5 - 0.25) * 1
    EXPECT_EQ(slots[2]->type, 1);
    EXPECT_EQ(slots[2]->position[0], 7.0f);
    // The colour times the intensity: 0.5 * 4.
    EXPECT_EQ(slots[2]->colour[1], 2.0f);
    EXPECT_EQ(slots[2]->range, 20.0f);
    EXPECT_EQ(slots[3], nullptr);
    EXPECT_EQ(tz::graphics::Driver().shadow.ff.ambient[0], 0.25f);
    EXPECT_EQ(GetShaderData(537), &mWorld->GetDefaultRecord());
    EXPECT_EQ(GetShaderData(548), mManager->GetSkyBlock());

    // Out of sky mode and without coefficients both go to none.
    mPlain->mSkyStrength = 0;
    mPlain->mSH.clear();
    // The fields were changed behind the world's back, so it has to take the setup up again before
    // the next view.
    mWorld->ApplySetup();
    mWorld->ApplyView(nullptr);
    EXPECT_EQ(GetShaderData(537), nullptr);
    EXPECT_EQ(GetShaderData(548), nullptr);
}

TEST_F(LightingWorldTest, WithoutLightingObjectsGetTheNullObjectWhichUpdatesAndRemovalsIgnore)
{
    SetBand0(mPlain, 1, 1, 1);
    mWorld->SetSetup(kPlain, 0);
    const float at[3] = {1, 2, 3};
    auto* object = static_cast<cLightingWorld::Object*>(mWorld->AcquireModelLighting(5, at, nullptr));
    // With coefficients but no lights and no sky, the default record serves each object, so all of
    // them can share the one null object.
    ASSERT_EQ(object, mWorld->GetNullObject());
    const float elsewhere[3] = {9, 9, 9};
    mWorld->MoveModelLighting(5, elsewhere, object);
    mWorld->ReleaseModelLighting(object);
    // The null object is shared, so a position written for one model would show for the others.
    // Neither the acquiring nor the move may leave one in it.
    EXPECT_EQ(object->position[0], 0.0f);
    mWorld->BindObject(object);
    EXPECT_EQ(GetShaderData(537), &mWorld->GetDefaultRecord());
    EXPECT_EQ(GetShaderData(599), nullptr);
}

TEST_F(LightingWorldTest, PerPixelObjectsListTheFirstFourLightsAndAddNoSphereLight)
{
    SetBand0(mPlain, 1, 1, 1);
    mWorld->SetSetup(kPlain, 0);
    for (int i = 0; i < 6; ++i)
    {
        const float at[3] = {float(i), 0, 0};
        const float colour[3] = {1, 0.5f, 0.25f};
        // Intensities 2, 4, 6 up to 12: all differ, so the list shows which four lights it took
        // and in what order.
        mWorld->AddLight(at, colour, 2 * float(i + 1), 1);
    }
    auto* list = new cPropertyList;
    list->AddRef();
    list->SetProperty(cLightingWorld::kPerPixelProperty, ZoVariant(true));
    const float at[3] = {0, 0, 10};
    cLightingWorld::Object* object = mWorld->AddObject(0, at, list);
    // Gives up the test's own reference as soon as the object has been added.
    list->Release();
    ASSERT_NE(object, mWorld->GetNullObject());
    EXPECT_EQ(object->lightFade, 1.0f); // the default range (1000, 0)
    ASSERT_NE(object->lightList, nullptr);
    const SHPixelLightList& lights = *object->lightList;
    for (int i = 0; i < 4; ++i)
    {
        // The radius is 1, and 1.000001 is that radius with the 1e-6 added before the division.
        // Here the intensity is already multiplied into the colours, unlike in the list of global
        // lights.
        const float intensity = 2 * float(i + 1) / 1.000001f;
        EXPECT_FLOAT_EQ(lights.red[i], intensity) << i;
        EXPECT_FLOAT_EQ(lights.green[i], 0.5f * intensity) << i;
        EXPECT_FLOAT_EQ(lights.blue[i], 0.25f * intensity) << i;
        EXPECT_EQ(lights.radiusSquared[i], 1.0f);
        EXPECT_EQ(lights.sphere[i][0], float(i));
        EXPECT_EQ(lights.sphere[i][3], 1.0f);
    }
    // Band 0 only, as in the default record.
    EXPECT_EQ(object->record->coefficients[0].v[0], 1.0f);
    EXPECT_EQ(object->record->coefficients[1].v[0], 0.0f);
    EXPECT_EQ(object->record->coefficients[3].v[2], 0.0f);
    EXPECT_EQ(object->record->coefficientCount, 16);
    mWorld->BindObject(object);
    EXPECT_EQ(GetShaderData(537), object->record);
    EXPECT_EQ(GetShaderData(599), object->lightList);

    // Without the flag the lights go into the record.
    cLightingWorld::Object* plain = mWorld->AddObject(0, at, nullptr);
    EXPECT_EQ(plain->lightList, nullptr);
    // The same place without the flag: the six lights raise band 0 above the default.
    EXPECT_NE(plain->record->coefficients[0].v[0], 1.0f);
}

TEST_F(LightingWorldTest, RemovedObjectsAndForeignRecordsAreIgnored)
{
    mWorld->SetSetup(kPlain, 0);
    mWorld->AddLight(kOrigin, kWhite, 1, 1);
    const float at[3] = {0, 0, 10};
    cLightingWorld::Object* object = mWorld->AddObject(0, at, nullptr);
    ASSERT_NE(object, mWorld->GetNullObject());
    const float nan[3] = {0, std::numeric_limits<float>::quiet_NaN(), 0};
    // A position that is not a number cannot be lit, so the object is turned away with the null
    // object.
    EXPECT_EQ(mWorld->AddObject(0, nan, nullptr), mWorld->GetNullObject());
    const float moved[3] = {0, 0, 20};
    mWorld->UpdateObject(0, moved, object);
    EXPECT_EQ(object->position[2], 20.0f);
    mWorld->RemoveObject(object);
    // The second removal must do nothing. If the record were freed twice, two later objects would
    // be given the same one.
    mWorld->RemoveObject(object);
    mWorld->UpdateObject(0, at, object);
    // The record can still be read after its removal, and the update did not bring it back to
    // life: the position is 20 and not 10.
    EXPECT_EQ(object->position[2], 20.0f);
    // An object the world did not hand out, here one on the stack. The calls have to recognise it
    // and leave it untouched.
    cLightingWorld::Object foreign;
    mWorld->UpdateObject(0, at, &foreign);
    mWorld->RemoveObject(&foreign);
    EXPECT_EQ(foreign.position[2], 0.0f);
    // The freed record is given out once again, not twice.
    cLightingWorld::Object* a = mWorld->AddObject(0, at, nullptr);
    cLightingWorld::Object* b = mWorld->AddObject(0, at, nullptr);
    EXPECT_NE(a, b);
}

TEST_F(LightingWorldTest, TheManagerKeepsWorldsByKey)
{
    cLightingWorld* first = mManager->GetDefaultWorld();
    ASSERT_NE(first, nullptr);
    // The default world is the one kept under key 0.
    EXPECT_EQ(mManager->FindWorld(0), first);
    EXPECT_EQ(mManager->FindWorld(0x4A497E9), nullptr);

    cLightingWorld* old = mManager->CreateWorld(0x4A497E9, 0, kPlain);
    EXPECT_EQ(old->GetSetupId(), kPlain);
    // Keeps the old world alive while the new one takes its key, so that the test can look at what
    // is left of it.
    old->AddRef();
    cLightingWorld* replacement = mManager->CreateWorld(0x4A497E9, 0, 0);
    EXPECT_EQ(mManager->FindWorld(0x4A497E9), replacement);
    EXPECT_EQ(old->GetSetupId(), 0u); // cleared
    EXPECT_EQ(old->Release(), 0);     // the map's reference went with it

    mManager->RemoveWorld(0x4A497E9);
    EXPECT_EQ(mManager->FindWorld(0x4A497E9), nullptr);
    // Removing a key that is no longer there is allowed and does nothing.
    mManager->RemoveWorld(0x4A497E9);
}

TEST_F(LightingWorldTest, AWorldHeldPastItsManagerNoLongerReachesIt)
{
    mWorld->SetSetup(kPlain, 0);
    // Together with the Release at the end, this lets the world outlive the manager that made it.
    mWorld->AddRef();
    mManager->Shutdown();
    mManager->Release();
    // Tells TearDown that the manager is already gone.
    mManager = nullptr;
    EXPECT_EQ(mWorld->GetSetupId(), 0u);
    mWorld->SetSetup(kOther, 0); // no manager: no setup
    // Setups are looked up through the manager. Without one the world stays without a setup, and
    // therefore refuses the light below.
    EXPECT_EQ(mWorld->GetSetup(), nullptr);
    EXPECT_EQ(mWorld->AddLight(kOrigin, kWhite, 1, 1), -1);
    // A count of 0 shows that the manager dropped its own reference at shutdown and that the test
    // held the last one.
    EXPECT_EQ(mWorld->Release(), 0);
}

TEST_F(LightingWorldTest, ASetupReadAgainIsAppliedByTheWorldsUsingIt)
{
    SetBand0(mPlain, 1, 1, 1);
    mWorld->SetSetup(kPlain, 0);
    cLightingWorld* other = mManager->CreateWorld(0x78, 0, kOther);
    SetBand0(mOther, 2, 2, 2);
    // The world took this setup before it was filled in, so it has to apply it again to show the
    // coefficients.
    other->ApplySetup();
    ASSERT_EQ(mWorld->GetDefaultRecord().coefficientCount, 16);

    // The list itself has no coefficients: read again, the setup has none and its world shows none.
    auto* message = new OV::MessageBasicRC(cLightingManager::kPropertyChangedMessage);
    message->AddRef();
    // The three numbers tell the manager what has changed: the type of the resource, its group and
    // its id. Here they name the first setup.
    message->SetUInt32(0, kPropertyListTypeId);
    message->SetUInt32(1, kGroup);
    message->SetUInt32(2, kPlain);
    EXPECT_TRUE(mManager->HandleMessage(cLightingManager::kPropertyChangedMessage, message));
    message->Release();
    // The coefficients written by hand are gone, replaced by what the list holds.
    EXPECT_EQ(mWorld->GetDefaultRecord().coefficientCount, 0);
    // The other world uses a different setup and keeps its 16.
    EXPECT_EQ(other->GetDefaultRecord().coefficientCount, 16);
}

} // namespace

namespace
{

TEST_F(LightingWorldTest, ObjectsHeldPastAClearShowTheDefaultRecordAndAreNotGivenOutAgain)
{
    cLightingWorld* world = mManager->CreateWorld(0x79, 0, kPlain);
    // This reference keeps the world, and with it the object's memory, alive after the manager
    // removes it.
    world->AddRef();
    world->AddLight(kOrigin, kWhite, 1, 1);
    const float at[3] = {0, 0, 10};
    cLightingWorld::Object* object = world->AddObject(0, at, nullptr);
    // The light gives the object a record of its own, which makes the switch to the default record
    // visible later.
    ASSERT_EQ(object->record, &object->ownRecord);
    mManager->RemoveWorld(0x79); // cleared; our reference keeps it
    // Clearing points the object at the default record, so whoever still holds it can go on
    // binding it without seeing old lights.
    EXPECT_EQ(object->record, &world->GetDefaultRecord());
    EXPECT_EQ(object->lightList, nullptr);
    const float moved[3] = {0, 0, 20};
    world->UpdateObject(0, moved, object);
    // The position is still that of the adding: after the clear an update no longer counts the
    // object as live.
    EXPECT_EQ(object->position[2], 10.0f);
    world->SetSetup(kPlain, 0);
    world->AddLight(kOrigin, kWhite, 1, 1);
    // The old holder may still read its object, so the world must not hand the same one to
    // somebody else.
    EXPECT_NE(world->AddObject(0, at, nullptr), object);
    // The last reference, since the manager's went with RemoveWorld. The object must not be used
    // after this.
    EXPECT_EQ(world->Release(), 0);
}

} // namespace
