/*
 * Turns one creature skin into up to three queued model builds that share a paint material and
 * start from the same merged mesh. The skin is merged first, then the material is made and its id
 * stored in the mesh, and after that the copies for the other builds are taken. The jobs are made
 * in the reverse of their running order, because a build can be linked only to a dependent job
 * that exists already.
 */
#include "bake/model/CreatureModelVariants.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "bake/model/CreatureModelBuild.h"
#include "bake/model/ExportMesh.h"
#include "bake/skin/RigHelpers.h"
#include "bake/skin/RigRecordTransform.h"
#include "bake/skin/SolidColourTextures.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/BakeMaterialSetup.h"
#include "editor/parts/bake/BakedTextureRequest.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "skinner/CreatureSkin.h"

#include <cstring>

namespace {

constexpr uint32_t kCreatureKind = 0x2B978C46u; // "crt"
constexpr uint32_t kCreatureLetter = 0x62;      // 'b'

} // namespace

cMaterialInfo* MakeCreaturePaintMaterial(const Skinner::cSkinPartData& rig, const Zo::ResourceKey& key, uint32_t& id)
{
    ModelHeader header;
    static_assert(sizeof(ModelHeader) <= sizeof(rig.mHeader));
    std::memcpy(&header, rig.mHeader, sizeof header);
    // The textures stay null without a graphics system or texture manager; the material is still
    // made and set up.
    cTexture* textures[3] = {nullptr, nullptr, nullptr};
    cGraphicsSystem* graphics = GetGraphicsSystem();
    if (cTextureManager* manager = graphics ? graphics->GetTextureManager() : nullptr)
    {
        uint32_t groups[3];
        BakedTextureGroups(key.mGroup, AppPropertyList().GetBool(kBakeSpecularSwitch), groups);
        Skinner::MakeSolidColourTextures(*manager, key.mInstance, groups[0], groups[1], groups[2], &textures[0],
                                         &textures[1], &textures[2], header.mSkinColor[0]);
    }
    auto* material = new cMaterialInfo();
    material->AddRef();
    // Preset to the default, which the set-up may replace through the pointer.
    id = kCreatureMaterialId;
    SetUpBakeMaterial(material, &id, &header, key.mType, textures[0], textures[1], textures[2], 8.0f, false);
    for (cTexture*& t : textures)
        if (t)
            TexturePtrAssign(t, nullptr);
    return material;
}

uint32_t CreatureVariantGroup(uint32_t groupB)
{
    // Bits 16 to 23, which hold the letter tested below, pass through: 0x42620000 becomes
    // 0x41620000.
    return (groupB & ~0x1E000000u) | 0x01000000u;
}

void BuildCreatureModelVariants(Skinner::cCreatureSkin& skin, const Zo::ResourceKey& key,
                                const CreatureMergeSource* source, uint32_t groupA, uint32_t groupB, cJob* dependent,
                                cMaterialInfo** keptMaterial)
{
    bool variantOn = false;
    cPropertyList::GetBool(&AppPropertyList(), kAppBuildCreatureVariant, variantOn);
    const bool variant = groupA && groupB && ((groupB >> 16) & 0xFF) == kCreatureLetter && variantOn;
    auto* merged = new cExportMesh();
    merged->AddRef();
    if (!skin.mPartData || !BuildSkinnedExportMesh(skin, *merged))
    {
        merged->Release();
        return;
    }
    uint32_t id = kCreatureMaterialId;
    cMaterialInfo* material = MakeCreaturePaintMaterial(*skin.mPartData, key, id);
    // Set before the copies are taken, so that they carry the material id too.
    merged->mValue = id;
    if (keptMaterial)
        zostl::IntrusivePtrAssign(*keptMaterial, material);

    const float zero[3] = {0, 0, 0};
    cJob* jobV = nullptr;
    cJob* jobA = nullptr;
    cJob* jobB = nullptr;
    cExportMesh* copyA = nullptr;
    if (groupA)
    {
        // A build merges part meshes into the mesh it is given, so build a and the variant get
        // copies and build b keeps this one.
        copyA = new cExportMesh(*merged);
        copyA->AddRef();
    }
    if (variant)
    {
        // The enlarging works on a copy of the rig, as builds a and b still use the skin's own.
        auto* scaled = new Skinner::cSkinPartData(*skin.mPartData);
        scaled->AddRef();
        const uint32_t group = CreatureVariantGroup(groupB);
        scaled->SetResourceKey({key.mInstance, kCreatureKind, group});
        Skinner::ScaleCapabilityParts(*scaled);
        std::vector<Transform> placements;
        for (size_t i = 0; i < skin.mPartData->mRecords.size(); ++i)
        {
            // Undoing the old placement and applying the enlarged one gives the record's move,
            // which is the identity, up to rounding, where the scaling changes nothing. Both rigs
            // are indexed alike, so the scaling must keep the number and order of records.
            Transform unscaled = Skinner::RigRecordTransform(skin.mPartData->mRecords[i]);
            unscaled.Invert();
            Transform placement;
            Transform::Compose(placement, unscaled, Skinner::RigRecordTransform(scaled->mRecords[i]));
            placements.push_back(placement);
        }
        auto* copyV = new cExportMesh(*merged);
        copyV->AddRef();
        if (!BuildCreatureModel(key.mInstance, group, scaled, copyV, source, material, zero, true, &placements, &jobV,
                                dependent))
            jobV = nullptr;
        copyV->Release();
        scaled->Release();
    }
    if (groupA)
    {
        // The variant waits for job a when there is one; otherwise the caller's job is linked to a
        // directly.
        if (!BuildCreatureModel(key.mInstance, groupA, skin.mPartData, copyA, source, material, zero, false, nullptr,
                                &jobA, jobV ? jobV : dependent))
            jobA = nullptr;
        copyA->Release();
    }
    if (!BuildCreatureModel(key.mInstance, groupB, skin.mPartData, merged, source, material, zero, true, nullptr, &jobB,
                            jobA))
        jobB = nullptr;
    for (cJob* job : {jobV, jobA, jobB})
        if (job)
        {
            // Submission comes after the linking, so no job can run ahead of one it must wait for.
            job->Submit();
            job->Release();
        }
    merged->Release();
    material->Release();
}
