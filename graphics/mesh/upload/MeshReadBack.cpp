/*
 * Rebuilds mesh data from what the renderer holds, by two routes. One copies the vertex and index
 * buffers of geometries and gathers geometries that share buffers into one mesh; a compiled model
 * enters it once its materials are turned into ids. The other wraps the arrays of a vertex data
 * record in place and copies just the index buffer. Both end in streams, parts that refer to them,
 * primitive groups numbered from zero and a material id stream with one entry per group.
 */
#include "graphics/mesh/upload/MeshReadBack.h"

#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/materials/IMaterialContainer.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/system/VertexDataRecord.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <algorithm>
#include <cstring>

namespace OV {

// Several source usages fold onto one mesh usage: 2 and 18 both become normals, 3 and 5 both
// colours. Values 6 to 13 all give the same kUsageTexCoord; the set number is not derived from
// them but comes from the element's usageIndex, which the caller copies separately.
int32_t TzUsageToMeshUsage(int32_t u)
{
    if (u >= 6 && u <= 13)
        return kUsageTexCoord;
    switch (u) {
    case 2: return kUsageNormal;
    case 3: return kUsageColor;
    case 4: return kUsageRadiosity;
    case 5: return kUsageColor;
    case 14: return kUsageBlendIndex;
    case 15: return kUsageBlendWeight;
    case 18: return kUsageNormal;
    case 19: return kUsageTangent;
    case 20: return kUsageBinormal;
    default: return kUsagePosition; // 0, 1, 16, 17 and anything else
    }
}

int32_t ReadBackDomain(int32_t usage)
{
    switch (usage) {
    case kUsagePosition:
    case kUsageBlendIndex:
    case kUsageBlendWeight:
    case kUsagePositionDelta: return kDomainPosition;
    case kUsageNormal:
    case kUsageNormalDelta: return kDomainSurface;
    case kUsageTangent:
    case kUsageBinormal:
    case kUsageColor:
    case kUsageTexCoord:
    case kUsageColorDelta:
    case kUsageTexCoordDelta: return kDomainMaterial;
    default: return kDomainAny;
    }
}

// Bytes one element takes, not the step to the next vertex: a FLOAT3 gives 12 even inside a
// 32-byte vertex. Types above 16 give 0.
uint32_t DeclTypeElementSize(uint32_t t)
{
    switch (t) {
    case 1:  // FLOAT2
    case 6:  // SHORT4
    case 10: // SHORT4N
    case 12: // USHORT4N
    case 16: // FLOAT16_4
        return 8;
    case 2: return 12; // FLOAT3
    case 3: return 16; // FLOAT4
    default: return t <= 16 ? 4 : 0;
    }
}

// 4 and every unknown value become kMeshTriangleList; the listed types keep their number.
int32_t MeshPrimitiveTypeOf(uint32_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6: return int32_t(type);
    default: return kMeshTriangleList;
    }
}

// Copies the whole buffer, so the result does not depend on the lock. False for a null or empty
// buffer, a failed lock or a failed allocation; in the last case the buffer is still unlocked.
bool GetVertexBufferData(tz::graphics::VertexBuffer* buffer, RefCountedArray& out)
{
    if (!buffer || buffer->stride == 0 || buffer->count == 0)
        return false;
    const uint32_t size = buffer->stride * buffer->count;
    const void* data = buffer->Lock(tz::graphics::kLockRead, 0, size);
    if (!data)
        return false;
    const bool ok = out.Allocate(buffer->count, buffer->stride);
    if (ok)
        std::memcpy(out.mData, data, size);
    buffer->Unlock();
    return ok;
}

bool GetIndexBufferData(tz::graphics::IndexBuffer* buffer, RefCountedArray& out)
{
    if (!buffer || buffer->count == 0)
        return false;
    tz::graphics::IndexBufferLock lock{};
    if (!buffer->Lock(tz::graphics::kLockRead, &lock) || !lock.data)
        return false;
    // The element width follows the buffer's own format: 32-bit indices stay whole.
    const uint16_t width = uint16_t(buffer->ElementSize());
    // The width is stored as the element size, so a reader can tell the formats apart: 36 indices
    // take 72 bytes at width 2 and 144 at width 4.
    const bool ok = out.Allocate(buffer->count, width);
    if (ok)
        std::memcpy(out.mData, lock.data, size_t(buffer->count) * width);
    buffer->Unlock(&lock);
    return ok;
}

namespace {

// The objects the materials of a mesh's groups are attached to (their containers, each held
// once), kept with the mesh's material ids: as long as the ids are in use, so are the
// containers their compiled states live in.
class cMaterialObjectSet final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // Holding the ids here keeps their memory alive for a stream that names this set as its owner.
    explicit cMaterialObjectSet(const RefCountedArray& ids) : mIds(ids) {}
    // Takes over the caller's reference; false (the reference dropped) when already held.
    bool Add(Materials::IMaterialContainer* object)
    {
        // Two groups whose materials share a container bring it here twice. Giving the second
        // reference back leaves one per entry, which the destructor's single Release balances.
        if (std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end()) {
            object->Release();
            return false;
        }
        mObjects.push_back(object);
        return true;
    }
    bool Empty() const { return mObjects.empty(); }

private:
    ~cMaterialObjectSet() override
    {
        for (Materials::IMaterialContainer* object : mObjects)
            object->Release();
    }
    RefCountedArray mIds;
    std::vector<Materials::IMaterialContainer*> mObjects;
};

// The "materialID" stream of groupIds; owned by the set of the materials' attached objects
// when any of them has one, else by the id array alone.
void AddMaterialIdStream(cMeshData& mesh, const std::vector<int32_t>& groupIds)
{
    RefCountedArray idArray;
    if (!idArray.Allocate(int64_t(groupIds.size()), 4))
        return;
    std::memcpy(idArray.mData, groupIds.data(), 4 * groupIds.size());
    // The local reference keeps the set alive while it is filled and handed over. The Release at
    // the end drops it, leaving the set to the stream when a material had a container.
    auto* set = new cMaterialObjectSet(idArray);
    set->AddRef();
    if (auto* manager = static_cast<Materials::cMaterialManager*>(::GetMaterialManager()))
        for (int32_t id : groupIds)
            if (Materials::IMaterialContainer* object = manager->GetMaterialContainer(uint32_t(id)))
                set->Add(object);
    if (!set->Empty()) {
        RefCountedArray owned;
        // The same memory as idArray, but with the set as owner, so the stream keeps ids and
        // containers together.
        owned.Assign(set, idArray.mData, idArray.mCount, 4);
        mesh.AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, owned);
    } else
        mesh.AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, idArray);
    set->Release();
}

uint32_t FirstIndex(const tz::graphics::Geometry* g) { return g->startIndex; }
// An indexCount of zero stands for the buffer's whole count: a geometry at start 0 on a buffer of
// 36 indices then covers 0 to 36.
uint32_t IndexCount(const tz::graphics::Geometry* g, const tz::graphics::IndexBuffer* b)
{
    return g->indexCount ? g->indexCount : b->count;
}

} // namespace

// Three nested scans: the outer opens a mesh per vertex buffer, the next a part per index buffer,
// the inner adds a group per geometry. For A(v1,i1), B(v2,i2), C(v1,i1), D(v1,i3) the first mesh
// has part 0 with A and C, part 1 with D, and groups 0, 1, 2 in that order; B gets its own mesh.
// ids may be null, else it needs one entry per geometry. The caller owns a reference to each mesh
// put in out.
void MeshesFromGeometries(uint32_t count, tz::graphics::Geometry* const* geometries, const uint32_t* ids,
                          std::vector<cMeshData*>& out)
{
    // Marks geometries already placed or given up, so that no later scan takes them again.
    std::vector<bool> used(count, false);
    for (uint32_t i = 0; i < count; ++i) {
        tz::graphics::Geometry* g = geometries[i];
        if (used[i] || !g || !g->Stream(0) || !g->Indices())
            continue;
        tz::graphics::VertexBuffer* vb = g->Stream(0);
        const tz::graphics::VertexDeclaration* decl = vb->Declaration();
        RefCountedArray vertices;
        if (!decl || !GetVertexBufferData(vb, vertices))
            continue;
        cMeshData* mesh = cMeshData::Create();
        for (uint32_t e = 0; e < decl->count; ++e) {
            const tz::graphics::VertexElement& el = decl->Elements()[e];
            RefSlot32 s;
            s.mUsage = TzUsageToMeshUsage(el.kind);
            s.mUsageIndex = el.usageIndex;
            s.mType = DeclTypeToMeshType(el.type);
            s.mDomain = ReadBackDomain(s.mUsage);
            s.mData.Assign(vertices.GetBlock(), vertices.mData + el.offset, vb->count,
                           uint16_t(DeclTypeElementSize(el.type)));
            // The elements are interleaved, so the step is the whole vertex and not the element
            // size given to Assign. With a 32-byte vertex and a FLOAT3 at offset 12, the value of
            // vertex 2 lies at 12 + 2 * 32 = 76.
            s.mData.mStride = vertices.mStride;
            mesh->mStreams.push_back(s);
        }
        std::vector<int32_t> groupIds;
        for (uint32_t j = i; j < count; ++j) {
            tz::graphics::Geometry* gj = geometries[j];
            if (used[j] || !gj || gj->Stream(0) != vb || !gj->Indices())
                continue;
            tz::graphics::IndexBuffer* ib = gj->Indices();
            MeshPart part;
            part.mVertexCount = int32_t(vb->count);
            // Lists the vertex streams alone: the material id stream is added after the parts are
            // complete, as it has one entry per group and none per vertex.
            for (size_t s = 0; s < mesh->mStreams.size(); ++s)
                part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
            if (!GetIndexBufferData(ib, part.mIndices)) {
                used[j] = true; // unreadable: nothing to draw from it
                continue;
            }
            mesh->mParts.push_back(part);
            const int32_t partIndex = int32_t(mesh->mParts.size() - 1);
            for (uint32_t k = j; k < count; ++k) {
                tz::graphics::Geometry* gk = geometries[k];
                if (used[k] || !gk || gk->Stream(0) != vb || gk->Indices() != ib)
                    continue;
                const uint32_t first = FirstIndex(gk);
                // The range ends one past the last index: start 30 with 12 indices gives 30 and
                // 42. The last field is the group count before the push, so the first group gets 0
                // and the number is also the position of its entry in groupIds.
                mesh->mPrimitiveGroups.push_back({MeshPrimitiveTypeOf(ib->primitiveType), partIndex, int32_t(first),
                                                  int32_t(first + IndexCount(gk, ib)),
                                                  int32_t(mesh->mPrimitiveGroups.size())});
                groupIds.push_back(int32_t(ids ? ids[k] : 0xFFFFFFFFu));
                used[k] = true;
            }
        }
        // Reached when no index buffer used with this vertex buffer could be read.
        if (mesh->mPrimitiveGroups.empty()) {
            mesh->Release();
            continue;
        }
        AddMaterialIdStream(*mesh, groupIds);
        out.push_back(mesh);
    }
}

// Geometry i pairs with material i. The material list may be shorter or hold nulls; such
// geometries keep 0xFFFFFFFF, which becomes -1 in the id stream. Without a manager all of them do.
void MeshesFromCompiledModel(const cGameModel& model, std::vector<cMeshData*>& out)
{
    auto* manager = static_cast<const Materials::cMaterialManager*>(::GetMaterialManager());
    std::vector<uint32_t> ids(model.mGeometries.size(), 0xFFFFFFFFu);
    for (size_t i = 0; i < ids.size() && i < model.mMaterials.size(); ++i)
        if (manager && model.mMaterials[i])
            ids[i] = manager->GetMaterialId(model.mMaterials[i]);
    MeshesFromGeometries(uint32_t(model.mGeometries.size()), model.mGeometries.data(), ids.data(), out);
}

namespace {

// Wraps record memory without copying it, so the data must stay valid while the mesh is in use; a
// null owner names nothing to hold it. size is what an element uses and stride the step to the
// next: 12 and 16 read three floats and skip four bytes.
void AddRecordStream(cMeshData& mesh, int32_t usage, int32_t index, int32_t type, int32_t domain, const void* data,
                     uint32_t count, uint16_t size, uint16_t stride, Zo::COM::IRefCount* owner)
{
    RefSlot32 s;
    s.mUsage = usage;
    s.mUsageIndex = index;
    s.mType = type;
    s.mDomain = domain;
    s.mData.Assign(owner, const_cast<void*>(data), count, size);
    s.mData.mStride = stride;
    mesh.mStreams.push_back(s);
}

// How many streams the mesh of record r has: the base ones, one to four per morph channel or
// target and the material ids.
uint64_t RecordStreamCount(const VertexDataRecord* r)
{
    const uint64_t normals = GetTargetNormals(r, -1) ? 1 : 0;
    const uint64_t tangents = HasTangents(r) ? 1 : 0;
    // Must follow the conditions in MeshFromVertexData, which relies on this count to keep stream
    // numbers in range. The first 1 is the positions, the last the material ids. A skinned record
    // with normals, tangents and texture coordinates has 7 streams; ten morph channels add 10 * 4,
    // making 47.
    const uint64_t base = 1 + normals + tangents + (HasTexCoords(r) ? 1 : 0) + (IsSkinned(r) ? 2 : 0) + 1;
    if (HasMorphIndices(r))
        return base + uint64_t(r->ChannelCount()) * (2 + normals + tangents);
    return base + uint64_t(r->TargetCount()) * (1 + normals + tangents);
}

} // namespace

// Builds one mesh with a single part for ib, and a group for each link whose geometry uses ib. k
// becomes the usage index of the base streams, while delta streams carry their channel or target
// number there. Null when no link matches; otherwise the caller owns the mesh.
cMeshData* MeshFromVertexData(const VertexDataRecord* r, uint32_t k, tz::graphics::IndexBuffer* ib,
                              const std::vector<VertexDataLink>& links, Zo::COM::IRefCount* owner)
{
    if (!r || !ib)
        return nullptr;
    // A part numbers its streams in 16 bits (0xFFFF meaning none), and a skinned stream's
    // stride is 16 bits: a record with more channels, targets or weights than that is refused.
    if (RecordStreamCount(r) > MeshStreamRef::kNoSlot || (IsSkinned(r) && r->WeightsPerVertex() > 0x3FFF))
        return nullptr;
    std::vector<int32_t> ids;
    cMeshData* mesh = nullptr;
    for (const VertexDataLink& link : links) {
        if (!link.geometry || link.geometry->Indices() != ib)
            continue;
        if (!mesh) {
            mesh = cMeshData::Create();
            const uint32_t n = r->VertexCount();
            const int32_t index = int32_t(k);
            // Target -1 selects the base shape; morph targets count from 0.
            const float* normals = GetTargetNormals(r, -1);
            const float* tangents = HasTangents(r) ? GetTargetTangents(r, -1) : nullptr;
            AddRecordStream(*mesh, kUsagePosition, index, kTypeVector3, kDomainPosition, GetTargetPositions(r, -1), n,
                            12, 16, owner);
            if (normals)
                AddRecordStream(*mesh, kUsageNormal, index, kTypeVector3, kDomainSurface, normals, n, 12, 16, owner);
            if (tangents)
                AddRecordStream(*mesh, kUsageTangent, index, kTypeVector3, kDomainSurface, tangents, n, 12, 16, owner);
            if (HasTexCoords(r))
                AddRecordStream(*mesh, kUsageTexCoord, index, kTypeVector2, kDomainMaterial, GetTexCoords(r), n, 8, 16,
                                owner);
            if (IsSkinned(r)) {
                // Types and sizes cover at most four influences, while the strides step over all
                // of them, with index rows padded to an even count. Three weights give index size
                // 8, stride 8 and weight size 12, stride 12; six give sizes 8 and 16 with strides
                // 12 and 24.
                const uint32_t w = r->WeightsPerVertex();
                const int32_t indexType = w == 0 ? 0 : w <= 2 ? kTypeShort2 : kTypeShort4;
                const uint16_t indexSize = w == 0 ? 0 : w <= 2 ? 4 : 8;
                const int32_t weightTypes[5] = {0, kTypeFloat, kTypeVector2, kTypeVector3, kTypeVector4};
                const int32_t weightType = weightTypes[std::min<uint32_t>(w, 4)];
                const uint16_t weightSize = uint16_t(4 * std::min<uint32_t>(w, 4));
                AddRecordStream(*mesh, kUsageBlendIndex, index, indexType, kDomainPosition, GetBlendIndices(r, 0), n,
                                indexSize, uint16_t(2 * ((w + 1) & ~1u)), nullptr);
                // The limit checked on entry keeps this stride within 16 bits: 0x3FFF * 4 is
                // 65532, and one more weight would wrap it to 0.
                AddRecordStream(*mesh, kUsageBlendWeight, index, weightType, kDomainPosition, GetBlendWeights(r, 0), n,
                                weightSize, uint16_t(4 * w), nullptr);
            }
            // With morph indices each channel has an index stream beside its deltas, matched by
            // the usage index c. Normal and tangent deltas are added just when the base shape has
            // that attribute.
            if (HasMorphIndices(r)) {
                const uint32_t channels = r->ChannelCount();
                for (uint32_t c = 0; c < channels; ++c)
                    AddRecordStream(*mesh, kUsageIndex, int32_t(c), kTypeInt32, kDomainPosition, GetMorphIndices(r, c),
                                    n, 4, 4, nullptr);
                for (uint32_t c = 0; c < channels; ++c)
                    AddRecordStream(*mesh, kUsagePositionDelta, int32_t(c), kTypeVector3, kDomainPosition,
                                    GetPositionDeltas(r, c), n, 12, 16, nullptr);
                if (normals)
                    for (uint32_t c = 0; c < channels; ++c)
                        AddRecordStream(*mesh, kUsageNormalDelta, int32_t(c), kTypeVector3, kDomainPosition,
                                        GetNormalDeltas(r, c), n, 12, 16, nullptr);
                if (tangents)
                    for (uint32_t c = 0; c < channels; ++c)
                        AddRecordStream(*mesh, kUsageTangentDelta, int32_t(c), kTypeVector3, kDomainPosition,
                                        GetTangentDeltas(r, c), n, 12, 16, nullptr);
            } else {
                const uint32_t targets = r->TargetCount();
                for (uint32_t t = 0; t < targets; ++t)
                    AddRecordStream(*mesh, kUsagePositionDelta, int32_t(t), kTypeVector3, kDomainPosition,
                                    GetTargetPositions(r, int32_t(t)), n, 12, 16, nullptr);
                if (normals)
                    for (uint32_t t = 0; t < targets; ++t)
                        AddRecordStream(*mesh, kUsageNormalDelta, int32_t(t), kTypeVector3, kDomainPosition,
                                        GetTargetNormals(r, int32_t(t)), n, 12, 16, nullptr);
                if (tangents)
                    for (uint32_t t = 0; t < targets; ++t)
                        AddRecordStream(*mesh, kUsageTangentDelta, int32_t(t), kTypeVector3, kDomainPosition,
                                        GetTargetTangents(r, int32_t(t)), n, 12, 16, nullptr);
            }
            MeshPart part;
            part.mVertexCount = int32_t(n);
            // The cast cannot cut a number short: at the accepted maximum of 65535 streams, id
            // stream included, the highest number is 65534, one below kNoSlot.
            for (size_t s = 0; s < mesh->mStreams.size(); ++s)
                part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
            GetIndexBufferData(ib, part.mIndices);
            mesh->mParts.push_back(part);
        }
        const uint32_t first = FirstIndex(link.geometry);
        mesh->mPrimitiveGroups.push_back({MeshPrimitiveTypeOf(ib->primitiveType), 0, int32_t(first),
                                          int32_t(first + IndexCount(link.geometry, ib)),
                                          int32_t(mesh->mPrimitiveGroups.size())});
        ids.push_back(int32_t(link.materialId));
    }
    if (!mesh)
        return nullptr;
    // The array is its own owner here, since this route looks up no material containers. If it
    // cannot be allocated, the mesh is returned without material ids.
    RefCountedArray idArray;
    if (idArray.Allocate(int64_t(ids.size()), 4)) {
        std::memcpy(idArray.mData, ids.data(), 4 * ids.size());
        mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, idArray);
    }
    return mesh;
}

} // namespace OV
