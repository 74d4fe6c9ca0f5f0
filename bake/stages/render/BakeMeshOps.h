#pragma once
// The mesh operations a model's bake render needs, given by the mesh library's owner: the
// merge of a model's meshes into one (scaled about the origin) and the placing of a part's
// mesh by its transform, and the projection a material names for the bake's texture
// coordinates.

#include "bake/BakeShaderConstants.h"

#include <cstdint>
#include <vector>

class cMeshData;
class Transform;

namespace BakeRender {

struct sBakeMeshOps
{
    // The meshes (nulls skipped) merged into a new mesh, then scaled (nothing for 1): one
    // reference for the caller; null without a mesh or when the merge fails.
    cMeshData* (*mMerge)(const std::vector<cMeshData*>& meshes, float scale) = nullptr;
    // Positions (and normals) moved by the transform; nothing for the identity.
    void (*mPlace)(const Transform& transform, cMeshData& mesh) = nullptr;
    // The projection record (shader data 529) of the material of the key; false when the
    // material names none. Without it every material group keeps its existing coordinates.
    bool (*mProjection)(uint32_t materialKey, BakeShaderData::ProjectionRecord& out) = nullptr;
};

} // namespace BakeRender
