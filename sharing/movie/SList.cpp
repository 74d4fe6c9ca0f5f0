/*
 * Keeps copies of fixed-size elements in singly linked nodes, each one allocator block with the
 * element's bytes right behind the node. NewNode and FreeNode make and free the blocks, and
 * LinkChainAfter does the linking for the insertions. Inserting or merging a whole list first
 * copies the source into a separate chain, so a failed copy leaves the list as it was; AppendList
 * goes element by element instead. The allocator and element size have to stay the same while the
 * list holds nodes, because FreeNode hands blocks back with that size.
 */
#include "sharing/movie/SList.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstring>
#include <new>
#include <vector>

namespace Movie {

// The element begins sizeof(SNode) bytes into the block, so a node has to sit in a block with room
// for both, as NewNode allocates it.
void* SNode::GetData()
{
    return reinterpret_cast<uint8_t*>(this) + sizeof(SNode);
}

// A null source or a size of 0 is refused before anything is written. With a copier, any result
// other than -1 counts as success and is turned into 0.
int SNode::SetData(const void* source, uint32_t size, ISListCopier* copier)
{
    if (source == nullptr || size == 0)
        return -1;
    if (copier == nullptr)
    {
        std::memcpy(GetData(), source, size);
        return 0;
    }
    return copier->Copy(GetData(), source, size) == -1 ? -1 : 0;
}

int SNode::CopyDataOut(void* destination, uint32_t size, ISListCopier* copier)
{
    if (destination == nullptr || size == 0)
        return -1;
    if (copier == nullptr)
    {
        std::memcpy(destination, GetData(), size);
        return 0;
    }
    return copier->Copy(destination, GetData(), size) == -1 ? -1 : 0;
}

SNode* SNode::GetNext()
{
    return mpNext;
}

void SNode::SetNext(SNode* node)
{
    mpNext = node;
}

SList::~SList()
{
    // No visitor hears of the elements still held here; an owner that needs that calls Clear with
    // one beforehand.
    Clear(nullptr);
}

// Returns a node that is not linked yet, or null with nothing left allocated. As SetData refuses a
// size of 0, a list whose element size was never set takes no element.
SNode* SList::NewNode(const void* element, ISListCopier* copier)
{
    if (mpAllocator == nullptr)
        return nullptr;
    void* block = mpAllocator->Alloc(sizeof(SNode) + mElementSize, "SNode", 0, alignof(SNode));
    if (block == nullptr)
        return nullptr;
    SNode* node = new (block) SNode();
    if (node->SetData(element, mElementSize, copier) != 0)
    {
        FreeNode(node);
        return nullptr;
    }
    return node;
}

void SList::FreeNode(SNode* node)
{
    // The node was built in raw memory, so its destructor is called by hand before the block goes
    // back with the size it was allocated with.
    node->~SNode();
    mpAllocator->Free(node, sizeof(SNode) + mElementSize);
}

// Null can mean that the node is the head or that it is not in the list, so callers check Contains
// first. Nodes have no link backwards, hence the walk from the head.
SNode* SList::FindPrevious(const SNode* node)
{
    if (mpHead == nullptr || node == mpHead)
        return nullptr;
    for (SNode* at = mpHead; at != nullptr; at = at->GetNext())
        if (at->GetNext() == node)
            return at;
    return nullptr;
}

SNode* SList::GetAt(uint32_t index)
{
    // Also turns away an empty list, for which mCount - 1 below would wrap around.
    if (index >= mCount)
        return nullptr;
    if (index == mCount - 1)
        return mpTail;
    SNode* at = mpHead;
    for (uint32_t i = 0; i < index; ++i)
        at = at->GetNext();
    return at;
}

SNode* SList::Find(const void* key, ISListComparator* comparator)
{
    for (SNode* at = mpHead; at != nullptr; at = at->GetNext())
    {
        // Without a comparator the elements have to agree in all mElementSize bytes, padding
        // included.
        if (comparator != nullptr ? comparator->Compare(key, at->GetData()) == 0
                                  : std::memcmp(key, at->GetData(), mElementSize) == 0)
            return at;
    }
    return nullptr;
}

bool SList::Contains(const SNode* node)
{
    for (SNode* at = mpHead; at != nullptr; at = at->GetNext())
        if (at == node)
            return true;
    return false;
}

// Links the chain first to last behind previous, or at the front when previous is null; this also
// covers appending to an empty list, whose mpTail is null. last has to be the end of the chain
// that starts at first. count is just added to mCount, so MergeSorted can pass 0 and add the total
// once.
void SList::LinkChainAfter(SNode* previous, SNode* first, SNode* last, uint32_t count)
{
    if (previous == nullptr)
    {
        last->SetNext(mpHead);
        mpHead = first;
    }
    else
    {
        last->SetNext(previous->GetNext());
        previous->SetNext(first);
    }
    // Nothing follows the chain, so it now ends the list; this keeps mpTail right for insertions
    // at any place.
    if (last->GetNext() == nullptr)
        mpTail = last;
    mCount += count;
}

bool SList::BuildChain(SList* source, ISListCopier* copier, SNode*& first, SNode*& last)
{
    first = nullptr;
    last = nullptr;
    for (SNode* at = source->GetHead(); at != nullptr; at = at->GetNext())
    {
        SNode* node = NewNode(at->GetData(), copier);
        if (node == nullptr)
        {
            // The copies made so far are not linked into the list yet, so freeing them undoes
            // everything.
            FreeChain(first);
            first = last = nullptr;
            return false;
        }
        if (last == nullptr)
            first = node;
        else
            last->SetNext(node);
        last = node;
    }
    return true;
}

void SList::FreeChain(SNode* first)
{
    while (first != nullptr)
    {
        SNode* next = first->GetNext();
        FreeNode(first);
        first = next;
    }
}

int SList::AppendList(SList* source, ISListCopier* copier)
{
    if (source == nullptr)
        return -1;
    // Read before the first append, so a list can be appended to itself: A, B becomes A, B, A, B
    // and the walk stops after two.
    uint32_t count = source->GetCount();
    SNode* at = source->GetHead();
    // Elements appended before a failure stay in the list.
    for (uint32_t i = 0; i < count && at != nullptr; ++i, at = at->GetNext())
        if (Append(at->GetData(), copier) != 0)
            return -1;
    return 0;
}

int SList::Append(const void* element, ISListCopier* copier)
{
    SNode* node = NewNode(element, copier);
    if (node == nullptr)
        return -1;
    LinkChainAfter(mpTail, node, node, 1);
    return 0;
}

int SList::PrependList(SList* source, ISListCopier* copier)
{
    return InsertListAt(source, 0, copier);
}

int SList::Prepend(const void* element, ISListCopier* copier)
{
    SNode* node = NewNode(element, copier);
    if (node == nullptr)
        return -1;
    LinkChainAfter(nullptr, node, node, 1);
    return 0;
}

int SList::InsertListBefore(SList* source, SNode* node, ISListCopier* copier)
{
    if (source == nullptr || !Contains(node))
        return -1;
    if (source->GetCount() == 0)
        return 0;
    SNode* first;
    SNode* last;
    // The copy is complete before any link of this list changes, so source may be this list
    // itself.
    if (!BuildChain(source, copier, first, last))
        return -1;
    LinkChainAfter(FindPrevious(node), first, last, source->GetCount());
    return 0;
}

int SList::InsertBefore(const void* element, SNode* node, ISListCopier* copier)
{
    if (!Contains(node))
        return -1;
    SNode* added = NewNode(element, copier);
    if (added == nullptr)
        return -1;
    LinkChainAfter(FindPrevious(node), added, added, 1);
    return 0;
}

int SList::InsertListAfter(SList* source, SNode* node, ISListCopier* copier)
{
    if (source == nullptr || !Contains(node))
        return -1;
    if (source->GetCount() == 0)
        return 0;
    SNode* first;
    SNode* last;
    if (!BuildChain(source, copier, first, last))
        return -1;
    LinkChainAfter(node, first, last, source->GetCount());
    return 0;
}

int SList::InsertAfter(const void* element, SNode* node, ISListCopier* copier)
{
    if (!Contains(node))
        return -1;
    SNode* added = NewNode(element, copier);
    if (added == nullptr)
        return -1;
    LinkChainAfter(node, added, added, 1);
    return 0;
}

int SList::InsertListAt(SList* source, uint32_t index, ISListCopier* copier)
{
    // index may equal mCount, which adds at the end. With three elements, index 2 links behind
    // GetAt(1), between the second and the third.
    if (source == nullptr || index > mCount)
        return -1;
    if (source->GetCount() == 0)
        return 0;
    SNode* first;
    SNode* last;
    if (!BuildChain(source, copier, first, last))
        return -1;
    LinkChainAfter(index == 0 ? nullptr : GetAt(index - 1), first, last, source->GetCount());
    return 0;
}

int SList::InsertAt(const void* element, uint32_t index, ISListCopier* copier)
{
    if (index > mCount)
        return -1;
    SNode* added = NewNode(element, copier);
    if (added == nullptr)
        return -1;
    LinkChainAfter(index == 0 ? nullptr : GetAt(index - 1), added, added, 1);
    return 0;
}

int SList::InsertSorted(const void* element, ISListComparator* comparator, ISListCopier* copier)
{
    if (comparator == nullptr)
        return -1;
    SNode* added = NewNode(element, copier);
    if (added == nullptr)
        return -1;
    SNode* previous = nullptr;
    // Stops at the first element the new one goes before, so it lands behind its equals. The
    // comparator has to return exactly -1 for that; another negative number does not stop the
    // walk.
    for (SNode* at = mpHead; at != nullptr; previous = at, at = at->GetNext())
        if (comparator->Compare(added->GetData(), at->GetData()) == -1)
            break;
    LinkChainAfter(previous, added, added, 1);
    return 0;
}

// Both lists have to be in the comparator's order already, since each is walked once. Merging 2, 5
// into 1, 4 passes 1, links 2 before 4, passes 4 and then links 5 at the end. Of equal elements,
// those already here come first.
int SList::MergeSorted(SList* source, ISListComparator* comparator, ISListCopier* copier)
{
    if (source == nullptr || comparator == nullptr)
        return -1;
    if (source->GetCount() == 0)
        return 0;
    SNode* first;
    SNode* last;
    if (!BuildChain(source, copier, first, last))
        return -1;
    uint32_t count = source->GetCount();
    SNode* previous = nullptr;
    SNode* at = mpHead;
    SNode* incoming = first;
    while (incoming != nullptr && at != nullptr)
    {
        if (comparator->Compare(incoming->GetData(), at->GetData()) == -1)
        {
            // Read now, because linking overwrites the incoming node's successor.
            SNode* next = incoming->GetNext();
            LinkChainAfter(previous, incoming, incoming, 0);
            previous = incoming;
            incoming = next;
        }
        else
        {
            previous = at;
            at = at->GetNext();
        }
    }
    // The list ran out first, so the rest of the chain goes behind its last element in one piece.
    if (incoming != nullptr)
        LinkChainAfter(previous, incoming, last, 0);
    mCount += count;
    return 0;
}

int SList::Remove(SNode* node, ISListVisitor* visitor)
{
    if (node == nullptr || !Contains(node))
        return -1;
    SNode* previous = FindPrevious(node);
    if (previous == nullptr)
        mpHead = node->GetNext();
    else
        previous->SetNext(node->GetNext());
    // previous is null when the only node goes, which leaves both ends null.
    if (mpTail == node)
        mpTail = previous;
    // The node is already unlinked but its block still exists, so the visitor can read the element
    // but must not keep its address.
    if (visitor != nullptr)
        visitor->Visit(node->GetData());
    --mCount;
    FreeNode(node);
    return 0;
}

// Removes each match, not just the first, and returns 0 even when nothing matched.
int SList::RemoveIf(const void* key, ISListComparator* comparator, ISListVisitor* visitor)
{
    if (comparator == nullptr)
        return -1;
    SNode* previous = nullptr;
    SNode* at = mpHead;
    while (at != nullptr)
    {
        // Taken before the node may be freed. previous moves on only past nodes that stay, so
        // neighbouring matches are unlinked correctly.
        SNode* next = at->GetNext();
        if (comparator->Compare(key, at->GetData()) == 0)
        {
            if (previous == nullptr)
                mpHead = next;
            else
                previous->SetNext(next);
            if (mpTail == at)
                mpTail = previous;
            if (visitor != nullptr)
                visitor->Visit(at->GetData());
            --mCount;
            FreeNode(at);
        }
        else
        {
            previous = at;
        }
        at = next;
    }
    return 0;
}

int SList::Clear(ISListVisitor* visitor)
{
    SNode* at = mpHead;
    while (at != nullptr)
    {
        SNode* next = at->GetNext();
        if (visitor != nullptr)
            visitor->Visit(at->GetData());
        FreeNode(at);
        at = next;
    }
    mpHead = mpTail = nullptr;
    mCount = 0;
    return 0;
}

int SList::Reverse()
{
    if (mCount < 2)
        return 0;
    SNode* previous = nullptr;
    SNode* at = mpHead;
    while (at != nullptr)
    {
        SNode* next = at->GetNext();
        at->SetNext(previous);
        previous = at;
        at = next;
    }
    // The old head is now the last node, and has to be taken before mpHead is replaced.
    mpTail = mpHead;
    mpHead = previous;
    return 0;
}

namespace {

// Compares two node pointers by their elements through the caller's comparator.
class cNodeComparator : public ISListComparator
{
public:
    explicit cNodeComparator(ISListComparator* elements) : mpElements(elements) {}
    int Compare(const void* a, const void* b) override
    {
        // The sorter works on an array of node pointers, so each argument is the address of a
        // pointer, not of an element.
        SNode* left = *static_cast<SNode* const*>(a);
        SNode* right = *static_cast<SNode* const*>(b);
        return mpElements->Compare(left->GetData(), right->GetData());
    }

private:
    ISListComparator* mpElements;
};

} // namespace

// Sorts an array of pointers to the nodes and then relinks them, so no element is copied and node
// addresses stay valid. When the sorter fails, the links stay as they were and its result is
// returned.
int SList::Sort(ISListSorter* sorter, ISListComparator* comparator)
{
    if (mCount < 2)
        return 0;
    if (sorter == nullptr || comparator == nullptr)
        return -1;
    auto** nodes = static_cast<SNode**>(mpAllocator->Alloc(mCount * sizeof(SNode*), "SList::Sort temp", 0, alignof(SNode*)));
    if (nodes == nullptr)
        return -1;
    uint32_t i = 0;
    for (SNode* at = mpHead; at != nullptr; at = at->GetNext())
        nodes[i++] = at;
    cNodeComparator byElement(comparator);
    int result = sorter->Sort(nodes, mCount, sizeof(SNode*), &byElement);
    if (result == 0)
    {
        for (i = 0; i + 1 < mCount; ++i)
            nodes[i]->SetNext(nodes[i + 1]);
        // The node now last may have had a successor before; without this the chain would run in a
        // circle.
        nodes[mCount - 1]->SetNext(nullptr);
        mpHead = nodes[0];
        mpTail = nodes[mCount - 1];
    }
    mpAllocator->Free(nodes, mCount * sizeof(SNode*));
    return result;
}

// targets holds one new index for each element in the present order. For A, B, C, the targets 2,
// 0, 1 give B, C, A. Fewer than two elements are refused here, while Sort accepts them.
int SList::Permute(const uint32_t* targets)
{
    if (mCount < 2 || targets == nullptr)
        return -1;
    auto** nodes = static_cast<SNode**>(mpAllocator->Alloc(mCount * sizeof(SNode*), "SList::Permute temp", 0, alignof(SNode*)));
    if (nodes == nullptr)
        return -1;
    // Null marks a place that is still free, which the check for duplicate targets relies on.
    std::memset(nodes, 0, mCount * sizeof(SNode*));
    bool valid = true;
    uint32_t k = 0;
    for (SNode* at = mpHead; at != nullptr; at = at->GetNext(), ++k)
    {
        // Each element needs a free place within range, so once the walk ends without a break all
        // mCount places are filled. Links change only after that, and bad targets leave the order
        // alone.
        if (targets[k] >= mCount || nodes[targets[k]] != nullptr)
        {
            valid = false;
            break;
        }
        nodes[targets[k]] = at;
    }
    if (valid)
    {
        for (k = 0; k + 1 < mCount; ++k)
            nodes[k]->SetNext(nodes[k + 1]);
        nodes[mCount - 1]->SetNext(nullptr);
        mpHead = nodes[0];
        mpTail = nodes[mCount - 1];
    }
    mpAllocator->Free(nodes, mCount * sizeof(SNode*));
    return valid ? 0 : -1;
}

} // namespace Movie
