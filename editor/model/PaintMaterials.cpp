/*
 * Turns paint property lists into materials for one region of an instance, moves deform channels
 * to preset positions and gives a model a random skin. Both material builders read the paint
 * through ReadPaint, pack its values into float entries and pass the result to the world through
 * HandOver. The channel presets go through ApplyChannelValues one list at a time. Property lists
 * obtained here are released here once their values have been read, on every path that got one.
 */
#include "editor/model/PaintMaterials.h"

#include "app/kernel/PropertyListLookup.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/ui/IPaletteIterator.h"

#include "Core/AxlKernel/time/RandomFloat.h"
#include "Core/AxlKernel/time/RandomLCG.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/ITextureManager.h"
#include "bake/IBlockDataManager.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/mesh/InputState.h"
#include "graphics/world/IEditorModelWorld.h"
#include "web/shared/RandomRange.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kGloss = 0x0562A3B7u;
constexpr uint32_t kDetail = 0x0226C551u;
constexpr uint32_t kSpare = 0x055D3D82u;
constexpr uint32_t kScaleInverse = 0x0562A106u;
constexpr uint32_t kScale = 0x02327A87u;
constexpr uint32_t kValueA = 0x025E49BBu;
constexpr uint32_t kValueB = 0x0265FB07u;
constexpr uint32_t kTexture1 = 0xB0E066A4u;
constexpr uint32_t kTexture2 = 0xB0E066A5u;
constexpr uint32_t kPresetChannels = 0x047BE908u;
constexpr uint32_t kPresetWeights = 0x047BE96Fu;
constexpr uint32_t kPresetSeconds = 0x0684D16Cu;
constexpr uint32_t kSwatchType = 0xDEE3D8A8u;
constexpr uint32_t kSwatchEffects = 0xB0E066A7u;

// The channel presets, walked in this order.
constexpr uint32_t kPresetIds[104] = {
    0x100f0f5a, 0xb00f0fdf, 0x06f079df, 0xb00f0fe2, 0xb00f0fe5, 0xb00f0fe9, 0xb00f0fec, 0xb00f0fef, 0x0918d42d,
    0xb00f0ff2, 0xb00f0ff4, 0xb00f0ff7, 0xd00f0ffb, 0xd00f0ffe, 0x02294de1, 0x022e7977, 0x022e7777, 0x022e7847,
    0x022e785c, 0x025c6878, 0x91a570ba, 0x31c3e5b2, 0x51c3e5b4, 0xb1c3e5b5, 0x330c117a, 0xf354a879, 0xf354a87a,
    0xb354a87c, 0x3386c531, 0xf354a870, 0x04f4d188, 0xb3e30313, 0x04f4e1b4, 0xb1c3e5b6, 0xb1c3e5b7, 0xb1c3e5b8,
    0xb1c3e5b9, 0xb1c3e5c0, 0xb1c3e5c1, 0xb1c3e5c2, 0xb1c3e5c3, 0xb1c3e5c4, 0x055d370e, 0x055d3747, 0x055d374c,
    0x055d3750, 0x055d3754, 0x11b78a70, 0x11b78a71, 0x11b78a72, 0x06329468, 0x06329469, 0x0632946a, 0x032f92e6,
    0x11b79a70, 0x11b79a71, 0x11b79a72, 0x11b79a74, 0x11b79a75, 0x11b79a76, 0x11b79a77, 0x11b79a78, 0x11b79a73,
    0x11b79301, 0x11b79302, 0x11b79303, 0x11b79304, 0x066783b4, 0x0732c356, 0x073930ea, 0x073ce5dd, 0x073e33c7,
    0x074260ec, 0x075f5ba0, 0x075f5ba6, 0x075f5bab, 0x075f5baf, 0x075f5bb4, 0x075f5bb7, 0x075f5bbc, 0x075f5bbf,
    0x075f5bc3, 0x075f5bc8, 0x075f5bcb, 0x075f5bcf, 0x075f5bd2, 0x075f5bd6, 0x075f5bda, 0x075f5bde, 0x075f5be3,
    0x075f5be6, 0x075f5bea, 0x075f5bee, 0x075f5bf2, 0x075f5bf7, 0x075f5bfa, 0x09b8969f, 0xa0832d63, 0x518c5e2c,
    0x53c6b37c, 0xe016ad7e, 0xfe5be707, 0x72c292fb, 0xba6281b2};

// Kinds listed here make BuildPaintMaterial take the colour path, so their paint needs no
// textures. A kind missing from the list yields no material unless its paint names both textures.
bool IsColourOnlyKind(int32_t kind)
{
    switch (kind)
    {
    case 1:
    case 2:
    case 4:
    case 10:
    case 17:
    case 18:
    case 19:
    case 25:
    case 26:
    case 32:
    case 33: return true;
    default: return false;
    }
}

float ReadFloat(const cPropertyList* list, uint32_t id, float fallback)
{
    // Seeded with the fallback, so a lookup that writes nothing returns the fallback; the lookup's
    // own result is not needed.
    float value = fallback;
    cPropertyList::GetFloat(list, id, value);
    return value;
}

// A paint's values, the defaults standing in for what its list lacks.
struct PaintValues
{
    float mGloss = 1;
    float mDetail = 60;
    float mSpare = 1;
    float mScale = 0.5f;
    float mValueA = 0;
    float mValueB = 0;
    Zo::ResourceKey mTexture1;
    Zo::ResourceKey mTexture2;
    bool mbHasTexture1 = false;
    bool mbHasTexture2 = false;
};

// Reads everything into a plain copy, so callers never hold the list. The shift default is the
// caller's choice because the builders differ: 0.5 for textured materials, 0 for colour-only ones.
PaintValues ReadPaint(uint32_t paintId, float shiftDefault)
{
    PaintValues values;
    cPropertyList* list = FindPropertyList(paintId, kPaintPropertyGroup);
    values.mGloss = ReadFloat(list, kGloss, 1.0f);
    values.mDetail = ReadFloat(list, kDetail, 60.0f);
    values.mSpare = ReadFloat(list, kSpare, 1.0f);
    float inverse = 0;
    // The inverse scale wins over the plain scale when both are present. The small addend keeps an
    // inverse of 0 from dividing by zero: 0 gives 10000, while 2 gives just under 0.5.
    values.mScale = cPropertyList::GetFloat(list, kScaleInverse, inverse) ? 1.0f / (inverse + 1e-4f)
                                                                          : ReadFloat(list, kScale, 0.5f);
    values.mValueA = ReadFloat(list, kValueA, shiftDefault);
    values.mValueB = ReadFloat(list, kValueB, shiftDefault);
    values.mbHasTexture1 = cPropertyList::GetKey(list, kTexture1, values.mTexture1);
    values.mbHasTexture2 = cPropertyList::GetKey(list, kTexture2, values.mTexture2);
    if (list)
        list->Release();
    return values;
}

// The block takes its size in bytes, so the count of floats is multiplied up: 12 floats make 48
// bytes.
cMIDataBlock* FloatEntry(uint16_t id, const float* values, uint16_t count)
{
    return new cMIDataBlock(id, static_cast<uint16_t>(count * sizeof(float)), values);
}

// The texture of the key with one use for the caller, or null.
cTexture* FetchTexture(const Zo::ResourceKey& key)
{
    auto* textures = static_cast<ITextureManager*>(GetTextureManager());
    ITexture* texture = textures ? textures->GetTexture(key, 0) : nullptr;
    return static_cast<cTexture*>(texture);
}

int32_t HandOver(cMaterialInfo* material, IEditorModelWorld* world, EditorInstance* instance, int32_t kind)
{
    // The reference held across the call keeps the material alive until SetMaterialInfo has
    // returned. After Release only references taken elsewhere keep it, so the pointer must not be
    // used again here.
    material->AddRef();
    world->SetMaterialInfo(instance, material, kind);
    material->Release();
    return kPaintMaterialSet;
}

} // namespace

int32_t BuildPaintMaterial(uint32_t paintId, const float colour1[3], const float colour2[3], IEditorModelWorld* world,
                           EditorInstance* instance, int32_t kind)
{
    if (IsColourOnlyKind(kind))
        return BuildColourMaterial(paintId, colour1, colour2, world, instance, kind);
    // Tested before the instance and world, so this kind gets its own answer even when either is
    // null.
    if (kind == kPaintKindWithoutMaterial)
        return kPaintKindWithoutMaterial;
    const PaintValues paint = ReadPaint(paintId, 0.5f);
    // Both texture keys are required. The test comes before the allocations, so leaving here has
    // nothing to free.
    if (!instance || !world || !paint.mbHasTexture1 || !paint.mbHasTexture2)
        return kPaintMaterialNone;
    auto* material = new cMaterialInfo;
    auto* set = new cMITextureSetData;
    const Zo::ResourceKey keys[2] = {paint.mTexture1, paint.mTexture2};
    for (uint32_t slot = 0; slot < 2; ++slot)
    {
        // A texture that cannot be fetched leaves a null in its slot, and the material is still
        // built and handed over; only a missing key stops the build.
        cTexture* texture = FetchTexture(keys[slot]);
        set->mSet.SetTexture(slot, texture);
        if (texture)
            texture->ReleaseUse(); // the set holds its own use
        set->mSet.SetSlotState0(slot, 1);
        set->mSet.SetSlotState1(slot, 2);
        set->mSet.SetSlotState2(slot, 2);
    }
    material->AddData(set);
    // Three groups of four floats: the first colour with shift A, the second colour with shift B,
    // then detail, gloss, scale and spare. The position is the only thing that identifies a value,
    // so the order must stay.
    const float data[12] = {colour1[0],   colour1[1],    colour1[2],   paint.mValueA, colour2[0],   colour2[1],
                            colour2[2],   paint.mValueB, paint.mDetail, paint.mGloss,  paint.mScale, paint.mSpare};
    material->AddData(FloatEntry(kMaterialEntryTextured, data, 12));
    return HandOver(material, world, instance, kind);
}

// Also callable directly, in which case the kind is not checked against the colour-only list. The
// paint may lack its list altogether; the defaults then fill in.
int32_t BuildColourMaterial(uint32_t paintId, const float colour1[3], const float colour2[3], IEditorModelWorld* world,
                            EditorInstance* instance, int32_t kind)
{
    if (!world || !instance)
        return kPaintMaterialNone;
    const PaintValues paint = ReadPaint(paintId, 0.0f);
    float shifted[3];
    // The larger shift value picks both the base colour and the factor that scales its distance
    // from mid grey. With A 0.5 and B 0.2 the first colour is used, and a component of 0.9 becomes
    // 0.4 * 0.5 + 0.5 = 0.7. A tie goes to the second colour; when both are 0, as for a paint
    // without them, the result is plain grey 0.5. Factors above 1 can push a component outside [0,
    // 1], as nothing clamps it.
    const bool fromFirst = paint.mValueB < paint.mValueA;
    const float* base = fromFirst ? colour1 : colour2;
    const float by = fromFirst ? paint.mValueA : paint.mValueB;
    for (int i = 0; i < 3; ++i)
        shifted[i] = (base[i] - 0.5f) * by + 0.5f;
    auto* material = new cMaterialInfo;
    const float data[8] = {colour1[0], colour1[1], colour1[2], paint.mGloss,
                           shifted[0], shifted[1], shifted[2], paint.mDetail};
    material->AddData(FloatEntry(kMaterialEntryColour, data, 8));
    const uint8_t flag = 0;
    material->AddData(new cMIDataBlock(kMaterialEntryFlag, 1, &flag));
    return HandOver(material, world, instance, kind);
}

void CollectPaintRegions(const cEditorRigblock* owner, IPaintRegionProvider* provider, tEditorVector<int32_t>* regions,
                         int32_t region)
{
    if (!regions)
        return;
    if (region != -1)
    {
        regions->push_back(region);
        return;
    }
    // Regions are appended to whatever the vector already holds, so the size from before the call,
    // not emptiness, tells whether the provider added any.
    const size_t before = regions->size();
    if (provider && owner)
        provider->AppendRegions(owner, *regions);
    if (regions->size() == before)
        regions->push_back(-1);
}

void ApplyAllModelPaints(cEditorModel* model)
{
    if (!model)
        return;
    // The list may hold null entries, which are passed over.
    for (cEditorRigblock* part : model->GetRigblocks())
        if (part)
            part->ApplyAllPaints();
}

int32_t ApplyChannelValues(EditorInstance* instance, IEditorModelWorld* world, const cPropertyList* list,
                           const sChannelArrays& arrays)
{
    if (!instance || !world || !list)
        return 0;
    uint32_t channelCount = 0, weightCount = 0, secondCount = 0;
    const uint32_t* channels = nullptr;
    const float* weights = nullptr;
    const float* seconds = nullptr;
    cPropertyList::GetArrayUInt32(list, arrays.mChannels, channelCount, channels);
    cPropertyList::GetArrayFloat(list, arrays.mWeights, weightCount, weights);
    cPropertyList::GetArrayFloat(list, arrays.mSeconds, secondCount, seconds);
    // Only the channels that all three arrays describe.
    const uint32_t count = std::min({channelCount, weightCount, secondCount});
    const int32_t instanceChannels = world->GetChannelCount(instance);
    int32_t applied = 0;
    for (uint32_t i = 0; i < count; ++i)
        for (int32_t c = 0; c < instanceChannels; ++c)
        {
            // Channels are matched by id, not position. Each break ends only the search for this
            // entry, so the first match on the instance is the one set and the next array entry
            // starts a new search.
            if (world->GetChannelId(instance, c) != channels[i])
                continue;
            float low = 0, high = 1;
            const bool ranged = world->GetChannelRange(instance, c, low, high);
            if (arrays.mbNeedRange && !ranged)
                break;
            world->SetChannelMode(instance, c, 3, 0.0f);
            const float weight = arrays.mbClamp ? std::clamp(weights[i], 0.0f, 1.0f) : weights[i];
            // The weight runs along the channel's range: low -1, high 1 and weight 0.75 give 0.5.
            // Without clamping, a weight outside [0, 1] lands beyond the range.
            world->SetChannelValue(instance, c, low + (high - low) * weight, 0.0f);
            // The second value is the channel's own setting, not a part of its value.
            world->SetChannelBlend(instance, c, arrays.mbZeroSecond ? 0.0f : seconds[i]);
            ++applied;
            break;
        }
    return applied;
}

int32_t ApplyChannelPresets(EditorInstance* instance, IEditorModelWorld* world, uint32_t blockInstanceId,
                            uint32_t blockGroupId, bool zeroSecond)
{
    if (!instance || !world)
        return 0;
    IBlockDataManager* blocks = GetBlockDataManager();
    cPropertyList* block = blocks ? blocks->FindPartList(blockInstanceId, blockGroupId) : nullptr;
    if (!block)
        return 0;
    int32_t applied = 0;
    for (const uint32_t id : kPresetIds)
    {
        // Only the presence of the id on the block matters here, not its value. The preset's data
        // comes from a separate list of the same id.
        if (!block->HasProperty(id))
            continue;
        cPropertyList* preset = FindPropertyList(id, kChannelPresetGroup);
        if (!preset)
            continue;
        sChannelArrays arrays{kPresetChannels, kPresetWeights, kPresetSeconds};
        arrays.mbZeroSecond = zeroSecond;
        // A channel set by two presets is counted twice, so the total can exceed the number of
        // distinct channels.
        applied += ApplyChannelValues(instance, world, preset, arrays);
        preset->Release();
    }
    block->Release();
    return applied;
}

void RandomizeSkinPaint(cEditorModel* model, IPaletteIterator* source, Zo::StdC::RandomLCG& random)
{
    if (!model)
        return;
    tEditorVector<uint32_t> lists[3];
    uint32_t type = 0, instance = 0;
    while (source && source->Next(type, instance))
    {
        if (type != kSwatchType)
            continue;
        cPropertyList* swatch = FindPropertyList(instance, kPaintPropertyGroup);
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        // A swatch counts only with exactly three keys, one per skin effect slot. The keys are
        // read through a pointer from the list, so the swatch is released after its last use.
        if (cPropertyList::GetArrayKey(swatch, kSwatchEffects, count, keys) && count == 3)
        {
            int32_t only = -1, set = 0;
            for (int32_t k = 0; k < 3; ++k)
                if (keys[k].mInstance != 0)
                {
                    only = k;
                    ++set;
                }
            // The position of the single key with an instance picks the slot: {0, X, 0} adds X to
            // the second list. Swatches that fill none or several positions are ignored.
            if (set == 1)
                lists[only].push_back(keys[only].mInstance);
        }
        if (swatch)
            swatch->Release();
    }
    for (int i = 0; i < 3; ++i)
    {
        // Cleared first, so a slot for which no swatch was found ends with effect 0 instead of
        // keeping its old one.
        model->SetSkinEffect(i, 0);
        // Drawn even for a slot that stays empty, so the draws do not depend on what the palette
        // offers.
        model->SetSkinEffectSeed(i, random.RandomLimit(10000));
        if (!lists[i].empty())
            model->SetSkinEffect(i, lists[i].front());
        float colour[3] = {1, 1, 1};
        if (i == 0)
        {
            // The float draws run on the same generator's state word.
            uint32_t state = random.GetState();
            const float u1 = Zo::StdC::RandomFloat(state);
            const float u2 = Zo::StdC::RandomFloat(state);
            // Written back so the seeds of the later slots continue after these two draws instead
            // of starting again from the old state.
            random.SetState(state);
            const float value = PaintCurve(u1);
            const float saturation = PaintCurve(u2);
            const float hue = RandomRange(0.0f, 360.0f);
            HueToRgb(colour, hue, saturation, value);
        }
        // The second and third colours are reset to white.
        model->SetSkinColor(i, colour[0], colour[1], colour[2]);
    }
}

// Squares the base once per bit of the exponent and multiplies in the squares whose bit is set:
// for n = 5 (binary 101) x and x^4 are used, so 2 gives 2 * 16 = 32. An exponent of 0 gives 1 for
// any x.
float RaiseToPower(float x, int32_t n)
{
    const bool negative = n < 0;
    // Negated as unsigned, because negating the smallest int32_t as a signed number would
    // overflow.
    uint32_t e = negative ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    float result = 1.0f;
    float base = x;
    while (e)
    {
        if (e & 1u)
            result *= base;
        base *= base;
        e >>= 1;
    }
    return negative ? 1.0f / result : result;
}

// A bell curve with its peak at u = 0.5. For u in [0, 1] it runs from about 0.42 at both ends to
// 0.85 in the middle, so random colours are never fully dark, grey or saturated.
float PaintCurve(float u)
{
    const float t = (u - 0.5f) * 1.5f;
    return std::exp(-(t * t)) - 0.15f;
}
