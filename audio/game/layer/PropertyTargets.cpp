/*
 * Keeps property targets under their handles and counts the watches on their properties, in two
 * maps that hold separate references. The first watch on a handle looks the target up among the
 * registered ones; from then on the watch entry has its own pointer. Reporting walks the watch map
 * alone, so a target unregistered while it is watched still reports until its last watch is taken
 * back or everything is cleared.
 */
#include "audio/game/layer/PropertyTargets.h"

#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/MessageEvents.h"

namespace Audio
{

PropertyTargets::PropertyTargets()
{
    mTargets.reserve(200);
    mWatches.reserve(100);
}

PropertyTargets::~PropertyTargets() { Clear(); }

void PropertyTargets::Clear()
{
    // A target that is both registered and watched is released twice in here, once for each map
    // that holds it.
    for (auto& [handle, watch] : mWatches)
        watch.mTarget->Release();
    mWatches.clear();
    for (auto& [handle, target] : mTargets)
        target->Release();
    mTargets.clear();
}

bool PropertyTargets::RegisterTarget(IPropertyTarget* target)
{
    // try_emplace leaves an existing entry as it is, so a taken handle answers false before any
    // reference is added.
    if (target == nullptr || !mTargets.try_emplace(target->GetHandle(), target).second)
        return false;
    target->AddRef();
    return true;
}

void PropertyTargets::UnregisterTarget(IPropertyTarget* target)
{
    if (target == nullptr)
        return;
    const auto at = mTargets.find(target->GetHandle());
    // A refused target shares its handle with the one that stayed; comparing the pointers keeps it
    // from removing the other's entry.
    if (at == mTargets.end() || at->second != target)
        return;
    // The entry goes first, because the release may destroy the target.
    mTargets.erase(at);
    target->Release();
}

IPropertyTarget* PropertyTargets::FindTarget(uint32_t handle) const
{
    const auto at = mTargets.find(handle);
    return at == mTargets.end() ? nullptr : at->second;
}

bool PropertyTargets::SetTargetFloat(uint32_t handle, uint32_t propertyId, float value, uint32_t flag)
{
    IPropertyTarget* target = FindTarget(handle);
    if (target == nullptr)
        return false;
    target->SetFloat(propertyId, value, flag);
    return true;
}

void PropertyTargets::SetAllTargetsFloat(uint32_t propertyId, float value, uint32_t flag)
{
    for (auto& [handle, target] : mTargets)
        target->SetFloat(propertyId, value, flag);
}

bool PropertyTargets::WatchProperty(uint32_t handle, uint32_t propertyId)
{
    auto at = mWatches.find(handle);
    if (at == mWatches.end())
    {
        IPropertyTarget* target = FindTarget(handle);
        if (target == nullptr)
            return false;
        target->AddRef();
        at = mWatches.emplace(handle, Watch{target, {}}).first;
    }
    // A new id starts at 0, so its first watch makes 1; after two watches the first unwatch leaves
    // 1 and the id stays watched.
    ++at->second.mCounts[propertyId];
    return true;
}

void PropertyTargets::UnwatchProperty(uint32_t handle, uint32_t propertyId)
{
    const auto at = mWatches.find(handle);
    if (at == mWatches.end())
        return;
    auto& counts = at->second.mCounts;
    const auto count = counts.find(propertyId);
    if (count == counts.end())
        return;
    if (--count->second == 0)
        counts.erase(count);
    // An entry without counts is dropped with its reference, so a handle in the map has at least
    // one watched property.
    if (counts.empty())
    {
        at->second.mTarget->Release();
        mWatches.erase(at);
    }
}

bool PropertyTargets::IsWatched(uint32_t handle, uint32_t propertyId) const
{
    const auto at = mWatches.find(handle);
    return at != mWatches.end() && at->second.mCounts.count(propertyId) != 0;
}

void PropertyTargets::ReportWatchedValues(EventBuffer& notifications)
{
    for (auto& [handle, watch] : mWatches)
        for (const auto& [propertyId, count] : watch.mCounts)
        {
            float value = 0.0f;
            if (!watch.mTarget->QueryFloat(propertyId, value))
                continue;
            notifications.BeginEvent(kWatchedValueNotification);
            notifications.AddInt(RecordIds::kHandle, int32_t(watch.mTarget->GetHandle()));
            notifications.AddInt(RecordIds::kPropertyId, int32_t(propertyId));
            notifications.AddFloat(RecordIds::kValue, value);
            notifications.EndEvent();
        }
}

} // namespace Audio
