#include "sharing/client/TelemetryUploadJob.h"

#include "sharing/client/SeedvaultEndpoints.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/NullStream.h"

#include <string>

cTelemetryUploadJob::cTelemetryUploadJob(Zo::IO::IStream* stream, uint64_t sessionId)
    : mStream(stream), mSessionId(sessionId)
{
    if (mStream != nullptr) {
        mStream->AddRef();
    }
}

cTelemetryUploadJob::~cTelemetryUploadJob()
{
    if (mStream != nullptr) {
        mStream->Release();
    }
}

cTelemetryUploadJob* cTelemetryUploadJob::Create(const void* bytes, uint32_t count, uint64_t sessionId)
{
    if (bytes == nullptr || count == 0) {
        return nullptr;
    }
    auto* stream = new Zo::IO::MemoryStream(const_cast<void*>(bytes), count, false);
    stream->AddRef();
    auto* job = new cTelemetryUploadJob(stream, sessionId);
    stream->Release();
    if (job != nullptr) {
        job->AddRef();
    }
    return job;
}

bool cTelemetryUploadJob::BuildRequest(HTTPRequest** out)
{
    if (out == nullptr || mStream == nullptr) {
        return false;
    }
    const uint32_t size = mStream->GetSize();
    if (size == Zo::IO::kSizeTypeError || size > 0x7FFFFFFFu || !mStream->SetPosition(0)) {
        return false;
    }
    auto* discard = new Zo::IO::NullStream();
    discard->AddRef();
    HTTPRequest* request = nullptr;
    const bool made = CreateHTTPRequest(SeedvaultUrl::Get(SeedvaultUrl::kTelemetry).c_str(), discard, &request);
    discard->Release();
    if (!made) {
        return false;
    }
    request->SetMethod(kHTTPMethodPost);
    request->SetBodyStream(mStream);
    request->GetHeaders().Add("Content-Type", "application/octet-stream");
    request->GetHeaders().Add("Content-Length", std::to_string(int32_t(size)));
    request->GetHeaders().Add("Game-Session-ID", std::to_string(mSessionId));
    request->mResponseHeadHook = GetSeedvaultResponseHook();
    *out = request;
    return true;
}

bool cTelemetryUploadJob::OnComplete(int32_t /*status*/, const HTTPJob* /*worker*/, ISeedvaultJobQueue& /*queue*/)
{
    return true;
}
