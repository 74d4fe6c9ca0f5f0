#include "editor/model/EditorSkinBuild.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct SkinBuildFixture : ::testing::Test
{
    PartTestTree tree;
    cOVEditorSkinPart* skin = nullptr;
    Zo::Time::cManualClock clock; // builds take no time on it
    Zo::Time::IClockSource* previous = nullptr;
    cEditorRigblock* torso = nullptr;
    cEditorRigblock* limb = nullptr;

    void SetUp() override
    {
        previous = Zo::Time::SetClockSource(&clock);
        skin = new cOVEditorSkinPart;
        skin->AddRef();
        torso = tree.Make({cEditorRigblock::kFlagBody});
        torso->mBlockInstanceId = 0x11;
        torso->mBlockGroupId = 0x22;
        torso->mSavedIds[0] = 0x33;
        torso->mSavedIds[1] = 0x44;
        const float at[3] = {0, 0.5f, 1};
        torso->SetPosition(at);
        limb = tree.Make({cEditorRigblock::kFlagSegment});
        torso->AddChild(limb);
    }
    void TearDown() override
    {
        skin->Release();
        Zo::Time::SetClockSource(previous);
    }
};

TEST_F(SkinBuildFixture, PartsBecomeRecordsAndTheStepsRunOnThem)
{
    EXPECT_FALSE(skin->RunSkinnerStepA()); // nothing built yet
    EXPECT_FALSE(skin->RunSkinnerStepC());
    ASSERT_TRUE(skin->BuildFromParts({limb, torso}, false));
    const Skinner::cOVEditorSkinPart& creature = skin->CreatureSkin();
    ASSERT_NE(creature.mPartData, nullptr);
    const auto& records = creature.mPartData->mRecords;
    ASSERT_EQ(records.size(), 2u);
    // The parts keep the order they were given in: the limb first, under the torso.
    EXPECT_EQ(skin->GetOrderedParts(), (tEditorVector<cEditorRigblock*>{limb, torso}));
    EXPECT_EQ(records[0].mKind, Skinner::kPartKindLimb);
    EXPECT_EQ(records[0].mParent, 1);
    EXPECT_EQ(records[1].mKind, Skinner::kPartKindTorso);
    EXPECT_EQ(records[1].mParent, -1);
    EXPECT_EQ(records[1].mKeyInstance, 0x11u);
    EXPECT_EQ(records[1].mKeyGroup, 0x22u);
    EXPECT_EQ(records[1].mPartWordA, 0x33u);
    EXPECT_EQ(records[1].mPartWordB, 0x44u);
    EXPECT_EQ((std::vector<float>(records[1].mPosition, records[1].mPosition + 3)), (std::vector<float>{0, 0.5f, 1}));

    // Both records open a chain: joints 1 and 3 (and 0 and 2 below them), so four joints; a
    // bone per record and none closing a chain, since the torso does not lead the records.
    EXPECT_TRUE(skin->RunSkinnerStepA());
    EXPECT_EQ(creature.mJoints.size(), 4u);
    EXPECT_EQ(creature.mBones.size(), 2u);
    EXPECT_FALSE(skin->RunSkinnerStepB()); // the weights need a skin mesh
    EXPECT_TRUE(skin->RunSkinnerStepC());
}

TEST_F(SkinBuildFixture, TheCurrentResolutionAdaptsOnlyInForcedOrOverdueBuilds)
{
    skin->SetSkinFloats(0.05f, 0.028f);
    skin->mFloats[2] = 0.04f;
    ASSERT_TRUE(skin->BuildFromParts({torso, limb}, false)); // the fine build
    EXPECT_EQ(skin->mFloats[2], 0.04f);
    // A build of no time moves the current resolution 40 per cent of the way to the fine one.
    ASSERT_TRUE(skin->BuildFromParts({torso, limb}, true));
    EXPECT_FLOAT_EQ(skin->mFloats[2], 0.04f + (0.028f - 0.04f) * 0.4f);
    // The records of a rebuild follow the new list.
    ASSERT_TRUE(skin->BuildFromParts({torso}, true));
    EXPECT_EQ(skin->CreatureSkin().mPartData->mRecords.size(), 1u);
    EXPECT_EQ(skin->GetOrderedParts(), (tEditorVector<cEditorRigblock*>{torso}));
    EXPECT_FALSE(skin->BuildFromParts({}, true));
}

} // namespace
