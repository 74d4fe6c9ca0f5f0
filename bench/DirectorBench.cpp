// The level director and replays: building the spawn sets of a configuration like the sample
// level's (own, planet and theme classes, three section buckets at the difficulty) and 1,000
// wave picks over them; and reading a 10 MiB zlib-compressed replay beside zlib's own inflate
// of the same bytes.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "ai/director/AIDirector.h"
#include "ai/director/DirectorClasses.h"
#include "ai/director/WavePicker.h"
#include "ai/replay/ReplayState.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"
#include "gameplay/rules/ObjectManager.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times level starts and wave picks in the director, then loads a packed replay beside plain zlib.
// DirectorSimulation builds a small world by hand: Class makes nouns that point at NPC records,
// Entries and Block put lists into the global record arena, and Keep notes the test assets. Both
// director benchmarks and the replay reader construct one before their timed loops; the zlib
// reference needs just the bytes from PackedReplay. The helpers rely on arena.back() being the
// block allocated last, so its offset must be read before the next allocation. The destructor
// frees what Keep and Block recorded.
struct DirectorSimulation
{
    DirectorSimulation()
    {
        OV::InitTypeDescriptors();
        Gameplay::ResetGameplayTuning();
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime();
        OV::AssetCatalog::Init({});
        manager = new Gameplay::cObjectManager();
        cSimulatorNeighbours neighbours;
        // Set before Create, which receives the neighbours. The director is a member, so it is
        // still alive when the destructor body destroys the simulator.
        neighbours.mLevelDirector = &director;
        sim = cGameSimulator::Create(manager, 0, false, neighbours);
        cGameSimulator::SetCurrent(sim);
        sim->SetDifficultyLevel(5);
        // A fixed seed makes the director's random sequence start at the same point in each
        // fixture, which keeps runs comparable.
        Director::SeedProgramRandom(99);

        const auto minionA = Class("MinionA", 2, 1), minionB = Class("MinionB", 3, 1), late = Class("MinionLate", 4, 1);
        const auto special = Class("Special", 5, 3), boss = Class("Boss", 40, 2), agent = Class("Agent", 4, 4);
        const auto captain = Class("Captain", 6, 5);
        // This pointer stays in use while Entries allocates further blocks, so addresses from
        // Resolve have to stay put across later Allocate calls.
        OV::LevelConfig* own = Arena<OV::LevelConfig>(&level->mLevelConfig);
        // The two ranges meet without a gap, 1 to 20 and 21 to 72. At the difficulty of 5 set
        // above, MinionLate lies outside its range here and also in the planet list, where it
        // starts at 10, while the boss range starts exactly at 5.
        Entries(own->mMinion, own->mMinionCount, {{minionA, 1, 20}, {late, 21, 72}});
        Entries(own->mSpecial, own->mSpecialCount, {{special, 1, 72}});
        Entries(own->mBoss, own->mBossCount, {{boss, 5, 72}});
        Entries(own->mCaptain, own->mCaptainCount, {{captain, 1, 72}});
        planet = std::make_unique<OV::LevelConfig>();
        std::memset(static_cast<void*>(planet.get()), 0, sizeof(OV::LevelConfig));
        Entries(planet->mMinion, planet->mMinionCount, {{minionA, 1, 72}, {minionB, 1, 72}, {late, 10, 72}});
        Entries(planet->mSpecial, planet->mSpecialCount, {{special, 1, 72}});
        Entries(planet->mAgent, planet->mAgentCount, {{agent, 1, 72}});
        // The level refers to the planet configuration through the asset's slot, not through a raw
        // pointer, so the asset has to exist before the offset can be set.
        level->mPlanetConfig.SetOffset(SimTest::SlotOf(Keep(SimTest::NewTestAsset("Generic.LevelConfig", planet.get()))));
        level->mSecondaryType = 6;
        levelAsset = Keep(SimTest::NewTestAsset("Test.Level", level.get()));
        sections = std::make_unique<OV::SectionConfig>();
        OV::DirectorBucket buckets[] = {{5, 1, 2, 1.0f}, {4, 2, 2, 1.0f}, {6, 0, 2, 1.0f}};
        auto* block = static_cast<OV::DirectorBucket*>(Block(sizeof buckets));
        std::memcpy(block, buckets, sizeof buckets);
        // Takes the offset of the bucket block made just above; another Block call in between
        // would attach the wrong block. The count below must match the three array elements.
        sections->mBucket.SetOffset(arena.back());
        sections->mBucketCount = 3;
        OV::gSectionConfigRef.Resolve(Keep(SimTest::NewTestAsset("SectionConfig.SectionConfig", sections.get())));
    }
    ~DirectorSimulation()
    {
        // Clears the global section reference first, because it outlives this fixture and would
        // otherwise still refer to an asset freed below.
        OV::gSectionConfigRef.Resolve(nullptr);
        cGameSimulator::Destroy(sim);
        cGameSimulator::SetCurrent(nullptr);
        for (OV::cAsset* asset : assets)
            SimTest::FreeTestAsset(asset);
        OV::AssetCatalog::Shutdown();
        // The arena blocks go last, after the simulator and the assets whose records hold offsets
        // into them.
        for (uint32_t offset : arena)
            OV::cRecordArena::Global().Free(offset);
    }
    OV::cAsset* Keep(OV::cAsset* asset)
    {
        assets.push_back(asset);
        return asset;
    }
    // Returns zeroed arena memory and records its offset for the destructor. Zeroing matters
    // because callers fill in just some of the fields.
    void* Block(size_t size)
    {
        const uint32_t offset = OV::cRecordArena::Global().Allocate(uint32_t(size));
        arena.push_back(offset);
        void* block = OV::cRecordArena::Global().Resolve(offset);
        std::memset(block, 0, size);
        return block;
    }
    // Allocates one zeroed record and points the given slot at it, so the caller can fill the
    // record in place.
    template <class T>
    T* Arena(OV::tArenaPointer<T>* slot)
    {
        T* record = static_cast<T*>(Block(sizeof(T)));
        slot->SetOffset(arena.back());
        return record;
    }
    // Makes two linked assets, for example MinionA.NonPlayerClass with cost 2 and rank 1, and
    // MinionA.Noun whose class slot leads to it. The noun is what the director lists refer to, so
    // that is what comes back.
    OV::cAsset* Class(const std::string& name, int32_t cost, int32_t npcType)
    {
        auto npc = std::make_unique<OV::NonPlayerClass>();
        std::memset(static_cast<void*>(npc.get()), 0, sizeof(OV::NonPlayerClass));
        npc->mChallengeValue = cost;
        npc->mNpcRank = npcType;
        OV::cAsset* npcAsset = Keep(SimTest::NewTestAsset((name + ".NonPlayerClass").c_str(), npc.get()));
        auto noun = std::make_unique<OV::Noun>();
        std::memset(static_cast<void*>(noun.get()), 0, sizeof(OV::Noun));
        noun->mNpcClassData.SetOffset(SimTest::SlotOf(npcAsset));
        OV::cAsset* nounAsset = Keep(SimTest::NewTestAsset((name + ".Noun").c_str(), noun.get()));
        // Moving a unique_ptr leaves the record at its address, so the raw pointers given to
        // NewTestAsset stay valid, even when the vectors grow.
        npcs.push_back(std::move(npc));
        nouns.push_back(std::move(noun));
        return nounAsset;
    }
    struct Entry
    {
        OV::cAsset* noun;
        int32_t min, max;
    };
    // Writes the entries as one contiguous arena array and sets pointer and count together, so the
    // two agree. The own minion list, for example, ends up with a count of 2.
    void Entries(OV::tArenaPointer<OV::DirectorClass>& list, uint32_t& count, std::initializer_list<Entry> entries)
    {
        auto* block = static_cast<OV::DirectorClass*>(Block(entries.size() * sizeof(OV::DirectorClass)));
        list.SetOffset(arena.back());
        count = uint32_t(entries.size());
        for (const Entry& e : entries) {
            block->mpNoun.SetOffset(SimTest::SlotOf(e.noun));
            block->mMinDifficulty = e.min;
            block->mMaxDifficulty = e.max;
            block->mHordeLegal = true;
            ++block;
        }
    }

    // Declared before the scope that refers to it, so it is constructed earlier and destroyed
    // later. Nothing here moves this clock forward.
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope{clock};
    Director::cAIDirector director;
    Gameplay::cObjectManager* manager = nullptr;
    cGameSimulator* sim = nullptr;
    // Zero-filled in the initialiser, so the constructor body finds a blank record and sets just
    // the fields it needs.
    std::unique_ptr<OV::Level> level = [] {
        auto record = std::make_unique<OV::Level>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(OV::Level));
        return record;
    }();
    std::unique_ptr<OV::LevelConfig> planet;
    std::unique_ptr<OV::SectionConfig> sections;
    OV::cAsset* levelAsset = nullptr;
    std::vector<std::unique_ptr<OV::NonPlayerClass>> npcs;
    std::vector<std::unique_ptr<OV::Noun>> nouns;
    std::vector<OV::cAsset*> assets;
    std::vector<uint32_t> arena;
};

void BM_BuildSpawnSets(benchmark::State& state)
{
    DirectorSimulation simulation;
    for (auto _ : state) {
        // Restarts the same level on the same director, so passes after the first also cover
        // replacing the sets of the previous one.
        simulation.director.StartLevel(simulation.levelAsset, true);
        benchmark::DoNotOptimize(simulation.director.SpawnSets().mRows[3].mMinions.data());
    }
}
BENCHMARK(BM_BuildSpawnSets);

void BM_ThousandWavePicks(benchmark::State& state)
{
    DirectorSimulation simulation;
    simulation.director.StartLevel(simulation.levelAsset, true);
    const Director::cWaveContext context = simulation.director.WaveContext();
    // One wave object serves all the picks, so any storage it holds can be reused between them.
    Director::cWave wave;
    for (auto _ : state) {
        int32_t classes = 0;
        for (int i = 0; i < 1000; ++i) {
            // A new budget for each pick, so a change made by PickWave cannot carry over into the
            // next one.
            int32_t budget = 60;
            // The second argument cycles through 1 to 8 and the last through 0 to 3. As 4 divides
            // 8, there are eight pairings, each used 125 times; i = 5 gives 6 and 1. Summing the
            // results keeps the calls from being optimised away.
            classes += Director::PickWave(context, 1 + i % 8, budget, wave, i % 4);
        }
        benchmark::DoNotOptimize(classes);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandWavePicks);

// A replay of about 10 MiB: the 16-byte start, no players, then records of one 64-byte message.
const std::string& PackedReplay(size_t& plainSize)
{
    // The lambda below sets this on the first call, while it builds the text; later calls reuse
    // both statics. Callers fetch the data ahead of their loops, so compression is not timed.
    static size_t size = 0;
    static const std::string packed = [] {
        std::string plain;
        auto u8 = [&](uint8_t v) { plain.push_back(char(v)); };
        // Writes the most significant byte first: 75 becomes 00 00 00 4B.
        auto u32 = [&](uint32_t v) {
            for (int s = 24; s >= 0; s -= 8)
                u8(uint8_t(v >> s));
        };
        u32(0x72706C79);
        u32(75);
        u32(0);
        u32(0);
        u32(0);             // players
        for (int i = 0; i < 4; ++i)
            u32(uint32_t(i)); // difficulty and match words
        uint32_t n = 0;
        // The start takes 36 bytes and a record 83, so the loop stops after 126,335 records at
        // 10,485,841 bytes, 81 past the limit. Records are never cut short.
        while (plain.size() < (10u << 20)) {
            const float duration = 0.033f;
            uint32_t bits;
            std::memcpy(&bits, &duration, sizeof bits);
            u32(bits);
            u32(1);
            u32(1);
            u8(2);
            u8(0);
            u8(uint8_t(n & 0x7F));
            u32(64);
            // The bytes wrap at 256 and shift by 31 from one record to the next: record 1 starts
            // at 31, record 9 at 279 - 256 = 23.
            for (uint32_t k = 0; k < 64; ++k)
                u8(uint8_t(n * 31 + k));
            ++n;
        }
        size = plain.size();
        // The worst-case size goes in as the capacity; compress2 replaces it with the real length,
        // to which the string is then trimmed.
        uLongf bound = compressBound(uLong(plain.size()));
        std::string out(bound, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(plain.data()),
                  uLong(plain.size()), 6);
        out.resize(bound);
        return out;
    }();
    plainSize = size;
    return packed;
}

void BM_ReadPackedReplay(benchmark::State& state)
{
    DirectorSimulation simulation; // the memory streams' allocators and a current simulator
    size_t plainSize = 0;
    const std::string& packed = PackedReplay(plainSize);
    for (auto _ : state) {
        auto* stream = new Zo::IO::MemoryStream();
        stream->AddRef();
        // The cast is needed because SetData takes a non-const pointer. The same static bytes feed
        // every pass and the zlib reference, so nothing may write through it.
        stream->SetData(const_cast<char*>(packed.data()), uint32_t(packed.size()), true, false, nullptr);
        const uint32_t words[3] = {};
        Navigation::cReplayState* replay = Navigation::cReplayState::Create(nullptr, nullptr, 0, words, false);
        benchmark::DoNotOptimize(replay->Load(*stream));
        benchmark::DoNotOptimize(replay->GetRecordCount());
        replay->Release();
        stream->Release();
    }
    // Counts unpacked bytes, as the reference does, so the two rates can be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plainSize));
}
BENCHMARK(BM_ReadPackedReplay)->Unit(benchmark::kMillisecond);

// The reference: zlib's own inflate of the same bytes into one buffer.
void BM_ZlibInflateReference(benchmark::State& state)
{
    size_t plainSize = 0;
    const std::string& packed = PackedReplay(plainSize);
    std::vector<Bytef> out(plainSize);
    for (auto _ : state) {
        // Goes in as the buffer's capacity and comes back as the length written, so it is set
        // again for each call.
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(
            uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plainSize));
}
BENCHMARK(BM_ZlibInflateReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
