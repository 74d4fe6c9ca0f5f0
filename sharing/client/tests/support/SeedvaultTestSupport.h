#pragma once
// Test tools of the content-sharing client: a message server installed for a test's life with
// a catcher of message ids, and a scripted job that records how it completed.

#include "sharing/client/ISeedvaultJobMaker.h"
#include "sharing/client/SeedvaultClient.h"

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "Core/AxlKernel/io/NullStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SeedvaultTest {

// Records every message of the ids it was given (main thread).
class cCatcher final : public Zo::Messaging::IHandler
{
public:
    struct Seen
    {
        uint32_t mId;
        std::vector<uint64_t> mSlots;
        std::vector<std::string> mTexts;
        void* mPointer2 = nullptr;
    };
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        Seen seen{id, {}, {}};
        if (mBasic && message != nullptr) {
            auto* basic = static_cast<OV::MessageBasicRC*>(message);
            for (uint32_t i = 0; i < basic->GetParamCount(); ++i) {
                seen.mSlots.push_back(basic->GetUInt64(i));
                const char* text = basic->GetStringParam(i);
                seen.mTexts.push_back(text != nullptr ? text : "");
            }
            if (basic->GetParamCount() > 2) {
                seen.mPointer2 = basic->GetPointer(2);
            }
        }
        mSeen.push_back(seen);
        if (mOnMessage) {
            mOnMessage(id, message);
        }
        return true;
    }
    size_t Count(uint32_t id) const
    {
        size_t n = 0;
        for (const Seen& seen : mSeen) {
            n += seen.mId == id ? 1 : 0;
        }
        return n;
    }
    const Seen* Last(uint32_t id) const
    {
        for (auto it = mSeen.rbegin(); it != mSeen.rend(); ++it) {
            if (it->mId == id) {
                return &*it;
            }
        }
        return nullptr;
    }
    bool mBasic = true; // the caught ids carry basic messages
    std::vector<Seen> mSeen;
    std::function<void(uint32_t, Zo::Messaging::IMessageRC*)> mOnMessage;
};

// A message server installed as the program's for the lifetime of the object.
class cServerScope
{
public:
    cServerScope()
    {
        mServer.Init();
        mOld = Zo::Messaging::SetMessageServer(&mServer);
    }
    ~cServerScope()
    {
        Zo::Messaging::SetMessageServer(mOld);
        mServer.Shutdown();
    }
    void Catch(cCatcher& catcher, std::initializer_list<uint32_t> ids)
    {
        for (uint32_t id : ids) {
            mServer.AddHandler(&catcher, id);
        }
    }
    Zo::Messaging::MessageServer& Server() { return mServer; }

private:
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mOld = nullptr;
};

// How a scripted job completed.
struct tCompletion
{
    std::string mName;
    int32_t mStatus;
    bool mHadWorker;
    int32_t mHttpStatus;     // -1 without a response
    bool mGotCredentials;    // the request carried the account headers at completion
    size_t mRunning;         // the client's in-flight count at completion
    size_t mWaiting;         // its queue length at completion
};

// A job that GETs its URL (nothing when empty: the build fails) and records its completion.
class cScriptJob : public ISeedvaultAssetJob
{
public:
    cScriptJob(std::string name, std::string url, std::vector<tCompletion>* log, cSeedvaultClient* client = nullptr)
        : mName(std::move(name)), mUrl(std::move(url)), mLog(log), mClient(client)
    {
    }
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        const int32_t count = --mCount;
        if (count <= 0) {
            delete this;
        }
        return count;
    }
    int32_t RefCount() const { return mCount; }
    uint32_t GetType() override { return mType; }
    bool BuildRequest(HTTPRequest** out) override
    {
        ++mBuilds;
        if (mUrl.empty()) {
            return false;
        }
        auto* sink = new Zo::IO::NullStream();
        sink->AddRef();
        const bool made = CreateHTTPRequest(mUrl.c_str(), sink, out);
        sink->Release();
        return made;
    }
    using ISeedvaultJob::OnComplete;
    bool OnComplete(int32_t status, const HTTPJob* worker, ISeedvaultJobQueue&) override
    {
        std::string value;
        const bool credentials = worker != nullptr && worker->mRequest != nullptr &&
                                 worker->mRequest->GetHeaders().Find("X-Pellwin-Password", value);
        mLog->push_back(tCompletion{mName, status, worker != nullptr,
                                    worker != nullptr && worker->mResponse != nullptr ? worker->mResponse->GetStatus() : -1,
                                    credentials, mClient ? mClient->RunningCount() : 0,
                                    mClient ? mClient->WaitingCount() : 0});
        return mSucceeds && status == 0;
    }
    bool IsCancellable() override { return mCancellable; }
    uint64_t GetAssetId() override { return mAssetId; }
    Zo::ResourceKey GetAssetKey() override { return mAssetKey; }

    uint32_t mType = 0x0ABC0001;
    bool mCancellable = true;
    bool mSucceeds = true;
    uint64_t mAssetId = kNoAssetId;
    Zo::ResourceKey mAssetKey{};
    int mBuilds = 0;

private:
    int32_t mCount = 0;
    std::string mName;
    std::string mUrl;
    std::vector<tCompletion>* mLog;
    cSeedvaultClient* mClient;
};

// Dispatches the client's posted results until done() holds. The jobs answer from threads of
// their own, so a busy machine can take long: the bound (two minutes of the wall clock) is a
// guard against a hang, not a measured time.
inline bool TickUntil(cSeedvaultClient& client, const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (done()) {
            return true;
        }
        client.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// A job maker that records the uploads asked for and hands out scripted jobs.
class cRecordingMaker final : public ISeedvaultJobMaker
{
public:
    struct Upload
    {
        Zo::ResourceKey mKey;
        bool mFlag;
        uint64_t mReservedId;
    };
    ISeedvaultAssetJob* MakeAssetUpload(const Zo::ResourceKey& key, bool flag, uint64_t reservedId) override
    {
        mUploads.push_back(Upload{key, flag, reservedId});
        if (!mHasRecord) {
            return nullptr;
        }
        auto* job = new cScriptJob("upload", "", mLog);
        job->mType = kAssetUploadJobType;
        job->mAssetKey = key;
        job->AddRef();
        return job;
    }
    ISeedvaultJob* MakeFeed(uint32_t kind, uint32_t, uint32_t, const std::string& text) override
    {
        mFeeds.push_back(std::to_string(kind) + ":" + text);
        return nullptr;
    }
    void RemoveAsset(uint64_t id) override { mRemoved.push_back(id); }

    bool mHasRecord = true;
    std::vector<tCompletion>* mLog = nullptr;
    std::vector<Upload> mUploads;
    std::vector<std::string> mFeeds;
    std::vector<uint64_t> mRemoved;
};

inline std::string Respond(int status, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// An answer whose body never completes: the request stays in flight.
inline std::string Stalled()
{
    return "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial";
}

} // namespace SeedvaultTest
