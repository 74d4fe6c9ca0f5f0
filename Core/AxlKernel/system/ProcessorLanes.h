#pragma once
// What the processor offers vector code, asked once a process: code with a four-lane (SSE)
// and an eight-lane (AVX, compiled with the "avx" target) form chooses by it.

namespace Zo::StdC {

// Whether the processor runs eight-float-lane (AVX) code.
inline bool HasEightFloatLanes()
{
    static const bool eight = __builtin_cpu_supports("avx");
    return eight;
}

} // namespace Zo::StdC
