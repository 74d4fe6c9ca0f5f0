/*
 * Carries the pose of one set of meshes over to a second set with the same layout, and wraps the
 * result in a model. The transfer first checks every mesh pair, then works out skin matrices for
 * the instance, skins each of its meshes into a temporary one and copies the vertices into the
 * matching resource mesh. If both sides have skeletons, it also builds bone offsets and, from
 * these, a palette for the resource meshes. The working state is one shared object obtained from
 * GetPoseTransferState, so two transfers must not overlap. The meshes and the holder that come out
 * each carry a reference for the caller.
 */
#include "graphics/world/transfer/PoseTransferMeshes.h"

#include "app/kernel/render/MeshData.h"
#include "editor/parts/ICreaturePartRecords.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/world/BoneOffsetHolder.h"
#include "graphics/world/CpuSkinning.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/PoseTransfer.h"
#include "graphics/world/SkinPalette.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

// Three rows of four floats for each bone, 48 bytes.
constexpr int32_t kPaletteEntryFloats = 12;

bool HasFloat3Positions(const cMeshData& mesh) { return mesh.FindStream(kUsagePosition, -1, kTypeVector3) >= 0; }

// Such parts are refused by the transfer, because CopyPosedVertices reads a single index array per
// part for positions, normals and tangents alike.
bool HasRemappedParts(const cMeshData& mesh)
{
    for (const MeshPart& part : mesh.mParts)
        if (part.IsMultiIndexed())
            return true;
    return false;
}

// Per vertex of mesh (of count n) the first (part, index position) naming it, or (-1, -1).
std::vector<std::pair<int32_t, int32_t>> MapVerticesToIndexPositions(const cMeshData& mesh, uint32_t n)
{
    // The first mention wins. With indices 2, 0, 2 in part 0, vertex 2 maps to (0, 0) and vertex 0
    // to (0, 1), while vertex 1 keeps (-1, -1) and is skipped by the copy.
    std::vector<std::pair<int32_t, int32_t>> out(n, {-1, -1});
    for (size_t p = 0; p < mesh.mParts.size(); ++p) {
        const MeshPart& part = mesh.mParts[p];
        if (part.mIndices.mData) {
            for (uint32_t k = 0; k < part.mIndices.mCount; ++k) {
                const uint32_t v = ReadMeshIndex(part.mIndices, k);
                if (v < n && out[v].first < 0)
                    out[v] = {int32_t(p), int32_t(k)};
            }
        } else {
            // Without indices, position k in the part stands for vertex k itself.
            for (int32_t k = 0; k < part.mVertexCount && uint32_t(k) < n; ++k)
                if (out[size_t(k)].first < 0)
                    out[size_t(k)] = {int32_t(p), k};
        }
    }
    return out;
}

} // namespace

// Groups are compared as sorted copies, so their order in the two meshes doesn't matter. Vertex
// and index counts aren't compared, which is why CopyPosedVertices checks its bounds again.
bool SameMeshLayout(const cMeshData& a, const cMeshData& b)
{
    if (a.mParts.size() != b.mParts.size() || a.mPrimitiveGroups.size() != b.mPrimitiveGroups.size())
        return false;
    auto sorted = [](std::vector<MeshPrimitiveGroup> groups) {
        std::sort(groups.begin(), groups.end(), [](const MeshPrimitiveGroup& x, const MeshPrimitiveGroup& y) {
            return std::tie(x.mPart, x.mFirst, x.mEnd) < std::tie(y.mPart, y.mFirst, y.mEnd);
        });
        return groups;
    };
    const auto ga = sorted(a.mPrimitiveGroups), gb = sorted(b.mPrimitiveGroups);
    for (size_t i = 0; i < ga.size(); ++i)
        if (ga[i].mPrimitiveType != gb[i].mPrimitiveType || ga[i].mPart != gb[i].mPart ||
            ga[i].mFirst != gb[i].mFirst || ga[i].mEnd != gb[i].mEnd)
            return false;
    return true;
}

// The two meshes may number their vertices differently, so vertices are matched by their place in
// the index lists. If vertex 7 of mesh is first named at position 4 of part 0, and posed has index
// 9 there, vertex 9 is copied to vertex 7. The result is false only when mesh has no float3
// positions; streams or vertices without a match are skipped and the result is still true.
bool CopyPosedVertices(const cMeshData& posed, cMeshData& mesh)
{
    const int32_t position = mesh.FindStream(kUsagePosition, -1, kTypeVector3);
    if (position < 0)
        return false;
    const uint32_t n = mesh.mStreams[size_t(position)].mData.mCount;
    const auto pairs = MapVerticesToIndexPositions(mesh, n);
    for (int32_t usage : {int32_t(kUsagePosition), int32_t(kUsageNormal), int32_t(kUsageTangent)}) {
        const int32_t d = mesh.FindStream(usage, -1, kTypeVector3);
        const int32_t s = posed.FindStream(usage, -1, kTypeVector3);
        if (d < 0 || s < 0)
            continue;
        RefCountedArray& out = mesh.mStreams[size_t(d)].mData;
        const RefCountedArray& in = posed.mStreams[size_t(s)].mData;
        // MakePrivate comes last, so it is reached just for streams that will be written. It must
        // precede the writes, or they could show up in other meshes sharing the array.
        if (!out.mData || !in.mData || out.mItemSize < 12 || in.mItemSize < 12 || !out.MakePrivate())
            continue;
        // The map covers n vertices, counted from the positions; a normal or tangent array may be
        // shorter, hence the smaller of the two.
        for (uint32_t i = 0; i < std::min(n, out.mCount); ++i) {
            const auto [p, k] = pairs[i];
            if (p < 0 || size_t(p) >= posed.mParts.size())
                continue;
            const MeshPart& part = posed.mParts[size_t(p)];
            uint32_t g = uint32_t(k);
            if (part.mIndices.mData) {
                if (uint32_t(k) >= part.mIndices.mCount)
                    continue;
                g = ReadMeshIndex(part.mIndices, uint32_t(k));
            }
            if (g < in.mCount)
                std::memcpy(out.At(i), in.At(g), 12);
        }
    }
    return true;
}

// Floats beyond the last whole entry are dropped: 30 floats give 2 bones. If the allocation fails,
// the mesh keeps the streams it had.
void AttachBonePalette(cMeshData& mesh, const std::vector<float>& palette)
{
    RefCountedArray array;
    const size_t bones = palette.size() / kPaletteEntryFloats;
    if (!array.Allocate(int64_t(bones), kPaletteEntryFloats * 4))
        return;
    std::memcpy(array.mData, palette.data(), bones * kPaletteEntryFloats * 4);
    mesh.AddOrReplaceStream(kUsageBoneMatrix, 0, kTypeBoneTransform, kDomainBone, array);
}

// Returns 0 on success, 4 if the mesh counts differ, 5 if a pair differs in layout, lacks float3
// positions or has multi-indexed parts, and 6 if the bone hierarchies don't match. All these
// checks come before the first write to a resource mesh, so a failure leaves the meshes and
// outMeshes untouched and outHolder null.
int TransferPoseToMeshes(const PoseTransferSide& instance, const PoseTransferSide& resource, const Transform& root,
                         std::vector<cMeshData*>& outMeshes, cBoneOffsetHolder*& outHolder)
{
    outHolder = nullptr;
    if (instance.meshes.size() != resource.meshes.size())
        return 4;
    for (size_t i = 0; i < instance.meshes.size(); ++i) {
        const cMeshData& a = *instance.meshes[i];
        const cMeshData& b = *resource.meshes[i];
        if (!SameMeshLayout(a, b) || !HasFloat3Positions(a) || !HasFloat3Positions(b) || HasRemappedParts(a) ||
            HasRemappedParts(b))
            return 5;
    }

    const SkeletonData* I = instance.skeleton;
    const SkeletonData* R = resource.skeleton;
    PoseTransferState& state = GetPoseTransferState();
    std::vector<float> instanceSkin;
    std::vector<float> palette;
    cBoneOffsetHolder* holder = nullptr;
    if (I && R && R->count) {
        const std::vector<int32_t> map = MapBones(*I, R);
        if (!SameBoneHierarchy(*I, *R, map))
            return 6;
        InitPoseTransferState(state, *I, map, R->count);
        // The callback has to follow the initialisation, since it may run the kernel on this
        // state. The run count then tells whether it did; if not, the pose is computed here
        // directly, provided that a pose and inverse bind matrices are given.
        if (instance.evaluate)
            instance.evaluate(instance.evaluateUser);
        bool ran = state.runs > 0;
        if (!ran && instance.pose && instance.inverseBind) {
            ComputePoseTransfer(state, *instance.pose, instance.inverseBind);
            ran = true;
        }
        // Without a kernel run the instance has no skin matrices: its meshes stay as they are.
        if (ran)
            instanceSkin = state.instanceSkin;
        const std::vector<BoneOffsetRecord> records = BuildBoneOffsetRecords(state);
        holder = new cBoneOffsetHolder(records.data(), uint32_t(records.size()));
        // This reference is handed to the caller through outHolder.
        holder->AddRef();
        if (resource.pose && resource.inverseBind) {
            // If building the palette fails, it is emptied, and the loop below attaches no bone
            // stream. The vertices are still copied and the result is still 0.
            palette.assign(size_t(R->count) * kPaletteEntryFloats, 0.0f);
            SkinPaletteContext context;
            root.ToMatrix4(context.root);
            if (!BuildSkinPaletteWithOffsets(resource.inverseBind, *R, *resource.pose, palette.data(), context, nullptr,
                                             holder->table, holder->value))
                palette.clear();
        }
    } else if (I && instance.palette) {
        // Reached when the resource has no skeleton or no bones: the instance's finished palette
        // is used and no holder is made. It must hold 12 floats for each bone of the instance.
        instanceSkin.assign(instance.palette, instance.palette + size_t(I->count) * kPaletteEntryFloats);
    }

    for (size_t i = 0; i < instance.meshes.size(); ++i) {
        cMeshData* posed = nullptr;
        if (I && !instanceSkin.empty()) {
            posed = cMeshData::Create();
            // The view counts rows of four floats, not bones: 2 bones are 24 floats and 6 rows.
            const SkinPaletteView view{instanceSkin.data(), uint32_t(instanceSkin.size() / 4)};
            if (!SkinMesh(view, *instance.meshes[i], *posed)) {
                posed->Release();
                posed = nullptr;
            }
        }
        // When there are no skin matrices or skinning failed, the instance's vertices are copied
        // as they stand.
        CopyPosedVertices(posed ? *posed : *instance.meshes[i], *resource.meshes[i]);
        if (posed)
            posed->Release();
        if (!palette.empty())
            AttachBonePalette(*resource.meshes[i], palette);
    }
    // Each mesh gets a reference of its own for outMeshes, which the caller must release. Meshes
    // are appended, so earlier entries in the vector remain.
    for (cMeshData* mesh : resource.meshes) {
        mesh->AddRef();
        outMeshes.push_back(mesh);
    }
    outHolder = holder;
    return 0;
}

// The model is returned with one reference, owned by the caller. The resource and the holder reach
// it through an attachment record, which is made only if the part records slot is filled;
// otherwise the model has just the meshes.
cGameModel* MakePosedModel(const std::vector<cMeshData*>& meshes, IResourceObject* resource, cBoneOffsetHolder* holder)
{
    auto* model = new cGameModel;
    model->AddRef();
    model->mScale = 0;
    OV::AddMeshesToCompiledModel(meshes, *model, -1, nullptr);
    if (ICreaturePartRecords* records = CreaturePartRecordsSlot()) {
        cGameModel::Attachment record;
        records->MakeAttachmentRecord(record, Transform{}, resource, holder);
        model->mAttachments.push_back(record);
    }
    return model;
}
