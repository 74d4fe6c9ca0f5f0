/*
 * Gathers facts about the machine, the settings and the running match and records them as named
 * events through the telemetry sender of the web services. The small TelemetryLog functions look
 * the sender up on each call and do nothing when it is missing, so callers need no check. The two
 * report functions build their data texts with Format and the text helpers and pass them on to
 * those functions. The queries near the end read the local player's creature, and the cGameClient
 * members forward to them.
 */
#include "client/telemetry/GameTelemetry.h"

#include "client/telemetry/DesktopMonitors.h"
#include "client/game/GameClient.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/SystemInfo.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/NeighbourServices.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/IGameWorld.h"
#include "gameplay/rules/Targeting.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/Locale.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "compat/d3d9/d3d9.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Ids for the application's property list; an interval of zero there is replaced by the default of
// 60000 ms.
constexpr uint32_t kUploadIntervalProperty = 0x5EEB4D02;
constexpr uint32_t kTelemetrySwitchProperty = 0x32BE4F21;
constexpr uint32_t kDefaultUploadIntervalMs = 60000;
constexpr int32_t kFactVersion = 4;
constexpr int32_t kFactVideoCard = 12;
constexpr int32_t kFactDirectXId = 13;
constexpr int32_t kFactVideoMemory = 15;

// Compared exactly, case included, with the property manager's names. An option missing here stays
// out of the report even when it differs from its default.
const char* const kGraphicsOptionNames[] = {
    "OptionShadows",     "OptionEffects",   "OptionGlow",        "OptionFog",
    "OptionDetailPlayer", "OptionDetailNPC", "OptionDetailWorld", "OptionFootsteps",
    "OptionCloudShadows", "OptionAntialias", "OptionFullScreen",  "OptionScreenSize",
};

// Null while there are no web services or they hand out no telemetry. The pointer is fetched anew
// for each call and not cached here.
ITelemetry* Telemetry()
{
    IWebServices* web = gNeighbourServices.mWebServices;
    return web ? web->GetTelemetry() : nullptr;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // A longer result is cut to 1023 characters plus the terminator.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string FactText(ConfigManager* config, int32_t index)
{
    const char* text = config ? config->GetFactText(index) : nullptr;
    return text ? text : "";
}

// What the game-start report reads of the graphics device.
struct cDeviceFacts
{
    std::string mAdapter;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mDriverVersion = 0;
    int32_t mMonitors = 0;
};

// Queries adapter 0. A value keeps its zero or empty default when its query fails; without
// Direct3D the function returns before the monitors are counted, so that count is 0 too.
cDeviceFacts ReadDeviceFacts()
{
    cDeviceFacts facts;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d)
        return facts;
    D3DADAPTER_IDENTIFIER9 identifier{};
    if (d3d->GetAdapterIdentifier(0, 0, &identifier) >= 0)
    {
        identifier.Description[sizeof identifier.Description - 1] = 0;
        facts.mAdapter = identifier.Description;
        // Keeps the low 32 bits of the driver version; the video card event prints them as two
        // 16-bit halves.
        facts.mDriverVersion = uint32_t(identifier.DriverVersion);
    }
    D3DDISPLAYMODE mode{};
    if (d3d->GetAdapterDisplayMode(0, &mode) >= 0)
    {
        facts.mWidth = mode.Width;
        facts.mHeight = mode.Height;
    }
    d3d->Release();
    facts.mMonitors = CountDesktopMonitors();
    return facts;
}

} // namespace

void TelemetryLogEvent(const char* name)
{
    if (ITelemetry* telemetry = Telemetry())
        telemetry->LogEvent(name);
}

void TelemetryLogEventWithData(const char* name, const char* data)
{
    if (!data)
        return;
    if (ITelemetry* telemetry = Telemetry())
        telemetry->LogEventWithData(name, data);
}

void TelemetryLogValue(const char* name, int32_t value)
{
    if (ITelemetry* telemetry = Telemetry())
        telemetry->LogValue(name, value);
}

void TelemetryLogEventWithDataAndValue(const char* name, const char* data, int32_t value)
{
    const std::string extra = std::to_string(value);
    TelemetryLogEventWithDataAndExtra(name, data, extra.c_str());
}

void TelemetryLogEventWithDataAndExtra(const char* name, const char* data, const char* extra)
{
    if (!data)
        return;
    if (ITelemetry* telemetry = Telemetry())
        telemetry->LogEventWithDataAndExtra(name, data, extra);
}

void TelemetryNoteInput()
{
    if (ITelemetry* telemetry = Telemetry())
        telemetry->NoteInput();
}

void TelemetryUpdate()
{
    if (ITelemetry* telemetry = Telemetry())
        telemetry->Update();
}

std::string DefaultLocaleCountry()
{
    std::u16string country;
    if (!Zo::StdC::GetLocaleInfo16(Zo::StdC::kLocaleInfoCountryCode, 0, country, Zo::StdC::GetSystemLocaleName()))
        return "";
    // The limit counts UTF-16 units before conversion, not the bytes of the returned text.
    if (country.size() > 63)
        country.resize(63);
    return ConvertToString8FromString16(country);
}

bool BuildGraphicsOptionsReport(std::string& out)
{
    // Cleared before the first return, so a false result comes with an empty text.
    out.clear();
    ConfigManager* config = GetConfigManager();
    IPropertyManager* properties = GetPropertyManager();
    if (!config || !properties)
        return false;
    std::vector<uint32_t> ids;
    config->ListOptions(ids);
    for (uint32_t id : ids)
    {
        const char* name = properties->GetPropertyName(id);
        if (!name)
            continue;
        const bool listed = std::any_of(std::begin(kGraphicsOptionNames), std::end(kGraphicsOptionNames),
                                        [name](const char* option) { return std::strcmp(option, name) == 0; });
        const int32_t current = config->GetOption(id);
        const int32_t fallback = config->GetOptionDefault(id);
        if (!listed || current == fallback)
            continue;
        if (!out.empty())
            out += "&";
        out += Format("%s=%d(%d)", name, fallback, current);
    }
    return !out.empty();
}

// Leaves before any system query when there is no sender. Missing config facts fall back to fixed
// or device values, so the events up to the video card are sent even without a config manager.
void SendGameStartTelemetry()
{
    ITelemetry* telemetry = Telemetry();
    if (!telemetry)
        return;
    telemetry->StartRecordingPeriod();
    ConfigManager* config = GetConfigManager();
    std::string version = FactText(config, kFactVersion);
    if (version.empty())
        version = "version";
    telemetry->SetBuildVersion(version.c_str());
    // The temporary string from Format lives until the end of the full expression, so its c_str
    // pointer is valid during the call but not after it. The later events rely on the same rule.
    TelemetryLogEventWithData("TARN_GAMESTART", Format("data=%s", version.c_str()).c_str());

    cDirectPropertyList& app = AppPropertyList();
    const uint32_t interval = app.GetUInt32(kUploadIntervalProperty);
    telemetry->SetUploadInterval(interval ? interval : kDefaultUploadIntervalMs);
    telemetry->SetEnabled(app.GetBool(kTelemetrySwitchProperty));

    cSystemInfo info;
    FillSystemInfo(info);
    // The speed goes out in GHz: 3400 MHz becomes ghzx=3.40. The cnum field is the constant 1.
    TelemetryLogEventWithData("TARN_SYSINFO_CPU", Format("name=%s %s&cnum=%d&ghzx=%2.2f", info.mCPUVendor.c_str(),
                                                         info.mCPUArchitecture.c_str(), 1, info.mCPUMHz / 1000.0f)
                                                      .c_str());
    TelemetryLogEventWithData("TARN_SYSINFO_OS", Format("osys=%s", info.mOSName.c_str()).c_str());
    TelemetryLogEventWithData("TARN_SYSINFO_RAM", Format("size=%2.2f", info.mPhysicalMB).c_str());
    TelemetryLogEventWithData("TARN_SYSINFO_COUNTRY", Format("ctry=%s", DefaultLocaleCountry().c_str()).c_str());

    const cDeviceFacts device = ReadDeviceFacts();
    // The config manager's card name wins; the Direct3D name is used when that one is empty.
    std::string card = FactText(config, kFactVideoCard);
    if (card.empty())
        card = device.mAdapter;
    const std::string dxid = FactText(config, kFactDirectXId);
    const int32_t vram = config ? int32_t(config->GetFactValue(kFactVideoMemory)) : 0;
    // The driver version is split at bit 16: 0x000F1234 is printed as buld=15.4660. The screen
    // size here is the current display mode, while resl in the next event is the configured
    // resolution.
    TelemetryLogEventWithData(
        "TARN_VID_CARD",
        Format("cnum=1&card=%s&disp=1&bitd=24&sres=%dx%d&vram=%d&buld=%d.%d&mcnt=%d&dxid=%s", card.c_str(),
               int32_t(device.mWidth), int32_t(device.mHeight), vram, int32_t(device.mDriverVersion >> 16),
               int32_t(device.mDriverVersion & 0xFFFF), device.mMonitors, dxid.c_str())
            .c_str());

    if (config)
    {
        // The event is left out unless the chosen resolution has a setting and GetResolution
        // accepts it. For 1920 by 1080 at 60 it carries resl=1920x1080x60.
        cPropertyList* mode = config->GetOptionSetting(ConfigManager::kOptionResolution,
                                                       config->GetOption(ConfigManager::kOptionResolution));
        int32_t width = 0;
        int32_t height = 0;
        int32_t refresh = 0;
        if (mode && config->GetResolution(config->GetOption(ConfigManager::kOptionResolution), width, height, refresh))
            TelemetryLogEventWithData("TARN_local_VID_CARD_MINI", Format("name=%s&dxid=%s&resl=%dx%dx%d", card.c_str(),
                                                                         dxid.c_str(), width, height, refresh)
                                                                      .c_str());
    }

    std::string options;
    if (BuildGraphicsOptionsReport(options))
        TelemetryLogEventWithData("TARN_GFX_OPTIONS", options.c_str());
}

std::string CutBeforeMarker(const std::string& name, const char* marker, bool afterFirstChar)
{
    // Starting at 1 keeps a name that begins with the marker whole: .Noun stays .Noun, while
    // Hero.Noun becomes Hero. An empty name comes back empty, since find gives npos for a start
    // past the end.
    const size_t at = name.find(marker, afterFirstChar ? 1 : 0);
    return at == std::string::npos ? name : name.substr(0, at);
}

std::string BuildDeckReport(const std::string names[3], const bool filled[3])
{
    std::string data;
    // The separator is part of the second and third key. Slots 1 and 3 filled with A and C give
    // crt1=A&crt3=C; a filled slot with an empty name still writes its key.
    static const char* const kKeys[3] = {"crt1=", "&crt2=", "&crt3="};
    for (int i = 0; i < 3; ++i)
        if (filled[i])
            data += kKeys[i] + names[i];
    return data;
}

std::string BuildMarkersetText(const std::vector<std::string>& names)
{
    std::vector<std::string> parts;
    for (const std::string& name : names)
    {
        // Without a second underscore the text starts at 0. In a_b_Cave_1.Markerset the second
        // underscore is at 3, so the text starts at 4 and becomes Cave_1.
        size_t start = 0;
        const size_t first = name.find('_');
        const size_t second = first == std::string::npos ? std::string::npos : name.find('_', first + 1);
        if (second != std::string::npos)
            start = second + 1;
        // Searching from start keeps end from falling below it, so the length cannot go negative.
        const size_t end = name.find(".Markerset", start);
        parts.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    // Sorting makes the text, and the hash taken of it, independent of the order in which the
    // names were given.
    std::sort(parts.begin(), parts.end());
    std::string text = "data=";
    for (const std::string& part : parts)
        text += part + ";";
    return text;
}

uint32_t TelemetryHash(const std::string& text)
{
    return Zo::StdC::FNV1HashString8NoCase(text.c_str());
}

// Each group of events checks its own source. The player and party counts are sent as 0 without
// theirs, while the level, deck and marker set events are left out.
void SendLevelStartTelemetry(cGameClient& client, const std::vector<std::string>& markersetNames)
{
    cGameSimulator* simulator = client.GetSimulator();
    const int32_t players = simulator ? int32_t(cGameSimulator::CountPlayers(simulator, false)) : 0;
    TelemetryLogEventWithData("TARN_NUM_PLAYERS", Format("data=%d", players).c_str());
    IClientPartyManager* party = client.GetClientPartyManager();
    TelemetryLogEventWithData("TARN_NUM_PARTY_MEMBERS", Format("data=%d", party ? party->GetPartySize() : 0).c_str());

    OV::cAsset* level = simulator ? simulator->GetLevelAsset() : nullptr;
    if (level)
    {
        const std::string name = CutBeforeMarker(level->mName.c_str(), ".Level", false);
        ITelemetry* telemetry = Telemetry();
        const char* difficulty = telemetry ? telemetry->GetDifficultyText() : "";
        TelemetryLogEventWithData("TARN_LEVEL_DIFFICULTY", Format("diff=%s", difficulty ? difficulty : "").c_str());
        TelemetryLogValue("TARN_local_SIM_DIFFICULTY", int32_t(simulator->GetDifficultyLevel()));
        if (const cSimPlayer* player = client.GetLocalPlayer())
        {
            TelemetryLogValue("TARN_local_DECKSCORE", int32_t(player->GetDeckScore()));
            TelemetryLogValue("TARN_local_CHAIN_PROGRESSION", int32_t(player->mChainProgression));
            TelemetryLogValue("TARN_local_AVATAR_LEVEL", int32_t(player->mAvatarLevel));
            TelemetryLogEventWithData("TARN_LEVEL_START",
                                      Format("levl=%s&deck=%d", name.c_str(), int32_t(player->GetDeckScore())).c_str());
        }
        else
            TelemetryLogEventWithData("TARN_LEVEL_START", Format("levl=%s", name.c_str()).c_str());
    }

    if (const AccountDeck* deck = client.Catalogs().GetDefaultPveDeck())
    {
        std::string names[3];
        bool filled[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            // The creature id alone decides that a slot is filled. When its asset is not found the
            // name stays empty and the report still shows the slot.
            filled[i] = deck->mCreatures[i] != 0;
            OV::cAsset* noun = filled[i] ? OV::AssetCatalog::FindAsset(deck->mCreatures[i]) : nullptr;
            if (noun)
                names[i] = CutBeforeMarker(noun->mName.c_str(), ".Noun", true);
        }
        TelemetryLogEventWithData("TARN_DECK_PVE", BuildDeckReport(names, filled).c_str());
    }

    if (simulator)
    {
        std::string text = BuildMarkersetText(markersetNames);
        // The hash covers the text up to here, data= included, and must be taken before the hash
        // field is appended. The list is joined without Format, so the 1023-character limit does
        // not apply to it.
        const uint32_t hash = TelemetryHash(text);
        text += Format("hash=0x%08x", hash);
        TelemetryLogEventWithData("TARN_LEVEL_MARKERSET_INFO", text.c_str());
        TelemetryLogEventWithData("TARN_local_MARKERSET_HASH", Format("mark=0x%08x", hash).c_str());
    }
}

bool GetLocalCreaturePosition(float& x, float& y, float& z)
{
    cGameClient* client = cGameClient::Get();
    // The outputs are untouched on false, so a caller must look at the result first.
    const cGameObject* creature = client && client->GetLocalPlayer() ? client->GetLocalPlayerObject() : nullptr;
    if (!creature)
        return false;
    x = creature->mPosition.x;
    y = creature->mPosition.y;
    z = creature->mPosition.z;
    return true;
}

bool IsLocalCreatureDown()
{
    cGameClient* client = cGameClient::Get();
    // Unlike the position query, this does not ask for a local player. A missing creature gives
    // false, so false does not prove a living one.
    const cGameObject* creature = client ? client->GetLocalPlayerObject() : nullptr;
    // An absolute number of hit points, not a share of the maximum: 0.4 is down, 0.5 is not.
    // cGameClient::IsPlayerHealthBelowHalf returns this same answer.
    return creature && Gameplay::GetHitPoints(creature) < 0.5f;
}

namespace {

constexpr float kNearbyHostileRadius = 20.0f;
constexpr uint32_t kNearbyHostileLimit = 256;
constexpr uint32_t kNearbyHostileKinds = 0x0F1A;

// The challenge value of the noun's non-player class; false without noun data or class.
bool ReadChallengeValue(OV::cAsset* nounAsset, int32_t& value)
{
    OV::tAssetReader<OV::Noun> noun(nounAsset);
    if (!noun.Get())
        return false;
    // An offset of zero stands for no class; the function then returns false with value untouched.
    const uint32_t slot = noun.Get()->mNpcClassData.Offset();
    OV::tAssetReader<OV::NonPlayerClass> npc(slot ? OV::AssetCatalog::AssetAt(slot) : nullptr);
    if (!npc.Get())
        return false;
    value = npc.Get()->mChallengeValue;
    return true;
}

} // namespace

// Adds to sum instead of setting it. The addition is done unsigned because signed overflow would
// be undefined: 2147483647 plus 1 wraps to -2147483648.
void AddNearbyHostileChallenge(cGameSimulator& simulator, const cGameObject& creature, int32_t& sum)
{
    Gameplay::IGameWorld* world = simulator.GetGameWorld();
    if (!world)
        return;
    const float centre[3] = {creature.mPosition.x, creature.mPosition.y, creature.mPosition.z};
    uint32_t found[kNearbyHostileLimit];
    // Clamped to the array size, so the loop cannot read past found whatever count the query
    // returns.
    const uint32_t count = std::min(
        world->GetObjectsInRadius(centre, kNearbyHostileRadius, found, kNearbyHostileLimit, 0, kNearbyHostileKinds),
        kNearbyHostileLimit);
    for (uint32_t i = 0; i < count; ++i)
    {
        const cGameObject* object = simulator.FindObject(found[i]);
        int32_t value = 0;
        if (object && Gameplay::IsValidHostileTarget(creature.mTeam, object, false) &&
            ReadChallengeValue(object->mNoun, value))
            sum = int32_t(uint32_t(sum) + uint32_t(value));
    }
}

// True tells that the creature exists, not that something was added: without a simulator, or with
// no hostile in range, sum is unchanged and the result is still true.
bool SumNearbyHostileValue(int32_t& sum)
{
    cGameClient* client = cGameClient::Get();
    const cGameObject* creature = client && client->GetLocalPlayer() ? client->GetLocalPlayerObject() : nullptr;
    if (!creature)
        return false;
    if (cGameSimulator* simulator = client->GetSimulator())
        AddNearbyHostileChallenge(*simulator, *creature, sum);
    return true;
}

bool GetAppPropertyBool(const char* name)
{
    return name && AppPropertyList().GetBool(Zo::StdC::FNV1HashString8NoCase(name));
}

void RequestOverdrive()
{
    cGameClient* client = cGameClient::Get();
    const cSimPlayer* player = client ? client->GetLocalPlayer() : nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // The tests run left to right, so the position is read after the player is known to be ready.
    // Without a creature nothing is logged.
    if (player && player->CanUseOverdrive() && GetLocalCreaturePosition(x, y, z))
        TelemetryLogEventWithData("TARN_REQ_OVERDRIVE", Format("posn=%2.2f,%2.2f,%2.2f", x, y, z).c_str());
}

bool cGameClient::GetTelemetryPlayerPosition(float& x, float& y, float& z)
{
    return GetLocalCreaturePosition(x, y, z);
}

bool cGameClient::GetHostileChallengeNearPlayer(int32_t& total)
{
    // The helper adds to what it is given, so the total must start from 0; it also stays 0 when
    // the result is false.
    total = 0;
    return SumNearbyHostileValue(total);
}

bool cGameClient::IsPlayerHealthBelowHalf()
{
    return IsLocalCreatureDown();
}
