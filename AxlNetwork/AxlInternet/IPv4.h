#pragma once
// IPv4 helpers of the HTTP client and server. Addresses are 32-bit IPv4 addresses in
// network byte order; kNoAddress (all bits set) means none.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

// A dotted text goes through inet_addr; a text of digits only is the address as one decimal
// number (refused when it does not fit in 32 bits); kNoAddress for anything else, null and
// the empty text included.
uint32_t ParseIPv4(const char* text);
// True when inet_addr accepts the text.
bool IsDottedIPv4(const char* text);
// The address as "a.b.c.d" (dotted) or as a signed decimal number into buffer (always
// terminated when capacity > 0); the length of the text, 0 when it does not fit.
size_t FormatIPv4(uint32_t address, char* buffer, size_t capacity, bool dotted);

// The blocking system look-up of a host name: the first IPv4 address, or kNoAddress.
using HostLookUpFunction = uint32_t (*)(const char* name, void* context);
uint32_t SystemLookUpHost(const char* name, void* context);

// Looks name up on a helper thread and waits at most timeoutMs (0: no limit) for the answer;
// kNoAddress on failure or time-out. An answer that comes after the time-out is dropped.
// lookUp (null: the system look-up) is what the helper thread calls.
uint32_t LookUpHost(const char* name, uint32_t timeoutMs, HostLookUpFunction lookUp = nullptr,
                    void* context = nullptr);

// The address of the index-th IPv4 interface that is up (in the system's order); false
// when there is no such interface.
bool GetInterfaceAddress(uint32_t& address, uint32_t index);
