/*
 * Drives a work object through Step until it reports the end, either in a loop inside Run or
 * through a job whose function is JobStep. Both ways finish in End and give back the caller's
 * reference.
 */
#include "graphics/core/textures/SteppedImageWork.h"

#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/messaging/MessageRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"

namespace OV::Graphics {

cSteppedImageWork::cSteppedImageWork(uint32_t messageId, Zo::Messaging::IMessageRC* data)
    : tCounted(1), mMessageId(messageId), mData(data)
{
    if (mData)
        mData->AddRef();
}

cSteppedImageWork::~cSteppedImageWork()
{
    if (mData)
        mData->Release();
}

void cSteppedImageWork::End(cJob* job)
{
    // The job gets its result before the message is posted, so a receiver of the message finds it
    // already set.
    if (job)
        job->SetResult(Result());
    if (mMessageId)
        PostBasicMessage(GetMessageManager(), mMessageId, mData);
}

bool cSteppedImageWork::JobStep(cJob* job, void* data)
{
    auto* work = static_cast<cSteppedImageWork*>(data);
    if (work->Step())
    {
        work->End(job);
        return work->Succeeded();
    }
    // One step is taken per call; the job is then continued with the same function and work.
    return job->SetContinuation(&JobStep, work);
}

cJob* cSteppedImageWork::Queue(cSteppedImageWork* work, const char* name)
{
    IJobManager* jobs = GetJobManager();
    cJob* job = nullptr;
    if (!jobs || !jobs->CreateJob(&job) || !job)
    {
        work->Release();
        return nullptr;
    }
    job->mFunction = &JobStep;
    job->mUserData = work;
    job->mAttachment = work;
    job->mName = name;
    job->mClassMask = kJobClassGeneral;
    job->Submit();
    work->Release();
    return job;
}

bool cSteppedImageWork::Run(cSteppedImageWork* work, const char* name)
{
    if (work->mMessageId)
    {
        cJob* job = Queue(work, name);
        if (!job)
            return false;
        job->Release();
        return true;
    }
    while (!work->Step())
    {
    }
    // Asked before Release, which may destroy the work.
    const bool ok = work->Succeeded();
    work->End(nullptr);
    work->Release();
    return ok;
}

} // namespace OV::Graphics
