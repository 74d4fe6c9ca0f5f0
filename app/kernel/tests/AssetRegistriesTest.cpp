#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/assets/AssetReferenceIndex.h"
#include "app/kernel/assets/AssetUseRegistry.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/RecordInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using KernelTest::FakePropertyManager;
using KernelTest::Held;

TEST(WebAddressRegistryTest, HostsAreCutToPlainHostNames)
{
    struct Case
    {
        const char* text;
        const char* host; // null: refused, the old host stays
    };
    const Case cases[] = {
        {"example.com:8080", "example.com:8080"},
        {"example.com:65535", "example.com:65535"},
        {"example.com:", "example.com"},
        {"Host-1.Example.COM.", "Host-1.Example.COM"},
        {"example.com:0", nullptr},
        {"example.com:65536", nullptr},
        {"example.com:080000", nullptr},
        {"example.com:+80", nullptr},
        {"example.com:80:81", nullptr},
        {"example.com:80/x", nullptr},
        {"example.com/path?q=1", nullptr},
        {"example.com\\share", nullptr},
        {"web.example.net!!", nullptr},
        {"...:", nullptr},
        {"", nullptr},
        {"://example.com", nullptr},
        // Text that would add a user, a query, a fragment or a space to the address.
        {"user@evil.example", nullptr},
        {"user:pw@evil.example", nullptr},
        {"example.com?x=1", nullptr},
        {"example.com#top", nullptr},
        {"exa mple.com", nullptr},
    };
    for (const Case& c : cases) {
        ClearWebAddresses();
        ASSERT_TRUE(SetWebHost(7, "old.example"));
        EXPECT_EQ(SetWebHost(7, c.text), c.host != nullptr) << c.text;
        EXPECT_EQ(GetWebHost(7), c.host != nullptr ? c.host : "old.example") << c.text;
    }
    ClearWebAddresses();
}

TEST(WebAddressRegistryTest, PageAddressesNeedAKnownHostAndAnAbsolutePath)
{
    ClearWebAddresses();
    ASSERT_TRUE(SetWebHost(1, "www.example.com:80"));
    EXPECT_TRUE(AddWebPageURL(100, 1, "/news/index.html"));
    EXPECT_FALSE(AddWebPageURL(101, 1, "news"));
    EXPECT_FALSE(AddWebPageURL(102, 2, "/news"));
    std::string url;
    ASSERT_TRUE(GetWebURL(100, url));
    EXPECT_EQ(url, "https://www.example.com:80/news/index.html");
    EXPECT_FALSE(GetWebURL(101, url));
    std::u16string wide;
    ASSERT_TRUE(GetWebURLWide(100, wide));
    EXPECT_EQ(wide, u"https://www.example.com:80/news/index.html");
    EXPECT_FALSE(GetWebURLWide(102, wide));

    // An App property overrides the built-in host.
    Held<cDirectPropertyList> app(8u);
    SetAppPropertyList(app.get());
    EXPECT_TRUE(SetWebHostFromProperty(0x5EB0057, "builtin.example"));
    EXPECT_EQ(GetWebHost(0x5EB0057), "builtin.example");
    const std::string text = "override.example:8443";
    app->SetProperty(0x5EB0057, ZoVariant().SetString8(&text));
    EXPECT_TRUE(SetWebHostFromProperty(0x5EB0057, "builtin.example"));
    EXPECT_EQ(GetWebHost(0x5EB0057), "override.example:8443");
    // A property that names a user or a path leaves the built-in host.
    for (const std::string hostile : {"user@evil.example", "evil.example/x"}) {
        app->SetProperty(0x5EB0057, ZoVariant().SetString8(&hostile));
        EXPECT_TRUE(SetWebHostFromProperty(0x5EB0057, "builtin.example"));
        EXPECT_EQ(GetWebHost(0x5EB0057), "builtin.example") << hostile;
    }
    SetAppPropertyList(nullptr);
    ClearWebAddresses();
}

TEST(AssetUseRegistryTest, UsesLockAndUnlockAssets)
{
    auto* registry = new cAssetUseRegistry();
    EXPECT_EQ(registry->GetTypeId(), 0x03A3AC9Fu);
    EXPECT_TRUE(registry->IsUsable(1, 2)); // neither registered nor flagged: the default
    EXPECT_FALSE(registry->IsShown(1, 2));
    registry->SetDefaultAvailability(false);
    EXPECT_FALSE(registry->IsUsable(1, 2));
    registry->SetDefaultAvailability(true);

    registry->RegisterAsset(5, 6, 3, 0xAA, 0xBB);
    ASSERT_NE(registry->GetAsset(5, 6), nullptr);
    EXPECT_EQ(registry->GetAsset(5, 6)->mKindMinusOne, 2);
    EXPECT_EQ(registry->GetAsset(5, 6)->mExtra, 0xBBu);
    EXPECT_TRUE(registry->IsRegistered(5, 6));
    EXPECT_FALSE(registry->IsRegistered(6, 5));
    EXPECT_FALSE(registry->IsUsable(5, 6)); // registered and locked
    EXPECT_TRUE(registry->IsShown(5, 6));

    // A use unlocks a locked asset and counts 1; removing it locks it again.
    EXPECT_TRUE(registry->AddUse(5, 6));
    EXPECT_TRUE(registry->IsUsable(5, 6));
    EXPECT_TRUE(registry->IsMarked(5, 6));
    EXPECT_EQ(registry->GetUseCount(5, 6), 1);
    EXPECT_TRUE(registry->AddUse(5, 6));
    EXPECT_EQ(registry->GetUseCount(5, 6), 2);
    EXPECT_TRUE(registry->RemoveUse(5, 6));
    EXPECT_TRUE(registry->RemoveUse(5, 6));
    EXPECT_EQ(registry->GetUseCount(5, 6), 0);
    EXPECT_FALSE(registry->IsUsable(5, 6));
    EXPECT_FALSE(registry->RemoveUse(9, 9));

    EXPECT_TRUE(registry->Unlock(5, 6));
    EXPECT_FALSE(registry->Unlock(5, 6)); // already usable
    registry->ClearMarks();
    EXPECT_FALSE(registry->IsMarked(5, 6));
    EXPECT_TRUE(registry->IsUsable(5, 6));
    registry->SetHidden(5, 6, true);
    EXPECT_FALSE(registry->IsShown(5, 6));
    registry->AddUse(5, 6);
    registry->ResetUse();
    EXPECT_FALSE(registry->IsUsable(5, 6));
    EXPECT_EQ(registry->GetUseCount(5, 6), 0);
    registry->Clear();
    EXPECT_FALSE(registry->IsRegistered(5, 6));
    EXPECT_TRUE(registry->IsUsable(5, 6));
    EXPECT_EQ(registry->Release(), 0);
}

// Answers every key of the wanted type that it holds.
class Keys : public ResourceManager
{
public:
    uint32_t GetUniqueKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter,
                           std::vector<IDatabase*>*) override
    {
        RecordInfo info{};
        for (const Zo::ResourceKey& key : mKeys)
            if (filter->Accept(key, info))
                keys->push_back(key);
        return uint32_t(keys->size());
    }
    std::vector<Zo::ResourceKey> mKeys;
};

cPropertyList* AddList(FakePropertyManager& manager, uint32_t instance, uint32_t group)
{
    auto* list = new cPropertyList();
    list->AddRef();
    list->SetResourceKey({instance, kPropertyListTypeId, group});
    manager.Add(list);
    list->Release();
    return list;
}

TEST(AssetUseRegistryTest, CatalogsRegisterTheAssetsTheirListsName)
{
    FakePropertyManager properties;
    Keys resources;
    ResourceManager* previous = ResourceManager::Set(&resources);

    cPropertyList* catalog = AddList(properties, 0x10, 0x20);
    catalog->SetProperty(cAssetUseRegistry::kCatalogByteProperty, ZoVariant().SetUInt8(3));
    resources.mKeys = {{0x30, cAssetUseRegistry::kCatalogTypeBase + 3, 0x40},
                       {0x31, cAssetUseRegistry::kCatalogTypeBase + 4, 0x40}};
    cPropertyList* named = AddList(properties, 0x30, 0x40);
    const Zo::ResourceKey parts[] = {{0x50, 0x999, 0x60}, {0x51, 0x999, 0x60}, {0x52, 0x999, 0x60}};
    cPropertyList::SetArrayKey(named, cAssetUseRegistry::kCatalogKeysProperty, 3, parts);
    cPropertyList* other = AddList(properties, 0x31, 0x40);
    cPropertyList::SetArrayKey(other, cAssetUseRegistry::kCatalogKeysProperty, 1, parts);
    cPropertyList* part = AddList(properties, 0x50, 0x60);
    part->SetProperty(cAssetUseRegistry::kKindProperty, ZoVariant().SetInt32(4));
    part->SetProperty(cAssetUseRegistry::kExtraProperty, ZoVariant().SetUInt32(77));
    cPropertyList* plain = AddList(properties, 0x51, 0x60);
    plain->SetProperty(cAssetUseRegistry::kKindProperty, ZoVariant().SetFloat(4.0f)); // not an int32
    // 0x52 has no list.

    auto* registry = new cAssetUseRegistry();
    EXPECT_TRUE(registry->RegisterAssetsOfCatalog(0x10, 0x20));
    ASSERT_TRUE(registry->IsRegistered(0x50, 0x60));
    EXPECT_EQ(registry->GetAsset(0x50, 0x60)->mKindMinusOne, 3);
    EXPECT_EQ(registry->GetAsset(0x50, 0x60)->mExtra, 77u);
    ASSERT_TRUE(registry->IsRegistered(0x51, 0x60));
    EXPECT_EQ(registry->GetAsset(0x51, 0x60)->mKindMinusOne, -1);
    EXPECT_FALSE(registry->IsRegistered(0x52, 0x60));
    EXPECT_FALSE(registry->RegisterAssetFromList(0x52, 0x60, 0));
    EXPECT_TRUE(registry->RegisterAssetsOfCatalog(0, 0x20));
    registry->Release();
    ResourceManager::Set(previous);
}

// A property manager that can list the instances of a group.
class ListingManager : public FakePropertyManager
{
public:
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        instances = mGroups[group];
        return true;
    }
    std::map<uint32_t, std::vector<uint32_t>> mGroups;
};

TEST(AssetReferenceIndexTest, ListsAreIndexedByTheInstancesTheyName)
{
    ListingManager properties;
    const uint32_t group = kAssetReferenceGroups[0];
    cPropertyList* a = AddList(properties, 1, group);
    cPropertyList* b = AddList(properties, 2, group);
    AddList(properties, 3, group); // names nothing
    const Zo::ResourceKey fromA[] = {{100, 0, 0}, {101, 0, 0}};
    const Zo::ResourceKey fromB[] = {{100, 0, 0}};
    cPropertyList::SetArrayKey(a, kAssetReferencesProperty, 2, fromA);
    cPropertyList::SetArrayKey(b, kAssetReferencesProperty, 1, fromB);
    properties.mGroups[group] = {1, 2, 3};

    auto* registry = new cAssetUseRegistry();
    registry->BuildAssetReferenceIndex();
    registry->BuildAssetReferenceIndex(); // rebuilt, not doubled
    EXPECT_EQ(GetAssetReferences(100), (std::vector<cPropertyList*>{a, b}));
    EXPECT_EQ(GetAssetReferences(101), (std::vector<cPropertyList*>{a}));
    EXPECT_TRUE(GetAssetReferences(102).empty());
    EXPECT_EQ(a->GetRefCount(), 3); // the manager's and two index entries
    ClearAssetReferenceIndex();
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_TRUE(GetAssetReferences(100).empty());
    registry->Release();
}

TEST(AssetLookupsTest, SubtypeNamesAndEditorKinds)
{
    uint32_t id = 0;
    EXPECT_TRUE(ParseAssetSubtypeName("creature", id));
    EXPECT_EQ(id, 0x9EA3031Au); // FNV-1 of "creature", worked out apart from this code
    for (const char* name : {"CREATURE", "VehicleUFO", "plantlarge", "BuildingEntertainment"})
        EXPECT_TRUE(ParseAssetSubtypeName(name, id)) << name;
    for (const char* name : {"Creatures", "Vehicle", "", "PlantHuge"})
        EXPECT_FALSE(ParseAssetSubtypeName(name, id)) << name;

    struct Case
    {
        uint32_t type, kind;
    };
    const Case cases[] = {{0x2399BE55, 0xD817CD63}, {0x24682294, 0x99F87089}, {0x2B978C46, 0x465C50BA},
                          {0x3D97A8E4, 0x3615A30B}, {0x438F6347, 0x1C7ECA95}, {0x476A98C7, 0x96B24187},
                          {0x12345678, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetEditorKindOfAsset({1, c.type, 2}), c.kind) << std::hex << c.type;

    // With a model type the editor's mapping answers.
    SetAssetModelTypeQuery([](const Zo::ResourceKey& key, uint32_t& type) {
        type = 0xABC;
        return key.mInstance == 9;
    });
    EXPECT_EQ(MapModelTypeId(0xABC), -1);
    SetModelTypeIdMapper([](uint32_t type) { return type == 0xABC ? int32_t(0x777) : -1; });
    EXPECT_EQ(GetEditorKindOfAsset({9, 0x2399BE55, 2}), 0x777u);
    EXPECT_EQ(GetEditorKindOfAsset({8, 0x2399BE55, 2}), 0xD817CD63u);
    SetAssetModelTypeQuery(nullptr);
    SetModelTypeIdMapper(nullptr);
}

} // namespace
