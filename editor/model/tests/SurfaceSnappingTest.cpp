/*
 * Checks how a part finds a surface under a ray and moves onto it, from single casts up to
 * snapping beside related parts. World rays are answered by lambdas set on mWorld and skin rays by
 * the hits scripted in mSkins, and both record what they were asked. The later tests check the
 * scores by which neighbour rules compete. Outputs are filled beforehand with recognisable values,
 * so a test can tell an untouched output from a written one.
 */
#include "editor/model/placement/SurfaceSnapping.h"

#include "editor/model/EditorCallbackTable.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/model/tests/support/ScriptedPartSkins.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "graphics/core/maths/Matrix.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SurfaceSnapping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTree.mModel->SetBoundsWidth(10);
        mPart = mTree.Make();
        mWorld.Attach(*mPart);
        mTree.mModel->AddRigblock(mPart);
    }
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    // Without a scripted hit a skin kind reports a miss, so tests that leave this empty exercise
    // the world ray alone.
    ScriptedPartSkins mSkins;
    cEditorRigblock* mPart = nullptr;
};

TEST_F(SurfaceSnapping, AMissedRayLeavesTheOutputsAsPassed)
{
    float point[3] = {7, 8, 9}, normal[3] = {0, 1, 0};
    int32_t contact = 42;
    uint8_t pick = 5;
    const float origin[3] = {0, 0, 0}, direction[3] = {0, 1, 0};
    EXPECT_EQ(CastSurfaceRay(mPart, nullptr, origin, direction, point, normal, &pick, &contact), nullptr);
    EXPECT_EQ(point[0], 7.0f);
    EXPECT_EQ(point[2], 9.0f);
    EXPECT_EQ(normal[1], 1.0f);
    EXPECT_EQ(contact, 42);
    // The pick byte is the exception among the outputs: it is cleared even though the ray missed.
    EXPECT_EQ(pick, 0);
    // An ordinary part sends one ray; the special-surface case sends five.
    ASSERT_EQ(mWorld.mRayQueries.size(), 1u);
    EXPECT_EQ(mWorld.mRayQueries[0].mHitGroups, mWorld.TagMask(kSurfaceCollisionGroup));
    EXPECT_EQ(mWorld.mRayQueries[0].mIgnoreGroups, mWorld.TagMask(kExcludedCollisionGroup));
}

TEST_F(SurfaceSnapping, ASpecialSurfaceAveragesTheNormalsOfTheRaysThatHit)
{
    // Along +y the side offsets are 0.2 (0.02 x width 10) along x and along z; the rays offset
    // towards +x and +z hit, the central one and the other two miss.
    mPart->mbSpecialSurface = 1;
    // The lambda names no owner object, which is why the cast can return null although two of its
    // rays hit.
    mWorld.mRayAnswer = [](const float* start, const float*, const EditorRayQuery&, EditorRayHit& hit) {
        if (start[0] > 0.1f)
            hit.mNormal[0] = 1;
        else if (start[2] > 0.1f)
            hit.mNormal[2] = 1;
        else
            return false;
        return true;
    };
    float point[3] = {7, 8, 9}, normal[3] = {0, 1, 0};
    int32_t contact = 42;
    const float origin[3] = {0, 0, 0}, direction[3] = {0, 1, 0};
    EXPECT_EQ(CastSurfaceRay(mPart, nullptr, origin, direction, point, normal, nullptr, &contact), nullptr);
    EXPECT_EQ(mWorld.mRayQueries.size(), 5u);
    // The caller's normal (0,1,0) stays in the sum when the central ray misses. Adding (1,0,0) and
    // (0,0,1) gives (1,1,1), divided by 3 and not brought back to unit length.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(normal[i], 1.0f / 3.0f);
    // Point and contact stay as passed: hits of the side rays contribute to the normal only.
    EXPECT_EQ(point[1], 8.0f);
    EXPECT_EQ(contact, 42);
}

TEST_F(SurfaceSnapping, ASegmentPartMeetsSkinsOnly)
{
    cEditorRigblock* other = mTree.Make();
    mWorld.mRayAnswer = [other](const float*, const float*, const EditorRayQuery&, EditorRayHit& hit) {
        hit.mpOwnerObject = other;
        hit.mPoint[2] = 1;
        return true;
    };
    cEditorRigblock* owner = mTree.Make();
    // The skin hit is scripted for kind 0, the kind the segment will look up, at distance 5 so
    // that it loses to the world's hit at 1 in the first call.
    mSkins.mHits[0] = {{0, 0, 5}, {0, 0, 1}, 5};
    mSkins.mOwners[0] = owner;
    const float origin[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
    float point[3] = {0, 0, 0}, normal[3] = {0, 0, 0};

    // A plain part: the part's hit at distance 1 is nearer than the skin's at 5.
    EXPECT_EQ(FindSurface(mPart, origin, direction, &mSkins, point, normal, nullptr, nullptr, nullptr), other);
    EXPECT_EQ(point[2], 1.0f);

    // Queries of the first call must be dropped, or the check that a segment casts no world ray
    // would see them.
    mWorld.mRayQueries.clear();
    mPart->SetFlag(cEditorRigblock::kFlagSegment, true); // a segment's surface kind is 0
    EXPECT_EQ(FindSurface(mPart, origin, direction, &mSkins, point, normal, nullptr, nullptr, nullptr), owner);
    EXPECT_TRUE(mWorld.mRayQueries.empty());
    EXPECT_EQ(point[2], 5.0f);
    ASSERT_FALSE(mSkins.mLookups.empty());
    EXPECT_EQ(mSkins.mLookups.back(), 0);
}

TEST_F(SurfaceSnapping, AHitOutsideTheVolumeMovesOnlyTheFallback)
{
    cEditorRigblock* surface = mTree.Make();
    mTree.mModel->AddRigblock(surface);
    // The fallback takes over only the coordinates named in each row. In the first, the hit
    // (6,0,0) gives x and y, so (1,1,0.5) becomes (6,0,0.5). In the last, the fallback's x of 9 is
    // already outside, so the hit's 6 is not taken.
    const struct
    {
        float hit[3];
        float fallbackIn[3];
        float fallbackOut[3];
    } cases[] = {
        {{6, 0, 0}, {1, 1, 0.5f}, {6, 0, 0.5f}},   // beyond the radius: x and y
        {{0, 0, 3}, {1, 1, 0.5f}, {1, 1, 3}},      // above the ceiling: z
        {{0, 0, -3}, {1, 1, 0.5f}, {0, 0, 0.5f}},  // below the floor: x and y
        {{6, 0, 0}, {9, 0, 0}, {9, 0, 0}},         // a fallback outside stays
    };
    for (const auto& c : cases)
    {
        mWorld.mRayAnswer = [&](const float*, const float*, const EditorRayQuery&, EditorRayHit& hit) {
            hit.mpOwnerObject = surface;
            for (int i = 0; i < 3; ++i)
                hit.mPoint[i] = c.hit[i];
            hit.mNormal[2] = 1;
            return true;
        };
        float fallback[3] = {c.fallbackIn[0], c.fallbackIn[1], c.fallbackIn[2]};
        const float origin[3] = {0, 0, 10}, direction[3] = {0, 0, -1};
        // True means the part did not end up on a surface: although the ray hit one, the part gets
        // no parent and its height stays 0.
        EXPECT_TRUE(PlaceOnSurface(mPart, nullptr, origin, direction, nullptr, fallback, nullptr));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fallback[i], c.fallbackOut[i]) << i;
        EXPECT_EQ(mPart->GetParent(), nullptr);
        EXPECT_EQ(mPart->mPosition[2], 0.0f);
    }
}

TEST_F(SurfaceSnapping, ASurfaceChangePlaysItsEffectAndReparents)
{
    // Declared before the player's scope guard, so it is destroyed after it: the player is
    // released while this manager is still published.
    FakeEffectsManager effects;
    auto* player = new cEditorEffectPlayer;
    player->AddRef();
    SetEditorEffectPlayer(player);
    // A guard rather than closing statements, because a failed ASSERT returns from the test early
    // and the global player must be taken down even then.
    const Zo::Test::tOnScopeEnd restorePlayer{[&] {
        SetEditorEffectPlayer(nullptr);
        player->Release();
    }};
    cEditorRigblock* surface = mTree.Make();
    mTree.mModel->AddRigblock(surface);
    bool hits = true;
    mWorld.mRayAnswer = [&](const float*, const float*, const EditorRayQuery&, EditorRayHit& hit) {
        if (!hits)
            return false;
        hit.mpOwnerObject = surface;
        hit.mPoint[0] = 1;
        hit.mPoint[2] = 0.5f;
        hit.mNormal[2] = 1;
        return true;
    };
    const float origin[3] = {1, 0, 10}, direction[3] = {0, 0, -1};
    float fallback[3] = {0, 0, 0};
    // False goes with a successful placement: the part takes the hit's position and hangs under
    // the surface's owner.
    EXPECT_FALSE(PlaceOnSurface(mPart, nullptr, origin, direction, nullptr, fallback, nullptr));
    EXPECT_EQ(mPart->GetParent(), surface);
    EXPECT_EQ(mPart->mPosition[0], 1.0f);
    EXPECT_EQ(mPart->mPosition[2], 0.5f);
    ASSERT_EQ(effects.mMade.size(), 1u);
    EXPECT_EQ(effects.mMade[0]->mId, 0x03F1BF58u);

    // Again on the same part: no change, no effect.
    EXPECT_FALSE(PlaceOnSurface(mPart, nullptr, origin, direction, nullptr, fallback, nullptr));
    EXPECT_EQ(effects.mMade.size(), 1u);

    // Losing the surface is also a change: the part is unparented and a second effect with a
    // different id is made.
    hits = false;
    EXPECT_TRUE(PlaceOnSurface(mPart, nullptr, origin, direction, nullptr, fallback, nullptr));
    EXPECT_EQ(mPart->GetParent(), nullptr);
    ASSERT_EQ(effects.mMade.size(), 2u);
    EXPECT_EQ(effects.mMade[1]->mId, 0x03F1BF59u);
    // The effect for leaving the surface is placed at x = 1, where the part had been sitting.
    EXPECT_EQ(effects.mMade[1]->mTransform.mPosition[0], 1.0f);
}

TEST_F(SurfaceSnapping, AnAgreeingNeighbourKeepsTheOrientation)
{
    // Both parts get the same turn of 0.5 radians, so their axes agree fully and the snap has to
    // hand back that same matrix. A turned frame also shows that offsets are measured along the
    // neighbour's rows, not the world axes.
    Matrix3 turned;
    const float z[3] = {0, 0, 1};
    Matrix3FromAngleAxis(turned, z, 0.5f);
    cEditorRigblock* neighbour = mTree.Make();
    mPart->SetTransform(turned);
    neighbour->SetTransform(turned);
    // 0.1 across the neighbour's row 0, 1 along its row 1.
    float p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = 0.1f * turned.Row(0)[i] + 1.0f * turned.Row(1)[i];
    mPart->SetPosition(p);
    const tEditorVector<cEditorRigblock*> candidates{neighbour};
    float out[3];
    Matrix3 m;
    const float score = FindAlignedNeighbourSnap(mPart, candidates, out, m, 1.2f);
    // c = 1, |a| = 0.1, distance sqrt(1.01).
    EXPECT_NEAR(score, 0.1f * std::sqrt(1.01f), 1e-5f);
    // The snap removes the 0.1 across the neighbour and keeps the 1 along it, which leaves exactly
    // its row 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], turned.Row(1)[i], 1e-5f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], turned.m[i], 1e-5f) << i;

    // Too far sideways (0.3 > 0.2 x 1.2): nothing qualifies.
    for (int i = 0; i < 3; ++i)
        p[i] = 0.3f * turned.Row(0)[i] + 1.0f * turned.Row(1)[i];
    mPart->SetPosition(p);
    // Here -1 means that no candidate qualified; real scores in these tests are positive.
    EXPECT_EQ(FindAlignedNeighbourSnap(mPart, candidates, out, m, 1.2f), -1.0f);
}

TEST_F(SurfaceSnapping, ARayInTheMirrorPlaneIsNudgedOffIt)
{
    // A dx smaller than 0.001 is widened to that size. A non-zero dx keeps its sign, as -0.0005
    // becomes -0.001. A zero dx takes the sign of the part's side, and side 0 counts as positive.
    const struct
    {
        int32_t side;
        float dx;
        float expectedX;
    } cases[] = {{0, 0, 0.001f}, {-1, 0, -0.001f}, {1, 0.0005f, 0.001f}, {0, -0.0005f, -0.001f}};
    const float origin[3] = {0, 0, 5};
    for (const auto& c : cases)
    {
        mSkins.mRays.clear();
        mPart->mSide = c.side;
        // No skin hit is scripted, so the snap fails in every row; only the ray it sent is of
        // interest.
        EXPECT_FALSE(SnapToSkin(mPart, origin, c.dx, 0, -1, &mSkins, false, 10));
        ASSERT_EQ(mSkins.mRays.size(), 1u);
        // The skins receive a unit direction. With dy = 0 and dz = -1 the length before scaling is
        // sqrt(1 + x * x), using the nudged x.
        const float length = std::sqrt(1 + c.expectedX * c.expectedX);
        EXPECT_FLOAT_EQ(mSkins.mRays[0].mDirection[0], c.expectedX / length);
        EXPECT_FLOAT_EQ(mSkins.mRays[0].mDirection[2], -1 / length);
        EXPECT_EQ(mSkins.mRays[0].mKind, 0);
    }
}

TEST_F(SurfaceSnapping, SnapToSkinMovesOntoTheNearHitAndHangsUnderItsOwner)
{
    cEditorRigblock* owner = mTree.Make();
    mSkins.mHits[0] = {{0.5f, 0, 1}, {0, 0, 1}, 4};
    mSkins.mOwners[0] = owner;
    const float origin[3] = {0.5f, 0, 5};
    // The limit applies to the distance from the part's position to the hit, not along the ray.
    // From (0,0,0) to (0.5,0,1) that is sqrt(1.25) = 1.118, so 1.0 refuses and 1.2 accepts, while
    // the ray's origin is 4 away. A refused snap leaves the part without a parent.
    EXPECT_FALSE(SnapToSkin(mPart, origin, 0.1f, 0, -1, &mSkins, false, 1.0f)); // 1.118 away
    EXPECT_EQ(mPart->GetParent(), nullptr);
    EXPECT_TRUE(SnapToSkin(mPart, origin, 0.1f, 0, -1, &mSkins, false, 1.2f));
    EXPECT_EQ(mPart->mPosition[0], 0.5f);
    EXPECT_EQ(mPart->mPosition[2], 1.0f);
    EXPECT_EQ(mPart->mStoredPoint[2], 1.0f);
    EXPECT_EQ(mPart->GetParent(), owner);
}

// Kinds the relation callback answers for: 26 (alignment) when sAlignRelates, 28 (the
// parent's centre line) always.
bool sAlignRelates = true;
// The callback table takes a plain function, which cannot capture, so the test switches the
// alignment rule through the file-level flag.
bool RelatesForTie(const cEditorRigblock*, const cEditorRigblock*, uint32_t kind)
{
    return kind == 28 || (kind == 26 && sAlignRelates);
}

TEST(NeighbourSnap, TheSlotRuleWinsATieButSetsTheSlotOnlyAlone)
{
    // The alignment rule scores 1 x 0.125 x 0.375 (offsets 0.125, 0.25, 0.25 from the
    // neighbour); the centre-line rule scores the part's 0.046875 from the parent's centre.
    FakeEditorModelWorld world;
    PartTestTree tree;
    cEditorRigblock* parent = tree.Make();
    EditorInstance* box = world.Attach(*parent);
    const float big[6] = {-1, -1, -1, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        box->mBox[i] = big[i];
    cEditorRigblock* part = tree.Make({28});
    cEditorRigblock* neighbour = tree.Make();
    for (cEditorRigblock* p : {parent, part, neighbour})
        tree.mModel->AddRigblock(p);
    parent->AddChild(part);
    parent->AddChild(neighbour);
    // The coordinates are binary fractions, so both scores come out exact and can tie under ==.
    // The neighbour's offset has length sqrt(0.015625 + 0.0625 + 0.0625) = 0.375, times 0.125 is
    // 0.046875; the parent's centre is 1.0 - 0.953125 = 0.046875 away.
    const float p0[3] = {0.5f, 1.0f, 0.5f}, n0[3] = {0.375f, 0.75f, 0.25f}, q0[3] = {0.5f, 0.953125f, 0.5f};
    part->SetPosition(p0);
    neighbour->SetPosition(n0);
    parent->SetPosition(q0);
    cEditorCallbackTable* table = GetEditorCallbackTable();
    const auto saved = table->mRelatesTo;
    table->mRelatesTo = &RelatesForTie;
    {
        const tEditorVector<cEditorRigblock*> row{neighbour};
        float at[3];
        Matrix3 m;
        // Confirms the alignment score on its own first; without an exact tie the cases below
        // would not test the tie rule.
        ASSERT_EQ(FindAlignedNeighbourSnap(part, row, at, m, 1.2f), 0.046875f); // the tie
    }

    // The place is the same in both rows; only the slot differs. With both rules relating it
    // becomes -2, and with the centre line alone -1.
    const struct
    {
        bool align;
        int32_t slot;
    } cases[] = {{true, -2}, {false, -1}};
    for (const auto& c : cases)
    {
        sAlignRelates = c.align;
        // Starting from 7, which neither row expects, shows that the call writes the slot in both.
        part->SetParentSurfaceIndex(7);
        float out[3];
        Matrix3 m;
        EXPECT_EQ(SnapToRelatedParts(part, nullptr, part->mBaseOrientation, out, m, true), 0.046875f);
        // The centre line's place: the parent's x and y, the part's own height.
        EXPECT_EQ(out[0], 0.5f);
        EXPECT_EQ(out[1], 0.953125f);
        EXPECT_EQ(out[2], 0.5f);
        EXPECT_EQ(part->GetParentSurfaceIndex(), c.slot) << c.align;
    }
    table->mRelatesTo = saved;
}

} // namespace
