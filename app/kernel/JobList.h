#pragma once
// JobListNode / JobList: the circular, doubly linked lists the job manager keeps its jobs,
// links, wait nodes and thread records in. A node knows its owner and whether it is linked;
// a list has a sentinel head, so linking and unlinking never allocate.

#include <cstdint>

struct JobListNode
{
    JobListNode* mPrev = nullptr;
    JobListNode* mNext = nullptr;
    void* mOwner = nullptr;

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

    template <class T>
    T* FrontOwner() const
    {
        JobListNode* node = Front();
        return node ? static_cast<T*>(node->mOwner) : nullptr;
    }
    template <class T>
    T* BackOwner() const
    {
        JobListNode* node = Back();
        return node ? static_cast<T*>(node->mOwner) : nullptr;
    }

private:
    JobListNode mHead;
};
