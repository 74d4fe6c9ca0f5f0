#pragma once
// The online statistics reporter as the match rules reach it: named counters kept per player,
// keyed by the player's 64-bit online id. Game networking owns the real reporter; until one is
// published there is none and callers skip their statistics.

#include <cstdint>

namespace nOrvelNet {

class IStatsReporter
{
public:
    virtual ~IStatsReporter() = default;
    // Adds value to the counter (a missing counter counts from 0).
    virtual void AddStat(uint64_t playerId, const char* name, float value) = 0;
    // 0 for a missing counter.
    virtual float GetStat(uint64_t playerId, const char* name) const = 0;
    virtual void SetStat(uint64_t playerId, const char* name, float value) = 0;
};

namespace detail {
inline IStatsReporter*& StatsReporterSlot()
{
    static IStatsReporter* reporter = nullptr;
    return reporter;
}
} // namespace detail

// Null when no reporter is published.
inline IStatsReporter* GetStatsReporter() { return detail::StatsReporterSlot(); }
inline void SetStatsReporter(IStatsReporter* reporter) { detail::StatsReporterSlot() = reporter; }

} // namespace nOrvelNet
