#pragma once
// The serialization service's handler of localized texts: a string property stored as a key
// (group = string table, instance = string id) gets the text of the current locale. The
// handler hands the reader its own copy of each text, kept in a small heap over an inline
// buffer (texts too long for it come from the general heap), until the layout read ends.

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/memory/FixedBufferHeap.h"
#include "ui/controls/framework/LayoutGraphInterfaces.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class LocalizedTextPropertyHandler final : public ISerializationProvider
{
public:
    // From the framework allocator; null when memory is short.
    static LocalizedTextPropertyHandler* Create();

    LocalizedTextPropertyHandler() = default;
    ~LocalizedTextPropertyHandler() override;
    LocalizedTextPropertyHandler(const LocalizedTextPropertyHandler&) = delete;
    LocalizedTextPropertyHandler& operator=(const LocalizedTextPropertyHandler&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    // 0x4FC56322 and 0xEE3F516E.
    void* AsInterface(uint32_t id) override;
    // Strings only (type 18): the localized text's copy goes into the value's text slot.
    // Every other type is left to the next handler (false).
    bool ResolveKey(const ValueRef& value, uint32_t written, const ResourceKey& key) override;
    // The read ended: the copies it was given go.
    void EndLoad() override;
    bool GetHandler(uint32_t, ValueRef&) override { return false; }

    size_t GetCopyCount() const { return mCopies.size(); }
    bool IsInBuffer(const void* text) const { return mHeap.InBuffer(text); }

private:
    tRefCount<true> mCount;
    tFixedBufferHeap<512> mHeap;
    // The copies handed out during the current read; the reader may hold any of them until
    // the read ends.
    std::vector<char16_t*> mCopies;
};

} // namespace Zo::AxlWin
