/*
 * Runs the effect player against a fake effects manager that lists every instance it made and logs
 * the calls each one received. The tests compare what the player reports for a key with that log
 * and with the instance's reference count. A play call hands the caller one reference, and a kept
 * effect has a second one for the player's map, so each test releases what it was given before or
 * after checking the map's share. The last test covers the global slots instead.
 */
#include "editor/model/EditorEffectPlayer.h"

#include "editor/model/EditorSingletons.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/parts/EditorRigblock.h"

#include <gtest/gtest.h>

namespace {

class EditorEffectPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPlayer = new cEditorEffectPlayer;
        mPlayer->AddRef();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the fake instances still exist when
        // the player lets go of them.
        if (mPlayer)
            mPlayer->Release();
    }
    // The index is the order of creation. at() throws when fewer effects were made, so a missing
    // one fails the test instead of reading past the list.
    FakeEffectInstance* Made(size_t i) { return mEffects.mMade.at(i).get(); }

    FakeEffectsManager mEffects;
    cEditorEffectPlayer* mPlayer = nullptr;
};

TEST_F(EditorEffectPlayerTest, ASecondEffectUnderAKeptKeyPlaysUnkeptAndStoppingStopsTheFirst)
{
    IEffectInstance* first = mPlayer->PlayEffectWithTransform(0x406ED5D0u, true, Transform{}, 77);
    IEffectInstance* second = mPlayer->PlayEffectWithTransform(0x406ED5D0u, true, Transform{}, 77);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mPlayer->FindEffect(77), first);
    EXPECT_EQ(Made(0)->mRefCount, 2); // the caller and the map
    EXPECT_EQ(Made(1)->mRefCount, 1); // the caller only
    EXPECT_EQ(Made(0)->mCalls, (std::vector<std::string>{"transform", "start 0"}));
    // Key 77 still names the first effect, so only that one is stopped and loses the map's
    // reference. The second goes on until its caller stops it.
    mPlayer->StopEffect(77, 1);
    EXPECT_EQ(Made(0)->mCalls.back(), "stop 1");
    EXPECT_EQ(Made(1)->mCalls.back(), "start 0");
    EXPECT_EQ(mPlayer->FindEffect(77), nullptr);
    EXPECT_EQ(Made(0)->mRefCount, 1);
    first->Release();
    second->Release();
    EXPECT_EQ(Made(0)->mRefCount, 0);
    EXPECT_EQ(Made(1)->mRefCount, 0);
}

TEST_F(EditorEffectPlayerTest, AtARigblockWithKeyZeroKeepsUnderTheEffectIdAtThePartsTransform)
{
    auto* part = new cEditorRigblock;
    part->AddRef();
    part->mPosition[0] = 1;
    part->mPosition[1] = 2;
    part->mOrientation.m[0] = -1; // any rotation: it is copied as it is
    // Key 0 makes the effect id the key, which is why the lookup below uses 0xABF6FBDD.
    IEffectInstance* effect = mPlayer->PlayEffectAtRigblock(0xABF6FBDDu, true, part, 0);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(mPlayer->FindEffect(0xABF6FBDDu), effect);
    const Transform& placed = Made(0)->mTransform;
    EXPECT_EQ(placed.mFlags, Transform::kFlagPosition | Transform::kFlagRotation);
    EXPECT_EQ(placed.mPosition[1], 2.0f);
    EXPECT_EQ(placed.mRotation.m[0], -1.0f);
    effect->Release();
    part->Release();

    // With no part the instance is never given a transform: flags and change count both stay 0.
    IEffectInstance* plain = mPlayer->PlayEffectAtRigblock(5, false, nullptr, 0);
    EXPECT_EQ(Made(1)->mTransform.mFlags, 0);
    EXPECT_EQ(Made(1)->mTransform.mChangeCount, 0);
    EXPECT_EQ(mPlayer->FindEffect(5), nullptr);
    plain->Release();
}

TEST_F(EditorEffectPlayerTest, StopKeepThenRestartActOnOneInstanceAndVisibilityToggles)
{
    IEffectInstance* effect = mPlayer->PlayEffectWithTransform(9, true, Transform{}, 0);
    // The entry stays in the map, so the restart finds the same instance. The log tells the two
    // starts apart: 0 for the first play, 1 for the restart.
    mPlayer->StopEffectKeep(9, 0);
    mPlayer->RestartEffect(9);
    mPlayer->SetEffectVisible(9, false);
    mPlayer->SetEffectVisible(9, true);
    EXPECT_EQ(mEffects.mMade.size(), 1u);
    EXPECT_EQ(Made(0)->mCalls,
              (std::vector<std::string>{"transform", "start 0", "stop 0", "start 1", "hide", "show"}));
    EXPECT_EQ(mPlayer->FindEffect(9), effect);
    mPlayer->StopEffectKeep(10, 0); // not kept: nothing
    effect->Release();
}

TEST_F(EditorEffectPlayerTest, AfterStopAllEffectsNothingIsKept)
{
    const float at[3] = {1, 2, 3};
    // The caller's reference is given back at once, which leaves the map's as the only one.
    // StopAllEffects must therefore bring each count to 0.
    for (uint32_t id : {1u, 2u, 3u})
        mPlayer->PlayEffectAtPosition(id, true, at)->Release();
    EXPECT_EQ(Made(0)->mTransform.mFlags, Transform::kFlagPosition);
    mPlayer->StopAllEffects();
    EXPECT_EQ(mPlayer->GetKeptCount(), 0u);
    for (uint32_t id : {1u, 2u, 3u})
    {
        EXPECT_EQ(mPlayer->FindEffect(id), nullptr);
        EXPECT_EQ(Made(id - 1)->mCalls.back(), "stop 1");
        EXPECT_EQ(Made(id - 1)->mRefCount, 0);
    }
}

TEST_F(EditorEffectPlayerTest, AFailedCreationGivesNullAndLeavesTheMap)
{
    mPlayer->PlayEffectWithTransform(4, true, Transform{}, 0)->Release();
    mEffects.mCreates = false;
    // Id 4 is already kept. The failed play must neither remove nor replace that entry, and id 8
    // must not get an empty one.
    EXPECT_EQ(mPlayer->PlayEffectWithTransform(4, true, Transform{}, 0), nullptr);
    EXPECT_EQ(mPlayer->PlayEffect(8, 1), nullptr);
    EXPECT_EQ(mPlayer->GetKeptCount(), 1u);
    EXPECT_EQ(mPlayer->FindEffect(4), Made(0));
}

TEST_F(EditorEffectPlayerTest, TheFrontEndsPlayHandsOutAReferenceThatHoldsTheEffect)
{
    IEditorEffectPlayer* frontEnd = mPlayer;
    IEditorEffect* unkept = frontEnd->PlayEffect(12, 0);
    ASSERT_NE(unkept, nullptr);
    EXPECT_EQ(Made(0)->mRefCount, 1); // held for the caller alone
    EXPECT_EQ(mPlayer->FindEffect(12), nullptr);
    // The handed out object counts its own references: two here, while the effect below it stays
    // at one. Only the last Release passes through to the effect.
    unkept->AddRef();
    EXPECT_EQ(unkept->Release(), 1);
    EXPECT_EQ(Made(0)->mRefCount, 1);
    EXPECT_EQ(unkept->Release(), 0);
    EXPECT_EQ(Made(0)->mRefCount, 0);

    IEditorEffect* kept = frontEnd->PlayEffect(13, 1);
    EXPECT_EQ(mPlayer->FindEffect(13), Made(1));
    kept->Release();
    EXPECT_EQ(Made(1)->mRefCount, 1); // the map's
}

TEST(EditorSingletons, SlotsStartEmptyAndHoldWhatIsSet)
{
    EXPECT_EQ(GetEditorEffectPlayer(), nullptr);
    EXPECT_EQ(GetBlockDataManager(), nullptr);
    auto* player = new cEditorEffectPlayer;
    player->AddRef();
    SetEditorEffectPlayer(player);
    EXPECT_EQ(GetEditorEffectPlayer(), player);
    EXPECT_EQ(player->GetRefCount(), 1); // no reference taken
    // The slot holds a bare pointer, so it is emptied before the player's last reference goes.
    SetEditorEffectPlayer(nullptr);
    player->Release();
}

} // namespace
