#pragma once
// The creature as one COLLADA 1.4.1 document: a single mesh with five sources (positions,
// normals, texture coordinates, tangents, bitangents), one triangle list per material, its
// skin controller (joint names, inverse bind matrices, four weights a vertex), the joint tree
// under the node "sroot" and a phong effect per material whose images are TGA files beside
// the document ("./<name>_NN_diffuse.tga", "_normal", "_specular").
//
// The layout is fixed: two-space indentation, one element a line, the libraries in the order
// asset, images, materials, effects, geometries, controllers, visual scenes, scene; only the
// counts and the numbers change. Numbers print with "%f", indices with "%d". A number that
// is not finite prints as 0; libraries that would be empty are left out, and a material
// without a diffuse image is drawn in its first colour.

#include "graphics/core/maths/Matrix.h"

#include "Core/AxlKernel/time/DateTime.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Materials {
struct cMaterial;
}

namespace Zo::IO {
class IStream;
}

namespace BakeExport {

class IColladaPaintSource;

// One material of the document with the triangle corners drawn with it.
struct ColladaMaterial
{
    std::vector<int32_t> mPositionIndices;
    std::vector<int32_t> mNormalIndices;
    std::vector<int32_t> mTexCoordIndices; // also the tangent and bitangent index
    uint32_t mPaint = 0;
    float mColour1[3] = {0, 0, 0};
    float mColour2[3] = {0, 0, 0};
    int32_t mMode = 0; // 0 paint textures tinted, 1 solid colour, 2 the render material's textures
    int32_t mDiffuseImage = -1;
    int32_t mNormalImage = -1;
    int32_t mSpecularImage = -1;
    const Materials::cMaterial* mMaterial = nullptr; // mode 2
    float mShininess = 80.0f;
};

class cColladaExporter
{
public:
    std::u16string mFolder;
    std::u16string mName; // the document's base name: images are "./<name>_NN_<kind>.tga"

    std::vector<std::array<float, 3>> mPositions;
    std::vector<std::array<float, 3>> mNormals;
    std::vector<std::array<float, 2>> mTexCoords;
    std::vector<std::array<float, 3>> mTangents;
    std::vector<std::array<float, 3>> mBitangents;
    // Per position: four joint slots (-1 empty, filled slots first) and their weights.
    std::vector<std::array<int16_t, 4>> mInfluenceJoints;
    std::vector<std::array<float, 4>> mInfluenceWeights;

    std::vector<const char*> mJointNames; // name prefixes; the joint index is appended
    std::vector<int32_t> mJointParents;   // -1 for a top joint
    std::vector<Matrix4> mJointWorld;     // bind matrices in model space
    std::vector<Matrix4> mInverseBind;
    std::vector<Matrix4> mJointLocal;     // world matrices, then relative to the parent
    std::vector<Matrix4> mJointWorldInverse;

    std::vector<ColladaMaterial> mMaterials;
    int32_t mDiffuseCount = 0;
    int32_t mNormalCount = 0;
    int32_t mSpecularCount = 0;

    // The time the document names as created and modified; zero: the clock's UTC time.
    DateTime mTimeStamp;

    // The whole document, written through the stream; true (write errors are not looked at).
    bool WriteDocument(Zo::IO::IStream* stream) const;

    // mInverseBind from mJointWorld; mJointLocal made relative to each joint's parent.
    void ComputeJointMatrices();
    // Slots naming the same joint twice are merged into the first, the rest moving down.
    void MergeDuplicateInfluences();
    // Reverses the parent links from the joint up to its top, which it then replaces.
    void RerootJoints(int32_t joint);

    // The material of a batch drawn with the paint, colours and type code (and render
    // material): an equal existing one, or a new one whose images are handed indices and
    // written beside the document through the source (null: no files are written).
    ColladaMaterial& AddMaterial(IColladaPaintSource* source, uint32_t paint, const float colour1[3],
                                 const float colour2[3], int32_t typeCode, const Materials::cMaterial* material);
};

// The inverse of m (adjugate over determinant); a singular m gives the identity.
Matrix4 Matrix4Inverse(const Matrix4& m);
float Matrix4Determinant(const Matrix4& m);

} // namespace BakeExport
