#pragma once
// The request jobs the content-sharing client makes from its messages (one reference for the
// caller; null when the pool is exhausted or the message names nothing to send).

#include "sharing/client/SeedvaultMessages.h"

#include <cstdint>

ISeedvaultJob* MakeTelemetryUploadJob(const void* bytes, uint32_t count, uint64_t sessionId);
ISeedvaultJob* MakePostcardJob(const cPostcardRequestMessage& request);
ISeedvaultJob* MakeTextPostcardJob(const cPostcardRequestMessage& request);
ISeedvaultJob* MakeVideoLoginJob(const cVideoSignInRequestMessage& request);
ISeedvaultJob* MakeVideoUploadJob(const cVideoUploadRequestMessage& request);
