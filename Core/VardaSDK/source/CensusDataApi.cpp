#include "Core/VardaSDK/include/VardaSDK/CensusDataApi.h"

#include "Core/VardaSDK/include/VardaSDK/CensusDataComponent.h"
#include "Core/VardaSDK/include/VardaSDK/CensusDataTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ApiCreation.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"

namespace Varda {
namespace CensusData {

namespace {
constexpr uint32_t kRequestTimeoutMs = 10000;
}

CensusDataAPI* CensusDataAPI::createAPI(VardaHub& hub) { return CreateHubApi<CensusDataAPI>(hub, kApiSlot); }

CensusDataAPI::CensusDataAPI(VardaHub& hub) : VardaApi(hub), mComponent(FindComponent<CensusDataComponent>(hub))
{}

CensusDataAPI::~CensusDataAPI()
{
    if (mComponent)
        mComponent->setCensusCallback({});
    getHub().getScheduler().removeByAssociation(this);
    clearHolders();
}

JobId CensusDataAPI::getRegionCounts(RpcJob<RegionCounts>::Callback callback)
{
    if (!mComponent)
        return kInvalidJobId;
    return mComponent->getRegionCounts(callback, kRequestTimeoutMs);
}

const Tdf* CensusDataAPI::getCensusData(uint32_t tdfId) const
{
    auto it = mHolders.find(tdfId);
    return it != mHolders.end() ? it->second : nullptr;
}

void CensusDataAPI::onNotifyServerCensusData(const NotifyServerCensusData& census)
{
    for (size_t i = 0; i < census.mCensusDataList.size(); ++i) {
        const Tdf* held = census.mCensusDataList[i].mTdf.get();
        if (!held)
            continue;
        Tdf* copy = held->clone(kMemoryGroup);
        if (!copy)
            continue;
        Tdf*& slot = mHolders[held->getTdfId()];
        DestroyTdf(slot);
        slot = copy;
    }
    mListeners.dispatch(&CensusDataAPIListener::onNotifyCensusData);
}

void CensusDataAPI::clearHolders()
{
    for (auto& holder : mHolders)
        DestroyTdf(holder.second);
    mHolders.clear();
}

void CensusDataAPI::onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                                  uint32_t reason)
{
    VardaApi::onStateChange(source, userIndex, oldState, newState, reason);
    if (!mComponent)
        return;
    if (newState == AUTHENTICATED && oldState != AUTHENTICATED)
        mComponent->setCensusCallback(
            CensusDataComponent::CensusCallback::make(this, &CensusDataAPI::onNotifyServerCensusData));
    else if (oldState > AUTHENTICATE_TRANSITION && newState <= AUTHENTICATE_TRANSITION)
        mComponent->setCensusCallback({});
}

} // namespace CensusData
} // namespace Varda
