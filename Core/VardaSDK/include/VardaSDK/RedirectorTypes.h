#pragma once
// The Redirector component's data classes: the server-instance request the client sends, the
// answer naming the server to connect to (address, secure flag, messages), its error record,
// and the server-information classes that only travel. Each table row: tag, member type,
// name, default, size limit (strings count their NUL).

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"

namespace Varda {
namespace Redirector {

#define VARDA_REDIRECTOR_SERVER_ADDRESS_TYPE(M) M(INTERNAL_IPPORT, 0) M(EXTERNAL_IPPORT, 1) M(XBOX_SERVER_ADDRESS, 2)
VARDA_TDF_ENUM(ServerAddressType, VARDA_REDIRECTOR_SERVER_ADDRESS_TYPE);

// An empty host name means the IPv4 value names the server.
#define VARDA_REDIRECTOR_IP_ADDRESS(M)                                                                             \
    M(0xA2FCF400, TdfString, mHostname, 0, 257) M(0xA7000000, uint32_t, mIp, 0, 0) M(0xC2FCB400, uint16_t, mPort, 0, 0)
#define VARDA_REDIRECTOR_XBOX_SERVER_ADDRESS(M)                                                                    \
    M(0xC2FCB400, uint16_t, mPort, 0, 0)                                                                           \
    M(0xCE990000, uint32_t, mServiceId, 0, 0)                                                                      \
    M(0xCE9D2500, TdfString, mSiteIpAddress, 0, 65)
#define VARDA_REDIRECTOR_XBOX_ID(M) M(0x9F486700, TdfString, mGamertag, 0, 33) M(0xE35A6400, uint64_t, mXuid, 0, 0)

VARDA_TDF_CLASS(IpAddress, "Varda::Redirector::IpAddress", 0, VARDA_REDIRECTOR_IP_ADDRESS);
VARDA_TDF_CLASS(XboxServerAddress, "Varda::Redirector::XboxServerAddress", 0, VARDA_REDIRECTOR_XBOX_SERVER_ADDRESS);
VARDA_TDF_CLASS(XboxId, "Varda::Redirector::XboxId", 0, VARDA_REDIRECTOR_XBOX_ID);

#define VARDA_REDIRECTOR_SERVER_ADDRESS_UNION(M) M(0, IpAddress, getIpAddress) M(1, XboxServerAddress, getXboxServerAddress)
VARDA_TDF_UNION(ServerAddressUnion, VARDA_REDIRECTOR_SERVER_ADDRESS_UNION);
// Member 0 of the platform identity is a blob, which the union base cannot hold; this client
// never sets a member, and one that arrives at index 0 is read past.
#define VARDA_REDIRECTOR_PLATFORM_ID_UNION(M) M(1, XboxId, getXboxId)
VARDA_TDF_UNION(PlatformIdUnion, VARDA_REDIRECTOR_PLATFORM_ID_UNION);

#define VARDA_REDIRECTOR_SERVER_ADDRESS_INFO(M)                                                                    \
    M(0x86493200, ServerAddressUnion, mAddress, 0, 0) M(0xD39C2500, ServerAddressType, mType, 0, 0)
VARDA_TDF_CLASS(ServerAddressInfo, "Varda::Redirector::ServerAddressInfo", 0, VARDA_REDIRECTOR_SERVER_ADDRESS_INFO);

#define VARDA_REDIRECTOR_SERVER_INSTANCE_REQUEST(M)                                                                \
    M(0x8B392B00, TdfString, mSdkVersion, 0, 65)                                                                   \
    M(0x8B4A6D00, TdfString, mSdkBuildDate, 0, 65)                                                                 \
    M(0x8ECBB400, TdfString, mClientName, 0, 65)                                                                   \
    M(0x8F3AF500, TdfString, mClientSkuId, 0, 65)                                                                  \
    M(0x8F697200, TdfString, mClientVersion, 0, 65)                                                                \
    M(0x93392B00, TdfString, mNetworkLibraryVersion, 0, 65)                                                        \
    M(0x96ED8000, TdfString, mEnvironment, 0, 17)                                                                  \
    M(0x9B0A6400, PlatformIdUnion, mPlatformId, 0, 0)                                                              \
    M(0xB2F8C000, uint32_t, mClientLocale, 0, 0)                                                                   \
    M(0xBA1B6500, TdfString, mName, 0, 65)                                                                         \
    M(0xC2C87400, TdfString, mPlatform, 0, 17)                                                                     \
    M(0xC32BE600, TdfString, mConnectionProfile, 0, 33)
VARDA_TDF_CLASS(ServerInstanceRequest, "Varda::Redirector::ServerInstanceRequest", 0,
                VARDA_REDIRECTOR_SERVER_INSTANCE_REQUEST);

using ServerAddressInfoList = TdfStructVector<ServerAddressInfo>;
#define VARDA_REDIRECTOR_SERVER_ENDPOINT_INFO(M)                                                                   \
    M(0x864CB300, ServerAddressInfoList, mAddresses, 0, 0)                                                         \
    M(0x8E3BEE00, uint32_t, mCurrentConnections, 0xFFFFFFFFu, 0)                                                   \
    M(0x8E886E00, TdfString, mChannel, 0, 33)                                                                      \
    M(0x9258C000, TdfString, mDecoder, 0, 33)                                                                      \
    M(0x96E8C000, TdfString, mEncoder, 0, 33)                                                                      \
    M(0xB63BEE00, uint32_t, mMaxConnections, 0xFFFFFFFFu, 0)                                                       \
    M(0xC32BF400, TdfString, mProtocol, 0, 33)
VARDA_TDF_CLASS(ServerEndpointInfo, "Varda::Redirector::ServerEndpointInfo", 0, VARDA_REDIRECTOR_SERVER_ENDPOINT_INFO);

using ServerEndpointInfoList = TdfStructVector<ServerEndpointInfo>;
#define VARDA_REDIRECTOR_SERVER_INSTANCE(M)                                                                        \
    M(0x8F790000, TdfString, mConfigOverride, 0, 257)                                                              \
    M(0x96E93000, ServerEndpointInfoList, mEndpoints, 0, 0)                                                        \
    M(0xA6400000, int32_t, mId, -1, 0)                                                                             \
    M(0xB2F86400, int32_t, mLoad, 0, 0)                                                                            \
    M(0xBA1B6500, TdfString, mName, 0, 257)                                                                        \
    M(0xCF68C000, bool, mInService, true, 0)
VARDA_TDF_CLASS(ServerInstance, "Varda::Redirector::ServerInstance", 0, VARDA_REDIRECTOR_SERVER_INSTANCE);

#define VARDA_REDIRECTOR_ADDRESS_REMAP_ENTRY(M)                                                                    \
    M(0x930CB400, uint16_t, mDestinationPort, 0, 0)                                                                \
    M(0xB61CEB00, uint32_t, mSubnetMask, 0, 0)                                                                     \
    M(0xCE990000, uint32_t, mDestinationIp, 0, 0)                                                                  \
    M(0xCE9C0000, uint32_t, mSourceIp, 0, 0)                                                                       \
    M(0xCF0CB400, uint16_t, mSourcePort, 0, 0)
VARDA_TDF_CLASS(AddressRemapEntry, "Varda::Redirector::AddressRemapEntry", 0, VARDA_REDIRECTOR_ADDRESS_REMAP_ENTRY);

#define VARDA_REDIRECTOR_NAME_REMAP_ENTRY(M)                                                                       \
    M(0x930CB400, uint16_t, mDestinationPort, 0, 0)                                                                \
    M(0xCE990000, uint32_t, mDestinationIp, 0, 0)                                                                  \
    M(0xCE9C0000, TdfString, mSourceName, 0, 257)                                                                  \
    M(0xCE9D2500, TdfString, mSourceSite, 0, 65)                                                                   \
    M(0xCF0CB400, uint16_t, mSourcePort, 0, 0)
VARDA_TDF_CLASS(NameRemapEntry, "Varda::Redirector::NameRemapEntry", 0, VARDA_REDIRECTOR_NAME_REMAP_ENTRY);

using AddressRemapEntryList = TdfStructVector<AddressRemapEntry>;
using NameRemapEntryList = TdfStructVector<NameRemapEntry>;
using MessageList = TdfPrimitiveVector<TdfString>;

#define VARDA_REDIRECTOR_SERVER_INSTANCE_INFO(M)                                                                   \
    M(0x86493200, ServerAddressUnion, mAddress, 0, 0)                                                              \
    M(0x86D87000, AddressRemapEntryList, mAddressRemaps, 0, 0)                                                     \
    M(0xB739F300, MessageList, mMessages, 0, 0)                                                                    \
    M(0xBAD87000, NameRemapEntryList, mNameRemaps, 0, 0)                                                           \
    M(0xCE58F500, bool, mSecure, false, 0)                                                                         \
    M(0xE24BB300, uint32_t, mDefaultDnsAddress, 0, 0)
VARDA_TDF_CLASS(ServerInstanceInfo, "Varda::Redirector::ServerInstanceInfo", 0, VARDA_REDIRECTOR_SERVER_INSTANCE_INFO);

#define VARDA_REDIRECTOR_SERVER_INSTANCE_ERROR(M) M(0xB739F300, MessageList, mMessages, 0, 0)
VARDA_TDF_CLASS(ServerInstanceError, "Varda::Redirector::ServerInstanceError", 0, VARDA_REDIRECTOR_SERVER_INSTANCE_ERROR);

using ServerInstanceList = TdfStructVector<ServerInstance>;
#define VARDA_REDIRECTOR_SERVER_INFO_DATA(M)                                                                       \
    M(0x86D87000, AddressRemapEntryList, mAddressRemaps, 0, 0)                                                     \
    M(0x8B49F400, TdfString, mBuildLocation, 0, 257)                                                               \
    M(0x8B4A6D00, TdfString, mBuildTime, 0, 257)                                                                   \
    M(0x8F697200, MessageList, mCompatibleClientVersions, 0, 0)                                                    \
    M(0x925C2F00, TdfString, mDefaultServiceName, 0, 257)                                                          \
    M(0xA6ECF400, ServerInstanceList, mInstances, 0, 0)                                                            \
    M(0xA7697200, MessageList, mIncompatibleClientVersions, 0, 0)                                                  \
    M(0xB2F8EE00, TdfString, mLocation, 0, 257)                                                                    \
    M(0xB73D3200, ServerInstance, mMasterInstance, 0, 0)                                                           \
    M(0xBA1B6500, TdfString, mName, 0, 65)                                                                         \
    M(0xBA1CF000, TdfString, mPlatform, 0, 33)                                                                     \
    M(0xBAD87000, NameRemapEntryList, mNameRemaps, 0, 0)                                                           \
    M(0xC2C87400, TdfString, mPlatformName, 0, 257)                                                                \
    M(0xCEEB7300, MessageList, mServiceNames, 0, 0)                                                                \
    M(0xCF6A6400, uint32_t, mServiceId, 0, 0)                                                                      \
    M(0xDA5CB300, TdfString, mVersion, 0, 257)                                                                     \
    M(0xE24BB300, uint32_t, mDefaultDnsAddress, 0, 0)                                                              \
    M(0xE2DCF400, ServerInstanceList, mAuxMasters, 0, 0)                                                           \
    M(0xE33B3600, ServerInstanceList, mAuxSlaves, 0, 0)
VARDA_TDF_CLASS(ServerInfoData, "Varda::Redirector::ServerInfoData", 0xDBFBD5BC, VARDA_REDIRECTOR_SERVER_INFO_DATA);

} // namespace Redirector
} // namespace Varda
