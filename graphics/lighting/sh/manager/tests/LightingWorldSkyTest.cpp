// Lighting worlds in sky mode (probe cells lit by the sky over a planet), the lights' glow
// effects, the ground object, the world transform, the viewer and the App's overrides.

#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "graphics/lighting/sh/manager/tests/SetupListsFake.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"
#include "effects/IGroundObject.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/IViewer.h"
#include "platform/src/graphics/core/device/target/dx9/Light.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kSky = 0x3001;
constexpr uint32_t kPlain = 0x3002;
constexpr float kBand0 = 0.282095f; // the constant of the band-0 polynomial

// Builds a manager over two setups and one world that starts without a setup, so each test picks
// sky or plain lighting itself. The setups are filled in directly, and a world takes such values
// up through SetSetup or a later Update.
class LightingWorldSkyTest : public ::testing::Test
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
        mSky = mManager->FindSetup(kSky);
        mPlain = mManager->FindSetup(kPlain);
        ASSERT_NE(mSky, nullptr);
        ASSERT_NE(mPlain, nullptr);
        // A strength above zero is what puts a world using this setup into sky mode.
        mSky->mSkyStrength = 1;
        const float lobe[4] = {1, 1, 1, 0.5f};
        // Lobes 0 (day) and 1 (twilight) start out equal, so band 0 of a cell does not depend on
        // how far the sun stands above its horizon. The thousand-cell test relies on this. The
        // fourth number of a lobe is the cosine of its cone.
        std::copy(lobe, lobe + 4, mSky->mSkyLobes[0]);
        std::copy(lobe, lobe + 4, mSky->mSkyLobes[1]);
        const float night[4] = {0.5f, 0.5f, 0.5f, 0.8f};
        std::copy(night, night + 4, mSky->mSkyLobes[2]);
        // The cosine of one degree: a sun that has turned by less than this is not followed.
        mSky->mSunFollowCosine = std::cos(0.017453292f);
        // A record's dayNight goes from the first value in full day to the second in full night.
        mSky->mDayNight[0] = 0.25f;
        mSky->mDayNight[1] = 0.75f;
        mWorld = mManager->CreateWorld(0x99, 0, 0);
        ASSERT_NE(mWorld, nullptr);
    }
    void TearDown() override
    {
        mManager->Shutdown();
        mManager->Release();
    }

    // Hands the sun to the manager only. The world's cells show it after the next Update, so tests
    // call the two in that order.
    void SetSun(float x, float y, float z)
    {
        const float sun[3] = {x, y, z};
        mManager->SetSunAndLobes(sun, 0, nullptr);
    }

    // With the default distance of 0 the light fade is 1 and the object may share a cell with its
    // neighbours. A larger distance lowers the fade and can give it a cell of its own.
    cLightingWorld::Object* Add(float x, float y, float z, float distance = 0)
    {
        const float at[3] = {x, y, z};
        return mWorld->AddObject(distance, at, nullptr);
    }

    cSetupListsFake mLists{kSky, kPlain};
    Zo::Messaging::MessageServer mServer;
    cLightingManager* mManager = nullptr;
    cLightingSetup* mSky = nullptr;
    cLightingSetup* mPlain = nullptr;
    cLightingWorld* mWorld = nullptr;
};

TEST_F(LightingWorldSkyTest, CellsGoToObjectsAwayFromTheCentreAndAreSharedByBucket)
{
    mWorld->SetSetup(kSky, 0);
    EXPECT_TRUE(mWorld->IsSkyMode());
    EXPECT_EQ(mWorld->GetLayout(), cLightingWorld::kLayoutPlanet);
    mWorld->Update(0);

    // |P|^2 = 9.99 < 10: no cell, now or when moved there.
    cLightingWorld::Object* near = Add(0, 0, std::sqrt(9.99f));
    ASSERT_NE(near, mWorld->GetNullObject());
    EXPECT_EQ(near->cell, nullptr);
    EXPECT_EQ(near->record, &mWorld->GetDefaultRecord());
    EXPECT_EQ(mWorld->GetCellsInUse(), 0);

    // Light fade below 0.5 (range 0 to 10 at distance 8 gives 0.2): a cell each.
    mSky->mLightFade[0] = 0;
    mSky->mLightFade[1] = 10;
    cLightingWorld::Object* a = Add(0, 0, 100, 8);
    cLightingWorld::Object* b = Add(0, 0, 100, 8);
    ASSERT_NE(a->cell, nullptr);
    ASSERT_NE(b->cell, nullptr);
    EXPECT_NE(a->cell, b->cell);
    // Index -1 marks a cell that stands in no bucket, so no other object can come to share it.
    EXPECT_EQ(a->cell->index, -1);
    EXPECT_EQ(a->cell->useCount, 1);
    EXPECT_EQ(a->record, &a->cell->record);

    // Fade 1 in one bucket: (0, 0, 100) and (0.5, 0, 100) both round to column 16 of face 0.
    cLightingWorld::Object* c = Add(0, 0, 100);
    cLightingWorld::Object* d = Add(0.5f, 0, 100);
    ASSERT_NE(c->cell, nullptr);
    EXPECT_EQ(c->cell, d->cell);
    EXPECT_EQ(c->cell->useCount, 2);
    // For d, u = (0.5 / 100 + 1) / 2 = 0.5025 and 32 u = 16.08, which rounds to 16 just as c's
    // exact 16 does.
    EXPECT_EQ(c->cell->index, (0 * 32 + 16) * 32 + 16);
    // One cell each for a and b, and one shared by c and d.
    EXPECT_EQ(mWorld->GetCellsInUse(), 3);

    // Moving into the centre gives the cell back.
    const float inside[3] = {1, 1, 1};
    // |P|^2 is 3 here, below the limit of 10.
    mWorld->UpdateObject(0, inside, d);
    EXPECT_EQ(d->cell, nullptr);
    EXPECT_EQ(d->record, &mWorld->GetDefaultRecord());
    EXPECT_EQ(c->cell->useCount, 1);
    // c was the last user of the shared cell, so the count in use falls from 3 to 2.
    mWorld->RemoveObject(c);
    EXPECT_EQ(mWorld->GetCellsInUse(), 2);
    mWorld->RemoveObject(a);
    mWorld->RemoveObject(b);
    EXPECT_EQ(mWorld->GetCellsInUse(), 0);
}

// Pins the mapping from a place to its bucket. The largest coordinate picks the face, and a tie
// between all three goes to a z face. The other two follow in cyclic order: u, v are x, y on the z
// faces, y, z on the x faces and z, x on the y faces. u is divided by the signed large coordinate
// (2.5 / -10 on face 3) but v by its size (2.5 / 10 on face 5), so only u is mirrored on negative
// faces.
TEST(LightingWorldCells, IndexOfEachFace)
{
    struct Case
    {
        float p[3];
        int32_t index;
    };
    // (face * 32 + round(32 v)) * 32 + round(32 u), with 32 folded onto 31.
    const Case cases[] = {
        {{0, 0, 10}, (0 * 32 + 16) * 32 + 16},
        {{0, 0, -10}, (1 * 32 + 16) * 32 + 16},
        {{10, 10, 10}, (0 * 32 + 31) * 32 + 31},   // u = v = 1
        {{10, -10, -10}, (1 * 32 + 0) * 32 + 0},   // u = (10 / -10 + 1) / 2 = 0, v = 0
        {{10, 2.5f, 0}, (2 * 32 + 16) * 32 + 20},  // u = 0.625, v = 0.5
        {{-10, 2.5f, 0}, (3 * 32 + 16) * 32 + 12}, // u = (2.5 / -10 + 1) / 2 = 0.375
        {{0, 10, 5}, (4 * 32 + 16) * 32 + 24},     // u = 0.75, v = 0.5
        {{2.5f, -10, 0}, (5 * 32 + 20) * 32 + 16}, // u = 0.5, v = 0.625
    };
    for (const Case& c : cases)
        EXPECT_EQ(cLightingWorld::CellIndex(c.p), c.index) << c.p[0] << " " << c.p[1] << " " << c.p[2];
}

TEST_F(LightingWorldSkyTest, ASunOnTheHorizonTakesTheNightBranchWithNoNight)
{
    // Unequal lobes make the check on band 0 fail if the day lobe is used on the horizon.
    mSky->mSkyLobes[0][0] = 3; // the day lobe differs from the twilight one
    SetSun(1, 0, 0);
    mWorld->SetSetup(kSky, 0);
    mWorld->Update(0);
    EXPECT_EQ(mWorld->GetSunDirection()[0], 1.0f);
    // The local up at (0, 0, 100) is +z: c = 0.
    cLightingWorld::Object* object = Add(0, 0, 100);
    ASSERT_NE(object->cell, nullptr);
    // A reference into the cell, not a copy: the Update after the next SetSun rewrites the same
    // record, and the later checks read the new values through it.
    const SHLightingRecord& record = object->cell->record;
    const SHCoefficient* twilight = mWorld->GetSkyZonal(1);
    const SHCoefficient* day = mWorld->GetSkyZonal(0);
    ASSERT_NE(twilight[0].v[0], day[0].v[0]);
    EXPECT_NEAR(record.coefficients[0].v[0], kBand0 * twilight[0].v[0], 1e-5f);
    // The fourth lane of the sky colour holds the night factor, 0 here and 1 with the sun right
    // below. The factor selects dayNight: 0 gives 0.25 and 1 gives 0.75.
    EXPECT_EQ(record.skyColour[3], 0.0f);
    EXPECT_EQ(record.dayNight, 0.25f);
    // Four bands, the default order, make 4 * 4 = 16 coefficients.
    EXPECT_EQ(record.coefficientCount, 16);
    EXPECT_EQ(record.sunDirection[0], 1.0f);
    // Camera at the origin, so t = 0: the sky colour is 0.282095 Z(0) - 0.315392 Z(2).
    EXPECT_NEAR(record.skyColour[1], 0.282095f * twilight[0].v[1] - 0.315392f * twilight[2].v[1], 1e-5f);

    // The sun right below: full night, the glow of lobe 3 about the zenith alone.
    SetSun(0, 0, -1);
    mWorld->Update(0);
    EXPECT_EQ(record.skyColour[3], 1.0f);
    EXPECT_EQ(record.dayNight, 0.75f);
    // Band 0 of the cone of cosine 0.8 is 2pi 0.282095 (1 - 0.8), times lobe 3's 0.5.
    const float glow = 2 * 3.14159274f * kBand0 * 0.2f * 0.5f;
    // In numbers: 2pi * 0.282095 * 0.2 * 0.5 is about 0.17725, and times 0.282095 that gives 0.05.
    EXPECT_NEAR(record.coefficients[0].v[0], kBand0 * glow, 1e-5f);
}

TEST_F(LightingWorldSkyTest, ASunChangeWithinTheFollowAngleChangesNoCell)
{
    mWorld->SetSetup(kSky, 0);
    mWorld->Update(0);
    cLightingWorld::Object* object = Add(30, 0, 100);
    ASSERT_NE(object->cell, nullptr);
    const SHLightingRecord before = object->cell->record;
    // Half a degree, measured from +z, where the sun is expected to stand before SetSun is called.
    // Its cosine, 0.99996, is above the limit of 0.99985.
    const float half = 0.5f * 0.017453292f;
    SetSun(std::sin(half), 0, std::cos(half));
    mWorld->Update(16);
    // The second update makes sure the change is not merely put off by a frame.
    mWorld->Update(16);
    EXPECT_EQ(mWorld->GetSunDirection()[0], 0.0f);
    // Compares the bytes, so even a recomputation that differed by rounding would show.
    EXPECT_EQ(std::memcmp(&before, &object->cell->record, sizeof before), 0);

    // Two degrees have a cosine of 0.99939, below the limit, so now the world takes the new sun
    // and computes the cell again.
    const float two = 2 * 0.017453292f;
    SetSun(std::sin(two), 0, std::cos(two));
    mWorld->Update(16);
    EXPECT_NEAR(mWorld->GetSunDirection()[0], std::sin(two), 1e-6f);
    EXPECT_NE(std::memcmp(&before, &object->cell->record, sizeof before), 0);
}

// Cells that are out of date are computed again a limited number per Update, 200 by default, so
// that a change of the sky is spread over several frames.
TEST_F(LightingWorldSkyTest, AThousandCellsAreAllComputedAgainAfterFiveFrames)
{
    mWorld->SetSetup(kSky, 0);
    mWorld->Update(0);
    std::vector<cLightingWorld::Object*> objects;
    for (int i = 0; i < 1000; ++i)
    {
        // Column t and row r of face 0.
        const int t = i % 32, r = i / 32;
        // The inverse of the bucket mapping: x / z = 2t / 32 - 1 gives u = t / 32, which rounds
        // back to column t, and likewise for the row. Each object so lands in its own bucket, and
        // 1000 objects make 1000 cells.
        objects.push_back(Add((float(t) / 32 * 2 - 1) * 100, (float(r) / 32 * 2 - 1) * 100, 100));
    }
    ASSERT_EQ(mWorld->GetCellsInUse(), 1000);
    const float before = objects[0]->record->coefficients[0].v[0];
    ASSERT_GT(before, 0.0f);
    // Exact equality can be asked for because the day and twilight lobes are equal, which leaves
    // band 0 the same in every place on this face.
    for (const auto* object : objects)
        ASSERT_EQ(object->record->coefficients[0].v[0], before);

    mSky->mSkyStrength = 2; // every coefficient doubles
    // Counts the objects whose cell already has the new value, within a hundred-thousandth of the
    // old one. It reads the live records, so it can be called again after each update.
    auto doubled = [&] {
        int count = 0;
        for (const auto* object : objects)
            count += std::fabs(object->record->coefficients[0].v[0] - 2 * before) < 1e-5f * before;
        return count;
    };
    for (int frame = 1; frame <= 5; ++frame)
    {
        mWorld->Update(16);
        // The first update after the change already does its share: 200 after one frame, 400 after
        // two and 1000 after five.
        EXPECT_EQ(doubled(), 200 * frame) << frame;
    }
    // One more update, with the round finished, must leave the values doubled and not apply the
    // strength again.
    mWorld->Update(16);
    EXPECT_EQ(doubled(), 1000);
}

TEST_F(LightingWorldSkyTest, TheSetupsSaturationMovesTheSkyTowardsGrey)
{
    // Pure red leaves the green and blue lanes at exactly 0, so whatever shows up there later
    // comes from the grey that is mixed in.
    const float red[4] = {1, 0, 0, 0.5f};
    std::copy(red, red + 4, mSky->mSkyLobes[0]);
    mWorld->SetSetup(kSky, 0);
    mWorld->Update(0);
    const SHCoefficient plain = mWorld->GetSkyZonal(0)[0];
    ASSERT_GT(plain.v[0], 0.0f);
    ASSERT_EQ(plain.v[1], 0.0f);
    // The grey is the weighted sum of the three colours. With only red present it is 0.299 of red,
    // the green and blue terms being 0.
    const float grey = 0.299f * plain.v[0];
    // Saturation 0.5: halfway between grey and the colour; the fourth lane is left alone.
    mSky->mPropertyList->SetProperty(cLightingWorld::kSaturationProperty, ZoVariant(0.5f));
    mWorld->Update(0);
    const SHCoefficient half = mWorld->GetSkyZonal(0)[0];
    // With red p the halfway colour is 0.299p + 0.5 * 0.701p = 0.6495p in red and 0.1495p in
    // green.
    EXPECT_NEAR(half.v[0], grey + 0.5f * (plain.v[0] - grey), 1e-5f);
    EXPECT_NEAR(half.v[1], 0.5f * grey, 1e-5f);
    EXPECT_EQ(half.v[3], plain.v[3]);
    mSky->mPropertyList->SetProperty(cLightingWorld::kSaturationProperty, ZoVariant(0.0f));
    mWorld->Update(0);
    // At saturation 0 the lanes all meet at the grey, so red and blue must agree.
    EXPECT_NEAR(mWorld->GetSkyZonal(0)[0].v[0], grey, 1e-5f);
    EXPECT_NEAR(mWorld->GetSkyZonal(0)[0].v[2], grey, 1e-5f);
}

TEST_F(LightingWorldSkyTest, InSkyModePointLightsShineByNight)
{
    // No directional, ambient or point light is marked as given by the setup, so the added light
    // alone can make the object differ from its cell.
    mSky->mFlags = 0;
    mWorld->SetSetup(kSky, 0);
    mWorld->Update(0);
    const float at[3] = {0, 0, 105}, white[3] = {1, 1, 1};
    // Lights have to be there before the object is added for it to start with a record of its own;
    // without them it would point at its cell's record.
    ASSERT_GE(mWorld->AddLight(at, white, 10, 1), 0);
    cLightingWorld::Object* object = Add(0, 0, 100);
    ASSERT_NE(object->cell, nullptr);
    // By day the night factor is 0: the object shows its cell's lighting alone.
    ASSERT_EQ(object->record, &object->ownRecord);
    EXPECT_EQ(std::memcmp(object->ownRecord.coefficients, object->cell->record.coefficients,
                          sizeof object->ownRecord.coefficients),
              0);
    // By night the light is added.
    SetSun(0, 0, -1);
    mWorld->Update(0); // the cells
    mWorld->Update(0); // then the objects lit from them
    EXPECT_EQ(object->cell->record.skyColour[3], 1.0f);
    // The light stands 5 above the object, outside its radius of 1, so it adds to band 0 instead
    // of enclosing the object.
    EXPECT_GT(object->ownRecord.coefficients[0].v[0], object->cell->record.coefficients[0].v[0]);
}

// ---- Glow effects ------------------------------------------------------------------------

class cRecordingInstance final : public IEffectInstance
{
public:
    // Writes its calls into the log of the effects world that made it. Both share one log, so a
    // test can check the order of calls across the two.
    explicit cRecordingInstance(std::vector<std::string>* log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefs; }
    // Only counts and logs. The effects world's list owns the instance, so a test can still read
    // it after the lighting world has let it go.
    int32_t Release() override
    {
        mLog->push_back("release");
        return --mRefs;
    }
    bool StartEffect(int32_t mode) override
    {
        mLog->push_back("start " + std::to_string(mode));
        return true;
    }
    bool StopEffect(int32_t) override { return true; }
    void SetTransform(const Transform& t) override
    {
        // Takes a copy, so the test can look at the transform after the call has returned.
        mTransform.Copy(t);
        mLog->push_back("transform");
    }
    void SetHidden(bool) override {}
    void SetOwner(int32_t, void*) override {}
    void SetColour(const float rgba[4]) override { std::copy(rgba, rgba + 4, mColour); }

    std::vector<std::string>* mLog;
    // Starts at 1: the reference that CreateEffect hands to its caller, who gives it back with
    // Release.
    int32_t mRefs = 1;
    Transform mTransform;
    float mColour[4] = {};
};

// Stands in for the effects world and keeps each instance it has made until it goes out of scope
// itself. What a test sees are the keys asked for and the shared log.
class cRecordingEffectsWorld final : public IEffectsWorld
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool CreateEffect(uint32_t key, IEffectInstance*& out) override
    {
        mKeys.push_back(key);
        mInstances.emplace_back(new cRecordingInstance(&mLog));
        out = mInstances.back().get();
        return true;
    }
    void UpdateEffect(IEffectInstance* instance) override
    {
        // Compares with the newest instance, so "update" stands for the right glow only while no
        // later one has been made.
        mLog.push_back(instance == mInstances.back().get() ? "update" : "update other");
    }
    void RemoveEffect(IEffectInstance*) override { mLog.push_back("remove"); }

    int32_t mRefs = 1;
    std::vector<uint32_t> mKeys;
    std::vector<std::unique_ptr<cRecordingInstance>> mInstances;
    std::vector<std::string> mLog;
};

TEST_F(LightingWorldSkyTest, LightsGlowThroughTheEffectsWorld)
{
    cRecordingEffectsWorld effects;
    // Has to come before the lights are added here, since a glow is spawned as its light goes in.
    mWorld->SetEffectsWorld(&effects);
    EXPECT_EQ(effects.mRefs, 2);
    mWorld->SetSetup(kPlain, 0);
    const float at[3] = {1, 2, 3}, colour[3] = {1, 0.5f, 0.25f};
    // Size 40, intensity 100, radius 10: scale 141.14188 (c = 0.499375, s = 19925.031).
    const int32_t light = mWorld->AddLight(at, colour, 100, 10);
    ASSERT_EQ(effects.mKeys.size(), 1u);
    EXPECT_EQ(effects.mKeys[0], 0x66612FECu); // FNV-1 of "effects-point"
    // The reference stays good when more glows are made: the list holds pointers, so growing it
    // does not move the instances.
    cRecordingInstance& glow = *effects.mInstances[0];
    EXPECT_EQ(glow.mTransform.mPosition[1], 2.0f);
    EXPECT_NEAR(glow.mTransform.mScale, 141.14188f, 1e-3f);
    EXPECT_FALSE(glow.mTransform.mFlags & Transform::kFlagRotation); // layout 0
    EXPECT_EQ(glow.mColour[0], 0.5f);   // colour times the colour scale 0.5
    EXPECT_EQ(glow.mColour[2], 0.125f);
    // The transform comes before the start, so the effect begins in its place and not at the
    // origin.
    EXPECT_EQ(effects.mLog, (std::vector<std::string>{"transform", "start 0"}));

    // A light too faint for a glow spawns nothing.
    mWorld->AddLight(at, colour, 0.1f, 1);
    EXPECT_EQ(effects.mKeys.size(), 1u);

    const uint16_t changes = glow.mTransform.mChangeCount;
    const float moved[3] = {4, 5, 6};
    mWorld->MoveLight(light, moved);
    EXPECT_EQ(glow.mTransform.mPosition[2], 6.0f);
    // A move must touch the transform exactly once; whoever watches the change count sees a single
    // new state.
    EXPECT_EQ(glow.mTransform.mChangeCount, changes + 1);
    mWorld->RemoveLight(light);
    // The effects world is told to remove the glow before the reference to it is dropped, so the
    // instance is still held during the removal.
    EXPECT_EQ(effects.mLog,
              (std::vector<std::string>{"transform", "start 0", "transform", "update", "remove", "release"}));

    // Without the light-effects flag nothing is spawned; in the planet layout the glow stands
    // in the local frame of its place.
    mWorld->SetLayout(cLightingWorld::kLayoutPlanet, nullptr);
    const float high[3] = {0, 0, 50};
    mWorld->AddLight(high, colour, 100, 10);
    ASSERT_EQ(effects.mInstances.size(), 2u);
    EXPECT_TRUE(effects.mInstances[1]->mTransform.mFlags & Transform::kFlagRotation);
    // The local frame has its up in the third row. At (0, 0, 50) up is +z, which makes the last
    // element 1.
    EXPECT_NEAR(effects.mInstances[1]->mTransform.mRotation.m[8], 1.0f, 1e-6f);
    // The flag is looked at when a light is added, so clearing it stops new glows and the count
    // stays at 2.
    mPlain->mLightEffects = false;
    mWorld->AddLight(high, colour, 100, 10);
    EXPECT_EQ(effects.mInstances.size(), 2u);
    // Going away, the world removes its glows and lets the effects world go.
    mManager->RemoveWorld(0x99);
    EXPECT_EQ(effects.mLog.back(), "release");
    EXPECT_EQ(effects.mRefs, 1);
}

// ---- The ground object -------------------------------------------------------------------

class cRecordingGround final : public IGroundObject
{
public:
    // Counts the references to the ground on top of the 1 it starts with, so 2 means that the
    // lighting world holds it.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    // The world compares this number with the one it saw last. A changed colour goes unnoticed
    // until the version changes too.
    uint32_t GetVersion() override { return mVersion; }
    // Gives the same colour for every place and counts the calls. With one cell in the world, the
    // number of queries is the number of times that cell was computed.
    const float* GetGroundColour(float out[4], const float*) override
    {
        ++mQueries;
        std::copy(mColour, mColour + 4, out);
        return out;
    }
    // Begins and ends are counted apart, so a batch left open shows as a difference between the
    // two.
    void BeginBatch() override { ++mBatches; }
    void EndBatch() override { ++mEnds; }

    int32_t mRefs = 1;
    uint32_t mVersion = 1;
    int mQueries = 0, mBatches = 0, mEnds = 0;
    float mColour[4] = {1, 1, 1, 1};
};

// Makes a ground object findable for as long as it lives by putting itself in as the global
// effects manager. The destructor puts the previous one back, so later tests do not see it.
class cGroundEffectsManager final : public EffectsManager
{
public:
    // The previous manager is read in the initialiser list, before the body replaces it.
    explicit cGroundEffectsManager(IGroundObject* ground) : mGround(ground), mPrevious(GetEffectsManager())
    {
        SetEffectsManager(this);
    }
    ~cGroundEffectsManager() { SetEffectsManager(mPrevious); }
    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    int32_t ListDependencies(uint32_t, uint32_t, PreloadItem*, int32_t) override { return 0; }
    void SetParticleMotionCallback(int32_t, ParticleMotionCallback) override {}
    Zo::COM::IRefCount* FindObject(uint32_t id) override
    {
        if (id != IGroundObject::kObjectId)
            return nullptr;
        // The caller gets a reference of its own and has to release it.
        mGround->AddRef();
        return mGround;
    }
    IGroundObject* mGround;
    EffectsManager* mPrevious;
};

TEST_F(LightingWorldSkyTest, TheGroundReflectsInCellsAndANewVersionComputesThemAgain)
{
    cRecordingGround ground;
    // Must be in place before SetSetup, which is where the world looks up the ground. Being
    // declared after the ground, it is also destroyed before it.
    cGroundEffectsManager effects(&ground);
    mSky->mGroundDiffuse = 0.5f;
    mWorld->SetSetup(kSky, 0);
    EXPECT_EQ(ground.mRefs, 2); // the world holds it
    mWorld->Update(0);
    cLightingWorld::Object* object = Add(0, 0, 100);
    EXPECT_EQ(ground.mQueries, 1);
    // A copy, because the cell's record is written over when the ground changes.
    const SHLightingRecord lit = object->cell->record;

    const int batches = ground.mBatches;
    ground.mVersion = 2;
    mWorld->Update(0);
    EXPECT_EQ(ground.mQueries, 2);
    // Computing the cells again opens one batch around the queries and closes it.
    EXPECT_EQ(ground.mBatches, batches + 1);
    EXPECT_EQ(ground.mEnds, ground.mBatches);
    mWorld->Update(0); // nothing new
    EXPECT_EQ(ground.mQueries, 2);

    // A black ground reflects nothing: the light from below goes.
    ground.mColour[0] = ground.mColour[1] = ground.mColour[2] = ground.mColour[3] = 0;
    ground.mVersion = 3;
    mWorld->Update(0);
    // Band 1's z coefficient (index 2) grows: less light from below.
    EXPECT_GT(object->cell->record.coefficients[2].v[0], lit.coefficients[2].v[0]);
    mWorld->SetSetup(kPlain, 0);
    // The plain setup has no sky mode and needs no ground, so the world lets it go at once.
    EXPECT_EQ(ground.mRefs, 1);
}

// ---- Transform, viewer and App overrides -------------------------------------------------

class cCameraViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    // The camera transform is the one thing this viewer keeps; the other calls do nothing.
    void SetCameraTransform(const Transform& t) override { mCamera.Copy(t); }
    void GetCameraTransform(Transform& out) override { out.Copy(mCamera); }
    void SetClearColor(const float*) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float*) override {}
    bool GetSegmentUnderPoint(float, float, float*, float*) override { return false; }
    bool SegmentIntersectsBox(const float*, const float*, const float*, float&) override { return false; }
    Transform mCamera;
};

// Vectors are rows multiplied from the left, so each row is the image of an axis: x goes to (0, 1,
// 0) and y to (-1, 0, 0).
Matrix3 QuarterTurnZ()
{
    Matrix3 m;
    const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(rows, rows + 9, m.m);
    return m;
}

TEST_F(LightingWorldSkyTest, TheWorldTransformTurnsTheLightsAndTheEnvironment)
{
    mPlain->mFlags = 0x1 | cLightingSetup::kPointLightGiven;
    // The fields are colour, intensity and direction. The direction is negated on its way into the
    // slot, so (1, 0, 0) becomes (-1, 0, 0) before it is turned.
    mPlain->mDirectional[0] = {{1, 1, 1}, 1, {1, 0, 0}};
    mPlain->mPointPosition[0] = 7;
    mPlain->mSH.assign(16, SHCoefficient{});
    // In band 1 index 1 belongs to y, 2 to z and 3 to x, so a lobe along x sits at index 3 alone.
    mPlain->mSH[3] = SHCoefficient{{1, 0, 0, 0}}; // x, in the shaders' form
    mWorld->SetSetup(kPlain, 0);
    Transform turned;
    turned.SetRotation(QuarterTurnZ());
    turned.SetScale(2);
    const float offset[3] = {5, 0, 0};
    turned.SetPosition(offset);
    mWorld->SetTransform(turned);
    mWorld->ApplyView(nullptr);
    // The point light: (7, 0, 0) turned to (0, 7, 0), scaled by 2 and moved by (5, 0, 0).
    const tz::graphics::Light* point = mWorld->GetLightSlots()[1];
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->position[0], 5.0f, 1e-5f);
    EXPECT_NEAR(point->position[1], 14.0f, 1e-5f);
    // (-1, 0, 0) as a row times the rotation is -(row 0) = (0, -1, 0).
    const tz::graphics::Light* light = mWorld->GetLightSlots()[0];
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(light->direction[0], 0.0f, 1e-6f);
    // Scale and offset apply to the point light's position but not to a direction, which keeps its
    // length of 1.
    EXPECT_NEAR(light->direction[1], -1.0f, 1e-6f);
    // The x lobe turns to y with it.
    const SHLightingRecord& record = mWorld->GetDefaultRecord();
    // The value 1 has moved whole from index 3 to index 1. The world turns its default record, not
    // the setup's own coefficients.
    EXPECT_NEAR(record.coefficients[1].v[0], 1.0f, 1e-5f);
    EXPECT_NEAR(record.coefficients[3].v[0], 0.0f, 1e-5f);
    Transform out;
    mWorld->GetTransform(out);
    EXPECT_EQ(out.mRotation.m[1], 1.0f);
}

TEST_F(LightingWorldSkyTest, TheViewerGivesTheCameraPositionAndAFollowedCameraTurnsTheWorld)
{
    mPlain->mFlags = 0x1;
    mPlain->mDirectional[0] = {{1, 1, 1}, 1, {1, 0, 0}};
    mWorld->SetSetup(kPlain, 0);
    cCameraViewer viewer;
    const float position[3] = {5, 6, 7};
    viewer.mCamera.SetPosition(position);
    viewer.mCamera.SetRotation(QuarterTurnZ());
    // The position is taken over in any case; the camera's rotation matters only if the setup
    // follows the camera.
    mWorld->ApplyView(&viewer);
    EXPECT_EQ(mWorld->GetCameraPosition()[2], 7.0f);
    const tz::graphics::Light* light = mWorld->GetLightSlots()[0];
    EXPECT_NEAR(light->direction[0], -1.0f, 1e-6f); // not followed

    // Following the camera turns the same light where it is.
    mPlain->mFollowCamera = true;
    mWorld->ApplyView(&viewer);
    // The light in the slot is rewritten in place, so a pointer taken earlier shows the new
    // direction.
    ASSERT_EQ(mWorld->GetLightSlots()[0], light);
    EXPECT_NEAR(light->direction[1], -1.0f, 1e-6f);
    // The fourth lane of the direction repeats x.
    EXPECT_NEAR(light->direction[3], light->direction[0], 1e-6f);
}

TEST_F(LightingWorldSkyTest, TheAppPropertyListSetsTheOrderAndTheCellsPerFrame)
{
    // This list is shared by the whole process. Both properties are removed at the end of the
    // test, or the worlds of later tests would pick them up.
    cDirectPropertyList& app = AppPropertyList();
    app.SetProperty(cLightingWorld::kOrderProperty, ZoVariant(int32_t(3)));
    app.SetProperty(cLightingWorld::kCellsPerFrameProperty, ZoVariant(int32_t(50)));
    cLightingWorld* world = mManager->CreateWorld(0x9A, 0, kSky);
    EXPECT_EQ(world->GetOrder(), 3);
    EXPECT_EQ(world->GetCellsPerFrame(), 50);
    const float at[3] = {0, 0, 100};
    world->Update(0);
    cLightingWorld::Object* object = world->AddObject(0, at, nullptr);
    ASSERT_NE(object->cell, nullptr);
    // Order 3 gives 3 * 3 = 9 coefficients, so index 9 is the first one of band 3.
    EXPECT_EQ(object->cell->record.coefficientCount, 9);
    EXPECT_EQ(object->cell->record.coefficients[9].v[0], 0.0f); // band 3 is not formed

    // Orders the records cannot hold and no cells a frame are brought into range.
    app.SetProperty(cLightingWorld::kOrderProperty, ZoVariant(int32_t(9)));
    app.SetProperty(cLightingWorld::kCellsPerFrameProperty, ZoVariant(int32_t(0)));
    // Update reads the overrides again, so a change reaches a world that already exists: 9 is cut
    // to order 5, and 0 cells a frame is raised to 1.
    world->Update(0);
    EXPECT_EQ(world->GetOrder(), 5);
    EXPECT_EQ(world->GetCellsPerFrame(), 1);
    app.RemoveProperty(cLightingWorld::kOrderProperty);
    app.RemoveProperty(cLightingWorld::kCellsPerFrameProperty);
    // With the overrides gone, a new world falls back to order 4.
    EXPECT_EQ(mManager->CreateWorld(0x9B, 0, 0)->GetOrder(), 4);
}

TEST_F(LightingWorldSkyTest, BindingTheNullObjectShowsTheActiveDefaultRecord)
{
    mWorld->SetSetup(kPlain, 0); // no coefficients: none
    mWorld->BindObject(mWorld->GetNullObject());
    // A default record without coefficients is bound as null, not as an empty record.
    EXPECT_EQ(GetShaderData(537), nullptr);
    EXPECT_EQ(GetShaderData(599), nullptr);
    mWorld->SetSetup(kSky, 0);
    mWorld->Update(0);
    mWorld->BindObject(mWorld->GetNullObject());
    EXPECT_EQ(GetShaderData(537), mWorld->GetActiveDefaultRecord());
    EXPECT_EQ(GetShaderData(537), &mWorld->GetDefaultRecord());
    // The null object has no light list, so this slot is null in both cases.
    EXPECT_EQ(GetShaderData(599), nullptr);
}

} // namespace
