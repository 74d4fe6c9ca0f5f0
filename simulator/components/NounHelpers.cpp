/*
 * Turns legacy key text into noun asset names and tells team spawn points from other nouns.
 */
#include "simulator/components/NounHelpers.h"

#include "data/descriptors/tables/DifficultyTuning.h"

#include <cstring>

namespace OV {

void MakeNounAssetName(const char* keyText, std::string& out)
{
    out.clear();
    if (keyText)
    {
        // Only the first dot counts: "Crate.big.prop" also gives "Crate.Noun".
        const char* dot = std::strchr(keyText, '.');
        out.assign(keyText, dot ? size_t(dot - keyText) : std::strlen(keyText));
    }
    out += ".Noun";
}

bool IsTeamSpawnPointNoun(const Noun& noun)
{
    return noun.mNounType == kNounTypeSpawnPoint && noun.mSpawnTeamId > 0;
}

} // namespace OV
