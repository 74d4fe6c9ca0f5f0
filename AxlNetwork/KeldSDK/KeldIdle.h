#pragma once
// The two idle-callback tables of the network library.
//
// The idle table (32 slots) is run by KeldIdlePump, which the application calls from its
// own thread; its callbacks get (data, tick) at most every 5 ms, and only while the
// network connection is open (the gate below).
//
// The thread-idle table (32 slots and a count) is run every 50 ms by the idle thread that
// KeldSysStartup starts; its callbacks get (data).

#include <cstdint>

using KeldIdleFunction = void (*)(void* data, uint32_t tick);
using KeldThreadIdleFunction = void (*)(void* data);

// 0; -1 when the same pair is already stored; -2 when the 32 slots are full.
int KeldIdleAdd(KeldIdleFunction function, void* data);
// 0, or -1 when the pair is absent.
int KeldIdleRemove(KeldIdleFunction function, void* data);
void KeldIdleClear();
// Runs the occupied slots in slot order with (data, now); see the file comment.
void KeldIdlePump();

// The gate of KeldIdlePump: true while the network connection is open. The network
// connection installs it; without one the pump runs nothing.
using KeldIdleGate = bool (*)();
void KeldIdleSetGate(KeldIdleGate gate);

// Appends a pair (a null function is ignored); -1 when the 32 slots are used, else 0.
int KeldThreadIdleAdd(KeldThreadIdleFunction function, void* data);
// Clears the matching slot without moving the others.
void KeldThreadIdleRemove(KeldThreadIdleFunction function, void* data);
void KeldThreadIdleReset();
// Returns only when no pass over the table is running.
void KeldThreadIdleSync();
// One pass: cleared slots are filled with the last entry, every entry runs once.
void KeldThreadIdleRun();

// Start and stop the shared services: the global and idle locks and the idle thread.
void KeldSysStartup(int32_t threadPriority);
void KeldSysShutdown();
