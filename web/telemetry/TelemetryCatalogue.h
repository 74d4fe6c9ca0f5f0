#pragma once
// The vocabulary of telemetry events: for each name its three four-character codes (carried by
// the online-services line as signed decimals) and its context class (which context text the
// record gets). Lookup is exact and case-sensitive; a name that is not listed has class 0 and
// the codes ERRO, UNKN, XXXX.

#include <cstdint>

struct cTelemetryEventInfo
{
    const char* mName;
    uint32_t mCodes[3];
    int32_t mContextClass;
};

// The listed event of the name, or null.
const cTelemetryEventInfo* FindTelemetryEvent(const char* name);
// The context class (0 for names not listed).
int32_t GetTelemetryContextClass(const char* name);
// The three codes (the fallback codes for names not listed).
void GetTelemetryEventCodes(const char* name, uint32_t (&codes)[3]);
// True for the names that restricted mode lets through besides the internal ones.
bool IsRestrictedTelemetryEvent(const char* name);
// Internal events feed the statistics only: their names contain "_local_".
bool IsInternalTelemetryEvent(const char* name);
