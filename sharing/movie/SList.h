#pragma once
// SList: a singly linked list of fixed-size elements copied into nodes (SNode) taken from the
// owner's allocator. The owner sets the allocator and the element size before use. Results are
// 0 on success and -1 on failure unless stated; a node that is not in the list is refused and
// changes nothing. The list has no lock of its own.

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Movie {

// Copy (destination, source, size) -> -1 on failure.
class ISListCopier
{
public:
    virtual ~ISListCopier() = default;
    virtual int Copy(void* destination, const void* source, uint32_t size) = 0;
};

// Compare (a, b) -> -1 when a goes before b, 0 when they are equal (a match for searches).
class ISListComparator
{
public:
    virtual ~ISListComparator() = default;
    virtual int Compare(const void* a, const void* b) = 0;
};

// Called with an element's address when its node is removed.
class ISListVisitor
{
public:
    virtual ~ISListVisitor() = default;
    virtual void Visit(void* element) = 0;
};

// Sorts an array of count entries of elementSize bytes with the comparator -> 0 on success.
class ISListSorter
{
public:
    virtual ~ISListSorter() = default;
    virtual int Sort(void* array, uint32_t count, uint32_t elementSize, ISListComparator* comparator) = 0;
};

class SNode
{
public:
    virtual void* GetData();
    virtual int SetData(const void* source, uint32_t size, ISListCopier* copier);
    virtual int CopyDataOut(void* destination, uint32_t size, ISListCopier* copier);
    virtual SNode* GetNext();
    virtual void SetNext(SNode* node);
    virtual ~SNode() = default;

private:
    SNode* mpNext = nullptr;
};
static_assert(sizeof(SNode) == 2 * sizeof(void*), "a node is its type and its successor, the element follows");

class SList
{
public:
    SList() = default;
    SList(const SList&) = delete;
    SList& operator=(const SList&) = delete;

    virtual void SetAllocator(Zo::ICoreAllocator* allocator) { mpAllocator = allocator; }
    virtual Zo::ICoreAllocator* GetAllocator() { return mpAllocator; }
    virtual void SetElementSize(uint32_t size) { mElementSize = size; }
    virtual uint32_t GetElementSize() { return mElementSize; }
    virtual void SetUserValue(uint32_t value) { mUserValue = value; }
    virtual uint32_t GetUserValue() { return mUserValue; }

    virtual SNode* GetHead() { return mpHead; }
    virtual SNode* GetTail() { return mpTail; }
    virtual SNode* GetAt(uint32_t index);
    virtual SNode* Find(const void* key, ISListComparator* comparator);
    virtual bool Contains(const SNode* node);
    virtual uint32_t GetCount() { return mCount; }

    virtual int AppendList(SList* source, ISListCopier* copier);
    virtual int Append(const void* element, ISListCopier* copier);
    virtual int PrependList(SList* source, ISListCopier* copier);
    virtual int Prepend(const void* element, ISListCopier* copier);
    virtual int InsertListBefore(SList* source, SNode* node, ISListCopier* copier);
    virtual int InsertBefore(const void* element, SNode* node, ISListCopier* copier);
    virtual int InsertListAfter(SList* source, SNode* node, ISListCopier* copier);
    virtual int InsertAfter(const void* element, SNode* node, ISListCopier* copier);
    virtual int InsertListAt(SList* source, uint32_t index, ISListCopier* copier);
    virtual int InsertAt(const void* element, uint32_t index, ISListCopier* copier);
    virtual int InsertSorted(const void* element, ISListComparator* comparator, ISListCopier* copier);
    virtual int MergeSorted(SList* source, ISListComparator* comparator, ISListCopier* copier);
    virtual int RemoveIf(const void* key, ISListComparator* comparator, ISListVisitor* visitor);
    virtual int Remove(SNode* node, ISListVisitor* visitor);
    virtual int Clear(ISListVisitor* visitor);
    virtual int Reverse();
    virtual int Sort(ISListSorter* sorter, ISListComparator* comparator);
    virtual int Permute(const uint32_t* targets);
    virtual ~SList();

private:
    SNode* NewNode(const void* element, ISListCopier* copier);
    void FreeNode(SNode* node);
    SNode* FindPrevious(const SNode* node);
    // Copies of the source's elements as a linked chain; false (nothing kept) when one fails.
    bool BuildChain(SList* source, ISListCopier* copier, SNode*& first, SNode*& last);
    void FreeChain(SNode* first);
    void LinkChainAfter(SNode* previous, SNode* first, SNode* last, uint32_t count);

    SNode* mpHead = nullptr;
    SNode* mpTail = nullptr;
    uint32_t mCount = 0;
    Zo::ICoreAllocator* mpAllocator = nullptr;
    uint32_t mElementSize = 0;
    uint32_t mUserValue = 0;
};

} // namespace Movie
