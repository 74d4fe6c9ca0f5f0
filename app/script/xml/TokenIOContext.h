#pragma once
// The shared string store of XML token lists and their binary token streams: one arena
// (2048-byte blocks) holding token records and interned 16-bit strings, and two maps that
// pair each registered string with an index (string to index and index to string). Writing
// a stream registers every new string under the next index; reading one registers every
// string under the index the stream gives, so a later back-reference finds it. Freeing the
// context frees every token and string made in it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Zo {
class ICoreAllocator;
class StackAllocator;
} // namespace Zo

namespace Zo::Xml {

class cTokenIOContext
{
public:
    static constexpr const char* kAllocationTag = "Axl/XmlTokenReader/TokenIOContext/mAllocator";
    static constexpr size_t kArenaBlockSize = 2048;

    // A null allocator means the default core allocator.
    explicit cTokenIOContext(ICoreAllocator* allocator = nullptr);
    ~cTokenIOContext();
    cTokenIOContext(const cTokenIOContext&) = delete;
    cTokenIOContext& operator=(const cTokenIOContext&) = delete;

    // Frees both maps and the arena: every token and string of the context.
    void Clear();
    // Empties both maps; strings and tokens stay valid and the next index is kept.
    void ResetMaps();

    // The index registered for text, or 0.
    int32_t FindStringIndex(const char16_t* text) const;
    // The string registered under index, or null.
    const char16_t* FindString(uint32_t index) const;
    // Registers text under index (0 or less: the next index) and returns the index used; the
    // next index becomes at least index + 1. Returns 0 when memory runs out.
    int32_t AddString(const char16_t* text, int32_t index);
    // The context's copy of text: the registered one when there is one, otherwise a new copy
    // in the arena. Null for null text or when memory runs out.
    const char16_t* InternString(const char16_t* text);
    const char16_t* InternString(const char16_t* text, size_t length);

    // Zeroed arena memory for a record (8-aligned); null when memory runs out.
    void* Allocate(size_t size);

    int32_t GetNextIndex() const { return mnNextIndex; }

private:
    struct cHash
    {
        size_t operator()(const std::u16string& text) const;
    };

    void MakeArena();

    ICoreAllocator* mpAllocator;
    std::unique_ptr<StackAllocator> mpArena;
    std::unordered_map<std::u16string, int32_t, cHash> mStringToIndex;
    std::unordered_map<uint32_t, const char16_t*> mIndexToString;
    int32_t mnNextIndex = 1;
};

} // namespace Zo::Xml
