/*
 * Binds a Mutex to the lock it uses: its own embedded mCriticalSection, or a counted
 * cRecursiveLock that may be shared by name. Init picks one after letting go of the previous one
 * through Close.
 */
#include "Core/AxlKernel/thread/Mutex.h"

#include <cstring>

namespace Zo::Thread {
namespace {

cKernelObject* MakeLock(void*)
{
    return new cRecursiveLock;
}

} // namespace

MutexParameters::MutexParameters(bool intraProcess, const char* name) : mIntraProcess(intraProcess), mName{}
{
    if (name)
        std::strncpy(mName, name, sizeof(mName) - 1);
}

Mutex::Mutex(const MutexParameters* parameters, bool useDefaults)
{
    if (parameters) {
        Init(parameters);
    } else if (useDefaults) {
        const MutexParameters defaults;
        Init(&defaults);
    }
}

Mutex::~Mutex()
{
    Close();
}

void Mutex::Close()
{
    // mCriticalSection is part of this object and was not opened as a counted reference, so only a
    // separate lock is closed.
    if (mLock && mLock != &mCriticalSection)
        CloseKernelObject(mLock);
    mLock = nullptr;
}

bool Mutex::Init(const MutexParameters* parameters)
{
    if (!parameters)
        return false;
    Close();
    mLockCount = 0;
    mIntraProcess = parameters->mIntraProcess;
    if (mIntraProcess) {
        mLock = &mCriticalSection;
        return true;
    }
    char name[sizeof(parameters->mName)];
    std::memcpy(name, parameters->mName, sizeof(name));
    name[sizeof(name) - 1] = 0;
    // The cast relies on entries of kind kMutex being cRecursiveLock objects, as MakeLock makes
    // them.
    if (name[0])
        mLock = static_cast<cRecursiveLock*>(OpenNamedObject(cKernelObject::eKind::kMutex, name, &MakeLock, nullptr));
    else
        mLock = new cRecursiveLock;
    return mLock != nullptr;
}

} // namespace Zo::Thread
