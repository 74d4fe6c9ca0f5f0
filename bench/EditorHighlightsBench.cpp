// The per-frame highlight values of 100 loot parts against a 2,000-item inventory, where each
// part finds its item template by id in the inventory's lists, against the same values from a
// hash map of the item templates built once beforehand.
#include "editor/mode/game/EditorGameGraphics.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootInventoryMessages.h"
#include "web/InventoryReplies.h"
#include "web/RecordMessage.h"

#include "simulator/assets/Asset.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

// Measures what finding item templates costs when highlight values are computed. Scene fills a
// LootInventory through its message handler, as a part list reply, then spreads the parts over the
// items. One benchmark calls EditorHighlightValue for each part; the other repeats its arithmetic
// with templates from a map and checks its result against that function.
constexpr int kItems = 2000;
constexpr int kParts = 100;

OV::cAsset gAsset("Claw.LootRigblock", 0x1001, 0x77, 0);

// Knows a single asset, which all the items share; any other id gives null.
OV::cAsset* FindAsset(uint32_t id)
{
    return id == gAsset.mId ? &gAsset : nullptr;
}

struct Scene
{
    Scene()
    {
        inventory.AddRef();
        // Has to come before the Send below, or the inventory would miss the reply and stay empty.
        inventory.RegisterMessages();
        std::vector<cWebPartRecord> entries(kItems);
        uint32_t state = 12345;
        for (int i = 0; i < kItems; ++i)
        {
            state = state * 1103515245u + 12345u;
            cWebPartRecord& entry = entries[size_t(i)];
            entry.mId = i + 1;
            entry.mReferenceId = i + 1;
            entry.mRigblockAssetId = int32_t(gAsset.mId);
            // The fixed starting state makes the rarities, 0 to 6, the same in each run. The shift
            // skips the lowest bits, which repeat quickly in a generator of this kind.
            entry.mRarity = int32_t((state >> 8) % 7);
        }
        cWebPartListReply update;
        update.mOk = true;
        update.mAccountId = 1;
        // Points at a local vector, so the reply has to be consumed before this constructor
        // returns.
        update.mParts = &entries;
        OV::MessageBasicRC* message = nRecordMessage::Make(kMsgPartListReceived, &update);
        message->AddRef();
        server.Send(kMsgPartListReceived, message);
        message->Release();
        // The parts carry items spread over the whole inventory.
        parts.resize(kParts);
        // Ids run 7, 27, 47 and so on up to 1987, within the 1 to 2000 given out above.
        for (int i = 0; i < kParts; ++i)
            parts[size_t(i)].mLootItemId = uint64_t(i) * (kItems / kParts) + 7;
        scene.mpInventory = &inventory;
        scene.mHasCreatureInformation = true;
        scene.mMatchingTemplates = {8, 508, 1008};
        scene.mHover = 3;
    }
    Zo::Messaging::MessageServer server;
    // Takes the server's address, so the server is declared first and outlives it.
    LootInventory inventory{&server, &FindAsset};
    std::vector<sHighlightPart> parts;
    sHighlightScene scene;
};

void BM_HighlightsLinearLookups(benchmark::State& state)
{
    Scene scene;
    std::vector<float> values(kParts);
    for (auto _ : state)
    {
        for (int i = 0; i < kParts; ++i)
            values[size_t(i)] = EditorHighlightValue(scene.parts, i, scene.scene);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_HighlightsLinearLookups);

// The same values with the templates found in a hash map of item id to template.
void BM_HighlightsHashedTemplates(benchmark::State& state)
{
    Scene scene;
    std::unordered_map<uint64_t, const cLootTemplate*> templates;
    // The map holds pointers to the inventory's templates, so the inventory must not change while
    // it is in use.
    for (const cLootItem& item : scene.inventory.GetItems())
        templates[item.mItemId] = scene.inventory.FindItemTemplate(item.mItemId);
    std::vector<float> values(kParts);
    std::vector<float> reference(kParts);
    for (int i = 0; i < kParts; ++i)
        reference[size_t(i)] = EditorHighlightValue(scene.parts, i, scene.scene);
    const sHighlightScene& s = scene.scene;
    const uint64_t hoverItem = scene.parts[size_t(s.mHover)].mLootItemId;
    for (auto _ : state)
    {
        for (int i = 0; i < kParts; ++i)
        {
            const sHighlightPart& part = scene.parts[size_t(i)];
            const auto found = templates.find(part.mLootItemId);
            if (found == templates.end() || !found->second)
            {
                values[size_t(i)] = 1.0f;
                continue;
            }
            const cLootTemplate& record = *found->second;
            const bool matching = std::find(s.mMatchingTemplates.begin(), s.mMatchingTemplates.end(),
                                            record.mTemplateId) != s.mMatchingTemplates.end();
            // A match wins over hovering. With quality 3, a plain part gives 4/255, a hovered one
            // 12/255 and a matching one 20/255.
            const uint32_t picked = matching ? 2 : part.mLootItemId == hoverItem ? 1 : 0;
            values[size_t(i)] = float(record.mQuality + 8 * picked + 1) / 255.0f;
        }
        benchmark::DoNotOptimize(values.data());
    }
    // An exact comparison, so the arithmetic above must follow EditorHighlightValue to the bit;
    // any change there has to be repeated here, or the run aborts.
    if (values != reference)
        std::abort();
}
BENCHMARK(BM_HighlightsHashedTemplates);

} // namespace

BENCHMARK_MAIN();
