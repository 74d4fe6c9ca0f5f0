#pragma once
// cCreatureWorldFactory: the creature factory the game graphics offer while their animation
// world lives. It makes each creature in that world from the creature model of the key
// ("crt" resources), caching rigs by key, at animation level 0 with the given placement and
// scale. Main thread only.

#include "animation/runtime/creatures/CreatureAnimTracks.h"

class cCreatureAnimWorld;

// The resource type of creature models.
constexpr uint32_t kCreatureModelResourceType = 0x2B978C46u; // "crt"

class cCreatureWorldFactory final : public ICreatureFactory
{
public:
    // The world is not held: its owner keeps it alive while the factory is installed.
    explicit cCreatureWorldFactory(cCreatureAnimWorld& world) : mWorld(world) {}

    ICreatureAnimTracks* CreateCreature(uint32_t instance, uint32_t group, const float position[3],
                                        const float rotation[4], float scale) override;

    cCreatureAnimWorld& GetWorld() const { return mWorld; }
    // How many creatures it has made and how many keys named no model.
    uint32_t GetMadeCount() const { return mMade; }
    uint32_t GetFailedCount() const { return mFailed; }

private:
    cCreatureAnimWorld& mWorld;
    uint32_t mMade = 0;
    uint32_t mFailed = 0;
};
