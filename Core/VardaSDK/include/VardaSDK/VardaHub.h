#pragma once
// VardaHub: the root of the online SDK. The game makes exactly one with its parameters and
// then calls idle once per frame; every reply, error and time-out reaches its caller from
// that idle. The hub owns the job scheduler (the first idler), one state and one aggregate
// per local user, the connection manager with the main connection, the redirector client
// and up to 31 API objects.

#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/IConnectionHub.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"
#include "Core/VardaSDK/include/VardaSDK/VardaObjectId.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct KeldLock;

namespace Varda {

class ApiStateAggregate;
class ComponentManager;
class ConnectionManager;
class IVardaAllocator;
class MessageDispatcher;
struct VardaMessage;
class RedirectorClient;
class LoginManager;
class UserManager;
class UserState;
class VardaApi;

// The program-wide peer port of the network start-up string.
uint16_t GetPeerPort();
void SetPeerPort(uint16_t port);

class VardaHub final : public IConnectionHub, public VardaStateEventHandler
{
public:
    struct InitParameters
    {
        char clientName[64] = "";
        char clientVersion[64] = "";
        char clientSkuId[64] = "";
        char serviceName[64] = "";
        char reservedText[256] = "";
        char additionalNetworkParameters[128] = "";
        uint32_t userCount = 1;
        uint32_t userCacheLimit = 0;
        uint32_t reserved1 = 100;
        uint32_t outgoingBufferSize = 65536;
        uint32_t maxOutgoingPacketSize = 65536;
        uint32_t incomingBufferSize = 32768;
        uint32_t maxIncomingPacketSize = 524288;
        uint32_t locale = 0x656E5553; // 'enUS'
        uint32_t reserved2 = 0;
        uint32_t reserved3 = 0;
        int32_t socketControl = 0;
        uint32_t clientType = 0;
        uint8_t ignoreTimeouts = 0;
        uint8_t secure = 1;
        uint32_t environment = 3; // 0 sdev, 1 stest, 2 scert, 3 prod
        uint8_t plainTextLegalDocuments = 0;
        uint8_t qualityOfService = 1;
        uint8_t reserved4 = 1;
        uint32_t connectionTimeoutMs = 20000;
        char redirectorHost[256] = "";
        uint16_t redirectorPort = 0; // 0: 42127
    };

    using LogHook = void (*)(const char* text, void* user);

    static constexpr uint32_t kApiSlots = 32;

    // 0, or the first failed check's error; the hub is stored at target on success.
    static uint32_t initialize(VardaHub** target, const InitParameters& parameters, IVardaAllocator* defaultAllocator,
                               LogHook logHook, void* logUser);
    // Destroys the hub at target (none: nothing) and clears target.
    static void destroy(VardaHub** target);

    ~VardaHub() override;
    VardaHub(const VardaHub&) = delete;
    VardaHub& operator=(const VardaHub&) = delete;

    // The per-frame step; returns at once when called from inside an idle.
    void idle();

    // slot - 1, or -1 when the slot is outside 1..31, taken, or api is null.
    int addApi(uint32_t slot, VardaApi* api);
    VardaApi* getApi(uint32_t slot) const;

    uint32_t getUserCount() const override { return mUserCount; }
    UserState* getUserState(uint32_t userIndex) const;
    ApiStateAggregate* getApiStateAggregate(uint32_t userIndex) const;
    ComponentManager* getComponentManager(uint32_t userIndex) const;
    ConnectionManager& getConnectionManager() const { return *mConnectionManager; }
    RedirectorClient& getRedirectorClient() const { return *mRedirectorClient; }
    UserManager& getUserManager() const { return *mUserManager; }
    bool hasUserManager() const { return mUserManager != nullptr; }
    // Null for an index at or past the user count.
    LoginManager* getLoginManager(uint32_t userIndex) const;

    // First tier by default; second and third tier explicitly. False for an unknown user.
    bool addUserStateListener(uint32_t userIndex, VardaStateEventHandler* listener);
    bool removeUserStateListener(uint32_t userIndex, VardaStateEventHandler* listener);
    bool addSecondTierUserStateListener(uint32_t userIndex, VardaStateEventHandler* listener);
    bool addThirdTierUserStateListener(uint32_t userIndex, VardaStateEventHandler* listener);

    // The user's component managers first, then the redirector's; "" when neither knows it.
    const char* getErrorName(uint32_t code, uint32_t userIndex) const;

    // False (and nothing stored) when the type has a dispatcher already.
    bool registerMessageDispatcher(const VardaObjectType& type, MessageDispatcher* dispatcher);
    void unregisterMessageDispatcher(const VardaObjectType& type);
    // The result of the dispatcher of the message's target type; 0 when there is none.
    int32_t dispatchMessage(const VardaMessage& message) const;

    static const char* getStateName(uint32_t state) { return GetStateName(state); }
    // "3.9.2.0".
    static const char* getSdkVersion();
    // "%hu.%hu.%hu.%hu", most significant byte first.
    static void formatIpv4(uint32_t address, char (&out)[16]);

    const InitParameters& getInitParameters() const { return mParameters; }
    uint32_t getLocale() const { return mParameters.locale; }
    // The tick of the current (or last) idle pass.
    uint32_t getIdleTick() const { return mLastIdleTick; }
    // Hands a line to the game's log hook, when one was given.
    void log(const char* text) const override;

    // IConnectionHub
    JobScheduler& getScheduler() override { return mScheduler; }
    void addIdler(Idler* idler) override { mIdlers.add(idler); }
    void removeIdler(Idler* idler) override { mIdlers.remove(idler); }

private:
    explicit VardaHub(const InitParameters& parameters);
    uint32_t complete();
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

    InitParameters mParameters;
    uint32_t mUserCount;
    LogHook mLogHook = nullptr;
    void* mLogUser = nullptr;
    JobScheduler mScheduler;
    Dispatcher<Idler> mIdlers;
    std::vector<std::unique_ptr<UserState>> mUserStates;
    std::vector<std::unique_ptr<ApiStateAggregate>> mAggregates;
    std::unique_ptr<RedirectorClient> mRedirectorClient;
    std::unique_ptr<ConnectionManager> mConnectionManager;
    std::unique_ptr<UserManager> mUserManager;
    std::vector<std::unique_ptr<LoginManager>> mLoginManagers;
    VardaApi* mApis[kApiSlots] = {};
    std::vector<std::pair<VardaObjectType, MessageDispatcher*>> mMessageDispatchers;
    std::unique_ptr<KeldLock> mLock;
    void* mSslContext = nullptr;
    uint32_t mLastIdleTick = 0;
    bool mIdleRunning = false;
};

} // namespace Varda
