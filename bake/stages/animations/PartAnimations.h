#pragma once
// The animation resource of a part mesh: the mesh's deformation streams gathered into a
// cPartAnimationsResource under the part's key (type 0x2F4E681B). A part's resource is taken
// from the part information database when it was saved there before; otherwise it is built
// from the mesh, registered in the resource cache and saved into that database in the
// background. Main thread (the bake stages call it for each part they gather).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <span>

class cMeshData;

namespace BakeStagesPath {

class cPartAnimationsResource;

// The database the resources are saved into, registered for this group ("RigblockInfo").
inline constexpr uint32_t kPartInfoDatabaseGroup = 0x049A3D83u;
// The stream usages gathered, in list order; a stream is kept when its usage is one of them.
inline constexpr uint32_t kPartAnimationUsages[] = {0x70001u, 0x70002u, 0x70003u, 0x7000Fu,
                                                    0xFF0000u, 0xFF0001u, 0x7000Cu};
// Streams of this usage are described in the resource without their data.
inline constexpr uint32_t kPartAnimationHeldBackUsage = 0x7000Cu;

// A part group: the kind letter '`' (0x60) in bits 16-23, at least 0x40000000, no level in
// bits 24-28. A part library's group (its kind letter in bits 16-23, '`' in bits 8-15) is not one.
bool IsPartGroup(uint32_t group);
// The key a part group's saved resource is looked up under: level 1 in bits 24-28.
uint32_t PartAnimationsLookupGroup(uint32_t group);

enum class PartAnimationsSource
{
    kNone,  // no resource (no mesh)
    kFound, // the saved resource of the part
    kBuilt, // built from the mesh now
};

// The resource of the mesh whose key (instance, group; the type is ignored) is meshKey; out
// receives it with one reference for the caller, or null. A part group's resource is looked
// up under PartAnimationsLookupGroup and, when missing, built under that key; for any other
// group a part animations resource cached under the mesh's own key is dropped (the part model
// cached under it stays) and the resource built under that key. The
// resource is put in the part animations' memory category. Only a part group's resource is
// published in the resource cache and saved: another group's key is the part model's own,
// whose cached object arena and stored record it would stand in for.
PartAnimationsSource GetPartAnimations(cMeshData* mesh, const Zo::ResourceKey& meshKey, cPartAnimationsResource*& out);

// Builds the resource of the mesh under key (type set to the resource type): the streams
// whose usage is listed, in the mesh's order, those of the held-back usage without their
// data (the mesh has it back afterwards). With publish, registers it in the resource cache
// and saves it asynchronously into the part information database; a missing database is
// logged and the resource still handed out. False (out null) without a mesh.
bool BuildPartAnimations(cMeshData* mesh, cPartAnimationsResource*& out, const Zo::ResourceKey& key,
                         bool publish = true);

} // namespace BakeStagesPath
