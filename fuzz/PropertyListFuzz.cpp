// Fuzz target: packed property lists (header, optional parent key, entries of id and value).
// A list that reads must write, and what it writes must read back to the same bytes. The
// parent instance 1 names the list being read, so parent loops are exercised too.
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Manager : public IPropertyManager
{
public:
    uint32_t GetPropertyType(uint32_t id) override { return id % 2 ? kVariantTypeInt32 : kVariantTypeFloat; }
    bool GetPropertyList(uint32_t instance, uint32_t, cPropertyList*& list) override
    {
        list = instance == 1 ? mSelf : mParent;
        if (!list)
            return false;
        list->AddRef();
        return true;
    }
    cPropertyList* mSelf = nullptr;
    cPropertyList* mParent = nullptr;
};

std::vector<uint8_t> Written(const cPropertyList& list)
{
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!list.Write(&stream))
        std::abort(); // everything a list read can be written
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    return data ? std::vector<uint8_t>(data, data + stream.GetSize()) : std::vector<uint8_t>();
}

bool ReadInto(cPropertyList& list, const uint8_t* data, size_t size)
{
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        stream.Write(data, uint32_t(size));
    stream.SetPosition(0);
    return list.Read(&stream);
}

void Check(cPropertyList& list, const uint8_t* data, size_t size)
{
    if (!ReadInto(list, data, size))
        return;
    const std::vector<uint8_t> first = Written(list);
    auto* again = new cPropertyList();
    again->AddRef();
    if (!ReadInto(*again, first.data(), first.size()))
        std::abort();
    if (Written(*again) != first)
        std::abort();
    again->Release();
    // Every id the list holds can be looked up.
    std::vector<uint32_t> ids;
    list.GetPropertyIds(ids);
    for (uint32_t id : ids)
        (void)list.GetPropertyValue(id);
    (void)list.GetChangeCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static Manager manager;
    SetPropertyManager(&manager);

    auto* parent = new cPropertyList();
    parent->AddRef();
    auto* list = new cPropertyList();
    list->AddRef();
    manager.mParent = parent;
    manager.mSelf = list;
    Check(*list, data, size);
    list->SetParent(nullptr);

    auto* direct = new cDirectPropertyList(8);
    direct->AddRef();
    manager.mSelf = direct;
    Check(*direct, data, size);
    direct->SetParent(nullptr);

    manager.mSelf = nullptr;
    manager.mParent = nullptr;
    direct->Release();
    list->Release();
    parent->Release();
    SetPropertyManager(nullptr);
    return 0;
}
