#pragma once
// Tdf: the base of every typed data class. A Tdf knows no wire form: it hands each member,
// with its 32-bit tag, to a TdfVisitor in ascending tag order. Encoders, decoders, the
// printer and the copier are visitors.
//
// Each Tdf lives in a memory group; its string block (one allocation for the text of its
// string members and the bytes of blobs that point into it) comes from that group.

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstddef>
#include <cstdint>

namespace Varda {

class TdfVisitor;
struct TdfClassInfo;

class Tdf
{
public:
    explicit Tdf(MemoryGroupId group) : mGroup(group) {}
    virtual ~Tdf();
    Tdf(const Tdf&) = delete;
    Tdf& operator=(const Tdf&) = delete;

    // One visitor call per member in ascending tag order; true when the visitor reports no error.
    virtual bool visit(TdfVisitor& visitor, Tdf& root, const Tdf& reference) = 0;
    // A new object of the same class in group, equal to this one.
    virtual Tdf* clone(MemoryGroupId group) const = 0;
    virtual uint32_t query() const { return 0; }
    virtual const char* getClassName() const { return ""; }
    virtual const char* getFullClassName() const { return ""; }
    virtual uint32_t getTdfId() const { return 0; }
    virtual bool isRegisteredTdf() const { return false; }
    // The declaration the class was made from (member names, tags, defaults), or null.
    virtual const TdfClassInfo* getClassInfo() const { return nullptr; }

    MemoryGroupId getMemoryGroup() const { return mGroup; }
    // Frees the old block and makes one of size bytes (none for 0); returns its first byte.
    uint8_t* setStringBlock(size_t size);
    void releaseStringBlock() { setStringBlock(0); }
    // Frees the old block and takes block (allocated from this Tdf's group) as its string block.
    void adoptStringBlock(uint8_t* block, size_t size);
    bool hasStringBlock() const { return mBlock != nullptr; }
    size_t getStringBlockSize() const { return mBlockSize; }
    // (group << 8) | 1 while there is no string block.
    uintptr_t headerWord() const;

private:
    MemoryGroupId mGroup;
    uint8_t* mBlock = nullptr;
    size_t mBlockSize = 0;
};

// Destroys a Tdf made in a memory group and frees it through that group's allocator.
void DestroyTdf(Tdf* tdf);

// Allocates and constructs T in group; null when the allocation fails.
template <class T>
T* NewTdf(MemoryGroupId group);

} // namespace Varda

#include <new>

template <class T>
T* Varda::NewTdf(MemoryGroupId group)
{
    void* memory = GroupAlloc(group, sizeof(T));
    return memory ? new (memory) T(group) : nullptr;
}
