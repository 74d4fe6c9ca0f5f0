// The inventory screen's redraw of 1,000 parts (a search text, sort mode 2, the 24 slots and
// the page texts on the headless kit) beside a plain filter loop and std::sort of the same
// entries by the same keys.
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "compat/flashkit/MovieStore.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/screens/InventoryUI.h"
#include "ui/flash/tests/support/InventoryFakes.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int32_t kParts = 1000;

// Parts of level i % 37 and rarity i % 7, a third named with the search text.
void FillInventory(cTestInventory& inventory)
{
    for (int32_t i = 0; i < kParts; ++i)
    {
        cInventoryEntry& entry = inventory.Add(uint64_t(i) * 7919u, i % 5 == 0 ? kHandBio : kOffenseCyber, i % 37, i % 7);
        inventory.mNames[entry.mLoot.mLootId] = i % 3 == 0 ? u"Great Arm of Rust" : u"Leg of Iron";
    }
}

void InventoryRedraw(benchmark::State& state)
{
    cFakeNeighbours neighbours;
    FlashKit::cMovieStore kit;
    kit.RegisterMovie(InventoryMovie());
    cFlashUI ui;
    if (!ui.Init(kit))
    {
        state.SkipWithError("no Flash UI");
        return;
    }
    cRecordingGameUIManager manager;
    manager.mpUI = &ui;
    cTestInventory inventory;
    FillInventory(inventory);
    const cFlashScreenServices saved = gFlashScreenServices;
    gFlashScreenServices.mGameUI = &manager;
    gFlashScreenServices.mInventoryData = &inventory;
    cInventoryUI* screen = cInventoryUI::Create();
    screen->SetVisible(true);
    const FlashValue search(u"ARM");
    cInventoryUI::OnCallback(screen, "OnSearchFilterChanged", &search, 1);
    for (auto _ : state)
    {
        screen->MarkInventoryStale();
        screen->Update();
        kit.ClearLog();
        benchmark::DoNotOptimize(screen->GetShownEntries().data());
    }
    cInventoryUI::Destroy(screen);
    gFlashScreenServices = saved;
}
BENCHMARK(InventoryRedraw);

// The reference: the same filter (slot and science masks, a case-folded search) and the same
// sort keys, on plain vectors.
void PlainFilterAndSort(benchmark::State& state)
{
    cTestInventory inventory;
    FillInventory(inventory);
    const std::u16string search = InventoryLowerLatin1(u"ARM");
    std::vector<int32_t> shown;
    shown.reserve(kParts);
    for (auto _ : state)
    {
        shown.clear();
        for (int32_t i = 0; i < kParts; ++i)
        {
            const cInventoryEntry& entry = inventory.mEntries[size_t(i)];
            uint32_t slots = 0;
            uint32_t sciences = 0;
            std::u16string name;
            if (!inventory.GetPartMasks(entry.mLoot.mPartAssetId, slots, sciences) ||
                !inventory.GetLootName(entry.mLoot, false, false, name))
                continue;
            if (InventoryLowerLatin1(name).find(search) != std::u16string::npos)
                shown.push_back(i);
        }
        std::sort(shown.begin(), shown.end(), [&](int32_t a, int32_t b) {
            const cLootRecord& x = inventory.mEntries[size_t(a)].mLoot;
            const cLootRecord& y = inventory.mEntries[size_t(b)].mLoot;
            return std::make_pair(x.mLevel, x.mRarity) > std::make_pair(y.mLevel, y.mRarity);
        });
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(PlainFilterAndSort);

} // namespace

BENCHMARK_MAIN();
