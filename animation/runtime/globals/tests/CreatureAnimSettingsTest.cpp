/*
 * Checks that bringing the globals up fills the body solver's settings from the property list, and
 * zeroes them when a property or the whole list is missing.
 */
#include "animation/procedural/BodySolverRecords.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "app/kernel/tests/PropertyTestDatabase.h"

#include <gtest/gtest.h>

using namespace KernelTest;

namespace {

// Repeated here because the runtime's own constant is private to its source file.
constexpr uint32_t kCreatureAnimList = 0x1347BA4Du;

class CreatureAnimSettingsTest : public ManagerFixture
{
protected:
    void TearDown() override
    {
        ShutdownAnimGlobals();
        // The settings are global and survive the shutdown, so they are reset for the tests that
        // follow.
        ProceduralAnim::SolverSettings() = ProceduralAnim::BodySolverSettings();
        ManagerFixture::TearDown();
    }
};

} // namespace

TEST_F(CreatureAnimSettingsTest, SolverVariantsComeFromTheCreatureAnimationList)
{
    mDatabase.Put(Key(kCreatureAnimList, 0), Int32List({{0x1ea25555u, 1}, {0xf585405fu, 2}}));
    ASSERT_TRUE(Init());
    // A stale value planted beforehand, so the 0 expected below proves that the start overwrites
    // it.
    ProceduralAnim::SolverSettings().solverCachedMode = 7;
    ASSERT_TRUE(InitAnimGlobals());
    const ProceduralAnim::BodySolverSettings& s = ProceduralAnim::SolverSettings();
    EXPECT_EQ(s.solverBendMode, 1);
    EXPECT_EQ(s.solverCachedMode, 0); // missing: 0
    EXPECT_EQ(s.solverLinearRange, 2);
}

TEST_F(CreatureAnimSettingsTest, SolverVariantsAreZeroWithoutTheList)
{
    ASSERT_TRUE(Init());
    ProceduralAnim::SolverSettings().solverBendMode = 3;
    ASSERT_TRUE(InitAnimGlobals());
    EXPECT_EQ(ProceduralAnim::SolverSettings().solverBendMode, 0);
    EXPECT_EQ(ProceduralAnim::SolverSettings().solverLinearRange, 0);
}
