/*
 * Answers for a single class id: creation and name lookup compare the requested id with the stored
 * one, and registration hands the factory to the process-wide registry.
 */
#include "ui/controls/framework/WinClassFactory.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"

namespace Zo::AxlWin {

uint32_t cWinClassFactory::GetClassIds(uint32_t* ids, uint32_t capacity)
{
    if (ids && capacity > 0)
        ids[0] = mClassId;
    return 1;
}

IClassObject* cWinClassFactory::CreateObject(uint32_t classId, void* allocator)
{
    if (classId != mClassId || !mpCreate)
        return nullptr;
    // Read at each call, so a framework allocator installed after registration is still used.
    auto* chosen = allocator ? static_cast<ICoreAllocator*>(allocator) : GetAllocator();
    return mpCreate(chosen);
}

const char* cWinClassFactory::GetClassName(uint32_t classId) { return classId == mClassId ? mpName : nullptr; }

bool RegisterWinFactory(IClassFactory& factory)
{
    ClassFactoryRegistry* registry = GetClassFactoryRegistry();
    return registry && registry->RegisterFactory(&factory, 0);
}

} // namespace Zo::AxlWin
