#pragma once
// The shared registry of text styles by 32-bit id. Equal styles are stored once and shared by
// reference count. Id 0xFFFFFFFE asks AddStyle to choose an id; 0xFFFFFFFF in RemoveStyle
// means every style.

#include "text/layout/TextStyle.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Zo {
class ICoreAllocator;
}

namespace ZoText {

class StyleManager
{
public:
    static constexpr uint32_t kChooseId = 0xFFFFFFFEu;
    static constexpr uint32_t kAllStyles = 0xFFFFFFFFu;

    // null: the text library's allocator.
    explicit StyleManager(Zo::ICoreAllocator* allocator = nullptr);
    virtual ~StyleManager();
    StyleManager(const StyleManager&) = delete;
    StyleManager& operator=(const StyleManager&) = delete;

    void SetAllocator(Zo::ICoreAllocator* allocator);
    // Stores style under id (kChooseId: an equal stored style's id, else the next free one);
    // the id used, or kChooseId when no block could be allocated.
    uint32_t AddStyle(uint32_t id, const TextStyle& style);
    // With out: copies the style and returns out; without: the stored record, valid while the
    // id is unchanged. Null for an unknown id (out untouched).
    const TextStyle* GetStyle(uint32_t id, TextStyle* out);
    void RemoveStyle(uint32_t id);

    // The number of ids (tests and tools).
    uint32_t Count();
    // How many ids share the block of id; 0 when unknown.
    uint32_t ShareCount(uint32_t id);

private:
    struct Block
    {
        TextStyle mStyle;
        uint32_t mCount;
    };

    void ReleaseBlock(Block* block);
    uint32_t NextFreeId();

    Zo::ICoreAllocator* mAllocator;
    std::unordered_map<uint32_t, Block*> mEntries;
    uint32_t mNextId = 1;
    std::recursive_mutex mLock;
};

} // namespace ZoText
