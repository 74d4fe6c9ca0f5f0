/*
 * Turns level geometry text into a drawable old-format game model. ImportGeometryModel reads the
 * rest of a stream into memory and passes it to ImportGeometryText, which parses it with
 * PGeometry, turns the axes, reverses the winding, computes normals, fills one vertex and one
 * index buffer, and adds one draw per level material in use. The order matters: normals are
 * computed from the turned positions and reversed indices, and the draws refer to index ranges
 * fixed while grouping. Each created object is stored in the model before the next step that can
 * fail, so Fail can clear everything with a single Reset.
 */
#include "graphics/renderers/resources/GeometryImport.h"

#include "graphics/renderers/common/GeodesicSphere.h"
#include "graphics/renderers/resources/PGeometry.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace GeometryImport {

namespace {

// Indexed by level material id, so the order must stay in step with the ids in PGeometry's shop
// table.
constexpr uint32_t kLevelTextures[16] = {0x7EB9F79F, 0x2764DC4E, 0x35DF7E29, 0xC767F1EE, 0x212ECCB4, 0x6A5EDD03,
                                         0x55C93019, 0x00037062, 0x8876481B, 0xCC221063, 0xA250AD20, 0xEA65481D,
                                         0xE4DBB205, 0x1F4F292C, 0xA68D82E6, 0x590F56AF};
constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kIndexWriteOnly = 8;
constexpr uint32_t kTriangleList = 4;
// Three position floats, two texture coordinates and three normal floats: 3 + 2 + 3 = 8, or 32
// bytes. The declaration's elements and the packing loop must both agree with this count.
constexpr uint32_t kVertexFloats = 8;
constexpr uint8_t kFloat2 = 1, kFloat3 = 2;
constexpr uint32_t kTextureFlags = cTextureManager::kFullDetail;

// One draw to be made. The first and count fields are in indices, not triangles, and material is
// the level material id from 0 to 15 that picks the texture.
struct Range
{
    uint32_t material;
    uint32_t first;
    uint32_t count;
};

bool Fail(cGameModel& model)
{
    model.Reset();
    return false;
}

} // namespace

uint32_t LevelMaterialTexture(uint32_t levelMaterial)
{
    // An id of 16 or more yields 0 instead of reading past the table.
    return levelMaterial < 16 ? kLevelTextures[levelMaterial] : 0;
}

bool ImportGeometryText(const char* text, size_t length, cGameModel& model, const GameModelContext& context)
{
    model.Reset();
    std::vector<PGeometry::Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> materials;
    // A plain false is enough here, because the model was reset above and nothing has been added
    // to it since.
    if (!PGeometry::ReadPGeometry(text, length, vertices, indices, materials))
        return false;
    const size_t triangles = indices.size() / 3;
    // Text without polygons parses successfully but makes no model, so it is refused here. The
    // grouping below reads materials[t] for each triangle and relies on the two counts being
    // equal.
    if (vertices.empty() || triangles == 0 || materials.size() != triangles)
        return Fail(model);
    // A quarter turn about the x axis, with the texture coordinates flipped: (1, 2, 3) with (0.25,
    // 0.25) becomes (1, -3, 2) with (-0.25, 0.75). The braces build the whole new vertex before
    // assigning it, so the old y and z are still there to be read.
    for (PGeometry::Vertex& v : vertices)
        v = {v.x, -v.z, v.y, -v.u, 1.0f - v.v};
    // Swapping the first and third index turns (0, 1, 2) into (2, 1, 0). The turn above is a pure
    // rotation and keeps the facing, so this step alone reverses it; it has to come before the
    // normals are computed.
    for (size_t t = 0; t < triangles; ++t)
        std::swap(indices[3 * t], indices[3 * t + 2]);

    std::vector<float> faceNormals(triangles * 3), normals(vertices.size() * 3);
    // A vertex is five tightly packed floats starting with x, hence the stride of 5 in both calls.
    // Corners whose faces have different normal codes were kept apart by the reader, so each of
    // them gets a normal of its own.
    const auto* positions = reinterpret_cast<const float*>(vertices.data());
    GameRender::ComputeFaceNormals(faceNormals.data(), positions, 5, indices.data(), uint32_t(indices.size()));
    GameRender::ComputeVertexNormals(normals.data(), faceNormals.data(), positions, 5, uint32_t(vertices.size()),
                                     indices.data(), uint32_t(indices.size()));

    // The layout: position, texture coordinate, normal.
    tz::graphics::VertexDeclaration* declaration = CreateVertexDeclaration(3);
    if (!declaration)
        return Fail(model);
    model.mDeclarations.push_back(declaration);
    const tz::graphics::VertexElement elements[3] = {
        {0, tz::graphics::kOffsetAfterPrevious, kFloat3, 0, tz::graphics::kFromKind, tz::graphics::kFromKind, 0},
        {0, tz::graphics::kOffsetAfterPrevious, kFloat2, 0, tz::graphics::kFromKind, tz::graphics::kFromKind, 6},
        {0, tz::graphics::kOffsetAfterPrevious, kFloat3, 0, tz::graphics::kFromKind, tz::graphics::kFromKind, 2}};
    std::copy(elements, elements + 3, declaration->Elements());
    declaration->flags |= tz::graphics::kDeclarationRebuild;
    // The elements lie at offsets 0, 12 and 20 and end at 32. Checking the stride guards the raw
    // copy into the vertex buffer, which would otherwise place vertices wrongly.
    if (!declaration->Finalize() || declaration->stride != kVertexFloats * 4)
        return Fail(model);
    std::vector<float> packed(vertices.size() * kVertexFloats);
    // The box starts inverted so that the first vertex sets both corners. At least one vertex
    // exists, so it never stays inverted.
    float boxMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, boxMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (size_t i = 0; i < vertices.size(); ++i) {
        const PGeometry::Vertex& v = vertices[i];
        const float out[kVertexFloats] = {v.x, v.y, v.z, v.u, v.v, normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
        std::copy(out, out + kVertexFloats, &packed[i * kVertexFloats]);
        for (int a = 0; a < 3; ++a) {
            boxMin[a] = std::min(boxMin[a], out[a]);
            boxMax[a] = std::max(boxMax[a], out[a]);
        }
    }
    tz::graphics::VertexBuffer* vertexBuffer = CreateVertexBuffer(declaration, uint32_t(vertices.size()), 0);
    if (!vertexBuffer)
        return Fail(model);
    model.mVertexBuffers.push_back(vertexBuffer);
    const uint32_t vertexBytes = uint32_t(packed.size() * 4);
    void* vertexData = vertexBuffer->Lock(tz::graphics::kLockWrite, 0, vertexBytes);
    if (!vertexData)
        return Fail(model);
    std::memcpy(vertexData, packed.data(), vertexBytes);
    vertexBuffer->Unlock();

    // The triangles of each level material in turn.
    std::vector<uint16_t> ordered;
    ordered.reserve(indices.size());
    std::vector<Range> ranges;
    // One pass per material keeps the triangles of a material in their original order. With
    // triangle materials 2, 0, 2 the order becomes triangle 1, 0, 2, and the ranges are {0, 0, 3}
    // and {2, 3, 6}. Unused materials add no range.
    for (uint32_t m = 0; m < 16; ++m) {
        const uint32_t first = uint32_t(ordered.size());
        for (size_t t = 0; t < triangles; ++t)
            if (materials[t] == m)
                ordered.insert(ordered.end(), indices.begin() + long(3 * t), indices.begin() + long(3 * t + 3));
        if (ordered.size() > first)
            ranges.push_back({m, first, uint32_t(ordered.size()) - first});
    }
    tz::graphics::IndexBuffer* indexBuffer =
        CreateIndexBuffer(&kIndex16, 0, uint32_t(ordered.size()), kIndexWriteOnly, kTriangleList);
    if (!indexBuffer)
        return Fail(model);
    model.mIndexBuffers.push_back(indexBuffer);
    tz::graphics::IndexBufferLock lock{};
    if (!indexBuffer->Lock(tz::graphics::kLockWrite, &lock) || !lock.data)
        return Fail(model);
    std::memcpy(lock.data, ordered.data(), ordered.size() * 2);
    indexBuffer->Unlock(&lock);

    // All draws share this one material. Without a material manager it stays null and is still
    // pushed for each draw, which keeps mMaterials in step with mGeometries.
    Materials::cMaterial* material = nullptr;
    if (context.materials) {
        const uint32_t id = kLevelMaterialId;
        context.materials->GetMaterials(1, &id, &material);
    }
    // Each range adds one entry to mGeometries, mMaterials and mMaterialInfo, so the same index
    // names the same draw in all three lists.
    for (const Range& range : ranges) {
        tz::graphics::Geometry* geometry = CreateTzSlotBlock(1);
        if (!geometry)
            return Fail(model);
        model.mGeometries.push_back(geometry);
        geometry->SetVertexBuffer(0, vertexBuffer);
        geometry->SetIndexBuffer(indexBuffer);
        geometry->startIndex = range.first;
        geometry->SetIndexCount(range.count);
        model.mMaterials.push_back(material);
        auto* info = new cMaterialInfo;
        info->AddRef();
        auto* set = new cMITextureSetData;
        cTexture* texture = context.textures
                                ? context.textures->GetTexture(LevelMaterialTexture(range.material), 0, kTextureFlags)
                                : nullptr;
        set->mSet.SetTexture(0, texture);
        set->mSet.SetSlotState0(0, 1);
        set->mSet.SetSlotState1(0, 2);
        set->mSet.SetSlotState2(0, 2);
        set->mSet.SetSlotState3(0, 1);
        info->AddData(set);
        model.mMaterialInfo.push_back(info);
    }
    std::copy(boxMin, boxMin + 3, model.mBoundsMin);
    std::copy(boxMax, boxMax + 3, model.mBoundsMax);
    const float d[3] = {boxMax[0] - boxMin[0], boxMax[1] - boxMin[1], boxMax[2] - boxMin[2]};
    // Half the box diagonal, the radius of a sphere about the box centre that holds the box: sides
    // 2, 2 and 1 give 0.5 x 3 = 1.5.
    model.mScale = 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return true;
}

bool ImportGeometryModel(Zo::IO::IStream* stream, cGameModel& model, const GameModelContext& context)
{
    model.Reset();
    uint32_t left = 0;
    if (!stream || !Zo::IO::GetBytesLeft(stream, left))
        return false;
    // The extra byte keeps the buffer non-empty and zero-terminated even when nothing is left to
    // read. Such an empty text then fails at the header check.
    std::vector<char> text(size_t(left) + 1, 0);
    if (left && !Zo::IO::ReadBytes(stream, text.data(), left))
        return false;
    return ImportGeometryText(text.data(), left, model, context);
}

} // namespace GeometryImport
