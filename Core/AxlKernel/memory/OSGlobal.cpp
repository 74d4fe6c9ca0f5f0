#include "Core/AxlKernel/memory/OSGlobal.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace Zo::StdC {
namespace {

// The process-wide manager. It comes from the process heap (malloc), never from the general
// allocator, whose own record it keeps.
struct cManager
{
    cManager()
    {
        mHead.mpNext = &mHead;
        mHead.mpPrev = &mHead;
    }
    OSGlobal mHead;
    std::atomic<int32_t> mRefCount{0};
    std::recursive_mutex mLock;
};

// Process slot through which every module finds the manager; attaching is serialised by
// gAttachLock. Both are constant-initialised, so they work before any static constructor.
std::mutex gAttachLock;
cManager* gProcessManager = nullptr;

// This module's attachment: the manager it uses and its count (one for the attachment plus
// one per record reference held).
std::atomic<cManager*> gModuleManager{nullptr};
std::atomic<int32_t> gModuleCount{0};

void Detach()
{
    std::lock_guard<std::mutex> guard(gAttachLock);
    cManager* m = gModuleManager.exchange(nullptr);
    if (m && --m->mRefCount == 0)
    {
        m->~cManager();
        std::free(m);
        if (gProcessManager == m)
            gProcessManager = nullptr;
    }
}

// The module's exit code drops the attachment.
struct cModuleExit
{
    ~cModuleExit()
    {
        if (gModuleManager.load() && --gModuleCount == 0)
            Detach();
    }
};
cModuleExit gModuleExit;

cManager* Attach()
{
    if (cManager* m = gModuleManager.load(std::memory_order_acquire))
        return m;
    std::lock_guard<std::mutex> guard(gAttachLock);
    if (cManager* m = gModuleManager.load())
        return m;
    cManager* m = gProcessManager;
    if (!m)
    {
        void* mem = std::aligned_alloc(16, (sizeof(cManager) + 15) & ~size_t(15));
        if (!mem)
            return nullptr;
        m = new (mem) cManager();
        gProcessManager = m;
    }
    ++m->mRefCount;
    ++gModuleCount;
    gModuleManager.store(m, std::memory_order_release);
    return m;
}

} // namespace

OSGlobal* GetOSGlobal(uint32_t id, OSGlobalCreateFunction create)
{
    cManager* m = Attach();
    if (!m)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m->mLock);
    OSGlobal* head = &m->mHead;
    OSGlobal* r = head->mpNext;
    while (r != head && r->mId != id)
        r = r->mpNext;
    if (r == head)
    {
        if (!create || !(r = create()))
            return nullptr;
        r->mId = id;
        r->mRefCount.store(0);
        r->mpPrev = head;
        r->mpNext = head->mpNext;
        head->mpNext->mpPrev = r;
        head->mpNext = r;
    }
    ++r->mRefCount;
    ++gModuleCount;
    return r;
}

bool ReleaseOSGlobal(OSGlobal* record)
{
    cManager* m = gModuleManager.load(std::memory_order_acquire);
    if (!record || !m)
        return false;
    bool last;
    {
        std::lock_guard<std::recursive_mutex> guard(m->mLock);
        last = --record->mRefCount == 0;
        if (last)
        {
            record->mpPrev->mpNext = record->mpNext;
            record->mpNext->mpPrev = record->mpPrev;
            record->mpNext = record->mpPrev = nullptr;
        }
    }
    if (--gModuleCount == 0)
        Detach();
    return last;
}

} // namespace Zo::StdC
