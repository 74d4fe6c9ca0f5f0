#pragma once
// A test allocator for one memory group that keeps the bytes of every block it frees, so a
// test can search them for a secret that should have been overwritten.

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstdlib>
#include <map>
#include <string>

namespace VardaTest {

class ScanningAllocator final : public Varda::IVardaAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t) override
    {
        void* block = std::malloc(size);
        mSizes[block] = size;
        return block;
    }
    void Free(void* block) override
    {
        if (!block)
            return;
        mFreed.append(static_cast<const char*>(block), mSizes[block]);
        mSizes.erase(block);
        std::free(block);
    }
    bool freedContains(const std::string& text) const { return mFreed.find(text) != std::string::npos; }

    std::map<void*, size_t> mSizes;
    std::string mFreed;
};

// Installs an allocator for a group for the life of the object.
class ScopedGroupAllocator
{
public:
    ScopedGroupAllocator(Varda::MemoryGroupId group, Varda::IVardaAllocator& allocator)
        : mGroup(group), mPrevious(Varda::SetGroupAllocator(group, &allocator))
    {}
    ~ScopedGroupAllocator() { Varda::SetGroupAllocator(mGroup, mPrevious); }
    ScopedGroupAllocator(const ScopedGroupAllocator&) = delete;
    ScopedGroupAllocator& operator=(const ScopedGroupAllocator&) = delete;

private:
    Varda::MemoryGroupId mGroup;
    Varda::IVardaAllocator* mPrevious;
};

} // namespace VardaTest
