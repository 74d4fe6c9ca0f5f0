#pragma once
// The two families of TDF collections: vectors (heat2 list) and maps (heat2 map). A
// collection visits one visitor slot per element (per pair: key, then value), all under the
// collection member's tag.

#include "Core/VardaSDK/include/VardaSDK/Heat2Type.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstddef>
#include <cstdint>

namespace Varda {

class Tdf;
class TdfVisitor;

class TdfVectorBase
{
public:
    virtual ~TdfVectorBase() = default;
    // reference is a vector of the same class.
    virtual bool visit(TdfVisitor& visitor, Tdf& root, Tdf& parent, uint32_t tag, const TdfVectorBase& reference) = 0;
    uint8_t getHeat2Type() const { return HEAT2_TYPE_LIST; }
    // Empties the vector, then holds count default elements; false when memory ran out.
    virtual bool initialise(size_t count) = 0;
    virtual void clear() = 0;
    virtual size_t size() const = 0;
    virtual uint8_t getElementType() const = 0;
};

class TdfMapBase
{
public:
    virtual ~TdfMapBase() = default;
    virtual bool visit(TdfVisitor& visitor, Tdf& root, Tdf& parent, uint32_t tag, const TdfMapBase& reference) = 0;
    uint8_t getHeat2Type() const { return HEAT2_TYPE_MAP; }
    virtual bool initialise(size_t count) = 0;
    virtual void clear() = 0;
    virtual size_t size() const = 0;
    virtual uint8_t getKeyType() const = 0;
    virtual uint8_t getValueType() const = 0;
    // Restores key order after the pairs were filled in place (a decode).
    virtual void sortKeys() = 0;
};

} // namespace Varda
