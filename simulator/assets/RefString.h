#pragma once
// The simulator's pooled, reference-counted 8-bit string. A string is one pointer to
// NUL-terminated characters; copies share the characters and count references.
//
// A buffer is a 16-byte header followed by the characters:
//   word 0  marker 0xfafafafa while in use (the free-list link while the block is free)
//   word 1  reference count        word 2  length        word 3  capacity incl. terminator
// Size classes by length + 17: small (<= 32, 32-byte blocks, capacity 16), medium (<= 256,
// 256-byte blocks, capacity 240), large (general allocator, length + 17 bytes). Small and
// medium blocks come from chunks of the general allocator that live until FreeAllChunks.
// Not thread-safe: strings are made and released on the main thread only.

#include <cstddef>
#include <cstdint>

namespace OV {

class cRefString
{
public:
    enum SizeClass : int
    {
        kSmall = 0,
        kMedium = 1,
        kLarge = 2,
    };

    // Sets up the three pools with one chunk each for small and medium; before any string.
    static void InitPools();
    // Frees every chunk; no string may be used afterwards.
    static void FreeAllChunks();
    // Buffers of the class in use.
    static uint32_t LiveCount(int sizeClass);

    cRefString() = default;
    cRefString(const char* text); // NOLINT: texts convert
    cRefString(const cRefString& other);
    ~cRefString() { Release(); }
    cRefString& operator=(const cRefString& other);

    const char* c_str() const { return mChars ? mChars : kEmpty; }
    uint32_t Length() const;
    bool IsEmpty() const { return mChars == nullptr || mChars[0] == 0; }
    // Exact byte equality with a NUL-terminated text (null reads as empty).
    bool Equals(const char* text) const;
    // The capacity of the buffer in characters including the terminator; 0 when empty.
    uint32_t Capacity() const;
    // The reference count of the buffer; 0 when empty.
    uint32_t RefCount() const;

    void Clear() { Release(); }
    void Assign(const char* text);
    void AssignN(const char* text, size_t n);
    void AssignCopy(const char* text);
    // Length n: in place when unshared with room, else a new buffer (keeping the first
    // min(old length, n) characters when keep is set). The characters past a kept part are
    // not initialised except for the terminator.
    void Reserve(size_t n, bool keep);
    // Removes leading and trailing characters that occur in set.
    void Trim(const char* set);

    // Writable characters of an unshared buffer (after Reserve); null when empty.
    char* Data() { return mChars; }

private:
    static constexpr const char* kEmpty = "";
    // A new buffer of length n (characters uninitialised but for the terminator).
    void Allocate(size_t n);
    void Release();

    char* mChars = nullptr;
};

} // namespace OV
