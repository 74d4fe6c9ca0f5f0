/*
 * Supplies the functions behind the game's entries of the editor callback table and the material
 * information of a part. A part's header names a paint effect, PaintEffectMaterialId turns it into
 * a material id, and the look-up set by SetEditorMaterialLookup turns the id into a material.
 * BuildPartMaterialInfo adds the entries first; UpdatePartMaterialInfo then changes only entries
 * it finds, so an update without a build before it has no effect. The look-up is shared by the
 * whole process and starts as null.
 */
#include "editor/mode/game/GameEditorCallbacks.h"

#include "editor/mode/game/PaintEffectSource.h"
#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/BakeMaterialSetup.h"

#include "app/kernel/PropertyList.h"
#include "graphics/core/textures/MaterialInfo.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstddef>
#include <iterator>
#include <vector>

// The position is the effect number a header may hold and the name is hashed into the material id,
// so order and spelling both matter: effect 3 is "TarnCreatureDistortion".
const char* const kCreatureEffectMaterialNames[kCreatureEffectCount] = {
    "TarnCreature",        "TarnCreatureGhost",   "TarnCreaturePulse",
    "TarnCreatureDistortion", "TarnCreaturePhasing", "TarnCreatureCircuit",
    "TarnCreatureTrans",   "TarnCreatureCrystal", "TarnCreatureArmor",
};

namespace {

EditorMaterialLookup gMaterialLookup = nullptr;

// "modelTranslucent" and the group of the effects that draw opaque.
constexpr uint32_t kModelTranslucent = 0x39C39F19u;
constexpr uint32_t kGroupNone = 0x2CA33BDBu;

// Each value that MapGameModelType can answer, apart from 0xFFFFFFFF, is in this list; keep the
// two in step when a type is added.
const uint32_t kGameModelTypes[13] = {
    0x465C50BAu, 0xF86BD1D6u, 0x5A505F17u, 0x7933DA24u, 0x30984907u, 0xCDF882B9u, 0x1C7ECA95u,
    0xD817CD63u, 0x99E92F05u, 0x4E3F7777u, 0xBDD15F3Du, 0x8707BE7Du, 0x72C49181u,
};

// State 3 follows the presence of the first texture, not of the slot's own: with texture1 set, a
// slot filled with a null texture still gets 1.
void FillSlot(cMITextureSet& set, uint32_t slot, cTexture* texture, uint8_t address, bool hasTexture1)
{
    set.SetTexture(slot, texture);
    set.SetSlotState0(slot, address);
    set.SetSlotState1(slot, 2);
    set.SetSlotState2(slot, 2);
    set.SetSlotState3(slot, hasTexture1 ? 1 : 0);
}

// Finds an entry's payload to be changed in place. A missing entry, a null payload and one smaller
// than T all answer null, so a caller that gets a pointer can write a whole T through it.
template <typename T>
T* FindPayload(cMaterialInfo* info, uint16_t id)
{
    const int32_t index = info->FindData(id);
    if (index < 0)
        return nullptr;
    cMaterialInfoData* entry = info->GetEntries()[size_t(index)];
    if (!entry->mPayload || entry->mPayloadSize < sizeof(T))
        return nullptr;
    return static_cast<T*>(const_cast<void*>(entry->mPayload));
}

const void* FindMaterial(uint32_t id)
{
    return gMaterialLookup ? gMaterialLookup(id) : nullptr;
}

// The part paint record is the header's material effect and its two parameter vectors, nine
// words from offset 68 of the stored header.
static_assert(offsetof(ModelHeader, mMatEffectType) == 68 && offsetof(ModelHeader, mMatEffectParams) == 72 &&
              sizeof(ModelHeader::mMatEffectParams) == 32);

void CopyPaintParams(const ModelHeader& header, cCreaturePaintParams& out)
{
    // Value 5 comes from 5 / 4 = 1 and 5 % 4 = 1, that is vector 1, component 1.
    for (int i = 0; i < 8; ++i)
        out.mValues[i] = header.mMatEffectParams[i / 4][i % 4];
}

// The bake callback's form of the builder.
void BuildThroughTable(void* object, uint32_t* outId, const ModelHeader* header, int32_t kind, const void* t1,
                       const void* t2, const void* t3, float scale, int32_t useMaterial)
{
    (void)scale;
    // The table passes its pointers untyped, so the casts hold only if the object is a
    // cMaterialInfo and the three textures are cTexture pointers or null. The scale has no part in
    // the result.
    BuildPartMaterialInfo(static_cast<cMaterialInfo*>(object), outId, header, uint32_t(kind),
                          static_cast<cTexture*>(const_cast<void*>(t1)), static_cast<cTexture*>(const_cast<void*>(t2)),
                          static_cast<cTexture*>(const_cast<void*>(t3)), useMaterial != 0);
}

void UpdateThroughTable(void* object, const ModelHeader* header, float a, float b, float c, bool useMaterial)
{
    UpdatePartMaterialInfo(static_cast<cMaterialInfo*>(object), header, a, b, c, useMaterial);
}

} // namespace

uint32_t CreatureEffectMaterialId(uint32_t effect)
{
    // The names are hashed once, on the first call, and the ids are kept until the program ends.
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        for (const char* name : kCreatureEffectMaterialNames)
            out.push_back(Zo::StdC::FNV1HashString8NoCase(name));
        return out;
    }();
    return effect < kCreatureEffectCount ? ids[effect] : 0;
}

uint32_t PaintEffectMaterialId(uint32_t effect)
{
    // Effect 2 becomes the id of "TarnCreaturePulse", while 9, the first value past the table, is
    // already taken as a material id and stays 9.
    return effect < kCreatureEffectCount ? CreatureEffectMaterialId(effect) : effect;
}

void SetEditorMaterialLookup(EditorMaterialLookup lookup)
{
    gMaterialLookup = lookup;
}

cEditorCallbackTable* InstallGameEditorCallbacks()
{
    // Only these five entries are written; the others of the shared table keep what they hold. A
    // repeated call writes the same pointers again.
    cEditorCallbackTable* table = GetEditorCallbackTable();
    table->mMapModelType = &MapGameModelType;
    table->mConfigurationList = &GetGameModelTypes;
    table->mTranslucency = &SetModelTranslucency;
    table->mBakeMaterial = &BuildThroughTable;
    table->mBakeParameters = &UpdateThroughTable;
    return table;
}

uint32_t MapGameModelType(uint32_t modelType)
{
    // Plants share one configuration and creatures another, so a Creature and a CivCreature both
    // answer 0xF86BD1D6. The four building types at the end are their own configuration, and a
    // type not named here answers 0xFFFFFFFF.
    switch (modelType)
    {
    case 0x37148141u: // PlantLarge
    case 0xB8669EC9u: // PlantMedium
    case 0xBCD73E89u: // PlantSmall
        return 0x1C7ECA95u;
    case 0x372E2C04u: // TribeCreature
    case 0x4178B8E8u: // AdventurerCreature
    case 0x65672ADEu: // SpaceCreature
    case 0x9EA3031Au: // Creature
    case 0xCCC35C46u: // CivCreature
        return 0xF86BD1D6u;
    case 0x47C10953u: // BuildingIndustry: the factory's configuration
        return 0x8707BE7Du;
    case 0x4E3F7777u: // BuildingHouse
    case 0x72C49181u: // BuildingEntertainment
    case 0x99E92F05u: // BuildingCityHall
    case 0xBDD15F3Du: // BuildingFarm
        return modelType;
    default: return 0xFFFFFFFFu;
    }
}

const uint32_t* GetGameModelTypes(int32_t* count)
{
    if (count)
        *count = int32_t(std::size(kGameModelTypes));
    return kGameModelTypes;
}

void SetModelTranslucency(cPropertyList* list, const cEditorModel* model)
{
    if (!list)
        return;
    // The property is written as false too, when the model, the effect table or the entry is
    // missing, so a true left in the list by an earlier model does not survive.
    bool translucent = false;
    std::vector<cPaintEffectEntry> table;
    if (model && ReadPaintEffects(table))
        if (const cPaintEffectEntry* entry = FindPaintEffectByMaterial(table, PaintEffectMaterialId(model->GetMatEffectType())))
            translucent = entry->mGroupId != kGroupNone;
    list->SetProperty(kModelTranslucent, ZoVariant(translucent));
}

void BuildPartMaterialInfo(cMaterialInfo* info, uint32_t* outMaterialId, const ModelHeader* header,
                           uint32_t modelKind, cTexture* texture1, cTexture* texture2, cTexture* texture3,
                           bool useMaterial)
{
    if (!info)
        return;
    BakeParams shader;
    // Flora takes mode 5 whatever the other arguments are. For the rest, useMaterial forces 7;
    // without it a quality setting of 1 gives 6 and one of 2 gives 7. Mode 6 also decides below
    // that only slot 0 is filled.
    if (modelKind == ModelKind::kFlora)
        shader.mMode = 5;
    else if (useMaterial)
        shader.mMode = 7;
    else
        shader.mMode = ReadBakeQualitySetting() < 2 ? 6 : 7;
    // The entries are created here and handed to the info; this function keeps no pointer to them
    // and frees none.
    info->AddData(new cMIDataBlock(kCreatureShaderEntry, sizeof(shader), &shader));

    auto* textures = new cMITextureSetData;
    const bool hasTexture1 = texture1 != nullptr;
    FillSlot(textures->mSet, 0, texture1, 1, hasTexture1);
    if (shader.mMode != 6)
    {
        // Outside mode 6, slot 1 is filled even with a null texture2, but slot 2 is left alone
        // without a texture3.
        FillSlot(textures->mSet, 1, texture2, 3, hasTexture1);
        if (texture3)
            FillSlot(textures->mSet, 2, texture3, 3, hasTexture1);
    }
    info->AddData(textures);

    const uint32_t effect = header ? header->mMatEffectType : 0;
    const uint32_t materialId = PaintEffectMaterialId(effect);
    // The id is answered even when useMaterial is off or no material is known by it, so a nonzero
    // id does not tell the caller that a material entry was added.
    if (outMaterialId)
        *outMaterialId = materialId;

    cCreaturePaintParams params;
    if (header)
        CopyPaintParams(*header, params);
    info->AddData(new cMIDataBlock(kCreaturePaintParamsEntry, sizeof(params), &params));

    if (modelKind == ModelKind::kCreature)
    {
        const uint8_t none = 0;
        info->AddData(new cMIDataBlock(kCreatureFlagEntry, 1, &none));
    }
    // The entry only points at the material the look-up answered. When none is found no entry is
    // added, and a later update has nothing to redirect.
    if (useMaterial)
        if (const void* material = FindMaterial(materialId))
        {
            auto* entry = new cMaterialInfoData(kCreatureMaterialEntry, 0);
            entry->mPayload = material;
            info->AddData(entry);
        }
}

void UpdatePartMaterialInfo(cMaterialInfo* info, const ModelHeader* header, float value1, float value2,
                            float value3, bool useMaterial)
{
    if (!info)
        return;
    // The values do not land in argument order: 0.2, 0.5 and 1.0 give mParam1 = 0.5, mParam2 = 0.2
    // and mParam4 = 1.0. The mode chosen by the build stays.
    if (auto* shader = FindPayload<BakeParams>(info, kCreatureShaderEntry))
    {
        shader->mParam1 = value2;
        shader->mParam2 = value1;
        shader->mParam4 = value3;
    }
    if (header)
        if (auto* params = FindPayload<cCreaturePaintParams>(info, kCreaturePaintParamsEntry))
            CopyPaintParams(*header, *params);
    if (useMaterial && header)
    {
        // An effect whose material is not known leaves the earlier material in place, and a
        // missing entry is not added here.
        const int32_t index = info->FindData(kCreatureMaterialEntry);
        if (index >= 0)
            if (const void* material = FindMaterial(PaintEffectMaterialId(header->mMatEffectType)))
                info->GetEntries()[size_t(index)]->mPayload = material;
    }
}
