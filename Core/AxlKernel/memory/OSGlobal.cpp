#include "Core/AxlKernel/memory/OSGlobal.h"

#include <dlfcn.h>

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

// The slot through which every module of the process finds the manager. Each copy of the
// library has one; all copies use the one that the process's global symbol scope offers
// (the executable's, which its link exports), and a copy falls back to its own only when none
// is offered. Attaching is serialised by the slot's lock. Constant-initialised, so it works
// before any static constructor.
constexpr uint32_t kSlotMagic = 0x5A4F4731u; // changes whenever the slot or the manager changes layout
struct cProcessSlot
{
    uint32_t mMagic = kSlotMagic;
    uint32_t mSize = sizeof(cProcessSlot);
    std::mutex mAttachLock;
    cManager* mpManager = nullptr;
};
cProcessSlot gOwnSlot;

// This module's attachment: the manager it uses and its count (one for the attachment plus
// one per record reference held).
std::atomic<cManager*> gModuleManager{nullptr};
std::atomic<int32_t> gModuleCount{0};

} // namespace
} // namespace Zo::StdC

extern "C" __attribute__((visibility("default"))) void* ZoStdCOSGlobalProcessSlot()
{
    return &Zo::StdC::gOwnSlot;
}

namespace Zo::StdC {
namespace {

cProcessSlot* FindProcessSlot()
{
    using SlotFunction = void* (*)();
    auto function = reinterpret_cast<SlotFunction>(dlsym(RTLD_DEFAULT, kOSGlobalSlotSymbol));
    auto* slot = function ? static_cast<cProcessSlot*>(function()) : nullptr;
    if (!slot || slot->mMagic != kSlotMagic || slot->mSize != sizeof(cProcessSlot))
        slot = &gOwnSlot;
    return slot;
}

cProcessSlot& ProcessSlot()
{
    static cProcessSlot* const slot = FindProcessSlot();
    return *slot;
}

void Detach()
{
    cProcessSlot& slot = ProcessSlot();
    std::lock_guard<std::mutex> guard(slot.mAttachLock);
    cManager* m = gModuleManager.exchange(nullptr);
    if (m && --m->mRefCount == 0)
    {
        m->~cManager();
        std::free(m);
        if (slot.mpManager == m)
            slot.mpManager = nullptr;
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
    cProcessSlot& slot = ProcessSlot();
    std::lock_guard<std::mutex> guard(slot.mAttachLock);
    if (cManager* m = gModuleManager.load())
        return m;
    cManager* m = slot.mpManager;
    if (!m)
    {
        void* mem = std::aligned_alloc(16, (sizeof(cManager) + 15) & ~size_t(15));
        if (!mem)
            return nullptr;
        m = new (mem) cManager();
        slot.mpManager = m;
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
