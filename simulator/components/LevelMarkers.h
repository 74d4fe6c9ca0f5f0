#pragma once
// The markers of a loaded level, as the game world places them: the marker sets are chosen by
// conditions, groups and weights (SelectMarkersets); their markers are taken in order, each
// entered in a map by markerId (the later of two with one id wins); markers with ignoreOnPC
// are skipped (every simulator of this program is a client); a marker with animatorData
// becomes an animator and nothing else; a marker without a noun is skipped; every other one
// becomes one game object, and a noun that is a player team's spawn point also adds a spawn
// point for that team.
//
// From LoadLevel to ClearLevel the level, its chosen marker sets and the nouns of the placed
// objects are held (cAsset::mHolds), so a change notification of their source files passes
// them by instead of freeing records that the map and the live objects point into.

#include <cstdint>
#include <unordered_map>
#include <vector>

class cGameSimulator;

namespace OV {

class cAsset;
struct Markerset;
struct cTarnMarker;

class cLevelMarkers
{
public:
    // The application property that forces one marker-set group.
    static constexpr uint32_t kForcedGroupPropertyId = 0x099A6AA9u;

    cLevelMarkers() = default;
    ~cLevelMarkers() { ClearLevel(); }
    cLevelMarkers(const cLevelMarkers&) = delete;
    cLevelMarkers& operator=(const cLevelMarkers&) = delete;

    // Clears what an earlier load left, then loads the level's chosen marker sets and places
    // their markers in the simulator. The forced group comes from the application property
    // unless one is given (0 = none). False when the level's record cannot be read.
    bool LoadLevel(cAsset* level, uint32_t seed, uint32_t conditions, cGameSimulator& simulator);
    bool LoadLevel(cAsset* level, uint32_t seed, uint32_t conditions, uint32_t forcedGroup,
                   cGameSimulator& simulator);
    // Frees the animators, destroys the placed objects that still live, releases the holds.
    void ClearLevel();

    // The marker of that id in the loaded sets, or null.
    const cTarnMarker* FindMarker(uint32_t markerId) const;
    // The handles of the objects placed, in marker order.
    const std::vector<uint32_t>& GetObjects() const { return mObjects; }
    const std::vector<uint32_t>& GetAnimators() const { return mAnimators; }
    // The marker sets loaded, in load order.
    const std::vector<cAsset*>& GetLoadedSets() const { return mLoadedSets; }

private:
    void Hold(cAsset* asset);
    void PlaceMarker(const cTarnMarker& marker, const Markerset& set, int32_t index, cGameSimulator& simulator);

    cGameSimulator* mSimulator = nullptr;
    std::vector<cAsset*> mHeld;
    std::vector<cAsset*> mLoadedSets;
    std::unordered_map<uint32_t, const cTarnMarker*> mMarkers;
    std::vector<uint32_t> mObjects;
    std::vector<uint32_t> mAnimators;
};

} // namespace OV
