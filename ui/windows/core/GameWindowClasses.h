#pragma once
// The game's own window, win proc, drawable and behaviour classes as the class factory
// registry sees them: one static factory per class (class id, name, allocation tag "AxlWin/"
// + name, alignment, the interface handed out), registered once by the UI set-up in table
// order. Classes join the table as they are built.

#include <cstddef>
#include <cstdint>
#include <new>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

// The factory of one game class T. T is default-constructible (or constructed with fixed
// values by make) and answers the cast id castId.
template <typename T>
class tGameWindowClassFactory final : public IClassFactory
{
public:
    using Make = T* (*)(void* memory);

    constexpr tGameWindowClassFactory(uint32_t classId, const char* name, const char* tag, size_t alignment,
                                      uint32_t castId, Make make = nullptr)
        : mClassId(classId), mpName(name), mpTag(tag), mAlignment(alignment), mCastId(castId), mpMake(make)
    {
    }

    // 1; the class id goes into ids[0] when there is room.
    uint32_t GetClassIds(uint32_t* ids, uint32_t capacity) override
    {
        if (ids && capacity != 0)
            ids[0] = mClassId;
        return 1;
    }
    // The argument is the allocator (null: the framework's). The object's view for the cast
    // id, or null when memory is short or the object does not answer it.
    IClassObject* CreateObject(uint32_t, void* argument) override
    {
        auto* allocator = static_cast<ICoreAllocator*>(argument);
        void* memory = Allocate(sizeof(T), mAlignment, mpTag, allocator ? allocator : GetAllocator());
        if (!memory)
            return nullptr;
        T* object = mpMake ? mpMake(memory) : ::new (memory) T();
        auto* view = static_cast<IClassObject*>(object->AsInterface(mCastId));
        if (!view)
        {
            object->AddRef();
            object->Release();
        }
        return view;
    }
    const char* GetClassName(uint32_t) override { return mpName; }

    uint32_t ClassId() const { return mClassId; }
    size_t Alignment() const { return mAlignment; }

private:
    uint32_t mClassId;
    const char* mpName;
    const char* mpTag;
    size_t mAlignment;
    uint32_t mCastId;
    Make mpMake;
};

// Registers each factory of the table with the registry (priority 0) in order, once: a
// second call with the same done flag registers nothing. Returns how many were registered.
uint32_t RegisterClassTable(IClassFactory* const* factories, size_t count, bool& done);

} // namespace Zo::AxlWin
