#pragma once
// What the survey and bug pages read of the game, the telemetry and the machine. The program
// uses the game client, the telemetry system, the configuration manager, the locale manager,
// the system description and the Direct3D layer; tests install scripted sources.

#include <cstdint>
#include <string>

struct cSystemInfo;

class IWebPageSources
{
public:
    // The game's online object exists and its second state byte is set.
    virtual bool IsOnlineBusy() = 0;
    // The game client's state-machine index (0 without one).
    virtual int32_t GetStateIndex() = 0;
    // The player's level; 0 while it is not known.
    virtual int32_t GetPlayerLevel() = 0;
    // The signed-in account (0 when none).
    virtual int64_t GetAccountId() = 0;
    // The local player's position; false without a local player.
    virtual bool GetLocalPlayerPosition(float& x, float& y, float& z) = 0;
    // The level asset name of the calling thread's game simulator; false without one.
    virtual bool GetSimulatorLevelName(std::string& name) = 0;
    // The telemetry's level name and threat.
    virtual std::string GetLevelName() = 0;
    virtual std::string GetThreat() = 0;
    // The configuration value "version"; the telemetry keeps a copy.
    virtual std::string GetBuildVersion() = 0;
    virtual void SetTelemetryBuildVersion(const std::string& version) = 0;
    // The ISO 3166 country of the start-up locale (at most 64 characters).
    virtual std::string GetCountryCode() = 0;
    virtual void GetSystemInfo(cSystemInfo& info) = 0;
    // The graphics adapter's description.
    virtual std::string GetAdapterDescription() = 0;

protected:
    ~IWebPageSources() = default;
};

// The sources in force: the one set, else the program's.
IWebPageSources& WebPageSources();
// null restores the program's.
void SetWebPageSources(IWebPageSources* sources);

// Percent-encodes a text taken from data or the system for a query value (the URI parser's
// encoding: letters, digits and "$-_.+!*()," stay, every other byte becomes "%XX").
std::string EscapeQueryValue(const std::string& text);
