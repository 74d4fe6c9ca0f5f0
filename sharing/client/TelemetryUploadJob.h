#pragma once
// The upload of one recorded telemetry block: a raw POST of the block to the telemetry
// endpoint with Content-Type "application/octet-stream", Content-Length and Game-Session-ID
// (decimal), in that order; the reply is discarded and the job always succeeds.

#include "sharing/client/SeedvaultJobBase.h"

#include <cstdint>

namespace Zo::IO {
class IStream;
}

class cTelemetryUploadJob final : public tSeedvaultJob<cTelemetryUploadJob>
{
public:
    static constexpr uint32_t kType = 0x046D496A;

    // stream: the recorded block (a reference is taken); it is sent from position 0.
    cTelemetryUploadJob(Zo::IO::IStream* stream, uint64_t sessionId);
    // A job over a copy of the bytes; null for no bytes or when the pool is exhausted.
    static cTelemetryUploadJob* Create(const void* bytes, uint32_t count, uint64_t sessionId);

    uint32_t GetType() override { return kType; }
    bool BuildRequest(HTTPRequest** out) override;
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue& queue) override;

private:
    friend class tSeedvaultJob<cTelemetryUploadJob>;
    ~cTelemetryUploadJob() override;

    Zo::IO::IStream* mStream; // counted
    uint64_t mSessionId;
};
