#include "web/api/CreatureFetchFailures.h"

void cCreatureFetchFailures::Remember(uint64_t creatureId, int32_t version)
{
    mFailedVersions[creatureId] = version;
}

bool cCreatureFetchFailures::HasFailed(uint64_t creatureId, int32_t version) const
{
    const auto found = mFailedVersions.find(creatureId);
    return found != mFailedVersions.end() && found->second == version;
}

void cCreatureFetchFailures::Forget(uint64_t creatureId)
{
    mFailedVersions.erase(creatureId);
}

void cCreatureFetchFailures::Clear()
{
    mFailedVersions.clear();
}
