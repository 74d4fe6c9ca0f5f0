/*
 * Resolves string properties written as resource keys into localized text during a layout load.
 * ResolveKey stores pointers to copies that this handler owns, and EndLoad frees them all, so
 * whoever keeps a text must have its own copy by then.
 */
#include "ui/windows/core/LocalizedTextPropertyHandler.h"

#include <cstring>
#include <string>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/LocalizedAssetString.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

LocalizedTextPropertyHandler* LocalizedTextPropertyHandler::Create()
{
    return NewAllocated<LocalizedTextPropertyHandler>("OV_UI", GetAllocator());
}

LocalizedTextPropertyHandler::~LocalizedTextPropertyHandler()
{
    EndLoad();
}

int32_t LocalizedTextPropertyHandler::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* LocalizedTextPropertyHandler::AsInterface(uint32_t id)
{
    if (id == kIID_ISerializationProvider || id == kIID_RefCounted)
        return static_cast<ISerializationProvider*>(this);
    return nullptr;
}

bool LocalizedTextPropertyHandler::ResolveKey(const ValueRef& value, uint32_t written, const ResourceKey& key)
{
    if (written != kTypeString || !value.mpAddress)
        return false;
    cLocalizedAssetString text(key.mGroup, key.mInstance);
    const char16_t* found = text.GetText();
    // Text that is not found counts as length 0: the property gets an empty string and the call
    // still succeeds.
    const size_t length = found ? std::char_traits<char16_t>::length(found) : 0;
    auto* copy = static_cast<char16_t*>(mHeap.Allocate((length + 1) * sizeof(char16_t), 4));
    if (!copy)
        return false;
    if (length)
        std::memcpy(copy, found, length * sizeof(char16_t));
    copy[length] = 0;
    // Remembered for EndLoad, the one place that frees the copies.
    mCopies.push_back(copy);
    *static_cast<const char16_t**>(value.mpAddress) = copy;
    return true;
}

void LocalizedTextPropertyHandler::EndLoad()
{
    for (char16_t* copy : mCopies)
        mHeap.Free(copy);
    // Emptying the list lets the destructor call EndLoad again without freeing twice.
    mCopies.clear();
}

} // namespace Zo::AxlWin
