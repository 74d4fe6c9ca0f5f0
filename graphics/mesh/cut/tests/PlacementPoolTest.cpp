/*
 * Checks the placement pool's reuse of freed records and the way a transform pair works out its
 * world transform from a parent. The pool threads its free records into a list through mLink, with
 * FreeHead as the start and 0 as the end mark, so the order of Remove calls decides which number
 * the next Add returns. For the pair, mLocal, the parent and the mInherit flags go into Update,
 * and mWorld comes out.
 */
#include "graphics/mesh/cut/PlacementPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using OV::PlacementPool;
using OV::PlacementRecord;
using OV::TransformPair;

TEST(PlacementPool, AddTakesTheFreeHeadOrAppends)
{
    PlacementPool pool;
    TransformPair pair;
    const float at[3] = {1, 2, 3};
    pair.mLocal.SetPosition(at);
    pair.mInherit = TransformPair::kInheritPosition;
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(pool.Add(pair), i) << "head 0 appends";
    EXPECT_EQ(pool.LiveCount(), 5);
    ASSERT_TRUE(pool.Remove(1));
    ASSERT_TRUE(pool.Remove(3));
    // The record freed last is the first to be reused: head 3 links to 1, and 1 ends the list.
    EXPECT_EQ(pool.FreeHead(), 3);
    EXPECT_EQ(pool.Records()[3].mLink, 1);
    EXPECT_EQ(pool.LiveCount(), 3);

    pair.mInherit = TransformPair::kInheritScale;
    EXPECT_EQ(pool.Add(pair), 3);
    EXPECT_EQ(pool.FreeHead(), 1) << "record 3's link";
    const PlacementRecord& record = pool.Records()[3];
    // The link doubles as the state: a record in use holds this mark instead of the number of a
    // free one.
    EXPECT_EQ(record.mLink, PlacementRecord::kInUse);
    EXPECT_EQ(record.mPair.mInherit, TransformPair::kInheritScale);
    EXPECT_EQ(record.mPair.mLocal.mPosition[2], 3.0f);
    EXPECT_EQ(pool.Add(pair), 1);
    EXPECT_EQ(pool.FreeHead(), 0);
    // With the list used up, the pool grows again: numbers 0 to 4 are taken, so the next is 5.
    EXPECT_EQ(pool.Add(pair), 5);
    EXPECT_EQ(pool.LiveCount(), 6);

    // Record 0 is freed but never handed out again; numbers not in use cannot be removed.
    EXPECT_TRUE(pool.Remove(0));
    EXPECT_FALSE(pool.Remove(0));
    EXPECT_FALSE(pool.Remove(6));
    EXPECT_FALSE(pool.Remove(-1));
    // Head 0 means an empty list, so a freed record 0 cannot be told from none and the next Add
    // appends.
    EXPECT_EQ(pool.FreeHead(), 0);
    EXPECT_EQ(pool.Add(pair), 6);
}

// Fills a matrix row by row; m must hold at least nine values.
Matrix3 Rows(std::vector<float> m)
{
    Matrix3 out;
    for (int i = 0; i < 9; ++i)
        out.m[i] = m[size_t(i)];
    return out;
}

TEST(TransformPair, UpdateTakesWhatTheFlagsInherit)
{
    // Local: scale 3, position (1, 2, 3), a quarter turn about z; parent: scale 2, position
    // (10, 20, 30), a quarter turn about x.
    const Matrix3 aboutZ = Rows({0, 1, 0, -1, 0, 0, 0, 0, 1});
    const Matrix3 aboutX = Rows({1, 0, 0, 0, 0, 1, 0, -1, 0});
    Transform parent;
    parent.SetScale(2);
    const float parentAt[3] = {10, 20, 30};
    parent.SetPosition(parentAt);
    parent.SetRotation(aboutX);
    TransformPair pair;
    pair.mLocal.SetScale(3);
    const float localAt[3] = {1, 2, 3};
    pair.mLocal.SetPosition(localAt);
    pair.mLocal.SetRotation(aboutZ);

    // What mWorld should hold after one Update with the given flags; an inherit of 3 sets both.
    struct Case
    {
        int32_t inherit;
        float scale;
        std::vector<float> position;
        uint16_t flags;
        uint16_t changes;
    };
    const Case cases[] = {
        // Only the parent's scale, the local position and the rotation product.
        {0, 2, {1, 2, 3}, Transform::kFlagPosition | Transform::kFlagRotation, 3},
        {TransformPair::kInheritScale, 6, {1, 2, 3}, 0x7, 4},
        {TransformPair::kInheritPosition, 2, {11, 22, 33}, Transform::kFlagPosition | Transform::kFlagRotation, 4},
        {3, 6, {11, 22, 33}, 0x7, 5},
    };
    // aboutZ x aboutX, row by row.
    const std::vector<float> product = {0, 0, 1, -1, 0, 0, 0, -1, 0};
    for (const Case& c : cases) {
        // One pair serves all cases, yet the change counts do not pile up, so each Update has to
        // start mWorld afresh.
        pair.mInherit = c.inherit;
        pair.Update(parent);
        const Transform& w = pair.mWorld;
        EXPECT_EQ(w.mScale, c.scale) << c.inherit;
        EXPECT_EQ(std::vector<float>(w.mPosition, w.mPosition + 3), c.position) << c.inherit;
        EXPECT_EQ(std::vector<float>(w.mRotation.m, w.mRotation.m + 9), product) << c.inherit;
        EXPECT_EQ(w.mFlags, c.flags) << c.inherit;
        EXPECT_EQ(w.mChangeCount, c.changes) << c.inherit;
    }

    // A parent without rotation: flags 0 give its scale and the local position and rotation.
    Transform unturned;
    unturned.SetScale(2);
    unturned.SetPosition(parentAt);
    pair.mInherit = 0;
    pair.Update(unturned);
    EXPECT_EQ(pair.mWorld.mScale, 2.0f);
    EXPECT_EQ(std::vector<float>(pair.mWorld.mPosition, pair.mWorld.mPosition + 3), std::vector<float>({1, 2, 3}));
    EXPECT_EQ(std::vector<float>(pair.mWorld.mRotation.m, pair.mWorld.mRotation.m + 9),
              std::vector<float>(aboutZ.m, aboutZ.m + 9));

    // Rotation from the parent alone; neither gives the identity without a flag.
    TransformPair bare;
    bare.Update(parent);
    EXPECT_EQ(std::vector<float>(bare.mWorld.mRotation.m, bare.mWorld.mRotation.m + 9),
              std::vector<float>(aboutX.m, aboutX.m + 9));
    // One change for the scale and one for the rotation; the local position was never set and adds
    // none.
    EXPECT_EQ(bare.mWorld.mChangeCount, 2);
    bare.Update(Transform());
    EXPECT_EQ(bare.mWorld.mFlags, 0);
    EXPECT_EQ(bare.mWorld.mChangeCount, 1);
    EXPECT_EQ(std::vector<float>(bare.mWorld.mRotation.m, bare.mWorld.mRotation.m + 9),
              std::vector<float>({1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

} // namespace
