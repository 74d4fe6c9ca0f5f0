// The sound list's ordering pass over 256 live sounds with random priorities and gains (half of
// them positional), against std::sort of a vector of the same sounds with the same comparison.
// Both start each iteration from the same shuffled order; the pass also resets and counts the
// instances of every sound.

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/SoundList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Both benchmarks scale their item count by this, so the reported rate is per sound and not per
// pass.
constexpr uint32_t kSounds = 256;

// A sound reduced to stored fields. AddRef and Release do nothing because the objects live inside
// the Sounds array and are destroyed with it; a count reaching zero must not delete them.
class BenchSound final : public Audio::IListedSound, public Audio::IPropertyTarget
{
public:
    void AddRef() override {}
    void Release() override {}
    uint32_t GetHandle() const override { return mHandle; }
    uint32_t GetSoundId() const override { return mId; }
    Audio::IPropertyTarget* GetPropertyTarget() override { return this; }
    Audio::ISound* GetParentSound() const override { return nullptr; }
    // Well above the 8 sounds that share an id here (256 sounds over 32 ids).
    int32_t GetPolyphony() const override { return 1000; }
    void UnlinkFromSoundList() override {}
    void SetFloat(uint32_t, float, uint32_t) override {}
    // Ignores the property id and answers with the gain. The comma expression assigns out first
    // and then returns true.
    bool QueryFloat(uint32_t, float& out) override { return out = mGain, true; }
    float GetPriority() const override { return mPriority; }
    bool IsPositional() const override { return mPositional; }
    bool IsLooped() const override { return false; }
    float GetElapsed() const override { return mElapsed; }
    int32_t GetSampleKind() const override { return 0; }
    float AttenuatedGain() override { return mGain; }
    float GetDistance() const override { return 0.0f; }
    double GetStartTime() const override { return 0.0; }
    bool IsUnordered() const override { return false; }
    bool IsPaused(int32_t, bool) const override { return false; }
    bool PauseContext(bool, int32_t, float, bool) override { return true; }
    void Finish(uint32_t, bool) override {}
    bool CanJoin(Audio::IListedSound*) override { return false; }
    bool PausesWhenMuted() const override { return false; }

    uint32_t mHandle = 0, mId = 0;
    float mPriority = 1.0f, mGain = 1.0f, mElapsed = 0.0f;
    bool mPositional = false;
};

// mOrder holds pointers into mSounds, so a copied Sounds would point into the original's array;
// each benchmark builds its own in place. The fixed seed gives both the same values and the same
// shuffle.
struct Sounds
{
    Sounds()
    {
        std::mt19937 random(17);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (uint32_t i = 0; i < kSounds; ++i)
        {
            BenchSound& s = mSounds[i];
            s.mHandle = 1001 + i;
            s.mId = i % 32;
            // Only 0, 1, 2 or 3, so many sounds tie on priority.
            s.mPriority = float(random() % 4);
            s.mGain = unit(random);
            s.mElapsed = unit(random) * 10.0f;
            s.mPositional = (i & 1) != 0;
            mOrder.push_back(&s);
        }
        std::shuffle(mOrder.begin(), mOrder.end(), random);
    }
    BenchSound mSounds[kSounds];
    std::vector<Audio::IListedSound*> mOrder;
};

void BM_SoundListOrderSounds(benchmark::State& state)
{
    // Declared before the system and so destroyed after it: the list still links these sounds when
    // the function ends.
    Sounds sounds;
    Audio::AudioSystem system;
    Audio::SoundList& list = system.Sounds();
    for (auto _ : state)
    {
        // All sounds are taken out before the first goes back, so the list ends up exactly in
        // mOrder's order. In the first iteration none has been added yet, and Remove is called on
        // them all the same.
        for (Audio::IListedSound* s : sounds.mOrder)
            list.Remove(s);
        for (Audio::IListedSound* s : sounds.mOrder)
            list.PushBack(s);
        system.OrderSounds();
        benchmark::DoNotOptimize(list.Head());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSounds);
}
BENCHMARK(BM_SoundListOrderSounds);

void BM_StdSortSameComparison(benchmark::State& state)
{
    Sounds sounds;
    std::vector<Audio::IListedSound*> work;
    // Reserved up front so that assign does not allocate inside the timed loop.
    work.reserve(kSounds);
    for (auto _ : state)
    {
        // Restores the shuffled order; without it, later iterations would sort a vector that is
        // already sorted.
        work.assign(sounds.mOrder.begin(), sounds.mOrder.end());
        std::sort(work.begin(), work.end(), &Audio::SoundList::CompareSounds);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSounds);
}
BENCHMARK(BM_StdSortSameComparison);

} // namespace

BENCHMARK_MAIN();
