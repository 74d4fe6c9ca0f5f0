#pragma once
// Interface of shared objects that live by an intrusive reference count. Holders call AddRef
// and Release only; Release deletes the object when the count reaches zero.

#include <cstdint>

namespace Zo::COM {

class IRefCount
{
public:
    virtual int32_t AddRef() = 0;  // returns the new count
    virtual int32_t Release() = 0; // returns the new count (0 once the object is gone)

protected:
    virtual ~IRefCount() = default;
};

} // namespace Zo::COM
