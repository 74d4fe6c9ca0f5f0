// The game model world's flags and layers, the material entries, the highlight, attachment
// effects, loot placement and the creature bake key.

#include "graphics/objects/hub/GameModelWorld.h"
#include "graphics/objects/hub/LootModelMessageHandler.h"
#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "app/kernel/DirectPropertyList.h"
#include "client/game/ClientNeighbours.h"
#include "client/tests/support/GameClientFixture.h"
#include "effects/world/EffectsWorld.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "simulator/core/GameObject.h"
#include "graphics/world/models/ModelWorld.h"
#include "sharing/ISharedAssetCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace HubTest;
using namespace GameModelWorld;

namespace {

// Adds the means to state expectations in flags and layers instead of raw masks, and an effects
// world with one known effect.
struct GameModelWorldTest : HubFixture
{
    // Builds the mask from the bit the model manager gave each flag's id. The hub has to exist
    // first, because the flags are looked up as registered bits.
    uint64_t FlagsOf(std::initializer_list<int32_t> flags)
    {
        uint64_t mask = 0;
        for (int32_t flag : flags)
            mask |= uint64_t(1) << mModels->FindTagBit(FlagId(flag));
        return mask;
    }
    // The hub's effects world, its collection holding one effect, "spark".
    static constexpr uint32_t kSpark = 0x093E7E04u; // FNV-1 "spark", lower case
    // The effect is added and loaded before the hub is made, so the hub's world starts with it in
    // the collection. The reference is to the hub's own world and ends with the hub.
    Plexa::cEffectsWorld& SparkWorld()
    {
        AddEffect("spark", [] {
            Plexa::EffectRecord record;
            record.mComponents = {PlexaTest::Entry(3)};
            return record;
        }());
        Load();
        return *MakeHub().GetEffectsWorld();
    }
    // Asks the layers in rising order, so the expected lists below must be sorted.
    std::vector<int32_t> LayersDrawing(uint64_t flags)
    {
        std::vector<int32_t> layers;
        for (int32_t layer = 0; layer < 8; ++layer)
            if (LayerDraws(*mHub->GetModelWorld(), layer, flags))
                layers.push_back(layer);
        return layers;
    }
};

// A cache that knows the single content id 77 and answers with the key 1, 2, mGroup. For other ids
// it returns false and leaves the key alone. The group can be changed to give the bake key
// something to alter.
class cOneAssetCache final : public ISharedAssetCache
{
public:
    bool Lookup(uint64_t contentId, Zo::ResourceKey* out) override
    {
        if (contentId != 77)
            return false;
        *out = {1, 2, mGroup};
        return true;
    }
    bool LookupByKey(uint64_t, uint32_t, Zo::ResourceKey*) override { return false; }
    bool IsPending(uint64_t) override { return false; }
    void Store(uint64_t, const Zo::ResourceKey&) override {}
    void Refresh(uint64_t) override {}
    uint32_t mGroup = 3;
};

} // namespace

TEST_F(GameModelWorldTest, FlagsRegisterInOrder)
{
    MakeHub();
    const struct
    {
        uint32_t id;
        const char* name;
    } expected[] = {{0x0420B420, "PostEffects"},           {0x06669387, "NoShadowCast"},
                    {0x24D41DFC, "Emissive"},              {0x130FEAA1, "Overdraw"},
                    {0x58EF1E42, "Translucent"},           {0xAD68447A, "Stealth"},
                    {0xF7FB3017, "TechStealthTransition"}, {0xC4272633, "FullDeferred"}};
    // The index serves three times: as the flag's number, as the place in the table and as the
    // expected bit. A flag inserted in the middle would shift the bits of those after it.
    for (int32_t i = 0; i < kFlagCount; ++i)
    {
        EXPECT_STREQ(FlagName(i), expected[i].name);
        EXPECT_EQ(FlagId(i), expected[i].id);
        EXPECT_EQ(mModels->FindTagBit(FlagId(i)), i) << expected[i].name;
    }
}

TEST_F(GameModelWorldTest, LayersDrawTheirModels)
{
    MakeHub();
    // Translucent models are drawn in layer 1 only; without the second flag they would still stay
    // out of layer 3, which excludes both.
    EXPECT_EQ(LayersDrawing(FlagsOf({kTranslucent, kNoShadowCast})), (std::vector<int32_t>{1}));
    // A model without flags is the base case, drawn in layers 0, 3 and 5. Against it, post effects
    // swaps 0 and 5 for 2, full deferred swaps 5 for 4, and emissive adds 6.
    EXPECT_EQ(LayersDrawing(0), (std::vector<int32_t>{0, 3, 5}));
    EXPECT_EQ(LayersDrawing(FlagsOf({kPostEffects})), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(LayersDrawing(FlagsOf({kFullDeferred})), (std::vector<int32_t>{0, 3, 4}));
    EXPECT_EQ(LayersDrawing(FlagsOf({kEmissive})), (std::vector<int32_t>{0, 3, 5, 6}));
    // Two flags act together: stealth takes the model out of 0, 3 and 5 and puts it into 1, and
    // overdraw adds 7.
    EXPECT_EQ(LayersDrawing(FlagsOf({kOverdraw, kStealth})), (std::vector<int32_t>{1, 7}));
}

TEST_F(GameModelWorldTest, LayerThreeIsLayerZeroForShadowCasters)
{
    MakeHub();
    uint64_t include0 = 0, exclude0 = 0, include3 = 0, exclude3 = 0;
    mHub->GetModelWorld()->GetPassTagMasks(&include0, &exclude0, 0);
    mHub->GetModelWorld()->GetPassTagMasks(&include3, &exclude3, 3);
    EXPECT_EQ(include3, include0);
    // Layer 3 lets post effects models in, which layer 0 refuses, and keeps out those that cast no
    // shadow. The line after it spells the mask out, so a change to layer 0 that carries over to
    // layer 3 is noticed too.
    EXPECT_EQ(exclude3, (exclude0 & ~FlagsOf({kPostEffects})) | FlagsOf({kNoShadowCast}));
    EXPECT_EQ(exclude3, FlagsOf({kTranslucent, kStealth, kNoShadowCast}));
}

TEST(GameModelWorldMasks, BitsPastSixtyThreeAreIgnored)
{
    // The index is the flag and the value its bit. Of the six flags asked for, no shadow cast has
    // 64, emissive -1 and translucent 70, all outside 0 to 63 and left out, since a shift by them
    // would be undefined. Bits 0, 3 and 63 remain.
    const int32_t bits[kFlagCount] = {0, 64, -1, 3, 70, 5, 6, 63};
    EXPECT_EQ(MaskOf(bits, {kPostEffects, kNoShadowCast, kEmissive, kOverdraw, kTranslucent, kFullDeferred}),
              (uint64_t(1) << 0) | (uint64_t(1) << 3) | (uint64_t(1) << 63));
}

TEST(GameModelWorldEntries, EntriesAreMadeOnceWithTheirSizes)
{
    cMaterialInfo info;
    float* team = nullptr;
    // The result says whether the entry was there already: false on the first call, which makes it
    // and fills in the starting values, true on the second, which returns the same payload.
    EXPECT_FALSE(GetOrAddMaterialEntry682(info, team));
    EXPECT_EQ(team[0], 0.0f);
    EXPECT_EQ(team[1], 1.0f);
    EXPECT_EQ(team[3], 1.0f);
    team[0] = 0.5f;
    float* again = nullptr;
    EXPECT_TRUE(GetOrAddMaterialEntry682(info, again));
    EXPECT_EQ(again, team);
    EXPECT_EQ(info.GetEntries().size(), 1u);
    // Four floats of 4 bytes each. The marker entry below is a single byte and is added behind
    // this one, at index 1.
    EXPECT_EQ(info.GetEntries()[0]->mPayloadSize, 16u);
    uint8_t* marker = nullptr;
    EXPECT_FALSE(GetOrAddMaterialEntry710(info, marker));
    EXPECT_EQ(info.GetEntries()[1]->mPayloadSize, 1u);
}

TEST(GameModelWorldEntries, StateEntryIsOneHot)
{
    // The first flag that is set decides and later ones are ignored, so three set flags still give
    // 1, 0, 0, 0. With none set the fourth value is 1. Only the first state adds entry 710 and
    // only the second 711.
    const struct
    {
        bool flags[3];
        float expected[4];
        bool has710, has711;
    } cases[] = {
        {{true, true, true}, {1, 0, 0, 0}, true, false},
        {{false, true, true}, {0, 1, 0, 0}, false, true},
        {{false, false, true}, {0, 0, 1, 0}, false, false},
        {{false, false, false}, {0, 0, 0, 1}, false, false},
    };
    for (const auto& c : cases)
    {
        cMaterialInfo info;
        WriteStateEntry(info, c.flags);
        float* value = nullptr;
        ASSERT_TRUE(GetOrAddMaterialEntry684(info, value));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(value[i], c.expected[i]);
        // FindData gives a negative index for an entry that is not there.
        EXPECT_EQ(info.FindData(kEntryState0) >= 0, c.has710);
        EXPECT_EQ(info.FindData(kEntryState1) >= 0, c.has711);
    }
}

TEST(GameModelWorldEntries, TeamEntryTakesTheHighlightOrTheTeam)
{
    cMaterialInfo info;
    // Without a highlight the team value is scaled to a byte's range: 51 / 255 = 0.2, and the
    // second value is 1 to mark it.
    WriteTeamEntry(info, 0, 51.0f);
    float* value = nullptr;
    GetOrAddMaterialEntry682(info, value);
    EXPECT_FLOAT_EQ(value[0], 0.2f);
    EXPECT_EQ(value[1], 1.0f);
    EXPECT_EQ(value[2], 0.0f);
    // With highlight 5 the 51 is ignored: the first value is 5 / 255, and the 1 moves from the
    // second value to the third. The pointer is not fetched again, since the write changes the
    // existing payload in place.
    WriteTeamEntry(info, 5, 51.0f);
    EXPECT_FLOAT_EQ(value[0], 5.0f / 255.0f);
    EXPECT_EQ(value[1], 0.0f);
    EXPECT_EQ(value[2], 1.0f);
    EXPECT_EQ(value[3], 1.0f);
}

TEST(GameModelWorldEntries, RemovingTheOnlyEntryClearsTheList)
{
    cMaterialInfo info;
    float* value = nullptr;
    GetOrAddMaterialEntry682(info, value);
    // Removing an id that is not in the list returns false and leaves the team entry for the next
    // line.
    EXPECT_FALSE(RemoveMaterialEntry(info, kEntryState));
    EXPECT_TRUE(RemoveMaterialEntry(info, kEntryTeam));
    EXPECT_TRUE(info.GetEntries().empty());
    GetOrAddMaterialEntry682(info, value);
    GetOrAddMaterialEntry684(info, value);
    // With two entries only the named one goes and the other stays in the list, now at index 0.
    EXPECT_TRUE(RemoveMaterialEntry(info, kEntryTeam));
    ASSERT_EQ(info.GetEntries().size(), 1u);
    EXPECT_EQ(info.GetEntries()[0]->mId, kEntryState);
}

TEST_F(GameModelWorldTest, HighlightWithTheCurrentKindDoesNothing)
{
    MakeHub();
    cMaterialInfo info;
    float* value = nullptr;
    GetOrAddMaterialEntry682(info, value);
    cHighlightRecord record;
    record.mObjectHandle = 42;
    record.mHighlightKind = 4;
    record.mAttachments.push_back({1, true, &info, nullptr, 10.0f});
    // The record already has kind 4, so the call returns before it names a target or touches the
    // material: the target stays 0 and the value keeps its starting 0.
    SetHighlightKind(*mHub, record, 4);
    EXPECT_EQ(mHub->GetHighlightTarget(), 0u);
    EXPECT_EQ(value[0], 0.0f);
    // Another kind without a pipeline only names the target.
    SetHighlightKind(*mHub, record, 5);
    EXPECT_EQ(mHub->GetHighlightTarget(), 42u);
    EXPECT_EQ(record.mHighlightKind, 4);
    EXPECT_EQ(value[0], 0.0f);
}

TEST_F(GameModelWorldTest, AnEffectTheWorldCannotMakeIsTheBrokenEffect)
{
    // The fallback is an effect like the others and has to be in the collection before the world
    // is made.
    AddEffect("broken_effect", [] {
        Plexa::EffectRecord record;
        record.mComponents = {PlexaTest::Entry(3)};
        return record;
    }());
    Load();
    MakeHub();
    // Nothing with this id was added, so the effect that comes back carries the fallback's name
    // id. It is already running, and the caller holds a reference to let go of after stopping it.
    Plexa::cVisualEffect* effect = CreateAttachmentEffect(mHub->GetEffectsWorld(), 0x12345678);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mNameId, 0xF11ADD3Au); // FNV-1 "broken_effect"
    EXPECT_TRUE(effect->IsActive());
    effect->Stop(1);
    effect->Release();
    // Without a world there is no fallback either, only null.
    EXPECT_EQ(CreateAttachmentEffect(nullptr, 1), nullptr);
}

TEST(GameModelWorldLoot, PlacementFitsTheDiagonal)
{
    const float boxMin[3] = {0, 0, 0};
    // Diagonal 4 (a box 4 along x), size 1: 0.75 x 0.25 + 0.25 = 0.4375; 4 x 0.4375 = 1.75.
    const float boxMax[3] = {4, 0, 0};
    LootEffectEntry entry;
    entry.mSize = 1.0f;
    entry.mTilt = 0.5f;
    float block[8];
    // The block holds the pivot in 0 to 2, the scale in 3, the cosine and sine of the tilt in 4
    // and 5, zero in 6 and the tilt itself in 7. The pivot is the middle of the box, here 2 along
    // x.
    ComputeLootPlacement(boxMin, boxMax, entry, block);
    EXPECT_FLOAT_EQ(block[3], 0.4375f);
    EXPECT_FLOAT_EQ(block[0], 2.0f);
    EXPECT_FLOAT_EQ(block[1], 0.0f);
    EXPECT_FLOAT_EQ(block[2], 0.0f);
    EXPECT_FLOAT_EQ(block[4], std::cos(0.5f));
    EXPECT_FLOAT_EQ(block[5], std::sin(0.5f));
    EXPECT_EQ(block[6], 0.0f);
    EXPECT_EQ(block[7], 0.5f);
    // Size 40 on the same box: 7.75 is lowered to 2 / 4 = 0.5; size 0.01 is raised to 0.25.
    entry.mSize = 40.0f;
    ComputeLootPlacement(boxMin, boxMax, entry, block);
    EXPECT_FLOAT_EQ(block[3], 0.5f);
    entry.mSize = 0.01f;
    ComputeLootPlacement(boxMin, boxMax, entry, block);
    EXPECT_FLOAT_EQ(block[3], 0.25f);
    // An explicit scale and pivot; a box without extent takes the size.
    entry.mFlags = LootEffectEntry::kFlagExplicitScale | LootEffectEntry::kFlagExplicitPivot;
    entry.mScale = 3.0f;
    entry.mSize = 2.0f;
    entry.mPivot[0] = 7.0f;
    // With the explicit scale the diagonal and its limits play no part: 3 x 2 = 6, well above the
    // 0.5 allowed before. The explicit pivot gives 7 instead of the middle, 2.
    ComputeLootPlacement(boxMin, boxMax, entry, block);
    EXPECT_FLOAT_EQ(block[3], 6.0f);
    EXPECT_EQ(block[0], 7.0f);
    entry.mFlags = 0;
    // The same corner twice makes the diagonal 0, by which the size cannot be divided. The scale
    // is then the size, 2; the explicit 3 still in the entry is ignored because the flags are
    // cleared.
    ComputeLootPlacement(boxMin, boxMin, entry, block);
    EXPECT_FLOAT_EQ(block[3], 2.0f);
}

TEST(GameModelWorldBake, UnknownCreatureGetsTheDefaultKey)
{
    Zo::ResourceKey key;
    // With no cache the answer is false, yet the key is filled in with the default, so a caller
    // has a usable key either way.
    EXPECT_FALSE(GetCreatureBakeKey(key, 77));
    EXPECT_EQ(key.mInstance, 0x6E76B39Au);
    EXPECT_EQ(key.mType, 0x2B978C46u); // FNV-1 "crt"
    EXPECT_EQ(key.mGroup, 0x40626200u);
    cOneAssetCache cache;
    gClientNeighbours.mSharedAssets = &cache;
    EXPECT_TRUE(GetCreatureBakeKey(key, 77));
    EXPECT_EQ(key, (Zo::ResourceKey{1, 2, 3}));
    // The key still holds 1, 2, 3 from the call before. An id the cache does not know must
    // overwrite it with the default and not leave the old answer standing.
    EXPECT_FALSE(GetCreatureBakeKey(key, 78));
    EXPECT_EQ(key.mInstance, 0x6E76B39Au);
    // The cache is a local of this test, so the global pointer to it has to be cleared before the
    // test returns.
    gClientNeighbours.mSharedAssets = nullptr;
}

TEST(GameModelWorldBake, TheSharedVariantSwitchMovesAKnownAssetsGroupWhileTheOnlineFlagIsClear)
{
    cOneAssetCache cache;
    cache.mGroup = 0x5F010203u;
    gClientNeighbours.mSharedAssets = &cache;
    cTestOnlineObject online;
    // (group AND 0xE2FFFFFF) OR 0x02000000 of 0x5F010203 is 0x42010203.
    struct Case
    {
        bool property;
        bool onlineObject;
        bool offline;
        uint32_t group;
    } cases[] = {
        {false, false, false, 0x5F010203u},
        {true, false, false, 0x42010203u},
        {true, true, true, 0x42010203u},
        {true, true, false, 0x5F010203u},
    };
    for (const Case& c : cases)
    {
        AppPropertyList().SetBool(0x0A89E644u, c.property);
        online.mOffline = c.offline;
        nOrvelNet::cOrvelOnline::Set(c.onlineObject ? &online : nullptr);
        Zo::ResourceKey key;
        EXPECT_TRUE(GetCreatureBakeKey(key, 77));
        EXPECT_EQ(key.mGroup, c.group) << c.property << c.onlineObject << c.offline;
        EXPECT_EQ(key.mInstance, 1u);
    }
    // An unknown asset keeps the stand-in group.
    Zo::ResourceKey key;
    EXPECT_FALSE(GetCreatureBakeKey(key, 78));
    EXPECT_EQ(key.mGroup, 0x40626200u);
    // The property, the online object and the cache are all reached through globals, and the last
    // two are locals here, so each is withdrawn before the test ends.
    AppPropertyList().RemoveProperty(0x0A89E644u);
    nOrvelNet::cOrvelOnline::Set(nullptr);
    gClientNeighbours.mSharedAssets = nullptr;
}

namespace {

// The started effects of the world with that name id, those made since its last update (not
// yet merged into its active list) too.
std::vector<Plexa::cVisualEffect*> StartedEffects(const Plexa::cEffectsWorld& world, uint32_t nameId)
{
    // The two lists hold slot numbers, not effects, so each is looked up in the world and checked
    // for null. Effects that were made but not started are left out, which lets a test tell
    // creation from starting.
    std::vector<Plexa::cVisualEffect*> found;
    for (const std::vector<uint32_t>* slots : {&world.GetActive(), &world.GetPending()})
        for (uint32_t slot : *slots)
        {
            Plexa::cVisualEffect* effect = world.GetInstance(slot);
            if (effect && effect->mNameId == nameId && (effect->mFlags & Plexa::cVisualEffect::kFlagStarted))
                found.push_back(effect);
        }
    return found;
}

// The placement's matrix (rows 0 to 2 the rotation's rows times the scale, row 3 the position)
// against the expected one, row by row.
void ExpectPlacement(const Plexa::cVisualEffect& effect, const float (&expected)[16])
{
    Transform placement;
    effect.GetTargetTransform(placement);
    Matrix4 m;
    placement.ToMatrix4(m);
    // The sixteen values lie row after row, so i / 4 is the row and i % 4 the column: index 13 is
    // row 3, column 1, the y of the position. The tolerance allows for rounding on the way through
    // the rotation.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-5f) << "row " << i / 4 << ", column " << i % 4;
}

} // namespace

// The effect takes the rotation and the position at scale 1 and starts; the world keeps it once
// the caller's reference is let go. A world that cannot make the effect, or none, makes nothing.
TEST_F(GameModelWorldTest, AnEffectCreatedAtAPlaceIsStartedThereWithTheRotation)
{
    Plexa::cEffectsWorld& world = SparkWorld();
    // A quarter turn about z: x goes to y, y to -x.
    Matrix3 rotation;
    const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(rotation.m, rows, sizeof rows);
    const float position[3] = {1.5f, -2.0f, 3.0f};
    CreateEffectAt(&world, kSpark, rotation, position);
    // The creating call hands back no effect, so the test finds it through the world. It has not
    // been updated since, which is why the pending list has to be searched as well.
    const std::vector<Plexa::cVisualEffect*> made = StartedEffects(world, kSpark);
    ASSERT_EQ(made.size(), 1u);
    ExpectPlacement(*made[0], {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1.5f, -2.0f, 3.0f, 1});

    // First an id the world does not have, then no world at all. Neither may add an effect, so the
    // count stays at one.
    CreateEffectAt(&world, 0x0BADF00Du, rotation, position);
    CreateEffectAt(nullptr, kSpark, rotation, position);
    EXPECT_EQ(StartedEffects(world, kSpark).size(), 1u);
    EXPECT_TRUE(StartedEffects(world, 0x0BADF00Du).empty());
}

// An effect placed by an object takes the object's orientation from its quaternion, the given
// position and scale, and starts. The quaternions: a half turn about x, (1, 0, 0, 0), takes y to
// -y and z to -z; a quarter turn about z, (0, 0, sin 45, cos 45), x to y and y to -x; each row
// of the matrix is the turned axis times the scale.
TEST_F(GameModelWorldTest, AnEffectPlacedByAnObjectTakesItsOrientationThePlaceAndTheScale)
{
    Plexa::cEffectsWorld& world = SparkWorld();
    // The sine and cosine of 45 degrees, half the angle of a quarter turn, as a quaternion wants
    // it.
    const float h = std::sqrt(0.5f);
    const struct
    {
        float q[4];
        float scale;
        float expected[16];
    } cases[] = {
        {{1, 0, 0, 0}, 2.0f, {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -2, 0, 4, 5, 6, 1}},
        {{0, 0, h, h}, 0.5f, {0, 0.5f, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 4, 5, 6, 1}},
    };
    for (const auto& c : cases)
    {
        // The two cases differ in scale, so it is enough to name the failing one.
        SCOPED_TRACE(c.scale);
        cGameObject object;
        object.InitDefaults();
        object.mOrientation = {c.q[0], c.q[1], c.q[2], c.q[3]};
        Plexa::cVisualEffect* effect = nullptr;
        ASSERT_TRUE(world.CreateEffect(kSpark, 0, &effect) && effect);
        // Creation alone does not start the effect. Checking that here shows that the flag found
        // after the placing was set by the placing.
        EXPECT_EQ(effect->mFlags & Plexa::cVisualEffect::kFlagStarted, 0u);
        const float position[3] = {4, 5, 6};
        PlaceEffectWithOrientation(*effect, object, position, c.scale);
        EXPECT_NE(effect->mFlags & Plexa::cVisualEffect::kFlagStarted, 0u);
        ExpectPlacement(*effect, c.expected);
        // The effect was created by this test, which holds its reference. It is stopped and
        // released so that the next case begins with an effect of its own.
        effect->Stop(1);
        effect->Release();
    }
}
