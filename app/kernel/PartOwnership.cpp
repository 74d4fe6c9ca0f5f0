/*
 * Keeps use counts and availability flags per part id, where a missing count is what makes AddUse
 * enter the id anew.
 */
#include "app/kernel/PartOwnership.h"

bool PartOwnership::AddUse(uint64_t partId)
{
    auto count = mCounts.find(partId);
    if (count == mCounts.end())
    {
        // After ResetTables the id is still in mParts, so this insert changes nothing, while the
        // flags return to kAvailableFlags and counting restarts at 1.
        mParts.insert(partId);
        mAvailability[partId] = kAvailableFlags;
        count = mCounts.emplace(partId, 0).first;
    }
    ++count->second;
    return true;
}

bool PartOwnership::HasPart(uint64_t partId) const
{
    return mParts.count(partId) != 0;
}

int32_t PartOwnership::GetPartCount(uint64_t partId) const
{
    const auto count = mCounts.find(partId);
    return count == mCounts.end() ? 0 : count->second;
}

uint32_t PartOwnership::GetAvailability(uint64_t partId) const
{
    const auto flags = mAvailability.find(partId);
    return flags == mAvailability.end() ? 0 : flags->second;
}

void PartOwnership::ResetTables()
{
    mAvailability.clear();
    mCounts.clear();
}

void PartOwnership::ClearTables()
{
    mParts.clear();
    mAvailability.clear();
    mCounts.clear();
}
