#pragma once
// The game client's gameplay telemetry: the ways to record an event (each does nothing while
// no telemetry sender is published), the game-start report of the machine, the level-start
// report of the match, and the text helpers both use. Event names begin with "TARN_", those
// carrying one number of the local player with "TARN_local_"; data texts are key=value pairs
// joined with "&".

#include <cstdint>
#include <string>
#include <vector>

class cGameClient;
class cGameObject;
class cGameSimulator;

void TelemetryLogEvent(const char* name);
// Nothing when data is null.
void TelemetryLogEventWithData(const char* name, const char* data);
void TelemetryLogValue(const char* name, int32_t value);
// The data text plus the value as decimal extra text, or plus an extra text; nothing when data
// is null.
void TelemetryLogEventWithDataAndValue(const char* name, const char* data, int32_t value);
void TelemetryLogEventWithDataAndExtra(const char* name, const char* data, const char* extra);
// The player gave input; the telemetry's per-frame update.
void TelemetryNoteInput();
void TelemetryUpdate();

// The game-start report: recording period, build version and TARN_GAMESTART, upload interval
// and switch, the machine (processor, system, memory, country), the video card, the screen
// mode and the graphics options that differ from their defaults.
void SendGameStartTelemetry();
// "OptionShadows=1(0)&OptionGlow=..." for every listed graphics option whose default differs
// from its current value; false (text empty) when none does.
bool BuildGraphicsOptionsReport(std::string& out);

// The level-start report of the client's match: the player and party counts, the level and
// the local player's values, the default PvE deck's creatures and the marker sets' hash.
void SendLevelStartTelemetry(cGameClient& client, const std::vector<std::string>& markersetNames);

// What the telemetry system asks of the game client.
// True and the local creature's position when the local player and its creature exist.
bool GetLocalCreaturePosition(float& x, float& y, float& z);
// The local creature exists and its hit points are below 0.5.
bool IsLocalCreatureDown();
// Adds to sum, for every object within 20 units of the local creature (at most 256, of the
// object kinds 0x0F1A) that is a valid hostile target of the creature's team and whose noun
// has a non-player class, that class's challenge value; true when the local player and its
// creature exist (sum unchanged otherwise).
bool SumNearbyHostileValue(int32_t& sum);
// The same sum around a creature of a simulator (nothing added without a game world).
void AddNearbyHostileChallenge(cGameSimulator& simulator, const cGameObject& creature, int32_t& sum);
// The App property whose id is the lower-case FNV-1 hash of the name, as a bool.
bool GetAppPropertyBool(const char* name);
// TARN_REQ_OVERDRIVE with the creature's position when overdrive is ready; the overdrive
// request itself goes with the client's action requests.
void RequestOverdrive();

// Helpers of the reports.
// The name cut before the first occurrence of marker; with afterFirstChar an occurrence at
// the very start does not count. The whole name when it does not occur.
std::string CutBeforeMarker(const std::string& name, const char* marker, bool afterFirstChar);
// The creature data of the deck report: "crt1=" + name, "&crt2=" + name, "&crt3=" + name, each
// only for a filled slot.
std::string BuildDeckReport(const std::string names[3], const bool filled[3]);
// "data=" + "%s;" for each marker-set name (the part after its second underscore, before
// ".Markerset"), sorted byte-wise.
std::string BuildMarkersetText(const std::vector<std::string>& names);
// The lower-case FNV-1 hash of a text.
uint32_t TelemetryHash(const std::string& text);
// The ISO 3166 country of the system's default locale ("" when unknown).
std::string DefaultLocaleCountry();
