/*
 * Derives a creature's size values from its part boxes and stores them in its property list.
 * ComputeSizePropertiesFromRig places each rig record's box in the creature's space and passes
 * boxes and keys on to ComputeCreatureSizeProperties. That function first stores the overall box,
 * radius and top, then measures reaches at heights scaled by that top. The height fractions and
 * the slice count are read from the same list that receives the results.
 */
#include "bake/blockdata/CreatureSizeProperties.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyValues.h"
#include "app/kernel/ValueText.h"
#include "bake/skin/RigRecordTransform.h"
#include "skinner/SkinPartData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace BlockData {
namespace {

float Reach(const sBox& box)
{
    // Height plays no part here. A box from (-2, -1) to (1, 1.5) in x and y reaches 2, from its
    // min x.
    return std::max({box.mMax[0], box.mMax[1], -box.mMin[0], -box.mMin[1]});
}

// The larger of max and -min, -min on a tie.
float Extent(float min, float max)
{
    return max > -min ? max : -min;
}

void StoreFloat(cPropertyList* list, uint32_t id, float value)
{
    ZoVariant variant;
    variant.SetFloat(value);
    list->SetProperty(id, variant);
    variant.Clear(true);
}

void StoreBox(cPropertyList* list, uint32_t id, const sBox& box)
{
    ZoVariant variant;
    MakeDefaultValue(kVariantTypeBBox, variant);
    // The six floats are laid out as the min corner followed by the max corner. Making the default
    // value first gives the variant the box type and the storage written here.
    float* data = GetBBoxPtr(variant);
    std::memcpy(data, box.mMin, sizeof(box.mMin));
    std::memcpy(data + 3, box.mMax, sizeof(box.mMax));
    list->SetProperty(id, variant);
    variant.Clear(true);
}

bool CountsForSlices(const Zo::ResourceKey& key, IPropertyManager* properties)
{
    if (!properties || key.mInstance == 0 || key.mGroup == 0)
        return false;
    cPropertyList* part = nullptr;
    if (!properties->GetPropertyList(key.mInstance, key.mGroup, part) || !part)
        return false;
    // A part counts unless its list says otherwise: a missing property, or one that is not a bool,
    // leaves this true. A part without a usable key or list has already been turned down.
    bool counts = true;
    const ZoVariant* value = nullptr;
    if (part->GetProperty(kPartCountsForSlices, value) && value && value->GetType() == kVariantTypeBool)
        cPropertyList::GetBool(part, kPartCountsForSlices, counts);
    part->Release();
    return counts;
}

} // namespace

void ComputeCreatureSizeProperties(const Zo::ResourceKey* keys, const sBox* boxes, int32_t count,
                                   cPropertyList* creature, IPropertyManager* properties)
{
    if (!boxes || !creature)
        return;
    std::vector<sBox> parts;
    // Min x above max x marks an empty box. Swapping it here keeps inverted corners out of the
    // overall box and the reaches, and keeps parts in step with keys by index.
    for (int32_t i = 0; i < count; ++i)
        parts.push_back(boxes[i].mMin[0] > boxes[i].mMax[0] ? DefaultBox() : boxes[i]);

    sBox overall = {{3.4028235e38f, 3.4028235e38f, 3.4028235e38f}, {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
    for (size_t i = 0; i < parts.size(); ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            // The first part replaces the starting limits outright; later ones widen the box.
            overall.mMin[axis] = i ? std::min(overall.mMin[axis], parts[i].mMin[axis]) : parts[i].mMin[axis];
            overall.mMax[axis] = i ? std::max(overall.mMax[axis], parts[i].mMax[axis]) : parts[i].mMax[axis];
        }
    StoreBox(creature, kSizeBox, overall);
    const float ex = Extent(overall.mMin[0], overall.mMax[0]);
    const float ey = Extent(overall.mMin[1], overall.mMax[1]);
    const float ez = Extent(overall.mMin[2], overall.mMax[2]);
    // Combines the farthest distance from the origin on each axis, not the box's half size. A box
    // from (-1, -2, 0) to (2, 1, 1) has extents 2, 2 and 1, so the radius is 3.
    const float radius = std::sqrt(ex * ex + ey * ey + ez * ez);
    StoreFloat(creature, kSizeRadius, radius);
    const float top = overall.mMax[2];
    StoreFloat(creature, kSizeTop, top);

    std::vector<sBox> sliceBoxes;
    if (keys)
        for (size_t i = 0; i < parts.size(); ++i)
            if (CountsForSlices(keys[i], properties))
                sliceBoxes.push_back(parts[i]);

    // Without a fraction array in the creature's list, both reaches are the radius.
    float sliceReach = radius;
    float overallReach = radius;
    uint32_t fractionCount = 0;
    const float* fractions = nullptr;
    if (cPropertyList::GetArrayFloat(creature, kSizeFractions, fractionCount, fractions) && fractions)
    {
        std::vector<float> kept;
        for (uint32_t f = 0; f < fractionCount; ++f)
        {
            // With a top of 2, the fraction 0.5 gives h = 1. A slice box then has to cover the
            // whole band, with min z at most 0.95 and max z at least 1.05.
            const float h = fractions[f] * top;
            float s = 0.0f;
            for (const sBox& box : sliceBoxes)
                if (box.mMax[2] > 0.0f && box.mMin[2] <= h - kSliceHalfHeight && box.mMax[2] >= h + kSliceHalfHeight)
                    s = std::max(s, Reach(box));
            float o = 0.0f;
            // This reach takes in all parts, including those that do not count for slices, and
            // needs no more than a top at or above h; where the box starts does not matter.
            for (const sBox& box : parts)
                if (box.mMax[2] > 0.0f && box.mMax[2] >= h)
                    o = std::max(o, Reach(box));
            // Slices that no counting part covers are left out, so they do not pull the average
            // down.
            if (s > 0.0f)
                kept.push_back(s);
            // Overwritten on each pass, so the last fraction in the array decides the stored
            // value.
            overallReach = o;
        }
        sliceReach = 0.0f;
        if (!kept.empty())
        {
            int32_t n = 1;
            const ZoVariant* value = nullptr;
            if (creature->GetProperty(kSizeSliceCount, value) && value && value->GetType() == kVariantTypeInt32)
                cPropertyList::GetInt32(creature, kSizeSliceCount, n);
            // A count of 0 or below would average no values.
            n = std::max(n, 1);
            // Ascending order means the smallest reaches are averaged. With 0.5, 2 and 1 kept and
            // a count of 2, the result is (0.5 + 1) / 2 = 0.75.
            std::sort(kept.begin(), kept.end());
            const size_t used = std::min(size_t(n), kept.size());
            float sum = 0.0f;
            for (size_t i = 0; i < used; ++i)
                sum += kept[i];
            sliceReach = sum / float(used);
        }
    }
    // Reached, for example, when fractions were given but no slice had a counting part.
    if (sliceReach == 0.0f)
        sliceReach = kNoSliceReach;
    StoreFloat(creature, kSizeSliceReach, sliceReach);
    StoreFloat(creature, kSizeOverallReach, overallReach);
}

void ComputeSizePropertiesFromRig(const Skinner::cSkinPartData& rig, cPropertyList* creature,
                                  IPropertyManager* properties)
{
    std::vector<Zo::ResourceKey> keys;
    std::vector<sBox> boxes;
    for (const Skinner::SkinPartRecord& record : rig.mRecords)
    {
        sBox box;
        std::memcpy(box.mMin, record.mBoxMin, sizeof box.mMin);
        std::memcpy(box.mMax, record.mBoxMax, sizeof box.mMax);
        // The replacement happens before the transform, so the default box is scaled and placed
        // like any other part's.
        if (box.mMin[0] > box.mMax[0])
            box = DefaultBox();
        Transform::TransformBox(Skinner::RigRecordTransform(record), box.mMin, box.mMax);
        boxes.push_back(box);
        // The middle field is the type, left at 0 because the slice test reads just instance and
        // group. Keys and boxes are pushed in pairs and share an index.
        keys.push_back({record.mKeyInstance, 0, record.mKeyGroup});
    }
    ComputeCreatureSizeProperties(keys.data(), boxes.data(), int32_t(boxes.size()), creature, properties);
}

} // namespace BlockData
