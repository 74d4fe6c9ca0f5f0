#pragma once
// The creature cards whose fetch failed in this session: the creature's id and the version that
// was asked for. A failed card is not asked for again until the player signs in anew (the
// service may answer otherwise then) or another version of the creature is asked for; a
// service that cannot give a card would otherwise be asked once a frame for as long as the
// game waits for it. Used on the main thread only.

#include <cstdint>
#include <unordered_map>

class cCreatureFetchFailures
{
public:
    // Remembers that the card of the creature at version could not be had (an earlier failure
    // of another version is replaced).
    void Remember(uint64_t creatureId, int32_t version);
    // True when the card of the creature at exactly this version failed.
    bool HasFailed(uint64_t creatureId, int32_t version) const;
    // The creature's card was had: any failure of it is forgotten.
    void Forget(uint64_t creatureId);
    // A new session: every failure may be asked again.
    void Clear();

private:
    std::unordered_map<uint64_t, int32_t> mFailedVersions; // by creature id
};
