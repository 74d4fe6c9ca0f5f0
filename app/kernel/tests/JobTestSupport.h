#pragma once
// Helpers of the job tests: a reference-counted object that notes its releases, an allocator
// that refuses chosen allocation tags and counts the others, and a manager set up the way the
// application sets up its main thread.

#include "app/kernel/JobManager.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/memory/IRefCount.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

class CountedObject : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // lives on the test's stack
    std::atomic<int32_t> mRefCount{1};
};

class RefusingAllocator : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t offset = 0) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (name && mRefused.count(name))
                return nullptr;
            ++mCounts[name ? name : ""];
        }
        void* block = Zo::GetDefaultCoreAllocator()->Alloc(size, name, flags, alignment, offset);
        if (block)
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mLive[block] = name ? name : "";
        }
        return block;
    }
    void* Alloc(size_t size, const char* name, int flags) override { return Alloc(size, name, flags, 16); }
    void Free(void* block, size_t size = 0) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mLive.erase(block);
        }
        Zo::GetDefaultCoreAllocator()->Free(block, size);
    }

    void Refuse(const char* tag) { std::lock_guard<std::mutex> lock(mMutex); mRefused.insert(tag); }
    void Allow(const char* tag) { std::lock_guard<std::mutex> lock(mMutex); mRefused.erase(tag); }
    int Count(const char* tag) { std::lock_guard<std::mutex> lock(mMutex); return mCounts[tag]; }
    // Blocks of the tag allocated and not yet freed.
    int Live(const char* tag)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        int live = 0;
        for (const auto& [block, name] : mLive)
            live += name == tag ? 1 : 0;
        return live;
    }

private:
    std::mutex mMutex;
    std::set<std::string> mRefused;
    std::map<std::string, int> mCounts;
    std::map<void*, std::string> mLive;
};

// A job whose function appends its tag to a shared trace.
struct TraceJobs
{
    std::mutex mMutex;
    std::string mTrace;

    static bool Note(cJob* job, void* self)
    {
        TraceJobs* trace = static_cast<TraceJobs*>(self);
        std::lock_guard<std::mutex> lock(trace->mMutex);
        trace->mTrace += static_cast<char>(job->mTag);
        return true;
    }
    std::string Get()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTrace;
    }
};
