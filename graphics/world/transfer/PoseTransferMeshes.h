#pragma once
// Pose transfer onto a second copy of a model's meshes: the resource's meshes (same parts,
// groups and index data as the instance's) receive the instance's posed positions, normals
// and tangents, and, when both have skeletons, a bone palette of the resource skeleton
// evaluated in its bind pose with the offsets that reproduce the instance's pose.
//
// Result codes: 0 done, 4 the mesh counts differ, 5 a mesh pair differs in layout, lacks
// float3 positions or has remapped parts, 6 the skeletons do not match. After a failure
// the outputs are empty and the holder null.

#include "graphics/core/maths/Matrix.h"

#include <cstdint>
#include <vector>

class cBoneOffsetHolder;
class cMeshData;
class Transform;
struct PoseBuffer;
struct SkeletonData;

// What the transfer reads of one side; a side without skeleton has a null skeleton.
struct PoseTransferSide
{
    std::vector<cMeshData*> meshes; // not held; the resource's are written into
    const SkeletonData* skeleton = nullptr;
    const Matrix4* inverseBind = nullptr; // one per bone
    // Instance: its current pose (its bind pose when evaluate is given). Resource: its
    // bind pose.
    const PoseBuffer* pose = nullptr;
    // Instance only: its current skin palette (12 floats per bone), used when the resource
    // has no skeleton.
    const float* palette = nullptr;
    // Instance only: evaluates the instance with PoseTransferCallback in place of its own
    // evaluation; when that runs no kernel, pose stands in.
    bool (*evaluate)(void* user) = nullptr;
    void* evaluateUser = nullptr;
};

// Whether two meshes have the same parts and primitive ranges: groups are compared after
// sorting by part, first and end index, on type, part, first and end (not material slot).
bool SameMeshLayout(const cMeshData& a, const cMeshData& b);
// Copies the float3 positions, normals and tangents of posed into mesh vertex by vertex:
// each vertex of mesh takes the vertex of posed at the first index position that names it.
// Vertices no index names keep their data. False without float3 positions in mesh.
bool CopyPosedVertices(const cMeshData& posed, cMeshData& mesh);
// Appends the palette (12 floats per bone) to the mesh as its per-bone matrices.
void AttachBonePalette(cMeshData& mesh, const std::vector<float>& palette);

// Transfers the instance's pose onto the resource's meshes; outMeshes receives them (one
// reference each) and outHolder the offset holder (one reference) when both sides have
// skeletons.
int TransferPoseToMeshes(const PoseTransferSide& instance, const PoseTransferSide& resource, const Transform& root,
                         std::vector<cMeshData*>& outMeshes, cBoneOffsetHolder*& outHolder);

class cGameModel;
class IResourceObject;
// A new compiled model (one reference) of the transferred meshes: radius grown from 0 by
// each mesh, and one attachment record of the resource posed with the holder (when the
// creature parts are present).
cGameModel* MakePosedModel(const std::vector<cMeshData*>& meshes, IResourceObject* resource,
                           cBoneOffsetHolder* holder);
