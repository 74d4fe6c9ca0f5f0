#pragma once
// The process-wide trace state: the trace helper table and the current tracer, each held in a
// process-wide record created at start-up (the built-in Tracer is current until a log server
// is installed).

#include <cstdint>

namespace Zo::Trace {

class IServer;
class ITracer;
class TraceHelperTable;

// Process-wide record ids.
inline constexpr uint32_t kGlobalIdHelperTable = 0xEEA485E3u;
inline constexpr uint32_t kGlobalIdTracer = 0x0EA48606u;
inline constexpr uint32_t kGlobalIdAlertSwitch = 0x00EE4655u;

// The payloads; no reference is taken. Null before start-up or after exit.
TraceHelperTable* GetHelperTable();
ITracer* GetCurrentTracer();
// Takes a reference on the new tracer and releases the old one; then every trace helper asks
// again. A null tracer silences every trace helper.
void SetCurrentTracer(ITracer* tracer);
// The server's tracer view becomes current (null: silence).
void SetServer(IServer* server);
// The current tracer as a server, or null (as with the built-in tracer); no reference.
IServer* GetServer();

} // namespace Zo::Trace
