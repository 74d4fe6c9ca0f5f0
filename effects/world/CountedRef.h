#pragma once
// A counted reference to any object with AddRef and Release: one reference held while set.

#include <utility>

namespace Plexa
{

template <typename T>
class tCountedRef
{
public:
    tCountedRef() = default;
    explicit tCountedRef(T* object) : mObject(object)
    {
        if (mObject)
            mObject->AddRef();
    }
    tCountedRef(const tCountedRef& other) : tCountedRef(other.mObject) {}
    tCountedRef(tCountedRef&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    tCountedRef& operator=(const tCountedRef& other)
    {
        Reset(other.mObject);
        return *this;
    }
    tCountedRef& operator=(tCountedRef&& other) noexcept
    {
        if (this != &other) {
            Reset(nullptr);
            mObject = std::exchange(other.mObject, nullptr);
        }
        return *this;
    }
    ~tCountedRef() { Reset(nullptr); }

    // Holds object (a reference added), then releases the one before.
    void Reset(T* object)
    {
        if (object)
            object->AddRef();
        T* old = std::exchange(mObject, object);
        if (old)
            old->Release();
    }
    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    T* mObject = nullptr;
};

} // namespace Plexa
