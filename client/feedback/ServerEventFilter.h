#pragma once
// Whether this client plays a server event: events are tagged with a client event id and
// ignore flags; bit 0 of the flags marks an event the clients leave to the server's own
// feedback, which no client plays. Every other event plays.

#include <cstdint>

inline constexpr uint8_t kServerEventIgnoredByClients = 0x1;

inline bool ShouldPlayServerEvent(uint32_t clientEventId, uint8_t ignoreFlags)
{
    (void)clientEventId;
    return (ignoreFlags & kServerEventIgnoredByClients) == 0;
}
