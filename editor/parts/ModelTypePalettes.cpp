/*
 * Loads the part and paint palettes that the model types name, and builds new palette pages from
 * them. Loading reads the two palette keys of a configuration list, gathers the entries of the
 * pages in the matching group, sub-palettes included, and files them in two shared maps under the
 * instance of the palette key. Building collects the palette keys of a type and its predecessors,
 * walks their items, turns these into part or paint keys, and removes duplicates before the result
 * becomes a page. Both directions meet in the page group, kPageGroupBase plus the low byte of a
 * palette key's instance.
 */
#include "editor/parts/ModelTypePalettes.h"

#include "app/kernel/PropertyListLookup.h"

#include "editor/mode/IPaletteReader.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/EditorCatalogList.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/ui/IPaletteItemIterator.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/resources/PackageDiscovery.h"
#include "app/resources/ResourceManager.h"
#include "bake/IBlockDataManager.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <algorithm>
#include <cstring>
#include <tuple>

using namespace PaletteProperty;

namespace {

// Part list properties the builder follows.
constexpr uint32_t kPartSideKeys[] = {0x3a3b9d21, 0x18c1dbe0, 0x0f48eb09};
constexpr uint32_t kPartModelKey = 0x022e8410;
constexpr uint32_t kPartCellKey = 0xf45f59d7;
// The instance of the key under this property picks the paint rule: the single value lists the
// item itself, the set value the keys of its kItemPaintSet array.
constexpr uint32_t kItemPaintKind = 0x02196ad5;
constexpr uint32_t kItemPaintKindSingle = 0xbd110a25;
constexpr uint32_t kItemPaintKindSet = 0xdee3d8a8;
constexpr uint32_t kItemPaintSet = 0xb0e066a7;
constexpr uint32_t kTypePaintsUnchecked = 0x300de90b;

constexpr uint32_t kFixedPartGroup = 0x40626000;
constexpr uint32_t kFixedPartInstances[] = {0xd05c53a3, 0xa077208c, 0x6b2c0771};
constexpr Zo::ResourceKey kCellFixedPart{0xc15cfa84, 0, 0x40616000};
constexpr uint32_t kPaintGroupId = 0x406a0200;
constexpr uint32_t kUncheckedPaints[] = {0x8ec5176c, 0xcf48a38f, 0xdd5391a5};
constexpr uint32_t kCheckedPaints[] = {0x2ec624b7, 0x2ec624b4, 0x2ec624b5, 0x2ec624b2, 0x2ec624b3};

const uint32_t kModelTypeOrder[] = {
    ModelType::kCell,
    ModelType::kAnimalCreature,
    ModelType::kTribeCreature,
    ModelType::kCivCreature,
    ModelType::kSpaceCreature,
    ModelType::kAdventurerCreature,
    ModelType::kBuildingCityHall,
    ModelType::kBuildingHouse,
    ModelType::kBuildingFactory,
    ModelType::kBuildingEntertainment,
    ModelType::kVehicleMilitaryLand,
    ModelType::kVehicleMilitaryWater,
    ModelType::kVehicleMilitaryAir,
    ModelType::kVehicleEconomicLand,
    ModelType::kVehicleEconomicWater,
    ModelType::kVehicleEconomicAir,
    ModelType::kVehicleCulturalLand,
    ModelType::kVehicleCulturalWater,
    ModelType::kVehicleCulturalAir,
    ModelType::kVehicleHarvester,
    ModelType::kVehicleColonyLand,
    ModelType::kVehicleColonyWater,
    ModelType::kVehicleColonyAir,
    ModelType::kUFO,
    ModelType::kFloraSmall,
    ModelType::kFloraMedium,
    ModelType::kFloraLarge,
};

using Keys = std::vector<Zo::ResourceKey>;

// One reference on a property list for a scope.
class cHeldList
{
public:
    // Takes over the reference the caller already holds and adds none; null is allowed and
    // releases nothing.
    explicit cHeldList(cPropertyList* list = nullptr) : mpList(list) {}
    ~cHeldList()
    {
        if (mpList)
            mpList->Release();
    }
    // A copy would release the same reference a second time.
    cHeldList(const cHeldList&) = delete;
    cHeldList& operator=(const cHeldList&) = delete;
    cPropertyList* get() const { return mpList; }
    explicit operator bool() const { return mpList != nullptr; }

private:
    cPropertyList* mpList;
};

// The configuration list of the type, or the override list when one is given.
cPropertyList* TypeList(uint32_t modelType, uint32_t override)
{
    // A given override wins over the model type, so with one set a call for any type asks for the
    // same list.
    if (override)
        return FindPropertyList(override, kModelConfigurationGroup);
    const int32_t instance = MapModelTypeId(modelType);
    // The -1 for an unmapped type is caught before the cast, which would turn it into an
    // ordinary-looking instance.
    return instance == -1 ? nullptr : FindPropertyList(uint32_t(instance), kModelConfigurationGroup);
}

cPropertyList* FindPart(const Zo::ResourceKey& key)
{
    IBlockDataManager* blocks = GetBlockDataManager();
    return blocks ? blocks->FindPartList(key.mInstance, key.mGroup) : nullptr;
}

// The integer a page without one of its own gives its entries.
uint32_t DefaultPageValue()
{
    const cEditorCatalogList* catalog = GetEditorCatalogList();
    if (catalog && !catalog->mEntries.empty())
        return catalog->mEntries.front().mValue;
    return 1;
}

// The sub-palette numbers of a page: an 8-bit array, or (property text has no 8-bit arrays) a
// 32-bit one whose numbers above 255 are left out.
std::vector<uint32_t> SubPaletteNumbers(const cPropertyList* list)
{
    std::vector<uint32_t> numbers;
    const ZoVariant* value = nullptr;
    if (!list || !list->GetProperty(kPageSubPalettes, value) || !value || !(value->GetFlags() & kVariantFlagArray))
        return numbers;
    const uint32_t type = value->GetType();
    // Width 0 stands for an element type that is not supported and gives an empty result below.
    const uint32_t width = type == kVariantTypeUInt8 || type == kVariantTypeInt8       ? 1
                           : type == kVariantTypeUInt32 || type == kVariantTypeInt32 ? 4
                                                                                      : 0;
    const uint32_t count = value->GetCount();
    const auto* data = static_cast<const uint8_t*>(value->GetDataPtr());
    if (!width || !count || !data || (value->GetElementSize() && value->GetElementSize() != width))
        return numbers;
    for (uint32_t i = 0; i < count; ++i)
    {
        // One byte is enough for the 8-bit types, where a signed -1 reads as 255. For 32-bit
        // elements the whole value replaces it, so 300 or a signed -1 is dropped rather than cut
        // to a byte.
        uint32_t number = data[i * width];
        if (width == 4)
            std::memcpy(&number, data + i * 4, 4);
        if (number <= 255)
            numbers.push_back(number);
    }
    return numbers;
}

void LoadPalette(uint32_t number, PaletteEntries& out, std::vector<bool>& onPath)
{
    // The range test comes first because onPath has 256 slots. A palette that is already open
    // further up is skipped: if 3 lists 7 and 7 lists 3, the inner 3 adds nothing and the
    // recursion ends.
    if (number > 255 || onPath[number])
        return;
    onPath[number] = true;
    ResourceManager* resources = ResourceManager::Get();
    Keys pages;
    if (resources)
    {
        KeyPatternFilter filter(Zo::kKeyPartNone, kPageGroupBase + number, Zo::kKeyPartNone, 0xFFFFFFFFu);
        resources->GetAllKeys(&pages, &filter, false);
    }
    for (const Zo::ResourceKey& page : pages)
    {
        cHeldList list(FindPropertyList(page.mInstance, page.mGroup));
        if (!list)
            continue;
        // The default is overwritten by an unsigned value, and a signed one has the last word; a
        // page with neither keeps the default.
        uint32_t value = DefaultPageValue();
        cPropertyList::GetUInt32(list.get(), kPageValue, value);
        int32_t signedValue = 0;
        if (cPropertyList::GetInt32(list.get(), kPageValue, signedValue))
            value = uint32_t(signedValue);
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        if (cPropertyList::GetArrayKey(list.get(), kPageEntries, count, keys) && keys)
            for (uint32_t i = 0; i < count; ++i)
                out.push_back({keys[i], value});
        // Sub-palette entries are gathered apart and join only when no equal entry is there yet,
        // whereas the page's own keys above go in unchecked. The loop's number hides the parameter
        // inside these braces.
        for (uint32_t number : SubPaletteNumbers(list.get()))
        {
            PaletteEntries sub;
            LoadPalette(number, sub, onPath);
            for (const PaletteEntry& entry : sub)
                if (std::find(out.begin(), out.end(), entry) == out.end())
                    out.push_back(entry);
        }
    }
    // Cleared on the way out, since the flags mark the current path and not all visited palettes;
    // a second branch may load the same palette again.
    onPath[number] = false;
}

bool KeyLess(const Zo::ResourceKey& a, const Zo::ResourceKey& b)
{
    // All three fields take part, so equal keys end up side by side, which std::unique in
    // SortUnique relies on.
    return std::tie(a.mInstance, a.mGroup, a.mType) < std::tie(b.mInstance, b.mGroup, b.mType);
}

void SortUnique(Keys& keys)
{
    std::sort(keys.begin(), keys.end(), KeyLess);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// Hands every item key of the palette to visit, through the editor's reader and iterator.
template <typename Visit>
void WalkPalette(const Zo::ResourceKey& palette, uint32_t modelType, Visit visit)
{
    const PaletteReaderMaker makeReader = GetPaletteReaderMaker();
    const PaletteItemIteratorMaker makeIterator = GetPaletteItemIteratorMaker();
    if (!makeReader || !makeIterator)
        return;
    IPaletteReader* reader = makeReader();
    if (!reader)
        return;
    if (reader->Open(palette, int32_t(modelType)))
        if (IPaletteItemIterator* iterator = makeIterator())
        {
            iterator->Attach(reader);
            // Copied out: the item stays valid only until the next step.
            Keys items;
            for (const Zo::ResourceKey* item = iterator->First(); item; item = iterator->Next())
                items.push_back(*item);
            // The iterator is detached and released before the first visit, while the reader stays
            // until the last one is done.
            iterator->Attach(nullptr);
            iterator->Release();
            for (const Zo::ResourceKey& item : items)
                visit(item);
        }
    reader->Release();
}

// The part rule: the part's side keys, and a part built from a model stands for the parts
// of its blocks; otherwise the item itself.
void AddPartKeys(const Zo::ResourceKey& item, Keys& out, Keys& modelsOnPath)
{
    cHeldList part(FindPart(item));
    if (!part)
        return;
    // Side keys are added whether or not the part is built from a model. An item without side keys
    // whose model has blocks B and C, where C has the side key D, yields B, D, C.
    for (uint32_t property : kPartSideKeys)
    {
        Zo::ResourceKey key;
        if (cPropertyList::GetKey(part.get(), property, key))
            out.push_back(key);
    }
    Zo::ResourceKey modelKey;
    if (!cPropertyList::GetKey(part.get(), kPartModelKey, modelKey))
    {
        out.push_back(item);
        return;
    }
    // A model that leads back to itself is not walked again.
    if (std::find(modelsOnPath.begin(), modelsOnPath.end(), modelKey) != modelsOnPath.end())
        return;
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource(modelKey, &object) || !object)
        return;
    if (const cEditorModelData* data = cEditorModelData::From(object))
    {
        // Holds the models open on the current path, so a model used by two separate blocks is
        // expanded for each; SortUnique in GatherTypePaletteParts removes the repeats.
        modelsOnPath.push_back(modelKey);
        // Only instance and group are read from a block record, so the type is taken over from the
        // item.
        for (const ModelBlockRecord& block : data->mBlocks)
            AddPartKeys({block.GetU32(ModelRecordField::kBlockInstanceId), item.mType,
                         block.GetU32(ModelRecordField::kBlockGroupId)},
                        out, modelsOnPath);
        modelsOnPath.pop_back();
    }
    object->Release();
}

// The item rule of the paint list.
void AddPaintKeys(const Zo::ResourceKey& item, Keys& out)
{
    cHeldList part(FindPart(item));
    uint32_t kind = 0;
    if (!cPropertyList::GetKeyInstance(part.get(), kItemPaintKind, kind))
        return;
    // A kind other than the two adds nothing, and in a set the keys with instance 0 are passed
    // over.
    if (kind == kItemPaintKindSingle)
        out.push_back(item);
    else if (kind == kItemPaintKindSet)
    {
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        if (cPropertyList::GetArrayKey(part.get(), kItemPaintSet, count, keys) && keys)
            for (uint32_t i = 0; i < count; ++i)
                if (keys[i].mInstance != 0)
                    out.push_back(keys[i]);
    }
}

bool IsCreatureWithBody(uint32_t modelType)
{
    using namespace ModelType;
    return modelType == kTribeCreature || modelType == kAdventurerCreature || modelType == kSpaceCreature ||
           modelType == kAnimalCreature || modelType == kCivCreature;
}

bool IsVehicleOrUfo(uint32_t modelType)
{
    return GetModelKindForModelType(modelType) == ModelKind::kVehicle || modelType == ModelType::kUFO;
}

bool IsBuilding(uint32_t modelType)
{
    return GetModelKindForModelType(modelType) == ModelKind::kBuilding;
}

// The key the part of key names as its cell form, when it has one.
void AddCellKey(const Zo::ResourceKey& key, Keys& out)
{
    cHeldList part(FindPart(key));
    Zo::ResourceKey cell;
    if (cPropertyList::GetKey(part.get(), kPartCellKey, cell))
        out.push_back(cell);
}

void AddFixedParts(uint32_t modelType, uint32_t override, Keys& out)
{
    if (modelType == ModelType::kCell)
    {
        // A cell gets one fixed part and nothing else, so the cell palette walk below is for
        // creatures with a body.
        out.push_back(kCellFixedPart);
        return;
    }
    if (!IsCreatureWithBody(modelType))
        return;
    for (uint32_t instance : kFixedPartInstances)
        out.push_back({instance, 0, kFixedPartGroup});
    if (override == kOverrideWithoutCell)
        return;
    cHeldList cellList(TypeList(ModelType::kCell, override));
    Zo::ResourceKey cellPalette;
    if (!cPropertyList::GetKey(cellList.get(), kPartsPaletteKey, cellPalette))
        return;
    WalkPalette(cellPalette, ModelType::kCell, [&](const Zo::ResourceKey& item) {
        cHeldList part(FindPart(item));
        if (!part)
            return;
        // The cell item itself is not added, only the key its part names under kPartCellKey; its
        // side parts get the same treatment.
        AddCellKey(item, out);
        for (uint32_t property : kPartSideKeys)
        {
            Zo::ResourceKey side;
            if (cPropertyList::GetKey(part.get(), property, side))
                AddCellKey(side, out);
        }
    });
}

void AddTypePaletteKey(uint32_t modelType, uint32_t override, uint32_t property, Keys& out)
{
    cHeldList list(TypeList(modelType, override));
    Zo::ResourceKey key;
    if (cPropertyList::GetKey(list.get(), property, key))
        out.push_back(key);
}

// A new page holding the keys, registered under (instance, group) and written into the palette
// package when there is one.
void RegisterPage(const Keys& keys, uint32_t instance, uint32_t group)
{
    cPropertyList* list = new cPropertyList;
    list->AddRef();
    cPropertyList::SetArrayKey(list, kPageEntries, uint32_t(keys.size()), keys.data());
    list->SetResourceKey({instance, kPropertyListTypeId, group});
    // Registration and saving do not depend on each other: without the package the page goes to
    // the property manager alone.
    if (IPropertyManager* manager = GetPropertyManager())
        manager->AddPropertyList(list, instance, group);
    IDatabase* package = GetAppDatabase(kPalettePackage);
    ResourceManager* resources = ResourceManager::Get();
    if (package && resources)
    {
        cPropertyListResource* resource = new cPropertyListResource(list);
        resources->SaveResource(resource, nullptr, package);
        resource->Release();
    }
    list->Release();
}

} // namespace

PaletteMap& GetPartPalettes()
{
    static PaletteMap palettes;
    return palettes;
}

PaletteMap& GetPaintPalettes()
{
    static PaletteMap palettes;
    return palettes;
}

const uint32_t* GetModelTypeOrder(int32_t& count)
{
    count = int32_t(std::size(kModelTypeOrder));
    return kModelTypeOrder;
}

uint32_t GetPaletteTypePredecessor(uint32_t modelType)
{
    using namespace ModelType;
    // An adventurer leads over space, civ and tribe to the animal creature, whose 0 ends the
    // recursion in CollectTypeKeys.
    switch (modelType)
    {
    case kAdventurerCreature: return kSpaceCreature;
    case kSpaceCreature: return kCivCreature;
    case kCivCreature: return kTribeCreature;
    case kTribeCreature: return kAnimalCreature;
    default: return 0;
    }
}

void LoadPaletteEntries(uint32_t number, PaletteEntries& out)
{
    std::vector<bool> onPath(256, false);
    LoadPalette(number, out, onPath);
}

void LoadTypePalettes(uint32_t instance)
{
    cHeldList list(FindPropertyList(instance, kModelConfigurationGroup));
    if (!list)
        return;
    Zo::ResourceKey key;
    // The low byte picks the pages, the full instance names the map entry: 0x00000105 loads
    // palette 5 and files it under 0x00000105.
    if (cPropertyList::GetKey(list.get(), kPartsPaletteKey, key))
        LoadPaletteEntries(key.mInstance & 0xFF, GetPartPalettes()[key.mInstance]);
    if (cPropertyList::GetKey(list.get(), kPaintPaletteKey, key))
        LoadPaletteEntries(key.mInstance & 0xFF, GetPaintPalettes()[key.mInstance]);
}

void LoadAllTypePalettes()
{
    // When the callback is set its instances replace the whole built-in set, the two extra lists
    // included; a null array loads nothing.
    if (cEditorCallbackTable::ConfigurationListFn named = GetEditorCallbackTable()->mConfigurationList)
    {
        int32_t count = 0;
        const uint32_t* instances = named(&count);
        for (int32_t i = 0; instances && i < count; ++i)
            LoadTypePalettes(instances[i]);
        return;
    }
    for (uint32_t modelType : kModelTypeOrder)
    {
        const int32_t instance = MapModelTypeId(modelType);
        if (instance != -1)
            LoadTypePalettes(uint32_t(instance));
    }
    LoadTypePalettes(kExtraListA);
    LoadTypePalettes(kExtraListB);
}

void CollectTypeKeys(uint32_t modelType, uint32_t property, std::vector<Zo::ResourceKey>& out, uint32_t override)
{
    // Predecessors go first: for the parts of a civ creature the keys come from the animal, the
    // tribe and then the civ type.
    if (const uint32_t predecessor = GetPaletteTypePredecessor(modelType))
        CollectTypeKeys(predecessor, property, out, override);
    // Only paints take the cell palette in here; for parts AddFixedParts adds the cell forms
    // instead. The creature types with a predecessor all recurse through the animal type, so they
    // get the cell's paints as well.
    if (property == kPaintPaletteKey && modelType == ModelType::kAnimalCreature && override != kOverrideWithoutCell)
        CollectTypeKeys(ModelType::kCell, property, out, override);
    AddTypePaletteKey(modelType, override, property, out);
}

void GatherTypePaletteParts(uint32_t modelType, uint32_t override, std::vector<Zo::ResourceKey>& out)
{
    Keys palettes;
    CollectTypeKeys(modelType, kPartsPaletteKey, palettes, override);
    // Several types may name the same palette, and removing repeats here saves walking it twice.
    SortUnique(palettes);
    for (const Zo::ResourceKey& palette : palettes)
        WalkPalette(palette, modelType, [&](const Zo::ResourceKey& item) {
            Keys modelsOnPath;
            AddPartKeys(item, out, modelsOnPath);
        });
    AddFixedParts(modelType, override, out);
    // Sorts the whole vector, so keys the caller had in it beforehand are mixed in and lose their
    // order.
    SortUnique(out);
}

void GatherTypePalettePaints(uint32_t modelType, uint32_t override, std::vector<Zo::ResourceKey>& out)
{
    Keys palettes;
    CollectTypeKeys(modelType, kPaintPaletteKey, palettes, override);
    // Vehicles and UFOs also take the paints of the city hall, buildings those of the military
    // land vehicle; other types borrow none at this step.
    if (IsVehicleOrUfo(modelType))
        AddTypePaletteKey(ModelType::kBuildingCityHall, override, kPaintPaletteKey, palettes);
    else if (IsBuilding(modelType))
        AddTypePaletteKey(ModelType::kVehicleMilitaryLand, override, kPaintPaletteKey, palettes);
    if (override == kOverrideCellPaints)
    {
        CollectTypeKeys(ModelType::kCell, kPaintPaletteKey, palettes, override);
        AddTypePaletteKey(ModelType::kAnimalCreature, override, kPaintPaletteKey, palettes);
    }
    SortUnique(palettes);
    for (const Zo::ResourceKey& palette : palettes)
        WalkPalette(palette, modelType, [&](const Zo::ResourceKey& item) { AddPaintKeys(item, out); });
    cHeldList list(TypeList(modelType, override));
    bool unchecked = false;
    cPropertyList::GetBool(list.get(), kTypePaintsUnchecked, unchecked);
    // A missing property leaves the flag false, which picks the five checked paints and not the
    // three unchecked ones.
    if (unchecked)
        for (uint32_t instance : kUncheckedPaints)
            out.push_back({instance, 0, kPaintGroupId});
    else
        for (uint32_t instance : kCheckedPaints)
            out.push_back({instance, 0, kPaintGroupId});
    SortUnique(out);
}

bool BuildTypePalettes(uint32_t modelType, uint32_t instance, uint32_t override)
{
    Keys parts, paints;
    GatherTypePaletteParts(modelType, override, parts);
    GatherTypePalettePaints(modelType, override, paints);
    cHeldList list(TypeList(modelType, override));
    Zo::ResourceKey partsKey, paintKey;
    // Both keys are needed before anything is registered, so a type with only one of them gets no
    // page at all.
    if (!cPropertyList::GetKey(list.get(), kPartsPaletteKey, partsKey) ||
        !cPropertyList::GetKey(list.get(), kPaintPaletteKey, paintKey))
        return false;
    // The group is the one LoadPalette searches: a parts key whose instance ends in 0x05 gives a
    // page in kPageGroupBase + 5.
    RegisterPage(parts, instance, kPageGroupBase + (partsKey.mInstance & 0xFF));
    RegisterPage(paints, instance, kPageGroupBase + (paintKey.mInstance & 0xFF));
    return true;
}

void DumpPalettes()
{
    for (uint32_t modelType : kModelTypeOrder)
        BuildTypePalettes(modelType, 1, 0);
    // These two builds read other lists for the animal creature through the override, so their
    // pages go to the palettes those lists name.
    BuildTypePalettes(ModelType::kAnimalCreature, 1, kOverrideWithoutCell);
    BuildTypePalettes(ModelType::kAnimalCreature, 1, kOverrideCellPaints);
}
