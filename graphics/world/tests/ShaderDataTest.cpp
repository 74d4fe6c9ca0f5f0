/*
 * Exercises the table that maps shader data ids to pointers, and the scopes that put earlier
 * pointers back. SetShaderData stores the caller's pointer, flags the id as pending and, inside a
 * scope, records what it replaced; PopShaderDataScope undoes the records down to the latest push.
 * GetShaderDataScopeDepth counts one entry per push and one per recorded change, not just nested
 * scopes. Further tests cover id limits, compiled material blocks and registrations that wait for
 * ReplayPendingShaderData.
 */
#include "GraphicsWorldFixture.h"

#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using tz::graphics::Driver;

namespace {

class ShaderDataTest : public GraphicsWorldFixture
{
protected:
    // There is one bit per id, 32 to a word: id 700 is bit 28 of word 21.
    static bool ChangeBit(uint32_t id) { return Driver().shaderDataPending[id / 32] & (1u << (id % 32)); }
    static void ClearChanges()
    {
        // Both the bits per id and the changed word must go, or later checks would see marks left
        // by the setup calls.
        std::memset(Driver().shaderDataPending, 0, sizeof Driver().shaderDataPending);
        Driver().changed = 0;
    }
};

TEST_F(ShaderDataTest, SamePointerTwiceRecordsNothingUnlessForced)
{
    const float a[4] = {};
    PushShaderDataScope("test");
    SetShaderData(700, a);
    const int32_t depth = GetShaderDataScopeDepth();
    ClearChanges();
    SetShaderData(700, a);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
    EXPECT_FALSE(ChangeBit(700));
    // Forcing serves the case where the contents behind an unchanged pointer differ, which
    // comparing pointers can't reveal.
    SetShaderData(700, a, true);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth + 1);
    EXPECT_TRUE(ChangeBit(700));
    EXPECT_EQ(Driver().changed & kShaderDataChangedBit, kShaderDataChangedBit);
    PopShaderDataScope("test");
    EXPECT_EQ(GetShaderData(700), nullptr);
}

TEST_F(ShaderDataTest, ChangeOutsideAnyScopeSurvivesALaterPop)
{
    const float a[4] = {}, b[4] = {};
    // With no scope open the change takes no entry, so the depth stays 0 and no pop can undo it.
    SetShaderData(514, a);
    EXPECT_EQ(GetShaderDataScopeDepth(), 0);
    PushShaderDataScope();
    SetShaderData(515, b);
    PopShaderDataScope();
    EXPECT_EQ(GetShaderData(514), a);
    EXPECT_EQ(GetShaderData(515), nullptr);
}

TEST_F(ShaderDataTest, PopRestoresTheValueFromBeforeThePush)
{
    float before[16][4] = {}, first[16][4] = {}, second[16][4] = {};
    SetShaderData(kShaderDataIDCustomParams, before);
    PushShaderDataScope();
    SetShaderData(kShaderDataIDCustomParams, first);
    // This is a second change to one id in the same scope; the pop must end at before, not at
    // first.
    SetShaderData(kShaderDataIDCustomParams, second);
    ClearChanges();
    PopShaderDataScope();
    EXPECT_EQ(GetShaderData(kShaderDataIDCustomParams), before);
    EXPECT_TRUE(ChangeBit(kShaderDataIDCustomParams));
    EXPECT_EQ(Driver().changed, kShaderDataChangedBit);
    EXPECT_EQ(GetShaderDataScopeDepth(), 0);
}

TEST_F(ShaderDataTest, EmptyScopeLeavesCountAndChangedWordAlone)
{
    const int32_t depth = GetShaderDataScopeDepth();
    ClearChanges();
    EXPECT_EQ(PushShaderDataScope(), depth + 1);
    EXPECT_FALSE(IsShaderDataScopeChanged());
    PopShaderDataScope();
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
    EXPECT_EQ(Driver().changed, 0u);
}

TEST_F(ShaderDataTest, NestedPopRestoresOnlyTheInnermostChanges)
{
    const float a[4] = {}, b[4] = {}, c[4] = {};
    PushShaderDataScope("outer");
    SetShaderData(600, a);
    PushShaderDataScope("inner");
    // The answer concerns the innermost scope, so the outer change to 600 doesn't count here.
    EXPECT_FALSE(IsShaderDataScopeChanged());
    SetShaderData(601, b);
    EXPECT_TRUE(IsShaderDataScopeChanged());
    SetShaderData(600, c);
    PopShaderDataScope("inner");
    EXPECT_EQ(GetShaderData(600), a);
    EXPECT_EQ(GetShaderData(601), nullptr);
    EXPECT_TRUE(IsShaderDataScopeChanged());
    PopShaderDataScope("outer");
    EXPECT_EQ(GetShaderData(600), nullptr);
    EXPECT_EQ(GetShaderDataScopeDepth(), 0);
}

TEST_F(ShaderDataTest, ThousandNestedChangesInOneScopeRestore)
{
    // Far deeper than the 384 entries the stack starts with.
    std::vector<float> values(1000);
    const float before = 0;
    SetShaderData(690, &before);
    PushShaderDataScope();
    // Each turn adds a push and two changes, so with the outer push the stack reaches 1 + 3 * 1000
    // = 3001 entries. The table keeps addresses into values, so the vector must not grow
    // meanwhile.
    for (uint32_t i = 0; i < 1000; ++i)
    {
        PushShaderDataScope();
        SetShaderData(690, &values[i]);
        SetShaderData(691, &values[i]);
    }
    // The body sees 999 down to 0: i is compared before it is decremented, so the unsigned index
    // doesn't wrap inside the loop.
    for (uint32_t i = 1000; i-- > 0;)
    {
        EXPECT_EQ(GetShaderData(690), &values[i]);
        PopShaderDataScope();
    }
    EXPECT_EQ(GetShaderData(690), &before);
    PopShaderDataScope();
    EXPECT_EQ(GetShaderData(691), nullptr);
    EXPECT_EQ(GetShaderDataScopeDepth(), 0);
}

TEST_F(ShaderDataTest, IdsOutsideTheTablesStoreNothingAndAnswerZero)
{
    const float a[4] = {};
    PushShaderDataScope();
    const int32_t depth = GetShaderDataScopeDepth();
    SetShaderData(2048, a);
    SetShaderData(0xFFFF, a);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
    PopShaderDataScope();
    EXPECT_EQ(GetShaderData(2048), nullptr);
    // Registrations take effect only after the replay, so it must precede the size checks. Id 767
    // is the last that keeps a size.
    ReplayPendingShaderData();
    RegisterShaderData(767, 12, nullptr, nullptr);
    RegisterShaderData(768, 12, nullptr, nullptr);
    EXPECT_EQ(GetShaderDataPayloadSize(767), 12u);
    EXPECT_EQ(GetShaderDataPayloadSize(768), 0u);
    EXPECT_EQ(GetShaderDataPayloadSize(100000), 0u);
}

struct AlignedFree
{
    // Memory from std::aligned_alloc goes back through std::free, not delete.
    void operator()(void* p) const { std::free(p); }
};

TEST_F(ShaderDataTest, SaveMaterialShaderDataRecordsTheBlocksIds)
{
    using namespace tz::graphics;
    auto make = [](std::unique_ptr<void, AlignedFree>& memory, uint32_t size) {
        // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 84
        // bytes would become 96.
        memory.reset(std::aligned_alloc(16, (size + 15) & ~15u));
        return memory.get();
    };
    std::unique_ptr<void, AlignedFree> dm, bm, pm;
    RenderStateDescription* d =
        RenderStateDescription::Init(make(dm, RenderStateDescription::GetSizeRequirements(2).kinds[0].size), 0, 2);
    // Compiled while the description holds no shader data, so this block has no ids to record.
    RenderStateBlock* plain =
        RenderStateBlock::Compile(make(pm, RenderStateBlock::GetSizeRequirements(d).kinds[0].size), d);
    const float inlineData[4] = {1, 2, 3, 4};
    const float external[4] = {5, 6, 7, 8};
    ASSERT_TRUE(d->SetShaderData(700, inlineData, 16, 16, 0, 0));
    // With kItemPointer the block refers to external itself, so after Apply the table returns that
    // very address.
    ASSERT_TRUE(d->SetShaderData(701, external, 16, 4, 0, kItemPointer));
    RenderStateBlock* block =
        RenderStateBlock::Compile(make(bm, RenderStateBlock::GetSizeRequirements(d).kinds[0].size), d);

    EXPECT_EQ(SaveMaterialShaderData(block), nullptr); // outside a scope
    EXPECT_EQ(GetShaderDataScopeDepth(), 0);

    const float earlier[4] = {};
    SetShaderData(701, earlier);
    PushShaderDataScope();
    EXPECT_EQ(SaveMaterialShaderData(plain), plain);
    // One push plus ids 700 and 701 makes a depth of 3. Saving must come before Apply, because it
    // records the pointers that Apply replaces.
    const void* end = SaveMaterialShaderData(block);
    EXPECT_EQ(end, reinterpret_cast<const uint8_t*>(block) + 84); // past the end record
    EXPECT_EQ(GetShaderDataScopeDepth(), 3);
    block->Apply();
    EXPECT_EQ(GetShaderData(701), external);
    PopShaderDataScope();
    EXPECT_EQ(GetShaderData(700), nullptr);
    EXPECT_EQ(GetShaderData(701), earlier);
    // The blocks and the description live in memory owned by the unique_ptrs, so they are released
    // before that memory is freed at the end of the function.
    RenderStateBlock::Release(block);
    RenderStateBlock::Release(plain);
    d->Clear();
}

// The bodies are empty because the tests just compare addresses to see which function an entry
// holds.
void UploadA(uint32_t, uint32_t, uint32_t) {}
void UploadB(uint32_t, uint32_t, uint32_t) {}

TEST_F(ShaderDataTest, RegistrationsQueueUntilTheCoreIsReady)
{
    RegisterShaderData(700, 24, UploadA, &kEmptyShaderDataHooks);
    RegisterShaderData(701, 8, UploadB, nullptr);
    EXPECT_EQ(GetShaderDataPayloadSize(700), 0u);
    EXPECT_EQ(tz::graphics::GetShaderDataEntry(700)->upload, nullptr);
    ReplayPendingShaderData();
    EXPECT_EQ(GetShaderDataPayloadSize(700), 24u);
    EXPECT_EQ(GetShaderDataPayloadSize(701), 8u);
    EXPECT_EQ(tz::graphics::GetShaderDataEntry(700)->upload, &UploadA);
    EXPECT_EQ(tz::graphics::GetShaderDataEntry(700)->unfix, kEmptyShaderDataHooks.write);
    EXPECT_EQ(tz::graphics::GetShaderDataEntry(701)->unfix, nullptr);
    // Once ready, a registration reaches the core at once.
    RegisterShaderData(702, 4, UploadB, nullptr);
    EXPECT_EQ(tz::graphics::GetShaderDataEntry(702)->upload, &UploadB);
    EXPECT_EQ(GetShaderDataPayloadSize(702), 4u);
}

TEST_F(ShaderDataTest, SetCustomParamForcesOnlyRealChanges)
{
    float params[16][4] = {};
    PushShaderDataScope();
    SetCustomParam(params, 3, 1, 2, 3, 4);
    EXPECT_EQ(params[3][2], 3.0f);
    EXPECT_EQ(GetShaderData(kShaderDataIDCustomParams), params);
    const int32_t depth = GetShaderDataScopeDepth();
    // The pointer is the same in each call, so the function must compare the four floats itself
    // and force the change when they differ.
    SetCustomParam(params, 3, 1, 2, 3, 4); // unchanged: nothing recorded
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
    SetCustomParam(params, 3, 1, 2, 3, __builtin_nanf("")); // a NaN counts as a change
    EXPECT_EQ(GetShaderDataScopeDepth(), depth + 1);
    // Valid indices are 0 to 15; 16 lies past the end of params and must be ignored.
    SetCustomParam(params, 16, 9, 9, 9, 9); // no such vector
    EXPECT_EQ(GetShaderDataScopeDepth(), depth + 1);
    PopShaderDataScope();
}

} // namespace
