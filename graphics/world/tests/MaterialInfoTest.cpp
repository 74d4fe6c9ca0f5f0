/*
 * Attaches small data blocks and texture sets to materials and checks what can be seen of them
 * afterwards. Applying a material writes payload pointers into shader data slots shared by the
 * whole program, so the tests read those slots back and bracket one apply with a scope push and
 * pop. Merging two materials and cloning an entry are checked through payload addresses, bytes and
 * texture use counts. The last tests work on a bare texture set: its eight slots and the option
 * bits of each slot.
 */
#include "GraphicsWorldFixture.h"

#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>
#include <vector>

namespace {

// The test itself stands for the starting use. With a start of 1, a set that gives its use back
// returns the count to 1 and not to 0, which matters for objects on the stack.
struct TestTexture final : cTexture
{
    explicit TestTexture(int32_t uses) { mUseCount = uses; }
};

using MaterialInfoTest = GraphicsWorldFixture;

// The bytes run on from the low byte of the id, so payloads differ between ids: 518 starts at 6,
// 690 at 178. The vector ends with this function, so the payload must not point into it.
cMIDataBlock* Block(uint16_t id, uint16_t size)
{
    std::vector<uint8_t> bytes(size);
    for (uint16_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i + id);
    return new cMIDataBlock(id, size, bytes.data());
}

TEST_F(MaterialInfoTest, FindDataSeesTheTextureSetOnceAdded)
{
    cMaterialInfo info;
    info.AddData(Block(518, 256));
    EXPECT_EQ(info.FindData(525), -1);
    // The return value is the index of the new entry, the same number that the search for 525
    // gives next.
    EXPECT_EQ(info.AddData(new cMITextureSetData), 1);
    EXPECT_EQ(info.FindData(525), 1);
    EXPECT_EQ(info.FindData(518), 0);
}

TEST_F(MaterialInfoTest, ApplyInsideAScopeIsUndoneByThePop)
{
    cMaterialInfo info;
    info.AddData(Block(518, 256));
    info.AddData(Block(690, 16));
    // Only the address of this value matters, since the slots hold pointers and the checks compare
    // pointers.
    const int before = 42;
    SetShaderData(518, &before);

    PushShaderDataScope();
    info.ApplyShaderData();
    EXPECT_EQ(GetShaderData(518), info.GetEntries()[0]->mPayload);
    EXPECT_EQ(GetShaderData(690), info.GetEntries()[1]->mPayload);
    PopShaderDataScope();
    EXPECT_EQ(GetShaderData(518), &before);
    // Nothing was set for 690 before the push, so the pop brings back null and not an older
    // pointer.
    EXPECT_EQ(GetShaderData(690), nullptr);

    info.ApplyShaderData();
    EXPECT_EQ(GetShaderData(518), info.GetEntries()[0]->mPayload);
    // Equal values are stored again, change bit and all.
    tz::graphics::Driver().shaderDataPending[690 >> 5] = 0;
    info.ApplyShaderData();
    // Id 690 is bit 18 of word 21 (21 * 32 + 18). The word was cleared just before, so the bit can
    // only come from the second apply.
    EXPECT_TRUE((tz::graphics::Driver().shaderDataPending[690 >> 5] >> (690 & 31)) & 1);
}

TEST_F(MaterialInfoTest, CopyMissingDataAppendsOnlyAbsentCopyableIds)
{
    TestTexture texture(1);
    cMaterialInfo source;
    // This id is missing from the target as well, yet it must not be carried over: the target ends
    // with two entries, 518 and 525.
    source.AddData(new cMIDataBlock(512, 16, nullptr));
    source.AddData(Block(518, 256));
    auto* set = new cMITextureSetData;
    set->mSet.SetTexture(3, &texture);
    set->mSet.SetSlotState0(0, 1);
    source.AddData(set);

    cMaterialInfo info;
    cMIDataBlock* own = Block(518, 256);
    // A generated 518 block starts with 6, so 0xEE shows that the target's own block was not
    // overwritten.
    own->Bytes()[0] = 0xEE;
    info.AddData(own);
    info.CopyMissingData(source.GetEntries());
    ASSERT_EQ(info.GetEntries().size(), 2u);
    EXPECT_EQ(info.GetEntries()[0], own);
    EXPECT_EQ(own->Bytes()[0], 0xEE);
    const cMaterialInfoData* copy = info.GetEntries()[1];
    ASSERT_EQ(copy->mId, 525);
    EXPECT_NE(copy, set);
    const auto* copied = static_cast<const cMITextureSet*>(copy->mPayload);
    EXPECT_EQ(copied->mCount, 1u);
    EXPECT_EQ(copied->mSlots[0].mSampler, 3u);
    EXPECT_EQ(copied->mSlots[0].mTexture, &texture);
    EXPECT_EQ(copied->mSlots[0].mOptions, cMITextureSet::kSetAddress);
    // One use is the test's, one the source set's and one the copied set's.
    EXPECT_EQ(texture.GetUseCount(), 3) << "each set holds its own use";

    const cMaterialInfoData* block = cMaterialInfo::CloneData(*source.GetEntries()[1]);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->mPayloadSize, 256);
    EXPECT_NE(block->mPayload, source.GetEntries()[1]->mPayload);
    EXPECT_EQ(std::memcmp(block->mPayload, source.GetEntries()[1]->mPayload, 256), 0);
    // The clone was never added to a material, so the test has to free it.
    delete block;
}

TEST_F(MaterialInfoTest, TextureUseCounts)
{
    TestTexture a(1), b(1);
    {
        cMITextureSetData data;
        cMITextureSet& set = data.mSet;
        EXPECT_EQ(set.SetTexture(0, &a), 0);
        EXPECT_EQ(a.GetUseCount(), 2);
        // Rewinding the count leaves the old pointer in slot 0, so the next call meets it as the
        // texture to replace.
        set.mCount = 0; // the same texture on the same slot again
        EXPECT_EQ(set.SetTexture(0, &a), 0);
        EXPECT_EQ(a.GetUseCount(), 2);

        // Declared after the set, this texture is destroyed before it. It must be out of the slot
        // by the end of the block, which the switch to b takes care of.
        TestTexture single(1);
        set.mCount = 0;
        set.SetTexture(0, &single);
        EXPECT_EQ(single.GetUseCount(), 2);
        EXPECT_EQ(a.GetUseCount(), 1);
        single.mUseCount = 1;
        set.mCount = 0;
        set.SetTexture(0, &b); // replacing a texture of one use leaves it one
        EXPECT_EQ(single.GetUseCount(), 1);
        EXPECT_EQ(b.GetUseCount(), 2);
    }
    EXPECT_EQ(b.GetUseCount(), 1) << "the set gives its uses back";
}

TEST_F(MaterialInfoTest, NinthTextureIsRefused)
{
    TestTexture texture(1);
    cMITextureSet set;
    for (uint32_t i = 0; i < 8; ++i)
        ASSERT_EQ(set.SetTexture(i, nullptr), int32_t(i));
    // Null textures take up slots too, so the set is already full. The refusal must come before a
    // use is taken, or the count below would be 2.
    EXPECT_EQ(set.SetTexture(8, &texture), -1);
    EXPECT_EQ(set.mCount, 8u);
    EXPECT_EQ(texture.GetUseCount(), 1);
    for (const cMITextureSet::cSlot& slot : set.mSlots)
        EXPECT_EQ(slot.mTexture, nullptr);
}

TEST_F(MaterialInfoTest, SlotStatesSetTheirByteAndFlagOnly)
{
    cMITextureSet set;
    // Each field gets a different value, so a write to the wrong byte shows up in the checks
    // below.
    set.mSlots[0] = {5, nullptr, cMITextureSet::kSetMipFilter, 7, 9, 11, 13};
    set.SetSlotState1(0, 2);
    const cMITextureSet::cSlot& s = set.mSlots[0];
    EXPECT_EQ(s.mOptions, cMITextureSet::kSetMipFilter | cMITextureSet::kSetFilter);
    EXPECT_EQ(s.mFilter, 2);
    EXPECT_EQ(s.mSampler, 5u);
    EXPECT_EQ(s.mAddressMode, 7);
    EXPECT_EQ(s.mMipFilter, 11);
    EXPECT_EQ(s.mExtraOption, 13);
    set.SetSlotState3(8, 1); // past the slots: ignored
    EXPECT_EQ(set.mSlots[7].mOptions, 0);
}

} // namespace
