#pragma once
// Counted synchronisation objects that several lock objects may share, and the process's
// table of their names. A name belongs to one kind of object at a time: opening a name
// that another kind holds fails, as does a name longer than 15 characters.

#include <atomic>
#include <cstdint>

namespace Zo::Thread {

class cKernelObject
{
public:
    enum class eKind { kMutex, kSemaphore };

    explicit cKernelObject(eKind kind) : mKind(kind) {}
    virtual ~cKernelObject() = default;
    cKernelObject(const cKernelObject&) = delete;
    cKernelObject& operator=(const cKernelObject&) = delete;

    eKind GetKind() const { return mKind; }

private:
    friend cKernelObject* OpenNamedObject(eKind, const char*, cKernelObject* (*)(void*), void*);
    friend void CloseKernelObject(cKernelObject*);

    eKind mKind;
    std::atomic<int32_t> mRefCount{1};
    bool mNamed = false;
    char mName[16] = {};
};

// The object of that name and kind with one more reference, or a new one made by
// make(context) when the name is free; null when another kind holds the name or make fails.
cKernelObject* OpenNamedObject(cKernelObject::eKind kind, const char* name, cKernelObject* (*make)(void*), void* context);
// Drops one reference (an object made with new starts with one); the last one deletes the object and frees its name.
void CloseKernelObject(cKernelObject* object);

namespace detail {
inline thread_local uint64_t tThreadKey = 0; // 0 until the thread first asks
uint64_t AssignThreadKey();
} // namespace detail

// A number that identifies the calling thread for the life of the process (never 0,
// never reused).
inline uint64_t GetCurrentThreadKey()
{
    const uint64_t key = detail::tThreadKey;
    return key ? key : detail::AssignThreadKey();
}

} // namespace Zo::Thread
