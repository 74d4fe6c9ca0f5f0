#include "Core/VardaSDK/include/VardaSDK/TelemetryAPI.h"

#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldTelemetry.h"
#include "Core/VardaSDK/include/VardaSDK/ApiCreation.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/SdkCoreAllocator.h"
#include "Core/VardaSDK/include/VardaSDK/SdkText.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <string>

namespace Varda {

void TelemetryAPI::createAPI(VardaHub& hub, const Settings& settings, IVardaAllocator* allocator)
{
    if (hub.getApi(kSlot))
        return;
    AdoptGroupAllocator(kMemoryGroup, allocator);
    CreateHubApi<TelemetryAPI>(hub, kSlot, settings);
}

TelemetryAPI* TelemetryAPI::getAPI(const VardaHub& hub) { return static_cast<TelemetryAPI*>(hub.getApi(kSlot)); }

TelemetryAPI::TelemetryAPI(VardaHub& hub, const Settings& settings)
    : VardaApi(hub), mSettings(settings), mUsers(hub.hasUserManager() ? &hub.getUserManager() : nullptr),
      mUtil(FindComponent<UtilComponent>(hub))
{
    KeldMemGroupPush(kKeldGroupVardaSdk, GetGroupCoreAllocator(kMemoryGroup));
    if (settings.extendedBuffer)
        mModule = KeldTelemetryNew(int(settings.maxEvents), int(settings.value),
                                   int(settings.bufferSize ? settings.bufferSize : kDefaultBufferSize));
    else
        mModule = KeldTelemetryNew(int(settings.maxEvents), int(settings.value), 0);
    KeldMemGroupPop();
}

TelemetryAPI::~TelemetryAPI()
{
    getHub().getScheduler().removeByAssociation(this);
    KeldTelemetryFree(mModule);
}

void TelemetryAPI::onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                                 uint32_t reason)
{
    VardaApi::onStateChange(source, userIndex, oldState, newState, reason);
    if (newState == AUTHENTICATED)
        connect();
    else if (oldState == AUTHENTICATED && mModule) {
        KeldTelemetrySet(mModule, KeldFourCC("halt"), 1, nullptr);
        KeldTelemetryDisconnect(mModule);
    }
}

void TelemetryAPI::connect()
{
    if (!mModule)
        return;
    const LoginManager* login = getHub().getLoginManager(0);
    if (login && !login->getTelemetryServer().mKey.empty()) {
        configure(&login->getTelemetryServer(), ERR_OK);
        return;
    }
    if (!mUtil) {
        fail("no Util component");
        return;
    }
    Util::GetTelemetryServerRequest request(kMemoryGroupReply);
    char machineId[32];
    SdkCopy(machineId, sizeof machineId, KeldConnMachineId());
    request.mMachineId.set(machineId);
    mUtil->getTelemetryServer(
        request, RpcJob<Util::GetTelemetryServerResponse>::Callback::make(this, &TelemetryAPI::onTelemetryServer),
        kRpcTimeoutMs);
}

void TelemetryAPI::onTelemetryServer(const Util::GetTelemetryServerResponse* setup, uint32_t error, JobId)
{
    configure(setup, error);
}

bool TelemetryAPI::configure(const Util::GetTelemetryServerResponse* setup, uint32_t error)
{
    if (!mModule)
        return false;
    if (error != ERR_OK || !setup || setup->mKey.empty()) {
        fail(error != ERR_OK ? "getTelemetryServer failed" : "no authentication text");
        return false;
    }
    // The signed-in user's locale; a user the server gave none keeps the set-up's (a locale
    // of zero bytes would cut the server text short).
    uint32_t locale = setup->mLocale;
    if (mUsers)
        if (const LocalUser* local = mUsers->getLocalUser(0); local && local->getUser().getLocale() != 0)
            locale = local->getUser().getLocale();
    std::string server(4096, '\0');
    const size_t length =
        SdkFormat(server.data(), server.size(), "%s,%d,%c%c%c%c,%s", setup->mAddress.c_str(), int(setup->mPort),
                  char(locale >> 24), char(locale >> 16), char(locale >> 8), char(locale), setup->mKey.c_str());
    std::string disabled(setup->mDisable.c_str());
    disabled.resize(disabled.size() < 4095 ? disabled.size() : 4095);

    KeldTelemetrySetText(mModule, setup->mSessionId.c_str());
    KeldTelemetryConfigure(mModule, length > 0 ? server.c_str() : "");
    explicit_bzero(server.data(), server.size()); // the authentication text stays in the module only
    KeldTelemetrySet(mModule, KeldFourCC("time"), int(setup->mSendDelay), nullptr);
    KeldTelemetrySet(mModule, KeldFourCC("thrs"), int(setup->mSendPercentage), nullptr);
    KeldTelemetrySet(mModule, KeldFourCC("cdbl"), 0, disabled.c_str());
    KeldTelemetrySetFilter(mModule, setup->mFilter.c_str());
    if (KeldTelemetryConnect(mModule) != 1) {
        fail("the telemetry connection cannot be made");
        return false;
    }
    KeldTelemetrySet(mModule, KeldFourCC("halt"), 0, nullptr);
    char line[128];
    SdkFormat(line, sizeof line, "VardaSDK: telemetry to %.64s port %u", setup->mAddress.c_str(),
              unsigned(setup->mPort));
    getHub().log(line);
    return true;
}

void TelemetryAPI::fail(const char* why)
{
    KeldTelemetryFree(mModule);
    mModule = nullptr;
    char line[128];
    SdkFormat(line, sizeof line, "VardaSDK: telemetry is off: %s", why);
    getHub().log(line);
}

} // namespace Varda
