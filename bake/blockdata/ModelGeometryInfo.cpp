/*
 * Merges a template into the model's property list, then writes over it what the model's parts
 * yield. WriteModelGeometryInfo drives the work: one pass over the parts collects boxes, keys,
 * transforms, flags and a class value, a second pass over the boxes picks the large ones, and the
 * results are stored at the end. WriteCapabilitySums and WriteKindDefault must run after the merge
 * because they test what the list already holds. Arrays that stay empty are not written, which
 * leaves a template's value in place.
 */
#include "bake/blockdata/ModelGeometryInfo.h"

#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/CreatureSizeProperties.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyValues.h"
#include "graphics/core/maths/Transform.h"

#include <algorithm>
#include <cstring>

namespace BlockData {
namespace {

uint32_t Hash(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}


// Takes the array by value, so the turning and scaling below leave the caller's transforms as they
// were.
void StoreTransforms(cPropertyList& list, uint32_t id, std::vector<Transform> transforms, float modelScale,
                     bool turnAgain)
{
    if (transforms.empty())
        return;
    for (Transform& t : transforms)
    {
        if (turnAgain)
            TurnAboutZ(t);
        // Position and scale grow together, so a part keeps its proportions: with modelScale 2,
        // position (1, 0, 3) and scale 0.5 become (2, 0, 6) and 1.
        for (float& p : t.mPosition)
            p *= modelScale;
        t.mScale *= modelScale;
        t.mFlags |= Transform::kFlagScale | Transform::kFlagPosition;
    }
    cPropertyList::SetArrayTransform(&list, id, uint32_t(transforms.size()), transforms.data());
}

bool HasValue(const cPropertyList& list, uint32_t id)
{
    return list.HasProperty(id);
}

} // namespace

// Maps position (1, 2, 3) to (-1, -2, 3). Only signs change, so nothing is rounded and a second
// call restores the first values.
void TurnAboutZ(Transform& t)
{
    t.mPosition[0] = -t.mPosition[0];
    t.mPosition[1] = -t.mPosition[1];
    for (int i = 0; i < 6; ++i)
        t.mRotation.m[i] = -t.mRotation.m[i];
    t.mFlags |= Transform::kFlagRotation | Transform::kFlagPosition;
}

// A result of 0 makes WriteRepresentative leave kGeoClass as it is.
uint32_t VehicleClassDefault(uint32_t modelType)
{
    for (const char* name : {"VehicleMilitaryWater", "VehicleEconomicWater", "VehicleCulturalWater", "VehicleColonyWater"})
        if (modelType == Hash(name))
            return 0xE46C5A92u;
    if (modelType == 0x98E03C0Du)
        return 0xAEF56391u;
    for (const char* name : {"VehicleMilitaryAir", "VehicleCulturalAir", "VehicleEconomicAir", "VehicleColonyAir"})
        if (modelType == Hash(name))
            return 0xAEF56391u;
    for (const char* name :
         {"VehicleMilitaryLand", "VehicleEconomicLand", "VehicleHarvester", "VehicleCulturalLand", "VehicleColonyLand"})
        if (modelType == Hash(name))
            return 0xE93193FEu;
    return 0;
}

// All three sums must already be in the list, for example from the merged template; if one is
// missing, nothing is written. Their old values are replaced, not added to.
bool WriteCapabilitySums(cPropertyList& list, const std::vector<std::pair<uint32_t, float>>& values)
{
    if (!HasValue(list, kGeoSums[0]) || !HasValue(list, kGeoSums[1]) || !HasValue(list, kGeoSums[2]))
        return false;
    float sums[3] = {0, 0, 0};
    // Several ids can feed one sum: 0x11B78A72 with 3 and 0x06329468 with 2 give 0.3 + 0.2 = 0.5
    // in sums[1]. Ids not named here are ignored.
    for (const auto& [id, value] : values)
    {
        if (id == 0x11B78A70u)
            sums[0] += value * 0.1f;
        else if (id == 0x11B78A71u)
            sums[2] += value * 0.1f;
        else if (id == 0x11B78A72u || id == 0x06329468u || id == 0x06329469u || id == 0x0632946Au)
            sums[1] += value * 0.1f;
    }
    for (int i = 0; i < 3; ++i)
        list.SetProperty(kGeoSums[i], ZoVariant(sums[i]));
    return true;
}

bool WriteRepresentative(cPropertyList& list, bool have, uint32_t value, float factor, uint32_t modelType)
{
    if (have)
    {
        list.SetProperty(kGeoClass, ZoVariant(value));
        list.SetProperty(kGeoClassScale, ZoVariant(factor));
        return true;
    }
    list.SetProperty(kGeoClassScale, ZoVariant(int32_t(1)));
    const uint32_t fallback = VehicleClassDefault(modelType);
    if (fallback)
        list.SetProperty(kGeoClass, ZoVariant(fallback));
    return fallback != 0;
}

bool WriteKindDefault(cPropertyList& list, uint32_t modelType)
{
    // A kind that is already present, such as the template's, wins over the default.
    if (HasValue(list, kGeoKind))
        return false;
    if (modelType == 0x47C10953u)
        list.SetProperty(kGeoKind, ZoVariant(uint32_t(0x211FFCAEu)));
    else if (modelType == Hash("BuildingEntertainment"))
        list.SetProperty(kGeoKind, ZoVariant(uint32_t(0xB5A075B6u)));
    else
        return false;
    return true;
}

void WriteModelGeometryInfo(const sGeometryModel& model, cPropertyList& list, const cPropertyList* templateList,
                            cBlockDataManager& manager)
{
    float modelScale = 1.0f;
    if (templateList)
    {
        list.MergeFrom(*templateList);
        cPropertyList::GetFloat(templateList, kGeoModelScale, modelScale);
    }
    // A re-bake starts unbaked.
    list.RemoveProperty(kBaked);
    // Removed after the merge, so marks that came in with the template go as well.
    list.RemoveProperty(kBakedHighRes);
    list.RemoveProperty(kGeoBakedKey);
    if (model.mHasName)
    {
        ZoVariant name;
        name.SetString16(&model.mName);
        list.SetProperty(kGeoName, name);
    }

    const uint32_t window = Hash("window");
    const uint32_t door = Hash("door");
    std::vector<sBox> boxes;
    std::vector<Zo::ResourceKey> partKeys;
    std::vector<Zo::ResourceKey> markedKeys;
    std::vector<Transform> marked, windows, doors;
    std::vector<Zo::ResourceKey> slotKeys;
    uint32_t flags = 0;
    bool haveClass = false;
    uint32_t classValue = 0;
    float classScale = 1.0f;
    for (const sGeometryPart& part : model.mParts)
    {
        Transform t;
        t.SetPosition(part.mPosition);
        t.SetScale(part.mScale);
        Matrix3 rotation;
        std::memcpy(rotation.m, part.mOrientation, sizeof(rotation.m));
        t.SetRotation(rotation);
        // The box, the centres and the marked transforms all follow from this turned transform.
        // Windows and doors are turned a second time in StoreTransforms, which gives back their x,
        // y and rotation from before this call.
        TurnAboutZ(t);

        sBox box;
        manager.GetBlockBounds(part.mKey.mInstance, part.mKey.mGroup, part.mHandles.data(),
                               int32_t(part.mHandles.size()), box.mMin, box.mMax);
        // A minimum above the maximum marks bounds that hold nothing, so a default box stands in
        // before the transform is applied.
        if (box.mMin[0] > box.mMax[0])
            box = DefaultBox();
        Transform::TransformBox(t, box.mMin, box.mMax);
        // Box and key are added before the missing-list check below, so both arrays keep one entry
        // per part at the same index; ComputeCreatureSizeProperties gets them with a single count.
        boxes.push_back(box);
        partKeys.push_back(part.mKey);

        const cPropertyList* partList = manager.GetModelPropertyList(part.mKey.mInstance, part.mKey.mGroup);
        if (!partList)
            continue;
        Zo::ResourceKey key;
        // Key and transform are pushed together so that both arrays match index by index. A part
        // without a parent counts twice: a marked root and one marked child give three entries.
        if (cPropertyList::GetKey(partList, kGeoMarkedKeys, key))
            for (int i = part.mParent == -1 ? 2 : 1; i > 0; --i)
            {
                markedKeys.push_back(key);
                marked.push_back(t);
            }
        uint32_t function = 0;
        if (cPropertyList::GetUInt32(partList, kPartFunction, function))
        {
            if (function == window)
                windows.push_back(t);
            else if (function == door)
                doors.push_back(t);
            if (function == 0xEC6A8FC6u)
                flags |= 0x1u;
            if (function == 0xAC6EA6B2u)
                flags |= 0x4u;
        }
        uint32_t slotCount = 0;
        const int32_t* slots = nullptr;
        // Only the number of slots matters, not their values: three slots add three copies of the
        // part's slot key.
        if (cPropertyList::GetArrayInt32(partList, kPartSlots, slotCount, slots) && slotCount >= 1)
        {
            Zo::ResourceKey slotKey{0, 0, 0};
            cPropertyList::GetKey(partList, kPartSlotKey, slotKey);
            slotKeys.insert(slotKeys.end(), slotCount, slotKey);
        }
        uint32_t value = 0;
        float scale = 0.0f;
        // Both properties must be present and the product positive. A later part that passes
        // overwrites an earlier one, so the last one counts.
        if (cPropertyList::GetUInt32(partList, kGeoClass, value) && cPropertyList::GetFloat(partList, kGeoClassScale, scale) &&
            scale * part.mScale > 0.0f)
        {
            haveClass = true;
            classValue = value;
            classScale = part.mScale;
        }
    }

    // The centres of the boxes larger than a quarter of the largest.
    float largest = 0.0f;
    std::vector<float> volumes;
    for (const sBox& box : boxes)
    {
        const float v = (box.mMax[0] - box.mMin[0]) * (box.mMax[1] - box.mMin[1]) * (box.mMax[2] - box.mMin[2]);
        volumes.push_back(v);
        largest = std::max(largest, v);
    }
    std::vector<float> centres;
    // With volumes 8, 3 and 2 the ratios are 1, 0.375 and 0.25; the last is left out because the
    // test is strict. The check on largest avoids dividing by zero when every box is flat.
    for (size_t i = 0; i < boxes.size(); ++i)
        if (largest > 0.0f && volumes[i] / largest > 0.25f)
            for (int axis = 0; axis < 3; ++axis)
                centres.push_back((boxes[i].mMin[axis] + boxes[i].mMax[axis]) * 0.5f);

    if (!marked.empty())
    {
        cPropertyList::SetArrayKey(&list, kGeoMarkedKeys, uint32_t(markedKeys.size()), markedKeys.data());
        StoreTransforms(list, kGeoMarkedTransforms, marked, modelScale, false);
    }
    StoreTransforms(list, kGeoWindows, windows, modelScale, true);
    StoreTransforms(list, kGeoDoors, doors, modelScale, true);
    if (!centres.empty())
        cPropertyList::SetArrayVector3(&list, kGeoCentres, uint32_t(centres.size() / 3), centres.data());
    // Written even when 0, so flags from the template do not survive.
    list.SetProperty(kGeoFlags, ZoVariant(flags));
    if (!slotKeys.empty())
        cPropertyList::SetArrayKey(&list, kGeoSlotKeys, uint32_t(slotKeys.size()), slotKeys.data());
    ComputeCreatureSizeProperties(partKeys.data(), boxes.data(), int32_t(boxes.size()), &list, nullptr);

    WriteCapabilitySums(list, model.mValues);
    WriteRepresentative(list, haveClass, classValue, classScale, model.mModelType);
    WriteKindDefault(list, model.mModelType);
}

} // namespace BlockData
