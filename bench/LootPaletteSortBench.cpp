// Sorting a 1,000-item loot palette category by template (mode 0), where each comparison finds
// both templates by id in the inventory, against std::sort over the same items with their
// keys computed once beforehand.
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryMessages.h"
#include "web/InventoryReplies.h"
#include "web/RecordMessage.h"
#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteModel.h"
#include "editor/mode/game/LootPalettePage.h"
#include "editor/mode/game/LootPaletteItemData.h"

#include "simulator/assets/Asset.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Fills a real inventory and palette model with generated parts, then times the model's own
// category sort against a sort on keys gathered up front. The parts reach the inventory as a
// part-list message through a message server, and the items it then holds are added to the model.
// Both benchmarks build the same Palette from a fixed seed, so they sort equal data.
constexpr int kItems = 1000;

OV::cAsset gAsset("Claw.LootRigblock", 0x1001, 0x77, 0);

// Knows a single asset and returns null for any other id.
OV::cAsset* FindAsset(uint32_t id)
{
    return id == gAsset.mId ? &gAsset : nullptr;
}

// Puts every part in category 1, whatever its asset, which matches the one category the palette
// creates.
bool PartData(OV::cAsset*, cLootPartData& out)
{
    out.mCategoryId = 1;
    return true;
}

struct Palette
{
    Palette()
    {
        // The inventory is a plain member, so this reference is held for its whole life and never
        // given back.
        inventory.AddRef();
        inventory.RegisterMessages();
        std::vector<cWebPartRecord> entries(kItems);
        uint32_t state = 12345;
        for (int i = 0; i < kItems; ++i)
        {
            // A fixed generator makes each run alike. The first step gives 3554416254, from which
            // the first part gets level 36 and rarity 1.
            state = state * 1103515245u + 12345u;
            cWebPartRecord& entry = entries[size_t(i)];
            entry.mId = i + 1;
            entry.mReferenceId = i + 1;
            entry.mRigblockAssetId = int32_t(gAsset.mId);
            entry.mLevel = int32_t((state >> 16) % 40);
            entry.mRarity = int32_t((state >> 8) % 7);
            entry.mPrefixAssetId = int32_t(state);
        }
        cWebPartListReply update;
        update.mOk = true;
        update.mAccountId = 1;
        // The reply only points at the local entries, so they must live until Send is done. The
        // items are read from the inventory further down, which relies on delivery within that
        // call.
        update.mParts = &entries;
        OV::MessageBasicRC* message = nRecordMessage::Make(kMsgPartListReceived, &update);
        message->AddRef();
        server.Send(kMsgPartListReceived, message);
        message->Release();
        model = new LootPaletteModel(&PartData);
        model->AddRef();
        model->SetInventory(&inventory);
        LootPaletteCategory* category = model->NewCategory();
        category->mId = 1;
        // At 12 items a page, 1,000 items need 84 pages, the last holding 4.
        category->mItemsPerPage = 12;
        model->InsertCategory(category);
        // Drops the constructor's own reference once the model has the category.
        category->Release();
        for (const cLootItem& item : inventory.GetItems())
            model->AddItem(item, false);
    }
    ~Palette()
    {
        // Runs before the members are destroyed, so the inventory still exists while the model
        // lets go of its items.
        model->ReleaseItems();
        model->Release();
    }
    // Declared before the inventory, which takes its address on construction; it is therefore
    // destroyed after it.
    Zo::Messaging::MessageServer server;
    LootInventory inventory{&server, &FindAsset};
    LootPaletteModel* model = nullptr;
};

void BM_LootCategorySortMode0(benchmark::State& state)
{
    Palette palette;
    for (auto _ : state)
    {
        // The palette is not rebuilt between passes, so from the second one on the sort starts
        // from the order the last one left.
        palette.model->SortCategory(0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LootCategorySortMode0);

// The reference: the same items, their template keys gathered once, then one std::sort.
void BM_StdSortWithKeysComputedOnce(benchmark::State& state)
{
    Palette palette;
    using Key = std::tuple<int32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t, const void*>;
    std::vector<cLootPaletteItemData*> items;
    const LootPaletteCategory* category = palette.model->GetLootCategory(0);
    // Flattens the pages into one list before timing starts.
    for (uint32_t p = 0; p < category->GetPages().size(); ++p)
        for (uint32_t i = 0; i < category->GetLootPage(p)->GetItemCount(); ++i)
            items.push_back(category->GetLootPage(p)->GetItem(i));
    for (auto _ : state)
    {
        std::vector<std::pair<Key, cLootPaletteItemData*>> keyed;
        keyed.reserve(items.size());
        for (cLootPaletteItemData* data : items)
        {
            // One lookup per item, inside the timed part. The result is used unchecked, so every
            // item must have a template with an asset.
            const cLootTemplate* t = palette.inventory.FindTemplate(data->mTemplateId);
            keyed.emplace_back(Key{int32_t(t->mWord4), int32_t(t->mQuality), t->mWords[0], t->mWords[1], t->mWords[2],
                                   int32_t(t->mpAsset->mId), data},
                               data);
        }
        // Sorts in descending order on the template fields. The item pointer ends the key, so no
        // two keys are equal.
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(keyed.data());
    }
}
BENCHMARK(BM_StdSortWithKeysComputedOnce);

} // namespace

BENCHMARK_MAIN();
