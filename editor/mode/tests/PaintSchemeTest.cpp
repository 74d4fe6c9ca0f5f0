// The paint scheme: loading from the paint lists, region groups, the most frequent paint of a
// part asset, the dominant colours and the seeded randomisation.

#include "editor/mode/PaintScheme.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// The fixture hands both groups to SetPaintGroups. The tests keep lists of paint ids, colours and
// weights in the first and lists of enabled regions in the second.
constexpr uint32_t kPaintGroup = 0x40626F00u;
constexpr uint32_t kPartGroup = 0x406A6F00u;

// Property lists by (instance, group), each with its own resource key type, listed by group.
class ListStore final : public IPropertyManager
{
public:
    // The store is the global property manager for as long as it lives, and remembers the one it
    // displaced so that it can put it back.
    ListStore() : mPrevious(GetPropertyManager()) { SetPropertyManager(this); }
    ~ListStore()
    {
        // The global pointer is put back before the lists are released, so nobody can reach a
        // half-emptied store through it.
        SetPropertyManager(mPrevious);
        for (auto& entry : mLists)
            entry.second->Release();
    }
    // A copy would release the same lists a second time and reset the global manager again.
    ListStore(const ListStore&) = delete;
    ListStore& operator=(const ListStore&) = delete;

    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        // The map key is (group, instance), the reverse of the parameter order. A miss leaves the
        // caller's pointer untouched.
        const auto it = mLists.find({group, instance});
        if (it == mLists.end())
            return false;
        list = it->second;
        // The caller gets a reference of its own to release; the store keeps its own until it is
        // destroyed.
        list->AddRef();
        return true;
    }
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        // Ids are appended without clearing the vector. The map sorts by group and then instance,
        // so they come out ascending whatever the order of creation, and a group without lists
        // still answers true.
        for (const auto& entry : mLists)
            if (entry.first.first == group)
                instances.push_back(entry.first.second);
        return true;
    }
    // Makes the list on first use and returns the same one afterwards. The resource key is written
    // on every call, so a later call that leaves out the type sets it back to the default.
    cPropertyList& List(uint32_t instance, uint32_t group, uint32_t type = 0x00B1B104u)
    {
        // For a new key the map inserts a null pointer; holding it by reference lets the
        // assignment below fill the entry in place.
        cPropertyList*& list = mLists[{group, instance}];
        if (!list)
        {
            list = new cPropertyList;
            list->AddRef();
        }
        list->SetResourceKey({instance, type, group});
        return *list;
    }

private:
    IPropertyManager* mPrevious;
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
};

// T is the scalar the values are written in and size the bytes of one array element, which may
// span several scalars: 12 floats of 4 bytes with size 12 make 4 vectors. Bool arrays are passed
// as uint8_t because std::vector<bool> has no data().
template <typename T>
void SetArray(cPropertyList& list, uint32_t id, uint16_t type, const std::vector<T>& values, uint32_t size = sizeof(T))
{
    ZoVariant array;
    array.Assign(type, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.data(), size,
                 uint32_t(values.size() * sizeof(T) / size));
    list.SetProperty(id, array);
}

// Stores each id as the instance of a key whose type and group are 0. The position in the list
// carries meaning: the region in the Load test, the slot in the Randomize test.
void SetPaintIds(cPropertyList& list, const std::vector<uint32_t>& ids)
{
    std::vector<Zo::ResourceKey> keys;
    for (uint32_t id : ids)
        keys.push_back({id, 0, 0});
    cPropertyList::SetArrayKey(&list, cPaintScheme::kPropPaintIds, uint32_t(keys.size()), keys.data());
}

// Holds one reference for the life of the fixture, so the scheme is also released when an ASSERT
// leaves a test early.
struct Held
{
    explicit Held(cPaintScheme* s) : scheme(s) { scheme->AddRef(); }
    ~Held() { scheme->Release(); }
    cPaintScheme* operator->() const { return scheme; }
    cPaintScheme* scheme;
};

class PaintSchemeTest : public ::testing::Test
{
protected:
    PaintSchemeTest()
    {
        model->AddRef();
        scheme->SetPaintGroups(kPaintGroup, kPartGroup);
    }
    // This body runs before the members are destroyed, so the model is released while the store
    // and the world its parts may point to still exist.
    ~PaintSchemeTest() override { model->Release(); }

    // The local reference is given up once the model has the part, so the returned pointer is
    // borrowed: use it only while the model keeps the part.
    cEditorRigblock* AddPart(uint32_t block, const std::vector<std::pair<int32_t, RigblockPaint>>& paints)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->mBlockInstanceId = block;
        part->mBlockGroupId = 0x40;
        for (const auto& [region, paint] : paints)
            part->SetPaint(paint, region);
        model->AddRigblock(part);
        part->Release();
        return part;
    }
    static RigblockPaint Paint(uint32_t id, float r = 1, float g = 1, float b = 1)
    {
        RigblockPaint paint;
        paint.mPaintId = id;
        paint.mColor1[0] = r, paint.mColor1[1] = g, paint.mColor1[2] = b;
        return paint;
    }

    // Gives the part a render object in the fake world (whose instances have its regions).
    void GiveRenderObject(cEditorRigblock* part)
    {
        part->mpModelInstance = world.CreateInstance(part->mBlockInstanceId, part->mBlockGroupId, 0);
        part->mpModelWorld = &world;
        // The part now stores a pointer to the world, and this reference stands for it.
        world.AddRef();
    }

    // The order of declaration matters: the store must be the global manager before the scheme is
    // made, and as members go in reverse order, the scheme is released before the store and the
    // world.
    FakeEditorModelWorld world;
    ListStore store;
    cEditorModel* model = new cEditorModel;
    Held scheme{new cPaintScheme};
};

TEST_F(PaintSchemeTest, LoadSkipsEmptyAndNoPaintIdsAndTakesTheColours)
{
    cPropertyList& list = store.List(0x77, kPaintGroup);
    // The place in the list is the region number, so skipping the two middle ids leaves a gap:
    // paint 9 stays at region 3 and takes the fourth vector of both colour arrays, floats 9 to 11.
    SetPaintIds(list, {7, cPaintScheme::kNoPaint, 0, 9});
    SetArray<float>(list, cPaintScheme::kPropColoursA, kVariantTypeVector3,
                    {0.1f, 0.2f, 0.3f, 0, 0, 0, 0, 0, 0, 0.4f, 0.5f, 0.6f}, 12);
    SetArray<float>(list, cPaintScheme::kPropColoursB, kVariantTypeVector3,
                    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 12);
    scheme->SetKind(ModelKind::kBuilding);

    ASSERT_TRUE(scheme->Load(0x77));
    EXPECT_EQ(scheme->GetSourceInstance(), 0x77u);
    EXPECT_EQ(scheme->GetRegionCount(), 2u);
    EXPECT_EQ(scheme->FindRegion(1), nullptr);
    EXPECT_EQ(scheme->FindRegion(2), nullptr);
    ASSERT_NE(scheme->FindRegion(3), nullptr);
    EXPECT_EQ(scheme->FindRegion(3)->mPaintId, 9u);
    EXPECT_FLOAT_EQ(scheme->FindRegion(3)->mColor1[2], 0.6f);
    EXPECT_FLOAT_EQ(scheme->FindRegion(3)->mColor2[1], 1.0f);
    EXPECT_EQ(scheme->FindRegion(0)->mPaintId, 7u);

    // A missing list answers false after clearing.
    EXPECT_FALSE(scheme->Load(0x78));
    EXPECT_EQ(scheme->GetRegionCount(), 0u);
}

TEST_F(PaintSchemeTest, GetGroupWalksRunsEndedByMinusOne)
{
    scheme->SetGroups({5, 6, -1, 7, -1, 8});
    struct Case
    {
        int32_t n;
        bool found;
        std::vector<int32_t> ids;
    };
    // For n = 1 the walk passes 5, 6 and the first -1, then returns {7}. The last run has no -1
    // and ends with the list. An index past the last run, or a negative one, finds nothing.
    const Case cases[] = {{0, true, {5, 6}}, {1, true, {7}}, {2, true, {8}}, {3, false, {}}, {-1, false, {}}};
    for (const Case& c : cases)
    {
        const int32_t* ids = nullptr;
        uint32_t count = 0;
        // The assertion stops the test on a wrong answer, so the null pointer is not read when a
        // group was expected but not found.
        ASSERT_EQ(scheme->GetGroup(c.n, ids, count), c.found) << c.n;
        if (c.found) {
            EXPECT_EQ(std::vector<int32_t>(ids, ids + count), c.ids) << c.n;
        }
    }
}

TEST_F(PaintSchemeTest, LoadGroupsChoosesTheListByBothKinds)
{
    const int32_t building[] = {1, -1};
    const int32_t vehicle[] = {2, 3, -1};
    SetArray<int32_t>(store.List(0xB3EF1246u, cPaintScheme::kGroupListGroup), cPaintScheme::kPropGroups,
                      kVariantTypeInt32, {building[0], building[1]});
    SetArray<int32_t>(store.List(0x1625A584u, cPaintScheme::kGroupListGroup), cPaintScheme::kPropGroups,
                      kVariantTypeInt32, {vehicle[0], vehicle[1], vehicle[2]});
    scheme->LoadGroups(ModelKind::kBuilding, ModelKind::kBuilding);
    // The closing -1 stays in the loaded list, since GetGroup needs it to tell the runs apart.
    EXPECT_EQ(scheme->GetGroups(), (std::vector<int32_t>{1, -1}));
    scheme->LoadGroups(ModelKind::kVehicle, ModelKind::kUfo);
    EXPECT_EQ(scheme->GetGroups(), (std::vector<int32_t>{2, 3, -1}));
    // No groups are found for this pair, and those of the call before must not linger.
    scheme->LoadGroups(ModelKind::kCreature, ModelKind::kBuilding);
    EXPECT_TRUE(scheme->GetGroups().empty());
}

TEST_F(PaintSchemeTest, MostFrequentPaintOfAnAssetWinsAndTiesTakeTheSmallerId)
{
    // The model's type has to fit the scheme's kind, or CaptureFromModel refuses it, as the slot
    // test shows at its end.
    model->mModelType = ModelType::kBuildingHouse;
    scheme->SetKind(ModelKind::kBuilding);
    const cEditorRigblock* a = AddPart(0x10, {{3, Paint(9)}});
    AddPart(0x10, {{3, Paint(4)}});
    AddPart(0x10, {{3, Paint(4)}});
    // Region 3 of asset 0x20 has paints 9 and 4 once each. The 9 is added first, so a 4 in the
    // result shows that the id decides and not the order. Region 5 occurs on this part alone.
    const cEditorRigblock* tie = AddPart(0x20, {{3, Paint(9)}, {5, Paint(2)}});
    AddPart(0x20, {{3, Paint(4)}});
    ASSERT_TRUE(scheme->CaptureFromModel(model));
    EXPECT_EQ(scheme->GetCapturedKind(), ModelKind::kBuilding);

    RigblockPaint out;
    ASSERT_TRUE(scheme->FindPaintFor(out, 3, cPaintScheme::PartKey(*a)));
    EXPECT_EQ(out.mPaintId, 4u);
    ASSERT_TRUE(scheme->FindPaintFor(out, 3, cPaintScheme::PartKey(*tie)));
    EXPECT_EQ(out.mPaintId, 4u);
    // An asset without region 5 takes the best over all assets.
    ASSERT_TRUE(scheme->FindPaintFor(out, 5, cPaintScheme::PartKey(*a)));
    EXPECT_EQ(out.mPaintId, 2u);
    // Nothing anywhere for region 40, but the search falls back to the first regions.
    EXPECT_FALSE(scheme->FindPaintFor(out, 40, cPaintScheme::PartKey(*a)));
    ASSERT_TRUE(scheme->FindRegionPaint(out, 40, cPaintScheme::PartKey(*a)));
    EXPECT_EQ(out.mPaintId, 4u);
}

TEST_F(PaintSchemeTest, ApplyToNewPartPaintsEnabledRegionsAndKeepsTheOwnPaintIdForZero)
{
    model->mModelType = ModelType::kBuildingHouse;
    scheme->SetKind(ModelKind::kBuilding);
    // Id 0 in a scheme record means "colours only": the part keeps its paint 3 but takes the grey
    // 0.5.
    scheme->GetRegion(0) = Paint(0, 0.5f, 0.5f, 0.5f);
    scheme->GetRegion(1) = Paint(11, 0.25f, 0, 0);
    cEditorRigblock* part = AddPart(0x30, {{0, Paint(3)}, {1, Paint(3)}, {2, Paint(3)}});
    // Without a render object no region would be visited and the part would keep its paints.
    GiveRenderObject(part);
    world.mPaintRegions = {0, 1, 2};
    // One flag per region, by position: regions 0 and 1 are enabled, region 2 is not.
    SetArray<uint8_t>(store.List(0x55, kPartGroup), cPaintScheme::kPropEnabledRegions, kVariantTypeBool,
                      {1, 1, 0});
    ASSERT_TRUE(scheme->ApplyToNewPart(part, 0x55));
    RigblockPaint out;
    ASSERT_TRUE(part->GetPaint(out, 0));
    EXPECT_EQ(out.mPaintId, 3u);
    EXPECT_FLOAT_EQ(out.mColor1[0], 0.5f);
    ASSERT_TRUE(part->GetPaint(out, 1));
    EXPECT_EQ(out.mPaintId, 11u);
    ASSERT_TRUE(part->GetPaint(out, 2));
    EXPECT_FLOAT_EQ(out.mColor1[0], 1.0f); // not enabled: untouched
    EXPECT_FALSE(scheme->ApplyToNewPart(nullptr, 0x55));
}

TEST_F(PaintSchemeTest, APartWithoutARenderObjectVisitsNoRegion)
{
    model->mModelType = ModelType::kBuildingHouse;
    scheme->SetKind(ModelKind::kBuilding);
    scheme->GetRegion(0) = Paint(11, 0.25f, 0, 0);
    // The world does offer region 0 and the scheme has a record for it, so the missing render
    // object is the one thing that holds the paint back.
    world.mPaintRegions = {0};
    cEditorRigblock* part = AddPart(0x30, {{0, Paint(3)}});
    EXPECT_EQ(scheme->ApplyToPart(nullptr, cPaintScheme::PartKey(*part), nullptr, part), 0);
    // The call still answers true though it painted nothing, so its result does not tell whether a
    // region changed.
    ASSERT_TRUE(scheme->ApplyToNewPart(part, cPaintScheme::kNoList));
    scheme->ApplyToModel(model, cPaintScheme::kNoList);
    RigblockPaint out;
    ASSERT_TRUE(part->GetPaint(out, 0));
    EXPECT_EQ(out.mPaintId, 3u); // its own paint stays
    EXPECT_EQ(part->GetPaints().size(), 1u);
    // With a render object the same part takes the scheme's record.
    GiveRenderObject(part);
    scheme->ApplyToModel(model, cPaintScheme::kNoList);
    ASSERT_TRUE(part->GetPaint(out, 0));
    EXPECT_EQ(out.mPaintId, 11u);
    EXPECT_FLOAT_EQ(out.mColor1[0], 0.25f);
}

// For a creature the scheme works with the model's skin slots instead of part regions: the effect
// id goes to the slot's mPaintId and the effect seed to its mWord.
TEST_F(PaintSchemeTest, SlotKindsCaptureAndApplyTheModelSlots)
{
    model->mModelType = ModelType::kAnimalCreature;
    scheme->SetKind(ModelKind::kCreature);
    model->SetSkinEffect(1, 0x99);
    model->SetSkinEffectSeed(1, 77);
    model->SetSkinColor(1, 0.1f, 0.2f, 0.3f);
    ASSERT_TRUE(scheme->CaptureFromModel(model));
    EXPECT_EQ(scheme->GetSlot(1).mPaintId, 0x99u);
    EXPECT_EQ(scheme->GetSlot(1).mWord, 77u);

    cEditorModel* other = new cEditorModel;
    other->AddRef();
    other->mModelType = ModelType::kAnimalCreature;
    scheme->ApplyToModel(other, 0);
    EXPECT_EQ(other->GetSkinEffect(1), 0x99u);
    EXPECT_EQ(other->GetSkinEffectSeed(1), 77u);
    EXPECT_FLOAT_EQ(other->GetSkinColor(1).b, 0.3f);
    EXPECT_EQ(other->GetSkinEffect(0), 0u); // an empty slot changes nothing
    other->Release();

    // A building scheme does not capture a creature.
    scheme->SetKind(ModelKind::kBuilding);
    // The model is still the creature; the scheme's kind alone has changed.
    EXPECT_FALSE(scheme->CaptureFromModel(model));
}

class DominantColoursTest : public PaintSchemeTest
{
protected:
    void SetUp() override
    {
        model->mModelType = ModelType::kBuildingHouse;
        scheme->SetKind(ModelKind::kBuilding);
        // Gives paint 1 a weight, so its colours count in the choice. Paint 2 has no list, hence
        // no weight, which the second test relies on.
        store.List(1, kPaintGroup).SetProperty(cPaintScheme::kPropWeightA, ZoVariant(1.0f));
    }
};

TEST_F(DominantColoursTest, TheSecondSlotWaitsForALowerThreshold)
{
    // 0.7 - 0.5 falls just short of the 0.2 threshold: the second colour comes at 0.1.
    AddPart(0x10, {{0, Paint(1, 0.5f, 0.5f, 0.5f)}});
    // Both parts wear paint 1 and differ in blue alone. As a float 0.7 is stored slightly low, so
    // the difference is about 0.19999999.
    AddPart(0x11, {{0, Paint(1, 0.5f, 0.5f, 0.7f)}});
    scheme->ChooseDominantColours(model);
    EXPECT_FLOAT_EQ(scheme->GetSlot(0).mColour[2], 0.5f);
    EXPECT_FLOAT_EQ(scheme->GetSlot(1).mColour[2], 0.7f);
}

TEST_F(DominantColoursTest, NoUsableColourEndsAndKeepsTheSlots)
{
    const float nan = std::nanf("");
    // One part without a weighted paint, one with a colour that is not a number.
    AddPart(0x10, {{0, Paint(2, 0.1f, 0.1f, 0.1f)}});
    AddPart(0x11, {{0, Paint(1, nan, 0, 0)}});
    // A value that is not the default, so a slot that was reset or overwritten would show. Slot 1
    // is left at its initial 1.0.
    scheme->GetSlot(0).mColour[0] = 0.25f;
    scheme->ChooseDominantColours(model);
    EXPECT_FLOAT_EQ(scheme->GetSlot(0).mColour[0], 0.25f);
    EXPECT_FLOAT_EQ(scheme->GetSlot(1).mColour[0], 1.0f);
}

TEST_F(PaintSchemeTest, RandomizeWithASeedPicksTheSameEntries)
{
    constexpr uint32_t kGroup = 0x5000;
    model->mModelType = ModelType::kBuildingHouse;
    scheme->SetKind(ModelKind::kBuilding);
    // Slot 0 offers paints 5 and 6, slot 1 paint 7; the entry with two keys set counts for none.
    const std::pair<uint32_t, std::vector<uint32_t>> entries[] = {
        {0x100, {5, 0, 0}}, {0x101, {6, 0, 0}}, {0x102, {0, 7, 0}}, {0x103, {8, 8, 0}}};
    for (const auto& [instance, ids] : entries)
    {
        // Called for its effect: the entry must exist in the group to draw from, with the slot
        // paint type. Its paint ids lie under the same instance in the paint group.
        store.List(instance, kGroup, cPaintScheme::kSlotPaintEntryType);
        SetPaintIds(store.List(instance, kPaintGroup), ids);
    }
    // The first draws of the two seeds: high word of 2 * value, value = bits 16 to 47 of
    // seed * 1103515245 + 12345, worked out by hand: 0 and 1.
    const std::pair<uint32_t, uint32_t> cases[] = {{0x12345678u, 5}, {0x9ABCDEF0u, 6}};
    // Slot 0 has two offers, so the draw is the top bit of value, an index of 0 or 1: 0 takes
    // entry 0x100 with paint 5, 1 takes entry 0x101 with paint 6.
    for (const auto& [seed, paint] : cases)
        for (int run = 0; run < 2; ++run)
        {
            // Clears what the run before chose, so the second run has to reach the same paints
            // from the seed alone.
            scheme->Reset();
            scheme->Randomize(model, kGroup, seed);
            EXPECT_EQ(scheme->GetSlot(0).mPaintId, paint) << std::hex << seed;
            EXPECT_EQ(scheme->GetSlot(0).mWord, cPaintScheme::kSlotWord);
            // With a single offer the slot gets paint 7 whatever is drawn. Slot 2 has no offer and
            // stays empty.
            EXPECT_EQ(scheme->GetSlot(1).mPaintId, 7u);
            EXPECT_EQ(scheme->GetSlot(2).mPaintId, 0u);
        }
}

TEST_F(PaintSchemeTest, SetGroupSecondColourChangesEnabledRecordsOnly)
{
    // GetRegion makes a record that is missing, while FindRegion just looks. Regions 0 and 2
    // therefore exist here and region 1 does not.
    scheme->GetRegion(0);
    scheme->GetRegion(2);
    // Region 0 has a record but is disabled, region 1 is enabled but has no record, and region 2
    // has both, so it alone takes the colour.
    SetArray<uint8_t>(store.List(0x66, kPartGroup), cPaintScheme::kPropEnabledRegions, kVariantTypeBool, {0, 1, 1});
    const float colour[3] = {0.3f, 0.2f, 0.1f};
    ASSERT_TRUE(scheme->SetGroupSecondColour(colour, 0x66));
    EXPECT_FLOAT_EQ(scheme->FindRegion(0)->mColor2[0], 1.0f);
    EXPECT_FLOAT_EQ(scheme->FindRegion(2)->mColor2[0], 0.3f);
    // Enabling a region does not create a record for it.
    EXPECT_EQ(scheme->FindRegion(1), nullptr);
    // There is no list 0x67, so the call reports failure.
    EXPECT_FALSE(scheme->SetGroupSecondColour(colour, 0x67));
}

} // namespace
