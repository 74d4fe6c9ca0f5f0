#pragma once
// The framework's layout reader as a serialization service plug-in: Read is ReadXmlLayout.

#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class XmlLayoutReaderPlugin final : public ILayoutReader
{
public:
    // Allocated with the allocator (null: the general heap); null when memory is short.
    static XmlLayoutReaderPlugin* Create(ICoreAllocator* allocator);

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    uint32_t Read(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph,
                  const std::vector<ISerializationProvider*>& providers, LayoutErrorCallback callback,
                  uint32_t userData) override;

private:
    tRefCount<true> mCount;
};

} // namespace Zo::AxlWin
