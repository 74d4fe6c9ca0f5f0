#pragma once
// Process-wide globals: records keyed by 32-bit ids, created once per process and shared
// by every module that asks for them. A record lives as long as someone holds a reference;
// whoever releases the last reference unlinks it and destroys it.
//
// Every module (the executable and each plug-in that links this library) finds the one
// manager of the process through the C function named kOSGlobalSlotSymbol, looked up in the
// process's global symbol scope: the executable exports it (the library's link options see
// to that), so plug-ins find the executable's. A module finds its own only when the process
// offers none (a host that does not link this library); plug-ins loaded into such a host
// with RTLD_GLOBAL then share the first one's.

#include <atomic>
#include <cstdint>

namespace Zo::StdC {

inline constexpr const char* kOSGlobalSlotSymbol = "ZoStdCOSGlobalProcessSlot";

struct OSGlobal
{
    OSGlobal* mpNext = nullptr;
    OSGlobal* mpPrev = nullptr;
    uint32_t mId = 0;
    std::atomic<int32_t> mRefCount{0};
    // the payload follows in the creator's derived record
};

// The usual record: one 32-bit payload word (0, 1 or whatever the creator stores).
struct OSGlobalWord : OSGlobal
{
    uint32_t mPayload = 0;
};

// Makes a record with its payload set; called under the manager's lock.
using OSGlobalCreateFunction = OSGlobal* (*)();

// The record with this id with a reference taken; created through 'create' when absent.
// Null when absent without a create function, when creation fails, or without a manager.
OSGlobal* GetOSGlobal(uint32_t id, OSGlobalCreateFunction create);

// Drops a reference; true when it was the last one: the record is then unlinked and the
// caller destroys it.
bool ReleaseOSGlobal(OSGlobal* record);

} // namespace Zo::StdC
