#pragma once
// OccluderManager: the level's occluders, flat rectangles behind which models need not be
// drawn. Each frame the model renderer asks for the marked occluders in view that face the
// camera, each turned into an occlusion frustum: the volume behind the rectangle as seen from
// the camera, out to the far plane. The manager also draws its
// occluders as flat quads.
//
// An occluder's rectangle is the square (-0.5, -0.5, 0) to (0.5, 0.5, 0) of its local x-y
// plane stretched by its width and height; it faces a camera on its local +z side. Records
// come from a fixed pool of 256 and sit in a sphere tree (type 1) shared with the caller or
// owned by the manager. Main thread only.

#include "graphics/renderers/common/FixedRecordPool.h"
#include "graphics/world/Frustum.h"

#include <cstdint>

struct Matrix4;
class cViewer;
struct cDrawStatistics;
namespace Gameplay {
class SphereTree;
struct SphereTreeNode;
} // namespace Gameplay

struct Occluder
{
    float mWorld[16];    // scale (width, height, 1) times the rotation, translation row = position
    float mRotation[4];  // quaternion x, y, z, w
    float mPosition[3];  // centre of the rectangle
    Gameplay::SphereTreeNode* mLeaf; // null when not in the tree
    float mWidth, mHeight;
    uint32_t mFlags;
    uint32_t mPoolIndex;
};

class OccluderManager
{
public:
    static constexpr uint32_t kCapacity = 256;
    static constexpr uint32_t kMostCandidates = 128;
    static constexpr uint32_t kTreeType = 1;
    static constexpr uint32_t kFlagDrawn = 0x01;
    static constexpr uint32_t kFlagOccludes = 0x02;

    // With null the manager makes its own tree for 256 occluders.
    explicit OccluderManager(Gameplay::SphereTree* tree);
    ~OccluderManager();
    OccluderManager(const OccluderManager&) = delete;
    OccluderManager& operator=(const OccluderManager&) = delete;

    // A new occluder (unit square at the origin, drawn), or null when all 256 are in use.
    Occluder* CreateOccluder();
    void DestroyOccluder(Occluder* occluder);
    void SetPosition(Occluder* occluder, float x, float y, float z);
    void SetSize(Occluder* occluder, float width, float height);
    void SetSizePair(Occluder* occluder, const float size[2]);
    void SetRotation(Occluder* occluder, float x, float y, float z, float w);
    void SetFlags(Occluder* occluder, uint32_t mask, bool on);

    // The occluders inside the camera frustum (at most min(maximum, 128)) that face the camera
    // turn into occlusion frusta: frustum i belongs to candidate i. view maps the world to view
    // space (depth along +y), camera maps view space back to the world. An occluder with a
    // corner at or behind the camera gets no frustum. Up and near are not read.
    uint32_t BuildOcclusionFrusta(const cFrustum& cameraFrustum, const Matrix4& view, const Matrix4& camera,
                                  const float cameraPosition[3], const float cameraUp[3], float nearClip,
                                  float farClip, cFrustum* outFrusta, uint32_t maximum, bool markedOnly);

    // The pipeline's renderOccluders: with flags bit 0 a fresh query of every occluder in
    // viewer 0's view, else the candidates of the last query; draws those with flag 0x01 as
    // flat quads with the material "tarnSimple".
    void RenderOccluders(uint32_t flags, int32_t ignored, cViewer** viewers, cDrawStatistics* statistics);

    uint32_t GetUsedCount() const { return mPool.Used(); }
    uint32_t GetCandidateCount() const { return mCandidateCount; }
    Occluder* GetCandidate(uint32_t i) const { return i < mCandidateCount ? mCandidates[i] : nullptr; }
    Gameplay::SphereTree* GetSphereTree() const { return mTree; }

private:
    void RebuildWorld(Occluder* occluder);
    void MoveInTree(Occluder* occluder);

    tFixedRecordPool<Occluder, kCapacity> mPool;
    Gameplay::SphereTree* mTree = nullptr;
    Gameplay::SphereTree* mOwnTree = nullptr;
    Occluder* mCandidates[kMostCandidates] = {};
    uint32_t mCandidateCount = 0;
};
