/*
 * Checks a creation model against a fixed table of tests and reports the failures as bits of a
 * result mask. ValidateModel builds a cValidationContext, walks kTests in order and runs the tests
 * whose bit the caller's mask holds; each test returns its failure bits, which replace the bits
 * its row owns. The context fetches the model type's list and each part list once and shares them
 * between the tests of a run. The Test functions near the end run one test through RunOne, with a
 * context of their own. InitValidationConfig fills the shared gConfig, from which the name and
 * part-count tests read their limits, so it has to run before their results mean anything.
 */
#include "editor/parts/ModelValidation.h"

#include "editor/model/EditorSingletons.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelTypePalettes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/resources/ResourceManager.h"
#include "bake/IBlockDataManager.h"
#include "sharing/IAssetMetadata.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace ModelRecordField;
using namespace ValidationReason;

// Row n belongs to bit n of a result, so a row inserted in the middle shifts the meaning of every
// later bit. The second number is the priority that FindTopValidationReason compares: bit 26 with
// 100 outranks all the others.
const ValidationReasonInfo kValidationReasons[kValidationReasonCount] = {
    {0x3106fe9b, 0}, {0x53371dff, 0}, {0xd87c7621, 0}, {0xcc15f723, 0}, {0x6a1e1cca, 0},   {0x74e889bf, 0},
    {0x8ec0f9b6, 8}, {0xf3915f1a, 0}, {0xed466ada, 0}, {0x86257ff9, 0}, {0x1f83d13c, 0},   {0x4aee3558, 0},
    {0x7fd1b365, 0}, {0x1cdaa322, 0}, {0xb2499a05, 9}, {0x129b2ca9, 8}, {0x4d523de8, 10},  {0xdaa477b6, 1},
    {0x90dd7c99, 0}, {0x6b242b79, 0}, {0xfa14571d, 1}, {0x7f35c647, 1}, {0x26087483, 1},   {0x26087482, 1},
    {0x26087481, 1}, {0x2346fe1c, 1}, {0xa42fc97d, 100}, {0x9503176b, 0},
};

namespace {

// Part list properties.
constexpr uint32_t kPartNoParentNeeded = 0x8e31d974;
constexpr uint32_t kPartParentNeeded = 0x06a96f17;
constexpr uint32_t kPartLimb = 0x4ff31eec;
constexpr uint32_t kPartLimbJoint = 0x6ff31f12;
constexpr uint32_t kPartMinScale = 0xf023ed73;
constexpr uint32_t kPartMaxScale = 0xf023ed79;
// These two replace the ordinary limits when the application property for the alternative scale is
// on, and only on a side where the part also has the ordinary limit.
constexpr uint32_t kPartAltMinScale = 0x0a7a6248;
constexpr uint32_t kPartAltMaxScale = 0x0a7a624d;
constexpr uint32_t kPartNotBudgeted = 0x02437197;
constexpr uint32_t kPartBudgetL = 0x51fa9dfa;
constexpr uint32_t kPartBudgetM = 0x3c652302;
constexpr uint32_t kPartBudgetH = 0x04460b63;
constexpr uint32_t kPartOutsideVolume = 0x0538a895;
// Model-type list properties.
constexpr uint32_t kTypeBudgetV = 0x04dbc51f;
constexpr uint32_t kTypeBudgetM = 0x9187aee3;
constexpr uint32_t kTypeBudgetL = 0x047c1d1b;
constexpr uint32_t kTypeBudgetU = 0x0684a675;
constexpr uint32_t kTypeBudgetCost = 0x066f72ae;
constexpr uint32_t kTypeUnpairedDouble = 0x300dd020;
constexpr uint32_t kTypeVolumeDiameter = 0x700db77d;
constexpr uint32_t kTypeVolumeTop = 0x2704959d;
constexpr uint32_t kTypeVolumeBottom = 0x44c7f29f;
constexpr uint32_t kTypeMinExtentX = 0x0538b032;
constexpr uint32_t kTypeMinExtentY = 0x0538b033;
constexpr uint32_t kTypeMinExtentZ = 0x0538b031;
constexpr uint32_t kTypeMinTop = 0x0538b034;

// About 0.0000153, added on both sides of the range so that a scale stored with a rounding error
// still passes. With a minimum of 1.0, a scale of 0.99999 passes and 0.9999 fails.
constexpr float kScaleSlack = 1.0f / 65536.0f;

ValidationConfig gConfig;

bool AppBool(uint32_t id)
{
    return AppPropertyList().GetBool(id);
}

// Selects the stricter rules: for these types limb chains are tested, and the body and part counts
// look at body parts instead of blocks.
bool IsCreatureType(uint32_t type)
{
    using namespace ModelType;
    switch (type)
    {
    case kTribeCreature:
    case kAnimalCreature:
    case kCivCreature:
    case kCell:
    case kAdventurerCreature:
    case kSpaceCreature: return true;
    default: return false;
    }
}

// A type outside this list passes the cost test without its configuration list being read.
bool HasCostLimit(uint32_t type)
{
    using namespace ModelType;
    switch (type)
    {
    case kVehicleMilitaryLand:
    case kVehicleMilitaryAir:
    case kVehicleMilitaryWater:
    case kVehicleEconomicLand:
    case kVehicleEconomicAir:
    case kVehicleEconomicWater:
    case kVehicleCulturalLand:
    case kVehicleCulturalAir:
    case kVehicleCulturalWater:
    case kVehicleColonyLand:
    case kVehicleColonyAir:
    case kVehicleColonyWater:
    case kVehicleHarvester:
    case kBuildingCityHall:
    case kBuildingFarm:
    case kBuildingHouse:
    case kBuildingFactory:
    case kBuildingEntertainment:
    case kUFO: return true;
    default: return false;
    }
}

// A bool property that is set and true.
bool Flag(const cPropertyList* list, uint32_t id)
{
    bool value = false;
    return cPropertyList::GetBool(list, id, value) && value;
}

// Works only because value starts as the fallback and the result of the read is ignored, so an
// absent property yields the fallback.
int32_t IntOr(const cPropertyList* list, uint32_t id, int32_t fallback)
{
    int32_t value = fallback;
    cPropertyList::GetInt32(list, id, value);
    return value;
}

float FloatOr(const cPropertyList* list, uint32_t id, float fallback)
{
    float value = fallback;
    cPropertyList::GetFloat(list, id, value);
    return value;
}

// What one validation run reads, fetched once: the model type's list and each block's part.
class cValidationContext
{
public:
    // Keeps a reference to the model, which must outlive the context and keep its number of
    // blocks. mCount has to stay declared ahead of mParts and mFetched, because members are
    // initialised in declaration order and both vectors take their size from it.
    explicit cValidationContext(const cEditorModelData& data)
        : mData(data), mCount(uint32_t(data.mBlocks.size())), mpBlocks(GetBlockDataManager()),
          mParts(mCount, nullptr), mFetched(mCount, false)
    {
    }
    // Gives back the one reference held for each list that was found. A copied context would
    // release them a second time, which is why copying is deleted.
    ~cValidationContext()
    {
        if (mpTypeList)
            mpTypeList->Release();
        for (cPropertyList* part : mParts)
            if (part)
                part->Release();
    }
    cValidationContext(const cValidationContext&) = delete;
    cValidationContext& operator=(const cValidationContext&) = delete;

    uint32_t Count() const { return mCount; }
    uint32_t ModelType() const { return mData.mHeader.GetU32(kModelType); }
    // Does no range check: an index taken from a record has to pass InList first.
    const ModelBlockRecord& Block(uint32_t i) const { return mData.mBlocks[i]; }
    // An index inside the block list (compared unsigned).
    bool InList(int32_t index) const { return uint32_t(index) < mCount; }
    // -1 stands for no parent. InList rejects it without a special case, since -1 read as unsigned
    // is 4294967295.
    int32_t Parent(uint32_t i) const { return Block(i).GetI32(kParentIndex); }
    int32_t Twin(uint32_t i) const { return Block(i).GetI32(kSymmetricIndex); }
    bool Asymmetric(uint32_t i) const { return Block(i).GetU8(kAsymmetric) != 0; }
    IBlockDataManager* Blocks() const { return mpBlocks; }

    // The returned list stays owned by the context, so callers must not release it. It is null
    // when the type has no list.
    cPropertyList* TypeList()
    {
        if (!mbTypeFetched)
        {
            // Set ahead of the lookup so that a failed lookup is remembered too and not repeated
            // by each later test.
            mbTypeFetched = true;
            const int32_t instance = MapModelTypeId(ModelType());
            IPropertyManager* manager = GetPropertyManager();
            cPropertyList* list = nullptr;
            if (instance != -1 && manager && manager->GetPropertyList(uint32_t(instance), kModelConfigurationGroup, list))
                mpTypeList = list;
        }
        return mpTypeList;
    }

    // The part list of block i (held by the context), null when it cannot be found.
    cPropertyList* Part(uint32_t i)
    {
        if (i >= mCount)
            return nullptr;
        // A separate flag is needed because a null entry in mParts may mean either not looked up
        // yet or looked up and not found.
        if (!mFetched[i])
        {
            mFetched[i] = true;
            if (mpBlocks)
                mParts[i] = mpBlocks->FindPartList(Block(i).GetU32(kBlockInstanceId), Block(i).GetU32(kBlockGroupId));
        }
        return mParts[i];
    }

private:
    const cEditorModelData& mData;
    uint32_t mCount;
    IBlockDataManager* mpBlocks;
    std::vector<cPropertyList*> mParts;
    std::vector<bool> mFetched;
    cPropertyList* mpTypeList = nullptr;
    bool mbTypeFetched = false;
};

// Each test returns the bits it fails with (0: passed).
uint32_t RunPartsExist(cValidationContext& context)
{
    // Comes first in kTests, so in a full run it also fills the part cache for the tests after it.
    // It stops at the first unknown part, and a model without blocks passes.
    for (uint32_t i = 0; i < context.Count(); ++i)
        if (!context.Part(i))
            return kPartsExist;
    return 0;
}

// Every paint a block counts must have a nonzero id and a list in the paint group. The model type
// can switch the test off, but a type without a list fails.
uint32_t RunPaints(cValidationContext& context)
{
    cPropertyList* type = context.TypeList();
    if (!type)
        return kPaints;
    if (Flag(type, ValidationProperty::kPaintsUnchecked))
        return 0;
    IBlockDataManager* blocks = context.Blocks();
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        const ModelBlockRecord& block = context.Block(i);
        // The stored count comes from the model data and may be too large; the clamp keeps the
        // reads inside the record's paint ids, which lie 4 bytes apart.
        const uint32_t count = std::min(block.GetU32(kPaintCount), kMaxPaints);
        for (uint32_t p = 0; p < count; ++p)
        {
            const uint32_t id = block.GetU32(kPaintIds + 4 * p);
            if (id == 0)
                return kPaints;
            cPropertyList* paint = blocks ? blocks->FindPartList(id, kPaintGroup) : nullptr;
            if (!paint)
                return kPaints;
            // Paint lists are not kept in the context, so the reference is given back here, once
            // per paint.
            paint->Release();
        }
    }
    return 0;
}

// Twin links must point at each other: if block 2 names block 5, block 5 must name block 2. Here
// -1 means no twin, while any other index outside the list is a failure.
uint32_t RunMutualTwins(cValidationContext& context)
{
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        const int32_t twin = context.Twin(i);
        if (twin == -1)
            continue;
        // The range test must stand first, because the second half uses twin as an index.
        if (!context.InList(twin) || context.Twin(uint32_t(twin)) != int32_t(i))
            return kMutualTwins;
    }
    return 0;
}

// Checks two things for each block: that a part which needs a parent has one, and that the two
// halves of a symmetric pair hang on matching parents.
uint32_t RunParentLinks(cValidationContext& context)
{
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        cPropertyList* part = context.Part(i);
        if (!part)
            return kParentLinks;
        // Both flags start as true, so a part with neither property passes without a parent. One
        // is demanded only when the first flag is explicitly false and the second is true or
        // absent.
        bool noParentNeeded = true;
        bool parentNeeded = true;
        cPropertyList::GetBool(part, kPartNoParentNeeded, noParentNeeded);
        cPropertyList::GetBool(part, kPartParentNeeded, parentNeeded);
        const int32_t parent = context.Parent(i);
        if (!noParentNeeded && parentNeeded && !context.InList(parent))
            return kParentLinks;
        const int32_t twin = context.Twin(i);
        // Unlike in RunMutualTwins, any twin index outside the list, not just -1, simply ends the
        // check of this block.
        if (!context.InList(twin))
            continue;
        if (context.Twin(uint32_t(twin)) != int32_t(i))
            return kParentLinks;
        const int32_t twinParent = context.Parent(uint32_t(twin));
        // The pair may share one parent or hang on two parents that are twins. With block 3 on
        // parent 1 and its twin 4 on parent 2, block 3 passes if block 2 names 1 as its twin.
        // Asymmetric blocks are exempt, and so is a block whose twin has no parent in the list.
        if (context.InList(twinParent) && !context.Asymmetric(i) && parent != twinParent &&
            parent != context.Twin(uint32_t(twinParent)))
            return kParentLinks;
    }
    return 0;
}

// A limb must hang on a body part or on a limb that is a joint, and a joint must have a further
// limb below it. Body, joint, joint, plain limb is a complete chain; one that ends at a joint
// fails, and so does a limb attached to a plain limb.
uint32_t RunLimbChains(cValidationContext& context)
{
    if (!IsCreatureType(context.ModelType()))
        return 0;
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        cPropertyList* part = context.Part(i);
        if (!part)
            return kLimbChains;
        if (!Flag(part, kPartLimb))
            continue;
        const int32_t parent = context.Parent(i);
        cPropertyList* parentPart = context.InList(parent) ? context.Part(uint32_t(parent)) : nullptr;
        if (!parentPart)
            return kLimbChains;
        if (!Flag(parentPart, ValidationProperty::kIsBody) &&
            !(Flag(parentPart, kPartLimb) && Flag(parentPart, kPartLimbJoint)))
            return kLimbChains;
        if (!Flag(part, kPartLimbJoint))
            continue;
        // Searches the whole block list, since nothing here relies on children being stored after
        // their parent. One limb among the children is enough.
        bool continued = false;
        for (uint32_t child = 0; child < context.Count() && !continued; ++child)
            if (context.Parent(child) == int32_t(i))
                continued = Flag(context.Part(child), kPartLimb);
        if (!continued)
            return kLimbChains;
    }
    return 0;
}

// Each side is tested only if the part has the ordinary limit for it, so a part with neither limit
// accepts any scale.
uint32_t RunScaleRange(cValidationContext& context)
{
    const bool alternative = AppBool(ValidationProperty::kAppAlternativeScale);
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        cPropertyList* part = context.Part(i);
        if (!part)
            return kScaleRange;
        const float scale = context.Block(i).GetF32(kScale);
        float limit = 0;
        if (cPropertyList::GetFloat(part, kPartMinScale, limit))
        {
            // limit already holds the ordinary value, which stays in force when the part has no
            // alternative one.
            if (alternative)
                cPropertyList::GetFloat(part, kPartAltMinScale, limit);
            // Written so that a scale that is not a number fails as well.
            if (!(scale >= limit - kScaleSlack))
                return kScaleRange;
        }
        if (cPropertyList::GetFloat(part, kPartMaxScale, limit))
        {
            if (alternative)
                cPropertyList::GetFloat(part, kPartAltMaxScale, limit);
            if (!(scale <= limit + kScaleSlack))
                return kScaleRange;
        }
    }
    return 0;
}

// Only the presence of the key counts. Its value is dropped, and whether the palette it names has
// any pages is not looked at.
uint32_t RunPaletteKey(cValidationContext& context, uint32_t property, uint32_t reason)
{
    Zo::ResourceKey key;
    return cPropertyList::GetKey(context.TypeList(), property, key) ? 0 : reason;
}

// For the creature types: the number of body parts (every part must be known, else -1).
int64_t CountBodyParts(cValidationContext& context)
{
    int64_t bodies = 0;
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        cPropertyList* part = context.Part(i);
        // One unknown part makes the whole count unusable; the -1 then fails the "> 1" comparison
        // in both callers.
        if (!part)
            return -1;
        if (Flag(part, ValidationProperty::kIsBody))
            ++bodies;
    }
    return bodies;
}

// Creature types need at least two body parts, so a single one fails. Any other type needs just
// one block of any kind.
uint32_t RunBodyCount(cValidationContext& context)
{
    if (IsCreatureType(context.ModelType()))
        return CountBodyParts(context) > 1 ? 0 : kBodyCount;
    return context.Count() >= 1 ? 0 : kBodyCount;
}

// The configured minimum applies only to types that are not creatures. Comparing in 64 signed bits
// keeps a negative minimum from turning into a huge unsigned number; with one, every model passes.
uint32_t RunPartCount(cValidationContext& context)
{
    if (IsCreatureType(context.ModelType()))
        return CountBodyParts(context) > 1 ? 0 : kPartCount;
    return int64_t(context.Count()) >= int64_t(gConfig.mMinimumPartCount) ? 0 : kPartCount;
}

// Adds up five separate amounts over all budgeted parts and fails when one exceeds its limit. The
// limits come from the model type's list, the amounts from the part lists and the block data
// manager.
uint32_t RunBudgets(cValidationContext& context)
{
    cPropertyList* type = context.TypeList();
    if (!type)
        return kBudget;
    // An absent integer limit means no limit.
    const int32_t limitV = IntOr(type, kTypeBudgetV, -1);
    const int32_t limitM = IntOr(type, kTypeBudgetM, -1);
    const int32_t limitL = IntOr(type, kTypeBudgetL, -1);
    const int32_t limitU = IntOr(type, kTypeBudgetU, -1);
    // For the cost, a limit of 0 or less means no limit, so the absent value is 0 here and not -1
    // as for the integers.
    const float limitCost = FloatOr(type, kTypeBudgetCost, 0.0f);
    const bool unpairedDouble = Flag(type, kTypeUnpairedDouble);
    IBlockDataManager* blocks = context.Blocks();
    // 64-bit sums, so that adding many 32-bit part values, doubled or not, cannot overflow.
    int64_t sumL = 0, sumM = 0, sumV = 0, sumU = 0;
    double sumCost = 0;
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        cPropertyList* part = context.Part(i);
        if (!part)
            return kBudget;
        // Such a part adds to none of the sums, not even to the plain part count in sumU.
        if (Flag(part, kPartNotBudgeted))
            continue;
        int64_t l = IntOr(part, kPartBudgetL, 0);
        int64_t m = IntOr(part, kPartBudgetM, 0);
        // A part weighs 1 here unless its property is exactly 2; a part without the property reads
        // as 0 and so counts.
        int64_t v = IntOr(part, kPartBudgetH, 0) != 2 ? 1 : 0;
        int64_t u = 1;
        double cost = blocks ? blocks->GetPartCost(part) : 0.0;
        // If the type asks for it, a part that is no body, has no twin and is not marked
        // asymmetric counts as though its mirror image were there. One with l 3, m 2, v 1 and cost
        // 50 adds 6, 4, 2 and 100, and 2 to sumU.
        if (unpairedDouble && !Flag(part, ValidationProperty::kIsBody) && context.Twin(i) == -1 &&
            !context.Asymmetric(i))
        {
            l *= 2;
            m *= 2;
            v *= 2;
            cost *= 2;
            u = 2;
        }
        sumL += l;
        sumM += m;
        sumV += v;
        sumU += u;
        sumCost += cost;
    }
    // Each sum is compared with its own limit, and only when that limit is set.
    if (limitV != -1 && sumV > limitV)
        return kBudget;
    if (limitL != -1 && sumL > limitL)
        return kBudget;
    if (limitM != -1 && sumM > limitM)
        return kBudget;
    if (limitCost > 0 && sumCost > double(limitCost))
        return kBudget;
    // Here 0 as well as -1 means no limit, whereas a limit of 0 for the V, L and M sums is a real
    // one that allows nothing.
    if (float(limitU) > 0 && double(sumU) > double(float(limitU)))
        return kBudget;
    return 0;
}

// Always returns kName together with the detail bit, so a caller that tests kName alone still sees
// the failure.
uint32_t NameFailure(const std::u16string& name)
{
    if (name.empty())
        return kName | kNameEmpty;
    // Only the first 256 characters are looked at; a forbidden one at index 256 or later does not
    // fail the name.
    const size_t examined = std::min<size_t>(name.size(), 256);
    for (size_t i = 0; i < examined; ++i)
        if (!IsNameCharAllowed(name[i]))
            return kName | kNameForbidden;
    return 0;
}

// The name is not in the model data. It is read from the metadata resource whose key is the
// model's own with the type exchanged. Without that resource the test fails with kName alone, with
// no detail bit.
uint32_t RunName(cValidationContext& context, const cEditorModelData& data)
{
    (void)context;
    ResourceManager* resources = ResourceManager::Get();
    Zo::ResourceKey key = data.GetResourceKey();
    key.mType = kAssetMetadataType;
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource(key, &object) || !object)
        return kName;
    IAssetMetadata* metadata = dynamic_cast<IAssetMetadata*>(object);
    const char16_t* name = metadata ? metadata->GetName() : nullptr;
    // A null name is treated as an empty one and gets the empty-name bit. The check must finish
    // before Release, since name is a bare pointer obtained from the metadata.
    const uint32_t failure = metadata ? NameFailure(name ? name : u"") : kName;
    object->Release();
    return failure;
}

// Each block's position must lie in an upright cylinder around the z axis, between bottom and top.
// Only the position counts, so a large part may reach outside.
uint32_t RunPlacementVolume(cValidationContext& context)
{
    cPropertyList* type = context.TypeList();
    if (!type)
        return kPlacementVolume;
    const float diameter = FloatOr(type, kTypeVolumeDiameter, 0.0f);
    const float top = FloatOr(type, kTypeVolumeTop, 0.0f);
    const float bottom = FloatOr(type, kTypeVolumeBottom, 0.0f);
    // Limits missing from the type's list are 0, which leaves only the origin as a valid position
    // for parts that are not exempt.
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        cPropertyList* part = context.Part(i);
        if (!part)
            return kPlacementVolume;
        if (Flag(part, kPartOutsideVolume))
            continue;
        const ModelBlockRecord& block = context.Block(i);
        const float x = block.GetF32(kPosition), y = block.GetF32(kPosition + 4), z = block.GetF32(kPosition + 8);
        // Negated like the scale test, so that a coordinate that is not a number fails.
        if (!(z >= bottom && z <= top))
            return kPlacementVolume;
        // With a diameter of 4 the radius is 2: x 1, y 1 is 1.41 from the axis and passes, while x
        // 2, y 1 is 2.24 away and fails.
        if (!(std::sqrt(x * x + y * y) <= diameter * 0.5f))
            return kPlacementVolume;
    }
    return 0;
}

// The box of block i under its scale, position and rotation (user orientation times base
// orientation, row vectors), as minimum and maximum corners; false when the part's box is not
// known.
bool TransformedPartBox(cValidationContext& context, uint32_t i, float out[6])
{
    const ModelBlockRecord& block = context.Block(i);
    float weights[kMaxHandles];
    // Clamped so that a count from the model data cannot run past the local weights array.
    const uint32_t count = std::min(block.GetU32(kHandleCount), kMaxHandles);
    for (uint32_t h = 0; h < count; ++h)
        weights[h] = block.GetF32(kHandleWeights + 4 * h);
    float box[6];
    // The block manager is used without a null check here; RunSize calls this function only when
    // there is one.
    if (!context.Blocks()->GetPartBounds(block.GetU32(kBlockInstanceId), block.GetU32(kBlockGroupId), weights,
                                         int32_t(count), box))
        return false;
    float user[9], base[9], rotation[9];
    for (int k = 0; k < 9; ++k)
    {
        user[k] = block.GetF32(kUserOrientation + 4 * uint32_t(k));
        base[k] = block.GetF32(kOrientation + 4 * uint32_t(k));
    }
    // Matrix product user times base. With row vectors this turns a point by the user orientation
    // first and by the base orientation second; swapping the factors would change the result.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[r * 3 + c] = user[r * 3] * base[c] + user[r * 3 + 1] * base[3 + c] + user[r * 3 + 2] * base[6 + c];
    const float scale = block.GetF32(kScale);
    const float position[3] = {block.GetF32(kPosition), block.GetF32(kPosition + 4), block.GetF32(kPosition + 8)};
    // Starts with an inverted box, so the first corner sets both the minimum and the maximum.
    for (int a = 0; a < 3; ++a)
    {
        out[a] = std::numeric_limits<float>::infinity();
        out[3 + a] = -std::numeric_limits<float>::infinity();
    }
    // The three bits of corner choose minimum or maximum per axis: corner 5, binary 101, takes
    // maximum x, minimum y and maximum z. All eight are needed because after a rotation any of
    // them can be the outermost.
    for (int corner = 0; corner < 8; ++corner)
    {
        const float p[3] = {box[(corner & 1) ? 3 : 0], box[(corner & 2) ? 4 : 1], box[(corner & 4) ? 5 : 2]};
        for (int c = 0; c < 3; ++c)
        {
            const float value =
                position[c] + scale * (p[0] * rotation[c] + p[1] * rotation[3 + c] + p[2] * rotation[6 + c]);
            out[c] = std::min(out[c], value);
            out[3 + c] = std::max(out[3 + c], value);
        }
    }
    return true;
}

// Joins the boxes of all blocks and requires that the model reaches a minimum height and is wide
// enough on each axis. Only the first shortfall is reported, the height before x, y and z.
uint32_t RunSize(cValidationContext& context)
{
    cPropertyList* type = context.TypeList();
    if (!type)
        return kSize;
    // An empty model has no box to measure, so it fails with every size bit at once.
    if (context.Count() == 0)
        return kSizeAll;
    const float minimum[3] = {FloatOr(type, kTypeMinExtentX, 0.0f), FloatOr(type, kTypeMinExtentY, 0.0f),
                              FloatOr(type, kTypeMinExtentZ, 0.0f)};
    const float minimumTop = FloatOr(type, kTypeMinTop, 0.0f);
    float bounds[6] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    bool everyBox = context.Blocks() != nullptr;
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        if (!context.Part(i))
            return kSize;
        float box[6];
        if (!everyBox || !TransformedPartBox(context, i, box))
        {
            // One unknown box makes the joined box meaningless, so measuring stops for good. The
            // loop still goes on, because an unknown part further down must fail the test.
            everyBox = false;
            continue;
        }
        for (int a = 0; a < 3; ++a)
        {
            bounds[a] = std::min(bounds[a], box[a]);
            bounds[3 + a] = std::max(bounds[3 + a], box[3 + a]);
        }
    }
    // Without all the boxes no size can be judged, and the test passes.
    if (!everyBox)
        return 0;
    // bounds[5] is the highest z of the whole model, measured from the origin and not from its
    // lowest point.
    if (minimumTop > bounds[5])
        return kSize | kTopTooLow;
    const uint32_t axisBits[3] = {kNarrowX, kNarrowY, kShortZ};
    // If x runs from -0.2 to 0.3, the extent is 0.5, and a minimum of 1 gives kNarrowX.
    for (int a = 0; a < 3; ++a)
        if (minimum[a] > std::fabs(bounds[3 + a] - bounds[a]))
            return kSize | axisBits[a];
    return 0;
}

// Each half of a twin pair adds half its cost, so a pair costs as much as one part: a pair at 100
// plus a single part at 30 gives 130. Parts without an integer cost add nothing.
float ModelCost(cValidationContext& context)
{
    float cost = 0;
    for (uint32_t i = 0; i < context.Count(); ++i)
    {
        int32_t partCost = 0;
        if (!cPropertyList::GetInt32(context.Part(i), ValidationProperty::kPartCost, partCost))
            continue;
        cost += float(partCost) * (context.InList(context.Twin(i)) ? 0.5f : 1.0f);
    }
    return cost;
}

// An absent limit reads as 0, so for a type with a cost limit but no such property only a model
// that costs nothing passes. A cost equal to the limit is allowed.
uint32_t RunCost(cValidationContext& context)
{
    if (!HasCostLimit(context.ModelType()))
        return 0;
    const int32_t limit = IntOr(context.TypeList(), ValidationProperty::kCostLimit, 0);
    return ModelCost(context) <= float(limit) ? 0 : kCost;
}

// Names the tests for Run and RunOne. A new one needs a case in Run and a row in kTests; the
// running order is that of the rows, not of these names.
enum class Test
{
    PartsExist,
    Paints,
    MutualTwins,
    ParentLinks,
    LimbChains,
    ScaleRange,
    PartsPalette,
    PaintPalette,
    BodyCount,
    PartCount,
    Budgets,
    Name,
    PlacementVolume,
    Size,
    Cost,
};

// mRequest and mBits differ for the name and size tests: the caller asks with the main bit alone,
// while the detail bits are cleared and set along with it.
struct TestRow
{
    Test mTest;
    uint32_t mRequest; // the mask bit that asks for the test
    uint32_t mBits;    // the bits it sets or clears
};

// The order of the run.
constexpr TestRow kTests[] = {
    {Test::PartsExist, kPartsExist, kPartsExist},
    {Test::Paints, kPaints, kPaints},
    {Test::MutualTwins, kMutualTwins, kMutualTwins},
    {Test::ParentLinks, kParentLinks, kParentLinks},
    {Test::LimbChains, kLimbChains, kLimbChains},
    {Test::ScaleRange, kScaleRange, kScaleRange},
    {Test::PartsPalette, kPartsPalette, kPartsPalette},
    {Test::PaintPalette, kPaintPalette, kPaintPalette},
    {Test::BodyCount, kBodyCount, kBodyCount},
    {Test::PartCount, kPartCount, kPartCount},
    {Test::Budgets, kBudget, kBudget},
    {Test::Name, kName, kNameAll},
    {Test::PlacementVolume, kPlacementVolume, kPlacementVolume},
    {Test::Size, kSize, kSizeAll},
    {Test::Cost, kCost, kCost},
};

uint32_t Run(Test test, cValidationContext& context, const cEditorModelData& data)
{
    switch (test)
    {
    case Test::PartsExist: return RunPartsExist(context);
    case Test::Paints: return RunPaints(context);
    case Test::MutualTwins: return RunMutualTwins(context);
    case Test::ParentLinks: return RunParentLinks(context);
    case Test::LimbChains: return RunLimbChains(context);
    case Test::ScaleRange: return RunScaleRange(context);
    case Test::PartsPalette: return RunPaletteKey(context, ValidationProperty::kPartsPaletteKey, kPartsPalette);
    case Test::PaintPalette: return RunPaletteKey(context, ValidationProperty::kPaintPaletteKey, kPaintPalette);
    case Test::BodyCount: return RunBodyCount(context);
    case Test::PartCount: return RunPartCount(context);
    case Test::Budgets: return RunBudgets(context);
    case Test::Name: return RunName(context, data);
    case Test::PlacementVolume: return RunPlacementVolume(context);
    case Test::Size: return RunSize(context);
    case Test::Cost: return RunCost(context);
    }
    // Reached only by a value without a case, which then counts as passed.
    return 0;
}

// Runs a single test regardless of any mask and of the application's validation switch. result is
// optional and updated in place: only the bits of the test's row change, so several calls can
// collect their failures in one word.
bool RunOne(Test test, const cEditorModelData& data, uint32_t* result)
{
    for (const TestRow& row : kTests)
        if (row.mTest == test)
        {
            cValidationContext context(data);
            const uint32_t failed = Run(test, context, data);
            if (result)
                *result = (*result & ~row.mBits) | failed;
            return failed == 0;
        }
    return true;
}

// Adds the detail bits that go with a reason and the bit of every category.
void CompleteMask(ValidationMask& mask)
{
    // The failures of the tests behind bits 4 and 9 carry more specific bits. A mask read from a
    // list may name only the main bit, and comparing it with a result would miss the details
    // without this step.
    if (mask.Test(4))
    {
        mask.Set(20);
        mask.Set(21);
    }
    if (mask.Test(9))
        for (uint32_t bit = 22; bit <= 25; ++bit)
            mask.Set(bit);
    // Set without a condition, so even a mask read from a missing or empty property holds this
    // bit.
    mask.Set(26);
}

// The property is an array of bit numbers, in which -1 stands for the whole editable mask when one
// is passed. With 3, -1 and 200 the mask gets bit 3 and the editable bits, and 200 is ignored as
// out of range.
ValidationMask ReadMask(const cPropertyList* list, uint32_t id, const ValidationMask* editable)
{
    ValidationMask mask;
    uint32_t count = 0;
    const int32_t* numbers = nullptr;
    if (cPropertyList::GetArrayInt32(list, id, count, numbers) && numbers)
        for (uint32_t i = 0; i < count; ++i)
        {
            if (numbers[i] >= 0 && numbers[i] < 128)
                mask.Set(uint32_t(numbers[i]));
            else if (numbers[i] == -1 && editable)
                mask |= *editable;
        }
    CompleteMask(mask);
    return mask;
}

} // namespace

const ValidationConfig& GetValidationConfig()
{
    return gConfig;
}

// Replaces the whole configuration, mbDone included, so that InitValidationConfig can run again.
// The palette maps are not touched.
void ResetValidationConfig()
{
    gConfig = ValidationConfig();
}

void InitValidationConfig()
{
    // Keeps a repeated call from appending the two characters again and from reloading the
    // palettes.
    if (gConfig.mbDone)
        return;
    cPropertyList* list = nullptr;
    IPropertyManager* manager = GetPropertyManager();
    // Without the list the function goes on: the minimum part count keeps its default and each
    // mask holds only what CompleteMask adds.
    if (manager && !manager->GetPropertyList(ValidationProperty::kConfigInstance, 0, list))
        list = nullptr;
    if (list)
    {
        cPropertyList::GetInt32(list, ValidationProperty::kMinimumPartCount, gConfig.mMinimumPartCount);
        cPropertyList::GetString16(list, ValidationProperty::kForbiddenCharacters, gConfig.mForbiddenCharacters);
    }
    // A name may never hold these, whatever the configuration says.
    gConfig.mForbiddenCharacters.push_back(u'"');
    gConfig.mForbiddenCharacters.push_back(u'#');
    // Must be read first, because the playable and warning masks can include it through -1. The
    // ignore and loadable masks get no editable mask, so a -1 in them has no effect.
    gConfig.mEditable = ReadMask(list, ValidationProperty::kEditableMask, nullptr);
    gConfig.mPlayable = ReadMask(list, ValidationProperty::kPlayableMask, &gConfig.mEditable);
    gConfig.mWarning = ReadMask(list, ValidationProperty::kWarningMask, &gConfig.mEditable);
    gConfig.mIgnore = ReadMask(list, ValidationProperty::kIgnoreMask, nullptr);
    gConfig.mLoadable = ReadMask(list, ValidationProperty::kLoadableMask, nullptr);
    // The list can go only after the last ReadMask, which reads arrays through pointers obtained
    // from it.
    if (list)
        list->Release();
    for (uint32_t& word : gConfig.mAllTests.mWords)
        word = 0xFFFFFFFFu;
    // The name test is left out of the full set, so a caller using mAllTests has to add kName to
    // have the name checked.
    gConfig.mAllTests.mWords[0] &= ~kName;
    LoadAllTypePalettes();
    gConfig.mbDone = true;
}

// Returns an untouched result when validation is switched off. With stopAtFirst the remaining
// tests do not run and their bits stay clear, so a clear bit then does not show that its test
// passed.
ValidationResult ValidateModel(const cEditorModelData& data, const ValidationMask& mask, bool stopAtFirst)
{
    ValidationResult result;
    if (AppBool(ValidationProperty::kAppValidationOff))
        return result;
    cValidationContext context(data);
    for (const TestRow& row : kTests)
    {
        // Requests are read from the first mask word only; bits in the other words start no test.
        if (!(mask.mWords[0] & row.mRequest))
            continue;
        const uint32_t failed = Run(row.mTest, context, data);
        result.mWords[0] = (result.mWords[0] & ~row.mBits) | failed;
        if (failed && stopAtFirst)
            break;
    }
    return result;
}

void ComputeModelValidation(ValidationResult& out, const cEditorModelData& data, const ValidationMask& mask)
{
    out = ValidateModel(data, mask, false);
}

// Considers only reasons set in both result and mask. With bits 14, 16 and 20 set, their
// priorities 9, 10 and 1 make it 16. The strict comparison lets the lowest bit win a tie: 6 wins
// over 15, both at 8.
uint32_t FindTopValidationReason(const ValidationResult& result, const ValidationMask& mask)
{
    uint32_t best = kValidationReasonCount;
    for (uint32_t bit = 0; bit < kValidationReasonCount; ++bit)
        if (result.Test(bit) && mask.Test(bit) &&
            (best == kValidationReasonCount || kValidationReasons[bit].mPriority > kValidationReasons[best].mPriority))
            best = bit;
    // With no common reason this is kValidationReasonCount, which is one past the table and must
    // be checked before it is used as an index.
    return best;
}

// True when none of the failures matters to the given mask, even though the result may hold
// others.
bool ValidationMasksDisjoint(const ValidationResult& result, const ValidationMask& mask)
{
    return !result.Shares(mask);
}

// Judges one 16-bit unit at a time against the configured characters; the quote and number signs
// are among them only once InitValidationConfig has run.
bool IsNameCharAllowed(char16_t character)
{
    return gConfig.mForbiddenCharacters.find(character) == std::u16string::npos;
}

// Checks a bare string, for instance one not stored with a model yet, by the same rules as the
// name test. In flags only the name bits are replaced.
bool IsValidModelName(const std::u16string& name, uint32_t* flags)
{
    const uint32_t failed = NameFailure(name);
    if (flags)
        *flags = (*flags & ~kNameAll) | failed;
    return failed == 0;
}

// Gives the cost for any model type, also for those that HasCostLimit leaves out.
float GetModelCost(const cEditorModelData& data)
{
    cValidationContext context(data);
    return ModelCost(context);
}

bool IsModelCostWithin(const cEditorModelData& data, int32_t limit)
{
    return GetModelCost(data) <= float(limit);
}

// Looks the part up anew on each call. As with the lists cValidationContext holds, the caller gets
// a reference and has to release it; null means a bad index, no block manager or an unknown part.
cPropertyList* GetBlockPart(uint32_t blockIndex, const cEditorModelData& data)
{
    if (blockIndex >= data.mBlocks.size())
        return nullptr;
    IBlockDataManager* blocks = GetBlockDataManager();
    if (!blocks)
        return nullptr;
    const ModelBlockRecord& block = data.mBlocks[blockIndex];
    return blocks->FindPartList(block.GetU32(kBlockInstanceId), block.GetU32(kBlockGroupId));
}

// These wrappers return true when the model passes. Each call fetches its lists afresh, so
// ValidateModel is the cheaper way to run several tests on one model.
bool TestPartsExist(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::PartsExist, data, result); }
bool TestPaints(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::Paints, data, result); }
bool TestMutualTwins(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::MutualTwins, data, result); }
bool TestParentLinks(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::ParentLinks, data, result); }
bool TestLimbChains(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::LimbChains, data, result); }
bool TestScaleRange(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::ScaleRange, data, result); }
bool TestPartsPalette(const cEditorModelData& data, uint32_t* result)
{
    return RunOne(Test::PartsPalette, data, result);
}
bool TestPaintPalette(const cEditorModelData& data, uint32_t* result)
{
    return RunOne(Test::PaintPalette, data, result);
}
bool TestBodyCount(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::BodyCount, data, result); }
bool TestPartCount(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::PartCount, data, result); }
bool TestBudgets(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::Budgets, data, result); }
bool TestName(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::Name, data, result); }
bool TestPlacementVolume(const cEditorModelData& data, uint32_t* result)
{
    return RunOne(Test::PlacementVolume, data, result);
}
bool TestSize(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::Size, data, result); }
bool TestCost(const cEditorModelData& data, uint32_t* result) { return RunOne(Test::Cost, data, result); }
