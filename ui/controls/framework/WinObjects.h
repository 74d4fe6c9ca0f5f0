#pragma once
// The framework's object model: allocation entry points, interface and class ids, and the
// reference-count rule every framework object follows.
//
// Allocation block of an object made by Allocate (in memory only):
//   [0, 8)   the allocator the block came from (null: the general heap)
//   [8, ..)  the object, its address aligned to at least 8 bytes
//
// Release rule: the count goes to zero once; the object is then destroyed with its count set
// back to 1, so references taken and dropped by its destructor never destroy it again.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Zo::AxlWin {

// Interface (cast) ids.
inline constexpr uint32_t kIID_IWindow = 0xEEEE8218u;
inline constexpr uint32_t kIID_ISerializable = 0xEEC58382u;
inline constexpr uint32_t kIID_RefCounted = 0xEE3F516Eu;
inline constexpr uint32_t kIID_IWinProc = 0x2F009DD0u;
inline constexpr uint32_t kIID_Layout = 0xCF3DF10Bu;
inline constexpr uint32_t kIID_EffectParameters = 0x8F2B630Bu;
inline constexpr uint32_t kIID_IWinText = 0x0F15F4BDu;
inline constexpr uint32_t kIID_InflateParameters = 0xAF3DAD29u;
inline constexpr uint32_t kIID_Image = 0x01BE6AB3u;
inline constexpr uint32_t kIID_Image2 = 0x02F84737u;
inline constexpr uint32_t kIID_TextureResource = 0xEF7D16E1u;
inline constexpr uint32_t kIID_IDrawable = 0x6EC581FDu;

// Class ids.
inline constexpr uint32_t kCID_Window = 0x4EC1B8D8u;
inline constexpr uint32_t kCID_WinText = 0x6F15F51Bu;
inline constexpr uint32_t kCID_FadeEffect = 0x6F2B6D2Cu;
inline constexpr uint32_t kCID_InflateEffect = 0x4F3DAF02u;
inline constexpr uint32_t kCID_EffectBase = 0x4F2B639Eu;
inline constexpr uint32_t kCID_Image = 0x01BE6B15u;

// The framework allocator: null until the UI set-up installs one.
void SetAllocator(ICoreAllocator* allocator);
ICoreAllocator* GetAllocator();

// An object address aligned to max(8, alignment rounded up to a multiple of 8), from the
// allocator's aligned Alloc with the tag, or from the general heap when allocator is null;
// null when the memory cannot be had.
void* Allocate(size_t size, size_t alignment, const char* tag, ICoreAllocator* allocator);
// Gives an address from Allocate back to where it came from; null is ignored.
void Free(void* object);
// The allocator recorded in front of an address from Allocate (null: the general heap).
ICoreAllocator* AllocatorOf(const void* object);

// The reference count of framework objects, atomic (windows, images, renderables, factories)
// or plain (procedures, drawables). A new count is 0.
template <bool Atomic>
class tRefCount;

template <>
class tRefCount<true>
{
public:
    int32_t Increment() { return mCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    int32_t Decrement() { return mCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    void Revive() { mCount.fetch_add(1, std::memory_order_relaxed); }
    int32_t Get() const { return mCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> mCount{0};
};

template <>
class tRefCount<false>
{
public:
    int32_t Increment() { return ++mCount; }
    int32_t Decrement() { return --mCount; }
    void Revive() { ++mCount; }
    int32_t Get() const { return mCount; }

private:
    int32_t mCount = 0;
};

// Release of a framework object: the decremented count; at zero the count goes back to 1 and
// destroy (the deleting destructor) runs once.
template <bool Atomic, typename Destroy>
int32_t ReleaseReference(tRefCount<Atomic>& count, Destroy&& destroy)
{
    const int32_t result = count.Decrement();
    if (result == 0)
    {
        count.Revive();
        destroy();
    }
    return result;
}

// Deleting destructor of an object made with placement new into Allocate's memory.
template <typename T>
void DestroyAllocated(T* object)
{
    object->~T();
    Free(object);
}

} // namespace Zo::AxlWin
