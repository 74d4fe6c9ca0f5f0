#pragma once
// DescribeClient: fills the members that the redirector request and the pre-authentication
// request's client record share: environment, platform, the client's name, version, SKU id
// and locale from the hub's parameters, and the SDK's and network library's versions. The
// two requests carry different build times of the SDK.

#include "Core/VardaSDK/include/VardaSDK/SdkText.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

namespace Varda {

template <class Record>
void DescribeClient(Record& record, const VardaHub::InitParameters& parameters, const char* buildTime)
{
    record.mEnvironment.set(GetEnvironmentName(parameters.environment));
    record.mPlatform.set("Windows");
    record.mClientName.set(parameters.clientName);
    record.mClientVersion.set(parameters.clientVersion);
    record.mClientSkuId.set(parameters.clientSkuId);
    record.mClientLocale = parameters.locale;
    record.mSdkVersion.set(VardaHub::getSdkVersion());
    char text[64];
    SdkFormat(text, sizeof text, "%s %s", "Jan 19 2011", buildTime);
    record.mSdkBuildDate.set(text);
    SdkFormat(text, sizeof text, "%d.%d.%d.%d", 8, 8, 2, 0);
    record.mNetworkLibraryVersion.set(text);
}

} // namespace Varda
