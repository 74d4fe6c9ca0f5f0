/*
 * Looks up the level and class records that the director's decisions rest on, and supplies its two
 * sources of randomness. Lookups go from asset slots through short-lived readers and answer null
 * or zeros when a link is absent, so callers can chain them without checking each step. Shuffles
 * and index picks draw from the current simulator's generator, while the program-wide generator
 * keeps its own state here and does not disturb it.
 */
#include "ai/director/DirectorClasses.h"

#include "Core/AxlKernel/time/RandomFloat.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameSimulator.h"

#include <iterator>
#include <utility>

namespace Director {

namespace {

// Shared by every user of ProgramRandomFloat, so an extra draw anywhere shifts the values that
// later callers get.
uint32_t gProgramRandom = 1;

OV::cAsset* AssetAt(uint32_t slot)
{
    return slot ? OV::AssetCatalog::AssetAt(slot) : nullptr;
}

const OV::LevelConfig* ConfigOf(OV::cAsset* asset)
{
    // Asset data stays in memory for the simulator's life; the lock is only held while reading.
    OV::tAssetReader<OV::LevelConfig> reader(asset);
    return reader.Get();
}

} // namespace

OV::cAsset* GetThemeLevelConfig(int32_t theme)
{
    static const char* const kThemes[] = {"Cyber.LevelConfig",  "Chrono.LevelConfig", "Bio.LevelConfig",
                                          "Plasma.LevelConfig", "Necro.LevelConfig",  "Generic.LevelConfig"};
    if (theme < 0 || theme >= int32_t(std::size(kThemes)))
        return nullptr;
    return OV::AssetCatalog::FindAssetByName(kThemes[theme]);
}

bool InWindow(const OV::DirectorClass& entry, int32_t d)
{
    return entry.mMinDifficulty <= d && d <= entry.mMaxDifficulty;
}

cClassData ReadClassData(OV::cAsset* classNoun)
{
    cClassData data;
    OV::tAssetReader<OV::Noun> noun(classNoun);
    if (!noun.Get())
        return data;
    // Two hops: the class noun names the non-player class asset that holds the numbers. A break at
    // either one leaves the zeros in place.
    OV::tAssetReader<OV::NonPlayerClass> npc(AssetAt(noun.Get()->mNpcClassData.Offset()));
    if (!npc.Get())
        return data;
    data.mCost = npc.Get()->mChallengeValue;
    data.mNpcType = npc.Get()->mNpcRank;
    data.mCaptainAffixes = int32_t(npc.Get()->mEliteAffixCount);
    return data;
}

cLevelConfigs GetLevelConfigs(const OV::Level* level)
{
    cLevelConfigs configs;
    if (!level)
        return configs;
    configs.mOwn = level->mLevelConfig.Get();
    configs.mFirstTime = level->mFirstTimeConfig.Get();
    // The own and first-time configurations are reached directly from the level record; the planet
    // and theme ones are separate assets that must be looked up.
    configs.mReferenced = ConfigOf(AssetAt(level->mPlanetConfig.Offset()));
    configs.mTheme = ConfigOf(GetThemeLevelConfig(level->mSecondaryType));
    return configs;
}

template <class T>
void ShuffleFrom(std::vector<T>& list, size_t first)
{
    for (size_t i = first + 1; i < list.size(); ++i) {
        // With first = 2 and five elements, i = 3 picks j from 2 to 3 and i = 4 picks from 2 to 4,
        // so elements 0 and 1 never move.
        const size_t j = first + SimRandomIndex(uint32_t(i - first + 1));
        std::swap(list[i], list[j]);
    }
}

// The template's body is visible only in this source, so a list of another element type needs its
// own line here to link.
template void ShuffleFrom(std::vector<OV::DirectorClass>&, size_t);
template void ShuffleFrom(std::vector<OV::cAsset*>&, size_t);

uint32_t SimRandomIndex(uint32_t n)
{
    // Nothing is drawn for n = 0, which leaves the generator's sequence as it was.
    return n ? cGameSimulator::RandomIntCurrent(n) : 0;
}

float ProgramRandomFloat()
{
    return Zo::StdC::RandomFloat(gProgramRandom);
}

void SeedProgramRandom(uint32_t seed)
{
    gProgramRandom = seed;
}

} // namespace Director
