#pragma once
// TzWare's own copy of the thread object: the core library's thread with a pool of 32
// thread records, a 32-entry handle table with its own lock and its own slot for the
// calling thread's handle, and a processor choice without wrap or affinity mask.

#include "Core/AxlKernel/thread/Thread.h"

namespace tz::core {

inline constexpr size_t kThreadPoolSize = 32;
inline constexpr size_t kThreadHandleTableSize = 32;

class Thread
{
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts function(context); the thread handle, or 0.
    Zo::Thread::ThreadHandle Begin(Zo::Thread::ThreadFunction function, void* context,
                                   const Zo::Thread::ThreadParameters* parameters, Zo::Thread::ThreadWrapper wrapper);
    int32_t WaitForEnd(Zo::Thread::ThreadTime deadline = Zo::Thread::kThreadTimeInfinite, uint32_t* returnValue = nullptr);
    int32_t GetStatus() const;
    Zo::Thread::ThreadHandle GetId() const;
    bool SetPriority(int32_t priority);
    int32_t GetPriority() const;
    // Negative: no preference; at or above the processor count: modulo the count.
    void SetProcessor(int32_t processor);
    int32_t GetProcessor() const;
    void SetName(const char* name);
    const Zo::Thread::ThreadDynamicData* GetDynamicData() const { return mData; }

private:
    Zo::Thread::ThreadDynamicData* mData = nullptr;
};

bool IsPooledThreadRecord(const Zo::Thread::ThreadDynamicData* data);

// The calling thread's handle in TzWare's own slot; with track, also in TzWare's table
// (a full table replaces the first ended thread's entry, or closes handle when every
// tracked thread still runs). A null handle with track closes and untracks the slot's.
void SetCurrentThreadHandle(Zo::Thread::ThreadHandle handle, bool track);
Zo::Thread::ThreadHandle GetCurrentThreadHandle();
// Closes and clears every entry (closeAll) or those whose threads have ended.
void SweepThreadHandles(bool closeAll);
// Tracks handle in the table; false when it was closed instead (full of live threads).
bool TrackThreadHandle(Zo::Thread::ThreadHandle handle);
size_t TrackedThreadHandleCount();

} // namespace tz::core
