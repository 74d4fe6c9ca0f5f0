// The part tools' model operations over small hand-made part trees.

#include "editor/mode/EditorToolOperations.h"
#include "editor/tools/IRigblockChain.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "graphics/core/maths/Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// Runs cEditorToolOperations over small part trees built by hand and reads the results back from
// the parts, the model and a fake effects manager. A test typically makes its parts through
// PartTestTree, sets the scales, positions, flags or links that matter, calls an operation and
// checks what changed. The operations object remembers which socket a part sits in, so the socket
// tests keep one object through a whole sequence of moves. The placement tests depend on whether
// the model mirrors edits, which the tree switches on or off before the call.
void Place(cEditorRigblock* part, float x, float y, float z)
{
    part->mPosition[0] = x;
    part->mPosition[1] = y;
    part->mPosition[2] = z;
}

// Looks the child up by address in the parent's own list and does not ask the child for its
// parent, so a test can check both directions of a link separately.
bool HasChild(const cEditorRigblock* parent, const cEditorRigblock* child)
{
    const auto& children = parent->GetChildren();
    return std::find(children.begin(), children.end(), child) != children.end();
}

// Each pointer move over a socket snaps the part into it again; the effect of going into a
// socket (0x03F1BF58) marks only the moves that bring it into another socket, or back into
// one it was let out of, and never a socket part that stands in for one (flag 42).
TEST(EditorToolOperations, TheSocketEffectPlaysOncePerSocketEntered)
{
    // Declared before the tree and the operations, so it is destroyed after both of them.
    FakeEffectsManager effects;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* a = tree.Make({44});
    cEditorRigblock* b = tree.Make({45});
    cEditorRigblock* standIn = tree.Make({44, 42});
    cEditorToolOperations operations;
    const struct
    {
        cEditorRigblock* mSocket;
        size_t mPlayed;
    } moves[] = {
        {a, 1}, {a, 1}, {b, 2}, {b, 2}, {nullptr, 2}, {b, 3}, {standIn, 3}, {standIn, 3}, {a, 4},
    };
    for (size_t i = 0; i < std::size(moves); ++i)
    {
        operations.SnapToSocket(part, moves[i].mSocket);
        const auto played = std::count_if(effects.mMade.begin(), effects.mMade.end(),
                                           [](const auto& effect) { return effect->mId == 0x03F1BF58u; });
        EXPECT_EQ(size_t(played), moves[i].mPlayed) << "move " << i;
    }
    // The loop counts one effect id. This total also shows that no effect with another id was made
    // on the way.
    EXPECT_EQ(effects.mMade.size(), 4u);
}

// The table covers all nine pairs of the sides -1, 0 and 1. A change flips the part when one of
// its two ends is side 1, so 0 to 1 flips while 0 to -1 does not, and an unchanged side never
// does.
TEST(EditorToolOperations, SideChangesThatFlipAPart)
{
    struct Case
    {
        int32_t before, after;
        bool flips;
    };
    const Case cases[] = {{-1, 1, true},  {1, 0, true},  {1, -1, true},  {0, 1, true},  {-1, 0, false},
                          {0, -1, false}, {1, 1, false}, {-1, -1, false}, {0, 0, false}};
    cEditorToolOperations operations;
    for (const Case& c : cases)
        EXPECT_EQ(operations.SideChanged(c.before, c.after), c.flips) << c.before << " -> " << c.after;
}

TEST(EditorToolOperations, PartRadiusFollowsTheScaleWithAFloor)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorToolOperations operations;
    part->mScale = 1.0f;
    EXPECT_FLOAT_EQ(operations.GetPartRadius(part), 0.22453699f);
    part->mScale = 0.1f; // 0.0224537 is under the floor
    EXPECT_FLOAT_EQ(operations.GetPartRadius(part), 0.04f);
}

TEST(EditorToolOperations, FloatingPartFitsOntoThePlaneWithinTheTolerance)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* child = tree.Make();
    // The child is here for the refused placement further down, which has to clear the plane flag
    // on the subtree as well as on the part.
    part->AddChild(child);
    part->mScale = 1.0f; // tolerance 0.13, times the factor 2: 0.26
    cEditorToolOperations operations;

    // 0.2 lies between the plain tolerance 0.13 and the widened 0.26, so the placement succeeds
    // only if the factor is applied.
    Place(part, 0.2f, 1.0f, 0.5f);
    EXPECT_TRUE(operations.PlaceFloating(part, 2.0f));
    EXPECT_FLOAT_EQ(part->mPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(part->mPosition[1], 1.0f);
    EXPECT_TRUE(part->HasFlag(cEditorRigblock::kFlagOnPlane));

    // Too far off: no move, and the part and what hangs on it leave the centre line.
    child->SetFlag(cEditorRigblock::kFlagOnPlane, true);
    // The part still carries the plane flag from the successful placement above, so the checks
    // below prove that a refusal clears it. 0.3 is just beyond 0.26.
    Place(part, 0.3f, 1.0f, 0.5f);
    EXPECT_FALSE(operations.PlaceFloating(part, 2.0f));
    EXPECT_FLOAT_EQ(part->mPosition[0], 0.3f);
    EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagOnPlane));
    EXPECT_FALSE(child->HasFlag(cEditorRigblock::kFlagOnPlane));

    // A model that does not mirror edits has no plane to fit to.
    tree.Mirror(false);
    // 0.05 is well inside the tolerance, so only the mirror setting can be the cause of this
    // refusal.
    Place(part, 0.05f, 1.0f, 0.5f);
    EXPECT_FALSE(operations.PlaceFloating(part, 2.0f));
    EXPECT_FLOAT_EQ(part->mPosition[0], 0.05f);
}

// On success the answer is the distance before the snap, and the x of both the point and the
// target becomes 0 while the other coordinates stay. The answer -1 means no snap; a distance
// cannot be negative, so the two do not mix.
TEST(EditorToolOperations, SymmetryTestAnswersTheDistanceToThePlane)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    part->mScale = 0.5f; // tolerance 0.13
    cEditorToolOperations operations;
    Matrix3 orientation;
    bool floating = true;

    float near[3] = {0.1f, 2.0f, 3.0f};
    float target[3] = {0.12f, 2.0f, 3.0f};
    EXPECT_FLOAT_EQ(operations.SymmetryTest(part, near, orientation, target, floating), 0.1f);
    EXPECT_FLOAT_EQ(near[0], 0.0f);
    EXPECT_FLOAT_EQ(target[0], 0.0f);
    EXPECT_FLOAT_EQ(near[1], 2.0f);

    float far[3] = {0.2f, 0.0f, 0.0f};
    float farTarget[3] = {0.2f, 0.0f, 0.0f};
    EXPECT_EQ(operations.SymmetryTest(part, far, orientation, farTarget, floating), -1.0f);
    EXPECT_FLOAT_EQ(far[0], 0.2f);

    // The point at 0.1 was accepted above, so the asymmetric flag alone turns the answer into -1.
    part->SetFlag(cEditorRigblock::kFlagAsymmetric, true);
    float again[3] = {0.1f, 0.0f, 0.0f};
    EXPECT_EQ(operations.SymmetryTest(part, again, orientation, target, floating), -1.0f);
}

TEST(EditorToolOperations, MoveAlongRayCarriesThePartsAndClampsAtTheFloor)
{
    PartTestTree tree;
    cEditorRigblock* low = tree.Make();
    cEditorRigblock* high = tree.Make();
    Place(low, 0.0f, 0.0f, 0.5f);
    Place(high, 1.0f, 0.0f, 2.0f);
    cEditorToolOperations operations;

    const float step[3] = {1.0f, 2.0f, 3.0f};
    // Without the clamp each part takes the full step: the heights 0.5 and 2 become 3.5 and 5, and
    // the clamped move below starts from these.
    operations.MoveAlongRay({low, high}, step, false);
    EXPECT_FLOAT_EQ(low->mPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(low->mPosition[1], 2.0f);
    EXPECT_FLOAT_EQ(low->mPosition[2], 3.5f);
    EXPECT_FLOAT_EQ(high->mPosition[2], 5.0f);

    // Down by 4: the lowest part stops at the floor (3.5 down) and the other keeps the gap.
    const float down[3] = {0.0f, 0.0f, -4.0f};
    // The step is shortened once for the whole group. Clamping each part alone would put the
    // higher one at 5 - 4 = 1; sharing the shortened step of 3.5 leaves it at 1.5 and keeps the
    // gap.
    operations.MoveAlongRay({low, high}, down, true);
    EXPECT_FLOAT_EQ(low->mPosition[2], 0.0f);
    EXPECT_FLOAT_EQ(high->mPosition[2], 1.5f);
}

TEST(EditorToolOperations, ReattachMovesThePartToItsNewParent)
{
    PartTestTree tree;
    cEditorRigblock* oldParent = tree.Make();
    cEditorRigblock* newParent = tree.Make();
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* below = tree.Make();
    oldParent->AddChild(part);
    part->AddChild(below);
    cEditorToolOperations operations;

    const float point[3] = {0, 0, 0};
    // The part below is passed along with the moved one but keeps it as its parent, so the subtree
    // travels whole. The old parent has to drop the part from its list, or the part would be
    // listed under two parents.
    operations.ReattachPart(part, {below}, newParent, point);
    EXPECT_EQ(part->GetParent(), newParent);
    EXPECT_TRUE(HasChild(newParent, part));
    EXPECT_FALSE(HasChild(oldParent, part));
    EXPECT_EQ(below->GetParent(), part);
}

TEST(EditorToolOperations, UnmirroredMoveBreaksTheTwinLinks)
{
    PartTestTree tree;
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make();
    cEditorRigblock* twinA = tree.Make();
    cEditorRigblock* twinB = tree.Make();
    PartTestTree::Twin(a, twinA);
    PartTestTree::Twin(b, twinB);
    cEditorToolOperations operations;

    // Two pairs are used so that breaking the link of the first part alone is not enough.
    operations.PrepareUnmirroredMove({a, b});
    EXPECT_EQ(a->GetTwin(), nullptr);
    EXPECT_EQ(b->GetTwin(), nullptr);
}

TEST(EditorToolOperations, LimbRootIsASubtreeWithAJoint)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* middle = tree.Make();
    // Flag 45 marks the joint. It sits two levels under the root, so the search has to go deeper
    // than the direct children, and the joint itself counts as a limb root too.
    cEditorRigblock* joint = tree.Make({45});
    root->AddChild(middle);
    middle->AddChild(joint);
    cEditorToolOperations operations;
    EXPECT_TRUE(operations.IsLimbRoot(root));
    EXPECT_TRUE(operations.IsLimbRoot(joint));
    cEditorRigblock* plain = tree.Make();
    EXPECT_FALSE(operations.IsLimbRoot(plain));
    EXPECT_FALSE(operations.IsLimbRoot(nullptr));
}

// Setting side 1 on one part gives its twin the opposite sign, -1, through the twin link in a
// mirroring model.
TEST(EditorToolOperations, SideIsMirroredOnTheTwin)
{
    PartTestTree tree;
    tree.Mirror(true);
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(part, twin);
    cEditorToolOperations operations;
    operations.SetSideMirrored(part, 1);
    EXPECT_EQ(part->GetSide(), 1);
    EXPECT_EQ(twin->GetSide(), -1);
}

TEST(EditorToolOperations, FreePlacementLandsOnTheGroundPushedSideways)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorToolOperations operations;
    const float origin[3] = {0.0f, 2.0f, 10.0f};
    const float direction[3] = {0.0f, 0.0f, -1.0f};
    const float offset[3] = {0.5f, 0.0f, 0.0f};
    const float side[3] = {1.0f, 0.0f, 0.0f};
    // The ray from (0, 2, 10) straight down meets the ground at (0, 2, 0). The offset adds 0.5 and
    // the side vector 1 to x, which gives 1.5, so leaving out either one fails the test.
    operations.PlaceFree(part, origin, direction, offset, side);
    EXPECT_FLOAT_EQ(part->mPosition[0], 1.5f);
    EXPECT_FLOAT_EQ(part->mPosition[1], 2.0f);
    EXPECT_FLOAT_EQ(part->mPosition[2], 0.0f);
}

TEST(EditorToolOperations, TheEndOfAnEditKeepsAPlacedNewPartAndDropsAHiddenOne)
{
    PartTestTree tree;
    cEditorRigblock* placed = tree.Make({cEditorRigblock::kFlagHidden}); // new, not yet placed
    cEditorRigblock* lost = tree.Make();
    tree.mModel->AddRigblock(placed);
    tree.mModel->AddRigblock(lost);
    lost->mbShown = 0; // left hidden by an invalid placement
    // Two separate states are at work: kFlagHidden leaves IsShown true, while mbShown at 0 makes
    // it false. The end of the edit clears the first and removes parts in the second.
    ASSERT_TRUE(placed->IsShown());
    ASSERT_FALSE(lost->IsShown());
    cEditorToolOperations operations;

    // The call names only the placed part, yet the lost one must go as well, so the clean-up
    // covers the model's parts beyond its argument.
    operations.EndPartEdit(placed);
    EXPECT_FALSE(placed->HasFlag(cEditorRigblock::kFlagHidden));
    const auto& parts = tree.mModel->GetRigblocks();
    EXPECT_NE(std::find(parts.begin(), parts.end(), placed), parts.end());
    EXPECT_EQ(std::find(parts.begin(), parts.end(), lost), parts.end());
}

// The end of an edit forgets the socket links of the parts it removed: a socket part (or a
// part) that goes is no longer a link, so that a part met again at that address seats anew.
TEST(EditorToolOperations, TheEndOfAnEditForgetsTheSocketsOfRemovedParts)
{
    FakeEffectsManager effects;
    // Captures the effects by reference, so each call counts what has been made up to that moment.
    const auto played = [&effects] {
        return std::count_if(effects.mMade.begin(), effects.mMade.end(),
                             [](const auto& effect) { return effect->mId == 0x03F1BF58u; });
    };
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* kept = tree.Make({44});
    cEditorRigblock* lost = tree.Make({45});
    for (cEditorRigblock* p : {part, kept, lost})
        tree.mModel->AddRigblock(p);
    cEditorRigblock* other = tree.Make();
    tree.mModel->AddRigblock(other);
    cEditorToolOperations operations;
    operations.SnapToSocket(part, lost);
    // The second link is the control: it must outlive the end of the edit, which shows that only
    // links to removed parts are forgotten. Each of the two first entries plays once, hence 2.
    operations.SnapToSocket(other, kept);
    ASSERT_EQ(played(), 2);
    // Hiding the socket part is what makes EndPartEdit remove it from the model.
    lost->mbShown = 0;
    operations.EndPartEdit(part);
    const auto& parts = tree.mModel->GetRigblocks();
    ASSERT_EQ(std::find(parts.begin(), parts.end(), lost), parts.end());
    operations.SnapToSocket(other, kept); // still seated there
    EXPECT_EQ(played(), 2);
    operations.SnapToSocket(part, lost); // the old link went with the socket part
    EXPECT_EQ(played(), 3);
}

// A null part gives no chain, and a part without chain children gives a chain holding just itself.
// The caller ends the chain it was given with Destroy.
TEST(EditorToolOperations, ChainsAreBuiltOverTheModelsPartChain)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorToolOperations operations;
    EXPECT_EQ(operations.BuildChain(nullptr, true), nullptr);
    IRigblockChain* chain = operations.BuildChain(part, false);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetRootPart(), part);
    EXPECT_EQ(chain->GetParts(), std::vector<cEditorRigblock*>{part});
    chain->Destroy();
}

TEST(EditorToolOperations, WhatTheModelCannotDoYetAnswersNothing)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorToolOperations operations;
    const float point[3] = {0, 0, 0};
    EXPECT_EQ(operations.FindSocketPart(part, point), nullptr);
    EXPECT_EQ(operations.FindRotationHandle(part, -1), nullptr);
    // The answer is an empty string and not null: the string comparison tells the two apart.
    EXPECT_STREQ(operations.GetSoundText(part), "");
    std::vector<IPartMarker*> markers;
    operations.CollectMarkers(tree.mModel, markers);
    EXPECT_TRUE(markers.empty());
}

} // namespace

namespace {

TEST(EditorToolOperations, ProbeSurfaceFindsTheNearerHitAlongOrAgainstTheRay)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    tree.mModel->AddRigblock(part);
    Place(part, 0.0f, 0.0f, 1.0f);
    cEditorToolOperations operations;
    // The floor plane lies at z = 0.1 behind a ray going up: the probe against the ray finds it.
    const float from[3] = {0.0f, 0.0f, 1.0f}, up[3] = {0.0f, 0.0f, 1.0f};
    // Filled with -1 so that the expected zeros in x and y must have been written by the probe.
    float hit[3] = {-1, -1, -1};
    // The part stands at z = 1 and the ray points up, so nothing lies ahead; the plane is 0.9 away
    // in the opposite direction.
    ASSERT_TRUE(operations.ProbeSurface(part, from, up, hit));
    EXPECT_FLOAT_EQ(hit[0], 0.0f);
    EXPECT_FLOAT_EQ(hit[1], 0.0f);
    EXPECT_FLOAT_EQ(hit[2], 0.1f);
    // A ray without direction probes nothing (and divides by nothing).
    const float none[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_FALSE(operations.ProbeSurface(part, from, none, hit));
    EXPECT_FALSE(operations.ProbeSurface(nullptr, from, up, hit));
}

} // namespace
