#pragma once
// StatsAPI (hub slot 2, memory group 4): the results of asynchronous stats requests. Each
// result belongs to a results view (found by the view's name) and a request id, and keeps
// one StatValues per key text (compared without case). The Stats component of user 0
// delivers its key-scoped values here; the last one of a request delivers the result to its
// callback, once. When the user leaves the signed-in state every pending job of the API is
// cancelled and every result is announced to the listeners and destroyed.

#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Varda {
namespace Stats {

class KeyScopedStatValues;
class StatValues;
class StatsComponent;
class StatsResult;

// (error, user value, result).
using StatsResultCallback = Functor<uint32_t, void*, StatsResult*>;

class StatsResult
{
public:
    StatsResult(uint32_t requestId, StatsResultCallback callback, void* userValue)
        : mRequestId(requestId), mCallback(callback), mUserValue(userValue)
    {}
    ~StatsResult();
    StatsResult(const StatsResult&) = delete;
    StatsResult& operator=(const StatsResult&) = delete;

    uint32_t getRequestId() const { return mRequestId; }
    // The values filed under key (any case), or null.
    const StatValues* find(const char* key) const;
    size_t size() const { return mValues.size(); }
    bool isDelivered() const { return mDelivered; }

private:
    friend class StatsAPI;
    struct KeyLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    uint32_t mRequestId;
    StatsResultCallback mCallback;
    void* mUserValue;
    std::map<std::string, StatValues*, KeyLess> mValues;
    bool mDelivered = false;
};

class StatsAPIListener
{
public:
    virtual ~StatsAPIListener() = default;
    // The result is destroyed after this call.
    virtual void onStatsResultRemoved(StatsResult& result) = 0;
};

class StatsAPI final : public VardaApi
{
public:
    static constexpr uint32_t kApiSlot = 2;
    static constexpr uint8_t kMemoryGroup = 4;

    // The hub's stats API, made and added to its slot when it has none.
    static StatsAPI* createAPI(VardaHub& hub);

    explicit StatsAPI(VardaHub& hub);
    ~StatsAPI() override;

    // A pending result of the request under the view; the API owns it.
    StatsResult* createResult(const char* viewName, uint32_t requestId, StatsResultCallback callback, void* userValue);
    StatsResult* findResult(const char* viewName, uint32_t requestId) const;
    void addStatsListener(StatsAPIListener* listener) { mListeners.add(listener); }
    void removeStatsListener(StatsAPIListener* listener) { mListeners.remove(listener); }

    // The key-scoped values of a request (the Stats component's notification 50).
    void onKeyScopedStatValues(const KeyScopedStatValues& values);

protected:
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

private:
    struct FnvHash
    {
        size_t operator()(const std::string& key) const;
    };
    void removeAllResults();

    StatsComponent* mComponent = nullptr;
    std::unordered_map<std::string, std::vector<std::unique_ptr<StatsResult>>, FnvHash> mResults;
    Dispatcher<StatsAPIListener> mListeners;
};

} // namespace Stats
} // namespace Varda
