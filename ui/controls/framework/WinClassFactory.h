#pragma once
// The class factory of one framework class, registered with the process-wide class registry
// under its class id and name. The argument of CreateObject is the allocator the object is
// made with (a null argument means the framework allocator).

#include <cstdint>
#include <new>
#include <utility>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class cWinClassFactory final : public IClassFactory
{
public:
    // Makes the object with the allocator (never null when called by CreateObject unless the
    // framework allocator is null too) and returns its primary view, or null.
    using CreateFunction = IClassObject* (*)(ICoreAllocator* allocator);

    constexpr cWinClassFactory(uint32_t classId, const char* name, CreateFunction create)
        : mClassId(classId), mpName(name), mpCreate(create)
    {
    }

    // Writes the one class id when ids is not null and capacity is not 0; returns 1.
    uint32_t GetClassIds(uint32_t* ids, uint32_t capacity) override;
    // Null for another class id or a failed allocation.
    IClassObject* CreateObject(uint32_t classId, void* allocator) override;
    // Null for another class id.
    const char* GetClassName(uint32_t classId) override;

    uint32_t ClassId() const { return mClassId; }

private:
    uint32_t mClassId;
    const char* mpName;
    CreateFunction mpCreate;
};

// Registers the factory with the process-wide class registry (priority 0); false when no
// registry is installed.
bool RegisterWinFactory(IClassFactory& factory);

// Constructs a T in memory from Allocate; null when the memory cannot be had. The object is
// destroyed with DestroyAllocated.
template <typename T, typename... Args>
T* NewAllocated(const char* tag, ICoreAllocator* allocator, Args&&... args)
{
    void* memory = Allocate(sizeof(T), alignof(T), tag, allocator);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

} // namespace Zo::AxlWin
