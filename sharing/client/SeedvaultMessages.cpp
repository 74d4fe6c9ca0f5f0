/*
 * Holds the lifetime rules of the messages: the job result and job messages keep counted
 * references to what they carry, and the two video request messages wipe their password or token
 * when destroyed.
 */
#include "sharing/client/SeedvaultMessages.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/text/TextUtil.h"
#include "sharing/ISeedvaultClient.h"

// The references are taken through the copied record, whose pointers stay unchanged until the
// destructor releases them. Either pointer may be null.
cJobResultMessage::cJobResultMessage(const HTTPJob& record) : mRecord(record)
{
    if (mRecord.mRequest != nullptr) {
        mRecord.mRequest->AddRef();
    }
    if (mRecord.mResponse != nullptr) {
        mRecord.mResponse->AddRef();
    }
}

cJobResultMessage::~cJobResultMessage()
{
    if (mRecord.mRequest != nullptr) {
        mRecord.mRequest->Release();
    }
    if (mRecord.mResponse != nullptr) {
        mRecord.mResponse->Release();
    }
}

cVideoSignInRequestMessage::~cVideoSignInRequestMessage()
{
    Zo::TextUtil::WipeString(mPassword);
}

cVideoUploadRequestMessage::~cVideoUploadRequestMessage()
{
    Zo::TextUtil::WipeString(mAuthToken);
}

cJobMessage::cJobMessage(ISeedvaultJob* job) : mJob(job)
{
    if (mJob != nullptr) {
        mJob->AddRef();
    }
}

cJobMessage::~cJobMessage()
{
    if (mJob != nullptr) {
        mJob->Release();
    }
}
