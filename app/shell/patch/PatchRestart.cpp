/*
 * Starts a program as a detached process and hands the instance lock over around the start.
 * StartProgram calls the function given to SetSpawnFunction, or SpawnDetached when there is none.
 * The lock pointer and the function are plain globals without a guard of their own.
 */
#include "app/shell/patch/PatchRestart.h"
#include "Core/AxlKernel/system/ExecutablePath.h"

#include "app/shell/InstanceLock.h"

#include "Core/AxlKernel/system/Process.h"

#include <climits>
#include <unistd.h>

namespace PatchRestart {

namespace {

// Borrowed, not owned: the lock must outlive its use here or be replaced by null first.
cInstanceLock* gLock = nullptr;
SpawnFunction gSpawn;

int32_t SpawnDetached(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return -1;
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // The vector must end in null, and its pointers refer to the strings in arguments, which
    // outlive the call.
    argv.push_back(nullptr);
    return Zo::IO::Spawn(arguments[0].c_str(), argv.data(), false);
}

} // namespace

void SetInstanceLock(cInstanceLock* lock)
{
    gLock = lock;
}

void SetSpawnFunction(SpawnFunction spawn)
{
    gSpawn = std::move(spawn);
}

bool StartProgram(const std::vector<std::string>& arguments)
{
    // Remembered so that only a lock held before is taken again. It is released first, or the new
    // instance could find it still held.
    const bool wasLocked = gLock != nullptr && gLock->IsLocked();
    if (wasLocked)
        gLock->Unlock();
    const int32_t process = gSpawn ? gSpawn(arguments) : SpawnDetached(arguments);
    if (process > 0)
        return true;
    if (wasLocked)
        gLock->Relock();
    return false;
}

std::string RunningExecutable()
{
    return Zo::System::ExecutablePath();
}

} // namespace PatchRestart
