// The grasper, foot and weapon tools' steps over real part trees: the placement value, the
// detach, the twin preparation, the end-of-move refresh, and the "nothing" answers of the steps
// the model does not carry yet.

#include "editor/mode/game/GameLimbToolSteps.h"

#include "editor/mode/EditorToolOperations.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

constexpr float kInvalid = cGameLimbToolSteps::kInvalidPlacement;

cGameLimbToolSteps MakeSteps() { return cGameLimbToolSteps(std::make_shared<cEditorToolOperations>()); }

TEST(GameLimbToolSteps, ThePlacementValueFollowsThePartsPlacementTest)
{
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    // A body part may always stay; a free part outside the body only with flag 20, and not
    // when set aside (42) all the same.
    const struct
    {
        std::initializer_list<int> mFlags;
        float mValue;
    } cases[] = {
        {{cEditorRigblock::kFlagBody}, 0.0f},
        {{}, kInvalid},
        {{20}, 0.0f},
        {{20, 42}, kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(steps.EvaluatePlacement(tree.Make(c.mFlags)), c.mValue) << c.mFlags.size();
    EXPECT_EQ(steps.EvaluatePlacement(nullptr), kInvalid);
}

TEST(GameLimbToolSteps, DetachTakesThePartOffItsParentAndClearsFloatingOnBothTwins)
{
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* hand = tree.Make();
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(hand, twin);
    body->AddChild(hand);
    ASSERT_EQ(hand->GetParent(), body);
    hand->SetFloating(true);
    ASSERT_TRUE(twin->IsFloating());

    steps.Detach(hand);
    EXPECT_EQ(hand->GetParent(), nullptr);
    EXPECT_FALSE(hand->IsFloating());
    EXPECT_FALSE(twin->IsFloating());
    steps.Detach(nullptr); // no part, no change
}

TEST(GameLimbToolSteps, PreparingTwinsBreaksTheLinksOfThePartAndTheTouchedParts)
{
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    cEditorRigblock* hand = tree.Make();
    cEditorRigblock* handTwin = tree.Make();
    cEditorRigblock* claw = tree.Make();
    cEditorRigblock* clawTwin = tree.Make();
    PartTestTree::Twin(hand, handTwin);
    PartTestTree::Twin(claw, clawTwin);

    steps.PrepareTwins(hand, {claw});
    EXPECT_EQ(hand->GetTwin(), nullptr);
    EXPECT_EQ(handTwin->GetTwin(), nullptr);
    EXPECT_EQ(claw->GetTwin(), nullptr);
    EXPECT_EQ(clawTwin->GetTwin(), nullptr);
}

TEST(GameLimbToolSteps, TheStepsWithoutAModelCounterpartAnswerNothing)
{
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    cEditorRigblock* weapon = tree.Make();
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagBody});
    weapon->mPosition[0] = 1.0f;
    weapon->mPosition[1] = 2.0f;
    weapon->mPosition[2] = 3.0f;
    const float origin[3] = {0, 0, 0};
    const float direction[3] = {0, 0, 1};
    const Zo::ResourceKey key{1, 2, 3};

    EXPECT_FALSE(steps.HasSocket(weapon, 7));
    float offset[3] = {5, 5, 5};
    EXPECT_EQ(steps.FindSlotTarget(weapon, {}, origin, direction, offset, true, &key), nullptr);
    EXPECT_EQ(offset[0] + offset[1] + offset[2], 0.0f);
    offset[0] = offset[1] = offset[2] = 5;
    EXPECT_EQ(steps.FindSocketTarget(weapon, origin, direction, &key, offset), nullptr);
    EXPECT_EQ(offset[0] + offset[1] + offset[2], 0.0f);
    EXPECT_EQ(steps.LoadHolderPart(key, weapon, body), nullptr);
    EXPECT_EQ(steps.PlaceFloating(weapon, direction, true), kInvalid);
    steps.TakePlace(weapon, body);
    steps.GiveBack(weapon, body);
    steps.PlaceOnSupportPlane(weapon, {body});
    EXPECT_EQ(weapon->mPosition[0], 1.0f);
    EXPECT_EQ(weapon->mPosition[1], 2.0f);
    EXPECT_EQ(weapon->mPosition[2], 3.0f);
    EXPECT_EQ(weapon->GetParent(), nullptr);
    EXPECT_EQ(body->GetParent(), nullptr);
}

} // namespace
