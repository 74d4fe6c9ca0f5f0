#include "simulator/components/NounHelpers.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"

#include <cstring>

namespace OV {

void MakeNounAssetName(const char* keyText, std::string& out)
{
    out.clear();
    if (keyText)
    {
        const char* dot = std::strchr(keyText, '.');
        out.assign(keyText, dot ? size_t(dot - keyText) : std::strlen(keyText));
    }
    out += ".Noun";
}

bool IsTeamSpawnPointNoun(cAsset* noun)
{
    if (!noun)
        return false;
    cAssetLock lock;
    const auto* record = static_cast<const Noun*>(noun->LockForRead(lock));
    const bool team = record && record->mNounType == kNounTypeSpawnPoint && record->mSpawnTeamId > 0;
    lock.Release();
    return team;
}

} // namespace OV
