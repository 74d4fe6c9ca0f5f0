// The game's editor callbacks: model types, the translucency rule and the creature paint
// materials. Ids are the FNV-1 hashes of the lower-cased names, worked out by a script.

#include "editor/mode/game/GameEditorCallbacks.h"
#include "editor/mode/game/PaintEffectSource.h"

#include "bake/model/CreatureModelVariants.h"
#include "bake/model/PreviewMaterials.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/BakedTextureSet.h"
#include "editor/model/files/ModelKinds.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinPartData.h"
#include "skinner/SkinnerInterface.h"
#include "ui/windows/testing/PropertyListFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kTarnCreature = 0xD480ECFFu;
constexpr uint32_t kTarnCreatureDistortion = 0xD9E2A7D6u;
constexpr uint32_t kTarnCreatureCrystal = 0x13DFA99Bu;
constexpr uint32_t kModelTranslucent = 0x39C39F19u;
constexpr uint32_t kGroupNone = 0x2CA33BDBu;
constexpr uint32_t kGroupGlow = 0x27D238EEu;

// The reader is a plain function pointer and can carry no state, so the tests set its answer
// through these two globals, which SetUp resets before each test.
std::vector<cPaintEffectEntry> gTable;
bool gHasTable = false;
bool ReadTestTable(std::vector<cPaintEffectEntry>& out)
{
    // The rows are handed over even when the answer is false, so a test can show that the caller
    // goes by the return value and not by the rows.
    out = gTable;
    return gHasTable;
}

struct Callbacks : ::testing::Test
{
    void SetUp() override
    {
        SetPropertyManager(&properties);
        gTable.clear();
        gHasTable = true;
        SetPaintEffectReader(&ReadTestTable);
    }
    void TearDown() override
    {
        // These hooks outlive the fixture while its property store does not, so they are cleared
        // here. The callback table is emptied too, so that a later test does not see entries
        // installed by an earlier one.
        SetPaintEffectReader(nullptr);
        SetEditorMaterialLookup(nullptr);
        SetPropertyManager(nullptr);
        *GetEditorCallbackTable() = cEditorCallbackTable{};
    }
    // The entries of the id in the information, in order.
    static std::vector<const cMaterialInfoData*> Entries(const cMaterialInfo& info, uint16_t id)
    {
        std::vector<const cMaterialInfoData*> out;
        for (const cMaterialInfoData* entry : info.GetEntries())
            if (entry->mId == id)
                out.push_back(entry);
        return out;
    }
    static uint8_t ShaderKind(const cMaterialInfo& info)
    {
        // The kind is the first payload byte. Zero stands for no entry, and no case expects it, so
        // a lacking entry fails the comparison.
        const auto entries = Entries(info, kCreatureShaderEntry);
        return entries.empty() ? 0 : static_cast<const uint8_t*>(entries[0]->mPayload)[0];
    }

    UIWindowsTesting::cPropertyListStore properties;
};

TEST_F(Callbacks, InstallFillsTheGamesFiveEntries)
{
    cEditorCallbackTable* table = InstallGameEditorCallbacks();
    EXPECT_EQ(table, GetEditorCallbackTable());
    EXPECT_EQ(table->mMapModelType, &MapGameModelType);
    EXPECT_EQ(table->mConfigurationList, &GetGameModelTypes);
    EXPECT_EQ(table->mTranslucency, &SetModelTranslucency);
    // The two bake entries are checked for presence here; the last test runs them through the
    // bake's callers.
    EXPECT_NE(table->mBakeMaterial, nullptr);
    EXPECT_NE(table->mBakeParameters, nullptr);
    EXPECT_EQ(table->mPartPrice, nullptr); // the editor host's entry
}

TEST_F(Callbacks, ModelTypesMapByTheTable)
{
    struct Case
    {
        uint32_t type;
        uint32_t answer;
    };
    // Three types share 0x1C7ECA95, five share 0xF86BD1D6, one becomes 0x8707BE7D and four stand
    // for themselves. A type outside the table gives 0xFFFFFFFF, and 0x8707BE7D is such an input
    // although it is also an answer, so a mapped type cannot simply be mapped again.
    const Case cases[] = {
        {0x37148141u, 0x1C7ECA95u}, {0xB8669EC9u, 0x1C7ECA95u}, {0xBCD73E89u, 0x1C7ECA95u},
        {0x372E2C04u, 0xF86BD1D6u}, {0x4178B8E8u, 0xF86BD1D6u}, {0x65672ADEu, 0xF86BD1D6u},
        {0x9EA3031Au, 0xF86BD1D6u}, {0xCCC35C46u, 0xF86BD1D6u}, {0x47C10953u, 0x8707BE7Du},
        {0x4E3F7777u, 0x4E3F7777u}, {0x72C49181u, 0x72C49181u}, {0x99E92F05u, 0x99E92F05u},
        {0xBDD15F3Du, 0xBDD15F3Du}, {0x12345678u, 0xFFFFFFFFu}, {0x8707BE7Du, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapGameModelType(c.type), c.answer) << std::hex << c.type;
}

TEST_F(Callbacks, TheThirteenModelTypesInOrder)
{
    int32_t count = 0;
    const uint32_t* types = GetGameModelTypes(&count);
    ASSERT_EQ(count, 13);
    const std::vector<uint32_t> expected = {0x465C50BAu, 0xF86BD1D6u, 0x5A505F17u, 0x7933DA24u, 0x30984907u,
                                            0xCDF882B9u, 0x1C7ECA95u, 0xD817CD63u, 0x99E92F05u, 0x4E3F7777u,
                                            0xBDD15F3Du, 0x8707BE7Du, 0x72C49181u};
    EXPECT_EQ(std::vector<uint32_t>(types, types + count), expected);
}

TEST_F(Callbacks, TranslucentOnlyForAnEffectOfAGroupOtherThanNone)
{
    // The third value is the effect id that is looked up and the fourth its group. Two rows are in
    // the none group, so having a row is not enough to be translucent.
    gTable = {{"ghost", 1, 0x100, kGroupGlow},
              {"plain", 2, 0x200, kGroupNone},
              {"TarnCreatureGhost", 3, 0xC6F950B8u, kGroupGlow},
              {"TarnCreature", 4, kTarnCreature, kGroupNone}};
    auto* model = new cEditorModel;
    model->AddRef();
    cPropertyList& list = properties.List(1, 2);
    struct Case
    {
        uint32_t effect;
        bool table;
        bool translucent;
    };
    // A creature effect index 0 to 8 is looked up as its material: 1 the ghost, 0 the plain
    // creature, 7 the crystal (not in the table).
    for (const Case& c : {Case{0x100, true, true}, Case{0x200, true, false}, Case{0x300, true, false},
                          Case{0x100, false, false}, Case{1, true, true}, Case{0, true, false},
                          Case{0xC6F950B8u, true, true}, Case{7, true, false}})
    {
        gHasTable = c.table;
        model->SetMatEffectType(c.effect);
        // Both the property and the local below start as the opposite of the expected answer, so a
        // rule that wrote nothing would fail. Effect 0x300, which has no row, must therefore be
        // written as false.
        list.SetProperty(kModelTranslucent, ZoVariant(!c.translucent));
        SetModelTranslucency(&list, model);
        bool value = !c.translucent;
        EXPECT_TRUE(cPropertyList::GetBool(&list, kModelTranslucent, value));
        EXPECT_EQ(value, c.translucent) << std::hex << c.effect << " " << c.table;
    }
    model->Release();
}

TEST_F(Callbacks, TheEffectChoosesTheMaterialId)
{
    struct Case
    {
        uint32_t effect;
        uint32_t material;
    };
    // 9 is the first value past the index range 0 to 8, so it comes back as its own id, like the
    // hash after it.
    for (const Case& c : {Case{0, kTarnCreature}, Case{3, kTarnCreatureDistortion}, Case{9, 9},
                          Case{0xABCDEF01u, 0xABCDEF01u}})
    {
        cMaterialInfo info;
        ModelHeader record;
        record.mMatEffectType = c.effect;
        uint32_t id = 0;
        BuildPartMaterialInfo(&info, &id, &record, ModelKind::kCreature, nullptr, nullptr, nullptr, false);
        EXPECT_EQ(id, c.material) << c.effect;
    }
}

TEST_F(Callbacks, TheShaderKindAndTheKindsExtraEntry)
{
    struct Case
    {
        uint32_t kind;
        bool useMaterial;
        int32_t quality; // -1: no graphics setting
        uint8_t shader;
        size_t flagEntries;
    };
    // Flora gets 5 with or without a material. The other cases get 7, except the creature with
    // quality 1 and no material, which drops to 6; the flag entry goes to the creature alone.
    const Case cases[] = {
        {ModelKind::kFlora, true, -1, 5, 0},    {ModelKind::kFlora, false, 1, 5, 0},
        {ModelKind::kCreature, true, 1, 7, 1},  {ModelKind::kCreature, false, -1, 7, 1},
        {ModelKind::kCreature, false, 1, 6, 1}, {ModelKind::kCell, false, 2, 7, 0},
    };
    for (const Case& c : cases)
    {
        // Each case has its own store, so a quality set by one cannot reach the next, and -1
        // really leaves the setting absent.
        UIWindowsTesting::cPropertyListStore local;
        SetPropertyManager(&local);
        if (c.quality >= 0)
            local.List(0x4529F96Fu, 0x40626200u).SetProperty(0x04C6BA3Cu, ZoVariant(int32_t(c.quality)));
        cMaterialInfo info;
        ModelHeader record;
        BuildPartMaterialInfo(&info, nullptr, &record, c.kind, nullptr, nullptr, nullptr, c.useMaterial);
        EXPECT_EQ(ShaderKind(info), c.shader) << std::hex << c.kind << " " << c.useMaterial;
        EXPECT_EQ(Entries(info, kCreatureFlagEntry).size(), c.flagEntries);
        // The fixture's store goes back in before local is destroyed at the end of this pass;
        // otherwise the property manager would point at a dead object.
        SetPropertyManager(&properties);
    }
}

TEST_F(Callbacks, TheStoredEntriesAreByteExact)
{
    cMaterialInfo info;
    ModelHeader record;
    record.mMatEffectType = 1;
    const float params[8] = {1.0f, -2.0f, 0.5f, 4.0f, 8.0f, 0.25f, -1.0f, 2.0f};
    // Eight floats fill two vectors of four: index 5, the 0.25, lands in [1][1]. The entry keeps
    // that order, so it can be compared with the flat array.
    for (int i = 0; i < 8; ++i)
        record.mMatEffectParams[i / 4][i % 4] = params[i];
    BuildPartMaterialInfo(&info, nullptr, &record, ModelKind::kCreature, nullptr, nullptr, nullptr, true);

    const auto shader = Entries(info, kCreatureShaderEntry);
    ASSERT_EQ(shader.size(), 1u);
    // Four single bytes and four 4-byte floats make 20. The float 20.0 is 0x41A00000, stored as 00
    // 00 A0 41.
    ASSERT_EQ(shader[0]->mPayloadSize, 20);
    // Kind 7, then 92, 68, 38, then 20.0, 0.2, 1.0 and 0.5 as little-endian floats.
    const uint8_t expected[20] = {7,    92,   68,   38,   0x00, 0x00, 0xA0, 0x41, 0xCD, 0xCC,
                                  0x4C, 0x3E, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F};
    EXPECT_EQ(std::memcmp(shader[0]->mPayload, expected, 20), 0);

    const auto paint = Entries(info, kCreaturePaintParamsEntry);
    ASSERT_EQ(paint.size(), 1u);
    ASSERT_EQ(paint[0]->mPayloadSize, 32);
    EXPECT_EQ(std::memcmp(paint[0]->mPayload, params, 32), 0);

    const auto flag = Entries(info, kCreatureFlagEntry);
    ASSERT_EQ(flag.size(), 1u);
    EXPECT_EQ(flag[0]->mPayloadSize, 1);
    // Without a material the renderer knows there is no entry 600.
    EXPECT_TRUE(Entries(info, kCreatureMaterialEntry).empty());
}

// The value does not matter: the lookup returns untyped pointers, and the tests compare addresses
// to tell one material from another.
const int gKnownMaterial = 5;
// The ghost's and the crystal's materials, known by their ids.
const int gCrystalMaterial = 7;
const void* LookupGhost(uint32_t id)
{
    if (id == 0xC6F950B8u) // "TarnCreatureGhost"
        return &gKnownMaterial;
    return id == kTarnCreatureCrystal ? &gCrystalMaterial : nullptr;
}

TEST_F(Callbacks, AKnownMaterialIsNamedByAnEmptyEntryThatTheUpdateSwapsByTheSameEffect)
{
    SetEditorMaterialLookup(&LookupGhost);
    ModelHeader record;
    record.mMatEffectType = 1;
    cMaterialInfo info;
    BuildPartMaterialInfo(&info, nullptr, &record, ModelKind::kCreature, nullptr, nullptr, nullptr, true);
    const auto material = Entries(info, kCreatureMaterialEntry);
    ASSERT_EQ(material.size(), 1u);
    // The payload is the looked-up pointer itself with a size of 0, so a reader must take it as a
    // reference to the material and not as bytes to copy.
    EXPECT_EQ(material[0]->mPayloadSize, 0);
    EXPECT_EQ(material[0]->mPayload, &gKnownMaterial);

    cMaterialInfo without;
    BuildPartMaterialInfo(&without, nullptr, &record, ModelKind::kCreature, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(Entries(without, kCreatureMaterialEntry).empty());

    // The update reads the effect as the builder does: effect 7 by its index, the ghost by its
    // id as it stands; an unknown id keeps the material.
    struct Case
    {
        uint32_t effect;
        const void* material;
    };
    // The cases share one info, so their order counts: the unknown id follows the ghost and must
    // leave the ghost's material in place, and the closing 7 shows that a swap still works after
    // that.
    for (const Case& c : {Case{7, &gCrystalMaterial}, Case{0xC6F950B8u, &gKnownMaterial},
                          Case{0xABCDEF01u, &gKnownMaterial}, Case{7, &gCrystalMaterial}})
    {
        record.mMatEffectType = c.effect;
        UpdatePartMaterialInfo(&info, &record, 0.0f, 0.0f, 0.0f, true);
        EXPECT_EQ(Entries(info, kCreatureMaterialEntry)[0]->mPayload, c.material) << std::hex << c.effect;
    }
}

TEST_F(Callbacks, UpdateWritesTheShaderFloatsAndTheParameters)
{
    cMaterialInfo info;
    ModelHeader record;
    BuildPartMaterialInfo(&info, nullptr, &record, ModelKind::kCreature, nullptr, nullptr, nullptr, false);
    // Written after the build, so these values can reach the information only through the update.
    for (int i = 0; i < 8; ++i)
        record.mMatEffectParams[i / 4][i % 4] = float(i + 1);
    UpdatePartMaterialInfo(&info, &record, 3.0f, 4.0f, 5.0f, false);

    const auto* shader = static_cast<const BakeParams*>(Entries(info, kCreatureShaderEntry)[0]->mPayload);
    // The values are not stored in argument order: 3, 4 and 5 end up in mParam2, mParam1 and
    // mParam4, while mParam3 stays at the 1.0 from the build.
    EXPECT_EQ(shader->mParam1, 4.0f); // value 2
    EXPECT_EQ(shader->mParam2, 3.0f); // value 1
    EXPECT_EQ(shader->mParam3, 1.0f); // kept
    EXPECT_EQ(shader->mParam4, 5.0f); // value 3
    const auto* params = static_cast<const float*>(Entries(info, kCreaturePaintParamsEntry)[0]->mPayload);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(params[i], float(i + 1));
}

TEST_F(Callbacks, TheTextureSetFollowsTheShaderKind)
{
    struct Case
    {
        uint32_t kind;
        bool useMaterial;
        uint32_t slots;
    };
    // Kind 6 (the low quality setting) fills one slot, kinds 5 and 7 two.
    const Case cases[] = {
        {ModelKind::kCreature, false, 1},
        {ModelKind::kCreature, true, 2},
        {ModelKind::kFlora, false, 2},
    };
    // Quality 1 is what makes the creature without a material take kind 6; with no setting it
    // would be kind 7 and fill two slots.
    properties.List(0x4529F96Fu, 0x40626200u).SetProperty(0x04C6BA3Cu, ZoVariant(int32_t(1)));
    for (const Case& c : cases)
    {
        cMaterialInfo info;
        ModelHeader record;
        BuildPartMaterialInfo(&info, nullptr, &record, c.kind, nullptr, nullptr, nullptr, c.useMaterial);
        const auto sets = Entries(info, uint16_t(kShaderDataTextureSet));
        ASSERT_EQ(sets.size(), 1u);
        const auto* set = static_cast<const cMITextureSetData*>(sets[0]);
        EXPECT_EQ(set->mSet.mCount, c.slots);
        for (uint32_t slot = 0; slot < set->mSet.mCount; ++slot)
            EXPECT_EQ(set->mSet.mSlots[slot].mAddressMode, slot == 0 ? 1 : 3);
    }
}

// What the bake's callers hand the installed builder and update is the model's header: its
// material effect (offset 68) chooses the material, its two parameter vectors (72 and 88) are
// the paint parameters, whatever the model type and skin settings before them say.
ModelHeader PaintedHeader(uint32_t effect, float first)
{
    ModelHeader header;
    // The fields ahead of the effect get distinct nonzero values, so code that read the effect or
    // the parameters from the wrong place would pick one of these up and fail the test.
    header.mModelType = 0x9EA3031Au; // "Creature"
    header.mZCorpScore = 12;
    header.mSkinEffect[0] = 0x1F2E3D4Cu;
    header.mSkinEffectSeed[0] = 1201;
    header.mSkinColor[0][0] = 0.55f;
    header.mMatEffectType = effect;
    // With first at 1.0 the values run 1.0, 1.5 and so on up to 4.5; all eight differ, so a
    // swapped pair shows.
    for (int i = 0; i < 8; ++i)
        header.mMatEffectParams[i / 4][i % 4] = first + 0.5f * float(i);
    return header;
}

void ExpectPaintParams(const cMaterialInfo& info, float first)
{
    // FindData's answer is used directly as an index into the entries, so the information must
    // hold paint parameters.
    const auto* entry = static_cast<const float*>(
        info.GetEntries()[size_t(info.FindData(kCreaturePaintParamsEntry))]->mPayload);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(entry[i], first + 0.5f * float(i)) << i;
}

const int gCrystal = 7;
const void* LookupCrystal(uint32_t id)
{
    return id == kTarnCreatureCrystal ? &gCrystal : nullptr;
}

TEST_F(Callbacks, TheBakesCallersHaveTheHeadersMaterialEffectChooseTheMaterial)
{
    // The bake calls below reach the builder and the update through the callback table, so it has
    // to be filled first.
    InstallGameEditorCallbacks();
    SetEditorMaterialLookup(&LookupCrystal);

    // The creature bake's paint material, from the rig's copy of the header.
    auto* rig = new Skinner::cSkinPartData();
    rig->AddRef();
    const ModelHeader baked = PaintedHeader(3, 1.0f);
    std::memcpy(rig->mHeader, &baked, sizeof baked);
    uint32_t id = 0;
    cMaterialInfo* material =
        MakeCreaturePaintMaterial(*rig, Zo::ResourceKey{0x5A11u, ModelKind::kCreature, 0x40626200u}, id);
    // The rig is let go before the material is checked, so the paint parameters have to be the
    // material's own copy and not a view of the rig's header.
    rig->Release();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(id, kTarnCreatureDistortion);
    ExpectPaintParams(*material, 1.0f);

    // The painted results update it from the model's header: new parameters.
    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    // The update reaches the material through the skin, and the test reads the result through its
    // own pointer, which it releases separately at the end.
    skin->AddBakeMaterial(material);
    cPaintBakeJob request;
    request.mpMainSkin = skin;
    // The effect stays 3 while the parameters now run from -4.0 to -0.5, so no value left over
    // from the first header can pass.
    const ModelHeader repainted = PaintedHeader(3, -4.0f);
    WritePaintResults(request, ModelKind::kCreature, &repainted);
    ExpectPaintParams(*material, -4.0f);
    request.mpMainSkin = nullptr;
    skin->Release();
    material->Release();

    // The editor's preview materials, from the edited model's header, with the material.
    auto* model = new cEditorModel;
    model->AddRef();
    model->SetHeader(PaintedHeader(7, 2.0f));
    Skinner::cCreatureSkin empty;
    cTexture* const none[3] = {nullptr, nullptr, nullptr};
    PreviewMaterials preview;
    SetupPreviewMaterials(*model, empty, ModelKind::kCreature, none, preview);
    ASSERT_NE(preview.mModel, nullptr);
    ExpectPaintParams(*preview.mModel, 2.0f);
    // Effect 7 is turned into the crystal's id before the lookup, which knows that id and not the
    // index.
    const auto chosen = Entries(*preview.mModel, kCreatureMaterialEntry);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->mPayload, &gCrystal);
    // The preview's mesh draws with the effect's material: effect 7 is "TarnCreatureCrystal".
    EXPECT_EQ(preview.mMaterialId, 0x13DFA99Bu);
    // A material id as the effect stands for itself.
    model->SetHeader(PaintedHeader(0x12345678u, 2.0f));
    // A fresh result, so nothing chosen for effect 7 can remain. The lookup knows no material
    // 0x12345678, yet the id is still reported.
    PreviewMaterials raw;
    SetupPreviewMaterials(*model, empty, ModelKind::kCreature, none, raw);
    EXPECT_EQ(raw.mMaterialId, 0x12345678u);
    model->Release();
}

} // namespace
