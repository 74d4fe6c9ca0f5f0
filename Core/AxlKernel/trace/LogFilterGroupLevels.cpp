/*
 * Filters trace messages by comparing the call site's level with a threshold, looked up by group
 * name in a case-insensitive map and falling back to a default level. The record form of
 * IsFiltered unwraps the call site and defers to the helper form, so both give the same answer.
 * Nothing here locks.
 */
#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"

#include <new>

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/trace/ILogRecord.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

namespace Zo::Trace {

bool LogFilterGroupLevels::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    // Only a strict less-than gives the map a valid order; names differing in case alone compare
    // as equivalent and share one entry.
    return Zo::StdC::Stricmp(a.c_str(), b.c_str()) < 0;
}

LogFilterGroupLevels::LogFilterGroupLevels(const char* name)
{
    SetName(name);
}

LogFilterGroupLevels::LogFilterGroupLevels(Zo::ICoreAllocator*) {}

void* LogFilterGroupLevels::AsInterface(uint32_t id)
{
    if (id == kIIdTraceObject || id == kIIdLogFilter || id == kIIdLogFilterGroupLevels)
        return this;
    return nullptr;
}

bool LogFilterGroupLevels::IsFiltered(const TraceHelper* helper)
{
    if (!helper)
        return true;
    const char* group = helper->GetGroup();
    if (group && *group)
    {
        auto it = mGroups.find(group);
        // With a group level of 50, a message at 40 is filtered and one at 50 passes; the default
        // level is not consulted.
        if (it != mGroups.end())
            return helper->GetLevel() < it->second;
    }
    return helper->GetLevel() < mDefaultLevel;
}

bool LogFilterGroupLevels::IsFiltered(const ILogRecord* record)
{
    return record ? IsFiltered(record->GetHelper()) : true;
}

void LogFilterGroupLevels::SetName(const char* name)
{
    mName = name ? name : "";
}

ILogFilter* LogFilterGroupLevels::Clone() const
{
    // "ZoTrace/LogFilterGroupLevels/LogFilterGroupLevels"
    auto* clone = new (std::nothrow) LogFilterGroupLevels(mName.c_str());
    if (!clone)
        return nullptr;
    // The constructor copies just the name, so the levels follow here; the map is copied, and
    // later changes to either filter leave the other alone.
    clone->mDefaultLevel = mDefaultLevel;
    clone->mGroups = mGroups;
    return clone;
}

void LogFilterGroupLevels::SetGroupLevel(const char* group, int32_t level)
{
    if (!group || !*group)
    {
        mDefaultLevel = level;
        return;
    }
    mGroups[group] = level; // a present group keeps its stored spelling
}

void LogFilterGroupLevels::RemoveGroup(const char* group)
{
    if (!group || !*group)
        mGroups.clear();
    else
        mGroups.erase(group);
}

} // namespace Zo::Trace
