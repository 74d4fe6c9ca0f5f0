#pragma once
// Job categories: numbered groups of pending jobs (resource loads, mostly) that callers can
// wait for as a whole. A category holds up to its capacity of jobs; assigning one more first
// waits for the oldest. Completing a category waits for every job in it and empties it.
// Main thread only; the jobs themselves run wherever the job manager runs them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

class cJob;

class cJobCategories
{
public:
    cJobCategories() = default;
    ~cJobCategories();
    cJobCategories(const cJobCategories&) = delete;
    cJobCategories& operator=(const cJobCategories&) = delete;

    // A capacity of 0 removes the category (after completing it).
    void Configure(uint32_t category, uint32_t capacity);
    uint32_t GetCapacity(uint32_t category) const;
    // Keeps a reference to the job; false for a null job or an unknown category.
    bool Assign(uint32_t category, cJob* job);
    // Waits for every job of the category, then releases them.
    void Complete(uint32_t category);
    size_t GetPendingCount(uint32_t category) const;

private:
    struct Category
    {
        uint32_t mCapacity = 0;
        std::deque<cJob*> mPending;
    };
    std::map<uint32_t, Category> mCategories;
};

// The program's categories (6: layout loads, 64 pending; 8: 32 pending; configured by the UI).
cJobCategories& GetJobCategories();
