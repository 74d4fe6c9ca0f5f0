/*
 * Turns model resources into a flat list of meshes with bounds and a radius, and draws that list.
 * An arena container is first read into plain elements and then built, which ends with the loaded
 * message; a compiled model or the default cube hands over finished meshes and sends none. A load
 * still in progress is parked as a request and goes down the arena path once FinishLoad finds it
 * done. Meshes mostly borrow geometry and materials by raw pointer, so the model holds a reference
 * on each source resource until it is destroyed. Drawing layers the mesh, override and pass states
 * in that order.
 */
#include "graphics/objects/effects_renderer/EffectsModel.h"

#include "app/kernel/AsyncRequestManager.h"
#include "app/resources/IResourceFactory.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "platform/src/core/Arena.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/lighting/ColorConstant.h"
#include "graphics/objects/effects_renderer/EffectsDrawHelpers.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Plexa {

namespace {

// The element types of a model container this model reads.
constexpr uint32_t kMeshElement = 0x2001A;
constexpr uint32_t kBoxElement = 0x80005;

} // namespace

// One slot shared by all models. It starts empty, and the build tests it before calling, so models
// can be built with no receiver set.
cEffectsModel::Messenger& cEffectsModel::MessengerSlot()
{
    static Messenger messenger;
    return messenger;
}

cEffectsModel::cEffectsModel()
{
    MakeEmptyBox(mBounds);
}

cEffectsModel::~cEffectsModel()
{
    // Only geometry the model made itself is destroyed here. Borrowed geometry belongs to the kept
    // resources and goes with their references, so it must not be freed through the mesh.
    for (Mesh& mesh : mMeshes)
        if (mesh.mGeometry && mesh.mOwnsGeometry)
            DestroyGeometry(mesh.mGeometry); // its buffers and declaration with it
    if (mOwner)
        mOwner->Release();
    for (IResourceObject* kept : mKept)
        kept->Release();
    if (mPending)
        mPending->Release();
}

// Returns false only for a null resource. One that yields no arena still builds: the loop does not
// run, the mesh list is empty and the bounds become the box from -1 to 1.
bool cEffectsModel::InitFromArena(IResourceObject* resource)
{
    if (!resource)
        return false;
    // The meshes will point at geometry and materials inside this resource, so the reference must
    // last as long as the model does.
    resource->AddRef();
    mKept.push_back(resource);
    auto* graphics = dynamic_cast<cGraphicsResource*>(resource);
    auto* container = graphics ? static_cast<cObjectArenaResource*>(graphics->QueryInterface(kObjectArenaType)) : nullptr;
    tz::core::Arena* arena = container ? container->GetArena() : nullptr;
    ContainerElements elements;
    auto* materials = static_cast<Materials::cMaterialManager*>(::GetMaterialManager());
    for (uint32_t i = 0; arena && i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo entry{};
        if (!tz::core::Arena::GetEntryInfo(arena, i, &entry) || !entry.object)
            continue;
        // Objects too small for their record are skipped.
        const uint32_t size = entry.requirement.kinds[0].size;
        if (entry.typeId == kBoxElement && size >= 32) {
            float box[8];
            std::memcpy(box, entry.object, sizeof box);
            // The record is two groups of four floats. The fourth of each, at index 3 and 7, is
            // left out to give the six-float box.
            elements.mBoxes.push_back({box[0], box[1], box[2], box[4], box[5], box[6]});
        } else if (entry.typeId == kMeshElement && size >= 12) {
            // The first word is the slot of the geometry and the third selects the material within
            // this container. When no material is found the pointer stays null, and Draw then
            // applies no state for it.
            uint32_t words[3];
            std::memcpy(words, entry.object, sizeof words);
            ContainerElements::MeshElement mesh;
            mesh.mGeometry = tz::graphics::SlotAs<tz::graphics::Geometry>(words[0]);
            mesh.mHasGeometry = mesh.mGeometry != nullptr;
            if (materials) {
                mesh.mMaterialId = materials->GetArenaMaterialId(words[2], container);
                if (mesh.mMaterialId != Materials::kNoMaterial)
                    mesh.mMaterial = materials->GetMaterial(mesh.mMaterialId);
            }
            tz::graphics::VertexBuffer* vertices = mesh.mGeometry ? mesh.mGeometry->Stream(0) : nullptr;
            if (vertices) {
                mesh.mDeclaration = tz::graphics::SlotAs<tz::graphics::VertexDeclaration>(vertices->declaration);
                // Copies the first three floats of each vertex, stepping by the stride, so the
                // position must lead the vertex format. If the lock gives nothing, the mesh is
                // still listed with its geometry, but with a vertex count of 0 and no share in the
                // bounds.
                if (const auto* bytes = static_cast<const uint8_t*>(vertices->Lock(tz::graphics::kBufferRead, 0, 0))) {
                    for (uint32_t v = 0; v < vertices->count; ++v) {
                        float position[3];
                        std::memcpy(position, bytes + size_t(v) * vertices->stride, sizeof position);
                        mesh.mPositions.insert(mesh.mPositions.end(), position, position + 3);
                    }
                    vertices->Unlock();
                }
            }
            elements.mMeshes.push_back(std::move(mesh));
        }
    }
    BuildFromElements(elements);
    return true;
}

bool cEffectsModel::InitFromCompiledModel(IResourceObject* resource)
{
    if (!resource)
        return false;
    resource->AddRef();
    mKept.push_back(resource);
    // A built model: its geometries become the meshes, with the materials and material
    // information of the same index, and its bounds are taken as they are.
    auto* graphics = dynamic_cast<cGraphicsResource*>(resource);
    auto* model = graphics ? static_cast<cGameModel*>(graphics->QueryInterface(kGameModelResourceType)) : nullptr;
    // Stays empty when the resource is not a compiled model; the call still returns true, with no
    // meshes, empty bounds and a radius of 0. Unlike the arena path, no default box is put in.
    std::vector<Mesh> meshes;
    float bounds[6];
    MakeEmptyBox(bounds);
    if (model) {
        for (size_t i = 0; i < model->mGeometries.size(); ++i) {
            Mesh mesh;
            mesh.mGeometry = model->mGeometries[i];
            mesh.mVertexCount = mesh.mGeometry ? mesh.mGeometry->vertexCount : 0;
            // The arrays run parallel to the geometries but may be shorter; an index past the end
            // of one gives null. With three geometries and two materials, the third mesh has no
            // material.
            mesh.mMaterial = i < model->mMaterials.size() ? model->mMaterials[i] : nullptr;
            mesh.mMaterialInfo = i < model->mMaterialInfo.size() ? model->mMaterialInfo[i] : nullptr;
            mesh.mDeclaration = i < model->mDeclarations.size() ? model->mDeclarations[i] : nullptr;
            mesh.mHasGeometry = mesh.mGeometry != nullptr;
            meshes.push_back(std::move(mesh));
        }
        std::copy(model->mBoundsMin, model->mBoundsMin + 3, bounds);
        std::copy(model->mBoundsMax, model->mBoundsMax + 3, bounds + 3);
    }
    BuildFromMeshes(std::move(meshes), bounds);
    return true;
}

// The model has one pending request at a time. Its reference is given back by FinishLoad or, if
// the load is never finished, by the destructor.
void cEffectsModel::KeepRequest(cAsyncRequest* request)
{
    zostl::IntrusivePtrAssign(mPending, request);
}

// Meant to be polled: false means nothing is pending or the request is not done. True means the
// request was used up, which includes a failed load; in that case the model keeps what it had and
// no message is sent.
bool cEffectsModel::FinishLoad()
{
    if (!mPending || !mPending->IsDone())
        return false;
    IResourceObject* object = nullptr;
    cAsyncRequest* pending = mPending;
    // Cleared before building because the build sends the loaded message, and its receiver should
    // already see no pending load. The local pointer keeps the reference until the release below.
    mPending = nullptr;
    if (pending->GetResult(&object) && object) {
        InitFromArena(object);
        // InitFromArena took its own reference, so the one returned with the result is dropped
        // here.
        object->Release();
    }
    pending->Release();
    return true;
}

void cEffectsModel::MergePoints(const std::vector<float>& positions)
{
    // Reads whole triples only: seven floats give two points and the last float is ignored.
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            mBounds[a] = std::min(mBounds[a], positions[i + a]);
            mBounds[a + 3] = std::max(mBounds[a + 3], positions[i + a]);
        }
}

void cEffectsModel::BuildFromElements(const ContainerElements& elements)
{
    MakeEmptyBox(mBounds);
    mMeshes.clear();
    for (const std::array<float, 6>& box : elements.mBoxes)
        for (int a = 0; a < 3; ++a) {
            mBounds[a] = std::min(mBounds[a], box[a]);
            mBounds[a + 3] = std::max(mBounds[a + 3], box[a + 3]);
        }
    // Boxes from the container take the place of scanning the vertices of the meshes that have
    // device geometry.
    const bool computeBounds = elements.mBoxes.empty();
    // Marks the elements that already became a mesh, so none is added twice when it has geometry
    // as well as vertex data, or when several vertex data share its key.
    std::vector<bool> built(elements.mMeshes.size(), false);
    for (size_t m = 0; m < elements.mMeshes.size(); ++m) {
        const auto& element = elements.mMeshes[m];
        if (!element.mHasGeometry)
            continue;
        Mesh mesh;
        mesh.mVertexCount = uint32_t(element.mPositions.size() / 3);
        mesh.mPositions = element.mPositions;
        mesh.mMaterialId = element.mMaterialId;
        mesh.mMaterial = element.mMaterial;
        mesh.mGeometry = element.mGeometry;
        mesh.mDeclaration = element.mDeclaration;
        mesh.mHasGeometry = true;
        if (computeBounds)
            MergePoints(element.mPositions);
        mMeshes.push_back(std::move(mesh));
        built[m] = true;
    }
    static const char* const kFormats[8] = {"V3F",       "V3FN4B",       "V3FG4B",       "V3FN4BG4B",
                                            "V3FT2F",    "V3FN4BT2F",    "V3FG4BT2F",    "V3FN4BG4BT2F"};
    // Second pass, for elements without device geometry: they are matched to loose vertex data by
    // key. One vertex data can serve several elements, since the search goes on after a match.
    // These meshes have a null geometry, so Draw sets up their states but issues no device draw.
    for (const auto& data : elements.mVertexData) {
        for (size_t m = 0; m < elements.mMeshes.size(); ++m) {
            const auto& element = elements.mMeshes[m];
            if (built[m] || element.mKey != data.mMeshKey)
                continue;
            Mesh mesh;
            mesh.mVertexCount = uint32_t(data.mPositions.size() / 3);
            mesh.mPositions = data.mPositions;
            mesh.mMaterialId = element.mMaterialId;
            // The flags form a three-bit index into the table: normals 1, tangents 2, texture
            // coordinates 4. Normals with texture coordinates give 5, "V3FN4BT2F". The order of
            // the table must follow these bits.
            mesh.mFormat = kFormats[(data.mNormals ? 1 : 0) | (data.mTangents ? 2 : 0) | (data.mTexCoords ? 4 : 0)];
            mesh.mHasGeometry = true;
            MergePoints(data.mPositions);
            mMeshes.push_back(std::move(mesh));
            built[m] = true;
        }
    }
    // Nothing was merged, so a unit-sized box stands in and the radius becomes 1 instead of 0.
    if (IsEmptyBox(mBounds)) {
        mBounds[0] = mBounds[1] = mBounds[2] = -1.0f;
        mBounds[3] = mBounds[4] = mBounds[5] = 1.0f;
    }
    ComputeRadius();
    // Sent last, so that the receiver finds the meshes, bounds and radius complete.
    if (MessengerSlot())
        MessengerSlot()(kLoadedMessage, this);
}

void cEffectsModel::BuildFromMeshes(std::vector<Mesh> meshes, const float bounds[6])
{
    mMeshes = std::move(meshes);
    std::copy(bounds, bounds + 6, mBounds);
    ComputeRadius();
}

void cEffectsModel::ComputeRadius()
{
    if (IsEmptyBox(mBounds)) {
        mRadius = 0.0f;
        return;
    }
    // The farthest reach of the box from the origin along any one axis, not the distance to a
    // corner. A box from (-1, -2, -3) to (4, 1, 1) gives 4, and the default cube gives 1.
    mRadius = std::max({mBounds[3], -mBounds[0], mBounds[4], -mBounds[1], mBounds[5], -mBounds[2]});
}

void cEffectsModel::SetOwner(Zo::COM::IRefCount* owner)
{
    zostl::IntrusivePtrAssign(mOwner, owner);
}

void cEffectsModel::CubeGeometry(float vertices[24][6], uint16_t indices[36])
{
    // Faces -x, +x, -y, +y, -z, +z; the four corners of a face vary its two other axes.
    for (int face = 0; face < 6; ++face) {
        // Faces 0 and 1 share axis 0, 2 and 3 axis 1, 4 and 5 axis 2, with odd faces on the
        // positive side. Face 1 has x = 1 and corners (y, z) of (-1, -1), (1, -1), (-1, 1) and (1,
        // 1). Corners are not shared between faces, because each face needs its own normal.
        const int axis = face / 2;
        const float side = (face & 1) ? 1.0f : -1.0f;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            float* vertex = vertices[face * 4 + corner];
            vertex[axis] = side;
            vertex[u] = (corner & 1) ? 1.0f : -1.0f;
            vertex[v] = (corner & 2) ? 1.0f : -1.0f;
            vertex[3] = vertex[4] = vertex[5] = 0.0f;
            vertex[3 + axis] = side;
        }
        // Two triangles a face, meeting along the edge between corners 1 and 2. Face 1 starts at
        // vertex 4 and gets 4, 5, 6 and 6, 5, 7.
        const uint16_t k = uint16_t(face * 4);
        const uint16_t triangles[6] = {k, uint16_t(k + 1), uint16_t(k + 2), uint16_t(k + 2), uint16_t(k + 1),
                                       uint16_t(k + 3)};
        std::copy(triangles, triangles + 6, indices + face * 6);
    }
}

// A running total over all models. It is returned by reference, so a caller can also set it back
// to 0.
uint32_t& cEffectsModel::DrawnMeshes()
{
    static uint32_t drawn = 0;
    return drawn;
}

tz::graphics::RenderStateBlock* cEffectsModel::PassState(const Materials::cMaterial* material, uint32_t index)
{
    if (!material || index >= Materials::kMaterialStates)
        return nullptr;
    // Index 0 means "whatever the current pass asks for". If the pass entry is enabled and names
    // state 2, and that state exists, state 2 is used; a disabled entry, an index out of range or
    // a null state falls back to state 0. Other indices skip the pass entry.
    if (index == 0) {
        const Materials::cMaterialPass& entry = material->mPasses[Materials::CurrentPass()];
        if (entry.mEnabled && entry.mStateIndex < Materials::kMaterialStates && material->mStates[entry.mStateIndex])
            return material->mStates[entry.mStateIndex];
    }
    return material->mStates[index];
}

void cEffectsModel::Draw(const float color[4], const Materials::cMaterial* overrideMaterial, uint32_t overrideIndex,
                         const Materials::cMaterial* passMaterial)
{
    for (const Mesh& mesh : mMeshes) {
        // Each mesh gets its own scope, so the push and the pop must stay paired on every path
        // through the loop body.
        PushShaderDataScope("cEffectsModel");
        // A null state is passed over, leaving in force what earlier layers applied. This is what
        // makes the override and pass materials optional.
        auto apply = [](tz::graphics::RenderStateBlock* state) {
            if (!state)
                return;
            SaveMaterialShaderData(state);
            state->Apply();
        };
        // The order matters, as later states land on top of earlier ones: the mesh's material, its
        // material information, the override, then the pass material. Only the override can choose
        // a state index; the other two follow the current pass.
        apply(PassState(static_cast<const Materials::cMaterial*>(mesh.mMaterial)));
        if (mesh.mMaterialInfo)
            static_cast<const cMaterialInfo*>(mesh.mMaterialInfo)->ApplyShaderData();
        apply(PassState(overrideMaterial, overrideIndex));
        // Compared again for every mesh, after its material and the override have been applied,
        // rather than once before the loop.
        const float* current = ColorConstant().mValue;
        if (!std::equal(color, color + 4, current))
            SetColorConstant(color);
        apply(PassState(passMaterial));
        if (mesh.mGeometry) {
            tz::graphics::SetVertexDeclaration(mesh.mDeclaration);
            mesh.mGeometry->Draw();
        }
        // Counts every mesh visited, including those with no geometry to draw.
        ++DrawnMeshes();
        PopShaderDataScope();
    }
}

namespace {

// The cube's device geometry ("V3FN3F", 16-bit triangle-list indices); null without a device.
tz::graphics::Geometry* MakeCubeGeometry(const float vertices[24][6], const uint16_t indices[36],
                                         tz::graphics::VertexDeclaration*& declaration)
{
    declaration = ParseVertexFormat("V3FN3F");
    if (!declaration)
        return nullptr;
    tz::graphics::VertexBuffer* buffer = CreateVertexBuffer(declaration, 24, 0);
    constexpr uint32_t kIndex16 = 101, kTriangleList = 4;
    tz::graphics::IndexBuffer* indexBuffer = CreateIndexBuffer(&kIndex16, 0, 36, 0, kTriangleList);
    // The geometry is made only once both buffers exist, so a failure at any step reaches the same
    // clean-up.
    tz::graphics::Geometry* geometry = buffer && indexBuffer ? CreateTzSlotBlock(1) : nullptr;
    if (!geometry) {
        DestroyIndexBuffer(indexBuffer);
        DestroyVertexBuffer(buffer);
        DestroyVertexDeclaration(declaration);
        // The caller stores this pointer in its mesh, so it must not be left pointing at the
        // destroyed declaration.
        declaration = nullptr;
        return nullptr;
    }
    if (void* data = buffer->Lock(tz::graphics::kLockWrite, 0, 0)) {
        std::memcpy(data, vertices, sizeof(float) * 24 * 6);
        buffer->Unlock();
    }
    tz::graphics::IndexBufferLock lock{};
    if (indexBuffer->Lock(tz::graphics::kLockWrite, &lock) && lock.data) {
        std::memcpy(lock.data, indices, sizeof(uint16_t) * 36);
        indexBuffer->Unlock(&lock);
    }
    geometry->SetVertexBuffer(0, buffer);
    geometry->SetIndexBuffer(indexBuffer);
    // Six faces of two triangles, three indices each.
    geometry->SetIndexCount(36);
    return geometry;
}

} // namespace

// Builds the cube in memory first and the device geometry from the same arrays. Without device
// geometry the model is still returned, with its positions, bounds and radius usable, and Draw
// issues no device draw for it.
cEffectsModel* cEffectsModel::MakeDefaultCube(const void* material)
{
    float vertices[24][6];
    uint16_t indices[36];
    CubeGeometry(vertices, indices);
    Mesh mesh;
    mesh.mVertexCount = 24;
    // Keeps the position of each six-float vertex and leaves out the normal, giving 72 floats in
    // all.
    for (const auto& vertex : vertices)
        mesh.mPositions.insert(mesh.mPositions.end(), vertex, vertex + 3);
    mesh.mMaterialId = kCubeMaterialId;
    mesh.mMaterial = material;
    mesh.mFormat = "V3FN3F";
    mesh.mHasGeometry = true;
    mesh.mGeometry = MakeCubeGeometry(vertices, indices, mesh.mDeclaration);
    // No source resource stands behind this geometry, so the model's destructor has to destroy it.
    // A null geometry is skipped there, so the flag can be set either way.
    mesh.mOwnsGeometry = true;
    auto* cube = new cEffectsModel;
    const float bounds[6] = {-1, -1, -1, 1, 1, 1};
    std::vector<Mesh> meshes;
    meshes.push_back(std::move(mesh));
    cube->BuildFromMeshes(std::move(meshes), bounds);
    // The count starts at 0; this reference is the caller's, who must release it.
    cube->AddRef();
    return cube;
}

} // namespace Plexa
