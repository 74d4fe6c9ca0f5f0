#pragma once
// CensusDataAPI (hub slot 7, memory group 11): the latest census record of each TDF id. The
// census data component of user 0 delivers its notifications here while the user is signed
// in; each record carried replaces the one of its id, and then the census listeners hear.

#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"

#include <map>

namespace Varda {

class Tdf;

namespace CensusData {

class CensusDataComponent;
class NotifyServerCensusData;
class RegionCounts;

class CensusDataAPIListener
{
public:
    virtual ~CensusDataAPIListener() = default;
    virtual void onNotifyCensusData() = 0;
};

class CensusDataAPI final : public VardaApi
{
public:
    static constexpr uint32_t kApiSlot = 7;
    static constexpr uint8_t kMemoryGroup = 11;

    // The hub's census-data API, made and added to its slot when it has none.
    static CensusDataAPI* createAPI(VardaHub& hub);

    explicit CensusDataAPI(VardaHub& hub);
    ~CensusDataAPI() override;

    // "getRegionCounts" with a time-out of 10,000 ms; the API's job.
    JobId getRegionCounts(RpcJob<RegionCounts>::Callback callback);
    // The latest record of the id, or null.
    const Tdf* getCensusData(uint32_t tdfId) const;
    size_t getCensusDataCount() const { return mHolders.size(); }
    void addCensusListener(CensusDataAPIListener* listener) { mListeners.add(listener); }
    void removeCensusListener(CensusDataAPIListener* listener) { mListeners.remove(listener); }

    void onNotifyServerCensusData(const NotifyServerCensusData& census);

protected:
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

private:
    void clearHolders();

    CensusDataComponent* mComponent = nullptr;
    std::map<uint32_t, Tdf*> mHolders;
    Dispatcher<CensusDataAPIListener> mListeners;
};

} // namespace CensusData
} // namespace Varda
