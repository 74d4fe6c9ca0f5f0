#pragma once
// The program's one physics SDK: created by the first physics world that initialises and
// released with the last (a use count pairs them), with the caches of cooked triangle and
// convex meshes by resource key. A failed load is cached as null and not retried until the
// caches are cleared. A failed SDK creation is logged once; the meshes then stay null.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class IDatabase;

namespace compat::physx {
class PhysicsSDK;
class Mesh;
class IUserAllocator;
} // namespace compat::physx

namespace OV {

// Resource type of cooked convex meshes, and the announced type that is never read.
inline constexpr uint32_t kPhysXConvexType = 0x76E1259D;
inline constexpr uint32_t kPhysXAnnouncedType = 0x7EAB18FD;

class cPhysXSDKHolder
{
public:
    // Creates the SDK when none exists, then counts one more user; the new count.
    static uint32_t Acquire();
    // One user less; at 0 clears the mesh caches and releases the SDK.
    static void Release();
    static compat::physx::PhysicsSDK* GetSDK();
    static uint32_t GetUseCount();

    // The cached mesh for the key, loading it on first request. Without a database, the
    // resource manager's database for the key. Null when it cannot be found, opened or read.
    static compat::physx::Mesh* GetTriangleMesh(const Zo::ResourceKey& key, IDatabase* database = nullptr);
    static compat::physx::Mesh* GetConvexMesh(const Zo::ResourceKey& key, IDatabase* database = nullptr);
    static void ClearMeshCaches();
    // The whole record of the key (without a database, the resource manager's for the key);
    // false when it cannot be found, opened or read.
    static bool ReadRecordBytes(const Zo::ResourceKey& key, IDatabase* database, std::vector<uint8_t>& bytes);

    // The memory interface handed to the SDK: the program's general allocator.
    static compat::physx::IUserAllocator& Allocator();
};

} // namespace OV
