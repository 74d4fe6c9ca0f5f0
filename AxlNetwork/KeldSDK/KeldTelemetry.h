#pragma once
// KeldTelemetry: collects game events as compact text and sends them to the telemetry
// server as '&lgr' messages over a message connection (KeldMsgConn). A new record is halted;
// its owner configures it, sets its filter, connects and lifts the halt, then adds events
// and pumps. Sending is paced by a threshold and an interval and can be blocked by country.
//
// A three-tag (TLM3) event is a module, a group and a subgroup tag (four-character codes of
// letters and digits) and key=value attribute lines. In the TLM3 buffer each event is the
// line "%08X/%c;%08X/%c%c%c%c/%c%c%c%c/%c%c%c%c/%s," of the seconds since creation, the log
// character ('-' when none), the event number, the three tags and the attributes joined by
// '&' ("-" when there are none).
//
// A message is tag-field text: "SUB" (the sub-id, when set), "T" (the seconds at
// configuration, "%08X") and "STR" (simple events; this library adds none, so it is empty),
// on the first message of a fresh connection "AUTH" (or "ANON" when anonymous) with the
// authentication text, and last "TLM3=" with the waiting events, the final ',' dropped. The
// authentication text travels only in that message; nothing here logs it.

#include <cstdint>

struct KeldTelemetry;

inline constexpr int kKeldTelemetryAttrSize = 256;
inline constexpr int kKeldTelemetryDefaultEvents = 64;
inline constexpr int kKeldTelemetryMaxRules = 32;
inline constexpr int kKeldTelemetryConnBuffer = 8192;

struct KeldTelemetryEvent
{
    uint32_t mModule;
    uint32_t mGroup;
    uint32_t mSubgroup;
    char mAttributes[kKeldTelemetryAttrSize]; // key=value lines, terminated
};

// capacity 0 means 64. A TLM3 buffer exists when tlm3Size is above 5. Null without memory.
KeldTelemetry* KeldTelemetryNew(int capacity, int value, int tlm3Size);
// Disconnects when connected and frees the record.
void KeldTelemetryFree(KeldTelemetry* telemetry);
// Makes the message connection (8192-byte buffers, the record's memory group): 1, or 0.
int KeldTelemetryConnect(KeldTelemetry* telemetry);
// Sends once more when due, then closes and frees the message connection.
void KeldTelemetryDisconnect(KeldTelemetry* telemetry);
// "address,port,locale,authentication": dotted address, decimal port, four locale characters
// (the last two the country), the rest the authentication text. 0; 'miss' when a comma is
// missing; 'invp' when the authentication text is longer than 256 characters (nothing is
// changed on either failure). Notes the seconds since creation and re-evaluates the block.
int KeldTelemetryConfigure(KeldTelemetry* telemetry, const char* server);
// Rules "+MODU/GRUP[/SUBG]" or "-…", ',' between them, '\' also separating tags; a tag of
// only '*' matches any tag. Malformed rules, and tags mixing '*' with other characters, are
// skipped; at most 32 are kept; an empty or null text removes every rule. 0.
int KeldTelemetrySetFilter(KeldTelemetry* telemetry, const char* rules);
// True when the tags pass the filter: no rule matches, or the last that matches is '+'.
bool KeldTelemetryPasses(const KeldTelemetry* telemetry, uint32_t module, uint32_t group, uint32_t subgroup);

// Clears the event and sets its tags; 0, -6 for a null event.
int KeldTelemetryEventInit(KeldTelemetryEvent* event, uint32_t module, uint32_t group, uint32_t subgroup);
// Replaces the key's line with key=value: the key is one to four letters or digits; the
// value keeps letters, digits and $ % + - . _ ~ and every other character becomes '_'.
// 0; -5 for a bad key; -6 for a null event, key or value; -3 when the line does not fit
// (the key is then absent).
int KeldTelemetryEventAttr(KeldTelemetryEvent* event, const char* key, const char* value);
// Appends the event's line to the TLM3 buffer: its length; -6 null arguments; -4 no TLM3
// buffer; -5 a tag that is not letters and digits; -7 refused by the filter; -3 no room
// (the buffer keeps what it had).
int KeldTelemetryAddEvent(KeldTelemetry* telemetry, const KeldTelemetryEvent* event);
// Reads and drops the server's messages, pumps the connection and sends when due.
void KeldTelemetryPump(KeldTelemetry* telemetry);
// 'nabl', 'ctry', 'halt', 'nume', 'num3', 'isv3', 'mpty', 'full', 'evth', 'evtt', 'maxe',
// 'ssiz', 'nflt', 'mflt', 'time', 'locl' (copies the country code into buffer); -1 others.
int KeldTelemetryQuery(KeldTelemetry* telemetry, uint32_t selector, void* buffer, int size);
// 'halt', 'flsh', 'time', 'thrs', 'cdbl', 'unbl', 'anon', 'auth', 'logc', 'subd'; 0, or -1
// for an unknown selector or a refused value.
int KeldTelemetrySet(KeldTelemetry* telemetry, uint32_t selector, int value, const char* text);
// Keeps a text of up to 32 characters for the owner; it is not sent.
void KeldTelemetrySetText(KeldTelemetry* telemetry, const char* text);
