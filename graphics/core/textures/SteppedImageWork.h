#pragma once
// Image work done in steps (DXT compression, mip chains): run here to the end, or queued as a
// general job that takes steps until the last. When the work ends its result goes to the job
// (when there is one) and its completion message, when it has one, is posted with its data.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

namespace Zo::Messaging {
class IMessageRC;
}

class cJob;

namespace OV::Graphics {

class cSteppedImageWork : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // A new work holds one reference; data (a reference taken) goes with message messageId.
    cSteppedImageWork(uint32_t messageId, Zo::Messaging::IMessageRC* data);
    ~cSteppedImageWork() override;
    cSteppedImageWork(const cSteppedImageWork&) = delete;
    cSteppedImageWork& operator=(const cSteppedImageWork&) = delete;

    // With a message id, queues the work as a job called name and answers whether it could be
    // queued (a job manager made a job); without one, runs every step here, ends the work and
    // answers Succeeded(). Takes over the caller's reference either way.
    static bool Run(cSteppedImageWork* work, const char* name);
    // Queues the work as a job called name whatever its message id and hands the job out with
    // a reference (for the caller to cancel or wait for); null when no job could be made.
    // Takes over the caller's reference either way.
    static cJob* Queue(cSteppedImageWork* work, const char* name);

protected:
    // One step; true when the last is done.
    virtual bool Step() = 0;
    // Whether the work did what it was asked (the job's success); asked once it has ended.
    virtual bool Succeeded() const { return true; }
    // What the job hands on as its result.
    virtual Zo::COM::IRefCount* Result() const = 0;

private:
    static bool JobStep(cJob* job, void* data);
    void End(cJob* job);

    uint32_t mMessageId = 0;
    Zo::Messaging::IMessageRC* mData = nullptr;
};

} // namespace OV::Graphics
