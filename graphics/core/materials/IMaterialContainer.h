#pragma once
// What the material manager needs of an object container (an object arena loaded as a
// resource of type 0x2F4E681B): its key and its table of typed objects. Compiled render
// states are its elements of type 0x0002000B. The resource side finds and loads containers
// through IContainerSource.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IDatabase;

namespace Materials {

inline constexpr uint32_t kContainerType = 0x2F4E681Bu;
inline constexpr uint32_t kCompiledStateType = 0x0002000Bu;

class IMaterialContainer
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual Zo::ResourceKey GetKey() const = 0;
    virtual uint32_t GetElementCount() const = 0;
    // The type and object of element index; false when index is not below the count.
    virtual bool GetElement(uint32_t index, uint32_t& type, void*& object) const = 0;

protected:
    virtual ~IMaterialContainer() = default;
};

class IContainerSource
{
public:
    virtual ~IContainerSource() = default;
    // Loads the container of key synchronously: one reference for the caller, or null.
    virtual IMaterialContainer* LoadContainer(const Zo::ResourceKey& key) = 0;
    // Writes a state container of the elements (all of type 0x0002000B) under key into the
    // package; false when it cannot.
    virtual bool SaveStates(const Zo::ResourceKey& key, IDatabase* package, void* const* states, uint32_t count) = 0;
};

} // namespace Materials
