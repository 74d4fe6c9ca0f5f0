#include "Core/VardaSDK/include/VardaSDK/StatsApi.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/VardaSDK/include/VardaSDK/ApiCreation.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/StatsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/StatsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/TdfStringCompare.h"

namespace Varda {
namespace Stats {

StatsResult::~StatsResult()
{
    for (auto& entry : mValues)
        DestroyTdf(entry.second);
}

bool StatsResult::KeyLess::operator()(const std::string& a, const std::string& b) const
{
    return TdfStringCompareIgnoreCase(a.c_str(), b.c_str()) < 0;
}

const StatValues* StatsResult::find(const char* key) const
{
    auto it = mValues.find(key ? key : "");
    return it != mValues.end() ? it->second : nullptr;
}

size_t StatsAPI::FnvHash::operator()(const std::string& key) const
{
    return Zo::StdC::FNV1Hash(key.data(), key.size());
}

StatsAPI* StatsAPI::createAPI(VardaHub& hub) { return CreateHubApi<StatsAPI>(hub, kApiSlot); }

StatsAPI::StatsAPI(VardaHub& hub) : VardaApi(hub), mComponent(FindComponent<StatsComponent>(hub))
{
    if (mComponent)
        mComponent->setKeyScopedStatValuesCallback(
            StatsComponent::KeyScopedStatValuesCallback::make(this, &StatsAPI::onKeyScopedStatValues));
}

StatsAPI::~StatsAPI()
{
    // The component outlives the API: no notification may reach it afterwards.
    if (mComponent)
        mComponent->setKeyScopedStatValuesCallback({});
    getHub().getScheduler().removeByAssociation(this);
    mResults.clear();
}

StatsResult* StatsAPI::createResult(const char* viewName, uint32_t requestId, StatsResultCallback callback,
                                    void* userValue)
{
    auto& list = mResults[viewName ? viewName : ""];
    list.push_back(std::make_unique<StatsResult>(requestId, callback, userValue));
    return list.back().get();
}

StatsResult* StatsAPI::findResult(const char* viewName, uint32_t requestId) const
{
    auto view = mResults.find(viewName ? viewName : "");
    if (view == mResults.end())
        return nullptr;
    for (const auto& result : view->second)
        if (result->getRequestId() == requestId)
            return result.get();
    return nullptr;
}

void StatsAPI::onKeyScopedStatValues(const KeyScopedStatValues& values)
{
    StatsResult* result = findResult(values.mViewName.c_str(), values.mRequestId);
    if (!result)
        return;
    const char* key = values.mKeyScope.c_str();
    if (key[0] != '\0' && result->mValues.find(key) == result->mValues.end()) {
        StatValues* copy = NewTdf<StatValues>(kMemoryGroup);
        if (copy) {
            CopyTdf(*copy, values.mStatValues);
            result->mValues.emplace(key, copy);
        }
    }
    if (values.mFinal && !result->mCallback.isEmpty() && !result->mDelivered) {
        result->mDelivered = true;
        result->mCallback(ERR_OK, result->mUserValue, result);
    }
}

void StatsAPI::removeAllResults()
{
    for (auto& view : mResults)
        for (auto& result : view.second)
            mListeners.dispatch(&StatsAPIListener::onStatsResultRemoved, *result);
    mResults.clear();
}

void StatsAPI::onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                             uint32_t reason)
{
    VardaApi::onStateChange(source, userIndex, oldState, newState, reason);
    if (oldState > AUTHENTICATE_TRANSITION && newState <= AUTHENTICATE_TRANSITION) {
        getHub().getScheduler().cancelByAssociation(this, SDK_ERR_RPC_CANCELED);
        removeAllResults();
    }
}

} // namespace Stats
} // namespace Varda
