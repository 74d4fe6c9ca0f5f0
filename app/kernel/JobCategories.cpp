/*
 * Keeps a first-in, first-out queue of jobs per category number, holding one reference to each
 * job. Assign adds at the back; it and Configure make room by waiting for the front. A category
 * takes jobs only once Configure has given it a capacity.
 */
#include "app/kernel/JobCategories.h"

#include "app/kernel/IJobManager.h"

cJobCategories::~cJobCategories()
{
    // Gives the references back without waiting; jobs still pending may not have ended.
    for (auto& [id, category] : mCategories)
        for (cJob* job : category.mPending)
            job->Release();
}

void cJobCategories::Configure(uint32_t category, uint32_t capacity)
{
    if (capacity == 0) {
        Complete(category);
        mCategories.erase(category);
        return;
    }
    Category& entry = mCategories[category];
    entry.mCapacity = capacity;
    // With 5 pending and a new capacity of 3, the two oldest are waited for.
    while (entry.mPending.size() > capacity) {
        cJob* oldest = entry.mPending.front();
        entry.mPending.pop_front();
        oldest->Wait();
        oldest->Release();
    }
}

uint32_t cJobCategories::GetCapacity(uint32_t category) const
{
    const auto it = mCategories.find(category);
    return it == mCategories.end() ? 0 : it->second.mCapacity;
}

bool cJobCategories::Assign(uint32_t category, cJob* job)
{
    const auto it = mCategories.find(category);
    if (!job || it == mCategories.end())
        return false;
    Category& entry = it->second;
    // Configure never stores a capacity of 0, so a full queue has a front.
    if (entry.mPending.size() >= entry.mCapacity) {
        cJob* oldest = entry.mPending.front();
        entry.mPending.pop_front();
        oldest->Wait();
        oldest->Release();
    }
    job->AddRef();
    entry.mPending.push_back(job);
    return true;
}

void cJobCategories::Complete(uint32_t category)
{
    const auto it = mCategories.find(category);
    if (it == mCategories.end())
        return;
    std::deque<cJob*> pending;
    // Emptied before the first wait: the pending count already reads 0 meanwhile.
    pending.swap(it->second.mPending);
    for (cJob* job : pending) {
        job->Wait();
        job->Release();
    }
}

size_t cJobCategories::GetPendingCount(uint32_t category) const
{
    const auto it = mCategories.find(category);
    return it == mCategories.end() ? 0 : it->second.mPending.size();
}

cJobCategories& GetJobCategories()
{
    static cJobCategories categories;
    return categories;
}
