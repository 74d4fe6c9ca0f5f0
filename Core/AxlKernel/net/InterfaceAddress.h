#pragma once
// The addresses of this machine's network interfaces.

#include <cstdint>

struct sockaddr_in;

// How interfaces are counted: other machines' reach first (interfaces other than loopback,
// then the loopback ones), or plainly in the system's order.
enum class InterfaceOrder { kReachableFirst, kSystem };

// The IPv4 address of the index-th (from 0) network interface that is up, looked at among at
// most 20, counted in the given order; with kReachableFirst index 0 is an address other
// machines can reach whenever there is one. Fills out (family, address; the port is left
// alone). False when the list cannot be read or the index is beyond it.
bool GetInterfaceAddress(sockaddr_in& out, uint32_t index, InterfaceOrder order = InterfaceOrder::kReachableFirst);
