/*
 * Answers the patcher's requests inside the test process, so a test decides when a reply arrives
 * and what it holds. The Create methods hand out jobs with one reference for the caller; SubmitJob
 * takes a second and queues them, but only in the patch mode. Nothing runs until the test calls
 * RunJobs, which answers a bootstrap job with a launcher info message and a download job with
 * bytes in its stream, then progress and result messages on the shared server.
 */
#pragma once
// A scripted stand-in for the web service and the content-sharing client of the patcher: a
// given bootstrap reply, and "downloads" of local fixture texts that resume at the end of
// the stream, with failure kinds and progress scripted per address.

#include "app/shell/patch/IPatchServices.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class FakePatchJob : public IPatchDownloadRequest
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    float GetFailureScore() const override { return mScore; }

    bool mBootstrap = false;
    std::u16string mFolder;
    std::string mUrl;
    LargeFileStream* mStream = nullptr;
    PatchRecord* mRecord = nullptr;
    float mScore = 0.0f;

private:
    // Starts at 0, so a new job has no owner until the first AddRef, which the Create methods make
    // before they return it.
    int32_t mRefCount = 0;
};

class FakePatchServices : public ISeedvaultClient, public IPatchWebRequests
{
public:
    explicit FakePatchServices(Zo::Messaging::MessageServer* server) : mServer(server) {}
    ~FakePatchServices() override
    {
        for (FakePatchJob* job : mQueue)
            job->Release();
    }

    bool SetProductName(const char* name) override
    {
        mProductName = name;
        return true;
    }
    void SetMode(uint32_t mode) override { mEnabled = mode == kSeedvaultPatchMode; }
    bool SubmitJob(ISeedvaultJob* job) override
    {
        if (!mEnabled || job == nullptr)
            return false;
        job->AddRef();
        // The cast holds because both Create methods make FakePatchJob objects; a job of another
        // class must not be submitted here.
        mQueue.push_back(static_cast<FakePatchJob*>(job));
        return true;
    }
    void SetPatching(bool patching) override { mPatching = patching; }
    void SetAccount(const std::string&, const std::string&) override {}

    ISeedvaultJob* CreateBootstrapRequest() override
    {
        auto* job = new FakePatchJob();
        job->AddRef();
        job->mBootstrap = true;
        return job;
    }
    IPatchDownloadRequest* CreatePatchDownloadRequest(const std::u16string& folder, const std::string& fileUrl,
                                                      LargeFileStream* stream, PatchRecord* record) override
    {
        auto* job = new FakePatchJob();
        job->AddRef();
        job->mFolder = folder;
        job->mUrl = fileUrl;
        job->mStream = stream;
        job->mRecord = record;
        return job;
    }

    // Runs every queued job once.
    void RunJobs()
    {
        // Swapped out first: a job submitted while a message is being handled goes into the fresh
        // queue and waits for the next call, and the loop's vector stays unchanged.
        std::vector<FakePatchJob*> jobs;
        jobs.swap(mQueue);
        for (FakePatchJob* job : jobs) {
            if (job->mBootstrap)
                SendBootstrap();
            else
                Download(job);
            job->Release();
        }
    }

    void SendBootstrap()
    {
        auto* message = new cLauncherInfoMessage();
        message->AddRef();
        message->mSuccess = mReplySuccess;
        // A copy, so a test may change mReply later without touching a reply already sent.
        message->mReply = std::make_shared<cBootstrapReply>(mReply);
        mServer->Send(kMsgLauncherInfo, message);
        message->Release();
    }

    void Download(FakePatchJob* job)
    {
        // An address without a fixture gets an empty text here, so its download succeeds with
        // nothing written.
        const std::string& content = mFiles[job->mUrl];
        const uint32_t kind = mFailureKind ? mFailureKind(job->mUrl, mAttempts[job->mUrl]) : 0;
        ++mAttempts[job->mUrl];
        auto* result = new cPatchDownloadResult();
        result->AddRef();
        // The result gets its own references to the job and the stream, since RunJobs drops the
        // queue's reference right after this call.
        job->AddRef();
        result->mRequest = job;
        job->mStream->AddRef();
        result->mStream = job->mStream;
        result->mRecord = job->mRecord;
        const size_t slash = job->mUrl.rfind('/');
        const std::string name = slash == std::string::npos ? job->mUrl : job->mUrl.substr(slash + 1);
        result->mLocalPath = job->mFolder + std::u16string(name.begin(), name.end());
        if (kind != 0) {
            // The score adds up on the job itself, so a job submitted again carries on from its
            // earlier sum.
            job->mScore += kind == 2 || kind == 7 ? 0.25f : kind == 6 ? 0.5f : 1.0f;
            result->mResultCode = kind;
        } else {
            uint64_t size = 0;
            job->mStream->GetSize64(size);
            // With 40 of 100 bytes in the stream, the 60 from offset 40 are appended and the
            // progress message carries 60, the new bytes and not the total. A stream that is
            // already long enough gets no bytes and no progress message, yet succeeds.
            if (size < content.size()) {
                job->mStream->SetPosition64(0, 2);
                job->mStream->Write(content.data() + size, uint32_t(content.size() - size));
                auto* progress = new OV::MessageBasicRC(kMessageDownloadProgress);
                progress->AddRef();
                progress->SetUInt64(0, content.size() - size);
                mServer->Send(kMessageDownloadProgress, progress);
                progress->Release();
            }
            result->mSuccess = true;
        }
        mServer->Send(kMessagePatchDownloadResult, result);
        result->Release();
    }

    Zo::Messaging::MessageServer* mServer;
    cBootstrapReply mReply;
    bool mReplySuccess = true;
    std::map<std::string, std::string> mFiles;
    // (address, attempt from 0) → failure kind, 0 for success.
    std::function<uint32_t(const std::string&, int)> mFailureKind;
    std::map<std::string, int> mAttempts;
    std::string mProductName;
    bool mEnabled = false;
    bool mPatching = false;
    std::vector<FakePatchJob*> mQueue;
};
