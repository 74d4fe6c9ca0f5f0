#pragma once
// Counted-pointer holders and the holder operations every subsystem shares.
//
// A holder is a single pointer, null or to a counted object that offers AddRef and Release
// (Zo::COM::IRefCount implementations, Zo::RefCountTemplate objects, message-style objects).
// Assigning always references the new object before releasing the old one, so assigning an
// object that is only reachable through the old one is safe.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace zostl {

// Stores p in holder: nothing when equal; otherwise AddRef on p, store, Release on the old.
// The holder's type decides T: p may point to a class derived from it, or be nullptr.
template <class T>
void IntrusivePtrAssign(T*& holder, std::type_identity_t<T>* p)
{
    if (holder == p)
        return;
    if (p)
        p->AddRef();
    T* old = holder;
    holder = p;
    if (old)
        old->Release();
}

// Stores null first, then releases the old object.
template <class T>
void IntrusivePtrReset(T*& holder)
{
    T* old = holder;
    holder = nullptr;
    if (old)
        old->Release();
}

// Copies the holders [first, last) backwards to end at destinationEnd, each by the assignment
// rule; returns the new destination start. The ranges may overlap as for std::copy_backward.
template <class T>
T** IntrusivePtrCopyBackward(T* const* first, T* const* last, T** destinationEnd)
{
    while (last != first)
        IntrusivePtrAssign(*--destinationEnd, *--last);
    return destinationEnd;
}

// The same rule for Zo::RefCountTemplate objects with a plain count.
template <class T>
void RefCountPtrAssign(T*& holder, T* p)
{
    static_assert(std::is_base_of_v<Zo::RefCountTemplate<int32_t>, T>, "plain-count objects only");
    IntrusivePtrAssign(holder, p);
}

// Copies other into holder, for objects with an atomic count.
template <class T>
void AtomicRefCountPtrCopy(T*& holder, T* const& other)
{
    static_assert(std::is_base_of_v<Zo::RefCountTemplate<std::atomic<int32_t>>, T>, "atomic-count objects only");
    IntrusivePtrAssign(holder, other);
}

// Releases the held object without clearing the holder (used right before the holder goes).
template <class T>
void AtomicRefCountPtrRelease(T* const& holder)
{
    if (holder)
        holder->Release();
}

// Releases every non-null element of [first, last).
template <class T>
void AtomicRefCountPtrReleaseRange(T* const* first, T* const* last)
{
    for (; first != last; ++first)
        AtomicRefCountPtrRelease(*first);
}

// Drops the held object's reference without ever deleting it: a count that would fall below
// 1 stays 1. For clean-up paths where the owner deletes the object itself.
template <class T>
void ReleaseRefNoDelete(T* const& holder)
{
    if (holder)
        holder->ReleaseRefNoDelete();
}

// An owning holder of a counted object.
template <class T>
class intrusive_ptr
{
public:
    using element_type = T;

    intrusive_ptr() = default;
    intrusive_ptr(std::nullptr_t) {}
    intrusive_ptr(T* p) { IntrusivePtrAssign(mpObject, p); }
    intrusive_ptr(const intrusive_ptr& other) { IntrusivePtrAssign(mpObject, other.mpObject); }
    intrusive_ptr(intrusive_ptr&& other) noexcept : mpObject(std::exchange(other.mpObject, nullptr)) {}
    template <class U>
    intrusive_ptr(const intrusive_ptr<U>& other) { IntrusivePtrAssign(mpObject, static_cast<T*>(other.get())); }
    ~intrusive_ptr() { IntrusivePtrReset(mpObject); }

    intrusive_ptr& operator=(const intrusive_ptr& other)
    {
        IntrusivePtrAssign(mpObject, other.mpObject);
        return *this;
    }
    intrusive_ptr& operator=(intrusive_ptr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = std::exchange(mpObject, std::exchange(other.mpObject, nullptr));
            if (old)
                old->Release();
        }
        return *this;
    }
    intrusive_ptr& operator=(T* p)
    {
        IntrusivePtrAssign(mpObject, p);
        return *this;
    }

    void reset() { IntrusivePtrReset(mpObject); }
    void reset(T* p) { IntrusivePtrAssign(mpObject, p); }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(mpObject, nullptr); }
    void swap(intrusive_ptr& other) noexcept { std::swap(mpObject, other.mpObject); }

    T* get() const { return mpObject; }
    T& operator*() const { return *mpObject; }
    T* operator->() const { return mpObject; }
    explicit operator bool() const { return mpObject != nullptr; }

    friend bool operator==(const intrusive_ptr& a, const intrusive_ptr& b) { return a.mpObject == b.mpObject; }
    friend bool operator==(const intrusive_ptr& a, const T* b) { return a.mpObject == b; }
    friend bool operator==(const intrusive_ptr& a, std::nullptr_t) { return a.mpObject == nullptr; }

private:
    T* mpObject = nullptr;
};

} // namespace zostl
