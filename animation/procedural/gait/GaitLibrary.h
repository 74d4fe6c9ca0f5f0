#pragma once
// The gait library: gait sets read from gait resources (LineScript text or GAIT images) on
// demand, cached by the lower-cased FNV-1 hash of their name, completed with default foot and
// root trajectories, and the catch-all "default" set made from a leg group when no authored
// one suits it. Sets live until the library is destroyed; replacing an entry keeps the old set
// alive, since creatures may still use it. Not for use from two threads at once.

#include "animation/procedural/gait/GaitSet.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace ProceduralAnim::Gait {

constexpr uint32_t kGaitResourceTypeId = 0x25df0112u; // FNV-1 of "gait"

// What the default gait takes from a leg group.
struct GaitLegs
{
    int32_t footCountClass = -1; // 0 to 6 name "gait<n>", 7 the catch-all "default"
    int32_t footCount = 0;       // the group's feet
    int32_t subGroupFeet = 0;    // the feet its sub-groups hold
    float dutyFactor = 0.5f;
};

// A new set from a gait resource's bytes: a GAIT image (versions up to 12; null when its
// declared size is below its header or beyond the bytes, or its counts describe data past the
// size) or a gait description beginning "vers" or "srev" (parsed or defaulted); null for
// anything else.
std::unique_ptr<GaitSet> ReadGaitSet(std::span<const uint8_t> bytes);
// The same from a stream (read from its start); nothing beyond the declared size is allocated
// before it is known to be there.
std::unique_ptr<GaitSet> ReadGaitSet(Zo::IO::IStream* stream);

// Completes undefined root trajectories with two position and two rotation keys.
void AddDefaultRootPaths(GaitSet* set);
// Gives every pathless gait-group key one default path per foot, then foot j path index j.
void AddDefaultFootPaths(GaitSet* set);
// The default foot path.
GaitPath MakeDefaultFootPath();

// A set made from the leg group: one gait-group key at speed 0 whose feet (one per foot of
// the sub-groups) have triggers within 0.1 of a whole cycle and the group's duty factor.
std::unique_ptr<GaitSet> SynthesizeGaitSet(const GaitLegs& legs);
// Tests fix the seed the synthesis takes from the time-stamp counter (nullopt: the counter).
void SetGaitSynthesisSeed(std::optional<uint32_t> seed);

class GaitLibrary
{
public:
    // Opens the gait resource of a name hash; null when it does not exist or is no gait.
    using Source = std::function<std::unique_ptr<GaitSet>(uint32_t nameHash)>;

    // Without a source the resource database is asked (type 0x25df0112, group 0).
    explicit GaitLibrary(Source source = {});

    // The set of the hash, loaded and registered when absent (a missing resource is not
    // remembered).
    GaitSet* FindOrLoadGaitSet(uint32_t nameHash);
    // The set of the name with its root trajectories completed; null when absent.
    GaitSet* GetGaitSet(const char* name);
    // Stores the set under the hash (the library owns it), replacing any entry.
    GaitSet* RegisterGaitSet(uint32_t nameHash, std::unique_ptr<GaitSet> set);
    // "default" when its first key has feet enough for the group, else a set synthesised for
    // the group (registered as "default"); trajectories completed.
    GaitSet* GetDefaultGaitSet(const GaitLegs& legs);

    // The registered set of the hash, or null (nothing is loaded).
    GaitSet* Find(uint32_t nameHash) const;
    size_t RegisteredCount() const { return mSets.size(); }
    // Forgets every name (the next lookups load again); the sets stay alive, since creatures
    // may still use them.
    void ForgetNames() { mSets.clear(); }

private:
    Source mSource;
    std::map<uint32_t, GaitSet*> mSets;
    std::vector<std::unique_ptr<GaitSet>> mOwned;
};

// Opens a gait resource of the resource database by its name hash.
std::unique_ptr<GaitSet> OpenGaitResource(uint32_t nameHash);

} // namespace ProceduralAnim::Gait
