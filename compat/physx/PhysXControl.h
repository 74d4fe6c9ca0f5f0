#pragma once
// Test controls of the headless physics SDK: the ordered call log and scripted failures.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compat::physx {

// Every SDK entry point and scene operation, by name ("CreatePhysicsSDK",
// "ReleasePhysicsSDK", "CreateScene", "CreateActor", "Simulate", "ConnectRemoteDebugger"...).
// A running program calls the SDK every tick: the log keeps the newest calls only (past
// kCallLogLimit the oldest half goes).
inline constexpr size_t kCallLogLimit = 4096;
const std::vector<std::string>& CallLog();
void ClearCallLog();

// Makes the nth call from now (1-based) named name fail (null or false).
void FailNth(const std::string& name, uint32_t n);
void ClearFailures();

namespace detail {
// Logs the call and says whether a scripted failure hits it.
bool LogCall(const std::string& name);
}

} // namespace compat::physx
