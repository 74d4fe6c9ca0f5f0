/*
 * Checks how a list of shader rules becomes a list of fragment ids. The selection walks the rules
 * in order and tests each against shader data, textures, stage flags, the vertex declaration and
 * the bits granted by earlier rules. A rule that passes writes its id, to which some kinds add an
 * offset taken from that state. The tests set up the state first, then compare the resulting ids,
 * so order and omissions both count.
 */
#include "GraphicsWorldFixture.h"

#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/ShaderFragmentConditions.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdint>
#include <vector>

using Materials::cShaderRule;
using tz::graphics::Driver;

namespace {

// value is the base id to emit. The arguments depend on the kind: shader data ids, a byte to
// compare, a mask with its expected result, or a texture stage. Other fields keep their defaults.
cShaderRule Rule(uint8_t kind, uint16_t value, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0)
{
    cShaderRule rule;
    rule.mKind = kind;
    rule.mFragmentId = value;
    rule.mArguments[0] = a;
    rule.mArguments[1] = b;
    rule.mArguments[2] = c;
    return rule;
}

std::vector<uint16_t> Select(const std::vector<cShaderRule>& rules)
{
    // Leaves room for one id per rule, then cuts the list to the count written.
    std::vector<uint16_t> out(rules.size());
    out.resize(SelectShaderFragments(uint32_t(rules.size()), rules.data(), out.data()));
    return out;
}

class ShaderFragmentConditionsTest : public GraphicsWorldFixture
{
protected:
    void TearDown() override
    {
        // Clears the flags that tests set on stages, so they don't carry over to the next test.
        for (uint32_t s = 0; s < tz::graphics::kStageCount; ++s)
            SetShaderFragmentStageFlag(s, 0);
        GraphicsWorldFixture::TearDown();
    }
};

TEST_F(ShaderFragmentConditionsTest, AddedBitsOpenLaterEntriesOnly)
{
    // A rule with id 0 emits nothing but still grants its bit, so it can act purely as a switch
    // for the rules after it.
    cShaderRule provider = Rule(0, 0);
    provider.mProvidedBits = 1;
    cShaderRule needsBit = Rule(0, 7);
    needsBit.mRequiredBits = 1;
    cShaderRule excluded = Rule(0, 9);
    excluded.mExcludedBits = 1;

    EXPECT_EQ(Select({provider, needsBit, excluded}), (std::vector<uint16_t>{7}));
    EXPECT_EQ(Select({needsBit, excluded, provider}), (std::vector<uint16_t>{9}));
}

TEST_F(ShaderFragmentConditionsTest, ConditionTypesOverShaderData)
{
    const uint8_t three[4] = {3, 0, 0, 0};
    const uint32_t passWord = 0x1234;
    // Kind 12 masks the low 16 bits before comparing: 0x0506 & 0x0F0F is 0x0506 and passes, while
    // 0x0506 & 0x00FF is 0x0006 and fails.
    const uint32_t features = 0x00010506;
    SetShaderData(700, three);
    SetShaderData(701, three);
    SetShaderData(514, &passWord);
    SetShaderData(590, &features);

    struct Case
    {
        const char* name;
        cShaderRule rule;
        std::vector<uint16_t> expected;
    };
    // Unset ids, ids past the table and unknown kinds fail; even kind 8, which wants a difference,
    // needs its id set. Kind 4 adds the first byte, 100 + 3 = 103. Kind 9 gives 10 + 3 = 13, not
    // 16, so it adds one of the two bytes.
    const Case cases[] = {
        {"always", Rule(0, 5), {5}},
        {"id set", Rule(1, 5, 700), {5}},
        {"id unset", Rule(1, 5, 702), {}},
        {"pass word equal", Rule(2, 5, 0x1234), {5}},
        {"pass word different", Rule(2, 5, 0x1235), {}},
        {"never", Rule(3, 5), {}},
        {"byte offset", Rule(4, 100, 700), {103}},
        {"two ids", Rule(5, 5, 700, 701), {5}},
        {"two ids, one unset", Rule(5, 5, 700, 702), {}},
        {"three ids", Rule(6, 5, 700, 701, 514), {5}},
        {"three ids, one unset", Rule(6, 5, 700, 701, 703), {}},
        {"byte equal", Rule(7, 5, 700, 3), {5}},
        {"byte equal, differs", Rule(7, 5, 700, 4), {}},
        {"byte differs", Rule(8, 5, 700, 4), {5}},
        {"byte differs, equal", Rule(8, 5, 700, 3), {}},
        {"byte differs, unset", Rule(8, 5, 702, 4), {}},
        {"two ids with offset", Rule(9, 10, 700, 701), {13}},
        {"features masked equal", Rule(12, 5, 0x0F0F, 0x0506), {5}},
        {"features masked, high half dropped", Rule(12, 5, 0xFFFF, 0x0506), {5}},
        {"features masked different", Rule(12, 5, 0x00FF, 0x0506), {}},
        {"id past the table", Rule(1, 5, 4000), {}},
        {"offset id past the table", Rule(4, 5, 4000), {}},
        {"unknown type", Rule(14, 5), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Select({c.rule}), c.expected) << c.name;
}

TEST_F(ShaderFragmentConditionsTest, FeatureMaskUnsetFails)
{
    // With a mask of 0 a zero word would match, so this shows that an unset id 590 isn't read as
    // zero.
    EXPECT_TRUE(Select({Rule(12, 5, 0, 0)}).empty());
}

// mMinimumLevel works as an upper bound on the byte at id 567: a level of 1 passes a limit of 2,
// and 3 doesn't. With the id unset, a limit of 0 passes and 2 fails. The value 255 passes in all
// three cases.
TEST_F(ShaderFragmentConditionsTest, LevelLimitFollowsId567)
{
    cShaderRule limit2 = Rule(0, 2);
    limit2.mMinimumLevel = 2;
    cShaderRule limit0 = Rule(0, 3);
    limit0.mMinimumLevel = 0;
    cShaderRule noLimit = Rule(0, 4);
    noLimit.mMinimumLevel = uint8_t(-1);

    EXPECT_EQ(Select({limit2, limit0, noLimit}), (std::vector<uint16_t>{3, 4}));
    const uint8_t one[4] = {1};
    SetShaderData(567, one);
    EXPECT_EQ(Select({limit2, limit0, noLimit}), (std::vector<uint16_t>{2, 4}));
    const uint8_t three[4] = {3};
    SetShaderData(567, three);
    EXPECT_EQ(Select({limit2, limit0, noLimit}), (std::vector<uint16_t>{4}));
}

TEST_F(ShaderFragmentConditionsTest, TextureStagesAndTheirFlags)
{
    // The address is made up and must not be dereferenced; these conditions need just a non-null
    // pointer.
    tz::graphics::Raster* raster = reinterpret_cast<tz::graphics::Raster*>(uintptr_t(0x1000));
    Driver().requested.textures[2] = raster;
    SetShaderFragmentStageFlag(3, 1);
    struct Case
    {
        const char* name;
        cShaderRule rule;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"bound", Rule(13, 5, 2), {5}},
        {"not bound", Rule(13, 5, 3), {}},
        {"stage past the last", Rule(13, 5, 17), {}},
        {"bound without flag", Rule(10, 5, 2), {}},
        {"flag without raster", Rule(10, 5, 3), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Select({c.rule}), c.expected) << c.name;
    // Kind 10 needs a texture and a nonzero flag on the same stage.
    SetShaderFragmentStageFlag(2, 4);
    EXPECT_EQ(Select({Rule(10, 5, 2)}), (std::vector<uint16_t>{5}));
    Driver().requested.textures[2] = nullptr;
}

// A texture bound at once (a material's texture set binds its textures when the shader is
// applied) counts as bound, unless a request about to replace it is pending.
TEST_F(ShaderFragmentConditionsTest, ATextureBoundAtOnceCountsUnlessARequestWillReplaceIt)
{
    alignas(4) unsigned char storage[32];
    tz::graphics::Raster* raster = tz::graphics::Raster::Init(
        storage, 4, 4, 1, tz::graphics::kRasterTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(raster, nullptr);
    ASSERT_EQ(tz::graphics::SetTexture(4, raster), D3D_OK);
    EXPECT_EQ(Select({Rule(13, 5, 4)}), (std::vector<uint16_t>{5}));
    // A pending request outweighs the bound texture, even when it asks for none.
    tz::graphics::RequestTexture(4, nullptr);
    EXPECT_EQ(Select({Rule(13, 5, 4)}), (std::vector<uint16_t>{}));
    // The raster lives in a local buffer, so it has to leave the stage before it is released.
    tz::graphics::ForceTexture(4, nullptr);
    raster->Release();
}

TEST_F(ShaderFragmentConditionsTest, VertexUsagesAndBoneCount)
{
    // Engine usages: position 0, normal 2, blend weights 15 (four weights: type code 3).
    tz::graphics::VertexDeclaration* skinned = ParseVertexFormat("V3FN3FW4F");
    tz::graphics::VertexDeclaration* plain = ParseVertexFormat("V3F");
    ASSERT_NE(skinned, nullptr);
    ASSERT_NE(plain, nullptr);
    cShaderRule needsNormal = Rule(0, 6);
    // The mask has one bit per usage, so the normal, usage 2, is 1 << 2.
    needsNormal.mRequiredStateMask = 1u << 2;
    const int32_t two[1] = {2};
    SetShaderData(3, two);

    // Without weights kind 11 gives its base of 10, though id 3 holds 2. With weights, a count of
    // 2 gives 11 and a count of 0 makes the rule fail.
    Driver().shadow.declaration = plain;
    EXPECT_EQ(Select({needsNormal, Rule(11, 10)}), (std::vector<uint16_t>{10}));
    Driver().shadow.declaration = skinned;
    EXPECT_EQ(Select({needsNormal, Rule(11, 10)}), (std::vector<uint16_t>{6, 11}));
    const int32_t zero[1] = {0};
    SetShaderData(3, zero);
    EXPECT_EQ(Select({Rule(11, 10)}), (std::vector<uint16_t>{}));
    // The driver must let go of the declaration before it is destroyed.
    Driver().shadow.declaration = nullptr;
    DestroyVertexDeclaration(skinned);
    DestroyVertexDeclaration(plain);
}

TEST_F(ShaderFragmentConditionsTest, SelectorKeepsTheFirst31)
{
    std::vector<cShaderRule> rules;
    for (uint16_t i = 1; i <= 40; ++i)
        rules.push_back(Rule(0, i));
    uint16_t ids[32] = {};
    cShaderFragmentSelector selector;
    // Rules 32 to 40 would pass too but are dropped, and the last slot of ids stays 0.
    EXPECT_EQ(selector.SelectFragments(uint32_t(rules.size()), rules.data(), ids), 31u);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[30], 31);
    EXPECT_EQ(ids[31], 0);
}

} // namespace
