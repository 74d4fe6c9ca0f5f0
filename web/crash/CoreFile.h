#pragma once
// A small ELF core file of a crash, written inside the signal handler (async-signal-safe: no
// allocation, no stdio, no locks), for gdb: "gdb <program> <core>" shows the crashed thread's
// call stack. It holds the notes NT_PRSTATUS (the crashed thread's registers and signal),
// NT_PRPSINFO, NT_AUXV (gdb places the program by its entry point) and NT_FILE (the mapped
// files), and two loads: the crashed thread's stack from just below its stack pointer upwards
// (at most kMaxStackBytes) and the page of code that holds the crash address. Unreadable bytes
// are written as zeros.

#include <cstddef>
#include <cstdint>

inline constexpr uint64_t kMaxCoreStackBytes = 1024 * 1024;

struct sCoreThread
{
    int mSignal = 0;
    int mCode = 0;
    int mErrno = 0;
    const void* mContext = nullptr; // the handler's ucontext_t
    uint64_t mStackLow = 0;         // the thread's stack (0, 0 when unknown)
    uint64_t mStackHigh = 0;
};

// Creates (or truncates) the file and writes the core; false when it could not be written.
bool WriteCoreFile(const char* path, const sCoreThread& thread);
