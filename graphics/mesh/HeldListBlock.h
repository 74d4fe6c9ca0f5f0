#pragma once
// tHeldListBlock: a reference-counted block that holds a list moved into it (a std::vector of
// plain elements or an index list) for arrays to view, so that a finished list becomes a mesh
// array without being copied.

#include "app/kernel/render/RefCountedArray.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <new>
#include <utility>

template <class TList>
class tHeldListBlock final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // An array of list's elements (itemSize bytes each) in a new block that takes the list,
    // which is left empty. Without memory, or for an empty list or one of 2^32 elements or more:
    // an empty array, and the list keeps its elements.
    static RefCountedArray Take(TList& list, uint16_t itemSize)
    {
        RefCountedArray array;
        const size_t count = list.size();
        if (count == 0 || count > 0xFFFFFFFFu)
            return array;
        tHeldListBlock* block = new (std::nothrow) tHeldListBlock(std::move(list));
        if (block)
            array.Assign(block, block->mList.data(), uint32_t(count), itemSize);
        return array;
    }

private:
    explicit tHeldListBlock(TList&& list) : mList(std::move(list)) { list.clear(); }
    ~tHeldListBlock() override = default;

    TList mList;
};
