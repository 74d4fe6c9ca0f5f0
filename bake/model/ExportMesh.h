#pragma once
// cExportMesh: a creature merged into one mesh with per-vertex skinning, for the creature's
// game models and the editor's preview. Positions, normals, tangents, texture coordinates,
// bone slots and weights run in parallel (one entry per vertex); a bone slot is three times a
// bone number, since each palette entry is three registers. It is filled from the parts'
// renderer meshes one after another (AppendMesh and AppendSkinInfluences for each), or at
// once from the skinner's creature skin (BuildSkinnedExportMesh).

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <array>
#include <cstdint>
#include <vector>

class cMeshData;
class Transform;

namespace Skinner {
class cCreatureSkin;
class cSkinPartData;
class IPartMeshSource;
}

class cExportMesh : public Zo::AtomicRefCounted
{
public:
    // Appends the mesh's vertices (moved by the transform when given) and the triangles of its
    // parts that use all four of its streams. False, with nothing appended, when a part keeps
    // separate index arrays per stream or the position, normal, tangent and texture-coordinate
    // streams are not all there with one count.
    bool AppendMesh(const cMeshData& mesh, const Transform* transform = nullptr);

    std::vector<uint32_t> mIndices;
    std::vector<std::array<float, 3>> mPositions;
    std::vector<std::array<float, 3>> mNormals;
    std::vector<std::array<float, 3>> mTangents;
    std::vector<std::array<float, 2>> mUvs;
    std::vector<std::array<uint16_t, 4>> mBoneSlots;
    std::vector<std::array<float, 4>> mWeights;
    std::vector<uint32_t> mPartClasses; // one per rig part record
    uint32_t mValue = 0;
};

// The mesh's bone slots and weights appended after those of the meshes before it (boneBase
// bones): every vertex starts at slots (0, 0, 0, 0) and weights (1, 0, 0, 0). Byte indices take
// their weights from a normalised byte element; 16-bit indices copy as many slots (and float
// weights) as the weight element has floats, but never more than the index element holds.
// False, with both lists unchanged, without blend indices.
bool AppendSkinInfluences(const cMeshData& mesh, std::vector<std::array<uint16_t, 4>>& slots,
                          std::vector<std::array<float, 4>>& weights, uint32_t boneBase);

// The class code of a rig part record from its kind and flags: spine 1, limb 2 (flag bit 0) or
// 3, second body 3, any other 5 (flag bit 3) or 4.
uint32_t RigPartClass(uint8_t kind, uint16_t flags);

// The joint the unskinned vertices of the rig's record hang on: the record, or for a detail
// part its nearest ancestor that is none, then for a joint past 63 (beyond one palette) its
// ancestors' up to the root; 0 for none.
uint32_t RigidPartJoint(const Skinner::cSkinPartData& rig, int32_t record);

// The creature skin's mesh as one piece (every triangle corner a vertex) with the bone slots
// and weights of its positions, and one class code per part record. False, the export mesh
// unchanged, without a skin mesh or when the weights do not match its positions.
bool BuildSkinnedExportMesh(const Skinner::cCreatureSkin& skin, cExportMesh& out);

// Appends the render meshes of the skin's rigid parts (the records with a rigid submesh
// number) as the source gives them, placed where each record stands, every vertex bound
// wholly to its record's joint (RigidPartJoint) and its texture coordinates moved into the record's
// texture rectangle when the skin has one. Returns how many parts gave a mesh.
int32_t AppendRigidPartMeshes(const Skinner::cCreatureSkin& skin, Skinner::IPartMeshSource& source, cExportMesh& out);
