/*
 * Checks the functions that find a part along a ray and those that snap a part to other parts, to
 * grid lines, to stack heights, to a parent or to the body. Parts are built in a small tree and
 * placed by hand, and a scripted world, skin set or body answers the queries, so the expected
 * numbers can be worked out on paper. Several snaps return a score, where -1 means that nothing
 * was near enough or allowed. The callback table and the body line test slot are shared by the
 * process, so tests that fill them also put them back.
 */
#include "editor/model/placement/Picking.h"

#include "editor/model/EditorCallbackTable.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/IPartSkins.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "sharing/ICreatureBodyLineTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

bool AlwaysRelated(const cEditorRigblock*, const cEditorRigblock*, uint32_t) { return true; }

// Every relation holds while it lives.
struct RelateAll
{
    // Keeps the earlier function so the destructor can restore it, even when an ASSERT leaves the
    // test early. The shared table then carries nothing over to later tests.
    RelateAll() : mSaved(GetEditorCallbackTable()->mRelatesTo) { GetEditorCallbackTable()->mRelatesTo = AlwaysRelated; }
    ~RelateAll() { GetEditorCallbackTable()->mRelatesTo = mSaved; }
    cEditorCallbackTable::RelatesToFn mSaved;
};

TEST(Picking, TheRayPickSetsAndRestoresLayerBitsAndDrawModes)
{
    // Both outcomes are run because the layer bits and draw modes must be restored after a miss as
    // well as after a hit.
    for (const bool hits : {true, false})
    {
        FakeEditorModelWorld world;
        PartTestTree tree;
        cEditorRigblock* plain = tree.Make();
        // Flag 47 together with the shadow mode 7 set below makes this part draw differently from
        // the plain one during the pick.
        cEditorRigblock* shadowed = tree.Make({47});
        world.Attach(*plain);
        world.Attach(*shadowed);
        shadowed->mShadowMode = 7;
        const uint64_t bit = world.TagMask(kPickCollisionGroup);
        uint8_t seenPlain = 0;
        uint8_t seenShadowed = 0;
        uint64_t seenMask = 0;
        float seenEnd[3] = {0, 0, 0};
        // Runs in the middle of the pick, which is the only moment when the temporary layer bit
        // and draw modes can be seen; once the call returns they are already undone.
        world.mRayAnswer = [&](const float*, const float* end, const EditorRayQuery&, EditorRayHit& hit) {
            seenPlain = plain->mpModelInstance->mDrawMode;
            seenShadowed = shadowed->mpModelInstance->mDrawMode;
            seenMask = shadowed->mpModelInstance->mLayerMask;
            for (int i = 0; i < 3; ++i)
                seenEnd[i] = end[i];
            // A miss leaves the hit record unfilled, and the pick must then report a null part and
            // index -1.
            if (!hits)
                return false;
            hit.mpInstance = shadowed->mpModelInstance;
            hit.mpOwnerObject = shadowed;
            hit.mPoint[2] = 0.5f;
            hit.mSecondIndex = 9;
            return true;
        };
        const float start[3] = {0, 0, 1};
        const float direction[3] = {0, 0, -0.5f};
        float point[3] = {0, 0, 0};
        float normal[3] = {0, 0, 0};
        int32_t index = 0;
        // Starts as true so that the check for false proves the pick wrote it.
        bool mode2 = true;
        cEditorRigblock* found =
            PickPartAlongRay({plain, shadowed}, start, direction, point, normal, &index, &mode2, nullptr);
        EXPECT_EQ(found, hits ? shadowed : nullptr);
        EXPECT_EQ(index, hits ? 9 : -1);
        EXPECT_FALSE(mode2);
        EXPECT_EQ(seenPlain, 4);
        EXPECT_EQ(seenShadowed, 7); // its shadow mode, no mode being forced
        EXPECT_EQ(seenMask & bit, bit);
        // The direction is not normalised first: 1 + 1000 x -0.5 = -499, where a unit direction
        // would end at -999.
        EXPECT_EQ(seenEnd[2], -499.0f); // 1000 times the direction as given
        // Exactly one query per pick; the test stops here otherwise, as the next lines index the
        // first entry.
        ASSERT_EQ(world.mRayQueries.size(), 1u);
        EXPECT_EQ(world.mRayQueries[0].mHitGroups, bit);
        EXPECT_EQ(world.mRayQueries[0].mOptions, 1u);
        for (cEditorRigblock* p : {plain, shadowed})
        {
            // The pick group's bit must be cleared again, or the parts would stay visible to later
            // queries for that group.
            EXPECT_EQ(p->mpModelInstance->mLayerMask & bit, 0u);
            EXPECT_EQ(p->mpModelInstance->mFlags & 0x100u, 0u); // the draw override is gone
        }
        // A mode passed by the caller wins over the part's own shadow mode: 3 is seen instead of
        // 7.
        const uint8_t forced = 3;
        PickPartAlongRay({plain, shadowed}, start, direction, point, normal, &index, &mode2, &forced);
        EXPECT_EQ(seenShadowed, 3);
        // With no candidates the answer is null, even though the scripted world would report a hit
        // in the first round.
        EXPECT_EQ(PickPartAlongRay({}, start, direction, point, normal, &index, &mode2, nullptr), nullptr);
    }
}

TEST(Picking, SnapPartsOnARayAndByDistance)
{
    RelateAll relate;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    cEditorRigblock* other = tree.Make();
    for (cEditorRigblock* p : {part, other})
    {
        // This edge size gives a reach of 0.2, which the distances further down are chosen around.
        p->mEdgeSize = 0.2f;
        tree.mModel->AddRigblock(p);
    }
    Place(part, 5, 5, 5);
    Place(other, 1, 0, 0);
    float out[3] = {9, 9, 9};
    const float start[3] = {0, 0, 0};
    const float away[3] = {-1, 0, 0};
    EXPECT_EQ(FindSnapPartOnRay(part, nullptr, start, away, out), nullptr);
    // At x = 1 this ray is 0.05 above the other part, close enough to snap; the point returned has
    // the part's own x of 1.
    const float towards[3] = {2, 0.1f, 0};
    EXPECT_EQ(FindSnapPartOnRay(part, nullptr, start, towards, out), other);
    EXPECT_EQ(out[0], 1.0f);

    // Within half the reach (0.2 x 1 x 1 / 2) any orientations snap; between half and the whole
    // reach the middle axes must agree.
    Matrix3 turned;
    // A half turn about the X axis: still a proper rotation, but the middle axis now points the
    // opposite way.
    turned.m[4] = -1;
    turned.m[8] = -1;
    other->SetTransform(turned);
    // The reach is 0.2 and its half 0.1. So 0.09 passes whatever the orientation, 0.15 depends on
    // the middle axes, and 0.25 fails even when they agree.
    EXPECT_TRUE(CanSnapTogether(part, other, 0.09f));
    EXPECT_FALSE(CanSnapTogether(part, other, 0.15f));
    other->SetTransform(Matrix3{});
    EXPECT_TRUE(CanSnapTogether(part, other, 0.15f));
    EXPECT_FALSE(CanSnapTogether(part, other, 0.25f));
    // Lies 0.05 from the other part, well within the reach.
    const float near[3] = {1.05f, 0, 0};
    EXPECT_EQ(FindNearestSnapPart(part, near), other);
    tree.mModel->ClearRigblocks();
}

TEST(Picking, LocalGridAndTheVerticalAxis)
{
    PartTestTree tree;
    tree.mModel->SetBoundsWidth(10);
    // Flag 30 switches on the snap to the vertical axis and flag 53 the snap to the candidates'
    // coordinates; the steps below turn them off in turn.
    cEditorRigblock* root = tree.Make({30, 53});
    cEditorRigblock* candidate = tree.Make();
    Place(root, 0.1f, 0.05f, 2);
    Place(candidate, 0.1f, 3, 0);
    float out[3];
    // Without the axis rule the candidate's x (equal) snaps: score 0 at the part's own place.
    root->SetFlag(30, false);
    EXPECT_EQ(SnapToLocalGrid(root, {candidate}, out, 1), 0.0f);
    // Near the axis (0.112 < 10 x 1 x 0.04) the axis wins with |z|.
    root->SetFlag(30, true);
    // The axis wins although the candidate alone scored 0, so the two are not simply compared by
    // the lower score.
    EXPECT_EQ(SnapToLocalGrid(root, {candidate}, out, 1), 2.0f);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 2.0f);
    root->SetFlag(53, false);
    root->SetFlag(30, false);
    // With both flags off nothing may snap, even though the candidate's x still equals the part's.
    EXPECT_EQ(SnapToLocalGrid(root, {candidate}, out, 1), -1.0f);
}

TEST(Picking, StackHeightIgnoresCandidatesTooFarAboveOrBelow)
{
    struct Case
    {
        float dz;
        // For dz = 0.1 the centres are sqrt(0.09 + 0.01) = 0.316 apart, so the score is about
        // 0.0316. A negative value marks a case that must be rejected.
        float score; // |dz| x the distance of the box centres
    };
    // Tolerance 1: only |dz| below 0.2 counts; the candidate sits 0.3 aside.
    const Case cases[] = {{0.1f, 0.1f * std::sqrt(0.09f + 0.01f)}, {-0.15f, 0.15f * std::sqrt(0.09f + 0.0225f)},
                          {0.2f, -1}, {-0.25f, -1}};
    for (const Case& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* part = tree.Make({27});
        cEditorRigblock* other = tree.Make();
        Place(part, 0, 0, 1);
        Place(other, 0.3f, 0, 1 + c.dz);
        float out[3];
        const float score = SnapToStackHeight(part, {other}, out, 1);
        if (c.score < 0)
        {
            EXPECT_EQ(score, -1.0f) << c.dz;
            // A rejected candidate leaves the part at its own height, and that height is still
            // written to the output, which starts uninitialised here.
            EXPECT_EQ(out[2], 1.0f);
        }
        else
        {
            EXPECT_NEAR(score, c.score, 1e-5f) << c.dz;
            EXPECT_NEAR(out[2], 1 + c.dz, 1e-6f);
        }
    }
}

class ScriptedSkins final : public IPartSkins
{
public:
    void SetMaterialForPart(cEditorRigblock*, uint32_t) override {}
    // Answers for kind 0 only; any other kind finds no part.
    cEditorRigblock* FindPartInSkins(int32_t kind, const float*) override { return kind == 0 ? mOwner : nullptr; }
    cEditorRigblock* mOwner = nullptr;
};

TEST(Picking, SegmentChainSnap)
{
    PartTestTree tree;
    cEditorRigblock* limb = tree.Make();
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagBody});
    Place(body, 1, 2, 3);
    ScriptedSkins skins;
    const float p[3] = {0.5f, 0.5f, 0.5f};
    float out[3];
    // Three answers are tried in turn: a part that is no body segment, no part at all, and a body
    // segment. Only the last moves the point; the first two return it as given.
    skins.mOwner = limb;
    SnapToSegmentChain(out, p, &skins);
    EXPECT_EQ(out[0], 0.5f);
    skins.mOwner = nullptr;
    SnapToSegmentChain(out, p, &skins);
    EXPECT_EQ(out[2], 0.5f);
    skins.mOwner = body;
    SnapToSegmentChain(out, p, &skins);
    float centre[3];
    // The expected centre comes from the same helper, so it includes the segment's offset from its
    // position and can be compared exactly.
    Placement::GetSegmentCentre(centre, body);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], centre[i]);
}

TEST(Picking, BodySpanDefaultsStayFiniteOnALevelRay)
{
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    const float start[3] = {0, -5, 2};
    // A level ray never reaches the ground, so the far end cannot come from a ground hit and falls
    // back to a fixed length: -5 + 1000 = 995.
    const float level[3] = {0, 1, 0};
    float nearPoint[3];
    float farPoint[3];
    GetBodySpanAlongRay(part, start, level, nearPoint, farPoint);
    EXPECT_EQ(farPoint[1], 995.0f); // s + 1000 d
    EXPECT_EQ(farPoint[2], 2.0f);
    EXPECT_EQ(nearPoint[1], -5.0f);
    // From z = 2 this ray meets the ground at t = 2. Stopping at 0.99 x 2 = 1.98 gives z = 0.02
    // and y = -5 + 1.98 = -3.02.
    const float down[3] = {0, 1, -1};
    GetBodySpanAlongRay(part, start, down, nearPoint, farPoint);
    EXPECT_NEAR(farPoint[2], 0.02f, 1e-6f); // 0.99 of the way to the ground
    EXPECT_NEAR(farPoint[1], -3.02f, 1e-6f);
}

TEST(Picking, TheCentreLineWinsOverASlotWithBit28)
{
    RelateAll relate;
    struct Case
    {
        std::vector<int> bits;
        float result;
        // Index of the slot chosen, or -1 for the centre line.
        int32_t slot;
        float x;
    };
    // The parent's 0.2 cube: a limit of 0.08 x 10 x 0.2828 = 0.226; the part 0.05 off the centre
    // line, on the line of the +x slot.
    const Case cases[] = {
        {{28, 29}, 0.05f, -1, 0.0f}, {{29}, 0.0f, 0, 0.05f}, {{}, -1, 7, 9}, {{28}, 0.05f, -1, 0.0f}};
    for (const Case& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* parent = tree.Make();
        cEditorRigblock* part = tree.Make();
        for (int bit : c.bits)
            part->SetFlag(bit, true);
        parent->AddChild(part);
        // The +x edge comes first, so it is the slot with index 0 that the second case expects.
        const float edges[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const auto& e : edges)
        {
            RigblockSlot slot;
            slot.mEdgeDirection[0] = slot.mPoint[0] = e[0];
            slot.mEdgeDirection[1] = slot.mPoint[1] = e[1];
            parent->mSlots.push_back(slot);
        }
        Place(part, 0.05f, 0, 0.3f);
        float point[3] = {9, 9, 9};
        Matrix3 orientation;
        int32_t slot = 7;
        EXPECT_NEAR(FindParentAttachment(part, point, orientation, slot, 10, true), c.result, 1e-6f);
        EXPECT_EQ(slot, c.slot);
        EXPECT_NEAR(point[0], c.x, 1e-6f);
        parent->mSlots.clear();
    }
}

TEST(Picking, NearestSegmentCentreAlongTheBodyChain)
{
    PartTestTree tree;
    cEditorRigblock* head = tree.Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* middle = tree.Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* tail = tree.Make({cEditorRigblock::kFlagBody});
    head->AddChild(middle);
    middle->AddChild(tail);
    Place(head, 0, 0, 0);
    Place(middle, 0, 1, 0);
    Place(tail, 0, 2, 0);
    // The search starts at the head and has to follow the children two levels down to reach the
    // tail. All three segments share one orientation and scale, so their centre offsets do not
    // change which is nearest.
    const float nearTail[3] = {0, 2.2f, 0};
    EXPECT_EQ(FindNearestSegmentCentre(nearTail, head), tail);
    const float nearMiddle[3] = {0.3f, 0.9f, 0};
    EXPECT_EQ(FindNearestSegmentCentre(nearMiddle, head), middle);
    EXPECT_EQ(FindNearestSegmentCentre(nearMiddle, nullptr), nullptr);
}

// The body lies between y = -1 and y = 3 along any line; lines along -y hit when mBack is set.
class SlabBody final : public ICreatureBodyLineTest
{
public:
    void TestLineAgainstBody(BodyLineQuery& query, const cEditorRigblock*, const cEditorRigblock*, const float origin[3],
                             const float direction[3]) override
    {
        // Returns without touching the query, so the hit flag stays as the caller set it and the
        // line counts as a miss.
        if (direction[1] < 0 && !mBack)
            return;
        query.mbHit = 1;
        for (int i = 0; i < 3; ++i)
            query.mHitPoint[i] = origin[i];
        // Only the sign of the y direction matters: a line along +y ends on the face at 3, one
        // along -y on the face at -1.
        query.mHitPoint[1] = direction[1] > 0 ? 3.0f : -1.0f;
    }
    bool mBack = true;
};

TEST(Picking, BodySpanFromTheBodyLineTest)
{
    SlabBody body;
    // The slot holds the address of a local object, so it must be cleared before the test returns.
    // The checks below are all EXPECTs, which cannot leave the test before that happens.
    CreatureBodyLineTestSlot() = &body;
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    Place(part, 0.5f, 1, 2);
    const float start[3] = {0, -5, 2};
    const float along[3] = {0, 1, 0};
    float nearPoint[3];
    float farPoint[3];
    // The near point comes from the line along the ray, which hits at 3, and the far point from
    // the line run backwards, which hits at -1. Each is moved inwards by the part's half size.
    GetBodySpanAlongRay(part, start, along, nearPoint, farPoint);
    const float u = part->GetHalfSize();
    EXPECT_FLOAT_EQ(nearPoint[1], 3 - u); // the hit ahead less the half size
    EXPECT_FLOAT_EQ(farPoint[1], -1 + u);
    EXPECT_EQ(nearPoint[0], 0.0f); // on the ray, at its point nearest the part
    // The line ahead still hits, but with the backward one missing both ends fall back to the
    // defaults, the ray's start and its 1000-fold end. One hit alone is not used.
    body.mBack = false;
    GetBodySpanAlongRay(part, start, along, nearPoint, farPoint);
    EXPECT_EQ(nearPoint[1], -5.0f);
    EXPECT_EQ(farPoint[1], 995.0f);
    CreatureBodyLineTestSlot() = nullptr;
}

} // namespace
