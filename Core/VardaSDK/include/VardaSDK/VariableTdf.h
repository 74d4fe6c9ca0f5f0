#pragma once
// VariableTdfBase: a member that holds a registered Tdf of any class (or none), made by id
// through the TDF registry in the member's group, and owned unless set otherwise.

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstdint>

namespace Varda {

class Tdf;

class VariableTdfBase
{
public:
    explicit VariableTdfBase(MemoryGroupId group = kMemoryGroupSdk) : mGroup(group) {}
    VariableTdfBase(const VariableTdfBase&) = delete;
    VariableTdfBase& operator=(const VariableTdfBase&) = delete;
    ~VariableTdfBase() { release(); }

    // Destroys the old Tdf when owned, then stores tdf.
    void set(Tdf* tdf, bool owned);
    // Id 0 does nothing; otherwise the registry makes the id (none for an unknown id).
    void create(uint32_t tdfId, bool owned = true);
    void release();

    Tdf* get() const { return mTdf; }
    bool isOwned() const { return mOwned; }
    MemoryGroupId getMemoryGroup() const { return mGroup; }

private:
    Tdf* mTdf = nullptr;
    MemoryGroupId mGroup;
    bool mOwned = true;
};

} // namespace Varda
