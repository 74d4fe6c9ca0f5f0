/*
 * Fills a wave with creature classes until its budget, its places or its candidates run out.
 * PickWave resets the wave, wraps it with the budget in a cFill and runs the routine of the kind.
 * Apart from boss and victim waves, which write the wave directly, the routines build their own
 * candidate lists and add one random class at a time through AddRandomClassToWave. A class that no
 * longer fits leaves its list, which is also what ends the loops. The final score replaces the
 * caller's budget.
 */
#include "ai/director/WavePicker.h"

#include "ai/director/DirectorClasses.h"
#include "ai/director/SpawnSets.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GameplayTuning.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameSimulator.h"

namespace Director {

namespace {

// Tuning values by order number.
enum : uint32_t
{
    kMixedFirstSpecial = 90,
    kOneCreatureSpecialChance = 110,
    kMixedCapOneChance = 112,
    kMixedCapTwoChance = 113,
    kMixedUnlimitedChance = 114,
    kMixedAgentChance = 115,
    kMixedSpecialLimit = 116,
    kMixedFirstMinionLimit = 117,
    kMixedSecondMinionLimit = 118,
    kWaveCostFactor = 119,
    kSectionCapOneChance = 151,
    kSectionCapTwoChance = 152,
    kSectionDifficultyCapChance = 153,
    kSectionSpecialLimit = 154,
    kSectionFirstMinionLimit = 155,
    kSectionSecondMinionLimit = 156,
    kSectionThreshold1 = 157,
    kSectionThreshold2 = 158,
    kSectionThreshold3 = 159,
};

// Above the 15 places of a wave, so specials and agents can never reach it.
constexpr int32_t kUnlimited = 99;

using Classes = std::vector<OV::cAsset*>;

float CostFactor()
{
    return Gameplay::GetTuningFloat(kWaveCostFactor);
}

// The count is the one before the new class joins, while the cost already includes it. With a
// factor of 0.1 and classes of cost 10, the first scores 1.0 x 10 = 10 and the second 1.1 x 20 =
// 22.
float Score(int32_t count, int32_t cost)
{
    return (float(count) * CostFactor() + 1.0f) * float(cost);
}

void Append(Classes& out, const OV::DirectorClass* entries, uint32_t count, int32_t d, bool hordeOnly)
{
    for (uint32_t i = 0; entries && i < count; ++i)
        if (InWindow(entries[i], d) && (!hordeOnly || entries[i].mHordeLegal))
            out.push_back(OV::AssetCatalog::AssetAt(entries[i].mpNoun.Offset()));
}

void Append(Classes& out, const std::vector<OV::DirectorClass>& entries, int32_t d, bool hordeOnly)
{
    Append(out, entries.data(), uint32_t(entries.size()), d, hordeOnly);
}

// The array of a kind in one configuration.
void AppendKind(Classes& out, const OV::LevelConfig* config, int32_t kind, int32_t d, bool hordeOnly)
{
    if (!config)
        return;
    switch (kind) {
    case kClassMinion:
        Append(out, config->mMinion.Get(), config->mMinionCount, d, hordeOnly);
        break;
    case kClassSpecial:
        Append(out, config->mSpecial.Get(), config->mSpecialCount, d, hordeOnly);
        break;
    case kClassBoss:
        Append(out, config->mBoss.Get(), config->mBossCount, d, hordeOnly);
        break;
    case kClassAgent:
        Append(out, config->mAgent.Get(), config->mAgentCount, d, hordeOnly);
        break;
    case kClassCaptain:
        Append(out, config->mCaptain.Get(), config->mCaptainCount, d, hordeOnly);
        break;
    default:
        break;
    }
}

// Returns a fresh list per call, so candidates dropped from one list stay in the others and in the
// spawn sets.
Classes RowList(const cWaveContext& context, int32_t kind, int32_t row)
{
    Classes list;
    ListSpawnClasses(context, kind, context.mDifficulty, list, row, false);
    return list;
}

Classes Concat(Classes a, const Classes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A wave being filled: adds count their successes.
struct cFill
{
    cWave& wave;
    float budget;
    // A wave whose score equals the budget is full, though a class may still join with a score
    // that lands exactly on it.
    bool Open() const { return wave.mCount < kMaxWaveSize && wave.mScore < budget; }
    bool Add(Classes& candidates) { return wave.mCount < kMaxWaveSize && AddRandomClassToWave(candidates, wave, budget); }
};

void MixedWave(const cWaveContext& context, cFill& fill, int32_t row)
{
    // Rows 0, 1 and 2 form a ring, so row 2 borrows from row 0.
    const int32_t next = row >= 2 ? 0 : row + 1;
    Classes a = RowList(context, kClassMinion, row);
    Classes b = RowList(context, kClassMinion, 3);
    // Duplicates stay: a class found in both rows has two entries in n and twice the chance to be
    // drawn.
    Classes n = Concat(RowList(context, kClassMinion, next), a);
    Classes s = RowList(context, kClassSpecial, row);
    Classes t = RowList(context, kClassSpecial, 3);
    Classes g;
    ListSpawnClasses(context, kClassAgent, context.mDifficulty, g, -1, false);

    int32_t specials = 0, agents = 0, minions = 0;
    // This special counts towards the cap rolled below: with cap 1 no further special or agent
    // joins.
    if (Gameplay::GetTuningBool(kMixedFirstSpecial) && !s.empty() && fill.Add(s))
        specials = 1;
    // One roll fixes the cap for the whole wave, the chances being stacked bands: with 0.1, 0.3
    // and 0.4, a roll of 0.35 falls in the second and gives 2, while 0.9 leaves the cap at 0.
    const float r = ProgramRandomFloat();
    const float p1 = Gameplay::GetTuningFloat(kMixedUnlimitedChance), p2 = Gameplay::GetTuningFloat(kMixedCapTwoChance),
                p3 = Gameplay::GetTuningFloat(kMixedCapOneChance);
    int32_t cap = 0;
    if (r < p1)
        cap = kUnlimited;
    else if (r < p1 + p2)
        cap = 2;
    else if (r < p1 + p2 + p3)
        cap = 1;
    else
        s.clear();
    // One player gives -1 and so no agents, 2 and 3 players give 1, and 4 give 2. Captains already
    // spawned use up the same allowance.
    const int32_t agentCap = context.mPlayers == 2 ? 1 : context.mPlayers - 2;
    const int32_t specialLimit = Gameplay::GetTuningInt(kMixedSpecialLimit);
    const int32_t l1 = Gameplay::GetTuningInt(kMixedFirstMinionLimit), l2 = Gameplay::GetTuningInt(kMixedSecondMinionLimit);
    for (;;) {
        // The source moves on with the minion count: with limits 2 and 4, the first two come from
        // the row, the next two from n and the rest from row 3.
        Classes& h = minions < l1 ? (minions < l2 ? a : b) : (minions < l2 ? n : b);
        // An empty minion list ends the wave even when specials remain. Each pass either adds a
        // class or shortens a list, so the loop terminates.
        if (!fill.Open() || h.empty())
            break;
        Classes& e = specials < specialLimit ? s : t;
        if (!e.empty() && cap > specials + agents) {
            // An agent takes the turn of a special, so it needs e to have candidates and room
            // under the same cap. A failed add counts 0.
            if (!g.empty() && context.mCaptainsSpawned + agents < agentCap &&
                ProgramRandomFloat() < Gameplay::GetTuningFloat(kMixedAgentChance))
                agents += fill.Add(g);
            else
                specials += fill.Add(e);
        } else {
            minions += fill.Add(h);
        }
    }
}

void SectionWave(const cWaveContext& context, cFill& fill, int32_t row)
{
    const int32_t d = context.mDifficulty;
    Classes a = RowList(context, kClassMinion, row);
    Classes b = RowList(context, kClassMinion, 3);
    // Row 0 has the neighbours 2 and 1, row 2 has 1 and 0. This coin comes from the simulator's
    // generator, the cap roll below from the program-wide one.
    int32_t side = cGameSimulator::RandomFloat() < 0.5f ? row - 1 : row + 1;
    if (side > 2)
        side = 0;
    if (side < 0)
        side = 2;
    Classes n = Concat(RowList(context, kClassMinion, side), a);
    // Specials come from a random row of 0 to 2, whatever row the minions use.
    Classes s = RowList(context, kClassSpecial, int32_t(SimRandomIndex(3)));
    Classes t = RowList(context, kClassSpecial, 3);

    const float r = ProgramRandomFloat();
    const float q1 = Gameplay::GetTuningFloat(kSectionDifficultyCapChance),
                q2 = Gameplay::GetTuningFloat(kSectionCapTwoChance), q3 = Gameplay::GetTuningFloat(kSectionCapOneChance);
    int32_t cap = 0;
    // Difficulty raises the cap in this band only: with thresholds 10, 20 and 30, difficulty 15
    // gives 3 and difficulty 30 no limit.
    if (r < q1) {
        if (d < Gameplay::GetTuningInt(kSectionThreshold1))
            cap = 2;
        else if (d < Gameplay::GetTuningInt(kSectionThreshold2))
            cap = 3;
        else if (d < Gameplay::GetTuningInt(kSectionThreshold3))
            cap = 4;
        else
            cap = kUnlimited;
    } else if (r < q1 + q2) {
        cap = 2;
    } else if (r < q1 + q2 + q3) {
        cap = 1;
    } else {
        s.clear();
    }
    const int32_t k1 = Gameplay::GetTuningInt(kSectionSpecialLimit), k2 = Gameplay::GetTuningInt(kSectionFirstMinionLimit),
                  k3 = Gameplay::GetTuningInt(kSectionSecondMinionLimit);
    int32_t specials = 0, minions = 0;
    for (;;) {
        Classes& h = minions < k2 ? (minions < k3 ? a : b) : (minions < k3 ? n : b);
        if (!fill.Open() || h.empty())
            break;
        Classes& e = specials < k1 ? s : t;
        if (!e.empty() && cap > specials)
            specials += fill.Add(e);
        else
            minions += fill.Add(h);
    }
}

} // namespace

void ListSpawnClasses(const cWaveContext& context, int32_t kind, int32_t difficulty, std::vector<OV::cAsset*>& out,
                      int32_t row, bool hordeOnly)
{
    out.clear();
    if (row >= 0 && row < kSpawnRowCount) {
        if (!context.mSets)
            return;
        const cSpawnRow& r = context.mSets->mRows[row];
        if (kind == kClassMinion)
            Append(out, r.mMinions, difficulty, hordeOnly);
        else if (kind == kClassSpecial)
            Append(out, r.mSpecials, difficulty, hordeOnly);
        // A row stores only minions and specials, so another kind asked for with a row of 0 to 3
        // gives an empty list and does not fall back to the level.
        return;
    }
    const cLevelConfigs configs = GetLevelConfigs(context.mLevel);
    switch (kind) {
    case kClassMinion:
    case kClassSpecial:
        AppendKind(out, configs.mOwn, kind, difficulty, hordeOnly);
        AppendKind(out, configs.mReferenced, kind, difficulty, hordeOnly);
        AppendKind(out, configs.mTheme, kind, difficulty, hordeOnly);
        break;
    case kClassBoss:
        AppendKind(out, configs.mOwn, kind, difficulty, hordeOnly);
        AppendKind(out, configs.mReferenced, kind, difficulty, hordeOnly);
        break;
    case kClassAgent:
        AppendKind(out, configs.mReferenced, kind, difficulty, hordeOnly);
        break;
    case kClassCaptain:
        AppendKind(out, configs.mOwn, kind, difficulty, hordeOnly);
        break;
    default:
        break;
    }
}

void ListConfigClasses(int32_t kind, int32_t difficulty, std::vector<OV::cAsset*>& out, const OV::LevelConfig* config)
{
    out.clear();
    if (kind == kClassMinion || kind == kClassSpecial || kind == kClassBoss || kind == kClassAgent)
        AppendKind(out, config, kind, difficulty, false);
}

OV::cAsset* PickRandomClass(const cWaveContext& context, int32_t kind, int32_t difficulty, int32_t row)
{
    Classes list;
    ListSpawnClasses(context, kind, difficulty, list, row, false);
    ShuffleFrom(list, 0);
    return list.empty() ? nullptr : list.front();
}

bool AddRandomClassToWave(std::vector<OV::cAsset*>& candidates, cWave& wave, float budget)
{
    if (candidates.empty() || wave.mCount >= kMaxWaveSize)
        return false;
    const uint32_t at = SimRandomIndex(uint32_t(candidates.size()));
    OV::cAsset* chosen = candidates[at];
    const int32_t cost = ReadClassData(chosen).mCost;
    const float score = Score(wave.mCount, wave.mCost + cost);
    if (score <= budget) {
        // A class that joins stays among the candidates and may be drawn again.
        wave.mClasses[wave.mCount++] = chosen;
        wave.mCost += cost;
        wave.mScore = score;
        return true;
    }
    // With a cost and factor that are not negative the score only rises, so a class too dear now
    // cannot fit later in this wave.
    candidates.erase(candidates.begin() + at);
    return false;
}

int32_t PickWave(const cWaveContext& context, int32_t kind, int32_t& budget, cWave& wave, int32_t row)
{
    wave = cWave{};
    cFill fill{wave, float(budget)};
    const int32_t d = context.mDifficulty;
    switch (kind) {
    // There is a single draw without a second try, so a class above the budget leaves the wave
    // empty.
    case kWaveOneCreature: {
        Classes minions = RowList(context, kClassMinion, row);
        Classes specials = RowList(context, kClassSpecial, row);
        if (!specials.empty() && ProgramRandomFloat() < Gameplay::GetTuningFloat(kOneCreatureSpecialChance))
            fill.Add(specials);
        else
            fill.Add(minions);
        break;
    }
    case kWaveMinions: {
        Classes minions = RowList(context, kClassMinion, row);
        // Goes on after a misfit until no candidate is left; the elite wave below stops at its
        // first misfit.
        while (fill.Open() && !minions.empty())
            fill.Add(minions);
        break;
    }
    case kWaveMixed:
        MixedWave(context, fill, row);
        break;
    case kWaveElite: {
        Classes minions = RowList(context, kClassMinion, 3);
        while (fill.Open() && fill.Add(minions)) {
        }
        break;
    }
    case kWaveAgent: {
        Classes agents;
        ListSpawnClasses(context, kClassAgent, d, agents, -1, false);
        fill.Add(agents);
        break;
    }
    case kWaveSection:
        SectionWave(context, fill, row);
        break;
    case kWaveBoss:
        // The budget is not consulted here. With a count of 0 the score is simply the boss's cost.
        if (OV::cAsset* boss = PickRandomClass(context, kClassBoss, d, -1)) {
            wave.mClasses[0] = boss;
            wave.mCount = 1;
            wave.mCost = ReadClassData(boss).mCost;
            wave.mScore = Score(0, wave.mCost);
        }
        break;
    case kWaveVictims: {
        OV::cAsset* victim = OV::AssetCatalog::FindAssetByName("SpoffitVictim.Noun");
        const int32_t cost = ReadClassData(victim).mCost;
        // The score is tested before each add, so the last victim may pass the budget: with cost
        // 10, factor 0.1 and budget 25, the scores run 10, 22, 36 and three victims join.
        while (victim && wave.mScore < fill.budget && wave.mCount < kMaxWaveSize) {
            wave.mScore = Score(wave.mCount, wave.mCost + cost);
            wave.mCost += cost;
            wave.mClasses[wave.mCount++] = victim;
        }
        break;
    }
    default:
        break;
    }
    budget = int32_t(wave.mScore);
    return wave.mCount;
}

} // namespace Director
