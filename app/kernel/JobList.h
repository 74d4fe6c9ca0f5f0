#pragma once
// JobListNode / JobList / JobRing: the circular, doubly linked lists the job manager keeps its
// jobs, links, wait nodes and thread records in. A node is two pointers and knows whether it is
// linked; the record around it is found from the node's place in that record (the manager's
// JobOf and the like). A list has a sentinel head, so linking and unlinking never allocate.

#include <cstdint>

struct JobListNode
{
    JobListNode* mPrev = nullptr;
    JobListNode* mNext = nullptr;

    bool IsLinked() const { return mNext != nullptr; }
    void Unlink()
    {
        if (!mNext)
            return;
        mPrev->mNext = mNext;
        mNext->mPrev = mPrev;
        mPrev = mNext = nullptr;
    }
};

class JobList
{
public:
    JobList() { mHead.mPrev = mHead.mNext = &mHead; }
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

    bool IsEmpty() const { return mHead.mNext == &mHead; }
    JobListNode* Front() const { return IsEmpty() ? nullptr : mHead.mNext; }
    JobListNode* Back() const { return IsEmpty() ? nullptr : mHead.mPrev; }
    JobListNode* Next(const JobListNode* node) const { return node->mNext == &mHead ? nullptr : node->mNext; }
    JobListNode* Prev(const JobListNode* node) const { return node->mPrev == &mHead ? nullptr : node->mPrev; }

    // Each unlinks the node from wherever it was first.
    void PushBack(JobListNode* node) { InsertAfter(mHead.mPrev, node); }
    void PushFront(JobListNode* node) { InsertAfter(&mHead, node); }
    void InsertAfter(JobListNode* position, JobListNode* node)
    {
        node->Unlink();
        JobListNode* next = position->mNext;
        node->mPrev = position;
        node->mNext = next;
        next->mPrev = node;
        position->mNext = node;
    }

private:
    JobListNode mHead;
};

// A list in one word: a pointer to its first node, the nodes linked in a ring with no head
// among them. A job holds its two link lists so, which keeps every field the running side
// touches on the record's first cache line. Nodes leave it through Remove, which moves the
// first-node pointer on when needed.
class JobRing
{
public:
    JobRing() = default;
    JobRing(const JobRing&) = delete;
    JobRing& operator=(const JobRing&) = delete;

    bool IsEmpty() const { return mFirst == nullptr; }
    JobListNode* Front() const { return mFirst; }
    JobListNode* Back() const { return mFirst ? mFirst->mPrev : nullptr; }
    JobListNode* Next(const JobListNode* node) const { return node->mNext == mFirst ? nullptr : node->mNext; }
    JobListNode* Prev(const JobListNode* node) const { return node == mFirst ? nullptr : node->mPrev; }

    // The node is in no list.
    void PushBack(JobListNode* node)
    {
        if (!mFirst)
        {
            node->mPrev = node->mNext = node;
            mFirst = node;
            return;
        }
        JobListNode* last = mFirst->mPrev;
        node->mPrev = last;
        node->mNext = mFirst;
        last->mNext = node;
        mFirst->mPrev = node;
    }
    // The node is in this list.
    void Remove(JobListNode* node)
    {
        if (node->mNext == node)
            mFirst = nullptr;
        else if (node == mFirst)
            mFirst = node->mNext;
        node->Unlink();
    }

private:
    JobListNode* mFirst = nullptr;
};
