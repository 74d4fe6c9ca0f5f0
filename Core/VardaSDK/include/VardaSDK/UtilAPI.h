#pragma once
// UtilAPI (hub slot 9, memory group 13): the profanity check of a list of texts with a
// client-side deadline. Each check is a guard job in the scheduler: a server reply within
// 5000 ms reaches the caller through it (error and reply); a slower one is dropped and the
// caller hears SDK_ERR_RPC_TIMEOUT when the guard runs. Mode 1 checks nothing and answers
// every text FILTER_RESULT_UNPROCESSED on the next pass. When the connection falls below
// CONNECTED every pending check ends with SDK_ERR_SERVER_DISCONNECT.

#include "Core/VardaSDK/include/VardaSDK/ApiSupport.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Varda {

class UtilComponent;
namespace Util {
class FilterUserTextResponse;
class UserStringList;
} // namespace Util

class UtilAPI final : public VardaApi, public GroupAllocated<13>
{
public:
    static constexpr uint32_t kSlot = 9;
    static constexpr MemoryGroupId kMemoryGroup = 13;
    static constexpr uint32_t kFilterDeadlineMs = 5000;
    static constexpr uint32_t kModeLocalOnly = 1;
    using FilterCallback = Functor<uint32_t, JobId, const Util::FilterUserTextResponse*>;

    // Nothing when slot 9 is taken. Group 13 gets allocator when it has none; Util joins every
    // user's component manager.
    static void createAPI(VardaHub& hub, IVardaAllocator* allocator);
    static UtilAPI* getAPI(const VardaHub& hub);

    explicit UtilAPI(VardaHub& hub);
    ~UtilAPI() override;

    // The job id the callback will carry.
    JobId filterUserText(const Util::UserStringList& texts, FilterCallback callback, uint32_t mode);


protected:
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

private:
    // Receives the server's replies, so that the request jobs are not the API's own.
    struct ReplySink
    {
        UtilAPI* mApi;
        void onReply(const Util::FilterUserTextResponse* reply, uint32_t error, JobId requestId);
    };

    void onReply(const Util::FilterUserTextResponse* reply, uint32_t error, JobId requestId);

    UtilComponent* mUtil;
    ReplySink mSink{this};
    std::vector<std::pair<JobId, JobId>> mPending; // (request job, guard job)
};

} // namespace Varda
