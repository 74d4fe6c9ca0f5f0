/*
 * Collects the facts that web pages report from the game client, online platform, telemetry,
 * configuration, locale and graphics layer behind one interface. Callers go through
 * WebPageSources, which returns the installed object or else the built-in one. The built-in one
 * looks its services up again on each call, and a missing client, platform or configuration gives
 * 0, false or empty text instead of an error.
 */
#include "web/ui/WebPageSources.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocaleManager.h"
#include "app/kernel/SystemInfo.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "compat/d3d9/d3d9.h"
#include "src/online/IOnlinePlatform.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "web/telemetry/TelemetrySystem.h"

#include "Core/AxlKernel/text/Locale.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>

namespace {

// The configuration's text fact of the build version ("version").
constexpr int32_t kFactVersion = 4;

class cProgramSources final : public IWebPageSources
{
public:
    // The online object's state bytes are not reachable yet: never busy.
    bool IsOnlineBusy() override { return false; }
    int32_t GetStateIndex() override
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        return client ? client->GetCurrentStateId() : 0;
    }
    // The level needs both the client and its catalogs; with either missing the answer is 0, the
    // same as an unknown level.
    int32_t GetPlayerLevel() override
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
        return catalogs ? catalogs->mAccount.mLevel : 0;
    }
    int64_t GetAccountId() override
    {
        nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
        return platform ? int64_t(platform->GetLocalUserId()) : 0;
    }
    // Without a client the call stops before the coordinates are written, so the caller's x, y and
    // z keep their old values.
    bool GetLocalPlayerPosition(float& x, float& y, float& z) override
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        return client && client->GetTelemetryPlayerPosition(x, y, z);
    }
    // No simulator is reachable from here yet.
    bool GetSimulatorLevelName(std::string&) override { return false; }
    std::string GetLevelName() override { return TheTelemetrySystem().GetLevelName(); }
    std::string GetThreat() override { return TheTelemetrySystem().GetThreat(); }
    std::string GetBuildVersion() override
    {
        ConfigManager* config = GetConfigManager();
        const char* version = config ? config->GetFactText(kFactVersion) : nullptr;
        // A std::string must not be built from a null pointer, so a missing version becomes empty
        // text.
        return version ? version : "";
    }
    void SetTelemetryBuildVersion(const std::string& version) override
    {
        TheTelemetrySystem().SetBuildVersion(version.c_str());
    }
    std::string GetCountryCode() override
    {
        auto* locales = static_cast<cLocaleManager*>(GetLocaleManager());
        // The game's own locale comes first; the system's is used when there is no manager or it
        // has no locale.
        std::u16string name = locales && locales->GetLocale() ? locales->GetLocale() : Zo::StdC::GetSystemLocaleName();
        std::u16string country;
        if (!Zo::StdC::GetLocaleInfo16(Zo::StdC::kLocaleInfoCountryCode, 0, country, name))
            return "";
        // The cut counts 16-bit units before the conversion, so the 8-bit result can be longer
        // than 64 bytes for text outside ASCII.
        if (country.size() > 64)
            country.resize(64);
        return ConvertToString8FromString16(country);
    }
    void GetSystemInfo(cSystemInfo& info) override { FillSystemInfo(info); }
    std::string GetAdapterDescription() override
    {
        // The Direct3D object exists just for this query; adapter 0 is the default one.
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d)
            return "";
        D3DADAPTER_IDENTIFIER9 identifier{};
        std::string description;
        // The description is a fixed-size array, so strnlen stops at its end even when no
        // terminator is found.
        if (d3d->GetAdapterIdentifier(0, 0, &identifier) >= 0)
            description.assign(identifier.Description, strnlen(identifier.Description, sizeof identifier.Description));
        // Reached whether or not the query worked, so the reference is given back on both paths;
        // the text has already been copied.
        d3d->Release();
        return description;
    }
};

// Not owned: nothing here deletes it, so whoever installs an object keeps it alive until another
// or null is set.
IWebPageSources* gSources = nullptr;

} // namespace

IWebPageSources& WebPageSources()
{
    static cProgramSources program;
    return gSources ? *gSources : program;
}

void SetWebPageSources(IWebPageSources* sources) { gSources = sources; }

std::string EscapeQueryValue(const std::string& text)
{
    std::string out;
    URIParser::URLEncode(text, out);
    return out;
}
