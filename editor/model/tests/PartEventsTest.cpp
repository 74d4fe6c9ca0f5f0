/*
 * Checks how parts are made from resource keys and how effects and sounds are started for them.
 * The fakes act as the game's global services while in scope, so they are declared before the
 * calls that need them. What was started is then read back from the fake manager's list by id,
 * position, rotation and reference count. Sounds are also posted once with no audio system
 * present, which has to be harmless.
 */
#include "editor/model/placement/PartEvents.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/parts/RigblockCollections.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "audio/game/sound/tests/RecordingAudio.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

namespace {

TEST(PartEvents, NewPartsTakeTheSideOfTheirX)
{
    struct Case
    {
        float x;
        int32_t side;
    };
    // The dead zone about x = 0 reaches at least 0.001 and ends before 0.002: 0.0005 and -0.001
    // give side 0, while -0.002 and 0.002 give -1 and 1.
    const Case cases[] = {{0.0005f, 0}, {-0.002f, -1}, {0.002f, 1}, {-0.001f, 0}};
    FakeBlockData blocks;
    blocks.Block(1, 3);
    for (const Case& c : cases)
    {
        const float at[3] = {c.x, 0, 0};
        cEditorRigblock* part = CreateRigblockFromKey({1, 2, 3}, at, nullptr, nullptr, 0);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetSide(), c.side) << c.x;
        EXPECT_TRUE(part->HasFlag(20));
        EXPECT_EQ(part->mBlockInstanceId, 1u);
        EXPECT_EQ(part->mBlockGroupId, 3u);
        part->Shutdown();
        part->Release();
    }
    const float at[3] = {0, 0, 0};
    // Block data for instance 1, group 3 is still there, so it is the zero group, then the zero
    // instance, that yields null.
    EXPECT_EQ(CreateRigblockFromKey({1, 2, 0}, at, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CreateRigblockFromKey({0, 2, 3}, at, nullptr, nullptr, 0), nullptr);
}

TEST(PartEvents, ABlockWithoutDataMakesNoPart)
{
    FakeBlockData blocks;
    const float at[3] = {0.5f, 0, 0};
    EXPECT_EQ(CreateRigblockFromKey({7, 0, 9}, at, nullptr, nullptr, 0), nullptr);
}

TEST(PartEvents, CentreSnapEffectsPlayOnAChangeOnly)
{
    FakeEffectsManager effects;
    auto* player = new cEditorEffectPlayer;
    player->AddRef();
    SetEditorEffectPlayer(player);
    // Declared after the player and the effects, so it runs before the fake manager goes, also
    // when an ASSERT returns early. The global pointer is cleared before the reference held here
    // is dropped.
    const Zo::Test::tOnScopeEnd restorePlayer{[&] {
        SetEditorEffectPlayer(nullptr);
        player->Release();
    }};
    {
        PartTestTree tree;
        cEditorRigblock* part = tree.Make();
        const float at[3] = {0, 2, 1};
        part->SetPosition(at);
        part->PlayCentreSnapEffect(false); // not centred before or now
        EXPECT_TRUE(effects.mMade.empty());
        part->SetFlag(cEditorRigblock::kFlagOnPlane, true);
        // The argument is the earlier state and kFlagOnPlane the present one. True with the flag
        // set is no change, false with it set snaps, and true with it clear unsnaps.
        part->PlayCentreSnapEffect(true);
        EXPECT_TRUE(effects.mMade.empty());
        part->PlayCentreSnapEffect(false);
        ASSERT_EQ(effects.mMade.size(), 1u);
        EXPECT_EQ(effects.mMade[0]->mId, cEditorRigblock::kEffectCentreSnap);
        EXPECT_EQ(effects.mMade[0]->mTransform.mPosition[1], 2.0f);
        part->SetFlag(cEditorRigblock::kFlagOnPlane, false);
        part->PlayCentreSnapEffect(true);
        ASSERT_EQ(effects.mMade.size(), 2u);
        EXPECT_EQ(effects.mMade[1]->mId, cEditorRigblock::kEffectCentreUnsnap);
    }
}

TEST(PartEvents, EffectsStartAtThePartOrTheOrigin)
{
    FakeEffectsManager effects;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    const float at[3] = {1, 2, 3};
    part->SetPosition(at);
    Matrix3 turned;
    // A quarter turn about z: the x row becomes (0, 1, 0). Element 1 is 0 in the identity, so the
    // 1 found on the second effect must come from the part.
    turned.m[0] = 0;
    turned.m[1] = 1;
    turned.m[3] = -1;
    turned.m[4] = 0;
    part->SetTransform(turned);

    IEffectInstance* out = nullptr;
    ASSERT_TRUE(StartEffectAtPart(0x1234, nullptr, &out));
    FakeEffectInstance* first = effects.mMade[0].get();
    EXPECT_EQ(out, first);
    EXPECT_EQ(first->mRefCount, 1); // the caller's
    EXPECT_EQ(first->mTransform.mPosition[0], 0.0f);
    EXPECT_EQ(first->mTransform.mRotation.m[0], 1.0f);
    EXPECT_EQ(first->mCalls.back(), "start 0");

    ASSERT_TRUE(StartEffectAtPart(0x1235, part, nullptr));
    FakeEffectInstance* second = effects.mMade[1].get();
    // No out pointer was passed, so no reference is left with the caller.
    EXPECT_EQ(second->mRefCount, 0);
    EXPECT_EQ(second->mTransform.mPosition[2], 3.0f);
    EXPECT_EQ(second->mTransform.mRotation.m[1], 1.0f);

    effects.mCreates = false;
    EXPECT_FALSE(StartEffectAtPart(0x1236, part, &out));
}

TEST(PartEvents, EditorSoundsGoToTheRunningAudioSystem)
{
    PostEditorAudioEvent(0x77); // no audio: nothing, no failure
    SoundTesting::cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    PostEditorAudioEvent(0x77);
    PostEditorAudioEvent(0x78);
    ASSERT_EQ(audio.mSent.size(), 2u);
    EXPECT_EQ(audio.mSent[0].mId, 0x03475365u);
    EXPECT_EQ(audio.mSent[0].Int(0x03475381), 0x77);
    EXPECT_EQ(audio.mSent[1].Int(0x03475381), 0x78);
    const int32_t first = audio.mSent[0].Int(0x03475385);
    const int32_t second = audio.mSent[1].Int(0x03475385);
    EXPECT_NE(first, -999999);
    EXPECT_NE(first, second);
}

TEST(PartEvents, EffectsStartOnEveryFlaggedLimbPart)
{
    FakeEffectsManager effects;
    PartTestTree tree;
    // The limb has the segment flag, foot has flag 44 and bare has neither. A single effect at z =
    // 4 therefore means that foot was chosen, and that the limb itself and the unflagged child
    // were passed over.
    cEditorRigblock* limb = tree.Make({cEditorRigblock::kFlagSegment});
    cEditorRigblock* foot = tree.Make({44});
    cEditorRigblock* bare = tree.Make();
    limb->AddChild(foot);
    limb->AddChild(bare);
    const float at[3] = {0, 0, 4};
    foot->SetPosition(at);
    for (cEditorRigblock* p : {limb, foot, bare})
        tree.mModel->AddRigblock(p);
    tEditorVector<IEffectInstance*> started;
    PlayEffectOnFlaggedParts(started, tree.mModel, 0x99, nullptr, 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(effects.mMade[0]->mId, 0x99u);
    EXPECT_EQ(effects.mMade[0]->mTransform.mPosition[2], 4.0f);
    EXPECT_EQ(effects.mMade[0]->mRefCount, 1); // the list's
    started[0]->Release();
    tree.mModel->ClearRigblocks();
}

} // namespace
