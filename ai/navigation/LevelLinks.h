#pragma once
// A level's links: markers that carry link data name the marker at the other end. Two markers
// naming each other make one link both ways; a marker naming a missing marker makes none.

#include "compat/navpower/navpower.h"

#include <cstdint>
#include <vector>

namespace Navigation {

struct LinkMarker
{
    uint32_t id = 0;
    float position[3] = {0, 0, 0};
    bool hasLink = false;
    uint32_t target = 0; // the link data's first word
};

struct LinkEntry
{
    float start[3] = {0, 0, 0};
    uint32_t source = 0;
    uint32_t target = 0;
    float end[3] = {0, 0, 0}; // zero until the target marker is found
    bool bidirectional = false;
};

std::vector<LinkEntry> BuildLinkEntries(const std::vector<LinkMarker>& markers);
// Creates a kit link for every entry whose end was found (its end is not the zero vector);
// the handles the kit accepts.
std::vector<compat::navpower::LinkHandle> CreateLevelLinks(compat::navpower::SpaceHandle space,
                                                           const std::vector<LinkEntry>& entries);

} // namespace Navigation
