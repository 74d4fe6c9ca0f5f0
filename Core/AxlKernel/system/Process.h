#pragma once
// Starting other programs and naming the running one. A program is started from its
// path with an argument vector, never through a shell; every child is reaped.

#include <cstddef>
#include <cstdint>

namespace Zo::IO {

// The running program's file path; the empty text when it does not fit into capacity
// (never a cut name).
constexpr size_t kModulePathCapacity = 260;
void GetModuleFilePath(char16_t* destination, size_t capacity = kModulePathCapacity);

// Starts program (a path: the search path is not consulted) with the null-terminated
// argument list (null: the program alone). With wait, runs it to its end and returns its
// exit code (-1 when it could not be started or ended by a signal). Without, returns the
// child's process id (-1 on failure); the child is reaped when it ends. The child
// inherits no descriptor beyond standard input, output and error.
int32_t Spawn(const char16_t* program, const char16_t* const* arguments, bool wait);
int32_t Spawn(const char* program, const char* const* arguments, bool wait);

} // namespace Zo::IO
