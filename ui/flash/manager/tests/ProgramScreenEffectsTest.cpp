// The HUD's grey scale and red tinge reach the published game graphics as their screen-effect
// kinds (0 the grey scale, 1 the red tinge), and nothing breaks without graphics.

#include "ui/flash/manager/ProgramScreenEffects.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProgramScreenEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = gNeighbourServices.mGameGraphics;
        gNeighbourServices.mGameGraphics = &mGraphics;
    }
    void TearDown() override { gNeighbourServices.mGameGraphics = mSaved; }

    cCallLog mLog;
    cFakeGameGraphics mGraphics{mLog};
    IGameGraphics* mSaved = nullptr;
};

TEST_F(ProgramScreenEffectsTest, TheGreyScaleAndTheRedTingeSwitchTheirScreenEffectKinds)
{
    ProgramScreenEffects::SetGrayScale(true);
    ProgramScreenEffects::SetRedTinge(true);
    ProgramScreenEffects::SetGrayScale(false);
    ProgramScreenEffects::SetRedTinge(false);
    const std::vector<std::string> expected = {"graphics.effect 0 on", "graphics.effect 1 on", "graphics.effect 0 off",
                                               "graphics.effect 1 off"};
    EXPECT_EQ(mLog.Lines(), expected);
}

TEST_F(ProgramScreenEffectsTest, WithoutGameGraphicsNothingIsSwitched)
{
    gNeighbourServices.mGameGraphics = nullptr;
    ProgramScreenEffects::SetGrayScale(true);
    ProgramScreenEffects::SetRedTinge(true);
    EXPECT_TRUE(mLog.Lines().empty());
}

} // namespace
