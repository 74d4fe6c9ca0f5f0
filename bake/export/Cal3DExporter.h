#pragma once
// The writer of a creature's XML skeleton (.xsf) and mesh (.xmf) files, and the joint tree it
// builds from the skin graph (nodes joined by bones) before writing them.
//
// Skeleton: either the one-bone form (a single bone "root" at the origin) or the full form of
// the joint tree: a root joint at the most central node, one joint per bone, an end-effector
// joint at each limb end and a fake joint at each junction of three or more bones below the
// root. Mesh: BeginMesh, submeshes (the skinned body, rigid parts bound to one joint), EndMesh;
// submeshes are numbered as materials 0, 1, 2, ... in the order written.

#include "bake/export/ExportTextFile.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "skinner/SkinSkeleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace BakeExport {

enum eCal3DJointKind : int32_t
{
    kJointRootNode = 0,
    kJointBone = 1,
    kJointFakeNode = 2,
    kJointEENode = 3,
};

struct SkinGraphNode
{
    float mPosition[3] = {0, 0, 0};
    std::vector<int32_t> mBones; // bones touching the node, in the skinner's order
    int32_t mJoint = -1;
};

struct SkinGraphBone
{
    Transform mTransform;                     // bind transform
    float mParentNodeInBone[3] = {0, 0, 0};   // parent-side node in the bone's space
    bool mIsConnection = false;               // not one of the part bones
    int32_t mNode0 = -1;                      // parent side once oriented
    int32_t mNode1 = -1;
    int32_t mJoint = -1;
};

struct Cal3DJoint
{
    int32_t mParent = -1;
    int32_t mNode = -1;
    int32_t mBone = -1;
    int32_t mKind = kJointRootNode;
    std::vector<int32_t> mChildren;
    float mAbsolutePosition[3] = {0, 0, 0};
    Matrix3 mAbsoluteRotation;
    float mTranslation[3] = {0, 0, 0}; // relative to the parent, in the parent's frame
    Matrix3 mRotation;                 // relative to the parent
};

// The skinned body as the mesh file reads it: vertices are written patch by patch, each
// patch's vertex references naming a position/normal and a texture coordinate.
struct ExportSkinVertexRef
{
    uint32_t mVertex = 0;
    uint32_t mUnused = 0;
    uint32_t mTexCoord = 0;
};

struct ExportSkinPatch
{
    std::vector<ExportSkinVertexRef> mVertices;
    std::vector<uint32_t> mTriangles; // three indices into mVertices per triangle
};

struct ExportSkinMesh
{
    std::vector<float> mPositions; // 3 per vertex
    std::vector<float> mNormals;   // 3 per vertex
    std::vector<float> mTexCoords; // 2 per entry, may be empty
    std::vector<uint32_t> mTriangleIndices; // only its length is used
    int32_t mVertexCount = 0;
    std::vector<ExportSkinPatch> mPatches;
};

class cCal3DExporter
{
public:
    cCal3DExporter() = default;
    cCal3DExporter(const cCal3DExporter&) = delete;
    cCal3DExporter& operator=(const cCal3DExporter&) = delete;

    // Empties the path, graph and joints; the root becomes -1; closes an open mesh file.
    void Reset();
    // Reset, then the base path (folder, slash, name, no extension).
    void SetPath(const std::u16string& basePath);

    // <path>.xsf: the nine lines of the one-bone skeleton, whatever the exporter holds; false
    // when the file could not be created.
    bool WriteSingleBoneSkeleton();
    // <path>.xsf: the joint tree.
    void WriteSkeleton();

    // Opens <path>.xmf and writes the header announcing the submesh count; false when the file
    // could not be created (what follows then writes nothing).
    bool BeginMesh(int32_t submeshCount);
    // The skinned body; influences: one record per vertex index.
    cCal3DExporter& WriteSkinnedSubmesh(const ExportSkinMesh& mesh, const Skinner::SkinVertexWeights* influences,
                                        size_t influenceCount);
    // Vertices all bound to one joint: the node's joint (node not -1), else the bone's; joint
    // 0 while no skeleton is built. Strides in bytes.
    void WriteRigidSubmesh(int32_t node, int32_t bone, const float* positions, const float* normals,
                           const float* texCoords, const uint32_t* indices, int32_t vertexCount, int32_t faceCount,
                           size_t positionStride, size_t normalStride, size_t texCoordStride);
    // "</MESH>" and closes the file.
    void EndMesh();

    // The joint tree of a skin graph: nodes (positions and their bones), bone node pairs with
    // their transforms; bones from partBoneCount on are connection bones. centre: positions
    // relative to the root node. Returns the number of joints.
    int32_t BuildSkeleton(const std::u16string& basePath, const Skinner::SkinJoint* nodes, size_t nodeCount,
                          const Skinner::SkinBone* bones, const Transform* boneTransforms, size_t boneCount,
                          int32_t partBoneCount, bool centre);

    const std::u16string& GetPath() const { return mPath; }
    const std::vector<SkinGraphNode>& GetNodes() const { return mNodes; }
    const std::vector<SkinGraphBone>& GetBones() const { return mBones; }
    const std::vector<Cal3DJoint>& GetJoints() const { return mJoints; }
    const std::vector<int32_t>& GetNodeParents() const { return mNodeParents; }
    int32_t GetRootNode() const { return mRootNode; }

    // The skeleton file's name of a joint ("joint_bone_3", ...).
    std::string JointName(const Cal3DJoint& joint) const;

private:
    void ChooseRootAndOrientBones();
    void BuildJointTree();
    int32_t AddBoneJoint(int32_t bone, int32_t parentJoint);
    int32_t AddJoint(int32_t parent, int32_t node, int32_t bone, int32_t kind, const float position[3],
                     const Matrix3& rotation);
    int32_t OtherEnd(int32_t bone, int32_t node) const;
    void WriteVertex(int32_t id, const float position[3], const float normal[3], float u, float v,
                     int32_t influenceCount);
    void WriteFace(uint32_t a, uint32_t b, uint32_t c);
    void WriteSubmeshHeader(int32_t vertexCount, int32_t faceCount);
    int32_t BoneJoint(int32_t bone) const;

    std::u16string mPath;
    std::vector<SkinGraphNode> mNodes;
    std::vector<SkinGraphBone> mBones;
    int32_t mRootNode = -1;
    bool mCentreOnRoot = false;
    std::vector<int32_t> mNodeParents;
    std::vector<Cal3DJoint> mJoints;
    cExportTextFile mMeshFile;
    int32_t mSubmeshCount = 0;
    int32_t mSubmeshIndex = 0;
};

} // namespace BakeExport
