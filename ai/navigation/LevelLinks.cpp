/*
 * Pairs up link markers and turns the pairs into navigation links. BuildLinkEntries first makes
 * one entry per link or reciprocal pair, then goes over the markers again to fill in the end
 * positions, since a target may stand later in the list than the marker naming it.
 * CreateLevelLinks skips the entries whose end is still zero.
 */
#include "ai/navigation/LevelLinks.h"

#include <cstring>
#include <unordered_set>

namespace np = compat::navpower;

namespace Navigation {

std::vector<LinkEntry> BuildLinkEntries(const std::vector<LinkMarker>& markers)
{
    std::vector<LinkEntry> entries;
    std::unordered_set<uint32_t> wanted;
    for (const LinkMarker& m : markers)
    {
        if (!m.hasLink)
            continue;
        bool merged = false;
        // Marker 7 naming 9 makes an entry from 7 to 9; when 9 then names 7, that entry becomes
        // bidirectional and no second one is added.
        for (LinkEntry& e : entries)
            if (e.source == m.target && e.target == m.id)
            {
                e.bidirectional = true;
                merged = true;
                break;
            }
        if (!merged)
        {
            LinkEntry e;
            std::memcpy(e.start, m.position, sizeof e.start);
            e.source = m.id;
            e.target = m.target;
            entries.push_back(e);
        }
        wanted.insert(m.target);
    }
    for (const LinkMarker& m : markers)
        if (wanted.count(m.id))
            for (LinkEntry& e : entries)
                if (e.target == m.id)
                    std::memcpy(e.end, m.position, sizeof e.end);
    return entries;
}

std::vector<np::LinkHandle> CreateLevelLinks(np::SpaceHandle space, const std::vector<LinkEntry>& entries)
{
    std::vector<np::LinkHandle> links;
    const float unit = np::SystemScale();
    for (const LinkEntry& e : entries)
    {
        if (e.end[0] == 0.0f && e.end[1] == 0.0f && e.end[2] == 0.0f)
            continue;
        np::LinkData data;
        data.layerMask = 0xFFFFFFFFu;
        data.type = 1;
        data.bidirectional = e.bidirectional;
        data.linkUsageFlags = 1;
        data.penaltyMult = 1.0f;
        data.maxSnapDist = 4.0f * unit;
        data.mayUseDist = 1.0f * unit;
        data.mustUseDist = 0.0f;
        data.stopToUseLink = false;
        data.userData = 0;
        data.maxSimultaneous = 0;
        const np::LinkHandle link = np::CreateLink(space, e.start, e.end, data);
        // Rejected links are dropped, so positions in the result need not match those in entries.
        if (link.IsValid())
            links.push_back(link);
    }
    return links;
}

} // namespace Navigation
