/*
 * Exercises the animation and binding caches with small animation files built on the fly. The
 * fixture brings the globals up before each of its tests and takes them down afterwards, so a test
 * starts with empty caches. The last test stands outside the fixture because it checks bringing
 * the globals up itself. Expected values rest on use stamps, byte counts and reference counts.
 */
#include "animation/runtime/globals/CreatureAnimGlobals.h"

#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/clips/AnimUseStamp.h"

#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/RigFixtures.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The folder of the animation files the tests write, removed with them when the tests end.
const Zo::Test::ScratchDirectory& AnimationFolder()
{
    // Created on first use and shared by the tests, so file names within it must differ from test
    // to test.
    static const Zo::Test::ScratchDirectory folder;
    return folder;
}

// A built animation with n root channels, written as a file named after the test.
std::string WriteAnimation(const std::string& name, int channels)
{
    TestAnimation description;
    for (int i = 0; i < channels; ++i)
    {
        TestChannel channel;
        channel.primary = {1, 0, 0, 0};
        channel.components = {RotComponent()};
        description.channels.push_back(channel);
    }
    // The built block is written out byte for byte, so the file holds just what BlockSize reports.
    AnimationPtr animation = BuildTestAnimation(description);
    const std::string path = AnimationFolder() / ("globals_" + name + ".anim");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(animation->Block()), std::streamsize(animation->BlockSize()));
    return path;
}

class CreatureAnimGlobalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The budget is not part of the globals and outlasts their shutdown, so a test that
        // changes it would affect the next one unless it is put back.
        mBudget = GetAnimationBudget();
        ASSERT_TRUE(InitAnimGlobals());
    }
    void TearDown() override
    {
        ShutdownAnimGlobals();
        SetAnimationBudget(mBudget);
    }
    uint32_t mBudget = 0;
};

TEST_F(CreatureAnimGlobalsTest, ACachedLoadOnlyRefreshesTheStamp)
{
    const std::string path = WriteAnimation("refresh", 2);
    SetNextUseStamp(40);
    cAnimation* first = LoadAnimationCached(path.c_str(), 0x77, "walk");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Header().name, "walk");
    EXPECT_EQ(first->Header().useStamp, 41u); // the reader took 40, the cache's stamp 41
    const uint32_t bytes = GetAnimGlobals()->cachedBytes;
    EXPECT_EQ(bytes, first->BlockSize());
    // A hit returns the same object: the stamp moves from 41 to 42, while the byte and reference
    // counts stay as they were.
    EXPECT_EQ(LoadAnimationCached(path.c_str(), 0x77, nullptr), first);
    EXPECT_EQ(first->Header().useStamp, 42u);
    EXPECT_EQ(GetAnimGlobals()->cachedBytes, bytes);
    EXPECT_EQ(FindCachedAnimation(0x77), first);
    EXPECT_EQ(first->Header().refCount, 1); // the cache's
}

TEST_F(CreatureAnimGlobalsTest, EvictionKeepsTheNewestAndNeverALoneAnimation)
{
    const std::string a = WriteAnimation("a", 3);
    const std::string b = WriteAnimation("b", 3);
    // Smaller than one animation, so each load goes over it. The eviction target is 60 % of 16,
    // cut to 9 bytes, which cannot be reached while an animation stays.
    SetAnimationBudget(16);
    cAnimation* first = LoadAnimationCached(a.c_str(), 1, nullptr);
    ASSERT_NE(first, nullptr);
    // Over the budget alone: nothing to evict it against.
    EXPECT_EQ(FindCachedAnimation(1), first);
    // Now two animations compete: the first has the older stamp and goes, and the second is left
    // as the last in the heap.
    cAnimation* second = LoadAnimationCached(b.c_str(), 2, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FindCachedAnimation(1), nullptr);
    EXPECT_EQ(FindCachedAnimation(2), second);
    EXPECT_EQ(GetAnimGlobals()->cachedBytes, second->BlockSize());

    // Within the budget nothing goes.
    SetAnimationBudget(kDefaultAnimationBudget);
    ASSERT_NE(LoadAnimationCached(a.c_str(), 1, nullptr), nullptr);
    EXPECT_NE(FindCachedAnimation(2), nullptr);
}

TEST_F(CreatureAnimGlobalsTest, AFailedLoadLeavesAnEmptyEntryThatIsTriedAgain)
{
    const std::string path = AnimationFolder() / "globals_later.anim";
    // Makes sure the first load finds no file.
    std::remove(path.c_str());
    EXPECT_EQ(LoadAnimationCached(path.c_str(), 5, nullptr), nullptr);
    ASSERT_EQ(GetAnimGlobals()->animationCache.count(5), 1u);
    EXPECT_EQ(GetAnimGlobals()->animationCache.at(5), nullptr);
    EXPECT_EQ(GetAnimGlobals()->cachedBytes, 0u);
    // Puts a readable file at the same path, so the null entry left under id 5 is replaced on the
    // second try.
    std::rename(WriteAnimation("later_source", 1).c_str(), path.c_str());
    EXPECT_NE(LoadAnimationCached(path.c_str(), 5, nullptr), nullptr);
    EXPECT_EQ(LoadAnimationCached(nullptr, 0, nullptr), nullptr); // no id, no path
}

TEST_F(CreatureAnimGlobalsTest, BindingsAreCachedPerRigAndDroppedWithTheirAnimation)
{
    FakeProceduralAnim procedural;
    procedural.AddStandardCapabilityNames();
    RigPtr rig = MakeRig();
    ASSERT_TRUE(LoadRigFromFile(*rig, RigFixturePath("quadruped.blocks").c_str()));
    cAnimation* animation = LoadAnimationCached(WriteAnimation("bound", 1).c_str(), 9, nullptr);
    ASSERT_NE(animation, nullptr);

    // A non-null start value shows that a miss really writes null to the output.
    cAnimBinding* out = reinterpret_cast<cAnimBinding*>(1);
    EXPECT_FALSE(FindBinding(rig.get(), 9, &out));
    EXPECT_EQ(out, nullptr);

    cAnimBinding* binding = GetBinding(rig.get(), animation);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->refCount, 2); // ours and the cache's
    // This call adds a third reference, which the release below gives back. The one taken by
    // FindBinding is likewise returned, so the count is 2 again before the animation is released.
    EXPECT_EQ(GetBinding(rig.get(), animation), binding);
    binding->Release();
    EXPECT_EQ(CountBindingsOfRig(rig.get()), 1);
    ASSERT_TRUE(FindBinding(rig.get(), 9, &out));
    EXPECT_EQ(out, binding);
    out->Release();

    EXPECT_EQ(ReleaseAnimation(animation, -1), 2); // the binding, then the cache entry
    EXPECT_EQ(CountBindingsOfRig(rig.get()), 0);
    EXPECT_EQ(FindCachedAnimation(9), nullptr);
    // Only the test's own reference is left: the binding outlives its cache entry until the
    // release below.
    EXPECT_EQ(binding->refCount, 1);
    // The entry's hold on the rig went with it.
    EXPECT_EQ(rig->refCount, 1);
    binding->Release();
}

TEST(CreatureAnimGlobalsProcedural, DefinitionsThatFailToLoadKeepTheGlobalsDown)
{
    {
        // The inner scope ends the fake's life before the second start, which then runs without
        // procedural animation.
        FakeProceduralAnim procedural;
        procedural.mDefinitionsLoad = false;
        EXPECT_FALSE(InitAnimGlobals());
        EXPECT_EQ(GetAnimGlobals(), nullptr);
    }
    EXPECT_TRUE(InitAnimGlobals()); // without procedural animation: its tables are skipped
    ShutdownAnimGlobals();
}

} // namespace
