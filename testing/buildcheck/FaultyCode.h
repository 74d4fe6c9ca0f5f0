#pragma once

// Faults made on purpose, for the checks of the checked build itself (CMakeLists.txt here):
// each is compiled with the flags of the libraries, so a report of one shows what a report of
// a fault in any library shows.

#include <cstddef>

namespace QmBuildCheck {

// Writes one byte past the end of a heap buffer of <size> bytes: AddressSanitizer stops the
// program there with a heap-buffer-overflow report. Returns only without the sanitizer.
int OverrunHeapBuffer(std::size_t size);

// Ends the program with SIGABRT, from a frame of its own.
[[noreturn]] void AbortHere();

} // namespace QmBuildCheck
