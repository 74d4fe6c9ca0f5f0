#pragma once
// KeldUpnp: finds the home router through SSDP, reads its device description, asks it for
// the external IPv4 address and maps a UDP port to this machine through the router's WAN
// connection service (Internet Gateway Device actions over SOAP 1.1). One instance per
// process, counted by reference. Commands run one at a time from the idle pump; a command
// sequence ('macr') advances whenever the module is idle.
//
// Status flags ('stat'): 0x01 router answered the search, 0x02 description read with at
// least one service, 0x04 external address known, 0x08 port mapped, 0x10 mapping deleted.
// Command states ('ctrl'): 'idle', 'disc', 'desc', 'sdsc', 'gvar', 'gadr', 'gprt', 'dprt',
// 'aprt'.

#include <cstdint>

struct KeldUpnp;

inline constexpr uint32_t kKeldUpnpFound = 0x01;
inline constexpr uint32_t kKeldUpnpDescribed = 0x02;
inline constexpr uint32_t kKeldUpnpAddress = 0x04;
inline constexpr uint32_t kKeldUpnpMapped = 0x08;
inline constexpr uint32_t kKeldUpnpDeleted = 0x10;

// One entry of a command sequence; a zero code ends it.
struct KeldUpnpCommand
{
    uint32_t mCode;
    int32_t mValue;
    int32_t mValue2;
    const void* mPointer;
};

// The instance (created on first use, and its pump added to the idle table), or null
// without memory.
KeldUpnp* KeldUpnpNew();
// The references left; the instance is freed at 0.
int KeldUpnpFree(KeldUpnp* upnp);
// Settings ('extp', 'intp', 'port', 'ldur', 'host', 'spam', 'abrt') return 0. Commands
// ('macr', 'disc', 'desc', 'sdsc', 'gvar', 'gadr', 'ggpt', 'gprt', 'dprt', 'aprt') return 0
// when started, -1 while a command runs or a request is in flight, or when the router
// ('desc' and later) or a service (the SOAP actions) is not known yet. 'macr' runs the
// sequence named by value ('dscg', 'addp', 'upnp', 'test') or else the table at pointer.
int KeldUpnpSet(KeldUpnp* upnp, uint32_t selector, int value, int value2, const void* pointer);
// 'stat', 'idle', 'ctrl', 'disc', 'extn', 'extp', 'intp', 'dnam', 'durn', 'body', 'rbdy',
// 'macr', 'lerr' (the last UPnP error code); others go to the HTTP client.
int KeldUpnpQuery(KeldUpnp* upnp, uint32_t selector, void* buffer, int size);
// One step of the command in progress.
void KeldUpnpPump(KeldUpnp* upnp);

// Reads an answer to the search: 1 when it comes from a WAN connection device and names its
// location (copied, at most 127 characters, with the URL base, at most 63: scheme, host
// and port), else 0. The answer need not be terminated.
int KeldUpnpReadSearchAnswer(const char* answer, int length, char location[128], char base[64]);
