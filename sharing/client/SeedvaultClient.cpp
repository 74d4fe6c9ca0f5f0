#include "sharing/client/SeedvaultClient.h"

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/text/TextUtil.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"

cSeedvaultClient::cSeedvaultClient()
    : mHttp(new HTTPClient())
{
    mHttp->AddRef();
}

cSeedvaultClient::~cSeedvaultClient()
{
    Shutdown();
    mHttp->Release();
    Zo::TextUtil::WipeString(mAccountPassword);
}

bool cSeedvaultClient::Init()
{
    if (mInitialized) {
        return true;
    }
    mHttp->SetListener(&cSeedvaultClient::Listener, this);
    mInitialized = mHttp->Init();
    return mInitialized;
}

void cSeedvaultClient::Shutdown()
{
    if (mInitialized) {
        mHttp->CancelAll(true, 5000);
        mHttp->Shutdown();
        mInitialized = false;
    }
    std::vector<Finished> finished;
    {
        std::lock_guard<std::mutex> lock(mFinishedGuard);
        finished.swap(mFinished);
    }
    for (Finished& done : finished) {
        if (done.mRequest != nullptr) {
            done.mRequest->Release();
        }
        if (done.mResponse != nullptr) {
            done.mResponse->Release();
        }
    }
    for (auto& [id, job] : mRunning) {
        job->Release();
    }
    mRunning.clear();
    for (ISeedvaultJob* job : mWaiting) {
        job->Release();
    }
    mWaiting.clear();
}

bool cSeedvaultClient::SetProductName(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    mProductName = name;
    return true;
}

void cSeedvaultClient::SetMode(uint32_t mode)
{
    const bool wasConnected = IsConnectedMode(mMode);
    mMode = mode;
    mEnabled = IsConnectedMode(mode);
    if (!wasConnected && mEnabled) {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
            auto* message = new OV::MessageBasicRC(kMsgSeedvaultConnected, 0);
            message->AddRef();
            server->Send(kMsgSeedvaultConnected, message);
            message->Release();
        }
    }
}

void cSeedvaultClient::SetAccount(const std::string& name, const std::string& password)
{
    mAccountName = name;
    Zo::TextUtil::WipeString(mAccountPassword);
    mAccountPassword = password;
}

bool cSeedvaultClient::QueueJob(ISeedvaultJob* job)
{
    if (!mEnabled || job == nullptr) {
        return false;
    }
    job->AddRef();
    mWaiting.push_back(job);
    Pump();
    return true;
}

bool cSeedvaultClient::QueueSignInJob(ISeedvaultJob* job)
{
    if (!mEnabled || job == nullptr) {
        return false;
    }
    std::deque<ISeedvaultJob*> keep;
    std::vector<ISeedvaultJob*> cancelled;
    for (ISeedvaultJob* waiting : mWaiting) {
        if (waiting->IsDroppedOnSignIn()) {
            cancelled.push_back(waiting);
        } else {
            keep.push_back(waiting);
        }
    }
    mWaiting.swap(keep);
    for (ISeedvaultJob* waiting : cancelled) {
        waiting->OnComplete(kSeedvaultResultCancelled, nullptr, nullptr);
        waiting->Release();
    }
    return QueueJob(job);
}

void cSeedvaultClient::Pump()
{
    if (!mInitialized) {
        return;
    }
    while (!mWaiting.empty() && mRunning.size() < mMaxTransfers) {
        ISeedvaultJob* job = mWaiting.front();
        mWaiting.pop_front();
        HTTPRequest* request = nullptr;
        if (!job->CreateRequest(&request) || request == nullptr) {
            job->Release();
            continue;
        }
        const std::string language = ConvertToString8FromString16(mLanguage);
        request->GetHeaders().Add("Accept-Language", language + ", en;q=0.5");
        (void)job->GetStartOption();
        const uint32_t id = mHttp->Submit(request, job, false, 0);
        request->Release();
        if (id == 0) {
            job->Release();
            continue;
        }
        mRunning[id] = job;
    }
}

void cSeedvaultClient::Listener(void* context, HTTPClient* /*client*/, uint32_t event, HTTPJob* job,
                                HTTPProgress* /*progress*/)
{
    if (event != kHTTPEventRequestDone || job == nullptr) {
        return;
    }
    auto* self = static_cast<cSeedvaultClient*>(context);
    Finished done{job->mId, job->mResult, job->mRequest, job->mResponse};
    if (done.mRequest != nullptr) {
        done.mRequest->AddRef();
    }
    if (done.mResponse != nullptr) {
        done.mResponse->AddRef();
    }
    std::lock_guard<std::mutex> lock(self->mFinishedGuard);
    self->mFinished.push_back(done);
}

void cSeedvaultClient::Update()
{
    std::vector<Finished> finished;
    {
        std::lock_guard<std::mutex> lock(mFinishedGuard);
        finished.swap(mFinished);
    }
    for (Finished& done : finished) {
        const auto it = mRunning.find(done.mId);
        if (it != mRunning.end()) {
            ISeedvaultJob* job = it->second;
            mRunning.erase(it);
            Complete(job, done.mResult, done.mRequest, done.mResponse);
        }
        if (done.mRequest != nullptr) {
            done.mRequest->Release();
        }
        if (done.mResponse != nullptr) {
            done.mResponse->Release();
        }
    }
    Pump();
}

void cSeedvaultClient::Complete(ISeedvaultJob* job, int32_t result, HTTPRequest* request, HTTPResponse* response)
{
    const bool ok = job->OnComplete(result, request, response);
    const uint32_t type = job->GetType();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        auto* message = new OV::MessageBasicRC(type, 2);
        message->AddRef();
        message->SetUInt32(0, type);
        message->SetUInt32(1, ok ? 1u : 0u);
        server->Send(type, message);
        message->Release();
    }
    job->Release();
}
