/*
 * Publishes one manager pointer atomically: the release store pairs with the acquire load, so
 * readers see a fully built manager.
 */
#include "app/kernel/IResourceManager.h"

#include <atomic>

namespace {

std::atomic<IResourceManager*> gInstalled{nullptr};

} // namespace

IResourceManager* IResourceManager::Get()
{
    return gInstalled.load(std::memory_order_acquire);
}

void IResourceManager::Install(IResourceManager* manager)
{
    gInstalled.store(manager, std::memory_order_release);
}
