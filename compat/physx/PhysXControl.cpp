/*
 * Keeps a bounded log of call names and a countdown per name; LogCall records a call and reports
 * whether it is the one due to fail.
 */
#include "compat/physx/PhysXControl.h"
#include "compat/CallLogTrim.h"

#include <map>

namespace compat::physx {
namespace {
std::vector<std::string> gLog;
std::map<std::string, uint32_t> gFailures; // name -> calls left before the failing one
} // namespace

const std::vector<std::string>& CallLog() { return gLog; }
void ClearCallLog() { gLog.clear(); }

void FailNth(const std::string& name, uint32_t n)
{
    if (n > 0)
        gFailures[name] = n;
}

void ClearFailures() { gFailures.clear(); }

namespace detail {
bool LogCall(const std::string& name)
{
    compat::TrimCallLog(gLog, kCallLogLimit);
    gLog.push_back(name);
    auto it = gFailures.find(name);
    if (it == gFailures.end())
        return false;
    // After FailNth(name, 2) the first call lowers 2 to 1 and passes; the second reaches 0, fails
    // once and drops the entry.
    if (--it->second > 0)
        return false;
    gFailures.erase(it);
    return true;
}
} // namespace detail

} // namespace compat::physx
