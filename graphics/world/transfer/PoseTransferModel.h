#pragma once
// Pose transfer from a model instance onto a second model resource (an object arena with
// the same meshes): the resource is loaded by key, its meshes are copied and receive the
// instance's posed vertices and a palette of its own skeleton posed like the instance's.
// Each side's skeleton is the first skinned part of its arena (the instance's: the arena
// behind its model); the instance's pose is read by evaluating its first animated part
// once with the transfer's kernel, the resource's bind pose comes from an animation
// blender reset to its bind matrices.
//
// Result codes: 0 done; 1 no instance, the resource cannot be loaded or is no object
// arena; 2 the arena holds vertex-data records; 3 the instance's meshes cannot be listed;
// 4 to 6 as TransferPoseToMeshes. After a failure the outputs are empty and the holder
// null.

#include <cstdint>
#include <vector>

class cBoneOffsetHolder;
class cGameModel;
class cMeshData;
class cModelInstance;
class IResourceObject;
class Transform;
namespace Zo {
struct ResourceKey;
}

// The group of a posed model's key: the low 16 bits of the model's own group replaced.
inline constexpr uint32_t kPosedModelGroupBits = 0x6100;
// The key instance that BuildPosedModel reads as "the instance model's own key".
inline constexpr uint32_t kInstanceModelKey = 0xFFFFFFFFu;

// The key of the model resource the instance shows, its group's low 16 bits 0x6100; false
// when the instance shows none.
bool PosedModelKey(const cModelInstance* instance, Zo::ResourceKey& out);

// Transfers the instance's pose onto the resource of key (its type becomes the object
// arena's). outMeshes receives the posed copies (one reference each), outResource the
// loaded resource and outHolder the offset holder when both sides have skeletons (one
// reference each).
int TransferPoseToModel(cModelInstance* instance, std::vector<cMeshData*>& outMeshes, IResourceObject*& outResource,
                        cBoneOffsetHolder*& outHolder, const Zo::ResourceKey& key, const Transform& root);
// The same onto the resource under PosedModelKey; 1 when the instance shows no model.
int TransferPoseForInstance(cModelInstance* instance, std::vector<cMeshData*>& outMeshes,
                            IResourceObject*& outResource, cBoneOffsetHolder*& outHolder, const Transform& root);
// Whether TransferPoseForInstance gives 0.
bool TransferPoseSucceeded(cModelInstance* instance, std::vector<cMeshData*>& outMeshes,
                           IResourceObject*& outResource, cBoneOffsetHolder*& outHolder, const Transform& root);
// A compiled model of the transferred meshes (MakePosedModel) in out with one reference;
// keyInstance kInstanceModelKey takes PosedModelKey (1 when the instance shows no model).
// The transfer's result code; out is null unless it is 0.
int BuildPosedModel(cModelInstance* instance, cGameModel*& out, uint32_t keyInstance, uint32_t keyType,
                    uint32_t keyGroup, const Transform& root);
