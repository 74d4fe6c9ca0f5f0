/*
 * Fills hit-mask properties during a load by asking the resource manager for a mask made from the
 * picture the key names. Each mask stored in a property slot is also kept in a held list, whose
 * references are dropped by EndLoad or, at the latest, by the destructor.
 */
#include "ui/controls/framework/HitMaskKeyResolver.h"

#include "app/resources/ResourceManager.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

HitMaskKeyResolver* HitMaskKeyResolver::Create()
{
    return NewAllocated<HitMaskKeyResolver>("AxlWin/HitMaskKeyResolver", GetAllocator());
}

HitMaskKeyResolver::~HitMaskKeyResolver()
{
    EndLoad();
}

int32_t HitMaskKeyResolver::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* HitMaskKeyResolver::AsInterface(uint32_t id)
{
    return id == kIID_ISerializationProvider || id == kIID_RefCounted ? static_cast<ISerializationProvider*>(this)
                                                                      : nullptr;
}

bool HitMaskKeyResolver::ResolveKey(const ValueRef& value, uint32_t written, const ResourceKey& key)
{
    // The record must match HitMaskTypeRecord, since the write below treats the address as an
    // object pointer slot.
    if (written != kTypeHitMask || !value.mpType || value.mpType->mKind != kRecordClass ||
        value.mpType->mClassId != kIID_HitMask || !value.mpAddress)
        return false;
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return false;
    IResourceFactory* factory = resources->FindFactory(key.mType, kHitMaskResourceType);
    if (!factory)
        return false;
    // Same instance and group as the picture, with only the type changed to the mask's.
    const ResourceKey derived{key.mInstance, kHitMaskResourceType, key.mGroup};
    IResourceObject* object = nullptr;
    if (!resources->GetResource(key, &object, nullptr, nullptr, factory, &derived) || !object)
        return false;
    auto* mask = dynamic_cast<HitMaskResource*>(object);
    if (!mask)
    {
        // The reference from GetResource is not yet in the held list, so it is released here.
        object->Release();
        return false;
    }
    // The element is an object slot; the reference taken for it stays in the held list until
    // the load ends, so a property that wants the mask takes its own.
    *static_cast<IClassObject**>(value.mpAddress) = static_cast<IClassObject*>(mask);
    mHeld.push_back(object);
    return true;
}

void HitMaskKeyResolver::EndLoad()
{
    // Swapped out first, so mHeld is already empty while the releases run and a repeated call does
    // nothing.
    std::vector<IResourceObject*> held;
    held.swap(mHeld);
    for (IResourceObject* object : held)
        object->Release();
}

} // namespace Zo::AxlWin
