#pragma once
// KeldConn: the entry module of the network library. It starts and stops the socket layer,
// tells whether the network side is started and online, reports the library version, the
// local address and the adapter's hardware address, and forms the machine id. While it is
// started the idle pump (KeldIdlePump) runs its callbacks.
//
// Unless the start-up options hold "-noupnp" the module creates the UPnP instance; connect
// then runs its discovery, or, with "peerport=" in the options, discovery and the mapping
// of that port. 'upnp' answers the external port once mapped, else -1.

#include <cstdint>

inline constexpr uint32_t kKeldVersion = 0x08080200u; // 8.8.2.0

// 0; -1 when already started; -2 without memory.
int KeldConnStartup(const char* options);
// Reads "peerport=" from the option text and goes online (starting UPnP once); 0.
int KeldConnConnect(const void* configuration, const char* options, int32_t flags);
// Goes offline; 0.
int KeldConnDisconnect();
// The socket layer's KeldSockSet with a null socket; -1 when not started.
int KeldConnSet(uint32_t selector, int value, void* ignored, void* pointer1, void* pointer2);
// 'open', 'vers' (also before start-up), 'addr', 'bbnd', 'conn', 'ethr', 'macx', 'onln',
// 'type', 'upnp', 'pprt' (the peer port); others go to KeldSockQuery with a null socket.
// -1 before start-up for every selector but 'open' and 'vers'.
int KeldConnQuery(uint32_t selector, int ignored, void* buffer, int size);
// 0; -1 when not started.
int KeldConnShutdown(uint32_t flags);
void KeldConnSleep(uint32_t milliseconds);
// "$" and the hardware address as 12 lower-case hexadecimal digits, computed once while
// started; the empty text before start-up.
const char* KeldConnMachineId();
// The first Ethernet or wireless adapter's 6-byte hardware address: 0, or -1 when none
// qualifies.
int KeldConnMacAddress(uint8_t address[6]);

// The deployment authority the SSL client trusts (authority 1), read once at the program's
// network start-up: the file at path when one is given (a setting), else
// kKeldAuthorityFileName in dataFolder. The file used is written to usedPath (may be null).
// 0 when loaded; -41 when the file cannot be read; else the certificate's parse code, or
// -40 without an RSA key. Until one is loaded authority 1 has no key, so every secure
// connection fails its certificate check (-28).
int KeldConnLoadAuthority(const char* dataFolder, const char* path, char* usedPath, int usedSize);

// Tests replace the adapter list: the source fills the address and returns 0, or -1 when
// no adapter qualifies. Null restores the system's list. Also forgets the machine id.
using KeldConnAdapterSource = int (*)(uint8_t address[6]);
void KeldConnSetAdapterSourceForTest(KeldConnAdapterSource source);
