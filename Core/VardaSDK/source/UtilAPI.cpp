#include "Core/VardaSDK/include/VardaSDK/UtilAPI.h"

#include "Core/VardaSDK/include/VardaSDK/ApiCreation.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

namespace Varda {

namespace {

void FillUnprocessed(Util::FilterUserTextResponse& out, const Util::UserStringList& texts)
{
    const size_t count = texts.mTextList.size();
    out.mFilteredTextList.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (Util::FilteredUserText* entry = out.mFilteredTextList.pull()) {
            entry->mText.set(texts.mTextList[i].mText.c_str());
            entry->mResult = Util::FILTER_RESULT_UNPROCESSED;
        }
}

// Calls the functor with (0, job id, none) on the next pass: a check of no texts.
class EmptyFilterJob final : public Job
{
public:
    explicit EmptyFilterJob(UtilAPI::FilterCallback callback) : mCallback(callback) {}
    void execute() override { mCallback(ERR_OK, getId(), nullptr); }
    void cancel(uint32_t error) override { mCallback(error, getId(), nullptr); }

private:
    UtilAPI::FilterCallback mCallback;
};

// The deadline of one check. Running means the deadline passed (or, local only, the answer
// of unprocessed texts is due); a server reply in time removes it without running.
class FilterGuardJob final : public Job
{
public:
    FilterGuardJob(UtilAPI::FilterCallback callback, const UtilAPI* api, bool localOnly,
                   const Util::UserStringList& texts)
        : mCallback(callback), mApi(api), mLocalOnly(localOnly), mReply(kMemoryGroupTemporaryRequest)
    {
        // Only a local check answers with the texts; a server check's deadline answers without.
        if (localOnly)
            FillUnprocessed(mReply, texts);
    }
    void execute() override
    {
        if (mLocalOnly)
            mCallback(ERR_OK, getId(), &mReply);
        else
            mCallback(SDK_ERR_RPC_TIMEOUT, getId(), nullptr);
    }
    void cancel(uint32_t error) override { mCallback(error, getId(), nullptr); }
    bool isAssociatedWith(const void* object) const override
    {
        return object && (object == mApi || object == mCallback.getObject());
    }
    const UtilAPI::FilterCallback& getCallback() const { return mCallback; }

private:
    UtilAPI::FilterCallback mCallback;
    const UtilAPI* mApi;
    bool mLocalOnly;
    Util::FilterUserTextResponse mReply;
};

} // namespace

void UtilAPI::createAPI(VardaHub& hub, IVardaAllocator* allocator)
{
    if (hub.getApi(kSlot))
        return;
    AdoptGroupAllocator(kMemoryGroup, allocator);
    CreateHubApi<UtilAPI>(hub, kSlot);
}

UtilAPI* UtilAPI::getAPI(const VardaHub& hub) { return static_cast<UtilAPI*>(hub.getApi(kSlot)); }

UtilAPI::UtilAPI(VardaHub& hub) : VardaApi(hub), mUtil(FindComponent<UtilComponent>(hub)) {}

UtilAPI::~UtilAPI()
{
    // The guards, and the requests whose replies would come to the sink.
    getHub().getScheduler().removeByAssociation(this);
    getHub().getScheduler().removeByAssociation(&mSink);
}

JobId UtilAPI::filterUserText(const Util::UserStringList& texts, FilterCallback callback, uint32_t mode)
{
    JobScheduler& scheduler = getHub().getScheduler();
    if (texts.mTextList.size() == 0) {
        const JobId id = scheduler.reserveId();
        return scheduler.scheduleJob(NewJob<EmptyFilterJob>(callback), nullptr, 0, id);
    }
    const bool localOnly = mode == kModeLocalOnly;
    auto* guard = NewJob<FilterGuardJob>(callback, this, localOnly, texts);
    if (!guard)
        return kInvalidJobId;
    if (localOnly || !mUtil)
        // Without the component nothing can be asked: the deadline answers the caller.
        return scheduler.scheduleJob(guard, this, localOnly ? 0 : kFilterDeadlineMs);
    const JobId guardId = scheduler.scheduleJob(guard, this, kFilterDeadlineMs);
    Util::FilterUserTextResponse request(kMemoryGroupReply);
    FillUnprocessed(request, texts);
    const JobId requestId = mUtil->filterForProfanity(
        request, RpcJob<Util::FilterUserTextResponse>::Callback::make(&mSink, &ReplySink::onReply), kRpcTimeoutMs);
    if (requestId != kInvalidJobId)
        mPending.emplace_back(requestId, guardId);
    return guardId;
}

void UtilAPI::ReplySink::onReply(const Util::FilterUserTextResponse* reply, uint32_t error, JobId requestId)
{
    mApi->onReply(reply, error, requestId);
}

void UtilAPI::onReply(const Util::FilterUserTextResponse* reply, uint32_t error, JobId requestId)
{
    JobId guardId = kInvalidJobId;
    for (size_t i = 0; i < mPending.size(); ++i)
        if (SameJobId(mPending[i].first, requestId)) {
            guardId = mPending[i].second;
            mPending.erase(mPending.begin() + ptrdiff_t(i));
            break;
        }
    JobScheduler& scheduler = getHub().getScheduler();
    auto* guard = guardId != kInvalidJobId ? static_cast<FilterGuardJob*>(scheduler.getJob(guardId)) : nullptr;
    if (!guard || guard->isExecuting())
        return; // the deadline passed or the check was cancelled: the caller has heard already
    const FilterCallback callback = guard->getCallback();
    const JobId id = guard->getId();
    scheduler.removeJob(guardId);
    callback(error, id, error == ERR_OK ? reply : nullptr);
}

void UtilAPI::onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                            uint32_t reason)
{
    VardaApi::onStateChange(source, userIndex, oldState, newState, reason);
    if (oldState >= CONNECTED && newState < CONNECTED)
        getHub().getScheduler().cancelByAssociation(this, SDK_ERR_SERVER_DISCONNECT);
}

} // namespace Varda
