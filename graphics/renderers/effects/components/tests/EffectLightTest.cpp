/*
 * Runs effect lights, component type 10, against a real LightRenderer and reads the results back
 * from the renderer's light. The fixture puts its renderer behind the EffectRenderers() hook; Run
 * copies a description, creates a light from it and starts it, and Update and SetTransforms then
 * drive colour, power, radius and placement. The last test needs no renderer and reads stored
 * descriptions of two versions.
 */
#include "graphics/renderers/effects/components/EffectLight.h"
#include "graphics/renderers/effects/components/EffectRenderers.h"
#include "graphics/renderers/effects/components/GameEffectComponents.h"

#include "effects/ComponentRegistry.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace GameEffects;

namespace
{

// The hook's lambda captures nothing and reads the current renderer from here.
LightRenderer* gLights = nullptr;

class EffectLightTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        mLights = new LightRenderer(nullptr);
        gLights = mLights;
        EffectRenderers().mLights = [] { return gLights; };
        RegisterGameEffectTypes();
    }
    // The order matters: the hook goes first so nothing can reach the renderer any more, then the
    // descriptions, then the renderer, and the base fixture last, the reverse of SetUp. Tests
    // release their lights before this, while the renderer still exists.
    void TearDown() override
    {
        EffectRenderers().mLights = nullptr;
        gLights = nullptr;
        for (Plexa::LightData* kept : mKept)
            kept->Release();
        delete mLights;
        GraphicsWorldFixture::TearDown();
    }
    // A started light of the description (one reference held by the test).
    // The description is copied into a counted record the fixture holds.
    cEffectLight* Run(const Plexa::LightData& data)
    {
        // Callers pass descriptions that live on their stack, while a light works with a
        // reference-counted one. The fixture's reference keeps the copy alive until TearDown.
        auto* kept = new Plexa::LightData(data);
        kept->AddRef();
        mKept.push_back(kept);
        auto* light = dynamic_cast<cEffectLight*>(Plexa::ComponentTypes()[10].createInstance(kept));
        light->Start(0);
        return light;
    }
    static Plexa::LightData Animated(float life, uint16_t repeat, uint32_t hold)
    {
        Plexa::LightData d;
        d.mFlags = Plexa::LightData::kFlagAnimated | hold;
        d.mLightType = Plexa::LightData::kTypePoint;
        d.mLife = life;
        d.mRepeat = repeat;
        // Three keys lie at t 0, 0.5 and 1, so a colour tells the time: at t 0.75 it is half green
        // and half blue.
        d.mColors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        return d;
    }

    LightRenderer* mLights = nullptr;
    std::vector<Plexa::LightData*> mKept;
};

} // namespace

TEST_F(EffectLightTest, RepeatCountsAndHolding)
{
    Plexa::LightData forever = Animated(2.0f, 0, 0);
    cEffectLight* a = Run(forever);
    // This covers 50 s, or 25 passes of 2 s: a repeat count of 0 never ends the light.
    for (int i = 0; i < 100; ++i)
        a->Update(0.5f, 0.0f, nullptr);
    EXPECT_TRUE(a->IsActive());
    EXPECT_NE(a->GetLight(), nullptr);

    Plexa::LightData twice = Animated(2.0f, 2, 0);
    cEffectLight* b = Run(twice);
    int updates = 0;
    while (b->IsActive() && updates < 10) {
        b->Update(1.0f, 0.0f, nullptr);
        ++updates;
    }
    EXPECT_EQ(updates, 4) << "two passes of 2 s";
    EXPECT_EQ(b->GetLight(), nullptr) << "the light went back";

    Plexa::LightData held = Animated(2.0f, 2, Plexa::LightData::kFlagSustain);
    cEffectLight* c = Run(held);
    // Two passes end at 4 s and this runs to 8 s. With the sustain flag the light stays active and
    // keeps its renderer light, where the one above gave it back.
    for (int i = 0; i < 8; ++i)
        c->Update(1.0f, 0.0f, nullptr);
    ASSERT_TRUE(c->IsActive());
    const float* color = LightRenderer::GetLightColor(c->GetLight());
    EXPECT_EQ(color[2], 1.0f) << "the last key holds";
    EXPECT_EQ(color[0], 0.0f);
    a->Release();
    b->Release();
    c->Release();
}

TEST_F(EffectLightTest, ALongUpdateRemovesWholeCyclesAndStaysOnTheCurve)
{
    Plexa::LightData d = Animated(2.0f, 0, 0);
    cEffectLight* light = Run(d);
    // Two whole cycles are taken off: 5.5 - 2 x 2 = 1.5 s, which is t 0.75. Taking off just one
    // would leave 3.5 s, past the last key.
    light->Update(5.5f, 0.0f, nullptr);
    EXPECT_TRUE(light->IsActive());
    EXPECT_FLOAT_EQ(light->Timer().mElapsed, 1.5f);
    const float* color = LightRenderer::GetLightColor(light->GetLight());
    EXPECT_FLOAT_EQ(color[1], 0.5f) << "t 0.75, not past the list";
    EXPECT_FLOAT_EQ(color[2], 0.5f);
    light->Release();
    // A life of 0 gives no usable fraction of time, so this case has its own result: the end of
    // the curve.
    Plexa::LightData instant = Animated(0.0f, 0, 0);
    cEffectLight* zero = Run(instant);
    zero->Update(0.5f, 0.0f, nullptr);
    EXPECT_EQ(LightRenderer::GetLightColor(zero->GetLight())[2], 1.0f) << "a life of 0 shows the last key";
    zero->Release();
}

TEST_F(EffectLightTest, ThreeKeysAtThreeQuarters)
{
    Plexa::LightData d = Animated(2.0f, 0, 0);
    d.mDiffuseColor = {2.0f, 2.0f, 2.0f};
    d.mStrengths = {1.0f, 3.0f};
    cEffectLight* light = Run(d);
    // Start already applies the first key, times the diffuse colour: 1 x 2 = 2. No update is
    // needed for the light to have its colour.
    EXPECT_EQ(LightRenderer::GetLightColor(light->GetLight())[0], 2.0f) << "the first key at start";
    light->Update(1.5f, 0.0f, nullptr);
    const float* color = LightRenderer::GetLightColor(light->GetLight());
    EXPECT_FLOAT_EQ(color[0], 0.0f);
    EXPECT_FLOAT_EQ(color[1], 1.0f); // 2 x 0.5
    EXPECT_FLOAT_EQ(color[2], 1.0f);
    // Two strengths at t 0.75 give 1 + (3 - 1) x 0.75 = 2.5. Each list is spread over the whole
    // life, whatever its number of keys.
    EXPECT_FLOAT_EQ(LightRenderer::GetLightDiffusePower(light->GetLight()), 2.5f);
    EXPECT_FALSE(LightRenderer::IsLightEnabled(light->GetLight())) << "off until the effect places it";
    light->Release();
}

TEST_F(EffectLightTest, TypesFourAndFiveArePointLightsWithAFixedRadius)
{
    for (uint8_t type : {uint8_t(4), uint8_t(5)}) {
        Plexa::LightData d = Animated(2.0f, 0, 0);
        d.mLightType = type;
        d.mSpotWidth = 3.0f;
        d.mPenumbra = 0.5f;
        d.mSizes = {1.0f, 2.0f};
        cEffectLight* light = Run(d);
        EXPECT_EQ(LightRenderer::GetLightType(light->GetLight()), LightRenderer::kPoint);
        EXPECT_EQ(LightRenderer::GetLightRadius(light->GetLight()), 3.0f);
        // The inner radius is the spot width times the penumbra: 3 x 0.5 = 1.5.
        EXPECT_EQ(light->GetLight()->mInnerRadius, 1.5f);
        light->Update(1.0f, 0.0f, nullptr);
        EXPECT_EQ(LightRenderer::GetLightRadius(light->GetLight()), 3.0f) << "type " << int(type);
        light->Release();
    }
    Plexa::LightData point = Animated(2.0f, 0, 0);
    point.mSpotWidth = 3.0f;
    point.mSizes = {1.0f, 2.0f};
    cEffectLight* light = Run(point);
    light->Update(1.0f, 0.0f, nullptr);
    // Halfway between sizes 1 and 2 is 1.5, and times the spot width of 3 that gives 4.5. Types 4
    // and 5 ignore the same list.
    EXPECT_FLOAT_EQ(LightRenderer::GetLightRadius(light->GetLight()), 4.5f) << "type 2 follows the sizes";
    light->Release();
    EXPECT_EQ(cEffectLight::MapType(1), LightRenderer::kParallel);
    EXPECT_EQ(cEffectLight::MapType(3), LightRenderer::kSpot);
    EXPECT_EQ(cEffectLight::MapType(6), LightRenderer::kLine);
    // Type 0 has no kind of its own and becomes a point light.
    EXPECT_EQ(cEffectLight::MapType(0), LightRenderer::kPoint);
}

TEST_F(EffectLightTest, AimingAndPlacing)
{
    Plexa::LightData d;
    d.mLightType = Plexa::LightData::kTypeSpot;
    d.mSpotWidth = 2.0f;
    cEffectLight* light = Run(d);
    Transform local, parent;
    const float at[3] = {0.0f, 0.0f, 5.0f};
    parent.SetPosition(at);
    // The first placement also switches the light on.
    light->SetTransforms(local, parent);
    EXPECT_TRUE(LightRenderer::IsLightEnabled(light->GetLight()));
    EXPECT_EQ(LightRenderer::GetLightPosition(light->GetLight())[2], 5.0f);
    const float point[3] = {3.0f, 0.0f, 1.0f};
    // Message 7 aims the light at a point. From (0, 0, 5) to (3, 0, 1) is (3, 0, -4), length 5;
    // the z row holds the opposite direction, from the target back to the light. The 7 below is
    // the radius 2 plus that distance.
    EXPECT_TRUE(light->HandleMessage(7, point));
    const LightRenderer::Light* l = light->GetLight();
    EXPECT_EQ(l->mTarget[0], 3.0f);
    EXPECT_EQ(l->mTarget[2], 1.0f);
    // Distance 5: the z row is (-3, 0, 4) / (5 + 0.001) times radius + distance.
    EXPECT_NEAR(l->mVolume[8], -3.0f / 5.001f * 7.0f, 1e-4f);
    EXPECT_NEAR(l->mVolume[10], 4.0f / 5.001f * 7.0f, 1e-4f);
    EXPECT_NEAR(l->mVolume[0] * l->mVolume[8] + l->mVolume[1] * l->mVolume[9] + l->mVolume[2] * l->mVolume[10], 0.0f,
                1e-4f)
        << "x is across the direction";
    const float red[3] = {1.0f, 0.0f, 0.0f};
    // Message 5 sets the colour; message 6 is not known and returns false.
    EXPECT_TRUE(light->HandleMessage(5, red));
    EXPECT_EQ(LightRenderer::GetLightColor(l)[1], 0.0f);
    EXPECT_FALSE(light->HandleMessage(6, red));
    light->SetVisible(false);
    EXPECT_FALSE(LightRenderer::IsLightEnabled(l));
    light->Stop(1);
    EXPECT_FALSE(light->IsActive());
    light->Release();
}

TEST_F(EffectLightTest, WithoutALightRendererNothingIsHeld)
{
    // Without the hook Start gets no light. Update and SetTransforms must then cope with a null
    // light, and releasing has nothing to give back.
    EffectRenderers().mLights = nullptr;
    Plexa::LightData d = Animated(2.0f, 0, 0);
    cEffectLight* light = Run(d);
    EXPECT_EQ(light->GetLight(), nullptr);
    light->Update(1.0f, 0.0f, nullptr);
    Transform t;
    light->SetTransforms(t, t);
    light->Release();
}

TEST(EffectLightRecord, GoldensOfVersionsFourAndThree)
{
    Plexa::RegisterLightDescriptionType();
    for (uint32_t version : {4u, 3u}) {
        std::ifstream file(std::string(QM_EFFECT_GOLDEN_DATA) + (version == 4 ? "/light_v4.bin" : "/light_v3.bin"),
                           std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), version == 4 ? 152u : 75u);
        // The stream reads from the vector's memory, so bytes must stay unchanged until the reader
        // is done.
        Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
        Plexa::cStreamReader reader(in);
        Plexa::cDescription* read = Plexa::ComponentTypes()[10].readDescription(reader, version);
        ASSERT_NE(read, nullptr) << version;
        const auto& d = static_cast<const Plexa::LightData&>(*read);
        EXPECT_EQ(d.mFlags, 0x3u);
        EXPECT_EQ(d.mLightType, 3);
        EXPECT_EQ(d.mRepeat, 2);
        EXPECT_EQ(d.mColors.size(), 3u);
        EXPECT_EQ(d.mPenumbra, 0.25f) << "the inner radius factor";
        if (version == 4) {
            EXPECT_EQ(d.mSpotWidth, 3.0f);
            EXPECT_EQ(d.mFalloff, 5.0f);
            EXPECT_EQ(d.mRange, 100.0f);
            EXPECT_EQ(d.mTexture, 0x00000007FFFFFFFFull);
            EXPECT_EQ(d.mTileU, 1);
        } else {
            // The shorter version 3 record does not set these fields, so they must keep the
            // defaults of a new description.
            EXPECT_EQ(d.mSpotWidth, 1.0f) << "the default";
            EXPECT_EQ(d.mTexture, Plexa::kNoResource);
        }
        read->Release();
    }
}
