/*
 * Writes Cal3D's XML text files: the skeleton (.xsf) and the mesh (.xmf). Each skeleton writer
 * uses a file of its own, while the mesh file stays open across calls: SetPath, BeginMesh, the
 * submesh writers, then EndMesh. Both submesh writers go through WriteVertex and WriteFace and
 * share a running submesh index. Influences name joints by their index in the joint list, the same
 * numbers WriteSkeleton prints as bone IDs, so that list must not change between the two files.
 */
#include "bake/export/Cal3DExporter.h"

#include "graphics/core/maths/Vector.h"

#include <cstdio>

namespace BakeExport {

// Drops the skeleton data and closes a mesh file left open. With the root node at -1, WriteVertex
// no longer centres positions. The submesh counters are left alone because BeginMesh sets them.
void cCal3DExporter::Reset()
{
    mPath.clear();
    mNodes.clear();
    mBones.clear();
    mNodeParents.clear();
    mJoints.clear();
    mRootNode = -1;
    mMeshFile.Close();
}

void cCal3DExporter::SetPath(const std::u16string& basePath)
{
    // Must come before the assignment, since it clears the path. It also empties the nodes, bones
    // and joints, so these have to be filled in after SetPath.
    Reset();
    mPath = basePath;
}

// Ignores the joint list and writes one unturned bone at the origin. Its ID 0 is the joint
// WriteRigidSubmesh uses when there are no nodes or bones.
bool cCal3DExporter::WriteSingleBoneSkeleton()
{
    cExportTextFile file;
    if (!file.Open(ExportFileName(mPath, ".xsf")))
        return false;
    file.Print("<SKELETON VERSION=\"1000\" NUMBONES=\"1\">\n");
    file.Print("\t<BONE ID=\"0\" NAME=\"root\" NUMCHILDS=\"0\">\n");
    file.Print("\t\t<TRANSLATION>0.000000 0.000000 0.000000</TRANSLATION>\n");
    file.Print("\t\t<ROTATION>0.000000 0.000000 0.000000 1.000000</ROTATION>\n");
    file.Print("\t\t<LOCALTRANSLATION>0.000000 0.000000 0.000000</LOCALTRANSLATION>\n");
    file.Print("\t\t<LOCALROTATION>0.000000 0.000000 0.000000 1.000000</LOCALROTATION>\n");
    file.Print("\t\t<PARENTID>-1</PARENTID>\n");
    file.Print("\t</BONE>\n");
    file.Print("</SKELETON>\n");
    return true;
}

std::string cCal3DExporter::JointName(const Cal3DJoint& joint) const
{
    char name[64];
    switch (joint.mKind)
    {
    case kJointRootNode:
        std::snprintf(name, sizeof name, "joint_rootnode_%d", joint.mNode);
        break;
    case kJointBone:
    {
        // A bone index out of range is named as an ordinary bone: -1 gives "joint_bone_-1".
        const bool connection = joint.mBone >= 0 && static_cast<size_t>(joint.mBone) < mBones.size() &&
                                mBones[static_cast<size_t>(joint.mBone)].mIsConnection;
        std::snprintf(name, sizeof name, connection ? "joint_connbone_%d" : "joint_bone_%d", joint.mBone);
        break;
    }
    case kJointFakeNode:
        std::snprintf(name, sizeof name, "joint_fakenode_%d", joint.mNode);
        break;
    default:
        std::snprintf(name, sizeof name, "joint_eenode_%d", joint.mNode);
        break;
    }
    return name;
}

// A joint's ID is its place in the list, so mParent and mChildren must hold indexes into that same
// list. A file that cannot be opened is skipped without a result.
void cCal3DExporter::WriteSkeleton()
{
    cExportTextFile file;
    if (!file.Open(ExportFileName(mPath, ".xsf")))
        return;
    file.Print("<SKELETON VERSION=\"1000\" NUMBONES=\"%d\">\n", static_cast<int>(mJoints.size()));
    for (size_t i = 0; i < mJoints.size(); ++i)
    {
        const Cal3DJoint& joint = mJoints[i];
        file.Print("\t<BONE ID=\"%d\" NAME=\"%s\" NUMCHILDS=\"%d\">\n", static_cast<int>(i), JointName(joint).c_str(),
                   static_cast<int>(joint.mChildren.size()));
        file.Print("\t\t<TRANSLATION>%f %f %f</TRANSLATION>\n", double(joint.mTranslation[0]),
                   double(joint.mTranslation[1]), double(joint.mTranslation[2]));
        float q[4];
        Matrix3ToQuaternion(q, joint.mRotation, 0.0f);
        // Negating w alone gives the inverse turn, as (x, y, z, -w) is the same rotation as (-x,
        // -y, -z, w). A quarter turn about z, (0, 0, 0.707, 0.707), is written as (0, 0, 0.707,
        // -0.707).
        file.Print("\t\t<ROTATION>%f %f %f %f</ROTATION>\n", double(q[0]), double(q[1]), double(q[2]), double(-q[3]));
        // The bone-space translation: that of the inverse of the absolute transform.
        const Matrix3& a = joint.mAbsoluteRotation;
        const float* p = joint.mAbsolutePosition;
        float local[3];
        for (int k = 0; k < 3; ++k)
        {
            const float* row = a.Row(k);
            // The position is measured along each row of the rotation and negated. With row 0 =
            // (0, 1, 0) and p = (1, 2, 3), local[0] is -2. This equals the inverse only while the
            // rows are unit length and at right angles, so the rotation must carry no scale.
            local[k] = -(row[0] * p[0] + row[1] * p[1] + row[2] * p[2]);
        }
        file.Print("\t\t<LOCALTRANSLATION>%f %f %f</LOCALTRANSLATION>\n", double(local[0]), double(local[1]),
                   double(local[2]));
        // Here w keeps its sign: this rotation belongs to the inverse transform, and that
        // inversion cancels the one made for ROTATION.
        Matrix3ToQuaternion(q, a, 0.0f);
        file.Print("\t\t<LOCALROTATION>%f %f %f %f</LOCALROTATION>\n", double(q[0]), double(q[1]), double(q[2]),
                   double(q[3]));
        file.Print("\t\t<PARENTID>%d</PARENTID>\n", joint.mParent);
        for (int32_t child : joint.mChildren)
            file.Print("\t\t<CHILDID>%d</CHILDID>\n", child);
        file.Print("\t</BONE>\n");
    }
    file.Print("</SKELETON>\n");
}

// ---- mesh file

bool cCal3DExporter::BeginMesh(int32_t submeshCount)
{
    // The count is printed before any submesh is written, so the caller must write exactly that
    // many.
    const bool opened = mMeshFile.Open(ExportFileName(mPath, ".xmf"));
    mSubmeshCount = submeshCount;
    mSubmeshIndex = 0;
    mMeshFile.Print("<MESH VERSION=\"1000\" NUMSUBMESH=\"%d\">\n", submeshCount);
    return opened;
}

void cCal3DExporter::EndMesh()
{
    mMeshFile.Print("</MESH>\n");
    mMeshFile.Close();
}

// The submesh index doubles as the material number, so the first submesh gets material 0, the next
// 1. NUMTEXCOORDS is 1 because WriteVertex prints one pair per vertex.
void cCal3DExporter::WriteSubmeshHeader(int32_t vertexCount, int32_t faceCount)
{
    mMeshFile.Print("\t<SUBMESH MATERIAL=\"%d\" NUMVERTICES=\"%d\" NUMFACES=\"%d\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" "
                    "NUMTEXCOORDS=\"1\">\n",
                    mSubmeshIndex, vertexCount, faceCount);
}

// Leaves the VERTEX element open: the caller must print influenceCount INFLUENCE lines and then
// the closing tag.
void cCal3DExporter::WriteVertex(int32_t id, const float position[3], const float normal[3], float u, float v,
                                 int32_t influenceCount)
{
    // Works on a copy, so centring leaves the caller's data alone. With the root at (0, 0, 2), a
    // vertex at (1, 0, 5) is written as (1, 0, 3).
    float p[3] = {position[0], position[1], position[2]};
    if (mCentreOnRoot && mRootNode >= 0 && static_cast<size_t>(mRootNode) < mNodes.size())
    {
        const float* root = mNodes[static_cast<size_t>(mRootNode)].mPosition;
        for (int k = 0; k < 3; ++k)
            p[k] -= root[k];
    }
    mMeshFile.Print("\t\t<VERTEX ID=\"%d\" NUMINFLUENCES=\"%d\">\n", id, influenceCount);
    mMeshFile.Print("\t\t\t<POS>%f %f %f</POS>\n", double(p[0]), double(p[1]), double(p[2]));
    mMeshFile.Print("\t\t\t<NORM>%f %f %f</NORM>\n", double(normal[0]), double(normal[1]), double(normal[2]));
    // The v axis is flipped: 0.25 is written as 0.75.
    mMeshFile.Print("\t\t\t<TEXCOORD>%f %f</TEXCOORD>\n", double(u), double(1.0f - v));
}

void cCal3DExporter::WriteFace(uint32_t a, uint32_t b, uint32_t c)
{
    mMeshFile.Print("\t\t<FACE VERTEXID=\"");
    mMeshFile.Print("%d%s", static_cast<int>(a), " ");
    mMeshFile.Print("%d%s", static_cast<int>(b), " ");
    mMeshFile.Print("%d%s", static_cast<int>(c), "");
    mMeshFile.Print("\"/>\n");
}

int32_t cCal3DExporter::BoneJoint(int32_t bone) const
{
    // A bone outside the skeleton (or one no walk reached) hangs on the root joint.
    if (bone < 0 || static_cast<size_t>(bone) >= mBones.size())
        return 0;
    const int32_t joint = mBones[static_cast<size_t>(bone)].mJoint;
    return joint < 0 ? 0 : joint;
}

// Writes the vertices of all patches under one running ID, then the faces in a second pass. The
// header's counts come from the mesh and not from the patches, so mVertexCount and
// mTriangleIndices must agree with what the patches hold.
cCal3DExporter& cCal3DExporter::WriteSkinnedSubmesh(const ExportSkinMesh& mesh,
                                                    const Skinner::SkinVertexWeights* influences,
                                                    size_t influenceCount)
{
    if (!mMeshFile.IsOpen())
        return *this;
    WriteSubmeshHeader(mesh.mVertexCount, static_cast<int32_t>(mesh.mTriangleIndices.size() / 3u));
    const size_t positionCount = mesh.mPositions.size() / 3;
    const size_t normalCount = mesh.mNormals.size() / 3;
    const size_t texCoordCount = mesh.mTexCoords.size() / 2;
    static const float kZero[3] = {0, 0, 0};
    int32_t id = 0;
    for (const ExportSkinPatch& patch : mesh.mPatches)
    {
        for (const ExportSkinVertexRef& ref : patch.mVertices)
        {
            // Positions, normals and influences share this index, while the texture coordinate has
            // its own. One mesh vertex can therefore be written more than once with different
            // coordinates.
            const size_t n = ref.mVertex;
            const Skinner::SkinVertexWeights* record = n < influenceCount ? &influences[n] : nullptr;
            int32_t count = 0;
            // Counting stops at the first weight that is not positive, so used weights must come
            // first: (0.6, 0.4, 0, 0.1) gives 2 and loses the last. A vertex without a record gets
            // no influences.
            while (record && count < 4 && record->mWeights[count] > 0.0f)
                ++count;
            const float* position = n < positionCount ? &mesh.mPositions[3 * n] : kZero;
            const float* normal = n < normalCount ? &mesh.mNormals[3 * n] : kZero;
            float u = 0, v = 0;
            // Without a valid coordinate u and v stay 0, which the flip in WriteVertex turns into
            // 0 and 1 in the file.
            if (texCoordCount != 0 && ref.mTexCoord < texCoordCount)
            {
                u = mesh.mTexCoords[2 * size_t(ref.mTexCoord)];
                v = mesh.mTexCoords[2 * size_t(ref.mTexCoord) + 1];
            }
            WriteVertex(id++, position, normal, u, v, count);
            for (int32_t k = 0; k < count; ++k)
                mMeshFile.Print("\t\t\t<INFLUENCE ID=\"%d\">%f</INFLUENCE>\n", BoneJoint(record->mBones[k]),
                                double(record->mWeights[k]));
            mMeshFile.Print("\t\t</VERTEX>\n");
        }
    }
    uint32_t base = 0;
    for (const ExportSkinPatch& patch : mesh.mPatches)
    {
        // Patch indices start at 0, so they are moved past the vertices of the patches before:
        // after a patch of 10, triangle 0 1 2 becomes 10 11 12. Testing t + 2 skips an incomplete
        // last triangle and copes with an empty list.
        for (size_t t = 0; t + 2 < patch.mTriangles.size(); t += 3)
            WriteFace(patch.mTriangles[t] + base, patch.mTriangles[t + 1] + base, patch.mTriangles[t + 2] + base);
        base += static_cast<uint32_t>(patch.mVertices.size());
    }
    mMeshFile.Print("\t</SUBMESH>\n");
    ++mSubmeshIndex;
    return *this;
}

// Binds every vertex to a single joint. The strides are in bytes, so the three streams may lie
// interleaved in one buffer. All three are read for each vertex without a null test.
void cCal3DExporter::WriteRigidSubmesh(int32_t node, int32_t bone, const float* positions, const float* normals,
                                       const float* texCoords, const uint32_t* indices, int32_t vertexCount,
                                       int32_t faceCount, size_t positionStride, size_t normalStride,
                                       size_t texCoordStride)
{
    if (!mMeshFile.IsOpen())
        return;
    int32_t joint = 0;
    if (!mNodes.empty() || !mBones.empty())
    {
        // A node other than -1 takes precedence over the bone; one out of range or without a joint
        // falls back to joint 0.
        if (node != -1)
            joint = (node >= 0 && static_cast<size_t>(node) < mNodes.size() &&
                     mNodes[static_cast<size_t>(node)].mJoint >= 0)
                        ? mNodes[static_cast<size_t>(node)].mJoint
                        : 0;
        else
            joint = BoneJoint(bone);
    }
    WriteSubmeshHeader(vertexCount, faceCount);
    const auto* p = reinterpret_cast<const unsigned char*>(positions);
    const auto* n = reinterpret_cast<const unsigned char*>(normals);
    const auto* t = reinterpret_cast<const unsigned char*>(texCoords);
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        // The offset is added to a byte pointer: with a stride of 32, vertex 2 starts at byte 64.
        const auto* position = reinterpret_cast<const float*>(p + size_t(i) * positionStride);
        const auto* normal = reinterpret_cast<const float*>(n + size_t(i) * normalStride);
        const auto* uv = reinterpret_cast<const float*>(t + size_t(i) * texCoordStride);
        WriteVertex(i, position, normal, uv[0], uv[1], 1);
        mMeshFile.Print("\t\t\t<INFLUENCE ID=\"%d\">1.0</INFLUENCE>\n", joint);
        mMeshFile.Print("\t\t</VERTEX>\n");
    }
    // The indices count from this submesh's own first vertex, so no base is added as for patches.
    for (int32_t i = 0; i < faceCount; ++i)
        WriteFace(indices[3 * i], indices[3 * i + 1], indices[3 * i + 2]);
    mMeshFile.Print("\t</SUBMESH>\n");
    ++mSubmeshIndex;
}

} // namespace BakeExport
