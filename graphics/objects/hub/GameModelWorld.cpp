#include "graphics/objects/hub/GameModelWorld.h"

#include "Core/AxlKernel/time/ProgramRand.h"

#include "graphics/objects/hub/GameGraphics.h"

#include "client/game/ClientNeighbours.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsWorld.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/effects/creatureloader/CreatureAsyncLoader.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "sharing/ISharedAssetCache.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cstring>

namespace GameModelWorld {

namespace {

// Indexed by eFlag, so the order here must match the enum. The text matters too: FlagId hashes it
// for the flags without a fixed id, so renaming one changes its id.
constexpr const char* kFlagNames[kFlagCount] = {"PostEffects", "NoShadowCast", "Emissive", "Overdraw",
                                                 "Translucent", "Stealth", "TechStealthTransition", "FullDeferred"};

// The size counts only when the entry is created; an entry already present keeps the block it has,
// so one id must be used with one size throughout. New blocks get no initial data, which is why
// the callers fill the payload when this returns false. The pointer leads into the info's own
// block and must not be used after that entry is removed.
template <class T>
bool GetOrAddEntry(cMaterialInfo& info, uint16_t id, uint16_t size, T*& out)
{
    int32_t index = info.FindData(id);
    const bool existed = index >= 0;
    if (!existed)
        index = info.AddData(new cMIDataBlock(id, size, nullptr));
    out = static_cast<T*>(const_cast<void*>(info.GetEntries()[size_t(index)]->mPayload));
    return existed;
}

} // namespace

const char* FlagName(int32_t flag)
{
    return flag >= 0 && flag < kFlagCount ? kFlagNames[flag] : "";
}

uint32_t FlagId(int32_t flag)
{
    if (flag == kPostEffects)
        return kFlagPostEffects;
    if (flag == kNoShadowCast)
        return kFlagNoShadowCast;
    return Zo::StdC::FNV1HashString8NoCase(FlagName(flag));
}

void RegisterFlags(cModelWorldManager& manager, int32_t bits[kFlagCount])
{
    for (int32_t flag = 0; flag < kFlagCount; ++flag)
        bits[flag] = manager.GetTagBit(FlagId(flag), FlagName(flag));
}

uint64_t MaskOf(const int32_t bits[kFlagCount], std::initializer_list<int32_t> flags)
{
    uint64_t mask = 0;
    for (int32_t flag : flags)
    {
        const int32_t bit = bits[flag];
        // Shifting a 64-bit value by a negative count or by 64 and more is undefined, so a flag
        // without a usable bit simply drops out of the mask. Flags on bits 0, 4 and 5 give 0x31.
        if (bit >= 0 && bit < 64)
            mask |= uint64_t(1) << bit;
    }
    return mask;
}

void SetLayers(cModelWorld& world, const int32_t bits[kFlagCount])
{
    world.SetPassTagMasks(0, MaskOf(bits, {kPostEffects, kTranslucent, kStealth}), 0);
    world.SetPassTagMasks(0, MaskOf(bits, {kPostEffects, kTranslucent, kStealth, kFullDeferred}), 5);
    world.SetPassTagMasks(MaskOf(bits, {kTranslucent, kStealth, kTechStealthTransition}), 0, 1);
    world.SetPassTagMasks(MaskOf(bits, {kPostEffects}), 0, 2);
    uint64_t include = 0, exclude = 0;
    // Layer 3 is derived from what layer 0 holds now, so layer 0 must be set before this. With the
    // flags on bits 0 to 7 in order, layer 0 excludes 0x31; clearing PostEffects leaves 0x30 and
    // adding NoShadowCast gives 0x32.
    world.GetPassTagMasks(&include, &exclude, 0);
    exclude &= ~MaskOf(bits, {kPostEffects});
    exclude |= MaskOf(bits, {kNoShadowCast});
    world.SetPassTagMasks(include, exclude, 3);
    world.SetPassTagMasks(MaskOf(bits, {kFullDeferred}), 0, 4);
    world.SetPassTagMasks(MaskOf(bits, {kEmissive}), 0, 6);
    world.SetPassTagMasks(MaskOf(bits, {kOverdraw}), 0, 7);
}

bool LayerDraws(const cModelWorld& world, int32_t layer, uint64_t modelFlags)
{
    uint64_t include = 0, exclude = 0;
    world.GetPassTagMasks(&include, &exclude, layer);
    // An exclude hit outweighs an include hit. With the flags on bits 0 to 7, an emissive
    // translucent model has 0x14: layer 0 rejects it through 0x10, while layer 1 (include 0x70)
    // and layer 6 (include 0x04) draw it.
    return (include == 0 || (modelFlags & include) != 0) && (modelFlags & exclude) == 0;
}

bool GetOrAddMaterialEntry682(cMaterialInfo& info, float*& out)
{
    const bool existed = GetOrAddEntry(info, kEntryTeam, 16, out);
    // Only a new entry gets the starting value, which equals what WriteTeamEntry writes for kind 0
    // and team colour 0; an existing one keeps its colour.
    if (!existed)
    {
        const float initial[4] = {0, 1, 0, 1};
        std::memcpy(out, initial, sizeof initial);
    }
    return existed;
}

bool GetOrAddMaterialEntryFloats(cMaterialInfo& info, uint16_t id, uint16_t size, float*& out)
{
    const bool existed = GetOrAddEntry(info, id, size, out);
    // The size is in bytes, not floats: 16 clears four components.
    if (!existed)
        std::memset(out, 0, size);
    return existed;
}

void WriteRandomEntry(cMaterialInfo& info)
{
    float* value = nullptr;
    GetOrAddMaterialEntryFloats(info, kEntryRandom, 16, value);
    // The draws are collected first and stored backwards, so draws a, b, c, d end up as d, c, b,
    // a. Each call moves the generator on by four and replaces earlier values, as the result of
    // the lookup is not used.
    float draws[4];
    for (float& draw : draws)
        draw = std::clamp(float(Zo::StdC::ProgramRand()) / float(Zo::StdC::kProgramRandMax), 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        value[i] = draws[3 - i];
}

bool GetOrAddMaterialEntry684(cMaterialInfo& info, float*& out)
{
    // Unlike 682, no starting value is written here, so a caller that gets false has to fill the
    // four floats, as WriteStateEntry does.
    return GetOrAddEntry(info, kEntryState, 16, out);
}

bool GetOrAddMaterialEntry710(cMaterialInfo& info, uint8_t*& out)
{
    return GetOrAddEntry(info, kEntryState0, 1, out);
}

bool GetOrAddMaterialEntry711(cMaterialInfo& info, uint8_t*& out)
{
    return GetOrAddEntry(info, kEntryState1, 1, out);
}

// Adds the entry when it is missing, so a caller that wants to touch only existing entries must
// look first, as SetHighlightKind does. Kind 5 gives about (0.0196, 0, 1, 1) whatever the team
// colour; kind 0 with team colour 51 gives (0.2, 1, 0, 1).
void WriteTeamEntry(cMaterialInfo& info, int32_t highlightKind, float teamColour)
{
    float* value = nullptr;
    GetOrAddMaterialEntry682(info, value);
    const float neutral[4] = {0, 1, 0, 1};
    std::memcpy(value, neutral, sizeof neutral);
    if (highlightKind != 0)
    {
        const float highlight[4] = {float(highlightKind) / 255.0f, 0, 1, 1};
        std::memcpy(value, highlight, sizeof highlight);
    }
    else
    {
        const float team[4] = {teamColour / 255.0f, 1, 0, 1};
        std::memcpy(value, team, sizeof team);
    }
}

void WriteStateEntry(cMaterialInfo& info, const bool stateFlags[3])
{
    float* value = nullptr;
    GetOrAddMaterialEntry684(info, value);
    std::fill(value, value + 4, 0.0f);
    uint8_t* marker = nullptr;
    // The first set flag wins: {false, true, true} adds 711 and writes (0, 1, 0, 0). A marker is
    // only added, its byte is not written, and one from an earlier call stays until
    // RemoveMaterialEntry takes it out.
    if (stateFlags[0])
    {
        GetOrAddMaterialEntry710(info, marker);
        value[0] = 1.0f;
    }
    else if (stateFlags[1])
    {
        GetOrAddMaterialEntry711(info, marker);
        value[1] = 1.0f;
    }
    else if (stateFlags[2])
        value[2] = 1.0f;
    else
        value[3] = 1.0f;
}

bool RemoveMaterialEntry(cMaterialInfo& info, uint16_t id)
{
    return info.RemoveData(id);
}

void SetHighlightKind(cGameGraphics& hub, cHighlightRecord& record, int32_t kind)
{
    if (kind == record.mHighlightKind)
        return;
    // The target moves even when there is no pipeline. The record's kind is then left alone, so
    // the same call made later is not stopped by the test above and does the work.
    hub.SetHighlightTarget(record.mObjectHandle);
    if (!hub.GetPipeline() && !hub.GetGamePipeline())
        return;
    static const uint32_t kHighlightStage = Zo::StdC::FNV1HashString8NoCase("Highlight");
    for (size_t i = record.mAttachments.size(); i-- > 0;)
    {
        cHighlightAttachment& attachment = record.mAttachments[i];
        if (!attachment.mValid || attachment.mKind < 1 || attachment.mKind > 3 || !attachment.mInfo)
            continue;
        // Stored once a usable attachment is found, before the check for entry 682. An object
        // whose attachments lack that entry therefore still counts as highlighted and still
        // switches the stage, but a record with no usable attachment keeps its old kind.
        record.mHighlightKind = kind;
        hub.SetStageEnabled(kHighlightStage, kind >= 4 && kind <= 6);
        if (attachment.mInfo->FindData(kEntryTeam) < 0)
            continue;
        // The model pointer is untyped and is cast without a check, so whoever fills the record
        // must store only a cModel there or null.
        if (ModelRenderer* models = hub.GetModelRenderer(); models && attachment.mModel)
            models->SetModelHighlighted(static_cast<cModel*>(attachment.mModel), kind != 0);
        WriteTeamEntry(*attachment.mInfo, kind, attachment.mTeamColour);
    }
}

Plexa::cVisualEffect* CreateAttachmentEffect(Plexa::cEffectsWorld* world, uint32_t effectId)
{
    if (!world)
        return nullptr;
    Plexa::cVisualEffect* effect = nullptr;
    // A call that reports success but leaves the pointer null counts as a failure too, and leads
    // to the fallback.
    if (!world->CreateEffect(effectId, 0, &effect) || !effect)
    {
        static const uint32_t kBroken = Zo::StdC::FNV1HashString8NoCase("broken_effect");
        effect = nullptr;
        if (!world->CreateEffect(kBroken, 0, &effect))
            effect = nullptr;
    }
    if (effect)
        effect->Start(0);
    return effect;
}

void CreateEffectAt(Plexa::cEffectsWorld* world, uint32_t effectId, const Matrix3& rotation, const float position[3])
{
    Plexa::cVisualEffect* effect = nullptr;
    if (!world || !world->CreateEffect(effectId, 0, &effect) || !effect)
        return;
    Transform placement;
    placement.SetRotation(rotation);
    placement.SetPosition(position);
    effect->SetPlacement(placement);
    effect->Start(0);
    // The caller gets no pointer, so the effect cannot be moved or stopped from there. Unlike
    // CreateAttachmentEffect, an id that cannot be made shows nothing instead of the broken
    // effect.
    effect->Release();
}

void PlaceEffectWithOrientation(Plexa::cVisualEffect& effect, const cGameObject& object, const float position[3],
                                float scale)
{
    // The quaternion is handed over as x, y, z, w; changing this order would turn the effect
    // wrongly.
    const float q[4] = {object.mOrientation.x, object.mOrientation.y, object.mOrientation.z, object.mOrientation.w};
    Matrix3 rotation;
    QuaternionToMatrix3(rotation, q);
    Transform placement;
    placement.SetRotation(rotation);
    placement.SetPosition(position);
    placement.SetScale(scale);
    effect.SetPlacement(placement);
    effect.Start(0);
}

void SetEffectVariantForOwner(const OV::cEffectEventData& entry, Plexa::cVisualEffect& effect, uint32_t ownerHandle,
                              bool flag)
{
    const cGameObject* local = cGameGraphics::LocalPlayerObject();
    // Without a local player object nobody counts as the owner, so the scales for everyone apply.
    const bool own = local && local->mHandle == ownerHandle;
    const float value = own ? (flag ? entry.mScreenShakeScaleLocalPlayerCritical : entry.mScreenShakeScaleLocalPlayer)
                            : (flag ? entry.mScreenShakeScaleEveryoneCritical : entry.mScreenShakeScaleEveryone);
    effect.SetFloatParam(kOwnerVariantParam, &value, 1);
}

bool GetCreatureBakeKey(Zo::ResourceKey& out, uint64_t assetId)
{
    Zo::ResourceKey key;
    ISharedAssetCache* cache = gClientNeighbours.mSharedAssets;
    // The lookup fills a local key, so a failed one cannot leave half a result in out.
    if (cache && cache->Lookup(assetId, &key))
    {
        CreatureAsyncLoader::ApplySharedVariant(key);
        out = key;
        return true;
    }
    static const uint32_t kCreatureType = Zo::StdC::FNV1HashString8NoCase("crt");
    // The three fields are filled on failure as well, so the caller can use the key without
    // looking at the return value.
    out.mInstance = kUnknownCreatureInstance;
    out.mType = kCreatureType;
    out.mGroup = kUnknownCreatureGroup;
    return false;
}

} // namespace GameModelWorld
