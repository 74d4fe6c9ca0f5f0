#include "web/api/BootstrapConfig.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiXmlNode.h"

#include <cstring>

uint32_t BootstrapPropertyId(const char* name)
{
    if (std::strcmp(name, "WebApiHost") == 0) {
        return kWebApiHost;
    }
    if (std::strcmp(name, "WebPageHost") == 0) {
        return kWebPageHost;
    }
    return Zo::StdC::FNV1HashString8NoCase(name);
}

namespace {

bool Missing(cPropertyList* properties, uint32_t id)
{
    return properties != nullptr && !properties->HasProperty(id);
}

void SetText(cPropertyList* properties, const char* property, const std::string& text)
{
    properties->SetProperty(BootstrapPropertyId(property), ZoVariant().SetString8(&text));
}

} // namespace

void ReadBootstrapConfig(cWebApiXmlNode& root, cPropertyList* properties, cBootstrapConfig& config)
{
    cWebApiXmlNode& response = root.GetChild("response");
    cWebApiXmlNode& values = response.GetChild("configs").GetChild("config");
    cWebApiXmlNode& settings = response.GetChild("settings");
    config.mReceived = true;

    config.mOpen = !ReadWebApiFlag(settings.GetChild("open"), "false", true);
    config.mTelemetrySetting = ReadWebApiSmallInteger(settings.GetChild("telemetry-setting"));
    const uint32_t rate = static_cast<uint32_t>(static_cast<uint64_t>(ReadWebApiInteger(settings.GetChild("telemetry-rate"))));
    config.mTelemetryRate = static_cast<float>(rate) * 0.01f;

    if (Missing(properties, BootstrapPropertyId("VardaServiceName"))) {
        SetText(properties, "VardaServiceName", ReadWebApiText(values.GetChild("varda_service_name")));
    }
    if (Missing(properties, BootstrapPropertyId("VardaSecure"))) {
        properties->SetProperty(BootstrapPropertyId("VardaSecure"),
                                ZoVariant().SetBool(ReadWebApiFlag(values.GetChild("varda_secure"), "Y", false)));
    }
    if (Missing(properties, BootstrapPropertyId("VardaEnvironment"))) {
        SetText(properties, "VardaEnvironment", ReadWebApiText(values.GetChild("varda_env")));
    }
    if (Missing(properties, BootstrapPropertyId("DatabaseGameHost"))) {
        SetText(properties, "DatabaseGameHost", ReadWebApiText(values.GetChild("orvelnet_db_host")));
    }
    if (Missing(properties, BootstrapPropertyId("DatabaseGamePort"))) {
        properties->SetProperty(BootstrapPropertyId("DatabaseGamePort"),
                                ZoVariant().SetInt32(static_cast<int32_t>(ReadWebApiInteger(values.GetChild("orvelnet_db_port")))));
    }
    if (Missing(properties, BootstrapPropertyId("DatabaseGameSchema"))) {
        SetText(properties, "DatabaseGameSchema", ReadWebApiText(values.GetChild("orvelnet_db_name")));
    }
    if (Missing(properties, kWebApiHost)) {
        SetText(properties, "WebApiHost",
                ReadWebApiText(values.GetChild("orvelnet_host")) + ":" + ReadWebApiText(values.GetChild("orvelnet_port")));
    }
    if (Missing(properties, kWebPageHost)) {
        SetText(properties, "WebPageHost",
                ReadWebApiText(values.GetChild("liferay_host")) + ":" + ReadWebApiText(values.GetChild("liferay_port")));
    }

    config.mLauncherAction = ReadWebApiSmallInteger(values.GetChild("launcher_action"));
    config.mLauncherUrl = ReadWebApiText(values.GetChild("launcher_url"));

    cWebApiXmlNode& patches = response.GetChild("patches");
    config.mPatches.clear();
    for (size_t i = 0; i < patches.ChildCount(); ++i) {
        cWebApiXmlNode& node = patches.ChildAt(i);
        cBootstrapPatch patch;
        patch.mTarget = ReadWebApiText(node.GetChild("target"));
        patch.mDate = ReadWebApiText(node.GetChild("date"));
        patch.mFromVersion = ReadWebApiText(node.GetChild("from_version"));
        patch.mToVersion = ReadWebApiText(node.GetChild("to_version"));
        patch.mId = ReadWebApiText(node.GetChild("id"));
        patch.mLocale = ReadWebApiText(node.GetChild("locale"));
        patch.mDescription = ReadWebApiText(node.GetChild("description"));
        patch.mApplicationInstructions = ReadWebApiText(node.GetChild("application_instructions"));
        patch.mFileUrl = ReadWebApiText(node.GetChild("file_url"));
        patch.mArchiveSize = ReadWebApiInteger(node.GetChild("archive_size"));
        patch.mUncompressedSize = ReadWebApiInteger(node.GetChild("uncompressed_size"));
        patch.mShipping = ReadWebApiFlag(node.GetChild("shipping"), "true", true);
        config.mPatches.push_back(std::move(patch));
    }
}
