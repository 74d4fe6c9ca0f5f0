// The baker's bounds check makes the default data's sample parts as the editor makes them, over
// the block data manager's part world. Expected from Editor/Blocks/*.txt: of the sample
// creature's parts only the head's list names a deform channel (one, "headwidth", range -0.5 to
// 1), whose handle rests at weight 0; the leg, tail and foot name none. A part made without its
// model instance has no live handles and no saved weights, so none either.
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/EditorPartSource.h"

#include "editor/model/EditorSingletons.h"
#include "app/resources/tests/DefaultPropertyLists.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <gtest/gtest.h>

namespace {

using BlockData::cEditorPartSource;
using BlockData::sPartHandleRecord;

constexpr uint32_t kHead = 0x7B1C0002u, kTail = 0x7B1C0003u, kLeg = 0x7B1C0004u, kFoot = 0x7B1C0005u;

class BakerPartSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadDefaultPropertyLists(mLists, {0x40606000u, 0x40616000u, 0x40626000u, 0x40636000u, 0x40646000u},
                                 "Editor.package");
        SetPropertyManager(&mLists);
        mModels = new cModelWorldManager;
        mModels->AddRef();
        SetModelManager(mModels);
        mPreviousBlocks = GetBlockDataManager();
        mBlocks = new BlockData::cBlockDataManager;
        mBlocks->AddRef();
        // The manager makes its part world in the program's model world manager.
        mBlocks->Initialize();
        SetBlockDataManager(mBlocks);
    }
    void TearDown() override
    {
        SetBlockDataManager(mPreviousBlocks);
        mBlocks->Shutdown();
        mBlocks->Release();
        SetModelManager(nullptr);
        mModels->Shutdown();
        mModels->Release();
    }
    KernelTest::FakePropertyManager mLists;
    cModelWorldManager* mModels = nullptr;
    BlockData::cBlockDataManager* mBlocks = nullptr;
    IBlockDataManager* mPreviousBlocks = nullptr;
};

TEST_F(BakerPartSource, TheSamplePartsAreMadeWithTheirDeformHandlesAndLetGo)
{
    cModelWorld* world = mModels->GetWorld(BlockData::kPartWorldId);
    ASSERT_NE(world, nullptr);
    const auto models = [world]() { return world->CountSceneModels() + world->CountDetachedModels(); };
    const int32_t before = models();
    struct sCase
    {
        Zo::ResourceKey mKey;
        uint32_t mFlags;
        bool mbMade;
        int32_t mHandles;
    };
    const sCase cases[] = {
        {{kHead, 0, 0x40616000u}, BlockData::kBoundsCheckPartFlags, true, 1},
        {{kHead, 0, 0x40616000u}, 0u, true, 0},
        {{kTail, 0, 0x40626000u}, BlockData::kBoundsCheckPartFlags, true, 0},
        {{kLeg, 0, 0x40636000u}, BlockData::kBoundsCheckPartFlags, true, 0},
        {{kFoot, 0, 0x40646000u}, BlockData::kBoundsCheckPartFlags, true, 0},
        // No block list of this key: no part.
        {{0x7B1C0099u, 0, 0x40616000u}, BlockData::kBoundsCheckPartFlags, false, 0},
        {{kHead, 0, 0}, BlockData::kBoundsCheckPartFlags, false, 0},
    };
    cEditorPartSource source;
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.mKey.mGroup << "!" << c.mKey.mInstance << " flags "
                                        << c.mFlags);
        void* part = source.CreatePart(c.mKey, c.mFlags);
        ASSERT_EQ(part != nullptr, c.mbMade);
        if (!part)
            continue;
        EXPECT_EQ(source.GetLivePartCount(), 1);
        // With its instance, the part's model is a model of the part world.
        EXPECT_EQ(models() > before, (c.mFlags & BlockData::kPartFlagWithInstance) != 0);
        sPartHandleRecord records[BlockData::kMaxBoundsCheckHandles];
        for (sPartHandleRecord& record : records)
            record.mValue = 9.0f;
        EXPECT_EQ(source.GetHandles(part, records, BlockData::kMaxBoundsCheckHandles), c.mHandles);
        // The handles' weights over the first records; the rest keep what they held.
        for (int32_t i = 0; i < BlockData::kMaxBoundsCheckHandles; ++i)
            EXPECT_EQ(records[i].mValue, i < c.mHandles ? 0.0f : 9.0f) << i;
        EXPECT_EQ(records[0].mScale, 1.0f);
        // At most the records given are written.
        EXPECT_EQ(source.GetHandles(part, records, 0), 0);
        source.ReleasePart(part);
        EXPECT_EQ(source.GetLivePartCount(), 0);
        EXPECT_EQ(models(), before);
    }
}

} // namespace
