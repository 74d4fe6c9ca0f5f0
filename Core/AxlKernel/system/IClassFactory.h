#pragma once
// The factory interface of the class factory registry, and the interface of the objects the
// factories make.

#include <cstdint>

#include "Core/AxlKernel/memory/IRefCount.h"

namespace Zo {

// A created object: counted (a new object has count 0) and asked for its interfaces by id.
class IClassObject : public Zo::COM::IRefCount
{
public:
    // That interface of the object, or null.
    virtual void* AsInterface(uint32_t interfaceId) = 0;
};

inline constexpr uint32_t kDefaultInterfaceId = 1;
inline constexpr uint32_t kMaxClassIdsPerFactory = 64;

class IClassFactory
{
public:
    virtual ~IClassFactory() = default;
    // Fills ids with up to capacity class ids; returns how many it wrote.
    virtual uint32_t GetClassIds(uint32_t* ids, uint32_t capacity) = 0;
    // A new object of the class, or null.
    virtual IClassObject* CreateObject(uint32_t classId, void* argument) = 0;
    // The class's name, or null when it has none.
    virtual const char* GetClassName(uint32_t classId) = 0;
};

} // namespace Zo
