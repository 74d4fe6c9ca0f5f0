/*
 * Chooses the portable or SSE2 routine table from the processor's CPUID data and publishes it
 * through one atomic pointer.
 */
#include "sharing/vp6/VP6Routines.h"

#include <cpuid.h>
#include <cstring>

namespace vp6 {

std::atomic<const VP6Routines*> gActiveRoutines{&PortableRoutines()};

eRoutineSet ChooseRoutineSet(const char vendor[12], uint32_t leaf1Edx)
{
    const bool known = std::memcmp(vendor, "GenuineIntel", 12) == 0 || std::memcmp(vendor, "AuthenticAMD", 12) == 0;
    return known && (leaf1Edx & (1u << 26)) ? eRoutineSet::kSse2 : eRoutineSet::kPortable;
}

int32_t VP6_DetectSse2()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return 0;
    char vendor[12];
    // Leaf 0 returns the vendor text in the order EBX, EDX, ECX; any other order would scramble
    // it, and the portable set would be chosen.
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    unsigned int edx1 = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx1))
        return 0;
    return ChooseRoutineSet(vendor, edx1) == eRoutineSet::kSse2 ? 1 : 0;
}

void SelectRoutineSet(eRoutineSet set)
{
    gActiveRoutines.store(set == eRoutineSet::kSse2 ? &Sse2Routines() : &PortableRoutines(), std::memory_order_relaxed);
}

} // namespace vp6
