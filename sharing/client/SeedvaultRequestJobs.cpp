/*
 * Turns the client's request messages into jobs and returns them through the common job interface,
 * each with one reference for the caller. The postcard and video jobs are made with new and get
 * that reference from Held; the telemetry job comes from its own Create, whose result is passed on
 * unchanged.
 */
#include "sharing/client/SeedvaultRequestJobs.h"

#include "sharing/client/PostcardJobs.h"
#include "sharing/client/TelemetryUploadJob.h"
#include "sharing/client/VideoUploadJobs.h"

namespace {

// A null job passes through uncounted, so callers see a failed allocation as null.
template <class T>
ISeedvaultJob* Held(T* job)
{
    if (job != nullptr) {
        job->AddRef();
    }
    return job;
}

// The image is left out, so both postcard jobs can share this.
cPostcardText TextOf(const cPostcardRequestMessage& request)
{
    return cPostcardText{request.mSenderEmail, request.mRecipientEmail, request.mMessageText, request.mLocale};
}

} // namespace

ISeedvaultJob* MakeTelemetryUploadJob(const void* bytes, uint32_t count, uint64_t sessionId)
{
    return cTelemetryUploadJob::Create(bytes, count, sessionId);
}

ISeedvaultJob* MakePostcardJob(const cPostcardRequestMessage& request)
{
    return Held(new cPostcardJob(request.mImage, TextOf(request)));
}

ISeedvaultJob* MakeTextPostcardJob(const cPostcardRequestMessage& request)
{
    return Held(new cTextPostcardJob(TextOf(request)));
}

ISeedvaultJob* MakeVideoLoginJob(const cVideoSignInRequestMessage& request)
{
    return Held(new cVideoLoginJob(request.mEmail, request.mPassword, request.mSource, request.mFlag));
}

ISeedvaultJob* MakeVideoUploadJob(const cVideoUploadRequestMessage& request)
{
    // The fields are matched by position and most are strings, so a swapped pair would still
    // compile.
    return Held(new cVideoUploadJob(cVideoUploadFields{request.mUserName, request.mClientId, request.mAuthToken,
                                                       request.mDeveloperKey, request.mSlug, request.mMovie,
                                                       request.mAtomEntry}));
}
