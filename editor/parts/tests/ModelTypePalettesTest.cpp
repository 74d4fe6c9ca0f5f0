/*
 * Checks how part and paint palettes are read from property lists, how the palette keys of a model
 * type are collected, and how the finished palettes are gathered and registered as pages. The
 * Palettes fixture sets up pages and type lists in a fake property manager, while palette items
 * sit in one static map that the fake reader and iterator walk. The code under test obtains these
 * two through the installed maker functions. Much of this state is global, so SetUp empties it
 * before a test and TearDown removes the hooks afterwards. AnimalPalettes adds a ready set of
 * items on top for the gathering tests.
 */
#include "editor/mode/IPaletteReader.h"
#include "editor/model/EditorCatalogList.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/EditorModelDataFactory.h"
#include "editor/model/files/ModelFileResource.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelTypePalettes.h"
#include "editor/parts/tests/support/FakeBlockParts.h"
#include "editor/parts/tests/support/MetadataRecords.h"
#include "editor/ui/IPaletteItemIterator.h"

#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

using namespace PartsTest;
using namespace PaletteProperty;
using Keys = std::vector<Zo::ResourceKey>;

namespace {

constexpr uint32_t kPartGroup = 0x40606000;

// The items of each palette (by the instance of its key), as the fake reader and iterator walk
// them.
std::map<uint32_t, Keys>& PaletteItems()
{
    // Static because the makers are lambdas without captures and cannot hand a fixture to the
    // objects they create. The contents outlive a test, which is why SetUp clears them.
    static std::map<uint32_t, Keys> items;
    return items;
}

// Begins with a count of 1, which belongs to whoever asked the maker for it, and deletes itself on
// the last Release.
class FakeReader final : public IPaletteReader
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (--mRefCount > 0)
            return mRefCount;
        delete this;
        // A literal, since mRefCount no longer exists after the delete.
        return 0;
    }
    bool Open(const Zo::ResourceKey& palette, int32_t) override
    {
        // Just the instance of the key is kept, and it is recorded even if the palette turns out
        // to be unknown and the result is false.
        mPalette = palette.mInstance;
        return PaletteItems().count(mPalette) != 0;
    }
    uint32_t mPalette = 0;

private:
    int32_t mRefCount = 1;
};

class FakeIterator final : public IPaletteItemIterator
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (--mRefCount > 0)
            return mRefCount;
        delete this;
        return 0;
    }
    void Attach(IPaletteReader* reader) override
    {
        // The cast holds because the fixture's maker creates no other kind of reader. The items
        // are copied, so the walk does not depend on the reader afterwards; a null reader gives an
        // empty walk.
        mItems = reader ? PaletteItems()[static_cast<FakeReader*>(reader)->mPalette] : Keys{};
        mNext = 0;
    }
    const Zo::ResourceKey* First() override
    {
        mNext = 0;
        return Next();
    }
    // The pointer leads into mItems and is good until the next Attach or the end of the iterator.
    // At the end the result is null, and it stays null until First starts over.
    const Zo::ResourceKey* Next() override { return mNext < mItems.size() ? &mItems[mNext++] : nullptr; }

private:
    int32_t mRefCount = 1;
    Keys mItems;
    size_t mNext = 0;
};

// Orders by instance first, then group, then type. Gathered and registered palettes are compared
// with Sorted lists without being sorted themselves, so this is also the order the palette code
// has to produce.
bool KeyLess(const Zo::ResourceKey& a, const Zo::ResourceKey& b)
{
    return std::tie(a.mInstance, a.mGroup, a.mType) < std::tie(b.mInstance, b.mGroup, b.mType);
}

Keys Sorted(Keys keys)
{
    std::sort(keys.begin(), keys.end(), KeyLess);
    return keys;
}

// Turns entries into sorted tuples, so that the order in which pages were read does not matter.
// Duplicates are kept, so an entry loaded twice makes the comparison fail.
std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> Flat(const PaletteEntries& entries)
{
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> out;
    for (const PaletteEntry& entry : entries)
        out.emplace_back(entry.mKey.mInstance, entry.mKey.mType, entry.mKey.mGroup, entry.mValue);
    std::sort(out.begin(), out.end());
    return out;
}

class Palettes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AddTypeList files its lists under mapped type ids, so the mapping must be installed
        // first.
        InstallModelTypeIdMapping();
        GetPartPalettes().clear();
        GetPaintPalettes().clear();
        PaletteItems().clear();
        SetPaletteReaderMaker([]() -> IPaletteReader* { return new FakeReader; });
        SetPaletteItemIteratorMaker([]() -> IPaletteItemIterator* { return new FakeIterator; });
    }
    void TearDown() override
    {
        SetPaletteReaderMaker(nullptr);
        SetPaletteItemIteratorMaker(nullptr);
        // A test may have set a catalog list that was local to its body and is gone by now; this
        // drops the pointer to it.
        SetEditorCatalogList(nullptr);
        GetPartPalettes().clear();
        GetPaintPalettes().clear();
    }

    // A page of palette n under instance, listed by the resource manager and held by the fake
    // property manager.
    cPropertyList* AddPage(uint32_t n, uint32_t instance, const Keys& entries)
    {
        // The palette number is part of the group, so the pages of palette 5 are the lists in
        // group kPageGroupBase + 5, told apart by instance.
        const Zo::ResourceKey key{instance, kPropertyListTypeId, kPageGroupBase + n};
        // The content can be empty: the resource is there to be listed, while the property values
        // come from the property manager.
        mResources.Write(0, key, "");
        cPropertyList* list = NewList();
        list->SetResourceKey(key);
        SetKeys(list, kPageEntries, entries);
        mProperties.Add(list);
        // Drops the local reference. The pointer returned stays valid through the property
        // manager, which lets a test add further properties to a page already registered.
        list->Release();
        return list;
    }
    cPropertyList* AddList(uint32_t instance, uint32_t group)
    {
        cPropertyList* list = NewList();
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        mProperties.Add(list);
        list->Release();
        return list;
    }
    // Files the configuration list of a model type. A null key leaves that property off the list
    // altogether, which differs from storing an empty key.
    cPropertyList* AddTypeList(uint32_t modelType, const Zo::ResourceKey* parts, const Zo::ResourceKey* paints)
    {
        cPropertyList* list = AddList(uint32_t(MapModelTypeId(modelType)), kModelConfigurationGroup);
        if (parts)
            SetKey(list, kPartsPaletteKey, *parts);
        if (paints)
            SetKey(list, kPaintPaletteKey, *paints);
        return list;
    }
    // Reads back the entries of a registered page. A missing page and a page without entries both
    // give an empty result.
    Keys RegisteredPage(uint32_t instance, uint32_t group)
    {
        cPropertyList* list = nullptr;
        if (!mProperties.GetPropertyList(instance, group, list))
            return {};
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        Keys out;
        if (cPropertyList::GetArrayKey(list, kPageEntries, count, keys))
            out.assign(keys, keys + count);
        list->Release();
        return out;
    }

    ScratchResources mResources;
    KernelTest::FakePropertyManager mProperties;
    FakeBlockParts mBlocks;
};

const Zo::ResourceKey kA{0xA, 0, kPartGroup};
const Zo::ResourceKey kB{0xB, 0, kPartGroup};
const Zo::ResourceKey kC{0xC, 0, kPartGroup};

TEST_F(Palettes, PagesKeepTheirIntegersAndSubPalettesAddOnlyNewEntries)
{
    cPropertyList* first = AddPage(5, 1, {kA, kB});
    SetInt(first, kPageValue, 7);
    SetBytes(first, kPageSubPalettes, {6});
    // The same key on a page without an integer of its own.
    AddPage(5, 2, {kA});
    // An entry is the pair of key and integer. The pair (kA, 7) is already there from the first
    // page and is dropped, whereas (kC, 7) is new. Page 2 gave kA the integer 1, so kA rightly
    // appears twice in the result.
    cPropertyList* sub = AddPage(6, 1, {kA, kC});
    SetInt(sub, kPageValue, 7);
    PaletteEntries out;
    LoadPaletteEntries(5, out);
    const std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> expected = {
        {0xA, 0, kPartGroup, 1}, {0xA, 0, kPartGroup, 7}, {0xB, 0, kPartGroup, 7}, {0xC, 0, kPartGroup, 7}};
    EXPECT_EQ(Flat(out), expected);
}

TEST_F(Palettes, PageWithoutIntegerTakesTheCatalogListsFirstValue)
{
    AddPage(5, 1, {kA});
    cEditorCatalogList catalog;
    SetEditorCatalogList(&catalog);
    PaletteEntries out;
    LoadPaletteEntries(5, out);
    ASSERT_EQ(out.size(), 1u);
    // With no catalog entry to take a value from, the page falls back to 1.
    EXPECT_EQ(out[0].mValue, 1u) << "an empty catalog list";
    // The first entry counts, not the smallest: 9 is expected although 4 follows.
    catalog.mEntries.push_back({9, {}});
    catalog.mEntries.push_back({4, {}});
    out.clear();
    LoadPaletteEntries(5, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].mValue, 9u);
}

TEST_F(Palettes, SubPalettesNamingEachOtherEnd)
{
    // Palette 7 names itself as well as 8, and 8 names 7 back. Each must be read once, or the load
    // would not end.
    SetBytes(AddPage(7, 1, {kA}), kPageSubPalettes, {8, 7});
    // Written as 32-bit numbers (as property text gives them); numbers above 255 name nothing.
    SetInts(AddPage(8, 1, {kB}), kPageSubPalettes, {7, 300});
    PaletteEntries out;
    LoadPaletteEntries(7, out);
    const std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> expected = {{0xA, 0, kPartGroup, 1},
                                                                                      {0xB, 0, kPartGroup, 1}};
    EXPECT_EQ(Flat(out), expected);
}

TEST_F(Palettes, TypePalettesFillTheMapsByKeyInstance)
{
    AddPage(5, 1, {kA});
    AddPage(6, 1, {kB});
    // The last byte of the instance chooses the palette: 0x12345605 leads to the pages of palette
    // 5. The maps, however, are keyed by the whole instance.
    const Zo::ResourceKey parts{0x12345605, 0, 0}, paints{0x12345606, 0, 0};
    AddTypeList(ModelType::kAnimalCreature, &parts, &paints);
    LoadAllTypePalettes();
    // Tested with count first, because operator[] below would quietly insert an empty palette for
    // a missing key.
    ASSERT_EQ(GetPartPalettes().count(parts.mInstance), 1u);
    ASSERT_EQ(GetPartPalettes()[parts.mInstance].size(), 1u);
    EXPECT_EQ(GetPartPalettes()[parts.mInstance][0].mKey, kA);
    ASSERT_EQ(GetPaintPalettes()[paints.mInstance].size(), 1u);
    EXPECT_EQ(GetPaintPalettes()[paints.mInstance][0].mKey, kB);
    EXPECT_EQ(GetPartPalettes().size(), 1u);
}

TEST_F(Palettes, TypeChainCollectsPredecessorsFirst)
{
    using namespace ModelType;
    const uint32_t chain[] = {kAnimalCreature, kTribeCreature, kCivCreature, kSpaceCreature, kAdventurerCreature};
    Keys expected;
    for (uint32_t i = 0; i < 5; ++i)
    {
        const Zo::ResourceKey key{0x100 + i, 0, 0};
        // Uses the same key for parts and paints, so one set of lists serves both kinds of query
        // below.
        AddTypeList(chain[i], &key, &key);
        expected.push_back(key);
    }
    // The cell has a list as well, yet the adventurer's parts must not include its key: that chain
    // begins with the animal.
    const Zo::ResourceKey cell{0xCE11, 0, 0};
    AddTypeList(kCell, &cell, &cell);
    Keys out;
    CollectTypeKeys(kAdventurerCreature, kPartsPaletteKey, out, 0);
    EXPECT_EQ(out, expected);
    // The animal's paints include the cell's, unless the override leaves the cell out.
    out.clear();
    CollectTypeKeys(kAnimalCreature, kPaintPaletteKey, out, 0);
    EXPECT_EQ(out, (Keys{cell, expected[0]}));
    const Zo::ResourceKey own{0x0E, 0, 0};
    SetKey(AddList(kOverrideWithoutCell, kModelConfigurationGroup), kPaintPaletteKey, own);
    out.clear();
    // With an override the keys come from the override's list alone, so the animal's own key 0x100
    // is gone along with the cell's.
    CollectTypeKeys(kAnimalCreature, kPaintPaletteKey, out, kOverrideWithoutCell);
    EXPECT_EQ(out, Keys{own});
}

// An animal whose parts palette holds a part with a side variant, a plain part and an unknown
// one; the cell parts palette holds a part with a cell form; paints of both kinds.
class AnimalPalettes : public Palettes
{
protected:
    void SetUp() override
    {
        // Has to come first, since it clears the item map that is filled below.
        Palettes::SetUp();
        AddTypeList(ModelType::kAnimalCreature, &kParts, &kPaints);
        AddTypeList(ModelType::kCell, &kCellParts, &kCellPaints);
        // The item order is not sorted by design of the check: the gathered result has to come out
        // in KeyLess order anyway.
        PaletteItems()[kParts.mInstance] = {kWithSide, kPlain, kUnknown};
        PaletteItems()[kCellParts.mInstance] = {kCellItem};
        PaletteItems()[kPaints.mInstance] = {kSinglePaint, kPaintSet};
        PaletteItems()[kCellPaints.mInstance] = {kCellPaint};
        SetKey(mBlocks.Part(kWithSide.mInstance), 0x3a3b9d21, kSide);
        // Asking for the part is enough to make it known. kUnknown gets no such call, which is
        // what makes it unknown.
        mBlocks.Part(kPlain.mInstance);
        // The cell item has a form and also a side variant with a form of its own, so the animal
        // has to follow both links to end up with two cell forms.
        SetKey(mBlocks.Part(kCellItem.mInstance), 0xf45f59d7, kCellForm);
        SetKey(mBlocks.Part(kCellItem.mInstance), 0x18c1dbe0, kCellSide);
        SetKey(mBlocks.Part(kCellSide.mInstance), 0xf45f59d7, kCellSideForm);
        SetKey(mBlocks.Part(kSinglePaint.mInstance, kPaintItemGroup), 0x02196ad5, {0xbd110a25, 0, 0});
        SetKey(mBlocks.Part(kPaintSet.mInstance, kPaintItemGroup), 0x02196ad5, {0xdee3d8a8, 0, 0});
        // The first member has instance 0 and must be passed over. The set is not listed itself;
        // its one real member stands in for it.
        SetKeys(mBlocks.Part(kPaintSet.mInstance, kPaintItemGroup), 0xb0e066a7, {{0, 0, 5}, kSetMember});
        SetKey(mBlocks.Part(kCellPaint.mInstance, kPaintItemGroup), 0x02196ad5, {0xbd110a25, 0, 0});
    }

    static constexpr uint32_t kPaintItemGroup = 0x406a0200;
    static constexpr Zo::ResourceKey kParts{0x77000011, 0, 0x406b7011};
    static constexpr Zo::ResourceKey kPaints{0x77000012, 0, 0x406b7012};
    static constexpr Zo::ResourceKey kCellParts{0x77000021, 0, 0x406b7021};
    static constexpr Zo::ResourceKey kCellPaints{0x77000022, 0, 0x406b7022};
    static constexpr Zo::ResourceKey kWithSide{0x51, 0, kPartGroup};
    static constexpr Zo::ResourceKey kSide{0x52, 0, kPartGroup};
    static constexpr Zo::ResourceKey kPlain{0x53, 0, kPartGroup};
    static constexpr Zo::ResourceKey kUnknown{0x54, 0, kPartGroup};
    static constexpr Zo::ResourceKey kCellItem{0x61, 0, kPartGroup};
    static constexpr Zo::ResourceKey kCellForm{0x62, 0, 0x40616000};
    static constexpr Zo::ResourceKey kCellSide{0x63, 0, kPartGroup};
    static constexpr Zo::ResourceKey kCellSideForm{0x64, 0, 0x40616000};
    static constexpr Zo::ResourceKey kSinglePaint{0x71, 0, kPaintItemGroup};
    static constexpr Zo::ResourceKey kPaintSet{0x72, 0, kPaintItemGroup};
    static constexpr Zo::ResourceKey kSetMember{0x73, 0, kPaintItemGroup};
    static constexpr Zo::ResourceKey kCellPaint{0x74, 0, kPaintItemGroup};
};

// The paints expected for a type whether or not its palettes name them. They are not in sorted
// order here, so callers sort after adding their own.
Keys FixedPaints()
{
    Keys keys;
    for (uint32_t instance : {0x2ec624b7u, 0x2ec624b4u, 0x2ec624b5u, 0x2ec624b2u, 0x2ec624b3u})
        keys.push_back({instance, 0, 0x406a0200});
    return keys;
}

TEST_F(AnimalPalettes, BuildGathersPartsAndPaintsAndRegistersThem)
{
    // The 1 is the instance of the pages to register, as the lookups below show, and the 0 stands
    // for no override.
    ASSERT_TRUE(BuildTypePalettes(ModelType::kAnimalCreature, 1, 0));
    // The part with a side variant lists both; the unknown part is skipped; the fixed parts
    // and the cell palette's cell forms are added.
    const Keys parts = Sorted({kWithSide,
                               kSide,
                               kPlain,
                               {0xd05c53a3, 0, 0x40626000},
                               {0xa077208c, 0, 0x40626000},
                               {0x6b2c0771, 0, 0x40626000},
                               kCellForm,
                               kCellSideForm});
    Keys paints = FixedPaints();
    paints.insert(paints.end(), {kSinglePaint, kSetMember, kCellPaint});
    // The page group follows from the last byte of the palette key's instance, 0x11 for kParts and
    // 0x12 for kPaints.
    EXPECT_EQ(RegisteredPage(1, kPageGroupBase + 0x11), parts);
    EXPECT_EQ(RegisteredPage(1, kPageGroupBase + 0x12), Sorted(paints));
}

TEST_F(AnimalPalettes, OverrideWithoutCellLeavesTheCellOut)
{
    cPropertyList* override = AddList(kOverrideWithoutCell, kModelConfigurationGroup);
    // The override names the same palettes as the animal itself, so any difference from the build
    // test comes from the override and not from other items.
    SetKey(override, kPartsPaletteKey, kParts);
    SetKey(override, kPaintPaletteKey, kPaints);
    SetBool(override, 0x300de90b, true);
    Keys parts, paints;
    GatherTypePaletteParts(ModelType::kAnimalCreature, kOverrideWithoutCell, parts);
    GatherTypePalettePaints(ModelType::kAnimalCreature, kOverrideWithoutCell, paints);
    EXPECT_EQ(parts, Sorted({kWithSide,
                             kSide,
                             kPlain,
                             {0xd05c53a3, 0, 0x40626000},
                             {0xa077208c, 0, 0x40626000},
                             {0x6b2c0771, 0, 0x40626000}}));
    // The override list's paints are not checked: the three unchecked fixed paints.
    EXPECT_EQ(paints, Sorted({kSinglePaint,
                              kSetMember,
                              {0x8ec5176c, 0, 0x406a0200},
                              {0xcf48a38f, 0, 0x406a0200},
                              {0xdd5391a5, 0, 0x406a0200}}));
}

TEST_F(AnimalPalettes, CellTypeAndListsWithoutPalettes)
{
    Keys parts;
    GatherTypePaletteParts(ModelType::kCell, 0, parts);
    // For the cell type the items are listed as they are, with the side variant beside its part.
    // The cell forms are meant for the animal and do not appear.
    EXPECT_EQ(parts, Sorted({kCellItem, kCellSide, {0xc15cfa84, 0, 0x40616000}}));
    // A type whose list names no palettes registers nothing.
    EXPECT_FALSE(BuildTypePalettes(ModelType::kUFO, 1, 0));
}

// A part built from a model stands for the parts of the model's blocks (each key with the
// item's type); a model whose blocks lead back to it is walked once.
TEST_F(Palettes, PartBuiltFromAModelListsTheModelsParts)
{
    cEditorModelDataFactory factory;
    // The test holds this reference throughout, so that the manager letting go of its own cannot
    // bring the count of an object on the stack to zero.
    factory.AddRef();
    ASSERT_TRUE(mResources.Manager().RegisterFactory(true, &factory, 0));
    // Stored as a binary model, named as a creature.
    const Zo::ResourceKey modelKey{0x900, ModelKind::kCreature, 0x40620000};
    {
        // The builder goes out of scope after saving, so the gathering below works from the stored
        // model.
        ModelBuilder model(ModelType::kAnimalCreature);
        model.Add(0xA);
        model.Add(0x91);
        (*model).SetResourceKey({modelKey.mInstance, kBinaryModelType, modelKey.mGroup});
        ASSERT_TRUE(mResources.Manager().SaveResource(model.get(), nullptr, mResources.Folder(0)));
    }
    // The type 0x55 is there to be traced: block part 0xA has to come out with it, while kC, which
    // is named by a key of its own, keeps type 0.
    const Zo::ResourceKey item{0x90, 0x55, kPartGroup};
    SetKey(mBlocks.Part(0x90), 0x022e8410, modelKey);
    SetKey(mBlocks.Part(0x90), 0x0f48eb09, kC);
    mBlocks.Part(0xA);
    // The second block's part is built from the same model again.
    SetKey(mBlocks.Part(0x91), 0x022e8410, modelKey);
    const Zo::ResourceKey parts{0x77000031, 0, 0};
    AddTypeList(ModelType::kVehicleHarvester, &parts, &parts);
    PaletteItems()[parts.mInstance] = {item};
    Keys out;
    GatherTypePaletteParts(ModelType::kVehicleHarvester, 0, out);
    EXPECT_EQ(out, Sorted({kC, {0xA, 0x55, kPartGroup}}));
    // Taken out before the factory's scope ends, as the manager would otherwise be left with a
    // pointer to a dead object.
    mResources.Manager().RegisterFactory(false, &factory, 0);
}

} // namespace
