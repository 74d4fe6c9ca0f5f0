/*
 * Keeps text styles by id in a map of reference-counted blocks, where each entry owns one
 * reference. AddStyle looks for an equal stored style before it allocates, and ReleaseBlock
 * destroys a block when its last id lets go. The methods that read or change the map hold mLock
 * for their whole body; ReleaseBlock and NextFreeId take no lock and count on the caller's.
 */
#include "text/layout/StyleManager.h"

#include "text/TextEngine.h"

#include <new>

namespace ZoText {

StyleManager::StyleManager(Zo::ICoreAllocator* allocator)
    : mAllocator(allocator ? allocator : ZoText::GetAllocator())
{
}

StyleManager::~StyleManager() { RemoveStyle(kAllStyles); }

void StyleManager::SetAllocator(Zo::ICoreAllocator* allocator)
{
    std::lock_guard lock(mLock);
    // Blocks already stored go back to the allocator they came from only while it is the same.
    if (mEntries.empty())
        mAllocator = allocator ? allocator : ZoText::GetAllocator();
}

void StyleManager::ReleaseBlock(Block* block)
{
    if (--block->mCount == 0) {
        block->~Block();
        mAllocator->Free(block, 0);
    }
}

uint32_t StyleManager::NextFreeId()
{
    // With ids 1 and 2 taken, the first call returns 3 and leaves mNextId at 4. An id removed
    // behind the counter is not chosen again until the counter wraps.
    uint32_t id = mNextId;
    while (id == kChooseId || id == kAllStyles || mEntries.count(id))
        ++id;
    mNextId = id + 1;
    return id;
}

uint32_t StyleManager::AddStyle(uint32_t id, const TextStyle& style)
{
    std::lock_guard lock(mLock);
    if (id != kChooseId) {
        const auto found = mEntries.find(id);
        if (found != mEntries.end() && StylesEqual(found->second->mStyle, style)) {
            // StylesEqual decides the match, but the whole record is written again, for every id
            // that shares the block.
            found->second->mStyle = style;
            return id;
        }
    }
    Block* block = nullptr;
    for (const auto& [key, entry] : mEntries)
        if (StylesEqual(entry->mStyle, style)) {
            if (id == kChooseId)
                return key;
            block = entry;
            break;
        }
    if (!block) {
        void* memory = mAllocator->Alloc(sizeof(Block), nullptr, 0);
        if (!memory)
            return kChooseId;
        // The count starts at 0 because the map entry made below adds the first reference.
        block = ::new (memory) Block{style, 0};
    }
    if (id == kChooseId)
        id = NextFreeId();
    const auto found = mEntries.find(id);
    ++block->mCount;
    if (found == mEntries.end()) {
        mEntries.emplace(id, block);
    } else {
        // The entry points to the new block before the old one loses its reference, which may free
        // it.
        Block* old = found->second;
        found->second = block;
        ReleaseBlock(old);
    }
    return id;
}

const TextStyle* StyleManager::GetStyle(uint32_t id, TextStyle* out)
{
    std::lock_guard lock(mLock);
    const auto found = mEntries.find(id);
    if (found == mEntries.end())
        return nullptr;
    if (!out)
        return &found->second->mStyle;
    *out = found->second->mStyle;
    return out;
}

void StyleManager::RemoveStyle(uint32_t id)
{
    std::lock_guard lock(mLock);
    if (id == kAllStyles) {
        // A block shared by three ids is released three times here and freed at the third.
        for (const auto& [key, block] : mEntries)
            ReleaseBlock(block);
        mEntries.clear();
        return;
    }
    const auto found = mEntries.find(id);
    if (found == mEntries.end())
        return;
    ReleaseBlock(found->second);
    mEntries.erase(found);
}

uint32_t StyleManager::Count()
{
    std::lock_guard lock(mLock);
    return uint32_t(mEntries.size());
}

uint32_t StyleManager::ShareCount(uint32_t id)
{
    std::lock_guard lock(mLock);
    const auto found = mEntries.find(id);
    return found == mEntries.end() ? 0 : found->second->mCount;
}

} // namespace ZoText
