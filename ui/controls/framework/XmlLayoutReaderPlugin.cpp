/*
 * Forwards the service's Read calls to ReadXmlLayout and holds no state between loads beyond its
 * own reference count.
 */
#include "ui/controls/framework/XmlLayoutReaderPlugin.h"

#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

XmlLayoutReaderPlugin* XmlLayoutReaderPlugin::Create(ICoreAllocator* allocator)
{
    return NewAllocated<XmlLayoutReaderPlugin>("AxlWin/XmlLayoutReader", allocator);
}

int32_t XmlLayoutReaderPlugin::Release()
{
    // Pairs with NewAllocated in Create: the object goes back through DestroyAllocated, not a
    // plain delete.
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* XmlLayoutReaderPlugin::AsInterface(uint32_t id)
{
    // No reference is added here, so a caller that keeps the pointer calls AddRef itself.
    return id == kIID_ILayoutReader || id == kIID_RefCounted ? this : nullptr;
}

uint32_t XmlLayoutReaderPlugin::Read(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph,
                                     const std::vector<ISerializationProvider*>& providers,
                                     LayoutErrorCallback callback, uint32_t userData)
{
    return ReadXmlLayout(stream, name, graph, providers, callback, userData);
}

} // namespace Zo::AxlWin
