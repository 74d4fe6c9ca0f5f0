#pragma once
// The placement of a slot of one of the collection room's 3D interface groups, from the
// spaceship tuning: the group's base values plus the slot's element of each per-slot list,
// or the base alone for a slot beyond the list.

#include "data/descriptors/RecordTypes.h"

#include <cstdint>

namespace OV {

struct SpaceshipTuning;

enum class eSpaceshipPlacementGroup : uint32_t
{
    SmallPlacard,
    SmallDeckPlacard,
    LargePlacard,
    LargeDeckPlacard,
    ContextMenu,
    DeckContextMenu,
    EmptySquadSlot,
};

struct SpaceshipPlacement
{
    cOVVector3 mOffset;
    cOVVector3 mRotation;
    float mScale;
};

SpaceshipPlacement GetSpaceshipPlacement(const SpaceshipTuning& tuning, eSpaceshipPlacementGroup group, uint32_t slot);

} // namespace OV
