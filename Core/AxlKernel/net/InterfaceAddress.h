#pragma once
// The addresses of this machine's network interfaces.

#include <cstdint>

struct sockaddr_in;

// The IPv4 address of the index-th (from 0) network interface that is up, looked at among at
// most 20: interfaces other than loopback come first, in the system's order, then the
// loopback ones, so that index 0 is an address other machines can reach whenever there is
// one. Fills out (family, address; the port is left alone). False when the list cannot be
// read or the index is beyond it.
bool GetInterfaceAddress(sockaddr_in& out, uint32_t index);
