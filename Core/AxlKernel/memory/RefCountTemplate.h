#pragma once
// Counted base classes: a virtual destructor and a count, plain or atomic.
//
// The release rule shared by every counted object of the program: decrement; when the count
// was 1, set it back to 1 and then delete the object. References taken and dropped while the
// object is being destroyed therefore cannot bring the count to zero a second time.

#include <atomic>
#include <cstdint>

namespace Zo {

// Applies the release rule to a count and returns the count left: 0 when the caller must now
// delete the object. The value comes from the decrement itself, since once it is made another
// holder may delete the object at any moment; callers return it rather than read the count again.
inline int32_t DecrementCount(int32_t& count)
{
    if (count == 1)
        return 0; // stays 1 while the object is destroyed
    return --count;
}

inline int32_t DecrementCount(std::atomic<int32_t>& count)
{
    const int32_t left = count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        count.store(1, std::memory_order_relaxed);
    return left;
}

// Drops a reference without ever deleting: a count that would fall below 1 stays at 1.
inline void DecrementCountNoDelete(int32_t& count)
{
    if (--count < 1)
        ++count;
}

inline void DecrementCountNoDelete(std::atomic<int32_t>& count)
{
    if (count.fetch_sub(1, std::memory_order_acq_rel) - 1 < 1)
        count.fetch_add(1, std::memory_order_relaxed);
}

inline int32_t IncrementCount(int32_t& count)
{
    return ++count;
}

inline int32_t IncrementCount(std::atomic<int32_t>& count)
{
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}

inline int32_t ReadCount(const int32_t& count)
{
    return count;
}

inline int32_t ReadCount(const std::atomic<int32_t>& count)
{
    return count.load(std::memory_order_acquire);
}

// TCount is int32_t (objects used from one thread) or std::atomic<int32_t> (shared across
// threads). A new object has count 0; the first holder takes the first reference.
template <class TCount>
class RefCountTemplate
{
public:
    RefCountTemplate() = default;
    RefCountTemplate(const RefCountTemplate&) : mRefCount(0) {} // a copy is a new object
    RefCountTemplate& operator=(const RefCountTemplate&) { return *this; }
    virtual ~RefCountTemplate() = default;

    int32_t AddRef() { return IncrementCount(mRefCount); }

    // Returns the new count; 0 when the object has been deleted.
    int32_t Release()
    {
        const int32_t left = DecrementCount(mRefCount);
        if (left == 0)
            delete this;
        return left;
    }

    // Drops a reference but never deletes: a count that would fall below 1 stays at 1. For
    // clean-up paths where the owner deletes the object itself.
    void ReleaseRefNoDelete()
    {
        DecrementCountNoDelete(mRefCount);
    }

    int32_t GetRefCount() const { return ReadCount(mRefCount); }

protected:
    TCount mRefCount{0};
};

using RefCounted = RefCountTemplate<int32_t>;
using AtomicRefCounted = RefCountTemplate<std::atomic<int32_t>>;

// The counted base of a class that implements an interface with AddRef and Release: both by
// the release rule. The count starts at initial (0 unless the class hands out its first
// reference itself); RefCount reads it, for an interface's GetRefCount.
template <class TInterface, class TCount = std::atomic<int32_t>>
class tCounted : public TInterface
{
public:
    int32_t AddRef() override { return IncrementCount(mRefCount); }
    int32_t Release() override
    {
        const int32_t left = DecrementCount(mRefCount);
        if (left == 0)
            delete this;
        return left;
    }

protected:
    explicit tCounted(int32_t initial = 0) : mRefCount(initial) {}
    tCounted(const tCounted&) : mRefCount(0) {} // a copy is a new object
    tCounted& operator=(const tCounted&) { return *this; }
    ~tCounted() override = default;
    int32_t RefCount() const { return ReadCount(mRefCount); }
    // Drops a reference but never deletes (the count stays at least 1): for an object that
    // gives back a reference to itself while its owner still holds it.
    void ReleaseRefNoDelete()
    {
        DecrementCountNoDelete(mRefCount);
    }

private:
    TCount mRefCount;
};

// The counted base of streams and log objects, whose Release also takes an object nobody has
// counted yet: a Release at a count of 1 or less deletes it and returns 0. The count is plain
// (these objects are counted on one thread or under their owner's mutex).
template <class TInterface>
class tPlainCounted : public TInterface
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (mRefCount <= 1)
        {
            delete this;
            return 0;
        }
        return --mRefCount;
    }
    int32_t GetRefCount() const { return mRefCount; }

protected:
    tPlainCounted() = default;
    tPlainCounted(const tPlainCounted&) {} // a copy is a new object
    tPlainCounted& operator=(const tPlainCounted&) { return *this; }
    ~tPlainCounted() override = default;

private:
    int32_t mRefCount = 0;
};

} // namespace Zo
