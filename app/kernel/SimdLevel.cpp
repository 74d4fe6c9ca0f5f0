/*
 * Detects the SIMD level on first use and caches it, together with the denormals-are-zero flag, in
 * two atomics. Threads that arrive at the same time may each run the detection, which is harmless
 * because they store the same values.
 */
#include "app/kernel/SimdLevel.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

std::atomic<int32_t> gSimdLevel{-1};
std::atomic<uint32_t> gDenormalsAreZeroFlag{0};

#if defined(__x86_64__) || defined(__i386__)
// The MXCSR mask word of an FXSAVE area (byte 28 of the 512-byte, 16-byte aligned area).
uint32_t ReadMxcsrMask()
{
    // FXSAVE faults on an area that is not 16-byte aligned.
    alignas(16) unsigned char area[512];
    std::memset(area, 0, sizeof(area));
    __asm__ __volatile__("fxsave %0" : "=m"(area));
    uint32_t mask = 0;
    std::memcpy(&mask, area + 28, sizeof(mask));
    return mask;
}
#endif

int32_t DetectSimdLevel()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return 0;
    // FXSAVE may be executed only when the processor reports FXSR; otherwise the flag keeps its
    // initial 0.
    if (edx & (1u << 24)) // FXSR
        gDenormalsAreZeroFlag.store(DenormalsAreZeroFlagFromMask(ReadMxcsrMask()), std::memory_order_relaxed);
    return SimdLevelFromFeatures(edx);
#else
    return 0;
#endif
}

} // namespace

int32_t SimdLevelFromFeatures(uint32_t leaf1Edx)
{
    // SSE2 is tested first because processors that have it report SSE too.
    if (leaf1Edx & (1u << 26))
        return 2;
    if (leaf1Edx & (1u << 25))
        return 1;
    return 0;
}

uint32_t DenormalsAreZeroFlagFromMask(uint32_t mxcsrMask)
{
    if (mxcsrMask == 0)
        mxcsrMask = 0xFFBF;
    return mxcsrMask & kDenormalsAreZeroBit;
}

int32_t GetSimdLevel()
{
    int32_t level = gSimdLevel.load(std::memory_order_acquire);
    if (level < 0)
    {
        level = DetectSimdLevel();
        // Release order publishes the flag stored during detection to threads that load this level
        // with acquire.
        gSimdLevel.store(level, std::memory_order_release);
    }
    return level;
}

uint32_t GetDenormalsAreZeroFlag()
{
    GetSimdLevel();
    return gDenormalsAreZeroFlag.load(std::memory_order_relaxed);
}
