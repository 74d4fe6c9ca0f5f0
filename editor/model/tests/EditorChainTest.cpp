/*
 * Builds chains of nodes over small part trees and checks which parts get nodes, how targets move
 * through the tree and what is written back to the parts. A chain is built from a part, and its
 * nodes are then looked up by part. Nodes carry their own target, start and rest points, taken
 * from the part positions at Build, so parts have to be placed before that call. Most operations
 * change these node points and leave the parts alone, while muscle scale changes and the
 * stretching of attached parts act on the parts themselves. The part tree has to outlive the
 * chain, so tests clear the chain or let it go out of scope first.
 */
#include "editor/model/handles/EditorChain.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kChainBit = cEditorRigblock::kFlagChainMember;

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

// With a tolerance of 0 the check demands equal values. Tests use that for points that must not
// have moved or that are restored exactly.
void ExpectPoint(const float p[3], float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(p[0], x, tolerance);
    EXPECT_NEAR(p[1], y, tolerance);
    EXPECT_NEAR(p[2], z, tolerance);
}

TEST(EditorChain, ChildrenWithoutTheChainBitGetNoNodes)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* member = tree.Make({kChainBit});
    cEditorRigblock* outside = tree.Make();
    cEditorRigblock* below = tree.Make({kChainBit});
    cEditorRigblock* both = tree.Make({kChainBit, 44, 45});
    root->AddChild(member);
    root->AddChild(outside);
    // This part has the chain bit but sits under one that lacks it. The walk stops at the parent,
    // so neither gets a node.
    outside->AddChild(below);
    member->AddChild(both);
    cEditorChain chain;
    chain.Build(root, true, false);
    EXPECT_NE(chain.FindNode(member), nullptr);
    EXPECT_EQ(chain.FindNode(outside), nullptr);
    EXPECT_EQ(chain.FindNode(below), nullptr);
    // A part with bits 44 and 45 ends both lists with kind 0.
    cEditorChainNode* end = chain.FindNode(both);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->mKind, 0);
    // The same node stands in both end lists, so a pass over the two lists meets it twice.
    ASSERT_EQ(chain.mEnds45.size(), 1u);
    ASSERT_EQ(chain.mEnds44.size(), 1u);
    EXPECT_EQ(chain.mEnds45[0], end);
    EXPECT_EQ(chain.mEnds44[0], end);
    EXPECT_EQ(chain.mpEndPart, both);
    // Every descendant is held, in or out of the tree.
    EXPECT_EQ(chain.mDescendants.Size(), 4);
    // Kinds above the end (which has bit 44 too): chain starts, as neither parent has bit 11.
    EXPECT_EQ(chain.FindNode(root)->mKind, 5);
    EXPECT_EQ(chain.FindNode(member)->mKind, 5);
    chain.Clear();
    EXPECT_TRUE(chain.IsEmpty());
    EXPECT_EQ(chain.mDescendants.Size(), 0);
}

TEST(EditorChain, TheRootIsChosenByTheBuildRules)
{
    PartTestTree tree;
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagSegment});
    cEditorRigblock* foot = tree.Make({kChainBit, 45});
    body->AddChild(foot);
    cEditorChain chain;
    // useP roots the chain at the part even with bit 45.
    chain.Build(foot, true, false);
    EXPECT_EQ(chain.mpRootPart, foot);
    // An asymmetric flag-45 part under a symmetric bit-11 parent roots at that parent.
    foot->mFlags[1] |= 1u << (cEditorRigblock::kFlagAsymmetric - 32);
    chain.Build(foot, false, false);
    // The chain was not cleared between the two builds, so this also shows that Build replaces an
    // earlier tree.
    EXPECT_EQ(chain.mpRootPart, body);
    EXPECT_EQ(chain.FindNode(foot)->mpParent, chain.mpRootNode);
    chain.Clear();
}

TEST(EditorChain, AnAsymmetricEndWithoutParentLeavesTheChainEmpty)
{
    PartTestTree tree;
    cEditorRigblock* foot = tree.Make({45});
    // The asymmetric end would be rooted at its parent, as in the test before, but it has none, so
    // Build returns 0.
    foot->mFlags[1] |= 1u << (cEditorRigblock::kFlagAsymmetric - 32);
    Place(foot, 1, 2, 3);
    cEditorChain chain;
    EXPECT_EQ(chain.Build(foot, false, false), 0);
    EXPECT_TRUE(chain.IsEmpty());
    EXPECT_EQ(chain.mpRootPart, nullptr);
    // The chain holds no node for the foot, so these calls have nothing to work on and must leave
    // the part where it was placed.
    chain.Solve();
    chain.Refresh(foot);
    chain.MoveEndTo(chain.FindNode(foot), 0, 0, 0);
    ExpectPoint(foot->mPosition, 1, 2, 3);
}

TEST(EditorChain, ADestroyedChainFreesItsTree)
{
    // Run under the leak checker: the chain goes out of scope without Clear.
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* child = tree.Make({kChainBit});
    root->AddChild(child);
    {
        // The inner scope runs the chain's destructor before the count below is read. A reference
        // kept by a node or by the descendant list would push that count above 2.
        cEditorChain chain;
        chain.Build(root, true, false);
        ASSERT_NE(chain.FindNode(child), nullptr);
    }
    EXPECT_EQ(child->GetRefCount(), 2); // the tree's and the parent's references
}

TEST(EditorChain, MirrorWithoutAListKeepsTheRootTarget)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* child = tree.Make({kChainBit});
    root->AddChild(child);
    Place(root, 0.5f, 0, 1);
    Place(child, 1, 0, 0.5f);
    cEditorChain chain;
    chain.Build(root, true, false);
    // Without a list the nodes are mirrored and the parts are not. The root's start and rest go
    // from 0.5 to -0.5 while its target stays at 0.5; the child's target is mirrored as well.
    chain.MirrorChain(nullptr, true);
    EXPECT_EQ(chain.mpRootNode->mTarget[0], 0.5f);
    EXPECT_EQ(chain.mpRootNode->mStart[0], -0.5f);
    EXPECT_EQ(chain.mpRootNode->mRest[0], -0.5f);
    cEditorChainNode* node = chain.FindNode(child);
    EXPECT_EQ(node->mTarget[0], -1.0f);
    EXPECT_EQ(node->mStart[0], -1.0f);
    // The parts were left alone.
    EXPECT_EQ(child->mPosition[0], 1.0f);
    chain.Clear();
}

TEST(EditorChain, ReattachRestoresTheDetachedOffsets)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* child = tree.Make({kChainBit});
    cEditorRigblock* grandchild = tree.Make({kChainBit});
    root->AddChild(child);
    child->AddChild(grandchild);
    Place(root, 0, 0, 1);
    Place(child, 1, 0, 1);
    Place(grandchild, 2, 0, 1);
    cEditorChain chain;
    chain.Build(root, true, false);
    cEditorChainNode* node = chain.FindNode(child);
    const float moved[3] = {1, 1, 2};
    node->SetTarget(moved); // target (1, 1, 2), start (1, 0, 1): offsets (1, 1, 1) and (1, 0, 0)
    // Detaching records the child's target and start relative to this parent, which is why both
    // are set to different points beforehand.
    chain.mpRootNode->DetachChild(node);
    EXPECT_TRUE(chain.mpRootNode->mChildren.empty());
    const float elsewhere[3] = {5, 5, 5};
    node->SetTarget(elsewhere);
    chain.TranslateStart(node, elsewhere);
    // The rest point is changed while detached to show that reattaching restores the target and
    // start but does not touch the rest.
    node->mRest[1] = 7;
    // The offsets are added to the root at (0, 0, 1): target (1, 1, 1) more gives (1, 1, 2), start
    // (1, 0, 0) more gives (1, 0, 1). The grandchild's start stays one unit further along x, at
    // (2, 0, 1).
    chain.mpRootNode->ReattachChild(node);
    ASSERT_EQ(chain.mpRootNode->mChildren.size(), 1u);
    EXPECT_EQ(node->mpParent, chain.mpRootNode);
    ExpectPoint(node->mTarget, 1, 1, 2, 0);
    ExpectPoint(node->mStart, 1, 0, 1, 0);
    EXPECT_EQ(node->mRest[1], 7.0f);
    // The grandchild moved rigidly with it (target 5 + (2 - 6) = ... back at its offset).
    ExpectPoint(chain.FindNode(grandchild)->mStart, 2, 0, 1, 0);
    EXPECT_EQ(child->GetParent(), root);
    chain.Clear();
}

TEST(EditorChain, RefreshingSidesTwiceKeepsTheDescendants)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* child = tree.Make({kChainBit});
    cEditorRigblock* leaf = tree.Make();
    root->AddChild(child);
    child->AddChild(leaf);
    Place(child, -1, 0, 0);
    cEditorChain chain;
    chain.Build(root, true, false);
    // A copy, not a reference, so the comparison below is not the list against itself. The leaf
    // has no chain bit but is a descendant too.
    const tEditorVector<cEditorRigblock*> before = chain.mDescendants.Parts();
    chain.RefreshSides();
    // The second call would show a list that grows with each refresh, or one whose order changes.
    chain.RefreshSides();
    EXPECT_EQ(chain.mDescendants.Parts(), before);
    EXPECT_EQ(child->GetSide(), -1);
    chain.Clear();
}

TEST(EditorChain, TheCentreIsWithinAThousandth)
{
    const struct
    {
        float x;
        bool onCentre;
    } cases[] = {{0.0005f, true}, {-0.0005f, true}, {0.0011f, false}, {-0.0011f, false}, {0.001f, true}};
    // The limit counts as on the centre: 0.001 passes and 0.0011 does not, with the same result on
    // both sides of the plane.
    for (const auto& c : cases)
    {
        cEditorChainNode node;
        node.SetTargetPoint(c.x, 3, 4);
        EXPECT_EQ(node.IsOnCentre(), c.onCentre) << c.x;
    }
}

// Root R, middle M (with a second child O) and end E (with a child F), positions as in the
// numpy reference model of the end-following rule.
class ChainFollowing : public ::testing::Test
{
protected:
    // The middle part is left unplaced here. Each test puts it where it needs it before calling
    // Build, as a later move of the part would not reach the node's target.
    void SetUp() override
    {
        mRoot = mTree.Make();
        mMiddle = mTree.Make({kChainBit});
        mEnd = mTree.Make({kChainBit, 45});
        mOther = mTree.Make({kChainBit});
        mBelow = mTree.Make({kChainBit});
        mRoot->AddChild(mMiddle);
        mMiddle->AddChild(mEnd);
        mMiddle->AddChild(mOther);
        mEnd->AddChild(mBelow);
        Place(mRoot, 0.5f, 0, 1);
        Place(mEnd, 1.5f, 0, 0.5f);
        Place(mOther, 1.1f, 0.5f, 1.4f);
        Place(mBelow, 1.6f, 0, 0.3f);
    }
    void TearDown() override { mChain.Clear(); }
    cEditorChainNode* Node(const cEditorRigblock* part) { return mChain.FindNode(part); }

    // The tree is declared before the chain and so is destroyed after it, which keeps the parts
    // alive while the chain lets go of them.
    PartTestTree mTree;
    cEditorChain mChain;
    cEditorRigblock* mRoot = nullptr;
    cEditorRigblock* mMiddle = nullptr;
    cEditorRigblock* mEnd = nullptr;
    cEditorRigblock* mOther = nullptr;
    cEditorRigblock* mBelow = nullptr;
};

TEST_F(ChainFollowing, AncestorsFollowAndCarryTheirOtherChildren)
{
    Place(mMiddle, 1.0f, 0.3f, 1.2f);
    mChain.Build(mRoot, true, false);
    // The end moves by (0.5, 0.4, 0.3). The middle's offset from the root, (0.5, 0.3, 0.2),
    // projected on the root-to-end line (1, 0, -0.5) gives 0.4 / 1.25 = 0.32, and the middle moves
    // by that share: (0.16, 0.128, 0.096).
    mChain.MoveEndTo(Node(mEnd), 2.0f, 0.4f, 0.8f);
    ExpectPoint(Node(mMiddle)->mTarget, 1.16f, 0.428f, 1.296f);
    // The other child moved with the middle (by 0.16, 0.128, 0.096); the end's child did not.
    ExpectPoint(Node(mOther)->mTarget, 1.26f, 0.628f, 1.496f);
    ExpectPoint(Node(mBelow)->mTarget, 1.6f, 0, 0.3f, 0);
    ExpectPoint(Node(mRoot)->mTarget, 0.5f, 0, 1, 0);
}

TEST_F(ChainFollowing, ACentredAncestorStaysOnThePlane)
{
    Place(mMiddle, 0, 0.3f, 1.2f);
    mChain.Build(mRoot, true, false);
    // Here the share is (-0.5 - 0.1) / 1.25 = -0.48, so y becomes 0.3 - 0.192 = 0.108 and z
    // becomes 1.2 - 0.144 = 1.056. The same share would take x to -0.24, but a centred node keeps
    // x at 0.
    mChain.MoveEndTo(Node(mEnd), 2.0f, 0.4f, 0.8f);
    EXPECT_EQ(Node(mMiddle)->mTarget[0], 0.0f);
    EXPECT_NEAR(Node(mMiddle)->mTarget[1], 0.108f, 1e-5f);
    EXPECT_NEAR(Node(mMiddle)->mTarget[2], 1.056f, 1e-5f);
}

TEST_F(ChainFollowing, AnEndOnTheRootLeavesTheAncestorsAtTheirOffsets)
{
    Place(mMiddle, 1.0f, 0.3f, 1.2f);
    mChain.Build(mRoot, true, false);
    // The new root-to-end line has no length, so it gives no direction to divide by. The middle
    // still lands at 0.32 of the end's move (-1, 0, 0.5) from its old place: (0.68, 0.3, 1.36).
    mChain.MoveEndTo(Node(mEnd), 0.5f, 0, 1);
    ExpectPoint(Node(mMiddle)->mTarget, 0.68f, 0.3f, 1.36f);
}

TEST_F(ChainFollowing, EndsSettleAtTheirMinimumHeight)
{
    Place(mMiddle, 1.0f, 0.3f, 1.2f);
    mChain.Build(mRoot, true, false);
    // The distance from the part's origin down to the bottom of its box; with the target at this
    // height the box rests on z = 0.
    const float height = mEnd->mPosition[2] - mEnd->GetBoundingBox(0, false, false).mMin[2];
    for (float z : {3.0f, -1.0f})
    {
        Node(mEnd)->SetTargetPoint(1.5f, 0, z);
        // Ends with bit 45 settle from both directions: a target at 3 comes down and one at -1
        // comes up, while x is kept.
        mChain.SettleEnds();
        EXPECT_EQ(Node(mEnd)->mTarget[2], height) << z;
        EXPECT_EQ(Node(mEnd)->mTarget[0], 1.5f);
    }
}

TEST(EditorChainSolve, AFlag44EndRisesOnlyWhenItsBoxIsBelowTheGround)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* hand = tree.Make({kChainBit, 44});
    root->AddChild(hand);
    Place(root, 0, 0, 2);
    cEditorChain chain;
    chain.Build(root, true, false);
    cEditorChainNode* node = chain.FindNode(hand);
    // The expected height is 0.8 of the box's reach below the part's origin along y, taken from
    // the box of kind 1.
    const float lift = 0.8f * std::fabs(hand->GetBoundingBox(1, false, false).mMin[1]);
    node->SetTargetPoint(0.5f, 0, 5);
    // Unlike an end with bit 45, this one is not pulled down: a target at 5 stays, and the one at
    // -1 rises to the lift height.
    chain.LiftLowEnds(false);
    EXPECT_EQ(node->mTarget[2], 5.0f);
    node->SetTargetPoint(0.5f, 0, -1);
    chain.LiftLowEnds(false);
    EXPECT_EQ(node->mTarget[2], lift);
    chain.Clear();
}

TEST(EditorChainSolve, TheRootIsNotPushedOutOfTheBody)
{
    PartTestTree tree;
    // The bounds are wide enough to hold the targets used below, which leaves the body part as the
    // reason for a move.
    tree.mModel->SetBoundsWidth(20);
    tree.mModel->SetBoundsFloor(-5);
    tree.mModel->SetBoundsCeiling(5);
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagBody});
    tree.mModel->AddRigblock(body);
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* child = tree.Make({kChainBit});
    root->AddChild(child);
    Place(root, 0.1f, 0, 3);
    Place(child, 0.1f, 0, 3);
    cEditorChain chain;
    chain.Build(root, true, false);
    for (cEditorChainNode* node : {chain.mpRootNode, chain.FindNode(child)})
        node->SetTargetPoint(0.1f, 0, 0.15f);
    // The root and the child have the same target inside the body, so the different results come
    // from their place in the chain.
    EXPECT_FALSE(chain.mpRootNode->ClampTarget(false));
    ExpectPoint(chain.mpRootNode->mTarget, 0.1f, 0, 0.15f, 0);
    // The child is pushed out of the body part's sphere about its segment centre.
    cEditorChainNode* node = chain.FindNode(child);
    EXPECT_TRUE(node->ClampTarget(false));
    const float centre[3] = {0, 0, -0.15993178f};
    const float d[3] = {node->mTarget[0] - centre[0], node->mTarget[1] - centre[1], node->mTarget[2] - centre[2]};
    // The clamped target lies at the sphere's radius plus the child's half size plus a gap of 0.05
    // from the centre.
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.22453699f + child->GetHalfSize() + 0.05f, 1e-5f);
    chain.Clear();
}

TEST(EditorChainSolve, CrossingMuscleLimitsEndAtTheUpperOne)
{
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    cEditorRigblock* part = tree.Make({kChainBit});
    parent->AddChild(part);
    // The limits are set on the parent, though the part's scale is the one that changes. The
    // minimum 2 lies above the maximum 1, so the order in which they are applied shows in the
    // result.
    parent->mMinSize = 2;
    parent->mMaxSize = 1;
    part->mBaseMuscleScale = 1.5f;
    cEditorChain chain;
    chain.Build(parent, true, false);
    // The requested scale is 1.5 + 0.3 = 1.8. Raised to 2 by the minimum and then cut by the
    // maximum it ends at 1; the other order would end at 2.
    chain.ChangeMuscleScale(part, 0.3f);
    EXPECT_EQ(part->GetBaseMuscleScale(), 1.0f);
    chain.Clear();
}

TEST(EditorChainSolve, ALeafSegmentsEndPointIgnoresTheKind)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make({cEditorRigblock::kFlagSegment});
    Place(part, 1, 0, 0);
    part->mOffset[1] = 1;
    part->mScale = 2;
    cEditorChainNode node;
    node.mpPart = part;
    // This target differs from the expected point on each component, so using it for the segment
    // would show up at once.
    node.SetTargetPoint(7, 7, 7);
    for (int32_t kind : {0, 1, 2, 3, 9})
    {
        float p[3];
        // A leaf segment answers from its part: position (1, 0, 0) plus scale 2 times offset (0,
        // 1, 0) gives (1, 2, 0).
        node.GetEndPoint(kind, p);
        ExpectPoint(p, 1, 2, 0, 0);
    }
    // Another leaf: the point of the kind raised by 0.1.
    part->mFlags[0] &= ~(1u << cEditorRigblock::kFlagSegment);
    float p[3];
    node.GetEndPoint(0, p);
    ExpectPoint(p, 7, 7, 7.1f);
}

TEST(EditorChainSolve, AttachedPartsArePushedWithTheSegment)
{
    // Segment A (0, 0, 1) to its child B (0, 2, 1), muscle scales 1 and 0.5 going to 2 and 1;
    // the numpy reference model gives the three attached parts' places.
    PartTestTree tree;
    cEditorRigblock* a = tree.Make();
    cEditorRigblock* b = tree.Make({kChainBit});
    a->AddChild(b);
    Place(a, 0, 0, 1);
    Place(b, 0, 2, 1);
    a->mBaseMuscleScale = 1;
    b->mBaseMuscleScale = 0.5f;
    const struct
    {
        float at[3];
        float to[3];
    } cases[] = {{{0, -0.5f, 1.2f}, {0, -1, 1.4f}}, {{0.3f, 0.5f, 1}, {0.6f, 0.5f, 1}}, {{0.2f, 3, 0.8f}, {0.4f, 4, 0.6f}}};
    std::vector<cEditorRigblock*> attached;
    for (const auto& c : cases)
    {
        cEditorRigblock* s = tree.Make();
        // The attached parts lack the chain bit and so get no nodes; the stretch has to move the
        // parts' own positions.
        a->AddChild(s);
        s->SetPosition(c.at);
        attached.push_back(s);
    }
    cEditorChain chain;
    chain.Build(a, true, false);
    // Both scales double. Before A the offset from A doubles: (0, -0.5, 0.2) becomes (0, -1, 0.4).
    // Past B the offset from B does: (0.2, 1, -0.2) becomes (0.4, 2, -0.4). Between them the
    // distance from the axis doubles, 0.3 to 0.6, and the place along it stays.
    chain.mpRootNode->StretchAttached(2, 1);
    for (size_t i = 0; i < attached.size(); ++i)
        ExpectPoint(attached[i]->mPosition, cases[i].to[0], cases[i].to[1], cases[i].to[2]);
    chain.Clear();
}

TEST(EditorChainSolve, SnappingToSideZeroNeverChangesTheTarget)
{
    PartTestTree tree;
    cEditorRigblock* root = tree.Make();
    cEditorRigblock* child = tree.Make({kChainBit});
    root->AddChild(child);
    Place(child, -0.5f, 0, 0);
    cEditorChain chain;
    chain.Build(root, true, false);
    cEditorChainNode* node = chain.FindNode(child);
    // The return value tells whether the target changed, so side 0 gives false even for a target
    // well off the centre.
    EXPECT_FALSE(node->SnapTargetToSide(0));
    EXPECT_EQ(node->mTarget[0], -0.5f);
    // On side 1 the part's box is kept off the other side.
    EXPECT_TRUE(node->SnapTargetToSide(1));
    EXPECT_GT(node->mTarget[0], -0.5f);
    chain.Clear();
}

} // namespace

namespace {

TEST(EditorChainSolve, AHandleChangesItsPartsMuscleScaleThroughAChain)
{
    // A segment at the root of its chain: the limits are its own [0.5, 2].
    PartTestTree tree;
    cEditorRigblock* segment = tree.Make({cEditorRigblock::kFlagSegment});
    cEditorRigblock* end = tree.Make({kChainBit, 45});
    segment->AddChild(end);
    auto* handle = new cEditorDeformHandle;
    handle->AddRef();
    // The handle is given its part directly, without Attach, as the muscle scale change needs just
    // the part.
    handle->mpPart = segment;
    const struct
    {
        float delta;
        float scale;
    } cases[] = {{0.25f, 1.25f}, {5, 2}, {-5, 0.5f}};
    for (const auto& c : cases)
    {
        // The change is added to the current scale, so it is set back to 1 for each case. The sums
        // 1.25, 6 and -4 then give 1.25, the upper limit 2 and the lower limit 0.5.
        segment->mBaseMuscleScale = 1;
        ChangeMuscleScaleThroughChain(handle, c.delta);
        EXPECT_EQ(segment->GetBaseMuscleScale(), c.scale) << c.delta;
    }
    // A null handle is accepted and the call simply returns.
    ChangeMuscleScaleThroughChain(nullptr, 1);
    handle->Release();
}

} // namespace
