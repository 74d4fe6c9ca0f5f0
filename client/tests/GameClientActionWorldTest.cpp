// The action world of the game client over the game graphics: which objects have creature
// models, and the animation states the cast prediction plays on them.

#include "client/tests/support/GameClientFixture.h"

#include "client/actions/GameClientActionWorld.h"

#include <algorithm>
#include <string>

namespace {

class GameClientActionWorldTest : public GameClientFixture
{
protected:
    size_t Count(const std::string& prefix) const
    {
        const auto& lines = mLog.Lines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(GameClientActionWorldTest, AnimationStatesGoToTheCreatureModelsOfTheObject)
{
    cGameClientActionWorld world(*mClient);
    mGraphics.mObjectsWithModels = {5};
    EXPECT_TRUE(world.HasModel(5));
    EXPECT_FALSE(world.HasModel(6)) << "no creature model";

    // A warm-up with the interrupt flag at the caster's speed, then the stop of the main slot
    // (state 0, no flag, speed 1); an object without models takes nothing.
    world.PlayAnimation(5, 0xB37B55B2u, true, 0.5f);
    world.PlayAnimation(5, 0, false, 1.0f);
    world.PlayAnimation(6, 0x6FB760FFu, true, 1.0f);
    const auto& lines = mLog.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "graphics.animate 5 b37b55b2 1 0.50"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "graphics.animate 5 00000000 0 1.00"), lines.end());
    EXPECT_EQ(Count("graphics.animate"), 2u);
}

} // namespace
