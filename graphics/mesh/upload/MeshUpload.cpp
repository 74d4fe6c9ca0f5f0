/*
 * Turns system-memory meshes into graphics-core objects: a declaration and a vertex buffer for a
 * part, an index buffer and a geometry for a primitive group. SelectPartStreams decides which
 * streams go into a part's vertices and under which usage code, helped by the small mapping
 * functions. ConvertMeshToTz packs those streams and appends the results to whichever lists the
 * caller supplied. The compiled-model functions point these lists at the model's own vectors, then
 * grow the model's bounds from the mesh's position stream.
 */
#include "graphics/mesh/upload/MeshUpload.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace OV {

namespace {

// Direct3D 9's numbers for its 16-bit and 32-bit index formats.
constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kIndex32 = 102;
constexpr uint32_t kIndexWriteOnly = 8;

// The engine usage of a mesh usage whatever its usage index (-1: never uploaded).
int32_t UsageOfAnyIndex(int32_t usage)
{
    // Indexed by mesh usage. Usages 0 and 4 have no code, and usages 5 and 7 share code 3.
    static constexpr int32_t kCodes[14] = {-1, 0, 2, 19, -1, 3, 4, 3, 6, 14, 15, 22, 17, 18};
    return usage >= 0 && usage < 14 ? kCodes[usage] : -1;
}

// The stream's element i, its first four bytes as they are; none when the subset has no element.
std::optional<uint32_t> SubsetElement(const RefCountedArray& array, int32_t i)
{
    // A negative subset, one past the array's end or items under four bytes give no value, which
    // the caller can tell apart from a stored 0.
    if (i < 0 || uint32_t(i) >= array.mCount || !array.mData || array.mItemSize < 4)
        return std::nullopt;
    uint32_t value;
    std::memcpy(&value, array.At(size_t(i)), 4);
    return value;
}

} // namespace

// Collects the streams that can go into a vertex, in the order of the part's stream references.
// That order becomes the element order of the declaration, and both the upload and the streaming
// path rely on it to pair elements with streams. The vector is cleared first, so a caller may
// reuse it from part to part.
void SelectPartStreams(const cMeshData& mesh, const MeshPart& part, int32_t streamIndex,
                       std::vector<PartStream>& out)
{
    out.clear();
    for (const MeshStreamRef& ref : part.mStreamRefs) {
        if (ref.mStream >= mesh.mStreams.size())
            continue;
        const RefSlot32& s = mesh.mStreams[ref.mStream];
        const int32_t decl = MeshTypeToDeclType(s.mType);
        int32_t usage = -1;
        // A negative streamIndex considers all streams and codes them by their own usage index.
        // Otherwise only streams with that usage index count, coded as if they were the first of
        // their kind: with streamIndex 2, a stream of usage 2 and usage index 2 gets code 2, and
        // one with usage index 0 is left out.
        if (streamIndex < 0)
            usage = MeshUsageToTzUsage(s.mUsage, s.mUsageIndex);
        else if (s.mUsageIndex == streamIndex)
            usage = UsageOfAnyIndex(s.mUsage);
        // Drops what a vertex cannot carry: types without a declaration type, such as int32,
        // usages without a code, and domains outside 0 to 3.
        if (decl < 0 || usage < 0 || s.mDomain < 0 || s.mDomain >= 4)
            continue;
        // ConvertMeshToTz and StreamMeshToTz index mIndexArrays with this slot unchecked, so a
        // slot past the arrays has to become -1 here. The stream is then read by vertex number.
        const int32_t slot =
            ref.mSlot != MeshStreamRef::kNoSlot && ref.mSlot < part.mIndexArrays.size() ? ref.mSlot : -1;
        out.push_back({ref.mStream, slot, decl, usage});
    }
}

// Takes the usage index into account: texture coordinates 0 to 7 get codes 6 to 13, so index 2
// gives 8 and index 8 gives -1. Usages handled by the default case are accepted at index 0 only.
int32_t MeshUsageToTzUsage(int32_t usage, int32_t usageIndex)
{
    switch (usage) {
    case kUsageColor:
    case kUsageIrradiance: return usageIndex == 0 ? 3 : usageIndex == 1 ? 5 : -1;
    case kUsageTexCoord: return usageIndex >= 0 && usageIndex < 8 ? 6 + usageIndex : -1;
    case kUsageIndex: return 22;
    case kUsageBinormal: return -1;
    default: return usageIndex == 0 ? UsageOfAnyIndex(usage) : -1;
    }
}

// Types 1 to 6 keep their number. StreamMeshToTz does not draw a group whose type gives -1.
int32_t MeshPrimitiveToTz(int32_t type) { return type >= 1 && type <= 6 ? type : -1; }

int32_t MeshTypeToDeclType(int32_t type)
{
    // float, vector2..4, colour, (int32), ubyte4, short2, short4, ubyte4N, short2N, short4N
    static constexpr int32_t kDecl[13] = {-1, 0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9, 10};
    return type >= 0 && type < 13 ? kDecl[type] : -1;
}

// The inverse of MeshTypeToDeclType. The second range is shifted by 2 because int32, type 6, has
// no declaration type: mesh type 8 maps to 6, and 6 maps back to 8. Anything unknown gives 0.
int32_t DeclTypeToMeshType(int32_t declType)
{
    if (declType >= 0 && declType <= 4)
        return declType + 1;
    if (declType >= 5 && declType <= 10)
        return declType + 2;
    return 0;
}

// Uploads the parts one after another: choose streams, build the declaration, fill the vertex
// buffer, then create an index buffer and a geometry for each group of the part. The lists are
// appended to, never cleared, so several meshes can share them.
void ConvertMeshToTz(const cMeshData* mesh, const std::vector<cMaterialInfo*>* inputInfos,
                     const MeshUploadLists& lists, int32_t streamIndex)
{
    if (!mesh)
        return;
    // Copies hold a reference on the per-subset blocks for the call.
    RefCountedArray materialIds, subsetIds;
    // haveSubsetIds becomes true only when inputInfos is given; the info lookup further down
    // depends on that when it dereferences inputInfos.
    bool haveMaterialIds = false, haveSubsetIds = false;
    if (lists.materials) {
        const int32_t s = mesh->FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainAny);
        if (s >= 0) {
            materialIds = mesh->mStreams[size_t(s)].mData;
            haveMaterialIds = true;
        }
    }
    if (inputInfos && lists.materialInfos) {
        const int32_t s = mesh->FindStream(kUsageSubsetId, 0, kTypeInt32, kDomainAny);
        if (s >= 0) {
            subsetIds = mesh->mStreams[size_t(s)].mData;
            haveSubsetIds = true;
        }
    }
    // A lookup supplied with the lists takes precedence; the App's material manager is asked only
    // without one.
    auto material = [&lists](uint32_t id) -> Materials::cMaterial* {
        if (lists.material)
            return lists.material(id);
        auto* manager = static_cast<Materials::cMaterialManager*>(::GetMaterialManager());
        return manager ? manager->GetMaterial(id) : nullptr;
    };

    for (size_t p = 0; p < mesh->mParts.size(); ++p) {
        const MeshPart& part = mesh->mParts[p];
        std::vector<PartStream> uploads;
        SelectPartStreams(*mesh, part, streamIndex, uploads);
        std::vector<tz::graphics::VertexElement> elements;
        for (const PartStream& u : uploads)
            elements.push_back({0, 0xFFFF, uint8_t(u.declType), 0, 0xFF, 0xFF, u.usage});
        // A part skipped here, or by a failure below, adds nothing to the lists, so they can end
        // up with fewer entries than the mesh has groups.
        if (uploads.empty() || part.mVertexCount <= 0)
            continue;

        tz::graphics::VertexDeclaration* declaration = CreateVertexDeclaration(uint32_t(elements.size()));
        if (!declaration)
            continue;
        std::copy(elements.begin(), elements.end(), declaration->Elements());
        declaration->flags |= tz::graphics::kDeclarationRebuild;
        // Must come before the buffer is created and filled, since the stride and offsets are read
        // from the finished declaration.
        if (!declaration->Finalize()) {
            DestroyVertexDeclaration(declaration);
            continue;
        }
        tz::graphics::VertexBuffer* vertices = CreateVertexBuffer(declaration, uint32_t(part.mVertexCount), 0);
        if (!vertices) {
            DestroyVertexDeclaration(declaration);
            continue;
        }
        const uint32_t stride = declaration->stride;
        const uint32_t count = uint32_t(part.mVertexCount);
        auto* data = static_cast<uint8_t*>(vertices->Lock(tz::graphics::kLockWrite, 0, count * stride));
        if (!data) {
            // Nothing to write through: the part gets no geometry.
            DestroyVertexBuffer(vertices);
            // Destroyed after the buffer that was created with it.
            DestroyVertexDeclaration(declaration);
            continue;
        }
        const tz::graphics::VertexElement* placed = declaration->Elements();
        for (size_t k = 0; k < uploads.size(); ++k) {
            const RefCountedArray& source = mesh->mStreams[size_t(uploads[k].stream)].mData;
            const uint32_t size = tz::graphics::DeclarationTypeSize(placed[k].type);
            const RefCountedArray* remap =
                uploads[k].slot >= 0 ? &part.mIndexArrays[size_t(uploads[k].slot)] : nullptr;
            // An index array without data counts as no array, so vertex i takes element i.
            if (remap && !remap->mData)
                remap = nullptr;
            uint8_t* cursor = data + placed[k].offset;
            for (uint32_t i = 0; i < count; ++i, cursor += stride) {
                const uint32_t r = remap ? ReadMeshIndex(*remap, i) : i;
                // The smaller size limits the copy, so it neither runs into the next element of
                // the vertex nor reads past the source item.
                if (source.mData && r < source.mCount)
                    std::memcpy(cursor, source.At(r), std::min<uint32_t>(size, source.mItemSize));
            }
        }
        vertices->Unlock();
        // The declaration and the buffer join the lists only once the vertices are written, so the
        // failure paths above can destroy them without leaving a dangling entry.
        if (lists.declarations)
            lists.declarations->push_back(declaration);
        if (lists.vertexBuffers)
            lists.vertexBuffers->push_back(vertices);

        // The limit is on the count, not the highest index: 65,536 vertices end at index 65,535,
        // which still fits 16 bits, and one more needs 32.
        const uint32_t format = count > 65536 ? kIndex32 : kIndex16;
        for (const MeshPrimitiveGroup& group : mesh->mPrimitiveGroups) {
            if (group.mPart != int32_t(p))
                continue;
            // An empty or reversed range gives 0 instead of a wrapped unsigned count. The group
            // still gets its entries in the lists.
            const uint32_t indexCount = group.mEnd > group.mFirst ? uint32_t(group.mEnd - group.mFirst) : 0;
            tz::graphics::IndexBuffer* indices =
                CreateIndexBuffer(&format, 0, indexCount, kIndexWriteOnly,
                                  uint32_t(MeshPrimitiveToTz(group.mPrimitiveType)));
            tz::graphics::IndexBufferLock lock{};
            if (indices && indexCount && indices->Lock(tz::graphics::kLockWrite, &lock) && lock.data) {
                for (uint32_t n = 0; n < indexCount; ++n) {
                    // The group's buffer starts at its own first position: for a group from 6 to
                    // 12, n = 0 reads position 6 and six indices are written. Without an index
                    // list the position is itself the vertex number.
                    const uint32_t i = uint32_t(group.mFirst) + n;
                    const uint32_t value = part.mIndices.mData ? ReadMeshIndex(part.mIndices, i) : i;
                    if (format == kIndex16)
                        static_cast<uint16_t*>(lock.data)[n] = uint16_t(value);
                    else
                        static_cast<uint32_t*>(lock.data)[n] = value;
                }
                indices->Unlock(&lock);
            }
            // The groups of a part share its vertex buffer; only the index buffer is their own.
            tz::graphics::Geometry* geometry = CreateTzSlotBlock(1);
            if (geometry) {
                geometry->SetVertexBuffer(0, vertices);
                geometry->SetIndexBuffer(indices);
                geometry->SetIndexCount(indices ? indices->count : 0);
            }
            // Pushed even when null, as are the index buffer, material and info below. This gives
            // each list one entry per group, so that entry n of one belongs with entry n of the
            // others when they start at equal lengths.
            if (lists.geometries)
                lists.geometries->push_back(geometry);
            if (lists.indexBuffers)
                lists.indexBuffers->push_back(indices);
            if (lists.materials) {
                // Any 32-bit id (the hashed ones often have the top bit set); the default
                // material's when the subset has none.
                const uint32_t materialId =
                    haveMaterialIds ? SubsetElement(materialIds, group.mSubset).value_or(kDefaultMaterialId)
                                    : kDefaultMaterialId;
                lists.materials->push_back(material(materialId));
            }
            if (lists.materialInfos) {
                cMaterialInfo* info = nullptr;
                // The subset's info index, a signed number (negative: none).
                const std::optional<uint32_t> element =
                    haveSubsetIds ? SubsetElement(subsetIds, group.mSubset) : std::nullopt;
                // Read as signed before widening: 0xFFFFFFFF becomes -1 and selects no info, where
                // an unsigned reading would be a huge index.
                const int64_t at = element ? int64_t(int32_t(*element)) : -1;
                if (at >= 0 && size_t(at) < inputInfos->size())
                    info = (*inputInfos)[size_t(at)];
                // The list takes a reference of its own for each entry, so an info shared by three
                // groups gains three.
                if (info)
                    info->AddRef();
                lists.materialInfos->push_back(info);
            }
        }
    }
}

void ConvertMeshesToTz(const std::vector<cMeshData*>& meshes, const std::vector<cMaterialInfo*>* inputInfos,
                       const MeshUploadLists& lists, int32_t streamIndex)
{
    for (const cMeshData* mesh : meshes)
        ConvertMeshToTz(mesh, inputInfos, lists, streamIndex);
}

namespace {

// The lists point at the model's own vectors, so results land in the model directly and the
// returned value must not outlive it.
MeshUploadLists ModelLists(cGameModel& model, const std::function<Materials::cMaterial*(uint32_t id)>& material)
{
    MeshUploadLists lists;
    lists.geometries = &model.mGeometries;
    lists.materials = &model.mMaterials;
    lists.materialInfos = &model.mMaterialInfo;
    lists.vertexBuffers = &model.mVertexBuffers;
    lists.declarations = &model.mDeclarations;
    lists.indexBuffers = &model.mIndexBuffers;
    lists.material = material;
    return lists;
}

void ExtendModelBounds(const cMeshData* mesh, cGameModel& model)
{
    // ExtendMeshBounds takes one array with the minimum in 0 to 2 and the maximum in 3 to 5, so
    // the model's two corners are joined here and split again afterwards.
    float box[6] = {model.mBoundsMin[0], model.mBoundsMin[1], model.mBoundsMin[2],
                    model.mBoundsMax[0], model.mBoundsMax[1], model.mBoundsMax[2]};
    ExtendMeshBounds(mesh, box, &model.mScale);
    std::copy(box, box + 3, model.mBoundsMin);
    std::copy(box + 3, box + 6, model.mBoundsMax);
}

} // namespace

void AddMeshToCompiledModel(const cMeshData* mesh, cGameModel& model, int32_t streamIndex,
                            const std::vector<cMaterialInfo*>* inputInfos,
                            const std::function<Materials::cMaterial*(uint32_t id)>& material)
{
    ConvertMeshToTz(mesh, inputInfos, ModelLists(model, material), streamIndex);
    // Uses the whole position stream, whether or not all parts of the mesh were uploaded.
    ExtendModelBounds(mesh, model);
}

void AddMeshesToCompiledModel(const std::vector<cMeshData*>& meshes, cGameModel& model, int32_t streamIndex,
                              const std::vector<cMaterialInfo*>* inputInfos,
                            const std::function<Materials::cMaterial*(uint32_t id)>& material)
{
    ConvertMeshesToTz(meshes, inputInfos, ModelLists(model, material), streamIndex);
    for (const cMeshData* mesh : meshes)
        ExtendModelBounds(mesh, model);
}

// Grows a box and an origin-centred radius to take in the mesh's positions; neither ever shrinks.
// Either pointer may be null. A mesh without a first vector3 position stream changes nothing.
void ExtendMeshBounds(const cMeshData* mesh, float* box, float* radius)
{
    if (!mesh)
        return;
    const int32_t s = mesh->FindStream(kUsagePosition, 0, kTypeVector3, kDomainAny);
    if (s < 0)
        return;
    const RefCountedArray positions = mesh->mStreams[size_t(s)].mData; // holds a reference
    if (!positions.mData || positions.mItemSize < 12)
        return;
    float largest = 0;
    for (uint32_t i = 0; i < positions.mCount; ++i) {
        float p[3];
        std::memcpy(p, positions.At(i), 12);
        if (box) {
            // A minimum above the maximum marks an empty box, which the first point replaces.
            // Starting empty, (2, 0, 0) and then (-1, 3, 0) give the minimum (-1, 0, 0) and the
            // maximum (2, 3, 0).
            if (box[0] > box[3]) {
                std::copy(p, p + 3, box);
                std::copy(p, p + 3, box + 3);
            } else {
                for (int k = 0; k < 3; ++k) {
                    if (p[k] < box[k])
                        box[k] = p[k];
                    else if (p[k] > box[3 + k])
                        box[3 + k] = p[k];
                }
            }
        }
        // Squared lengths are compared so that one square root at the end is enough. The two
        // points above give 4 and 10, hence a radius of about 3.16, unless the one passed in is
        // already larger.
        largest = std::max(largest, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    }
    if (radius)
        *radius = std::max(*radius, std::sqrt(largest));
}

} // namespace OV
