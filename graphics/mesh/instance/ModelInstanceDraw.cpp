// Drawing a model instance: the world matrix, the skin palette, then each mesh inside its
// own shader-data scope with its material's state for the pass, its material info and the
// palette slice it uses; the custom drawable last.

#include "graphics/mesh/instance/ModelInstance.h"

#include "graphics/core/materials/Material.h"
#include "graphics/mesh/instance/CustomDrawable.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/BuiltinShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace {

namespace g = tz::graphics;

// Shader data item numbers. SetShaderData takes a pointer to the value, and a null pointer stands
// for no value.
constexpr uint32_t kIdWeightsPerVertex = 3;
constexpr uint32_t kIdPalette = 4;
constexpr uint32_t kIdFourWeights = 519;
constexpr uint32_t kIdPackedNormals = 556;
constexpr uint32_t kIdSkinOptions = 590;
constexpr uint32_t kEngineUsageNormal = 2;
constexpr uint8_t kDeclTypeUbyte4 = 5;
constexpr uint8_t kDeclarationChecked = 0x4;

// Named objects rather than literals, because their addresses are handed to SetShaderData and must
// stay valid after the call returns.
const int32_t kFour = 4;
const int32_t kEight = 8;
const int32_t kOne = 1;

// The one palette descriptor every skinned mesh hands to the shaders.
g::BonePalette& PaletteDescriptor()
{
    // Static, so the pointer put in shader data outlives the call. Each skinned mesh overwrites
    // the same object, so its contents hold only for the mesh being drawn.
    static g::BonePalette sDescriptor{};
    return sDescriptor;
}

// Used for instances without a pose and for meshes whose palette slice is rejected. It also zeroes
// the shared descriptor's count, so a pointer to it kept elsewhere shows no bones.
void ClearSkinning()
{
    SetShaderData(kIdWeightsPerVertex, nullptr);
    SetShaderData(kIdPalette, nullptr);
    PaletteDescriptor().boneCount = 0;
}

} // namespace

void SetDrawWorldTransform(const Transform& transform, MeshDrawContext& context)
{
    const float s = transform.mScale;
    D3DMATRIX world{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            // Without the rotation flag mRotation is not read and identity stands in. The uniform
            // scale multiplies these three rows only; the translation below stays unscaled.
            const float v = (transform.mFlags & Transform::kFlagRotation) ? transform.mRotation.m[3 * r + k]
                                                                          : (r == k ? 1.0f : 0.0f);
            world.m[r][k] = context.worldRows[r][k] = v * s;
        }
    for (int k = 0; k < 3; ++k)
        world.m[3][k] = context.worldRows[3][k] = transform.mPosition[k];
    world.m[3][3] = 1.0f;
    const bool moved = (transform.mFlags & (Transform::kFlagRotation | Transform::kFlagPosition)) != 0;
    // Any scale other than 1 gives kind 2, moved or not. At scale 1, a rotation or position flag
    // gives 3 and neither gives 4.
    context.transformKind = s == 1.0f ? (moved ? 3 : 4) : 2;
    g::SetWorldMatrix(world, uint32_t(context.transformKind));
}

int32_t cModelInstance::Dispatch(void* drawArgument, const cMaterialInfo* materialInfoOverride,
                                 Materials::cMaterial* materialOverride)
{
    MeshDrawContext context;
    context.materialInfoOverride = materialInfoOverride;
    context.materialOverride = materialOverride;
    context.drawCount = 0;

    SetDrawWorldTransform(transform, context);

    // Both calls fill the context that BeginMeshSkinning reads later, so they come before the mesh
    // loop. Without a state, noSkinning sends each mesh through ClearSkinning.
    if (mAnimState) {
        mAnimState->UpdateAttachments(context);
        mAnimState->PrepareSkinPalette(context);
    } else {
        context.noSkinning = 1;
        context.boneCount = 0;
    }

    if (!(flags & kFlagHideMeshes))
        for (size_t i = 0; i < meshes.size(); ++i)
            DispatchMesh(meshes[i], uint32_t(i), drawArgument, context);
    if (mCustomDrawable)
        mCustomDrawable->Draw(*this, context, drawArgument);
    return context.drawCount;
}

void cModelInstance::DispatchMesh(g::Geometry* geometry, uint32_t index, void* drawArgument, MeshDrawContext& context)
{
    (void)drawArgument;
    // The mesh's own material is required even when an override will be drawn, so an empty row
    // hides the mesh in either case.
    if (index >= materials.size() || !materials[index])
        return;
    const uint32_t pass = CurrentRenderPass();
    Materials::cMaterial* material = context.materialOverride ? context.materialOverride : materials[index];
    // Tested before the scope is pushed, so this return leaves the scopes balanced and the draw
    // count unchanged.
    g::RenderStateBlock* state = MaterialStateForPass(material, pass);
    if (!state)
        return;
    const cMaterialInfo* info = index < materialInfos.size() ? materialInfos[index] : nullptr;
    ++context.drawCount;
    PushShaderDataScope("cModelInstance::DispatchMesh");
    MeshSkinning skinning;
    // Must precede Apply: it may write this mesh's palette slice into the very state block applied
    // next.
    BeginMeshSkinning(index, context, skinning);

    SaveMaterialShaderData(state);
    state->Apply();

    g::VertexBuffer* vertices = geometry ? geometry->Stream(0) : nullptr;
    g::VertexDeclaration* layout = vertices ? vertices->Declaration() : nullptr;
    if (layout && (layout->flags & kDeclarationChecked)) {
        const g::VertexElement* elements = layout->Elements();
        // The first normal element decides and ends the search. The item is set to 1 only if that
        // element has the UBYTE4 type.
        for (uint32_t e = 0; e < layout->count; ++e)
            if (elements[e].kind == int32_t(kEngineUsageNormal)) {
                if (elements[e].type == kDeclTypeUbyte4)
                    SetShaderData(kIdPackedNormals, &kOne);
                break;
            }
    }
    if (layout)
        g::BindVertexDeclaration(layout);

    if (info)
        info->ApplyShaderData();
    // Comes after the mesh's own info, so the override has the last word on items both of them
    // set.
    if (context.materialInfoOverride)
        context.materialInfoOverride->ApplyShaderData();
    // Looked up after both infos have been applied. An overlay without a state for this pass
    // leaves the mesh's material in force.
    if (auto* overlay = static_cast<const Materials::cMaterial*>(GetShaderData(kShaderDataOverlayMaterial)))
        if (g::RenderStateBlock* overlayState = MaterialStateForPass(overlay, pass)) {
            SaveMaterialShaderData(overlayState);
            overlayState->Apply();
        }
    if (geometry)
        geometry->Draw();

    // The scope's pop does not cover the item written into the material's own state block, so it
    // is put back explicitly.
    EndMeshSkinning(skinning);
    PopShaderDataScope("cModelInstance::DispatchMesh");
}

void cModelInstance::BeginMeshSkinning(uint32_t index, MeshDrawContext& context, MeshSkinning& out)
{
    // The header keeps the descriptor as raw bytes, so growth of BonePalette beyond 20 bytes has
    // to fail here rather than overrun the buffer.
    static_assert(sizeof(g::BonePalette) <= sizeof(out.saved));
    // The palette slice of this mesh, and its own material's palette item.
    g::BonePalette saved{};
    g::RenderStateBlock* ownState = nullptr;
    bool skinned = !context.noSkinning && mAnimState;
    if (skinned) {
        // External matrices are used only when their count equals the context's bone count;
        // otherwise the state's own palette serves.
        const bool external = mAnimState->externalMatrices && mAnimState->externalCount == context.boneCount;
        const float* palette = external ? mAnimState->externalMatrices : mAnimState->palette.data();
        const int64_t available = external ? mAnimState->externalCount
                                           : int64_t(mAnimState->palette.size() / cModelAnimationState::kEntryFloats);
        // A mesh without a range row uses the whole palette. The 64-bit sum below cannot overflow
        // with 32-bit range values.
        int64_t first = 0;
        int64_t count = context.boneCount;
        if (index < paletteRanges.size()) {
            first = paletteRanges[index][0];
            count = paletteRanges[index][1];
        }
        // A slice outside the palette draws the mesh unskinned.
        skinned = palette && first >= 0 && count >= 0 && first + count <= available;
        if (skinned) {
            g::BonePalette& descriptor = PaletteDescriptor();
            // Zero because the matrices pointer is already advanced to the slice. A range of {10,
            // 4} needs at least 14 entries, points at entry 10 and gives a count of 4.
            descriptor.firstBone = 0;
            descriptor.boneCount = uint32_t(count);
            descriptor.runListLength = 0;
            g::AssignSlot(descriptor.runList, nullptr);
            g::AssignSlot(descriptor.matrices, palette + first * cModelAnimationState::kEntryFloats);
            SetShaderData(kIdPalette, &descriptor, true);
            SetShaderData(kIdWeightsPerVertex, &kFour);
            const auto* options = static_cast<const uint8_t*>(GetShaderData(kIdSkinOptions));
            // Set to 8 only when bit 0 of the options item and manyWeights both hold; otherwise
            // the item is cleared.
            SetShaderData(kIdFourWeights, options && (options[0] & 1) && context.manyWeights ? &kEight : nullptr);
            // Taken from the mesh's own material, even when the context overrides it.
            ownState = index < materials.size() ? MaterialStateForPass(materials[index], CurrentRenderPass()) : nullptr;
            // The item is replaced only after its old value was copied out. Otherwise ownState
            // becomes null and EndMeshSkinning has nothing to restore.
            if (ownState && ownState->HasInlineShaderData(kIdPalette) && ownState->CopyShaderData(kIdPalette, &saved))
                ownState->SetShaderData(kIdPalette, &descriptor, sizeof descriptor);
            else
                ownState = nullptr;
        }
    }
    if (!skinned)
        ClearSkinning();
    out.ownState = ownState;
    std::memcpy(out.saved, &saved, sizeof saved);
}

void cModelInstance::EndMeshSkinning(MeshSkinning& skinning)
{
    // Null when no item was replaced, and again after a restore, so a second call does nothing.
    if (!skinning.ownState)
        return;
    g::BonePalette saved;
    std::memcpy(&saved, skinning.saved, sizeof saved);
    skinning.ownState->SetShaderData(kIdPalette, &saved, sizeof saved);
    skinning.ownState = nullptr;
}
