#pragma once
// What the layout reader needs of its neighbours: the graph it fills and the providers that
// resolve resource keys and prologue handlers.

#include <cstdint>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/SerializationTypes.h"

namespace Zo {
struct ResourceKey;
}

namespace Zo::AxlWin {

inline constexpr uint32_t kIID_ILayoutReader = 0xAFC46457u;
inline constexpr uint32_t kIID_ISerializationProvider = 0x4FC56322u;
// Graph flag: publish explicit ids of loaded objects.
inline constexpr uint32_t kGraphPublishIds = 0x2;

class ILayoutGraph
{
public:
    virtual ~ILayoutGraph() = default;
    // Releases every top-level object and empties the list.
    virtual void Clear() = 0;
    // Takes a reference and appends the object to the top-level list.
    virtual void Add(IClassObject* object) = 0;
    virtual uint32_t GetFlags() = 0;
    // id -> object; the object gains a reference, a replaced one loses one.
    virtual void Publish(uint32_t id, IClassObject* object) = 0;
    // An object known outside the current load, or null.
    virtual IClassObject* Lookup(uint32_t id) = 0;
};

class ISerializationProvider : public IClassObject
{
public:
    // True when the provider stored the value for the key (written: the written type code).
    virtual bool ResolveKey(const ValueRef& value, uint32_t written, const ResourceKey& key) = 0;
    // Once when a load ends.
    virtual void EndLoad() = 0;
    // The object whose properties a prologue with this handler id sets.
    virtual bool GetHandler(uint32_t handlerId, ValueRef& object) = 0;
};

} // namespace Zo::AxlWin
