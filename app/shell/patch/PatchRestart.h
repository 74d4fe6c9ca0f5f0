#pragma once
// Starting the program again after patching: the single-instance lock that the application
// main holds (released for the new instance, taken again when the start fails) and the start
// itself, a detached posix_spawn of an argument vector (never a shell). Tests replace the
// start.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cInstanceLock;

namespace PatchRestart {

// The lock the application main holds (null when it holds none).
void SetInstanceLock(cInstanceLock* lock);
cInstanceLock* GetInstanceLock();

// arguments[0] is the program's path. Returns the process id, or -1 when it did not start.
using SpawnFunction = std::function<int32_t(const std::vector<std::string>& arguments)>;
// Replaces the start (an empty function restores the real one).
void SetSpawnFunction(SpawnFunction spawn);

// Releases the instance lock, starts the program detached and, when it did not start, takes
// the lock again. true when it started.
bool StartProgram(const std::vector<std::string>& arguments);

// The running executable's path (/proc/self/exe); empty when it cannot be read.
std::string RunningExecutable();

} // namespace PatchRestart
