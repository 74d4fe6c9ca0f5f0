/*
 * Turns a creature, given as a list of parts or as a skinner result, into the flat arrays of a
 * cColladaExporter and saves them as a .dae document. BuildColladaExport first lays down one joint
 * per part or record, then AddPartGeometry appends meshes and the joints of their own bones behind
 * these, so joint indices already handed out stay valid. Positions, influences and joints are tied
 * together only by index, so their arrays have to grow in step. Re-rooting comes before the joint
 * matrices, which depend on the final parents.
 */
#include "bake/export/collada/ColladaExport.h"

#include "bake/export/XmlModelExport.h"
#include "bake/export/collada/ColladaExporter.h"
#include "graphics/core/maths/Vector.h"

#include "Core/AxlKernel/io/FileStream.h"

namespace BakeExport {

namespace {

// Indexed by a record's mKind. The exporter keeps the bare pointers in mJointNames, so these have
// to be strings that outlive it, as literals do.
constexpr const char* kKindNames[6] = {"null", "part", "part", "bone", "root", "spine"};
// Paint and type code given to AddMaterial in place of a batch's own when its type code is -1.
constexpr uint32_t kGreyPaint = 0x010B5B15;
constexpr int32_t kGreyType = 4;

const char* KindName(uint8_t kind)
{
    // A kind of 6 or more is named "null", like kind 0.
    return kind < 6 ? kKindNames[kind] : kKindNames[0];
}

// The part's vertices, influences, triangles and own bones; v is the part's joint.
void AddPartGeometry(cColladaExporter& e, const ColladaExportPart& part, int32_t v, bool skinned,
                     IColladaPaintSource* source)
{
    // The caller has checked mMesh for null. The joints of all parts or records must already be in
    // the exporter, because this mesh's own bones are numbered from the current end of the joint
    // list.
    const ColladaPartMesh& mesh = *part.mMesh;
    const size_t count = mesh.mPositions.size();
    if (count == 0 || mesh.mNormals.size() < count || mesh.mTexCoords.size() < count || mesh.mTangents.size() < count)
        return; // one of the four elements is missing: the joint alone
    // Mesh indices start at 0, so each is shifted by what earlier meshes left in the arrays. With
    // 100 positions present, corner 7 becomes 107.
    const int32_t positionBase = int32_t(e.mPositions.size());
    const int32_t normalBase = int32_t(e.mNormals.size());
    const int32_t texCoordBase = int32_t(e.mTexCoords.size());
    const int32_t jointBase = int32_t(e.mJointParents.size());

    for (size_t i = 0; i < count; ++i)
    {
        e.mPositions.push_back(mesh.mPositions[i]);
        float u = mesh.mTexCoords[i][0];
        float t = mesh.mTexCoords[i][1];
        if (skinned)
        {
            // The part's texture coordinates are moved into its rectangle of the body texture. A v
            // of zero or less is first raised by one: with v from 0.5 to 1, t = -0.25 gives w =
            // 0.75, then 0.5 + 0.5 * 0.75 = 0.875, and the flip below stores 0.125.
            const float w = t <= 0 ? t + 1 : t;
            u = part.mTexRect[0] + (part.mTexRect[2] - part.mTexRect[0]) * u;
            t = part.mTexRect[1] + (part.mTexRect[3] - part.mTexRect[1]) * w;
        }
        e.mTexCoords.push_back({u, 1 - t});
        Matrix3 frame;
        // The rows are bitangent, normal and tangent. All three are read back after
        // orthonormalizing, so the stored normal and tangent can differ from the mesh's. One of
        // each is pushed per vertex, which lets the texture coordinate index serve tangents and
        // bitangents too.
        Vector3Cross(frame.Row(0), mesh.mNormals[i].data(), mesh.mTangents[i].data());
        for (int k = 0; k < 3; ++k)
        {
            frame.Row(1)[k] = mesh.mNormals[i][size_t(k)];
            frame.Row(2)[k] = mesh.mTangents[i][size_t(k)];
        }
        Matrix3::Orthonormalize(frame);
        e.mNormals.push_back({frame.Row(1)[0], frame.Row(1)[1], frame.Row(1)[2]});
        e.mTangents.push_back({frame.Row(2)[0], frame.Row(2)[1], frame.Row(2)[2]});
        e.mBitangents.push_back({frame.Row(0)[0], frame.Row(0)[1], frame.Row(0)[2]});
    }

    const int16_t own = int16_t(v);
    // Decides both the influences and, at the end, whether the bone joints are added, so no
    // influence names a bone joint that is never created. A model with fewer than two bones hangs
    // rigidly on the part's joint.
    const bool blended = mesh.mWeightComponents > 0 && mesh.mBlendIndices.size() >= count &&
                         mesh.mBlendWeights.size() >= count && mesh.mBoneBind.size() >= 2;
    const int32_t boneCount = int32_t(std::min(mesh.mBoneBind.size(), mesh.mBonePose.size()));
    for (size_t i = 0; i < count; ++i)
    {
        // The rigid default puts full weight on the part's joint. The repeated slots are folded
        // later by MergeDuplicateInfluences: {3, 3, 3, 3} becomes {3, -1, -1, -1}.
        std::array<int16_t, 4> joints = {own, own, own, own};
        std::array<float, 4> weights = {1, 0, 0, 0};
        if (blended)
        {
            for (int32_t k = 0; k < std::min(mesh.mWeightComponents, 4); ++k)
            {
                // Three palette rows make one bone, so row 7 belongs to bone 2. With jointBase 10
                // that is joint 12, which is appended only after the triangles.
                const int32_t bone = mesh.mBlendIndices[i][size_t(k)] / 3;
                // A palette row past the model's bones would name a joint of another part.
                joints[size_t(k)] = int16_t(bone < boneCount ? jointBase + bone : 0);
                weights[size_t(k)] = mesh.mBlendWeights[i][size_t(k)];
            }
        }
        e.mInfluenceJoints.push_back(joints);
        e.mInfluenceWeights.push_back(weights);
    }

    auto corner = [](const std::vector<uint32_t>& list, const std::vector<uint32_t>& fallback, size_t c) {
        // The fallback works per corner, so a list that is merely too short is completed from the
        // position indices, not just an empty one.
        return c < list.size() ? list[c] : fallback[c];
    };
    if (skinned)
    {
        // Relies on the body material being the last one added. The skinned path adds no other, so
        // rigid parts join the body's triangle list.
        ColladaMaterial& body = e.mMaterials.back();
        // Whole triangles whose corners name vertices of the mesh.
        for (size_t t = 0; t + 2 < mesh.mIndices.size(); t += 3)
        {
            const uint32_t* triangle = &mesh.mIndices[t];
            if (triangle[0] >= count || triangle[1] >= count || triangle[2] >= count)
                continue;
            for (size_t k = 0; k < 3; ++k)
            {
                body.mPositionIndices.push_back(int32_t(triangle[k]) + positionBase);
                body.mNormalIndices.push_back(int32_t(triangle[k]) + normalBase);
                body.mTexCoordIndices.push_back(int32_t(triangle[k]) + texCoordBase);
            }
        }
    }
    else
        for (const ColladaMeshBatch& batch : mesh.mBatches)
        {
            static const float kGrey[3] = {0.5f, 0.5f, 0.5f};
            // AddMaterial may return an existing equal material, so corners are appended to what
            // it holds. The reference is used only within this pass, as another call can grow the
            // material vector and move its elements.
            ColladaMaterial& material =
                batch.mTypeCode == -1
                    ? e.AddMaterial(source, kGreyPaint, kGrey, kGrey, kGreyType, batch.mMaterial)
                    : e.AddMaterial(source, batch.mPaint, batch.mColour1, batch.mColour2, batch.mTypeCode,
                                    batch.mMaterial);
            // Whole triangles whose corners name vertices of the mesh.
            for (size_t t = 0; t + 2 < batch.mPositionIndices.size(); t += 3)
            {
                // All nine indices are tested before one is stored, which keeps the three lists
                // equally long and free of partial triangles.
                bool inside = true;
                for (size_t c = t; c < t + 3; ++c)
                    inside = inside && batch.mPositionIndices[c] < count &&
                             corner(batch.mNormalIndices, batch.mPositionIndices, c) < count &&
                             corner(batch.mTexCoordIndices, batch.mPositionIndices, c) < count;
                if (!inside)
                    continue;
                for (size_t c = t; c < t + 3; ++c)
                {
                    material.mPositionIndices.push_back(int32_t(batch.mPositionIndices[c]) + positionBase);
                    material.mNormalIndices.push_back(
                        int32_t(corner(batch.mNormalIndices, batch.mPositionIndices, c)) + normalBase);
                    material.mTexCoordIndices.push_back(
                        int32_t(corner(batch.mTexCoordIndices, batch.mPositionIndices, c)) + texCoordBase);
                }
            }
        }

    if (blended)
        for (int32_t b = 0; b < boneCount; ++b)
        {
            // Bones are appended in index order, matching the jointBase + bone numbers used in the
            // influences. A bone without a valid parent among the model's bones hangs on the
            // part's joint v.
            Matrix4 local;
            Matrix4::Multiply(local, mesh.mBoneBind[size_t(b)], mesh.mBonePose[size_t(b)]);
            e.mJointWorld.push_back(mesh.mBoneBind[size_t(b)]);
            e.mJointLocal.push_back(local);
            const int32_t parent = size_t(b) < mesh.mBoneParents.size() ? mesh.mBoneParents[size_t(b)] : -1;
            e.mJointParents.push_back(parent >= 0 && parent < boneCount ? jointBase + parent : v);
        }
}

} // namespace

bool BuildColladaExport(cColladaExporter& e, const std::u16string& modelName,
                        const std::vector<ColladaExportPart>& parts, const ColladaSkinInput* skin,
                        const std::u16string& folder, IColladaPaintSource* source)
{
    // The exporter is expected to be empty, since most arrays below are appended to. An empty part
    // list without a skin is no failure and gives an empty result.
    if (folder.empty())
        return false;
    // Folder and name are set before the first AddMaterial call, because the images written there
    // are named after them.
    e.mFolder = folder;
    e.mName = ExportBaseName(modelName);
    size_t n = parts.size();
    if (skin)
    {
        n = skin->mRecords.size();
        if (n == 0)
            return false;
        // The body goes in first, so its index lists can be copied without an offset.
        e.mPositions = skin->mPositions;
        e.mNormals = skin->mNormals;
        for (const std::array<float, 2>& uv : skin->mTexCoords)
            e.mTexCoords.push_back({uv[0], 1 - uv[1]});
        e.mTangents = skin->mTangents;
        e.mBitangents = skin->mBitangents;
        static const float kWhite[3] = {1, 1, 1};
        ColladaMaterial& body = e.AddMaterial(source, 0, kWhite, kWhite, -1, nullptr);
        body.mPositionIndices.assign(skin->mPositionIndices.begin(), skin->mPositionIndices.end());
        body.mNormalIndices.assign(skin->mNormalIndices.begin(), skin->mNormalIndices.end());
        body.mTexCoordIndices.assign(skin->mTexCoordIndices.begin(), skin->mTexCoordIndices.end());
        for (const Skinner::SkinVertexWeights& influence : skin->mInfluences)
        {
            std::array<int16_t, 4> joints;
            std::array<float, 4> weights;
            for (size_t k = 0; k < 4; ++k)
            {
                // A bone that is not a part bone has no joint here: its weight goes to joint 0.
                joints[k] = influence.mBones[k] < n ? int16_t(influence.mBones[k]) : int16_t(0);
                weights[k] = influence.mWeights[k];
            }
            e.mInfluenceJoints.push_back(joints);
            e.mInfluenceWeights.push_back(weights);
        }
        // One influence record a skin position: a missing one hangs on joint 0.
        e.mInfluenceJoints.resize(e.mPositions.size(), {0, -1, -1, -1});
        // Resizing also cuts surplus records. Both arrays must match the positions here, or the
        // influences of the rigid parts appended later would belong to the wrong vertices.
        e.mInfluenceWeights.resize(e.mPositions.size(), {1, 0, 0, 0});
        for (const Transform& transform : skin->mBoneTransforms)
        {
            Matrix4 m;
            transform.ToMatrix4(m);
            e.mJointWorld.push_back(m);
            e.mJointLocal.push_back(m);
        }
        // One joint a part record: a record without a bone transform stands at the origin.
        e.mJointWorld.resize(n);
        // Transforms past the records are cut off too, so joint j is record j and the parts' own
        // bones start at n.
        e.mJointLocal.resize(n);
        for (size_t j = 0; j < n; ++j)
        {
            e.mJointParents.push_back(skin->mRecords[j].mParent);
            e.mJointNames.push_back(KindName(skin->mRecords[j].mKind));
        }
        if (skin->mRecords[0].mParent == -1)
        {
            int32_t spines = 0;
            // Counts the unbroken run of spine records from the start and makes its middle the top
            // joint. With seven spines, each the child of the one before, joint 3 becomes the top
            // and joints 2, 1 and 0 hang below it in turn. A single spine is left alone.
            while (size_t(spines) < n && skin->mRecords[size_t(spines)].mKind == 5)
                ++spines;
            if (spines > 1)
                e.RerootJoints(spines / 2);
        }
    }
    else
        for (size_t j = 0; j < n; ++j)
        {
            // The same matrix goes into both arrays; ComputeJointMatrices later makes the local
            // one relative to the parent.
            Transform transform;
            transform.SetPosition(parts[j].mPosition);
            transform.SetRotation(parts[j].mOrientation);
            transform.SetScale(parts[j].mScale);
            Matrix4 m;
            transform.ToMatrix4(m);
            e.mJointWorld.push_back(m);
            e.mJointLocal.push_back(m);
            e.mJointParents.push_back(parts[j].mParent);
            e.mJointNames.push_back("part");
        }

    for (size_t v = 0; v < n; ++v)
    {
        const ColladaExportPart* part = nullptr;
        if (!skin)
            part = &parts[v];
        else if (skin->mRecords[v].mRigidSubmesh != 0 && v < skin->mParts.size())
            part = &skin->mParts[v];
        if (part && part->mMesh)
            AddPartGeometry(e, *part, int32_t(v), skin != nullptr, source);
    }
    // Joints the bind matrices reach beyond the names are a part's own bones.
    while (e.mJointNames.size() < e.mJointWorld.size())
        e.mJointNames.push_back("internal");
    // Both passes need the complete arrays, so they run after the last part has been added.
    e.ComputeJointMatrices();
    e.MergeDuplicateInfluences();
    return true;
}

bool ExportCollada(const std::u16string& modelName, const std::vector<ColladaExportPart>& parts,
                   const ColladaSkinInput* skin, const std::u16string& folder, IColladaPaintSource* source)
{
    cColladaExporter exporter;
    if (!BuildColladaExport(exporter, modelName, parts, skin, folder, source))
        return false;
    const std::u16string path = folder + u"/" + exporter.mName + u".dae";
    Zo::IO::FileStream* stream = new Zo::IO::FileStream(path.c_str());
    // The stream is reference counted: this reference is given back by Release on both paths,
    // whether or not the file opened.
    stream->AddRef();
    bool written = false;
    if (stream->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways))
    {
        exporter.WriteDocument(stream);
        // WriteDocument does not report write errors, so success is read from the stream's state,
        // before it is closed.
        written = stream->GetState() == 0;
        stream->Close();
    }
    stream->Release();
    return written;
}

} // namespace BakeExport
