/*
 * Counters are keyed by player and name together. Adding accumulates and setting replaces, and
 * both append to one log that keeps their order across players; reading logs nothing.
 */
#pragma once
// A statistics reporter for tests: keeps every counter in memory and records each change as
// "<player> <name> <op> <value>".

#include "src/IStatsReporter.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class cRecordingStatsReporter final : public nOrvelNet::IStatsReporter
{
public:
    void AddStat(uint64_t playerId, const char* name, float value) override
    {
        mCounters[{playerId, name}] += value;
        // std::to_string writes six decimals, so adding 1.5 to "kills" for player 7 logs "7 kills
        // add 1.500000".
        mLog.push_back(std::to_string(playerId) + " " + name + " add " + std::to_string(value));
    }
    float GetStat(uint64_t playerId, const char* name) const override
    {
        // Uses find so that reading an unknown counter gives 0 without creating it.
        auto found = mCounters.find({playerId, name});
        return found == mCounters.end() ? 0.0f : found->second;
    }
    void SetStat(uint64_t playerId, const char* name, float value) override
    {
        mCounters[{playerId, name}] = value;
        mLog.push_back(std::to_string(playerId) + " " + name + " set " + std::to_string(value));
    }

    std::map<std::pair<uint64_t, std::string>, float> mCounters;
    std::vector<std::string> mLog;
};
