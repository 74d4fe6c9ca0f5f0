#pragma once
// JobScheduler: runs jobs on the SDK's idle. Jobs without delay wait in the immediate list,
// delayed ones in the timed list sorted by due time (stable for equal times); jobs scheduled
// while a run is in progress wait in the pending list until the run ends. A job due at tick
// T runs in the first run at a tick later than T. Job numbers run from 1 to 0x7FFFFFF.

#include "Core/VardaSDK/include/VardaSDK/Idler.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"

#include <cstddef>

namespace Varda {

class JobScheduler final : public Idler
{
public:
    JobScheduler() = default;
    ~JobScheduler() override;
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Takes the job (from NewJob); returns its id with bit 27 set when delayed, 0 when job is null.
    JobId scheduleJob(Job* job, const void* owner, uint32_t delayMs, JobId id = 0);
    template <class C>
    JobId scheduleMethod(C* object, void (C::*member)(), const void* owner, uint32_t delayMs);
    template <class C>
    JobId scheduleMethod(C* object, void (C::*member)(uint32_t), uint32_t argument, const void* owner, uint32_t delayMs);
    JobId scheduleFunction(void (*function)(uint32_t), uint32_t argument, const void* owner, uint32_t delayMs);

    // Destroys the first job of id without cancel; false when none (or it is executing).
    bool removeJob(JobId id);
    void cancelByAssociation(const void* object, uint32_t error);
    void removeByAssociation(const void* object);
    void cancelJobsOfConnection(const void* connection, uint32_t error);
    Job* getJob(JobId id) const;
    RpcJobBase* findRpcJob(const void* connection, uint32_t messageId) const;
    bool associateJob(JobId id, const void* object);
    JobId reserveId();
    // Unlinks a waiting job and runs it now (a reply completing an RPC job); false when absent.
    bool runJobNow(Job* job);

    void run(uint32_t now);
    void idle(uint32_t now, uint32_t) override { run(now); }
    size_t countJobs() const;

private:
    struct List
    {
        Job* mHead = nullptr;
        Job* mTail = nullptr;
    };
    static void pushBack(List& list, Job* job);
    static void insertTimed(List& list, Job* job);
    static void unlink(List& list, Job* job);
    List* listOf(Job* job);
    template <class Match>
    void sweep(Match match, bool callCancel, uint32_t error, bool all);
    void runOne(List& list, Job* job);

    List mImmediate;
    List mTimed;
    List mPending;
    bool mRunning = false;
    uint32_t mNextId = 1;
};

namespace JobDetail {

template <class C>
class MethodJob final : public Job
{
public:
    MethodJob(C* object, void (C::*member)()) : mObject(object), mMember(member) {}
    void execute() override { (mObject->*mMember)(); }

private:
    C* mObject;
    void (C::*mMember)();
};

template <class C>
class MethodArgJob final : public Job
{
public:
    MethodArgJob(C* object, void (C::*member)(uint32_t), uint32_t argument)
        : mObject(object), mMember(member), mArgument(argument)
    {}
    void execute() override { (mObject->*mMember)(mArgument); }

private:
    C* mObject;
    void (C::*mMember)(uint32_t);
    uint32_t mArgument;
};

} // namespace JobDetail

template <class C>
JobId JobScheduler::scheduleMethod(C* object, void (C::*member)(), const void* owner, uint32_t delayMs)
{
    return scheduleJob(NewJob<JobDetail::MethodJob<C>>(object, member), owner, delayMs);
}

template <class C>
JobId JobScheduler::scheduleMethod(C* object, void (C::*member)(uint32_t), uint32_t argument, const void* owner,
                                   uint32_t delayMs)
{
    return scheduleJob(NewJob<JobDetail::MethodArgJob<C>>(object, member, argument), owner, delayMs);
}

} // namespace Varda
