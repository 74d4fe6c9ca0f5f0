#pragma once
// Objects with a plain use count kept by their owner: the last holder hands the object back
// to the owner it names instead of deleting it.

#include <cstdint>

namespace Zo {

class cUseCounted;

class IUseCountOwner
{
public:
    // Takes back an object whose last use has gone.
    virtual void ReleaseObject(cUseCounted* object) = 0;

protected:
    ~IUseCountOwner() = default;
};

class cUseCounted
{
public:
    int32_t mUseCount = 0;
    IUseCountOwner* mpOwner = nullptr;
};

// Increments p's count and stores it in holder; the old object's count is decremented when it
// exceeds 1, otherwise the old object goes back to its owner (count left at 1 when it has
// none).
void IntrusivePtrAssignCounted(cUseCounted*& holder, cUseCounted* p);

template <class T>
void IntrusivePtrAssignCounted(T*& holder, T* p)
{
    cUseCounted* slot = holder;
    IntrusivePtrAssignCounted(slot, p);
    holder = static_cast<T*>(slot);
}

} // namespace Zo
