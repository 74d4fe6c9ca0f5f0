// A plug-in that links the whole core library (its own copy of every static), for the tests
// of the process-wide records: it answers through plain C entry points.

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/memory/OSGlobal.h"

#include <cstdint>

extern "C" __attribute__((visibility("default"))) Zo::StdC::OSGlobal* QmLinkedPluginGetOSGlobal(uint32_t id)
{
    return Zo::StdC::GetOSGlobal(id, nullptr);
}

extern "C" __attribute__((visibility("default"))) bool QmLinkedPluginReleaseOSGlobal(Zo::StdC::OSGlobal* record)
{
    return Zo::StdC::ReleaseOSGlobal(record);
}

extern "C" __attribute__((visibility("default"))) void* QmLinkedPluginGlobalAllocator()
{
    return Zo::GetGlobalAllocator();
}
