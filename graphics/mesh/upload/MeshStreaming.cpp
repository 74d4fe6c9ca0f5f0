/*
 * Draws a mesh straight from its system-memory streams, part by part. For a part,
 * SelectPartStreams picks the usable streams, a temporary vertex declaration fixes the stride and
 * element offsets, and a list of Source entries records where an element's bytes come from. The
 * part's primitive groups then set up material, info and overlay state, and StreamGroup cuts their
 * index range into batches that WriteVertex fills vertex by vertex. The sources hold plain
 * pointers into the mesh and its parts, so the mesh must stay unchanged until the call returns.
 */
#include "graphics/mesh/upload/MeshStreaming.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>

namespace OV {

namespace {

namespace g = tz::graphics;

constexpr uint32_t kPassRecordId = 513;
constexpr uint32_t kMaterialKeyItem = 527;
constexpr uint32_t kPackedNormalsId = 556;
constexpr uint32_t kShaderDataSection = 0x8;
// Usage codes as MeshUsageToTzUsage returns them. Colour and irradiance streams get 3 at usage
// index 0 but 5 at index 1, so a second colour set is not mistaken for the one a colour source
// replaces.
constexpr int32_t kEngineUsageNormal = 2;
constexpr int32_t kEngineUsageColour = 3;
// Direct3D 9 declaration types, the same numbers MeshTypeToDeclType returns.
constexpr uint8_t kDeclTypeColour = 4;
constexpr uint8_t kDeclTypeUbyte4 = 5;
constexpr int32_t kTzTriangleStrip = 5;
// Has static storage, so the address handed to SetShaderData stays valid after the call.
const int32_t kOne = 1;

uint32_t CurrentPass()
{
    const auto* record = static_cast<const ShaderPassRecord*>(GetShaderData(kPassRecordId));
    // Without a pass record, the first pass entry of the materials is used.
    return record ? record->pass : 0;
}

// One stream of the batch: its data, the index array numbering it, and where its element
// lies in a packed vertex. colours, when set, gives the element of the vertices it covers.
struct Source
{
    // Null for a colour element added without a stream; vertices past the colour source's count
    // then get zeros.
    const RefCountedArray* data;
    // Null when the part's vertex number is itself the element number.
    const RefCountedArray* remap;
    uint32_t offset;
    uint32_t size;
    const VertexColours* colours = nullptr;
};

// Fills one packed vertex; v is the part's vertex number, not the position in the batch. Where a
// stream falls short the rest of its element is zeroed, so nothing the reserved memory held before
// shows through.
void WriteVertex(uint8_t* out, uint32_t v, const std::vector<Source>& sources)
{
    for (const Source& s : sources) {
        uint8_t* at = out + s.offset;
        // Tested first so that the colour source wins over the stream. With a count of 10, vertex
        // 9 takes its colour here, while vertex 10 falls through to the stream, or to zeros
        // without one.
        if (s.colours && v < s.colours->count) {
            std::memcpy(at, static_cast<const uint8_t*>(s.colours->colours) + size_t(v) * s.colours->stride, 4);
            continue;
        }
        if (!s.data) {
            std::memset(at, 0, s.size);
            continue;
        }
        uint32_t r = v;
        bool present = true;
        // A vertex the index array does not reach counts as absent and is zeroed; it is not read
        // with its unmapped number.
        if (s.remap) {
            present = s.remap->mData && v < s.remap->mCount;
            if (present)
                r = ReadMeshIndex(*s.remap, v);
        }
        present = present && s.data->mData && r < s.data->mCount;
        // Bounded by both sides: a 12-byte element fed from 8-byte items takes 8 bytes and gets 4
        // zero bytes behind them.
        const uint32_t copied = present ? std::min<uint32_t>(s.size, s.data->mItemSize) : 0;
        if (copied)
            std::memcpy(at, s.data->At(r), copied);
        if (copied < s.size)
            std::memset(at + copied, 0, s.size - copied);
    }
}

// Writes and draws the vertices of index positions [first, end) in batches.
void StreamGroup(const MeshPart& part, int32_t tzType, uint32_t first, uint32_t end, uint32_t stride,
                 const std::vector<Source>& sources, cDrawStatistics* statistics)
{
    const uint32_t capacity = GetDynamicVertexCapacity(stride);
    const bool strip = tzType == kTzTriangleStrip;
    // Lists: whole triangles. Strips: an even count, so the next batch (which repeats the
    // last two vertices) starts on an even triangle and keeps the winding.
    const uint32_t batch = strip ? capacity & ~1u : capacity - capacity % 3;
    const bool indexed = part.mIndices.mData != nullptr;
    uint32_t position = first;
    while (position < end) {
        const uint32_t remaining = end - position;
        uint32_t n = std::min(remaining, batch);
        uint32_t advance = n;
        if (strip) {
            // Two vertices make no triangle. A batch of 2 with more to come would advance by 0,
            // and the loop would not end.
            if (remaining < 3 || (n < remaining && n < 4))
                break;
            // A strip of 150 positions with a capacity of 101 is drawn as 100 vertices, then 52
            // starting at position 98. That gives 98 + 50 triangles, the 148 of the whole strip.
            if (n < remaining)
                advance = n - 2;
        } else {
            // With a capacity of 100, a list of 200 positions is drawn as 99 and 99; the last 2
            // bring n to 0. A capacity under 3 also ends the loop here.
            n -= n % 3;
            advance = n;
            if (n == 0)
                break; // fewer than a whole triangle left: dropped
        }
        DynamicVertices record{};
        record.primitiveType = uint32_t(tzType);
        if (auto* out = static_cast<uint8_t*>(BeginDynamicVertices(stride, n, &record))) {
            for (uint32_t k = 0; k < n; ++k) {
                const uint32_t at = position + k;
                const uint32_t v = indexed ? ReadMeshIndex(part.mIndices, at) : at;
                WriteVertex(out + size_t(k) * stride, v, sources);
            }
            EndDynamicVertices(&record, statistics);
        }
        if (strip && n == remaining)
            break;
        position += advance;
    }
}

} // namespace

g::RenderStateBlock* MaterialStateOrBase(const Materials::cMaterial* material, uint32_t pass)
{
    if (!material || pass >= Materials::kMaterialStates)
        return nullptr;
    const Materials::cMaterialPass& entry = material->mPasses[pass];
    // A disabled entry falls back to state 0, but an enabled one whose index lies past the table
    // yields null.
    const uint32_t index = entry.mEnabled ? entry.mStateIndex : 0;
    return index < Materials::kMaterialStates ? material->mStates[index] : nullptr;
}

g::RenderStateBlock* OverlayStateForPass(uint32_t pass)
{
    const auto* overlay = static_cast<const Materials::cMaterial*>(GetShaderData(kShaderDataOverlayMaterial));
    if (!overlay || pass >= Materials::kMaterialStates)
        return nullptr;
    const Materials::cMaterialPass& entry = overlay->mPasses[pass];
    // No fallback to state 0 here, unlike MaterialStateOrBase: a disabled entry means the overlay
    // leaves this pass alone.
    if (!entry.mEnabled || entry.mStateIndex >= Materials::kMaterialStates)
        return nullptr;
    return overlay->mStates[entry.mStateIndex];
}

Materials::cMaterial* LookupMaterial(uint32_t id)
{
    auto* manager = static_cast<Materials::cMaterialManager*>(::GetMaterialManager());
    return manager ? manager->GetMaterial(id) : nullptr;
}

const void* StateShaderItem(g::RenderStateBlock* state, uint32_t id)
{
    if (!state || !(state->sections & kShaderDataSection))
        return nullptr;
    return state->GetShaderDataPointer(id);
}

void StreamMeshToTz(const cMeshData* mesh, cDrawStatistics* statistics, const cMaterialInfo* materialInfo,
                    const MaterialInfoByKey* infosByKey, const VertexColours* colours)
{
    if (!mesh)
        return;
    // An unusable colour source is treated as none. With a stride under 4, neighbouring 4-byte
    // colours would overlap.
    if (colours && (!colours->colours || colours->count == 0 || colours->stride < 4))
        colours = nullptr;
    // Read once, before any group applies its shader data, so one pass serves the whole mesh.
    const uint32_t pass = CurrentPass();
    // The copy holds a reference on the material ids for the call.
    RefCountedArray materialIds;
    const int32_t idStream = mesh->FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainAny);
    if (idStream >= 0)
        materialIds = mesh->mStreams[size_t(idStream)].mData;
    const bool haveIds = materialIds.mData && materialIds.mCount > 0 && materialIds.mItemSize >= 4;
    // Without ids, one lookup serves all groups. With ids this stays null and each group finds its
    // own state below.
    g::RenderStateBlock* defaultState = haveIds ? nullptr : MaterialStateOrBase(LookupMaterial(kDefaultMaterialId), pass);

    std::vector<PartStream> selected;
    std::vector<Source> sources;
    for (size_t p = 0; p < mesh->mParts.size(); ++p) {
        const MeshPart& part = mesh->mParts[p];
        SelectPartStreams(*mesh, part, -1, selected);
        if (selected.empty())
            continue;
        // The colour source takes the part's first colour element, or one added behind the others.
        const auto colourElement = std::find_if(selected.begin(), selected.end(), [](const PartStream& s) {
            return s.usage == kEngineUsageColour && s.declType == kDeclTypeColour;
        });
        // Take three selected streams. With a colour stream at position 1, coloured is 1 and count
        // 3; with none, coloured is 3 and count 4, which adds an element. Without a colour source
        // coloured is 4, which matches no stream and adds nothing.
        const size_t coloured = colours ? size_t(colourElement - selected.begin()) : selected.size() + 1;
        const size_t count = selected.size() + (coloured == selected.size() ? 1 : 0);
        g::VertexDeclaration* declaration = CreateVertexDeclaration(uint32_t(count));
        if (!declaration)
            continue;
        g::VertexElement* elements = declaration->Elements();
        for (size_t k = 0; k < selected.size(); ++k)
            elements[k] = {0, 0xFFFF, uint8_t(selected[k].declType), 0, 0xFF, 0xFF, selected[k].usage};
        if (count > selected.size())
            elements[selected.size()] = {0, 0xFFFF, kDeclTypeColour, 0, 0xFF, 0xFF, kEngineUsageColour};
        declaration->flags |= g::kDeclarationRebuild;
        // The stride and the element offsets are read only after this succeeds.
        if (!declaration->Finalize()) {
            DestroyVertexDeclaration(declaration);
            continue;
        }
        const uint32_t stride = declaration->stride;
        bool packedNormals = false;
        sources.clear();
        // Elements and streams are matched by position: element k must describe selected[k], and
        // an added colour element comes last.
        for (size_t k = 0; k < selected.size(); ++k) {
            const g::VertexElement& e = declaration->Elements()[k];
            const RefCountedArray* remap = selected[k].slot >= 0 ? &part.mIndexArrays[size_t(selected[k].slot)] : nullptr;
            sources.push_back({&mesh->mStreams[size_t(selected[k].stream)].mData, remap, e.offset,
                               g::DeclarationTypeSize(e.type)});
            if (k == coloured)
                sources.back().colours = colours;
            if (e.kind == kEngineUsageNormal && e.type == kDeclTypeUbyte4)
                packedNormals = true;
        }
        if (count > selected.size()) {
            const g::VertexElement& e = declaration->Elements()[selected.size()];
            sources.push_back({nullptr, nullptr, e.offset, g::DeclarationTypeSize(e.type), colours});
        }
        // Index positions the part can address: its list, or its vertices in order.
        const uint32_t positions = part.mIndices.mData ? part.mIndices.mCount : uint32_t(std::max(part.mVertexCount, 0));

        for (const MeshPrimitiveGroup& group : mesh->mPrimitiveGroups) {
            if (group.mPart != int32_t(p))
                continue;
            g::RenderStateBlock* state = defaultState;
            if (haveIds) {
                // A subset outside the id list leaves the group without a material state; it does
                // not get the default material.
                state = nullptr;
                if (group.mSubset >= 0 && uint32_t(group.mSubset) < materialIds.mCount) {
                    uint32_t id;
                    std::memcpy(&id, materialIds.At(size_t(group.mSubset)), 4);
                    state = MaterialStateOrBase(LookupMaterial(id), pass);
                }
            }
            const int32_t tzType = MeshPrimitiveToTz(group.mPrimitiveType);
            // Push and pop must stay paired, so nothing between them may continue or return, even
            // when the group draws nothing.
            PushShaderDataScope("OV::StreamMeshToTz");
            if (state) {
                SaveMaterialShaderData(state);
                state->Apply();
            }
            if (infosByKey && state)
                if (const void* item = StateShaderItem(state, kMaterialKeyItem)) {
                    uint32_t key;
                    std::memcpy(&key, item, 4);
                    // Needs the list sorted by key. With keys 3, 7 and 9, a search for 7 finds its
                    // entry, while 8 stops at 9 and is rejected by the comparison below.
                    auto at = std::lower_bound(infosByKey->begin(), infosByKey->end(), key,
                                               [](const auto& entry, uint32_t k) { return entry.first < k; });
                    if (at != infosByKey->end() && at->first == key && at->second)
                        at->second->ApplyShaderData();
                }
            // Comes after the info found by key, so the caller's info is the later of the two to
            // apply.
            if (materialInfo)
                materialInfo->ApplyShaderData();
            g::BindVertexDeclaration(declaration);
            if (packedNormals)
                SetShaderData(kPackedNormalsId, &kOne);
            // Applied after the material and the infos, so the states it sets replace theirs.
            if (g::RenderStateBlock* overlay = OverlayStateForPass(pass)) {
                SaveMaterialShaderData(overlay);
                overlay->Apply();
            }
            g::FlushRenderStates();
            const uint32_t first = uint32_t(std::max(group.mFirst, 0));
            // Clamped to what the part can address: a group from 30 to 90 in a part of 60
            // positions draws 30 to 60. A negative end becomes 0 and draws nothing.
            const uint32_t end = std::min(uint32_t(std::max(group.mEnd, 0)), positions);
            if (tzType > 0 && first < end)
                StreamGroup(part, tzType, first, end, stride, sources, statistics);
            PopShaderDataScope("OV::StreamMeshToTz");
        }
        // Destroying clears the state cache's current declaration when it is this one.
        DestroyVertexDeclaration(declaration);
    }
}

} // namespace OV
