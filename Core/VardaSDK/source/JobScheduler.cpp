#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"

#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {

namespace {

class FunctionJob final : public Job
{
public:
    FunctionJob(void (*function)(uint32_t), uint32_t argument) : mFunction(function), mArgument(argument) {}
    void execute() override { mFunction(mArgument); }

private:
    void (*mFunction)(uint32_t);
    uint32_t mArgument;
};

} // namespace

JobScheduler::~JobScheduler()
{
    for (List* list : {&mImmediate, &mTimed, &mPending})
        while (Job* job = list->mHead) {
            unlink(*list, job);
            DestroyJob(job);
        }
}

void JobScheduler::pushBack(List& list, Job* job)
{
    job->mNext = nullptr;
    job->mPrevious = list.mTail;
    if (list.mTail)
        list.mTail->mNext = job;
    else
        list.mHead = job;
    list.mTail = job;
}

void JobScheduler::insertTimed(List& list, Job* job)
{
    // After every job whose due time is not later (signed differences: the tick wraps).
    Job* after = list.mTail;
    while (after && int32_t(job->mDueTime - after->mDueTime) < 0)
        after = after->mPrevious;
    job->mPrevious = after;
    job->mNext = after ? after->mNext : list.mHead;
    if (job->mNext)
        job->mNext->mPrevious = job;
    else
        list.mTail = job;
    if (after)
        after->mNext = job;
    else
        list.mHead = job;
}

void JobScheduler::unlink(List& list, Job* job)
{
    if (job->mPrevious)
        job->mPrevious->mNext = job->mNext;
    else
        list.mHead = job->mNext;
    if (job->mNext)
        job->mNext->mPrevious = job->mPrevious;
    else
        list.mTail = job->mPrevious;
    job->mPrevious = job->mNext = nullptr;
}

JobScheduler::List* JobScheduler::listOf(Job* job)
{
    for (List* list : {&mImmediate, &mTimed, &mPending})
        for (Job* j = list->mHead; j; j = j->mNext)
            if (j == job)
                return list;
    return nullptr;
}

JobId JobScheduler::reserveId()
{
    const JobId id = mNextId;
    mNextId = mNextId >= 0x7FFFFFFu ? 1u : mNextId + 1;
    return id;
}

JobId JobScheduler::scheduleJob(Job* job, const void* owner, uint32_t delayMs, JobId id)
{
    if (!job)
        return kInvalidJobId;
    if (owner)
        job->mOwner = owner;
    if ((job->mId & kJobIdMask) == 0)
        job->mId = (id & kJobIdMask) ? (id & kJobIdMask & ~kJobDelayedBit) : reserveId();
    if (delayMs != 0) {
        job->mDueTime = KeldTick() + delayMs;
        job->mHasDueTime = true;
        job->mId |= kJobDelayedBit;
        if (mRunning)
            pushBack(mPending, job);
        else
            insertTimed(mTimed, job);
    } else {
        job->mHasDueTime = false;
        job->mId &= ~kJobDelayedBit;
        pushBack(mRunning ? mPending : mImmediate, job);
    }
    return job->mId;
}

JobId JobScheduler::scheduleFunction(void (*function)(uint32_t), uint32_t argument, const void* owner, uint32_t delayMs)
{
    return scheduleJob(NewJob<FunctionJob>(function, argument), owner, delayMs);
}

template <class Match>
void JobScheduler::sweep(Match match, bool callCancel, uint32_t error, bool all)
{
    for (List* list : {&mImmediate, &mTimed, &mPending}) {
        Job* job = list->mHead;
        while (job) {
            Job* next = job->mNext;
            if (!job->mExecuting && match(job)) {
                if (callCancel) {
                    job->mExecuting = true;
                    job->cancel(error);
                    job->mExecuting = false;
                }
                // The cancel may have changed the lists: find the job again.
                next = job->mNext;
                if (List* holder = listOf(job)) {
                    unlink(*holder, job);
                    DestroyJob(job);
                }
                if (!all)
                    return;
                job = next;
                continue;
            }
            job = next;
        }
    }
}

bool JobScheduler::removeJob(JobId id)
{
    if ((id & kJobIdMask) == 0)
        return false;
    bool found = false;
    sweep([&](Job* job) { return found = SameJobId(job->mId, id); }, false, 0, false);
    return found;
}

void JobScheduler::cancelByAssociation(const void* object, uint32_t error)
{
    sweep([&](Job* job) { return job->isAssociatedWith(object); }, true, error, true);
}

void JobScheduler::removeByAssociation(const void* object)
{
    sweep([&](Job* job) { return job->isAssociatedWith(object); }, false, 0, true);
}

void JobScheduler::cancelJobsOfConnection(const void* connection, uint32_t error)
{
    sweep(
        [&](Job* job) {
            RpcJobBase* rpc = job->asRpcJob();
            return rpc && rpc->getConnection() == connection;
        },
        true, error, true);
}

Job* JobScheduler::getJob(JobId id) const
{
    for (const List* list : {&mImmediate, &mTimed, &mPending})
        for (Job* job = list->mHead; job; job = job->mNext)
            if (SameJobId(job->mId, id))
                return job;
    return nullptr;
}

RpcJobBase* JobScheduler::findRpcJob(const void* connection, uint32_t messageId) const
{
    for (const List* list : {&mImmediate, &mTimed, &mPending})
        for (Job* job = list->mHead; job; job = job->mNext)
            if (RpcJobBase* rpc = job->asRpcJob())
                if (rpc->getConnection() == connection && rpc->getMessageId() == messageId)
                    return rpc;
    return nullptr;
}

bool JobScheduler::associateJob(JobId id, const void* object)
{
    Job* job = getJob(id);
    RpcJobBase* rpc = job ? job->asRpcJob() : nullptr;
    if (!rpc)
        return false;
    rpc->setAssociatedObject(object);
    return true;
}

void JobScheduler::runOne(List& list, Job* job)
{
    unlink(list, job);
    job->mExecuting = true;
    job->execute();
    job->mExecuting = false;
    DestroyJob(job);
}

bool JobScheduler::runJobNow(Job* job)
{
    List* list = job ? listOf(job) : nullptr;
    if (!list || job->mExecuting)
        return false;
    const bool running = mRunning;
    mRunning = true;
    runOne(*list, job);
    mRunning = running;
    if (!mRunning)
        while (Job* pending = mPending.mHead) {
            unlink(mPending, pending);
            pending->mHasDueTime ? insertTimed(mTimed, pending) : pushBack(mImmediate, pending);
        }
    return true;
}

void JobScheduler::run(uint32_t now)
{
    if (mRunning)
        return;
    mRunning = true;
    while (Job* job = mImmediate.mHead)
        runOne(mImmediate, job);
    while (Job* job = mTimed.mHead) {
        if (int32_t(now - job->mDueTime) <= 0)
            break;
        runOne(mTimed, job);
    }
    while (Job* job = mPending.mHead) {
        unlink(mPending, job);
        if (job->mHasDueTime)
            insertTimed(mTimed, job);
        else
            pushBack(mImmediate, job);
    }
    mRunning = false;
}

size_t JobScheduler::countJobs() const
{
    size_t n = 0;
    for (const List* list : {&mImmediate, &mTimed, &mPending})
        for (Job* job = list->mHead; job; job = job->mNext)
            ++n;
    return n;
}

} // namespace Varda
