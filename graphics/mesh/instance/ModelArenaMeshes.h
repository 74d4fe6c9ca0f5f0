#pragma once
// The meshes of an object arena: from its vertex-data records (each drawn through the index
// buffer of the same rank) when it has any, else read back from its mesh links' geometry.
// Each link's material word becomes the material manager's id for that word of this arena
// (none without a manager or for a word naming no compiled state of the arena). The
// converted list is kept once per arena in the resource cache as a mesh list (type
// 0x01C135DA, the arena's key with that type); callers get copies. Meshes read from
// vertex-data records point into the arena and hold a reference on its resource.

#include "graphics/core/textures/GraphicsResource.h"

#include <cstdint>
#include <vector>

class cMeshData;
class cObjectArenaResource;

inline constexpr uint32_t kMeshListType = 0x01C135DA;

class cMeshListResource final : public cGraphicsResource
{
public:
    // This object for kMeshListType, else null.
    void* QueryInterface(uint32_t type) override { return type == kMeshListType ? this : nullptr; }
    std::vector<cMeshData*> mMeshes; // one reference each

private:
    ~cMeshListResource() override;
};

namespace tz::core {
class Arena;
}

// Whether bytes from p lie inside one object of the arena (links in loaded records name
// arrays whose length the records do not state).
bool ArenaObjectHolds(const tz::core::Arena* arena, const void* p, size_t bytes);

namespace OV {

// Appends the arena's meshes (one reference each, held by out).
void ReadArenaMeshes(cObjectArenaResource* resource, std::vector<cMeshData*>& out);
// Appends fresh copies of the arena's meshes (converted once, then found in the cache).
void GetObjectMeshes(cObjectArenaResource* resource, std::vector<cMeshData*>& out);

} // namespace OV
