/*
 * Keeps one process-wide table from names to counted objects, so that locks opened under the same
 * name share one object. OpenNamedObject finds or makes an entry, and CloseKernelObject erases it
 * with the last reference; the table itself holds no reference.
 */
#include "Core/AxlKernel/thread/KernelObject.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace Zo::Thread {
namespace {

struct cNameTable
{
    std::mutex mLock;
    std::map<std::string, cKernelObject*> mObjects;
};

cNameTable& NameTable()
{
    // Never destroyed: objects may be closed by static destructors.
    static cNameTable* table = new cNameTable;
    return *table;
}

} // namespace

cKernelObject* OpenNamedObject(cKernelObject::eKind kind, const char* name, cKernelObject* (*make)(void*), void* context)
{
    if (!name || !*name || std::strlen(name) > 15)
        return nullptr;
    cNameTable& table = NameTable();
    // make runs under this lock, so two threads opening a free name cannot create two objects. It
    // must not open or close a named object itself, as std::mutex is not recursive.
    std::lock_guard<std::mutex> guard(table.mLock);
    auto found = table.mObjects.find(name);
    if (found != table.mObjects.end()) {
        if (found->second->GetKind() != kind)
            return nullptr;
        found->second->mRefCount.fetch_add(1, std::memory_order_relaxed);
        return found->second;
    }
    cKernelObject* object = make(context);
    if (!object)
        return nullptr;
    object->mNamed = true;
    std::strncpy(object->mName, name, sizeof(object->mName) - 1);
    table.mObjects.emplace(name, object);
    return object;
}

void CloseKernelObject(cKernelObject* object)
{
    if (!object)
        return;
    if (!object->mNamed) {
        if (object->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete object;
        return;
    }
    cNameTable& table = NameTable();
    {
        // The count drops under the table lock; otherwise an open could find the object between
        // the last drop and the erase, and return one about to be deleted.
        std::lock_guard<std::mutex> guard(table.mLock);
        if (object->mRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        table.mObjects.erase(object->mName);
    }
    delete object;
}

uint64_t detail::AssignThreadKey()
{
    static std::atomic<uint64_t> next{1};
    tThreadKey = next.fetch_add(1, std::memory_order_relaxed);
    return tThreadKey;
}

} // namespace Zo::Thread
