// A level's graphics light the game model world's main pass with the game's lighting world,
// made from the level lighting setup the first time and kept for the next level; the end of
// the level takes it off again. The light renderer's volumes add their lights to the same
// world's sun and sky while the level lasts. Without a lighting manager the models stay unlit
// and the log says so.
#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "app/kernel/AppLog.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/world/models/ModelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace HubTest;

namespace {

struct LevelLightingTest : HubFixture
{
    void SetUp() override
    {
        HubFixture::SetUp();
        mLighting = new cLightingManager();
        mLighting->AddRef();
        SetLightingManager(mLighting);
        MakeHub();
    }
    void TearDown() override
    {
        DestroyHub();
        SetLightingManager(nullptr);
        mLighting->Release();
        HubFixture::TearDown();
    }
    // The log lines of the level lighting that a load wrote.
    std::vector<std::string> LoadLogged()
    {
        AppLogCapture(true);
        const size_t before = AppLogLines().size();
        mHub->LoadLevelGraphics(nullptr);
        std::vector<std::string> lines;
        for (auto it = AppLogLines().begin() + long(before); it != AppLogLines().end(); ++it)
            if (it->find("level lighting:") != std::string::npos)
                lines.push_back(*it);
        AppLogCapture(false);
        return lines;
    }

    cLightingManager* mLighting = nullptr;
};

TEST_F(LevelLightingTest, TheLevelLightsTheGameModelWorldAndItsEndTakesTheLightingOff)
{
    cModelWorld* models = mHub->GetModelWorld();
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->GetPassObject(0), nullptr);
    // The key: FNV-1 of "gamelevellighting" (worked out in Python).
    constexpr uint32_t kKey = 0x7366F81Bu;
    const std::vector<std::string> first = LoadLogged();
    cLightingWorld* world = mLighting->FindWorld(kKey);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(models->GetPassObject(0), world);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].find("lighting world 0x7366F81B (made, setup 0xC93306BD)"), std::string::npos) << first[0];

    mHub->EndLevelGraphics();
    EXPECT_EQ(models->GetPassObject(0), nullptr);

    // The next level keeps the same world.
    const std::vector<std::string> second = LoadLogged();
    EXPECT_EQ(mLighting->FindWorld(kKey), world);
    EXPECT_EQ(models->GetPassObject(0), world);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0].find("(kept,"), std::string::npos) << second[0];
    mHub->EndLevelGraphics();
}

TEST_F(LevelLightingTest, TheLightVolumesTakeTheLevelsLightingWorldWhileTheLevelLasts)
{
    auto* recording = static_cast<cRecordingLights*>(mHub->GetLightRenderer());
    ASSERT_NE(recording, nullptr);
    LightRenderer lights(nullptr);
    recording->mRenderer = &lights;
    const std::vector<std::string> logged = LoadLogged();
    cLightingWorld* world = mLighting->FindWorld(0x7366F81Bu);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(lights.GetSceneLighting(), world);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find("the light volumes add their lights to this world's sun and sky"), std::string::npos)
        << logged[1];

    mHub->EndLevelGraphics();
    EXPECT_EQ(lights.GetSceneLighting(), nullptr);
    recording->mRenderer = nullptr;
}

TEST_F(LevelLightingTest, WithoutALightingManagerTheModelsStayUnlit)
{
    SetLightingManager(nullptr);
    const std::vector<std::string> lines = LoadLogged();
    EXPECT_EQ(mHub->GetModelWorld()->GetPassObject(0), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the lighting manager absent"), std::string::npos) << lines[0];
    SetLightingManager(mLighting);
}

} // namespace
