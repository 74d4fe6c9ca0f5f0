// Job throughput: empty jobs, and jobs that depend on other jobs, on 1, 2, 4 and 8 job threads,
// next to a plain std::thread pool doing the same work in the same run (and, for dependencies,
// the same pool running a graph built the job manager's way).

#include "app/kernel/JobManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kJobs = 1000;
constexpr int kRoots = 10; // with dependencies: every job waits for one of the roots

bool Empty(cJob*, void*)
{
    return true;
}

void RunJobManager(benchmark::State& state, bool withDependencies)
{
    const int threads = static_cast<int>(state.range(0));
    cJobManager manager;
    manager.Init((1u << threads) - 1, nullptr);
    std::vector<cJob*> roots;
    for (auto _ : state)
    {
        cJob* last = nullptr;
        manager.CreateJob(&last);
        last->mClassMask = kJobClassGeneral;
        roots.clear();
        if (withDependencies)
            for (int i = 0; i < kRoots; ++i)
            {
                cJob* root = nullptr;
                manager.CreateJob(&root);
                root->mFunction = &Empty;
                root->mClassMask = kJobClassGeneral;
                roots.push_back(root);
            }
        for (int i = 0; i < kJobs; ++i)
        {
            cJob* job = nullptr;
            manager.CreateJob(&job);
            job->mFunction = &Empty;
            job->mClassMask = kJobClassGeneral;
            if (withDependencies)
                job->AddDependency(roots[i % kRoots]);
            last->AddDependency(job);
            job->Submit();
            job->Release();
        }
        for (cJob* root : roots)
        {
            root->Submit();
            root->Release();
        }
        last->Submit();
        last->Wait();
        last->Release();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
    manager.Shutdown();
}

// The reference: a queue of std::function under one mutex, served by plain threads.
class PlainPool
{
public:
    explicit PlainPool(int threads)
    {
        for (int i = 0; i < threads; ++i)
            mThreads.emplace_back([this] { Serve(); });
    }
    ~PlainPool()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        for (auto& thread : mThreads)
            thread.join();
    }
    void Post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mTasks.push_back(std::move(task));
        }
        mWake.notify_one();
    }

private:
    void Serve()
    {
        for (;;)
        {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mWake.wait(lock, [this] { return mStop || !mTasks.empty(); });
                if (mTasks.empty())
                    return;
                task = std::move(mTasks.front());
                mTasks.pop_front();
            }
            task();
        }
    }
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mTasks;
    std::vector<std::thread> mThreads;
    bool mStop = false;
};

void RunPlainPool(benchmark::State& state, bool withDependencies)
{
    PlainPool pool(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::atomic<int> left{kJobs};
        std::mutex doneMutex;
        std::condition_variable done;
        auto finish = [&] {
            if (left.fetch_sub(1) == 1)
            {
                std::lock_guard<std::mutex> lock(doneMutex);
                done.notify_one();
            }
        };
        if (withDependencies)
        {
            // Each root posts its dependents when it has run.
            for (int r = 0; r < kRoots; ++r)
                pool.Post([&, r] {
                    for (int i = r; i < kJobs; i += kRoots)
                        pool.Post(finish);
                });
        }
        else
            for (int i = 0; i < kJobs; ++i)
                pool.Post(finish);
        std::unique_lock<std::mutex> lock(doneMutex);
        done.wait(lock, [&] { return left.load() == 0; });
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

// A second reference for jobs with dependencies, in the job manager's shape: the calling thread
// builds the whole graph (each task with a count of what it waits for and a list of what waits
// for it, made with new), posts the roots and waits for the last task; the pool's threads post
// a task once its count reaches zero. The pool above does less: its roots post their dependents
// themselves, so on one thread nothing crosses between threads and nothing is counted.
struct GraphTask
{
    std::atomic<int> mWaiting{0};
    std::vector<GraphTask*> mDependents;
};

void RunPlainGraph(benchmark::State& state)
{
    PlainPool pool(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<GraphTask>> tasks;
        tasks.reserve(kJobs + kRoots + 1);
        auto make = [&tasks] {
            tasks.push_back(std::make_unique<GraphTask>());
            return tasks.back().get();
        };
        GraphTask* last = make();
        GraphTask* roots[kRoots];
        for (GraphTask*& root : roots)
            root = make();
        auto depend = [](GraphTask* dependent, GraphTask* prerequisite) {
            prerequisite->mDependents.push_back(dependent);
            dependent->mWaiting.fetch_add(1, std::memory_order_relaxed);
        };
        for (int i = 0; i < kJobs; ++i)
        {
            GraphTask* task = make();
            depend(task, roots[i % kRoots]);
            depend(last, task);
        }
        std::mutex doneMutex;
        std::condition_variable done;
        bool finished = false;
        std::function<void(GraphTask*)> run = [&](GraphTask* task) {
            if (task == last)
            {
                std::lock_guard<std::mutex> lock(doneMutex);
                finished = true;
                done.notify_one();
                return;
            }
            for (GraphTask* dependent : task->mDependents)
                if (dependent->mWaiting.fetch_sub(1, std::memory_order_acq_rel) == 1)
                    pool.Post([&run, dependent] { run(dependent); });
        };
        for (GraphTask* root : roots)
            pool.Post([&run, root] { run(root); });
        std::unique_lock<std::mutex> lock(doneMutex);
        done.wait(lock, [&] { return finished; });
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

void BM_JobManagerEmpty(benchmark::State& state) { RunJobManager(state, false); }
void BM_JobManagerDependencies(benchmark::State& state) { RunJobManager(state, true); }
void BM_PlainPoolEmpty(benchmark::State& state) { RunPlainPool(state, false); }
void BM_PlainPoolDependencies(benchmark::State& state) { RunPlainPool(state, true); }
void BM_PlainGraphDependencies(benchmark::State& state) { RunPlainGraph(state); }

BENCHMARK(BM_JobManagerEmpty)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_PlainPoolEmpty)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_JobManagerDependencies)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_PlainPoolDependencies)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_PlainGraphDependencies)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
