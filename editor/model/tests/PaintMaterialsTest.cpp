/*
 * Checks how paints become materials and how presets drive an instance's channels. A test fills
 * property lists under fixed keys, calls a function and reads what the fake world recorded:
 * BuildPaintMaterial turns a paint list into a material, while ApplyChannelPresets and
 * ApplyChannelValues turn weights into channel values and blends. The recorders append, so entries
 * stand in call order and are cleared between passes. The rest covers choosing regions, the paint
 * curve and powers, and drawing a random skin paint from a swatch list with fixed seeds.
 */
#include "editor/model/PaintMaterials.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/FakeTextures.h"
#include "editor/ui/IPaletteIterator.h"

#include "Core/AxlKernel/time/RandomLCG.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "graphics/mesh/InputState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kPaint = 0x9000u;

// A new list under (instance, group) of the property manager, which holds it.
cPropertyList& AddList(KernelTest::FakePropertyManager& properties, uint32_t instance, uint32_t group)
{
    auto* list = new cPropertyList;
    list->AddRef();
    // Add takes no key, so the list has to carry its own before it is handed over. Release then
    // drops the test's reference and leaves the manager's, which keeps the returned reference
    // valid as long as the manager holds the list.
    list->SetResourceKey({instance, 0, group});
    properties.Add(list);
    list->Release();
    return *list;
}

void PutUInts(cPropertyList& list, uint32_t id, std::vector<uint32_t> values)
{
    ZoVariant value;
    // values ends with this function while the list is read later, so the property must not merely
    // point at it; the heap and copy flags ask for separate storage. 4 is the size of one element
    // in bytes.
    value.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.data(), 4,
                 uint32_t(values.size()));
    list.SetProperty(id, value);
}

struct PaintFixture : ::testing::Test
{
    KernelTest::FakePropertyManager properties;
    FakeEditorModelWorld world;
    EditorInstance* mpInstance = nullptr;
    const float mColour1[3] = {0.2f, 0.4f, 0.6f};
    const float mColour2[3] = {1.0f, 0.0f, 0.5f};

    void SetUp() override { mpInstance = world.CreateInstance(1, 2, 2); }
    void AddPaint(bool texture1, bool texture2)
    {
        cPropertyList* paint = &AddList(properties, kPaint, kPaintPropertyGroup);
        FakeBlockData::PutFloat(*paint, 0x0562A3B7u, 0.7f);  // gloss
        FakeBlockData::PutFloat(*paint, 0x0226C551u, 30.0f); // detail
        FakeBlockData::PutFloat(*paint, 0x025E49BBu, 0.2f);  // value A
        FakeBlockData::PutFloat(*paint, 0x0265FB07u, 0.6f);  // value B
        if (texture1)
            FakeBlockData::PutKey(*paint, 0xB0E066A4u, 0x71u, 0, 0x72u);
        if (texture2)
            FakeBlockData::PutKey(*paint, 0xB0E066A5u, 0x73u, 0, 0x74u);
    }
    // Gives the entry ids of one recorded material in the order they were set. call must be below
    // the number of materials recorded so far, as the index is not checked.
    std::vector<uint16_t> EntryIds(size_t call) const
    {
        std::vector<uint16_t> ids;
        for (const auto& entry : world.mMaterials[call].mEntries)
            ids.push_back(entry.mId);
        return ids;
    }
};

TEST_F(PaintFixture, KindsChooseTheirMaterial)
{
    AddPaint(true, true);
    // Kind 50 is handed back unchanged and no material is set, although the paint is complete.
    EXPECT_EQ(BuildPaintMaterial(kPaint, mColour1, mColour2, &world, mpInstance, 50), 50);
    EXPECT_TRUE(world.mMaterials.empty());
    // A colour-only kind even though the paint has textures.
    EXPECT_EQ(BuildPaintMaterial(kPaint, mColour1, mColour2, &world, mpInstance, 4), kPaintMaterialSet);
    ASSERT_EQ(world.mMaterials.size(), 1u);
    EXPECT_EQ(EntryIds(0), (std::vector<uint16_t>{530, 580}));
    EXPECT_EQ(world.mMaterials[0].mKind, 4);
    // Value B is not below value A: colour 2 moves away from grey by B.
    const std::vector<float> expected = {0.2f, 0.4f, 0.6f, 0.7f, 0.8f, 0.2f, 0.5f, 30.0f};
    // The eight floats are colour 1 and gloss, then the adjusted colour 2 and detail. Each
    // component of colour 2 becomes 0.5 + (c - 0.5) x 0.6, so 1, 0 and 0.5 turn into 0.8, 0.2 and
    // 0.5.
    const std::vector<float>& data = world.mMaterials[0].mEntries[0].mFloats;
    ASSERT_EQ(data.size(), expected.size());
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_NEAR(data[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(world.mMaterials[0].mEntries[1].mSize, 1u);
    // A textured kind.
    EXPECT_EQ(BuildPaintMaterial(kPaint, mColour1, mColour2, &world, mpInstance, 7), kPaintMaterialSet);
    ASSERT_EQ(world.mMaterials.size(), 2u);
    EXPECT_EQ(EntryIds(1), (std::vector<uint16_t>{525, 531}));
    EXPECT_EQ(world.mMaterials[1].mEntries[1].mSize, 48u);
}

TEST_F(PaintFixture, ATexturedMaterialGivesItsTextureUsesBack)
{
    AddPaint(true, true);
    FakeTextures textures;
    EXPECT_EQ(BuildPaintMaterial(kPaint, mColour1, mColour2, &world, mpInstance, 7), kPaintMaterialSet);
    // Both slots asked the manager; the world did not keep the material, so once it is gone
    // only the manager's own use is left.
    ASSERT_EQ(textures.mKeys.size(), 2u);
    EXPECT_EQ(textures.mKeys[0], (Zo::ResourceKey{0x71u, 0, 0x72u}));
    EXPECT_EQ(textures.mKeys[1], (Zo::ResourceKey{0x73u, 0, 0x74u}));
    EXPECT_EQ(textures.mTexture.GetUseCount(), 1);
}

TEST_F(PaintFixture, ATexturedPaintNeedsBothTextures)
{
    AddPaint(true, false);
    // One missing texture stops the whole material: a textured kind does not fall back to the
    // colour-only form, and nothing reaches the world.
    EXPECT_EQ(BuildPaintMaterial(kPaint, mColour1, mColour2, &world, mpInstance, 7), kPaintMaterialNone);
    EXPECT_TRUE(world.mMaterials.empty());
}

TEST_F(PaintFixture, APartAppliesItsPaintsAndTheDefaultOne)
{
    auto* part = new cEditorRigblock;
    part->AddRef();
    world.Attach(*part);
    part->ApplyPaint(4); // never painted: paint 0, white
    ASSERT_EQ(world.mMaterials.size(), 1u);
    EXPECT_EQ(world.mMaterials[0].mKind, 4);
    const std::vector<float>& white = world.mMaterials[0].mEntries[0].mFloats;
    EXPECT_EQ((std::vector<float>(white.begin(), white.begin() + 3)), (std::vector<float>{1, 1, 1}));
    // Only green is changed. SetPaint stores the paint and applies it at once, which is why a
    // second material appears without a call to ApplyPaint.
    RigblockPaint paint;
    paint.mColor1[1] = 0.5f;
    part->SetPaint(paint, 2);
    ASSERT_EQ(world.mMaterials.size(), 2u);
    EXPECT_EQ(world.mMaterials[1].mKind, 2);
    EXPECT_EQ(world.mMaterials[1].mEntries[0].mFloats[1], 0.5f);
    part->CopyPaintsFrom(part);
    EXPECT_EQ(world.mMaterials.size(), 3u);
    part->Shutdown();
    part->Release();
}

struct SilentProvider final : IPaintRegionProvider
{
    void AppendRegions(const cEditorRigblock*, tEditorVector<int32_t>&) override {}
};

TEST(PaintRegions, ASilentProviderLeavesTheWholePart)
{
    SilentProvider provider;
    auto* part = new cEditorRigblock;
    part->AddRef();
    tEditorVector<int32_t> regions;
    // With -1 and nothing from the provider the result is -1 itself, the whole part. Region 5
    // comes back as the one entry.
    CollectPaintRegions(part, &provider, &regions, -1);
    EXPECT_EQ(regions, (tEditorVector<int32_t>{-1}));
    regions.clear();
    CollectPaintRegions(part, &provider, &regions, 5);
    EXPECT_EQ(regions, (tEditorVector<int32_t>{5}));
    CollectPaintRegions(part, &provider, nullptr, -1); // nothing to fill
    part->Release();
}

TEST(PaintCurves, CurveAndPowers)
{
    // The values fit exp(-2.25 (u - 0.5)^2) - 0.15: in the middle 1 - 0.15 = 0.85, and at either
    // end the exponent is 2.25 x 0.25 = 0.5625, which gives about 0.42.
    const float edge = std::exp(-0.5625f) - 0.15f;
    const std::pair<float, float> curve[] = {{0.5f, 0.85f}, {0.0f, edge}, {1.0f, edge}};
    for (const auto& [u, value] : curve)
        EXPECT_NEAR(PaintCurve(u), value, 1e-6f) << u;
    // A negative exponent gives the reciprocal, 1 / 8 = 0.125; exponent 0 gives 1; an odd exponent
    // keeps the sign of a negative base.
    const std::tuple<float, int32_t, float> powers[] = {{2, -3, 0.125f}, {2, 10, 1024}, {3, 0, 1}, {-2, 3, -8}};
    for (const auto& [x, n, value] : powers)
        EXPECT_FLOAT_EQ(RaiseToPower(x, n), value) << x << "^" << n;
}

TEST_F(PaintFixture, ALaterPresetWinsAndShortArraysLimitTheWalk)
{
    FakeBlockData blocks;
    cPropertyList& block = blocks.Block(0x10u, 0x20u);
    FakeBlockData::PutInt(block, 0x100f0f5au, 1); // "spine", first in the table
    FakeBlockData::PutInt(block, 0xb00f0fdfu, 1); // "limb", after it
    cPropertyList* spine = &AddList(properties, 0x100f0f5au, kChannelPresetGroup);
    PutUInts(*spine, 0x047BE908u, {0x11u});
    FakeBlockData::PutFloats(*spine, 0x047BE96Fu, {0.2f});
    FakeBlockData::PutFloats(*spine, 0x0684D16Cu, {0.9f});
    cPropertyList* limb = &AddList(properties, 0xb00f0fdfu, kChannelPresetGroup);
    PutUInts(*limb, 0x047BE908u, {0x11u, 0x12u});
    FakeBlockData::PutFloats(*limb, 0x047BE96Fu, {0.8f}); // one weight for two channels
    FakeBlockData::PutFloats(*limb, 0x0684D16Cu, {0.3f, 0.4f});
    // A channel's index is its place in this list, so 0x11 is index 1 and 0x12 is index 0.
    world.mChannelIds = {0x12u, 0x11u};
    world.mChannelLow = 1;
    world.mChannelHigh = 3;
    EXPECT_EQ(ApplyChannelPresets(mpInstance, &world, 0x10u, 0x20u, false), 2);
    // Weights are scaled into [1, 3]: spine writes 1 + 2 x 0.2 = 1.4 and limb, coming later,
    // overwrites it with 1 + 2 x 0.8 = 2.6. limb's second channel has a blend but no weight, so
    // the walk ends before it and index 0 is not written.
    ASSERT_EQ(world.mChannelWrites.size(), 2u);
    EXPECT_EQ(world.mChannelWrites[0].mIndex, 1);
    EXPECT_FLOAT_EQ(world.mChannelWrites[0].mValue, 1.4f);
    EXPECT_EQ(world.mChannelWrites[1].mIndex, 1);
    EXPECT_FLOAT_EQ(world.mChannelWrites[1].mValue, 2.6f);
    // Each channel's second value is its blend weight, set after its value.
    EXPECT_EQ(world.mChannelBlends, (std::vector<std::pair<int32_t, float>>{{1, 0.9f}, {1, 0.3f}}));
    world.mChannelWrites.clear();
    world.mChannelBlends.clear();
    // With the last argument true the same channels get a blend of 0 instead of 0.9 and 0.3.
    ApplyChannelPresets(mpInstance, &world, 0x10u, 0x20u, true);
    EXPECT_EQ(world.mChannelBlends, (std::vector<std::pair<int32_t, float>>{{1, 0.0f}, {1, 0.0f}}));
}

TEST_F(PaintFixture, PartMorphsAreClampedAndLeaveChannelsWithoutARangeAlone)
{
    // Channel 0x12 at index 0 and 0x11 at index 1, ranging over [1, 3]; the part's values 1.5
    // and -0.5 clamp to 1 and 0: 1 + 2 x 1 = 3 and 1 + 2 x 0 = 1; 0x99 names no channel.
    cPropertyList& part = AddList(properties, 0x30u, 0x40u);
    PutUInts(part, 0x059348B4u, {0x12u, 0x11u, 0x99u});
    FakeBlockData::PutFloats(part, 0x059348B5u, {1.5f, -0.5f, 0.5f});
    FakeBlockData::PutFloats(part, 0x06861C1Eu, {0.7f, 0.2f, 0.1f});
    world.mChannelIds = {0x12u, 0x11u};
    world.mChannelLow = 1;
    world.mChannelHigh = 3;
    sChannelArrays morphs{0x059348B4u, 0x059348B5u, 0x06861C1Eu};
    // mbClamp limits the values to 0 to 1 before they are scaled. mbNeedRange makes the call pass
    // over a channel whose range is unknown, which the last block of this test relies on.
    morphs.mbClamp = morphs.mbNeedRange = true;
    EXPECT_EQ(ApplyChannelValues(mpInstance, &world, &part, morphs), 2);
    const struct
    {
        int32_t mIndex;
        float mValue;
        float mSecond;
    } writes[] = {{0, 3.0f, 0.7f}, {1, 1.0f, 0.2f}};
    ASSERT_EQ(world.mChannelWrites.size(), std::size(writes));
    ASSERT_EQ(world.mChannelModes.size(), std::size(writes));
    for (size_t i = 0; i < std::size(writes); ++i)
    {
        SCOPED_TRACE(testing::Message() << "write " << i);
        EXPECT_EQ(world.mChannelWrites[i].mIndex, writes[i].mIndex);
        EXPECT_FLOAT_EQ(world.mChannelWrites[i].mValue, writes[i].mValue);
        EXPECT_EQ(world.mChannelModes[i], (std::pair<int32_t, int32_t>{writes[i].mIndex, 3}));
        ASSERT_LT(i, world.mChannelBlends.size());
        EXPECT_EQ(world.mChannelBlends[i].first, writes[i].mIndex);
        EXPECT_FLOAT_EQ(world.mChannelBlends[i].second, writes[i].mSecond);
    }
    EXPECT_EQ(world.mChannelBlends.size(), std::size(writes));
    // Channels that do not know their range are left as they are.
    world.mChannelWrites.clear();
    world.mChannelModes.clear();
    world.mChannelBlends.clear();
    world.mbChannelRanged = false;
    EXPECT_EQ(ApplyChannelValues(mpInstance, &world, &part, morphs), 0);
    EXPECT_TRUE(world.mChannelWrites.empty());
    EXPECT_TRUE(world.mChannelModes.empty());
    EXPECT_TRUE(world.mChannelBlends.empty());
}

// Hands out its pairs once, in order. At the end Next returns false and leaves both outputs as
// they were; there is no way back to the start, so a second walk needs a new object.
class ListedSwatches final : public IPaletteIterator
{
public:
    explicit ListedSwatches(std::vector<std::pair<uint32_t, uint32_t>> entries) : mEntries(std::move(entries)) {}
    bool Next(uint32_t& type, uint32_t& instance) override
    {
        if (mNext >= mEntries.size())
            return false;
        type = mEntries[mNext].first;
        instance = mEntries[mNext].second;
        ++mNext;
        return true;
    }

private:
    std::vector<std::pair<uint32_t, uint32_t>> mEntries;
    size_t mNext = 0;
};

TEST_F(PaintFixture, ARandomSkinPaintFromTheSwatches)
{
    constexpr uint32_t kSwatch = 0xDEE3D8A8u;
    // The position of a key among the three is the skin slot it can fill: swatch 1 offers 0x500
    // for slot 1, and swatch 3 offers 0x600 for slot 0.
    auto addSwatch = [&](uint32_t instance, std::initializer_list<Zo::ResourceKey> keys) {
        FakeBlockData::PutKeys(AddList(properties, instance, kPaintPropertyGroup), 0xB0E066A7u, keys);
    };
    addSwatch(1, {{0, 0, 0}, {0x500, 0, 0}, {0, 0, 0}});
    addSwatch(2, {{0x700, 0, 0}, {0, 0, 0}, {0, 0, 0}}); // listed under another type
    addSwatch(3, {{0x600, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    addSwatch(4, {{0x800, 0, 0}, {0x801, 0, 0}, {0, 0, 0}}); // two effects: skipped
    ListedSwatches source({{kSwatch, 1}, {0x1234, 2}, {kSwatch, 3}, {kSwatch, 4}});
    auto* model = new cEditorModel;
    model->AddRef();
    Zo::StdC::RandomLCG random(12345);
    ProgramRandomState() = 777;
    RandomizeSkinPaint(model, &source, random);
    // One usable swatch remains for slot 0 and one for slot 1, so these effects do not depend on
    // the draws. Slot 2 has none and gets effect 0, but still a seed.
    EXPECT_EQ(model->GetSkinEffect(0), 0x600u);
    EXPECT_EQ(model->GetSkinEffect(1), 0x500u);
    EXPECT_EQ(model->GetSkinEffect(2), 0u);
    // Seeds, draws and hue worked out with a short script from the generators' steps.
    EXPECT_EQ(model->GetSkinEffectSeed(0), 483u);
    EXPECT_EQ(model->GetSkinEffectSeed(1), 2994u);
    EXPECT_EQ(model->GetSkinEffectSeed(2), 6629u);
    float expected[3];
    HueToRgb(expected, 199.1167449951172f, 0.5359543062199706f, 0.6054133102202085f);
    const ModelColor colour = model->GetSkinColor(0);
    EXPECT_NEAR(colour.r, expected[0], 1e-5f);
    EXPECT_NEAR(colour.g, expected[1], 1e-5f);
    EXPECT_NEAR(colour.b, expected[2], 1e-5f);
    EXPECT_EQ(model->GetSkinColor(1), (ModelColor{1, 1, 1}));
    EXPECT_EQ(model->GetSkinColor(2), (ModelColor{1, 1, 1}));
    model->Release();
}

} // namespace
