/*
 * Drives a light component by hand against a fake drawing context and reads the outcome from a log
 * of text calls such as "add", "move" and "remove". The tests set up the description or the
 * context first, then call Make, Start and Update, since Make hands both to the component. Plain
 * and animated lights are run, and so are a life of zero and a missing registry.
 */
#include "GameComponentsFixture.h"

#include "graphics/objects/game_components/LightComponent.h"

#include "graphics/core/maths/Transform.h"

using namespace GameComponents;
using GameComponentsTest::LightLog;

namespace
{

class LightRun : public ::testing::Test
{
protected:
    LightRun()
    {
        // The description is a member and must not be deleted through its count, so the fixture
        // keeps a reference of its own.
        mDescription.AddRef();
        mDraw.mLightRegistry = &mLights;
    }
    ~LightRun() override
    {
        // This body runs before the members are destroyed, so the component goes while its
        // description and registry still exist.
        if (mLight)
            mLight->Release();
    }
    cLightComponent& Make()
    {
        mLight = static_cast<cLightComponent*>(CreateLightComponent(&mDescription));
        mLight->Attach(nullptr, nullptr, nullptr);
        mLight->AttachDrawing(&mDraw, nullptr);
        return *mLight;
    }
    Plexa::LightData mDescription;
    LightLog mLights;
    Plexa::Testing::cFakeEffectsDraw mDraw;
    cLightComponent* mLight = nullptr;
};

TEST_F(LightRun, APlainLightKeepsItsDiffuseColourUntilStopped)
{
    mDescription.mDiffuseColor = {0.5f, 0.25f, 1.0f};
    mDescription.mColors = {{9, 9, 9}}; // curves are read only by animated lights
    cLightComponent& light = Make();
    EXPECT_EQ(mLights.mRefs, 2);
    Transform local, parent;
    const float at[3] = {1, 2, 3};
    local.SetPosition(at);
    parent.SetScale(2.0f);
    light.SetTransforms(local, parent);
    light.Start(0);
    for (int i = 0; i < 5; ++i)
        light.Update(10.0f, 0.0f, nullptr);
    EXPECT_TRUE(light.IsActive());
    light.SetTransforms(local, parent); // no move: nothing is asked
    const float moved[3] = {0, 0, 1};
    local.SetPosition(moved);
    light.SetTransforms(local, parent);
    light.Stop(0);
    // The parent's scale of 2 turns (1, 2, 3) into 2,4,6 and (0, 0, 1) into 0,0,2. The five
    // updates and the repeated transform leave no entry.
    EXPECT_EQ(mLights.mCalls,
              (std::vector<std::string>{"add 0.5,0.25,1 1 1 at 2,4,6", "move 3 to 0,0,2", "remove 3"}));
    EXPECT_EQ(light.LightHandle(), -1);
    EXPECT_TRUE(light.SetFloatParam(4, nullptr, 0));
    EXPECT_TRUE(light.SetFloatParam(5, nullptr, 0));
    EXPECT_FALSE(light.SetFloatParam(1, nullptr, 0));
}

TEST_F(LightRun, AnimatedLightsCycleOrEnd)
{
    mDescription.mFlags = Plexa::LightData::kFlagAnimated;
    mDescription.mLife = 2.0f;
    mDescription.mColors = {{1, 0, 0}, {0, 1, 0}};
    mDescription.mStrengths = {4.0f};
    mDescription.mSizes = {0.5f, 3.0f};
    struct Case
    {
        uint16_t mRepeat;
        uint32_t mFlags;
        bool mRunning;
        float mFraction;
    };
    // With a life of 2 s, 4.5 s is 2.25 lives. A repeat of 0 cycles on and stands at 0.25; a
    // repeat of 2 ends at 4 s, unless the sustain flag holds it at 1.0.
    for (const Case& c : {Case{0, 0, true, 0.25f}, Case{2, 0, false, 0.0f},
                          Case{2, Plexa::LightData::kFlagSustain, true, 1.0f}}) {
        SCOPED_TRACE(c.mRepeat);
        mDescription.mRepeat = c.mRepeat;
        mDescription.mFlags = Plexa::LightData::kFlagAnimated | c.mFlags;
        cLightComponent& light = Make();
        light.Start(0);
        for (int i = 0; i < 9; ++i)
            light.Update(0.5f, 0.0f, nullptr); // 4.5 s: two lives and a quarter
        EXPECT_EQ(light.IsActive(), c.mRunning);
        if (c.mRunning) {
            EXPECT_FLOAT_EQ(light.LifeFraction(), c.mFraction);
        }
        // Make overwrites the pointer, so each pass gives its light back first; the null keeps the
        // destructor from releasing it twice.
        mLight->Release();
        mLight = nullptr;
    }
    EXPECT_EQ(mLights.mCalls.front(), "add 1,0,0 4 0.5 at 0,0,0");
}

TEST_F(LightRun, ALifeOfZeroNeverAges)
{
    mDescription.mFlags = Plexa::LightData::kFlagAnimated;
    mDescription.mLife = 0.0f;
    cLightComponent& light = Make();
    light.Start(0);
    light.Update(1.0f, 0.0f, nullptr);
    EXPECT_EQ(light.LifeRate(), 0.0f);
    EXPECT_EQ(light.LifeFraction(), 0.0f);
    EXPECT_TRUE(light.IsActive());
}

TEST_F(LightRun, WithoutARegistryNothingStarts)
{
    mDraw.mLightRegistry = nullptr;
    cLightComponent& light = Make();
    light.Start(0);
    EXPECT_FALSE(light.IsActive());
    EXPECT_TRUE(mLights.mCalls.empty());
}

} // namespace
