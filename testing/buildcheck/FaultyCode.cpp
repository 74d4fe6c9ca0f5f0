/*
 * Two small routines: one fills and reads a heap buffer of the caller's size, the other ends the
 * process.
 */
#include "testing/buildcheck/FaultyCode.h"

#include <cstdlib>
#include <cstring>

namespace QmBuildCheck {

int OverrunHeapBuffer(std::size_t size)
{
    char* buffer = new char[size];
    std::memset(buffer, 0, size);
    buffer[size] = 1; // heap-buffer-overflow here
    const int first = buffer[0];
    delete[] buffer;
    return first;
}

void AbortHere()
{
    std::abort(); // abort here
}

} // namespace QmBuildCheck
