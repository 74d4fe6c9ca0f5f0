#pragma once
// The bootstrap configuration reply of "api.config.getConfigs": which online-service
// environment, database and web hosts to use, how the launcher runs, the telemetry level and
// rate, and the patches that exist.
//
// Reply layout: response/configs/config holds the keys, response/settings holds "open",
// "telemetry-setting" and "telemetry-rate", response/patches one child per patch.
//
// App properties are written only when the list does not already hold them, so a value from
// the command line or a property file wins over the reply. The two host properties keep the
// server's "host:port" text; the address registry accepts it only as a plain host and port.

#include <cstdint>
#include <string>
#include <vector>

class cPropertyList;
class cWebApiXmlNode;

struct cBootstrapPatch
{
    std::string mTarget;
    std::string mDate;
    std::string mFromVersion;
    std::string mToVersion;
    std::string mId;
    std::string mLocale;
    std::string mDescription;
    std::string mApplicationInstructions;
    std::string mFileUrl;
    int64_t mArchiveSize = 0;
    int64_t mUncompressedSize = 0;
    bool mShipping = false; // "true" in any case
};

struct cBootstrapConfig
{
    bool mReceived = false;
    std::vector<cBootstrapPatch> mPatches;
    int32_t mLauncherAction = 0;
    std::string mLauncherUrl;
    bool mOpen = true;
    float mTelemetryRate = 100.0f;
    int32_t mTelemetrySetting = 2;
};

// The ids of the App properties the reply fills (name hashes, and the two host ids).
uint32_t BootstrapPropertyId(const char* name);

// Reads a successful reply into config and fills the App properties that properties (may be
// null) does not hold yet.
void ReadBootstrapConfig(cWebApiXmlNode& root, cPropertyList* properties, cBootstrapConfig& config);
