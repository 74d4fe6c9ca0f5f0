#pragma once
// One simulator's navigation space: the kit's space and the nav-mesh record loaded into it (a
// copy the space keeps until it is unloaded). A malformed record is refused and leaves the
// space without data, as a missing one does; every query then answers "not found". Unloading
// destroys the level's links, then removes the record.

#include "compat/navpower/navpower.h"

#include <cstdint>
#include <vector>

class IDatabase;
namespace OV {
class cAsset;
}

namespace Navigation {

class cNavigationSpace
{
public:
    // Creates the kit space (the kit must be started).
    cNavigationSpace();
    ~cNavigationSpace();
    cNavigationSpace(const cNavigationSpace&) = delete;
    cNavigationSpace& operator=(const cNavigationSpace&) = delete;

    // Unloads, then loads the record; false (and no data) when the kit refuses it.
    bool LoadRecord(const void* data, size_t size);
    void Unload();
    // Unloads, then loads the record the level names in navMesh (type 0x1999AE0B), from the
    // database or, when it is null, the resource manager; false, leaving the space without data,
    // for a key of another type or a record that cannot be found, read or accepted.
    bool LoadLevelNavigation(OV::cAsset* level, IDatabase* database);
    bool HasData() const { return !mImage.empty(); }
    compat::navpower::SpaceHandle Space() const { return mSpace; }
    int32_t LayerCount() const;
    // The level's links, destroyed when the space unloads.
    void AddLinks(const std::vector<compat::navpower::LinkHandle>& links);
    size_t LinkCount() const { return mLinks.size(); }

private:
    compat::navpower::SpaceHandle mSpace;
    std::vector<uint8_t> mImage;
    std::vector<compat::navpower::LinkHandle> mLinks;
};

} // namespace Navigation
