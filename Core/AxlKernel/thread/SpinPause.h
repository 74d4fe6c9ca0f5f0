#pragma once
// Zo::Thread::SpinPause: one pause of a thread that spins while it waits for another (it
// tells the processor so, which saves power and lets a sibling hardware thread run).

namespace Zo::Thread {

inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace Zo::Thread
