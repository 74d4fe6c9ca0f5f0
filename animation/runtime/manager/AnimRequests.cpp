/*
 * Loads animation files in the background and moves them into the shared animation cache.
 * RequestAnimation opens a record and submits a job that reads its stream into memory; the job and
 * the open record then sit together in mPendingLoads under the animation id. ProcessFinishedLoads
 * later parses the finished bytes, stores the animation and ends the entry, while
 * CancelAnimationRequest ends it without parsing. Both finish in RemovePending, which must not run
 * before the job has stopped, because the job reads from the record's stream.
 */
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimReader.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/resources/ResourceRecords.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/SharedPointer.h"
#include "app/kernel/IJobManager.h"
#include "app/resources/IDatabase.h"

namespace {

constexpr const char* kBufferName = "Anim/BackgroundLoading/SharedPointer";
constexpr const char* kStreamName = "Anim/BackgroundLoading/MemoryStream";

// A cancelled job counts as finished too, so callers that need bytes must still check GetResult.
bool IsFinished(cJob* job)
{
    const int32_t state = job->GetState();
    return state == kJobDone || state == kJobCancelled;
}

// The job calls this to let go of its result; it gives back the reference BackgroundLoadJob took
// on the memory stream.
void ReleaseLoadResult(void* result)
{
    static_cast<Zo::IO::MemoryStream*>(result)->Release();
}

// The job body: every byte of the stream into a memory stream set as the job's result. An
// unknown size, a failed read or one that returns no bytes before the end leaves no result.
bool BackgroundLoadJob(cJob* job, void* userData)
{
    auto* stream = static_cast<Zo::IO::IStream*>(userData);
    const uint32_t size = stream->GetSize();
    if (size == Zo::IO::kSizeTypeError)
        return true;
    Zo::IO::SharedPointer* buffer = Zo::IO::SharedPointer::Create(size, nullptr, kBufferName, kBufferName);
    if (!buffer)
        return true;
    buffer->AddRef();
    // The stream may have been read before, so the copy starts from its beginning.
    stream->SetPosition(0);
    uint32_t done = 0;
    while (done < size)
    {
        // A read may return fewer bytes than asked: for 100 bytes, a first read of 60 leaves done
        // at 60 and the next asks for 40 at offset 60.
        const uint32_t read = stream->Read(static_cast<uint8_t*>(buffer->GetPointer()) + done, size - done);
        if (read == 0 || read == Zo::IO::kSizeTypeError)
            break;
        done += read;
    }
    // Only a complete copy becomes a result. After a break done is below size, and the missing
    // result is how the other methods recognise a failed load.
    if (done == size)
    {
        auto* bytes = new Zo::IO::MemoryStream(buffer, size, kStreamName);
        bytes->AddRef();
        job->SetResultWith(bytes, &ReleaseLoadResult);
    }
    // Ends this function's own hold on the buffer, after a complete copy and after a short one.
    buffer->Release();
    return true;
}

} // namespace

bool StartBackgroundLoad(Zo::IO::IStream* stream, cJob** job)
{
    IJobManager* jobs = GetJobManager();
    cJob* made = nullptr;
    if (!stream || !jobs || !jobs->CreateJob(&made) || !made)
        return false;
    // This reference goes to the caller through *job; for a pending load, RemovePending gives it
    // back.
    made->AddRef();
    made->mFunction = &BackgroundLoadJob;
    made->mUserData = stream;
    // Any thread may read the bytes: the general job threads, or the main thread's queue when
    // it has time.
    made->mClassMask = kJobClassAny;
    made->mName = "Anim/BackgroundLoading";
    // The function, stream and class mask are set before this call, since the job may start on
    // another thread as soon as it is submitted.
    made->Submit();
    if (*job)
        (*job)->Release();
    *job = made;
    return true;
}

void cCreatureAnimManager::RemovePending(std::map<uint32_t, PendingLoad>::iterator entry)
{
    // A copy is taken because the erase destroys the entry. The job is let go before the record
    // closes, as the job's user data is that record's stream.
    PendingLoad load = entry->second;
    mPendingLoads.erase(entry);
    if (load.job)
    {
        // The job has finished or been cancelled: its bytes go now.
        load.job->SetResultWith(nullptr, nullptr);
        load.job->Release();
    }
    if (load.record)
        CloseResource(load.record);
}

void cCreatureAnimManager::RequestAnimation(uint32_t id)
{
    // An animation that is resident or already on its way needs no second job, so repeated
    // requests cost one look-up.
    if (FindCachedAnimation(id) || mPendingLoads.count(id))
        return;
    IDatabaseRecord* record = OpenResource({id, kAnimationResourceType, 0});
    if (!record)
        return;
    cJob* job = nullptr;
    if (!StartBackgroundLoad(record->GetStream(), &job))
    {
        // No pending entry exists yet to own the record, so it is closed here.
        CloseResource(record);
        return;
    }
    mPendingLoads[id] = {job, record};
}

void cCreatureAnimManager::RequestListAnimations(uint32_t listId, const uint32_t* choiceIndex)
{
    const AnimListEntry* entry = FindAnimList(listId);
    if (!entry)
        return;
    // A null choiceIndex requests every choice; an index past the last choice matches none and
    // requests nothing.
    for (uint32_t i = 0; i < entry->mChoices.size(); ++i)
        if (!choiceIndex || *choiceIndex == i)
            for (const AnimListAnimation& animation : entry->mChoices[i].animations)
                RequestAnimation(animation.id);
}

void cCreatureAnimManager::CancelAnimationRequest(uint32_t id)
{
    const auto entry = mPendingLoads.find(id);
    if (entry == mPendingLoads.end())
        return;
    // A running job must stop before RemovePending closes the record it reads from.
    if (entry->second.job && !IsFinished(entry->second.job))
        entry->second.job->Cancel(true);
    RemovePending(entry);
}

void cCreatureAnimManager::ProcessFinishedLoads()
{
    for (auto entry = mPendingLoads.begin(); entry != mPendingLoads.end();)
    {
        cJob* job = entry->second.job;
        // A job that ended without a result keeps its entry, so RequestAnimation starts no new job
        // for that id until the entry is cancelled.
        if (!IsFinished(job) || !job->GetResult())
        {
            ++entry;
            continue;
        }
        job->Wait();
        const uint32_t id = entry->first;
        CreatureAnimGlobals* globals = GetAnimGlobals();
        // The animation may have been loaded by another path in the meantime; the bytes are then
        // dropped unparsed.
        if (globals && !FindCachedAnimation(id))
        {
            if (cAnimation* animation = ReadAnimationFromMemory(static_cast<Zo::IO::MemoryStream*>(job->GetResult()), id))
            {
                animation->AddRef();
                cAnimation*& slot = globals->animationCache[id];
                if (slot)
                {
                    // The old animation's size leaves the total before the new one's is added; the
                    // minimum keeps the unsigned total from wrapping below zero.
                    globals->cachedBytes -= std::min(globals->cachedBytes, slot->BlockSize());
                    slot->Release();
                }
                slot = animation;
                globals->cachedBytes += animation->BlockSize();
            }
        }
        // The next position is taken first, because RemovePending erases the current one; erasing
        // from a map leaves its other iterators valid.
        auto next = std::next(entry);
        RemovePending(entry);
        entry = next;
    }
}

Zo::IO::MemoryStream* cCreatureAnimManager::GetPendingLoadData(uint32_t id, bool wait)
{
    const auto entry = mPendingLoads.find(id);
    if (entry == mPendingLoads.end())
        return nullptr;
    cJob* job = entry->second.job;
    if (!wait && !IsFinished(job))
        return nullptr;
    job->Wait();
    // The stream still belongs to the job, so the pointer is good only until the entry is removed.
    return static_cast<Zo::IO::MemoryStream*>(job->GetResult());
}

cAnimation* cCreatureAnimManager::LoadListAnimations(uint32_t listId)
{
    const AnimListEntry* entry = FindAnimList(listId);
    if (!entry)
        return nullptr;
    cAnimation* last = nullptr;
    // Loads synchronously, one after the other; the return value is what the last call gave,
    // whatever the earlier ones did.
    for (const AnimListChoice& choice : entry->mChoices)
        for (const AnimListAnimation& animation : choice.animations)
            last = LoadAnimationCached(nullptr, animation.id, nullptr);
    return last;
}

void cCreatureAnimManager::FlushAnimations()
{
    FlushLoadedAnimations();
}
