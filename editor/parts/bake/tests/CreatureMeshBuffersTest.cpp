/*
 * Checks the intrusive reference count and the copy constructor of the mesh buffer set. A new set
 * starts at 0 references, AddRef and Release return the updated count, and the Release that
 * reaches 0 destroys the object, so the tests create sets with new and end them through Release.
 */
#include "editor/parts/bake/CreatureMeshBuffers.h"

#include <gtest/gtest.h>

namespace {

TEST(CreatureMeshBuffers, FreshSetIsEmptyAndCountsItsReferences)
{
    auto* buffers = new cCreatureMeshBuffers;
    EXPECT_EQ(buffers->GetRefCount(), 0);
    EXPECT_TRUE(buffers->mIndices.empty() && buffers->mPositions.empty() && buffers->mNormals.empty() &&
                buffers->mTangents.empty() && buffers->mTexCoords.empty() && buffers->mBoneIndices.empty() &&
                buffers->mBoneWeights.empty() && buffers->mBoneCodes.empty());
    EXPECT_EQ(buffers->mIndices.capacity(), 0u);
    EXPECT_EQ(buffers->AddRef(), 1);
    EXPECT_EQ(buffers->AddRef(), 2);
    EXPECT_EQ(buffers->Release(), 1);
    EXPECT_EQ(buffers->GetRefCount(), 1);
    EXPECT_EQ(buffers->Release(), 0); // destroyed (the sanitizer sees a leak or a double free otherwise)
}

TEST(CreatureMeshBuffers, CopyTakesEveryArrayAndStartsUncounted)
{
    auto* buffers = new cCreatureMeshBuffers;
    buffers->AddRef();
    buffers->mIndices = {0, 1, 2};
    buffers->mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    buffers->mBoneIndices = {{3, 6, 0, 0}, {0, 0, 0, 0}, {9, 0, 0, 0}};
    buffers->mBoneCodes = {1, 5};
    buffers->mMaterialId = 0x1234;
    auto* copy = new cCreatureMeshBuffers(*buffers);
    // The count stays with its object: the source holds 1 here, yet the copy starts at 0 and needs
    // its own AddRef.
    EXPECT_EQ(copy->GetRefCount(), 0);
    copy->AddRef();
    EXPECT_EQ(copy->mIndices, buffers->mIndices);
    EXPECT_EQ(copy->mPositions, buffers->mPositions);
    EXPECT_EQ(copy->mBoneIndices, buffers->mBoneIndices);
    EXPECT_EQ(copy->mBoneCodes, buffers->mBoneCodes);
    EXPECT_EQ(copy->mMaterialId, 0x1234u);
    // Equal contents at different addresses: the copy owns its storage, so either set may be
    // released first.
    EXPECT_NE(copy->mIndices.data(), buffers->mIndices.data());
    EXPECT_EQ(buffers->Release(), 0);
    EXPECT_EQ(copy->Release(), 0);
}

} // namespace
