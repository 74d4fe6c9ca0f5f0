/*
 * Turns property lists into the settings of a model build. The settings are first reset to their
 * defaults, then values found in the description replace them, with the App list as a fallback for
 * the level floats only. Region arrays are spread over the six regions entry by entry.
 */
#include "graphics/mesh/build/ModelBuildSettings.h"

#include "app/kernel/PropertyList.h"

namespace {

// Entry i of an array property of count entries: entries past the end repeat the first.
template <class T>
bool ArrayEntry(uint32_t count, const T* data, uint32_t i, T& out)
{
    if (count == 0 || !data)
        return false;
    out = data[i < count ? i : 0];
    return true;
}

} // namespace

void ReadModelBuildSettings(const cPropertyList* description, const cPropertyList* appList, ModelBuildSettings& out)
{
    out = ModelBuildSettings{};
    bool anyFloat = false;
    for (uint32_t i = 0; i < kModelLevelCount; ++i) {
        // The |= form evaluates both reads for each level, whatever was found before. One float at
        // a single level is enough to shut out the App list for all four.
        anyFloat |= cPropertyList::GetFloat(description, kLevelPercentProperty + i, out.mLevelPercent[i]);
        anyFloat |= cPropertyList::GetFloat(description, kLevelD3DXProperty + i, out.mLevelD3DX[i]);
        cPropertyList::GetUInt32(description, kLevelFlagsProperty + i, out.mLevelFlags[i]);
    }
    if (!anyFloat && appList)
        for (uint32_t i = 0; i < kModelLevelCount; ++i) {
            cPropertyList::GetFloat(appList, kLevelPercentProperty + i, out.mLevelPercent[i]);
            cPropertyList::GetFloat(appList, kLevelD3DXProperty + i, out.mLevelD3DX[i]);
        }

    uint32_t scaleCount = 0, codeCount = 0, bitCount = 0;
    const float* scales = nullptr;
    const int32_t* codes = nullptr;
    const int32_t* bits = nullptr;
    cPropertyList::GetArrayFloat(description, kRegionScalesProperty, scaleCount, scales);
    cPropertyList::GetArrayInt32(description, kRegionCodesProperty, codeCount, codes);
    cPropertyList::GetArrayInt32(description, kRegionBonesNormalsProperty, bitCount, bits);
    for (uint32_t r = 0; r < kModelRegionCount; ++r) {
        ClusterRegion& region = out.mRegions[r];
        ArrayEntry(scaleCount, scales, r, region.scale);
        int32_t value = 0;
        // Only the low byte of a code is kept: 0x101 becomes 1.
        if (ArrayEntry(codeCount, codes, r, value))
            region.regionCode = uint8_t(value);
        if (ArrayEntry(bitCount, bits, r, value)) {
            // The shifted value is compared with 0 before it is narrowed: 0x800 >> 3 is 256, which
            // a byte would turn into 0. For 0x0D the shift gives 1 and the mask 5.
            region.separateBones = (value >> 3) != 0 ? 1 : 0;
            region.normalMask = uint8_t(value & 7);
        }
    }
}
