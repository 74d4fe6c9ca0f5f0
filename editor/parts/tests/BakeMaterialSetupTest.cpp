/*
 * Runs the bake-material set-up and its parameter update on a bare cMaterialInfo, then reads the
 * entries back and compares modes, texture slots and payload bytes. The fixture owns one counted
 * info besides fake textures and properties, and its readers turn the info's entry list into
 * comparable values. Two tests put functions into the shared editor callback table to see that
 * they get the call, and copy the saved table back at the end. The last test leaves materials and
 * follows placed models as they are swapped for numbered copies.
 */
#include "editor/parts/BakeMaterialSetup.h"
#include "editor/parts/BakedTextureSet.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSkinPart.h"
#include "skinner/SkinnerInterface.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/ITextureManager.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/FakeTextures.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/core/textures/Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The fakes are members, so they still exist when TearDown releases the info and the info lets go
// of the textures it was given.
struct BakeMaterialFixture : ::testing::Test
{
    KernelTest::FakePropertyManager properties;
    FakeTextures textures;
    TestTexture diffuse;
    TestTexture normal;
    // Holds the fixture's one reference. A test may release it early if it then sets the pointer
    // to null, which TearDown accepts.
    cMaterialInfo* info = nullptr;

    void SetUp() override
    {
        info = new cMaterialInfo;
        info->AddRef();
    }
    void TearDown() override
    {
        if (info)
            info->Release();
    }
    // Publishes the quality value in a property list under the bake settings key, where the set-up
    // looks for it. A test that skips this call gets the behaviour for a missing setting.
    void SetQuality(int32_t value)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({kBakeSettingsInstance, 0, kBakeSettingsGroup});
        list->SetProperty(kBakeQualitySetting, ZoVariant(value));
        properties.Add(list);
        list->Release();
    }
    // Keeps the order of the entries, so a comparison checks their sequence as well as their
    // presence.
    std::vector<uint16_t> Ids() const
    {
        std::vector<uint16_t> ids;
        for (const cMaterialInfoData* entry : info->GetEntries())
            ids.push_back(entry->mId);
        return ids;
    }
    BakeParams Params() const
    {
        BakeParams params;
        // A missing entry gives a negative index, which turns into a huge size_t that at()
        // rejects, so the test fails here and no stray memory is read.
        const cMaterialInfoData* entry = info->GetEntries().at(size_t(info->FindData(kBakeParamsDataId)));
        // Four floats take 16 of the 20 bytes, which leaves 4 for the mode and the three fixed
        // values.
        EXPECT_EQ(entry->mPayloadSize, 20);
        std::memcpy(&params, entry->mPayload, sizeof params);
        return params;
    }
    const cMITextureSet& Set() const
    {
        const int32_t index = info->FindData(kShaderDataTextureSet);
        EXPECT_GE(index, 0);
        // The reference points into the info's own entry, so it is good only while that entry
        // lives.
        return static_cast<const cMITextureSetData*>(info->GetEntries()[size_t(index)])->mSet;
    }
};

// The kind decides the layout. A cell gets mode 4, three slots and entry 568 whatever the flag
// says; a creature with the flag gets entry 536; flora gets mode 5 and no further entry. Every row
// finds both the parameters and the texture set, and the flora rows hold just 528 and 525, so
// those ids are these two entries.
TEST_F(BakeMaterialFixture, KindsChooseModeSlotsAndFlagEntry)
{
    struct Case
    {
        uint32_t kind;
        bool flag;
        uint8_t mode;
        uint32_t slots;
        std::vector<uint16_t> ids;
    };
    const Case cases[] = {
        {ModelKind::kCell, false, 4, 3, {528, 525, 568}},
        {ModelKind::kCell, true, 4, 3, {528, 525, 568}},
        {ModelKind::kCreature, true, 7, 2, {528, 525, 536}},
        {ModelKind::kFlora, true, 5, 2, {528, 525}},
        {ModelKind::kFlora, false, 5, 2, {528, 525}},
        {ModelKind::kVehicle, false, 7, 2, {528, 525}}, // no setting: as 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << " flag " << c.flag);
        // Each row needs an empty info, because Ids() compares the whole entry list and earlier
        // entries would be counted too.
        info->Release();
        info = new cMaterialInfo;
        info->AddRef();
        uint32_t id = 0;
        SetUpBakeMaterial(info, &id, nullptr, c.kind, &diffuse, &normal, nullptr, 3.0f, c.flag);
        EXPECT_EQ(id, kBakeMaterialId);
        EXPECT_EQ(Ids(), c.ids);
        const BakeParams params = Params();
        EXPECT_EQ(params.mMode, c.mode);
        EXPECT_EQ(params.mFixed[0], 92);
        EXPECT_EQ(params.mFixed[1], 68);
        EXPECT_EQ(params.mFixed[2], 38);
        // These four values are the same for every kind, and the 3.0f passed to the set-up appears
        // in none of them.
        EXPECT_EQ(params.mParam1, 20.0f);
        EXPECT_EQ(params.mParam2, 0.2f);
        EXPECT_EQ(params.mParam3, 1.0f);
        EXPECT_EQ(params.mParam4, 0.5f);
        const cMITextureSet& set = Set();
        ASSERT_EQ(set.mCount, c.slots);
        EXPECT_EQ(set.mSlots[0].mTexture, &diffuse);
        // Only the first slot's address mode depends on the kind: 3 for a cell, 1 otherwise. The
        // second slot has 3 in all rows.
        EXPECT_EQ(set.mSlots[0].mAddressMode, c.mode == 4 ? 3 : 1);
        EXPECT_EQ(set.mSlots[1].mTexture, &normal);
        EXPECT_EQ(set.mSlots[1].mAddressMode, 3);
        for (uint32_t s = 0; s < set.mCount; ++s) {
            EXPECT_EQ(set.mSlots[s].mSampler, s);
            EXPECT_EQ(set.mSlots[s].mFilter, 2);
            EXPECT_EQ(set.mSlots[s].mMipFilter, 2);
            // The option is 1 here because a first texture is given;
            // NullFirstTextureStillMakesEverySlot shows it at 0.
            EXPECT_EQ(set.mSlots[s].mExtraOption, 1);
        }
        for (size_t e = 0; e < info->GetEntries().size(); ++e)
            if (info->GetEntries()[e]->mId != 528 && info->GetEntries()[e]->mId != 525) {
                // Entries 568 and 536 carry a single zero byte, even in the rows where the flag is
                // true.
                EXPECT_EQ(info->GetEntries()[e]->mPayloadSize, 1);
                EXPECT_EQ(*static_cast<const uint8_t*>(info->GetEntries()[e]->mPayload), 0);
            }
    }
    // The cell's third texture is the texture manager's, held by the set alone.
    ASSERT_FALSE(textures.mKeys.empty());
    // The first row is a cell, so the first key asked of the manager is the cell texture's.
    EXPECT_EQ(textures.mKeys[0], (Zo::ResourceKey{kBakeCellTexture, kRasterResourceType, 0}));
    // The last reference goes here, and the info's texture set gives its textures back, which
    // brings the counts to the 1 they started with. Clearing the pointer keeps TearDown from
    // releasing it twice.
    info->Release();
    info = nullptr;
    EXPECT_EQ(textures.mTexture.GetUseCount(), 1);
    EXPECT_EQ(diffuse.GetUseCount(), 1);
}

// Quality 1 turns the creature's mode 7 with two slots into mode 6 with one. The normal texture is
// still passed in but gets no slot.
TEST_F(BakeMaterialFixture, GraphicsSettingChoosesTheGeneralMode)
{
    SetQuality(1);
    SetUpBakeMaterial(info, nullptr, nullptr, ModelKind::kCreature, &diffuse, &normal, nullptr, 0, false);
    EXPECT_EQ(Params().mMode, 6);
    EXPECT_EQ(Set().mCount, 1u);
    EXPECT_EQ(Set().mSlots[0].mAddressMode, 1);
}

// A null first texture keeps its slot, so the normal texture stays in slot 1 and does not move up.
// The extra option drops to 0 in all three slots, not just in the empty one.
TEST_F(BakeMaterialFixture, NullFirstTextureStillMakesEverySlot)
{
    SetUpBakeMaterial(info, nullptr, nullptr, ModelKind::kCell, nullptr, &normal, nullptr, 0, false);
    const cMITextureSet& set = Set();
    ASSERT_EQ(set.mCount, 3u);
    EXPECT_EQ(set.mSlots[0].mTexture, nullptr);
    EXPECT_EQ(set.mSlots[1].mTexture, &normal);
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(set.mSlots[s].mExtraOption, 0) << s;
}

// The three floats do not land in the order they are passed: with 1, 2, 3 the second goes to
// mParam1, the first to mParam2 and the third to mParam4, while mParam3 stays at 1.
TEST_F(BakeMaterialFixture, ParameterUpdate)
{
    SetUpBakeMaterial(info, nullptr, nullptr, ModelKind::kCreature, &diffuse, &normal, nullptr, 0, false);
    ModelHeader flora;
    flora.mModelType = ModelKind::kFlora;
    SetBakeMaterialParams(info, &flora, 1, 2, 3, false);
    BakeParams params = Params();
    EXPECT_EQ(params.mParam1, 2.0f);
    EXPECT_EQ(params.mParam2, 1.0f);
    EXPECT_EQ(params.mParam3, 1.0f);
    EXPECT_EQ(params.mParam4, 3.0f);
    // With the last argument false the header's kind is ignored, so the creature's mode 7 stays
    // although the header says flora.
    EXPECT_EQ(params.mMode, 7);
    struct Case
    {
        uint32_t kind;
        uint8_t mode;
    };
    // With true the mode follows the header's kind. kUfo has no mode of its own and gets 7, the
    // general mode when no quality is set.
    for (const Case& c : {Case{ModelKind::kFlora, 5}, Case{ModelKind::kCell, 4}, Case{ModelKind::kUfo, 7}}) {
        ModelHeader header;
        header.mModelType = c.kind;
        SetBakeMaterialParams(info, &header, 1, 2, 3, true);
        EXPECT_EQ(Params().mMode, c.mode);
    }
    // Nothing to update: no crash, nothing added.
    SetBakeMaterialParams(nullptr, &flora, 1, 2, 3, true);
    auto* bare = new cMaterialInfo;
    bare->AddRef();
    SetBakeMaterialParams(bare, &flora, 1, 2, 3, true);
    EXPECT_TRUE(bare->GetEntries().empty());
    bare->Release();
}

// The replacement functions capture nothing, so they report what they saw through these statics.
struct OverrideCalls
{
    static inline int sSetUps = 0;
    static inline int sUpdates = 0;
    static inline float sLast = 0;
};

TEST_F(BakeMaterialFixture, InstalledOverridesRunInsteadOfTheDefaults)
{
    cEditorCallbackTable* table = GetEditorCallbackTable();
    // The table is shared by the whole process, so it is copied by value here and written back
    // when the test is done.
    const cEditorCallbackTable saved = *table;
    table->mBakeMaterial = [](void* object, uint32_t* outId, const ModelHeader*, int32_t, const void*, const void*,
                              const void*, float amount, int32_t) {
        ++OverrideCalls::sSetUps;
        OverrideCalls::sLast = amount;
        EXPECT_NE(object, nullptr);
        *outId = 0x77;
    };
    table->mBakeParameters = [](void*, const ModelHeader*, float, float, float c, bool) {
        ++OverrideCalls::sUpdates;
        OverrideCalls::sLast = c;
    };
    uint32_t id = 0;
    SetUpBakeMaterial(info, &id, nullptr, ModelKind::kCell, &diffuse, &normal, nullptr, 4.5f, false);
    EXPECT_EQ(id, 0x77u);
    EXPECT_EQ(OverrideCalls::sSetUps, 1);
    EXPECT_EQ(OverrideCalls::sLast, 4.5f);
    // An empty entry list shows that the default set-up did not run alongside the override.
    EXPECT_TRUE(info->GetEntries().empty());
    ModelHeader cell;
    cell.mModelType = ModelKind::kCell;
    SetBakeMaterialParams(info, &cell, 1, 2, 3, true);
    EXPECT_EQ(OverrideCalls::sUpdates, 1);
    EXPECT_EQ(OverrideCalls::sLast, 3.0f);
    // A null info stops before the override is reached, so the count stays at 1.
    SetBakeMaterialParams(nullptr, &cell, 1, 2, 3, true);
    EXPECT_EQ(OverrideCalls::sUpdates, 1);
    *table = saved;
}

// The painted results reach an installed parameter update with the model's whole header
// behind the kind: the game's update reads the header's material effect and its parameters.
ModelHeader gSeenHeader;
int gSeenUpdates = 0;

TEST(BakeMaterialSetup, ThePaintedResultsGiveAnOverrideTheModelsWholeHeader)
{
    cEditorCallbackTable* table = GetEditorCallbackTable();
    const cEditorCallbackTable saved = *table;
    gSeenUpdates = 0;
    table->mBakeParameters = [](void*, const ModelHeader* header, float, float, float, bool) {
        ++gSeenUpdates;
        // Copies the header whole, so the checks below do not depend on the pointer after the call
        // returns.
        gSeenHeader = *header;
    };
    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    auto* material = new cMaterialInfo();
    material->AddRef();
    skin->AddBakeMaterial(material);
    cPaintBakeJob request;
    request.mpMainSkin = skin;
    ModelHeader header;
    // This kind differs from the one passed to WritePaintResults, so finding kCreature afterwards
    // shows that the argument replaces the header's own kind while the effect fields pass through.
    header.mModelType = 0x12345678u;
    header.mMatEffectType = 3;
    header.mMatEffectParams[1][3] = 0.75f;
    WritePaintResults(request, ModelKind::kCreature, &header);
    EXPECT_EQ(gSeenUpdates, 1);
    EXPECT_EQ(gSeenHeader.mModelType, ModelKind::kCreature);
    EXPECT_EQ(gSeenHeader.mMatEffectType, 3u);
    EXPECT_EQ(gSeenHeader.mMatEffectParams[1][3], 0.75f);
    // Without a header the rest is the default header's.
    WritePaintResults(request, ModelKind::kCell);
    EXPECT_EQ(gSeenUpdates, 2);
    EXPECT_EQ(gSeenHeader.mModelType, ModelKind::kCell);
    // The first call left a 3 here, so the 0 shows that the earlier header is not carried over.
    EXPECT_EQ(gSeenHeader.mMatEffectType, 0u);
    *table = saved;
    material->Release();
    skin->Release();
}

} // namespace

namespace {

// A resource record that only keeps its key and its count.
class KeyedRecord final : public IResourceObject
{
public:
    // Reaching zero deletes nothing, so a record can live on the stack and its count can be read
    // at the end.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    int32_t mRefCount = 1;
    Zo::ResourceKey mKey;
};

TEST(UniqueModelCopies, ModelsWithARecordAreReplacedByNumberedCopies)
{
    KernelTest::FakePropertyManager properties;
    FakeEditorModelWorld world;
    auto* own = new cPropertyList;
    own->AddRef();
    // The list has the same instance and group as recordA's key, which is how it becomes the
    // parent of a's copy. No list is added for c's 0x30 and 0x40.
    properties.AddPropertyList(own, 0x10, 0x20);
    EditorInstance* a = world.CreateInstance(0xA, 0, 2);
    EditorInstance* b = world.CreateInstance(0xB, 0, 2);
    EditorInstance* c = world.CreateInstance(0xC, 0, 2);
    const float at[3] = {1, 2, 3};
    a->mTransform.SetPosition(at);
    KeyedRecord recordA, recordC;
    world.mResources[a] = {&recordA, {0x10, kGameModelResourceType, 0x20}};
    world.mResources[c] = {&recordC, {0x30, kGameModelResourceType, 0x40}};
    // The null entry must be passed over and keep its place, so the indices below match this
    // order.
    tEditorVector<EditorInstance*> models{a, nullptr, b, c};

    EXPECT_EQ(MakeUniqueModelCopies(models), 2);
    // b has no record and stays with its use; a and c gave theirs back to their copies.
    EXPECT_EQ(models[1], nullptr);
    EXPECT_EQ(models[2], b);
    EXPECT_EQ(b->mUseCount, 1);
    EXPECT_EQ(a->mUseCount, 0);
    EXPECT_EQ(c->mUseCount, 0);
    ASSERT_NE(models[0], a);
    ASSERT_NE(models[3], c);
    // Copies are numbered in the order of the vector, and the number becomes the instance part of
    // the new key: 1 for a, 2 for c.
    EXPECT_EQ(world.mBlockOf[models[0]], 1u);
    EXPECT_EQ(world.mBlockOf[models[3]], 2u);
    EXPECT_EQ(models[0]->mUseCount, 1);
    EXPECT_EQ((std::vector<float>(models[0]->mTransform.mPosition, models[0]->mTransform.mPosition + 3)),
              (std::vector<float>{1, 2, 3}));
    // The records carry the copies' keys, and each copy's list names its mesh by that key.
    EXPECT_EQ(recordA.mKey, (Zo::ResourceKey{1, kGameModelResourceType, kUniqueModelGroup}));
    EXPECT_EQ(recordC.mKey, (Zo::ResourceKey{2, kGameModelResourceType, kUniqueModelGroup}));
    // Back at its starting count, so the swap keeps no reference to the record beyond those it
    // found.
    EXPECT_EQ(recordA.mRefCount, 1);
    cPropertyList* copyList = nullptr;
    // The lookup hands out a reference with the list, which is why each successful call is matched
    // by a Release.
    ASSERT_TRUE(properties.GetPropertyList(1, kUniqueModelGroup, copyList));
    EXPECT_EQ(copyList->GetParent(), own);
    Zo::ResourceKey mesh;
    ASSERT_TRUE(cPropertyList::GetKey(copyList, kUniqueModelMeshKey, mesh));
    EXPECT_EQ(mesh, recordA.mKey);
    copyList->Release();
    ASSERT_TRUE(properties.GetPropertyList(2, kUniqueModelGroup, copyList));
    EXPECT_EQ(copyList->GetParent(), nullptr); // c's own list does not exist
    copyList->Release();
    own->Release();
}

} // namespace
