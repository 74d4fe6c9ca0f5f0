/*
 * Draws a level's minion and special candidates and deals them into the four rows. BuildSpawnSets
 * gathers both lists from the first-time configuration or, when that yields no minion, through
 * FullRule, then copies up to three of each into row 3. Rows 0 to 2 take their sizes from three
 * different buckets and their classes from two cDrawPool objects that those rows share. The random
 * steps advance the simulator's generator, so the order of the calls is part of the result.
 */
#include "ai/director/SpawnSets.h"

#include "ai/director/DirectorClasses.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GameplayTuning.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>

namespace Director {

namespace {

// An order number into the tuning values, not the chance itself.
constexpr uint32_t kThemeMinionChance = 89;

using Classes = std::vector<OV::DirectorClass>;

// The entries of an array in window at d, appended.
void AppendInWindow(Classes& out, const OV::DirectorClass* entries, uint32_t count, int32_t d)
{
    for (uint32_t i = 0; entries && i < count; ++i)
        if (InWindow(entries[i], d))
            out.push_back(entries[i]);
}

void AppendMinions(Classes& out, const OV::LevelConfig* config, int32_t d)
{
    if (config)
        AppendInWindow(out, config->mMinion.Get(), config->mMinionCount, d);
}

void AppendSpecials(Classes& out, const OV::LevelConfig* config, int32_t d)
{
    if (config)
        AppendInWindow(out, config->mSpecial.Get(), config->mSpecialCount, d);
}

// When the list holds more than keep, shuffles the part after the first `first` and keeps
// `keep`.
void ShuffleTailDown(Classes& list, size_t first, size_t keep)
{
    // Resizing cuts from the end, so the first entries survive while first is not above keep: with
    // first 1, keep 2 and five entries, one of the four shuffled ones stays.
    if (list.size() > keep) {
        ShuffleFrom(list, first);
        list.resize(keep);
    }
}

// Draws of one kind shared by rows 0 to 2: a candidate repeats only after all others were drawn.
class cDrawPool
{
public:
    explicit cDrawPool(const Classes& candidates) : mCandidates(candidates) {}
    void Draw(int32_t count, Classes& out)
    {
        // An empty candidate list gives nothing (instead of refilling the pool from nothing).
        for (int32_t n = 0; n < count && !mCandidates.empty(); ++n) {
            // Refilled only when empty, also across rows: with A, B and C, a row that drew C and A
            // leaves B as the next row's first class.
            if (mPool.empty())
                for (uint32_t i = 0; i < mCandidates.size(); ++i)
                    mPool.push_back(i);
            const uint32_t at = SimRandomIndex(uint32_t(mPool.size()));
            out.push_back(mCandidates[mPool[at]]);
            mPool.erase(mPool.begin() + at);
        }
    }

private:
    // The caller's list must outlive the pool and stay unchanged, since mPool holds indices into
    // it.
    const Classes& mCandidates;
    std::vector<uint32_t> mPool;
};

void FullRule(const cLevelConfigs& configs, int32_t d, Classes& minions, Classes& specials)
{
    // The first-time configuration may have given specials but no minions; those must not mix with
    // the specials drawn here.
    specials.clear();
    AppendMinions(minions, configs.mOwn, d);
    ShuffleDown(minions, 1);
    const size_t k = minions.size();
    if (!configs.mReferenced)
        return;
    const OV::LevelConfig* theme = configs.mTheme;
    // The roll comes before the count test, so a theme without minions still uses up a random
    // number.
    if (theme && cGameSimulator::RandomFloat() < Gameplay::GetTuningFloat(kThemeMinionChance) &&
        theme->mMinionCount > 0) {
        AppendMinions(minions, theme, d);
        ShuffleTailDown(minions, k, k + 1);
    }
    const size_t kept = minions.size();
    AppendMinions(minions, configs.mReferenced, d);
    // Minions kept so far stay and the referenced ones fill up to three: after one own and one
    // theme minion, one referenced minion joins.
    ShuffleTailDown(minions, kept, 3);
    ShuffleFrom(minions, 0);

    AppendSpecials(specials, configs.mReferenced, d);
    ShuffleDown(specials, cGameSimulator::RandomFloat() < 0.25f ? 1 : 2);
    if (theme) {
        const size_t own = specials.size();
        AppendSpecials(specials, theme, d);
        ShuffleTailDown(specials, own, 3);
    }
}

} // namespace

void cSpawnSets::Clear()
{
    for (cSpawnRow& row : mRows) {
        row.mMinions.clear();
        row.mSpecials.clear();
    }
}

void BuildSpawnSets(cSpawnSets& sets, const OV::Level* level, const cSpawnSetInputs& inputs)
{
    if (!level || !level->mLevelConfig)
        return;
    sets.Clear();
    const cLevelConfigs configs = GetLevelConfigs(level);
    const int32_t d = inputs.mDifficulty;

    Classes minions, specials;
    if (d <= 24 && inputs.mNewPlayer && configs.mFirstTime) {
        AppendMinions(minions, configs.mFirstTime, d);
        ShuffleDown(minions, 3);
        AppendSpecials(specials, configs.mFirstTime, d);
        ShuffleDown(specials, 3);
    }
    if (minions.empty())
        FullRule(configs, d, minions, specials);

    cSpawnRow& last = sets.mRows[3];
    last.mMinions.assign(minions.begin(), minions.begin() + std::min<size_t>(3, minions.size()));
    last.mSpecials.assign(specials.begin(), specials.begin() + std::min<size_t>(3, specials.size()));

    std::vector<const OV::DirectorBucket*> choices;
    if (const OV::SectionConfig* sections = inputs.mSections) {
        const OV::DirectorBucket* buckets = sections->mBucket.Get();
        for (uint32_t i = 0; buckets && i < sections->mBucketCount; ++i)
            if (buckets[i].mDifficulty == inputs.mMajor)
                choices.push_back(&buckets[i]);
    }
    // Rows 0 to 2 stay empty then, while row 3 is already filled.
    if (choices.size() < 3)
        return;
    cDrawPool minionDraws(minions), specialDraws(specials);
    for (int32_t r = 0; r < 3; ++r) {
        const uint32_t at = SimRandomIndex(uint32_t(choices.size()));
        const OV::DirectorBucket& bucket = *choices[at];
        choices.erase(choices.begin() + at);
        int32_t m = bucket.mNumMinions, s = bucket.mNumSpecials;
        // The last row asks for a special even if its bucket has none: 4 minions and 0 specials
        // become 3 and 1.
        if (r == 2 && s == 0) {
            m = std::max(m - 1, 0); // never fewer than no minions
            s = 1;
        }
        minionDraws.Draw(m, sets.mRows[r].mMinions);
        specialDraws.Draw(s, sets.mRows[r].mSpecials);
    }
}

} // namespace Director
