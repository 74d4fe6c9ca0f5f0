// The built creature as the animation runtime reads it: its key, its rig's description, and the
// rig held for exactly as long as the view lives.
#include "bake/model/BuiltCreatureModel.h"

#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

namespace {

TEST(BuiltCreatureModelTest, TheViewDescribesItsRigUnderItsKeyAndHoldsTheRigWhileItLives)
{
    auto* rig = new Skinner::cSkinPartData;
    rig->AddRef();
    rig->mHeader[0] = 0x9EA3031Au;
    rig->mRecords.resize(3);
    const Zo::ResourceKey key{0x6E76B39Au, 0x2B978C46u, 0x40626200u};

    auto* model = new cBuiltCreatureModel(key, *rig);
    EXPECT_EQ(model->AddRef(), 1);
    EXPECT_EQ(rig->GetRefCount(), 2);
    EXPECT_EQ(model->GetResourceKey().mInstance, 0x6E76B39Au);
    EXPECT_EQ(model->GetResourceKey().mGroup, 0x40626200u);
    const CreatureModelDescription& d = model->GetDescription();
    EXPECT_EQ(d.instanceId, 0x6E76B39Au);
    EXPECT_EQ(d.groupId, 0x40626200u);
    EXPECT_EQ(d.modelTypeId, 0x9EA3031Au);
    EXPECT_EQ(d.blockRecords.size(), 3 * kModelBlockRecordSize);
    EXPECT_EQ(d.blockRecords.data(), reinterpret_cast<const uint8_t*>(rig->mRecords.data()));

    EXPECT_EQ(model->AddRef(), 2);
    EXPECT_EQ(model->Release(), 1);
    EXPECT_EQ(rig->GetRefCount(), 2);
    EXPECT_EQ(model->Release(), 0); // the view goes, and its hold on the rig with it
    EXPECT_EQ(rig->GetRefCount(), 1);
    rig->Release();
}

} // namespace
