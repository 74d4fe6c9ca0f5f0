/*
 * Owns the SDK's shared parts and ties them together: scheduler, redirector client, connection
 * manager, and a UserState, state aggregate and LoginManager per user. Creation has two steps, a
 * constructor for what stands alone and complete for the parts that need a hub to refer to. The
 * application then calls idle regularly, which drives the scheduler and every other registered
 * idler. State changes from the connection and login managers arrive at onStateChange and are
 * written to the user's UserState, whose listeners include the APIs. Destruction takes the parts
 * down in an order that keeps what others still use.
 */
#include "Core/VardaSDK/include/VardaSDK/SdkCoreAllocator.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldLock.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSsl.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/VardaSDK/include/VardaSDK/ApiStateAggregate.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/INetworkModule.h"
#include "Core/VardaSDK/include/VardaSDK/KeldFrameStream.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"
#include "Core/VardaSDK/include/VardaSDK/MessageDispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationComponent.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorClient.h"
#include "Core/VardaSDK/include/VardaSDK/SdkText.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/StatsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/MessagingComponent.h"
#include "Core/VardaSDK/include/VardaSDK/CensusDataComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"
#include "Core/VardaSDK/include/VardaSDK/VardaConnection.h"

namespace Varda {

namespace {

// One value for the whole process, not one per hub.
uint16_t gPeerPort = 3659;

} // namespace

uint16_t GetPeerPort() { return gPeerPort; }
void SetPeerPort(uint16_t port) { gPeerPort = port; }

// Creates a hub in *target, which must be null on entry. The required texts and the network module
// are checked before anything is changed, so those errors leave no hub and no altered settings
// behind.
uint32_t VardaHub::initialize(VardaHub** target, const InitParameters& parameters, IVardaAllocator* defaultAllocator,
                              LogHook logHook, void* logUser)
{
    if (!target)
        return SDK_ERR_INVALID_STATE;
    if (*target)
        return SDK_ERR_VARDA_HUB_ALREADY_INITIALIZED;
    if (parameters.clientName[0] == '\0')
        return SDK_ERR_NO_CLIENT_NAME_PROVIDED;
    if (parameters.clientVersion[0] == '\0')
        return SDK_ERR_NO_CLIENT_VERSION_PROVIDED;
    if (parameters.clientSkuId[0] == '\0')
        return SDK_ERR_NO_CLIENT_SKU_ID_PROVIDED;
    if (parameters.serviceName[0] == '\0')
        return SDK_ERR_NO_SERVICE_NAME_PROVIDED;
    INetworkModule& network = GetNetworkModule();
    const int32_t version = network.version();
    // A version of -1 is not compared; the open check below then decides.
    if (version != -1 && uint32_t(version) != kKeldVersion)
        return SDK_ERR_KS_VERSION_MISMATCH;
    if (!network.isOpen())
        return SDK_ERR_KELDSOCK_UNINITIALIZED;
    network.setSocketControl(parameters.socketControl);
    // Fills only the groups that have no allocator yet: where setting the default returns a
    // previous allocator, that one is put back.
    if (defaultAllocator)
        for (uint32_t group = 0; group < kMemoryGroupCount; ++group)
            if (IVardaAllocator* previous = SetGroupAllocator(MemoryGroupId(group), defaultAllocator))
                SetGroupAllocator(MemoryGroupId(group), previous);
    auto* hub = new (std::nothrow) VardaHub(parameters);
    if (!hub)
        return SDK_ERR_NO_MEM;
    // The hook has to be in place before complete, which passes it on to the user sessions
    // components.
    hub->mLogHook = logHook;
    hub->mLogUser = logUser;
    *target = hub;
    // The caller's pointer is already set, so code reached during completion can use the hub
    // through it.
    return hub->complete();
}

void VardaHub::destroy(VardaHub** target)
{
    // Null is accepted at both levels, and the pointer is cleared after deletion so that
    // initialize can take it again.
    if (!target || !*target)
        return;
    delete *target;
    *target = nullptr;
}

// Builds only what needs no finished hub. The parameters are copied, so the texts are terminated
// in the hub's own copy and the caller's stay untouched.
VardaHub::VardaHub(const InitParameters& parameters)
    : mParameters(parameters), mUserCount(parameters.userCount), mLock(std::make_unique<KeldLock>())
{
    // Texts are used as C strings: make sure each one ends inside its field.
    mParameters.clientName[sizeof mParameters.clientName - 1] = '\0';
    mParameters.clientVersion[sizeof mParameters.clientVersion - 1] = '\0';
    mParameters.clientSkuId[sizeof mParameters.clientSkuId - 1] = '\0';
    mParameters.serviceName[sizeof mParameters.serviceName - 1] = '\0';
    mParameters.reservedText[sizeof mParameters.reservedText - 1] = '\0';
    mParameters.additionalNetworkParameters[sizeof mParameters.additionalNetworkParameters - 1] = '\0';
    mParameters.redirectorHost[sizeof mParameters.redirectorHost - 1] = '\0';
    for (uint32_t user = 0; user < mUserCount; ++user) {
        mUserStates.push_back(std::make_unique<UserState>());
        mAggregates.push_back(std::make_unique<ApiStateAggregate>());
    }
    KeldLockInit(mLock.get(), "VardaSDK");
    // The group is pushed only around the context's creation, so that its memory comes from the
    // SDK core allocator.
    KeldMemGroupPush(KeldFrameStream::kKeldGroupId, GetSdkCoreAllocator());
    mSslContext = KeldSslContextNew();
    KeldMemGroupPop();
    mLastIdleTick = KeldTick();
}

// Order matters: the connection manager must exist before components can be registered and user
// states pointed at it, and the user states must exist before the login managers are attached to
// them.
uint32_t VardaHub::complete()
{
    // The scheduler is itself an idler, so waiting jobs run from the hub's idle.
    mIdlers.add(&mScheduler);
    mRedirectorClient = std::make_unique<RedirectorClient>(*this);
    mConnectionManager = std::make_unique<ConnectionManager>(*this);
    mConnectionManager->addListener(this);
    for (uint32_t user = 0; user < mUserCount; ++user)
        if (ComponentManager* manager = mConnectionManager->getComponentManager(user)) {
            // Components are registered as an id with a factory function, separately for each
            // user.
            manager->addComponent(AuthenticationComponent::kComponentId, &MakeComponent<AuthenticationComponent>);
            manager->addComponent(UtilComponent::kComponentId, &MakeComponent<UtilComponent>);
            manager->addComponent(UserSessionsComponent::kComponentId, &MakeComponent<UserSessionsComponent>);
            manager->addComponent(Stats::StatsComponent::kComponentId, &MakeComponent<Stats::StatsComponent>);
            manager->addComponent(Messaging::MessagingComponent::kComponentId,
                                  &MakeComponent<Messaging::MessagingComponent>);
            manager->addComponent(CensusData::CensusDataComponent::kComponentId,
                                  &MakeComponent<CensusData::CensusDataComponent>);
            if (auto* sessions = static_cast<UserSessionsComponent*>(
                    manager->getComponent(UserSessionsComponent::kComponentId)))
                sessions->setLogHook(mLogHook, mLogUser);
        }
    for (uint32_t user = 0; user < mUserCount; ++user) {
        UserState& state = *mUserStates[user];
        state.setUserIndex(user);
        state.setConnectionManager(mConnectionManager.get());
        // The state is set before the UserState joins its aggregate, so the aggregate takes in a
        // member that is already INITIALIZED.
        state.setState(INITIALIZED, user, ERR_OK);
        mAggregates[user]->addMember(&state);
    }
    mUserManager = std::make_unique<UserManager>(*this, kMemoryGroupSdk);
    for (uint32_t user = 0; user < mUserCount; ++user) {
        mLoginManagers.push_back(std::make_unique<LoginManager>(*this, user));
        // The hub listens to each login manager, and the user state gets a plain pointer that the
        // destructor clears again; the hub remains the owner.
        mLoginManagers.back()->addListener(this);
        mUserStates[user]->setLoginManager(mLoginManagers.back().get());
    }
    return ERR_OK;
}

// Aggregates go first because they refer to the states and APIs. The APIs must go before the user
// states, since each VardaApi unregisters from user 0's state in its destructor. Connections need
// the scheduler while they close, so the connection manager and redirector client are released
// before the scheduler leaves the idlers.
VardaHub::~VardaHub()
{
    mAggregates.clear();
    for (VardaApi*& api : mApis) {
        delete api;
        api = nullptr;
    }
    for (size_t user = 0; user < mLoginManagers.size(); ++user) {
        mLoginManagers[user]->removeListener(this);
        // The user states outlive the login managers, so their pointers are cleared before the
        // managers are deleted.
        mUserStates[user]->setLoginManager(nullptr);
    }
    mLoginManagers.clear();
    mUserManager.reset();
    if (mConnectionManager)
        mConnectionManager->removeListener(this);
    mConnectionManager.reset();
    mRedirectorClient.reset();
    mIdlers.remove(&mScheduler);
    if (mSslContext)
        KeldSslContextFree(mSslContext);
    KeldLockDestroy(mLock.get());
    mUserStates.clear();
}

void VardaHub::idle()
{
    // An idler or job that calls idle again returns here, so the dispatch never nests.
    if (mIdleRunning)
        return;
    KeldLockEnter(mLock.get());
    mIdleRunning = true;
    const uint32_t now = KeldTick();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFFB to 5 gives 10.
    const uint32_t elapsed = now - mLastIdleTick;
    mLastIdleTick = now;
    mIdlers.dispatch(&Idler::idle, now, elapsed);
    mIdleRunning = false;
    KeldLockLeave(mLock.get());
}

// On success the hub owns the API and deletes it in its destructor; on refusal the caller keeps
// it. Slot 0 cannot be used and a filled slot is not replaced. The result is the slot less one, so
// slot 3 returns 2, and -1 means refusal.
int VardaHub::addApi(uint32_t slot, VardaApi* api)
{
    if (slot == 0 || slot >= kApiSlots || !api || mApis[slot])
        return -1;
    mApis[slot] = api;
    api->onAddedToHub();
    // One API serves all users, so it joins the aggregate of each.
    for (auto& aggregate : mAggregates)
        aggregate->addMember(api);
    return int(slot) - 1;
}

VardaApi* VardaHub::getApi(uint32_t slot) const { return slot < kApiSlots ? mApis[slot] : nullptr; }

UserState* VardaHub::getUserState(uint32_t userIndex) const
{
    return userIndex < mUserStates.size() ? mUserStates[userIndex].get() : nullptr;
}

ApiStateAggregate* VardaHub::getApiStateAggregate(uint32_t userIndex) const
{
    return userIndex < mAggregates.size() ? mAggregates[userIndex].get() : nullptr;
}

ComponentManager* VardaHub::getComponentManager(uint32_t userIndex) const
{
    // The manager is null until complete has created it, and again once the destructor has
    // released it.
    return mConnectionManager ? mConnectionManager->getComponentManager(userIndex) : nullptr;
}

// Returns false when there is no such user, in which case nothing was registered. The other
// listener methods report in the same way.
bool VardaHub::addUserStateListener(uint32_t userIndex, VardaStateEventHandler* listener)
{
    UserState* state = getUserState(userIndex);
    if (state)
        state->addListener(listener);
    return state != nullptr;
}

bool VardaHub::removeUserStateListener(uint32_t userIndex, VardaStateEventHandler* listener)
{
    UserState* state = getUserState(userIndex);
    if (state)
        state->removeListener(listener);
    return state != nullptr;
}

bool VardaHub::addSecondTierUserStateListener(uint32_t userIndex, VardaStateEventHandler* listener)
{
    UserState* state = getUserState(userIndex);
    if (state)
        state->addSecondTierListener(listener);
    return state != nullptr;
}

bool VardaHub::addThirdTierUserStateListener(uint32_t userIndex, VardaStateEventHandler* listener)
{
    UserState* state = getUserState(userIndex);
    if (state)
        state->addThirdTierListener(listener);
    return state != nullptr;
}

// Asks the user's own components first, then those of the redirector's connection, which has
// separate managers. An empty text means that neither knew the code; the result is never null.
const char* VardaHub::getErrorName(uint32_t code, uint32_t userIndex) const
{
    if (const ComponentManager* manager = getComponentManager(userIndex)) {
        const char* name = manager->getErrorName(code);
        if (name && name[0] != '\0')
            return name;
    }
    if (mRedirectorClient)
        if (const ComponentManager* manager = mRedirectorClient->getConnection().getComponentManager(0)) {
            const char* name = manager->getErrorName(code);
            if (name && name[0] != '\0')
                return name;
        }
    return "";
}

// Allows one dispatcher per object type; a second is refused until the first is unregistered. The
// hub does not own dispatchers, so each must stay alive while registered.
bool VardaHub::registerMessageDispatcher(const VardaObjectType& type, MessageDispatcher* dispatcher)
{
    if (!dispatcher)
        return false;
    for (const auto& entry : mMessageDispatchers)
        if (entry.first == type)
            return false;
    mMessageDispatchers.emplace_back(type, dispatcher);
    return true;
}

void VardaHub::unregisterMessageDispatcher(const VardaObjectType& type)
{
    std::erase_if(mMessageDispatchers, [&](const auto& entry) { return entry.first == type; });
}

int32_t VardaHub::dispatchMessage(const VardaMessage& message) const
{
    for (const auto& entry : mMessageDispatchers)
        if (entry.first == message.mTarget.mType)
            return entry.second->dispatchMessage(message);
    // Zero is also the answer when no dispatcher is registered for the target's type.
    return 0;
}

const char* VardaHub::getSdkVersion()
{
    return "3.9.2.0";
}

// The highest byte is printed first: 0x01020304 becomes 1, 2, 3 and 4 in that order. Sixteen
// characters hold four three-digit numbers, three dots and the terminator.
void VardaHub::formatIpv4(uint32_t address, char (&out)[16])
{
    SdkFormat(out, sizeof out, "%hu.%hu.%hu.%hu", uint16_t(address >> 24 & 0xFF), uint16_t(address >> 16 & 0xFF),
              uint16_t(address >> 8 & 0xFF), uint16_t(address & 0xFF));
}

void VardaHub::log(const char* text) const
{
    if (mLogHook)
        mLogHook(text, mLogUser);
}

LoginManager* VardaHub::getLoginManager(uint32_t userIndex) const
{
    return userIndex < mLoginManagers.size() ? mLoginManagers[userIndex].get() : nullptr;
}

// The old state is ignored; the new one is stored for the given user, and an unknown user index
// has no effect.
void VardaHub::onStateChange(StateObject&, uint32_t userIndex, uint32_t, uint32_t newState, uint32_t reason)
{
    if (UserState* state = getUserState(userIndex))
        state->setState(newState, userIndex, reason);
}

} // namespace Varda
