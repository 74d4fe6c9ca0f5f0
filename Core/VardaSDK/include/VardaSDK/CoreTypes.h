#pragma once
// The SDK's data classes that belong to no single component: addresses, quality-of-service
// set-up and results, the client's description, a user's identity and session data, and the
// enumerations they use. Each table row: tag, member type, name, default, size limit.

#include "Core/VardaSDK/include/VardaSDK/TdfDeclare.h"

namespace Varda {

#define VARDA_CLIENT_TYPE(M)                                                                                       \
    M(CLIENT_TYPE_GAMEPLAY_USER, 0)                                                                                \
    M(CLIENT_TYPE_CONSOLE_USER, 0)                                                                                 \
    M(CLIENT_TYPE_HTTP_USER, 1)                                                                                    \
    M(CLIENT_TYPE_WEB_ACCESS_LAYER, 1)                                                                             \
    M(CLIENT_TYPE_DEDICATED_SERVER, 2)                                                                             \
    M(CLIENT_TYPE_TOOLS, 3)                                                                                        \
    M(CLIENT_TYPE_INVALID, 4)
#define VARDA_UPNP_STATUS(M) M(UPNP_UNKNOWN, 0) M(UPNP_ENABLED, 1)
#define VARDA_NAT_TYPE(M)                                                                                          \
    M(NAT_TYPE_OPEN, 0) M(NAT_TYPE_MODERATE, 1) M(NAT_TYPE_STRICT_SEQUENTIAL, 2) M(NAT_TYPE_STRICT, 3)             \
        M(NAT_TYPE_UNKNOWN, 4)
#define VARDA_DISCONNECT_REASON(M) M(DUPLICATE_LOGIN, 0)
#define VARDA_VOIP_TOPOLOGY(M) M(VOIP_DISABLED, 0) M(VOIP_DEDICATED_SERVER, 1) M(VOIP_PEER_TO_PEER, 2)
#define VARDA_GAME_NETWORK_TOPOLOGY(M)                                                                             \
    M(CLIENT_SERVER_PEER_HOSTED, 0)                                                                                \
    M(CLIENT_SERVER_DEDICATED, 1)                                                                                  \
    M(PEER_TO_PEER_FULL_MESH, 130)                                                                                 \
    M(PEER_TO_PEER_PARTIAL_MESH, 131)                                                                              \
    M(PEER_TO_PEER_KELDCAST_FAILOVER, 132)
#define VARDA_PRESENCE_MODE(M) M(PRESENCE_MODE_NONE, 0) M(PRESENCE_MODE_STANDARD, 1) M(PRESENCE_MODE_PRIVATE, 2)
#define VARDA_EXTERNAL_REF_TYPE(M)                                                                                 \
    M(NONE, 0) M(XBOX, 1) M(PS3, 2) M(WII, 32) M(MOBILE, 33) M(LEGACYPROFILEID, 34) M(VERIZON, 35) M(FACEBOOK, 36)  \
        M(FACEBOOK_ZOCOM, 37) M(BEBO, 38) M(FRIENDSTER, 39)

VARDA_TDF_ENUM(ClientType, VARDA_CLIENT_TYPE);
VARDA_TDF_ENUM(UpnpStatus, VARDA_UPNP_STATUS);
VARDA_TDF_ENUM(NatType, VARDA_NAT_TYPE);
VARDA_TDF_ENUM(DisconnectReason, VARDA_DISCONNECT_REASON);
VARDA_TDF_ENUM(VoipTopology, VARDA_VOIP_TOPOLOGY);
VARDA_TDF_ENUM(GameNetworkTopology, VARDA_GAME_NETWORK_TOPOLOGY);
VARDA_TDF_ENUM(PresenceMode, VARDA_PRESENCE_MODE);
VARDA_TDF_ENUM(ExternalRefType, VARDA_EXTERNAL_REF_TYPE);

// A locale: four ASCII characters, the first in the top byte ("enUS" is 0x656E5553).
constexpr uint32_t MakeLocale(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

#define VARDA_IP_ADDRESS(M) M(0xA7000000, uint32_t, mIp, 0, 0) M(0xC2FCB400, uint16_t, mPort, 0, 0)
#define VARDA_HOST_NAME_ADDRESS(M) M(0xBA1B6500, TdfString, mHostName, 0, 257) M(0xC2FCB400, uint16_t, mPort, 0, 0)
#define VARDA_XBOX_CLIENT_ADDRESS(M) M(0xE2493200, TdfBlob, mXnAddr, 0, 0) M(0xE35A6400, uint64_t, mXuid, 0, 0)
#define VARDA_XBOX_SERVER_ADDRESS(M)                                                                               \
    M(0xC2FCB400, uint16_t, mPort, 0, 0)                                                                           \
    M(0xCE9D2500, TdfString, mSiteIpAddress, 0, 65)                                                                \
    M(0xCF6A6400, uint32_t, mServiceId, 0, 0)
#define VARDA_NETWORK_QOS_DATA(M)                                                                                  \
    M(0x922C3300, uint32_t, mDownstreamBitsPerSecond, 0, 0)                                                        \
    M(0xBA1D3400, NatType, mNatType, 0, 0)                                                                         \
    M(0xD62C3300, uint32_t, mUpstreamBitsPerSecond, 0, 0)
#define VARDA_QOS_PING_SITE_INFO(M)                                                                                \
    M(0xC3384000, TdfString, mAddress, 0, 65) M(0xC33C0000, uint16_t, mPort, 0, 0) M(0xCEE84000, TdfString, mSiteName, 0, 65)
#define VARDA_CLIENT_METRICS(M) M(0xD6497600, TdfString, mDeviceInfo, 0, 128) M(0xD73D2100, UpnpStatus, mStatus, 0, 0)
#define VARDA_ENTRY_CRITERIA_ERROR(M) M(0x9A3CB400, TdfString, mFailedCriteria, 0, 33)
#define VARDA_USER_IDENTIFICATION(M)                                                                               \
    M(0x86990000, int64_t, mAccountId, 0, 0)                                                                       \
    M(0x86CBE300, uint32_t, mAccountLocale, 0, 0)                                                                  \
    M(0x9788A200, TdfBlob, mExternalBlob, 0, 0)                                                                    \
    M(0x978A6400, uint64_t, mExternalId, 0, 0)                                                                     \
    M(0xA6400000, int64_t, mBlazeId, 0, 0)                                                                         \
    M(0xBA1B6500, TdfString, mName, 0, 257)
#define VARDA_CLIENT_INFO(M)                                                                                       \
    M(0x8B392B00, TdfString, mSdkVersion, 0, 65)                                                                   \
    M(0x8B4A6D00, TdfString, mSdkBuildDate, 0, 65)                                                                 \
    M(0x8ECBB400, TdfString, mClientName, 0, 65)                                                                   \
    M(0x8F3AF500, TdfString, mClientSkuId, 0, 65)                                                                  \
    M(0x8F697200, TdfString, mClientVersion, 0, 65)                                                                \
    M(0x93392B00, TdfString, mNetworkLibraryVersion, 0, 65)                                                        \
    M(0x96ED8000, TdfString, mEnvironment, 0, 17)                                                                  \
    M(0xB2F8C000, uint32_t, mClientLocale, 0, 0)                                                                   \
    M(0xB618C000, TdfString, mMacAddress, 0, 33)                                                                   \
    M(0xC2C87400, TdfString, mPlatform, 0, 17)

VARDA_TDF_CLASS(IpAddress, "Varda::IpAddress", 0, VARDA_IP_ADDRESS);
VARDA_TDF_CLASS(HostNameAddress, "Varda::HostNameAddress", 0, VARDA_HOST_NAME_ADDRESS);

#define VARDA_IP_PAIR_ADDRESS(M) M(0x978A7000, IpAddress, mExternalAddress, 0, 0) M(0xA6EA7000, IpAddress, mInternalAddress, 0, 0)
VARDA_TDF_CLASS(IpPairAddress, "Varda::IpPairAddress", 0, VARDA_IP_PAIR_ADDRESS);
VARDA_TDF_CLASS(XboxClientAddress, "Varda::XboxClientAddress", 0, VARDA_XBOX_CLIENT_ADDRESS);
VARDA_TDF_CLASS(XboxServerAddress, "Varda::XboxServerAddress", 0, VARDA_XBOX_SERVER_ADDRESS);

#define VARDA_ADDRESS_UNION(M)                                                                                     \
    M(0, XboxClientAddress, getXboxClientAddress)                                                                  \
    M(1, XboxServerAddress, getXboxServerAddress)                                                                  \
    M(2, IpPairAddress, getIpPairAddress)                                                                          \
    M(3, IpAddress, getIpAddress)                                                                                  \
    M(4, HostNameAddress, getHostNameAddress)
VARDA_TDF_UNION(AddressUnion, VARDA_ADDRESS_UNION);

namespace Util {
VARDA_TDF_CLASS(NetworkQosData, "Varda::Util::NetworkQosData", 0, VARDA_NETWORK_QOS_DATA);
} // namespace Util

VARDA_TDF_CLASS(QosPingSiteInfo, "Varda::QosPingSiteInfo", 0, VARDA_QOS_PING_SITE_INFO);

using PingSiteInfoByAliasMap = TdfStructMap<TdfString, QosPingSiteInfo>;
using LatencyByAliasMap = TdfPrimitiveMap<TdfString, int32_t>;
using Int32ByUint32Map = TdfPrimitiveMap<uint32_t, int32_t>;
using Int64ByUint32Map = TdfPrimitiveMap<uint32_t, int64_t>;
using Int32List = TdfPrimitiveVector<int32_t>;
using ObjectIdList = TdfPrimitiveVector<VardaObjectId>;

#define VARDA_QOS_CONFIG_INFO(M)                                                                                   \
    M(0x8B7C3300, QosPingSiteInfo, mBandwidthPingSiteInfo, 0, 0)                                                   \
    M(0xB2EC0000, uint16_t, mNumLatencyProbes, 10, 0)                                                              \
    M(0xB34C3300, PingSiteInfoByAliasMap, mPingSiteInfoByAliasMap, 0, 0)                                           \
    M(0xCF6A6400, uint32_t, mServiceId, 0, 0)
VARDA_TDF_CLASS(QosConfigInfo, "Varda::QosConfigInfo", 0, VARDA_QOS_CONFIG_INFO);

#define VARDA_NETWORK_INFO(M)                                                                                      \
    M(0x86493200, AddressUnion, mAddress, 0, 0)                                                                    \
    M(0xBACB7000, LatencyByAliasMap, mPingSiteLatencyByAliasMap, 0, 0)                                             \
    M(0xBB1BF300, Util::NetworkQosData, mQosData, 0, 0)
VARDA_TDF_CLASS(NetworkInfo, "Varda::NetworkInfo", 0, VARDA_NETWORK_INFO);
VARDA_TDF_CLASS(ClientMetrics, "Varda::ClientMetrics", 0, VARDA_CLIENT_METRICS);
VARDA_TDF_CLASS(EntryCriteriaError, "Varda::EntryCriteriaError", 0, VARDA_ENTRY_CRITERIA_ERROR);
VARDA_TDF_CLASS(UserIdentification, "Varda::UserIdentification", 0, VARDA_USER_IDENTIFICATION);
VARDA_TDF_CLASS(ClientInfo, "Varda::ClientInfo", 0, VARDA_CLIENT_INFO);

#define VARDA_USER_SESSION_EXTENDED_DATA(M)                                                                        \
    M(0x86493200, AddressUnion, mAddress, 0, 0)                                                                    \
    M(0x8B0CC000, TdfString, mBestPingSiteAlias, 0, 65)                                                            \
    M(0x8ED87000, Int32ByUint32Map, mClientAttributes, 0, 0)                                                       \
    M(0x8F4E4000, TdfString, mCountry, 0, 5)                                                                       \
    M(0x8F687200, VariableTdfBase, mClientData, 0, 0)                                                              \
    M(0x92D87000, Int64ByUint32Map, mDataMap, 0, 0)                                                                \
    M(0xA379A700, TdfBitfield, mHardwareFlags, 0, 0)                                                               \
    M(0xC33B2D00, Int32List, mLatencyList, 0, 0)                                                                   \
    M(0xC6487400, Util::NetworkQosData, mQosData, 0, 0)                                                            \
    M(0xD61D3400, uint64_t, mUserInfoAttribute, 0, 0)                                                              \
    M(0xD6CCF400, ObjectIdList, mBlazeObjectIdList, 0, 0)
VARDA_TDF_CLASS(UserSessionExtendedData, "Varda::UserSessionExtendedData", 0, VARDA_USER_SESSION_EXTENDED_DATA);

#define VARDA_USER_DATA(M)                                                                                         \
    M(0x96487400, UserSessionExtendedData, mExtendedData, 0, 0)                                                    \
    M(0x9AC9F300, TdfBitfield, mStatusFlags, 0, 0)                                                                 \
    M(0xD7397200, UserIdentification, mUserInfo, 0, 0)
VARDA_TDF_CLASS(UserData, "Varda::UserData", 0, VARDA_USER_DATA);

} // namespace Varda
