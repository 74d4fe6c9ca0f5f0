#include "web/api/ApiGetConfigsRequest.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/shell/patch/IPatchServices.h"
#include "web/IWebServices.h"
#include "web/api/WebAddresses.h"
#include "web/telemetry/TelemetrySystem.h"

#include <memory>

cApiGetConfigsRequest::cApiGetConfigsRequest(bool testPatch)
    : tWebApiCall(kApiGetConfigsType, "api.config.getConfigs")
{
    SetUrlId(kWebApiBootstrapPath);
    Parameter("build") = kBootstrapBuild;
    Parameter("include_patches") = "true";
    Parameter("include_settings") = "true";
    if (testPatch) {
        Parameter("active") = "false";
    }
}

bool cApiGetConfigsRequest::CommandLineAsksTestPatch()
{
    CommandLine* commandLine = gAppServiceTable.mCommandLine;
    return commandLine != nullptr && commandLine->FindSwitch(u"testPatch") >= 0;
}

void cApiGetConfigsRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadBootstrapConfig(root, gAppServiceTable.mAppPropertyList, mConfig);
    Announce();
}

void cApiGetConfigsRequest::OnReplyError(cWebApiXmlNode& /*root*/)
{
    Announce();
}

void cApiGetConfigsRequest::Announce()
{
    auto reply = std::make_shared<cBootstrapReply>();
    reply->mValid = mConfig.mReceived;
    reply->mFlags = static_cast<uint32_t>(mConfig.mLauncherAction);
    reply->mText = mConfig.mLauncherUrl;
    reply->mTelemetryValues[0] = std::to_string(mConfig.mTelemetrySetting);
    reply->mTelemetryValues[1] = std::to_string(mConfig.mTelemetryRate);
    // The telemetry takes them at its next session start.
    TheTelemetrySystem().SetConfig(mConfig.mTelemetrySetting, mConfig.mTelemetryRate);
    for (const cBootstrapPatch& patch : mConfig.mPatches) {
        cPatchEntry entry;
        entry.mTarget = patch.mTarget;
        entry.mFromVersion = patch.mFromVersion;
        entry.mToVersion = patch.mToVersion;
        entry.mLocale = patch.mLocale;
        entry.mFileUrl = patch.mFileUrl;
        entry.mArchiveSize = static_cast<uint64_t>(patch.mArchiveSize);
        entry.mUncompressedSize = static_cast<uint64_t>(patch.mUncompressedSize);
        reply->mPatches.push_back(std::move(entry));
    }
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (server == nullptr) {
        return;
    }
    auto* message = new cLauncherInfoMessage();
    message->AddRef();
    message->mSuccess = mConfig.mReceived;
    message->mReply = std::move(reply);
    server->Send(kMsgLauncherInfo, message);
    message->Release();
}
