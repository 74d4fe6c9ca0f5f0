#pragma once
// The start-up call "api.config.getConfigs": a GET to the bootstrap address of the web API host
// with build, include_patches, include_settings and, when the command line carries
// "testPatch", active=false. Its reply fills the bootstrap record and the App properties; either
// way the record goes out as a cLauncherInfoMessage under kMsgLauncherInfo (still holding its
// defaults, not valid, when the call failed).

#include "web/api/BootstrapConfig.h"
#include "web/api/WebApiRequest.h"

inline constexpr uint32_t kApiGetConfigsType = 0x0B14915D;
inline constexpr const char* kBootstrapBuild = "5.2.0.44";

class cApiGetConfigsRequest final : public tWebApiCall<cApiGetConfigsRequest>
{
public:
    // testPatch: ask for the patches that are not active yet.
    explicit cApiGetConfigsRequest(bool testPatch);
    // True when the command line holds the switch "testPatch" (any case).
    static bool CommandLineAsksTestPatch();

    const cBootstrapConfig& Config() const { return mConfig; }

protected:
    void OnReplyOk(cWebApiXmlNode& root) override;
    void OnReplyError(cWebApiXmlNode& root) override;

private:
    void Announce();

    cBootstrapConfig mConfig;
};
