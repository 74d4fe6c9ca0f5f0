#pragma once
// LogFilterGroupLevels: a filter by group and level. A message passes when its level is at
// least its group's level, or the default level for groups that have none. Group names match
// without regard to ASCII case.

#include <cstdint>
#include <map>
#include <string>

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/trace/ILogFilter.h"

namespace Zo {
class ICoreAllocator;
}

namespace Zo::Trace {

class LogFilterGroupLevels : public tPlainCounted<ILogFilter>
{
public:
    explicit LogFilterGroupLevels(const char* name = nullptr);
    // The allocator is accepted for the group container's nodes; this build uses the heap.
    explicit LogFilterGroupLevels(Zo::ICoreAllocator* allocator);

    void* AsInterface(uint32_t id) override;
    bool IsFiltered(const ILogRecord* record) override;
    bool IsFiltered(const TraceHelper* helper) override;
    void SetName(const char* name) override;
    const char* GetName() const override { return mName.c_str(); }
    ILogFilter* Clone() const override;

    // A null or empty group sets the default level.
    virtual void SetGroupLevel(const char* group, int32_t level);
    // A null or empty group removes every group; the default level stays.
    virtual void RemoveGroup(const char* group);

    int32_t GetDefaultLevel() const { return mDefaultLevel; }
    size_t GetGroupCount() const { return mGroups.size(); }

private:
    struct NoCaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    std::string mName;
    int32_t mDefaultLevel = 1;
    std::map<std::string, int32_t, NoCaseLess> mGroups;
};

} // namespace Zo::Trace
