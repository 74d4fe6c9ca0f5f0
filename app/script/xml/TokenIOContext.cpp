/*
 * Numbers the strings of a token stream and owns the memory behind them. AddString copies a text
 * into an arena and enters it in two maps, from text to index and from index to copy, so that a
 * repeated string can be replaced by its number and found again. Returned pointers lead into the
 * arena: they survive ResetMaps but not Clear or the end of the context.
 */
#include "app/script/xml/TokenIOContext.h"

#include <cstring>

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/memory/StackAllocator.h"

namespace Zo::Xml {

namespace {

// The context pointer is the allocator that MakeArena hands over. A failed allocation reports a
// size of 0 along with the null block.
void* ArenaAlloc(size_t size, size_t* sizeObtained, void* context)
{
    void* block = static_cast<ICoreAllocator*>(context)->Alloc(size, cTokenIOContext::kAllocationTag, 0);
    *sizeObtained = block ? size : 0;
    return block;
}

void ArenaFree(void* block, void* context)
{
    static_cast<ICoreAllocator*>(context)->Free(block);
}

} // namespace

size_t cTokenIOContext::cHash::operator()(const std::u16string& text) const
{
    // 32-bit FNV-1 over the 16-bit units, each taken whole.
    uint32_t hash = StdC::kFNV1OffsetBasis;
    for (const char16_t c : text)
        hash = (hash * StdC::kFNV1Prime) ^ uint32_t(c);
    return hash;
}

cTokenIOContext::cTokenIOContext(ICoreAllocator* allocator)
    : mpAllocator(allocator ? allocator : GetDefaultCoreAllocator())
{
    mStringToIndex.max_load_factor(1.0f);
    mIndexToString.max_load_factor(1.0f);
    MakeArena();
}

cTokenIOContext::~cTokenIOContext() = default;

void cTokenIOContext::MakeArena()
{
    mpArena = std::make_unique<StackAllocator>(nullptr, kArenaBlockSize, &ArenaAlloc, &ArenaFree, mpAllocator);
}

void cTokenIOContext::Clear()
{
    // The index map points into the arena, so it is emptied before that memory goes. Every string
    // and record handed out earlier is invalid afterwards.
    ResetMaps();
    mpArena.reset();
    MakeArena();
}

void cTokenIOContext::ResetMaps()
{
    // The next index is left as it is, so numbers go on rising after a reset.
    mStringToIndex.clear();
    mIndexToString.clear();
}

int32_t cTokenIOContext::FindStringIndex(const char16_t* text) const
{
    if (!text)
        return 0;
    const auto found = mStringToIndex.find(std::u16string(text));
    return found == mStringToIndex.end() ? 0 : found->second;
}

const char16_t* cTokenIOContext::FindString(uint32_t index) const
{
    const auto found = mIndexToString.find(index);
    return found == mIndexToString.end() ? nullptr : found->second;
}

int32_t cTokenIOContext::AddString(const char16_t* text, int32_t index)
{
    if (!text)
        return 0;
    const char16_t* copy = InternString(text);
    if (!copy)
        return 0;
    if (index <= 0) {
        index = mnNextIndex;
        // At INT32_MAX the counter stays put, since adding 1 would overflow; further automatic
        // additions then share that last index.
        mnNextIndex = index == INT32_MAX ? INT32_MAX : index + 1;
    } else if (index >= mnNextIndex) {
        mnNextIndex = index == INT32_MAX ? INT32_MAX : index + 1;
    }
    // A text added again takes its newest index here, while its older index still leads to a copy
    // of it in the other map.
    mStringToIndex[std::u16string(copy)] = index;
    mIndexToString[uint32_t(index)] = copy;
    return index;
}

const char16_t* cTokenIOContext::InternString(const char16_t* text)
{
    if (!text)
        return nullptr;
    return InternString(text, std::char_traits<char16_t>::length(text));
}

// Takes a length, so the text need not end in a zero. The copy is not entered in the maps:
// interning a text that was never added makes a new copy each time.
const char16_t* cTokenIOContext::InternString(const char16_t* text, size_t length)
{
    if (!text)
        return nullptr;
    const std::u16string key(text, length);
    const auto found = mStringToIndex.find(key);
    // A stream may register another string under the same index later: use the copy only
    // while the index still names this text.
    if (found != mStringToIndex.end())
        if (const char16_t* existing = FindString(uint32_t(found->second)); existing && key == existing)
            return existing;
    // 2 × length + 9 bytes rounded down to a multiple of 8: room for the terminator.
    const size_t bytes = (2 * length + 9) & ~size_t(7);
    // Length 3 gives 15, rounded down to 8: just three characters and the zero. Length 4 gives 17
    // and so 16, where 10 are needed.
    auto* copy = static_cast<char16_t*>(mpArena->Allocate(bytes));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, 2 * length);
    copy[length] = 0;
    return copy;
}

void* cTokenIOContext::Allocate(size_t size)
{
    void* record = mpArena->Allocate(size);
    // Arena memory comes with no promise about its contents, so a record is zeroed here and its
    // pointers and counts start out empty.
    if (record)
        std::memset(record, 0, size);
    return record;
}

} // namespace Zo::Xml
