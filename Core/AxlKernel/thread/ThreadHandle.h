#pragma once
// The system side of threads: counted handles to threads that start suspended, carry a
// name, a priority and an ideal processor, and can be waited on and woken. Handles are
// numbers that are never reused; a closed or unknown handle is refused, never followed.
// The thread objects of the core library and of the platform layer build on these.
//
// Priorities are the Windows thread priorities the program's data speaks in (-15 idle,
// -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest, 15 time critical);
// they are recorded and applied to the system as a nice value on a best-effort basis.
// The ideal processor is recorded only: Linux has no soft processor hint, and pinning
// would be a stronger promise than the program asks for.

#include "Core/AxlKernel/thread/ThreadTime.h"

#include <cstdint>

namespace Zo::Thread {

using ThreadHandle = uint64_t; // 0 = no handle

inline constexpr uint32_t kThreadStillActive = 259;
inline constexpr int32_t kThreadPriorityIdle = -15;
inline constexpr int32_t kThreadPriorityLowest = -2;
inline constexpr int32_t kThreadPriorityBelowNormal = -1;
inline constexpr int32_t kThreadPriorityNormal = 0;
inline constexpr int32_t kThreadPriorityAboveNormal = 1;
inline constexpr int32_t kThreadPriorityHighest = 2;
inline constexpr int32_t kThreadPriorityTimeCritical = 15;
inline constexpr int32_t kThreadPriorityError = INT32_MIN; // no thread
inline constexpr int32_t kThreadNoIdealProcessor = 32;
// The longest name the system keeps (bytes, without the terminator).
inline constexpr uint32_t kSystemThreadNameLength = 15;

using SystemThreadEntry = uint32_t (*)(void* argument);

// Run by every thread these functions create, first thing on the new thread (the crash
// handler gives each one its alternate signal stack). Null: nothing.
using ThreadStartHook = void (*)();
void SetThreadStartHook(ThreadStartHook hook);

// Creates a thread that will run entry(argument) once resumed; its exit code is entry's
// result. stackSize 0 takes the system default; a smaller size than the default is
// raised to it. Stores the system thread id. Returns 0 on failure.
ThreadHandle CreateSuspendedThread(SystemThreadEntry entry, void* argument, uint32_t stackSize, uint32_t* threadId);
bool ResumeSuspendedThread(ThreadHandle handle);

// A new handle to the same thread, or 0.
ThreadHandle DuplicateThreadHandle(ThreadHandle handle);
// A new handle to the calling thread (any thread, also one the program did not start).
ThreadHandle DuplicateCurrentThreadHandle();
bool CloseThreadHandle(ThreadHandle handle);

// kThreadStillActive while the thread runs, then its exit code. False for a bad handle.
bool GetThreadExitCode(ThreadHandle handle, uint32_t* exitCode);
// True when the thread has ended or the handle is bad.
bool HasThreadEnded(ThreadHandle handle);
// 0 once the thread has ended, kWaitTimeout at the deadline, kWaitFailed for a bad handle.
int WaitForThread(ThreadHandle handle, ThreadTime deadline);

// One attempt: true when priority is one the system accepts (the values above).
bool SetThreadHandlePriority(ThreadHandle handle, int32_t priority);
int32_t GetThreadHandlePriority(ThreadHandle handle);
// Sets priority, falling back to neighbouring values: when the system refuses p and p lies
// in -14 to 14, p + 1, p + 2, ... up to 14 are tried; when none is taken, time critical
// if the values ran past 14, else idle. False only for a bad handle.
bool ApplyThreadPriority(ThreadHandle handle, int32_t priority);

// Records the ideal processor as given.
bool SetThreadHandleIdealProcessor(ThreadHandle handle, int32_t processor);
int32_t GetThreadHandleIdealProcessor(ThreadHandle handle);
// The processors online, read once.
uint32_t GetProcessorCount();
// Folds a processor number: below 0 gives kThreadNoIdealProcessor, at or above the count
// the number modulo the count.
int32_t FoldIdealProcessor(int32_t processor);

// Gives the thread its name for debuggers and the system (which keeps the first 15 bytes,
// cut on a character boundary). False for a bad handle or a thread that has ended.
bool SetThreadHandleName(ThreadHandle handle, const char* name);
// The first 15 bytes of name, cut on a UTF-8 character boundary.
void MakeSystemThreadName(const char* name, char (&out)[kSystemThreadNameLength + 1]);

// Ends an alertable sleep of the thread, now or at its next one.
bool WakeThread(ThreadHandle handle);
// Sleeps the calling thread on the clock in force; a wake ends the sleep early. Returns
// true when woken. 0 only yields (and takes a pending wake).
bool AlertableSleep(uint32_t milliseconds);

} // namespace Zo::Thread
